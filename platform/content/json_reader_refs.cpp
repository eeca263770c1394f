// The JSON -> fields reader's references: "#id" and "@name" for nodes and components, and
// "asset:name", each handed to the resolver the reader was made with.
#include "platform/content/json_reader.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace ink {

using nlohmann::json;

// Turns reference strings into handles or asset pointers by way of the resolver. Null clears the
// field, text of the wrong form gets an error listing the accepted forms, and a well-formed
// reference that the resolver refuses gets an error with its reason. Node and component fields are
// cleared before anything is checked, so a failed one ends up null. Only assets can fail without
// an error, inside a SkipDamaged section.
void JsonReader::Value(NodeRef& v) {
  const json& j = Top();
  v = {};
  if (j.is_null()) return;
  if (j.is_string()) {
    const std::string& text = j.get_ref<const std::string&>();
    if (text.size() >= 2 && (text[0] == '#' || text[0] == '@')) {
      Result<NodeRef> node = refs_.ResolveNode(text[0], std::string_view(text).substr(1));
      if (node) {
        v = node.Value();
      } else {
        Error("a node reference", j, node.Error());
      }
      return;
    }
  }
  Error("a node reference (\"#id\", \"@name\" or null)", j);
}

void JsonReader::Value(ComponentRef& v, const ComponentTypeCheck& check) {
  const json& j = Top();
  v = {};
  if (j.is_null()) return;
  std::string expected = "a " + std::string(check.typeName) + " reference";
  if (j.is_string()) {
    const std::string& text = j.get_ref<const std::string&>();
    // At least one character must follow the sigil. "#door" reaches the resolver as '#' and
    // "door".
    if (text.size() >= 2 && (text[0] == '#' || text[0] == '@')) {
      Result<ComponentRef> component =
          refs_.ResolveComponent(text[0], std::string_view(text).substr(1), check);
      if (component) {
        v = component.Value();
      } else {
        Error(expected, j, component.Error());
      }
      return;
    }
  }
  Error(expected + " (\"#id\", \"@name\" or null)", j);
}

// Unlike the node and component readers, this leaves v as it was when an error is reported.
void JsonReader::AssetValue(std::shared_ptr<const void>& v, std::string_view kind) {
  const json& j = Top();
  constexpr std::string_view kPrefix = "asset:";
  std::string expected = "a " + std::string(kind) + " asset";
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (j.is_string()) {
    std::string_view text = j.get_ref<const std::string&>();
    if (text.starts_with(kPrefix)) {
      Result<std::shared_ptr<const void>> object =
          refs_.ResolveAsset(kind, text.substr(kPrefix.size()));
      if (object) {
        v = std::move(object.Value());
      } else if (skipDamaged_ > 0) {
        // The failure goes to the resolver instead of errors_, so it does not make Read return
        // false. skipDamaged_ is a counter so that sections can nest.
        v = nullptr;
        refs_.DamagedAsset(kind, text.substr(kPrefix.size()),
                           std::string(where_) + ": " + FieldPath() + ": " + std::string(text) +
                               " is damaged (" + object.Error() + ")");
      } else {
        Error(expected, j, object.Error());
      }
      return;
    }
  }
  Error(expected + " (\"asset:name\" or null)", j);
}

}  // namespace ink
