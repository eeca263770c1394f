#include "app/options.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace ink {
namespace {

template <class T>
bool ParseNumber(std::string_view text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

const char* Usage() {
  return "usage: inkcover [options]\n"
         "  --headless             run without a window, on a fixed frame time\n"
         "  --frames N             headless: frames to run (default 600)\n"
         "  --frame-time SECONDS   headless: length of one frame (default 1/60)\n"
         "  --content DIR          content folder (default: the installed one beside the\n"
         "                         binary, else the source tree's content/)\n"
         "  --data-dir DIR         folder of prefs.json and analytics.jsonl\n"
         "                         (default: the per-user data folder)\n"
         "  --seed S               seed of the game's random source (default 1)\n"
         "  --trace FILE           write one JSON line per event (log, analytics, pref, game)\n"
         "  --dump-scene FRAME:FILE  write the node tree as JSON once FRAME frames ran;\n"
         "                         may be given more than once\n"
         "  --help                 show this text\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--frames") {
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, o.frames) || o.frames < 0) {
        error = "--frames expects a whole number of frames, got \"" + v + "\"";
        return std::nullopt;
      }
    } else if (arg == "--frame-time") {
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, o.frameTime) || !std::isfinite(o.frameTime) || o.frameTime <= 0.0f ||
          o.frameTime > 1.0f) {
        error = "--frame-time expects seconds in (0, 1], got \"" + v + "\"";
        return std::nullopt;
      }
    } else if (arg == "--content") {
      if (!value(o.contentDir)) return std::nullopt;
    } else if (arg == "--data-dir") {
      if (!value(o.dataDir)) return std::nullopt;
    } else if (arg == "--seed") {
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, o.seed)) {
        error = "--seed expects a non-negative whole number, got \"" + v + "\"";
        return std::nullopt;
      }
    } else if (arg == "--trace") {
      if (!value(o.traceFile)) return std::nullopt;
    } else if (arg == "--dump-scene") {
      if (!value(v)) return std::nullopt;
      SceneDumpRequest dump;
      auto colon = v.find(':');
      if (colon == std::string::npos || colon + 1 == v.size() ||
          !ParseNumber(std::string_view(v).substr(0, colon), dump.frame) || dump.frame < 0) {
        error = "--dump-scene expects FRAME:FILE, got \"" + v + "\"";
        return std::nullopt;
      }
      dump.file = v.substr(colon + 1);
      o.dumps.push_back(std::move(dump));
    } else {
      error = "unknown option \"" + arg + "\"";
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace ink
