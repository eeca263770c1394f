// The field editor's widgets in ImGui: a drag or a checkbox per value, a combo per enum, a
// tree node per record, list and map. Each widget's id is its path, so equal labels in
// different records never share state.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/devtools/overlay_panels.h"

namespace ink {
namespace {

// The label ImGui shows, with the path as its hidden id.
std::string Id(const std::string& path, std::string_view label) {
  // ImGui displays only the text before "##" but hashes the whole string, so label "speed" at path
  // "a/speed" shows as "speed" and has the id "speed##a/speed".
  return std::string(label) + "##" + path;
}

// Drag speed per pixel: a 500 pixel drag crosses the whole range, so 0 to 10 moves by 0.02 a
// pixel. An empty or reversed range, or one spanning 1e5 or more, takes the fallback.
float Speed(const FieldRange* range, float fallback) {
  if (!range) return fallback;
  double span = range->max - range->min;
  return span > 0.0 && span < 1e5 ? float(span / 500.0) : fallback;
}

}  // namespace

bool ImGuiFieldWidgets::Edit(const std::string& path, std::string_view label, bool& v) {
  return ImGui::Checkbox(Id(path, label).c_str(), &v);
}

bool ImGuiFieldWidgets::Edit(const std::string& path, std::string_view label, int32_t& v,
                             const FieldRange* range) {
  // The drag works on a local int, and v is written only when ImGui reports a change. Fractional
  // range ends are truncated toward zero here.
  int value = v;
  bool changed = range ? ImGui::DragInt(Id(path, label).c_str(), &value, 0.2f, int(range->min),
                                        int(range->max), "%d", ImGuiSliderFlags_AlwaysClamp)
                       : ImGui::DragInt(Id(path, label).c_str(), &value, 0.2f);
  if (changed) v = value;
  return changed;
}

bool ImGuiFieldWidgets::Edit(const std::string& path, std::string_view label, float& v,
                             const FieldRange* range) {
  if (range) {
    // AlwaysClamp also holds values typed with Ctrl+click to the range; without it only dragging
    // would be limited.
    return ImGui::DragFloat(Id(path, label).c_str(), &v, Speed(range, 0.01f), float(range->min),
                            float(range->max), "%.3f", ImGuiSliderFlags_AlwaysClamp);
  }
  return ImGui::DragFloat(Id(path, label).c_str(), &v, 0.01f);
}

bool ImGuiFieldWidgets::Edit(const std::string& path, std::string_view label, std::string& v) {
  // The std::string overload from imgui_stdlib grows the string as the user types, so no fixed
  // buffer is needed.
  return ImGui::InputText(Id(path, label).c_str(), &v);
}

bool ImGuiFieldWidgets::Edit(const std::string& path, std::string_view label, Vec2& v) {
  return ImGui::DragFloat2(Id(path, label).c_str(), &v.x, 0.01f);
}

bool ImGuiFieldWidgets::Edit(const std::string& path, std::string_view label, Vec3& v) {
  return ImGui::DragFloat3(Id(path, label).c_str(), &v.x, 0.01f);
}

// As Euler degrees, the way the scene dump writes rotations.
bool ImGuiFieldWidgets::Edit(const std::string& path, std::string_view label, Quat& v) {
  // The angles are derived afresh from the quaternion on each call, and v is written only on a
  // change, so showing a rotation never alters it. The middle angle comes from an arcsine, so
  // dragging y past 90 degrees reads back as a different triple for the same rotation.
  Vec3 degrees = glm::degrees(glm::eulerAngles(v));
  if (!ImGui::DragFloat3(Id(path, label).c_str(), &degrees.x, 0.5f)) return false;
  v = Quat(glm::radians(degrees));
  return true;
}

bool ImGuiFieldWidgets::Edit(const std::string& path, std::string_view label, Rgba& v) {
  // The HDR flag lifts the 0 to 1 limit. ImGui reads four floats from &v.r on, so the channels
  // must stay adjacent and in r, g, b, a order.
  return ImGui::ColorEdit4(Id(path, label).c_str(), &v.r,
                           ImGuiColorEditFlags_Float | ImGuiColorEditFlags_HDR);
}

bool ImGuiFieldWidgets::EditEnum(const std::string& path, std::string_view label, int32_t& v,
                                 std::span<const std::string_view> names) {
  // A value without a name is shown as its number: 7 with three names reads "7", no entry is
  // highlighted, and it stays until the user picks one.
  std::string shown =
      v >= 0 && size_t(v) < names.size() ? std::string(names[size_t(v)]) : std::to_string(v);
  bool changed = false;
  if (ImGui::BeginCombo(Id(path, label).c_str(), shown.c_str())) {
    for (size_t i = 0; i < names.size(); ++i) {
      std::string name(names[i]);
      if (ImGui::Selectable(name.c_str(), size_t(v) == i)) {
        // Compared before v is overwritten, so picking the current entry again reports no change.
        changed = v != int32_t(i);
        v = int32_t(i);
      }
    }
    ImGui::EndCombo();
  }
  return changed;
}

void ImGuiFieldWidgets::Show(const std::string&, std::string_view label, std::string_view text) {
  std::string line = std::string(label) + ": " + std::string(text);
  // Passed through "%s" so that a percent sign in the text is not read as a format.
  ImGui::TextDisabled("%s", line.c_str());
}

bool ImGuiFieldWidgets::Open(const std::string& path, std::string_view label,
                             std::string_view summary) {
  std::string shown = std::string(label) + (summary.empty() ? "" : " ") + std::string(summary);
  // The path alone is the id, so a summary that changes does not fold the node. A true result has
  // pushed onto ImGui's stack and needs a matching Close; a false one must have none.
  return ImGui::TreeNode(path.c_str(), "%s", shown.c_str());
}

void ImGuiFieldWidgets::Close() {
  ImGui::TreePop();
}

}  // namespace ink
