// look_test.cpp - the car set commands as functions: the result record each gives back (the
// files written, the refusal by kind, the status) and its messages, all through the reporter
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

#include "commands/extract.h"
#include "commands/info.h"
#include "commands/look.h"
#include "commands/pack.h"
#include "commands/palette.h"
#include "commands/sheet.h"
#include "support/look.h"
#include "support/run.h"

namespace {
namespace fs = std::filesystem;

struct Recorder : Reporter {
  std::string Said, Printed;
  std::vector<FileOutcome> Files;
  void Say(const std::string &Text) override { Said += Text; }
  void Print(const std::string &Text) override { Printed += Text; }
  void Banner() override { Said += "(banner)"; }
  void Usage() override { Said += "(usage)"; }
  void File(const FileOutcome &Done) override { Files.push_back(Done); }
};

// A car set, its extracted folder, a folder that is not empty and a file already there.
struct LookScene {
  ScratchDir Dir;
  LookScene() {
    WriteWholeFile(Dir / "SET.GP2", BuildCarSet(NamedRecipe(40, 160)));
    WriteWholeFile(Dir / "JUNK.GP2", {'n', 'o'});
    WriteWholeFile(Dir / "OLD.png", {'o', 'l', 'd'});
    fs::create_directory(Dir / "full");
    fs::create_directory(Dir / "DIR.pal");
    WriteWholeFile(Dir / "full/a", {1});
    Recorder R;
    ExtractRequest E;
    E.CarSet = Dir / "SET.GP2";
    E.Folder = Dir / "x";
    EXPECT_EQ(Extract(E, R).Done.Status, 0) << R.Said;
  }
};

struct Outcome {
  CommandResult Done;
  std::string Said, Printed;
  std::vector<FileOutcome> Reported;
};

template <typename Run> Outcome Record(Run Command) {
  Recorder R;
  Outcome O;
  O.Done = Command(R);
  O.Said = R.Said;
  O.Printed = R.Printed;
  O.Reported = R.Files;
  return O;
}

TEST(LookResults, EachCommandSaysWhatItWroteOrWhyNot) {
  LookScene S;
  const std::string Dir = S.Dir.Path;
  const auto Info_ = [&](const std::string &Name, int Json) {
    return [=](Reporter &R) { return Info({Dir + "/" + Name, Json}, R).Done; };
  };
  const auto Palette_ = [&](const std::string &Name, int Force) {
    return [=](Reporter &R) { return Palette({Dir + "/" + Name, Force}, R).Done; };
  };
  const auto Sheet_ = [&](const std::string &From, const std::string &Name) {
    return [=](Reporter &R) {
      SheetRequest Request;
      Request.CarSet = Dir + "/" + From;
      Request.Out = Dir + "/" + Name;
      Request.Usage = "velmora --sheet ...";
      return Sheet(Request, R).Done;
    };
  };
  const auto Extract_ = [&](const std::string &Set, const std::string &Folder) {
    return [=](Reporter &R) {
      ExtractRequest Request;
      Request.CarSet = Dir + "/" + Set;
      Request.Folder = Dir + "/" + Folder;
      return Extract(Request, R).Done;
    };
  };
  const auto Pack_ = [&](const std::string &Folder, const std::string &Out) {
    return [=](Reporter &R) { return Pack({Dir + "/" + Folder, Dir + "/" + Out}, R).Done; };
  };
  struct Case {
    const char *Name;
    std::function<CommandResult(Reporter &)> Run;
    HostErrorKind Refusal;
    size_t Files;     // written, each reported as it was done
    const char *Says; // a part of the messages
  };
  const Case Cases[] = {
      {"info as tables", Info_("SET.GP2", 0), HostErrorKind::None, 0, ""},
      {"info of nothing", Info_("NONE.GP2", 1), HostErrorKind::NotFound, 0, "File Not Found!"},
      {"info of no car set", Info_("JUNK.GP2", 1), HostErrorKind::Damaged, 0, "Not a supported"},
      {"palette", Palette_("NEW.gpl", 0), HostErrorKind::None, 1, "written as a GIMP palette"},
      {"palette over a file", Palette_("OLD.png", 0), HostErrorKind::Exists, 0, "Exists"},
      {"palette of no format", Palette_("NEW.txt", 1), HostErrorKind::Refused, 0, "none of"},
      {"palette over a folder", Palette_("DIR.pal", 1), HostErrorKind::NotRegular, 0, "directory"},
      {"sheet", Sheet_("SET.GP2", "NEW.PNG"), HostErrorKind::None, 1, ""},
      {"sheet of a folder", Sheet_("x", "FOLDER.png"), HostErrorKind::None, 1, ""},
      {"sheet not named .png", Sheet_("SET.GP2", "NEW.bmp"), HostErrorKind::Refused, 0,
       "does not end in .png"},
      {"sheet of no car set", Sheet_("JUNK.GP2", "NEW2.png"), HostErrorKind::Damaged, 0,
       "Not a supported"},
      {"extract", Extract_("SET.GP2", "y"), HostErrorKind::None, 21, "21 files written."},
      {"extract into a folder that is not empty", Extract_("SET.GP2", "full"),
       HostErrorKind::Exists, 0, "not empty"},
      {"extract of nothing", Extract_("NONE.GP2", "z"), HostErrorKind::NotFound, 0,
       "File Not Found!"},
      {"pack", Pack_("x", "NEW.GP2"), HostErrorKind::None, 1, "Car set written"},
      {"pack over a file", Pack_("x", "OLD.png"), HostErrorKind::Exists, 0, "Exists"},
      {"pack of a file", Pack_("SET.GP2", "NEW3.GP2"), HostErrorKind::NotFound, 0, "Not a folder"},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<std::string> Before = ListDir(Dir);
    const Outcome O = Record(c.Run);
    EXPECT_EQ(O.Done.Refusal.Kind, c.Refusal) << O.Done.Refusal.Why;
    EXPECT_EQ(O.Done.Status, c.Refusal == HostErrorKind::None ? 0 : 1);
    ASSERT_EQ(O.Done.Files.size(), c.Files);
    EXPECT_EQ(O.Reported.size(), c.Files);
    EXPECT_NE(O.Said.find(c.Says), std::string::npos) << O.Said;
    if (c.Refusal != HostErrorKind::None) {
      // The refusal is what was said, and nothing was left behind.
      EXPECT_NE(O.Said.find(O.Done.Refusal.Why.substr(0, O.Done.Refusal.Why.find('\n'))),
                std::string::npos);
      EXPECT_EQ(ListDir(Dir), Before);
    }
    for (const FileOutcome &F : O.Done.Files) {
      EXPECT_EQ(F.Kind, FileWritten);
      EXPECT_TRUE(fs::is_regular_file(F.Shown)) << F.Shown;
    }
  }
  // Info prints the document, and only Info prints.
  const Outcome Json = Record(Info_("SET.GP2", 1));
  EXPECT_EQ(Json.Said, "");
  EXPECT_EQ(nlohmann::json::parse(Json.Printed)["teams"][0]["team_name"]["text"], "Harrowby");
}

// A cancel before the first file leaves the folder as it was found, made or not.
TEST(LookResults, ACancelledExtractLeavesNothing) {
  LookScene S;
  fs::create_directory(S.Dir / "empty");
  for (const char *Folder : {"new", "empty"}) {
    SCOPED_TRACE(Folder);
    int Asked = 0;
    ExtractRequest Request;
    Request.CarSet = S.Dir / "SET.GP2";
    Request.Folder = S.Dir / Folder;
    Request.Cancelled = [&Asked] { return ++Asked > 5; };
    const std::vector<std::string> Before = ListDir(S.Dir.Path);
    Recorder R;
    const ExtractResult Done = Extract(Request, R);
    EXPECT_EQ(Done.Done.Status, 1);
    EXPECT_TRUE(Done.Done.Files.empty());
    EXPECT_EQ(R.Said, ""); // the front end says it its own way
    EXPECT_EQ(ListDir(S.Dir.Path), Before);
  }
  EXPECT_TRUE(fs::is_empty(S.Dir / "empty"));
}

// The car set writer gives the bytes in memory: an unedited folder gives its SOURCE.GP2 back,
// and a car set with its own values and no picture dropped gives itself back.
TEST(LookResults, PackCarSetWritesNothingAndGivesTheCarSetBack) {
  LookScene S;
  const std::vector<uint8_t> Set = ReadWholeFile(S.Dir / "SET.GP2");
  const std::vector<std::string> Before = ListDir(S.Dir.Path);
  Recorder R;
  PackInput FromFolder;
  FromFolder.Folder = S.Dir / "x";
  const PackResult Folder = PackCarSet(FromFolder, R);
  EXPECT_EQ(Folder.Done.Status, 0) << R.Said;
  EXPECT_TRUE(Folder.Bytes == Set);
  EXPECT_TRUE(Folder.OverSource);

  LookCarSet Read;
  ASSERT_FALSE(ReadLookCarSet(S.Dir / "SET.GP2", RefuseDamage, 1, &Read, R));
  PackInput FromSet;
  FromSet.Source = &Read;
  FromSet.Values = Read;
  const PackResult Same = PackCarSet(FromSet, R);
  EXPECT_TRUE(Same.Bytes == Set);
  // A dropped picture that is no picture of this car set, and one that is not a picture.
  FromSet.Dropped[19] = {'B', 'M'};
  FromSet.Dropped[3] = {'B', 'M', 0, 0};
  const PackResult Refused = PackCarSet(FromSet, R);
  EXPECT_EQ(Refused.Done.Status, 1);
  EXPECT_TRUE(Refused.Bytes.empty());
  EXPECT_NE(Refused.Done.Refusal.Why.find("MCLAREN.BMP - "), std::string::npos);
  EXPECT_NE(Refused.Done.Refusal.Why.find("No picture of the car set"), std::string::npos);
  EXPECT_EQ(ListDir(S.Dir.Path), Before);
  EXPECT_TRUE(R.Said.ends_with("\n" + Read.Path + " - 2 faults; nothing was written.\n")) << R.Said;
}
} // namespace
