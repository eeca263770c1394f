// The "@name" references a level makes: names looked up in the whole scene when the level is
// built, read from its file and from the templates it instances, for the checker to hold
// against the main scene.
#pragma once

#include <string>
#include <vector>

namespace ink::tools {

struct NameUse {
  std::string node;  // the path of names in the file where it is used, "Solo01/Runner"
  std::string name;  // the name after the "@"
};

// Every "@name" in the template `name` (a content name such as "levels/solo01") and in the
// templates it instances, each use once. Files that cannot be read or parsed give none: the
// loader reports them.
std::vector<NameUse> NameUses(const std::string& contentRoot, const std::string& name);

}  // namespace ink::tools
