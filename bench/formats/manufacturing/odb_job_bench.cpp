// Reading a whole generated ODB++ job into a board: 50k components of 16
// pins (800k pin pads), 100k nets each with 8 pins, a via (top and bottom
// pad and a drill: 300k features) and 2 trace lines (200k lines), about
// 100 MB of text. The job is read as a folder (parsing alone) and as a
// ".tgz" archive (unpacking and parsing); the unpacking alone is measured
// beside Debian's "tar -xzf" of the same archive in the same run, the only
// program of the platform that handles these files. Times are wall times
// (tar works in child processes); bytes per second count the job's text; "peak_mb" is the process's peak resident size
// after the run. NORVANE_ODB_JOB_SCALE (a fraction, default 1; 0.25 in the
// quick pass of scripts/bench.sh) shrinks the job.
// Also the opening, guides included, of a small job with one large routed
// ground net, in process and as a whole boardinfo process beside tar.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bench/formats/manufacturing/process_pair.h"
#include "bench/formats/pads/pads_process.h"
#include "bench/quick_pass.h"
#include "formats/framework/qeManagedBoard.h"
#include "formats/manufacturing/qeOdbUnpack.h"
#include "formats/manufacturing/qePcbParserODBView.h"
#include "foundation/qeMsg.h"
#include "model/qeTypeCodes.h"
#include "platform/files.h"
#include "platform/process.h"

using namespace qeLibrary;

namespace {

constexpr int kPinsPerComp = 16;
constexpr int kPinsPerNet = 8;

double Scale() {
  // The quick pass reads a quarter of the job: the whole one, made, packed,
  // unpacked and read twice, was most of the longest program of the pass.
  const double whole = qeBench::QuickPass() ? 0.25 : 1.0;
  const char* text = std::getenv("NORVANE_ODB_JOB_SCALE");
  const double scale = text != nullptr ? std::atof(text) : whole;
  return scale > 0 && scale <= 1 ? scale : whole;
}

bool RunTar(const std::vector<std::string>& arguments) {
  plat::Process tar;
  return tar.Start("tar", arguments) && tar.Wait(-1) == plat::WaitResult::Exited && tar.ExitCode() == 0;
}

double PeakMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::string Block(int row, const char* name, const char* type, const char* extra = "") {
  return "LAYER {\nROW=" + std::to_string(row) + "\nCONTEXT=BOARD\nTYPE=" + type + "\nNAME=" + name +
         "\nPOLARITY=POSITIVE\n" + extra + "}\n";
}

// Writes the job folder once, file by file, and its ".tgz" form with
// Debian's tar.
class Job {
 public:
  Job() {
    qeMsgSetMask(0);
    root_ = plat::MakePrivateFolder(plat::TempFolder(), "odbjobbench");
    const std::string job = root_ + "/job";
    const std::string step = job + "/steps/pcb";
    const int comps = static_cast<int>(50000 * Scale());
    const int nets = comps * kPinsPerComp / kPinsPerNet;
    plat::MakeFolder(job + "/misc", true);
    plat::MakeFolder(job + "/matrix", true);
    for (const char* folder : {"/eda", "/layers/comp_+_top", "/layers/top", "/layers/bottom", "/layers/drill"})
      plat::MakeFolder(step + folder, true);
    Put(job + "/misc/info", "UNITS=INCH\nODB_VERSION_MAJOR=8\n");
    Put(job + "/matrix/matrix", "STEP {\nCOL=1\nNAME=pcb\n}\n" + Block(1, "comp_+_top", "COMPONENT") +
                                    Block(2, "top", "SIGNAL") + Block(3, "bottom", "SIGNAL") +
                                    Block(4, "drill", "DRILL", "START_NAME=top\nEND_NAME=bottom\n"));
    Put(step + "/profile", "UNITS=INCH\nS P 0\nOB 0 0 I\nOS 0 20\nOS 20 20\nOS 20 0\nOS 0 0\nOE\nSE\n");
    char line[200];
    std::string text;
    // Components: CMP with a property and 16 toeprints each.
    text = "UNITS=INCH\n@0 .comp_height\n";
    for (int c = 0; c < comps; ++c) {
      const double x = (c % 250) * 0.08, y = (c / 250) * 0.08;
      std::snprintf(line, sizeof line, "# CMP %d\nCMP 0 %.4f %.4f 0 N U%d SOIC16 ;0=0.06\nPRP VALUE 'LM%d'\n", c, x, y,
                    c, c % 1000);
      text += line;
      for (int p = 0; p < kPinsPerComp; ++p) {
        std::snprintf(line, sizeof line, "TOP %d %.4f %.4f 0 N %d %d %d\n", p, x + (p % 8) * 0.005, y + (p / 8) * 0.02,
                      (c * kPinsPerComp + p) / kPinsPerNet, 0, p + 1);
        text += line;
      }
    }
    Put(step + "/layers/comp_+_top/components", text);
    // Top: the pin pads (feature c*16+p), then per net a via pad and two lines.
    text = "UNITS=INCH\n$0 rect20x60\n$1 r20\n$2 r8\n@0 .smd\n@1 .geometry\n&0 VIA20\n";
    for (int c = 0; c < comps; ++c) {
      const double x = (c % 250) * 0.08, y = (c / 250) * 0.08;
      for (int p = 0; p < kPinsPerComp; ++p) {
        std::snprintf(line, sizeof line, "P %.4f %.4f 0 P 0 0;0\n", x + (p % 8) * 0.005, y + (p / 8) * 0.02);
        text += line;
      }
    }
    for (int n = 0; n < nets; ++n) {
      const double x = (n % 500) * 0.04, y = (n / 500) * 0.04 + 0.01;
      std::snprintf(line, sizeof line,
                    "P %.4f %.4f 1 P 0 0;1=0\nL %.4f %.4f %.4f %.4f 2 P 0\nL %.4f %.4f %.4f %.4f 2 P 0\n", x, y, x, y,
                    x + 0.01, y, x + 0.01, y, x + 0.01, y + 0.01);
      text += line;
    }
    Put(step + "/layers/top/features", text);
    text = "UNITS=INCH\n$0 r20\n";
    for (int n = 0; n < nets; ++n) {
      std::snprintf(line, sizeof line, "P %.4f %.4f 0 P 0 0\n", (n % 500) * 0.04, (n / 500) * 0.04 + 0.01);
      text += line;
    }
    Put(step + "/layers/bottom/features", text);
    text = "UNITS=INCH\n$0 r10\n@0 .drill\n";
    for (int n = 0; n < nets; ++n) {
      std::snprintf(line, sizeof line, "P %.4f %.4f 0 P 0 0;0=0\n", (n % 500) * 0.04, (n / 500) * 0.04 + 0.01);
      text += line;
    }
    Put(step + "/layers/drill/features", text);
    // EDA data: per net its 8 pins, the via and the two lines.
    text = "HDR bench\nUNITS=INCH\nLYR comp_+_top top bottom drill\n";
    const int viaBase = comps * kPinsPerComp;
    for (int n = 0; n < nets; ++n) {
      std::snprintf(line, sizeof line, "#\nNET N%d\n", n);
      text += line;
      for (int k = 0; k < kPinsPerNet; ++k) {
        const int pin = n * kPinsPerNet + k;
        std::snprintf(line, sizeof line, "SNT TOP T %d %d\nFID C 1 %d\n", pin / kPinsPerComp, pin % kPinsPerComp, pin);
        text += line;
      }
      std::snprintf(line, sizeof line, "SNT VIA\nFID C 1 %d\nFID C 2 %d\nFID C 3 %d\nSNT TRC\nFID C 1 %d\nFID C 1 %d\n",
                    viaBase + 3 * n, n, n, viaBase + 3 * n + 1, viaBase + 3 * n + 2);
      text += line;
    }
    text += "#\nPKG SOIC16 0.05 -0.01 -0.01 0.05 0.03\nRC -0.01 -0.01 0.06 0.04\n";
    for (int p = 0; p < kPinsPerComp; ++p) {
      std::snprintf(line, sizeof line, "PIN %d S %.4f %.4f 0 U U\nRC %.4f %.4f 0.002 0.006\n", p + 1, (p % 8) * 0.005,
                    (p / 8) * 0.02, (p % 8) * 0.005 - 0.001, (p / 8) * 0.02 - 0.003);
      text += line;
    }
    Put(step + "/eda/data", text);
    text.clear();
    text.shrink_to_fit();
    if (!RunTar({"-czf", root_ + "/job.tgz", "-C", root_, "job"})) std::fprintf(stderr, "tar -czf failed\n");
  }
  ~Job() { plat::RemoveTree(root_); }
  std::string Folder() const { return root_ + "/job"; }
  std::string Archive() const { return root_ + "/job.tgz"; }
  const std::string& Root() const { return root_; }
  int64_t Bytes() const { return bytes_; }

 private:
  void Put(const std::string& path, const std::string& text) {
    plat::WriteWholeFile(path, text);
    bytes_ += static_cast<int64_t>(text.size());
  }
  std::string root_;
  int64_t bytes_ = 0;
};

// A smaller job whose ground net dominates the opening time, as in real
// boards: 813 components of 16 pins, the even pins of every component on
// GND, chained by ground traces across each run of three components (271
// routed groups of 24 pads, so the guides join them by repeated nearest
// pairs), the odd pins of each component a signal net of their own. Opened
// with the steps that follow a read (traces, guides, links).
class GroundJob {
 public:
  static constexpr int kComps = 813;
  GroundJob() {
    qeMsgSetMask(0);
    root_ = plat::MakePrivateFolder(plat::TempFolder(), "odbgroundbench");
    const std::string job = root_ + "/job";
    const std::string step = job + "/steps/pcb";
    plat::MakeFolder(job + "/misc", true);
    plat::MakeFolder(job + "/matrix", true);
    for (const char* folder : {"/eda", "/layers/comp_+_top", "/layers/top"}) plat::MakeFolder(step + folder, true);
    plat::WriteWholeFile(job + "/misc/info", "UNITS=INCH\nODB_VERSION_MAJOR=8\n");
    plat::WriteWholeFile(job + "/matrix/matrix", "STEP {\nCOL=1\nNAME=pcb\n}\n" + Block(1, "comp_+_top", "COMPONENT") +
                                                     Block(2, "top", "SIGNAL"));
    plat::WriteWholeFile(step + "/profile",
                         "UNITS=INCH\nS P 0\nOB 0 0 I\nOS 0 20\nOS 20 20\nOS 20 0\nOS 0 0\nOE\nSE\n");
    char line[200];
    std::string comps = "UNITS=INCH\n";
    std::string top = "UNITS=INCH\n$0 r20\n$1 r8\n";
    auto pin = [](int c, int p, double& x, double& y) {
      x = (c % 30) * 0.6 + (p % 8) * 0.05;
      y = (c / 30) * 0.6 + (p / 8) * 0.3;
    };
    for (int c = 0; c < kComps; ++c) {
      double x = 0, y = 0;
      pin(c, 0, x, y);
      std::snprintf(line, sizeof line, "# CMP %d\nCMP 0 %.4f %.4f 0 N U%d SOIC16\n", c, x, y, c);
      comps += line;
      for (int p = 0; p < 16; ++p) {
        pin(c, p, x, y);
        std::snprintf(line, sizeof line, "TOP %d %.4f %.4f 0 N 0 0 %d\n", p, x, y, p + 1);
        comps += line;
        std::snprintf(line, sizeof line, "P %.4f %.4f 0 P 0 0\n", x, y);
        top += line;
      }
    }
    // Ground traces: each run of three components' even pins in a chain.
    std::string eda = "HDR bench\nUNITS=INCH\nLYR comp_+_top top\n#\nNET GND\n";
    int feature = kComps * 16;
    std::string traces;
    for (int first = 0; first < kComps; first += 3) {
      traces += "SNT TRC\n";
      double px = 0, py = 0;
      bool started = false;
      for (int c = first; c < std::min(first + 3, kComps); ++c) {
        for (int p = 0; p < 16; p += 2) {
          double x = 0, y = 0;
          pin(c, p, x, y);
          if (started) {
            std::snprintf(line, sizeof line, "L %.4f %.4f %.4f %.4f 1 P 0\n", px, py, x, y);
            top += line;
            std::snprintf(line, sizeof line, "FID C 1 %d\n", feature++);
            traces += line;
          }
          started = true;
          px = x;
          py = y;
        }
      }
    }
    for (int c = 0; c < kComps; ++c)
      for (int p = 0; p < 16; p += 2) {
        std::snprintf(line, sizeof line, "SNT TOP T %d %d\nFID C 1 %d\n", c, p, c * 16 + p);
        eda += line;
      }
    eda += traces;
    for (int c = 0; c < kComps; ++c) {
      std::snprintf(line, sizeof line, "#\nNET S%d\n", c);
      eda += line;
      for (int p = 1; p < 16; p += 2) {
        std::snprintf(line, sizeof line, "SNT TOP T %d %d\nFID C 1 %d\n", c, p, c * 16 + p);
        eda += line;
      }
    }
    eda += "#\nPKG SOIC16 0.05 -0.01 -0.01 0.4 0.35\nRC -0.01 -0.01 0.4 0.35\n";
    for (int p = 0; p < 16; ++p) {
      std::snprintf(line, sizeof line, "PIN %d S %.4f %.4f 0 U U\nRC %.4f %.4f 0.002 0.006\n", p + 1, (p % 8) * 0.05,
                    (p / 8) * 0.3, (p % 8) * 0.05 - 0.001, (p / 8) * 0.3 - 0.003);
      eda += line;
    }
    plat::WriteWholeFile(step + "/layers/comp_+_top/components", comps);
    plat::WriteWholeFile(step + "/layers/top/features", top);
    plat::WriteWholeFile(step + "/eda/data", eda);
    if (!RunTar({"-czf", Archive(), "-C", root_, "job"})) std::fprintf(stderr, "tar -czf failed\n");
  }
  ~GroundJob() { plat::RemoveTree(root_); }
  std::string Folder() const { return root_ + "/job"; }
  std::string Archive() const { return root_ + "/job.tgz"; }
  const std::string& Root() const { return root_; }

 private:
  std::string root_;
};

void BM_OdbJobGroundNetOpen(benchmark::State& state) {
  static const GroundJob job;
  int64_t guides = 0;
  for (auto _ : state) {
    qeManagedBoard document;
    qeLoadOdbBoard(qeFile(job.Folder().c_str()), &document.board);
    guides = 0;
    for (int32_t i = 0; i < document.board.GetChildren().GetCount(); ++i)
      guides += document.board.GetChildren().GetAt(i)->GetTypeCode() == QE_TYPE_NETSEGGUIDE;
  }
  state.counters["guides"] = static_cast<double>(guides);
  state.counters["peak_mb"] = PeakMb();
}

// The ground job's ".tgz" opened as a user opens it, by a whole boardinfo
// process (start, unpacking, reading, the steps after it), beside Debian's
// tar unpacking the same archive, each a fresh process in the same run.
void BM_OdbGroundJobBoardinfoAndTar(benchmark::State& state) {
  static const GroundJob job;
  const std::string boardinfo = qeBench::BuildToolPath("boardinfo");
  if (boardinfo.empty()) {
    state.SkipWithError("boardinfo is not built");
    return;
  }
  qeBench::stRun ours, theirs;
  for (auto _ : state) {
    ours = qeBench::RunProcess({boardinfo, job.Archive()}, "/dev/null", "/dev/null");
    const std::string out = plat::MakePrivateFolder(job.Root(), "out");
    theirs = qeBench::RunProcess({"tar", "-xzf", job.Archive(), "-C", out}, "/dev/null", "/dev/null");
    state.PauseTiming();
    plat::RemoveTree(out);
    state.ResumeTiming();
  }
  if (!ours.ExitedZero() || !theirs.ExitedZero()) {
    state.SkipWithError("boardinfo or tar failed");
    return;
  }
  state.counters["boardinfo_s"] = ours.seconds;
  state.counters["boardinfo_MB"] = ours.peakMb;
  state.counters["tar_s"] = theirs.seconds;
  state.counters["tar_MB"] = theirs.peakMb;
  state.counters["time_ratio"] = theirs.seconds > 0 ? ours.seconds / theirs.seconds : 0;
}

// A real third-party job: KiCad's "video" demo board as KiCad 9.0.3 writes
// it (189 parts, 28 layer folders, a 1.2 MB ".tgz"; the fixture beside the
// benchmark in the build folder), or the ".tgz" NORVANE_ODB_REAL_JOB names.
std::string RealJob() {
  if (const char* given = std::getenv("NORVANE_ODB_REAL_JOB")) return given;
  const std::string tool = qeBench::BuildToolPath("boardinfo");
  if (tool.empty()) return std::string();
  const std::string job = tool.substr(0, tool.rfind("/tools/")) + "/bench_data/kicad_video.tgz";
  return plat::IsRegularFile(job) ? job : std::string();
}

// The real job opened by a whole tool process (start, unpacking, reading,
// the steps after it; boardpng also draws and writes the picture) beside
// Debian's tar unpacking the same archive, in the same run.
void RealJobBesideTar(benchmark::State& state, const char* toolName, bool picture) {
  const std::string tool = qeBench::BuildToolPath(toolName), job = RealJob();
  if (tool.empty() || job.empty()) {
    state.SkipWithError(tool.empty() ? "the tool is not built" : "no real ODB++ job");
    return;
  }
  const std::string root = plat::MakePrivateFolder(plat::TempFolder(), "odbrealjob");
  const std::string out = root + "/out";
  plat::MakeFolder(out, true);
  std::vector<std::string> ours = {tool};
  if (picture) ours.insert(ours.end(), {"-o", root + "/board.png"});
  ours.push_back(job);
  qeBench::RunBeside(
      state, ours, {"tar", "-xzf", job, "-C", out}, toolName, "tar",
      [&out] {
        plat::RemoveTree(out);
        plat::MakeFolder(out, true);
      });
  plat::RemoveTree(root);
}

void BM_OdbRealJobBoardinfoAndTar(benchmark::State& state) { RealJobBesideTar(state, "boardinfo", false); }

void BM_OdbRealJobBoardpngAndTar(benchmark::State& state) { RealJobBesideTar(state, "boardpng", true); }

const Job& TheJob() {
  static const Job job;
  return job;
}

void Report(benchmark::State& state, const Job& job, int64_t children) {
  state.SetBytesProcessed(state.iterations() * job.Bytes());
  state.counters["job_mb"] = static_cast<double>(job.Bytes()) / (1 << 20);
  state.counters["peak_mb"] = PeakMb();
  if (children >= 0) state.counters["board_objects"] = static_cast<double>(children);
}

void BM_OdbJobFolder(benchmark::State& state) {
  const Job& job = TheJob();
  int64_t children = 0;
  for (auto _ : state) {
    qeManagedBoard document;
    {
      qePcbParserODBView reader(qeFile(job.Folder().c_str()));
      reader.Parse(&document.board);
    }
    children = document.board.GetChildren().GetCount();
  }
  Report(state, job, children);
}

void BM_OdbJobArchive(benchmark::State& state) {
  const Job& job = TheJob();
  int64_t children = 0;
  for (auto _ : state) {
    qeManagedBoard document;
    {
      qePcbParserODBView reader(qeFile(job.Archive().c_str()));
      reader.Parse(&document.board);
    }
    children = document.board.GetChildren().GetCount();
  }
  Report(state, job, children);
}

void BM_OdbJobUnpackInProcess(benchmark::State& state) {
  const Job& job = TheJob();
  for (auto _ : state) {
    const std::string out = plat::MakePrivateFolder(job.Root(), "out");
    stOdbUnpackResult result;
    if (!qeOdbExtractTgz(job.Archive(), out, result)) state.SkipWithError(result.reason.c_str());
    state.PauseTiming();
    plat::RemoveTree(out);
    state.ResumeTiming();
  }
  Report(state, job, -1);
}

void BM_OdbJobUnpackDebianTar(benchmark::State& state) {
  const Job& job = TheJob();
  for (auto _ : state) {
    const std::string out = plat::MakePrivateFolder(job.Root(), "out");
    if (!RunTar({"-xzf", job.Archive(), "-C", out})) state.SkipWithError("tar -xzf failed");
    state.PauseTiming();
    plat::RemoveTree(out);
    state.ResumeTiming();
  }
  Report(state, job, -1);
}

BENCHMARK(BM_OdbRealJobBoardinfoAndTar)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_OdbRealJobBoardpngAndTar)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_OdbJobGroundNetOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_OdbGroundJobBoardinfoAndTar)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(qeBench::Rounds(3));
BENCHMARK(BM_OdbJobUnpackInProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(qeBench::Rounds(2));
BENCHMARK(BM_OdbJobUnpackDebianTar)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(qeBench::Rounds(2));
BENCHMARK(BM_OdbJobFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_OdbJobArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
