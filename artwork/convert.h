// convert.h - the pictures of an install: each bitmap of the car set as the BMP the converter
// takes, its JAM file, and the temporary BMP that carries it to the converter
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "carset/carset.h"
#include "carset/layout.h"
#include "host/file.h"
#include "host/folder.h"

// The whole BMP of bitmap Index as the export writes it: the head in the game palette, then the
// pixel rows of the car set, green-fixed when FixGreens is set. 1 when every pixel lies inside
// the car set before its trailer; 0 otherwise, Bmp then empty.
int BitmapFileBytes(const CarSet &Set, int Index, int FixGreens, std::vector<uint8_t> *Bmp);

// Bitmap Index's JAM file in the game directory szGame: as found on disk, and as built for
// messages.
std::string JamPath(const std::string &szGame, int Index);
// Every bitmap's JamPath, GAMEJAMS located once.
std::array<std::string, BitmapCount> LocateJams(const std::string &szGame);
std::string JamShown(const std::string &szGame, int Index);
// 1 when szJamPath is a JAM file the converter can take, having made it writable; a dry run
// checks without changing anything that it is readable and could be made writable.
int JamUsable(const std::string &szJamPath, int DryRun);

// Creates the temporary BMP for the bitmap Name in Folder ("." the working directory) and never
// over an existing file: NAME.BMP when no file of that name exists in any case (WorkNames: the
// names Folder held when the run started), otherwise the first free DOS 8.3 name of NAME~1.BMP,
// NAME~2.BMP..., NAME shortened to make room. The stream is unbuffered, so a failed write shows
// at once. Empty when none could be created; szBmpName is the path used, the bare name in the
// working directory.
FilePtr CreateTemporaryBmp(const std::string &Folder, const std::string &Name,
                           const std::vector<std::string> &WorkNames, std::string *szBmpName);
// Bmp written whole into a new temporary BMP of Name, closed, its path in szBmpName. 0 with the
// errno value in Error: szBmpName is then empty when none could be created, else the BMP whose
// write failed, deleted again.
int WriteTemporaryBmp(const std::string &Folder, const std::string &Name,
                      const std::vector<std::string> &WorkNames, const std::vector<uint8_t> &Bmp,
                      std::string *szBmpName, int *Error);

// While a temporary BMP (szBmpName in Folder) is with the converter, a note stands beside it under
// the temporary name (HostBesideName) with the BMP's size and hash; it goes when Note is destroyed.
// A run killed meanwhile leaves both, and the next run's RemoveTemporaryBmpLeftovers removes
// exactly that BMP, never a file of the user's that has its name. 0 when the note cannot be
// written: the BMP then goes to the converter all the same.
int NoteTemporaryBmp(const std::string &Folder, const std::string &szBmpName,
                     const std::vector<uint8_t> &Bmp, HostStagedFile &Note);
// Removes what killed runs left in Folder: each note with the BMP it names, when that BMP still
// holds the bytes noted (else the note alone).
void RemoveTemporaryBmpLeftovers(const std::string &Folder);
