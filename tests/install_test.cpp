// install_test.cpp - the install run called as a function: its result against the files, two
// runs at once in one process against two programs, and the bounded read of the car set
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

#include "commands/install.h"
#include "host/path.h"
#include "report/services.h"
#include "support/carset_fixture.h"
#include "support/install_fixture.h"
#include "support/run.h"
#include "support/texts.h"

namespace fs = std::filesystem;

namespace {
// What a front end other than the command line gets: the text and the file events.
struct RecordingReporter : Reporter {
  std::string Text;
  std::vector<FileOutcome> Files;
  void Say(const std::string &Line) override { Text += Line; }
  void Print(const std::string &Line) override { Text += Line; }
  void Banner() override { Text += BannerLines(); }
  void Usage() override { Text += UsageText; }
  void File(const FileOutcome &Outcome) override { Files.push_back(Outcome); }
};

// A working folder with gp2jam as the converter, and for each name an installation and a car set
// of its own.
struct Scene {
  ScratchDir Work;
  std::string OldDir = fs::current_path().string();
  explicit Scene(const std::vector<std::string> &Games) {
    fs::copy_file(GP2JAM_BIN, FsPath(Work / (OnWindows ? "GP2JAM.EXE" : "GP2JAM")));
    uint32_t Seed = 50;
    for (const std::string &Game : Games) {
      fs::create_directory(FsPath(Work / Game));
      BuildInstallation(Work / Game, {.Seed = Seed});
      WriteWholeFile(Work / (Game + ".GP2"), BuildCarSet(MakeCarSetRecipe(Seed, 160)));
      ++Seed;
    }
    fs::current_path(FsPath(Work.Path));
  }
  ~Scene() { fs::current_path(FsPath(OldDir)); }
  Scene(const Scene &) = delete;
  Scene &operator=(const Scene &) = delete;
};

struct InProcess {
  InstallResult Result;
  RecordingReporter Report;
};

void InstallInProcess(const std::string &Game, InProcess *Out) {
  CarSet Set;
  InstallRequest Request;
  Request.Read = ReadCarSet(Game + ".GP2", &Set);
  Request.Set = &Set;
  Request.Game = Game;
  Out->Result = Install(Request, Out->Report);
}

std::vector<std::string> GameFileNames(const std::string &Game) {
  std::vector<std::string> Names = {HostJoinPath(Game, "GP2.EXE"),
                                    HostJoinPath(Game, "F1GSTATE.SAV")};
  for (const char *Jam : FixtureJamNames)
    Names.push_back(HostJoinPath(HostJoinPath(Game, "GAMEJAMS"), std::string(Jam) + ".JAM"));
  return Names;
}

TEST(Install, TheResultNamesEveryFileThatChanged) {
  Scene S({"GP2"});
  const auto Before = TreeContents(S.Work / "GP2");
  InProcess Run;
  InstallInProcess("GP2", &Run);
  ASSERT_EQ(Run.Result.End, InstallFinished) << Run.Report.Text;
  EXPECT_EQ(Run.Result.Status(), 0) << Run.Report.Text;
  EXPECT_EQ(Run.Result.DataPatched, 1);
  EXPECT_EQ(Run.Result.BackupsMade, 1);
  std::vector<std::string> Shown;
  for (const FileOutcome &F : Run.Result.Files) {
    Shown.push_back(F.Shown);
    EXPECT_EQ(F.Kind, FilePatched) << F.Shown;
  }
  EXPECT_EQ(Shown, GameFileNames("GP2"));
  // The events are the result's files, as they happened.
  ASSERT_EQ(Run.Report.Files.size(), Run.Result.Files.size());
  // Each file it names changed on disk; the rest of the installation is the backup folder.
  const auto After = TreeContents(S.Work / "GP2");
  for (const std::string &Name : Shown) {
    const std::string Relative = Name.substr(4);
    std::string Key = Relative;
    for (char &c : Key)
      if (c == '\\') c = '/';
    ASSERT_TRUE(After.count(Key)) << Key;
    EXPECT_NE(After.at(Key), Before.at(Key)) << Key;
  }
  EXPECT_EQ(Run.Report.Text.substr(Run.Report.Text.size() - SuccessVerdict.size()), SuccessVerdict);
}

// Two installs at once from two threads of this process give what two programs give, the
// files and the messages alike.
TEST(Install, TwoRunsAtOnceInOneProcessAsTwoPrograms) {
  Scene S({"A", "B"});
  for (const char *Of : {"A", "B"}) {
    fs::copy(FsPath(S.Work / Of), FsPath(S.Work / (std::string("TWIN") + Of)),
             fs::copy_options::recursive);
    fs::copy_file(FsPath(S.Work / (std::string(Of) + ".GP2")),
                  FsPath(S.Work / (std::string("TWIN") + Of + ".GP2")));
  }
  InProcess A, B;
  std::thread First(InstallInProcess, "A", &A);
  std::thread Second(InstallInProcess, "B", &B);
  First.join();
  Second.join();
  for (const char *Twin : {"TWINA", "TWINB"}) {
    const std::string Name = Twin;
    const std::string Of = Name.substr(4);
    const RunResult R = RunProgram(VELMORA_BIN, {Name + ".GP2", Name}, S.Work.Path);
    ASSERT_EQ(R.Status, 0) << R.Stderr;
    const InProcess &Run = Of == "A" ? A : B;
    EXPECT_EQ(Run.Result.Status(), 0) << Run.Report.Text;
    // The program's first banner comes from its command line, before the run.
    ASSERT_EQ(R.Stderr.rfind(BannerText, 0), 0u);
    std::string Expected = R.Stderr.substr(BannerText.size());
    for (size_t At; (At = Expected.find(Name)) != std::string::npos;)
      Expected.replace(At, Name.size(), Of);
    EXPECT_EQ(Run.Report.Text, Expected);
    auto Twins = TreeContents(S.Work / Name), Ran = TreeContents(S.Work / Of);
    // The backups hold the times of their runs.
    for (auto *Tree : {&Twins, &Ran})
      std::erase_if(*Tree,
                    [](const auto &Entry) { return Entry.first.rfind("VELMORA.BAK", 0) == 0; });
    EXPECT_TRUE(Twins == Ran) << Name;
  }
}

TEST(CarSetRead, AFileOverTheLimitIsRefusedBeforeItIsRead) {
  ScratchDir Dir;
  // Sparse where the host makes it so: a read of it whole would take all the memory there is.
  const int64_t Size = OnWindows ? CarSetMaxBytes + 1 : int64_t{1} << 40;
  {
    WriteWholeFile(Dir / "BIG.GP2", BuildCarSet(MakeCarSetRecipe(3, 160)));
    fs::resize_file(FsPath(Dir / "BIG.GP2"), static_cast<uintmax_t>(Size));
  }
  CarSet Set;
  EXPECT_EQ(ReadCarSet(Dir / "BIG.GP2", &Set), CarSetTooLarge);
  EXPECT_TRUE(Set.Bytes.empty());
  fs::resize_file(FsPath(Dir / "BIG.GP2"), static_cast<uintmax_t>(CarSetMaxBytes));
  EXPECT_EQ(ReadCarSet(Dir / "BIG.GP2", &Set), CarSetReadOk);
  fs::resize_file(FsPath(Dir / "BIG.GP2"), static_cast<uintmax_t>(Size));

  const RunResult R = RunProgram(VELMORA_BIN, {"BIG.GP2", "GP2"}, Dir.Path);
  EXPECT_EQ(R.Status, 1);
  EXPECT_EQ(R.Stderr, BannerText +
                          "BIG.GP2 - Not a supported Quillon Car Set!\nVELMORA v1.60 supports car "
                          "sets created with Quillon v1.2x, v1.5x or v1.60.\nError Reading Car Set "
                          "File!\n\n" +
                          UsageText);
}
} // namespace
