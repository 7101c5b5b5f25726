// longopts.cpp - the long options: which command runs, or the install run with its modifiers
#include "driver/longopts.h"

#include <cstdio>
#include <string>
#include <vector>

#include "driver/run.h"
#include "host/version.h"
#include "report/services.h"

const LongOption *FindLongOption(std::string_view Name) {
  for (const LongOption &Option : LongOptions)
    if (Option.Name == Name) return &Option;
  return nullptr;
}

static int IsLongOption(const char *Arg) {
  return Arg[0] == '-' && Arg[1] == '-';
}

static int Refuse(const std::string &Line) {
  std::fprintf(stderr, "velmora: %s (velmora --help lists the options)\n", Line.c_str());
  return 1;
}

int RunCommandLine(int argc, char **argv) {
  const LongOption *Command = nullptr;
  std::vector<const LongOption *> Modifiers;
  for (int i = 1; i < argc; ++i) {
    if (!IsLongOption(argv[i])) continue;
    const LongOption *Option = FindLongOption(argv[i]);
    if (!Option) return Refuse("unknown option '" + std::string(argv[i]) + "'");
    if (!Option->Command) {
      Modifiers.push_back(Option);
      continue;
    }
    if (Command && Command != Option)
      return Refuse("'" + std::string(Command->Name) + "' and '" + std::string(Option->Name) +
                    "' do not go together");
    Command = Option;
  }
  const std::string Of = Command ? std::string(Command->Name) + " " : "";
  for (const LongOption *Modifier : Modifiers) {
    const bool Fits =
        Of.empty() ? Modifier->Of.empty() : Modifier->Of.find(Of) != std::string::npos;
    if (!Fits)
      return Refuse("'" + std::string(Modifier->Name) + "' does not go with " +
                    (Command ? "'" + std::string(Command->Name) + "'" : "the install run"));
  }
  if (Command) return Command->Command(argc, argv);

  InstallOptions Options;
  for (const LongOption *Modifier : Modifiers) {
    if (Modifier->Name == "--dry-run") Options.DryRun = 1;
    if (Modifier->Name == "--no-backup") Options.NoBackup = 1;
  }
  // Long options are never positional: the run sees the other arguments in their order.
  std::vector<char *> Rest;
  for (int i = 0; i < argc; ++i)
    if (i == 0 || !IsLongOption(argv[i])) Rest.push_back(argv[i]);
  Rest.push_back(nullptr);
  return RunVelmora(static_cast<int>(Rest.size()) - 1, Rest.data(), Options);
}

int CommandHelp(int, char **) {
  PrintUsage(stdout);
  std::printf("Long options, anywhere on the command line:\n\n");
  for (const LongOption &Option : LongOptions) {
    std::string Left = std::string(Option.Name);
    if (!Option.Operands.empty()) Left += " " + std::string(Option.Operands);
    std::printf("  %-34s  %s\n", Left.c_str(), std::string(Option.Help).c_str());
  }
  std::printf("\n");
  return 0;
}

int CommandVersion(int, char **) {
  std::printf("velmora %s\n", VelmoraVersion);
  return 0;
}
