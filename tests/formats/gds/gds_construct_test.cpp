// GDSII constructs whose geometry KLayout places differently from a plain
// reading of the records: arrays whose steps leave the axes, and path end
// types. The fixture is written record by record by
// tools/gds/make_construct_fixture.py; KLayout's placements and boxes come
// from tools/gds/klayout_constructs.py (data/klayout_constructs.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gds_stream.h"
#include "model/qePcbGraphicShape.h"
#include "support/file_bytes.h"

using namespace qeLibrary;
using qeTest::GdsBoard;
using qeTest::GdsStream;

namespace {

std::string DataFile(const std::string& name) { return qeTest::Load(std::string(NORVANE_TEST_DATA) + "/" + name); }

struct KlayoutFacts {
  std::vector<std::pair<long, long>> places;
  std::map<int, std::vector<long>> pathBoxes;  // by path type: left, bottom, right, top
};

KlayoutFacts ReadFacts() {
  KlayoutFacts facts;
  std::istringstream in(DataFile("klayout_constructs.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind, name;
    words >> kind;
    if (kind == "place") {
      long x = 0, y = 0;
      words >> name >> x >> y;
      facts.places.emplace_back(x, y);
    } else if (kind == "path") {
      int type = 0;
      std::vector<long> box(4);
      words >> type >> box[0] >> box[1] >> box[2] >> box[3];
      facts.pathBoxes[type] = box;
    }
  }
  return facts;
}

// Every element an instance places: its origin plus the array steps.
std::vector<std::pair<long, long>> Placements(const qeInstCompGDS& r, double toDb) {
  std::vector<std::pair<long, long>> out;
  for (int32_t row = 0; row < r.GetRows(); ++row)
    for (int32_t column = 0; column < r.GetColumns(); ++column)
      out.emplace_back(std::lround((r.GetOrigin().x + column * r.GetColumnPitch()) * toDb),
                       std::lround((r.GetOrigin().y + row * r.GetRowPitch()) * toDb));
  return out;
}

}  // namespace

TEST(GdsConstructs, ArraysAndPathEndsAsKlayoutPlacesThem) {
  const KlayoutFacts facts = ReadFacts();
  ASSERT_EQ(facts.places.size(), 14u);
  ASSERT_EQ(facts.pathBoxes.size(), 4u);
  GdsBoard b;
  b.Read(DataFile("constructs.gds"));
  const double toDb = 1 / b.scale;
  const qeLibComp* top = b.Structure("TOP");
  ASSERT_NE(top, nullptr);

  std::vector<std::pair<long, long>> ours;
  for (const auto* r : GdsBoard::Refs(top))
    for (const auto& p : Placements(*r, toDb)) ours.push_back(p);
  auto want = facts.places;
  std::sort(ours.begin(), ours.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(ours, want);

  // Horizontal paths from x 0 to 300: the ends reach as KLayout's boxes do,
  // except round ends, which are drawn flush here.
  const auto shapes = GdsBoard::Of<qePcbShape>(top, QE_TYPE_PCBSHAPE);
  ASSERT_EQ(shapes.size(), 4u);
  const int types[4] = {0, 1, 2, 4};
  for (size_t k = 0; k < shapes.size(); ++k) {
    SCOPED_TRACE(types[k]);
    const qeRect box = shapes[k]->GetOutline()->GetBounds();
    const std::vector<long>& theirs = facts.pathBoxes.at(types[k]);
    const long flushLeft = 0, flushRight = 300;
    const bool round = types[k] == 1;
    EXPECT_EQ(std::lround(box.GetMinX() * toDb), round ? flushLeft : theirs[0]);
    EXPECT_EQ(std::lround(box.GetMaxX() * toDb), round ? flushRight : theirs[2]);
    EXPECT_EQ(std::lround(shapes[k]->width * toDb), theirs[3] - theirs[1]);
  }
}

TEST(GdsConstructs, ObliqueArrayTooLargeToSplitKeepsItsAxes) {
  GdsBoard b;
  b.Read(GdsStream()
             .Begin(1e-9, 1e-6)
             .Structure("CELL")
             .Boundary(1, 0, {0, 0, 1, 0, 1, 1, 0, 0})
             .EndStructure()
             .Structure("TOP")
             .Aref("CELL", 30000, 30000, {0, 0, 30000, 3000, -3000, 30000})
             .EndStructure()
             .End()
             .Bytes());
  const auto refs = GdsBoard::Refs(b.Structure("TOP"));
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0]->GetColumns(), 30000);
  EXPECT_DOUBLE_EQ(refs[0]->GetColumnPitch(), 1);
}
