// The content folder as the game sees it: templates and other assets by content name
// ("prefabs/paint_ball" is <root>/prefabs/paint_ball.json), loaded once, shared, and refused
// with every message of a bad file (which also goes to the log).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/content/assets.h"
#include "platform/content/fields.h"
#include "platform/services/result.h"

namespace ink {

class ComponentRegistry;
class Log;
class Template;

class Content {
 public:
  // `registry` and `log` must outlive this object.
  Content(std::string root, const ComponentRegistry& registry, Log& log);
  Content(const Content&) = delete;
  Content& operator=(const Content&) = delete;

  const std::string& Root() const { return root_; }
  Assets& assets() { return assets_; }
  const Assets& assets() const { return assets_; }
  const ComponentRegistry& registry() const { return registry_; }
  Log& log() const { return log_; }

  Result<Asset<Template>> LoadTemplate(std::string_view name);

  // Makes `asset:name` of T's kind load <root>/<name>.json into a T through its Fields
  // (materials, palettes and other plain records).
  template <class T>
  void RegisterRecordKind() {
    assets_.RegisterLoader<T>([this](const std::string& name) -> Result<Asset<T>> {
      auto record = std::make_shared<T>();
      Result<void> read = ReadRecordFile(name, [&](FieldVisitor& v) { record->Fields(v); });
      if (!read) return Failure{read.Error()};
      return Asset<T>(std::move(record));
    });
  }

  // Reads <root>/<name>.json into a record's fields. A record has no ids and no scene, so
  // "#id" and "@name" are refused; "asset:" references load.
  Result<void> ReadRecordFile(std::string_view name,
                              const std::function<void(FieldVisitor&)>& fields);

  // The text of <root>/<name><extension>, for loaders of other formats.
  Result<std::string> ReadText(std::string_view name, std::string_view extension);

 private:
  Result<std::shared_ptr<const Template>> ParseTemplate(const std::string& name);
  Result<void> ParseRecord(std::string_view name, const std::function<void(FieldVisitor&)>& fields);

  std::string root_;
  const ComponentRegistry& registry_;
  Log& log_;
  Assets assets_;
};

}  // namespace ink
