/*
 * Hands the canvas, rectangle, graphic, button and landscape components to the registry it is
 * given, one call per type; the asset function has an empty body, so the UI adds no asset kinds
 * here.
 */
#include "platform/ui/ui_components.h"

#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/label.h"
#include "platform/ui/landscape_rect.h"
#include "platform/ui/rect_node.h"

namespace ink {

void RegisterUiComponents(ComponentRegistry& registry) {
  registry.Register<Canvas>();
  registry.Register<CanvasScaler>();
  registry.Register<RectNode>();
  registry.Register<Image>();
  registry.Register<Label>();
  registry.Register<Button>();
  registry.Register<LandscapeRect>();
}

void RegisterUiAssets(Content&) {}

}  // namespace ink
