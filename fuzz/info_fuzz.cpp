// info_fuzz.cpp - any bytes as a car set through velmora --info, as tables and as JSON
//
// The input is the car set file (its trailer renewed unless the length is a multiple of 7, so
// that most inputs get past the checksum; the others try the damaged-trailer warning). After
// each input: the status is 0 or 1, and with --json and status 0 the output parses as JSON.
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "driver/longopts.h"
#include "support/carset_fixture.h"
#include "support/run.h"

namespace {
void Check(bool Condition) {
  if (!Condition) std::abort();
}

// Runs velmora --info on the car set with its standard output into Output; the status.
int Info(std::string Set, const char *Output, bool Json) {
  Check(std::freopen(Output, "w", stdout) != nullptr);
  char Program[] = "velmora", Command[] = "--info", AsJson[] = "--json";
  char *Argv[] = {Program, Command, Set.data(), AsJson, nullptr};
  const int Status = RunCommandLine(Json ? 4 : 3, Argv);
  Check(std::fflush(stdout) == 0);
  return Status;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  static ScratchDir Dir;
  static const std::string Set = Dir / "SET.GP2", Text = Dir / "info.txt",
                           JsonOut = Dir / "info.json";
  std::vector<uint8_t> CarSet(Data, Data + Size);
  if (Size >= 4 && Size % 7 != 0) RenewTrailer(CarSet);
  WriteWholeFile(Set, CarSet);

  const int TextStatus = Info(Set, Text.c_str(), false);
  Check(TextStatus == 0 || TextStatus == 1);
  const int JsonStatus = Info(Set, JsonOut.c_str(), true);
  Check(JsonStatus == TextStatus);
  if (JsonStatus == 0) {
    const std::vector<uint8_t> Bytes = ReadWholeFile(JsonOut);
    Check(nlohmann::json::accept(Bytes.begin(), Bytes.end()));
  }
  return 0;
}
