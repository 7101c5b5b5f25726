// arguments.h - a command's arguments, split by the command line from its table of options
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct CommandArguments {
  std::string Command;               // "--info"
  std::vector<std::string> Operands; // in order
  // The modifiers given, in order, each with its value ("" for one that takes none).
  std::vector<std::pair<std::string, std::string>> Modifiers;
  // The usage line of the command, for messages that end with it.
  std::string Usage;

  int Has(std::string_view Modifier) const;
  // The value given with Modifier (the last when given twice), or Default.
  std::string Value(std::string_view Modifier, const std::string &Default) const;
};

// A command: its arguments already checked against its row of the table (only its own
// modifiers, each value given, as many operands as it takes). Returns the exit status.
using CommandFunction = int (*)(const CommandArguments &Arguments);
