/*
 * Checks the includes of a source tree against an ordered list of folders. ParseLayers turns the
 * text into ranks and forbidden header starts, and CheckIncludes then gathers the source files and
 * hands them one by one to a Checker. Quoted includes are resolved to a file of the tree and
 * compared by rank, while bracketed ones are matched against the forbidden starts. Problems pile
 * up in the Checker and are taken once at the end, so one bad include does not stop the run.
 */
#include "tools/include_layers.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace ink::tools {
namespace {

namespace fs = std::filesystem;

// The trailing space is part of the match, so a folder named "forbidden" still reads as a folder.
constexpr std::string_view kForbid = "forbid ";

std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Cuts the line at the first '#', then strips both ends: "  a b # note" gives "a b". Stripping
// '\r' lets files with Windows line endings parse alike. A blank or comment-only line gives an
// empty string.
std::string Trimmed(std::string_view line) {
  size_t hash = line.find('#');
  if (hash != std::string_view::npos) line = line.substr(0, hash);
  size_t first = line.find_first_not_of(" \t\r");
  size_t last = line.find_last_not_of(" \t\r");
  return first == std::string_view::npos ? std::string()
                                         : std::string(line.substr(first, last - first + 1));
}

bool IsSource(const fs::path& path) {
  static const std::set<std::string> kExtensions = {".h", ".hpp", ".cpp", ".cc"};
  return kExtensions.count(path.extension().string()) > 0;
}

struct Include {
  int line = 0;
  std::string name;  // as written between the quotes or brackets
  bool system = false;
};

std::vector<Include> IncludesOf(const fs::path& file) {
  // The first group holds the opening mark, which tells a bracketed include from a quoted one; the
  // second holds the name.
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Include> found;
  std::ifstream in(file);
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    std::smatch match;
    if (std::regex_search(text, match, kInclude)) {
      found.push_back({number, match[2].str(), match[1].str() == "<"});
    }
  }
  return found;
}

// Where a quoted include lands: beside the including file when it is there, else under the
// root (the project's one include folder). Empty when it names no file of the tree.
std::string Resolve(const fs::path& root, const std::string& from, const std::string& name) {
  // Normalizing matters because FolderOf compares plain text: "game/walls/../a.h" must become
  // "game/a.h" to be placed in the right folder.
  fs::path beside = fs::path(from).parent_path() / name;
  if (fs::exists(root / beside)) return beside.lexically_normal().generic_string();
  if (fs::exists(root / name)) return fs::path(name).lexically_normal().generic_string();
  return {};
}

class Checker {
 public:
  Checker(const fs::path& root, const LayerOrder& order) : root_(root), order_(order) {}

  void CheckFile(const std::string& file) {
    // A file outside the listed folders has no rank to compare with, so it gets this one problem
    // and its includes are not read.
    std::string folder = order_.FolderOf(file);
    if (folder.empty()) {
      problems_.push_back(file + ": lies in no folder of layers.txt; give its folder a line there");
      return;
    }
    for (const Include& include : IncludesOf(root_ / file)) {
      std::string where = file + ":" + std::to_string(include.line) + ": ";
      if (include.system) {
        CheckLibrary(where, folder, include.name);
      } else {
        CheckProject(where, folder, file, include.name);
      }
    }
  }

  // Moves the list out, so call it after the last CheckFile.
  std::vector<std::string> TakeProblems() { return std::move(problems_); }

 private:
  void CheckLibrary(const std::string& where, const std::string& folder, const std::string& name) {
    for (const auto& [owner, starts] : order_.forbidden) {
      // A rule on "game" also covers "game/walls"; the added slash keeps it off a folder such as
      // "gamepad".
      bool covers = folder == owner || folder.starts_with(owner + "/");
      if (!covers) continue;
      for (const std::string& start : starts) {
        if (!name.starts_with(start)) continue;
        problems_.push_back(where + "includes <" + name + ">: layers.txt forbids " + owner +
                            "/ the headers starting \"" + start + "\"");
        // One include is reported at most once, even when several starts match it.
        return;
      }
    }
  }

  void CheckProject(const std::string& where, const std::string& folder, const std::string& file,
                    const std::string& name) {
    std::string target = Resolve(root_, file, name);
    if (target.empty()) return;  // generated, or not ours
    std::string to = order_.FolderOf(target);
    if (to.empty() || to == folder) return;
    // Both lookups must succeed, since FolderOf returns either an empty string or a key of rank,
    // and empty ones are ruled out by now.
    int from = order_.rank.find(folder)->second;
    int rank = order_.rank.find(to)->second;
    // A smaller rank means an earlier line, so code may include from folders listed above its own
    // line but not from the same or later lines.
    if (rank < from) return;
    std::string why = rank == from ? folder + " and " + to + " are peers in layers.txt"
                                   : folder + " lies below " + to + " in layers.txt";
    problems_.push_back(where + "includes \"" + name + "\": " + why);
  }

  // Root and order are borrowed, so both must outlive the checker.
  const fs::path& root_;
  const LayerOrder& order_;
  std::vector<std::string> problems_;
};

}  // namespace

std::string LayerOrder::FolderOf(std::string_view path) const {
  std::string best;
  for (const auto& [folder, _] : rank) {
    // The size test comes first so that indexing the character after the prefix stays in bounds.
    // The longest match wins: with "game" and "game/walls" both listed, "game/walls/a.h" belongs
    // to "game/walls".
    bool holds =
        path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
    if (holds && folder.size() > best.size()) best = folder;
  }
  return best;
}

Result<LayerOrder> ParseLayers(std::string_view text, std::string_view file) {
  LayerOrder order;
  std::istringstream in{std::string(text)};
  std::string raw;
  int rank = 0;
  for (int number = 1; std::getline(in, raw); ++number) {
    std::string line = Trimmed(raw);
    if (line.empty()) continue;
    std::string where = std::string(file) + ":" + std::to_string(number) + ": ";
    if (line.starts_with(kForbid)) {
      std::vector<std::string> words = Words(line.substr(kForbid.size()));
      // The line needs an owner ending in a colon and at least one start: "forbid game: a b"
      // forbids game the starts "a" and "b".
      if (words.size() < 2 || !words[0].ends_with(":")) {
        return Failure{where + "expected \"forbid FOLDER: HEADER-START...\""};
      }
      std::string owner = words[0].substr(0, words[0].size() - 1);
      order.forbidden[owner].assign(words.begin() + 1, words.end());
      continue;
    }
    for (const std::string& folder : Words(line)) {
      if (folder.starts_with("/") || folder.ends_with("/") ||
          folder.find("..") != std::string::npos) {
        return Failure{where + "\"" + folder + "\" is not a folder relative to the root"};
      }
      if (!order.rank.emplace(folder, rank).second) {
        return Failure{where + "\"" + folder + "\" is listed twice"};
      }
    }
    // Folders on one line share a rank and are peers. Blank, comment and forbid lines skip this
    // step, so they leave no gap in the ranks.
    ++rank;
  }
  if (order.rank.empty()) return Failure{std::string(file) + ": lists no folders"};
  // Checked only after the whole text is read, so a forbid line may come before the line that
  // lists its folder.
  for (const auto& [owner, _] : order.forbidden) {
    if (!order.rank.count(owner)) {
      return Failure{std::string(file) + ": forbid names \"" + owner + "\", which no line lists"};
    }
  }
  return order;
}

std::vector<std::string> CheckIncludes(const fs::path& root, const LayerOrder& order) {
  // The top folders the order names, each walked once, in a stable order.
  std::set<std::string> tops;
  // "game" and "game/walls" both shorten to "game", so files under the inner folder are not
  // gathered twice.
  for (const auto& [folder, _] : order.rank) tops.insert(folder.substr(0, folder.find('/')));
  std::vector<std::string> files;
  for (const std::string& top : tops) {
    // A listed folder that is not on disk is passed over; iterating it would throw.
    if (!fs::is_directory(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      if (entry.is_regular_file() && IsSource(entry.path())) {
        files.push_back(fs::relative(entry.path(), root).generic_string());
      }
    }
  }
  // Directory iteration has no set order, so sorting makes the problems come out by path, then by
  // line.
  std::sort(files.begin(), files.end());
  Checker checker(root, order);
  for (const std::string& file : files) checker.CheckFile(file);
  return checker.TakeProblems();
}

}  // namespace ink::tools
