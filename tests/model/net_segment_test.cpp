// Routed segments, arcs, wires, guides and traces: geometry, records in the
// forms of older archives, copies and the trace's segment reading.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/qeTransform.h"
#include "model/qeCadPart.h"
#include "model/qeMgrLayer.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTrace.h"
#include "model/qePcbLayer.h"
#include "model_fixtures.h"

namespace qeTest {
namespace {

// Checks the geometry of routed segments, arcs, wires, guides and traces, and how they pass
// through archives. Records of older versions are laid out by hand with NetBase and Coords, while
// RoundTrip lets an object write itself and reads the bytes back through ReadTypedObject, which
// picks the class from the leading type code. The version is not part of the bytes, so writer and
// reader must be set to the same one; kCurrent is the default. The remaining tests work on objects
// built in place, with MakeArc supplying a quarter circle.
constexpr uint32_t kCurrent = 20200101;

// The net-object base record of a current or float-era archive (from the
// current object base on), with empty attributes.
void NetBase(Bytes& b, bool floats, int32_t layer, const std::string& net) {
  b.u32(0);
  // Four box numbers, 4 or 8 bytes wide. With the net "GND" the whole base takes 4 + 16 + 8 + 4 +
  // 2 + 3 = 37 bytes in floats and 53 in doubles.
  for (int i = 0; i < 4; ++i) floats ? b.f32(0) : b.f64(0);
  b.u32(0).u32(0);  // attribute maps
  b.i32(layer).str(net);
}

// The values passed by the tests, such as 1.5 and 4.25, are exact as floats, so they can be
// compared as doubles after reading.
void Coords(Bytes& b, bool floats, std::initializer_list<double> values) {
  for (double v : values) floats ? b.f32(static_cast<float>(v)) : b.f64(v);
}

// Writes the object with its type code, reads it back at the same version and returns the result,
// or null when another class came out. Callers assert on null before using it.
template <class T>
std::unique_ptr<T> RoundTrip(const T& object, uint32_t version = kCurrent) {
  qeArchiveString out;
  out.SetVersion(version);
  WriteTypedObject(out, &object);
  qeArchiveString in;
  LoadInto(in, Contents(out), version);
  qeCadPcb* slot = nullptr;
  ReadTypedObject(in, slot);
  EXPECT_FALSE(in.HasFailed());
  // Nothing may be left over: a field written but not read, or read at the wrong width, would show
  // here.
  EXPECT_EQ(in.GetRemaining(), 0);
  auto* typed = dynamic_cast<T*>(slot);
  EXPECT_NE(typed, nullptr);
  // An object of the wrong class is still owned here and must be freed, because the returned
  // pointer is then null.
  if (typed == nullptr) delete slot;
  return std::unique_ptr<T>(typed);
}

// From (10, 0) to (0, 10) about the origin. A positive r takes the short quarter, a negative r the
// other three quarters.
qeNetSegArc MakeArc(double r) {
  qeNetSegArc arc;
  arc.start = qePoint(10, 0);
  arc.end = qePoint(0, 10);
  arc.SetCenter(qePoint(0, 0, 0, r));
  return arc;
}

TEST(NetSegment, BoxesOfSegmentsAndArcs) {
  qeNetSeg seg;
  seg.start = qePoint(0, 0);
  seg.end = qePoint(10, 0);
  seg.width = 2;
  seg.XUpdateBoundBox();
  // Half the width, 1, is added on each side, also beyond the ends: x runs from -1 to 11.
  const qeRect box = seg.GetBoundBox();
  EXPECT_DOUBLE_EQ(box.x1, -1);
  EXPECT_DOUBLE_EQ(box.y1, -1);
  EXPECT_DOUBLE_EQ(box.x2, 11);
  EXPECT_DOUBLE_EQ(box.y2, 1);

  // An arc's box covers its whole circle, whatever its ends.
  qeNetSegArc arc;
  arc.start = qePoint(5, 0);
  arc.end = qePoint(0, 5);
  arc.SetCenter(qePoint(0, 0, 0, 5));
  arc.width = 1;
  arc.XUpdateBoundBox();
  // Radius 5 plus half the width, 0.5, gives 5.5, even on the left where neither end lies.
  EXPECT_DOUBLE_EQ(arc.GetBoundBox().x1, -5.5);
  EXPECT_DOUBLE_EQ(arc.GetBoundBox().y1, -5.5);
  EXPECT_DOUBLE_EQ(arc.GetBoundBox().x2, 5.5);
  EXPECT_DOUBLE_EQ(arc.GetBoundBox().y2, 5.5);
}

TEST(NetSegment, ArcLengthFollowsTheSenseOfRotation) {
  // A quarter of the circumference, 10 * pi / 2; with r = -10 it is three quarters, 30 * pi / 2.
  EXPECT_NEAR(MakeArc(10).GetArcLength(), 15.707963267948966, 1e-9);
  EXPECT_NEAR(MakeArc(-10).GetArcLength(), 47.12388980384690, 1e-9);
  qeNetSegArc closed = MakeArc(10);
  // Equal ends measure as nothing, not as the full circle of about 62.8.
  closed.end = closed.start;
  EXPECT_DOUBLE_EQ(closed.GetArcLength(), 0);
}

TEST(NetSegment, ArcTransformMovesItsCentre) {
  // A footprint placed at (100, 50), turned by 90 degrees.
  qeNetSegArc arc = MakeArc(10);
  qeTransform place;
  place.Translate(100, 50);  // applied after the turn
  place.Rotate(90);
  arc.Transform(place);
  const qePoint c = arc.GetCenter();
  EXPECT_NEAR(c.x, 100, 1e-9);
  EXPECT_NEAR(c.y, 50, 1e-9);
  EXPECT_NEAR(arc.start.x, 100, 1e-9);
  // The start (10, 0) turns to (0, 10) and then moves by (100, 50) to (100, 60).
  EXPECT_NEAR(arc.start.y, 60, 1e-9);
  EXPECT_NEAR(arc.GetArcLength(), 15.707963267948966, 1e-9);
  EXPECT_NEAR(std::hypot(arc.end.x - c.x, arc.end.y - c.y), 10, 1e-9);

  // Mirrored, the arc runs the other way round: the same path, so the same
  // length, and its box is still about the moved centre.
  qeNetSegArc mirrored = MakeArc(10);
  qeTransform mirror;
  mirror.Scale(-1, 1);
  mirror.Translate(20, 0);
  mirrored.Transform(mirror);
  // The expected centre comes from the transform itself, so the checks below hold whichever order
  // the two steps are applied in.
  const qePoint moved = mirror.GetTransformedPoint(qePoint(0, 0));
  EXPECT_NEAR(mirrored.GetCenter().x, moved.x, 1e-9);
  EXPECT_NEAR(mirrored.GetCenter().y, moved.y, 1e-9);
  // Mirroring swaps the direction of rotation, so the radius must change sign. If it stayed
  // positive, the length would come out as 47.1 instead of 15.7.
  EXPECT_LT(mirrored.GetCenter().r, 0);
  EXPECT_NEAR(mirrored.GetArcLength(), 15.707963267948966, 1e-9);
  mirrored.XUpdateBoundBox();
  EXPECT_NEAR(mirrored.GetBoundBox().x1, moved.x - 10, 1e-9);
}

TEST(NetSegment, HitTestUsesThePickWidthOfTheScale) {
  qeNetSeg seg;
  seg.start = qePoint(0, 0);
  seg.end = qePoint(10, 0);
  seg.width = 100;  // never used by the pick
  double d = -1;
  EXPECT_TRUE(seg.HitTest(qePoint(5, 10), 1, d));  // |10 - 20/2| within tolerance
  EXPECT_DOUBLE_EQ(d, 10);
  // Half of the segment's own width, 50, would still reach this point; the miss shows that the
  // pick width alone decides.
  EXPECT_FALSE(seg.HitTest(qePoint(5, 10.001), 1, d));
  // Halving the scale doubles the reach from 10 to 20. The distance is measured to the nearest
  // end, (10, 0).
  EXPECT_TRUE(seg.HitTest(qePoint(13, 0), 0.5, d));  // beyond the end: distance 3 < 20
  EXPECT_DOUBLE_EQ(d, 3);
  // With a negative scale there is no reach, so the point must lie on the line.
  EXPECT_TRUE(seg.HitTest(qePoint(5, 0), -1, d));
  EXPECT_FALSE(seg.HitTest(qePoint(5, 0.001), -1, d));
}

TEST(NetSegment, RecordsOfOlderArchives) {
  struct Case {
    const char* name;
    uint32_t version;
    bool floats;
    bool style;
  };
  // Version 20190201 adds the style and 20190324 has doubles in place of floats; the first row is
  // the last version without a style.
  const Case cases[] = {{"floats, no style", 20190200, true, false},
                        {"floats with style", 20190201, true, true},
                        {"doubles with style", 20190324, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b;
    b.u32(QE_TYPE_NETSEG);
    NetBase(b, c.floats, 2, "GND");
    // Four numbers for the start, four for the end, then the width.
    Coords(b, c.floats, {1.5, 2, 0, 0, 3, 4.25, 0, 0, 0.5});
    if (c.style) b.i32(7);
    qeArchiveString in;
    LoadInto(in, b.data, c.version);
    qeCadPcb* slot = nullptr;
    ReadTypedObject(in, slot);
    // Takes ownership before the asserts, so a failing one does not leak the object.
    std::unique_ptr<qeCadPcb> owned(slot);
    auto* seg = dynamic_cast<qeNetSeg*>(slot);
    ASSERT_NE(seg, nullptr);
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_EQ(seg->GetLayer(), 2);
    EXPECT_STREQ(seg->GetNetName(), "GND");
    EXPECT_DOUBLE_EQ(seg->start.x, 1.5);
    EXPECT_DOUBLE_EQ(seg->end.y, 4.25);
    EXPECT_DOUBLE_EQ(seg->width, 0.5);
    EXPECT_EQ(seg->style, c.style ? 7 : 0);
    // End x 3 plus half the width 0.5 is 3.25; the box in the record itself holds zeros.
    EXPECT_DOUBLE_EQ(seg->GetBoundBox().x2, 3.25);  // the box is computed on reading
  }
}

TEST(NetSegment, EveryKindRoundTripsAndClonesWhole) {
  qeNetSegArc arc = MakeArc(-10);
  arc.SetLayer(3);
  arc.SetNetName("CLK");
  arc.width = 0.2;
  arc.style = 4;
  auto readArc = RoundTrip(arc);
  ASSERT_NE(readArc, nullptr);
  EXPECT_DOUBLE_EQ(readArc->GetCenter().r, -10);
  EXPECT_EQ(readArc->style, 4);
  std::unique_ptr<qeNetSegArc> arcCopy(arc.Clone());
  EXPECT_DOUBLE_EQ(arcCopy->GetCenter().r, -10);
  EXPECT_EQ(arcCopy->style, 4);
  EXPECT_STREQ(arcCopy->GetNetName(), "CLK");
  EXPECT_NE(arcCopy->GetObjectId(), arc.GetObjectId());

  // Held as a graphic line, the copy is still a whole arc.
  const qeGfxLine& asLine = arc;
  // Clone is called through the base class here, so it must be virtual and must not cut the arc
  // down to a line.
  std::unique_ptr<qeGfxLine> lineCopy(asLine.Clone());
  EXPECT_NE(dynamic_cast<qeNetSegArc*>(lineCopy.get()), nullptr);

  qeNetSegWire wire;
  wire.SetLayer(1);
  wire.SetEndLayer(5);
  auto readWire = RoundTrip(wire);
  ASSERT_NE(readWire, nullptr);
  EXPECT_EQ(readWire->GetEndLayer(), 5);
  EXPECT_EQ(std::unique_ptr<qeNetSegWire>(wire.Clone())->GetEndLayer(), 5);

  qeNetSegGuide guide;
  guide.SetLayer(1);
  guide.SetSecondLayer(4094);
  auto readGuide = RoundTrip(guide);
  ASSERT_NE(readGuide, nullptr);
  // The second layer comes back as the start layer and the guide's own layer as the end layer.
  EXPECT_EQ(readGuide->GetStartLayer(), 4094);
  EXPECT_EQ(readGuide->GetEndLayer(), 1);
  EXPECT_EQ(std::unique_ptr<qeNetSegGuide>(guide.Clone())->GetStartLayer(), 4094);
}

TEST(NetSegment, ResetKeepsThePoints) {
  qeNetSegArc arc = MakeArc(10);
  arc.width = 3;
  arc.SetNetName("A");
  arc.Reset();
  EXPECT_DOUBLE_EQ(arc.width, 0);
  EXPECT_TRUE(arc.GetNetName().IsEmpty());
  EXPECT_DOUBLE_EQ(arc.start.x, 10);
  // The centre is kept along with the ends, so the arc still has its shape after a reset.
  EXPECT_DOUBLE_EQ(arc.GetCenter().r, 10);
}

TEST(NetTrace, ReadsEachSegmentAsItsOwnClassAndMeasuresArcs) {
  qeNetSeg straight;
  straight.start = qePoint(0, 10);
  straight.end = qePoint(-10, 10);
  qeNetSegArc arc = MakeArc(10);
  qeNetTrace trace;
  trace.AddSegment(&arc);
  // A null entry keeps its place in the list: the length skips it, and the record brings it back
  // as null at index 1.
  trace.AddSegment(nullptr);
  trace.AddSegment(&straight);
  trace.SetWidth(0.5);
  EXPECT_NEAR(trace.GetLength(), 15.707963267948966 + 10, 1e-9);

  auto read = RoundTrip(trace);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->GetSegments().GetCount(), 3);
  EXPECT_NE(dynamic_cast<qeNetSegArc*>(read->GetSegments().GetAt(0)), nullptr);
  EXPECT_EQ(read->GetSegments().GetAt(1), nullptr);
  // Arcs derive from qeNetSeg, so a dynamic_cast would accept one here; typeid demands the exact
  // class.
  EXPECT_EQ(typeid(*read->GetSegments().GetAt(2)), typeid(qeNetSeg));
  EXPECT_NEAR(read->GetLength(), 15.707963267948966 + 10, 1e-9);
  EXPECT_DOUBLE_EQ(read->GetWidth(), 0.5);
  // The trace counts as empty although its list has three entries.
  EXPECT_TRUE(read->IsEmpty());
  // A trace is not cloned, so code that clones objects of mixed classes must expect null.
  EXPECT_EQ(trace.Clone(), nullptr);
}

TEST(NetTrace, AnythingButASegmentInItsListStopsTheRead) {
  Bytes b;
  b.u32(QE_TYPE_NETTRACE);
  NetBase(b, false, 1, "N");
  // The last two values announce one list entry and give it the type code of a fill, which the
  // trace must refuse.
  b.f64(0).i32(0).i32(0).i32(1).u32(QE_TYPE_NETFILL);
  qeArchiveString in;
  LoadInto(in, b.data, kCurrent);
  qeCadPcb* slot = nullptr;
  ReadTypedObject(in, slot);
  std::unique_ptr<qeCadPcb> owned(slot);
  EXPECT_TRUE(in.HasFailed());
}

TEST(NetTrace, DistanceToDestination) {
  qeNetTrace trace;
  EXPECT_DOUBLE_EQ(trace.GetDistanceToDestination(), 0);
  trace.SetDistanceToDestination(12.5);
  // The distance is kept as attribute text with six decimals; without the attribute it reads as 0.
  EXPECT_STREQ(trace.GetAttribute("Distance to the destination"), "12.500000");
  trace.SetDistanceToDestination(-3.25);
  EXPECT_DOUBLE_EQ(trace.GetDistanceToDestination(), -3.25);
}

TEST(NetObject, LinkBindsLayerAndKeepsNetWithoutNetManager) {
  qeMgrLayer layers;
  auto* top = new qePcbLayer();
  top->SetLayer(1);
  layers.AddLayer(top);
  BoardProbe board;
  board.layers = &layers;

  qeCadNet net;
  qeNetSeg seg;
  seg.SetLayer(1);
  seg.SetNet(&net);
  seg.Link(&board);
  EXPECT_EQ(seg.GetLayerRef(), top);
  EXPECT_EQ(seg.GetNet(), &net);  // the probe board has no net manager
  seg.SetLayer(2);
  seg.Link(&board);
  // No layer 2 is registered, so linking again must clear the earlier reference instead of leaving
  // it on the top layer.
  EXPECT_EQ(seg.GetLayerRef(), nullptr);
  // Linking to no board at all has to be tolerated.
  seg.Link(nullptr);
}

}  // namespace
}  // namespace qeTest
