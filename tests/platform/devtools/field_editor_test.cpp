// The field editor on a real component: values are found by their paths through the
// component's own declarations and written in place, so the scene dump reads them back.
#include "platform/devtools/field_editor.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/content/scene_dump.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {

// Runs the field editor over a small component without drawing any interface. EditFields walks the
// fields that Probe declares in Fields and offers each one to a FieldWidgets, here
// ScriptedWidgets, under a path such as "inner/x". The scripted widgets write a prepared value
// when they have one for that path and report whether they did, which decides what EditFields
// returns. The tests then check the component itself, the recorded paths and the scene dump.
enum class Mood : int32_t { Calm = 0, Angry = 1 };
template <>
struct EnumNames<Mood> {
  // Listed in the order of the enum's values, so that index 1 is Angry; a new value needs its name
  // at the matching place.
  static constexpr std::string_view names[] = {"Calm", "Angry"};
};

namespace {

struct Inner {
  float x = 1.0f;
  void Fields(FieldVisitor& v) { v("x", x); }
};

class Probe : public Component {
  INK_COMPONENT(Probe)
 public:
  float speed = 1.0f;
  Inner inner;
  std::vector<int32_t> counts{1, 2, 3};
  std::map<std::string, float> weights{{"a", 1.0f}};
  Mood mood = Mood::Calm;
  NodeRef target;
  bool worked = false;  // shown only when written, as worked-out fields are

  void Fields(FieldVisitor& v) override {
    v("speed", speed, FieldRange{0, 10});
    v("inner", inner);
    v("counts", counts);
    v("weights", weights);
    v("mood", mood);
    v("target", target);
    // Skipped by visitors that read values in, so loading cannot set it. The editor's visitor does
    // not count as reading, which is why a test can still change it through the path "worked".
    if (!v.IsReading()) v("worked", worked);
  }
};

// Sets the numbers and enums it is given by path, opens groups only when told to, and notes
// every path it meets.
class ScriptedWidgets final : public FieldWidgets {
 public:
  // One table serves bool, int32_t and float fields; Set converts the double to the field's type.
  std::map<std::string, double> numbers;
  std::map<std::string, int32_t> enums;
  bool openGroups = true;
  std::vector<std::string> seen;
  std::map<std::string, std::string> shown;
  int depth = 0;

  bool Edit(const std::string& path, std::string_view, bool& v) override { return Set(path, v); }
  bool Edit(const std::string& path, std::string_view, int32_t& v, const FieldRange*) override {
    return Set(path, v);
  }
  bool Edit(const std::string& path, std::string_view, float& v, const FieldRange*) override {
    return Set(path, v);
  }
  // Types without a scripted value only record their path and report no change.
  bool Edit(const std::string& path, std::string_view, std::string&) override { return See(path); }
  bool Edit(const std::string& path, std::string_view, Vec2&) override { return See(path); }
  bool Edit(const std::string& path, std::string_view, Vec3&) override { return See(path); }
  bool Edit(const std::string& path, std::string_view, Quat&) override { return See(path); }
  bool Edit(const std::string& path, std::string_view, Rgba&) override { return See(path); }
  bool EditEnum(const std::string& path, std::string_view, int32_t& v,
                std::span<const std::string_view>) override {
    See(path);
    auto it = enums.find(path);
    if (it == enums.end()) return false;
    v = it->second;
    return true;
  }
  void Show(const std::string& path, std::string_view, std::string_view text) override {
    See(path);
    shown[path] = std::string(text);
  }
  bool Open(const std::string& path, std::string_view, std::string_view) override {
    See(path);
    // A refused group leaves the depth alone, so it returns to 0 only if Close follows each
    // accepted Open and no refused one.
    if (openGroups) ++depth;
    return openGroups;
  }
  void Close() override { --depth; }

 private:
  // Returns false so that an Edit with nothing to write can pass it on as "unchanged".
  bool See(const std::string& path) {
    seen.push_back(path);
    return false;
  }
  template <class T>
  bool Set(const std::string& path, T& v) {
    // Recorded before the lookup, so a path counts as seen even when no value is scripted for it.
    See(path);
    auto it = numbers.find(path);
    if (it == numbers.end()) return false;
    // For example 1.0 becomes true for a bool and 9.0 becomes 9 for an integer. Set reports a
    // change even if the field already held that value.
    v = T(it->second);
    return true;
  }
};

bool Saw(const ScriptedWidgets& w, const std::string& path) {
  return std::find(w.seen.begin(), w.seen.end(), path) != w.seen.end();
}

// Members are initialised in the order they are declared: the scene has to come before its nodes,
// and target before probe, whose setup lambda copies it.
struct EditorTest : ::testing::Test {
  Scene scene{SceneOptions{.logToStderr = false}};
  NodeRef node = scene.CreateNode("Holder");
  NodeRef target = scene.CreateNode("Target");
  Probe& probe = scene.AddComponent<Probe>(node, [this](Probe& p) { p.target = target; });
};

TEST_F(EditorTest, WritesValuesByPathThroughTheDeclarationsAndTheDumpReadsThem) {
  ScriptedWidgets widgets;
  // Containers are addressed by index or key: "counts/1" is the second element, so {1, 2, 3}
  // becomes {1, 9, 3}, and "weights/a" is the entry with key "a".
  widgets.numbers = {
      {"speed", 2.5}, {"inner/x", 7.25}, {"counts/1", 9.0}, {"weights/a", 0.5}, {"worked", 1.0}};
  widgets.enums = {{"mood", 1}};
  EXPECT_TRUE(EditFields(probe, widgets));

  EXPECT_EQ(probe.speed, 2.5f);
  EXPECT_EQ(probe.inner.x, 7.25f);
  EXPECT_EQ(probe.counts, (std::vector<int32_t>{1, 9, 3}));
  EXPECT_EQ(probe.weights.at("a"), 0.5f);
  EXPECT_EQ(probe.mood, Mood::Angry);
  EXPECT_TRUE(probe.worked);
  EXPECT_EQ(widgets.depth, 0) << "every group opened is closed";
  // A node reference is passed to Show as text, the node's path in the scene, and not to an Edit.
  EXPECT_EQ(widgets.shown["target"], "/Target");

  std::string dump = DumpScene(scene);
  for (const char* written :
       {"\"speed\": 2.5", "\"x\": 7.25", "\"a\": 0.5", "\"mood\": \"Angry\""}) {
    EXPECT_NE(dump.find(written), std::string::npos) << written << " in\n" << dump;
  }
}

TEST_F(EditorTest, ClosedGroupsAreNotWalkedAndNothingChangedReportsSo) {
  ScriptedWidgets widgets;
  widgets.openGroups = false;
  // Both values lie inside groups that stay closed, so they are never asked for. "speed" is
  // offered but has no scripted value, which leaves nothing changed.
  widgets.numbers = {{"inner/x", 7.0}, {"counts/0", 9.0}};
  EXPECT_FALSE(EditFields(probe, widgets));
  EXPECT_EQ(probe.inner.x, 1.0f);
  EXPECT_EQ(probe.counts[0], 1);
  EXPECT_TRUE(Saw(widgets, "inner") && Saw(widgets, "counts") && Saw(widgets, "speed"));
  EXPECT_FALSE(Saw(widgets, "inner/x") || Saw(widgets, "counts/0"));

  // The probe still holds its handle to the destroyed node, and the editor must show that as text
  // instead of following it.
  scene.Destroy(target);
  EditFields(probe, widgets);
  EXPECT_EQ(widgets.shown["target"], "(gone)");
}

}  // namespace
}  // namespace ink
