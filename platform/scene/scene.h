// One running game: every node and component, the frame loop and its clocks, and the
// services components reach through scene(). No globals, so tests can run several scenes.
//
// One frame, Tick(seconds):
//   modules' BeginFrame (input) -> fixed steps of 0.02 s (modules' FixedStep, then their
//   AfterFixedStep: contact reports) -> Start of new components -> Update -> routines
//   (platform/scene/routine.h) -> modules' AfterUpdate (scaled and unscaled tweens and delayed
//   calls) -> LateUpdate -> modules' LateFrame (animation) -> modules' Render -> deferred
//   destruction.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/handles.h"
#include "platform/scene/node.h"
#include "platform/scene/time.h"
#include "platform/services/events.h"
#include "platform/services/result.h"

namespace ink {

class Analytics;
class Log;
class Prefs;
class Random;
class Social;

// An engine service that takes part in the frame: physics, navigation, input, tweens,
// animation, rendering. Modules run their phases in the order they were added; each is made
// on first use by its own `Of(scene)`, so a new service adds nothing to the frame loop.
class SceneModule {
 public:
  virtual ~SceneModule() = default;
  virtual void BeginFrame() {}
  virtual void FixedStep(float /*dt*/) {}
  virtual void AfterFixedStep() {}
  virtual void AfterUpdate() {}
  virtual void LateFrame() {}
  virtual void Render() {}
  // Whether BeginFrame and LateFrame still run while the scene is paused (input, UI, sound).
  virtual bool RunsWhilePaused() const { return false; }
};

// Where one frame's time went, in seconds of wall-clock time, for developer tools: the
// modules' BeginFrame (input, UI routing, the navigation crowd), the fixed steps (physics),
// Start, Update and LateUpdate of components (game update), AfterUpdate (tweens), LateFrame
// (animation, UI layout), Render, and the deferred destruction. Read only by tools; nothing
// of the game's own depends on it, so runs stay deterministic.
enum class FramePhase { BeginFrame, FixedSteps, Update, AfterUpdate, LateFrame, Render, Destroy };
inline constexpr int kFramePhaseCount = 7;

struct FrameTimings {
  double seconds[kFramePhaseCount] = {};
  double Of(FramePhase phase) const { return seconds[int(phase)]; }
};

struct SceneOptions {
  // Folder of prefs.json and analytics.jsonl; empty keeps preferences in memory and sends
  // analytics nowhere (tests).
  std::string dataDir;
  uint64_t seed = 1;
  // Copy log lines to stderr.
  bool logToStderr = true;
};

class Scene {
 public:
  explicit Scene(SceneOptions options = {});
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  // --- nodes ---
  NodeRef CreateNode(std::string name, NodeRef parent = {});
  Node* Get(NodeRef ref) const;
  bool IsAlive(NodeRef ref) const { return Get(ref) != nullptr; }
  // Marks a node tree for destruction at the end of the frame. Until then the tree stays
  // valid, so walks in progress are safe. Outside Tick it goes at once, or, when asked from
  // a component callback (Awake, OnEnable, ...), as soon as that scene call returns.
  // Once it has gone, handles read absent, but the memory of the nodes and their components
  // is kept until the start of the next Tick, so a Node& or component reference already in
  // hand stays safe to read for the rest of the frame.
  void Destroy(NodeRef ref);
  // Goes up whenever a tree is marked for destruction (or a node moves in or out of one):
  // services that hold nodes outside the frame (physics) look again only when it changed.
  uint64_t DestructionMarks() const { return destructionMarks_; }
  // The first node with this name, depth first from the roots in order, or null.
  NodeRef Find(std::string_view name) const;
  // Nodes without a parent, in the order they became roots.
  std::vector<NodeRef> Roots() const;
  size_t NodeCount() const { return nodeCount_; }

  // --- components ---
  // T may also be an interface a component implements beside Component.
  template <class T>
  T* Get(Ref<T> ref) const {
    if constexpr (std::is_base_of_v<Component, T>) {
      return static_cast<T*>(GetComponent(ref.Untyped()));
    } else {
      return dynamic_cast<T*>(GetComponent(ref.Untyped()));
    }
  }
  Component* GetComponent(ComponentRef ref) const;
  template <class T>
  requires(!std::is_pointer_v<T>) static Ref<T> RefTo(const T& component) {
    return Ref<T>::FromUntyped(component.Handle());
  }
  template <class T>
  static Ref<T> RefTo(const T* component) {
    return component ? RefTo(*component) : Ref<T>{};
  }

  // Adds a component; `init` sets its fields before Awake runs. The reference returned is
  // safe to read until the next Tick even if Awake or OnEnable destroyed the node (check
  // the handle to know whether it is still in the scene).
  template <class T, class Init = std::nullptr_t>
  T& AddComponent(NodeRef node, Init&& init = nullptr) {
    auto owned = std::make_unique<T>();
    T& c = *owned;
    AttachComponent(node, std::move(owned));
    if constexpr (!std::is_same_v<std::decay_t<Init>, std::nullptr_t>) init(c);
    Component* list[] = {&c};
    AwakeComponents(list);
    return c;
  }

  // Takes one component off its node: it leaves the frame at once (OnDisable), gets its
  // OnDestroy and loses its handle at the end of the frame, or at once outside Tick, as
  // Destroy does for nodes. Its memory, too, waits for the next Tick.
  void DestroyComponent(ComponentRef ref);

  // For loaders: attach without Awake, set fields, then AwakeComponents on the batch, which
  // runs every Awake first and then brings the live ones to OnEnable.
  Component& AttachComponent(NodeRef node, std::unique_ptr<Component> component);
  void AwakeComponents(std::span<Component* const> components);

  // --- the frame ---
  void Tick(float seconds);
  bool InTick() const { return inTick_; }
  // How long each phase of the last Tick took (see FrameTimings).
  const FrameTimings& LastFrameTimings() const { return timings_; }
  // A paused scene holds the whole game: no fixed steps, no Update or LateUpdate, no tweens,
  // and both game clocks stand still; only modules that run while paused (input, UI, sound)
  // and rendering go on. Pausing from within BeginFrame (a press on a pause button) holds the
  // rest of that frame already, so the press reaches nothing else.
  void SetPaused(bool paused) { paused_ = paused; }
  bool Paused() const { return paused_; }
  uint64_t Seed() const { return options_.seed; }

  template <class T>
  T& AddModule(std::unique_ptr<T> module) {
    T& m = *module;
    modules_.push_back({typeid(T), std::move(module)});
    return m;
  }
  template <class T>
  T* module() const {
    for (auto& [type, m] : modules_) {
      if (type == typeid(T)) return static_cast<T*>(m.get());
    }
    return nullptr;
  }

  // --- services ---
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Log& log() const { return *log_; }
  Random& random() const { return *random_; }
  Prefs& prefs() const { return *prefs_; }
  Analytics& analytics() const { return *analytics_; }
  Social& social() const { return *social_; }
  // What the game reports as having happened, for the trace and tests.
  Events& events() { return events_; }
  // Swaps the social-network backend (a platform SDK in place of the local stand-in).
  void SetSocial(std::unique_ptr<Social> social);

 private:
  friend class Node;
  friend class Component;

  struct NodeSlot {
    std::unique_ptr<Node> node;
    uint32_t generation = 1;
  };
  struct ComponentSlot {
    Component* component = nullptr;
    uint32_t generation = 1;
  };

  void SetNodeActive(Node& node, bool active);
  void SetNodeParent(Node& node, NodeRef parent, bool keepWorld);
  Result<Node*> NewParentOf(Node& node, NodeRef parent);
  void MoveNode(Node& node, NodeRef parent, Node* newParent, bool keepWorld);
  void RefreshActiveInHierarchy(Node& root, std::vector<Component*>& changed);
  void RefreshLive(Component& c);
  void RunStarts();
  void RunUpdates(bool late);
  void RunRoutines();
  void ResumeRoutine(Component& c, size_t index);
  void EndRoutines(Component& c);
  void RemoveComponentNow(ComponentRef ref);
  void CompactLive();
  void FlushDestroyed();
  void DestroyNow(NodeRef ref);
  void EmptyGraveyard();
  void MarkDestroying(Node& node, bool inherited);
  // Scene calls that run component callbacks hold this; destruction asked for inside one
  // waits until the outermost call returns, so no callback pulls a node from under another.
  struct Dispatch {
    explicit Dispatch(Scene& s) : scene(s) { ++scene.dispatchDepth_; }
    ~Dispatch() { scene.EndDispatch(); }
    Scene& scene;
  };
  void EndDispatch();

  SceneOptions options_;
  Time time_;
  std::unique_ptr<Log> log_;
  std::unique_ptr<Random> random_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<Analytics> analytics_;
  std::unique_ptr<Social> social_;
  Events events_;
  std::vector<std::pair<std::type_index, std::unique_ptr<SceneModule>>> modules_;

  std::vector<NodeSlot> nodes_;
  std::vector<uint32_t> freeNodes_;
  std::vector<NodeRef> rootOrder_;
  size_t nodeCount_ = 0;

  std::vector<ComponentSlot> components_;
  std::vector<uint32_t> freeComponents_;

  std::vector<Component*> live_;  // live components, in the order they went live
  bool liveHoles_ = false;
  uint32_t updatePass_ = 0;
  std::vector<ComponentRef> toStart_;
  std::vector<NodeRef> toDestroy_;
  uint64_t destructionMarks_ = 0;
  std::vector<ComponentRef> toRemove_;
  // Components that have routines, and the routines being resumed right now (innermost
  // last): one ended while it runs is kept in endedRunning_ until its resume returns.
  std::vector<ComponentRef> routineOwners_;
  std::vector<std::coroutine_handle<>> resuming_;
  std::vector<Routine> endedRunning_;
  // Destroyed nodes (their components with them) and components attached to a node that
  // no longer exists: out of the scene, but their memory waits for the next Tick so that
  // references handed out during this frame stay readable.
  std::vector<std::unique_ptr<Node>> graveyard_;
  std::vector<std::unique_ptr<Component>> orphans_;
  int dispatchDepth_ = 0;
  bool inTick_ = false;
  FrameTimings timings_;
  bool paused_ = false;
};

}  // namespace ink
