// What the game's and the tools' command lines share: the --help layout (the program's
// description with its usage lines, each command, each option once, then the footer), drawn
// from CLI11's own record of the command line so the text cannot drift from what is parsed;
// and the guard around each program's main.
#pragma once

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <set>
#include <string>
#include <vector>

namespace ink {

class HelpLayout final : public CLI::Formatter {
 public:
  // Texts start at `column`, or two spaces after a longer name.
  explicit HelpLayout(size_t column) { column_width(column); }

  std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override {
    std::string text = app->get_description() + "\n";
    const std::vector<const CLI::App*> commands = app->get_subcommands({});
    for (const CLI::App* command : commands) {
      text += Entry(command->get_name(), command->get_description());
    }
    // An option every command takes is listed once; --help comes last.
    std::set<std::string> listed;
    auto list = [&](const CLI::App* from) {
      for (const CLI::Option* option : from->get_options()) {
        bool hidden = option->get_group().empty();
        if (hidden || option->get_positional() || option == from->get_help_ptr()) continue;
        if (listed.insert(option->get_name()).second) text += make_option(option, false);
      }
    };
    list(app);
    for (const CLI::App* command : commands) list(command);
    if (app->get_help_ptr()) text += make_option(app->get_help_ptr(), false);
    if (!app->get_footer().empty()) text += app->get_footer() + "\n";
    return text;
  }

  std::string make_option(const CLI::Option* option, bool) const override {
    std::string name = option->get_name();  // the long name where there is one
    if (!option->get_option_text().empty()) name += " " + option->get_option_text();
    return Entry(name, option->get_description());
  }

 private:
  // "  NAME  TEXT", each further line of the text indented to the column.
  std::string Entry(const std::string& name, const std::string& description) const {
    std::string line = "  " + name;
    line.resize(std::max(column_width_, line.size() + 2), ' ');
    for (char c : description) {
      line += c;
      if (c == '\n') line += std::string(column_width_, ' ');
    }
    return line + "\n";
  }
};

// A bad command line: its one-line reason and where to read more, on stderr; exit status 2.
inline int UsageError(const char* program, const std::string& reason) {
  std::fprintf(stderr, "%s: %s\ntry '%s --help'\n", program, reason.c_str(), program);
  return 2;
}

// Runs a program's main: a library that throws (a failed allocation, say) ends the run with
// its reason and exit status 1 instead of an abort.
inline int GuardedMain(const char* program, int (*run)(int, char**), int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", program, e.what());
  } catch (...) {
    std::fprintf(stderr, "%s: an unknown error\n", program);
  }
  return 1;
}

}  // namespace ink
