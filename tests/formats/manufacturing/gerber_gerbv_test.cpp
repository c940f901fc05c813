// Third-party files read as gerbv reads them: object counts and the drawn
// extent, from the facts tools/gerber/gerbv_facts.py took from gerbv.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "geometry/qeUnits.h"
#include "gerber_support.h"

using namespace qeLibrary;
using qeTest::GerberBoard;

namespace {

struct Facts {
  int32_t flashes = 0, draws = 0, arcs = 0, regions = 0;
  int32_t inkW = 0, inkH = 0, dpi = 0;
};

std::map<std::string, Facts> ReadFacts() {
  std::map<std::string, Facts> out;
  std::ifstream in(qeTest::DataPath("gerber/gerbv_facts.txt"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name, word;
    Facts f;
    words >> name >> word >> f.flashes >> word >> f.draws >> word >> f.arcs >> word >> f.regions >>
        word >> f.inkW >> f.inkH >> word >> f.dpi;
    out[name] = f;
  }
  return out;
}

// Files where this reader differs from gerbv on purpose, and how.
struct Difference {
  int32_t flashes;  // this reader's flash count, -1 when it is gerbv's
  int32_t arcs;     // this reader's arc paths, -1 when it is gerbv's
  bool extent;      // the drawn extent differs
  const char* why;
  int32_t draws = -1;    // this reader's straight draws, -1 when it is gerbv's
  int32_t regions = -1;  // this reader's regions, -1 when it is gerbv's
};
const std::map<std::string, Difference> kDifferences = {
    {"jj1.drl", {0, 3, true, "routes are paths here; gerbv flashes them"}},
    {"drill20.exc", {-1, -1, true, "gerbv refuses tool T0 of the header and draws its hits with a size of its own"}},
    {"parentheses.gbr", {-1, -1, true, "no parentheses in macro expressions: (0.5+0.5) reads as 0"}},
    {"step-repeat.gbr", {7, -1, false, "gerbv's export keeps the %SR% block; here each copy is an object", 6}},
    {"clear-flash.gbr", {0, -1, false, "clear flashes are voids of the region here, flashes in gerbv's export"}},
    {"negative-image.gbr", {0, -1, false, "the objects clear a dark field region here", 0, 1}},
};

}  // namespace

TEST(GerberGerbv, FixturesAgreeWithGerbv) {
  const auto facts = ReadFacts();
  ASSERT_EQ(facts.size(), 32u);
  for (const auto& [name, want] : facts) {
    SCOPED_TRACE(name);
    const auto difference = kDifferences.find(name);
    const Difference same{-1, -1, false, ""};
    const Difference& diff = difference != kDifferences.end() ? difference->second : same;
    if (difference != kDifferences.end()) std::printf("%s: %s\n", name.c_str(), diff.why);

    GerberBoard b;
    qeTest::ReadFixture(b, name);
    int32_t regions = 0, arcs = 0;
    for (const auto* p : b.Polygons()) ++(p->filled != 0 ? regions : arcs);
    EXPECT_EQ(static_cast<int32_t>(b.Flashes().size()), diff.flashes >= 0 ? diff.flashes : want.flashes);
    EXPECT_EQ(arcs, diff.arcs >= 0 ? diff.arcs : want.arcs);
    EXPECT_EQ(static_cast<int32_t>(b.Draws().size()), diff.draws >= 0 ? diff.draws : want.draws);
    EXPECT_EQ(regions, diff.regions >= 0 ? diff.regions : want.regions);
    if (!diff.extent) {
      const double perInch = b.board.GetUnit() == QE_UNIT_MM ? 1 / 25.4 : 1.0;
      const qeRect& box = b.board.GetBoundBox();
      // Within a pixel on each side: gerbv's anti-aliasing can leave the
      // last, barely covered pixel of a round edge unpainted.
      EXPECT_NEAR((box.GetMaxX() - box.GetMinX()) * perInch * want.dpi, want.inkW, 2.0);
      EXPECT_NEAR((box.GetMaxY() - box.GetMinY()) * perInch * want.dpi, want.inkH, 2.0);
    }
  }
}
