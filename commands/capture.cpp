// capture.cpp - a GP2 installation read back into a car set
#include "commands/capture.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <exception>
#include <system_error>
#include <thread>

#include "artwork/convert.h"
#include "carset/carset.h"
#include "carset/layout.h"
#include "carset/text.h"
#include "commands/look.h"
#include "converter/bmp_into_jam.h"
#include "converter/gp2jam.h"
#include "converter/jam_file.h"
#include "converter/jam_to_bmp.h"
#include "game/version.h"
#include "host/dir.h"
#include "host/file.h"
#include "host/path.h"
#include "host/resolve.h"
#include "report/services.h"

namespace {
// F1GSTATE.SAV is a few kilobytes; a larger one is not read.
constexpr int64_t SaveFileMost = int64_t{16} << 20;

// The faults found, each said as a line, and the refusal they make.
struct Faults {
  Reporter &Report;
  // Set by the first fault and kept after that, so it also serves as the test for whether anything
  // has failed.
  HostError First;
  void Add(HostErrorKind Kind, const std::string &Line) {
    Report.Say(Line);
    // The line's trailing newlines are cut for the refusal: "Couldn't Open X!\n\n" is kept as
    // "Couldn't Open X!".
    if (!First) First = HostFail(Kind, Line.substr(0, Line.find_last_not_of('\n') + 1));
  }
};

// GP2.EXE for reading, or none with why said as the install says it.
int OpenGameExe(const std::string &Shown, GameFile &Exe, Faults &Found) {
  const std::string Path = HostLocatePath(Shown);
  if (HostIsRegularFile(Path)) Exe.File = HostOpen(Path, "rb");
  if (!Exe.File) {
    ErrorCouldntOpenFile(Found.Report, TerminalText(Shown));
    // Set directly, not through Add, because ErrorCouldntOpenFile has already reported the failure
    // and Add would say a second line.
    Found.First = HostFail(HostExists(Path) ? HostErrorKind::NotRegular : HostErrorKind::NotFound,
                           "Couldn't Open " + TerminalText(Shown) + "!");
  }
  return Exe.File != nullptr;
}

// The save file as the install would take it, or none with why not said.
int ReadSaveFile(const std::string &Game, std::vector<uint8_t> &Save, Reporter &Report) {
  const std::string Shown = HostJoinPath(Game, "F1GSTATE.SAV");
  const std::string Path = HostLocatePath(Shown);
  // Says the reason and gives 0, so each failing path can end in a single return.
  const auto Without = [&](const std::string &Why) {
    Report.Say(TerminalText(Shown) + " - " + Why +
               ": an install leaves it as it is, and the capture reads GP2.EXE alone\n");
    return 0;
  };
  if (!HostIsRegularFile(Path)) return Without("Not there");
  const FilePtr File = HostOpen(Path, "rb");
  const int64_t Length = File ? HostFileLength(File.get()) : -1;
  // A file that didn't open has Length -1, and the tests run left to right, so HostReadAll is
  // reached only with an open file of acceptable length.
  if (Length < 0 || Length > SaveFileMost || !HostReadAll(File.get(), Save))
    return Without("Cannot be read");
  if (!SaveFileTakesPatch(Save))
    return Without("Its checksum trailer does not match, or it is short");
  return 1;
}

// One JAM read back: its picture, or the fault that keeps it from being read.
struct PictureRead {
  std::vector<uint8_t> Pixels; // top row first, as the converter's reader gives them
  HostError Fault;             // Why as the line to say
  std::string Unmatched;       // when the converter would write that picture back with other bytes
};

// The picture of bitmap Index from its JAM. Says nothing, so that the JAMs can be read side by
// side.
PictureRead ReadPicture(const std::string &Game, int Index) {
  PictureRead Read;
  const std::string Shown = TerminalText(JamShown(Game, Index));
  const std::string Path = JamPath(Game, Index);
  if (!HostIsRegularFile(Path)) {
    // The line is stored, not said; CaptureCarSet passes it to Found.Add once the reading is over.
    Read.Fault = HostFail(HostExists(Path) ? HostErrorKind::NotRegular : HostErrorKind::NotFound,
                          "Couldn't Open " + Shown + "!\n\n");
    return Read;
  }
  std::vector<uint8_t> Stored;
  std::string Reason;
  int Height = 0;
  Jam File;
  // Parsing works on the bytes that the first call put in Stored, so it runs only when that call
  // succeeded. Reason then belongs to whichever of the two failed.
  if (!ReadStoredJam(Path, Stored, Height, Reason) || !ParseJamInPlace(Stored, File, Reason)) {
    Read.Fault = HostFail(HostErrorKind::Damaged, Shown + " - " + Reason + "\n");
    return Read;
  }
  const int32_t Rows = BitmapRows[static_cast<size_t>(Index)];
  // The row count is checked before any pixels are taken, so a picture of another height never
  // reaches the car set.
  if (File.Height != Rows) {
    Read.Fault =
        HostFail(HostErrorKind::Damaged,
                 Shown + " - Its canvas has " + std::to_string(File.Height) +
                     " rows, where the car set's picture has " + std::to_string(Rows) + "\n");
    return Read;
  }
  Read.Pixels = JamPixels(File);
  // What the install's converter makes of that picture, against the file as it is.
  Jam Again = File;
  // The round trip runs on the copy, leaving File.Plain as the reference to compare with. A
  // mismatch only fills Unmatched: Pixels is already set and Fault stays clear, so the JAM is
  // still captured.
  if (!WriteBmpIntoJam(Again, Read.Pixels, Reason)) {
    Read.Unmatched = Shown + " - The converter would refuse its picture: " + Reason;
  } else if (Again.Plain != File.Plain) {
    size_t Differ = 0;
    // Each differing byte adds 1. Both buffers are indexed by File's length, so the count relies
    // on the converter leaving the size of Plain unchanged.
    for (size_t i = 0; i < File.Plain.size(); ++i)
      Differ += Again.Plain[i] != File.Plain[i];
    Read.Unmatched = Shown + " - Its colour tables are not as the converter writes them: " +
                     "installing the capture rewrites " + std::to_string(Differ) +
                     " of its bytes, the picture kept";
  }
  return Read;
}

// Every JAM read back, a few side by side: reading, decrypting and checking each is most of the
// capture's work.
std::array<PictureRead, BitmapCount> ReadPictures(const std::string &Game) {
  std::array<PictureRead, BitmapCount> Reads;
  // Shared by all workers. Each post-increment hands out a different index, so every slot of Reads
  // is written by one thread only and needs no lock.
  std::atomic<int> Next{0};
  const auto Work = [&] {
    for (int Index = Next++; Index < BitmapCount; Index = Next++) {
      PictureRead &Read = Reads[static_cast<size_t>(Index)];
      // An exception that left a thread's function would end the whole program; caught here, it
      // becomes the fault of this one bitmap and the worker goes on to the next.
      try {
        Read = ReadPicture(Game, Index);
      } catch (const std::exception &Fault) {
        Read.Fault = HostFail(HostErrorKind::Io,
                              TerminalText(JamShown(Game, Index)) + " - " + Fault.what() + "\n");
      }
    }
  };
  std::vector<std::thread> Workers;
  // hardware_concurrency may return 0 when the count is unknown, which gives no helpers. 2 gives
  // one and 8 gives min(3, 4) = 3, so with the calling thread at most four JAMs are in work at
  // once.
  const unsigned Helpers = std::min(3u, std::thread::hardware_concurrency() / 2);
  try {
    for (unsigned k = 0; k < Helpers; ++k)
      Workers.emplace_back(Work);
  } catch (const std::system_error &) {
    // No thread to be had: this one does all of them.
  }
  // The calling thread takes indexes too, so the pictures are finished even when no helper was
  // started.
  Work();
  // Helpers use Reads, Next and Game by reference, so all must end before the return; destroying a
  // thread that is still joinable would also terminate the program. Those started before a failed
  // start are joined here as well.
  for (std::thread &Worker : Workers)
    Worker.join();
  return Reads;
}

// Cancelled may be left unset, in which case the capture is never interrupted.
int Stop(const CaptureRequest &Request) {
  return Request.Cancelled && Request.Cancelled();
}

// The folder Path lies in, as typed.
std::string FolderOf(const std::string &Path) {
  // The separator stays on the end: "out/car.bin" gives "out/", and a bare "car.bin" gives "",
  // which becomes "." below.
  const std::string Folder = Path.substr(0, Path.size() - HostBaseName(Path).size());
  return Folder.empty() ? "." : Folder;
}

} // namespace

// Builds the car set in memory and writes no file; Capture does that with Result.Bytes. Faults in
// GP2.EXE or the JAMs refuse the capture, while a value that merely differs from what an install
// would write is listed as unmatched and reported at the end.
CaptureResult CaptureCarSet(const CaptureRequest &Request, Reporter &Report) {
  CaptureResult Result;
  // Returns a copy of Result as it stands, so whatever was found before the refusal, such as
  // GameVersion, goes back to the caller.
  const auto Refused = [&](HostError Refusal) {
    Result.Done.Refusal = std::move(Refusal);
    Result.Done.Status = 1;
    return Result;
  };
  Faults Found{Report, {}};
  const std::string ExeShown = HostJoinPath(Request.Game, "GP2.EXE");
  GameFile Exe;
  if (!OpenGameExe(ExeShown, Exe, Found)) return Refused(Found.First);
  const int Version = GameVersionAndString(Exe, &Result.GameVersion);
  if (Version < 0) {
    Found.Add(HostErrorKind::Damaged, TerminalText(ExeShown) + " - Unsupported Game Version!\n");
    return Refused(Found.First);
  }
  std::vector<uint8_t> Save;
  // An unusable save is no fault: WithSave is then 0, and CaptureGameData gets a null pointer in
  // place of the save's bytes.
  const int WithSave = ReadSaveFile(Request.Game, Save, Report);

  // Asked once, before the longest step; ReadPictures doesn't look at it, so a later request is
  // noticed only when Capture asks again.
  if (Stop(Request)) return Refused(HostFail(HostErrorKind::Refused, "Interrupted"));
  CarSetPictures Pictures;
  std::array<PictureRead, BitmapCount> Reads = ReadPictures(Request.Game);
  // Runs after the threads have joined, so lines come out in bitmap order whichever worker
  // finished first. A bad JAM doesn't end the loop: all of them are said before the single test of
  // Found.First below.
  for (int Index = 0; Index < BitmapCount; ++Index) {
    PictureRead &Read = Reads[static_cast<size_t>(Index)];
    if (Read.Fault) {
      Found.Add(Read.Fault.Kind, Read.Fault.Why);
      continue;
    }
    if (!Read.Unmatched.empty()) Result.UnmatchedJams.push_back(Read.Unmatched);
    Pictures[static_cast<size_t>(Index)] = std::move(Read.Pixels);
  }
  if (Found.First) return Refused(Found.First);

  // Only the places the patch writes are read of GP2.EXE.
  const GameBytes ExeBytes = [&Exe](int64_t Offset, uint8_t *Bytes, size_t Count) {
    // A short read counts as a failure, so a truncated GP2.EXE can't supply partly filled bytes.
    return GameFileRead(Exe, Offset, Bytes, Count) == Count;
  };
  const GameBytes SaveBytes = GameBytesOf(Save);
  CapturedData Data =
      CaptureGameData(static_cast<int16_t>(Version), ExeBytes, WithSave ? &SaveBytes : nullptr);
  if (!Data.Read) {
    Found.Add(HostErrorKind::Io,
              HostErrnoReason((TerminalText(ExeShown) + " - Cannot be read").c_str(), errno) +
                  "\n");
    return Refused(Found.First);
  }
  Result.Unmatched = std::move(Data.Unmatched);
  Result.HasGameSettings = Data.Values.HasGameSettings;
  // The same Directory must go to FreshCarSetBytes and PutCarSetContent, as one makes the bytes
  // and the other fills them by it.
  const CarSetDirectory Directory = FreshCarSetDirectory(1, Data.Values.HasGameSettings);
  Result.Bytes = FreshCarSetBytes(Directory);
  PutCarSetContent(Result.Bytes, Directory, Data.Values, Pictures);

  for (const UnmatchedField &Field : Result.Unmatched)
    Report.Say(TerminalText(UnmatchedLine(Field)) + "\n");
  for (const std::string &Line : Result.UnmatchedJams)
    Report.Say(Line + "\n");
  if (!Result.HasGameSettings)
    Report.Say("The car set is made without game settings: installing it leaves the game's as "
               "they are.\n");
  // Settings are left out of this count although they are listed above: two JAMs and three fields,
  // one of them a setting, give 2 + 2 = 4.
  const size_t Named =
      Result.UnmatchedJams.size() +
      static_cast<size_t>(std::count_if(Result.Unmatched.begin(), Result.Unmatched.end(),
                                        [](const UnmatchedField &F) { return !F.Setting; }));
  if (Named)
    Report.Say("Installing the capture writes the car set's own values over the " +
               std::to_string(Named) + " fields named above.\n");
  return Result;
}

// Tests Folder itself, then each folder above it. With a backslash as separator, "C:\GP2\out" is
// tried as itself, then "C:\GP2", then "C:\".
int FolderOrAbove(std::string Folder, const std::function<int(const std::string &)> &Is) {
  for (;;) {
    if (Is(Folder)) return 1;
    const size_t Last = Folder.find_last_of(HostSeparator());
    // The length test ends the walk at a drive's root: "C:\" would otherwise be cut to "C:", get
    // its separator back and loop forever.
    if (Last == std::string::npos || Last == 0 || Folder.size() <= 3) return 0;
    // Cuts the last name together with the whole run of separators before it, so doubled
    // separators don't yield an extra step.
    Folder.resize(Folder.find_last_not_of(HostSeparator(), Last) + 1);
    if (Folder.back() == ':') Folder += HostSeparator(); // a drive's root
  }
}

// An unset HostError means the output may be written. Capture calls this twice, so it must give
// the same answer as long as the disk is unchanged.
HostError CaptureOutputRefusal(const std::string &Game, const std::string &Out, int Force) {
  const std::string GameFolder = HostResolvePath(Game);
  const std::string Folder = HostResolvePath(FolderOf(Out));
  // Folders are compared with HostSameFile, not by spelling, and the walk upwards also catches an
  // output several levels below the game. A path that resolves to nothing skips this test.
  if (!Folder.empty() && !GameFolder.empty() &&
      FolderOrAbove(Folder, [&](const std::string &F) { return HostSameFile(F, GameFolder); }))
    return HostFail(HostErrorKind::Outside, "It lies inside the game directory " +
                                                TerminalText(Game) +
                                                ", which a capture only reads");
  // Here the name alone decides, so a VELMORA.BAK folder anywhere above the output refuses it,
  // whichever game it belongs to.
  if (!Folder.empty() && FolderOrAbove(Folder, [](const std::string &F) {
        return HostSameName(HostBaseName(F), "VELMORA.BAK");
      }))
    return HostFail(HostErrorKind::Outside,
                    "It lies inside VELMORA.BAK, which holds velmora's backups");
  // The files the capture reads, GP2.EXE, the save and the JAMs, are handed to OutputRefusal along
  // with the output's own path.
  std::vector<std::string> Inputs = {HostLocatePath(HostJoinPath(Game, "GP2.EXE")),
                                     HostLocatePath(HostJoinPath(Game, "F1GSTATE.SAV"))};
  for (const std::string &Jam : LocateJams(Game))
    Inputs.push_back(Jam);
  return OutputRefusal(Out, Force, Inputs);
}

// Checks the output, captures, checks again, then writes. The write comes last, so a refusal at
// any earlier step leaves the output path untouched.
CaptureResult Capture(const CaptureRequest &Request, Reporter &Report) {
  const std::string Shown = TerminalText(Request.Out);
  // Takes the result by value, so the unmatched fields already gathered survive the refusal while
  // the bytes that weren't written are dropped.
  const auto Refused = [&](CaptureResult Result, const HostError &Refusal) {
    Stopped(Result.Done, SayNothingWritten(Report, Request.Out, Refusal));
    Result.Bytes.clear();
    return Result;
  };
  // Done before any reading, so an output that can't be used doesn't cost a whole capture first.
  if (const HostError Refusal = CaptureOutputRefusal(Request.Game, Request.Out, Request.Force))
    return Refused({}, Refusal);
  CaptureResult Result = CaptureCarSet(Request, Report);
  // CaptureCarSet has already set the refusal and status, so its result is passed on as it is.
  if (Result.Done.Status) return Result;
  // Catches a request that came in during the capture, at the last point before the output is
  // touched.
  if (Stop(Request))
    return Refused(std::move(Result), HostFail(HostErrorKind::Refused, "Interrupted"));
  // Checked again just before the write, which goes through the folder's handle, never through
  // a link, and without --force replaces nothing that appeared under the name meanwhile.
  if (const HostError Again = CaptureOutputRefusal(Request.Game, Request.Out, Request.Force))
    return Refused(std::move(Result), Again);
  if (const HostError Wrote = WriteOutput(Request.Out, Result.Bytes, Request.Force))
    return Refused(std::move(Result), Wrote);
  Report.Say(Shown + " - Car set written: version 160, with tyres, " +
             (Result.HasGameSettings ? "with" : "no") + " game settings; captured from " +
             TerminalText(Request.Game) + " (" +
             TerminalText(Cp437ToUtf8(reinterpret_cast<const uint8_t *>(Result.GameVersion.data()),
                                      Result.GameVersion.size())) +
             ").\n");
  const FileOutcome Done{Request.Out, FilePatched};
  Result.Done.Files.push_back(Done);
  Report.File(Done);
  // The bytes are in the file now, so the caller gets the outcome and the notes without them.
  Result.Bytes.clear();
  return Result;
}
