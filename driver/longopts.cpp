// longopts.cpp - the long options: which command runs, or the install run with its modifiers
#include "driver/longopts.h"

#include <cstdio>
#include <string>
#include <vector>

#include "carset/text.h"
#include "driver/run.h"
#include "driver/stream_reporter.h"
#include "host/console.h"
#include "host/dir.h"
#include "host/file.h"
#include "host/path.h"
#include "host/signals.h"
#include "host/version.h"
#include "report/services.h"

const LongOption *FindLongOption(std::string_view Name) {
  for (const LongOption &Option : LongOptions)
    if (Option.Name == Name) return &Option;
  return nullptr;
}

namespace {
int IsLongOption(const char *Arg) {
  return Arg[0] == '-' && Arg[1] == '-';
}

std::string Refusal(const std::string &Line) {
  return "velmora: " + Line + " (velmora --help lists the options)\n";
}

std::string Quoted(std::string_view Name) {
  return "'" + TerminalText(Name) + "'";
}

#ifdef _WIN32
// Windows' command line: "/F" is "-F" after the two paths, where no path stands, as DOS
// programs took it; and no path holds a quote.
constexpr int WindowsRules = 1;
#else
constexpr int WindowsRules = 0;
#endif

int IsOptionLetter(char C) {
  return C && std::string_view("DCHTGFdchtgf").find(C) != std::string_view::npos;
}

// The install run takes two paths, then option letters: a word after the paths that is not an
// option letter is refused, as it would otherwise be dropped. Rewrites "/F" as "-F" where the
// host takes it. "" when every word is taken.
std::string CheckInstallWords(std::vector<std::string> &Operands) {
  // A help request answers whatever follows it.
  if (!Operands.empty() && (Operands[0] == "-?" || Operands[0] == "/?")) return "";
  for (size_t i = 2; i < Operands.size(); ++i) {
    std::string &Word = Operands[i];
    const char First = Word.empty() ? 0 : Word[0], Letter = Word.size() > 1 ? Word[1] : 0;
    if (WindowsRules && First == '/' && (IsOptionLetter(Letter) || Word == "/?")) Word[0] = '-';
    // "-?" after the paths stays what it always was: ignored.
    if (Word[0] == '-' && (IsOptionLetter(Letter) || Word == "-?")) continue;
    if (First == '-' || (WindowsRules && First == '/'))
      return Refusal("unknown option " + Quoted(Word));
    const std::string Hint = Word.size() == 1 && IsOptionLetter(First)
                                 ? std::string("-") + HostUpperCase(Word[0]) + "?"
                                 : "the two paths come first, then the options";
    return "velmora: " + Quoted(Word) + " is neither a path nor an option (" + Hint + ")\n";
  }
  return "";
}

int Fits(const LongOption &Modifier, const LongOption *Command) {
  if (!Command) return Modifier.Of.empty();
  return Modifier.Of.find(std::string(Command->Name) + " ") != std::string_view::npos;
}
} // namespace

std::string OperandName(const LongOption &Command, size_t Index) {
  std::vector<std::string> Names;
  const std::string_view Text = Command.Operands;
  for (size_t At = Text.find('<'); At != std::string_view::npos; At = Text.find('<', At + 1))
    Names.emplace_back(Text.substr(At, Text.find('>', At) - At + 1));
  if (Names.empty()) return "";
  return Index < Names.size() ? Names[Index] : Names.back();
}

namespace {
// A path with a quote in it: on Windows, a backslash before a closing quote keeps the quote in
// the argument, as "C:\GAMES\GP2\" gives C:\GAMES\GP2", and swallows the rest of the line.
std::string QuoteNote(const std::string &What, const std::string &Path) {
  if (Path.find('"') == std::string::npos) return "";
  return "velmora: the " + What + " " + TerminalText(Path) +
         " holds a quote: a backslash just before a closing quote (\"C:\\GAMES\\GP2\\\") keeps "
         "the quote in the name; leave that backslash out (\"C:\\GAMES\\GP2\").\n";
}

// What an operand is called in QuoteNote.
std::string PathWord(const std::string &OperandName) {
  if (OperandName == "<GP2 directory>") return "game directory";
  if (OperandName == "<Car Set>") return "car set";
  return "path";
}

// No Windows path holds a quote, so one in an operand means a quote taken in by a backslash,
// and what followed it (a --dry-run, say) is lost: the line is refused before anything is read.
// Elsewhere a quote may stand in a name, and the game directory gets a note only.
std::string QuoteRefusal(const LongOption *Command, const std::vector<std::string> &Operands) {
  if (!WindowsRules) return "";
  for (size_t i = 0; i < Operands.size() && (Command || i < 2); ++i) {
    const std::string Name = Command ? OperandName(*Command, i)
                             : i     ? "<GP2 directory>"
                                     : "<Car Set>";
    const std::string Note = QuoteNote(PathWord(Name), Operands[i]);
    if (!Note.empty()) return Note;
  }
  return "";
}

} // namespace

std::string UsageLine(const LongOption &Command) {
  std::string Line = "velmora " + std::string(Command.Name);
  if (!Command.Operands.empty()) Line += " " + std::string(Command.Operands);
  for (const LongOption &Option : LongOptions)
    if (!Option.Command && Fits(Option, &Command)) {
      Line += " [" + std::string(Option.Name);
      if (!Option.Operands.empty()) Line += " " + std::string(Option.Operands);
      Line += "]";
    }
  return Line;
}

int SplitCommandLine(int argc, char **argv, CommandLine *Line, std::string *Message) {
  *Line = CommandLine{};
  struct Given {
    const LongOption *Option;
    std::string Name, Value;
    int HasValue;
  };
  std::vector<Given> Modifiers;
  std::vector<std::string> Operands;
  for (int i = 1; i < argc; ++i) {
    if (!IsLongOption(argv[i])) {
      Operands.emplace_back(argv[i]);
      continue;
    }
    const std::string Arg = argv[i];
    const size_t Equals = Arg.find('=');
    const std::string Name = Arg.substr(0, Equals);
    const LongOption *Option = FindLongOption(Name);
    if (!Option) {
      *Message = Refusal("unknown option " + Quoted(Name));
      return 0;
    }
    if (Equals != std::string::npos && (Option->Command || Option->Operands.empty())) {
      *Message = Refusal(Quoted(Name) + " takes no value");
      return 0;
    }
    if (Option->Command) {
      if (Line->Command && Line->Command != Option) {
        *Message = Refusal(Quoted(Line->Command->Name) + " and " + Quoted(Option->Name) +
                           " do not go together");
        return 0;
      }
      Line->Command = Option;
      continue;
    }
    Given G{Option, Name, "", Equals != std::string::npos};
    if (G.HasValue) {
      G.Value = Arg.substr(Equals + 1);
    } else if (!Option->Operands.empty() && i + 1 < argc && !IsLongOption(argv[i + 1])) {
      G.Value = argv[++i];
      G.HasValue = 1;
    }
    Modifiers.push_back(G);
  }
  for (const Given &G : Modifiers)
    if (!Fits(*G.Option, Line->Command)) {
      *Message = Refusal(Quoted(G.Name) + " does not go with " +
                         (Line->Command ? Quoted(Line->Command->Name) : "the install run"));
      return 0;
    }

  if (!Line->Command) {
    for (const Given &G : Modifiers) {
      if (G.Name == "--dry-run") Line->Install.DryRun = 1;
      if (G.Name == "--no-backup") Line->Install.NoBackup = 1;
      if (G.Name == "--quiet") Line->Install.Quiet = 1;
    }
    *Message = QuoteRefusal(nullptr, Operands);
    if (Message->empty()) *Message = CheckInstallWords(Operands);
    if (!Message->empty()) return 0;
    // Long options are never positional: the run sees the other arguments in their order.
    Line->Rest.emplace_back(argv[0]);
    Line->Rest.insert(Line->Rest.end(), Operands.begin(), Operands.end());
    return 1;
  }
  const LongOption &Command = *Line->Command;
  CommandArguments &Arguments = Line->Arguments;
  Arguments.Command = std::string(Command.Name);
  Arguments.Usage = UsageLine(Command);
  const std::string Head = "velmora " + Arguments.Command + ": ";
  for (const Given &G : Modifiers) {
    if (!G.Option->Operands.empty() && !G.HasValue) {
      *Message = Head + G.Name + " needs a value.\n";
      return 0;
    }
    Arguments.Modifiers.emplace_back(G.Name, G.Value);
  }
  *Message = QuoteRefusal(&Command, Operands);
  if (!Message->empty()) return 0;
  const OperandCount Count = CountOperands(Command.Operands);
  const int Given = static_cast<int>(Operands.size());
  // --help and --version answer whatever else the line holds.
  const int Answers = Command.Command == CommandHelp || Command.Command == CommandVersion;
  if (!Answers && (Given < Count.Least || (Count.Most >= 0 && Given > Count.Most))) {
    *Message = Head + (Given < Count.Least ? "argument(s) missing" : "too many arguments") +
               ".\nUsage: " + Arguments.Usage + "\n";
    return 0;
  }
  Arguments.Operands = Operands;
  return 1;
}

namespace {
// An operand that names a folder where the command takes a car set, or a file where it takes a
// folder; "" when each is as the command takes it or does not exist yet.
std::string KindMismatch(const CommandLine &Line) {
  const CommandArguments &Arguments = Line.Arguments;
  for (size_t i = 0; i < Arguments.Operands.size(); ++i) {
    const std::string &Operand = Arguments.Operands[i];
    const std::string Name = OperandName(*Line.Command, i);
    // The other operands are outputs, whose kind each command checks as it writes.
    if ((Name != "<Car Set>" && Name != "<folder>") || !HostExists(Operand)) continue;
    // Other kinds (a pipe, a device) are the command's to name.
    const int WantsFolder = Name == "<folder>";
    const int Folder = HostIsDirectory(Operand);
    if (WantsFolder ? Folder || !HostIsRegularFile(Operand) : !Folder) continue;
    return TerminalText(Operand) +
           (Folder ? " is a folder: velmora " + Arguments.Command + " takes a file there, " + Name
                   : " is a file, not a folder: velmora " + Arguments.Command +
                         " takes a folder there, " + Name) +
           ".\nUsage: " + Arguments.Usage + "\n";
  }
  return "";
}
} // namespace

DroppedStart WhatDroppedStarts(int argc, char **argv) {
  if (argc == 1) return DroppedStart::Studio;
  if (argc != 2) return DroppedStart::Run;
  if (HostIsDirectory(argv[1])) return DroppedStart::StudioOnFolder;
  return HostIsRegularFile(argv[1]) ? DroppedStart::StudioOnCarSet : DroppedStart::Run;
}

int RunCommandLine(int argc, char **argv) {
  // Started from Explorer, alone on a console of its own that closes with it: the usage would
  // show for an instant, so the Studio starts instead, on what was dropped onto the program.
  if (HostStartedAlone()) {
    switch (WhatDroppedStarts(argc, argv)) {
    case DroppedStart::Studio:
      return StudioStartedAlone("");
    case DroppedStart::StudioOnCarSet:
      return StudioStartedAlone(argv[1]);
    case DroppedStart::StudioOnFolder: {
      CommandArguments Studio;
      Studio.Command = "--studio";
      Studio.Operands = {argv[1]};
      return CommandStudio(Studio);
    }
    case DroppedStart::Run:
      break;
    }
  }
  CommandLine Line;
  std::string Message;
  if (!SplitCommandLine(argc, argv, &Line, &Message)) {
    std::fputs(Message.c_str(), stderr);
    return 1;
  }
  if (Line.Command) {
    for (size_t i = 0; i < Line.Arguments.Operands.size(); ++i)
      if (OperandName(*Line.Command, i) == "<GP2 directory>")
        std::fputs(QuoteNote("game directory", Line.Arguments.Operands[i]).c_str(), stderr);
    Message = KindMismatch(Line);
    if (!Message.empty()) {
      std::fputs(Message.c_str(), stderr);
      return 1;
    }
    const int Status = Line.Command->Command(Line.Arguments);
    // A command that catches interrupts stops at a safe point and returns; the process then
    // ends as interrupted, here and not below.
    HostEndIfInterrupted();
    return Status;
  }
  std::vector<char *> Rest;
  for (std::string &Arg : Line.Rest)
    Rest.push_back(Arg.data());
  Rest.push_back(nullptr);
  const int Status = RunVelmora(static_cast<int>(Rest.size()) - 1, Rest.data(), Line.Install);
  // After the run's own lines, which begin by clearing the screen.
  if (Line.Rest.size() > 2) std::fputs(QuoteNote("game directory", Line.Rest[2]).c_str(), stderr);
  return Status;
}

// The help's left column: wide enough for most options with their operands, and narrow enough
// that every line fits 80 columns. A wider option has its explanation on the next line, in the
// same column.
constexpr size_t HelpColumn = 34;

int CommandHelp(const CommandArguments &) {
  std::string Text = UsageLines() + "Long options, anywhere on the command line:\n\n";
  for (const LongOption &Option : LongOptions) {
    std::string Left = std::string(Option.Name);
    if (!Option.Operands.empty()) Left += " " + std::string(Option.Operands);
    if (Left.size() > HelpColumn)
      Left += "\n" + std::string(2 + HelpColumn, ' ');
    else
      Left.resize(HelpColumn, ' ');
    Text += "  " + Left + "  " + std::string(Option.Help) + "\n";
  }
  PrintOutput(Text + "\n  A long option's value may also follow an equals sign: --scale=2.\n\n");
  return 0;
}

int CommandVersion(const CommandArguments &) {
  PrintOutput("velmora " + std::string(VelmoraVersion) + "\n");
  return 0;
}
