// capture.h - the Studio's capture of a game as a car set
#pragma once

#include "studio/routes.h"

// POST /api/capture {game, out, overwrite}: the game captured into out, answered as a Save is
// ({written}, or {confirm: true} when out exists and overwrite is not given); never into a game
// directory or a VELMORA.BAK, and only under the Studio's folders.
StudioAnswer StudioCapture(StudioState &State, const StudioJson &Request);
