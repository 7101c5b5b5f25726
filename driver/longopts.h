// longopts.h - velmora's long options: the commands, and the modifiers of each
#pragma once

#include <string_view>

#include "commands/extract.h"
#include "commands/info.h"
#include "commands/pack.h"
#include "commands/palette.h"
#include "commands/restore.h"
#include "commands/sheet.h"
#include "studio/command.h"

// A command: receives the whole argument vector, takes as operands the arguments that do not
// begin with "--", and returns the exit status.
using CommandFunction = int (*)(int argc, char **argv);

int CommandHelp(int argc, char **argv);
int CommandVersion(int argc, char **argv);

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
    {"--restore", "<GP2 directory>", "Undo the last run", CommandRestore, ""},
    {"--restore-original", "<GP2 directory>", "Put back the files as before velmora",
     CommandRestoreOriginal, ""},
    {"--info", "<Car Set>", "Describe the car set", CommandInfo, ""},
    {"--json", "", "With --info: as JSON", nullptr, "--info "},
    {"--sheet", "<Car Set> <picture.png>", "The car set's pictures on one sheet", CommandSheet, ""},
    {"--extract", "<Car Set> <folder>", "Pictures and data into a folder", CommandExtract, ""},
    {"--pack", "<folder> <Car Set>", "A car set from an extracted folder", CommandPack, ""},
    {"--palette", "<file>", "The game palette: .gpl, .act, .pal, .png", CommandPalette, ""},
    {"--fix-greens", "", "With --sheet, --extract: fix greens", nullptr, "--sheet --extract "},
    {"--scale", "N", "With --sheet: N times the size", nullptr, "--sheet "},
    {"--force", "", "Take a damaged set; replace a file", nullptr,
     "--sheet --extract --pack --palette "},
    {"--studio", "[<folder>...]", "Look, edit and install in a browser", CommandStudio, ""},
    {"--port", "N", "With --studio: listen on port N", nullptr, "--studio "},
    {"--no-browser", "", "With --studio: only print the address", nullptr, "--studio "},
};

// The row of a long option, null for an unknown one.
const LongOption *FindLongOption(std::string_view Name);

// velmora's command line: a command when a command option is given, otherwise the install run
// with its modifiers set; a long option that is not known, or not of the command given, ends it
// with status 1 before anything is read or written. Returns the exit status.
int RunCommandLine(int argc, char **argv);
