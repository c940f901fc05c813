// The packed ".qed" document of a synthetic board of 500k objects: save
// (archive, compression, file), load (trailer, read, inflate, the records
// and the link steps) and open to the first painted picture.
//
// Peers in the same run: zlib's compress2 and uncompress of the same
// archive bytes, so the document's own cost beyond the stream shows as
// the difference.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formats/framework/qePcbParser.h"
#include "foundation/qeArchive.h"
#include "fonts/qeFontTextStroker.h"
#include "foundation/qeEnvironmentINI.h"
#include "foundation/qeMsg.h"
#include "model/qeLibBoard.h"
#include "model/qeSyntheticBoard.h"
#include "synthetic_board.h"
#include "view/qeDesignReaders.h"
#include "view/qePCBView.h"
#include "view/qeQuietViewFrame.h"

using namespace qeLibrary;

namespace {

constexpr int32_t kObjects = 500000;
constexpr int32_t kKind = 0x7E0000;

// A frame of one window whose record holds that window's design.
class PackedFrame : public qeQuietViewFrame {
 public:
  PackedFrame() { processors = 4; }

  bool WriteDocumentRecord(qeArchive& archive) override {
    archive << static_cast<int32_t>(0) << static_cast<int32_t>(1) << static_cast<int32_t>(1);
    view->WriteDesign(archive);
    settings.Write(archive);
    archive << static_cast<uint8_t>(1) << static_cast<uint8_t>(0);
    return !archive.HasFailed();
  }
  bool ReadDocumentRecord(qeArchive& archive, qePCBView& opening) override {
    int32_t present = 0, count = 0, slot = 0;
    archive >> present >> count >> slot;
    if (present != 0 || count != 1 || slot == 0) return false;
    opening.ReadDesign(archive);
    settings.Read(archive);
    uint8_t fit = 0, properties = 0;
    archive >> fit >> properties;
    if (archive.HasFailed()) return false;
    opening.FinishLoad();
    return true;
  }

  qePCBView* view = nullptr;
};

// NORVANE_PACKED_STEPS=1 prints each load step's time to stderr as the
// step ends (the steps report their start and end; the side thread's work
// shows in the step that waits for it), with the calling thread's CPU time
// and page faults in it.
struct StepTimes {
  using Clock = std::chrono::steady_clock;
  static void Observe(void* context, uint32_t, const char* message, const char*) {
    auto* self = static_cast<StepTimes*>(context);
    static const char kStart[] = "Process Start ", kEnd[] = "Process End ";
    if (std::strncmp(message, kStart, sizeof kStart - 1) == 0) {
      self->open.push_back({message + sizeof kStart - 1, Clock::now(), ThreadUsage()});
    } else if (std::strncmp(message, kEnd, sizeof kEnd - 1) == 0) {
      // Steps may nest: the innermost open one of that name ends.
      const std::string name = message + sizeof kEnd - 1;
      for (auto it = self->open.rbegin(); it != self->open.rend(); ++it) {
        if (it->name != name) continue;
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - it->start).count();
        const Usage now = ThreadUsage();
        std::fprintf(stderr, "step %-24s %8.2f ms  (calling thread: %7.2f ms CPU, %6ld page faults)\n", name.c_str(), ms,
                     now.cpuMs - it->usage.cpuMs, now.faults - it->usage.faults);
        self->open.erase(std::next(it).base());
        break;
      }
    }
  }
  StepTimes() {
    const char* on = std::getenv("NORVANE_PACKED_STEPS");
    installed = on != nullptr && *on != '\0' && *on != '0';
    if (installed) qeMsgSetObserver(&Observe, this);
  }
  ~StepTimes() {
    if (installed) qeMsgSetObserver(nullptr, nullptr);
  }
  // The calling thread's own CPU time and page faults, which a loaded
  // machine changes far less than the wall time.
  struct Usage {
    double cpuMs = 0;
    long faults = 0;
  };
  static Usage ThreadUsage() {
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) != 0) return {};
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return {ms(usage.ru_utime) + ms(usage.ru_stime), usage.ru_minflt + usage.ru_majflt};
  }
  struct Open {
    std::string name;
    Clock::time_point start;
    Usage usage;
  };
  bool installed = false;
  std::vector<Open> open;
};

std::string Inflate(const std::string& packed) {
  std::string out;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    size_t done = out.size();
    out.resize(done + (size_t{1} << 22));
    z.next_out = reinterpret_cast<Bytef*>(out.data() + done);
    z.avail_out = static_cast<uInt>(out.size() - done);
    rc = inflate(&z, Z_NO_FLUSH);
    out.resize(out.size() - z.avail_out);
  }
  inflateEnd(&z);
  out.shrink_to_fit();
  return out;
}

// NORVANE_PACKED_BOARD names a document kept between runs: written once
// when missing, then only read, so a run measures the first load of a fresh
// process without a minute of building the board and without its memory.
struct Saved {
  Saved() {
    const char* kept = std::getenv("NORVANE_PACKED_BOARD");
    keep = kept != nullptr && *kept != '\0';
    path = keep ? std::string(kept)
                : (std::filesystem::temp_directory_path() /
                   ("norvane_packed_bench_" + std::to_string(::getpid()) + ".qed"))
                      .string();
    frame.view = &view;
    // Labels stroke their texts as they are read, as in the program, which
    // registers the stroker at start; without it a kept document would load
    // without a single stroke while a freshly built one strokes them all.
    qeRegisterFontTextStroker();
    if (!keep || !std::filesystem::exists(path)) {
      qeBench::LoadSyntheticBoard(view, frame, kKind, kObjects);
      view.SetInput(path.c_str(), QE_VIEW_KIND_QED);
      view.WritePackedDocument();
    }
    std::ifstream in(path, std::ios::binary);
    file.assign(std::istreambuf_iterator<char>(in), {});
    // The archive bytes: the file's stream inflated once, grown as it
    // fills (a guessed worst-case buffer would be touched whole and stay in
    // the process's resident memory beside the board).
    archive = Inflate(file);
    packedSize = compressBound(archive.size());
  }
  ~Saved() {
    if (!keep) std::remove(path.c_str());
  }
  bool keep = false;
  PackedFrame frame;
  qePCBView view;
  std::string path, file, archive;
  uLong packedSize = 0;
  StepTimes steps;
};

Saved& Shared() {
  static Saved saved;
  return saved;
}

void Counters(benchmark::State& state, const Saved& s) {
  state.counters["file_bytes"] = static_cast<double>(s.file.size());
  state.counters["archive_bytes"] = static_cast<double>(s.archive.size());
}

// Opens the saved document into a fresh full-HD view on its frame, as a
// document window does.
bool OpenSaved(PackedFrame& frame, qePCBView& view, const Saved& s) {
  frame.view = &view;
  view.SetFrame(&frame);
  view.OnSize(1920, 1080);
  view.SetInput(s.path.c_str(), QE_VIEW_KIND_QED);
  return view.ReadPackedDocument();
}

void BM_PackedSave(benchmark::State& state) {
  Saved& s = Shared();
  if (!s.view.HasBoard()) {
    // A kept document was read back only: there is no board to save, and
    // saving must not overwrite the kept file.
    state.SkipWithError("kept document: no board in memory to save");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(s.view.WritePackedDocument());
  Counters(state, s);
}
BENCHMARK(BM_PackedSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PackedLoad(benchmark::State& state) {
  Saved& s = Shared();
  for (auto _ : state) {
    PackedFrame frame;
    qePCBView view;
    benchmark::DoNotOptimize(OpenSaved(frame, view, s));
    state.PauseTiming();
    // 1 when the design opened; a refused document is timed to its refusal.
    state.counters["opened"] = view.HasBoard() ? 1 : 0;
    view.DeleteDesign();
    state.ResumeTiming();
  }
  Counters(state, s);
}
BENCHMARK(BM_PackedLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// Closing the document: the whole board freed, its load untimed.
void BM_PackedClose(benchmark::State& state) {
  Saved& s = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    PackedFrame frame;
    qePCBView view;
    OpenSaved(frame, view, s);
    state.counters["opened"] = view.HasBoard() ? 1 : 0;
    state.ResumeTiming();
    view.DeleteDesign();
  }
  Counters(state, s);
}
BENCHMARK(BM_PackedClose)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PackedOpenToFirstPaint(benchmark::State& state) {
  Saved& s = Shared();
  for (auto _ : state) {
    PackedFrame frame;
    qePCBView view;
    OpenSaved(frame, view, s);
    view.Paint();
    state.PauseTiming();
    state.counters["opened"] = view.HasBoard() ? 1 : 0;
    view.DeleteDesign();
    state.ResumeTiming();
  }
  Counters(state, s);
}
BENCHMARK(BM_PackedOpenToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// The connection points of the loaded board made again, as the load's
// step makes them (the points of the step before freed first, untimed):
// the step's own cost without the rest of the load around it.
void BM_PackedConnections(benchmark::State& state) {
  Saved& s = Shared();
  PackedFrame frame;
  qePCBView view;
  OpenSaved(frame, view, s);
  qeLibBoard* board = view.GetBoardPtr();
  if (board == nullptr) {
    state.SkipWithError("the document did not open");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    board->GetConnectionManager().Reset();
    state.ResumeTiming();
    board->UpdateNetConnections();
  }
  state.counters["positions"] = board->GetConnectionManager().GetPositionCount();
  view.DeleteDesign();
  Counters(state, s);
}
BENCHMARK(BM_PackedConnections)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerCompress2(benchmark::State& state) {
  Saved& s = Shared();
  std::string out(s.packedSize, '\0');
  for (auto _ : state) {
    uLongf size = out.size();
    benchmark::DoNotOptimize(compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                                       reinterpret_cast<const Bytef*>(s.archive.data()), s.archive.size(),
                                       Z_DEFAULT_COMPRESSION));
  }
  Counters(state, s);
}
BENCHMARK(BM_PeerCompress2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerUncompress(benchmark::State& state) {
  Saved& s = Shared();
  std::string out(s.archive.size(), '\0');
  for (auto _ : state) {
    uLongf size = out.size();
    benchmark::DoNotOptimize(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                                        reinterpret_cast<const Bytef*>(s.file.data()), s.file.size()));
  }
  Counters(state, s);
}
BENCHMARK(BM_PeerUncompress)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
