// Archiving a BoardStation export of a 500k-object synthetic board: the
// translators' in-process tar and ZIP writers beside GNU tar ("tar cf") and
// Python's zipfile (deflate) packing the same files, in the same run. The
// peers run as processes with an argument vector; their start-up is part of
// what a user waits for and is included.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/quick_pass.h"
#include "formats/framework/qeManagedBoard.h"
#include "integration/translators/qeTranslatorArchive.h"
#include "integration/translators/qeTranslatorWorkers.h"
#include "model/qeSyntheticBoard.h"

namespace {

using namespace qeLibrary;
namespace fs = std::filesystem;

// Times four ways of packing one set of exported files. A single Export, built on first use and
// kept until exit, lists the files twice: as pairs of archive name and full path for the
// in-process writers, and as names relative to root for the child processes that Run starts there.
// Each benchmark writes its own archive into root, beside the board folder being packed, and ends
// in Finish.
constexpr int32_t kObjects = 500000;
const char* const kFiles[] = {"qed2pcb.sh",           "qed2pcb/qed2pcb.comps",  "qed2pcb/qed2pcb.dofile",
                              "qed2pcb/qed2pcb.geoms_ascii", "qed2pcb/qed2pcb.layers", "qed2pcb/qed2pcb.nets",
                              "qed2pcb/qed2pcb.tech", "qed2pcb/qed2pcb.traces"};

struct Export {
  Export() {
    root = fs::temp_directory_path() / ("norvane_archive_bench_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "board");
    qeManagedBoard b;
    qeFillSyntheticBoard(b.board, kObjects, false);
    b.board.XUpdateBoundBox();
    ok = qeExportBoardStation(b.board, (root / "board").string());
    for (const char* f : kFiles) {
      // For qed2pcb/qed2pcb.nets the archive name is board/qed2pcb/qed2pcb.nets, which is also the
      // peers' path from root, so both sides are given the same member names.
      entries.push_back({std::string("board/") + f, (root / "board" / f).string()});
      names.push_back(std::string("board/") + f);
      bytes += static_cast<int64_t>(fs::file_size(root / "board" / f));
    }
  }
  ~Export() { fs::remove_all(root); }
  fs::path root;
  bool ok = false;
  std::vector<qeArchiveEntry> entries;
  std::vector<std::string> names;
  int64_t bytes = 0;
};

Export& TheExport() {
  static Export e;
  return e;
}

// Takes args by value because execvp wants writable char pointers, and the strings behind them
// must stay alive. A child that cannot enter the folder exits with 126, one that cannot start the
// program with 127; both give false, as does a child ended by a signal. _exit keeps the child from
// running exit handlers and flushing buffers inherited from the parent.
bool Run(std::vector<std::string> args, const std::string& folder) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Finish(benchmark::State& state, const Export& e) {
  // Counts the bytes packed, not the archive's size, so tar and deflated ZIP are rated on the same
  // work.
  state.SetBytesProcessed(state.iterations() * e.bytes);
  state.counters["MB"] = static_cast<double>(e.bytes) / 1e6;
}

void BM_TarInProcess(benchmark::State& state) {
  Export& e = TheExport();
  // A state in error yields no iterations, so the loop below is not entered, though Finish still
  // runs.
  if (!e.ok) state.SkipWithError("export failed");
  const std::string out = (e.root / "ours.tar").string();
  for (auto _ : state) {
    // Finding nothing to remove on the first pass is no error. The peers need no such step, as tar
    // cf and zipfile's mode 'w' replace an existing file.
    fs::remove(out);
    if (!qeWriteTarArchive(out, e.entries)) state.SkipWithError("tar failed");
  }
  Finish(state, e);
}

void BM_TarPeerGnuTar(benchmark::State& state) {
  Export& e = TheExport();
  const std::string out = (e.root / "peer.tar").string();
  std::vector<std::string> args = {"tar", "cf", out};
  args.insert(args.end(), e.names.begin(), e.names.end());
  for (auto _ : state)
    if (!Run(args, e.root.string())) state.SkipWithError("tar cf failed");
  Finish(state, e);
}

void BM_ZipInProcess(benchmark::State& state) {
  Export& e = TheExport();
  if (!e.ok) state.SkipWithError("export failed");
  const std::string out = (e.root / "ours.zip").string();
  for (auto _ : state) {
    fs::remove(out);
    if (!qeWriteZipArchive(out, e.entries)) state.SkipWithError("zip failed");
  }
  Finish(state, e);
}

void BM_ZipPeerPythonZipfile(benchmark::State& state) {
  Export& e = TheExport();
  const std::string out = (e.root / "peer.zip").string();
  // With -c, sys.argv[0] is the option itself, so argv[1] is the archive and the member names
  // start at argv[2].
  std::vector<std::string> args = {"python3", "-c",
                                   "import sys, zipfile\n"
                                   "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                   "    for n in sys.argv[2:]: z.write(n)\n",
                                   out};
  args.insert(args.end(), e.names.begin(), e.names.end());
  for (auto _ : state)
    if (!Run(args, e.root.string())) state.SkipWithError("python zipfile failed");
  Finish(state, e);
}

// Wall time is needed because a child's work does not show in this process's own CPU time, which
// would make the peers look almost free.
BENCHMARK(BM_TarInProcess)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(5))->UseRealTime();
BENCHMARK(BM_TarPeerGnuTar)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(5))->UseRealTime();
BENCHMARK(BM_ZipInProcess)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3))->UseRealTime();
BENCHMARK(BM_ZipPeerPythonZipfile)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3))->UseRealTime();

}  // namespace
