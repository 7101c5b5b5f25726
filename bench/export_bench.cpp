// export_bench.cpp - a whole data patch, a whole export, and the floor that a whole export
// cannot go below: the same file reads and writes and the same 19 converter starts.
//
// The converter is a copy of /bin/true in the scratch working directory, so only the
// exporter's own work and the cost of starting a program are measured.
#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

#include "carset/checksum.h"
#include "carset/identify.h"
#include "carset/layout.h"
#include "state/globals.h"
#include "game/patch.h"
#include "graphics/convert.h"
#include "host/file.h"
#include "host/spawn.h"
#include "support/carset_fixture.h"
#include "support/install_fixture.h"
#include "support/run.h"
#include "support/state.h"

namespace {
struct Bench {
  ScratchDir Dir;
  CarSetPlacement Placement;
  Bench() {
    std::filesystem::create_directory(Dir / "GP2");
    BuildInstallation(Dir / "GP2", InstallRecipe{});
    WriteWholeFile(Dir / "SET.GP2", BuildCarSet(MakeCarSetRecipe(3, 160), &Placement));
    std::filesystem::copy_file("/bin/true", Dir / "GP2JAM");
    if (chdir(Dir.Path.c_str()) != 0) throw std::runtime_error("chdir");
    // The run's messages would only measure the terminal.
    if (!std::freopen("/dev/null", "w", stderr)) throw std::runtime_error("stderr");
  }
};

Bench &Setup() {
  static Bench B;
  return B;
}

void Prepare() {
  ResetRunState();
  CarSetVersion = CheckAndGetCarSetVersion("SET.GP2");
}

void BM_DataPatch(benchmark::State &State) {
  Setup();
  Prepare();
  const uint16_t Identified = CarSetVersion;
  for (auto _ : State) {
    ResetRunState();
    CarSetVersion = Identified;
    if (!PatchGameFiles("SET.GP2", "GP2")) State.SkipWithError("data patch failed");
  }
}
BENCHMARK(BM_DataPatch)->Unit(benchmark::kMillisecond);

void BM_WholeExport(benchmark::State &State) {
  Setup();
  for (auto _ : State) {
    Prepare();
    int Ok = PatchGameFiles("SET.GP2", "GP2");
    for (int Index = 0; Index < 19; ++Index)
      Ok &= ConvertBitmap(Index, "SET.GP2", "GP2");
    if (!Ok) State.SkipWithError("export failed");
  }
}
BENCHMARK(BM_WholeExport)->Unit(benchmark::kMillisecond);

// The same bytes read and written with no work between, and the same starts of the converter.
void BM_ExportFloor(benchmark::State &State) {
  Bench &B = Setup();
  std::vector<uint8_t> Row(256);
  for (auto _ : State) {
    // Identification and the trailers: the car set and the save file read whole, twice and
    // once; the data area read, and as many bytes written into the two game files.
    IsCheckSum("SET.GP2");
    IsCheckSum("GP2/F1GSTATE.SAV");
    WriteCheckSum("GP2/F1GSTATE.SAV");
    {
      FilePtr CarSet = HostOpen("SET.GP2", "rb");
      FilePtr Exe = HostOpen("GP2/GP2.EXE", "rb+");
      std::vector<uint8_t> Data(2381 + 66);
      HostReadAt(CarSet.get(), B.Placement.DataArea, Data.data(), Data.size());
      HostWriteAt(Exe.get(), 1950190, Data.data(), Data.size());
    }
    for (int Index = 0; Index < 19; ++Index) {
      FilePtr CarSet = HostOpen("SET.GP2", "rb");
      FilePtr Bmp = HostOpen("FLOOR.BMP", "wbx");
      std::setvbuf(Bmp.get(), nullptr, _IONBF, 0);
      std::fwrite(Row.data(), 1, 1078, Bmp.get()); // head and colour table
      for (int r = 0; r < BitmapRows[Index]; ++r) {
        HostReadAt(CarSet.get(), B.Placement.FirstPixel[Index] + 256 * r, Row.data(), 256);
        std::fwrite(Row.data(), 1, 256, Bmp.get());
      }
      Bmp.reset();
      HostSpawnFromWorkDir("GP2JAM", {"-BFLOOR.BMP", "-JGP2/GAMEJAMS/X.JAM", "-Y"});
      HostDelete("FLOOR.BMP");
    }
  }
}
BENCHMARK(BM_ExportFloor)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
