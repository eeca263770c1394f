// The state hash and snapshot stream over a real scene, and the first difference two streams
// name: the place a scene dump would give it, down to the list element.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/content/fields.h"
#include "platform/physics/rigid_body.h"
#include "platform/replay/state_diff.h"
#include "platform/replay/state_stream.h"
#include "platform/scene/scene.h"
#include "platform/services/random.h"

namespace ink {
namespace {

// Captures the state of a small scene as bytes and checks what the hash and FirstStateDifference
// make of it. World builds the same scene on each construction; a test changes one thing in one
// copy and compares it with an untouched one. Gauge supplies fields of several kinds, and the
// names it passes in Fields are the ones the difference messages show. The last test damages the
// recorded stream, which is the first argument of the comparison.
class Gauge : public Component {
  INK_COMPONENT(Gauge)
 public:
  float level = 0.5f;
  std::vector<int32_t> marks{1, 2, 3};
  std::string label = "fuel";
  NodeRef watched;
  void Fields(FieldVisitor& v) override {
    v("level", level);
    v("marks", marks);
    v("label", label);
    v("watched", watched);
  }
};

// A small scene that two runs build alike: a root, a child with a gauge and a body.
struct World {
  // Declared first because the members below are initialised from it, in order of declaration. The
  // gauge and body references point to components of this scene and are good for as long as it
  // keeps them.
  Scene scene{SceneOptions{.logToStderr = false}};
  NodeRef root = scene.CreateNode("Root");
  NodeRef tank = scene.CreateNode("Tank", root);
  Gauge& gauge = scene.AddComponent<Gauge>(tank);
  RigidBody& body = scene.AddComponent<RigidBody>(tank);

  World() { gauge.watched = root; }
  std::vector<uint8_t> Stream() const {
    std::vector<uint8_t> out;
    CaptureState(scene, nullptr, out);
    return out;
  }
  // A new hasher for each call, so nothing carries over from an earlier hash.
  uint64_t Hash() const { return StateHasher().Hash(scene, nullptr); }
};

TEST(StateStream, ScenesBuiltAlikeHashAlikeAndEachKindOfChangeMovesTheHash) {
  World a, b;
  // Equality comes first: if two scenes built alike hashed differently, the inequalities below
  // would pass without proving a thing.
  EXPECT_EQ(a.Hash(), b.Hash());
  EXPECT_EQ(a.Stream(), b.Stream());
  EXPECT_FALSE(FirstStateDifference(a.Stream(), b.Stream()));

  struct Change {
    const char* what;
    void (*apply)(World&);
  };
  const Change changes[] = {
      {"a declared field", [](World& w) { w.gauge.level = 0.75f; }},
      {"a list element", [](World& w) { w.gauge.marks[1] = 7; }},
      {"a node reference", [](World& w) { w.gauge.watched = w.tank; }},
      {"a local transform",
       [](World& w) {
         w.scene.Get(w.tank)->SetLocalPosition({0, 1, 0});
       }},
      {"an active flag", [](World& w) { w.scene.Get(w.tank)->SetActive(false); }},
      {"an enabled flag", [](World& w) { w.gauge.SetEnabled(false); }},
      {"a node's name", [](World& w) { w.scene.Get(w.tank)->SetName("Drum"); }},
      {"a new node", [](World& w) { w.scene.CreateNode("Extra", w.root); }},
      {"the random generator", [](World& w) { w.scene.random().NextU32(); }},
      {"the clocks", [](World& w) { w.scene.Tick(1.0f / 60.0f); }},
  };
  for (const Change& change : changes) {
    World changed;
    change.apply(changed);
    EXPECT_NE(changed.Hash(), a.Hash()) << change.what;
    EXPECT_TRUE(FirstStateDifference(a.Stream(), changed.Stream())) << change.what;
  }
}

TEST(StateStream, TheFirstDifferenceNamesNodeComponentAndField) {
  // The expected text is matched as a prefix, which lets the random generator's case leave out the
  // state values.
  struct Case {
    void (*apply)(World&);
    std::string expected;
  };
  const Case cases[] = {
      {[](World& w) { w.gauge.level = 0.75f; },
       "node /Root/Tank, component Gauge, field level: recorded 0.5, replayed 0.75"},
      {[](World& w) { w.gauge.marks[2] = 9; },
       "node /Root/Tank, component Gauge, field marks[2]: recorded 3, replayed 9"},
      {[](World& w) { w.gauge.marks.push_back(4); },
       "node /Root/Tank, component Gauge, field marks: recorded a list of 3, replayed a list of "
       "4"},
      {[](World& w) {
         w.body.SetVelocity({0, 0, 2});
       },
       "node /Root/Tank, component RigidBody, field velocity: recorded [0, 0, 0], replayed [0, "
       "0, 2]"},
      {[](World& w) {
         w.scene.Get(w.root)->SetLocalPosition({1, 0, 0});
       },
       "node /Root, field position: recorded [0, 0, 0], replayed [1, 0, 0]"},
      {[](World& w) { w.scene.CreateNode("Extra", w.root); },
       "node /Root: recorded nothing more here, replayed a node \"Extra\""},
      {[](World& w) { w.scene.random().Seed(5); }, "node /(random), field state: recorded "},
  };
  World recorded;
  for (const Case& c : cases) {
    World replayed;
    c.apply(replayed);
    // The order of the arguments matters: the first stream is reported as recorded, the second as
    // replayed. With marks[2] set to 9 in the second, the text reads recorded 3, replayed 9.
    std::optional<std::string> difference =
        FirstStateDifference(recorded.Stream(), replayed.Stream());
    ASSERT_TRUE(difference) << c.expected;
    EXPECT_EQ(difference->substr(0, c.expected.size()), c.expected);
  }
}

// A recorded snapshot comes from a file: cut or scrambled, it is reported, never read past.
TEST(StateStream, AMalformedRecordedStreamIsReportedNotOverrun) {
  World w;
  const std::vector<uint8_t> good = w.Stream();
  for (size_t size = 0; size < good.size(); ++size) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(size));
    EXPECT_TRUE(FirstStateDifference(cut, good)) << size;
  }
  for (size_t i = 0; i < good.size(); ++i) {
    std::vector<uint8_t> flipped = good;
    // XOR with a nonzero mask changes the byte whatever its value, for example 0 to 0xA5, so there
    // is a difference to find at each position.
    flipped[i] ^= 0xA5;
    EXPECT_TRUE(FirstStateDifference(flipped, good)) << i;
  }
  // Both arguments are the same bytes, so the report must come from the nesting limit and not from
  // a mismatch. It names byte 1024 of 5000, well before the end, so the depth is bounded however
  // long the input is.
  std::vector<uint8_t> deep(5000, uint8_t(StateToken::kRecord));
  EXPECT_EQ(FirstStateDifference(deep, deep).value_or(""),
            "the recorded snapshot nests too deep at byte 1024");
}

}  // namespace
}  // namespace ink
