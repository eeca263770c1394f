/*
 * Builds the overlay's two windows afresh on each Draw, inside an open ImGui frame, from state
 * held by DevOverlay. Pause, time scale, view switches and node transforms are written at once,
 * while actions that run game code are queued in requests_. The scene window walks from the roots
 * through NodeTree, which calls NodeDetails for each unfolded node and then recurses into its
 * children. NodeDetails hands the fields of each unfolded component to EditFields with
 * ImGuiFieldWidgets.
 */
#include "platform/devtools/overlay_panels.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/render/graphics.h"
#include "platform/scene/node.h"
#include "platform/scene/time.h"

namespace ink {
namespace {

// The name is both the label of the mean's row and the id of its colour swatch, so names should
// stay distinct.
struct PhaseLook {
  FramePhase phase;
  const char* name;
  ImU32 color;
};

// The phases the graph stacks, bottom up. BeginFrame holds input and UI routing besides the
// crowd's step, LateFrame the UI's layout besides the bone poses; both are small beside them.
constexpr PhaseLook kPhases[] = {
    {FramePhase::FixedSteps, "physics", IM_COL32(230, 90, 70, 255)},
    {FramePhase::BeginFrame, "navigation", IM_COL32(240, 180, 60, 255)},
    {FramePhase::Update, "game update", IM_COL32(90, 190, 90, 255)},
    {FramePhase::AfterUpdate, "tweens", IM_COL32(80, 200, 210, 255)},
    {FramePhase::LateFrame, "animation", IM_COL32(110, 130, 240, 255)},
    {FramePhase::Render, "render", IM_COL32(200, 110, 220, 255)},
    {FramePhase::Destroy, "destroy", IM_COL32(150, 150, 150, 255)},
};

// Sums every entry of the timings, whether or not kPhases draws it; FrameGraph scales itself by
// the slowest total.
double Total(const FrameTimings& t) {
  double sum = 0.0;
  for (double s : t.seconds) sum += s;
  return sum;
}

}  // namespace

DrawCounts LastDrawCounts(const Graphics& graphics) {
  const GraphicsStats& stats = graphics.Stats();
  return {stats.drawCalls, stats.triangles};
}

void OverlayPanels::Draw() {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(6, 6), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSizeConstraints(ImVec2(330, 0), ImVec2(display.x - 12, display.y - 12));
  ImGui::SetNextWindowBgAlpha(0.8f);
  if (ImGui::Begin("Inkcover developer overlay", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
    if (ImGui::CollapsingHeader("Frame", ImGuiTreeNodeFlags_DefaultOpen)) FrameGraph();
    if (ImGui::CollapsingHeader("Run", ImGuiTreeNodeFlags_DefaultOpen)) Controls();
    if (ImGui::CollapsingHeader("Views", ImGuiTreeNodeFlags_DefaultOpen)) ViewToggles();
  }
  // End is due even when Begin returns false for a folded window, unlike TreePop, which follows
  // only an open node.
  ImGui::End();
  // The tree has a window of its own, held to the bottom left corner, folded until asked for.
  const float height = std::min(440.0f, display.y * 0.5f);
  // The pivot (0, 1) makes this the place of the window's lower left corner. It is set every
  // frame, so the window keeps to the bottom when it folds or the display is resized.
  ImGui::SetNextWindowPos(ImVec2(6, display.y - 6), ImGuiCond_Always, ImVec2(0, 1));
  ImGui::SetNextWindowSize(ImVec2(std::min(420.0f, display.x - 12), height),
                           ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowCollapsed(true, ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowBgAlpha(0.85f);
  if (ImGui::Begin("Scene")) SceneTree();
  ImGui::End();
}

void OverlayPanels::FrameGraph() {
  const auto& history = o_.history_;
  // Starting at one 60 Hz frame keeps fast frames from being stretched to full height, and keeps
  // the scale below from dividing by zero while the history is empty.
  double slowest = 1.0 / 60.0;
  for (const FrameTimings& t : history) slowest = std::max(slowest, Total(t));
  const ImVec2 size(ImGui::GetContentRegionAvail().x, 70.0f);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImDrawList& list = *ImGui::GetWindowDrawList();
  list.AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), IM_COL32(20, 20, 24, 200));
  const float barWidth = size.x / float(DevOverlay::kHistoryFrames);
  const float pixelsPerSecond = size.y / float(slowest);
  for (size_t i = 0; i < history.size(); ++i) {
    // A short history is pushed to the right, so the newest frame always ends at the right edge.
    // The subtraction is unsigned, so history_ must not hold more than kHistoryFrames entries.
    float x = at.x + float(DevOverlay::kHistoryFrames - history.size() + i) * barWidth;
    float y = at.y + size.y;
    for (const PhaseLook& look : kPhases) {
      float h = float(history[i].Of(look.phase)) * pixelsPerSecond;
      list.AddRectFilled(ImVec2(x, y - h), ImVec2(x + std::max(barWidth, 1.0f), y), look.color);
      // Screen y grows downward, so the next phase's band starts where this one's top ended.
      y -= h;
    }
  }
  // The 60 Hz budget, when the graph's scale shows it.
  float budget = at.y + size.y - float(1.0 / 60.0) * pixelsPerSecond;
  list.AddLine(ImVec2(at.x, budget), ImVec2(at.x + size.x, budget), IM_COL32(255, 255, 255, 90));
  // Shapes added to the draw list do not move ImGui's cursor; this reserves their space so the
  // rows below do not cover the graph.
  ImGui::Dummy(size);

  // Each phase's mean over the last second of frames.
  const size_t n = std::min<size_t>(history.size(), 60);
  for (const PhaseLook& look : kPhases) {
    double sum = 0.0;
    for (size_t i = history.size() - n; i < history.size(); ++i) sum += history[i].Of(look.phase);
    ImGui::ColorButton(look.name, ImGui::ColorConvertU32ToFloat4(look.color),
                       ImGuiColorEditFlags_NoTooltip, ImVec2(10, 10));
    ImGui::SameLine();
    ImGui::Text("%-11s %6.3f ms", look.name, n ? sum / double(n) * 1e3 : 0.0);
  }
  DrawCounts counts = LastDrawCounts(o_.graphics_);
  ImGui::Text("draw calls %d   triangles %lld", counts.drawCalls, (long long)counts.triangles);
}

void OverlayPanels::Controls() {
  Time& time = o_.scene_.time();
  float scale = time.TimeScale();
  // Written only when the slider moves, so a scale the game set outside 0 to 4 is not altered by
  // being shown.
  if (ImGui::SliderFloat("time scale", &scale, 0.0f, 4.0f, "%.2f")) time.SetTimeScale(scale);
  ImGui::Checkbox("pause", &o_.paused_);
  ImGui::SameLine();
  if (ImGui::Button("step")) {
    // Stepping also pauses, so the button works from a running game. Presses are counted, so
    // several before the count is consumed add up.
    o_.paused_ = true;
    ++o_.steps_;
  }
  ImGui::SameLine();
  ImGui::Text("frame %ld", time.FrameCount());
  OverlayHooks& hooks = o_.hooks_;
  // Each control below appears only when its hooks are set; this one needs both, to read the state
  // and to change it.
  if (hooks.botOn && hooks.setBot) {
    bool on = hooks.botOn();
    if (ImGui::Checkbox("bot plays", &on))
      o_.requests_.push_back([&hooks, on] { hooks.setBot(on); });
  }
  if (hooks.restartLevel) {
    if (ImGui::Button("restart level")) o_.requests_.push_back(hooks.restartLevel);
  }
  if (hooks.startLevel) {
    // A reference into the overlay, so the typed number survives from frame to frame.
    int& level = o_.levelChoice_;
    if (hooks.currentLevel) ImGui::Text("playing level %d", hooks.currentLevel());
    ImGui::SetNextItemWidth(100);
    ImGui::InputInt("##level", &level);
    level = std::max(level, 0);
    ImGui::SameLine();
    if (ImGui::Button("jump to level")) {
      // Copies the number at the press; later typing does not change a jump already queued.
      o_.requests_.push_back([&hooks, to = level] { hooks.startLevel(to); });
    }
  }
}

void OverlayPanels::ViewToggles() {
  for (size_t i = 0; i < o_.views_.size(); ++i) {
    OverlayView& view = o_.views_[i];
    // Odd entries join the row of the one before, giving two columns.
    if (i % 2) ImGui::SameLine(ImGui::GetContentRegionAvail().x * 0.5f + 8.0f);
    ImGui::Checkbox(view.name.c_str(), &view.on);
  }
}

void OverlayPanels::SceneTree() {
  ImGui::Text("%zu nodes; fields edit in place, as declared", o_.scene_.NodeCount());
  for (NodeRef root : o_.scene_.Roots()) {
    // A handle whose node is gone yields null and is passed over.
    if (Node* node = o_.scene_.Get(root)) NodeTree(*node);
  }
}

void OverlayPanels::NodeTree(Node& node) {
  // Every node uses the same "node" id below, so the pushed index tells them apart, and renaming a
  // node does not fold it.
  ImGui::PushID(int(node.Ref().index));
  if (!node.ActiveInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(140, 140, 140, 255));
  bool open = ImGui::TreeNode("node", "%s", node.Name().c_str());
  // Repeats the test made before the push, so nothing that could switch the node may come between
  // them. Popping here also keeps the grey off the details and children.
  if (!node.ActiveInHierarchy()) ImGui::PopStyleColor();
  if (open) {
    NodeDetails(node);
    // Copied: an edit may add or remove children while the tree is walked.
    std::vector<NodeRef> children = node.Children();
    for (NodeRef child : children) {
      if (Node* c = o_.scene_.Get(child)) NodeTree(*c);
    }
    ImGui::TreePop();
  }
  ImGui::PopID();
}

void OverlayPanels::NodeDetails(Node& node) {
  // Switching runs the components' callbacks, so it waits for the frame's end like the other
  // controls; the node is held by handle in case it goes first.
  Scene& scene = o_.scene_;
  bool active = node.ActiveSelf();
  if (ImGui::Checkbox("active", &active)) {
    // Looks the node up again when the request runs; if it has gone by then, nothing happens.
    o_.requests_.push_back([&scene, ref = node.Ref(), active] {
      if (Node* n = scene.Get(ref)) n->SetActive(active);
    });
  }
  Vec3 position = node.LocalPosition();
  if (ImGui::DragFloat3("position", &position.x, 0.05f)) node.SetLocalPosition(position);
  Vec3 scale = node.LocalScale();
  if (ImGui::DragFloat3("scale", &scale.x, 0.01f)) node.SetLocalScale(scale);
  ImGuiFieldWidgets widgets;
  for (size_t i = 0; i < node.Components().size(); ++i) {
    Component& c = *node.Components()[i];
    // The position in the list serves as id, so two components of one type on a node unfold
    // separately.
    ImGui::PushID(int(i));
    std::string type(c.TypeName());
    // Components in their own colour, apart from the child nodes listed after them.
    ImGui::PushStyleColor(ImGuiCol_Text,
                          c.Enabled() ? IM_COL32(130, 200, 255, 255) : IM_COL32(90, 120, 150, 255));
    bool open =
        ImGui::TreeNode("component", "%s%s", type.c_str(), c.Enabled() ? "" : " (disabled)");
    // Popped before the fields are drawn, so only the component's title is tinted.
    ImGui::PopStyleColor();
    if (open) {
      bool enabled = c.Enabled();
      if (ImGui::Checkbox("enabled", &enabled)) {
        o_.requests_.push_back([&scene, ref = c.Handle(), enabled] {
          if (Component* live = scene.GetComponent(ref)) live->SetEnabled(enabled);
        });
      }
      EditFields(c, widgets, o_.hooks_.assets);
      ImGui::TreePop();
    }
    ImGui::PopID();
  }
}

}  // namespace ink
