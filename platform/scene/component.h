// The base of everything that lives on a node. A component is driven by the scene:
// Awake once after its fields are set, OnEnable/OnDisable on every change of "enabled and
// active in the hierarchy", Start before its first Update, Update and LateUpdate every frame
// while live, OnDestroy when its node tree is destroyed.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/scene/handles.h"
#include "platform/scene/routine.h"

namespace ink {

struct Collision;
class FieldVisitor;
class Node;
class Scene;

// Declares a component type's name, used by content files and the scene dump.
#define INK_COMPONENT(Type) INK_COMPONENT_NAMED(Type, #Type)
// For a class whose name in files differs from its C++ name (a misspelling files must keep).
#define INK_COMPONENT_NAMED(Type, Name)               \
 public:                                              \
  static constexpr std::string_view kTypeName = Name; \
  std::string_view TypeName() const override {        \
    return kTypeName;                                 \
  }

class Component;

// An operation of a component that content may call by name, with one integer argument (a
// bool reads 0 or 1; an operation without one ignores it): what a button in a layout file
// does when clicked. A type lists its actions in a static table (see Component::Actions).
struct ComponentAction {
  std::string_view name;
  void (*run)(Component& self, int32_t argument);
};

class Component {
 public:
  static constexpr std::string_view kTypeName = "Component";

  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  virtual std::string_view TypeName() const { return kTypeName; }

  // The component's declared fields (see platform/content/fields.h).
  virtual void Fields(FieldVisitor&) {}
  // The operations content may call by name; none by default.
  virtual std::span<const ComponentAction> Actions() const { return {}; }
  // The action of that name, or null.
  const ComponentAction* FindAction(std::string_view name) const {
    for (const ComponentAction& action : Actions()) {
      if (action.name == name) return &action;
    }
    return nullptr;
  }

  Scene& scene() const { return *scene_; }
  Node& node() const { return *node_; }
  NodeRef NodeHandle() const { return nodeRef_; }
  ComponentRef Handle() const { return {slot_, generation_}; }

  // A disabled component keeps its node but gets no Update/LateUpdate and no contacts.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, and its node and every ancestor active: the component takes part in the frame.
  bool IsLive() const { return live_; }

  // Runs a routine of this component (platform/scene/routine.h) at once up to its first wait,
  // then frame by frame until it returns or this component stops being live. A component
  // that is not live runs nothing: the routine is dropped and the log says so (in Awake a
  // component is not live yet; OnEnable, Start and Update are where routines start).
  void StartRoutine(Routine routine);
  // Ends every routine of this component; none is resumed again.
  void StopRoutines();
  size_t RoutineCount() const { return routines_.size(); }

 protected:
  virtual void Awake() {}
  virtual void Start() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDestroy() {}

 public:
  // Physics reports the first contact with another node after the fixed step, with what it
  // touched and where (platform/scene/collision.h).
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}

 private:
  friend class Scene;

  Scene* scene_ = nullptr;
  Node* node_ = nullptr;
  NodeRef nodeRef_;
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
  int32_t liveIndex_ = -1;   // position in the scene's live list while live
  uint32_t updatePass_ = 0;  // the last Update/LateUpdate pass that reached it
  bool enabled_ = true;
  bool live_ = false;
  bool awake_ = false;
  bool started_ = false;
  bool destroyed_ = false;
  bool holdBack_ = false;       // its batch is still running Awakes: not live before they are done
  bool removing_ = false;       // Scene::DestroyComponent asked for it: never live again
  bool routineListed_ = false;  // in the scene's list of components with routines
  std::vector<Routine> routines_;  // running, in the order they were started
};

}  // namespace ink
