// The level report written out: the table for the terminal, the JSON, and the chart, drawn
// into an RGBA buffer with a tiny built-in font and written as a PNG.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "tools/playtest.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace ink::tools {
namespace {

// With no runs the rate is 0, which avoids dividing by zero.
double WinRate(const SkillResult& s) {
  return s.runs > 0 ? double(s.wins) / s.runs : 0.0;
}

// The short name a level goes by in the table and on the chart: "level01" for "levels/level01".
std::string ShortName(const std::string& name) {
  return name.starts_with("levels/") ? name.substr(7) : name;
}

// The level's place in the game: its number in the ordered list, or "R" and its number in
// the random phase's.
std::string Place(const PlaytestReport& report, size_t i) {
  const PlaytestLevel& level = report.levels[i].level;
  std::string place = std::to_string(level.place);
  if (level.random) place.insert(place.begin(), 'R');
  return place;
}

// Adds up the losses of all skills by cause, in alphabetical order because the map is sorted.
// Novice with enemy 3 and expert with enemy 1 and ground 2 give "enemy 4, ground 2"; a level never
// lost gives "-".
std::string Losses(const LevelReport& level) {
  std::map<std::string, int> all;
  for (const auto& [name, skill] : level.skills) {
    for (const auto& [cause, n] : skill.losses) all[cause] += n;
  }
  std::string out;
  for (const auto& [cause, n] : all) {
    if (!out.empty()) out += ", ";
    out += cause + " " + std::to_string(n);
  }
  return out.empty() ? "-" : out;
}

// ---- the chart ----

// 3x5 glyphs, a row of three bits a digit from the top; what the chart's labels need.
constexpr std::string_view kGlyphs = "0123456789%RSNCEvicenorsualxptwk ";
// Rows are matched to kGlyphs by position, so a new character needs its entry at the same index in
// both, and a larger array size.
constexpr std::array<std::array<uint8_t, 5>, 33> kRows = {{
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
    {5, 1, 2, 4, 5}, {6, 5, 6, 5, 5}, {7, 4, 7, 1, 7}, {5, 7, 7, 7, 5}, {7, 4, 4, 4, 7},
    {7, 4, 6, 4, 7}, {0, 5, 5, 5, 2}, {2, 0, 2, 2, 2}, {0, 7, 4, 4, 7}, {0, 7, 7, 4, 7},
    {0, 6, 5, 5, 5}, {0, 7, 5, 5, 7}, {0, 7, 4, 4, 4}, {0, 7, 6, 3, 7}, {0, 5, 5, 5, 7},
    {0, 6, 3, 5, 7}, {6, 2, 2, 2, 7}, {0, 5, 2, 2, 5}, {0, 7, 5, 7, 4}, {2, 7, 2, 2, 3},
    {0, 5, 5, 7, 5}, {4, 5, 6, 5, 5}, {0, 0, 0, 0, 0},
}};

struct Canvas {
  int width;
  int height;
  std::vector<uint8_t> rgba;

  // Every byte starts at 255, an opaque white page.
  Canvas(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 255) {}

  void Fill(int x0, int y0, int w, int h, uint32_t rgb) {
    // The rectangle is clipped to the canvas, so callers may pass coordinates partly or wholly
    // outside it. A width or height of 0 draws nothing.
    for (int y = std::max(y0, 0); y < std::min(y0 + h, height); ++y) {
      for (int x = std::max(x0, 0); x < std::min(x0 + w, width); ++x) {
        // Four bytes a pixel, row after row: on a canvas 320 wide, x 10 and y 2 start at byte (2 *
        // 320 + 10) * 4 = 2600.
        uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        p[0] = uint8_t(rgb >> 16);
        p[1] = uint8_t(rgb >> 8);
        p[2] = uint8_t(rgb);
        p[3] = 255;
      }
    }
  }

  // Text at `scale` pixels a dot; a character the font lacks is left blank.
  void Text(int x, int y, std::string_view text, int scale, uint32_t rgb) {
    for (char c : text) {
      size_t g = kGlyphs.find(c);
      for (int row = 0; g != std::string_view::npos && row < 5; ++row) {
        for (int col = 0; col < 3; ++col) {
          // Column 0 tests the highest of the three bits, so the leftmost dot is the 4.
          if (kRows[g][size_t(row)] & (4 >> col)) {
            Fill(x + col * scale, y + row * scale, scale, scale, rgb);
          }
        }
      }
      // Three dots of glyph and one of space, so a character takes 8 pixels at scale 2. An unknown
      // character advances as well. The chart's centring and right alignment rely on this same
      // width.
      x += 4 * scale;
    }
  }
};

// Skills take colours by position, and from the fifth on they share the last one. The callers
// clamp the index to 4, which must follow the length of this array.
constexpr uint32_t kSkillColours[] = {0xd9534f, 0xf0ad4e, 0x5cb85c, 0x5bc0de, 0x777777};
constexpr uint32_t kInk = 0x333333;
constexpr uint32_t kGuide = 0xdddddd;

}  // namespace

std::string FormatTable(const PlaytestReport& report) {
  std::string out;
  char buf[512];
  // The heading and the level rows use the same column widths and must be changed together. A
  // longer text pushes its row out of line but is not cut, short of the buffer's 512 bytes.
  std::snprintf(buf, sizeof buf, "%-3s %-12s %-64s %6s %6s", "#", "template", "mechanics", "mean s",
                "win s");
  out += buf;
  for (const std::string& skill : report.skills) {
    std::snprintf(buf, sizeof buf, " %7s", skill.c_str());
    out += buf;
  }
  out += "  losses\n";
  for (size_t i = 0; i < report.levels.size(); ++i) {
    const LevelReport& l = report.levels[i];
    std::snprintf(buf, sizeof buf, "%-3s %-12s %-64s %6.1f %6.1f", Place(report, i).c_str(),
                  ShortName(l.level.name).c_str(), DescribeMechanics(l.level.mechanics).c_str(),
                  l.meanSeconds, l.meanWinSeconds);
    out += buf;
    for (const std::string& skill : report.skills) {
      // Six places and the percent sign fill the seven of the skill's heading. 13 wins in 20 runs
      // print as 65%.
      std::snprintf(buf, sizeof buf, " %6.0f%%", 100.0 * WinRate(l.skills.at(skill)));
      out += buf;
    }
    out += "  " + Losses(l) + "\n";
  }
  std::snprintf(buf, sizeof buf, "%zu levels, %d seeds at %zu skills, in %.1f s\n",
                report.levels.size(), report.seeds, report.skills.size(), report.wallSeconds);
  out += buf;
  return out;
}

std::string ReportJson(const PlaytestReport& report) {
  // The ordered JSON type keeps keys as inserted, so skills appear in the report's order and not
  // alphabetically.
  nlohmann::ordered_json levels = nlohmann::ordered_json::array();
  for (size_t i = 0; i < report.levels.size(); ++i) {
    const LevelReport& l = report.levels[i];
    const LevelMechanics& m = l.level.mechanics;
    nlohmann::ordered_json skills = nlohmann::ordered_json::object();
    for (const std::string& name : report.skills) {
      const SkillResult& s = l.skills.at(name);
      skills[name] = {{"runs", s.runs},
                      {"wins", s.wins},
                      {"winRate", WinRate(s)},
                      {"meanSeconds", s.meanSeconds},
                      {"meanWinSeconds", s.meanWinSeconds},
                      {"losses", s.losses}};
    }
    levels.push_back({{"place", Place(report, i)},
                      {"template", l.level.name},
                      {"phase", l.level.random ? "random" : "ordered"},
                      {"mechanics",
                       {{"walls", m.walls},
                        {"stops", m.stops},
                        {"ground", m.ground},
                        {"recruits", m.recruits},
                        {"armies", m.armies},
                        {"enemies", m.enemies},
                        {"solo", m.solo}}},
                      {"meanSeconds", l.meanSeconds},
                      {"meanWinSeconds", l.meanWinSeconds},
                      {"skills", skills}});
  }
  nlohmann::ordered_json j = {{"seeds", report.seeds},
                              {"skills", report.skills},
                              {"wallSeconds", report.wallSeconds},
                              {"levels", levels}};
  return j.dump(2) + "\n";
}

Result<void> WriteChart(const PlaytestReport& report, const std::string& pngFile) {
  constexpr int kScale = 2, kLeft = 52, kTop = 36, kPlot = 200, kBar = 8, kGap = 8;
  const int skills = int(report.skills.size());
  // Each level gets one bar a skill and then a gap: three skills make a group 32 pixels wide, and
  // ten levels a chart of 52 + 320 + 16 = 388. Small reports are widened to 320 below.
  const int group = skills * kBar + kGap;
  const int width = kLeft + int(report.levels.size()) * group + 16;
  const int height = kTop + kPlot + 40;
  Canvas c(std::max(width, 320), height);
  // The guides at every quarter, labelled on the left.
  for (int q = 0; q <= 4; ++q) {
    // Pixel rows count downwards, so 0% lies at y 236 and 100% at y 36, 50 pixels between guides.
    int y = kTop + kPlot - q * kPlot / 4;
    c.Fill(kLeft, y, c.width - kLeft - 8, 1, q == 0 ? kInk : kGuide);
    std::string label = std::to_string(q * 25) + "%";
    // Aligned right, to end 6 pixels before the plot: "100%" is 32 pixels wide and starts at x 14.
    // Moving up 5 centres the 10-pixel-high text on its guide.
    c.Text(kLeft - 6 - int(label.size()) * 4 * kScale, y - 5, label, kScale, kInk);
  }
  for (size_t i = 0; i < report.levels.size(); ++i) {
    const int x = kLeft + kGap / 2 + int(i) * group;
    for (int k = 0; k < skills; ++k) {
      double rate = WinRate(report.levels[i].skills.at(report.skills[size_t(k)]));
      // A rate of 0.65 gives 130 pixels, filling rows 106 to 235. The bar stops just above the
      // baseline at 236, which stays visible, and a rate of 0 draws no bar.
      int h = int(std::lround(rate * kPlot));
      c.Fill(x + k * kBar, kTop + kPlot - h, kBar - 1, h, kSkillColours[std::min(k, 4)]);
    }
    std::string place = Place(report, i);
    // Centres the place under its bars: with three skills "5" starts 8 pixels in, while "R12"
    // takes up all 24.
    c.Text(x + (skills * kBar - int(place.size()) * 4 * kScale) / 2, kTop + kPlot + 8, place,
           kScale, kInk);
  }
  // The legend, a swatch and the skill's name each.
  int lx = kLeft;
  for (int k = 0; k < skills; ++k) {
    c.Fill(lx, 12, 10, 10, kSkillColours[std::min(k, 4)]);
    c.Text(lx + 14, 12, report.skills[size_t(k)], kScale, kInk);
    // Moves past the swatch, the name and a space: "novice" takes 14 + 48 + 16 = 78 pixels, so the
    // next entry starts at x 130.
    lx += 14 + int(report.skills[size_t(k)].size()) * 4 * kScale + 16;
  }
  const std::string title = "win rate";
  c.Text(c.width - 12 - int(title.size()) * 4 * kScale, 12, title, kScale, kInk);
  // These are globals of stb_image_write, private to this source file because of the STATIC
  // define. Forcing filter 0 stores the rows unfiltered instead of trying each filter on every
  // row.
  stbi_write_force_png_filter = 0;
  stbi_write_png_compression_level = 5;
  // The last argument is the length of a row in bytes; the canvas has no padding between rows. A
  // return of 0 means the file was not written.
  if (!stbi_write_png(pngFile.c_str(), c.width, c.height, 4, c.rgba.data(), c.width * 4)) {
    return Failure{"cannot write the chart " + pngFile};
  }
  return {};
}

}  // namespace ink::tools
