// outputs_posix_test.cpp - what the commands write over, and the names they show
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "support/backup_scene.h"
#include "support/carset_fixture.h"
#include "support/run.h"

namespace {
namespace fs = std::filesystem;

// A car set and its extracted folder x, and where the outputs may stand.
struct Outputs {
  ScratchDir Dir;
  std::string Device; // a character device to write over: never one the system uses
  Outputs() {
    WriteWholeFile(Dir / "SET.GP2", BuildCarSet(MakeCarSetRecipe(31, 160)));
    const RunResult R = RunProgram(VELMORA_BIN, {"--extract", "SET.GP2", "x"}, Dir.Path);
    EXPECT_EQ(R.Status, 0) << R.Stderr;
    // Root may make a device of its own; anyone else cannot replace /dev/null, so a run that
    // tried would fail, not harm it.
    Device = geteuid() == 0 ? Dir / "null.png" : "/dev/null";
    if (geteuid() == 0) {
      EXPECT_EQ(mknod(Device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    }
  }
};

// Finding: outputs replaced devices, pipes and links with regular files.
TEST(Outputs, OnlyARegularFileIsEverReplaced) {
  Outputs O;
  fs::create_directories(O.Dir / "empty");
  fs::create_directories(O.Dir / "empty.png");
  ASSERT_EQ(mkfifo((O.Dir / "fifo").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((O.Dir / "fifo.png").c_str(), 0644), 0);
  WriteWholeFile(O.Dir / "target", {1, 2, 3});
  fs::create_symlink("target", O.Dir / "link");
  fs::create_symlink("target", O.Dir / "link.png");
  fs::create_directory_symlink("empty", O.Dir / "dirlink");
  // A sheet is refused by its name before anything else unless it ends in .png.
  const std::string SheetDevice =
      O.Device.ends_with(".png")
          ? O.Device + " - It is a device, and only a regular file is ever replaced; nothing "
                       "was written.\n"
          : "velmora --sheet: " + O.Device +
                " does not end in .png: the sheet is a PNG.\nUsage: velmora --sheet <Car Set or "
                "folder> <picture.png> [--fix-greens] [--scale N] [--force]\n";
  struct Case {
    const char *Name;
    std::vector<std::string> Args;
    std::string Stderr;
  };
  const std::string Never = ", and only a regular file is ever replaced; nothing was written.\n";
  const Case Cases[] = {
      {"pack over a device",
       {"--pack", "x", O.Device, "--force"},
       O.Device + " - It is a device" + Never},
      {"pack over a pipe", {"--pack", "x", "fifo", "--force"}, "fifo - It is a FIFO" + Never},
      {"pack through a link",
       {"--pack", "x", "link", "--force"},
       "link - It is a symbolic link" + Never},
      {"sheet over a device", {"--sheet", "SET.GP2", O.Device, "--force"}, SheetDevice},
      {"sheet over a pipe", {"--sheet", "SET.GP2", "fifo.png"}, "fifo.png - It is a FIFO" + Never},
      {"sheet through a link",
       {"--sheet", "SET.GP2", "link.png", "--force"},
       "link.png - It is a symbolic link" + Never},
      {"sheet over a folder",
       {"--sheet", "SET.GP2", "empty.png", "--force"},
       "empty.png - It is a directory" + Never},
      {"sheet of a folder through a link",
       {"--sheet", "x", "link.png", "--force"},
       "link.png - It is a symbolic link" + Never},
      {"extract into a link to a folder",
       {"--extract", "SET.GP2", "dirlink"},
       "dirlink - It is a symbolic link, not a folder; nothing was written.\n"},
      {"extract into a pipe",
       {"--extract", "SET.GP2", "fifo"},
       "fifo - It is a FIFO, not a folder; nothing was written.\n"},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    const RunResult R = RunProgram(VELMORA_BIN, c.Args, O.Dir.Path);
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(R.Stderr, c.Stderr);
    EXPECT_EQ(fs::symlink_status(O.Device).type(), fs::file_type::character);
    EXPECT_EQ(fs::symlink_status(O.Dir / "fifo").type(), fs::file_type::fifo);
    EXPECT_EQ(fs::symlink_status(O.Dir / "link").type(), fs::file_type::symlink);
    EXPECT_EQ(fs::symlink_status(O.Dir / "link.png").type(), fs::file_type::symlink);
    EXPECT_EQ(fs::symlink_status(O.Dir / "fifo.png").type(), fs::file_type::fifo);
    EXPECT_EQ(ReadWholeFile(O.Dir / "target"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(fs::is_empty(O.Dir / "empty"));
    EXPECT_TRUE(fs::is_empty(O.Dir / "empty.png"));
  }
}

// Finding: --sheet SET SET overwrote its input, and --sheet replaced any file without --force.
TEST(Outputs, SheetNeverWritesOverItsInputAndReplacesOnlyWithForce) {
  Outputs O;
  // A car set may have any name, even one a sheet takes.
  fs::copy_file(O.Dir / "SET.GP2", O.Dir / "SET.png");
  const std::vector<uint8_t> Set = ReadWholeFile(O.Dir / "SET.GP2");
  WriteWholeFile(O.Dir / "old.png", {9});
  struct Case {
    const char *Name;
    std::vector<std::string> Args;
    int Status;
    std::string Stderr;
  };
  const Case Cases[] = {
      {"its own input",
       {"--sheet", "SET.png", "SET.png", "--force"},
       1,
       "SET.png - It is one of the inputs; nothing was written.\n"},
      {"its input by another name",
       {"--sheet", "SET.png", "x/../SET.png", "--force"},
       1,
       "x/../SET.png - It is one of the inputs; nothing was written.\n"},
      {"an existing file",
       {"--sheet", "SET.GP2", "old.png"},
       1,
       "old.png - Exists (--force replaces it); nothing was written.\n"},
      {"an existing file, forced", {"--sheet", "SET.GP2", "old.png", "--force"}, 0, ""},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    const RunResult R = RunProgram(VELMORA_BIN, c.Args, O.Dir.Path);
    EXPECT_EQ(R.Status, c.Status);
    EXPECT_EQ(R.Stderr, c.Stderr);
    EXPECT_EQ(ReadWholeFile(O.Dir / "SET.GP2"), Set);
    EXPECT_EQ(ReadWholeFile(O.Dir / "SET.png"), Set);
  }
  EXPECT_GT(ReadWholeFile(O.Dir / "old.png").size(), 1000u);
}

// Findings: control characters in a car set's name reached the terminal raw, and a name that
// is not UTF-8 made --info --json abort.
TEST(Outputs, NamesAreShownEscapedAndJsonTakesANameThatIsNotUtf8) {
  Outputs O;
  const std::string Escape = "A\x1B[31mB.GP2", Latin1 = "Caf\xE9.GP2";
  fs::copy_file(O.Dir / "SET.GP2", O.Dir / Escape);
  fs::copy_file(O.Dir / "SET.GP2", O.Dir / Latin1);

  RunResult R = RunProgram(VELMORA_BIN, {"--info", Escape}, O.Dir.Path);
  EXPECT_EQ(R.Status, 0) << R.Stderr;
  EXPECT_EQ(R.Stdout.rfind("A\\x1B[31mB.GP2: a version 160 car set", 0), 0u) << R.Stdout;
  EXPECT_EQ(R.Stdout.find('\x1B'), std::string::npos);
  R = RunProgram(VELMORA_BIN,
                 {"--info", "NO\x1B"
                            "NE.GP2"},
                 O.Dir.Path);
  EXPECT_EQ(R.Stderr, "NO\\x1BNE.GP2 - File Not Found!\n");

  // Every command's output check shows the name as --sheet does.
  const std::string Palette = "P\x1B[31m.gpl";
  WriteWholeFile(O.Dir / Palette, {'o', 'l', 'd'});
  R = RunProgram(VELMORA_BIN, {"--palette", Palette}, O.Dir.Path);
  EXPECT_EQ(R.Stderr, "P\\x1B[31m.gpl - Exists (--force replaces it); nothing was written.\n");
  R = RunProgram(VELMORA_BIN, {"--palette", Palette, "--force"}, O.Dir.Path);
  EXPECT_EQ(R.Stderr, "P\\x1B[31m.gpl - The game palette written as a GIMP palette.\n");

  R = RunProgram(VELMORA_BIN, {"--info", Latin1, "--json"}, O.Dir.Path);
  ASSERT_EQ(R.Status, 0) << R.Stderr;
  const nlohmann::json Info = nlohmann::json::parse(R.Stdout);
  EXPECT_EQ(Info["car_set"], "Caf\\xE9.GP2");
  EXPECT_EQ(Info["car_set_escaped"], true);
  R = RunProgram(VELMORA_BIN, {"--info", "SET.GP2", "--json"}, O.Dir.Path);
  EXPECT_EQ(nlohmann::json::parse(R.Stdout)["car_set_escaped"], false);
}

// Finding: a huge sparse file in the folder was read whole before it was judged.
TEST(Outputs, PackSizesItsInputsBeforeReadingThem) {
  Outputs O;
  struct Case {
    const char *Name;
    uintmax_t Size;
    std::string Stderr;
  };
  const Case Cases[] = {
      {"x/CARSET.TOML", uintmax_t{2} << 20,
       "x/CARSET.TOML - Too large: 2097152 bytes, at most 1048576 for this file; nothing was "
       "written.\n"},
      {"x/LOTUS.BMP", uintmax_t{1} << 40,
       "x/LOTUS.BMP - Too large: 1099511627776 bytes, at most 16777216 for this file; nothing "
       "was written.\n"},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<uint8_t> Kept = ReadWholeFile(O.Dir / c.Name);
    std::error_code Error;
    fs::resize_file(O.Dir / c.Name, c.Size, Error);
    if (Error) GTEST_SKIP() << "this file system holds no sparse file of " << c.Size << " bytes";
    const RunResult R = RunProgram(VELMORA_BIN, {"--pack", "x", "OUT.GP2"}, O.Dir.Path);
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(R.Stderr, c.Stderr);
    EXPECT_FALSE(fs::exists(O.Dir / "OUT.GP2"));
    WriteWholeFile(O.Dir / c.Name, Kept);
  }
}
// Finding: into a full standard output --help, --version, --status, --history and --dry-run
// ended with status 0, and --info with 1 but no word of why.
TEST(Outputs, AFullStandardOutputFailsEveryCommandThatPrints) {
  BackupScene S;
  ASSERT_EQ(S.Velmora({"SET.GP2", "GP2"}).Status, 0);
  const std::vector<std::vector<std::string>> Lines = {
      {"--help"},
      {"--version"},
      {"--status", "GP2"},
      {"--history", "GP2"},
      {"--info", "SET.GP2"},
      {"--info", "SET.GP2", "--json"},
      {"OTHER.GP2", "GP2", "--dry-run"},
  };
  const std::string Line = "velmora: cannot write the output: No space left on device\n";
  for (const std::vector<std::string> &Args : Lines) {
    SCOPED_TRACE(::testing::PrintToString(Args));
    const RunResult Piped = S.Velmora(Args);
    ASSERT_FALSE(Piped.Stdout.empty());
    std::vector<std::string> Full = {"-c", "exec \"$0\" \"$@\" >/dev/full", VELMORA_BIN};
    Full.insert(Full.end(), Args.begin(), Args.end());
    const RunResult R = RunProgram("/bin/sh", Full, S.Work.Path);
    EXPECT_EQ(R.Status, 1);
    // What the run says on standard error is the same, the failed output said last.
    EXPECT_EQ(R.Stderr, Piped.Stderr + Line);
  }
  // The install run prints nothing there, so it does not fail on it.
  std::vector<std::string> Run = {"-c", "exec \"$0\" \"$@\" >/dev/full", VELMORA_BIN, "OTHER.GP2",
                                  "GP2"};
  const RunResult R = RunProgram("/bin/sh", Run, S.Work.Path);
  EXPECT_EQ(R.Status, 0) << R.Stderr;
}
} // namespace
