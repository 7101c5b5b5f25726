// cmdline.cpp - command lines: Windows ones built and split, plain text work that is the same
// on every host and tested on each
#include "host/argv.h"

std::vector<char *> HostArgvOf(std::vector<std::string> &Args) {
  std::vector<char *> Argv;
  for (std::string &Arg : Args)
    Argv.push_back(Arg.data());
  // The null counts in the vector's size, so a matching argc is size() - 1.
  Argv.push_back(nullptr);
  return Argv;
}

static std::string QuoteArgument(const std::string &Arg) {
  // An empty argument must be quoted or it would vanish between the blanks. Backslashes alone need
  // no quotes: C:\a passes unchanged.
  if (!Arg.empty() && Arg.find_first_of(" \t\n\v\"") == std::string::npos) return Arg;
  std::string Quoted = "\"";
  size_t Backslashes = 0;
  for (const char C : Arg) {
    // Held back until the next character shows whether a quote follows.
    if (C == '\\') {
      ++Backslashes;
      continue;
    }
    // Backslashes count only before a quote: there they are doubled, and the quote escaped.
    Quoted.append(C == '"' ? 2 * Backslashes + 1 : Backslashes, '\\');
    Backslashes = 0;
    Quoted += C;
  }
  Quoted.append(2 * Backslashes, '\\'); // before the closing quote
  return Quoted + "\"";
}

// The result starts with a space, so it belongs after a program name: split on its own it gives an
// empty argument zero, then Args.
std::string HostWindowsCommandLine(const std::vector<std::string> &Args) {
  std::string Line;
  for (const std::string &Arg : Args) {
    Line += ' ';
    Line += QuoteArgument(Arg);
  }
  return Line;
}

std::vector<std::string> HostSplitWindowsCommandLine(const std::string &CommandLine) {
  std::vector<std::string> Args;
  size_t i = 0;
  const size_t n = CommandLine.size();
  const auto IsBlank = [](char C) { return C == ' ' || C == '\t'; };

  std::string Zero;
  int Quoted = 0;
  for (; i < n && (Quoted || !IsBlank(CommandLine[i])); ++i) {
    if (CommandLine[i] == '"')
      Quoted = !Quoted;
    else
      Zero += CommandLine[i];
  }
  Args.push_back(Zero);

  for (;;) {
    while (i < n && IsBlank(CommandLine[i]))
      ++i;
    if (i >= n) break;
    std::string Arg;
    Quoted = 0;
    // An unclosed quote makes the argument run to the end of the text.
    while (i < n && (Quoted || !IsBlank(CommandLine[i]))) {
      size_t Backslashes = 0;
      while (i < n && CommandLine[i] == '\\') {
        ++Backslashes;
        ++i;
      }
      if (i < n && CommandLine[i] == '"') {
        Arg.append(Backslashes / 2, '\\');
        // Three backslashes and a quote: 3 / 2 gives one backslash, and the odd one makes the
        // quote literal.
        if (Backslashes % 2) {
          Arg += '"';
        } else if (Quoted && i + 1 < n && CommandLine[i + 1] == '"') {
          Arg += '"';
          // Steps over the first quote of the pair, the shared step below over the second; quoting
          // stays open.
          ++i;
        } else {
          Quoted = !Quoted;
        }
        ++i;
      } else {
        Arg.append(Backslashes, '\\');
        if (i < n && (Quoted || !IsBlank(CommandLine[i]))) Arg += CommandLine[i++];
      }
    }
    // Added even when empty, so that "" counts as an argument.
    Args.push_back(Arg);
  }
  return Args;
}
