// Ties file access, the asset store and template parsing to one content folder.
#include "platform/content/content.h"

#include <nlohmann/json.hpp>

#include "platform/content/content_json.h"
#include "platform/content/file_access.h"
#include "platform/content/json_reader.h"
#include "platform/content/template.h"
#include "platform/services/log.h"

namespace ink {

namespace {

constexpr std::string_view kJson = ".json";

// Resolves the references in a record file. Assets come from the same store as everything else, so
// a record that leads back to itself through others meets the store's cycle check.
class RecordResolver final : public RefResolver {
 public:
  explicit RecordResolver(Assets& assets) : assets_(assets) {}

  Result<NodeRef> ResolveNode(char, std::string_view) override {
    return Failure{"a record file has no ids and no scene"};
  }
  Result<ComponentRef> ResolveComponent(char, std::string_view,
                                        const ComponentTypeCheck&) override {
    return Failure{"a record file has no ids and no scene"};
  }
  Result<std::shared_ptr<const void>> ResolveAsset(std::string_view kind,
                                                   std::string_view name) override {
    Result<Assets::Untyped> loaded = assets_.GetUntyped(kind, name);
    // Keeps only the first line of a nested file's error, so one bad asset adds one line to this
    // file's report. Without a newline, find returns npos and substr keeps the whole text.
    if (!loaded) return Failure{loaded.Error().substr(0, loaded.Error().find('\n'))};
    return loaded.Value();
  }

 private:
  Assets& assets_;
};

}  // namespace

Content::Content(std::string root, const ComponentRegistry& registry, Log& log)
    : root_(std::move(root)), registry_(registry), log_(log) {
  // The loader holds `this`, so the object must stay at one address; the deleted copy operations
  // also rule out moving it.
  assets_.RegisterLoader<Template>([this](const std::string& name) { return ParseTemplate(name); });
}

Result<Asset<Template>> Content::LoadTemplate(std::string_view name) {
  // The store refuses unsafe names before any loader runs; say so in the log as well.
  if (!IsSafeContentName(name)) {
    // Called for its message alone, which names what is wrong with the name.
    Result<std::string> path = ContentPath(root_, name, kJson);
    log_.Error("content", path.Error());
    return Failure{path.Error()};
  }
  // A failed parse is logged by ParseTemplate as it happens; asking again returns the cached
  // failure without a second log line.
  return assets_.Get<Template>(name);
}

Result<std::string> Content::ReadText(std::string_view name, std::string_view extension) {
  Result<std::string> path = ContentPath(root_, name, extension);
  if (!path) return path;
  return ReadContentFile(path.Value());
}

// Runs as the store's loader for templates. Parse is given the store as well, so templates it asks
// for load nested inside this one and count towards the depth limit.
Result<std::shared_ptr<const Template>> Content::ParseTemplate(const std::string& name) {
  Result<std::string> path = ContentPath(root_, name, kJson);
  // Starts as the path's failure and is replaced below when there is a path, so each outcome
  // reaches the single log call.
  Result<std::shared_ptr<const Template>> result = Failure{path.Error()};
  if (path) {
    Result<std::string> text = ReadText(name, kJson);
    result = text ? Template::Parse(name, path.Value(), text.Value(), registry_, assets_)
                  : Result<std::shared_ptr<const Template>>(Failure{text.Error()});
  }
  if (!result) log_.Error("content", result.Error());
  return result;
}

// Wraps ParseRecord so that its several early returns are logged in one place.
Result<void> Content::ReadRecordFile(std::string_view name,
                                     const std::function<void(FieldVisitor&)>& fields) {
  Result<void> result = ParseRecord(name, fields);
  if (!result) log_.Error("content", result.Error());
  return result;
}

// Path, text and JSON syntax each stop at the first failure, while errors in the fields are
// gathered and returned together. `fields` writes straight into the caller's record, so after a
// failure the record may be partly filled and should be dropped, as RegisterRecordKind does.
Result<void> Content::ParseRecord(std::string_view name,
                                  const std::function<void(FieldVisitor&)>& fields) {
  Result<std::string> path = ContentPath(root_, name, kJson);
  if (!path) return Failure{path.Error()};
  Result<std::string> text = ReadText(name, kJson);
  if (!text) return Failure{text.Error()};
  Result<nlohmann::json> root =
      ParseContentJson(text.Value(), path.Value(), Template::kMaxJsonDepth);
  if (!root) return Failure{root.Error()};
  LoadErrors errors;
  RecordResolver resolver(assets_);
  JsonReader reader(resolver, errors, true);
  reader.Read(root.Value(), path.Value(), "", {}, fields);
  if (errors.Empty()) return {};
  return Failure{errors.Text()};
}

}  // namespace ink
