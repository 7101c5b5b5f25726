// edit.cpp - edits of a car set's fields, checked as --pack checks them, and the car set saved
#include <set>
#include <sstream>
#include <toml++/toml.h>

#include "artwork/convert.h"
#include "carset/toml.h"
#include "commands/look.h"
#include "host/dir.h"
#include "host/file.h"
#include "host/path.h"
#include "host/random.h"
#include "host/replace.h"
#include "host/store.h"
#include "studio/operations.h"
#include "studio/paths.h"
#include "studio/routes.h"
#include "studio/state.h"

namespace {
template <typename Node> std::string Formatted(const Node &Value) {
  std::ostringstream Out;
  Out << Value;
  return Out.str();
}

// An edited value as CARSET.TOML writes it; "" when it is of no kind a field takes.
std::string TomlValue(const StudioJson &Value) {
  if (Value.is_string()) return Formatted(toml::value<std::string>(Value.get<std::string>()));
  if (Value.is_number_integer()) return Formatted(toml::value<int64_t>(Value.get<int64_t>()));
  if (Value.is_array()) {
    toml::array Items;
    for (const StudioJson &Item : Value) {
      if (!Item.is_number_integer()) return "";
      Items.push_back(Item.get<int64_t>());
    }
    return Formatted(Items);
  }
  if (Value.is_object() && Value.size() == 1 && Value.contains("hex") && Value["hex"].is_string()) {
    toml::table Hex{{"Hex", Value["hex"].get<std::string>()}};
    Hex.is_inline(true);
    return Formatted(Hex);
  }
  return "";
}

// CARSET.TOML of the car set with the edits put in place of its values, in one pass over the
// file and one over the edits. Every edit of a field the file does not have, or of a value of no
// kind a field takes, goes into Bad with its reason, its line left as it was.
void Edited(const std::string &Toml, const StudioBody &Edits, std::string &Out, StudioBody &Bad) {
  Out.clear();
  std::string Prefix;
  int Team = -1, Driver = -1;
  std::set<std::string> Used;
  std::istringstream Lines(Toml);
  for (std::string Line; std::getline(Lines, Line);) {
    if (Line == "[CarSet]") Prefix = "CarSet.";
    if (Line == "[[Teams]]") Prefix = "Teams[" + std::to_string(++Team) + "].";
    if (Line == "[[Drivers]]") Prefix = "Drivers[" + std::to_string(++Driver) + "].";
    if (Line == "[Settings]") Prefix = "Settings.";
    const size_t Equals = Line.find(" = ");
    if (Equals != std::string::npos && Line[0] != '#') {
      const std::string Key = Prefix + Line.substr(0, Equals);
      const auto Edit = Edits.find(Key);
      if (Edit != Edits.end()) {
        Used.insert(Key);
        const std::string Value = TomlValue(*Edit);
        if (Value.empty())
          Bad[Key] = "must be text, a whole number, or a list of whole numbers";
        else
          Line = Line.substr(0, Equals + 3) + Value;
      }
    }
    Out += Line + "\n";
  }
  for (auto It = Edits.begin(); It != Edits.end(); ++It)
    if (!Used.count(It.key()) || It.key().find(".Slot") != std::string::npos ||
        It.key().find(".Jam") != std::string::npos || It.key() == "CarSet.Form" ||
        It.key() == "CarSet.HasTyres" || It.key() == "CarSet.HasGameSettings")
      Bad[It.key()] = "no field of this car set that can be edited";
}

// The field and the reason of a message of the reader, "CARSET.TOML:3:14: <field>: <why>".
void SplitMessage(const std::string &Message, std::string &Field, std::string &Why) {
  // After the file's name, its line and its column.
  size_t At = Message.find(':');
  for (int k = 0; k < 2 && At != std::string::npos; ++k)
    At = Message.find(':', At + 1);
  const std::string Rest =
      At == std::string::npos || At + 2 > Message.size() ? Message : Message.substr(At + 2);
  const size_t Cut = Rest.find(": ");
  Field = Cut == std::string::npos ? "" : Rest.substr(0, Cut);
  Why = Cut == std::string::npos ? Rest : Rest.substr(Cut + 2);
}

// The edit that a message about Field is for: the field itself, or an item of it
// ("Teams[0].Cockpit[2]" of "Teams[0].Cockpit"); "" when it is none.
std::string EditOf(const StudioBody &Edits, const std::string &Field) {
  for (std::string Key = Field; !Key.empty();) {
    if (Edits.contains(Key)) return Key;
    const size_t Open = Key.rfind('[');
    if (Key.back() != ']' || Open == std::string::npos) break;
    Key.resize(Open);
  }
  return "";
}

// Checks every edit as --pack would: each field's first message under its key in Errors. Toml is
// the edited file when all are right. The file is edited once and read once, whatever the edits.
void CheckEdits(const LookCarSet &Source, const StudioBody &Edits, StudioBody &Errors,
                std::string &Toml) {
  Errors = StudioBody::object();
  Edited(CarSetToml(Source), Edits, Toml, Errors);
  CarSetValues Values;
  std::vector<std::string> Messages;
  if (ReadCarSetToml("CARSET.TOML", Toml, &Source, Source.Directory.HasTyres, &Values, &Messages))
    return;
  const std::string Suffix = "; nothing was written.";
  for (const std::string &Message : Messages) {
    std::string Field, Why;
    SplitMessage(Message, Field, Why);
    if (Why.size() > Suffix.size() &&
        Why.compare(Why.size() - Suffix.size(), Suffix.size(), Suffix) == 0)
      Why.resize(Why.size() - Suffix.size());
    const std::string Key = EditOf(Edits, Field);
    if (Key.empty())
      Errors.emplace(Field.empty() ? "*" : Field, Why);
    else
      Errors.emplace(Key, Field == Key ? Why : Field + ": " + Why);
  }
  // A reading that failed must name something, even when no message could be placed.
  if (Errors.empty()) Errors["*"] = "the edited car set could not be read";
}

int SourceOf(StudioState &State, const StudioBody &Request, LookCarSet &Set, std::string &Resolved,
             StudioAnswer &Refusal) {
  if (!Request.contains("path") || !Request["path"].is_string()) {
    Refusal = StudioError(400, "\"path\" must name a car set");
    return 0;
  }
  if (!StudioOpenCarSet(State, Request["path"].get<std::string>(), Set, Resolved, Refusal))
    return 0;
  if (Request.contains("edits") && !Request["edits"].is_object()) {
    Refusal = StudioError(400, "\"edits\" must be an object of field keys and values");
    return 0;
  }
  return 1;
}

StudioBody EditsOf(const StudioBody &Request) {
  return Request.contains("edits") ? Request["edits"] : StudioBody::object();
}

std::string RandomHex() {
  unsigned char Random[8] = {};
  HostRandomBytes(Random, sizeof Random);
  std::string Hex;
  for (unsigned char Byte : Random) {
    const char *Digits = "0123456789abcdef";
    Hex += Digits[Byte >> 4];
    Hex += Digits[Byte & 15];
  }
  return Hex;
}

// A folder that is removed with all it holds when it goes.
struct ScratchFolder {
  std::string Path;
  ~ScratchFolder() {
    if (!Path.empty()) HostRemoveTree(Path);
  }
};
} // namespace

StudioAnswer StudioCheck(StudioState &State, const StudioCall &Call) {
  const StudioBody &Request = Call.Json;
  LookCarSet Set;
  std::string Resolved;
  StudioAnswer Refusal;
  if (!SourceOf(State, Request, Set, Resolved, Refusal)) return Refusal;
  StudioBody Errors;
  std::string Toml;
  CheckEdits(Set, EditsOf(Request), Errors, Toml);
  return StudioBodyAnswer(StudioBody{{"ok", Errors.empty()}, {"errors", Errors}});
}

StudioAnswer StudioSave(StudioState &State, const StudioCall &Call) {
  const StudioBody &Request = Call.Json;
  LookCarSet Set;
  std::string Source;
  StudioAnswer Refusal;
  if (!SourceOf(State, Request, Set, Source, Refusal)) return Refusal;
  StudioBody Errors;
  std::string Toml;
  CheckEdits(Set, EditsOf(Request), Errors, Toml);
  if (!Errors.empty())
    return StudioBodyAnswer(
        StudioBody{{"error", "a field does not pass the checks"}, {"errors", Errors}}, 422);

  if (!Request.contains("out") || !Request["out"].is_string())
    return StudioError(400, "\"out\" must name the car set to write");
  std::string Why;
  const std::string Out = StudioOutputPath(State, Request["out"].get<std::string>(), Why);
  if (Out.empty()) return StudioError(403, Why);
  if (HostSameFile(Out, Source))
    return StudioError(409, "a car set is never saved over the one it was made from");
  const int Overwrite = Request.contains("overwrite") && Request["overwrite"].is_boolean() &&
                        Request["overwrite"].get<bool>();
  if (HostExists(Out) && !Overwrite)
    // Not a fault: the page asks the user and sends the request again with overwrite.
    return StudioJsonAnswer(
        {{"written", nullptr}, {"confirm", true}, {"exists", Request["out"].get<std::string>()}});

  // The pictures dropped: the bytes of each file as it was dropped, by bitmap index.
  std::vector<std::pair<int, std::string>> Pictures;
  if (Request.contains("pictures")) {
    if (!Request["pictures"].is_object()) return StudioError(400, "\"pictures\" must be an object");
    for (auto It = Request["pictures"].begin(); It != Request["pictures"].end(); ++It) {
      const std::string &Key = It.key();
      const int Last = Set.Directory.HasTyres ? BitmapCount : FirstTyreIndex;
      if (Key.empty() || Key.size() > 2 ||
          Key.find_first_not_of("0123456789") != std::string::npos || std::stoi(Key) >= Last)
        return StudioError(400, "no picture " + Key + " in this car set");
      std::string Bytes;
      if (!It.value().is_string() || !StudioFromBase64(It.value().get<std::string>(), Bytes))
        return StudioError(400, "picture " + Key + " is not base64");
      if (Bytes.rfind("\x89PNG", 0) != 0 && Bytes.rfind("BM", 0) != 0)
        return StudioError(422, "picture " + Key + " is neither a PNG nor a BMP");
      Pictures.emplace_back(std::stoi(Key), std::move(Bytes));
    }
  }

  std::vector<std::string> Lines;
  const StudioReport Keep = [&Lines](const std::string &Line) { Lines.push_back(Line); };
  ScratchFolder Work;
  Work.Path = Out + ".studio-" + RandomHex();
  auto Failed = [&](const std::string &What) {
    return StudioJsonAnswer({{"error", What}, {"lines", Lines}}, 422);
  };
  if (StudioExtract(State.Config, Source, Work.Path, Keep) != 0)
    return Failed("the car set could not be taken apart for saving");
  std::string Reason;
  if (!HostReplaceFile(HostJoinPath(Work.Path, "CARSET.TOML"),
                       std::vector<uint8_t>(Toml.begin(), Toml.end()), Reason))
    return Failed(Reason);
  for (const auto &[Index, Bytes] : Pictures) {
    const std::string Name = szJams[static_cast<size_t>(Index)];
    HostDelete(HostJoinPath(Work.Path, Name + ".BMP"));
    const std::string File = HostJoinPath(Work.Path, Name + (Bytes[0] == 'B' ? ".BMP" : ".PNG"));
    if (!HostReplaceFile(File, std::vector<uint8_t>(Bytes.begin(), Bytes.end()), Reason))
      return Failed(Reason);
  }
  if (StudioPack(State.Config, Work.Path, Out, Overwrite, Keep) != 0)
    return Failed(Lines.empty() ? "the car set could not be written" : Lines.back());
  return StudioJsonAnswer({{"written", Out}, {"lines", Lines}});
}
