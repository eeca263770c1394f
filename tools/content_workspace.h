// The content folder as the tools see it: the real content loader set up as the game sets
// it up, and the ways the tools name levels and nodes in what they report.
#pragma once

#include <string>
#include <vector>

#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/scene/scene.h"

namespace ink::tools {

// The real content loader over one folder, set up as the game sets it up, except that
// navmesh references load as empty placeholders: checking and collecting must work before
// (and without) a bake.
class ContentWorkspace {
 public:
  explicit ContentWorkspace(std::string root);
  ContentWorkspace(const ContentWorkspace&) = delete;
  ContentWorkspace& operator=(const ContentWorkspace&) = delete;

  Scene& scene() { return scene_; }
  Content& content() { return content_; }

 private:
  Scene scene_;
  ComponentRegistry registry_;
  Content content_;
};

// The names of the level files in <root>/levels ("level01" for levels/level01.json), sorted.
std::vector<std::string> ListLevels(const std::string& contentRoot);

// A level's content name: "levels/level01".
std::string LevelName(const std::string& level);

// The node's path of names from its tree's root, root included: how load errors name nodes.
std::string PathOf(const Scene& scene, NodeRef ref);
// That path of the component's node, quoted; "?" for none.
std::string NodeOf(const Scene& scene, const Component* c);

}  // namespace ink::tools
