// names.cpp - name records as text, and the settings entries named
#include "carset/names.h"

#include "carset/layout.h"

int NameRecordAsText(const uint8_t *Record, size_t Length, std::string *Text) {
  Text->clear();
  size_t End = 0;
  while (End < Length && Record[End] != 0)
    ++End;
  // A byte after the first NUL would be lost in the text, so such a record is refused and can be
  // shown as hex instead.
  for (size_t i = End; i < Length; ++i)
    if (Record[i] != 0) return 0;
  for (size_t i = 0; i < End; ++i)
    if (!Cp437Printable(Record[i])) return 0;
  *Text = Cp437ToUtf8(Record, End);
  return 1;
}

std::string NameRecordAsHex(const uint8_t *Record, size_t Length) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string Hex;
  for (size_t i = 0; i < Length; ++i) {
    if (i) Hex += ' ';
    Hex += Digits[Record[i] >> 4];
    Hex += Digits[Record[i] & 15];
  }
  return Hex;
}

static std::string GameSettingText(int n, int Meaning) {
  // The rows cover entries 0 to 32 without a gap; any other n falls through to the empty string.
  // Entry 19 lies in the run that starts at 17, so its key is "MaxLaps" with 19 - 17 + 1 = 3
  // behind it.
  for (const GameSettingName &Row : GameSettingNames)
    if (n >= Row.First && n < Row.First + Row.Count) {
      std::string Text = Meaning ? Row.Meaning : Row.Key;
      if (Row.Count > 1) Text += (Meaning ? " " : "") + std::to_string(n - Row.First + 1);
      return Text;
    }
  return "";
}

std::string GameSettingKey(int n) {
  return GameSettingText(n, 0);
}

std::string GameSettingMeaning(int n) {
  return GameSettingText(n, 1);
}
