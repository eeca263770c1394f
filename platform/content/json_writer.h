// Writes declared fields out as JSON for the scene dump: references as node paths, assets by
// name, rotations as Euler degrees. Internal to the content module; see scene_dump.h.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/fields.h"

namespace ink {

class Assets;
class Scene;

class JsonWriter final : public FieldVisitor {
 public:
  // Without `assets`, asset fields are written as "asset:?".
  JsonWriter(const Scene& scene, const Assets* assets);
  ~JsonWriter() override;

  // The fields visited since construction, as one object; the writer starts over empty.
  void Take(nlohmann::ordered_json& out);

  bool IsReading() const override { return false; }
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
  void EndRecord() override {}
  bool BeginMap(std::vector<std::string>& keys) override;
  void BeginEntry(const std::string& key) override;
  void EndEntry() override;
  void EndMap() override {}
  void Fail(std::string_view, std::string_view) override {}

 private:
  struct Frame;
  nlohmann::ordered_json& Top();
  void PopInto(bool append);

  const Scene& scene_;
  const Assets* assets_;
  std::vector<Frame> frames_;
};

// A float as the shortest decimal that reads back as the same float (0.1f is 0.1, not
// 0.10000000149011612).
double ShortestDouble(float value);
nlohmann::ordered_json Vec3Json(Vec3 v);
// Euler degrees [x, y, z] in [0, 360), float noise rounded off (90, not 89.99999).
nlohmann::ordered_json RotationJson(Quat rotation);

}  // namespace ink
