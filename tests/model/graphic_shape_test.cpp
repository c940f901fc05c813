// Board shapes and labels: rotation under transforms, boxes with children,
// hit tests, review grips and the records at their version gates.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/qePolygon.h"
#include "geometry/qeTextStroker.h"
#include "geometry/qeTransform.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qeLibComp.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbReview.h"
#include "model_fixtures.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

// The tolerance of 1e-9 absorbs double rounding only. A value that passed through a 4-byte float
// may miss it: 0.2 stored as a float is already off by about 3e-9.
void ExpectRect(const qeRect& r, double x1, double y1, double x2, double y2) {
  EXPECT_NEAR(r.GetMinX(), x1, 1e-9);
  EXPECT_NEAR(r.GetMinY(), y1, 1e-9);
  EXPECT_NEAR(r.GetMaxX(), x2, 1e-9);
  EXPECT_NEAR(r.GetMaxY(), y2, 1e-9);
}

// Replaces the whole outline in one call. The polygon is created here and handed to the shape, and
// no test deletes it afterwards. A closed figure must repeat its first point at the end of the
// list.
void SetOutline(qeGfxShape& shape, std::initializer_list<qePoint> points) {
  auto* outline = new qePolygon;
  for (const qePoint& p : points) outline->AddPoint(p, true);
  shape.SetOutline(outline);
}

// Serialises a default attribute block through the real writer, so that the handwritten records
// below follow its layout without spelling out its bytes.
std::vector<uint8_t> AttributeBytes() {
  qeArchiveString out;
  qeCadAttr().Write(out);
  return Contents(out);
}

// The record of a shape without outline written by hand in the form of an
// older archive: 4-byte floats and, from the children gate on, a child
// list holding `children` empty shapes.
void OldShapeRecord(Bytes& b, uint32_t version, int children) {
  const auto attr = AttributeBytes();
  // The object base changed its order at this gate: newer records put an integer and four floats
  // before the attributes, while older ones start with the attributes and end with one more
  // integer. Swapping the branches would shift every field after them.
  if (version >= QE_VERSION_CURRENT_BASE) {
    b.u32(0).f32(0).f32(0).f32(0).f32(0).raw(attr.data(), attr.size());
  } else {
    b.raw(attr.data(), attr.size()).u32(0).f32(0).f32(0).f32(0).f32(0).u32(0);
  }
  b.i32(5);  // layer
  if (version >= QE_VERSION_GFX_CHILDREN) {
    b.i32(children);
    for (int i = 0; i < children; ++i) {
      // Each child is preceded by its type tag, as the outermost record is by the caller. The
      // nested call passes 0 children, so the recursion ends after one level, yet it still writes
      // a child count of zero.
      b.u32(QE_TYPE_PCBSHAPE);
      OldShapeRecord(b, version, 0);
    }
  }
  // Geometry: kind, no parameters, size, position, flags, no polygons,
  // width.
  b.i32(0).i32(0).f32(0).f32(0).f32(0).f32(0).f32(0).f32(0).i32(1).i32(1).i32(0).i32(0).f32(0);
  // The rotation 45.5 and the text height 2.5 have exact 4-byte float forms, which is why the
  // reading test can compare them with EXPECT_EQ after they widen to double.
  b.i32(7).i32(8).f32(45.5f).u32(0xFF0000FF).u32(0xFF00FF00).str("txt").f32(2.5f).u32(0xFFFF0000);
  b.i32(3);
}

// Replaces real lettering with one diagonal line per text, centred on the requested position.
// Boxes and hit tests can then be worked out by hand: the line spans text length times character
// width across and one character height up.
class CentreStroker : public qeTextStroker {
 public:
  int32_t StrokeText(const qeTextStrokeRequest& r,
                     qeContainerVector<qeLine*>& strokes) const override {
    const double w = r.text.GetLength() * r.charWidth;
    strokes.Add(new qeLine(r.x - w / 2, r.y - r.charHeight / 2, r.x + w / 2, r.y + r.charHeight / 2));
    return 1;
  }
};

}  // namespace

TEST(GraphicShape, TransformFoldsTheRotation) {
  struct Case {
    double rotation, turn, expected;
  };
  // The cases pin the range of the result: 350 + 20 folds to 10, 0 - 90 becomes 270, and two whole
  // turns leave 10 alone. A sum of exactly 360 stays 360 and is not folded to 0.
  for (const Case& c : {Case{350, 20, 10}, Case{0, -90, 270}, Case{340, 20, 360}, Case{10, 720, 10}}) {
    SCOPED_TRACE(c.rotation);
    qePcbShape shape;
    shape.SetRotation(c.rotation);
    qeTransform turn;
    turn.Rotate(c.turn);
    shape.Transform(turn);
    EXPECT_NEAR(shape.GetRotation(), c.expected, 1e-9);
  }
}

TEST(GraphicShape, RecordRoundTripsAtTheCurrentVersion) {
  qePcbShape shape;
  shape.SetLayer(3);
  shape.kind = 1;
  shape.width = 0.5;
  SetOutline(shape, {qePoint(0, 0), qePoint(10, 0)});
  shape.SetKeepoutFlags(11);
  shape.SetValue2(12);
  shape.SetRotation(30);
  shape.SetLineColor(qeColor(0xFF102030));
  shape.SetFillColor(qeColor(0xFF405060));
  shape.SetText("pad note");
  shape.SetTextHeight(1.25);
  shape.SetTextColor(qeColor(0xFF708090));
  shape.SetMarkupKind(1);
  auto* child = new qePcbShape();
  SetOutline(*child, {qePoint(20, 20), qePoint(30, 30)});
  shape.AddChild(child);

  qeArchiveString out;
  out.SetVersion(QE_VERSION_DOUBLES);
  ASSERT_TRUE(WriteTypedObject(out, &shape));
  qeArchiveString in;
  LoadInto(in, Contents(out), QE_VERSION_DOUBLES);
  qeCadPcb* object = nullptr;
  ReadTypedObject(in, object);
  // Ownership is taken before the first assertion, so an ASSERT that leaves the test early still
  // frees the object.
  std::unique_ptr<qeCadPcb> owned(object);
  // Nothing may be left over: a field written but not read, or read at the wrong size, would show
  // here even if the getters below happened to agree.
  EXPECT_EQ(in.GetRemaining(), 0);
  auto* back = dynamic_cast<qePcbShape*>(object);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetLayer(), 3);
  EXPECT_EQ(back->kind, 1);
  EXPECT_EQ(back->GetKeepoutFlags(), 11);
  EXPECT_EQ(back->GetValue2(), 12);
  EXPECT_EQ(back->GetRotation(), 30);
  EXPECT_EQ(back->GetLineColor().GetValue(), 0xFF102030u);
  EXPECT_EQ(back->GetFillColor().GetValue(), 0xFF405060u);
  EXPECT_EQ(back->GetText(), "pad note");
  EXPECT_EQ(back->GetTextHeight(), 1.25);
  EXPECT_EQ(back->GetTextColor().GetValue(), 0xFF708090u);
  EXPECT_EQ(back->GetMarkupKind(), 1);
  ASSERT_EQ(back->GetChildCount(), 1);
  // The child must point at the shape that was just read, not merely be in its list, because owner
  // lookups start from the child.
  EXPECT_EQ(back->GetChildren().GetHead()->value->GetOwner(), back);
  // The box covers the outline (grown by half the width) and the child.
  ExpectRect(back->GetBoundBox(), -0.25, -0.25, 30, 30);
}

// The rarely set fields (rotation, colours, text, markup) read as their
// defaults however a shape came to hold them, and write the same record
// bytes as a shape that never had them set.
TEST(GraphicShape, DefaultFieldsWriteOneRecordHoweverReached) {
  // Comparing whole records as bytes also catches a difference in stored state that no getter
  // reveals.
  auto record = [](const qePcbShape& shape) {
    qeArchiveString out;
    out.SetVersion(QE_VERSION_DOUBLES);
    shape.Write(out);
    return Contents(out);
  };
  auto decorate = [](qePcbShape& shape) {
    shape.SetRotation(30);
    shape.SetLineColor(qeColor(0xFF102030));
    shape.SetFillColor(qeColor(0xFF405060));
    shape.SetText("note");
    shape.SetTextHeight(1.5);
    shape.SetTextColor(qeColor(0xFF708090));
    shape.SetMarkupKind(2);
  };
  auto undecorate = [](qePcbShape& shape) {
    shape.SetRotation(0);
    shape.SetLineColor(qeColor());
    shape.SetFillColor(qeColor());
    shape.SetText(qeString());
    shape.SetTextHeight(0);
    shape.SetTextColor(qeColor());
    shape.SetMarkupKind(qePcbShape::MARKUP_NONE);
  };
  const qePcbShape plain;
  const std::vector<uint8_t> expected = record(plain);
  struct Case {
    const char* name;
    std::function<void(qePcbShape&)> make;
  };
  const Case cases[] = {
      {"defaults set again", undecorate},
      {"set, then set back", [&](qePcbShape& s) { decorate(s); undecorate(s); }},
      {"copied from a plain shape", [&](qePcbShape& s) { decorate(s); s.CopyFrom(plain); }},
      {"turned by a whole turn", [](qePcbShape& s) {
         // An angle of 0 still takes the path through Transform, which must not leave a trace in
         // the record.
         qeTransform turn;
         turn.Rotate(0);
         s.Transform(turn);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qePcbShape shape;
    c.make(shape);
    EXPECT_EQ(shape.GetRotation(), 0);
    EXPECT_TRUE(shape.GetText().IsEmpty());
    EXPECT_EQ(shape.GetTextColor().GetValue(), 0u);
    EXPECT_EQ(shape.GetMarkupKind(), qePcbShape::MARKUP_NONE);
    EXPECT_EQ(record(shape), expected);
  }

  // A decorated shape's copy has its own fields: changing the copy leaves
  // the original as it was.
  qePcbShape decorated;
  decorate(decorated);
  qePcbShape copy;
  copy.CopyFrom(decorated);
  EXPECT_EQ(record(copy), record(decorated));
  copy.SetText("other");
  EXPECT_EQ(decorated.GetText(), "note");

  // A negative zero rotation read from a file is not the default zero: it
  // is written back bit for bit.
  qePcbShape negativeZero;
  negativeZero.SetRotation(-0.0);
  const std::vector<uint8_t> bytes = record(negativeZero);
  // The bytes have to be compared here, because -0.0 == 0.0 holds for doubles and a comparison of
  // the values would see no difference. For the same reason the value read back is tested with
  // signbit.
  EXPECT_NE(bytes, expected);
  qeArchiveString in;
  LoadInto(in, bytes, QE_VERSION_DOUBLES);
  qePcbShape back;
  back.Read(in);
  EXPECT_TRUE(std::signbit(back.GetRotation()));
  EXPECT_EQ(record(back), bytes);
}

TEST(GraphicShape, OlderRecordsReadAtTheirGates) {
  struct Case {
    uint32_t version;
    int children;
  };
  // Each version lies one below a gate. The first still stores 4-byte floats but already has a
  // child list; the second comes before child lists, so its record has no count at all and the
  // shape must end up with no children.
  for (const Case& c : {Case{QE_VERSION_DOUBLES - 1, 1}, Case{QE_VERSION_GFX_CHILDREN - 1, 0}}) {
    SCOPED_TRACE(c.version);
    Bytes bytes;
    bytes.u32(QE_TYPE_PCBSHAPE);
    OldShapeRecord(bytes, c.version, c.children);
    qeArchiveString in;
    LoadInto(in, bytes.data, c.version);
    qeCadPcb* object = nullptr;
    ReadTypedObject(in, object);
    std::unique_ptr<qeCadPcb> owned(object);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(in.GetRemaining(), 0);
    auto* back = dynamic_cast<qePcbShape*>(object);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetLayer(), 5);
    EXPECT_EQ(back->GetRotation(), 45.5);
    EXPECT_EQ(back->GetTextHeight(), 2.5);
    EXPECT_EQ(back->GetText(), "txt");
    EXPECT_EQ(back->GetMarkupKind(), 3);
    EXPECT_EQ(back->GetChildCount(), c.children);
  }
}

// The expected minimum of (1, 2) is what exposes a mistake: if the empty shape or its empty child
// contributed a box at the origin, the minimum would be pulled to (0, 0).
TEST(GraphicShape, EmptyShapeTakesItsChildsBox) {
  qePcbShape shape;
  auto* child = new qePcbShape();
  SetOutline(*child, {qePoint(1, 2), qePoint(3, 4)});
  shape.AddChild(child);
  shape.AddChild(new qePcbShape());  // an empty child adds nothing
  shape.XUpdateBoundBox();
  ExpectRect(shape.GetBoundBox(), 1, 2, 3, 4);
}

TEST(GraphicShape, TwoPointKindsTestTheirSegment) {
  qePcbShape shape;
  shape.kind = 1;
  shape.width = 2;
  SetOutline(shape, {qePoint(0, 0), qePoint(10, 0)});
  // A width of 2 reaches 1 to either side of the segment on y = 0. The first rectangle starts at y
  // = 0.5 and touches it; the next starts at 1.5 and misses.
  EXPECT_TRUE(shape.HitTestRect(qeRect(3, 0.5, 4, 2)));
  EXPECT_FALSE(shape.HitTestRect(qeRect(3, 1.5, 4, 2)));
  qePcbShape single;
  single.kind = 2;
  SetOutline(single, {qePoint(0, 0)});
  // One point makes no segment, so the test answers false even though the rectangle surrounds that
  // point.
  EXPECT_FALSE(single.HitTestRect(qeRect(-1, -1, 1, 1)));
}

TEST(GraphicShape, PointTestCountsTheInsideOnlyWithAText) {
  qePcbShape shape;
  shape.filled = 0;
  // The point tested, (5, 5), is 5 units from every edge, so only the interior can produce a hit.
  // The shape is not filled, and setting a text is the sole change between the two answers.
  SetOutline(shape, {qePoint(0, 0), qePoint(10, 0), qePoint(10, 10), qePoint(0, 10), qePoint(0, 0)});
  EXPECT_FALSE(shape.HitTestPoint(qePoint(5, 5), -1));
  shape.SetText("box");
  EXPECT_TRUE(shape.HitTestPoint(qePoint(5, 5), -1));
}

TEST(GraphicShape, GripsOnlyOnSelectedReviewMarkup) {
  qePcbReview review;
  qeTransform identity;
  auto* line = new qePcbShape();
  SetOutline(*line, {qePoint(0, 0), qePoint(100, 0)});
  line->SetMarkupKind(2);
  EXPECT_EQ(line->HitTestGrip(qePoint(0, 0), identity, false), qePcbShape::GRIP_NONE);  // no owner
  review.AddChild(line);
  EXPECT_EQ(line->HitTestGrip(qePoint(0, 0), identity, false), qePcbShape::GRIP_NONE);  // unselected
  line->SetFlags(qeObjCad::FLAG_SELECTED);
  EXPECT_TRUE(line->IsSelectedReviewMarkup());
  // The reach is measured per axis, not as a radius: (2.5, -3.5) lies about 4.3 away from the end
  // point and still hits, while (4, 0) further down is nearer and misses.
  EXPECT_EQ(line->HitTestGrip(qePoint(2.5, -3.5), identity, false), qePcbShape::GRIP_FIRST);
  EXPECT_EQ(line->HitTestGrip(qePoint(100, 0), identity, false), qePcbShape::GRIP_SECOND);
  EXPECT_EQ(line->HitTestGrip(qePoint(4, 0), identity, false), qePcbShape::GRIP_NONE);

  // Box markup answers the position code of the corner or edge centre.
  auto* box = new qePcbShape();
  SetOutline(*box, {qePoint(0, 0), qePoint(100, 0), qePoint(100, 50), qePoint(0, 50), qePoint(0, 0)});
  box->SetMarkupKind(5);
  review.AddChild(box);
  box->SetFlags(qeObjCad::FLAG_SELECTED);
  // The high hex digit gives the x position (1 left, 2 right, 4 middle) and the low digit the y
  // position (1 at y = 50, 2 at y = 0, 4 middle). So (0, 50) answers 0x11, (50, 0) answers 0x42
  // and (100, 25) answers 0x24.
  EXPECT_EQ(box->HitTestGrip(qePoint(0, 50), identity, false), 0x11);
  EXPECT_EQ(box->HitTestGrip(qePoint(50, 0), identity, false), 0x42);
  EXPECT_EQ(box->HitTestGrip(qePoint(100, 25), identity, false), 0x24);
  // The middle of the box is neither a corner nor an edge centre and has no grip.
  EXPECT_EQ(box->HitTestGrip(qePoint(50, 25), identity, false), qePcbShape::GRIP_NONE);
  box->SetMarkupKind(qePcbShape::MARKUP_TEXT_BOX);
  EXPECT_EQ(box->HitTestGrip(qePoint(0, 50), identity, false), qePcbShape::GRIP_NONE);

  // The same shape selected on a board has no grips.
  qePcbShape onBoard;
  BoardProbe board;
  // This shape lives on the stack, so only its owner is set; the tests pass AddChild shapes made
  // with new.
  onBoard.SetOwner(&board);
  onBoard.SetFlags(qeObjCad::FLAG_SELECTED);
  onBoard.SetMarkupKind(2);
  SetOutline(onBoard, {qePoint(0, 0), qePoint(100, 0)});
  EXPECT_EQ(onBoard.HitTestGrip(qePoint(0, 0), identity, false), qePcbShape::GRIP_NONE);
}

TEST(GraphicShape, ResetKeepsRotationAndColoursAndCloneLeavesChildren) {
  qePcbShape shape;
  shape.SetRotation(90);
  shape.SetLineColor(qeColor(1u));
  shape.SetText("x");
  shape.SetMarkupKind(0);
  shape.SetKeepoutFlags(qePcbShape::KEEPOUT_PLANE);
  shape.SetRoundEnds();
  shape.AddChild(new qePcbShape());
  std::unique_ptr<qePcbShape> copy(shape.Clone());
  EXPECT_EQ(copy->GetText(), "x");
  EXPECT_EQ(copy->GetRotation(), 90);
  EXPECT_EQ(copy->GetKeepoutFlags(), qePcbShape::KEEPOUT_PLANE);
  EXPECT_TRUE(copy->HasRoundEnds());
  // Clone copies the shape's own fields but not its children, so a caller that needs the whole
  // tree has to copy them separately.
  EXPECT_EQ(copy->GetChildCount(), 0);

  shape.Reset();
  EXPECT_EQ(shape.GetRotation(), 90);
  EXPECT_EQ(shape.GetKeepoutFlags(), qePcbShape::KEEPOUT_PLANE);
  EXPECT_TRUE(shape.HasRoundEnds());
  EXPECT_EQ(shape.GetLineColor().GetValue(), 1u);
  EXPECT_TRUE(shape.GetText().IsEmpty());
  // Reset does not lead back to the state of a new shape: the text colour becomes 0xCC000000,
  // whereas an untouched shape reads 0.
  EXPECT_EQ(shape.GetTextColor().GetValue(), 0xCC000000u);
  EXPECT_EQ(shape.GetMarkupKind(), qePcbShape::MARKUP_NONE);
  EXPECT_EQ(shape.GetChildCount(), 0);
}

// Installs the predictable stroker for each label test. The stroker is a global setting, so the
// previous one is put back in TearDown, before the member it points to is destroyed.
class GraphicLabel : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = qeGetTextStroker();
    qeSetTextStroker(&stroker_);
  }
  void TearDown() override { qeSetTextStroker(before_); }
  CentreStroker stroker_;
  qeTextStroker* before_ = nullptr;
};

TEST_F(GraphicLabel, RecordRoundTripsAndRebuildsTheBox) {
  qePcbLabel label;
  // The label is itself a string, and the cast selects the string assignment so that only the text
  // changes.
  static_cast<qeString&>(label) = "R12";
  label.name = "RefDes";
  label.position = qePoint(10, 5);
  label.charHeight = label.charWidth = 1;
  label.strokeWidth = 0.2;
  label.SetLabelKind(2);
  label.SetLayer(1);
  // The strokes must exist before the box is updated, since the box is taken from them. Three
  // characters of width 1 around (10, 5) span 8.5 to 11.5 by 4.5 to 5.5, and half the stroke width
  // adds 0.1 on each side.
  label.BuildStrokes(nullptr);
  label.XUpdateBoundBox();
  ExpectRect(label.GetBoundBox(), 8.4, 4.4, 11.6, 5.6);

  qeArchiveString out;
  out.SetVersion(QE_VERSION_DOUBLES);
  ASSERT_TRUE(WriteTypedObject(out, &label));
  qeArchiveString in;
  LoadInto(in, Contents(out), QE_VERSION_DOUBLES);
  qeCadPcb* object = nullptr;
  ReadTypedObject(in, object);
  std::unique_ptr<qeCadPcb> owned(object);
  EXPECT_EQ(in.GetRemaining(), 0);
  auto* back = dynamic_cast<qePcbLabel*>(object);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(static_cast<const qeString&>(*back), "R12");
  EXPECT_EQ(back->GetLabelKind(), 2);
  ExpectRect(back->GetBoundBox(), 8.4, 4.4, 11.6, 5.6);
  EXPECT_TRUE(back->HitTestPoint(qePoint(10, 5)));
  // This point is inside the box but well away from the diagonal stroke, which shows that the
  // point test follows the strokes and not the box.
  EXPECT_FALSE(back->HitTestPoint(qePoint(8.5, 5.5)));
  EXPECT_TRUE(back->HitTestRect(qeRect(9, 4, 11, 6)));

  std::unique_ptr<qePcbLabel> copy(back->Clone());
  EXPECT_EQ(copy->GetLabelKind(), 2);
  EXPECT_TRUE(copy->HitTestPoint(qePoint(10, 5)));
}

TEST(GraphicLabelWithoutStrokes, ReadingBackKeepsTheBox) {
  // No stroker: the label keeps no strokes, and each read must leave the box
  // it read alone instead of growing it by the stroke width.
  qeTextStroker* before = qeGetTextStroker();
  qeSetTextStroker(nullptr);
  qePcbLabel label;
  static_cast<qeString&>(label) = "R12";
  label.strokeWidth = 0.2;
  label.SetBoundBox(qeRect(8.4, 4.4, 11.6, 5.6));
  std::unique_ptr<qeCadPcb> current;
  const qeCadPcb* source = &label;
  // Each round writes the label the previous round read, so an unwanted growth would add up: 0.1
  // per side in every round.
  for (int round = 0; round < 2; ++round) {
    qeArchiveString out;
    out.SetVersion(QE_VERSION_DOUBLES);
    ASSERT_TRUE(WriteTypedObject(out, source));
    qeArchiveString in;
    LoadInto(in, Contents(out), QE_VERSION_DOUBLES);
    qeCadPcb* object = nullptr;
    ReadTypedObject(in, object);
    // This frees the label of the previous round, which source still points to. It is allowed only
    // because that label has already been written, and source moves to the new object at the end
    // of the round.
    current.reset(object);
    ASSERT_NE(dynamic_cast<qePcbLabel*>(object), nullptr);
    ExpectRect(object->GetBoundBox(), 8.4, 4.4, 11.6, 5.6);
    source = object;
  }
  // Registering it with a cell, as each read of a library does, leaves the
  // box too.
  struct Cell : qeLibComp {
    using qeLibComp::RegisterChild;
  } cell;
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(cell.RegisterChild(&label));
    ExpectRect(label.GetBoundBox(), 8.4, 4.4, 11.6, 5.6);
  }
  qeSetTextStroker(before);
}

TEST_F(GraphicLabel, TransformCarriesTheAttachedGraphicAndTheOwnersBox) {
  // A board object that counts the updates of its box.
  struct Owner : Probe<QE_TYPE_INSTCOMP> {
    void XUpdateBoundBox() override { ++updates; }
    int updates = 0;
  } owner;
  qePcbLabel label(&owner);
  static_cast<qeString&>(label) = "U1";
  auto* attached = new qePcbShape();
  SetOutline(*attached, {qePoint(0, 0), qePoint(1, 1)});
  label.SetAttachedGraphic(attached);
  qeTransform move;
  move.Translate(5, 0);
  label.Transform(move);
  // One Transform moves both the label and its attached graphic, yet the owner is asked to update
  // its box exactly once.
  EXPECT_EQ(owner.updates, 1);
  EXPECT_EQ(label.position.x, 5);
  EXPECT_EQ(attached->GetOutline()->GetAt(0).x, 5);

  label.SetLabelKind(9);
  label.Reset();
  EXPECT_EQ(label.GetAttachedGraphic(), nullptr);
  EXPECT_EQ(label.GetLabelKind(), 0);
  EXPECT_EQ(label.fontName, "std");
}

TEST(GraphicLink, GraphicsFindTheirLayerOnTheBoard) {
  qeMgrLayer layers;
  auto* top = new qePcbLayer();
  top->SetLayer(qeCadPcb::LAYER_TOP);
  layers.AddLayer(top);
  BoardProbe board;
  board.layers = &layers;

  qePcbShape shape;
  shape.SetLayer(qeCadPcb::LAYER_TOP);
  shape.Link(nullptr);  // no board: nothing to look up
  EXPECT_EQ(shape.GetLayerRef(), nullptr);
  shape.Link(&board);
  EXPECT_EQ(shape.GetLayerRef(), top);

  qePcbReview review;
  // Link finds layers by number in the board's layer manager, and a number with no entry there
  // leaves the reference null.
  review.SetLayer(qePcbReview::LAYER_REVIEW);  // not registered
  review.Link(&board);
  EXPECT_EQ(review.GetLayerRef(), nullptr);

  BoardProbe bare;  // a board without layer manager changes nothing
  shape.Link(&bare);
  EXPECT_EQ(shape.GetLayerRef(), top);
  // Reset also drops the layer reference, so a reset shape has to be linked again before its layer
  // can be used.
  shape.Reset();
  EXPECT_EQ(shape.GetLayerRef(), nullptr);
}

TEST_F(GraphicLabel, OlderRecordsReadWithoutChildrenAndWithFloats) {
  const auto attr = AttributeBytes();
  Bytes bytes;
  bytes.u32(QE_TYPE_PCBLABEL);
  // The object base before its current layout, layer, no child list.
  bytes.raw(attr.data(), attr.size()).u32(0).f32(0).f32(0).f32(0).f32(0).u32(0).i32(1);
  bytes.str("C7").str("RefDes").str("std").str("");
  bytes.f32(2).f32(3).f32(0).f32(0);                            // position
  // The stroke width 0.25 is exact as a 4-byte float. With 0.2 the rounding error alone would push
  // the box outside the tolerance of ExpectRect.
  bytes.f32(0).f32(0).f32(1).f32(1).f32(0).f32(0.25f);          // angle .. stroke width
  bytes.i32(3).i32(2).i32(32).i32(1).u8(0).u8(0).i32(2);         // modes, flags, kind
  qeArchiveString in;
  LoadInto(in, bytes.data, QE_VERSION_GFX_CHILDREN - 1);
  qeCadPcb* object = nullptr;
  ReadTypedObject(in, object);
  std::unique_ptr<qeCadPcb> owned(object);
  EXPECT_FALSE(in.HasFailed());
  EXPECT_EQ(in.GetRemaining(), 0);
  auto* back = dynamic_cast<qePcbLabel*>(object);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(static_cast<const qeString&>(*back), "C7");
  EXPECT_EQ(back->GetLabelKind(), 2);
  EXPECT_EQ(back->charHeight, 1);
  // The box comes from the rebuilt strokes: two characters of width 1 around (2, 3) span 1 to 3 by
  // 2.5 to 3.5, and half the stroke width adds 0.125 on each side.
  ExpectRect(back->GetBoundBox(), 0.875, 2.375, 3.125, 3.625);
}
