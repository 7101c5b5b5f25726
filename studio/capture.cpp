// capture.cpp - POST /api/capture: a game of the Studio's folders captured as a car set beside
// them, answered as a Save is
#include "studio/capture.h"

#include "commands/capture.h"
#include "commands/look.h"
#include "host/folder.h"
#include "studio/state.h"

StudioAnswer StudioCapture(StudioState &State, const StudioCall &Call) {
  const StudioPlace &Game = Call.Place("game");
  // The gate's SaveTarget place lies in no game directory or VELMORA.BAK and is new or a car
  // set; the capture's own check adds what only it knows: not one of this game's files.
  const StudioPlace &Out = Call.Place("out");
  if (const HostError Refusal = CaptureOutputRefusal(Game.Path, Out.Path, 1))
    return StudioError(StudioStatusOf(Refusal.Kind), Out.Given + " - " + Refusal.Why);
  HostPathKind Kind = HostPathKind::Missing;
  if (const HostError E = HostEntryAt(Out.Folder, Out.Name, Kind)) return StudioRefusal(E);
  const auto Asked = Call.Json.find("overwrite");
  const int Overwrite = Asked != Call.Json.end() && Asked->is_boolean() && Asked->get<bool>();
  if (Kind != HostPathKind::Missing && !Overwrite)
    // Not a fault: the page asks the user and sends the request again with overwrite.
    return StudioJsonAnswer({{"written", nullptr}, {"confirm", true}, {"exists", Out.Given}});

  StudioLinesReporter Report;
  CaptureRequest Capture;
  Capture.Game = Game.Path;
  Capture.Cancelled = [&State] {
    std::lock_guard<std::mutex> Hold(State.Lock);
    return State.Stopping;
  };
  CaptureResult Result = CaptureCarSet(Capture, Report);
  if (Result.Done.Status)
    return StudioJsonAnswer({{"error", Result.Done.Refusal.Why}, {"lines", Report.Lines}},
                            StudioStatusOf(Result.Done.Refusal.Kind));
  // Through the folder the gate opened, never by the name again.
  if (const HostError Wrote = HostReplaceFileAt(Out.Folder, Out.Name, Result.Bytes,
                                                Overwrite ? HostReplaceMode::ReplaceWritable
                                                          : HostReplaceMode::CreateOnly))
    return StudioJsonAnswer({{"error", Out.Given + " - " + Wrote.Why}, {"lines", Report.Lines}},
                            StudioStatusOf(Wrote.Kind));
  StudioJson Unmatched = StudioJson::array();
  for (const UnmatchedField &Field : Result.Unmatched)
    Unmatched.push_back(
        {{"field", Field.What}, {"file", Field.File}, {"line", UnmatchedLine(Field)}});
  return StudioJsonAnswer({{"written", Out.Path},
                           {"lines", Report.Lines},
                           {"game_settings", Result.HasGameSettings != 0},
                           {"unmatched", Unmatched},
                           {"unmatched_jams", Result.UnmatchedJams}});
}
