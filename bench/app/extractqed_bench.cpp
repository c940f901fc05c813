// "-extractqed": the document of a share package written out by the
// program, for a package holding a 50 MB document, beside pigz (Debian
// pigz) inflating the same zlib stream, the package entry's own bytes, to a
// file in the same run. Both write the 50 MB to disk.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/CEditorApp.h"
#include "app/qeExtractorPackageAccess.h"
#include "bench/quick_pass.h"
#include "foundation/CSelfExtractor.h"
#include "foundation/qeMsg.h"

// POSIX leaves this declaration to the program; the spawned pigz inherits this environment.
extern char** environ;

using namespace qeLibrary;
namespace fs = std::filesystem;

namespace {

// 52,428,800 bytes; the output of both benchmarks is checked against this size.
constexpr size_t kDocumentBytes = 50u << 20;

// Prepares the input of both benchmarks outside the timed loops. The order matters: the document
// is packed first, then its compressed entry is read back out of the finished package.
struct Fixture {
  fs::path dir, package, entryStream, target;
  Fixture() {
    // The process id keeps two runs at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("norvane_extractqed_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir / "tmp");
    // Records of a design: repetitive but not constant, as a board's are.
    std::string document;
    document.reserve(kDocumentBytes);
    for (uint32_t i = 0; document.size() < kDocumentBytes; ++i)
      document += "SEG " + std::to_string(i % 7919) + " " + std::to_string((i * 37) % 100003) + " W0.2 NET" +
                  std::to_string(i % 613) + "\n";
    // The last record may run past the limit; the cut makes the size exact, which the later checks
    // rely on.
    document.resize(kDocumentBytes);
    // The unnamed stream closes at the end of the statement, so the file is complete before
    // AddFile gets its path.
    std::ofstream(dir / "board.qed", std::ios::binary) << document;
    std::ofstream(dir / "stub", std::ios::binary) << "STUB";
    CSelfExtractor writer;
    writer.AddFile(dir / "board.qed");
    package = dir / "package";
    writer.CreatePackage(dir / "stub", package);

    // The entry's zlib stream, cut out of the package for pigz.
    CSelfExtractor reader;
    reader.ReadTOC(package);
    // The package holds one file, so its entry is number 0; the table of contents must have been
    // read before.
    const CSelfExtractor::FileEntry& e = reader.GetEntry(0);
    std::ifstream in(package, std::ios::binary);
    std::string stream(static_cast<size_t>(e.packedSize), '\0');
    in.seekg(e.offset);
    in.read(stream.data(), e.packedSize);
    entryStream = dir / "board.zz";
    std::ofstream(entryStream, std::ios::binary) << stream;
    target = dir / "out.qed";
  }
  ~Fixture() { fs::remove_all(dir); }
};

// Built on first use, shared by both benchmarks and removed at program exit.
Fixture& Shared() {
  static Fixture f;
  return f;
}

void BM_ExtractQed(benchmark::State& state) {
  Fixture& f = Shared();
  qeMsgSetMask(0);
  qeExtractorPackageAccess access;
  for (auto _ : state) {
    // A new application each round, so no round profits from state the previous one left in it.
    CEditorApp app;
    app.SetProgramPath(f.package.c_str());
    app.SetTempFolder((f.dir / "tmp").c_str());
    app.SetPackageAccess(&access);
    std::string a0 = "norvane", a1 = "-extractqed", a2 = f.target.string();
    // argv needs writable characters, hence the named strings, and ends with a null that the count
    // of 3 leaves out.
    char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
    app.DispatchCommandLineMode(3, argv);
  }
  // Existence is tested first because file_size throws for a missing file.
  if (!fs::exists(f.target) || fs::file_size(f.target) != kDocumentBytes) state.SkipWithError("no document");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDocumentBytes));
}
BENCHMARK(BM_ExtractQed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(qeBench::Rounds(5));

void BM_PigzInflate(benchmark::State& state) {
  Fixture& f = Shared();
  const std::string out = (f.dir / "pigz.qed").string();
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With -c pigz writes to standard output, opened here onto the file. O_TRUNC empties what the
    // previous round left.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string a0 = "pigz", a1 = "-dzc", a2 = f.entryStream.string();
    char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "pigz", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error number instead of setting errno.
    if (rc != 0) {
      state.SkipWithError("pigz is not installed");
      return;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // The exit status is meaningful only after a normal exit, so a pigz ended by a signal is
    // caught first.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("pigz failed");
      return;
    }
  }
  if (fs::file_size(out) != kDocumentBytes) state.SkipWithError("pigz wrote another size");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDocumentBytes));
}
// Wall time, because the work happens in a child process whose processor time is not this one's.
BENCHMARK(BM_PigzInflate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(qeBench::Rounds(5));

}  // namespace
