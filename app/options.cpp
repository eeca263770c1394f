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

// Larger than any screen, small enough that width x height x 4 bytes stays sane.
constexpr int kMaxSize = 16384;

bool ParseSize(std::string_view text, int& width, int& height) {
  auto x = text.find('x');
  if (x == std::string_view::npos) return false;
  int w = 0, h = 0;
  if (!ParseNumber(text.substr(0, x), w) || !ParseNumber(text.substr(x + 1), h)) return false;
  if (w < 1 || h < 1 || w > kMaxSize || h > kMaxSize) return false;
  width = w;
  height = h;
  return true;
}

// "FRAME:FILE" with a frame of 0 or more and a file name that is not empty.
bool ParseFrameFile(std::string_view text, long& frame, std::string& file) {
  auto colon = text.find(':');
  if (colon == std::string_view::npos || colon + 1 == text.size()) return false;
  if (!ParseNumber(text.substr(0, colon), frame) || frame < 0) return false;
  file = std::string(text.substr(colon + 1));
  return true;
}

}  // namespace

const char* Usage() {
  return "usage: inkcover [options]\n"
         "  --headless             run without a window, on a fixed frame time\n"
         "  --frames N             frames to run (default: 600 headless, until the window\n"
         "                         closes otherwise)\n"
         "  --size WxH             window or screen size in pixels (default 540x960)\n"
         "  --frame-time SECONDS   headless: length of one frame (default 1/60)\n"
         "  --content DIR          content folder (default: the installed one beside the\n"
         "                         binary, else the source tree's content/)\n"
         "  --data-dir DIR         folder of prefs.json and analytics.jsonl\n"
         "                         (default: the per-user data folder)\n"
         "  --seed S               seed of the game's random source (default 1)\n"
         "  --script FILE          play the timed pointer events of FILE as the player's finger\n"
         "  --autoplay             the bot plays every shipped level through the pointer;\n"
         "                         headless, the run ends once it has won them all\n"
         "  --bot-ignores-enemies  the bot does not shoot at enemies\n"
         "  --trace FILE           write one JSON line per event (log, analytics, pref, game)\n"
         "  --dump-scene FRAME:FILE  write the node tree as JSON once FRAME frames ran;\n"
         "                         may be given more than once\n"
         "  --screenshot FRAME:FILE.png  render once FRAME frames ran, off-screen and on the\n"
         "                         fixed frame time, write a PNG and exit once the last one\n"
         "                         is written; may be given more than once\n"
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
      long frames = 0;
      if (!ParseNumber(v, frames) || frames < 0) {
        error = "--frames expects a whole number of frames, got \"" + v + "\"";
        return std::nullopt;
      }
      o.frames = frames;
    } else if (arg == "--size") {
      if (!value(v) || !ParseSize(v, o.width, o.height)) {
        if (error.empty()) {
          error = "--size expects WIDTHxHEIGHT in pixels, each 1 to " + std::to_string(kMaxSize) +
                  ", got \"" + v + "\"";
        }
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
    } else if (arg == "--script") {
      if (!value(o.scriptFile)) return std::nullopt;
    } else if (arg == "--autoplay") {
      o.autoplay = true;
    } else if (arg == "--bot-ignores-enemies") {
      o.botIgnoresEnemies = true;
    } else if (arg == "--dump-scene") {
      if (!value(v)) return std::nullopt;
      SceneDumpRequest dump;
      if (!ParseFrameFile(v, dump.frame, dump.file)) {
        error = "--dump-scene expects FRAME:FILE, got \"" + v + "\"";
        return std::nullopt;
      }
      o.dumps.push_back(std::move(dump));
    } else if (arg == "--screenshot") {
      if (!value(v)) return std::nullopt;
      ScreenshotRequest shot;
      if (!ParseFrameFile(v, shot.frame, shot.file) || !shot.file.ends_with(".png")) {
        error = "--screenshot expects FRAME:FILE.png, got \"" + v + "\"";
        return std::nullopt;
      }
      o.screenshots.push_back(std::move(shot));
    } else {
      error = "unknown option \"" + arg + "\"";
      return std::nullopt;
    }
  }
  if (o.autoplay && !o.scriptFile.empty()) {
    error = "--autoplay and --script both want the pointer; give one";
    return std::nullopt;
  }
  if (o.botIgnoresEnemies && !o.autoplay) {
    error = "--bot-ignores-enemies needs --autoplay";
    return std::nullopt;
  }
  // The run stops at --frames, so a request past it would never be written.
  if (o.frames) {
    for (const SceneDumpRequest& dump : o.dumps) {
      if (dump.frame <= *o.frames) continue;
      error = "--dump-scene " + std::to_string(dump.frame) + ":" + dump.file +
              " lies beyond --frames " + std::to_string(*o.frames);
      return std::nullopt;
    }
    for (const ScreenshotRequest& shot : o.screenshots) {
      if (shot.frame <= *o.frames) continue;
      error = "--screenshot " + std::to_string(shot.frame) + ":" + shot.file +
              " lies beyond --frames " + std::to_string(*o.frames);
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace ink
