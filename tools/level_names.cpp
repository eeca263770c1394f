/*
 * Collects the "@" strings of a template's JSON without building a scene. NameUses parses the
 * first file and hands it to a Scan, whose Node and Children call each other down the tree while
 * Values digs the strings out of components and overrides. Where a node instances an asset, that
 * asset's file is read too and walked under the node's own path. A file that cannot be loaded adds
 * nothing and does not stop the scan.
 */
#include "tools/level_names.h"

#include <algorithm>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/content/file_access.h"
#include "platform/services/files.h"

namespace ink::tools {
namespace {

using PlainJson = nlohmann::json;

constexpr size_t kMaxTemplateBytes = 4 << 20;
constexpr int kMaxNesting = 16;  // deeper instancing is refused by the loader anyway

std::optional<PlainJson> ReadTemplate(const std::string& root, const std::string& name) {
  Result<std::string> path = ContentPath(root, name, ".json");
  if (!path) return std::nullopt;
  Result<std::optional<std::string>> text = ReadRegularFile(path.Value(), kMaxTemplateBytes);
  if (!text || !text.Value()) return std::nullopt;
  // With exceptions turned off, malformed JSON comes back as a discarded value, tested below.
  PlainJson doc = PlainJson::parse(*text.Value(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  return doc;
}

class Scan {
 public:
  Scan(std::string root) : root_(std::move(root)) {}

  void Node(const PlainJson& node, const std::string& parent, int depth) {
    // The depth limit also ends templates that instance each other in a circle, which would
    // otherwise recurse without end.
    if (!node.is_object() || depth > kMaxNesting) return;
    std::string path = node.value("name", std::string("?"));
    if (!parent.empty()) path = parent + "/" + path;
    for (const char* key : {"components", "overrides"}) {
      if (auto it = node.find(key); it != node.end()) Values(*it, path);
    }
    // An instance's own template holds the node's components and first children.
    if (auto it = node.find("instance"); it != node.end() && it->is_string()) {
      std::string asset = it->get<std::string>();
      if (asset.starts_with("asset:")) {
        if (std::optional<PlainJson> nested = ReadTemplate(root_, asset.substr(6))) {
          if (auto c = nested->find("components"); c != nested->end()) Values(*c, path);
          // The nested root's own name is dropped: a child "Runner" of a template instanced by
          // "Solo01" is reported as "Solo01/Runner".
          Children(*nested, path, depth + 1);
        }
      }
    }
    Children(node, path, depth);
  }

  std::vector<NameUse> Take() { return std::move(uses_); }

 private:
  void Children(const PlainJson& node, const std::string& path, int depth) {
    auto it = node.find("children");
    if (it == node.end() || !it->is_array()) return;
    for (const PlainJson& child : *it) Node(child, path, depth + 1);
  }

  void Values(const PlainJson& value, const std::string& path) {
    if (value.is_string()) {
      const std::string& text = value.get_ref<const std::string&>();
      // A lone "@" names nothing and is skipped. The set is keyed by path and text, so a name
      // repeated under one path counts once, but under two paths twice.
      if (text.size() >= 2 && text[0] == '@' && seen_.insert({path, text}).second) {
        uses_.push_back({path, text.substr(1)});
      }
    } else if (value.is_structured()) {
      // Iterating a JSON object yields its values, so keys are not examined.
      for (const PlainJson& v : value) Values(v, path);
    }
  }

  std::string root_;
  std::vector<NameUse> uses_;
  std::set<std::pair<std::string, std::string>> seen_;
};

}  // namespace

std::vector<NameUse> NameUses(const std::string& contentRoot, const std::string& name) {
  std::optional<PlainJson> doc = ReadTemplate(contentRoot, name);
  if (!doc) return {};
  Scan scan(contentRoot);
  scan.Node(*doc, "", 0);
  return scan.Take();
}

}  // namespace ink::tools
