// The level list collector, as a library the tests call directly: a level file's lists of
// walls, floors and units rewritten from its own tree.
#pragma once

#include <string>
#include <vector>

#include "platform/services/result.h"
#include "tools/content_workspace.h"

namespace ink::tools {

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
