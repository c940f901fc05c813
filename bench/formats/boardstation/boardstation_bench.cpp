// Reading a generated BoardStation design directory of tens of megabytes:
// Parse to records on its five threads, the same files read one after the
// other on one thread, and the ".qea" reader on the same board, in one run;
// Parse with the binding into a whole board (and the binding alone) beside
// the ".qea" reader binding the same board; and the folder test on a tree of
// 10,000 files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/formats/qea/qea_board_generator.h"
#include "bench/quick_pass.h"
#include "formats/boardstation/qePcbParserMBS.h"
#include "formats/boardstation/qePcbWriterMBS.h"
#include "formats/framework/qeBoardServices.h"
#include "formats/framework/qeLibBoardServices.h"
#include "formats/framework/qeManagedBoard.h"
#include "formats/qea/qePcbParserMXE.h"
#include "foundation/qeMsg.h"
#include "model/qeMgrLayer.h"
#include "platform/files.h"

using namespace qeLibrary;
namespace fs = std::filesystem;

namespace {

constexpr int kComps = 90000;
constexpr int kNets = 30000;
constexpr int kTracePoints = 24;

// Managers without the post-read pipeline: only the reading is measured.
struct Services : qeBoardServices {
  qeMgrLayer layers;
  stBoardManagers GetManagers(qeLibBoard*) override {
    stBoardManagers m;
    m.pMgrLayer = &layers;
    return m;
  }
};

// The board's own managers and children, without the post-read pipeline:
// the reading and the binding are measured.
struct BindServices : qeLibBoardServices {
  void NormalizeAngles(qeLibBoard*, qeMgrPcbLib*) override {}
  void UpdatePowerNetNames(qeLibBoard*) override {}
  void GenerateNetTrace(qeLibBoard*) override {}
  void GenerateGuide(qeLibBoard*) override {}
  void LinkCadNet(qeLibBoard*) override {}
  void UpdateQuadTree(qeLibBoard*) override {}
  void AddUsingAttributes(qeLibBoard*) override {}
};

std::string N(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.0f", v);
  return buffer;
}

int64_t Write(const std::string& path, const std::string& text) {
  plat::WriteWholeFile(path, text);
  return static_cast<int64_t>(text.size());
}

// The board of the ".qea" benchmark as a BoardStation design directory;
// answers the bytes of its five data files.
int64_t GenerateDesign(const std::string& folder) {
  const std::string pcb = folder + "/pcb";
  plat::MakeFolder(pcb, true);
  for (const char* object : {"tech", "traces", "comps", "Nets"})
    Write(pcb + "/" + object + ".Pcb_" + object + ".attr",
          std::string("v 1 1 x\nobj a b pcb/") + object + " 1 0 0 0 0\n");
  std::string geom =
      "$$create_pin(\"P60\");\n$$page(0, 0, 0, @mils, 1, 1, 0);\n$$circle(\"PAD\", 0, 0, 60, 0);\n"
      "$$create_component(\"DIP2\");\n$$page(0, 0, 0, @mils, 1, 1, 0);\n"
      "$$add(\"P60\", -50, 0, \"1\", 1);\n$$add(\"P60\", 50, 0, \"2\", 1);\n"
      "$$create_board(\"board\");\n$$page(0, 0, 0, @mils, 1, 1, 0);\n"
      "$$path(\"BOARD_OUTLINE\", 5, , [0,0, 100000,0, 100000,100000, 0,100000, 0,0]);\n";
  std::string tech =
      "$$define_physical_layer(1, \"SIGNAL_1\", \"PAD_1\");\n$$define_physical_layer(2, \"SIGNAL_2\");\n"
      "$$define_physical_layer(3, \"SIGNAL_3\");\n$$define_physical_layer(4, \"SIGNAL_4\", \"PAD_2\");\n"
      "$$define_rule_pin(\"P60\", \"SIGNAL_1\", \"SIGNAL_4\");\n";
  std::string comps = "# BOARD STATION components\nUNITS TN\n";
  std::string nets = "# BOARD STATION nets\n";
  std::string traces = "# BOARD STATION traces\nUNITS TN\nST 0 0 4 " + std::to_string(kNets) + "\n";
  for (int i = 1; i <= 4; ++i) traces += "XRF " + std::to_string(i) + " SIGNAL_" + std::to_string(i) + "\n";
  std::vector<std::string> netPins(kNets);
  for (int i = 0; i < kComps; ++i) {
    const double x = (i % 300) * 300.0 * 2540, y = (i / 300) * 300.0 * 2540;
    const std::string ref = "U" + std::to_string(i + 1);
    comps += ref + " 'PART-" + std::to_string(i % 50) + "' '10k' 'DIP2' " + N(x) + " " + N(y) +
             " 1 90 (REFLOC,\"mm,0,1,0,cc,1,1,0.1,std,0,SILKSCREEN_1\") (VALUE,\"10k\")\n";
    netPins[i % kNets] += " " + ref + "-1";
    netPins[(i + 1) % kNets] += " " + ref + "-2";
  }
  for (int i = 0; i < kNets; ++i) {
    nets += "NET 'N" + std::to_string(i) + "'" + netPins[i] + "\n";
    traces += "# NET 'N" + std::to_string(i) + "'\n";
    traces += "WIR " + std::to_string(kTracePoints) + " 0 0 0 0\n";
    for (int k = 0; k < kTracePoints; ++k)
      traces += "SEG " + N((i * 3.0 + k * 10) * 2540) + " " + N(k * 7.5 * 2540) + " 1 20320\n";
    traces += "FIL 'N" + std::to_string(i) + "' 'SIGNAL_2' SOLID 4 0 0 0 0 5080 0 0 0 T a b c\n";
    for (const char* p : {"0 0", "254000 0", "254000 254000", "0 254000"}) traces += std::string("VER ") + p + "\n";
  }
  return Write(pcb + "/geoms_ascii", geom) + Write(pcb + "/tech.tech_1", tech) + Write(pcb + "/comps.comps_1", comps) +
         Write(pcb + "/Nets.Nets_1", nets) + Write(pcb + "/traces.traces_1", traces);
}

struct Fixture {
  Fixture() {
    qeMsgSetMask(0);
    dir = (fs::temp_directory_path() / ("qe_bench_mbs_" + std::to_string(getpid()))).string();
    design = dir + "/design";
    bytes = GenerateDesign(design);
    qea = dir + "/board.qea";
    qeaBytes = qeBench::GenerateQeaBoard(qea, kComps, kNets, kTracePoints);
  }
  ~Fixture() { fs::remove_all(dir); }
  std::string dir, design, qea;
  int64_t bytes = 0, qeaBytes = 0;
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

void BM_ParseFiveThreads(benchmark::State& state) {
  Fixture& d = Data();
  size_t wires = 0;
  for (auto _ : state) {
    Services services;
    qeManagedBoard doc;
    qePcbParserMBS reader{qeFile(d.design.c_str())};
    reader.SetBoardServices(&services);
    reader.Parse(&doc.board);
    wires = reader.GetRecords().wires.size();
    benchmark::DoNotOptimize(wires);
  }
  state.SetBytesProcessed(state.iterations() * d.bytes);
  state.counters["files_MB"] = static_cast<double>(d.bytes) / 1e6;
  state.counters["wires"] = static_cast<double>(wires);
}

void BM_ReadFilesOneThread(benchmark::State& state) {
  Fixture& d = Data();
  for (auto _ : state) {
    qePcbParserMBS reader{qeFile(d.design.c_str())};
    reader.IsDesignFolder(false);
    for (eMbsFile kind : {eMbsFile::Nets, eMbsFile::Tech, eMbsFile::Geom, eMbsFile::Comps, eMbsFile::Traces}) {
      std::string text;
      plat::ReadWholeFile(reader.GetDataPath(kind), text);
      reader.ReadText(kind, text, reader.GetDataPath(kind));
    }
    benchmark::DoNotOptimize(reader.GetRecords().wires.size());
  }
  state.SetBytesProcessed(state.iterations() * d.bytes);
}

void BM_ReadQeaSameBoard(benchmark::State& state) {
  Fixture& d = Data();
  for (auto _ : state) {
    Services services;
    qeManagedBoard doc;
    qePcbParserMXE reader{qeFile(d.qea.c_str())};
    reader.SetBoardServices(&services);
    reader.Parse(&doc.board);
    benchmark::DoNotOptimize(reader.GetRecords().comps.GetCount());
  }
  state.SetBytesProcessed(state.iterations() * d.qeaBytes);
  state.counters["file_MB"] = static_cast<double>(d.qeaBytes) / 1e6;
}

void BM_ParseAndBindWholeBoard(benchmark::State& state) {
  Fixture& d = Data();
  int32_t children = 0;
  for (auto _ : state) {
    BindServices services;
    qeManagedBoard doc;
    {
      qePcbParserMBS reader{qeFile(d.design.c_str())};
      reader.SetBoardServices(&services);
      reader.Parse(&doc.board);
    }
    children = doc.board.GetChildren().GetCount();
    state.PauseTiming();  // the board is taken apart outside the measure
    doc.board.Reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * d.bytes);
  state.counters["board_objects"] = static_cast<double>(children);
}

// The binding alone: the records are read outside the measure.
void BM_BindOnly(benchmark::State& state) {
  Fixture& d = Data();
  for (auto _ : state) {
    state.PauseTiming();
    BindServices services;
    auto doc = std::make_unique<qeManagedBoard>();
    auto reader = std::make_unique<qePcbParserMBS>(qeFile(d.design.c_str()));
    reader->SetBoardServices(&services);
    reader->IsDesignFolder(false);
    for (eMbsFile kind : {eMbsFile::Nets, eMbsFile::Tech, eMbsFile::Geom, eMbsFile::Comps, eMbsFile::Traces}) {
      std::string text;
      plat::ReadWholeFile(reader->GetDataPath(kind), text);
      reader->ReadText(kind, text, reader->GetDataPath(kind));
    }
    state.ResumeTiming();
    reader->BindBoard(&doc->board);
    state.PauseTiming();
    reader.reset();
    doc.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * d.bytes);
}

void BM_ReadQeaSameBoardBound(benchmark::State& state) {
  Fixture& d = Data();
  for (auto _ : state) {
    BindServices services;
    qeManagedBoard doc;
    {
      qePcbParserMXE reader{qeFile(d.qea.c_str())};
      reader.SetBoardServices(&services);
      reader.Parse(&doc.board);
    }
    state.PauseTiming();
    doc.board.Reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * d.qeaBytes);
}

// The same board, read once from ".qea", written as a BoardStation design
// folder (six files and the scripts); MB/s counts the bytes written. Its
// peer is BM_ReadQeaSameBoardBound in the same run.
// The ".qea" board read once for both writers.
qeManagedBoard& BoundQeaBoard() {
  Fixture& d = Data();
  static BindServices services;
  static qeManagedBoard doc;
  static bool read = false;
  if (!read) {
    qePcbParserMXE reader{qeFile(d.qea.c_str())};
    reader.SetBoardServices(&services);
    reader.Parse(&doc.board);
    read = true;
  }
  return doc;
}

void BM_WriteMbsDesignSameBoard(benchmark::State& state) {
  Fixture& d = Data();
  qeManagedBoard& doc = BoundQeaBoard();
  static bool warmed = false;
  if (!warmed) {
    warmed = true;
    // One export before the timing, so that the first iteration does not
    // pay for first-touched memory alone.
    qePcbWriterMBS warm(&doc.board);
    qeFile target((d.dir + "/written/design").c_str());
    warm.Export(&target);
  }
  const std::string out = d.dir + "/written";
  int64_t bytes = 0;
  for (auto _ : state) {
    qePcbWriterMBS writer(&doc.board);
    qeFile target((out + "/design").c_str());
    if (!writer.Export(&target)) state.SkipWithError("export failed");
    state.PauseTiming();
    bytes = 0;
    for (const auto& e : fs::directory_iterator(out + "/qed2pcb")) bytes += static_cast<int64_t>(e.file_size());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["written_MB"] = static_cast<double>(bytes) / 1e6;
}

// The same board handed to a synchronisation script as a QEL file (option
// word 0x60, QEL mode, with the board section), as the pair-PCB worker
// does; the script exits at once. MB/s counts the QEL file's bytes. Its
// peer is BM_WriteMbsDesignSameBoard in the same run.
void BM_ExportQelSameBoard(benchmark::State& state) {
  Fixture& d = Data();
  qeManagedBoard& doc = BoundQeaBoard();
  const std::string folder = d.dir + "/qel";
  plat::MakeFolder(folder, true);
  const std::string script = folder + "/sync.sh";
  plat::WriteWholeFile(script, "#!/bin/sh\nexit 0\n", 0755);
  qeFile scriptFile(script.c_str()), design((folder + "/pair.qed").c_str());
  auto exportOnce = [&]() {
    qePcbWriterMBS writer(&doc.board);
    writer.nOption = 0x60;
    writer.nOption2 |= qePcbWriterMBS::OPT2_QEL;
    return writer.ExportQEL(&scriptFile, &design, &design, "pair", 1);
  };
  exportOnce();  // first-touched memory outside the timing
  for (auto _ : state)
    if (!exportOnce()) state.SkipWithError("export failed");
  const auto bytes = static_cast<int64_t>(fs::file_size(folder + "/xpedition/pair.qel"));
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["written_MB"] = static_cast<double>(bytes) / 1e6;
}

// A design folder among 10,000 other files: the open dispatcher's test
// builds a whole reader and walks the tree.
void BM_FolderTest10kFiles(benchmark::State& state) {
  qeMsgSetMask(0);
  const std::string root = (fs::temp_directory_path() / ("qe_bench_mbs_tree_" + std::to_string(getpid()))).string();
  GenerateDesign(root + "/tiny");  // overwritten below by small files
  const std::string pcb = root + "/tiny/pcb";
  Write(pcb + "/comps.comps_1", "# BOARD STATION\n");
  Write(pcb + "/traces.traces_1", "# BOARD STATION\n");
  Write(pcb + "/Nets.Nets_1", "# BOARD STATION\n");
  for (int folder = 0; folder < 100; ++folder) {
    const std::string sub = root + "/docs/f" + std::to_string(folder);
    plat::MakeFolder(sub, true);
    for (int i = 0; i < 100; ++i) Write(sub + "/note" + std::to_string(i) + ".txt", "x\n");
  }
  bool found = false;
  for (auto _ : state) {
    found = qePcbParserMBS::IsBoardStationDesign(qeString(root.c_str()));
    benchmark::DoNotOptimize(found);
  }
  state.counters["design"] = found ? 1 : 0;
  fs::remove_all(root);
}

}  // namespace

BENCHMARK(BM_ParseFiveThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadFilesOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadQeaSameBoard)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParseAndBindWholeBoard)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BindOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadQeaSameBoardBound)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteMbsDesignSameBoard)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(qeBench::Rounds(3));
BENCHMARK(BM_ExportQelSameBoard)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(qeBench::Rounds(3));
BENCHMARK(BM_FolderTest10kFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
