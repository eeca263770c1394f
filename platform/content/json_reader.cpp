// The JSON -> fields reader: value checks and error paths. References are resolved in
// json_reader_refs.cpp.
#include "platform/content/json_reader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/content/content_json.h"
#include "platform/content/file_access.h"

namespace ink {

using nlohmann::json;

namespace {

// Walks parsed JSON in step with the calls of a fields function. BeginField, BeginElement and
// BeginEntry push a frame that points at a JSON value, the Value methods check and convert the
// value of the top frame, and the matching End calls pop it. The same stack spells out the path in
// error messages. An error is added to the shared LoadErrors and reading goes on, so one pass can
// report several; Read succeeds if the error count has not grown. Frames point into the caller's
// JSON, which must stay unchanged meanwhile.
std::string RangeText(const FieldRange& range) {
  return NumberForMessage(range.min) + ".." + NumberForMessage(range.max);
}

// Accepts integers as well as fractions. The size is tested while the number is still a double,
// because casting one beyond FLT_MAX, such as 1e39, to float is undefined.
bool FloatNumber(const json& value, float& out) {
  if (!value.is_number()) return false;
  double d = value.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
  out = static_cast<float>(d);
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes to out only on success, so a caller may pass its live field. "#FF8000" gives 1, 128/255
// (about 0.502), 0, and the alpha stays 1.
bool ParseHexColour(const std::string& text, Rgba& out) {
  if (text.size() != 7 && text.size() != 9) return false;
  if (text[0] != '#') return false;
  float channels[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // Seven characters give three rounds and nine give four, so the alpha default is replaced only
  // when the text has a fourth pair.
  for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    int hi = HexDigit(text[1 + i * 2]);
    int lo = HexDigit(text[2 + i * 2]);
    if (hi < 0 || lo < 0) return false;
    channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = {channels[0], channels[1], channels[2], channels[3]};
  return true;
}

}  // namespace

// --- LoadErrors ---

void LoadErrors::Add(std::string message) {
  // Messages over the cap are still counted: JsonReader::Read compares counts, so a read whose
  // errors were all dropped here must fail too.
  ++count_;
  if (messages_.size() < kMaxMessages) messages_.push_back(std::move(message));
}

std::string LoadErrors::Text() const {
  std::string text;
  for (const std::string& m : messages_) {
    if (!text.empty()) text += '\n';
    text += m;
  }
  if (count_ > messages_.size()) {
    text += "\n... and " + std::to_string(count_ - messages_.size()) + " more errors";
  }
  return text;
}

// --- JsonReader ---

struct JsonReader::Frame {
  enum class Kind { Top, Field, Element, Entry };
  const json* value;
  Kind kind;
  const char* name = nullptr;
  size_t index = 0;
  // Points at the caller's string, which has to live until EndEntry; FieldPath reads it.
  const std::string* key = nullptr;
};

JsonReader::JsonReader(RefResolver& refs, LoadErrors& errors, bool checkUnknown)
    : refs_(refs), errors_(errors), checkUnknown_(checkUnknown) {
  frames_.reserve(8);
}

// Defined here because Frame is incomplete in the header and the vector of frames needs the full
// type to be destroyed.
JsonReader::~JsonReader() = default;

const json& JsonReader::Top() const {
  return *frames_.back().value;
}

bool JsonReader::BeginTop(const json& object, std::string_view where, std::string_view rootPath,
                          std::span<const std::string_view> reservedKeys) {
  where_ = where;
  rootPath_ = rootPath;
  reservedKeys_ = reservedKeys;
  frames_.clear();
  frames_.push_back({&object, Frame::Kind::Top});
  if (!object.is_object()) {
    Error("an object", object);
    // Nothing stays open after a failure, so Read skips EndTop, which would need the front frame.
    frames_.clear();
    return false;
  }
  if (checkUnknown_) knownStarts_.push_back(known_.size());
  return true;
}

void JsonReader::EndTop() {
  if (checkUnknown_) {
    // The check needs the top frame and the names gathered for it, so both are dropped only
    // afterwards.
    CheckUnknown(*frames_.front().value, knownStarts_.back(), true);
    known_.resize(knownStarts_.back());
    knownStarts_.pop_back();
  }
  frames_.clear();
}

// With root "A", field "items", element 2 and entry "x" this gives A.items[2]["x"]. An empty root
// adds no leading dot.
std::string JsonReader::FieldPath() const {
  std::string path(rootPath_);
  for (const Frame& f : frames_) {
    switch (f.kind) {
      case Frame::Kind::Top:
        break;
      case Frame::Kind::Field:
        if (!path.empty()) path += '.';
        path += f.name;
        break;
      case Frame::Kind::Element:
        path += '[' + std::to_string(f.index) + ']';
        break;
      case Frame::Kind::Entry:
        path += '[' + QuoteForMessage(*f.key) + ']';
        break;
    }
  }
  return path;
}

void JsonReader::Error(std::string_view expected, const json& got, std::string_view why) {
  std::string message = DescribeJson(got);
  if (!why.empty()) message += " (" + std::string(why) + ")";
  Fail(expected, message);
}

void JsonReader::Fail(std::string_view expected, std::string_view got) {
  std::string path = FieldPath();
  std::string message(where_);
  message += ": ";
  if (!path.empty()) message += path + ": ";
  message += "expected " + std::string(expected) + ", got " + std::string(got);
  errors_.Add(std::move(message));
}

// From knownStart to the end, known_ holds just the names asked of this object, since nested
// records have already removed theirs. Reserved keys count for the top object only; the same key
// in a nested record is reported.
void JsonReader::CheckUnknown(const json& object, size_t knownStart, bool top) {
  auto isKnown = [&](const std::string& key) {
    for (size_t i = knownStart; i < known_.size(); ++i) {
      if (key == known_[i]) return true;
    }
    if (top) {
      for (std::string_view reserved : reservedKeys_) {
        if (key == reserved) return true;
      }
    }
    return false;
  };
  for (auto& [key, _] : object.items()) {
    if (isKnown(key)) continue;
    std::string list;
    for (size_t i = knownStart; i < known_.size(); ++i) {
      list += (list.empty() ? "" : ", ") + std::string(known_[i]);
    }
    if (top) {
      for (std::string_view reserved : reservedKeys_) {
        list += (list.empty() ? "" : ", ") + std::string(reserved);
      }
    }
    std::string path = FieldPath();
    errors_.Add(std::string(where_) + ": " + (path.empty() ? "" : path + ": ") + "unknown field " +
                QuoteForMessage(key) +
                (list.empty() ? " (it has no fields)" : " (known: " + list + ")"));
  }
}

bool JsonReader::BeginField(const char* name) {
  // Noted before the lookup, so that a field missing from this object still shows in the list of
  // known names.
  if (checkUnknown_) known_.push_back(name);
  const json& record = Top();
  auto it = record.find(std::string_view(name));
  // No frame was pushed, so EndField may follow only a true result; otherwise it would pop the
  // parent.
  if (it == record.end()) return false;
  frames_.push_back({&*it, Frame::Kind::Field, name});
  return true;
}

void JsonReader::EndField() {
  frames_.pop_back();
}

void JsonReader::Value(bool& v) {
  const json& j = Top();
  if (j.is_boolean()) {
    v = j.get<bool>();
  } else {
    Error("true or false", j);
  }
}

void JsonReader::Value(int32_t& v, const FieldRange* range) {
  const json& j = Top();
  const std::string expected = range ? "an integer in " + RangeText(*range) : "a 32-bit integer";
  double value;
  // Unsigned is asked first because is_number_integer is true for it too, and a value above the
  // int64_t range would come out negative from the signed branch.
  if (j.is_number_unsigned()) {
    value = static_cast<double>(j.get<uint64_t>());
  } else if (j.is_number_integer()) {
    value = static_cast<double>(j.get<int64_t>());
  } else if (j.is_number_float() && std::isfinite(j.get<double>()) &&
             std::floor(j.get<double>()) == j.get<double>()) {
    value = j.get<double>();  // 3.0 is an integer too
  } else {
    Error(expected, j);
    return;
  }
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  // The field's own range goes first so that the message names it. The 32-bit test still matters
  // when that range is wider, as the cast below is undefined for values that do not fit.
  if (range && (value < range->min || value > range->max)) {
    Error(expected, j);
  } else if (value < kMin || value > kMax) {
    Error(expected + " (" + NumberForMessage(kMin) + ".." + NumberForMessage(kMax) + ")", j);
  } else {
    v = static_cast<int32_t>(value);
  }
}

void JsonReader::Value(float& v, const FieldRange* range) {
  const json& j = Top();
  float value;
  if (!FloatNumber(j, value)) {
    Error(range ? "a number in " + RangeText(*range) : "a number in float range", j);
  } else if (range && (value < range->min || value > range->max)) {
    Error("a number in " + RangeText(*range), j);
  } else {
    v = value;
  }
}

void JsonReader::Value(std::string& v) {
  const json& j = Top();
  if (j.is_string()) {
    v = j.get_ref<const std::string&>();
  } else {
    Error("a string", j);
  }
}

// May leave out partly filled when a later item is bad, so callers read into a local array and
// copy it on success.
bool JsonReader::ReadNumbers(const json& value, float* out, size_t count) {
  if (!value.is_array() || value.size() != count) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!FloatNumber(value[i], out[i])) return false;
  }
  return true;
}

void JsonReader::Value(Vec2& v) {
  float n[2];
  if (ReadNumbers(Top(), n, 2)) {
    v = {n[0], n[1]};
  } else {
    Error("an array of 2 numbers [x, y]", Top());
  }
}

void JsonReader::Value(Vec3& v) {
  float n[3];
  if (ReadNumbers(Top(), n, 3)) {
    v = {n[0], n[1], n[2]};
  } else {
    Error("an array of 3 numbers [x, y, z]", Top());
  }
}

void JsonReader::Value(Quat& v) {
  const json& j = Top();
  float n[4];
  if (ReadNumbers(j, n, 3)) {
    v = Euler(n[0], n[1], n[2]);
    return;
  }
  // The size test refuses an object with extra keys beside "quat". It also matters that contains
  // comes before j["quat"], since a const lookup must not miss.
  if (j.is_object() && j.size() == 1 && j.contains("quat") && ReadNumbers(j["quat"], n, 4)) {
    // The file order is x, y, z, w, while this constructor takes w first. Any usable length is
    // accepted and scaled to 1: [0, 0, 0, 2] becomes the identity.
    Quat q(n[3], n[0], n[1], n[2]);
    float length = glm::length(q);
    if (std::isfinite(length) && length > 1e-6f) {
      v = q / length;
      return;
    }
  }
  Error("Euler angles [x, y, z] in degrees or {\"quat\": [x, y, z, w]} of non-zero length", j);
}

void JsonReader::Value(Rgba& v) {
  const json& j = Top();
  float n[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // Array channels are not clamped to 0..1, so a brighter colour such as [2, 1, 1] passes.
  if (ReadNumbers(j, n, 3) || ReadNumbers(j, n, 4)) {
    v = {n[0], n[1], n[2], j.size() == 4 ? n[3] : 1.0f};
  } else if (!(j.is_string() && ParseHexColour(j.get_ref<const std::string&>(), v))) {
    Error("a colour [r, g, b], [r, g, b, a], \"#RRGGBB\" or \"#RRGGBBAA\"", j);
  }
}

void JsonReader::EnumValue(int32_t& v, std::span<const std::string_view> names) {
  const json& j = Top();
  if (j.is_string()) {
    const std::string& text = j.get_ref<const std::string&>();
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] == text) {
        v = static_cast<int32_t>(i);
        return;
      }
    }
  } else if (j.is_number_integer()) {
    // A negative index is refused before the cast to unsigned, which would make it huge. With
    // three names 2 passes, while 3 and -1 fail; 1.0 fails too, unlike in an integer field.
    bool inRange =
        j.is_number_unsigned()
            ? j.get<uint64_t>() < names.size()
            : j.get<int64_t>() >= 0 && static_cast<uint64_t>(j.get<int64_t>()) < names.size();
    if (inRange) {
      v = static_cast<int32_t>(j.get<int64_t>());
      return;
    }
  }
  std::string expected = "one of ";
  for (size_t i = 0; i < names.size(); ++i) {
    expected += (i ? ", " : "") + std::string(names[i]);
  }
  expected += " (or 0.." + std::to_string(names.size() - 1) + ")";
  Error(expected, j);
}

bool JsonReader::BeginList(size_t& size) {
  const json& j = Top();
  if (!j.is_array()) {
    Error("a list", j);
    return false;
  }
  // Checked before the size is handed out, so a huge list is refused before the caller learns a
  // size to allocate for.
  if (j.size() > kMaxListSize) {
    Error("a list of at most " + std::to_string(kMaxListSize) + " items", j);
    return false;
  }
  size = j.size();
  return true;
}

// The index must be below the size from BeginList, as the const lookup does not check it.
void JsonReader::BeginElement(size_t index) {
  frames_.push_back({&Top()[index], Frame::Kind::Element, nullptr, index});
}

void JsonReader::EndElement() {
  frames_.pop_back();
}

bool JsonReader::BeginRecord() {
  if (!Top().is_object()) {
    Error("an object", Top());
    return false;
  }
  // A record pushes no frame; it shares that of the field, element or entry holding it. Only the
  // start of its names is marked, and only on success, so EndRecord must not follow a false
  // result.
  if (checkUnknown_) knownStarts_.push_back(known_.size());
  return true;
}

void JsonReader::EndRecord() {
  if (!checkUnknown_) return;
  CheckUnknown(Top(), knownStarts_.back(), false);
  // Gives the enclosing record its own names back: with 2 from the parent and 3 from here, known_
  // shrinks from 5 to 2.
  known_.resize(knownStarts_.back());
  knownStarts_.pop_back();
}

bool JsonReader::BeginMap(std::vector<std::string>& keys) {
  const json& j = Top();
  if (!j.is_object()) {
    Error("an object", j);
    return false;
  }
  if (j.size() > kMaxListSize) {
    Error("an object of at most " + std::to_string(kMaxListSize) + " entries", j);
    return false;
  }
  keys.clear();
  // Map keys are data rather than field names, so they do not go into known_ and are not reported
  // as unknown.
  for (auto& [key, _] : j.items()) keys.push_back(key);
  return true;
}

void JsonReader::BeginEntry(const std::string& key) {
  const json& map = Top();
  // The key has to be one that BeginMap returned, because the result of find is used without a
  // test for a miss.
  frames_.push_back({&map.find(key).value(), Frame::Kind::Entry, nullptr, 0, &key});
}

void JsonReader::EndEntry() {
  frames_.pop_back();
}

}  // namespace ink
