// Per-frame cost of the animation pass: shipped humanoids running their clips (the Run state
// and a level's worth of mixed states mid cross-fade), the pose restore of a reset, and whole
// frames with ragdolls falling or frozen where they came to rest.
#include <algorithm>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/anim/skeleton_pose.h"
#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/content/template.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/platform_components.h"
#include "platform/scene/scene.h"
#include "platform/services/log.h"

namespace {

// Times three things on scenes filled with humanoid characters: the animation pass called by
// itself, a recorded pose being restored, and whole scene ticks with physics driving the
// characters. Crowd loads the template, instantiates the copies and ticks once; each benchmark
// then puts its characters into the state it wants before the timed loop starts. The ragdoll
// benchmarks switch a character over by disabling its Animator and activating its Hips node, then
// push the body on that node.
constexpr float kFrame = 1.0f / 60.0f;
const char* const kStates[] = {"EnemyIdle", "UncolorIdle", "JoinSquad", "Run",
                               "CrouchRun", "IdleWall",    "Dance"};

// Members are built in declaration order, so log and registry exist by the time content's
// constructor is handed them. Keep them above it.
struct Crowd {
  ink::Log log{false};
  ink::ComponentRegistry registry;
  ink::Content content{INK_SOURCE_CONTENT_DIR, registry, log};
  ink::Scene scene{[] {
    ink::SceneOptions options;
    options.logToStderr = false;
    return options;
  }()};
  // Stays empty when the template fails to load, which is why the setup loops run to
  // characters.size() and not to the requested count.
  std::vector<ink::NodeRef> characters;

  // The component types and assets are registered before LoadTemplate, since the template is read
  // through that registry.
  explicit Crowd(int count) {
    ink::RegisterPlatformComponents(registry);
    ink::RegisterPlatformAssets(content);
    auto humanoid = content.LoadTemplate("characters/humanoid");
    if (!humanoid) return;
    for (int i = 0; i < count; ++i) characters.push_back(Instantiate(scene, *humanoid.Value()));
    scene.Tick(kFrame);  // starts and binds every animator
  }

  ink::Animator& AnimatorOf(size_t i) {
    return *scene.Get(characters[i])->GetComponent<ink::Animator>();
  }
};

void BM_AnimateRunningCharacters(benchmark::State& state) {
  Crowd crowd(int(state.range(0)));
  for (size_t i = 0; i < crowd.characters.size(); ++i) crowd.AnimatorOf(i).Play("Run");
  crowd.scene.Tick(1.0f);  // past the cross-fade
  ink::Animation& animation = ink::Animation::Of(crowd.scene);
  // LateFrame is called directly in place of a Tick, so the rest of a frame stays out of the time.
  for (auto _ : state) animation.LateFrame();
  // One iteration animates the whole crowd, so the reported rate is per character: 40 characters
  // count as 40 items.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnimateRunningCharacters)
    ->ArgName("characters")
    ->Arg(1)
    ->Arg(40)
    ->Unit(benchmark::kMicrosecond);

// Every character changes state each frame, so every sample also cross-fades.
void BM_AnimateCharactersChangingState(benchmark::State& state) {
  Crowd crowd(int(state.range(0)));
  ink::Animation& animation = ink::Animation::Of(crowd.scene);
  size_t frame = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < crowd.characters.size(); ++i) {
      // Shifts each character one state along per frame, wrapping after seven. Character 3 plays
      // Run on frame 0 and CrouchRun on frame 1; character 6 goes from Dance back to EnemyIdle. No
      // character asks for the same state twice running.
      crowd.AnimatorOf(i).Play(kStates[(i + frame) % std::size(kStates)]);
    }
    animation.LateFrame();
    ++frame;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnimateCharactersChangingState)
    ->ArgName("characters")
    ->Arg(40)
    ->Unit(benchmark::kMicrosecond);

// The pose is recorded once and restored over and over; items are bones, so the rate is per bone
// and not per character.
void BM_RestoreSkeletonPose(benchmark::State& state) {
  Crowd crowd(1);
  ink::Node& root = *crowd.scene.Get(crowd.characters[0]);
  ink::SkeletonPose pose;
  pose.Record(crowd.scene, root.Find("Hips"));
  for (auto _ : state) pose.Restore(crowd.scene);
  state.SetItemsProcessed(state.iterations() * int64_t(pose.Bones().size()));
}
BENCHMARK(BM_RestoreSkeletonPose)->Unit(benchmark::kNanosecond);

// Dead soldiers thrown every second, so the bodies never settle and sleep: the worst case.
void BM_FrameWithFallingRagdolls(benchmark::State& state) {
  Crowd crowd(int(state.range(0)));
  ink::NodeRef floor = crowd.scene.CreateNode("Floor");
  // The box is 1 high and centred at -0.5, which puts its top at y = 0, the height the characters'
  // roots stand at.
  crowd.scene.Get(floor)->SetLocalPosition({0.0f, -0.5f, 0.0f});
  crowd.scene.AddComponent<ink::BoxCollider>(floor, [](ink::BoxCollider& box) {
    box.size = {200, 1, 200};
  });
  std::vector<ink::SkeletonPose> poses(crowd.characters.size());
  for (size_t i = 0; i < crowd.characters.size(); ++i) {
    ink::Node& root = *crowd.scene.Get(crowd.characters[i]);
    root.SetLocalPosition({3.0f * float(i), 0.0f, 0.0f});
    // Recorded after the root is moved and before the body is activated, so that each throw can
    // start again from the standing pose.
    poses[i].Record(crowd.scene, root.Find("Hips"));
    // With the Animator left on, it would go on posing the bones that physics is now meant to
    // move.
    crowd.AnimatorOf(i).SetEnabled(false);
    crowd.scene.Get(root.Find("Hips"))->SetActive(true);
  }
  long frame = 0;
  for (auto _ : state) {
    // True on frames 0, 60, 120 and so on, once per second of game time. The restore and the push
    // happen inside the timed loop, so their cost is spread over the 60 frames.
    if (frame++ % 60 == 0) {
      for (size_t i = 0; i < crowd.characters.size(); ++i) {
        ink::Node& hips = *crowd.scene.Get(crowd.scene.Get(crowd.characters[i])->Find("Hips"));
        // Restored before the push, so the impulse acts on the recorded pose and not on wherever
        // the last fall ended.
        poses[i].Restore(crowd.scene);
        hips.GetComponent<ink::RigidBody>()->AddForce({40.0f, 80.0f, 0.0f},
                                                      ink::ForceMode::Impulse);
      }
    }
    crowd.scene.Tick(kFrame);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithFallingRagdolls)
    ->ArgName("ragdolls")
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMicrosecond);

// Dead soldiers that have come to rest on the floor and been frozen: what a corpse costs a
// frame once it lies still (compare against 0 ragdolls).
void BM_FrameWithFrozenRagdolls(benchmark::State& state) {
  Crowd crowd(int(state.range(0)));
  ink::NodeRef floor = crowd.scene.CreateNode("Floor");
  crowd.scene.Get(floor)->SetLocalPosition({0.0f, -0.5f, 0.0f});
  crowd.scene.AddComponent<ink::BoxCollider>(floor, [](ink::BoxCollider& box) {
    box.size = {200, 1, 200};
  });
  std::vector<ink::RigidBody*> pelvises;
  for (size_t i = 0; i < crowd.characters.size(); ++i) {
    ink::Node& root = *crowd.scene.Get(crowd.characters[i]);
    // Rows of ten, 3 units apart, to keep the bodies clear of each other: character 23 stands at x
    // = 9, z = 6.
    root.SetLocalPosition({3.0f * float(i % 10), 0.0f, 3.0f * float(i / 10)});
    crowd.AnimatorOf(i).SetEnabled(false);
    ink::Node& hips = *crowd.scene.Get(root.Find("Hips"));
    hips.SetActive(true);
    pelvises.push_back(hips.GetComponent<ink::RigidBody>());
    pelvises.back()->AddForce({40.0f, 80.0f, 0.0f}, ink::ForceMode::Impulse);
  }
  // The pelvis body stands for its whole ragdoll. With no ragdolls all_of is true at once, so the
  // 0 case skips the settling and measures the bare scene and floor.
  auto frozen = [&] {
    return std::all_of(pelvises.begin(), pelvises.end(),
                       [](ink::RigidBody* rb) { return rb->IsFrozen(); });
  };
  // Settling is untimed and ends as soon as all are frozen, or after 1200 ticks, 20 seconds of
  // game time.
  for (int i = 0; i < 60 * 20 && !frozen(); ++i) crowd.scene.Tick(kFrame);
  if (!frozen()) {
    state.SkipWithError("the ragdolls never came to rest");
    // SkipWithError only marks the run as failed; the return is what keeps the timed loop from
    // being entered.
    return;
  }
  for (auto _ : state) crowd.scene.Tick(kFrame);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithFrozenRagdolls)
    ->ArgName("ragdolls")
    ->Arg(0)
    ->Arg(10)
    ->Arg(50)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
