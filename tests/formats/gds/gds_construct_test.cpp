// GDSII constructs whose geometry KLayout places differently from a plain
// reading of the records: arrays whose steps leave the axes, and path end
// types. The fixtures are written record by record by
// tools/gds/make_construct_fixture.py and make_round_ends_fixture.py;
// KLayout's placements and boxes come from tools/gds/klayout_constructs.py
// and klayout_paths.py (data/klayout_constructs.txt, klayout_round_ends.txt).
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

  // Horizontal paths from x 0 to 300: the ends reach as KLayout's boxes do.
  // Round ends keep the flush outline; the half circles drawn about its end
  // points reach as far as KLayout's, which is the shape's box.
  const auto shapes = GdsBoard::Of<qePcbShape>(top, QE_TYPE_PCBSHAPE);
  ASSERT_EQ(shapes.size(), 4u);
  const int types[4] = {0, 1, 2, 4};
  for (size_t k = 0; k < shapes.size(); ++k) {
    SCOPED_TRACE(types[k]);
    const bool round = types[k] == 1;
    EXPECT_EQ(shapes[k]->HasRoundEnds(), round);
    const qeRect box = round ? shapes[k]->GetBoundRect() : shapes[k]->GetOutline()->GetBounds();
    const std::vector<long>& theirs = facts.pathBoxes.at(types[k]);
    EXPECT_EQ(std::lround(box.GetMinX() * toDb), theirs[0]);
    EXPECT_EQ(std::lround(box.GetMaxX() * toDb), theirs[2]);
    EXPECT_EQ(std::lround(shapes[k]->width * toDb), theirs[3] - theirs[1]);
    // The shape's own box, which the structure's and every placement's box
    // come from: flush and extended ends stop at the ends' points.
    const qeRect object = shapes[k]->GetBoundBox();
    EXPECT_EQ((std::vector<long>{std::lround(object.GetMinX() * toDb), std::lround(object.GetMinY() * toDb),
                                 std::lround(object.GetMaxX() * toDb), std::lround(object.GetMaxY() * toDb)}),
              theirs);
  }
}

// A PATHTYPE 4 path placed turned by 30 degrees and magnified 1.25, beside
// four plain references, an array along the axes and one whose steps leave
// them (tools/gds/make_construct_fixture.py --references): the top's box is
// KLayout's to the database unit (right edge 4396, the turned path's end
// corner), and its references place 30 elements as KLayout's expansion does.
TEST(GdsConstructs, TurnedExtendedPathAndArraysBoxAsKlayout) {
  GdsBoard b;
  b.Read(DataFile("references.gds"));
  const double toDb = 1 / b.scale;
  const qeLibComp* top = b.Structure("TOP");
  ASSERT_NE(top, nullptr);
  const qeRect box = top->GetBoundBox();
  EXPECT_NEAR(box.GetMinX() * toDb, -80, 0.5);
  EXPECT_NEAR(box.GetMinY() * toDb, 0, 0.5);
  EXPECT_NEAR(box.GetMaxX() * toDb, 4000 + 450 * std::cos(M_PI / 6) + 12.5 * std::sin(M_PI / 6), 1e-3);
  EXPECT_NEAR(box.GetMaxY() * toDb, 4000, 0.5);
  int32_t placements = 0;
  for (const auto* r : GdsBoard::Refs(top)) placements += r->GetColumns() * r->GetRows();
  EXPECT_EQ(placements, 30);
}

// Paths with round ends, written by hand (tools/gds/make_round_ends_fixture.py):
// straight, slanted, bent, of one point, with a repeated end point; each
// shape's box is the box of the outline KLayout draws for it
// (data/klayout_round_ends.txt). The flush and square paths beside them do
// not take round ends.
TEST(GdsConstructs, RoundEndsReachAsKlayoutDrawsThem) {
  std::map<std::pair<long, long>, std::vector<long>> theirs;  // first point -> type, box
  std::istringstream in(DataFile("klayout_round_ends.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    std::vector<long> v(7);
    if (!(words >> kind) || kind != "path") continue;
    for (long& x : v) words >> x;
    theirs[{v[1], v[2]}] = {v[0], v[3], v[4], v[5], v[6]};
  }
  ASSERT_EQ(theirs.size(), 7u);
  GdsBoard b;
  b.Read(DataFile("round_ends.gds"));
  const double toDb = 1 / b.scale;
  const auto shapes = GdsBoard::Of<qePcbShape>(b.Structure("TOP"), QE_TYPE_PCBSHAPE);
  ASSERT_EQ(shapes.size(), 7u);
  auto db = [toDb](double v) { return std::lround(v * toDb); };
  // Round ends leave the outline's points where the stream put them, so the
  // first point finds KLayout's path.
  int32_t round = 0;
  for (const qePcbShape* shape : shapes) {
    if (!shape->HasRoundEnds()) continue;
    ++round;
    const qePoint first = shape->GetOutline()->GetAt(0);
    const auto found = theirs.find({db(first.x), db(first.y)});
    ASSERT_NE(found, theirs.end()) << first.x << ", " << first.y;
    const std::vector<long>& t = found->second;
    EXPECT_EQ(t[0], 1) << found->first.first << ", " << found->first.second;
    const qeRect box = shape->GetBoundRect();
    EXPECT_EQ((std::vector<long>{db(box.GetMinX()), db(box.GetMinY()), db(box.GetMaxX()), db(box.GetMaxY())}),
              (std::vector<long>{t[1], t[2], t[3], t[4]}))
        << found->first.first << ", " << found->first.second;
  }
  EXPECT_EQ(round, 5);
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
