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

// CARSET.TOML of the car set with the edits put in place of its values; 0 with Why naming an
// edit of a field the file does not have, or of a value of no kind a field takes.
int Edited(const std::string &Toml, const StudioJson &Edits, std::string &Out, std::string &Bad,
           std::string &Why) {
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
      if (Edits.contains(Key)) {
        const std::string Value = TomlValue(Edits[Key]);
        if (Value.empty()) {
          Bad = Key;
          Why = "must be text, a whole number, or a list of whole numbers";
          return 0;
        }
        Line = Line.substr(0, Equals + 3) + Value;
        Used.insert(Key);
      }
    }
    Out += Line + "\n";
  }
  for (auto It = Edits.begin(); It != Edits.end(); ++It)
    if (!Used.count(It.key()) || It.key().find(".Slot") != std::string::npos ||
        It.key().find(".Jam") != std::string::npos || It.key() == "CarSet.Form" ||
        It.key() == "CarSet.HasTyres" || It.key() == "CarSet.HasGameSettings") {
      Bad = It.key();
      Why = "no field of this car set that can be edited";
      return 0;
    }
  return 1;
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

// The edit that a message about Field is for: the field itself, or an item of it.
std::string EditOf(const StudioJson &Edits, const std::string &Field) {
  for (auto It = Edits.begin(); It != Edits.end(); ++It)
    if (Field == It.key() || Field.rfind(It.key() + "[", 0) == 0) return It.key();
  return "";
}

// Checks every edit as --pack would: each field's message under its key in Errors. Values are
// the car set's values, edited, when all are right.
void CheckEdits(const LookCarSet &Source, StudioJson Edits, StudioJson &Errors,
                CarSetValues &Values) {
  Errors = StudioJson::object();
  const std::string Original = CarSetToml(Source);
  // Each round finds the first fault of those left, until none is left.
  const size_t Rounds = Edits.size() + 1;
  for (size_t Round = 0; Round < Rounds; ++Round) {
    std::string Toml, Bad, Why;
    if (!Edited(Original, Edits, Toml, Bad, Why)) {
      Errors[Bad] = Why;
      Edits.erase(Bad);
      continue;
    }
    std::vector<std::string> Messages;
    if (ReadCarSetToml("CARSET.TOML", Toml, &Source, Source.Directory.HasTyres, &Values, &Messages))
      return;
    const std::string &Message = Messages.front();
    std::string Field;
    SplitMessage(Message, Field, Why);
    const std::string Key = EditOf(Edits, Field);
    const std::string Suffix = "; nothing was written.";
    if (Why.size() > Suffix.size() &&
        Why.compare(Why.size() - Suffix.size(), Suffix.size(), Suffix) == 0)
      Why.resize(Why.size() - Suffix.size());
    if (Key.empty()) {
      Errors[Field.empty() ? "*" : Field] = Why;
      return;
    }
    Errors[Key] = Field == Key ? Why : Field + ": " + Why;
    Edits.erase(Key);
  }
}

int SourceOf(StudioState &State, const StudioJson &Request, LookCarSet &Set, std::string &Resolved,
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

StudioJson EditsOf(const StudioJson &Request) {
  return Request.contains("edits") ? Request["edits"] : StudioJson::object();
}

// The car set writer's messages, kept line by line for the answer.
struct LinesReporter : Reporter {
  std::vector<std::string> Lines;
  void Say(const std::string &Text) override {
    size_t From = 0;
    while (From < Text.size()) {
      size_t End = Text.find('\n', From);
      if (End == std::string::npos) End = Text.size();
      if (End > From) Lines.push_back(Text.substr(From, End - From));
      From = End + 1;
    }
  }
  void Print(const std::string &Text) override { Say(Text); }
  void Banner() override {}
  void Usage() override {}
};

const char *KindName(HostErrorKind Kind) {
  constexpr const char *Names[] = {"none",   "not_found", "outside", "link",    "not_regular",
                                   "exists", "damaged",   "busy",    "refused", "io"};
  static_assert(std::size(Names) == static_cast<size_t>(HostErrorKind::Io) + 1);
  return Names[static_cast<size_t>(Kind)];
}

// The HTTP status of a refusal of each kind, as every route answers them.
int StatusOf(HostErrorKind Kind) {
  constexpr int Statuses[] = {200, 404, 403, 403, 409, 409, 422, 409, 400, 500};
  static_assert(std::size(Statuses) == static_cast<size_t>(HostErrorKind::Io) + 1);
  return Statuses[static_cast<size_t>(Kind)];
}

// A command's result as the page reads it: the files written, the refusal by kind and reason,
// and the messages said on the way.
StudioJson ResultJson(const CommandResult &Done, const std::vector<std::string> &Lines) {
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
  return Answer;
}
} // namespace

StudioAnswer StudioCheck(StudioState &State, const StudioJson &Request) {
  LookCarSet Set;
  std::string Resolved;
  StudioAnswer Refusal;
  if (!SourceOf(State, Request, Set, Resolved, Refusal)) return Refusal;
  StudioJson Errors;
  CarSetValues Values;
  CheckEdits(Set, EditsOf(Request), Errors, Values);
  return StudioJsonAnswer({{"ok", Errors.empty()}, {"errors", Errors}});
}

StudioAnswer StudioSave(StudioState &State, const StudioJson &Request) {
  LookCarSet Set;
  std::string Source;
  StudioAnswer Refusal;
  if (!SourceOf(State, Request, Set, Source, Refusal)) return Refusal;
  StudioJson Errors;
  PackInput Input;
  CheckEdits(Set, EditsOf(Request), Errors, Input.Values);
  if (!Errors.empty())
    return StudioJsonAnswer({{"error", "a field does not pass the checks"}, {"errors", Errors}},
                            422);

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
  // Saved again, a damaged car set would get a valid trailer over what is wrong in it.
  if (!Set.TrailerValid)
    return StudioError(422, "its checksum trailer does not match: a damaged car set is not "
                            "saved");

  // The pictures dropped: the bytes of each file as it was dropped, by bitmap index.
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
      Input.Dropped[std::stoi(Key)] = std::vector<uint8_t>(Bytes.begin(), Bytes.end());
    }
  }

  // The car set built in memory, then put in place at once: nothing is left beside the output
  // whatever happens to this process.
  Input.Source = &Set;
  Input.Output = Out;
  Input.Force = Overwrite;
  LinesReporter Lines;
  PackResult Packed = PackCarSet(Input, Lines);
  if (!Packed.Done.Refusal) {
    if (const HostError Error = WriteOutput(Out, Packed.Bytes, Overwrite)) {
      Stopped(Packed.Done, SayNothingWritten(Lines, Out, Error));
    } else {
      for (const std::string &Mapping : Packed.Mappings)
        Lines.Say(Mapping);
      Packed.Done.Files.push_back({Out, FileWritten});
      Lines.Say(CarSetWrittenLine(Out, Packed));
    }
  }
  const StudioJson Answer = ResultJson(Packed.Done, Lines.Lines);
  if (!Packed.Done.Refusal) return StudioJsonAnswer(Answer);
  return StudioJsonAnswer(Answer, StatusOf(Packed.Done.Refusal.Kind));
}
