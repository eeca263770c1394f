// JSON text -> DOM, with the limits untrusted files need: a nesting depth checked before the
// parser runs, a position for every syntax error, and no duplicate keys.
#include "platform/content/content_json.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "platform/content/file_access.h"

namespace ink {

using nlohmann::json;

namespace {

std::string LineColumn(std::string_view text, size_t index) {
  size_t line = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < index && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return std::to_string(line) + ":" + std::to_string(index - lineStart + 1);
}

// Finds nesting deeper than the limit before the parser sees it, skipping strings.
Result<void> CheckDepth(std::string_view text, size_t maxDepth) {
  size_t depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) {
        return Failure{LineColumn(text, i) + ": nested deeper than " + std::to_string(maxDepth) +
                       " levels of lists and objects"};
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return {};
}

// Builds the DOM from nlohmann's SAX events, to get a position for every syntax error and to
// refuse duplicate keys (which would otherwise silently keep the last one).
class DomBuilder {
 public:
  json root;
  std::string error;

  explicit DomBuilder(std::string_view text) : text_(text) {}

  bool null() { return Add(nullptr); }
  bool boolean(bool v) { return Add(v); }
  bool number_integer(json::number_integer_t v) { return Add(v); }
  bool number_unsigned(json::number_unsigned_t v) { return Add(v); }
  bool number_float(json::number_float_t v, const json::string_t&) { return Add(v); }
  bool string(json::string_t& v) { return Add(std::move(v)); }
  bool binary(json::binary_t&) { return false; }
  bool start_object(size_t) { return Open(json::object()); }
  bool key(json::string_t& key) {
    if (stack_.back()->contains(key)) {
      error = " duplicate key " + QuoteForMessage(key);
      return false;
    }
    key_ = std::move(key);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(size_t) { return Open(json::array()); }
  bool end_array() { return Close(); }
  bool parse_error(size_t position, const std::string&, const nlohmann::detail::exception& ex) {
    std::string what = ex.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 7: syntax error ..."
    if (size_t bracket = what.find("] "); bracket != std::string::npos) what.erase(0, bracket + 2);
    if (what.starts_with("parse error at ")) {
      if (size_t colon = what.find(": "); colon != std::string::npos) what.erase(0, colon + 2);
    }
    error = LineColumn(text_, position > 0 ? position - 1 : 0) + ": " + what;
    return false;
  }

 private:
  json* Place(json&& value) {
    if (stack_.empty()) {
      root = std::move(value);
      return &root;
    }
    json& top = *stack_.back();
    if (top.is_array()) {
      top.push_back(std::move(value));
      return &top.back();
    }
    json& slot = top[key_];
    slot = std::move(value);
    return &slot;
  }
  bool Add(json&& value) {
    Place(std::move(value));
    return true;
  }
  // A container's address holds while it is open: its parent only grows after it closes.
  bool Open(json&& container) {
    stack_.push_back(Place(std::move(container)));
    return true;
  }
  bool Close() {
    stack_.pop_back();
    return true;
  }

  std::string_view text_;
  std::vector<json*> stack_;
  std::string key_;
};

}  // namespace

Result<json> ParseContentJson(std::string_view text, const std::string& file, size_t maxDepth) {
  if (Result<void> depth = CheckDepth(text, maxDepth); !depth) {
    return Failure{file + ":" + depth.Error()};
  }
  DomBuilder dom(text);
  bool parsed = false;
  try {
    parsed = json::sax_parse(text, &dom);
  } catch (const json::exception& e) {
    dom.error = std::string(" ") + e.what();
  }
  if (!parsed) return Failure{file + ":" + dom.error};
  return std::move(dom.root);
}

std::string DescribeJson(const json& value) {
  constexpr size_t kMaxShown = 60;
  if (value.is_string()) return QuoteForMessage(value.get_ref<const std::string&>(), kMaxShown);
  if (value.is_array()) {
    bool small = value.size() <= 4;
    for (const json& e : value) small = small && e.is_primitive();
    if (!small) return "a list of " + std::to_string(value.size()) + " items";
  } else if (value.is_object()) {
    return value.empty() ? "{}" : "an object";
  }
  std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
  if (text.size() > kMaxShown) text = text.substr(0, kMaxShown) + "...";
  return text;
}

}  // namespace ink
