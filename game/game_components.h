// Registers every game component type with the content loader, so level and scene files
// can name them.
#pragma once

namespace ink {

class ComponentRegistry;

void RegisterGameComponents(ComponentRegistry& registry);

}  // namespace ink
