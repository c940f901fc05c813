// Archive throughput: 1e6 points (four doubles, the record WritePoint
// writes) and 1e6 short strings through the memory archive beside plain
// memcpy of the same bytes, and through the file archive beside plain
// fwrite and fread. Rates are in bytes per second of archive data.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/qeArchive.h"
#include "foundation/qeArchiveFile.h"

using namespace qeLibrary;

namespace {

// Times writing and reading of fixed records through the archives and through plain copies or
// stdio calls that do the same work. FillPoints and FillStrings produce the records and SumPoints
// and SumStrings consume them, for the memory and file archives alike. Reading benchmarks prepare
// their input before the timed loop, and the sums they return give the compiler a result it must
// keep. The file benchmarks share one path, so they must run one after another; each creates the
// file it needs and removes it at the end.
constexpr int kRecords = 1000000;
// Four doubles of 8 bytes each; the byte rates and the offsets of the memcpy peers both depend on
// it.
constexpr int kPointBytes = 32;

const char* Name(int i) {
  static char names[16][12];
  static bool made = false;
  // The sixteen names are formatted on the first call only, so later calls cost an index and no
  // formatting.
  if (!made) {
    for (int n = 0; n < 16; ++n) std::snprintf(names[n], sizeof names[n], "NET_%05d", n * 731);
    made = true;
  }
  // The mask keeps the index within 0 to 15 and repeats the names: i = 17 gives names[1],
  // "NET_00731".
  return names[i & 15];
}

// "NET_" and five digits. The largest number is 15 * 731 = 10965, which still fits five digits, so
// every name has this length; changing the format or the multiplier means checking this constant
// too.
constexpr int kNameLength = 9;
// Each string counts as a two-byte length and nine characters, 11 bytes, so a pass is 11,000,000
// bytes. int64_t keeps the product and the later multiplication by the iterations from overflowing
// an int.
constexpr int64_t kStringBytes = int64_t{kRecords} * (2 + kNameLength);

void FillPoints(qeArchive& ar) {
  for (int i = 0; i < kRecords; ++i) {
    // The last value is 1.5 on every eighth record and 0 otherwise: i = 8 gives {4, 2, 0, 1.5}.
    // The peers repeat this expression, so a change here has to be made in them as well.
    const double v[4] = {i * 0.5, i * 0.25, 0, (i & 7) ? 0.0 : 1.5};
    ar.WriteCoordinates(v, 4);
  }
}

void FillStrings(qeArchive& ar) {
  for (int i = 0; i < kRecords; ++i) ar.WriteString(Name(i));
}

// The point records copied into memory one by one: the plain peer of the
// archive's writing.
void MemcpyPoints(char* buffer) {
  for (int i = 0; i < kRecords; ++i) {
    // Computed in the loop as FillPoints does, so that both sides pay for making the values and
    // differ only in how they store them.
    const double v[4] = {i * 0.5, i * 0.25, 0, (i & 7) ? 0.0 : 1.5};
    std::memcpy(buffer + int64_t{i} * kPointBytes, v, sizeof v);
  }
}

// Reads every point record back; the sum keeps the reads from being
// optimised away.
double SumPoints(qeArchive& ar) {
  double sum = 0, v[4];
  for (int i = 0; i < kRecords; ++i) {
    ar.ReadCoordinates(v, 4);
    // One value of the four is enough to make the result depend on the reads.
    sum += v[0];
  }
  return sum;
}

int64_t SumStrings(qeArchive& ar) {
  // One string object is reused for every record, so its construction is not paid for each read.
  qeString text;
  int64_t total = 0;
  for (int i = 0; i < kRecords; ++i) {
    ar.ReadString(text);
    // The first character is taken from every string, which makes the total depend on each read;
    // the names all begin with 'N'.
    total += text.GetText()[0];
  }
  return total;
}

void BM_MemoryArchive_WritePoints(benchmark::State& state) {
  for (auto _ : state) {
    // A new archive each pass, so growing its buffer from empty and releasing it are both part of
    // the time.
    qeArchiveString ar;
    ar.SetVersion(QE_ARCHIVE_VERSION_DOUBLES);
    FillPoints(ar);
    benchmark::DoNotOptimize(ar.GetData());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kRecords} * kPointBytes);
}
BENCHMARK(BM_MemoryArchive_WritePoints)->Unit(benchmark::kMillisecond);

void BM_Memcpy_WritePoints(benchmark::State& state) {
  // Allocated and zeroed before the loop, so its 32,000,000 bytes have already been touched and
  // the loop measures copying alone.
  std::vector<char> buffer(size_t{kRecords} * kPointBytes);
  for (auto _ : state) {
    MemcpyPoints(buffer.data());
    benchmark::DoNotOptimize(buffer.data());
    // Makes the compiler assume the buffer is read elsewhere, so the stores of one pass cannot be
    // dropped because the next overwrites them.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kRecords} * kPointBytes);
}
BENCHMARK(BM_Memcpy_WritePoints)->Unit(benchmark::kMillisecond);

// The same into fresh memory each pass, as the archive's own buffer is: the
// first touch of every page is paid here too.
void BM_MemcpyFresh_WritePoints(benchmark::State& state) {
  for (auto _ : state) {
    // new char[] without an initialiser leaves the bytes unset, so the copy itself is the first to
    // write them; the buffer is freed at the end of each pass.
    std::unique_ptr<char[]> buffer(new char[size_t{kRecords} * kPointBytes]);
    MemcpyPoints(buffer.get());
    benchmark::DoNotOptimize(buffer.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kRecords} * kPointBytes);
}
BENCHMARK(BM_MemcpyFresh_WritePoints)->Unit(benchmark::kMillisecond);

// The same appended to a growing std::vector, the standard library's form of
// what the memory archive does: growth from empty dominates both.
void BM_VectorGrow_WritePoints(benchmark::State& state) {
  for (auto _ : state) {
    // No reserve, on purpose for the comparison: the vector reallocates and moves its bytes as it
    // grows.
    std::vector<char> buffer;
    for (int i = 0; i < kRecords; ++i) {
      const double v[4] = {i * 0.5, i * 0.25, 0, (i & 7) ? 0.0 : 1.5};
      const char* bytes = reinterpret_cast<const char*>(v);
      buffer.insert(buffer.end(), bytes, bytes + sizeof v);
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kRecords} * kPointBytes);
}
BENCHMARK(BM_VectorGrow_WritePoints)->Unit(benchmark::kMillisecond);

void BM_MemoryArchive_ReadPoints(benchmark::State& state) {
  qeArchiveString source;
  source.SetVersion(QE_ARCHIVE_VERSION_DOUBLES);
  FillPoints(source);
  qeArchiveString ar;
  // The reading archive is set to the same version as the one that wrote the bytes, before
  // anything is loaded.
  ar.SetVersion(QE_ARCHIVE_VERSION_DOUBLES);
  for (auto _ : state) {
    state.PauseTiming();
    // SumPoints reads through to the last record, so each pass loads the bytes again to start from
    // the first one. The load is kept out of the timing.
    ar.Load(source.GetData(), source.GetLength());
    state.ResumeTiming();
    benchmark::DoNotOptimize(SumPoints(ar));
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kRecords} * kPointBytes);
}
BENCHMARK(BM_MemoryArchive_ReadPoints)->Unit(benchmark::kMillisecond);

void BM_Memcpy_ReadPoints(benchmark::State& state) {
  qeArchiveString source;
  FillPoints(source);
  // The archive's bytes are copied once into a plain buffer, so that the loop reads memory with no
  // archive call.
  const std::vector<char> copy(source.GetData(), source.GetData() + source.GetLength());
  for (auto _ : state) {
    double sum = 0, v[4];
    for (int i = 0; i < kRecords; ++i) {
      // Record i starts at i * 32, and the index is widened first so that the offset is computed
      // in 64 bits.
      std::memcpy(v, copy.data() + int64_t{i} * kPointBytes, sizeof v);
      sum += v[0];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kRecords} * kPointBytes);
}
BENCHMARK(BM_Memcpy_ReadPoints)->Unit(benchmark::kMillisecond);

void BM_MemoryArchive_WriteStrings(benchmark::State& state) {
  for (auto _ : state) {
    qeArchiveString ar;
    FillStrings(ar);
    benchmark::DoNotOptimize(ar.GetData());
  }
  state.SetBytesProcessed(state.iterations() * kStringBytes);
}
BENCHMARK(BM_MemoryArchive_WriteStrings)->Unit(benchmark::kMillisecond);

void BM_Memcpy_WriteStrings(benchmark::State& state) {
  // Exactly the size of all records, so the loop below must write 11 bytes for each name and no
  // more.
  std::vector<char> buffer(kStringBytes);
  for (auto _ : state) {
    size_t at = 0;
    for (int i = 0; i < kRecords; ++i) {
      const char* name = Name(i);
      // The name is measured on every pass rather than taken from kNameLength, as a general string
      // writer would have to do.
      const uint16_t length = static_cast<uint16_t>(std::strlen(name));
      std::memcpy(buffer.data() + at, &length, 2);
      std::memcpy(buffer.data() + at + 2, name, length);
      // Moves past the length and the characters, without a terminating zero: records start at 0,
      // 11, 22 and so on.
      at += 2 + length;
    }
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kStringBytes);
}
BENCHMARK(BM_Memcpy_WriteStrings)->Unit(benchmark::kMillisecond);

void BM_MemoryArchive_ReadStrings(benchmark::State& state) {
  qeArchiveString source;
  FillStrings(source);
  qeArchiveString ar;
  for (auto _ : state) {
    state.PauseTiming();
    ar.Load(source.GetData(), source.GetLength());
    state.ResumeTiming();
    benchmark::DoNotOptimize(SumStrings(ar));
  }
  state.SetBytesProcessed(state.iterations() * kStringBytes);
}
BENCHMARK(BM_MemoryArchive_ReadStrings)->Unit(benchmark::kMillisecond);

void BM_Memcpy_ReadStrings(benchmark::State& state) {
  qeArchiveString source;
  FillStrings(source);
  const std::vector<char> copy(source.GetData(), source.GetData() + source.GetLength());
  for (auto _ : state) {
    // Room for the longest length a uint16_t can hold, 65535, and the terminating zero.
    char text[65536];
    int64_t total = 0;
    size_t at = 0;
    for (int i = 0; i < kRecords; ++i) {
      uint16_t length;
      std::memcpy(&length, copy.data() + at, 2);
      std::memcpy(text, copy.data() + at + 2, length);
      // The stored characters carry no terminator, so one is added to leave a usable C string.
      text[length] = 0;
      at += 2 + length;
      total += text[0];
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(state.iterations() * kStringBytes);
}
BENCHMARK(BM_Memcpy_ReadStrings)->Unit(benchmark::kMillisecond);

// ---- File archive beside fwrite/fread --------------------------------------

const char* BenchPath() { return "archive_bench.tmp"; }

// The file the reading benchmarks read, written by the archive.
void WriteBenchFile(void (*fill)(qeArchive&)) {
  qeArchiveFile out(BenchPath());
  out.OpenWrite();
  // fill is FillPoints or FillStrings, so one helper serves both kinds of reading benchmark.
  fill(out);
  out.Close();
}

void BM_FileArchive_WritePoints(benchmark::State& state) {
  for (auto _ : state) {
    qeArchiveFile ar(BenchPath());
    ar.OpenWrite();
    ar.SetVersion(QE_ARCHIVE_VERSION_DOUBLES);
    FillPoints(ar);
    // Closing is inside the timing, and its result is checked so that a failed write is reported
    // instead of counted as a fast one.
    if (!ar.Close()) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kRecords} * kPointBytes);
  std::remove(BenchPath());
}
BENCHMARK(BM_FileArchive_WritePoints)->Unit(benchmark::kMillisecond);

void BM_Fwrite_WritePoints(benchmark::State& state) {
  for (auto _ : state) {
    std::FILE* f = std::fopen(BenchPath(), "wb");
    for (int i = 0; i < kRecords; ++i) {
      const double v[4] = {i * 0.5, i * 0.25, 0, (i & 7) ? 0.0 : 1.5};
      // One call per record, as the archive gets; stdio gathers them in its own buffer, and fclose
      // below hands over the rest within the timing.
      std::fwrite(v, sizeof v, 1, f);
    }
    std::fclose(f);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kRecords} * kPointBytes);
  std::remove(BenchPath());
}
BENCHMARK(BM_Fwrite_WritePoints)->Unit(benchmark::kMillisecond);

void BM_FileArchive_ReadPoints(benchmark::State& state) {
  // The file is written once before the loop; each pass then opens, reads and closes it, all of it
  // timed.
  WriteBenchFile(FillPoints);
  for (auto _ : state) {
    qeArchiveFile ar(BenchPath());
    ar.OpenRead();
    ar.SetVersion(QE_ARCHIVE_VERSION_DOUBLES);
    benchmark::DoNotOptimize(SumPoints(ar));
    ar.Close();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kRecords} * kPointBytes);
  std::remove(BenchPath());
}
BENCHMARK(BM_FileArchive_ReadPoints)->Unit(benchmark::kMillisecond);

void BM_Fread_ReadPoints(benchmark::State& state) {
  WriteBenchFile(FillPoints);
  for (auto _ : state) {
    std::FILE* f = std::fopen(BenchPath(), "rb");
    double sum = 0, v[4];
    for (int i = 0; i < kRecords; ++i) {
      // A short read ends the pass instead of adding stale values to the sum.
      if (std::fread(v, sizeof v, 1, f) != 1) break;
      sum += v[0];
    }
    benchmark::DoNotOptimize(sum);
    std::fclose(f);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kRecords} * kPointBytes);
  std::remove(BenchPath());
}
BENCHMARK(BM_Fread_ReadPoints)->Unit(benchmark::kMillisecond);

void BM_FileArchive_WriteStrings(benchmark::State& state) {
  for (auto _ : state) {
    qeArchiveFile ar(BenchPath());
    ar.OpenWrite();
    FillStrings(ar);
    if (!ar.Close()) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(state.iterations() * kStringBytes);
  std::remove(BenchPath());
}
BENCHMARK(BM_FileArchive_WriteStrings)->Unit(benchmark::kMillisecond);

void BM_Fwrite_WriteStrings(benchmark::State& state) {
  for (auto _ : state) {
    std::FILE* f = std::fopen(BenchPath(), "wb");
    for (int i = 0; i < kRecords; ++i) {
      const char* name = Name(i);
      const uint16_t length = static_cast<uint16_t>(std::strlen(name));
      // The length goes out as two bytes in the machine's own order, the form BM_Fread_ReadStrings
      // reads back.
      std::fwrite(&length, 2, 1, f);
      std::fwrite(name, length, 1, f);
    }
    std::fclose(f);
  }
  state.SetBytesProcessed(state.iterations() * kStringBytes);
  std::remove(BenchPath());
}
BENCHMARK(BM_Fwrite_WriteStrings)->Unit(benchmark::kMillisecond);

void BM_FileArchive_ReadStrings(benchmark::State& state) {
  WriteBenchFile(FillStrings);
  for (auto _ : state) {
    qeArchiveFile ar(BenchPath());
    ar.OpenRead();
    benchmark::DoNotOptimize(SumStrings(ar));
    ar.Close();
  }
  state.SetBytesProcessed(state.iterations() * kStringBytes);
  std::remove(BenchPath());
}
BENCHMARK(BM_FileArchive_ReadStrings)->Unit(benchmark::kMillisecond);

void BM_Fread_ReadStrings(benchmark::State& state) {
  WriteBenchFile(FillStrings);
  for (auto _ : state) {
    std::FILE* f = std::fopen(BenchPath(), "rb");
    char text[65536];
    int64_t total = 0;
    for (int i = 0; i < kRecords; ++i) {
      uint16_t length = 0;
      if (std::fread(&length, 2, 1, f) != 1) break;
      // An empty string skips the second read, because fread with a size of zero returns 0 and
      // would look like a failure.
      if (length > 0 && std::fread(text, length, 1, f) != 1) break;
      text[length] = 0;
      total += text[0];
    }
    benchmark::DoNotOptimize(total);
    std::fclose(f);
  }
  state.SetBytesProcessed(state.iterations() * kStringBytes);
  std::remove(BenchPath());
}
BENCHMARK(BM_Fread_ReadStrings)->Unit(benchmark::kMillisecond);

}  // namespace
