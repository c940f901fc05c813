// Dimensions: completeness, the layout along an axis and aligned, the box,
// and the record with its presence words.
#include <gtest/gtest.h>

#include <memory>

#include "geometry/qePolygon.h"
#include "geometry/qeTextStroker.h"
#include "geometry/qeTransform.h"
#include "model/qePcbDim.h"
#include "model_fixtures.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

// Strokes a text as one diagonal of its box (characters side by side,
// centred on the position), so the text's extent is known exactly.
class BoxStroker : public qeTextStroker {
 public:
  // The width is the character count times charWidth, so "10.000" at 0.2 gives a line from 0.6
  // left of the position to 0.6 right of it. The stroke width is not part of this line; the tests
  // add it when they work out an extent.
  int32_t StrokeText(const qeTextStrokeRequest& r,
                     qeContainerVector<qeLine*>& strokes) const override {
    const double w = r.text.GetLength() * r.charWidth;
    strokes.Add(new qeLine(r.x - w / 2, r.y - r.charHeight / 2, r.x + w / 2, r.y + r.charHeight / 2));
    return 1;
  }
};

constexpr double kChar = 0.2;
constexpr double kStroke = 0.1;
// As the expectations below show, 0.5 is both the overshoot of an extension line and the gap
// beside the text, 1.0 is the arrow's length and 0.6 its full width, which puts the base corners
// 0.3 to either side.
const qeDimSizes kSizes{0.5, 1.0, 0.6};

class Dimension : public ::testing::Test {
 protected:
  void SetUp() override {
    // The current stroker has to be read before it is replaced, and TearDown has to put it back:
    // stroker_ is a member, so later tests would otherwise be left with a pointer into a destroyed
    // fixture.
    before_ = qeGetTextStroker();
    qeSetTextStroker(&stroker_);
  }
  void TearDown() override { qeSetTextStroker(before_); }

  // A dimension with all ten elements, as the dimensioning tool makes it.
  static std::unique_ptr<qePcbDim> Complete() {
    // Tests that need a layout depend on the whole set: without the leader or the text, Layout
    // leaves the dimension as it was.
    auto dim = std::make_unique<qePcbDim>();
    dim->SetFirstPoint(new qePoint);
    dim->SetSecondPoint(new qePoint);
    dim->SetFirstArrow(new qeGfxShape);
    dim->SetSecondArrow(new qeGfxShape);
    dim->SetFirstDimensionLine(new qeGfxLine);
    dim->SetSecondDimensionLine(new qeGfxLine);
    dim->SetFirstExtensionLine(new qeGfxLine);
    dim->SetSecondExtensionLine(new qeGfxLine);
    dim->SetLeader(new qeGfxLine);
    auto* text = new qeGfxLabel;
    text->fontName = "<Romansim Stroke Font>";
    // Fixed sizes let the tests compute the text's extent as characters times kChar, plus kStroke
    // once.
    text->charHeight = text->charWidth = kChar;
    text->strokeWidth = kStroke;
    dim->SetText(text);
    return dim;
  }

  BoxStroker stroker_;
  qeTextStroker* before_ = nullptr;
};

void ExpectLine(const qeGfxLine* line, double x1, double y1, double x2, double y2) {
  // A failed ASSERT returns from this helper only; it prevents the null dereference, but the
  // calling test carries on.
  ASSERT_NE(line, nullptr);
  EXPECT_NEAR(line->start.x, x1, 1e-9);
  EXPECT_NEAR(line->start.y, y1, 1e-9);
  EXPECT_NEAR(line->end.x, x2, 1e-9);
  EXPECT_NEAR(line->end.y, y2, 1e-9);
}

void ExpectPoint(const qePoint& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

// Vertices are compared in order, and the closing vertex that repeats the tip must be listed too.
// The count is asserted first so that GetAt never runs past the outline.
void ExpectArrow(const qeGfxShape* arrow, std::initializer_list<qePoint> vertices) {
  ASSERT_NE(arrow, nullptr);
  ASSERT_NE(arrow->GetOutline(), nullptr);
  ASSERT_EQ(arrow->GetOutline()->GetCount(), static_cast<int32_t>(vertices.size()));
  int32_t i = 0;
  for (const qePoint& v : vertices) ExpectPoint(arrow->GetOutline()->GetAt(i++), v.x, v.y);
}

// Everything the layout placed, as numbers.
std::vector<double> Geometry(const qePcbDim& dim) {
  // Nothing is checked for null, so the dimension must be complete and its arrows must have
  // outlines. With four-vertex arrows the result holds 42 numbers: 4 for the points, 16 for the
  // arrows, 20 for the five lines and 2 for the text.
  std::vector<double> values;
  for (const qePoint* p : {dim.GetFirstPoint(), dim.GetSecondPoint()}) {
    values.push_back(p->x);
    values.push_back(p->y);
  }
  for (const qeGfxShape* arrow : {dim.GetFirstArrow(), dim.GetSecondArrow()})
    for (auto it = arrow->GetOutline()->GetPointIterator(); it.GetNode() != nullptr; it++) {
      values.push_back(it.GetNode()->value.x);
      values.push_back(it.GetNode()->value.y);
    }
  for (const qeGfxLine* line : {dim.GetFirstDimensionLine(), dim.GetSecondDimensionLine(),
                                dim.GetFirstExtensionLine(), dim.GetSecondExtensionLine(),
                                dim.GetLeader()})
    for (double v : {line->start.x, line->start.y, line->end.x, line->end.y}) values.push_back(v);
  values.push_back(dim.GetText()->position.x);
  values.push_back(dim.GetText()->position.y);
  return values;
}

}  // namespace

TEST_F(Dimension, CompleteOnlyWithAllTenElements) {
  EXPECT_TRUE(qePcbDim().IsIncomplete());
  auto dim = Complete();
  EXPECT_FALSE(dim->IsIncomplete());

  // Only the leader and the text are tried as the missing element, each on a fresh dimension so
  // that one removal cannot hide the other.
  for (int missing = 0; missing < 2; ++missing) {
    auto partial = Complete();
    if (missing == 0)
      partial->SetLeader(nullptr);
    else
      partial->SetText(nullptr);
    EXPECT_TRUE(partial->IsIncomplete());
    // On a complete dimension these arguments would move the second point to (0, 10), so finding
    // it still at the origin shows that Layout returned without placing anything.
    partial->Layout(0, 0, 5, 10, 20, 5, 0, kSizes);
    ExpectPoint(*partial->GetSecondPoint(), 0, 0);  // untouched
    EXPECT_TRUE(partial->GetFirstDimensionLine()->start == qePoint());
  }

  // A colour other than zero is set first, so that the zero read after Reset is known to come from
  // Reset.
  dim->SetColor(qeColor(0x11223344));
  dim->Reset();
  EXPECT_TRUE(dim->IsIncomplete());
  EXPECT_EQ(dim->GetFirstPoint(), nullptr);
  EXPECT_EQ(dim->GetText(), nullptr);
  EXPECT_EQ(dim->GetColor().GetValue(), 0u);
}

TEST_F(Dimension, LayoutAlongYSplitsTheLineAroundTheText) {
  auto dim = Complete();
  dim->Layout(0, 0, 5, 10, 20, 5, 0, kSizes);
  ExpectPoint(*dim->GetFirstPoint(), 0, 0);
  // Angle 0 measures along y. The second point is passed as (5, 10) but takes the first point's x,
  // so the stored points differ only in the measured direction.
  ExpectPoint(*dim->GetSecondPoint(), 0, 10);
  EXPECT_EQ(*dim->GetText(), "10.000");
  EXPECT_EQ(dim->GetText()->angle, 0);
  ExpectPoint(dim->GetText()->position, 20, 5);
  // Both extension lines start at their measured point and run to the text's x of 20, plus the 0.5
  // overshoot.
  ExpectLine(dim->GetFirstExtensionLine(), 0, 0, 20.5, 0);
  ExpectLine(dim->GetSecondExtensionLine(), 0, 10, 20.5, 10);

  // Extent of "10.000": six characters plus the stroke width.
  const double t = 6 * kChar + kStroke;
  // The gap is sized by the text's length although the text stays horizontal and the line runs
  // along y. With t = 1.3, the halves start at 5 - 0.65 - 0.5 = 3.85 and 5 + 0.65 + 0.5 = 6.15,
  // and each ends at its extension line.
  ExpectLine(dim->GetFirstDimensionLine(), 20, 5 - t / 2 - 0.5, 20, 0);
  ExpectLine(dim->GetSecondDimensionLine(), 20, 5 + t / 2 + 0.5, 20, 10);
  // The tips touch the extension lines and the bases lie 1 inside the measured span, because the
  // text and both arrows fit between the ends.
  ExpectArrow(dim->GetFirstArrow(), {{20, 0}, {20.3, 1}, {19.7, 1}, {20, 0}});
  ExpectArrow(dim->GetSecondArrow(), {{20, 10}, {20.3, 9}, {19.7, 9}, {20, 10}});
  ExpectLine(dim->GetLeader(), 0, 0, 0, 0);

  // The box reaches the text's right edge; the unused leader adds nothing.
  const qeRect box = dim->GetBoundBox();
  EXPECT_NEAR(box.GetMinX(), 0, 1e-9);
  EXPECT_NEAR(box.GetMinY(), 0, 1e-9);
  // Half the text reaches to 20.65, just past the extension lines at 20.5, so this value fails if
  // the text's extent is left out of the box.
  EXPECT_NEAR(box.GetMaxX(), 20 + t / 2, 1e-9);
  EXPECT_NEAR(box.GetMaxY(), 10, 1e-9);

  // Away from the origin the zero leader would otherwise drag the box there.
  dim->Layout(100, 100, 105, 110, 120, 105, 0, kSizes);
  EXPECT_NEAR(dim->GetBoundBox().GetMinX(), 100, 1e-9);
  EXPECT_NEAR(dim->GetBoundBox().GetMinY(), 100, 1e-9);
}

TEST_F(Dimension, TextFarOutsideTheEndsKeepsItsPlaceWithArrowsOutside) {
  auto dim = Complete();
  dim->Layout(0, 0, 5, 10, 20, -50, 0, kSizes);
  ExpectPoint(dim->GetText()->position, 20, -50);
  const double t = 6 * kChar + kStroke;
  // The text is below both ends, so the first line joins it to the nearer end: from -50 + 0.65 +
  // 0.5 = -48.85 up to 0.
  ExpectLine(dim->GetFirstDimensionLine(), 20, -50 + t / 2 + 0.5, 20, 0);
  // The far end gets only a stub outside the span, as long as the arrow plus 0.5: 10 + 1 + 0.5 =
  // 11.5.
  ExpectLine(dim->GetSecondDimensionLine(), 20, 11.5, 20, 10);
  // Compared with text between the ends, the arrows are flipped: the tips stay at 0 and 10, but
  // the bases lie outside at -1 and 11.
  ExpectArrow(dim->GetFirstArrow(), {{20, 0}, {20.3, -1}, {19.7, -1}, {20, 0}});
  ExpectArrow(dim->GetSecondArrow(), {{20, 10}, {20.3, 11}, {19.7, 11}, {20, 10}});
}

TEST_F(Dimension, TextThatDoesNotFitMovesToTheNearerSide) {
  auto dim = Complete();
  // Points 2 apart: the text and both arrows need more than that.
  dim->Layout(0, 0, 0, 2, 10, 0.5, 0, kSizes);
  EXPECT_EQ(*dim->GetText(), "2.000");
  // Five characters give t = 1.1, and with two arrows of length 1 that is 3.1, already more than
  // the 2 available.
  const double t = 5 * kChar + kStroke;
  // The requested y of 0.5 is nearer to 0 than to 2, so the text goes below the first end, to -1.1
  // - 0.5 - 1 = -2.6. The whole of t is subtracted, not half, and x stays as requested.
  ExpectPoint(dim->GetText()->position, 10, 0 - t - 0.5 - 1);
}

TEST_F(Dimension, OppositeAnglesLayOutAlike) {
  struct Case {
    double angle;
    double twin;
  };
  for (const Case c : {Case{0, 180}, Case{90, 270}}) {
    SCOPED_TRACE(c.angle);
    auto a = Complete();
    auto b = Complete();
    a->Layout(0, 0, 10, 5, 5, 20, c.angle, kSizes);
    b->Layout(0, 0, 10, 5, 5, 20, c.twin, kSizes);
    // The comparison has no tolerance, so both angles of a pair must give equal doubles, not
    // merely close ones.
    EXPECT_EQ(Geometry(*a), Geometry(*b));
  }
}

TEST_F(Dimension, LayoutAlongXMeasuresTheXDistance) {
  auto dim = Complete();
  dim->Layout(0, 0, 10, 5, 5, 20, 90, kSizes);
  // Angle 90 measures along x, and here the second point takes the first point's y: (10, 5)
  // becomes (10, 0).
  ExpectPoint(*dim->GetSecondPoint(), 10, 0);
  EXPECT_EQ(*dim->GetText(), "10.000");
  ExpectPoint(dim->GetText()->position, 5, 20);
  ExpectLine(dim->GetFirstExtensionLine(), 0, 0, 0, 20.5);
  ExpectLine(dim->GetSecondExtensionLine(), 10, 0, 10, 20.5);
  ExpectArrow(dim->GetFirstArrow(), {{0, 20}, {1, 20.3}, {1, 19.7}, {0, 20}});
}

TEST_F(Dimension, AlignedLayoutMeasuresTheDistance) {
  auto dim = Complete();
  // Angle 45 selects the aligned layout. The value is the straight distance, the square root of 9
  // + 16, and both points keep their coordinates instead of being moved onto an axis.
  dim->Layout(0, 0, 3, 4, 0, 5, 45, kSizes);
  EXPECT_EQ(*dim->GetText(), "5.000");
  EXPECT_EQ(dim->GetText()->angle, 0);
  ExpectPoint(*dim->GetFirstPoint(), 0, 0);
  ExpectPoint(*dim->GetSecondPoint(), 3, 4);

  // The extension lines leave the points at right angles to the
  // measurement, on the position's side, and the dimension line is
  // parallel to it.
  for (const qeGfxLine* ext : {dim->GetFirstExtensionLine(), dim->GetSecondExtensionLine()}) {
    const double dx = ext->end.x - ext->start.x;
    const double dy = ext->end.y - ext->start.y;
    // The dot product with the measured direction (3, 4) is zero only at a right angle. The
    // position (0, 5) lies to the left of the line through the points, so dx must be negative.
    EXPECT_NEAR(dx * 3 + dy * 4, 0, 1e-9);
    EXPECT_LT(dx, 0);
  }
  const qeGfxLine* a = dim->GetFirstDimensionLine();
  const qeGfxLine* b = dim->GetSecondDimensionLine();
  // The cross product with (3, 4) vanishes when the outer ends lie parallel to the measurement;
  // their distance must also equal the measured 5.
  EXPECT_NEAR((a->end.x - b->end.x) * 4 - (a->end.y - b->end.y) * 3, 0, 1e-9);
  EXPECT_NEAR(a->end.GetDistance(b->end), 5, 1e-9);

  // A vertical measurement on either side.
  for (double px : {4.0, -4.0}) {
    // Equal x values leave the measurement without a finite slope. The position lies on each side
    // in turn, and the same dimension is laid out again, so nothing from the first side may remain
    // in the second result.
    dim->Layout(0, 0, 0, 10, px, 5, 45, kSizes);
    EXPECT_EQ(*dim->GetText(), "10.000");
    EXPECT_NEAR(dim->GetFirstDimensionLine()->end.x, px, 1e-9);
    EXPECT_NEAR(dim->GetSecondDimensionLine()->end.x, px, 1e-9);
  }
}

TEST_F(Dimension, AlignedTextBeyondTheEndsGetsALeader) {
  auto dim = Complete();
  // Far beyond the end at (3, 4), along the measurement.
  dim->Layout(0, 0, 3, 4, 30, 41, 45, kSizes);
  // Projected onto the direction (0.6, 0.8), the position (30, 41) lies 18 + 32.8 = 50.8 from the
  // first point, while the measurement is only 5 long. The leader is then a horizontal piece 0.5
  // long with the text to its right at the same height.
  const qeGfxLine* leader = dim->GetLeader();
  EXPECT_NEAR(leader->end.x - leader->start.x, 0.5, 1e-9);
  EXPECT_NEAR(leader->end.y, leader->start.y, 1e-9);
  EXPECT_GT(dim->GetText()->position.x, leader->end.x);
  EXPECT_NEAR(dim->GetText()->position.y, leader->start.y, 1e-9);
}

TEST_F(Dimension, TransformMovesEveryElement) {
  auto dim = Complete();
  dim->Layout(0, 0, 5, 10, 20, 5, 0, kSizes);
  const qeRect before = dim->GetBoundBox();
  qeTransform move;
  move.Translate(100, 50);
  dim->Transform(move);
  ExpectPoint(*dim->GetSecondPoint(), 100, 60);
  ExpectLine(dim->GetFirstExtensionLine(), 100, 50, 120.5, 50);
  ExpectPoint(dim->GetText()->position, 120, 55);
  // The box must follow the elements: its minimum x goes from 0 to 100 and its maximum y from 10
  // to 60.
  EXPECT_NEAR(dim->GetBoundBox().GetMinX(), before.GetMinX() + 100, 1e-9);
  EXPECT_NEAR(dim->GetBoundBox().GetMaxY(), before.GetMaxY() + 50, 1e-9);
}

TEST_F(Dimension, HitTestsFindTheDrawnParts) {
  auto dim = Complete();
  dim->Layout(0, 0, 5, 10, 20, 5, 0, kSizes);
  // The first probe below is 0.05 away from the extension line at y = 0, which is within half of
  // this width.
  dim->SetLineWidth(0.2);
  EXPECT_TRUE(dim->HitTestPoint(qePoint(10, 0.05), -1, false));   // extension line
  EXPECT_TRUE(dim->HitTestPoint(qePoint(0, 10), -1, false));      // measured point
  // This point is inside the box, so the hit test has to look at the elements themselves and not
  // stop at the box.
  EXPECT_FALSE(dim->HitTestPoint(qePoint(10, 5), -1, false));     // empty middle
  EXPECT_FALSE(dim->HitTestPoint(qePoint(40, 5), -1, false));     // outside the box
  // The first dimension line runs along x = 20 from y = 3.85 to 0 and passes through this
  // rectangle; the arrow ends at y = 1, below it.
  EXPECT_TRUE(dim->HitTestRect(qeRect(19, 2, 21, 3)));           // crosses a dimension line
  EXPECT_FALSE(dim->HitTestRect(qeRect(5, 2, 6, 3)));
}

TEST_F(Dimension, RecordRoundTripsEveryElementAndTheColour) {
  auto dim = Complete();
  dim->Layout(0, 0, 5, 10, 20, 5, 0, kSizes);
  dim->SetColor(qeColor(0xFF00FF00));
  dim->SetLayer(0x60002000);
  qeArchiveString out;
  out.SetVersion(QE_VERSION_DOUBLES);
  ASSERT_TRUE(WriteTypedObject(out, dim.get()));

  qeArchiveString in;
  LoadInto(in, Contents(out), QE_VERSION_DOUBLES);
  qeCadPcb* object = nullptr;
  ReadTypedObject(in, object);
  // Ownership is taken before the first ASSERT, which could leave the test early and leak the
  // object.
  std::unique_ptr<qeCadPcb> owner(object);
  EXPECT_EQ(in.GetRemaining(), 0);
  auto* back = dynamic_cast<qePcbDim*>(object);
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->IsIncomplete());
  // Exact equality is possible because this archive version stores the coordinates as doubles; the
  // float form of older versions would round a value such as 3.85.
  EXPECT_EQ(Geometry(*back), Geometry(*dim));
  EXPECT_EQ(*back->GetText(), "10.000");
  EXPECT_EQ(back->GetColor().GetValue(), 0xFF00FF00u);
  EXPECT_EQ(back->GetLayer(), 0x60002000);
  EXPECT_NEAR(back->GetBoundBox().GetMaxX(), dim->GetBoundBox().GetMaxX(), 1e-9);

  std::unique_ptr<qePcbDim> copy(back->Clone());
  EXPECT_EQ(Geometry(*copy), Geometry(*dim));
  EXPECT_FALSE(copy->GetText()->GetStrokes().GetCount() == 0);
}

TEST_F(Dimension, OnlyATextWritesNineEmptyElements) {
  qePcbDim empty;
  qePcbDim textOnly;
  auto* text = new qeGfxLabel;
  // Assigning through the string base changes only the characters and leaves the label's other
  // fields at their defaults.
  static_cast<qeString&>(*text) = "7";
  textOnly.SetText(text);

  qeArchiveString emptyOut, textOut, labelOut;
  for (qeArchiveString* a : {&emptyOut, &textOut, &labelOut}) a->SetVersion(QE_VERSION_DOUBLES);
  empty.Write(emptyOut);
  textOnly.Write(textOut);
  text->Write(labelOut);

  // Base record, nine zero words, then presence, label and colour.
  auto expected = Contents(emptyOut);
  // Both are four-byte words. Dropping them leaves the base record and the nine zero words,
  // because the text is the last element before the colour.
  expected.resize(expected.size() - 8);  // the tenth word and the colour
  Bytes tail;
  tail.u32(1);
  const auto label = Contents(labelOut);
  // The label's bytes come from its own Write, so this test fixes only their place in the record
  // and not their layout.
  tail.raw(label.data(), label.size()).u32(0);
  expected.insert(expected.end(), tail.data.begin(), tail.data.end());
  EXPECT_EQ(Contents(textOut), expected);

  qeArchiveString in;
  LoadInto(in, Contents(textOut), QE_VERSION_DOUBLES);
  qePcbDim back;
  back.Read(in);
  EXPECT_EQ(back.GetFirstPoint(), nullptr);
  EXPECT_EQ(back.GetLeader(), nullptr);
  ASSERT_NE(back.GetText(), nullptr);
  EXPECT_EQ(*back.GetText(), "7");
}

TEST_F(Dimension, OldArchivesHoldPointsAsFloats) {
  qeArchiveString attributes;
  qeCadAttr().Write(attributes);
  // The attribute bytes are taken from a default object, which keeps this hand-built record
  // independent of their layout.
  const auto attr = Contents(attributes);
  Bytes bytes;
  bytes.u32(0).f32(0).f32(0).f32(0).f32(0).raw(attr.data(), attr.size());
  bytes.i32(0).i32(0);                                   // layer, no children
  bytes.u32(1).f32(1.5f).f32(2.5f).f32(0).f32(0);        // first point
  bytes.u32(7).f32(3.5f).f32(4.5f).f32(0).f32(0.25f);    // any nonzero word is present
  // Two of the ten elements are present, so eight zero words remain before the colour.
  for (int i = 0; i < 8; ++i) bytes.u32(0);
  bytes.u32(0xAABBCCDD);
  qeArchiveString in;
  // One below QE_VERSION_DOUBLES is the newest version that still uses floats. Reading doubles
  // here would consume the wrong number of bytes and upset the checks on failure and remaining
  // data.
  LoadInto(in, bytes.data, QE_VERSION_DOUBLES - 1);
  qePcbDim back;
  back.Read(in);
  EXPECT_FALSE(in.HasFailed());
  EXPECT_EQ(in.GetRemaining(), 0);
  ASSERT_NE(back.GetSecondPoint(), nullptr);
  ExpectPoint(*back.GetFirstPoint(), 1.5, 2.5);
  // 0.25 has an exact float form, so plain equality holds after widening to double. The box check
  // below adds this radius to the centre: 4.5 + 0.25 = 4.75.
  EXPECT_EQ(back.GetSecondPoint()->r, 0.25);
  EXPECT_EQ(back.GetColor().GetValue(), 0xAABBCCDDu);
  // The box covers the second point's circle.
  EXPECT_NEAR(back.GetBoundBox().GetMaxY(), 4.75, 1e-6);
}
