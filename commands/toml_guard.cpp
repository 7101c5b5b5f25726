// toml_guard.cpp - the code points that toml++ 3.3 cannot ask about, moved aside
#include "commands/toml_guard.h"

namespace {
constexpr uint32_t StandIns = 0xF0000;

// The library's own test of non-ASCII horizontal white space, up to where it would fall into
// its unreachable branch.
constexpr bool Unaskable(uint32_t C) {
  if (C < 0xA0 || C > 0xFEFF) return false;
  const uint64_t Child = (C - 0xA0) / 0x3FA;
  if ((uint64_t{1} << Child) & 0x7FFFFFFFFFFFF75Eull) return false;
  if (C == 0xA0 || C == 0x3000 || C == 0xFEFF) return false;
  return Child != 5 && Child != 7;
}
static_assert(Unaskable(0xE9) && Unaskable(0x2D00) && Unaskable(0xFE00));
static_assert(!Unaskable(0xA0) && !Unaskable(0x1680) && !Unaskable(0x2000) && !Unaskable(0x4E00));

void PutUtf8(std::string &Out, uint32_t Code) {
  if (Code < 0x80) {
    Out += static_cast<char>(Code);
  } else if (Code < 0x800) {
    Out += static_cast<char>(0xC0 | Code >> 6);
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else if (Code < 0x10000) {
    Out += static_cast<char>(0xE0 | Code >> 12);
    Out += static_cast<char>(0x80 | (Code >> 6 & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | Code >> 18);
    Out += static_cast<char>(0x80 | (Code >> 12 & 0x3F));
    Out += static_cast<char>(0x80 | (Code >> 6 & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  }
}
} // namespace

std::string TomlShielded(const std::string &Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (size_t i = 0; i < Text.size();) {
    const uint8_t Lead = static_cast<uint8_t>(Text[i]);
    // Only two- and three-byte sequences reach the code points at stake; whatever else the
    // text holds, valid or not, goes on as it is for the library to judge.
    const size_t Length = (Lead & 0xE0) == 0xC0 ? 2 : (Lead & 0xF0) == 0xE0 ? 3 : 1;
    uint32_t Code = Length == 2 ? Lead & 0x1Fu : Lead & 0x0Fu;
    bool Whole = Length > 1 && i + Length <= Text.size();
    for (size_t k = 1; Whole && k < Length; ++k) {
      const uint8_t Next = static_cast<uint8_t>(Text[i + k]);
      Whole = (Next & 0xC0) == 0x80;
      Code = Code << 6 | (Next & 0x3Fu);
    }
    if (Whole && Unaskable(Code)) {
      PutUtf8(Out, StandIns + Code);
      i += Length;
    } else {
      Out += Text[i++];
    }
  }
  return Out;
}

uint32_t TomlUnshielded(uint32_t Code) {
  return Code >= StandIns && Unaskable(Code - StandIns) ? Code - StandIns : Code;
}
