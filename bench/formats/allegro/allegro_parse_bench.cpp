// The parse stage of the Allegro reader: a generated extract of about 50 MB
// (eight outputs, as the extract program writes them) read into records by
// the eight readers on one thread and on their eight threads side by side,
// and the trace reader's cost over 10k to 200k trace records. The whole
// read (records, then binding into a board) of the same extract on one and
// on eight parse threads, with the memory it takes at its peak: read again
// in the process that runs the rows, and as the first read of a fresh
// process, which is what a user's open is.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "allegro_kicad_peer.h"
#include "bench/quick_pass.h"
#include "foundation/qeMsg.h"
#include "formats/allegro/qePcbParserBRD.h"
#include "formats/framework/qeManagedBoard.h"
#include "platform/files.h"

using namespace qeLibrary;

namespace {

const char kHeader[] = "J!/b/gen.brd!date!0!0!100000!80000!1!mils!GEN!62 mil!6!OUT OF DATE!\n";

std::string N(long v) { return std::to_string(v); }

std::string Layers() {
  std::string s(kHeader);
  const char* names[] = {"TOP", "GND", "IN3", "IN4", "PWR", "BOTTOM"};
  for (int i = 0; i < 6; ++i) {
    s += "S!" + N(2 * i + 1) + "!" + names[i] + "!POSITIVE!YES!COPPER!1.4!CONDUCTOR!\n";
    if (i < 5) s += "S!" + N(2 * i + 2) + "!!!NO!FR-4!10!DIELECTRIC!\n";
  }
  return s;
}

std::string Traces(long records) {
  std::string s(kHeader);
  s.reserve(static_cast<size_t>(records) * 220);
  for (long r = 1; r <= records; ++r) {
    const long x = (r * 37) % 100000, y = (r * 53) % 80000;
    s += "S!!ETCH!TOP!" + N(r) + " 1!LINE!0!" + N(x) + "!" + N(y) + "!" + N(x + 250) + "!" + N(y) +
         "!8!!!!!CONNECT!NET" + N(r % 5000) + "!!!\n";
    s += "S!!ETCH!TOP!" + N(r) + " 2!ARC!1!" + N(x + 250) + "!" + N(y) + "!" + N(x + 350) + "!" +
         N(y + 100) + "!" + N(x + 250) + "!" + N(y + 100) + "!100!8!COUNTERCLOCKWISE!CONNECT!NET" +
         N(r % 5000) + "!!!\n";
  }
  return s;
}

std::string Fills(long shapes) {
  std::string s(kHeader);
  for (long r = 1; r <= shapes; ++r) {
    for (int k = 1; k <= 8; ++k)
      s += "S!!ETCH!GND!" + N(r) + " " + N(k) + " 0!LINE!" + N(k - 1) + "!" + N(r * 10 + k) + "!" +
           N(k * 20) + "!" + N(r * 10 + k + 1) + "!" + N(k * 20 + 5) + "!0!!!!!SHAPE!GND!!!\n";
    s += "S!!ETCH!GND!" + N(r) + " 1 1!LINE!0!1!1!2!2!0!!!!!VOID!GND!!!\n";
  }
  return s;
}

std::string Geometry(long symbols) {
  std::string s(kHeader);
  for (long r = 1; r <= symbols; ++r) {
    const std::string tail = "!!!!U" + N(r) + "!!SO8!" + N(r * 7) + ".000!" + N(r * 3) + ".000!NO!\n";
    for (int k = 1; k <= 6; ++k)
      s += "S!PACKAGE!PACKAGE GEOMETRY!SILKSCREEN_TOP!" + N(r * 10) + " " + N(k) + "!LINE!" + N(k) +
           "!0!0!10!10!6!!!!!" + tail;
    s += "S!PACKAGE!REF DES!SILKSCREEN_TOP!" + N(r * 10 + 1) + " 1!TEXT!0!5!5!0.000!NO!LEFT!3 0 25.0 30.0 0 5 6 0!U" +
         N(r) + "!!!" + tail;
  }
  return s;
}

std::string Pins(long pins) {
  std::string s(kHeader);
  for (long r = 1; r <= pins; ++r)
    s += "S!PIN!SO8!U" + N(r / 8) + "!" + N(r % 8) + "!NET" + N(r % 5000) + "!THROUGH!VIA!" + N(r * 3) +
         ".000!" + N(r * 5) + ".000!TOP!BOTTOM!0.000!100.000!200.000!NO!!!\n";
  return s;
}

std::string Components(long count) {
  std::string s(kHeader);
  for (long r = 1; r <= count; ++r)
    s += "S!PACKAGE!U" + N(r) + "!" + N(r * 7) + ".000!" + N(r * 3) + ".000!0.000!NO!SO8!NO!IC!SO8!LM358!LM358!!62 mil!PN!5V!!\n";
  return s;
}

std::string Padstacks(long count) {
  std::string s(kHeader);
  for (long r = 1; r <= count; ++r) {
    const std::string name = "PS" + N(r);
    for (int k = 1; k <= 6; ++k)
      s += "S!" + name + "!" + N(k) + "!L" + N(k) + "!o!!CIRCLE!24!24!0!0!!!FLASH!40!40!0!0!TH!!CIRCLE!34!34!0!0!!!\n";
    s += "S!" + name + "!7!~DRILL!o!!12!12!12!0!0!CIRCLE!P!+!n!!!!!!CIRCLE_DRILL!!0!0!!!!\n";
  }
  return s;
}

std::string ShapePads(long count) {
  std::string s(kHeader);
  for (long r = 1; r <= count; ++r)
    for (int k = 1; k <= 4; ++k)
      s += "S!" + N(r) + " " + N(k) + " 0!LINE!" + N(k) + "!0!0!10!10!0!!!!!SHAPE!PAD_SHAPE_SP" + N(r) + "!0!NO!\n";
  return s;
}

struct Extract {
  std::string texts[static_cast<int>(eBrdOutput::Count)];
  std::string folder;
  int64_t bytes = 0;
  int64_t sizes[static_cast<int>(eBrdOutput::Count)] = {};
  Extract() {
    qeMsgSetMask(0);
    texts[static_cast<int>(eBrdOutput::Layer)] = Layers();
    texts[static_cast<int>(eBrdOutput::Trace)] = Traces(140000);
    texts[static_cast<int>(eBrdOutput::Fill)] = Fills(9000);
    texts[static_cast<int>(eBrdOutput::Geometry)] = Geometry(12000);
    texts[static_cast<int>(eBrdOutput::Pin)] = Pins(60000);
    texts[static_cast<int>(eBrdOutput::Component)] = Components(12000);
    texts[static_cast<int>(eBrdOutput::Padstack)] = Padstacks(2500);
    texts[static_cast<int>(eBrdOutput::ShapePad)] = ShapePads(3000);
    char pattern[] = "/tmp/norvane-brd-bench-XXXXXX";
    folder = ::mkdtemp(pattern);
    for (int i = 0; i < static_cast<int>(eBrdOutput::Count); ++i) {
      sizes[i] = static_cast<int64_t>(texts[i].size());
      bytes += sizes[i];
      plat::WriteWholeFile(folder + "/gen." + qeAllegroOutputExtension(static_cast<eBrdOutput>(i)), texts[i]);
    }
    // The work folder of each read goes under this folder, not the user's.
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~Extract() { plat::RemoveTree(folder); }
};

Extract& Data() {
  static Extract extract;
  return extract;
}

// The eight readers one after the other on this thread, each output read
// from its file as the parse threads do. The CPU column of the two
// parse-stage rows is the whole process's, all threads added: what the
// eight threads spend beyond the one thread's work is their contention (a
// machine that gives the process fewer cores than threads shows it there).
void BM_ParseStageOneThread(benchmark::State& state) {
  Extract& e = Data();
  const eBrdOutput order[] = {eBrdOutput::Layer,     eBrdOutput::ShapePad, eBrdOutput::Padstack,
                              eBrdOutput::Component, eBrdOutput::Pin,      eBrdOutput::Geometry,
                              eBrdOutput::Trace,     eBrdOutput::Fill};
  for (auto _ : state) {
    qePcbParserBRD reader(qeFile((e.folder + "/gen.extracta").c_str()));
    for (eBrdOutput o : order) {
      // Read as the parse threads do: the whole file into a buffer of its size.
      const std::string path = e.folder + "/gen." + qeAllegroOutputExtension(o);
      std::string bytes;
      bytes.reserve(static_cast<size_t>(e.sizes[static_cast<int>(o)]));
      plat::ReadWholeFile(path, bytes);
      reader.ReadOutputText(o, bytes, qeString("gen"));
    }
    benchmark::DoNotOptimize(reader.GetRecords().traces.GetCount());
  }
  state.SetBytesProcessed(state.iterations() * e.bytes);
}
BENCHMARK(BM_ParseStageOneThread)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The reader's own Parse stops after its parse threads: binding is the
// whole read's, measured below, and the one-thread row above has none.
class ParseStageReader : public qePcbParserBRD {
 public:
  using qePcbParserBRD::qePcbParserBRD;
  bool Bind() override { return true; }
};

// The reader's own Parse on the ready extract, up to the records: the layer
// and shape-pad readers, then the six others side by side.
void BM_ParseStageEightThreads(benchmark::State& state) {
  Extract& e = Data();
  for (auto _ : state) {
    qeManagedBoard board;
    ParseStageReader reader(qeFile((e.folder + "/gen.extracta").c_str()));
    reader.Parse(&board.board);
    benchmark::DoNotOptimize(reader.GetRecords().traces.GetCount());
  }
  state.SetBytesProcessed(state.iterations() * e.bytes);
}
BENCHMARK(BM_ParseStageEightThreads)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The eight outputs read one after the other on this thread, then bound.
void ReadWholeOneThread(const Extract& e) {
  const eBrdOutput order[] = {eBrdOutput::Layer,     eBrdOutput::ShapePad, eBrdOutput::Padstack,
                              eBrdOutput::Component, eBrdOutput::Pin,      eBrdOutput::Geometry,
                              eBrdOutput::Trace,     eBrdOutput::Fill};
  qeManagedBoard board;
  qePcbParserBRD reader(qeFile((e.folder + "/gen.extracta").c_str()));
  for (eBrdOutput o : order) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(e.sizes[static_cast<int>(o)]));
    plat::ReadWholeFile(e.folder + "/gen." + qeAllegroOutputExtension(o), bytes);
    reader.ReadOutputText(o, bytes, qeString("gen"));
  }
  reader.AttachForBinding(&board.board);
  reader.Bind();
  benchmark::DoNotOptimize(board.board.GetChildren().GetCount());
}

// The reader's own Parse: eight parse threads, then Bind.
void ReadWholeEightThreads(const Extract& e) {
  qeManagedBoard board;
  qePcbParserBRD reader(qeFile((e.folder + "/gen.extracta").c_str()));
  reader.Parse(&board.board);
  benchmark::DoNotOptimize(board.board.GetChildren().GetCount());
}

// A "VmRSS:" or "VmHWM:" line of this process's status, in bytes.
int64_t StatusBytes(const char* field) {
  int64_t kb = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f) != nullptr)
      if (std::strncmp(line, field, n) == 0) kb = std::atoll(line + n);
    std::fclose(f);
  }
  return kb * 1024;
}

// One read in a child process forked for it, after the heap the earlier
// reads freed has gone back (or this read would reuse its resident pages
// unseen) and the peak mark is reset: the memory the read adds at its peak
// (the generated extract the process holds is not counted) and its time.
// A read in a fresh child is the user's case; a read in a process that
// read the same board before finds the heap already grown.
struct ChildRead {
  double megabytes = 0;
  double seconds = 0;
};

ChildRead ReadInChild(const std::function<void()>& read) {
  ChildRead result;
  int fds[2];
  if (::pipe(fds) != 0) return result;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    ::malloc_trim(0);
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", f);  // resets the peak resident size
      std::fclose(f);
    }
    const int64_t before = StatusBytes("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    read();
    ChildRead out;
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.megabytes = static_cast<double>(StatusBytes("VmHWM:") - before) / (1024.0 * 1024.0);
    if (::write(fds[1], &out, sizeof out) != sizeof out) _exit(1);
    _exit(0);
  }
  ::close(fds[1]);
  if (child < 0 || ::read(fds[0], &result, sizeof result) != sizeof result) result = ChildRead();
  ::close(fds[0]);
  if (child > 0) ::waitpid(child, nullptr, 0);
  return result;
}

double PeakMegabytes(const std::function<void()>& read) { return ReadInChild(read).megabytes; }

void BM_WholeReadOneThread(benchmark::State& state) {
  Extract& e = Data();
  for (auto _ : state) ReadWholeOneThread(e);
  state.SetBytesProcessed(state.iterations() * e.bytes);
  state.counters["peak_MB"] = PeakMegabytes([&e] { ReadWholeOneThread(e); });
}
BENCHMARK(BM_WholeReadOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(qeBench::Rounds(3));

void BM_WholeReadEightThreads(benchmark::State& state) {
  Extract& e = Data();
  for (auto _ : state) ReadWholeEightThreads(e);
  state.SetBytesProcessed(state.iterations() * e.bytes);
  state.counters["peak_MB"] = PeakMegabytes([&e] { ReadWholeEightThreads(e); });
}
BENCHMARK(BM_WholeReadEightThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(qeBench::Rounds(3));

// The whole read as a user's open makes it: each one the first of a fresh
// child process.
void FirstWholeRead(benchmark::State& state, void (*read)(const Extract&)) {
  Extract& e = Data();
  double peak = 0;
  for (auto _ : state) {
    const ChildRead run = ReadInChild([&e, read] { read(e); });
    if (run.seconds <= 0) {
      state.SkipWithError("the child read did not report");
      break;
    }
    state.SetIterationTime(run.seconds);
    peak = std::max(peak, run.megabytes);
  }
  state.SetBytesProcessed(state.iterations() * e.bytes);
  state.counters["peak_MB"] = peak;
}

void BM_FirstWholeReadOneThread(benchmark::State& state) { FirstWholeRead(state, ReadWholeOneThread); }
BENCHMARK(BM_FirstWholeReadOneThread)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(qeBench::Rounds(5));

void BM_FirstWholeReadEightThreads(benchmark::State& state) { FirstWholeRead(state, ReadWholeEightThreads); }
BENCHMARK(BM_FirstWholeReadEightThreads)->Unit(benchmark::kMillisecond)->UseManualTime()
    ->Iterations(qeBench::Rounds(5));

// The peer: KiCad 6's Fabmaster importer on the same board as one file of
// "A!"-headed blocks (components, pins, nets, padstacks, symbol graphics and
// traces; the fills and shape pads have no block it reads, so it gets less).
// Its time is the load inside the child Python process.
void BM_WholeReadKiCadFabmaster(benchmark::State& state) {
  static const std::string path = [] {
    const std::string file = Data().folder + "/gen_kicad.alg";
    plat::WriteWholeFile(file, qeBench::KiCadBoardText(12000, 60000, 2500, 140000));
    return file;
  }();
  std::string bytes;
  plat::ReadWholeFile(path, bytes);
  double peak = 0;
  long footprints = 0, tracks = 0;
  for (auto _ : state) {
    double seconds = 0;
    if (!qeBench::RunKiCadLoad(path, seconds, peak, footprints, tracks)) {
      state.SkipWithError("KiCad's pcbnew module could not load the file");
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
  state.counters["peak_MB"] = peak;
  state.counters["footprints"] = static_cast<double>(footprints);
  state.counters["tracks"] = static_cast<double>(tracks);
}
BENCHMARK(BM_WholeReadKiCadFabmaster)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The trace reader alone over n trace records (two lines each): linear.
void BM_TraceRecords(benchmark::State& state) {
  qeMsgSetMask(0);
  const std::string text = Traces(state.range(0));
  for (auto _ : state) {
    qePcbParserBRD reader(qeFile("gen.brd"));
    reader.ReadOutputText(eBrdOutput::Trace, text, qeString("gen.tra"));
    benchmark::DoNotOptimize(reader.GetRecords().traces.GetCount());
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_TraceRecords)->RangeMultiplier(2)->Range(10000, 160000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
