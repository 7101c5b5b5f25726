// gp2jam_posix_test.cpp - gp2jam on a POSIX host: symbolic links, directory rights, inputs that
// are no files or far too large
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "converter/jam_crypt.h"
#include "converter/jam_file.h"
#include "host/bytes.h"
#include "host/file.h"
#include "support/car_files.h"
#include "support/picture_fixture.h"

namespace {
// A link or a FIFO where gp2jam writes is refused, whichever way it writes, and left
// as it was; so is what a link names.
TEST(Gp2JamCli, WritesNoLinkFifoOrSocket) {
  namespace fs = std::filesystem;
  enum Kind { LinkToFile, LinkToNothing, Fifo };
  struct Case {
    const char *Name;
    bool Jam; // the JAM is written, else a BMP out of it
    Kind What;
    const char *Reason;
  };
  const Case Cases[] = {
      {"JAM a link", true, LinkToFile, "a symbolic link"},
      {"BMP a link to a file", false, LinkToFile, "a symbolic link"},
      {"BMP a link to nothing", false, LinkToNothing, "a symbolic link"},
      {"BMP a FIFO", false, Fifo, "a FIFO"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    CarFiles Files;
    const std::string Out = Files.Dir / "OUT";
    if (C.What == Fifo) {
      ASSERT_EQ(mkfifo(Out.c_str(), 0666), 0);
    } else {
      const std::string Target = C.What == LinkToNothing ? "NOWHERE"
                                 : C.Jam                 ? "GAMEJAMS/WILLIAMS.JAM"
                                                         : "WILLIAMS.BMP";
      ASSERT_EQ(symlink(Target.c_str(), Out.c_str()), 0);
    }
    const RunResult R =
        Files.Run(C.Jam ? std::vector<std::string>{"-BWILLIAMS.BMP", "-JOUT", "-Y"}
                        : std::vector<std::string>{"-JGAMEJAMS/WILLIAMS.JAM", "-BOUT", "-Y"});
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(R.Stderr, "gp2jam: OUT: cannot write: it is " + std::string(C.Reason) +
                            "; gp2jam writes only a regular file\n");
    struct stat St;
    ASSERT_EQ(lstat(Out.c_str(), &St), 0);
    EXPECT_TRUE(C.What == Fifo ? S_ISFIFO(St.st_mode) : S_ISLNK(St.st_mode));
    EXPECT_EQ(ReadWholeFile(Files.JamPath), Files.Jam);
    EXPECT_EQ(ReadWholeFile(Files.BmpPath), Files.Bmp);
    EXPECT_FALSE(fs::exists(Files.Dir / "NOWHERE"));
  }
}

// What the host tells of a path without following it; and what gp2jam makes of each kind, a
// device among them, which no test here makes or goes near.
TEST(HostOutputKind, TellsEachKindWithoutFollowingALink) {
  ScratchDir Dir;
  WriteWholeFile(Dir / "FILE", {1});
  std::filesystem::create_directory(Dir / "DIR");
  ASSERT_EQ(mkfifo((Dir / "FIFO").c_str(), 0666), 0);
  ASSERT_EQ(symlink("FILE", (Dir / "LINK").c_str()), 0);
  ASSERT_EQ(symlink("DIR", (Dir / "DIRLINK").c_str()), 0);
  const std::pair<const char *, HostPathKind> Cases[] = {
      {"FILE", HostPathKind::Regular}, {"DIR", HostPathKind::Directory},
      {"FIFO", HostPathKind::Fifo},    {"LINK", HostPathKind::Link},
      {"DIRLINK", HostPathKind::Link}, {"NONE", HostPathKind::Missing},
  };
  for (const auto &[Name, Kind] : Cases) {
    SCOPED_TRACE(Name);
    EXPECT_EQ(HostOutputKind(Dir / Name), Kind);
  }
  const std::pair<HostPathKind, const char *> Refusals[] = {
      {HostPathKind::Device, "a device"},
      {HostPathKind::Fifo, "a FIFO"},
      {HostPathKind::Link, "a symbolic link"},
      {HostPathKind::Directory, "a directory"},
      {HostPathKind::Other, "something other than a file"},
  };
  for (const auto &[Kind, Name] : Refusals) {
    SCOPED_TRACE(Name);
    EXPECT_EQ(OutputRefusal(Kind, 1),
              "cannot write: it is " + std::string(Name) + "; gp2jam writes only a regular file");
  }
  EXPECT_EQ(OutputRefusal(HostPathKind::Regular, 0), "");
  EXPECT_EQ(OutputRefusal(HostPathKind::Missing, 1), "");
  EXPECT_NE(OutputRefusal(HostPathKind::Missing, 0), "");
}

TEST(Gp2JamCli, AJamInADirectoryThatCannotBeWrittenIsLeftAlone) {
  CarFiles Files;
  // Root writes into any directory: run as a user who owns everything but may not add a file.
  int User = -1;
  if (RunningAsRoot()) {
    User = UnprivilegedUser();
    for (const std::string &Path :
         {Files.Dir.Path, Files.Dir / "GAMEJAMS", Files.JamPath, Files.BmpPath})
      chown(Path.c_str(), static_cast<uid_t>(User), static_cast<gid_t>(User));
  }
  chmod((Files.Dir / "GAMEJAMS").c_str(), 0555);
  const RunResult R =
      RunProgram(GP2JAM_BIN, {"-BWILLIAMS.BMP", "-JGAMEJAMS/WILLIAMS.JAM"}, Files.Dir.Path, User);
  if (User >= 0 && (R.Status == 125 || R.Status == 127)) {
    GTEST_SKIP() << "cannot run as an unprivileged user here";
  }
  EXPECT_EQ(R.Status, 1);
  EXPECT_NE(R.Stderr.find("WILLIAMS.JAM: cannot write"), std::string::npos) << R.Stderr;
  EXPECT_EQ(ReadWholeFile(Files.JamPath), Files.Jam);
  EXPECT_EQ(ListDir(Files.Dir / "GAMEJAMS"), std::vector<std::string>{"WILLIAMS.JAM"});
}
// Each refused at once, with one message naming the file, before anything is read whole.
TEST(Gp2JamCli, InputsThatAreNoFilesOrFarTooLarge) {
  namespace fs = std::filesystem;
  enum Kind { Directory, Fifo, Sparse };
  struct Case {
    const char *Name;
    bool Jam; // the JAM is the odd one, else the BMP
    Kind What;
    std::string Reason;
  };
  const std::string NotAFile = "cannot read: not a regular file";
  const Case Cases[] = {
      {"JAM a directory", true, Directory, NotAFile},
      {"BMP a directory", false, Directory, NotAFile},
      {"JAM a FIFO", true, Fifo, NotAFile},
      {"BMP a FIFO", false, Fifo, NotAFile},
      {"JAM of 1 TB", true, Sparse,
       "damaged or not a JAM file (1099511627776 bytes where its header and records give "},
      {"BMP of 1 TB", false, Sparse,
       "too large: 1099511627776 bytes, more than a picture of 256 x 164 can take (1090560)"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    CarFiles Files;
    const std::string Path = C.Jam ? Files.JamPath : Files.BmpPath;
    if (C.What == Sparse) {
      fs::resize_file(Path, uint64_t{1} << 40);
    } else {
      fs::remove(Path);
      if (C.What == Directory) {
        fs::create_directory(Path);
      } else {
        ASSERT_EQ(mkfifo(Path.c_str(), 0666), 0);
      }
    }
    // The fixture's own length, which its header gives.
    const std::string Reason =
        C.Jam && C.What == Sparse ? C.Reason + std::to_string(Files.Jam.size()) + ")" : C.Reason;
    const RunResult R = Files.Run({"-BWILLIAMS.BMP", "-JGAMEJAMS/WILLIAMS.JAM", "-Y"});
    EXPECT_EQ(R.Status, 1);
    const std::string Named = C.Jam ? "GAMEJAMS/WILLIAMS.JAM" : "WILLIAMS.BMP";
    EXPECT_EQ(R.Stderr, "gp2jam: " + Named + ": " + Reason + "\n");
    if (!C.Jam) {
      EXPECT_EQ(ReadWholeFile(Files.JamPath), Files.Jam);
    }
  }
}
// gp2jam with the resource (its address space, the size of a file it writes) held to Limit
// bytes, SIGXFSZ at its default; the status, or -1 when it did not exit.
int RunWithin(int Resource, rlim_t Limit, const std::vector<std::string> &Args,
              const std::string &Dir, std::string &Stderr) {
  const std::string ErrPath = Dir + "/stderr.txt";
  const pid_t Child = fork();
  if (Child == 0) {
    if (chdir(Dir.c_str()) != 0 || !std::freopen(ErrPath.c_str(), "w", stderr) ||
        !std::freopen("/dev/null", "w", stdout))
      _exit(126);
    const rlimit Space = {Limit, Limit};
    std::signal(SIGXFSZ, SIG_DFL);
    setrlimit(Resource, &Space);
    std::vector<char *> Argv = {const_cast<char *>(GP2JAM_BIN)};
    for (const std::string &Arg : Args)
      Argv.push_back(const_cast<char *>(Arg.c_str()));
    Argv.push_back(nullptr);
    execv(GP2JAM_BIN, Argv.data());
    _exit(127);
  }
  int WaitStatus = 0;
  waitpid(Child, &WaitStatus, 0);
  const std::vector<uint8_t> Text = ReadWholeFile(ErrPath);
  Stderr.assign(Text.begin(), Text.end());
  std::filesystem::remove(ErrPath);
  return WIFEXITED(WaitStatus) ? WEXITSTATUS(WaitStatus) : -1;
}

TEST(Gp2JamCli, NoMemoryForAJamEndsWithAMessageNotAnAbort) {
  constexpr rlim_t Limit = 12u << 20;
  CarFiles Files;
  std::string Stderr;
  if (RunWithin(RLIMIT_AS, Limit, {"--version"}, Files.Dir.Path, Stderr) != 0)
    GTEST_SKIP() << "gp2jam does not start within 12 MiB here (a sanitizer build reserves more)";
  // A JAM as large as its header allows, 65535 rows of canvas, more than the limit leaves.
  std::vector<uint8_t> Head(JamHeaderSize + JamRecordSize, 0);
  PutU16(Head.data(), 1);
  PutU16(Head.data() + 2, 65535);
  PutU16(Head.data() + JamHeaderSize + 4, 1); // one texture of 1 x 1
  PutU16(Head.data() + JamHeaderSize + 6, 1);
  CryptJam(Head.data(), Head.size());
  WriteWholeFile(Files.JamPath, Head);
  std::filesystem::resize_file(Files.JamPath, Head.size() + 256u * 65535u);
  const int Status = RunWithin(RLIMIT_AS, Limit, {"-BWILLIAMS.BMP", "-JGAMEJAMS/WILLIAMS.JAM"},
                               Files.Dir.Path, Stderr);
  EXPECT_EQ(Status, 1);
  EXPECT_EQ(Stderr, "gp2jam: GAMEJAMS/WILLIAMS.JAM: not enough memory\n");
}
// Pictures made to cost memory, each refused with a message by a gp2jam held to 12 MiB of
// address space, the JAM left as it was.
TEST(Gp2JamCli, HostilePicturesAreRefusedWithinTwelveMebibytes) {
  constexpr rlim_t Limit = 12u << 20;
  CarFiles Files;
  std::string Stderr;
  if (RunWithin(RLIMIT_AS, Limit, {"--version"}, Files.Dir.Path, Stderr) != 0)
    GTEST_SKIP() << "gp2jam does not start within 12 MiB here (a sanitizer build reserves more)";
  const std::vector<uint8_t> Rgb = BuildPngOfStream(256, 164, 8, 2, 0, {});
  struct Case {
    const char *Name;
    std::function<void(const std::string &)> Make;
    std::string Reason;
  };
  const Case Cases[] = {
      {"a sparse BMP of 1 TB",
       [&](const std::string &Path) { std::filesystem::resize_file(Path, uint64_t{1} << 40); },
       "too large: 1099511627776 bytes, more than a picture of 256 x 164 can take (1090560)"},
      {"a sparse PNG of 3 GB",
       [&](const std::string &Path) {
         WriteWholeFile(Path, Rgb);
         std::filesystem::resize_file(Path, uint64_t{3} << 30);
       },
       "too large: 3221225472 bytes, more than a picture of 256 x 164 can take (1174900)"},
      {"a PNG of 1 MB inflating to 1 GB",
       [&](const std::string &Path) {
         WriteWholeFile(Path, BuildPngOfStream(256, 164, 8, 2, 0, ZeroBombStream(1u << 30)));
       },
       "damaged PNG file (its image data is not a deflate stream of at most the 126116 bytes "
       "its pixels need)"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    C.Make(Files.BmpPath);
    const int Status = RunWithin(RLIMIT_AS, Limit, {"-BWILLIAMS.BMP", "-JGAMEJAMS/WILLIAMS.JAM"},
                                 Files.Dir.Path, Stderr);
    EXPECT_EQ(Status, 1);
    EXPECT_EQ(Stderr, "gp2jam: WILLIAMS.BMP: " + C.Reason + "\n");
    EXPECT_EQ(ReadWholeFile(Files.JamPath), Files.Jam);
  }
}
// A file size limit below the JAM's: the new file beside it cannot be written whole, so the
// JAM stays as it was and nothing is left beside it.
TEST(Gp2JamCli, AFileSizeLimitLeavesTheJamAndNothingBesideIt) {
  CarFiles Files;
  std::string Stderr;
  const int Status = RunWithin(RLIMIT_FSIZE, 20000, {"-BWILLIAMS.BMP", "-JGAMEJAMS/WILLIAMS.JAM"},
                               Files.Dir.Path, Stderr);
  EXPECT_EQ(Status, 1);
  EXPECT_EQ(Stderr, "gp2jam: GAMEJAMS/WILLIAMS.JAM: cannot write: File too large\n");
  EXPECT_EQ(ReadWholeFile(Files.JamPath), Files.Jam);
  EXPECT_EQ(ListDir(Files.Dir / "GAMEJAMS"), std::vector<std::string>{"WILLIAMS.JAM"});
}
} // namespace
