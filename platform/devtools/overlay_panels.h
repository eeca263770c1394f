// Inside the overlay: its panels, drawn with ImGui each frame it is shown, the ImGui widgets
// of the field editor, and the engine's own world views.
#pragma once

#include <cstdint>

#include "platform/devtools/dev_overlay.h"
#include "platform/devtools/field_editor.h"

namespace ink {

class Node;

// The renderer's counts of its last frame, for the overlay's row.
struct DrawCounts {
  int drawCalls = 0;
  int64_t triangles = 0;
};
DrawCounts LastDrawCounts(const Graphics& graphics);

// Navmesh, agents' paths, colliders and contacts.
void AddEngineViews(DevOverlay& overlay);

class OverlayPanels {
 public:
  explicit OverlayPanels(DevOverlay& overlay) : o_(overlay) {}
  void Draw();

 private:
  void FrameGraph();
  void Controls();
  void ViewToggles();
  void SceneTree();
  void NodeTree(Node& node);
  void NodeDetails(Node& node);

  DevOverlay& o_;
};

class ImGuiFieldWidgets final : public FieldWidgets {
 public:
  bool Edit(const std::string& path, std::string_view label, bool& v) override;
  bool Edit(const std::string& path, std::string_view label, int32_t& v,
            const FieldRange* range) override;
  bool Edit(const std::string& path, std::string_view label, float& v,
            const FieldRange* range) override;
  bool Edit(const std::string& path, std::string_view label, std::string& v) override;
  bool Edit(const std::string& path, std::string_view label, Vec2& v) override;
  bool Edit(const std::string& path, std::string_view label, Vec3& v) override;
  bool Edit(const std::string& path, std::string_view label, Quat& v) override;
  bool Edit(const std::string& path, std::string_view label, Rgba& v) override;
  bool EditEnum(const std::string& path, std::string_view label, int32_t& v,
                std::span<const std::string_view> names) override;
  void Show(const std::string& path, std::string_view label, std::string_view text) override;
  bool Open(const std::string& path, std::string_view label, std::string_view summary) override;
  void Close() override;
};

}  // namespace ink
