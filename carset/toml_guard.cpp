// toml_guard.cpp - the code points that toml++ 3.3 cannot ask about, moved aside
#include "carset/toml_guard.h"

#include "carset/text.h"

namespace {
constexpr uint32_t StandIns = 0xF0000;
constexpr uint32_t TwinStandIns = 0x100000;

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
static_assert(TwinStandIns + 0xFEFF <= 0x10FFFF);
} // namespace

std::string TomlShielded(const std::string &Text, int Twin) {
  std::string Out;
  Out.reserve(Text.size());
  for (size_t i = 0; i < Text.size();) {
    // Whatever the text holds that is not valid UTF-8 goes on as it is for the library to judge.
    uint32_t Code = 0;
    const size_t Length = DecodeUtf8(Text, i, &Code);
    if (Length > 1 && Unaskable(Code)) {
      AppendUtf8(Out, (Twin ? TwinStandIns : StandIns) + Code);
      i += Length;
    } else {
      Out += Text[i++];
    }
  }
  return Out;
}

int TomlMayBeStandIn(uint32_t Code) {
  return Code >= StandIns && Unaskable(Code - StandIns);
}

int64_t TomlUnshielded(uint32_t Code, uint32_t TwinCode) {
  if (!TomlMayBeStandIn(Code)) return Code;
  return TwinCode == Code - StandIns + TwinStandIns ? int64_t{Code - StandIns} : int64_t{-1};
}
