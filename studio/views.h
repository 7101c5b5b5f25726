// views.h - the routes of the page's views: pictures as palette indexes, exports in the game
// palette, the game's JAMs, installs of a draft, pictures painted in the user's own program
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "studio/routes.h"

// The page's pictures as palette indexes: for each picture 256 x rows bytes, top row first.
// GET /api/carset/indexes?path=P&fix=0|1: the game palette (768 bytes, red, green, blue of each
// index) then every picture of the car set in index order, one answer.
StudioAnswer StudioIndexes(StudioState &State, const std::string &Path, const std::string &Fix);
// GET /api/palette?format=gpl|act|pal|png|rgb: the game palette as a file, rgb its 768 bytes.
StudioAnswer StudioPaletteFile(const std::string &Format);
// POST /api/picture/export?width=W&format=png|bmp&name=N, the indexes as the body: the picture
// as an indexed PNG or an 8-bit BMP in the game palette, named N for the download.
StudioAnswer StudioExport(const std::string &Width, const std::string &Format,
                          const std::string &Name, const std::string &Indexes);
// GET /api/game/jams?game=G: every JAM under the installation's GAMEJAMS, no link followed.
StudioAnswer StudioGameJams(StudioState &State, const std::string &Game);
// GET /api/game/jam?game=G&name=R: the JAM at R (as the list names it), its textures and its
// canvas as palette indexes (base64).
StudioAnswer StudioGameJam(StudioState &State, const std::string &Game, const std::string &Name);
// POST /api/install/draft: /api/install's request with the draft ("edits", "pictures" as the
// save takes them): the car set is built from the draft in the Studio's private folder, installed
// from there, and removed.
StudioAnswer StudioInstallDraft(StudioState &State, const StudioJson &Request);
// POST /api/picture/map?index=N&dither=0|1, the picture file as the body: the picture in the
// game palette as the page draws it ("indexes", base64) and as the save and the install take
// it ("bmp"), with the mapping's report; 422 with "error" when refused.
StudioAnswer StudioMap(const std::string &Index, const std::string &Dither,
                       const std::string &Picture);
// The same for a picture file's bytes; Keep (null or the picture's indexes before) as
// ImportPicture takes it. {"error": why} when refused.
StudioJson StudioMapped(const std::string &Bytes, int Index, int Dither, const uint8_t *Keep);
// POST /api/paint?index=N&name=X, the indexes as the body: the picture as an indexed PNG in the
// Studio's private folder, opened in the system's program for it. GET /api/paint?id=K: what that
// file holds now, taken into the game palette, with a version that grows at each save of it.
StudioAnswer StudioPaintStart(StudioState &State, const std::string &Index, const std::string &Name,
                              const std::string &Indexes);
StudioAnswer StudioPaintState(StudioState &State, const std::string &Id);

// POST /api/carset/derive {path, edits}: what the game gets from the car set with the edits that
// are numbers the fields can hold: --info --json's driver_zero, teams, drivers and settings.
StudioAnswer StudioDerive(StudioState &State, const StudioJson &Request);
// GET /api/hello: a small answer by which the page knows that this Studio still runs.
StudioAnswer StudioHello(StudioState &State);
// The page for a browser whose address or cookie holds no token of this start.
StudioAnswer StudioStalePage();

// An indexed PNG (colour type 3, the game palette) and an 8-bit BMP of Width x Rows palette
// indexes given top row first.
std::vector<uint8_t> StudioIndexedPng(const uint8_t *Indexes, int Width, int Rows);
std::vector<uint8_t> StudioIndexedBmp(const uint8_t *Indexes, int Width, int Rows);

// The Studio's private folder, made at first use and removed with everything in it when the
// Studio ends; "" with Why when none can be made.
std::string StudioWorkFolder(StudioState &State, std::string &Why);
// At the Studio's start: removes the private folders that killed Studios left.
void StudioClearLeftWorkFolders();
