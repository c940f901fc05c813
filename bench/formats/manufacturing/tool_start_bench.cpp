// A tool's fixed cost: boardinfo reading a Gerber file of one flash, as a
// whole fresh process, beside gerbv (Debian) exporting the same file as a
// PNG of 640 x 480 (without a size gerbv cannot scale one flash), in the
// same run. What is left is the program's start, not the file.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/formats/manufacturing/process_pair.h"
#include "bench/formats/pads/pads_process.h"
#include "bench/quick_pass.h"
#include "platform/files.h"

using namespace qeLibrary;

namespace {

void BM_OneFlashBoardinfoAndGerbv(benchmark::State& state) {
  const std::string boardinfo = qeBench::BuildToolPath("boardinfo");
  if (boardinfo.empty()) {
    state.SkipWithError("boardinfo is not built");
    return;
  }
  const std::string folder = plat::MakePrivateFolder(plat::TempFolder(), "oneflash");
  const std::string gerber = folder + "/flash.gbr", png = folder + "/flash.png";
  plat::WriteWholeFile(gerber, "%FSLAX26Y26*%\n%MOIN*%\n%ADD10C,0.010*%\nD10*\nX1000000Y1000000D03*\nM02*\n");
  qeBench::stRun ours, theirs;
  for (auto _ : state) {
    ours = qeBench::RunProcess({boardinfo, gerber}, "/dev/null", "/dev/null");
    theirs = qeBench::RunProcess({"gerbv", "-x", "png", "-w", "640x480", "-o", png, gerber}, "/dev/null", "/dev/null");
  }
  plat::RemoveTree(folder);
  if (!ours.ExitedZero()) {
    state.SkipWithError("boardinfo failed");
    return;
  }
  state.counters["boardinfo_ms"] = ours.seconds * 1000;
  state.counters["boardinfo_MB"] = ours.peakMb;
  if (theirs.ok) {
    state.counters["gerbv_ms"] = theirs.seconds * 1000;
    state.counters["gerbv_MB"] = theirs.peakMb;
  }
  qeBench::SetTimeRatio(state, ours.seconds, "gerbv", theirs);
}
BENCHMARK(BM_OneFlashBoardinfoAndGerbv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(qeBench::Rounds(5));

// A picture's fixed cost: boardpng drawing the same one flash at 1920 x 1080
// beside gerbv exporting it at the same size, each a fresh process.
void BM_OneFlashBoardpngAndGerbv(benchmark::State& state) {
  const std::string boardpng = qeBench::BuildToolPath("boardpng");
  if (boardpng.empty()) {
    state.SkipWithError("boardpng is not built");
    return;
  }
  const std::string folder = plat::MakePrivateFolder(plat::TempFolder(), "oneflashpng");
  const std::string gerber = folder + "/flash.gbr";
  plat::WriteWholeFile(gerber, "%FSLAX26Y26*%\n%MOIN*%\n%ADD10C,0.010*%\nD10*\nX1000000Y1000000D03*\nM02*\n");
  qeBench::RunBeside(state, {boardpng, "--size", "1920x1080", "-o", folder + "/ours.png", gerber},
                     {"gerbv", "-x", "png", "-w", "1920x1080", "-o", folder + "/gerbv.png", gerber}, "boardpng",
                     "gerbv");
  plat::RemoveTree(folder);
}
BENCHMARK(BM_OneFlashBoardpngAndGerbv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
