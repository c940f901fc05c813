// Writing about 50 MB of PADS ASCII from generated objects (routes and
// decal outlines, the bulk of a large board), beside the same lines printed
// by the C library's fprintf into a file in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/quick_pass.h"
#include "formats/pads/qePcbTransUtilPAD.h"
#include "foundation/qeFile.h"
#include "foundation/qeMsg.h"

using namespace qeLibrary;

namespace {

// Builds one set of PADS signals and decals in memory and times two ways of printing it,
// WriteAscii and plain fprintf. The counts below give 600,000 route corners (3000 x 10 x 20) and
// 1,600,000 decal corners (4000 x 400). Both benchmarks fetch the set through Objects() before
// their timed loop, so building it costs neither of them time. Each pass rewrites the whole file
// at one shared path, and the length read back with the clock paused becomes the throughput.
constexpr int32_t kSignals = 3000;
constexpr int32_t kPairs = 10;
constexpr int32_t kCorners = 20;  // per pin pair
constexpr int32_t kDecals = 4000;
constexpr int32_t kPieceCorners = 400;  // per decal

// Fills the writer's object lists directly, with no board behind them, so the unit, layer count,
// kind and version are set by hand as well. The names come from the loop indices: pair 3 of signal
// 0 runs from U0.3 to U1.3.
std::unique_ptr<qePcbTransUtilPAD> MakeObjects() {
  auto u = std::make_unique<qePcbTransUtilPAD>();
  u->nUnit = 1;  // millimetres: corners are written as they are
  u->nMaxLayer = 4;
  u->nKind = 0x30000;
  u->nVersion = QE_PADS_V9_4;
  uint32_t seed = 12345;
  // A linear congruential step on a fixed seed, so every run prints the same numbers. Unsigned
  // wrap-around is intended, and the shift leaves whole values from 0 to 16777215, which a double
  // and an int both hold exactly.
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>(seed >> 8);
  };
  for (int32_t s = 0; s < kSignals; ++s) {
    auto* signal = new qePadsSignal();
    signal->strName.Format("NET%d", s);
    for (int32_t p = 0; p < kPairs; ++p) {
      auto* pair = new qePadsPinPair();
      pair->strFrom.Format("U%d.%d", s, p);
      pair->strTo.Format("U%d.%d", s + 1, p);
      for (int32_t c = 0; c < kCorners; ++c) {
        auto* seg = new qePadsSegment();
        seg->dX = next();
        seg->dY = next();
        // Cycles through levels 1 to 4 and so stays within nMaxLayer.
        seg->nLevel = 1 + c % 4;
        seg->dWidth = 190500;
        pair->vecSegment.Add(seg);
      }
      signal->vecPinPair.Add(pair);
    }
    u->vecSignal.Add(signal);
  }
  for (int32_t d = 0; d < kDecals; ++d) {
    auto* decal = new qePadsDecal();
    decal->strName.Format("DEC%d", d);
    decal->strUnits = "I";
    auto* piece = new qePadsPiece();
    piece->strType = "OPEN";
    piece->dWidth = 381000;
    piece->nLevel = 26;
    for (int32_t c = 0; c < kPieceCorners; ++c) {
      auto* corner = new qePadsCorner();
      // Shifting by 8e6 gives coordinates of both signs, -8000000 to 8777215, so minus signs are
      // printed too.
      corner->dX = next() - 8e6;
      corner->dY = next() - 8e6;
      piece->vecCorner.Add(corner);
    }
    decal->vecPiece.Add(piece);
    u->vecDecal.Add(decal);
  }
  return u;
}

// Built on the first call and kept until the process ends; whichever benchmark runs first pays for
// it, outside its timing.
qePcbTransUtilPAD& Objects() {
  static const std::unique_ptr<qePcbTransUtilPAD> objects = MakeObjects();
  return *objects;
}

const char* kPath = "/tmp/norvane_pads_write_bench.asc";

void BM_PadsWriteAscii(benchmark::State& state) {
  qeMsgSetMask(0);
  qePcbTransUtilPAD& u = Objects();
  int64_t bytes = 0;
  for (auto _ : state) {
    qeFile file(kPath);
    if (!u.WriteAscii(&file, 63)) state.SkipWithError("write failed");
    state.PauseTiming();
    // Measured on the finished file. Each pass prints the same objects, so the last length can
    // stand for all passes in the total below.
    bytes = qeFile(kPath).GetLength();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
  std::remove(kPath);
}
BENCHMARK(BM_PadsWriteAscii)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));

// The peer: the route and piece lines, the bulk of the file, through
// fprintf into a buffered C stream.
void BM_PrintfPeer(benchmark::State& state) {
  const qePcbTransUtilPAD& u = Objects();
  int64_t bytes = 0;
  for (auto _ : state) {
    std::FILE* f = std::fopen(kPath, "wb");
    if (f == nullptr) {
      // SkipWithError does not leave the loop body by itself; without the break the null stream
      // would reach fprintf.
      state.SkipWithError("open failed");
      break;
    }
    for (int32_t s = 0; s < u.vecSignal.GetCount(); ++s) {
      const qePadsSignal* signal = u.vecSignal.GetAt(s);
      std::fprintf(f, "*SIGNAL* %s %d %d ; (ALL)\r\n", static_cast<const char*>(signal->strName), 0, -2);
      for (int32_t p = 0; p < signal->vecPinPair.GetCount(); ++p) {
        const qePadsPinPair* pair = signal->vecPinPair.GetAt(p);
        std::fprintf(f, "%s %s\r\n", static_cast<const char*>(pair->strFrom), static_cast<const char*>(pair->strTo));
        for (int32_t c = 0; c < pair->vecSegment.GetCount(); ++c) {
          const qePadsSegment* g = pair->vecSegment.GetAt(c);
          // The casts lose nothing, as the generated coordinates and widths are whole numbers
          // within int range.
          std::fprintf(f, "%d %d %d %d %d\r\n", static_cast<int>(g->dX), static_cast<int>(g->dY), g->nLevel,
                       static_cast<int>(g->dWidth), g->nFlags);
        }
      }
      std::fprintf(f, "\r\n");
    }
    for (int32_t d = 0; d < u.vecDecal.GetCount(); ++d) {
      // Index 0 is enough because MakeObjects gives each decal exactly one piece.
      const qePadsPiece* piece = u.vecDecal.GetAt(d)->vecPiece.GetAt(0);
      std::fprintf(f, "%s %d %d %d %d\r\n", static_cast<const char*>(piece->strType), piece->vecCorner.GetCount(),
                   static_cast<int>(piece->dWidth), 0, piece->nLevel);
      for (int32_t c = 0; c < piece->vecCorner.GetCount(); ++c)
        std::fprintf(f, "%d %d\r\n", static_cast<int>(piece->vecCorner.GetAt(c)->dX),
                     static_cast<int>(piece->vecCorner.GetAt(c)->dY));
    }
    // Closing flushes the stream's buffer, so it must come before the pause for the last bytes to
    // be timed and counted.
    std::fclose(f);
    state.PauseTiming();
    bytes = qeFile(kPath).GetLength();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
  std::remove(kPath);
}
BENCHMARK(BM_PrintfPeer)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));

}  // namespace
