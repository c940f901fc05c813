// Share-package throughput: packing 100 MB of generated design documents
// (ten files of 10 MB) behind a small stub and unpacking them again, with and
// without a password, beside zlib's compress2/uncompress of the same bytes at
// level 6 in memory and beside `tar czf` / `tar xzf` of the same files. Rates
// are in bytes per second of document data, on the wall clock (tar runs in
// child processes).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/quick_pass.h"
#include "foundation/CSelfExtractor.h"
#include "platform/files.h"
#include "platform/process.h"

using namespace qeLibrary;
namespace fs = std::filesystem;

namespace {

constexpr int kDocuments = 10;
constexpr size_t kDocumentBytes = 10u << 20;
constexpr int64_t kTotalBytes = int64_t{kDocuments} * int64_t(kDocumentBytes);

// Text like a design document: records of names and coordinates.
std::string MakeDocument(uint32_t seed) {
  std::string s;
  s.reserve(kDocumentBytes + 64);
  uint32_t x = seed * 2654435761u + 1;
  char line[96];
  while (s.size() < kDocumentBytes) {
    x = x * 1664525u + 1013904223u;
    int n = std::snprintf(line, sizeof line, "PIN U%u.%u NET_%05u %d %d R%u\n", (x >> 20) % 900,
                          (x >> 8) % 64, (x >> 4) % 20000, int(x % 250000) - 125000,
                          int((x >> 3) % 180000) - 90000, (x >> 28) * 45);
    s.append(line, size_t(n));
  }
  s.resize(kDocumentBytes);
  return s;
}

struct Fixture {
  std::string dir;
  std::vector<std::string> names;
  std::vector<std::string> documents;
  Fixture() {
    dir = plat::MakePrivateFolder(plat::TempFolder(), "norvane-package-bench-");
    fs::create_directories(dir + "/docs");
    for (int i = 0; i < kDocuments; ++i) {
      names.push_back("design" + std::to_string(i) + ".qed");
      documents.push_back(MakeDocument(uint32_t(i)));
      plat::WriteWholeFile(dir + "/docs/" + names.back(), documents.back());
    }
    plat::WriteWholeFile(dir + "/stub", std::string(64 * 1024, 'S'), 0755);
  }
  ~Fixture() { plat::RemoveTree(dir); }
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

// Packs every document; with a password the key is derived once per package.
int Pack(const std::string& target, const std::string& password) {
  Fixture& d = Data();
  CSelfExtractor writer;
  writer.SetLockPassword(password);
  for (const std::string& name : d.names) writer.AddFile(d.dir + "/docs/" + name);
  return writer.CreatePackage(d.dir + "/stub", target);
}

// The package of every document, with or without a password: the one the
// packing row last wrote, or packed here when that row did not run. Packing
// it again for the unpacking row took as long as the packing row itself.
std::string PackagePath(const char* password) {
  return Data().dir + (*password ? "/package-password.exe" : "/package-plain.exe");
}

bool& Packed(const char* password) {
  static bool plain = false, locked = false;
  return *password ? locked : plain;
}

void BM_Package_Pack(benchmark::State& state, const char* password) {
  const std::string target = PackagePath(password);
  bool packed = true;
  for (auto _ : state)
    if (Pack(target, password) != QE_PKG_DONE) {
      state.SkipWithError("pack failed");
      packed = false;
    }
  Packed(password) = packed;
  state.SetBytesProcessed(state.iterations() * kTotalBytes);
}

void BM_Package_Unpack(benchmark::State& state, const char* password) {
  Fixture& d = Data();
  const std::string target = PackagePath(password);
  if (!Packed(password)) {
    Packed(password) = Pack(target, password) == QE_PKG_DONE;
    if (!Packed(password)) state.SkipWithError("pack failed");
  }
  const std::string out = d.dir + "/out";
  fs::create_directories(out);
  for (auto _ : state) {
    CSelfExtractor reader;
    reader.SetPackagePath(target);
    if (reader.ReadTOC(target) != QE_PKG_DONE ||
        (*password && !reader.Unlock(password)) || reader.ExtractAll(out) != QE_PKG_DONE)
      state.SkipWithError("unpack failed");
  }
  state.SetBytesProcessed(state.iterations() * kTotalBytes);
}

void BM_Zlib_Compress2(benchmark::State& state) {
  Fixture& d = Data();
  std::vector<Bytef> out(compressBound(kDocumentBytes));
  for (auto _ : state)
    for (const std::string& doc : d.documents) {
      uLongf length = out.size();
      compress2(out.data(), &length, reinterpret_cast<const Bytef*>(doc.data()), doc.size(), 6);
      benchmark::DoNotOptimize(length);
    }
  state.SetBytesProcessed(state.iterations() * kTotalBytes);
}

void BM_Zlib_Uncompress(benchmark::State& state) {
  Fixture& d = Data();
  // The same streams the compressing row makes, one document a thread.
  std::vector<std::vector<Bytef>> packed(d.documents.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < d.documents.size(); ++i)
    threads.emplace_back([&d, &packed, i] {
      const std::string& doc = d.documents[i];
      std::vector<Bytef> out(compressBound(doc.size()));
      uLongf length = out.size();
      compress2(out.data(), &length, reinterpret_cast<const Bytef*>(doc.data()), doc.size(), 6);
      out.resize(length);
      packed[i] = std::move(out);
    });
  for (std::thread& thread : threads) thread.join();
  std::vector<Bytef> plain(kDocumentBytes);
  for (auto _ : state)
    for (const auto& p : packed) {
      uLongf length = plain.size();
      uncompress(plain.data(), &length, p.data(), p.size());
      benchmark::DoNotOptimize(length);
    }
  state.SetBytesProcessed(state.iterations() * kTotalBytes);
}

bool RunTar(const std::vector<std::string>& args) {
  plat::Process tar;
  if (!tar.Start("tar", args)) return false;
  tar.Wait(-1);
  return tar.ExitCode() == 0;
}

// tar's archive of every document: the one the tar packing row last wrote,
// or packed here when that row did not run.
std::vector<std::string> TarCzf() {
  Fixture& d = Data();
  std::vector<std::string> args = {"czf", d.dir + "/docs.tgz", "-C", d.dir + "/docs"};
  args.insert(args.end(), d.names.begin(), d.names.end());
  return args;
}

bool tarPacked = false;

void BM_Tar_Czf(benchmark::State& state) {
  const std::vector<std::string> args = TarCzf();
  bool packed = true;
  for (auto _ : state)
    if (!RunTar(args)) {
      state.SkipWithError("tar czf failed");
      packed = false;
    }
  tarPacked = packed;
  state.SetBytesProcessed(state.iterations() * kTotalBytes);
}

void BM_Tar_Xzf(benchmark::State& state) {
  Fixture& d = Data();
  if (!tarPacked) {
    tarPacked = RunTar(TarCzf());
    if (!tarPacked) state.SkipWithError("tar czf failed");
  }
  fs::create_directories(d.dir + "/tar-out");
  for (auto _ : state)
    if (!RunTar({"xzf", d.dir + "/docs.tgz", "-C", d.dir + "/tar-out"}))
      state.SkipWithError("tar xzf failed");
  state.SetBytesProcessed(state.iterations() * kTotalBytes);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Package_Pack, plain, "")->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(qeBench::Rounds(3));
BENCHMARK_CAPTURE(BM_Package_Pack, password, "bench password")->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(qeBench::Rounds(3));
BENCHMARK_CAPTURE(BM_Package_Unpack, plain, "")->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(qeBench::Rounds(3));
BENCHMARK_CAPTURE(BM_Package_Unpack, password, "bench password")->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(qeBench::Rounds(3));
BENCHMARK(BM_Zlib_Compress2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(qeBench::Rounds(3));
BENCHMARK(BM_Zlib_Uncompress)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(qeBench::Rounds(3));
BENCHMARK(BM_Tar_Czf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(qeBench::Rounds(3));
BENCHMARK(BM_Tar_Xzf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(qeBench::Rounds(3));
