// What inkcontent does, as a library the tests call directly: checking the main scene and the
// level templates against what the game needs of them, and rewriting a level file's lists
// of walls, floors and units from its own tree.
#pragma once

#include <string>
#include <vector>

#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/services/result.h"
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

// Builds the main scene and then each named level (every level file when `levels` is empty)
// and returns one line per problem, each naming the file, the node and the field. Empty
// when the content is fit to play.
std::vector<std::string> Validate(const std::string& contentRoot,
                                  const std::vector<std::string>& levels);

struct CollectOptions {
  bool clearArmies = false;  // also run ClearArmies, and write "army": null on every stop
};

struct CollectOutcome {
  std::string text;                  // the whole new file
  std::vector<std::string> changes;  // what differs from the file as it was; empty: nothing
};

// Builds the level, runs its collecting operations and returns the file with the Level's
// `walls`, `inkFloors` and `units` written from what they found. The rest of the file keeps
// its content and key order; nodes that need an id to be referred to get one.
Result<CollectOutcome> CollectLevel(ContentWorkspace& workspace, const std::string& level,
                                    const CollectOptions& options);

// CollectLevel, then the new file written over the old one (atomically, keeping its
// permissions) when anything changed. Returns the change lines.
Result<std::vector<std::string>> CollectAndWrite(const std::string& contentRoot,
                                                 const std::string& level,
                                                 const CollectOptions& options);

}  // namespace ink::tools
