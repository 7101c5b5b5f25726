// toml.h - CARSET.TOML: a car set's data as a TOML file that --extract writes and
// --pack reads back. The schema lives here alone.
//
//   [CarSet]     Form (120 or 160), DriverZero, HasTyres, HasGameSettings: integers 0-255
//                (Form 120 or 160). Read only as a check against SOURCE.GP2.
//   [[Teams]]    20 tables, team slots 0-19 in order (slots 14-19 never reach the game):
//                Slot, Jam (the team's JAM name, slots 0-13; a comment for the reader), then one
//                key per section of the car set: TeamName (TeamRecordA), EngineName
//                (TeamRecordB), RPower, QPower, Fail (0-65535), NoseCone, PitPos, CarNumberA,
//                CarNumberB, ZeroFlagA, ZeroFlagB, TopBitFlagA, TopBitFlagB (0-255), Cockpit
//                (3 palette indexes 0-255), PitCrew (16 palette indexes 0-255).
//   [[Drivers]]  40 tables, driver slots 0-39 in order: Slot, Name (the section Drivers),
//                QGripA, QGripB, GRange (0-65535).
//   [Settings]   only when the car set has a game settings block: the 33 entries by name
//                (GameSettingKey), each -32768 to 32767.
//
// A name record (13 bytes for TeamName and EngineName, 24 for Name) is a string when it is
// printable bytes followed only by NULs: its code page 437 text as UTF-8, the NULs dropped.
// Otherwise it is an inline table { Hex = "57 69 00 FF ..." }: every byte, two hex digits each.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <string>

#include <string_view>
#include <vector>

#include "carset/carset.h"
#include "carset/layout.h"

// How a field is kept in the file.
enum TomlKind {
  TomlName,    // a name record: text, or { Hex = "..." }
  TomlNumber,  // one entry as an unsigned integer (its byte or its 16-bit value)
  TomlIndexes, // the entry's bytes as an array of integers
};

struct TomlField {
  const char *Key;
  CarSetSectionId Section;
  TomlKind Kind;
};

inline constexpr TomlField TeamFields[] = {
    {"TeamName", TeamRecordA, TomlName},
    {"EngineName", TeamRecordB, TomlName},
    {"RPower", RPower, TomlNumber},
    {"QPower", QPower, TomlNumber},
    {"Fail", Fail, TomlNumber},
    {"NoseCone", NoseCone, TomlNumber},
    {"Cockpit", Cockpit, TomlIndexes},
    {"PitCrew", PitCrew, TomlIndexes},
    {"PitPos", PitPos, TomlNumber},
    {"CarNumberA", CarNumberA, TomlNumber},
    {"CarNumberB", CarNumberB, TomlNumber},
    {"ZeroFlagA", ZeroFlagA, TomlNumber},
    {"ZeroFlagB", ZeroFlagB, TomlNumber},
    {"TopBitFlagA", TopBitFlagA, TomlNumber},
    {"TopBitFlagB", TopBitFlagB, TomlNumber},
};
inline constexpr TomlField DriverFields[] = {
    {"Name", Drivers, TomlName},
    {"QGripA", QGripA, TomlNumber},
    {"QGripB", QGripB, TomlNumber},
    {"GRange", GRange, TomlNumber},
};
// Every section is in exactly one of the two lists.
static_assert(std::size(TeamFields) + std::size(DriverFields) == SectionCount);

// An extracted CARSET.TOML is about 20 KB; a larger file than this is refused unread.
inline constexpr int64_t CarSetTomlMaxBytes = int64_t{1} << 20;

// The whole of CARSET.TOML for the car set Set with its data Values.
std::string CarSetToml(const CarSet &Set, const CarSetValues &Values);

// The known key nearest to Key by edit distance (case counting less), "" when none is near
// enough to be a slip of the fingers.
std::string NearestKey(std::string_view Key, const std::vector<std::string> &Known);

// Reads CARSET.TOML (its text, and its path for messages) over the car set SOURCE.GP2, Source
// with its data SourceValues (both null when there is none): a key left out keeps Source's
// value. Without Source every field must be given, Form must be 160, HasTyres must agree with
// TyrePictures (the four tyre pictures are in the folder) and HasGameSettings with the
// [Settings] table; with Source, Form and both flags must agree with it. A value out of its
// range, a name too long for its record less the NUL (unless it is Source's own record), an
// unknown key or a table too many are refused, and so is a file that is not UTF-8. 1 with
// Values filled; 0 with every error found in Errors, each "<Path>:<line>:<column>: <field>:
// <why>" (a syntax error ends the reading at the first).
int ReadCarSetToml(const std::string &Path, const std::string &Text, const CarSet *Source,
                   const CarSetValues *SourceValues, int TyrePictures, CarSetValues *Values,
                   std::vector<std::string> *Errors);
