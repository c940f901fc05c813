// Fills, net shapes, ties, teardrops and hatches: records of current and
// older archives, boxes and complete copies.
#include <gtest/gtest.h>

#include <memory>

#include "model/qeNetFill.h"
#include "model/qeNetTie.h"
#include "model_fixtures.h"

namespace qeTest {
namespace {

// Checks that fills, net shapes, ties and teardrops survive being written, read and cloned, and
// that records laid out by hand for older versions still read. Small helpers append the parts of a
// record to a byte buffer, and ReadOne loads the buffer and hands back the object. For current
// objects, Record turns an object into bytes, and equal bytes stand for equal content. In the
// reading tests the archive is also checked for left-over bytes, because a layout read wrongly can
// still yield a plausible object.
constexpr uint32_t kCurrent = 20200101;

// Net-object base record; archives before the current object base use the
// legacy layout (attributes first, then flags, box and an absent extra).
void NetBase(Bytes& b, uint32_t version, int32_t layer, const std::string& net) {
  // Archives before QE_VERSION_DOUBLES hold coordinates as four-byte floats, later ones as
  // eight-byte doubles. CircleShape makes the same choice, and both must be given the same version
  // within a record.
  const bool floats = version < QE_VERSION_DOUBLES;
  auto coord = [&](double v) { floats ? b.f32(static_cast<float>(v)) : b.f64(v); };
  if (version >= QE_VERSION_CURRENT_BASE) {
    b.u32(0);
    for (int i = 0; i < 4; ++i) coord(0);
    b.u32(0).u32(0);
  } else {
    // The older layout is one word longer: three words, the box and a last word, against one word,
    // the box and two words.
    b.u32(0).u32(0).u32(0);
    for (int i = 0; i < 4; ++i) coord(0);
    b.u32(0);
  }
  b.i32(layer).str(net);
}

// A sized circle shape record without polygons.
void CircleShape(Bytes& b, uint32_t version, double diameter) {
  const bool floats = version < QE_VERSION_DOUBLES;
  auto coord = [&](double v) { floats ? b.f32(static_cast<float>(v)) : b.f64(v); };
  b.i32(QE_SHAPE_CIRCLE).i32(0);
  // Written twice, as width and height; the teardrop test reads the width back as 4.
  coord(diameter);
  coord(diameter);
  for (int i = 0; i < 4; ++i) coord(0);
  b.i32(1).i32(1).i32(0).i32(0);
  coord(0);
}

// A typed net-shape record with no ties and no optional shapes.
void NetShapeRecord(Bytes& b, uint32_t version, uint8_t kind) {
  b.u32(QE_TYPE_NETSHAPE);
  NetBase(b, version, 1, "P");
  CircleShape(b, version, 2);
  b.u8(kind).i32(0).u32(0).u32(0);
}

// The archive belongs to the caller, who can still ask it for failure and left-over bytes
// afterwards. If nothing was read the result is null, and the dynamic_cast in the tests then gives
// null too.
std::unique_ptr<qeCadPcb> ReadOne(const std::vector<uint8_t>& bytes, uint32_t version,
                                  qeArchiveString& in) {
  LoadInto(in, bytes, version);
  qeCadPcb* slot = nullptr;
  ReadTypedObject(in, slot);
  return std::unique_ptr<qeCadPcb>(slot);
}

// A circle of diameter 2 about (x, 0), so its outline spans x - 1 to x + 1. The kind passed in
// tells pieces apart and is separate from the kind field, which sets the outline's form. Each
// piece also gets one tie and one optional shape, so that copying and writing have nested objects
// to carry.
qeNetShape* MakePiece(double x, uint8_t kind) {
  auto* piece = new qeNetShape();
  piece->kind = QE_SHAPE_CIRCLE;
  piece->size = qeSize(2, 2);
  piece->position = qePoint(x, 0);
  piece->UpdateOutline();
  piece->SetKind(kind);
  auto* tie = new qeNetTie();
  tie->AddSpoke(new qeGfxLine());
  piece->AddTie(tie);
  piece->SetOptionalShape(1, new qeGfxShape());
  piece->XUpdateBoundBox();
  return piece;
}

qeNetHatch* MakeHatch() {
  auto* hatch = new qeNetHatch();
  hatch->length1 = hatch->length2 = 0.5;
  hatch->angle1 = 45;
  hatch->angle2 = 135;
  // The line reaches well past the 10 x 4 outline of the fill, so a box that takes in the hatch is
  // easy to tell from one that does not.
  auto* line = new qeGfxLine();
  line->start = qePoint(-20, -20);
  line->end = qePoint(30, 40);
  hatch->AddLine(line);
  hatch->UpdateRect();
  return hatch;
}

// A fill with something in every field.
std::unique_ptr<qeNetFill> MakeFill() {
  auto fill = std::make_unique<qeNetFill>();
  fill->SetLayer(2);
  fill->SetNetName("GND");
  fill->kind = QE_SHAPE_RECT;
  fill->size = qeSize(10, 4);
  fill->UpdateOutline();
  fill->AddShape(MakePiece(0, 1));
  fill->AddShape(MakePiece(5, 0));
  fill->AddTie(new qeNetTie());
  // Each setting gets its own value, 10 for the first and 13 for setting 3, so a lost or swapped
  // setting changes the record.
  for (int i = 0; i < qeNetFill::SETTING_COUNT; ++i) fill->SetSetting(i, 10 + i);
  fill->SetHatch(MakeHatch());
  fill->SetMode(2);
  fill->AddSecondShape(MakePiece(9, 3));
  fill->XUpdateBoundBox();
  return fill;
}

// Gives the bytes of the current version, typed header included. Comparing them covers all that is
// written without a field-by-field test, but nothing that is left out of the record.
std::vector<uint8_t> Record(const qeCadPcb& object) {
  qeArchiveString out;
  out.SetVersion(kCurrent);
  WriteTypedObject(out, &object);
  return Contents(out);
}

TEST(NetFill, RoundTripAndCopiesAreComplete) {
  const auto fill = MakeFill();
  const std::vector<uint8_t> bytes = Record(*fill);

  qeArchiveString in;
  auto read = ReadOne(bytes, kCurrent, in);
  ASSERT_NE(dynamic_cast<qeNetFill*>(read.get()), nullptr);
  EXPECT_EQ(in.GetRemaining(), 0);
  EXPECT_EQ(Record(*read), bytes);

  // Every field, setting 4, the mode and the second list included, goes
  // with a copy: written out, the copy is the same record.
  std::unique_ptr<qeNetFill> copy(fill->Clone());
  EXPECT_EQ(Record(*copy), bytes);
  EXPECT_EQ(copy->GetSetting(3), 13);
  EXPECT_EQ(copy->GetMode(), 2);
  ASSERT_EQ(copy->GetSecondShapes().GetCount(), 1);
  // The pieces must be new objects owned by the copy, not shared with the source.
  EXPECT_NE(copy->GetSecondShapes().GetAt(0), fill->GetSecondShapes().GetAt(0));
  EXPECT_EQ(copy->GetSecondShapes().GetAt(0)->GetOwner(), copy.get());

  qeContainerVector<qeNetTie*> ties;
  EXPECT_EQ(fill->GetAllTies(ties).GetCount(), 4);  // own, two pieces, second list

  copy->Reset();
  EXPECT_EQ(copy->GetSetting(0), 0);
  // Reset is not a return to a new fill: setting 0 is cleared and the shapes and hatch go, while
  // setting 3 and the mode keep their values.
  EXPECT_EQ(copy->GetSetting(3), 13);
  EXPECT_EQ(copy->GetMode(), 2);
  EXPECT_EQ(copy->GetShapes().GetCount(), 0);
  EXPECT_EQ(copy->GetHatch(), nullptr);
}

TEST(NetFill, BoxByModeWithTheHatchMergedIn) {
  auto fill = MakeFill();
  // The hatch goes first, as its line would widen the box and hide which outline the mode picked.
  fill->SetHatch(nullptr);
  fill->SetMode(0);
  fill->XUpdateBoundBox();
  EXPECT_DOUBLE_EQ(fill->GetBoundBox().GetMaxX(), 5);  // the 10 x 4 outline
  fill->SetMode(qeNetFill::MODE_FIRST_SHAPE);
  fill->XUpdateBoundBox();
  EXPECT_DOUBLE_EQ(fill->GetBoundBox().GetMaxX(), 1);  // the first piece
  fill->SetHatch(MakeHatch());
  fill->XUpdateBoundBox();
  // The hatch line ends at x = 30 and starts at y = -20, both beyond the first piece, whose box
  // ends at 1.
  EXPECT_DOUBLE_EQ(fill->GetBoundBox().GetMaxX(), 30);
  EXPECT_DOUBLE_EQ(fill->GetBoundBox().GetMinY(), -20);
}

TEST(NetFill, RecordsOfOlderArchives) {
  // 20180719: after the outline, the first list and no second list.
  {
    Bytes b;
    b.u32(QE_TYPE_NETFILL);
    NetBase(b, 20180719, 1, "GND");
    CircleShape(b, 20180719, 8);
    b.i32(1);
    // Kind 7 marks this piece, as kind 9 does in the next record, so the checks can tell that it
    // landed in the right list.
    NetShapeRecord(b, 20180719, 7);
    b.i32(0);                                    // ties
    b.i32(1).i32(2).i32(3).i32(4).i32(5);        // settings
    b.u32(0).i32(1);                             // no hatch, mode 1
    qeArchiveString in;
    auto read = ReadOne(b.data, 20180719, in);
    auto* fill = dynamic_cast<qeNetFill*>(read.get());
    ASSERT_NE(fill, nullptr);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(in.GetRemaining(), 0);
    ASSERT_EQ(fill->GetShapes().GetCount(), 1);
    EXPECT_EQ(fill->GetShapes().GetAt(0)->GetKind(), 7);
    EXPECT_EQ(fill->GetSecondShapes().GetCount(), 0);
    // The last of the five settings reads as 5, which shows that all of them were taken in order.
    EXPECT_EQ(fill->GetSetting(4), 5);
    EXPECT_EQ(fill->GetMode(), 1);
  }
  // 20180916: the second list first; a hatch of that age holds nothing.
  {
    Bytes b;
    b.u32(QE_TYPE_NETFILL);
    NetBase(b, 20180916, 1, "GND");
    CircleShape(b, 20180916, 8);
    b.i32(1);
    NetShapeRecord(b, 20180916, 9);
    b.i32(0).i32(0);                             // first list, ties
    b.i32(1).i32(2).i32(3).i32(4).i32(5);
    b.u32(1).i32(2);                             // empty hatch, mode 2
    qeArchiveString in;
    auto read = ReadOne(b.data, 20180916, in);
    auto* fill = dynamic_cast<qeNetFill*>(read.get());
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_EQ(fill->GetShapes().GetCount(), 0);
    ASSERT_EQ(fill->GetSecondShapes().GetCount(), 1);
    EXPECT_EQ(fill->GetSecondShapes().GetAt(0)->GetKind(), 9);
    ASSERT_NE(fill->GetHatch(), nullptr);
    EXPECT_EQ(fill->GetHatch()->GetLines().GetCount(), 0);
    EXPECT_EQ(fill->GetMode(), 2);
  }
}

TEST(NetTear, ShapeAndDroppedBytesByVersion) {
  struct Case {
    const char* name;
    uint32_t version;
    // The layout says whether the shape is there and on which side of the dropped bytes it stands.
    enum { SHAPE_THEN_BYTES, BYTES_THEN_SHAPE, BYTES_ONLY, SHAPE_ONLY } layout;
  };
  // The last two versions are one day apart and pin the point where the dropped bytes leave the
  // record.
  const Case cases[] = {{"20180624", 20180624, Case::BYTES_ONLY},
                        {"20180916", 20180916, Case::SHAPE_THEN_BYTES},
                        {"20190528", 20190528, Case::BYTES_THEN_SHAPE},
                        {"20190529", 20190529, Case::SHAPE_ONLY}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b;
    b.u32(QE_TYPE_NETTEAR);
    NetBase(b, c.version, 1, "N");
    auto shape = [&] {
      b.u32(1);
      CircleShape(b, c.version, 4);
    };
    // These 13 bytes must be skipped whole: skipping too few or too many would leave bytes over or
    // misread the shape that follows.
    auto dropped = [&] { b.u8(0xAA).u16(0xBBBB).u16(0xCCCC).u32(0xDDDDDDDD).u32(0xEEEEEEEE); };
    switch (c.layout) {
      case Case::SHAPE_THEN_BYTES: shape(); dropped(); break;
      case Case::BYTES_THEN_SHAPE: dropped(); shape(); break;
      case Case::BYTES_ONLY: dropped(); break;
      case Case::SHAPE_ONLY: shape(); break;
    }
    qeArchiveString in;
    auto read = ReadOne(b.data, c.version, in);
    auto* tear = dynamic_cast<qeNetTear*>(read.get());
    ASSERT_NE(tear, nullptr);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_EQ(tear->GetShape() != nullptr, c.layout != Case::BYTES_ONLY);
    if (tear->GetShape() != nullptr) {
      EXPECT_DOUBLE_EQ(tear->GetShape()->size.width, 4);
    }
  }
}

TEST(NetTear, CloneCarriesTheShape) {
  qeNetTear tear;
  tear.SetNetName("N");
  auto* shape = new qeGfxShape();
  shape->kind = QE_SHAPE_CIRCLE;
  shape->size = qeSize(3, 3);
  shape->UpdateOutline();
  tear.SetShape(shape);
  tear.XUpdateBoundBox();
  std::unique_ptr<qeNetTear> copy(tear.Clone());
  ASSERT_NE(copy->GetShape(), nullptr);
  // A different pointer with an equal record shows a deep copy rather than a shared shape.
  EXPECT_NE(copy->GetShape(), tear.GetShape());
  EXPECT_EQ(Record(*copy), Record(tear));
}

TEST(NetTie, RecordBoxAndCopy) {
  qeNetTie tie;
  tie.SetLayer(2);
  auto* right = new qeGfxLine();
  right->end = qePoint(10, 0);
  right->width = 2;
  auto* up = new qeGfxLine();
  up->end = qePoint(0, 6);
  up->width = 8;  // only the first spoke's width widens the box
  tie.AddSpoke(right);
  // An empty slot between two spokes must be passed over by the box, yet keep its place in the
  // list and in the record.
  tie.AddSpoke(nullptr);
  tie.AddSpoke(up);
  tie.SetCenter(qePoint(1, 2));
  tie.XUpdateBoundBox();
  // The first spoke's width of 2 adds 1 on each side: x runs from 0 - 1 to 10 + 1, and y ends at 6
  // + 1. The centre at (1, 2) does not shift the box, or x would end at 12.
  EXPECT_DOUBLE_EQ(tie.GetBoundBox().x1, -1);
  EXPECT_DOUBLE_EQ(tie.GetBoundBox().y2, 7);
  EXPECT_DOUBLE_EQ(tie.GetBoundBox().x2, 11);

  const std::vector<uint8_t> bytes = Record(tie);
  qeArchiveString in;
  auto read = ReadOne(bytes, kCurrent, in);
  auto* back = dynamic_cast<qeNetTie*>(read.get());
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->GetSpokes().GetCount(), 3);
  EXPECT_EQ(back->GetSpokes().GetAt(1), nullptr);
  EXPECT_EQ(Record(*back), bytes);
  std::unique_ptr<qeNetTie> copy(tie.Clone());
  EXPECT_EQ(Record(*copy), bytes);

  tie.Reset();
  EXPECT_EQ(tie.GetSpokes().GetCount(), 0);
  EXPECT_DOUBLE_EQ(tie.GetCenter().x, 1);  // the centre stays
}

}  // namespace
}  // namespace qeTest
