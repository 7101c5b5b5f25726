// The shell completions of completion/: each names velmora's long options as the table has
// them, and bash completes real command lines with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/longopts.h"
#include "support/run.h"

namespace fs = std::filesystem;

namespace {

const std::string Completions = std::string(VELMORA_SOURCE_DIR) + "/completion/";

std::string ReadText(const std::string &Path) {
  const std::vector<uint8_t> Bytes = ReadWholeFile(Path);
  return std::string(Bytes.begin(), Bytes.end());
}

// A modifier as the completion files write it: "--force:--sheet,--extract,--pack", with
// "install" for the install run.
std::string ModifierEntry(const LongOption &Option) {
  std::string Of;
  std::istringstream Commands{std::string(Option.Of)};
  for (std::string Command; Commands >> Command;)
    Of += (Of.empty() ? "" : ",") + Command;
  return std::string(Option.Name) + ":" + (Of.empty() ? "install" : Of);
}

std::string CommandList() {
  std::string List;
  for (const LongOption &Option : LongOptions)
    if (Option.Command) List += (List.empty() ? "" : " ") + std::string(Option.Name);
  return List;
}

std::vector<std::string> Words(const std::string &Text) {
  std::istringstream In(Text);
  std::vector<std::string> Result;
  for (std::string Word; In >> Word;)
    Result.push_back(Word);
  return Result;
}

// Whether Text holds Entry as a whole: not as a part of a longer option or list.
bool HoldsEntry(const std::string &Text, const std::string &Entry) {
  const auto InEntry = [](char C) {
    return (C >= 'a' && C <= 'z') || C == '-' || C == ':' || C == ',';
  };
  for (size_t At = Text.find(Entry); At != std::string::npos; At = Text.find(Entry, At + 1)) {
    const size_t After = At + Entry.size();
    if ((At == 0 || !InEntry(Text[At - 1])) && (After == Text.size() || !InEntry(Text[After])))
      return true;
  }
  return false;
}

// The program Name on the search path, "" when there is none.
std::string FindProgram(const std::string &Name) {
  const char *Path = std::getenv("PATH");
  std::istringstream Dirs(Path ? Path : "");
  for (std::string Dir; std::getline(Dirs, Dir, ':');)
    if (!Dir.empty() && fs::exists(fs::path(Dir) / Name)) return Dir + "/" + Name;
  return "";
}

// What bash's completion function for the line's first word offers for its last word, sorted,
// one per line, after loading the completion file the way bash-completion does.
const char *CompleteScript = R"(source "$1" || exit 2
shift
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMP_LINE="$*"
COMP_POINT=${#COMP_LINE}
registered=$(complete -p "$1") || exit 3
function=${registered##*-F }
function=${function%% *}
"$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
)";

} // namespace

TEST(Completion, EachShellNamesTheLongOptionsOfTheTable) {
  std::set<std::string> Known;
  for (const LongOption &Option : LongOptions)
    Known.insert(std::string(Option.Name));
  for (const char *File : {"velmora.bash", "_velmora", "velmora.fish"}) {
    SCOPED_TRACE(File);
    const std::string Text = ReadText(Completions + File);
    std::string Flat;
    for (const std::string &Word : Words(Text))
      if (Word != "\\") Flat += (Flat.empty() ? "" : " ") + Word;
    EXPECT_TRUE(HoldsEntry(Flat, CommandList())) << "the commands, in the table's order";
    for (const LongOption &Option : LongOptions) {
      if (Option.Command) continue;
      EXPECT_TRUE(HoldsEntry(Flat, ModifierEntry(Option))) << ModifierEntry(Option);
    }
    // Nor an option that the table no longer has.
    // Each "--" followed by a lower-case letter starts a name of letters and hyphens.
    for (size_t At = Text.find("--"); At != std::string::npos; At = Text.find("--", At + 2)) {
      if (At + 2 >= Text.size() || Text[At + 2] < 'a' || Text[At + 2] > 'z') continue;
      size_t End = At + 2;
      while (End < Text.size() && ((Text[End] >= 'a' && Text[End] <= 'z') || Text[End] == '-'))
        ++End;
      const std::string Name = Text.substr(At, End - At);
      EXPECT_TRUE(Known.count(Name)) << Name;
    }
  }
}

TEST(Completion, BashCompletesCommandLines) {
  const std::string Bash = FindProgram("bash");
  if (Bash.empty()) GTEST_SKIP() << "bash is missing, so its completion could not be run";
  ScratchDir Dir;
  fs::create_directories(fs::path(Dir.Path) / "GP2 Dir");
  fs::create_directories(fs::path(Dir.Path) / "sets");
  for (const char *Name : {"A.GP2", "b.gp2", "sets/C.Gp2", "notes.txt", "x.png", "Y.PNG", "W.JAM",
                           "w.bmp", "p.GPL", "-a"})
    WriteWholeFile(Dir / Name, {});
  auto Complete = [&](const std::vector<std::string> &Line) {
    std::vector<std::string> Args = {"-c", CompleteScript, "complete",
                                     Completions + "velmora.bash"};
    Args.insert(Args.end(), Line.begin(), Line.end());
    const RunResult R = RunProgram(Bash, Args, Dir.Path);
    EXPECT_EQ(R.Status, 0) << R.Stderr;
    return R.Stdout;
  };

  struct Case {
    std::vector<std::string> Line;
    std::string Offered;
  };
  const Case Cases[] = {
      {{"velmora", ""}, "A.GP2\nGP2 Dir\nb.gp2\nsets\n"},
      {{"velmora", "sets/"}, "sets/C.Gp2\n"},
      {{"velmora", "A.GP2", ""}, "GP2 Dir\nsets\n"},
      {{"velmora", "-?"}, "-?\n"},
      {{"velmora", "--sheet", "A.GP2", ""}, "GP2 Dir\nY.PNG\nsets\nx.png\n"},
      {{"velmora", "--sheet", "--scale", ""}, "1\n2\n3\n4\n"},
      {{"velmora", "--pack", ""}, "GP2 Dir\nsets\n"},
      {{"velmora", "--pack", "sets", ""}, "A.GP2\nGP2 Dir\nb.gp2\nsets\n"},
      {{"velmora", "--restore", "G"}, "GP2 Dir\n"},
      {{"velmora", "--palette", ""}, "GP2 Dir\nY.PNG\np.GPL\nsets\nx.png\n"},
      {{"velmora", "--studio", "sets", ""}, "GP2 Dir\nsets\n"},
      {{"velmora", "--studio", "--port", ""}, ""},
      {{"velmora", "--info", "A.GP2", "--json", "--"}, ""},
      {{"gp2jam", "-J"}, "-JGP2\\ Dir/\n-JW.JAM \n-Jsets/\n"},
      {{"gp2jam", "/bw"}, "/bw.bmp \n"},
      {{"gp2jam", "-"}, "--version\n-?\n-B\n-H\n-J\n-Y\n"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(::testing::PrintToString(C.Line));
    EXPECT_EQ(Complete(C.Line), C.Offered);
  }

  // The long options after each command are the modifiers the table gives it; without a command,
  // every long option.
  std::vector<std::string> All;
  for (const LongOption &Option : LongOptions)
    All.push_back(std::string(Option.Name));
  for (const LongOption &Command : LongOptions) {
    if (!Command.Command) continue;
    SCOPED_TRACE(Command.Name);
    std::vector<std::string> Expected;
    for (const LongOption &Option : LongOptions)
      if (!Option.Command &&
          (" " + std::string(Option.Of)).find(" " + std::string(Command.Name) + " ") !=
              std::string::npos)
        Expected.push_back(std::string(Option.Name));
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(Words(Complete({"velmora", std::string(Command.Name), "--"})), Expected);
  }
  std::sort(All.begin(), All.end());
  EXPECT_EQ(Words(Complete({"velmora", "--"})), All);
  // After the install run's two paths, the letter options too.
  std::vector<std::string> WithLetters = All;
  WithLetters.insert(WithLetters.end(), {"-C", "-D", "-F", "-G", "-H", "-T"});
  EXPECT_EQ(Words(Complete({"velmora", "A.GP2", "GP2 Dir", "-"})), WithLetters);
}

TEST(Completion, ZshReadsItsFile) {
  const std::string Zsh = FindProgram("zsh");
  if (Zsh.empty()) GTEST_SKIP() << "zsh is missing, so its completion file could not be read";
  const RunResult R = RunProgram(Zsh, {"-n", Completions + "_velmora"}, ".");
  EXPECT_EQ(R.Status, 0) << R.Stderr;
}

TEST(Completion, FishCompletesCommandLines) {
  const std::string Fish = FindProgram("fish");
  if (Fish.empty()) GTEST_SKIP() << "fish is missing, so its completion could not be run";
  ScratchDir Dir;
  fs::create_directories(fs::path(Dir.Path) / "GP2");
  for (const char *Name : {"A.GP2", "b.gp2", "x.png", "W.JAM"})
    WriteWholeFile(Dir / Name, {});
  const std::string Load = "source '" + Completions + "velmora.fish'; ";
  const struct {
    std::string Line, Offered;
  } Cases[] = {
      {"velmora ", "A.GP2\nGP2/\nb.gp2\n"},
      {"velmora --info A.GP2 --", "--json\n"},
      {"velmora --sheet --", "--fix-greens\n--force\n--scale\n"},
      {"gp2jam -J", "-JGP2/\n-JW.JAM\n"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Line);
    const RunResult R = RunProgram(
        Fish, {"--no-config", "-c", Load + "complete -C '" + C.Line + "' | LC_ALL=C sort"},
        Dir.Path);
    EXPECT_EQ(R.Status, 0) << R.Stderr;
    EXPECT_EQ(R.Stdout, C.Offered);
  }
}

// Findings: under /usr/local zsh's completion went where Debian's zsh does not look, fish's
// needed XDG_DATA_DIRS, which a plain login does not set, and bash's needed bash-completion,
// which no prerequisite named. Each documented install, into a scratch root where it would go
// into the system: each shell, in a fresh login's environment, finds both programs' completion
// in the places it looks (those under the scratch root standing for the system's own).
TEST(Completion, EachShellFindsItAfterEachDocumentedInstall) {
  const std::string Loader = "/usr/share/bash-completion/bash_completion";
  const std::string Bash = FindProgram("bash"), Zsh = FindProgram("zsh"),
                    Fish = FindProgram("fish");
  if (Bash.empty() || !fs::exists(Loader) || Zsh.empty() || Fish.empty())
    GTEST_SKIP() << "bash with bash-completion, zsh and fish are all needed to check where "
                    "the completions are installed";
  ScratchDir Dir;
  const std::string Home = Dir / "home";
  fs::create_directories(Home);
  struct Case {
    const char *Name;
    std::string Root, Prefix;
    std::string ZshRc; // what the README has a user add to ~/.zshrc
  };
  const Case Cases[] = {
      {"under /usr/local", Dir / "local", "/usr/local", ""},
      {"under ~/.local", "", Home + "/.local", "fpath=(~/.local/share/zsh/site-functions $fpath)"},
      {"the .deb's /usr", Dir / "deb", "/usr", ""},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    const RunResult Install = RunProgram(
        "/usr/bin/env",
        {"DESTDIR=" + c.Root, CMAKE_COMMAND, "--install", VELMORA_BUILD_DIR, "--prefix", c.Prefix},
        Dir.Path);
    ASSERT_EQ(Install.Status, 0) << Install.Stderr;
    // With the programs on the search path: fish loads a command's completion only then.
    const std::vector<std::string> Login = {"-i", "HOME=" + Home,
                                            "PATH=" + c.Root + c.Prefix + "/bin:/usr/bin:/bin"};
    const auto Run = [&](std::vector<std::string> Args) {
      Args.insert(Args.begin(), Login.begin(), Login.end());
      const RunResult R = RunProgram("/usr/bin/env", Args, Dir.Path);
      EXPECT_EQ(R.Status, 0) << R.Stderr;
      return R.Stdout;
    };
    // bash-completion's own default for XDG_DATA_DIRS, under the root.
    std::vector<std::string> BashEnv;
    if (!c.Root.empty())
      BashEnv.push_back("XDG_DATA_DIRS=" + c.Root + "/usr/local/share:" + c.Root + "/usr/share");
    BashEnv.insert(BashEnv.end(),
                   {Bash, "-c",
                    "source \"$0\" && __load_completion velmora && __load_completion gp2jam && "
                    "complete -p velmora gp2jam",
                    Loader});
    const std::string Registered = Run(BashEnv);
    EXPECT_NE(Registered.find(" velmora\n"), std::string::npos) << Registered;
    EXPECT_NE(Registered.find(" gp2jam\n"), std::string::npos) << Registered;
    EXPECT_EQ(Run({Zsh, "-f", "-c",
                   "[[ -n $1 ]] && fpath=($1${^fpath} $fpath); " + c.ZshRc +
                       "\nautoload -U compinit && compinit -u -D && "
                       "print -r -- $_comps[velmora] $_comps[gp2jam]",
                   "zsh", c.Root}),
              "_velmora _velmora\n");
    EXPECT_EQ(Run({Fish, "-c",
                   "test -n \"$argv[1]\"; and set fish_complete_path $argv[1]$fish_complete_path "
                   "$fish_complete_path; complete -C 'velmora --info A.GP2 --'; "
                   "complete -C 'gp2jam --v'",
                   c.Root}),
              "--json\n--version\n");
  }
}
