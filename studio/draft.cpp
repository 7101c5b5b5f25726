// draft.cpp - an install or dry run of what the page shows: the car set built from the draft in
// memory, never as a file, and installed from those bytes
#include "carset/carset.h"
#include "commands/look.h"
#include "commands/pack.h"
#include "studio/routes.h"
#include "studio/state.h"
#include "studio/views.h"

StudioAnswer StudioInstallDraft(StudioState &State, const StudioCall &Call) {
  LookCarSet Set;
  StudioAnswer Refusal;
  if (!StudioReadCarSet(Call.Place("car_set"), Set, Refusal)) return Refusal;
  PackInput Input;
  if (!StudioDraftValues(Set, Call.Json, Input, Refusal) ||
      !StudioDraftPictures(Set, Call.Json, Input, Refusal))
    return Refusal;
  // Built again, a damaged car set would get a valid trailer over what is wrong in it.
  if (!Set.TrailerValid)
    return StudioError(422, "its checksum trailer does not match: a damaged car set is not "
                            "installed with edits");
  Input.Source = &Set;
  StudioLinesReporter Lines;
  PackResult Packed = PackCarSet(Input, Lines);
  if (Packed.Done.Refusal) return StudioResultAnswer(Packed.Done, Lines.Lines);
  return StudioRunInstall(State, Call, std::move(Packed.Bytes), 1);
}
