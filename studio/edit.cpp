// edit.cpp - edits of a car set's fields, checked as --pack checks them, and the car set saved
#include <iterator>
#include <set>
#include <sstream>
#include <toml++/toml.h>

#include "artwork/convert.h"
#include "carset/toml.h"
#include "commands/look.h"
#include "commands/pack.h"
#include "host/file.h"
#include "host/folder.h"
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

// Checks every edit as --pack would: each field's first message under its key in Errors. Values
// are the car set's values, edited, when all are right. The file is edited once and read once,
// whatever the edits.
void CheckEdits(const LookCarSet &Source, const StudioBody &Edits, StudioBody &Errors,
                CarSetValues &Values) {
  Errors = StudioBody::object();
  std::string Toml;
  Edited(CarSetToml(Source), Edits, Toml, Errors);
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

const char *KindName(HostErrorKind Kind) {
  constexpr const char *Names[] = {"none",   "not_found", "outside", "link",    "not_regular",
                                   "exists", "damaged",   "busy",    "refused", "io"};
  static_assert(std::size(Names) == static_cast<size_t>(HostErrorKind::Io) + 1);
  return Names[static_cast<size_t>(Kind)];
}
} // namespace

// A command's result as the page reads it: the files written, the refusal by kind and reason,
// and the messages said on the way.
StudioAnswer StudioResultAnswer(const CommandResult &Done, const std::vector<std::string> &Lines) {
  StudioJson Files = StudioJson::array();
  for (const FileOutcome &File : Done.Files)
    Files.push_back(File.Shown);
  StudioJson Answer = {{"written", Files.empty() ? StudioJson(nullptr) : Files[0]},
                       {"files", Files},
                       {"status", Done.Status},
                       {"lines", Lines}};
  if (Done.Refusal) {
    Answer["refusal"] = {{"kind", KindName(Done.Refusal.Kind)}, {"why", Done.Refusal.Why}};
    // The first line says it; the page shows it as the reason.
    Answer["error"] = Done.Refusal.Why.substr(0, Done.Refusal.Why.find('\n'));
  } else {
    Answer["refusal"] = nullptr;
  }
  return StudioJsonAnswer(Answer, Done.Refusal ? StudioStatusOf(Done.Refusal.Kind) : 200);
}

void StudioLinesReporter::Say(const std::string &Text) {
  size_t From = 0;
  while (From < Text.size()) {
    size_t End = Text.find('\n', From);
    if (End == std::string::npos) End = Text.size();
    if (End > From) Lines.push_back(Text.substr(From, End - From));
    From = End + 1;
  }
}

int StudioDraftValues(const LookCarSet &Set, const StudioBody &Request, PackInput &Input,
                      StudioAnswer &Refusal) {
  const auto Edits = Request.find("edits");
  if (Edits != Request.end() && !Edits->is_object()) {
    Refusal = StudioError(400, "\"edits\" must be an object of field keys and values");
    return 0;
  }
  StudioBody Errors;
  CheckEdits(Set, Edits != Request.end() ? *Edits : StudioBody::object(), Errors, Input.Values);
  if (Errors.empty()) return 1;
  Refusal = StudioBodyAnswer(
      StudioBody{{"error", "a field does not pass the checks"}, {"errors", Errors}}, 422);
  return 0;
}

int StudioDraftPictures(const LookCarSet &Set, const StudioBody &Request, PackInput &Input,
                        StudioAnswer &Refusal) {
  // The bytes of each file as it was dropped, by bitmap index.
  const auto Pictures = Request.find("pictures");
  if (Pictures == Request.end()) return 1;
  if (!Pictures->is_object()) {
    Refusal = StudioError(400, "\"pictures\" must be an object");
    return 0;
  }
  const int Last = Set.Directory.HasTyres ? BitmapCount : FirstTyreIndex;
  for (auto It = Pictures->begin(); It != Pictures->end(); ++It) {
    const std::string &Key = It.key();
    if (Key.empty() || Key.size() > 2 || Key.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(Key) >= Last) {
      Refusal = StudioError(400, "no picture " + Key + " in this car set");
      return 0;
    }
    std::string Bytes;
    if (!It.value().is_string() || !StudioFromBase64(It.value().get<std::string>(), Bytes)) {
      Refusal = StudioError(400, "picture " + Key + " is not base64");
      return 0;
    }
    if (Bytes.rfind("\x89PNG", 0) != 0 && Bytes.rfind("BM", 0) != 0) {
      Refusal = StudioError(422, "picture " + Key + " is neither a PNG nor a BMP");
      return 0;
    }
    Input.Dropped[std::stoi(Key)] = std::vector<uint8_t>(Bytes.begin(), Bytes.end());
  }
  return 1;
}

StudioAnswer StudioCheck(StudioState &, const StudioCall &Call) {
  const StudioBody &Request = Call.Json;
  LookCarSet Set;
  StudioAnswer Refusal;
  if (!StudioReadCarSet(Call.Place("path"), Set, Refusal)) return Refusal;
  const auto Edits = Request.find("edits");
  if (Edits != Request.end() && !Edits->is_object())
    return StudioError(400, "\"edits\" must be an object of field keys and values");
  StudioBody Errors;
  CarSetValues Values;
  CheckEdits(Set, Edits != Request.end() ? *Edits : StudioBody::object(), Errors, Values);
  return StudioBodyAnswer(StudioBody{{"ok", Errors.empty()}, {"errors", Errors}});
}

StudioAnswer StudioSave(StudioState &, const StudioCall &Call) {
  const StudioBody &Request = Call.Json;
  const StudioPlace &From = Call.Place("path");
  LookCarSet Set;
  StudioAnswer Refusal;
  if (!StudioReadCarSet(From, Set, Refusal)) return Refusal;
  PackInput Input;
  if (!StudioDraftValues(Set, Request, Input, Refusal)) return Refusal;

  // Where the gate resolved it, in the folder it opened: written there, never by its name again.
  const StudioPlace &Out = Call.Place("out");
  if (HostSameFile(Out.Path, From.Path))
    return StudioError(409, "a car set is never saved over the one it was made from");
  HostPathKind Kind = HostPathKind::Missing;
  if (const HostError E = HostEntryAt(Out.Folder, Out.Name, Kind)) return StudioRefusal(E);
  const auto Asked = Request.find("overwrite");
  const int Overwrite = Asked != Request.end() && Asked->is_boolean() && Asked->get<bool>();
  if (Kind != HostPathKind::Missing && !Overwrite)
    // Not a fault: the page asks the user and sends the request again with overwrite.
    return StudioJsonAnswer({{"written", nullptr}, {"confirm", true}, {"exists", Out.Given}});
  // Saved again, a damaged car set would get a valid trailer over what is wrong in it.
  if (!Set.TrailerValid)
    return StudioError(422, "its checksum trailer does not match: a damaged car set is not "
                            "saved");
  if (!StudioDraftPictures(Set, Request, Input, Refusal)) return Refusal;

  // The car set built in memory, then put in place at once: nothing is left beside the output
  // whatever happens to this process.
  Input.Source = &Set;
  Input.Output = Out.Path;
  Input.Force = Overwrite;
  StudioLinesReporter Lines;
  PackResult Packed = PackCarSet(Input, Lines);
  if (!Packed.Done.Refusal) {
    if (const HostError Error = HostReplaceFileAt(Out.Folder, Out.Name, Packed.Bytes,
                                                  Overwrite ? HostReplaceMode::ReplaceWritable
                                                            : HostReplaceMode::CreateOnly)) {
      Stopped(Packed.Done, SayNothingWritten(Lines, Out.Path, Error));
    } else {
      for (const std::string &Mapping : Packed.Mappings)
        Lines.Say(Mapping);
      Packed.Done.Files.push_back({Out.Path, FileWritten});
      Lines.Say(CarSetWrittenLine(Out.Path, Packed));
    }
  }
  return StudioResultAnswer(Packed.Done, Lines.Lines);
}
