// Unpacking a generated ODB++ archive of about 200 MB: the reader's
// in-process extraction (libarchive), the earlier hand-written zlib and tar
// extraction it replaced, and Debian's "tar -xzf" of the same file, in the
// same run. All write the whole tree into a fresh folder each iteration;
// bytes per second count the compressed archive. "cpu_ms" is the processor
// time of the work (this thread, or tar and its gzip), since a loaded machine
// favours the two processes of the pipeline in wall time.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "bench/quick_pass.h"
#include "formats/manufacturing/qeOdbUnpack.h"
#include "odb_unpack_zlib_baseline.h"
#include "platform/files.h"
#include "platform/process.h"

using namespace qeLibrary;

namespace {

double ChildCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

double ThreadCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

constexpr int64_t kTargetBytes = int64_t{200} << 20;

// One tar header of a regular file or a folder.
std::string Header(const std::string& name, int64_t size, char type) {
  std::string h(512, '\0');
  name.copy(&h[0], std::min<size_t>(name.size(), 99));
  std::snprintf(&h[100], 8, "%07o", type == '5' ? 0755 : 0644);
  std::snprintf(&h[108], 8, "%07o", 0);
  std::snprintf(&h[116], 8, "%07o", 0);
  std::snprintf(&h[124], 12, "%011llo", static_cast<unsigned long long>(size));
  std::snprintf(&h[136], 12, "%011o", 0);
  std::memset(&h[148], ' ', 8);
  h[156] = type;
  std::memcpy(&h[257], "ustar\0" "00", 8);
  unsigned sum = 0;
  for (unsigned char c : h) sum += c;
  std::snprintf(&h[148], 8, "%06o", sum);
  h[155] = ' ';
  return h;
}

// A features file of about `bytes` bytes: pads, lines and arcs with
// coordinates in inches, as an exporter writes them.
std::string Features(std::mt19937& rng, size_t bytes) {
  std::uniform_int_distribution<int> coord(0, 9999999), sym(0, 40);
  std::string out = "UNITS=INCH\nID=1\n#\n#Feature symbol names\n#\n$0 r10\n$1 rect60x40\n#\n#Layer features\n#\n";
  char line[160];
  while (out.size() < bytes) {
    const int kind = coord(rng) % 3;
    if (kind == 0) {
      std::snprintf(line, sizeof line, "P %d.%06d %d.%06d %d P 0 8 0;0=%d\n", coord(rng) % 20, coord(rng) % 1000000,
                    coord(rng) % 20, coord(rng) % 1000000, sym(rng), sym(rng));
    } else if (kind == 1) {
      std::snprintf(line, sizeof line, "L %d.%06d %d.%06d %d.%06d %d.%06d 0 P 0\n", coord(rng) % 20, coord(rng) % 1000000,
                    coord(rng) % 20, coord(rng) % 1000000, coord(rng) % 20, coord(rng) % 1000000, coord(rng) % 20,
                    coord(rng) % 1000000);
    } else {
      std::snprintf(line, sizeof line, "A %d.%06d %d.%06d %d.%06d %d.%06d %d.%06d %d.%06d 0 P 0 Y\n", coord(rng) % 20,
                    coord(rng) % 1000000, coord(rng) % 20, coord(rng) % 1000000, coord(rng) % 20, coord(rng) % 1000000,
                    coord(rng) % 20, coord(rng) % 1000000, coord(rng) % 20, coord(rng) % 1000000, coord(rng) % 20,
                    coord(rng) % 1000000);
    }
    out += line;
  }
  return out;
}

// Writes the archive once: job/matrix, job/misc, job/steps/pcb/layers/L<n>/
// features files of 4 MB each until the compressed file reaches the target.
class Archive {
 public:
  Archive() {
    root_ = plat::MakePrivateFolder(plat::TempFolder(), "odbbench");
    path_ = root_ + "/job.tgz";
    gzFile gz = gzopen(path_.c_str(), "wb6");
    std::mt19937 rng(58);
    for (const char* folder : {"job/", "job/matrix/", "job/misc/", "job/steps/", "job/steps/pcb/", "job/steps/pcb/layers/"})
      Put(gz, Header(folder, 0, '5'));
    Put(gz, Header("job/matrix/matrix", 0, '0'));
    Put(gz, Header("job/misc/info", 0, '0'));
    for (int n = 0; gzoffset(gz) < kTargetBytes; ++n) {
      const std::string folder = "job/steps/pcb/layers/l" + std::to_string(n) + "/";
      Put(gz, Header(folder, 0, '5'));
      const std::string data = Features(rng, 4 << 20);
      Put(gz, Header(folder + "features", static_cast<int64_t>(data.size()), '0'));
      Put(gz, data);
      Put(gz, std::string((512 - data.size() % 512) % 512, '\0'));
    }
    Put(gz, std::string(1024, '\0'));
    gzclose(gz);
    std::string bytes;
    plat::ReadWholeFile(path_, bytes);
    size_ = static_cast<int64_t>(bytes.size());
  }
  ~Archive() { plat::RemoveTree(root_); }
  const std::string& Path() const { return path_; }
  const std::string& Root() const { return root_; }
  int64_t Size() const { return size_; }

 private:
  static void Put(gzFile gz, const std::string& bytes) { gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size())); }
  std::string root_;
  std::string path_;
  int64_t size_ = 0;
};

const Archive& TheArchive() {
  static const Archive archive;
  return archive;
}

using ExtractFunction = bool (*)(const std::string&, const std::string&, stOdbUnpackResult&, const stOdbUnpackLimits&);

void RunInProcess(benchmark::State& state, ExtractFunction extract) {
  const Archive& archive = TheArchive();
  double cpu = 0;
  for (auto _ : state) {
    const std::string out = plat::MakePrivateFolder(archive.Root(), "out");
    stOdbUnpackResult result;
    const double before = ThreadCpuMs();
    if (!extract(archive.Path(), out, result, stOdbUnpackLimits{})) state.SkipWithError(result.reason.c_str());
    cpu += ThreadCpuMs() - before;
    state.PauseTiming();
    plat::RemoveTree(out);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * archive.Size());
  state.counters["cpu_ms"] = benchmark::Counter(cpu / static_cast<double>(state.iterations()));
  state.counters["archive_mb"] = static_cast<double>(archive.Size()) / (1 << 20);
}

void BM_OdbExtractInProcess(benchmark::State& state) { RunInProcess(state, &qeOdbExtractTgz); }

void BM_OdbExtractZlibBaseline(benchmark::State& state) { RunInProcess(state, &qeBench::ExtractTgzWithZlib); }

void BM_OdbExtractDebianTar(benchmark::State& state) {
  const Archive& archive = TheArchive();
  double cpu = 0;
  for (auto _ : state) {
    const std::string out = plat::MakePrivateFolder(archive.Root(), "out");
    const double before = ChildCpuMs();
    plat::Process tar;
    if (!tar.Start("tar", {"-xzf", archive.Path(), "-C", out}) || tar.Wait(-1) != plat::WaitResult::Exited ||
        tar.ExitCode() != 0)
      state.SkipWithError("tar -xzf failed");
    cpu += ChildCpuMs() - before;
    state.PauseTiming();
    plat::RemoveTree(out);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * archive.Size());
  state.counters["cpu_ms"] = benchmark::Counter(cpu / static_cast<double>(state.iterations()));
  state.counters["archive_mb"] = static_cast<double>(archive.Size()) / (1 << 20);
}

}  // namespace

BENCHMARK(BM_OdbExtractInProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(qeBench::Rounds(3));
BENCHMARK(BM_OdbExtractZlibBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(qeBench::Rounds(3));
BENCHMARK(BM_OdbExtractDebianTar)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(qeBench::Rounds(3));
