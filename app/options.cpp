/*
 * Turns the command line into one Options record. CLI11 hands each option's value to a callback
 * that parses it and writes it into the record; after that, words nobody claimed are refused, and
 * last the options are checked against each other. A callback refuses a value by throwing, and
 * ParseOptions turns that into a failure with the same message. The callbacks hold references into
 * the record, so it has to outlive the parse. The help text is built from the same declarations.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string_view>

#include "app/bot_skill.h"
#include "app/command_line.h"

namespace ink {
namespace {

// The number has to fill the whole text: "12x" reads as 12 but stops at the x, so it is refused,
// as are an empty text, a leading space or plus sign, and a value too large for T. `out` may
// already hold the 12 when this returns false, so callers must not use it after a refusal.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// Larger than any screen, small enough that width x height x 4 bytes stays sane.
constexpr int kMaxSize = 16384;

// Splits at the first x, so "540x960" gives 540 and 960, while "1x2x3" leaves "2x3" as the height
// and is refused. The results are written only once both numbers pass, which keeps the defaults
// intact on a failure.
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
  // Only the first colon separates, so a file name may hold more of them: "60:a:b.png" is frame 60
  // and file "a:b.png".
  auto colon = text.find(':');
  if (colon == std::string_view::npos || colon + 1 == text.size()) return false;
  if (!ParseNumber(text.substr(0, colon), frame) || frame < 0) return false;
  file = std::string(text.substr(colon + 1));
  return true;
}

// Why `dir` can never hold the data files (it is a file, or lies under one), or empty. A
// folder that does not exist yet is fine: the game creates it.
std::string WhyNotAFolder(const std::string& dir) {
  // The error_code form reports a failure instead of throwing. A path that runs through a file
  // fails with an error whose text becomes the reason; a path that exists but is no folder gives
  // no error, hence the fixed text below.
  std::error_code ec;
  std::filesystem::file_status status = std::filesystem::status(dir, ec);
  if (std::filesystem::is_directory(status) || ec == std::errc::no_such_file_or_directory) {
    return "";
  }
  return ec ? ec.message() : "it is a file";
}

// A value refused, in full words ("--seed expects ..."); CLI11 ends the parse with it.
[[noreturn]] void Refuse(const std::string& message) {
  throw CLI::ValidationError(message);
}

// The tail of a refusal, as in: --frames expects a whole number of frames, got "ten".
std::string Got(const std::string& value) {
  return ", got \"" + value + "\"";
}

// An option with one value, handed to `take` at each use in turn: a repeated option then
// adds to a list or overrides, in the order given.
void AddValue(CLI::App& app, const char* name, const char* shape, const char* help,
              const std::function<void(const std::string&)>& take) {
  app.add_option_function<std::string>(name, take, help)->option_text(shape)->trigger_on_parse();
}

// Nothing records that such an option was given: the later checks go by whether the string is
// empty, so an empty value counts as leaving the option out.
void AddText(CLI::App& app, const char* name, const char* shape, const char* help,
             std::string& into) {
  AddValue(app, name, shape, help, [&into](const std::string& v) { into = v; });
}

void AddOutputs(CLI::App& app, Options& o) {
  AddValue(app, "--dump-scene", "FRAME:FILE",
           "write the node tree as JSON once FRAME frames ran;\nmay be given more than once",
           [&o](const std::string& v) {
             SceneDumpRequest dump;
             if (!ParseFrameFile(v, dump.frame, dump.file)) {
               Refuse("--dump-scene expects FRAME:FILE" + Got(v));
             }
             o.dumps.push_back(std::move(dump));
           });
  AddValue(app, "--screenshot", "FRAME:FILE.png",
           "render once FRAME frames ran, off-screen and on the\nfixed frame time, write a PNG "
           "and exit once the last one\nis written; may be given more than once",
           [&o](const std::string& v) {
             ScreenshotRequest shot;
             // The ending is matched by case, so "60:shot.PNG" is refused.
             if (!ParseFrameFile(v, shot.frame, shot.file) || !shot.file.ends_with(".png")) {
               Refuse("--screenshot expects FRAME:FILE.png" + Got(v));
             }
             o.screenshots.push_back(std::move(shot));
           });
}

void AddRunShape(CLI::App& app, Options& o) {
  app.add_flag("--headless", o.headless, "run without a window, on a fixed frame time");
  AddValue(app, "--frames", "N",
           "frames to run (default: 600 headless, until the window\ncloses otherwise)",
           [&o](const std::string& v) {
             long frames = 0;
             // Zero is accepted and differs from leaving the option out: a headless run then stops
             // at the scene as loaded, without a single tick.
             if (!ParseNumber(v, frames) || frames < 0) {
               Refuse("--frames expects a whole number of frames" + Got(v));
             }
             o.frames = frames;
           });
  AddValue(app, "--size", "WxH", "window or screen size in pixels (default 540x960)",
           [&o](const std::string& v) {
             if (!ParseSize(v, o.width, o.height)) {
               Refuse("--size expects WIDTHxHEIGHT in pixels, each 1 to " +
                      std::to_string(kMaxSize) + Got(v));
             }
           });
  AddValue(app, "--frame-time", "SECONDS", "headless: length of one frame (default 1/60)",
           [&o](const std::string& v) {
             float t = 0.0f;
             // The parser also reads "nan" and "inf". Every comparison with a NaN is false, so the
             // range tests alone would let it through. Zero has to stay out because the headless
             // runner divides by the frame time to get its frame cap.
             if (!ParseNumber(v, t) || !std::isfinite(t) || t <= 0.0f || t > 1.0f) {
               Refuse("--frame-time expects seconds in (0, 1]" + Got(v));
             }
             o.frameTime = t;
           });
}

void AddGameInputs(CLI::App& app, Options& o) {
  AddText(app, "--content", "DIR",
          "content folder (default: the installed one beside the\nbinary, else the source "
          "tree's content/)",
          o.contentDir);
  AddValue(app, "--data-dir", "DIR",
           "folder of prefs.json and analytics.jsonl\n(default: the per-user data folder)",
           [&o](const std::string& v) {
             if (std::string why = WhyNotAFolder(v); !why.empty()) {
               Refuse("--data-dir expects a folder" + Got(v) + ": " + why);
             }
             o.dataDir = v;
           });
  AddValue(app, "--seed", "S",
           "seed of the game's random source (default: 1 headless,\na fresh one in a window)",
           [&o](const std::string& v) {
             // The seed is unsigned, so a minus sign already fails the parse, and so does a number
             // beyond 64 bits.
             if (!ParseNumber(v, o.seed)) {
               Refuse("--seed expects a non-negative whole number" + Got(v));
             }
             // Kept apart from the value, because "--seed 1" would otherwise look the same as the
             // default and slip past the replay check.
             o.seedGiven = true;
           });
  AddText(app, "--script", "FILE", "play the timed pointer events of FILE as the player's finger",
          o.scriptFile);
  app.add_flag("--autoplay", o.autoplay,
               "the bot plays every shipped level through the pointer;\nheadless, the run ends "
               "once it has won them all");
  app.add_flag("--bot-ignores-enemies", o.botIgnoresEnemies, "the bot does not shoot at enemies");
  AddValue(app, "--skill", "SKILL",
           "how well the bot plays: novice, casual or expert (default);\nseeded by --seed",
           [&o](const std::string& v) {
             // Only the name is checked here; the record keeps it as text.
             if (!SkillNamed(v)) Refuse("--skill expects novice, casual or expert" + Got(v));
             o.botSkill = v;
           });
  AddText(app, "--level", "NAME",
          "play only the level template NAME (as \"level05\"); the bot\nmakes one attempt and "
          "the run ends at its outcome",
          o.level);
  AddText(app, "--trace", "FILE", "write one JSON line per event (log, analytics, pref, game)",
          o.traceFile);
}

// A whole number from 0 (or 1) up, for the replay intervals.
void AddInterval(CLI::App& app, const char* name, const char* help, long min, long& into) {
  // `name` and `min` are copied because the callback runs after this function has returned; `into`
  // refers to the record, which is still there.
  AddValue(app, name, "N", help, [name, min, &into](const std::string& v) {
    long n = 0;
    if (!ParseNumber(v, n) || n < min || n > 1'000'000) {
      Refuse(std::string(name) + " expects a whole number of frames from " + std::to_string(min) +
             " to 1000000" + Got(v));
    }
    into = n;
  });
}

void AddReplays(CLI::App& app, Options& o) {
  AddText(app, "--record", "FILE",
          "write a replay of the run: its start, every frame's input,\nstate hashes and "
          "snapshots",
          o.recordFile);
  AddText(app, "--replay", "FILE",
          "play a replay's input (headless or in a window) and exit\nwith 1 at the first frame "
          "whose state differs",
          o.replayFile);
  AddInterval(app, "--hash-every", "recording: a state hash every N frames (default 60)", 1,
              o.hashEvery);
  AddInterval(app, "--snapshot-every",
              "recording: a full state snapshot every N frames\n(default 1800; 0: only frame 0)", 0,
              o.snapshotEvery);
}

// Long runs that look for faults rather than play well.
void AddSoakOptions(CLI::App& app, Options& o) {
  AddValue(app, "--autoplay-levels", "N",
           "the bot plays on, through the random levels, until it\nhas won N levels",
           [&o](const std::string& v) {
             // Zero is refused because in the record it stands for the option not being given,
             // which means each shipped level once.
             if (!ParseNumber(v, o.autoplayLevels) || o.autoplayLevels < 1) {
               Refuse("--autoplay-levels expects a whole number of levels, 1 or more" + Got(v));
             }
           });
  app.add_flag("--random-pointer", o.randomPointer,
               "a random finger (seeded by --seed) taps, drags and holds\nall over the screen "
               "and on the buttons it sees");
}

// The whole command line, writing into `o` as CLI11 reads it.
void Declare(CLI::App& app, Options& o) {
  app.set_help_flag();  // --help is an option like the others, answered by main()
  app.allow_extras();   // unknown words are refused in this program's own words
  app.description("usage: inkcover [options]");
  app.formatter(std::make_shared<HelpLayout>(25));
  AddRunShape(app, o);
  AddGameInputs(app, o);
  AddOutputs(app, o);
  app.add_flag("--overlay", o.overlay,
               "show the developer overlay from the start, in the window\nor on screenshots (F1 "
               "or ` toggles it in a window)");
  AddReplays(app, o);
  AddSoakOptions(app, o);
  app.add_flag("--help,-h", o.help, "show this text");
}

// A replay brings its own seed, screen, frame times, preferences and finger.
Result<void> CheckReplay(const Options& o) {
  if (o.replayFile.empty()) return {};
  const std::pair<bool, const char*> clashes[] = {
      {o.autoplay, "--autoplay"},
      {!o.scriptFile.empty(), "--script"},
      {!o.recordFile.empty(), "--record"},
      {o.seedGiven, "--seed"},
      {!o.dataDir.empty(), "--data-dir"},
      {!o.screenshots.empty(), "--screenshot"},
      {o.randomPointer, "--random-pointer"},
  };
  // The first clash in the table's order is the one named: with both --seed and --autoplay given,
  // the message ends in --autoplay.
  for (const auto& [given, option] : clashes) {
    if (given) {
      return Failure{std::string("--replay plays the recorded run; it takes no ") + option};
    }
  }
  return {};
}

// What the options cannot do together.
Result<void> CheckTogether(const Options& o) {
  // The rules run from top to bottom and the first one broken gives the message, so moving one
  // changes what the user reads when several are broken.
  if (o.autoplay && !o.scriptFile.empty()) {
    return Failure{"--autoplay and --script both want the pointer; give one"};
  }
  if (o.botIgnoresEnemies && !o.autoplay) return Failure{"--bot-ignores-enemies needs --autoplay"};
  if (Result<void> replay = CheckReplay(o); !replay) return replay;
  if (o.autoplayLevels > 0 && !o.autoplay) return Failure{"--autoplay-levels needs --autoplay"};
  // Goes by the value alone, so "--skill expert" without --autoplay passes: it equals the default.
  if (o.botSkill != "expert" && !o.autoplay) return Failure{"--skill needs --autoplay"};
  // A replay holds the level's number in its preferences but not the list --level narrows.
  if (!o.level.empty() && (!o.recordFile.empty() || !o.replayFile.empty())) {
    return Failure{"--level cannot be recorded or replayed; play the level without it"};
  }
  if (o.randomPointer && (o.autoplay || !o.scriptFile.empty())) {
    return Failure{"--random-pointer wants the pointer, as --autoplay and --script do; give one"};
  }
  // Without --frames there is no limit to compare with here; the headless runner works out its own
  // last frame and checks the dumps against that. Past this line `*o.frames` can be read.
  if (!o.frames) return {};
  // The run stops at --frames, so a request past it would never be written.
  auto beyond = [&](const char* option, long frame, const std::string& file) {
    return Failure{std::string(option) + " " + std::to_string(frame) + ":" + file +
                   " lies beyond --frames " + std::to_string(*o.frames)};
  };
  // A request for the last frame itself is fine, since it is served once that many frames ran:
  // with --frames 600, frame 600 passes and 601 is refused.
  for (const SceneDumpRequest& dump : o.dumps) {
    if (dump.frame > *o.frames) return beyond("--dump-scene", dump.frame, dump.file);
  }
  for (const ScreenshotRequest& shot : o.screenshots) {
    if (shot.frame > *o.frames) return beyond("--screenshot", shot.frame, shot.file);
  }
  return {};
}

}  // namespace

std::string Usage() {
  // The declarations need a record to refer to, though nothing is parsed into this one.
  Options unused;
  CLI::App app;
  Declare(app, unused);
  return app.help();
}

Result<Options> ParseOptions(const std::vector<std::string>& args) {
  Options o;
  CLI::App app;
  Declare(app, o);
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 reads from the back
  try {
    // ArgumentMismatch derives from ParseError, so its handler has to come first or the general
    // one would take it. A refusal in the middle leaves `o` partly filled, but the handlers return
    // only a message.
    app.parse(reversed);
  } catch (const CLI::ArgumentMismatch&) {
    // Every option takes one value, so only the last word can have gone without it.
    return Failure{args.back() + " needs a value"};
  } catch (const CLI::ParseError& e) {
    return Failure{e.what()};
  }
  // No positional arguments are declared, so a stray word such as "foo" ends up here as well as a
  // misspelt option. Only the first is named.
  if (std::vector<std::string> rest = app.remaining(); !rest.empty()) {
    return Failure{"unknown option \"" + rest.front() + "\""};
  }
  // Runs last because the rules compare options that may come in either order on the command line.
  if (Result<void> together = CheckTogether(o); !together) return Failure{together.Error()};
  return o;
}

}  // namespace ink
