// Type name -> factory table for the component types content may name.
#include "platform/content/component_registry.h"

namespace ink {

bool ComponentRegistry::Add(std::string_view typeName, Factory factory) {
  return factories_.emplace(std::string(typeName), factory).second;
}

ComponentRegistry::Factory ComponentRegistry::Find(std::string_view typeName) const {
  auto it = factories_.find(typeName);
  return it == factories_.end() ? nullptr : it->second;
}

std::vector<std::string_view> ComponentRegistry::TypeNames() const {
  std::vector<std::string_view> names;
  names.reserve(factories_.size());
  for (auto& [name, _] : factories_) names.push_back(name);
  return names;
}

}  // namespace ink
