// Unpacking a generated ODB++ archive of about 200 MB (50 MB in the quick
// pass): the reader's in-process extraction (libarchive), the earlier
// hand-written zlib and tar extraction it replaced, and Debian's "tar -xzf"
// of the same file, in the same run. All write the whole tree into a fresh
// folder each iteration; bytes per second count the compressed archive.
// "cpu_ms" is the processor time of the work (this thread, or tar and its
// gzip), since a loaded machine favours the two processes of the pipeline in
// wall time.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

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

// The quick pass of scripts/bench.sh unpacks a quarter of the archive: the
// same kind of records, timed the same way for the three contenders.
const int64_t kTargetBytes = (qeBench::QuickPass() ? int64_t{50} : int64_t{200}) << 20;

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

// One piece of the archive's tar stream deflated on its own: raw deflate at
// level 6 ending on a byte boundary (an empty stored block) unless it is
// the last, so that pieces deflated apart, one after another, make one gzip
// member; with the CRC of its plain bytes for the trailer.
struct Piece {
  std::string plain;
  std::string packed;
  uLong crc = 0;
};

void Deflate(Piece& piece, bool last) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  piece.packed.resize(deflateBound(&z, static_cast<uLong>(piece.plain.size())) + 64);
  z.next_in = reinterpret_cast<Bytef*>(piece.plain.data());
  z.avail_in = static_cast<uInt>(piece.plain.size());
  z.next_out = reinterpret_cast<Bytef*>(piece.packed.data());
  z.avail_out = static_cast<uInt>(piece.packed.size());
  const int status = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
  if (status != (last ? Z_STREAM_END : Z_OK) || z.avail_in != 0) std::fprintf(stderr, "deflate failed\n");
  piece.packed.resize(z.total_out);
  deflateEnd(&z);
  piece.crc = crc32(crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(piece.plain.data()),
                  static_cast<uInt>(piece.plain.size()));
}

// The tar records of layer n: its folder and a features file of 4 MB.
std::string Layer(int n) {
  std::mt19937 rng(58 + static_cast<unsigned>(n));
  const std::string folder = "job/steps/pcb/layers/l" + std::to_string(n) + "/";
  const std::string data = Features(rng, 4 << 20);
  return Header(folder, 0, '5') + Header(folder + "features", static_cast<int64_t>(data.size()), '0') + data +
         std::string((512 - data.size() % 512) % 512, '\0');
}

// Writes the archive once: job/matrix, job/misc, job/steps/pcb/layers/L<n>/
// features files of 4 MB each until the compressed file reaches the target.
// Making it was most of this program's time on one core (level 6 over some
// 450 MB of text): the layers are made and deflated a batch at a time on
// every core, the calling thread among them, and written in layer order,
// so the file does not depend on the threads' timing.
class Archive {
 public:
  Archive() {
    root_ = plat::MakePrivateFolder(plat::TempFolder(), "odbbench");
    path_ = root_ + "/job.tgz";
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    if (file == nullptr) return;
    const unsigned char gzipHeader[10] = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3};
    std::fwrite(gzipHeader, 1, sizeof gzipHeader, file);
    size_ = sizeof gzipHeader;
    Piece head;
    for (const char* folder : {"job/", "job/matrix/", "job/misc/", "job/steps/", "job/steps/pcb/", "job/steps/pcb/layers/"})
      head.plain += Header(folder, 0, '5');
    head.plain += Header("job/matrix/matrix", 0, '0') + Header("job/misc/info", 0, '0');
    Deflate(head, false);
    Put(file, head);
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (int n = 0; size_ < kTargetBytes;) {
      std::vector<Piece> batch(threads);
      std::atomic<unsigned> next{0};
      auto work = [&] {
        for (unsigned i; (i = next++) < batch.size();) {
          batch[i].plain = Layer(n + static_cast<int>(i));
          Deflate(batch[i], false);
        }
      };
      std::vector<std::thread> helpers;
      for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
      work();
      for (std::thread& helper : helpers) helper.join();
      for (size_t i = 0; i < batch.size() && size_ < kTargetBytes; ++i, ++n) Put(file, batch[i]);
    }
    Piece tail;
    tail.plain.assign(1024, '\0');
    Deflate(tail, true);
    Put(file, tail);
    unsigned char trailer[8];
    for (int k = 0; k < 4; ++k) {
      trailer[k] = static_cast<unsigned char>(crc_ >> (8 * k));
      trailer[4 + k] = static_cast<unsigned char>(plainBytes_ >> (8 * k));
    }
    std::fwrite(trailer, 1, sizeof trailer, file);
    size_ += sizeof trailer;
    std::fclose(file);
  }
  ~Archive() { plat::RemoveTree(root_); }
  const std::string& Path() const { return path_; }
  const std::string& Root() const { return root_; }
  int64_t Size() const { return size_; }

 private:
  void Put(std::FILE* file, const Piece& piece) {
    std::fwrite(piece.packed.data(), 1, piece.packed.size(), file);
    size_ += static_cast<int64_t>(piece.packed.size());
    crc_ = crc32_combine(crc_, piece.crc, static_cast<z_off_t>(piece.plain.size()));
    plainBytes_ += piece.plain.size();
  }
  std::string root_;
  std::string path_;
  int64_t size_ = 0;
  uLong crc_ = crc32(0, Z_NULL, 0);
  uint64_t plainBytes_ = 0;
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
