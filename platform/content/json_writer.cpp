// The fields -> JSON writer of the scene dump.
#include "platform/content/json_writer.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

#include "platform/content/assets.h"
#include "platform/content/scene_dump.h"
#include "platform/scene/scene.h"

namespace ink {

using nlohmann::ordered_json;

// Builds ordered JSON from the same visitor calls that drive the reader. Each Begin for a field,
// element or entry pushes a frame holding null, a Value call fills it, and the matching End moves
// it into the frame below, by key or appended. The bottom frame is the object that Take hands
// over. Floats pass through their shortest text, so 0.1f is written as 0.1 and not with the extra
// digits of its double.
double ShortestDouble(float value) {
  if (!std::isfinite(value)) return value;
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  double out = value;
  if (ec == std::errc()) std::from_chars(buf, end, out);
  return out;
}

namespace {

ordered_json Numbers(std::initializer_list<float> values) {
  ordered_json out = ordered_json::array();
  for (float v : values) out.push_back(ShortestDouble(v) + 0.0);  // + 0.0 turns -0 into 0
  return out;
}

}  // namespace

ordered_json Vec3Json(Vec3 v) {
  return Numbers({v.x, v.y, v.z});
}

ordered_json RotationJson(Quat rotation) {
  Vec3 e = EulerAngles(rotation);
  ordered_json out = ordered_json::array();
  for (int i = 0; i < 3; ++i) {
    double d = std::round(double(e[i]) * 1e4) / 1e4;
    // Rounding to four decimals can reach a full turn: 359.99996 becomes 360 and is written as 0.
    // Adding 0.0 clears the minus sign left by a tiny negative angle.
    out.push_back((d >= 360.0 ? d - 360.0 : d) + 0.0);
  }
  return out;
}

struct JsonWriter::Frame {
  ordered_json value;
  // Empty for list elements and the bottom frame, which are not stored by key.
  std::string key;
};

JsonWriter::JsonWriter(const Scene& scene, const Assets* assets) : scene_(scene), assets_(assets) {
  frames_.push_back({ordered_json::object(), {}});
}

JsonWriter::~JsonWriter() = default;

// Call it once every Begin has its End, or the open frames are lost. A fresh object is put back so
// the writer can be used again.
void JsonWriter::Take(ordered_json& out) {
  out = std::move(frames_.front().value);
  frames_.clear();
  frames_.push_back({ordered_json::object(), {}});
}

ordered_json& JsonWriter::Top() {
  return frames_.back().value;
}

void JsonWriter::PopInto(bool append) {
  // The frame is taken off first, so that Top() below means its parent.
  Frame done = std::move(frames_.back());
  frames_.pop_back();
  if (append) {
    Top().push_back(std::move(done.value));
  } else {
    Top()[done.key] = std::move(done.value);
  }
}

bool JsonWriter::BeginField(const char* name) {
  frames_.push_back({nullptr, name});
  return true;
}

void JsonWriter::EndField() {
  PopInto(false);
}

void JsonWriter::Value(bool& v) {
  Top() = v;
}
void JsonWriter::Value(int32_t& v, const FieldRange*) {
  Top() = v;
}
void JsonWriter::Value(float& v, const FieldRange*) {
  // NaN and infinity pass through unchanged, and nlohmann prints them as null.
  Top() = ShortestDouble(v);
}
void JsonWriter::Value(std::string& v) {
  Top() = v;
}
void JsonWriter::Value(Vec2& v) {
  Top() = Numbers({v.x, v.y});
}
void JsonWriter::Value(Vec3& v) {
  Top() = Vec3Json(v);
}
void JsonWriter::Value(Quat& v) {
  Top() = RotationJson(v);
}
void JsonWriter::Value(Rgba& v) {
  Top() = Numbers({v.r, v.g, v.b, v.a});
}

void JsonWriter::Value(NodeRef& v) {
  std::string path = NodePath(scene_, v);
  Top() = path.empty() ? ordered_json(nullptr) : ordered_json(path);
}

void JsonWriter::Value(ComponentRef& v, const ComponentTypeCheck&) {
  const Component* c = scene_.GetComponent(v);
  if (!c) {
    Top() = nullptr;
    return;
  }
  // A node path alone would not say which component is meant, so the type goes with it.
  Top() = ordered_json::object();
  Top()["node"] = NodePath(scene_, c->NodeHandle());
  Top()["type"] = c->TypeName();
}

void JsonWriter::EnumValue(int32_t& v, std::span<const std::string_view> names) {
  if (v >= 0 && static_cast<size_t>(v) < names.size()) {
    Top() = names[static_cast<size_t>(v)];
  } else {
    // An index without a name is kept as a number, so the dump still shows the odd value.
    Top() = v;
  }
}

void JsonWriter::AssetValue(std::shared_ptr<const void>& v, std::string_view) {
  if (!v) {
    Top() = nullptr;
    return;
  }
  // Names are looked up by address; without an asset table or a known name the dump says
  // "asset:?".
  std::string_view name = assets_ ? assets_->NameOf(v.get()) : std::string_view{};
  Top() = "asset:" + std::string(name.empty() ? "?" : name);
}

bool JsonWriter::BeginList(size_t&) {
  // Set before any element arrives, so an empty list is written as [] and not null.
  Top() = ordered_json::array();
  return true;
}

void JsonWriter::BeginElement(size_t) {
  frames_.push_back({nullptr, {}});
}
void JsonWriter::EndElement() {
  PopInto(true);
}

bool JsonWriter::BeginRecord() {
  Top() = ordered_json::object();
  return true;
}

bool JsonWriter::BeginMap(std::vector<std::string>&) {
  Top() = ordered_json::object();
  return true;
}

void JsonWriter::BeginEntry(const std::string& key) {
  // The key is copied into the frame, so it need not outlive this call.
  frames_.push_back({nullptr, key});
}
void JsonWriter::EndEntry() {
  PopInto(false);
}

}  // namespace ink
