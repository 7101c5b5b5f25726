// capture.cpp - POST /api/capture: a game of the Studio's folders captured as a car set beside
// them, answered as a Save is
#include "studio/capture.h"

#include "commands/capture.h"
#include "commands/look.h"
#include "host/file.h"
#include "host/path.h"
#include "host/resolve.h"
#include "studio/paths.h"
#include "studio/state.h"

namespace {
// The capture's lines as the page shows them, one a line, its blank lines left out.
struct LineReporter : Reporter {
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

int StatusOf(HostErrorKind Kind) {
  switch (Kind) {
  case HostErrorKind::NotFound:
    return 404;
  case HostErrorKind::Outside:
  case HostErrorKind::Link:
    return 403;
  case HostErrorKind::NotRegular:
  case HostErrorKind::Exists:
  case HostErrorKind::Busy:
    return 409;
  case HostErrorKind::Damaged:
    return 422;
  case HostErrorKind::Refused:
    return 400;
  default:
    return 500;
  }
}

} // namespace

StudioAnswer StudioCapture(StudioState &State, const StudioJson &Request) {
  std::string Why;
  const std::string Game = StudioGameOf(State, Request, Why);
  if (Game.empty())
    return StudioError(Why.find("holds no GP2.EXE") != std::string::npos ? 404 : 403, Why);
  if (!Request.contains("out") || !Request["out"].is_string())
    return StudioError(400, "\"out\" must name the car set to write");
  const std::string Named = Request["out"].get<std::string>();
  const std::string Out = StudioOutputPath(State, Named, Why);
  if (Out.empty()) return StudioError(403, Why);
  // A game directory is one that holds GP2.EXE.
  if (FolderOrAbove(
          HostResolvePath(Out.substr(0, Out.size() - HostBaseName(Out).size())),
          [](const std::string &F) { return HostIsRegularFile(HostLocate(F, "GP2.EXE")); }))
    return StudioError(403, Named + " lies in a game directory, which a capture never writes into");
  // Whether it may be replaced is the page's question, asked below.
  const HostError Refusal = CaptureOutputRefusal(Game, Out, 1);
  if (Refusal) return StudioError(StatusOf(Refusal.Kind), Named + " - " + Refusal.Why);
  const int Overwrite = Request.contains("overwrite") && Request["overwrite"].is_boolean() &&
                        Request["overwrite"].get<bool>();
  if (HostExists(Out) && !Overwrite)
    // Not a fault: the page asks the user and sends the request again with overwrite.
    return StudioJsonAnswer({{"written", nullptr}, {"confirm", true}, {"exists", Named}});

  LineReporter Report;
  CaptureRequest Capture;
  Capture.Game = Game;
  Capture.Cancelled = [&State] {
    std::lock_guard<std::mutex> Hold(State.Lock);
    return State.Stopping;
  };
  CaptureResult Result = CaptureCarSet(Capture, Report);
  if (Result.Done.Status)
    return StudioJsonAnswer({{"error", Result.Done.Refusal.Why}, {"lines", Report.Lines}},
                            StatusOf(Result.Done.Refusal.Kind));
  const HostError Wrote = WriteOutput(Out, Result.Bytes, Overwrite);
  if (Wrote)
    return StudioJsonAnswer({{"error", Named + " - " + Wrote.Why}, {"lines", Report.Lines}},
                            StatusOf(Wrote.Kind));
  StudioJson Unmatched = StudioJson::array();
  for (const UnmatchedField &Field : Result.Unmatched)
    Unmatched.push_back(
        {{"field", Field.What}, {"file", Field.File}, {"line", UnmatchedLine(Field)}});
  return StudioJsonAnswer({{"written", Out},
                           {"lines", Report.Lines},
                           {"game_settings", Result.HasGameSettings != 0},
                           {"unmatched", Unmatched},
                           {"unmatched_jams", Result.UnmatchedJams}});
}
