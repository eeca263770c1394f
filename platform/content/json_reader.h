// Reads declared fields from parsed JSON, checking every value against its field's type and
// range, and resolving "#id", "@name" and "asset:name" references through a resolver.
// Internal to the content module (templates, records, tests); the rest of the engine goes
// through Content and Template.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/fields.h"
#include "platform/services/result.h"

namespace ink {

// The messages of one file, in order, capped so a broken file does not flood the log.
class LoadErrors {
 public:
  static constexpr size_t kMaxMessages = 20;

  void Add(std::string message);
  bool Empty() const { return count_ == 0; }
  size_t Count() const { return count_; }
  const std::vector<std::string>& Messages() const { return messages_; }
  // One message a line, and how many more were left out.
  std::string Text() const;

 private:
  std::vector<std::string> messages_;
  size_t count_ = 0;
};

// What a reference in a field resolves to. `sigil` is '#' (an id of the same template) or
// '@' (a node of the scene). A failure leaves the reference null and says what was wrong
// ("no such id").
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  virtual Result<NodeRef> ResolveNode(char sigil, std::string_view name) = 0;
  virtual Result<ComponentRef> ResolveComponent(char sigil, std::string_view name,
                                                const ComponentTypeCheck& check) = 0;
  virtual Result<std::shared_ptr<const void>> ResolveAsset(std::string_view kind,
                                                           std::string_view name) = 0;
  // An asset of a SkipDamaged field that failed to load; `message` says where and why.
  virtual void DamagedAsset(std::string_view kind, std::string_view name,
                            const std::string& message) {
    (void)kind, (void)name, (void)message;
  }
};

class JsonReader final : public FieldVisitor {
 public:
  static constexpr size_t kMaxListSize = 100'000;

  // With checkUnknown, keys of an object that no field asked for are reported.
  JsonReader(RefResolver& refs, LoadErrors& errors, bool checkUnknown);
  ~JsonReader() override;

  // Reads `object` into a component or a record through its Fields; false on any error.
  // Messages read "<where>: <path>: expected ..., got ...", the path starting at `rootPath`
  // (a component's type name, or empty for plain properties). `reservedKeys` of the top
  // object belong to the caller and are not fields. All of them must outlive the call.
  template <class F>
  bool Read(const nlohmann::json& object, std::string_view where, std::string_view rootPath,
            std::span<const std::string_view> reservedKeys, F&& fields) {
    size_t before = errors_.Count();
    if (BeginTop(object, where, rootPath, reservedKeys)) {
      fields(static_cast<FieldVisitor&>(*this));
      EndTop();
    }
    return errors_.Count() == before;
  }

  bool IsReading() const override { return true; }
  bool BeginField(const char* name) override;
  void EndField() override;
  void Value(bool& v) override;
  void Value(int32_t& v, const FieldRange* range) override;
  void Value(float& v, const FieldRange* range) override;
  void Value(std::string& v) override;
  void Value(Vec2& v) override;
  void Value(Vec3& v) override;
  void Value(Quat& v) override;
  void Value(Rgba& v) override;
  void Value(NodeRef& v) override;
  void Value(ComponentRef& v, const ComponentTypeCheck& check) override;
  void EnumValue(int32_t& v, std::span<const std::string_view> names) override;
  void AssetValue(std::shared_ptr<const void>& v, std::string_view kind) override;
  bool BeginList(size_t& size) override;
  void BeginElement(size_t index) override;
  void EndElement() override;
  void EndList() override {}
  bool BeginRecord() override;
  void EndRecord() override;
  bool BeginMap(std::vector<std::string>& keys) override;
  void BeginEntry(const std::string& key) override;
  void EndEntry() override;
  void EndMap() override {}
  void Fail(std::string_view expected, std::string_view got) override;
  void BeginSkipDamaged() override { ++skipDamaged_; }
  void EndSkipDamaged() override { --skipDamaged_; }

 private:
  struct Frame;

  bool BeginTop(const nlohmann::json& object, std::string_view where, std::string_view rootPath,
                std::span<const std::string_view> reservedKeys);
  void EndTop();
  const nlohmann::json& Top() const;
  void Error(std::string_view expected, const nlohmann::json& got, std::string_view why = {});
  void CheckUnknown(const nlohmann::json& object, size_t knownStart, bool top);
  std::string FieldPath() const;
  bool ReadNumbers(const nlohmann::json& value, float* out, size_t count);

  RefResolver& refs_;
  LoadErrors& errors_;
  bool checkUnknown_;
  int skipDamaged_ = 0;
  std::string_view where_;
  std::string_view rootPath_;
  std::span<const std::string_view> reservedKeys_;
  std::vector<Frame> frames_;
  std::vector<const char*> known_;  // field names asked for, per open record
  std::vector<size_t> knownStarts_;
};

}  // namespace ink
