// Component types with one field of every supported kind, and a fixture that writes content
// files into a fresh folder and loads them through a real Content and Scene.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/content/template.h"
#include "platform/scene/scene.h"
#include "platform/services/log.h"
#include "tests/support/temp_dir.h"

namespace ink::test {

enum class Hue : int32_t { Red = 0, Green = 1, Blue = 2 };

}  // namespace ink::test

template <>
struct ink::EnumNames<ink::test::Hue> {
  static constexpr std::string_view names[] = {"Red", "Green", "Blue"};
};

namespace ink::test {

// A plain record kind loaded from its own file.
struct Swatch {
  static constexpr std::string_view kAssetKind = "swatch";
  Rgba color;
  void Fields(FieldVisitor& v) { v("color", color); }
};

struct Stats {
  float speed = 1.0f;
  int32_t count = 0;
  void Fields(FieldVisitor& v) {
    v("speed", speed, FieldRange{0, 100});
    v("count", count);
  }
};

class Marker : public Component {
  INK_COMPONENT(Marker)
 public:
  int32_t value = 0;
  void Fields(FieldVisitor& v) override { v("value", value); }
};

// Notes what it could see when it woke, to show the order a copy is built in.
class Everything : public Component {
  INK_COMPONENT(Everything)
 public:
  bool flag = false;
  int32_t count = 0;
  int32_t level = 0;
  float speed = 0.0f;
  std::string label;
  Vec2 size{0.0f};
  Vec3 offset{0.0f};
  Quat turn = kQuatIdentity;
  Rgba tint;
  Hue hue = Hue::Red;
  NodeRef target;
  Ref<Marker> marker;
  Asset<Template> prefab;
  Asset<Swatch> swatch;
  std::vector<NodeRef> nodes;
  std::vector<Stats> stats;
  std::map<Hue, float> weights;

  int awakes = 0;
  int enables = 0;
  int markerValueAtAwake = -1;

  void Fields(FieldVisitor& v) override {
    v("flag", flag);
    v("count", count);
    v("level", level, FieldRange{0, 10});
    v("speed", speed, FieldRange{0, 100});
    v("label", label);
    v("size", size);
    v("offset", offset);
    v("turn", turn);
    v("tint", tint);
    v("hue", hue);
    v("target", target);
    v("marker", marker);
    v("prefab", prefab);
    v("swatch", swatch);
    v("nodes", nodes);
    v("stats", stats);
    v("weights", weights);
  }

 protected:
  void Awake() override {
    ++awakes;
    if (Marker* m = scene().Get(marker)) markerValueAtAwake = m->value;
  }
  void OnEnable() override { ++enables; }
};

class ContentFixture : public ::testing::Test {
 protected:
  ContentFixture() {
    registry.Register<Everything>();
    registry.Register<Marker>();
    content.RegisterRecordKind<Swatch>();
  }

  // Writes <root>/<name>, making folders as needed.
  void Write(const std::string& name, const std::string& text) {
    std::filesystem::path path = std::filesystem::path(dir.Path()) / name;
    std::filesystem::create_directories(path.parent_path());
    WriteText(path.string(), text);
  }

  Asset<Template> Load(const std::string& name) {
    Result<Asset<Template>> loaded = content.LoadTemplate(name);
    EXPECT_TRUE(loaded.Ok()) << loaded.Error();
    return loaded ? loaded.Value() : nullptr;
  }

  // The component of type T on the node at `path` below the scene's roots ("Root/Child").
  template <class T>
  T* At(NodeRef root, std::string_view path = {}) {
    Node* node = scene.Get(root);
    if (node && !path.empty()) node = scene.Get(node->Find(path));
    return node ? node->GetComponent<T>() : nullptr;
  }

  TempDir dir;
  Log log{false};
  ComponentRegistry registry;
  Content content{dir.Path(), registry, log};
  Scene scene{[] {
    SceneOptions options;
    options.logToStderr = false;
    return options;
  }()};
};

}  // namespace ink::test
