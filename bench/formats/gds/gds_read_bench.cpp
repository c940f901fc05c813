// Reading a generated GDSII stream of about 500 MB (millions of boundaries
// in leaf structures, a chain of structures placing each other by SREF and
// AREF, paths and texts) beside KLayout loading the same file in batch mode;
// and, for the Gerber reader with the board drawing, the Gerber reader
// benchmark's generated 100 MB RS-274X file read and drawn to a 1920 x 1080
// PNG by boardpng beside `gerbv -x png` at the same size.
//
// Every contender runs as a child process (ours forked, the peers started
// with an argument vector), so that time and peak memory (the child's
// maximum resident set) are measured the same way for both. The inputs are
// generated once into the temporary folder and reused; the pictures are
// written into the folder the benchmark is started in, not beside the
// programs.
//
// NORVANE_GDS_BENCH_MB sets another stream size. Without klayout, gerbv or
// boardpng the benchmark reports itself skipped.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/formats/pads/pads_process.h"
#include "formats/framework/qeManagedBoard.h"
#include "formats/gds/qePcbParserGDS.h"
#include "foundation/qeMsg.h"

extern char** environ;

using namespace qeLibrary;
namespace fs = std::filesystem;

namespace {

// ---- the stream -------------------------------------------------------------

class Writer {
 public:
  explicit Writer(std::FILE* f) : m_f(f) {}
  void Record(uint8_t type, uint8_t data, const std::vector<uint8_t>& payload = {}) {
    const size_t n = payload.size() + 4;
    const uint8_t head[4] = {static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n), type, data};
    std::fwrite(head, 1, 4, m_f);
    if (!payload.empty()) std::fwrite(payload.data(), 1, payload.size(), m_f);
  }
  void Int2(uint8_t type, std::initializer_list<int32_t> v) {
    std::vector<uint8_t> p;
    for (int32_t x : v) p.insert(p.end(), {static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x)});
    Record(type, 2, p);
  }
  void Int4(uint8_t type, std::initializer_list<int32_t> v) {
    std::vector<uint8_t> p;
    for (int32_t x : v)
      for (int s = 24; s >= 0; s -= 8) p.push_back(static_cast<uint8_t>(static_cast<uint32_t>(x) >> s));
    Record(type, 3, p);
  }
  void Ascii(uint8_t type, const std::string& text) {
    std::vector<uint8_t> p(text.begin(), text.end());
    if (p.size() % 2 != 0) p.push_back(0);
    Record(type, 6, p);
  }
  void Real8(uint8_t type, std::initializer_list<std::vector<uint8_t>> values) {
    std::vector<uint8_t> p;
    for (const auto& v : values) p.insert(p.end(), v.begin(), v.end());
    Record(type, 5, p);
  }
  void Structure(const std::string& name) {
    Int2(0x05, {2024, 1, 1, 0, 0, 0, 2024, 1, 1, 0, 0, 0});
    Ascii(0x06, name);
  }
  void EndStructure() { Record(0x07, 0); }
  void Boundary(int32_t layer, int32_t x, int32_t y, int32_t w, int32_t h) {
    Record(0x08, 0);
    Int2(0x0D, {layer});
    Int2(0x0E, {0});
    Int4(0x10, {x, y, x + w, y, x + w, y + h, x, y + h, x, y});
    Record(0x11, 0);
  }
  void Path(int32_t layer, int32_t x, int32_t y, int32_t len) {
    Record(0x09, 0);
    Int2(0x0D, {layer});
    Int2(0x0E, {1});
    Int4(0x0F, {40});
    Int4(0x10, {x, y, x + len, y, x + len, y + len});
    Record(0x11, 0);
  }
  void Sref(const std::string& name, int32_t x, int32_t y, bool reflect, int32_t quarter) {
    Record(0x0A, 0);
    Ascii(0x12, name);
    Record(0x1A, 1, {static_cast<uint8_t>(reflect ? 0x80 : 0), 0});
    Real8(0x1C, {kAngles[quarter & 3]});
    Int4(0x10, {x, y});
    Record(0x11, 0);
  }
  void Aref(const std::string& name, int32_t cols, int32_t rows, int32_t x, int32_t y, int32_t px, int32_t py) {
    Record(0x0B, 0);
    Ascii(0x12, name);
    Int2(0x13, {cols, rows});
    Int4(0x10, {x, y, x + cols * px, y, x, y + rows * py});
    Record(0x11, 0);
  }
  long Tell() const { return std::ftell(m_f); }

  // 0, 90, 180 and 270 as eight-byte reals.
  static inline const std::vector<uint8_t> kAngles[4] = {{0, 0, 0, 0, 0, 0, 0, 0},
                                                         {0x42, 0x5A, 0, 0, 0, 0, 0, 0},
                                                         {0x42, 0xB4, 0, 0, 0, 0, 0, 0},
                                                         {0x43, 0x10, 0xE0, 0, 0, 0, 0, 0}};

 private:
  std::FILE* m_f;
};

// Leaf structures of 2000 boundaries and 100 paths each until the size is
// reached, then a chain of 12 structures, each placing the one below by an
// AREF and two SREFs (reflected and turned) and a band of leaves, and a top
// placing the chain.
int64_t GenerateStream(const std::string& path, int64_t bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  Writer w(f);
  w.Int2(0x00, {600});
  w.Int2(0x01, {2024, 1, 1, 0, 0, 0, 2024, 1, 1, 0, 0, 0});
  w.Ascii(0x02, "BENCH");
  // UNITS 0.001 and 1e-9.
  w.Real8(0x03, {{0x3E, 0x41, 0x89, 0x37, 0x4B, 0xC6, 0xA7, 0xF0}, {0x39, 0x44, 0xB8, 0x2F, 0xA0, 0x9B, 0x5A, 0x54}});
  int32_t leaves = 0;
  while (w.Tell() < bytes - (1 << 20)) {
    w.Structure("LEAF" + std::to_string(leaves));
    for (int32_t i = 0; i < 2000; ++i) w.Boundary(1 + i % 8, (i % 50) * 200, (i / 50) * 200, 150, 120);
    for (int32_t i = 0; i < 100; ++i) w.Path(9, i * 100, 0, 5000);
    w.EndStructure();
    ++leaves;
  }
  constexpr int32_t kChain = 12;
  for (int32_t level = 0; level < kChain; ++level) {
    w.Structure("CHAIN" + std::to_string(level));
    if (level > 0) {
      const std::string below = "CHAIN" + std::to_string(level - 1);
      w.Aref(below, 3, 2, 0, 0, 200000, 200000);
      w.Sref(below, -300000, 0, true, level);
      w.Sref(below, 0, -300000, false, level + 1);
    }
    for (int32_t k = level; k < leaves; k += kChain)
      w.Aref("LEAF" + std::to_string(k), 2, 2, (k % 40) * 12000, 900000 + (k / 40) * 12000, 11000, 11000);
    w.EndStructure();
  }
  w.Structure("TOP");
  w.Sref("CHAIN" + std::to_string(kChain - 1), 0, 0, false, 0);
  w.EndStructure();
  w.Record(0x04, 0);
  const int64_t size = w.Tell();
  std::fclose(f);
  return size;
}

// The folder of this program, where the programs it starts are built.
std::string BuildFolder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::temp_directory_path().string() : self.parent_path().string();
}

// The folder the benchmark was started in: the pictures it writes.
std::string WorkFolder() {
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  return ec ? fs::temp_directory_path().string() : here.string();
}

const std::string& StreamFile() {
  static const std::string path = [] {
    const char* mb = std::getenv("NORVANE_GDS_BENCH_MB");
    const int64_t bytes = (mb != nullptr ? std::atoll(mb) : 500) * 1000 * 1000;
    const std::string p =
        (fs::temp_directory_path() / ("norvane_gds_bench_" + std::to_string(bytes / 1000000) + "mb.gds")).string();
    std::error_code ec;
    if (!fs::exists(p, ec) || static_cast<int64_t>(fs::file_size(p, ec)) < bytes - (2 << 20)) GenerateStream(p, bytes);
    return p;
  }();
  return path;
}

// ---- children ---------------------------------------------------------------

struct Run {
  bool ok = false;
  double seconds = 0;
  double peakMB = 0;
};

Run Finish(pid_t pid, std::chrono::steady_clock::time_point start) {
  Run run;
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakMB = usage.ru_maxrss / 1024.0;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// Another program, timed and measured as a whole process of its own.
Run Spawn(const std::vector<std::string>& args) {
  const qeBench::stRun child = qeBench::RunProcess(args, "/dev/null", "/dev/null");
  return Run{child.ExitedZero(), child.seconds, child.peakMb};
}

template <class Work>
Run Fork(Work work) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    work();
    _exit(0);
  }
  if (pid < 0) return Run{};
  return Finish(pid, start);
}

void Report(benchmark::State& state, const Run& run, int64_t bytes) {
  if (!run.ok) {
    state.SkipWithError("the contender failed or is not installed");
    return;
  }
  state.SetIterationTime(run.seconds);
  state.counters["peak_MB"] = run.peakMB;
  state.counters["MB_per_s"] = bytes / 1e6 / run.seconds;
}

// ---- GDSII --------------------------------------------------------------------

void BM_GdsRead(benchmark::State& state) {
  const std::string& file = StreamFile();
  const int64_t bytes = static_cast<int64_t>(fs::file_size(file));
  for (auto _ : state) {
    const Run run = Fork([&] {
      qeMsgSetMask(0x1);
      qeManagedBoard board;
      qePcbParserGDS reader(qeFile(file.c_str()));
      reader.Parse(&board.board);
      if (reader.HasError()) _exit(1);
      std::fprintf(stderr, "read %d structures\n", board.library.GetComps().GetCount());
      _exit(0);  // the board is not taken apart: the process ends
    });
    Report(state, run, bytes);
  }
}
BENCHMARK(BM_GdsRead)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_KLayoutLoadGds(benchmark::State& state) {
  const std::string& file = StreamFile();
  const int64_t bytes = static_cast<int64_t>(fs::file_size(file));
  const std::string script = (fs::temp_directory_path() / "norvane_gds_bench_load.py").string();
  if (std::FILE* f = std::fopen(script.c_str(), "w")) {
    std::fputs("import pya\nlayout = pya.Layout()\nlayout.read(src)\nprint(layout.cells())\n", f);
    std::fclose(f);
  }
  for (auto _ : state) Report(state, Spawn({"klayout", "-b", "-r", script, "-rd", "src=" + file}), bytes);
}
BENCHMARK(BM_KLayoutLoadGds)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// ---- Gerber read and drawn to PNG ------------------------------------------------

// The Gerber reader's benchmark file (written by bench_formats_manufacturing
// into the temporary folder); when it is missing, that benchmark's read of
// it is run once to write it. Empty when it cannot be had.
std::string GerberFile() {
  const std::string p = (fs::temp_directory_path() / "norvane_gerber_bench.gbr").string();
  std::error_code ec;
  if (!fs::exists(p, ec)) {
    const std::string writer = BuildFolder() + "/bench_formats_manufacturing";
    if (fs::exists(writer, ec)) Spawn({writer, "--benchmark_filter=BM_GerberRead100MB"});
  }
  return fs::exists(p, ec) ? p : std::string();
}

void BM_BoardpngGerber100MB(benchmark::State& state) {
  const std::string file = GerberFile();
  const std::string boardpng = BuildFolder() + "/tools/boardpng/boardpng";
  if (file.empty() || !fs::exists(boardpng)) {
    state.SkipWithError("build bench_formats_manufacturing (it writes the 100 MB file) and boardpng");
    return;
  }
  const std::string png = WorkFolder() + "/norvane_gerber_bench_ours.png";
  for (auto _ : state)
    Report(state, Spawn({boardpng, "--tiles", "4", "--size", "1920x1080", "-o", png, file}),
           static_cast<int64_t>(fs::file_size(file)));
}
BENCHMARK(BM_BoardpngGerber100MB)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_GerbvPngGerber100MB(benchmark::State& state) {
  const std::string file = GerberFile();
  if (file.empty()) {
    state.SkipWithError("build bench_formats_manufacturing (it writes the 100 MB file)");
    return;
  }
  const std::string png = WorkFolder() + "/norvane_gerber_bench_gerbv.png";
  for (auto _ : state)
    Report(state, Spawn({"gerbv", "-x", "png", "-w", "1920x1080", "-o", png, file}),
           static_cast<int64_t>(fs::file_size(file)));
}
BENCHMARK(BM_GerbvPngGerber100MB)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
