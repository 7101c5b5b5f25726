// capture.h - velmora --capture <GP2 directory> <Car Set> [--force]: what a game holds, as a
// car set that installs it back
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "commands/result.h"
#include "game/capture.h"
#include "report/report.h"

struct CaptureRequest {
  std::string Game; // the GP2 directory as given; only read
  std::string Out;  // the car set to write
  int Force = 0;    // an existing regular file may be replaced
  // Asked at each safe point; 1 stops the capture there, nothing written. Null: never.
  std::function<int()> Cancelled;
};

struct CaptureResult {
  CommandResult Done;
  std::string GameVersion; // the game's own version string
  // The fields whose bytes no car set value writes; the car set holds no game settings when
  // any of them is a setting.
  std::vector<UnmatchedField> Unmatched;
  // The JAM files whose picture the converter writes back with other bytes, each with why.
  std::vector<std::string> UnmatchedJams;
  int HasGameSettings = 0;
  std::vector<uint8_t> Bytes; // the car set, from CaptureCarSet
};

// The game in Request.Game as the bytes of a version 160 car set with tyres, in Bytes; nothing
// is written and Out and Force are not looked at. A refusal (no GP2.EXE, an unknown version, a
// JAM missing or refused) says each fault in a line, with status 1.
CaptureResult CaptureCarSet(const CaptureRequest &Request, Reporter &Report);

// Why Out may not take the capture of Game, none when it may: it exists (without Force), is a
// link, a folder or a device, is one of the game's files, or lies inside the game directory or
// a VELMORA.BAK, which a capture never writes into.
HostError CaptureOutputRefusal(const std::string &Game, const std::string &Out, int Force);

// 1 when the resolved folder Folder, or a folder it lies in, is one that Is takes. Told by the
// files themselves where Is compares them, so another spelling of a name is no way out.
int FolderOrAbove(std::string Folder, const std::function<int(const std::string &)> &Is);

// CaptureCarSet, then the car set replaces Request.Out atomically; the game is only read.
CaptureResult Capture(const CaptureRequest &Request, Reporter &Report);
