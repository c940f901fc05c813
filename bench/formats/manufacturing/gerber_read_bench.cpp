// Reading a generated RS-274X file of about 100 MB (macro flashes, draws,
// dark regions with clear regions inside) beside gerbv, the independent
// reader, rendering the same file to PNG in the same run; and imports of 1,
// 10 and 20 files, where Bind runs after every file.
//
// NORVANE_GERBER_BENCH_MB sets another size of the large file. Without
// gerbv on the search path its benchmark reports itself skipped.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/qeMsg.h"
#include "formats/framework/qeManagedBoard.h"
#include "formats/manufacturing/qePcbParserGBR.h"

extern char** environ;

using namespace qeLibrary;
namespace fs = std::filesystem;

namespace {

std::string Coord(int64_t v) { return std::to_string(v); }

// One cell: a chain of draws, flashes of a rectangle and of a macro, a dark
// region and a clear region inside it.
void WriteCell(std::FILE* f, int64_t cell) {
  const int64_t x0 = (cell % 400) * 2000, y0 = (cell / 400) * 2000;
  std::fputs("G54D10*\n", f);
  std::fprintf(f, "X%sY%sD02*\n", Coord(x0).c_str(), Coord(y0).c_str());
  for (int k = 1; k <= 16; ++k)
    std::fprintf(f, "X%sY%sD01*\n", Coord(x0 + k * 100).c_str(), Coord(y0 + (k % 2) * 150).c_str());
  std::fputs("G54D11*\n", f);
  for (int k = 0; k < 3; ++k)
    std::fprintf(f, "X%sY%sD03*\n", Coord(x0 + 300 * k).c_str(), Coord(y0 + 500).c_str());
  std::fputs("G54D12*\n", f);
  std::fprintf(f, "X%sY%sD03*\n", Coord(x0 + 1000).c_str(), Coord(y0 + 500).c_str());
  std::fprintf(f, "G36*\nX%sY%sD02*\nX%sY%sD01*\nX%sY%sD01*\nX%sY%sD01*\nX%sY%sD01*\nG37*\n",
               Coord(x0).c_str(), Coord(y0 + 800).c_str(), Coord(x0 + 1800).c_str(),
               Coord(y0 + 800).c_str(), Coord(x0 + 1800).c_str(), Coord(y0 + 1800).c_str(),
               Coord(x0).c_str(), Coord(y0 + 1800).c_str(), Coord(x0).c_str(),
               Coord(y0 + 800).c_str());
  std::fprintf(f, "%%LPC*%%\nG36*\nX%sY%sD02*\nX%sY%sD01*\nX%sY%sD01*\nX%sY%sD01*\nG37*\n%%LPD*%%\n",
               Coord(x0 + 500).c_str(), Coord(y0 + 1000).c_str(), Coord(x0 + 900).c_str(),
               Coord(y0 + 1000).c_str(), Coord(x0 + 900).c_str(), Coord(y0 + 1400).c_str(),
               Coord(x0 + 500).c_str(), Coord(y0 + 1000).c_str());
}

// Writes a file of about `bytes`; answers its size.
int64_t Generate(const std::string& path, int64_t bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fputs("%FSLAX24Y24*%\n%MOIN*%\n", f);
  std::fputs("%AMCROSS*21,1,$1,$2,0,0,0*21,1,$2,$1,0,0,0*%\n", f);
  std::fputs("%ADD10C,0.008*%\n%ADD11R,0.06X0.04*%\n%ADD12CROSS,0.05X0.02*%\n", f);
  for (int64_t cell = 0; std::ftell(f) < bytes; ++cell) WriteCell(f, cell);
  std::fputs("M02*\n", f);
  const int64_t size = std::ftell(f);
  std::fclose(f);
  return size;
}

int64_t LargeBytes() {
  const char* mb = std::getenv("NORVANE_GERBER_BENCH_MB");
  return (mb != nullptr ? std::atoll(mb) : 100) * 1000 * 1000;
}

const std::string& LargeFile() {
  static const std::string path = [] {
    const std::string p = (fs::temp_directory_path() / "norvane_gerber_bench.gbr").string();
    Generate(p, LargeBytes());
    return p;
  }();
  return path;
}

// Twenty files of about 2 MB each, one per layer.
const std::vector<std::string>& LayerFiles() {
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> out;
    for (int i = 0; i < 20; ++i) {
      out.push_back((fs::temp_directory_path() / ("norvane_gerber_layer" + std::to_string(i) + ".gbr")).string());
      Generate(out.back(), 2 * 1000 * 1000);
    }
    return out;
  }();
  return paths;
}

void Import(const std::vector<std::string>& files) {
  qeManagedBoard board;
  qeContainerVector<qeString> paths;
  for (const auto& f : files) paths.Add(qeString(f.c_str()));
  qeContainerVector<qePoint> scratch;
  qePcbParserGBR reader(qeFile(files.front().c_str()), &paths, &scratch);
  reader.Parse(&board.board);
  benchmark::DoNotOptimize(board.board.GetChildren().GetCount());
}

void BM_GerberRead100MB(benchmark::State& state) {
  qeMsgSetMask(0x1);
  const std::string& file = LargeFile();
  for (auto _ : state) Import({file});
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(file)));
}
BENCHMARK(BM_GerberRead100MB)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// gerbv reading the same file and rendering it to PNG, as a separate
// process started with an argument vector.
void BM_GerbvExportPng100MB(benchmark::State& state) {
  const std::string& file = LargeFile();
  const std::string png = (fs::temp_directory_path() / "norvane_gerber_bench.png").string();
  for (auto _ : state) {
    std::vector<std::string> args = {"gerbv", "-x", "png", "-o", png, file};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "gerbv", nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("gerbv is not installed");
      return;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("gerbv failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(file)));
  std::remove(png.c_str());
}
BENCHMARK(BM_GerbvExportPng100MB)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_GerberImportFiles(benchmark::State& state) {
  qeMsgSetMask(0x1);
  const auto& all = LayerFiles();
  const std::vector<std::string> files(all.begin(), all.begin() + state.range(0));
  for (auto _ : state) Import(files);
}
BENCHMARK(BM_GerberImportFiles)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
