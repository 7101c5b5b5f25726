// longopts.h - velmora's long options: the commands, and the modifiers of each
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "commands/arguments.h"
#include "driver/capture_command.h"
#include "driver/look_commands.h"
#include "driver/store_commands.h"
#include "report/report.h"
#include "studio/command.h"

int CommandHelp(const CommandArguments &Arguments);
int CommandVersion(const CommandArguments &Arguments);

// A row of the table, the one place that says what each command takes. A command takes as its
// operands the arguments that do not begin with "--", as Operands names them: each <...> one,
// one in [...] optional, "..." any number more. A modifier with Operands takes a value, as
// "--scale N" or "--scale=N".
struct LongOption {
  std::string_view Name;     // "--restore"
  std::string_view Operands; // shown after the name by --help
  std::string_view Help;
  CommandFunction Command; // null for a modifier
  // A modifier: the commands it goes with, each followed by a space; "" for the install run.
  std::string_view Of;
};

inline constexpr LongOption LongOptions[] = {
    {"--help", "", "This text, on standard output", CommandHelp, ""},
    {"--version", "", "The version of velmora", CommandVersion, ""},
    {"--dry-run", "", "Show what would change; write nothing", nullptr, ""},
    {"--no-backup", "", "No copy of the files in VELMORA.BAK", nullptr, ""},
    {"--quiet", "", "No banner: a line a file, and the verdict", nullptr, ""},
    {"--restore", "<GP2 directory>", "Undo the newest run recorded", CommandRestore, ""},
    {"--restore-original", "<GP2 directory>", "Put back the files as before velmora",
     CommandRestoreOriginal, ""},
    {"--history", "<GP2 directory>", "The runs recorded, newest first", CommandHistory, ""},
    {"--status", "<GP2 directory>", "What is installed, and whether it still is", CommandStatus,
     ""},
    {"--info", "<Car Set>", "Describe the car set", CommandInfo, ""},
    {"--json", "", "With --info: as JSON", nullptr, "--info "},
    {"--sheet", "<Car Set or folder> <picture.png>", "The car set's pictures on one sheet",
     CommandSheet, ""},
    {"--extract", "<Car Set> <folder>", "Pictures and data into a folder", CommandExtract, ""},
    {"--pack", "<folder> <Car Set>", "A car set from an extracted folder", CommandPack, ""},
    {"--palette", "<file>", "The game palette: .gpl, .act, .pal, .png", CommandPalette, ""},
    {"--capture", "<GP2 directory> <Car Set>", "What the game holds, as a car set", CommandCapture,
     ""},
    {"--fix-greens", "", "With --sheet, --extract: fix greens", nullptr, "--sheet --extract "},
    {"--scale", "N", "With --sheet: N times the size", nullptr, "--sheet "},
    {"--force", "", "Take a damaged set; replace a file", nullptr,
     "--sheet --extract --pack --palette --capture "},
    {"--dither", "", "With --pack: dither mapped pictures", nullptr, "--pack "},
    {"--studio", "[<folder>...]", "Look, edit and install in a browser", CommandStudio, ""},
    {"--port", "N", "With --studio: listen on port N", nullptr, "--studio "},
    {"--no-browser", "", "With --studio: only print the address", nullptr, "--studio "},
};

// The row of a long option, null for an unknown one.
const LongOption *FindLongOption(std::string_view Name);

// How many operands a command takes; Most is -1 when there is no end to them.
struct OperandCount {
  int Least = 0, Most = 0;
};
constexpr OperandCount CountOperands(std::string_view Operands) {
  OperandCount Count;
  int Optional = 0;
  for (size_t i = 0; i < Operands.size(); ++i) {
    if (Operands[i] == '[') ++Optional;
    if (Operands[i] == ']') --Optional;
    if (Operands[i] == '<') {
      Count.Least += Optional == 0;
      ++Count.Most;
    }
  }
  if (Operands.find("...") != std::string_view::npos) Count.Most = -1;
  return Count;
}
static_assert(CountOperands("<Car Set> <picture.png>").Least == 2 &&
              CountOperands("<Car Set> <picture.png>").Most == 2);
static_assert(CountOperands("[<folder>...]").Least == 0 &&
              CountOperands("[<folder>...]").Most == -1);

// Each operand's name as Operands gives it ("<Car Set>"), the last repeated for "...".
std::string OperandName(const LongOption &Command, size_t Index);
// "velmora --sheet <Car Set or folder> <picture.png> [--fix-greens] [--scale N] [--force]"
std::string UsageLine(const LongOption &Command);

// A command line split by the table: a command with its arguments, or the install run with its
// modifiers and the other arguments in their order (the program's name first).
struct CommandLine {
  const LongOption *Command = nullptr; // null for the install run
  CommandArguments Arguments;
  InstallOptions Install;
  std::vector<std::string> Rest;
};

// 1 with Line filled; 0 with Message, what velmora says before it ends with status 1: a long
// option that is not known, not of the command given or given a value it does not take, a
// value missing, the operands too few or too many, or a word after the install run's two paths
// that is not an option letter. On Windows "/F" after the two paths is taken as "-F".
int SplitCommandLine(int argc, char **argv, CommandLine *Line, std::string *Message);

// What a program started alone from Explorer does with what was dropped onto it: nothing, a car
// set or a folder starts the Studio (on the car set's folder with the car set open, or on the
// folder); anything else runs as typed, and its messages then wait for a key.
enum class DroppedStart { Studio, StudioOnCarSet, StudioOnFolder, Run };
DroppedStart WhatDroppedStarts(int argc, char **argv);

// velmora's command line: a command when a command option is given, otherwise the install run
// with its modifiers set; a long option that is not known, or not of the command given, ends it
// with status 1 before anything is read or written. Returns the exit status.
int RunCommandLine(int argc, char **argv);
