// palette.cpp - velmora --palette: the game palette as a file for paint programs
#include "commands/palette.h"

#include <string>

#include "carset/text.h"
#include "commands/look.h"
#include "picture/palette_files.h"

namespace {
// The path's extension picks the format, then the path is checked, the bytes are built in memory
// and the file is written, so a refusal before that last step leaves the disk untouched. The names
// are indexed by PaletteFormat and must keep its order.
constexpr const char *FormatNames[] = {"a GIMP palette", "a Photoshop colour table",
                                       "a Paint Shop Pro palette", "a swatch of 16 x 16 cells"};
} // namespace

PaletteResult Palette(const PaletteRequest &Request, Reporter &Report) {
  PaletteResult Result;
  CommandResult &Done = Result.Done;
  const std::string &Path = Request.Out;
  // Records the refusal in Done, which is part of Result, before Result is copied out.
  const auto Refuse = [&](const HostError &Refusal) {
    Stopped(Done, SayNothingWritten(Report, Path, Refusal));
    return Result;
  };
  PaletteFormat Format{};
  if (!PaletteFormatOf(Path, &Format))
    return Refuse(HostFail(HostErrorKind::Refused,
                           "Its name ends in none of .gpl (GIMP), .act (Photoshop), .pal (Paint "
                           "Shop Pro) or .png (a swatch), which choose the format"));
  // The palette is built from the format alone, so there are no inputs to protect.
  if (const HostError Refusal = OutputRefusal(Path, Request.Force, {})) return Refuse(Refusal);
  std::vector<uint8_t> Bytes;
  std::string Reason;
  if (!PaletteFileBytes(Format, &Bytes, &Reason))
    return Refuse(HostFail(HostErrorKind::Refused, Reason));
  if (const HostError Error = WriteOutput(Path, Bytes, Request.Force)) return Refuse(Error);
  // Reached only after a successful write, so a refused result lists no file.
  Done.Files.push_back({TerminalText(Path), FileWritten});
  Report.Say(TerminalText(Path) + " - The game palette written as " + FormatNames[Format] + ".\n");
  Report.File(Done.Files.back());
  return Result;
}
