// palette.cpp - velmora --palette: the game palette as a file for paint programs
#include "commands/palette.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "commands/look.h"
#include "host/replace.h"
#include "picture/palette_files.h"

namespace {
int Refuse(const std::string &Path, const std::string &Why) {
  std::fprintf(stderr, "%s - %s; nothing was written.\n", Path.c_str(), Why.c_str());
  return 0;
}

// What stands at the output's name, the name itself not followed: a link is never written
// through, and a device, a pipe or a folder never written at all.
enum OutputKind { OutputMissing, OutputRegular, OutputOther };
OutputKind KindOf(const std::string &Path) {
  std::error_code Error;
  const std::filesystem::path Name(std::u8string(Path.begin(), Path.end()));
  const std::filesystem::file_type Type = std::filesystem::symlink_status(Name, Error).type();
  if (Type == std::filesystem::file_type::not_found) return OutputMissing;
  return Type == std::filesystem::file_type::regular ? OutputRegular : OutputOther;
}

constexpr const char *FormatNames[] = {"a GIMP palette", "a Photoshop colour table",
                                       "a Paint Shop Pro palette", "a swatch of 16 x 16 cells"};
} // namespace

int CommandPalette(const CommandArguments &Arguments) {
  const std::string &Path = Arguments.Operands[0];
  PaletteFormat Format{};
  if (!PaletteFormatOf(Path, &Format))
    return !Refuse(Path, "Its name ends in none of .gpl (GIMP), .act (Photoshop), .pal (Paint "
                         "Shop Pro) or .png (a swatch), which choose the format");
  switch (KindOf(Path)) {
  case OutputMissing:
    break;
  case OutputRegular:
    if (!Arguments.Has("--force")) return !Refuse(Path, "Exists (--force replaces it)");
    break;
  case OutputOther:
    return !Refuse(Path, "Not a file (a folder, a link, a device or a pipe is never written)");
  }
  std::vector<uint8_t> Bytes;
  std::string Reason;
  if (!PaletteFileBytes(Format, &Bytes, &Reason) || !HostReplaceFile(Path, Bytes, Reason))
    return !Refuse(Path, Reason);
  std::fprintf(stderr, "%s - The game palette written as %s.\n", Path.c_str(), FormatNames[Format]);
  return 0;
}
