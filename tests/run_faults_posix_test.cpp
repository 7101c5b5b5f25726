// run_faults_posix_test.cpp - each file velmora needs, unreadable to the user who runs it, or
// not a file at all
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/fault_scene.h"

namespace {
TEST(FaultMatrix, UnreadableToTheUser) {
  // Root reads any file: the run switches to an unprivileged user.
  const int User = UnprivilegedUser();
  if (User < 0) GTEST_SKIP() << "needs root to switch to an unprivileged user";
  const RunResult Probe = RunProgram(VELMORA_BIN, {"-?"}, "/", User);
  if (Probe.Status == 125 || Probe.Status == 127)
    GTEST_SKIP() << "cannot run a program as an unprivileged user here";

  // Everything in the scene belongs to User but the file, which it may not read.
  const auto Unreadable = [User](const std::string &Path) -> Breakage {
    return [=](const ScratchDir &D) { MakeUnreadableToUser(D.Path, Path, User); };
  };
  const FaultOutcome SetNotFound = {.Messages = {CarSetNotFound}};
  const FaultOutcome ExeRefused = {.Messages = {ExeNotOpened + UsageText}};
  const FaultOutcome SaveLeftAlone = {
      .Status = 0, .Messages = {SaveNotOpened}, .Changed = DataAndJamsButSave};
  // Its backup cannot read it either: the run writes nothing at all.
  const FaultOutcome JamRefused = {
      .Messages =
          {"Couldn't Back Up GP2/GAMEJAMS/WILLIAMS.JAM!\ncannot open: Permission denied\n\n"},
      .Changed = NothingChanged};
  const FaultCase Cases[] = {
      {.Name = "car set", .Break = Unreadable(FaultSet), .Then = SetNotFound},
      {.Name = "GP2.EXE", .Break = Unreadable(FaultExe), .Then = ExeRefused},
      {.Name = "F1GSTATE.SAV", .Break = Unreadable(FaultSave), .Then = SaveLeftAlone},
      {.Name = "a JAM file", .Break = Unreadable(FaultWilliams), .Then = JamRefused},
      {.Name = "the converter", .Break = Unreadable(FaultConverter), .Then = ConverterPassedOver},
  };
  for (const FaultCase &c : Cases)
    RunFaultCase(c, User);
}
// A FIFO opened for reading waits for a writer, a device may never end: each is refused at once
// and left alone.
TEST(FaultMatrix, NotARegularFile) {
  const auto Fifo = [](const std::string &Path) -> Breakage {
    return [=](const ScratchDir &D) {
      std::filesystem::remove(D / Path);
      ASSERT_EQ(mkfifo((D / Path).c_str(), 0666), 0);
    };
  };
  const auto Device = [](const std::string &Path) -> Breakage {
    return [=](const ScratchDir &D) {
      std::filesystem::remove(D / Path);
      std::filesystem::create_symlink("/dev/zero", D / Path);
    };
  };
  const FaultOutcome SetNotFound = {.Messages = {CarSetNotFound}};
  const FaultOutcome ExeRefused = {.Messages = {ExeNotOpened + UsageText}};
  const FaultOutcome SaveLeftAlone = {
      .Status = 0, .Messages = {SaveNotOpened}, .Changed = DataAndJamsButSave};
  const FaultOutcome JamRefused = {.Messages = {"Couldn't Open WILLIAMS.JAM!\n\n", TyrrellPatched},
                                   .Changed = AllButWilliams};
  const FaultCase Cases[] = {
      {.Name = "car set, a FIFO", .Break = Fifo(FaultSet), .Then = SetNotFound},
      {.Name = "GP2.EXE, a FIFO", .Break = Fifo(FaultExe), .Then = ExeRefused},
      {.Name = "GP2.EXE, a device", .Break = Device(FaultExe), .Then = ExeRefused},
      {.Name = "F1GSTATE.SAV, a FIFO", .Break = Fifo(FaultSave), .Then = SaveLeftAlone},
      {.Name = "F1GSTATE.SAV, a device", .Break = Device(FaultSave), .Then = SaveLeftAlone},
      {.Name = "a JAM file, a FIFO", .Break = Fifo(FaultWilliams), .Then = JamRefused},
  };
  for (const FaultCase &c : Cases)
    RunFaultCase(c);
}
} // namespace
