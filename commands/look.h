// look.h - what the car set commands share: the car set, checked and read; CARSET.TOML over it;
// their inputs read within bounds and their outputs written only where they may be
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "carset/carset.h"
#include "carset/layout.h"
#include "commands/result.h"
#include "host/error.h"
#include "report/report.h"

// A car set read for looking at: the value read once, with its data and settings picked out.
struct LookCarSet : CarSet, CarSetValues {};

// Messages dropped, for a caller that takes a refusal's reason alone.
struct QuietReporter : Reporter {
  void Say(const std::string &) override {}
  void Print(const std::string &) override {}
  void Banner() override {}
  void Usage() override {}
};

// How a damaged trailer is met: shown under a warning, or refused unless forced.
enum TrailerRule { WarnOnDamage, RefuseDamage, ForceDamage };

// Identifies the car set, checks its trailer by Rule, and reads its directory, driver-zero
// byte, data sections and settings block. Every section it reads, and with WithBitmaps every
// bitmap, must lie inside the file before the trailer. The warning of a damaged trailer goes
// to Report; a refusal comes back with its message as Why (its lines, without the last line
// end), said by nobody yet.
HostError ReadLookCarSet(const std::string &Path, TrailerRule Rule, int WithBitmaps,
                         LookCarSet *Set, Reporter &Report);
// The same for a car set's bytes already in memory, Path for messages.
HostError ReadLookCarSetBytes(const std::string &Path, std::vector<uint8_t> Bytes, TrailerRule Rule,
                              int WithBitmaps, LookCarSet *Set, Reporter &Report);

// CARSET.TOML of a car set read for looking at, and read back over one.
std::string CarSetToml(const LookCarSet &Set);
int ReadCarSetToml(const std::string &Path, const std::string &Text, const LookCarSet *Source,
                   int TyrePictures, CarSetValues *Values, std::vector<std::string> *Errors);

// Why Path cannot take a command's output, None when it can: nothing there yet, or a regular
// file that is not one of Inputs, replaced only with Replace (--force). A folder, a link, a
// device or a pipe is never written. Why is in words for after "<Path> - ".
HostError OutputRefusal(const std::string &Path, int Replace,
                        const std::vector<std::string> &Inputs);

// Path given Bytes as its whole content through a handle of its folder: staged beside it,
// synced, renamed over it. With Replace a regular file its user may write is replaced, else
// nothing may stand under the name, even when something appears there meanwhile. Why is for
// after "<Path> - ".
HostError WriteOutput(const std::string &Path, const std::vector<uint8_t> &Bytes, int Replace);

// The command stopped by Refusal, with status 1; SayStopped says the refusal's Why first, as
// the whole message.
void Stopped(CommandResult &Done, const HostError &Refusal);
void SayStopped(Reporter &Report, CommandResult &Done, const HostError &Refusal);

// Says "<Path> - <Why>; nothing was written.", Path as a terminal may show it, and gives the
// refusal back for the result, its Why naming the file: "<Path> - <Why>".
HostError SayNothingWritten(Reporter &Report, const std::string &Path, const HostError &Refusal);

// Reads a whole input file of at most Most bytes, its size checked before anything is
// allocated; the refusal's Why is for after "<Path> - ".
HostError ReadBoundedInput(const std::string &Path, int64_t Most, std::vector<uint8_t> *Bytes);
