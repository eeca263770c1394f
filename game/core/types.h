// The game's shared vocabulary: palette keys and entries, level outcomes, character states
// and events, tutorial text kinds and the pad's snapping axes. Enumerations are 32-bit with
// fixed values; content files name them by their names.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>

#include "platform/content/fields.h"
#include "platform/render/material.h"
#include "platform/scene/math.h"

namespace ink {

enum class ColorState : int32_t { GREEN = 0, BLUE = 1, YELLOW = 2, PINK = 3, ORANGE = 4, NONE = 5 };
// The palette holds every colour before NONE.
inline constexpr int kPaletteSize = static_cast<int>(ColorState::NONE);

enum class WinType : int32_t { Win = 0, Lose = 1, LoseCutScene = 2 };

enum class UnitState : int32_t {
  Idle = 0,
  Uncolor = 1,
  MovingToSquad = 2,
  Moving = 3,
  MovingWall = 4,
  StayWall = 5,
  JoinedAtStart = 6,
  Detected = 7,
  Finish = 8,
};

enum class UnitActionState : int32_t { Join = 0, TransferComplete = 1, Die = 2 };

enum class TutorialType : int32_t { MainText = 0, ExtraText = 1 };

enum class SnapAxis : int32_t { Both = 0, Horizontal = 1, Vertical = 2 };

template <>
struct EnumNames<ColorState> {
  static constexpr std::string_view names[] = {"GREEN", "BLUE", "YELLOW", "PINK", "ORANGE", "NONE"};
};
template <>
struct EnumNames<WinType> {
  static constexpr std::string_view names[] = {"Win", "Lose", "LoseCutScene"};
};
template <>
struct EnumNames<UnitState> {
  static constexpr std::string_view names[] = {"Idle",          "Uncolor",    "MovingToSquad",
                                               "Moving",        "MovingWall", "StayWall",
                                               "JoinedAtStart", "Detected",   "Finish"};
};
template <>
struct EnumNames<UnitActionState> {
  static constexpr std::string_view names[] = {"Join", "TransferComplete", "Die"};
};
template <>
struct EnumNames<TutorialType> {
  static constexpr std::string_view names[] = {"MainText", "ExtraText"};
};
template <>
struct EnumNames<SnapAxis> {
  static constexpr std::string_view names[] = {"Both", "Horizontal", "Vertical"};
};

template <class E>
std::string_view NameOf(E value) {
  auto index = static_cast<size_t>(value);
  constexpr auto& names = EnumNames<E>::names;
  return index < std::size(names) ? names[index] : std::string_view("?");
}

// One palette entry, as the palette content configures it.
struct ColorInfo {
  Asset<Material> colorMat;  // squad members, paint balls, painted walls, start zone, finish
  ColorState color = ColorState::NONE;
  Rgba dissolveColor;  // splash particles, a painted wall's glow, the ground brush
  Asset<Material> groundMaterial;
  Asset<Material> fogMaterial;         // scenery renderers, slot 0
  Asset<Material> WindowsfogMaterial;  // scenery renderers, slot 1
  Rgba cameraColor;                    // camera background

  void Fields(FieldVisitor& v) {
    v("colorMat", colorMat);
    v("color", color);
    v("disolveColor", dissolveColor);
    v("groundMaterial", groundMaterial);
    v("fogMaterial", fogMaterial);
    v("WindowsfogMaterial", WindowsfogMaterial);
    v("cameraColor", cameraColor);
  }
};

// The palette: one entry per colour, keyed by it.
using Palette = std::map<ColorState, ColorInfo>;

// The entry of `key`, or null when the palette lacks it.
inline const ColorInfo* FindColor(const Palette& palette, ColorState key) {
  auto it = palette.find(key);
  return it == palette.end() ? nullptr : &it->second;
}

}  // namespace ink
