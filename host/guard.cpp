// guard.cpp - the part of the guarded store that is the same on every host
#include "host/guard.h"

#include <cctype>

// 0 when no digit stands at At, the end of Text included.
static size_t Digits(const std::string &Text, size_t At) {
  size_t End = At;
  while (End < Text.size() && std::isdigit(static_cast<unsigned char>(Text[End])))
    ++End;
  return End - At;
}

// "a.velmora-12" and "a.velmora-12-3" give 1; "a.velmora-12-" and "a.velmora-12-3x" give 0, since
// the digits must run to the very end.
int HostIsBesideName(const std::string &Name) {
  static const std::string Mark = ".velmora-";
  const size_t At = Name.rfind(Mark);
  // The mark needs at least one character before it.
  if (At == std::string::npos || At == 0) return 0;
  size_t Next = At + Mark.size();
  const size_t Process = Digits(Name, Next);
  if (Process == 0) return 0;
  Next += Process;
  if (Next == Name.size()) return 1;
  if (Name[Next] != '-') return 0;
  const size_t Count = Digits(Name, Next + 1);
  return Count > 0 && Next + 1 + Count == Name.size();
}
