// Content files' JSON: the text parsed with the limits an untrusted file needs, and a value
// shown short in an error message.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/services/result.h"

namespace ink {

// Parses a content file's text. Nesting deeper than maxDepth is refused before parsing, and
// so are duplicate keys; an error reads "file:line:column: what".
Result<nlohmann::json> ParseContentJson(std::string_view text, const std::string& file,
                                        size_t maxDepth);

// A JSON value as an error message shows it: short, with long lists summarised.
std::string DescribeJson(const nlohmann::json& value);

}  // namespace ink
