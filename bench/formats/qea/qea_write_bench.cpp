// Reading a generated board of about 500,000 objects from ".qea" and
// writing it back through the Allegro export's exchange-file writer, in one
// run: throughput of the read and of the write (MB per second of their own
// file) and the share of the export preparation (the board copy and the
// renaming) in the export.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/qeFile.h"
#include "foundation/qeMsg.h"
#include "formats/framework/qeManagedBoard.h"
#include "formats/qea/qePcbParserMXE.h"
#include "formats/qea/qePcbWriterQEA.h"

using namespace qeLibrary;
namespace fs = std::filesystem;

namespace {

constexpr int kComps = 80000;  // each with two pins and a text
constexpr int kNets = 30000;   // each with a six-point trace, a via and a fill
constexpr int kTracePoints = 6;

void Line(std::FILE* f, const std::string& text) {
  std::fputs(text.c_str(), f);
  std::fputs("\r\n", f);
}

std::string N(double v) { return std::to_string(v); }

int64_t Generate(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  Line(f, "#\tVersion\t:\t20180803");
  Line(f, "STACKUP\teMXE\t4");
  for (int i = 1; i <= 4; ++i) Line(f, "LAYER\t" + std::to_string(i) + "\t\"L" + std::to_string(i) + "\"\t\"\"\t0.035\teConductor\tF");
  Line(f, "END\tSTACKUP");
  Line(f, "LIBRARY\t1\t1\t1\t1");
  Line(f, "PADLIB\t\"C60\"\teMil\teRegular\teCircle\t0\t0\t60\t60\t0");
  Line(f, "END\tPADLIB");
  Line(f, "HOLELIB\t\"D32\"\teMil\teCircle\tePlated\t32\t32");
  Line(f, "STACKLIB\t\"P60\"\teMil\teThrough\t2\tF\teFlipNo");
  Line(f, "HOLE\t\"D32\"");
  Line(f, "PAD\t\"C60\"\t1");
  Line(f, "PAD\t\"C60\"\t4");
  Line(f, "END\tSTACKLIB");
  Line(f, "COMPLIB\t\"DIP2\"\teMil\teICDIP\t0\t0\t0\t0\t2\t0\t0");
  Line(f, "PIN\t\"P60\"\t-50\t0\t0\tF\t\"1\"");
  Line(f, "PIN\t\"P60\"\t50\t0\t0\tF\t\"2\"");
  Line(f, "END\tCOMPLIB");
  Line(f, "END\tLIBRARY");
  Line(f, "LAYOUT\teMil\t0\t0\t100000\t100000\t0\t0\t0\t" + std::to_string(kComps) + "\t" + std::to_string(kNets) + "\tT");
  for (int i = 0; i < kComps; ++i) {
    const double x = (i % 300) * 300.0, y = (i / 300) * 300.0;
    const std::string ref = "U" + std::to_string(i + 1);
    Line(f, "COMP\t\"" + ref + "\"\t\"DIP2\"\t\"PART-" + std::to_string(i % 50) + "\"\t\"10k\"\t" + N(x) + "\t" + N(y) +
                "\t90\t1\t2\t1\t0\tT\tF\tF\tF");
    Line(f, "PIN\t\"P60\"\t" + N(x) + "\t" + N(y - 50) + "\t90\tF\t\"1\"\t\"N" + std::to_string(i % kNets) + "\"");
    Line(f, "PIN\t\"P60\"\t" + N(x) + "\t" + N(y + 50) + "\t90\tF\t\"2\"\t\"N" + std::to_string((i + 1) % kNets) + "\"");
    Line(f, "LABEL\t\"RefDes\"\t\"" + ref + "\"\t\"std\"\teSilk_Top\t" + N(x) + "\t" + N(y + 40) +
                "\t0\tF\teHCenter\teVCenter\t20\t25\t4\t0");
    Line(f, "END\tCOMP");
  }
  for (int i = 0; i < kNets; ++i) {
    Line(f, "NET\t\"N" + std::to_string(i) + "\"\t1\t1\t1\t0\t0");
    Line(f, "TRACE\t1\t8\t" + std::to_string(kTracePoints));
    for (int k = 0; k < kTracePoints; ++k) Line(f, "POINT\t" + N(i * 3.0 + k * 10) + "\t" + N(k * 7.5));
    Line(f, "END\tTRACE");
    Line(f, "FILL\t2\t0\teStatic\tT\t4\t0");
    for (const char* p : {"0\t0", "100\t0", "100\t100", "0\t100"}) Line(f, std::string("POINT\t") + p);
    Line(f, "END\tFILL");
    Line(f, "VIA\t\"P60\"\t" + N(i * 3.0) + "\t0\t1\t4\t0\tF");
    Line(f, "END\tNET");
  }
  Line(f, "END\tLAYOUT");
  const int64_t size = std::ftell(f);
  std::fclose(f);
  return size;
}

struct TimedWriter : qePcbWriterQEA {
  using qePcbWriterQEA::qePcbWriterQEA;
  bool Export(qeFile* file) override {
    if (!file->Open(QE_FILE_WRITE)) return false;
    file->CreateWriteBuffer();
    pFileOut = file;
    const bool ok = WriteHeader() && WriteStackup() && WriteLibrary() && WriteLayout();
    return file->Close() && ok;
  }
};

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void BM_ReadAndWriteQea500kObjects(benchmark::State& state) {
  qeMsgSetMask(0);
  const fs::path dir = fs::temp_directory_path() / ("qe_bench_qeaw_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string in = (dir / "board.qea").string(), out = (dir / "export.qea").string();
  const int64_t inBytes = Generate(in);
  double read = 0, prepare = 0, write = 0;
  int64_t outBytes = 0;
  int32_t objects = 0;
  for (auto _ : state) {
    qeManagedBoard document;
    auto t0 = std::chrono::steady_clock::now();
    qeLoadQeaBoard(qeFile(in.c_str()), &document.board);
    read += Seconds(t0);
    objects = document.board.GetChildren().GetCount();
    t0 = std::chrono::steady_clock::now();
    TimedWriter writer(&document.board);
    prepare += Seconds(t0);
    t0 = std::chrono::steady_clock::now();
    qeFile file(out.c_str());
    benchmark::DoNotOptimize(writer.Export(&file));
    write += Seconds(t0);
    outBytes = static_cast<int64_t>(fs::file_size(out));
    state.PauseTiming();
    document.board.Reset();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["board_objects"] = objects;
  state.counters["read_MB_per_s"] = static_cast<double>(inBytes) / 1e6 / (read / n);
  state.counters["write_MB_per_s"] = static_cast<double>(outBytes) / 1e6 / (write / n);
  state.counters["export_MB_per_s"] = static_cast<double>(outBytes) / 1e6 / ((prepare + write) / n);
  state.counters["preparation_share"] = prepare / (prepare + write);
  state.counters["in_MB"] = static_cast<double>(inBytes) / 1e6;
  state.counters["out_MB"] = static_cast<double>(outBytes) / 1e6;
  fs::remove_all(dir);
}
BENCHMARK(BM_ReadAndWriteQea500kObjects)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
