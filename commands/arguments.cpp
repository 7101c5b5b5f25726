// arguments.cpp - a command's arguments, asked after
#include "commands/arguments.h"

// Looks modifiers up by walking the list; one stored with "" still counts as given.
int CommandArguments::Has(std::string_view Modifier) const {
  for (const auto &[Name, Given] : Modifiers)
    if (Name == Modifier) return 1;
  return 0;
}

// A modifier given with "" yields "", not Default, because Default stands only when no name
// matches.
std::string CommandArguments::Value(std::string_view Modifier, const std::string &Default) const {
  std::string Found = Default;
  for (const auto &[Name, Given] : Modifiers)
    if (Name == Modifier) Found = Given;
  return Found;
}
