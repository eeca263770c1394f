// Generational handles: the only way one object refers to another across frames.
// A handle is {index, generation}; generation 0 is the null handle. Once its object is
// destroyed the slot's generation moves on and every old handle reads as absent.
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>

namespace ink {

class Component;

struct NodeRef {
  uint32_t index = 0;
  uint32_t generation = 0;

  bool IsNull() const { return generation == 0; }
  friend bool operator==(const NodeRef&, const NodeRef&) = default;
};

// Untyped component handle; Ref<T> adds the static type.
struct ComponentRef {
  uint32_t index = 0;
  uint32_t generation = 0;

  bool IsNull() const { return generation == 0; }
  friend bool operator==(const ComponentRef&, const ComponentRef&) = default;
};

// A handle to a component of type T. It converts to a handle of a base type, never to a
// pointer: look it up with Scene::Get on each use.
template <class T>
struct Ref {
  uint32_t index = 0;
  uint32_t generation = 0;

  Ref() = default;
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : index(other.index), generation(other.generation) {}

  bool IsNull() const { return generation == 0; }
  ComponentRef Untyped() const { return {index, generation}; }
  static Ref FromUntyped(ComponentRef r) {
    Ref out;
    out.index = r.index;
    out.generation = r.generation;
    return out;
  }
  template <class U>
  friend bool operator==(const Ref& a, const Ref<U>& b) {
    return a.index == b.index && a.generation == b.generation;
  }
};

}  // namespace ink

template <>
struct std::hash<ink::NodeRef> {
  size_t operator()(const ink::NodeRef& r) const noexcept {
    return std::hash<uint64_t>{}((uint64_t(r.generation) << 32) | r.index);
  }
};
template <class T>
struct std::hash<ink::Ref<T>> {
  size_t operator()(const ink::Ref<T>& r) const noexcept {
    return std::hash<uint64_t>{}((uint64_t(r.generation) << 32) | r.index);
  }
};
