// Type name -> factory table for the component types content may name.
#include "platform/content/component_registry.h"

#include "platform/anim/anim_components.h"
#include "platform/nav/nav_components.h"
#include "platform/paint/paint_components.h"
#include "platform/physics/physics_components.h"
#include "platform/render/render_components.h"
#include "platform/ui/ui_components.h"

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

void RegisterPlatformComponents(ComponentRegistry& registry) {
  RegisterPhysicsComponents(registry);
  RegisterNavComponents(registry);
  RegisterAnimComponents(registry);
  RegisterRenderComponents(registry);
  RegisterPaintComponents(registry);
  RegisterUiComponents(registry);
}

void RegisterPlatformAssets(Content& content) {
  RegisterPhysicsAssets(content);
  RegisterNavAssets(content);
  RegisterAnimAssets(content);
  RegisterRenderAssets(content);
  RegisterPaintAssets(content);
  RegisterUiAssets(content);
}

}  // namespace ink
