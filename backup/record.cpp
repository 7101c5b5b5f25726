// record.cpp - writing and strictly reading the manifests and the run records
#include "backup/record.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "host/hash.h"
#include "host/path.h"

namespace {
// Each text now ends with a line of its count of lines and the hash of what comes before, so
// that a lost or changed line makes it damaged, never read as less. The header tells the two
// forms apart: a text under the earlier header (written before the end line came) is read
// without one, as it always was, and is written anew in the current form.
constexpr const char *ManifestHeader =
    "VELMORA backup: size, hash, path in the game directory, then the end line";
// The parsers compare the whole first line with these texts to choose the form, so they are part
// of the file format: a changed word here makes files already written unreadable.
constexpr const char *ManifestHeaderWithoutEnd =
    "VELMORA backup: size, hash, path in the game directory";
// What 1.1 wrote first; its hashes are all SHA-256.
constexpr const char *ManifestHeader11 =
    "VELMORA backup: size, SHA-256, path in the game directory";
constexpr const char *RecordHeader =
    "VELMORA run record: a line per file changed, then its undo, then the end line";
constexpr const char *RecordHeaderWithoutEnd =
    "VELMORA run record: a line per file changed, then its undo";

// A note has this one form only, so ParseNoBackupNote demands the end line without first asking
// which header it met.
constexpr const char *NoteHeader =
    "VELMORA run without backups: car set, time, the files it changed "
    "that ORIGINAL did not hold, then the end line";

constexpr char HexDigits[] = "0123456789abcdef";

std::string Hex(const std::vector<uint8_t> &Bytes) {
  std::string Text;
  Text.reserve(Bytes.size() * 2);
  for (const uint8_t Byte : Bytes) {
    Text += HexDigits[Byte >> 4];
    Text += HexDigits[Byte & 15];
  }
  return Text;
}

// Capital letters are refused: the writers here produce lower case, and each byte keeps a single
// spelling.
int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

// Two digits make a byte, the high half first: "0fa0" gives 15 and 160. Empty text is refused, so
// a range that was read holds at least one byte. After a bad digit, Bytes keeps what came before
// it.
int ParseHexBytes(const std::string &Text, std::vector<uint8_t> &Bytes) {
  if (Text.empty() || Text.size() % 2) return 0;
  Bytes.clear();
  for (size_t i = 0; i < Text.size(); i += 2) {
    const int High = HexValue(Text[i]), Low = HexValue(Text[i + 1]);
    if (High < 0 || Low < 0) return 0;
    Bytes.push_back(static_cast<uint8_t>(High * 16 + Low));
  }
  return 1;
}

// 32 digits are a 128-bit hash, 64 a SHA-256. Which of the two a line may hold is decided by the
// caller.
int ParseHash(const std::string &Text) {
  return (Text.size() == 32 || Text.size() == 64) &&
         std::all_of(Text.begin(), Text.end(), [](char C) { return HexValue(C) >= 0; });
}

// A count of bytes: decimal digits, no sign, no leading zero, below 2^62.
int ParseCount(const std::string &Text, int64_t &Value) {
  // Eighteen digits stay below 10^18, so the sum in the loop cannot overflow an int64_t, nor can
  // ParseRecord's sum of an offset and a range's length.
  if (Text.empty() || Text.size() > 18 || (Text.size() > 1 && Text[0] == '0')) return 0;
  Value = 0;
  for (const char C : Text) {
    if (C < '0' || C > '9') return 0;
    Value = Value * 10 + (C - '0');
  }
  return 1;
}

// Splits at each single space, so two spaces in a row give an empty word and a wrong count of
// words, which the callers refuse. The result has at least one word, and Parts[0] may be read
// without a check.
std::vector<std::string> Words(const std::string &Line) {
  std::vector<std::string> Parts;
  size_t Start = 0;
  for (;;) {
    const size_t Space = Line.find(' ', Start);
    // At the last word Space is npos, and the huge count makes substr take the rest of the line.
    Parts.push_back(Line.substr(Start, Space - Start));
    if (Space == std::string::npos) return Parts;
    Start = Space + 1;
  }
}

// Splits Text into its lines, each ended by LF; 0 with Problem at the first that is blank,
// holds a CR or a NUL, or has no line end.
int Lines(const std::string &Text, std::vector<std::string> &Out, std::string &Problem) {
  // On success Out has at least one line, none of them empty, and Text is known to end with LF.
  // TakeEnd relies on the first when it looks at the last line, CheckEnd on the second when it
  // measures the end line.
  Out.clear();
  size_t Start = 0;
  while (Start < Text.size()) {
    const size_t End = Text.find('\n', Start);
    const std::string Where = "line " + std::to_string(Out.size() + 1);
    if (End == std::string::npos) {
      Problem = Where + ": it has no line end (the file is cut short)";
      return 0;
    }
    const std::string Line = Text.substr(Start, End - Start);
    if (Line.empty()) {
      Problem = Where + ": a blank line";
      return 0;
    }
    if (Line.find('\r') != std::string::npos) {
      Problem = Where + ": a carriage return (CRLF line ends)";
      return 0;
    }
    if (Line.find('\0') != std::string::npos) {
      Problem = Where + ": a NUL byte";
      return 0;
    }
    Out.push_back(Line);
    Start = End + 1;
  }
  if (Out.empty()) {
    Problem = "line 1: the file is empty";
    return 0;
  }
  return 1;
}

// "end <count of lines before it> <XXH3-128 of the bytes before it>".
std::string WithEnd(const std::string &Text) {
  // The header counts as well: a header and two entries give "end 3".
  const size_t Count = static_cast<size_t>(std::count(Text.begin(), Text.end(), '\n'));
  return Text + "end " + std::to_string(Count) + " " +
         HostHash128(reinterpret_cast<const uint8_t *>(Text.data()), Text.size()) + "\n";
}

// Takes the last of All, the lines of a text, off as its end line; 0 with Problem when it is
// none (lines lost from the end).
int TakeEnd(std::vector<std::string> &All, std::vector<std::string> &End, std::string &Problem) {
  End = Words(All.back());
  // With fewer than two lines the last one is the header itself, which must not be taken off.
  if (All.size() < 2 || End.size() != 3 || End[0] != "end") {
    Problem = "line " + std::to_string(All.size()) +
              ": the last line is not the end line (lines are lost from the end)";
    return 0;
  }
  // With the end line gone, the callers' loops see content only, and All.size() is the very count
  // that CheckEnd compares.
  All.pop_back();
  return 1;
}

// After the lines before it have read well: whether the end line End, line Count + 1 of Text,
// holds their count and hash; 0 with Problem.
int CheckEnd(const std::string &Text, const std::vector<std::string> &End, size_t Count,
             std::string &Problem) {
  const std::string Where = "line " + std::to_string(Count + 1) + ": ";
  // The 3 stands for the two spaces and the LF. "end 3 " with a hash of 32 digits takes 3 + 1 + 32
  // + 3 = 39 bytes, and the hash covers all that precedes them.
  const size_t EndLength = End[0].size() + End[1].size() + End[2].size() + 3;
  // Compared as text, so "03" does not pass for 3.
  if (End[1] != std::to_string(Count)) {
    Problem = Where + "the end line counts " + EscapeText(End[1]) + " lines before it, and " +
              std::to_string(Count) + " are there (lines are lost or added)";
    return 0;
  }
  const std::string_view Before(Text.data(), Text.size() - EndLength);
  if (End[2] != HostHash128(reinterpret_cast<const uint8_t *>(Before.data()), Before.size())) {
    Problem = Where + "the lines before it are not those it was written after (a line has "
                      "changed)";
    return 0;
  }
  return 1;
}

// The name as a game file of the list; 0 when it is none of them or already in Seen.
int TakeName(const std::string &Name, std::vector<std::string> &Seen, std::string &Problem) {
  // Only names from the game's list pass, so a damaged or altered file cannot bring in some other
  // path. Repeats are found with HostSameName, not by exact spelling.
  if (!IsGameFileName(Name)) {
    Problem = "\"" + EscapeText(Name) + "\" is not one of the game's files";
    return 0;
  }
  for (const std::string &Other : Seen)
    if (HostSameName(Other, Name)) {
      Problem = EscapeText(Name) + " is named twice";
      return 0;
    }
  Seen.push_back(Name);
  return 1;
}

// The reverse of EscapeText: "C:\x5cGP2" gives "C:\GP2". A raw byte outside printable ASCII is an
// error, since the writer would have escaped it. On failure Out may hold the part already read.
int Unescape(const std::string &Text, std::string &Out) {
  Out.clear();
  for (size_t i = 0; i < Text.size(); ++i) {
    const unsigned char C = static_cast<unsigned char>(Text[i]);
    if (C < 0x20 || C > 0x7e) return 0;
    if (C != '\\') {
      Out += static_cast<char>(C);
      continue;
    }
    // An escape needs three more characters after the backslash, so one cut off at the end of the
    // text is refused before it is read past.
    if (i + 3 >= Text.size() || Text[i + 1] != 'x') return 0;
    const int High = HexValue(Text[i + 2]), Low = HexValue(Text[i + 3]);
    if (High < 0 || Low < 0) return 0;
    Out += static_cast<char>(High * 16 + Low);
    // Skips "x" and the two digits; the loop's own step passes the backslash.
    i += 3;
  }
  return 1;
}

// Line i (1 on) of the text's head lines after its first, each Heads[i - 1] and escaped text
// that goes into Into[i - 1]; 0 with Problem naming the line, as a line of What.
int TakeHead(const std::string &Line, size_t i, const char *const *Heads, std::string *const *Into,
             const char *What, std::string &Problem) {
  const std::string Head = Heads[i - 1];
  if (Line.rfind(Head, 0) == 0 && Unescape(Line.substr(Head.size()), *Into[i - 1])) return 1;
  // The message drops the head's trailing space, as in "car set:".
  Problem = "line " + std::to_string(i + 1) + ": not the " + What + "'s \"" +
            Head.substr(0, Head.size() - 1) + "\" line";
  return 0;
}

// A file's access as HostAccessOf writes it: four octal digits, owner and group (-1 unknown).
int ParseAccess(const std::string &Text) {
  // "0644:1000:100" has its colons at 4 and 9, which gives the ids "1000" and "100". Without any
  // colon First is npos and fails the test below. A third colon ends up in the last id, where
  // ParseCount refuses it.
  const size_t First = Text.find(':'), Second = Text.find(':', First + 1);
  if (First != 4 || Second == std::string::npos) return 0;
  if (!std::all_of(Text.begin(), Text.begin() + 4, [](char C) { return C >= '0' && C <= '7'; }))
    return 0;
  int64_t Value = 0;
  for (const std::string &Id : {Text.substr(5, Second - 5), Text.substr(Second + 1)})
    if (Id != "-1" && !ParseCount(Id, Value)) return 0;
  return 1;
}

// Brings its own leading space, so that a line without access has no trailing space, which Words
// would read as one more, empty word.
std::string AccessText(const std::string &Access) {
  return Access.empty() ? "" : " " + Access;
}

std::string StateText(const FileState &State) {
  // An unknown state still takes two words, so the words after it keep their places in the line.
  if (State.Size < 0) return "- -";
  return std::to_string(State.Size) + " " + State.Hash;
}

int ParseState(const std::string &Size, const std::string &Hash, bool MayBeUnknown,
               FileState &State) {
  // Both words must be dashes; a dash beside a real size or hash falls through and fails below.
  if (MayBeUnknown && Size == "-" && Hash == "-") {
    State = FileState{};
    return 1;
  }
  State.Hash = Hash;
  return ParseCount(Size, State.Size) && ParseHash(Hash);
}
} // namespace

int IsGameFileName(const std::string &RelativePath) {
  for (const char *Name : GameFileNames)
    if (HostSameName(Name, RelativePath)) return 1;
  return 0;
}

// A file whose state after the change is still "- -" makes the record incomplete. A record without
// files counts as complete.
bool RunRecord::Complete() const {
  return std::all_of(Files.begin(), Files.end(),
                     [](const RecordedFile &File) { return File.After.Size >= 0; });
}

// Text with each byte that Keep refuses as "\xHH".
template <typename KeepFunction> std::string Escaped(const std::string &Text, KeepFunction Keep) {
  std::string Out;
  for (const char Char : Text) {
    const unsigned char C = static_cast<unsigned char>(Char);
    if (Keep(C)) {
      Out += Char;
      continue;
    }
    Out += "\\x";
    Out += HexDigits[C >> 4];
    Out += HexDigits[C & 15];
  }
  return Out;
}

std::string EscapeText(const std::string &Text) {
  // The backslash is escaped too, or a "\x41" in the text itself would come back as "A". A line
  // end becomes "\x0a", which keeps any text on its one line.
  return Escaped(Text, [](unsigned char C) { return C >= 0x20 && C <= 0x7e && C != '\\'; });
}

// An empty car set or time gets no line at all, and ParseManifest accepts a manifest without them.
// Paths go out unescaped, as the reader admits only names from the game's list.
std::string ManifestText(const Manifest &In) {
  std::string Text = std::string(ManifestHeader) + "\n";
  if (!In.CarSet.empty()) Text += "car set: " + EscapeText(In.CarSet) + "\n";
  if (!In.Time.empty()) Text += "time: " + EscapeText(In.Time) + "\n";
  for (const ManifestEntry &Entry : In.Entries)
    Text += StateText(Entry.State) + " " + Entry.RelativePath + AccessText(Entry.Access) + "\n";
  return WithEnd(Text);
}

int ParseManifest(const std::string &Text, Manifest &Out, std::string &Problem) {
  std::vector<std::string> All;
  if (!Lines(Text, All, Problem)) return 0;
  const bool Old = All[0] == ManifestHeader11;
  if (!Old && All[0] != ManifestHeader && All[0] != ManifestHeaderWithoutEnd) {
    Problem = "line 1: not the first line of a VELMORA manifest";
    return 0;
  }
  std::vector<std::string> End;
  const bool Ended = All[0] == ManifestHeader;
  // Done before the loop, which would otherwise take the end line for a bad entry.
  if (Ended && !TakeEnd(All, End, Problem)) return 0;
  Manifest Read;
  std::vector<std::string> Seen;
  for (size_t i = 1; i < All.size(); ++i) {
    const std::string &Line = All[i];
    const std::string Where = "line " + std::to_string(i + 1) + ": ";
    // Head lines count only before the first entry. A later one, or a second one after a value was
    // read, goes on to the entry test and fails there.
    const bool Header = Read.Entries.empty();
    if (Header && Line.rfind("car set: ", 0) == 0 && Read.CarSet.empty()) {
      // 1.1 wrote the name as typed; velmora now escapes it.
      if (Old)
        Read.CarSet = Line.substr(9);
      else if (!Unescape(Line.substr(9), Read.CarSet)) {
        Problem = Where + "the car set's name is not escaped text";
        return 0;
      }
      continue;
    }
    if (Header && Line.rfind("time: ", 0) == 0 && Read.Time.empty()) {
      Read.Time = Line.substr(6);
      continue;
    }
    const std::vector<std::string> Parts = Words(Line);
    ManifestEntry Entry;
    // An entry is size, hash and path, with access as an optional fourth word. The 1.1 form has no
    // access and must have hashes of 64 digits. ParseState gets false, as a kept file's size and
    // hash must be known.
    if ((Parts.size() != 3 && (Parts.size() != 4 || Old || !ParseAccess(Parts[3]))) ||
        !ParseState(Parts[0], Parts[1], false, Entry.State) ||
        (Old && Entry.State.Hash.size() != 64)) {
      Problem = Where + "not a line of size, hash and path";
      return 0;
    }
    std::string Why;
    if (!TakeName(Parts[2], Seen, Why)) {
      Problem = Where + Why;
      return 0;
    }
    Entry.RelativePath = Parts[2];
    if (Parts.size() == 4) Entry.Access = Parts[3];
    Read.Entries.push_back(Entry);
  }
  // Checked after the entries, so a line that does not parse is named by its own number instead of
  // as a wrong hash. Out is set only after this, and keeps its old value on every failure.
  if (Ended && !CheckEnd(Text, End, All.size(), Problem)) return 0;
  Out = Read;
  return 1;
}

// The three head lines are written even when empty, because ParseRecord finds them by position.
// Each file's line comes first and its "bytes" and "unshared" lines follow it, since they belong
// to the file read last.
std::string RecordText(const RunRecord &In) {
  std::string Text = std::string(RecordHeader) + "\n";
  Text += "car set: " + EscapeText(In.CarSet) + "\n";
  Text += "time: " + EscapeText(In.Time) + "\n";
  Text += "options: " + EscapeText(In.Options) + "\n";
  for (const RecordedFile &File : In.Files) {
    Text += std::string(File.Patched ? "patched " : "whole ") + StateText(File.Before) + " " +
            StateText(File.After) + " " + File.RelativePath + AccessText(File.Access) + "\n";
    for (const ByteRange &Range : File.Ranges)
      Text += "bytes " + std::to_string(Range.Offset) + " " + Hex(Range.Old) + "\n";
    if (File.Unshared) Text += "unshared " + File.RelativePath + "\n";
  }
  return WithEnd(Text);
}

int ParseRecord(const std::string &Text, RunRecord &Out, std::string &Problem) {
  std::vector<std::string> All;
  if (!Lines(Text, All, Problem)) return 0;
  if (All[0] != RecordHeader && All[0] != RecordHeaderWithoutEnd) {
    Problem = "line 1: not the first line of a VELMORA run record";
    return 0;
  }
  std::vector<std::string> End;
  const bool Ended = All[0] == RecordHeader;
  if (Ended && !TakeEnd(All, End, Problem)) return 0;
  RunRecord Read;
  std::vector<std::string> Seen;
  // Heads and Into run in parallel: line i of the loop takes entry i - 1 of both.
  const char *Heads[] = {"car set: ", "time: ", "options: "};
  std::string *Into[] = {&Read.CarSet, &Read.Time, &Read.Options};
  for (size_t i = 1; i < All.size(); ++i) {
    const std::string &Line = All[i];
    const std::string Where = "line " + std::to_string(i + 1) + ": ";
    // Indexes 1 to 3 are the head lines, so a missing or swapped one is an error at its own line.
    if (i <= 3) {
      if (!TakeHead(Line, i, Heads, Into, "record", Problem)) return 0;
      continue;
    }
    const std::vector<std::string> Parts = Words(Line);
    if (Parts[0] == "unshared") {
      // Last is fetched anew for each line, because adding to Files can move its elements. The
      // name must match the file's line exactly, and one such line per file is allowed.
      RecordedFile *Last = Read.Files.empty() ? nullptr : &Read.Files.back();
      if (Parts.size() != 2 || !Last || Last->Unshared || Parts[1] != Last->RelativePath) {
        Problem = Where + "not the \"unshared\" line of the file before it";
        return 0;
      }
      Last->Unshared = true;
      continue;
    }
    if (Parts[0] == "bytes") {
      // Ranges must lie inside the file as it was before, in rising order and without overlap;
      // touching is allowed. After "bytes 100 0102", which ends at 102, the next may start at 102
      // but not at 101. The tests run left to right, so Range is filled before its offset and
      // length are used.
      ByteRange Range;
      RecordedFile *Last = Read.Files.empty() ? nullptr : &Read.Files.back();
      if (Parts.size() != 3 || !Last || !Last->Patched || !ParseCount(Parts[1], Range.Offset) ||
          !ParseHexBytes(Parts[2], Range.Old) || Last->Before.Size < 0 ||
          Range.Offset + static_cast<int64_t>(Range.Old.size()) > Last->Before.Size ||
          (!Last->Ranges.empty() &&
           Range.Offset <
               Last->Ranges.back().Offset + static_cast<int64_t>(Last->Ranges.back().Old.size()))) {
        Problem = Where + "not a range of old bytes inside the patched file before it, in order";
        return 0;
      }
      Last->Ranges.push_back(std::move(Range));
      continue;
    }
    RecordedFile File;
    File.Patched = Parts[0] == "patched";
    // Six words: the kind, size and hash before, size and hash after, and the path; a seventh is
    // the access. The state before must be known, while the one after may be "- -". Only hashes of
    // 32 digits are taken here.
    if ((Parts.size() != 6 && (Parts.size() != 7 || !ParseAccess(Parts[6]))) ||
        (!File.Patched && Parts[0] != "whole") ||
        !ParseState(Parts[1], Parts[2], false, File.Before) ||
        !ParseState(Parts[3], Parts[4], true, File.After) || File.Before.Hash.size() != 32 ||
        (File.After.Size >= 0 && File.After.Hash.size() != 32)) {
      Problem = Where + "not a line of a file's change (whole or patched, sizes, hashes, path)";
      return 0;
    }
    std::string Why;
    if (!TakeName(Parts[5], Seen, Why)) {
      Problem = Where + Why;
      return 0;
    }
    File.RelativePath = Parts[5];
    if (Parts.size() == 7) File.Access = Parts[6];
    Read.Files.push_back(std::move(File));
  }
  // The end line is already off, so four lines are the header and its three head lines. A record
  // that names no files passes.
  if (All.size() < 4) {
    Problem = "line " + std::to_string(All.size() + 1) + ": the record ends before its files";
    return 0;
  }
  if (Ended && !CheckEnd(Text, End, All.size(), Problem)) return 0;
  // Reached only when the whole text has read well, so a caller never sees half a record.
  Out = std::move(Read);
  return 1;
}

std::string NoBackupNoteText(const NoBackupNote &In) {
  std::string Text = std::string(NoteHeader) + "\n";
  Text += "car set: " + EscapeText(In.CarSet) + "\n";
  Text += "time: " + EscapeText(In.Time) + "\n";
  // Names are written as they are; one outside the game's list would make the note unreadable to
  // ParseNoBackupNote.
  for (const std::string &File : In.Unkept)
    Text += "unkept " + File + "\n";
  return WithEnd(Text);
}

int ParseNoBackupNote(const std::string &Text, NoBackupNote &Out, std::string &Problem) {
  std::vector<std::string> All, End;
  if (!Lines(Text, All, Problem)) return 0;
  if (All[0] != NoteHeader) {
    Problem = "line 1: not the first line of a VELMORA note of a run without backups";
    return 0;
  }
  if (!TakeEnd(All, End, Problem)) return 0;
  NoBackupNote Read;
  const char *Heads[] = {"car set: ", "time: "};
  std::string *Into[] = {&Read.CarSet, &Read.Time};
  for (size_t i = 1; i < All.size(); ++i) {
    const std::string &Line = All[i];
    if (i <= 2) {
      if (!TakeHead(Line, i, Heads, Into, "note", Problem)) return 0;
      continue;
    }
    std::string Why;
    // Read.Unkept serves as TakeName's list of names seen, so the call both checks for repeats and
    // stores the name. When the prefix is missing TakeName does not run, and the empty Why selects
    // the general message.
    if (Line.rfind("unkept ", 0) != 0 || !TakeName(Line.substr(7), Read.Unkept, Why)) {
      Problem = "line " + std::to_string(i + 1) + ": " +
                (Why.empty() ? "not a line of a file ORIGINAL did not hold" : Why);
      return 0;
    }
  }
  // Header, car set and time make three lines; a note without any "unkept" line is valid.
  if (All.size() < 3) {
    Problem = "line " + std::to_string(All.size() + 1) + ": the note ends before its time";
    return 0;
  }
  if (!CheckEnd(Text, End, All.size(), Problem)) return 0;
  Out = std::move(Read);
  return 1;
}
