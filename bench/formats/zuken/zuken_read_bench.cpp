// Whole reads of generated Zuken designs of 1,000 to 50,000 components
// (keyword files up to about 100 MB): the three files tokenized and bound
// into a board, components with their pins, texts and outlines, the board
// layout's wires, arcs, teardrops and vias, and typed nets. Reports bytes
// per second, the time per component (flat when the read grows linearly)
// and the process's peak resident memory. Run one size alone
// (--benchmark_filter) for its own peak. No program on Linux reads Zuken
// designs; the tokenizer alone runs beside libsexp in
// zuken_tokenize_bench.cpp.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "formats/framework/qeManagedBoard.h"
#include "formats/zuken/qePcbParserZKN.h"
#include "foundation/qeMsg.h"

using namespace qeLibrary;

namespace {

// Generates a three-file Zuken design on disk, reads it into a fresh board and checks that every
// component arrived. This constant holds the pads and padstacks, Pcf() the components and layout,
// and Prf() the parts; they refer to each other by name, so a renamed padstack, layer or part must
// change in each of them. Files writes them under one folder and stem, because the reader is
// handed only the .ftf path although the components are in the .pcf. The folder lives as long as
// the Files object, which must outlast the timed loop.
const char* const kFtf =
    "(ftf (header (unit MM))\n"
    " (pads (pad P-RECT (geometry (rectangle (pt 0 0) (width 1.2) (height "
    "0.8))))\n"
    "  (pad P-RND (geometry (circle 0.4 (pt 0 0)))))\n"
    " (padstacks\n"
    "  (padstack SMD (type NONPLATED) (throughMode NONTHROUGH) (padSet "
    "(footLayer F-TOP) (connect (pad P-RECT))))\n"
    "  (padstack VIA (type PLATED) (throughMode THROUGH) (hole (geometry "
    "(circle 0.15 (pt 0 0))))\n"
    "   (padSet (footLayer F-TOP) (connect (pad P-RND))) (padSet (footLayer "
    "F-BOT) (connect (pad P-RND)))))\n"
    " (footprints))\n";

// Three decimals whatever the value, which keeps the size per component nearly even across the
// board sizes.
std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

// A board of `count` eight-pin components in rows, each pin routed to the
// next component's by a wire with a fillet, an arc every fourth net, a via
// every other net.
std::string Pcf(int count) {
  std::string t;
  // An estimate of the final size, about 130 MB for 50,000 components, that spares repeated
  // growing and copying. A wrong guess costs only time or memory.
  t.reserve(static_cast<size_t>(count) * 2600 + 4096);
  t += "(pcf (header (unit MM))\n (technologyContainer (nonConductiveLayer)\n"
       "  (conductiveLayer (layer (layerNumber 1 (type POSI) (refer SILK-A "
       "(type SYMBOLMARK))))\n"
       "   (layer (layerNumber 2 (type POSI) (refer SILK-B (type "
       "SYMBOLMARK)))))\n"
       "  (footprintLayer (layer F-TOP) (layer F-BOT))\n"
       "  (map A_THRU (correspondence (footLayer F-TOP) (boardLayer "
       "(conductive 1)))"
       " (correspondence (footLayer F-BOT) (boardLayer (conductive 2))))\n"
       "  (map A (correspondence (footLayer F-TOP) (boardLayer (conductive "
       "1)))))\n"
       " (parameter (dimensionParameters (arrowLength 1) (arrowAngle 30) "
       "(dimLineWidth 0.1)))\n"
       " (components\n";
  for (int c = 0; c < count; ++c) {
    // Rows of 200 at a pitch of 10; component 201 sits at (10, 10).
    const double x = (c % 200) * 10.0, y = (c / 200) * 10.0;
    const std::string ref = "U" + std::to_string(c + 1);
    // The angle changes only its own field: the outline, text and pin points are computed from x
    // and y and are not turned with it.
    t += "  (component (reference " + ref + ") (footprint SOP8-" + std::to_string(c % 10) +
         ") (placementSide A) (angle " + (c % 3 == 0 ? "90" : "0") + ") (part PART" + std::to_string(c % 50) +
         ") (placed ON) (location (pt " + Num(x) + " " + Num(y) +
         "))\n   (layout (layer (nonConductive SILK-A)"
         " (outline (geometry (line (vertex (pt " +
         Num(x - 3) + " " + Num(y - 2) + ") (pt " + Num(x + 3) + " " + Num(y - 2) + ") (pt " + Num(x + 3) + " " +
         Num(y + 2) + ") (pt " + Num(x - 3) + " " + Num(y + 2) +
         ")))))\n    (symbolText (type REFERENCE) (geometry (text (string " + ref + ") (height 1) (width 0.8) (pt " +
         Num(x) + " " + Num(y + 3) + "))))))\n";
    for (int p = 0; p < 8; ++p) {
      // Pins 0 to 3 form the lower row and 4 to 7 the upper one. Pin index 5 is at x - 0.7, y +
      // 1.5.
      const double px = x - 2 + (p % 4) * 1.3, py = y + (p < 4 ? -1.5 : 1.5);
      // There are 8 pins per component but only 4 nets, so the numbering wraps once and each net
      // gets two pins. With 1000 components, pin 1 of U1 and pin 1 of U501 share N0.
      t += "   (pin " + std::to_string(p + 1) + " (angle 0) (pt " + Num(px) + " " + Num(py) +
           ") (layout (padstack SMD (angle 0) (net N" + std::to_string((c * 8 + p) % (count * 4)) + "))))\n";
    }
    t += "  )\n";
  }
  t += " )\n (boardLayout\n  (layer (conductive 1)\n";
  for (int n = 0; n < count * 2; ++n) {
    // Wires lie on their own grid, 400 to a row at a pitch of 5, and are not computed from pin
    // positions.
    const double x = (n % 400) * 5.0, y = (n / 400) * 5.0;
    t += "   (wire (net N" + std::to_string(n) + ") (geometry (line (vertex (pt " + Num(x) + " " + Num(y) +
         " (width 0.2) (fillet (type STRAIGHT) (dir FORWARD) (filletWidth 0.3) "
         "(length 0.5) (width 0.2))) (pt " +
         Num(x + 2) + " " + Num(y) + " (width 0.2))";
    // The center is relative to the begin point. For net 0 the arc starts at (2, 1) around (2, 0)
    // and ends at (3, 0), a clockwise quarter of radius 1.
    if (n % 4 == 0)
      t += " (arc CW (begin (pt " + Num(x + 2) + " " + Num(y + 1) + ")) (center 0 -1) (end (pt " + Num(x + 3) + " " +
           Num(y) + ")) (r 1))";
    t += " (pt " + Num(x + 4) + " " + Num(y + 1) + " (width 0.2))))))\n";
  }
  t += "  )\n  (layer (systemLayer (type PADSTACK))\n";
  for (int n = 0; n < count; ++n)
    t += "   (padstack VIA (net N" + std::to_string(n * 2) + ") (pt " + Num((n % 400) * 5.0 + 4) + " " +
         Num((n / 400) * 5.0 + 1) + ") (fromTo 1 2))\n";
  t += "  ))\n (nets\n";
  // Types every seventh net only; 1000 components give 572 entries among 4000 nets.
  for (int n = 0; n < count * 4; n += 7) t += "  (net N" + std::to_string(n) + " (type SIGNAL))\n";
  t += " ))\n";
  return t;
}

// Defines PART0 to PART49, the names Pcf() cycles through with c % 50; the two counts must agree
// for each component to find its part.
std::string Prf() {
  std::string t = "(parts\n";
  for (int p = 0; p < 50; ++p)
    t += " (part PART" + std::to_string(p) + " (property VALUE " + std::to_string(p) + "k))\n";
  return t + ")\n";
}

// Owns the design's folder: the constructor creates and fills it, the destructor deletes it.
// Process id and count in the name keep runs and sizes apart. It must not be copied, since the
// first copy destroyed would delete the folder under the other.
struct Files {
  std::string folder, ftf;
  int64_t bytes = 0;
  explicit Files(int count) {
    folder = std::filesystem::temp_directory_path().string() + "/norvane-zuken-bench-" + std::to_string(::getpid()) +
             "-" + std::to_string(count);
    std::filesystem::create_directories(folder);
    const auto write = [&](const std::string& name, const std::string& text) {
      // The temporary stream closes at the end of this statement, so the file is complete before a
      // reader opens it. Binary mode keeps the length on disk equal to the text size added below.
      std::ofstream(folder + "/" + name, std::ios::binary) << text;
      bytes += static_cast<int64_t>(text.size());
    };
    write("design.ftf", kFtf);
    write("design.pcf", Pcf(count));
    write("design.prf", Prf());
    ftf = folder + "/design.ftf";
  }
  ~Files() { std::filesystem::remove_all(folder); }
};

// Writes the design before the loop, so only reading is measured. Each pass also pays for creating
// and destroying its board and for the component count, as the clock is never paused.
void BM_ZukenReadWhole(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const Files files(count);
  qeMsgSetMask(0);
  int64_t components = 0;
  for (auto _ : state) {
    qeManagedBoard doc;
    {
      // The inner block destroys the reader before the components are counted, so its destructor's
      // work is both timed and finished by then.
      qePcbParserZKN reader{qeFile(files.ftf.c_str())};
      reader.Parse(&doc.board);
    }
    components = 0;
    for (int32_t i = 0; i < doc.board.GetChildren().GetCount(); ++i)
      if (doc.board.GetChildren().GetAt(i)->GetTypeCode() == QE_TYPE_INSTCOMP) ++components;
    benchmark::DoNotOptimize(components);
  }
  // A read that dropped components would look fast, so a wrong count marks the result as failed.
  if (components != count) state.SkipWithError("not every component was read");
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.SetBytesProcessed(state.iterations() * files.bytes);
  state.counters["MB"] = static_cast<double>(files.bytes) / 1e6;
  // The rate flag divides by elapsed time and kInvert turns the result over, leaving microseconds
  // per component: 1000 components in 0.05 s give 0.001 / 0.05 = 0.02, inverted to 50.
  state.counters["us_per_comp"] = benchmark::Counter(
      static_cast<double>(count) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
// The sizes rise because the process's peak memory never falls: a small design run after a large
// one would report the large one's peak.
BENCHMARK(BM_ZukenReadWhole)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
