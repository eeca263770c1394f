// The level report: every shipped level played many times by the bot at each skill, each run
// the real game headless in its own process, and what came of it as a table, JSON and a chart.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/services/result.h"

namespace ink::tools {

// What a level asks of a player, counted from its built template.
struct LevelMechanics {
  int walls = 0;
  int stops = 0;     // every stop of every wall
  int ground = 0;    // paintable floor patches, bare until shot
  int recruits = 0;  // bystanders to paint into the squad
  int armies = 0;    // stops that release enemies
  int enemies = 0;
  bool solo = false;  // a single runner instead of the squad
};

struct PlaytestLevel {
  std::string name;     // the template, "levels/level01"
  bool random = false;  // of the random phase, after the ordered levels
  int place = 0;        // 1-based, in its phase's list
  LevelMechanics mechanics;
};

// The ordered and the random-phase levels of the main scene, in the game's order, with what
// each one uses; `only` (template names, "level05" or "levels/level05") narrows them.
Result<std::vector<PlaytestLevel>> ShippedLevels(const std::string& contentRoot,
                                                 const std::vector<std::string>& only);
// "walls 2, stops 3, ground 4, ..., solo": the counts that are not zero.
std::string DescribeMechanics(const LevelMechanics& m);

struct PlaytestSettings {
  std::string contentRoot;
  std::string game;                 // the inkcover binary
  std::vector<std::string> levels;  // empty: every shipped level
  std::vector<std::string> skills{"novice", "casual", "expert"};
  int seeds = 20;                 // seeds 1 to N at each skill
  int jobs = 0;                   // processes at once; 0: two for each core this process may use
  std::FILE* progress = nullptr;  // where the running count goes; null: nowhere
};

// One run's end, read from its trace.
struct RunResult {
  bool won = false;
  std::string cause;     // of a loss: "detected", "ground", "enemy", or "unfinished"
  double seconds = 0.0;  // from the start tap to the outcome
};

struct SkillResult {
  int runs = 0;
  int wins = 0;
  double meanSeconds = 0.0;
  double meanWinSeconds = 0.0;        // over the runs won: the level's length played through
  std::map<std::string, int> losses;  // by cause
};

struct LevelReport {
  PlaytestLevel level;
  std::map<std::string, SkillResult> skills;
  double meanSeconds = 0.0;     // over every run at every skill
  double meanWinSeconds = 0.0;  // over every run won
};

struct PlaytestReport {
  std::vector<std::string> skills;
  int seeds = 0;
  std::vector<LevelReport> levels;
  double wallSeconds = 0.0;
};

Result<PlaytestReport> RunPlaytest(const PlaytestSettings& settings);
// The end of one run from its --trace file.
Result<RunResult> ReadRun(const std::string& traceFile);

std::string FormatTable(const PlaytestReport& report);
std::string ReportJson(const PlaytestReport& report);
// A bar chart of each level's win rate at each skill.
Result<void> WriteChart(const PlaytestReport& report, const std::string& pngFile);

}  // namespace ink::tools
