// The pick filters: type acceptance with and without the exclusion table,
// the name pattern and its pieces, clearing, and the board filter's point
// tests on segments, guides and vias.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qeArchive.h"
#include "model/qeCadFilter.h"
#include "geometry/qePolygon.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qePcbFilter.h"
#include "pick_fixtures.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

// Checks how a pick filter decides what a request may hit: first by type and item, then by name,
// and for the board filter by points against segments, guides, fills and arcs. Most tests fill a
// filter by hand, ask one question and change one thing before asking again. Others cover what
// outlives a clear and what is stored in an archive. The helper copies the pieces of a split name
// pattern into plain strings so that they can be compared as a list.
std::vector<std::string> Pieces(const qeCadFilter& f) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < f.GetPieces().GetCount(); ++i)
    out.emplace_back(static_cast<const char*>(f.GetPieces().GetAt(i)));
  return out;
}

}  // namespace

TEST(CadFilter, NewFilterIsEmptyAndDefined) {
  qeCadFilter f;
  // An empty table accepts nothing as long as exclusion is off.
  EXPECT_FALSE(f.Accept(QE_TYPE_NETSEG, QE_FILTER_ALL_ITEMS));
  EXPECT_FALSE(f.exactName);
  EXPECT_FALSE(f.exclusion);
  EXPECT_EQ(f.mode, 0);
  EXPECT_EQ(f.matchFlags, 0);
  EXPECT_FALSE(f.fillOutline);
  EXPECT_DOUBLE_EQ(f.GetViewScale(), 1.0);
  qePcbFilter pf;
  EXPECT_EQ(pf.viaFirst, 0);
  EXPECT_FALSE(pf.exactName);
  EXPECT_EQ(pf.review, nullptr);
}

TEST(CadFilter, AcceptsExactPairsAndNegatesExclusion) {
  qeCadFilter f;
  f.SetAt(QE_TYPE_NETSEG, QE_FILTER_ALL_ITEMS, true);
  EXPECT_TRUE(f.Accept(QE_TYPE_NETSEG, QE_FILTER_ALL_ITEMS));
  // An entry answers for its exact pair only: ALL_ITEMS is an item value of its own here and does
  // not cover item 0.
  EXPECT_FALSE(f.Accept(QE_TYPE_NETSEG, 0));
  EXPECT_FALSE(f.Accept(QE_TYPE_INSTVIA, QE_FILTER_ALL_ITEMS));

  f.exclusion = true;  // empty exclusion table: everything passes
  EXPECT_TRUE(f.Accept(QE_TYPE_INSTVIA, QE_FILTER_ALL_ITEMS));
  f.exclusionFilter.SetAt(QE_TYPE_CADNET, QE_FILTER_ALL_ITEMS, true);
  EXPECT_FALSE(f.Accept(QE_TYPE_CADNET, QE_FILTER_ALL_ITEMS));
  // Exclusion matches exact pairs too, so refusing ALL_ITEMS of a type leaves its item 3 accepted.
  EXPECT_TRUE(f.Accept(QE_TYPE_CADNET, 3));
}

TEST(CadFilter, SetTextSplitsAtStars) {
  struct Case {
    const char* text;
    // Text without a star gives no pieces at all. A star at either end leaves an empty piece
    // there, so "U*" becomes "U" and "".
    std::vector<std::string> pieces;
  } cases[] = {
      {"CLK", {}}, {"", {}}, {"U*", {"U", ""}}, {"*CLK*", {"", "CLK", ""}}, {"A*B", {"A", "B"}},
      // A run of stars splits as one star: each piece is looked for in
      // every name tested, so ten thousand stars were ten thousand scans.
      {"**", {"", ""}}, {"A***B****", {"A", "B", ""}}, {"***CLK", {"", "CLK"}}};
  for (const Case& c : cases) {
    qeCadFilter f;
    f.SetText(c.text);
    EXPECT_EQ(Pieces(f), c.pieces) << c.text;
    // The text is kept as typed even where a run of stars was split as one.
    EXPECT_STREQ(f.GetText(), c.text);
  }
}

TEST(CadFilter, NameTest) {
  // Exact names ignore case but need the whole name, so "clk" matches "CLK" and not "CLK2". A star
  // may stand for nothing, which lets "U*" match "u". Pieces must come in order: "B*A" does not
  // match "AB", although both letters are there.
  struct Case {
    const char* pattern;
    bool exact;
    int32_t flags;
    const char* text;
    bool match;
  } cases[] = {
      {"clk", true, 0, "CLK", true},      {"clk", true, 0, "CLK2", false},
      {"clk", false, 0, "CLK", false},    {"clk", false, 1, "xCLKy", true},
      {"CLK", false, 0x10, "CLK2", false}, {"U*", true, 0, "u", true},
      {"*CLK*", false, 0, "A_CLK_B", true}, {"B*A", false, 0, "AB", false},
  };
  for (const Case& c : cases) {
    qeCadFilter f;
    f.SetText(c.pattern);
    f.exactName = c.exact;
    f.matchFlags = c.flags;
    EXPECT_EQ(f.MatchText(c.text), c.match) << c.pattern << " / " << c.text;
  }
}

TEST(CadFilter, ALongRunOfStarsMatchesAsOneStar) {
  // The single-star pattern serves as the yardstick: whatever it answers for a name, the pattern
  // with 100000 stars on each side must answer too.
  const std::string stars(100000, '*');
  for (const char* name : {"CLK", "A_CLK_B", "", "X"}) {
    qeCadFilter one, many;
    one.SetText("*CLK*");
    many.SetText((stars + "CLK" + stars).c_str());
    one.matchFlags = many.matchFlags = 1;
    EXPECT_EQ(many.MatchText(name), one.MatchText(name)) << name;
    // The count stays at "", "CLK" and "", so the work per name does not grow with the number of
    // stars.
    EXPECT_EQ(many.GetPieces().GetCount(), 3);
  }
}

TEST(CadFilter, NoNameMatchesOnceTheSearchIsAskedToStop) {
  auto flag = std::make_shared<std::atomic<bool>>(false);
  qeCadFilter f;
  f.SetText("*");
  // The token shares the flag, so setting it later is seen by the next MatchText without touching
  // the filter.
  f.stop = plat::StopToken(flag);
  EXPECT_TRUE(f.MatchText("U1"));
  flag->store(true);
  EXPECT_FALSE(f.MatchText("U1"));
  // The same must hold for a pattern without stars: even an exact name is no match once the flag
  // is set.
  f.SetText("U1");
  f.exactName = true;
  EXPECT_FALSE(f.MatchText("U1"));
}

TEST(CadFilter, HasIdAndTypeNames) {
  qeCadFilter f;
  EXPECT_FALSE(f.HasId(16));
  f.numbers.Add(3);
  EXPECT_FALSE(f.HasId(16));
  f.numbers.Add(16);
  EXPECT_TRUE(f.HasId(16));

  EXPECT_EQ(f.GetTypeNameIterator(QE_TYPE_INSTCOMP).GetNode(), nullptr);
  f.AddTypeName(QE_TYPE_INSTCOMP, "VALUE");
  // Adding the same name twice is meant to keep both entries; the iterator below returns each of
  // them before it ends on a null node.
  f.AddTypeName(QE_TYPE_INSTCOMP, "VALUE");
  auto it = f.GetTypeNameIterator(QE_TYPE_INSTCOMP);
  EXPECT_STREQ(it.GetNext(), "VALUE");
  EXPECT_STREQ(it.GetNext(), "VALUE");
  EXPECT_EQ(it.GetNode(), nullptr);
  f.ClearTypeNames(QE_TYPE_INSTCOMP);
  EXPECT_EQ(f.GetTypeNameIterator(QE_TYPE_INSTCOMP).GetNode(), nullptr);
}

TEST(CadFilter, ClearKeepsRequestSwitches) {
  qePcbFilter f;
  f.SetAt(QE_TYPE_NETSEG, QE_FILTER_ALL_ITEMS, true);
  f.exclusion = true;
  f.exactName = true;
  f.mode = 16;
  f.fillOutline = true;
  f.matchFlags = 1;
  f.rects.Add(qeRect(0, 0, 1, 1));
  f.points.Add(qePoint(1, 1));
  f.numbers.Add(16);
  f.transform.Translate(5, 5);
  f.SetText("A*");
  f.AddTypeName(QE_TYPE_INSTPIN, "X");
  f.SetLayerFlag(1, true);
  f.Clear();
  // No count can be negative, so a sum of zero shows that all three lists are empty.
  EXPECT_EQ(f.rects.GetCount() + f.points.GetCount() + f.numbers.GetCount(), 0);
  EXPECT_TRUE(f.GetText().IsEmpty());
  EXPECT_EQ(f.GetPieces().GetCount(), 0);
  EXPECT_EQ(f.GetTypeNameIterator(QE_TYPE_INSTPIN).GetNode(), nullptr);
  // The shift by 5 is gone and the scale is back to 1, so the transform is the identity again
  // rather than all zeros.
  EXPECT_EQ(f.transform.m[2], 0);
  EXPECT_EQ(f.transform.m[0], 1);
  // matchFlags is cleared with the text, while exactName and the other switches checked below stay
  // as they were set.
  EXPECT_EQ(f.matchFlags, 0);
  EXPECT_FALSE(f.GetLayerFlag(1));
  EXPECT_FALSE(f.exclusionFilter.Lookup(QE_TYPE_NETSEG, QE_FILTER_ALL_ITEMS));
  EXPECT_TRUE(f.exclusion && f.exactName && f.fillOutline);
  EXPECT_EQ(f.mode, 16);
}

TEST(CadFilter, RecordIsTheTypeTableAlone) {
  // The rest of a filter is the request of the moment: a stored board
  // filter holds what a plain filter with the same table holds.
  qePcbFilter f;
  f.SetAt(QE_TYPE_NETSEG, QE_FILTER_ALL_ITEMS, true);
  // An entry set to false is still an entry. It has to be written and read back, as the lookup on
  // the target filter shows, although the type is refused.
  f.SetAt(QE_TYPE_INSTVIA, 1, false);
  f.exclusion = true;
  f.exclusionFilter.SetAt(QE_TYPE_CADNET, 0, true);
  f.exactName = true;
  f.mode = 16;
  f.points.Add(qePoint(1, 2));
  f.SetText("U*");
  f.AddTypeName(QE_TYPE_INSTCOMP, "VALUE");
  f.SetLayerFlag(1, true);
  f.viaFirst = 1;
  qeObjectFilter plain;
  plain.SetAt(QE_TYPE_NETSEG, QE_FILTER_ALL_ITEMS, true);
  plain.SetAt(QE_TYPE_INSTVIA, 1, false);
  qeArchiveString written;
  qeArchiveString expected;
  f.Write(written);
  plain.Write(expected);
  // The length is passed because a record can hold zero bytes, which would end a plain C string
  // early.
  const std::string bytes(written.GetData(), static_cast<size_t>(written.GetLength()));
  EXPECT_EQ(bytes, std::string(expected.GetData(), static_cast<size_t>(expected.GetLength())));

  // A document's optional filter record reads into the board filter it
  // already has: the table is replaced, the request left as it was.
  qeArchiveString ar;
  // The leading 1 tells ReadOptionalFilter that a filter record follows.
  ar << uint32_t{1};
  f.Write(ar);
  qePcbFilter target;
  target.SetAt(QE_TYPE_PCBLABEL, 0, true);
  target.SetLayerFlag(4094, true);
  target.mode = 128;
  qeObjectFilter* slot = &target;
  ar.ReadOptionalFilter(slot);
  EXPECT_FALSE(ar.HasFailed());
  // The filter already in the slot is filled in place. A new object would change the pointer and
  // lose the layer flag and mode set above.
  EXPECT_EQ(slot, &target);
  EXPECT_TRUE(target.Accept(QE_TYPE_NETSEG, QE_FILTER_ALL_ITEMS));
  EXPECT_FALSE(target.Accept(QE_TYPE_INSTVIA, 1));
  EXPECT_NE(target.GetMap().Lookup(QE_TYPE_INSTVIA), nullptr);
  EXPECT_FALSE(target.Accept(QE_TYPE_PCBLABEL, 0));
  EXPECT_FALSE(target.exclusion);
  EXPECT_FALSE(target.exclusionFilter.Lookup(QE_TYPE_CADNET, 0));
  EXPECT_TRUE(target.GetLayerFlag(4094));
  EXPECT_FALSE(target.GetLayerFlag(1));
  EXPECT_EQ(target.mode, 128);
  EXPECT_EQ(target.points.GetCount(), 0);

  // A record cut short fails the archive instead of inventing entries.
  qeArchiveString cut;
  // Three bytes short, so the reader runs out of data before the table is complete.
  cut.Load(bytes.data(), static_cast<int32_t>(bytes.size()) - 3);
  qeCadFilter partial;
  // Must be in place before Read, as it counts the messages raised while the cut record is read.
  const qeTest::MsgCapture capture;
  partial.Read(cut);
  EXPECT_TRUE(cut.HasFailed());
  EXPECT_GT(capture.count(), 0u);
  EXPECT_FALSE(partial.Accept(QE_TYPE_NETSEG, QE_FILTER_ALL_ITEMS));
}

TEST(PcbFilter, SegmentPickWidthIsBoundedByTheSegmentBox) {
  struct Case {
    double width;
    double x, y;
    bool hit;
  } cases[] = {{2, 5, 0.9, true}, {2, 5, 1.5, false}, {20, 5, 9.9, true}, {20, 5, 10.1, false}};
  for (const Case& c : cases) {
    qeNetSeg seg;
    seg.SetStart(0, 0);
    seg.SetEnd(10, 0);
    seg.width = c.width;
    // The box has to follow the width and both ends, since the pick is bounded by it.
    seg.XUpdateBoundBox();
    qePcbFilter f;
    f.transform.scaleX = 2;
    f.points.Add(qePoint(c.x, c.y));
    EXPECT_EQ(f.HitSegment(&seg), c.hit) << c.width << " " << c.y;
    EXPECT_EQ(f.HitObject(&seg, nullptr, nullptr), c.hit);
    // A hidden segment is not hit, even at the points that hit it just before.
    seg.SetFlags(qeObjCad::FLAG_HIDDEN);
    EXPECT_FALSE(f.HitSegment(&seg));
  }
}

TEST(PcbFilter, NoPointsNoHitAndUnknownTypesNeverHit) {
  qeNetSeg seg;
  seg.SetEnd(10, 0);
  seg.width = 1;
  seg.XUpdateBoundBox();
  qePcbFilter f;
  EXPECT_FALSE(f.HitSegment(&seg));
  f.points.Add(qePoint(5, 0));
  EXPECT_TRUE(f.HitSegment(&seg));
  EXPECT_FALSE(f.HitObject(nullptr, nullptr, nullptr));
  qeNetSegArc arc;  // arcs are not hit through the segment test
  arc.SetEnd(10, 0);
  arc.width = 1;
  EXPECT_FALSE(f.HitObject(&arc, nullptr, nullptr));
}

TEST(PcbFilter, GuideHitAndHidden) {
  // At 10 pixels per unit the pick half-width is 1 unit and the guide's box
  // grows by 10.
  qeNetSegGuide guide;
  guide.SetStart(0, 0);
  guide.SetEnd(100, 0);
  guide.XUpdateBoundBox();
  qePcbFilter f;
  f.transform.scaleX = 10;
  f.points.Add(qePoint(50, 3));
  EXPECT_FALSE(f.HitGuide(&guide));
  // The first point stays in the list and still misses: at distance 3 it is inside the grown box
  // but beyond the half-width of 1. One point that hits is enough.
  f.points.Add(qePoint(50, 0.5));
  EXPECT_TRUE(f.HitGuide(&guide));
  EXPECT_TRUE(f.HitObject(&guide, nullptr, nullptr));
  guide.SetFlags(qeObjCad::FLAG_HIDDEN);
  EXPECT_FALSE(f.HitGuide(&guide));
}

TEST(PcbFilter, FillPiecesVoidsAndOutlineFlag) {
  qeNetFill fill;
  fill.SetOutline(qeTest::Square(0, 0, 100, 100));
  auto* piece = new qeNetShape();
  piece->SetOutline(qeTest::Square(0, 0, 100, 100));
  piece->AddVoid(qeTest::Square(40, 40, 60, 60));
  // The stroke reaches 1 unit to each side of an edge. The point (40.5, 50) lies in the void but
  // 0.5 from its edge, so it hits, while (50, 50) is 10 away and misses.
  piece->width = 2;
  fill.AddShape(piece);
  fill.XUpdateBoundBox();
  struct Case {
    qePoint p;
    bool outlineFlag;
    bool hit;
  } cases[] = {
      {{20, 20}, false, true},  {{50, 50}, false, false}, {{40.5, 50}, false, true},
      {{50, 50}, true, true},   {{150, 50}, true, false},
  };
  for (const Case& c : cases) {
    qePcbFilter f;
    // With the flag set the fill's own outline is tested, so a point in the middle of the void
    // hits and one beyond the outline still misses.
    f.fillOutline = c.outlineFlag;
    f.points.Add(c.p);
    qeContainerVector<qePoint> scratch;
    EXPECT_EQ(f.HitFill(&fill, &scratch), c.hit) << c.p.x << "," << c.p.y << " " << c.outlineFlag;
  }
  qePcbFilter f;
  f.points.Add(qePoint(20, 20));
  fill.SetFlags(qeObjCad::FLAG_HIDDEN);
  EXPECT_FALSE(f.HitFill(&fill, nullptr));
}

TEST(PcbFilter, ArcStroke) {
  qeNetSegArc arc;
  arc.SetStart(10, 0);
  arc.SetEnd(0, 10);
  arc.SetCenter(qePoint(0, 0, 0, 10));
  arc.width = 2;
  arc.XUpdateBoundBox();
  qePcbFilter f;
  f.points.Add(qePoint(5, 5));
  EXPECT_FALSE(f.HitArc(&arc, nullptr));
  // This point is about 10.32 from the centre, within 1 of the radius 10, so the stroke is hit.
  // The point (5, 5) is about 7.07 away and misses.
  f.points.Add(qePoint(7.3, 7.3));
  qeContainerVector<qePoint> scratch;
  EXPECT_TRUE(f.HitArc(&arc, &scratch));
  EXPECT_TRUE(f.HitObject(&arc, nullptr, &scratch));
  // The earlier point would still hit the arc, so the list is emptied before the far side is
  // tried.
  f.points.RemoveAll();
  f.points.Add(qePoint(-7.3, -7.3));  // the other side of the circle
  EXPECT_FALSE(f.HitArc(&arc, &scratch));
}
