// Component types content files may name, each with a factory for a default-constructed
// instance. Registration is explicit (no static initialisers): the engine's own types in
// RegisterPlatformComponents (platform/platform_components.h), the game's in its own function.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"

namespace ink {

class ComponentRegistry {
 public:
  using Factory = std::unique_ptr<Component> (*)();

  // T needs INK_COMPONENT(T) and a default constructor without side effects: loading a
  // template builds throwaway instances to validate their fields.
  template <class T>
  bool Register() {
    return Add(T::kTypeName, []() -> std::unique_ptr<Component> { return std::make_unique<T>(); });
  }
  // False (and the first registration kept) when the name is taken.
  bool Add(std::string_view typeName, Factory factory);

  // Null when the type is not registered.
  Factory Find(std::string_view typeName) const;
  std::vector<std::string_view> TypeNames() const;

 private:
  std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace ink
