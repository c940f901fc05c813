// Gerber flashes, regions and draws: their apertures, outlines, boxes, hit
// tests and records, and the aperture record with its shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"
#include "model/qeGbrAperture.h"
#include "model/qeGbrApertureMap.h"
#include "model/qeGbrApertureShape.h"
#include "model/qeGbrLine.h"
#include "model/qeGbrPolygon.h"
#include "model/qeGbrShape.h"
#include "model/qePcbGraphicShape.h"
#include "model_fixtures.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

// Checks Gerber flashes, draws and regions against apertures that a fixture keeps by layer and D
// code. The fixture installs a static finder around each test, and Link reaches the apertures
// through it to set an object's width, style and box, so a test adds its apertures before it
// links. Records go out to an in-memory archive and back, and an object that was read must be
// linked again before it has its aperture. The tests without the fixture cover the aperture
// record, the per-layer aperture map and the slot pools.
constexpr int32_t kLayer = 1;

// The board's apertures by (layer, D code), as the layer manager keeps them.
class Apertures : public ::testing::Test {
 protected:
  // The finder is a plain function with no context argument, so it reaches the running fixture
  // through sCurrent, which is set before the finder is installed.
  void SetUp() override {
    sCurrent = this;
    before_ = qeSetApertureFinder(&Find);
  }
  // The earlier finder goes back first, because Find uses sCurrent without a null check.
  void TearDown() override {
    qeSetApertureFinder(before_);
    sCurrent = nullptr;
  }

  // The map holds pointers, so the returned reference stays valid as more apertures are added.
  // Adding the same code again destroys the earlier aperture and leaves its reference dangling.
  qeGbrAperture& Add(int32_t dcode, int32_t kind, double sx, double sy) {
    auto aperture = std::make_unique<qeGbrAperture>();
    aperture->dcode = dcode;
    aperture->kind = kind;
    aperture->sizeX = sx;
    aperture->sizeY = sy;
    aperture->XUpdateBoundBox();
    qeGbrAperture& ref = *aperture;
    apertures_[{kLayer, dcode}] = std::move(aperture);
    return ref;
  }

  // A macro aperture of one closed square of side 2 about the origin.
  qeGbrAperture& AddSquareMacro(int32_t dcode) {
    qeGbrAperture& macro = Add(dcode, qeGbrAperture::KIND_POLYGON, 0, 0);
    auto* shape = new qeGbrApertureShape();
    // Five points make the four corners: the first is repeated to close the square.
    for (const qePoint& p : {qePoint(-1, -1), qePoint(1, -1), qePoint(1, 1), qePoint(-1, 1),
                             qePoint(-1, -1)})
      shape->AddOutlinePoint(p.x, p.y, 0);
    shape->SetPrimitive(21);
    macro.AddShape(shape);
    // Add worked out the box while the macro had no shapes, so it has to be worked out again.
    macro.XUpdateBoundBox();
    return macro;
  }

  // The board argument is ignored and the layer must match exactly. The result still belongs to
  // the fixture's map, and null means there is no such aperture.
  static const qeGbrAperture* Find(const qeCadPcb*, int32_t dcode, int32_t layer) {
    auto it = sCurrent->apertures_.find({layer, dcode});
    return it == sCurrent->apertures_.end() ? nullptr : it->second.get();
  }

  // The single outline point is the flash's position. Only the aperture's number is set here; the
  // aperture itself comes with Link, SetAperture or ShareAperture.
  static std::unique_ptr<qeGbrShape> Flash(double x, double y, int32_t dcode) {
    auto flash = std::make_unique<qeGbrShape>();
    flash->SetLayer(kLayer);
    flash->SetApertureNumber(dcode);
    flash->AddOutlinePoint(x, y, 0);
    return flash;
  }

  BoardProbe board_;
  std::map<std::pair<int32_t, int32_t>, std::unique_ptr<qeGbrAperture>> apertures_;
  qeApertureFinder before_ = nullptr;
  static inline Apertures* sCurrent = nullptr;
};

void ExpectRect(const qeRect& r, double x1, double y1, double x2, double y2) {
  EXPECT_NEAR(r.GetMinX(), x1, 1e-9);
  EXPECT_NEAR(r.GetMinY(), y1, 1e-9);
  EXPECT_NEAR(r.GetMaxX(), x2, 1e-9);
  EXPECT_NEAR(r.GetMaxY(), y2, 1e-9);
}

// Writes and reads at one version and expects the reader to use up every byte. An object of
// another type fails the check and is deleted here, otherwise the result owns it. Callers must
// test for null, which also comes back when nothing was read.
template <class T>
std::unique_ptr<T> RoundTrip(const T& object, uint32_t version) {
  qeArchiveString out;
  out.SetVersion(version);
  EXPECT_TRUE(WriteTypedObject(out, &object));
  qeArchiveString in;
  LoadInto(in, Contents(out), version);
  qeCadPcb* read = nullptr;
  ReadTypedObject(in, read);
  EXPECT_EQ(in.GetRemaining(), 0);
  auto* typed = dynamic_cast<T*>(read);
  EXPECT_TRUE(typed != nullptr || read == nullptr);
  if (typed == nullptr) delete read;
  return std::unique_ptr<T>(typed);
}

}  // namespace

TEST_F(Apertures, CircleFlashTakesItsApertureAndBox) {
  Add(10, qeGbrAperture::KIND_CIRCLE, 2, 2);
  struct Case {
    double x, y;
    qeRect box;
  };
  // A circle of size 2 reaches 1 to each side, so the flash at (10, 20) has the box 9 to 11 by 19
  // to 21.
  for (const Case& c : {Case{10, 20, qeRect(9, 19, 11, 21)}, Case{-5, -5, qeRect(-6, -6, -4, -4)}}) {
    auto flash = Flash(c.x, c.y, 10);
    flash->Link(&board_);
    EXPECT_TRUE(flash->IsCircle());
    EXPECT_FALSE(flash->IsRectangle());
    EXPECT_EQ(flash->width, 2);
    ASSERT_EQ(flash->GetOutline()->GetCount(), 1);
    EXPECT_TRUE(flash->GetOutline()->GetAt(0) == qePoint(c.x, c.y, 0, 1));
    ExpectRect(flash->GetBoundBox(), c.box.x1, c.box.y1, c.box.x2, c.box.y2);
    EXPECT_TRUE(flash->HitTestPoint(qePoint(c.x + 0.9, c.y), -1));
    // This point is inside the box but about 1.27 from the centre, beyond the radius of 1, so a
    // test of the box alone would wrongly hit.
    EXPECT_FALSE(flash->HitTestPoint(qePoint(c.x + 0.9, c.y + 0.9), -1));
    // The rectangle starts 0.5 right of the centre, so it hits by overlapping part of the circle
    // without holding its centre.
    EXPECT_TRUE(flash->HitTestRect(qeRect(c.x + 0.5, c.y - 3, c.x + 3, c.y + 3)));
  }
}

TEST_F(Apertures, FlashWithoutItsApertureKeepsTheGeometryBox) {
  auto flash = Flash(3, 4, 99);
  flash->Link(&board_);
  EXPECT_EQ(flash->GetAperture(), nullptr);
  EXPECT_FALSE(flash->IsCircle());
  // With no aperture to give it a size, the box shrinks to the flash's own point, and even that
  // exact point is not a hit.
  ExpectRect(flash->GetBoundBox(), 3, 4, 3, 4);
  EXPECT_FALSE(flash->HitTestPoint(qePoint(3, 4), -1));

  auto unlinked = Flash(3, 4, 99);
  unlinked->Link(nullptr);  // no board: nothing happens
  EXPECT_TRUE(unlinked->GetBoundBox().IsEmpty());
}

TEST_F(Apertures, RectangleAndMacroFlashes) {
  Add(11, qeGbrAperture::KIND_RECTANGLE, 4, 2);
  auto rect = Flash(10, 10, 11);
  rect->Link(&board_);
  EXPECT_TRUE(rect->IsRectangle());
  // The 4 by 2 aperture reaches 2 sideways and 1 up and down from (10, 10).
  ExpectRect(rect->GetBoundBox(), 8, 9, 12, 11);
  EXPECT_TRUE(rect->HitTestPoint(qePoint(11.9, 10.9), -1));
  EXPECT_FALSE(rect->HitTestPoint(qePoint(10, 11.5), -1));

  AddSquareMacro(12);
  auto macro = Flash(10, 10, 12);
  macro->Link(&board_);
  EXPECT_TRUE(macro->IsPolygon());
  ExpectRect(macro->GetBoundBox(), 9, 9, 11, 11);
  EXPECT_TRUE(macro->HitTestPoint(qePoint(10.5, 10.5), -1));
  // The square spans 9 to 11, so a rectangle from 10.5 overlaps its corner and one from 11.5
  // misses it.
  EXPECT_TRUE(macro->HitTestRect(qeRect(10.5, 10.5, 20, 20)));
  EXPECT_FALSE(macro->HitTestRect(qeRect(11.5, 11.5, 20, 20)));
  // The board's own aperture stays about the origin.
  const auto& own = apertures_[std::make_pair(kLayer, 12)];
  EXPECT_NEAR(own->shapes.GetAt(0)->GetOutline()->GetAt(0).x, -1, 1e-12);

  // An empty macro adds nothing to the box.
  Add(13, qeGbrAperture::KIND_POLYGON, 0, 0);
  auto empty = Flash(10, 10, 13);
  empty->Link(&board_);
  ExpectRect(empty->GetBoundBox(), 10, 10, 10, 10);
}

namespace {

// Compares exactly, unlike ExpectRect with its tolerance of 1e-9, so that a different order of
// rounding shows up as a failure.
void ExpectSameRect(const qeRect& a, const qeRect& b) {
  EXPECT_EQ(a.x1, b.x1);
  EXPECT_EQ(a.y1, b.y1);
  EXPECT_EQ(a.x2, b.x2);
  EXPECT_EQ(a.y2, b.y2);
}

// Same shapes, vertices, outline bounds and boxes, to the bit.
void ExpectSameApertures(const qeGbrAperture& a, const qeGbrAperture& b) {
  // The count checks here and below end the function on a mismatch, which keeps the loops from
  // indexing past the shorter list.
  ASSERT_EQ(a.shapes.GetCount(), b.shapes.GetCount());
  ExpectSameRect(a.GetBoundRect(), b.GetBoundRect());
  for (int32_t i = 0; i < a.shapes.GetCount(); ++i) {
    const qePolygon* p = a.shapes.GetAt(i)->GetOutline();
    const qePolygon* q = b.shapes.GetAt(i)->GetOutline();
    ASSERT_EQ(p->GetCount(), q->GetCount()) << i;
    ExpectSameRect(p->GetBounds(), q->GetBounds());
    ExpectSameRect(a.shapes.GetAt(i)->GetBoundBox(), b.shapes.GetAt(i)->GetBoundBox());
    for (int32_t k = 0; k < p->GetCount(); ++k) {
      EXPECT_EQ(p->GetAt(k).x, q->GetAt(k).x) << i << " " << k;
      EXPECT_EQ(p->GetAt(k).y, q->GetAt(k).y) << i << " " << k;
      EXPECT_EQ(p->GetAt(k).r, q->GetAt(k).r) << i << " " << k;
    }
  }
}

}  // namespace

// Flashes of one macro share a copy about the origin; each must still show,
// pick, box and hand out exactly what its own moved copy would hold, also
// after it is changed.
TEST_F(Apertures, MacroFlashSharingACopyActsAsIfItHeldItsOwn) {
  qeGbrAperture& macro = AddSquareMacro(12);
  // A half-circle arc whose box comes from the arc, at fractions no double
  // holds exactly, so that a box made in another order would differ.
  auto* arc = new qeGbrApertureShape();
  arc->AddOutlinePoint(0.7, 0.1, 0);
  // The middle vertex is the arc's centre with its radius: both ends, x = 0.7 and x = -0.1, lie
  // 0.4 from x = 0.3.
  arc->AddOutlinePoint(0.3, 0.1, 0.4);
  arc->AddOutlinePoint(-0.1, 0.1, 0);
  macro.AddShape(arc);
  macro.XUpdateBoundBox();
  auto* shared = new qeGbrAperture();
  shared->Copy(macro);

  // Each change is applied alike to a flash with its own moved copy and to one that shares, so the
  // first serves as the expected answer for the second.
  const std::vector<std::pair<const char*, void (*)(qeGbrShape&)>> cases = {
      {"as read", [](qeGbrShape&) {}},
      {"built again", [](qeGbrShape& f) { f.BuildOutline(true); }},
      {"moved", [](qeGbrShape& f) {
         qeTransform t;
         t.Translate(0.3, -1.7);
         f.Transform(t);
       }},
      {"a point added", [](qeGbrShape& f) { f.AddOutlinePoint(4.1, 4.3, 0); }},
  };
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name);
    // Two flashes at different places take turns with the one scratch copy.
    std::vector<std::unique_ptr<qeGbrShape>> own, sharing;
    // Each place gets a pair of flashes, so own[i] and sharing[i] always stand at the same point
    // with the same change applied.
    for (const qePoint& at : {qePoint(10.3, 7.1), qePoint(-3.7, 2.9)}) {
      own.push_back(Flash(at.x, at.y, 12));
      own.back()->SetAperture(&macro);
      own.back()->BuildOutline(true);
      change(*own.back());
      sharing.push_back(Flash(at.x, at.y, 12));
      sharing.back()->ShareAperture(shared);
      sharing.back()->BuildOutline(true);
      change(*sharing.back());
    }
    // The second pass returns to the first flash after the other one has been placed, so anything
    // left over from the other position would show.
    for (int pass = 0; pass < 2; ++pass)
      for (size_t i = 0; i < own.size(); ++i) {
        own[i]->XUpdateBoundBox();
        sharing[i]->XUpdateBoundBox();
        ExpectSameRect(sharing[i]->GetBoundBox(), own[i]->GetBoundBox());
        // GetPlacedAperture is used for the sharing flash because GetAperture would give it a copy
        // of its own, and the passes would no longer test sharing.
        ExpectSameApertures(*sharing[i]->GetPlacedAperture(), *own[i]->GetAperture());
        for (const qePoint& p : {qePoint(10.5, 7.5), qePoint(10.55, 7.45), qePoint(-3.5, 3.3)})
          EXPECT_EQ(sharing[i]->HitTestPoint(p, -1), own[i]->HitTestPoint(p, -1));
        const qeRect r(10.9, 7.2, 12, 9);
        EXPECT_EQ(sharing[i]->HitTestRect(r), own[i]->HitTestRect(r));
      }
    // A clone holds a copy of its own, as a clone of the other flash does.
    std::unique_ptr<qeGbrShape> clone(sharing[0]->Clone()), ownClone(own[0]->Clone());
    ExpectSameApertures(*clone->GetAperture(), *ownClone->GetAperture());
    EXPECT_NE(clone->GetAperture(), shared);
    // Asked for its copy, a flash gets one of its own, equal to the moved
    // copy; the shared copy stays about the origin.
    for (size_t i = 0; i < own.size(); ++i) {
      // The first call makes the flash's own copy and the second must return that same copy, not
      // make another.
      const qeGbrAperture* copy = sharing[i]->GetAperture();
      EXPECT_NE(copy, shared);
      EXPECT_EQ(sharing[i]->GetAperture(), copy);
      ExpectSameApertures(*copy, *own[i]->GetAperture());
    }
    ExpectSameApertures(*shared, macro);
  }
  // The flashes and clones of every case are destroyed by now, so the hold that came with creating
  // the copy is the last one. The true result is what allows the delete that follows.
  EXPECT_TRUE(shared->DropHolder());
  delete shared;
}

TEST_F(Apertures, FlashRecordRoundTripsAndRelinks) {
  Add(10, qeGbrAperture::KIND_CIRCLE, 2, 2);
  auto flash = Flash(10, 20, 10);
  flash->SetFlags(qeObjCad::FLAG_HIDDEN);
  flash->Link(&board_);

  auto back = RoundTrip(*flash, QE_VERSION_DOUBLES);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetApertureNumber(), 10);
  EXPECT_EQ(back->GetLayer(), kLayer);
  EXPECT_EQ(back->GetFlags(), qeObjCad::FLAG_HIDDEN);
  EXPECT_EQ(back->GetAperture(), nullptr);  // Link brings it back
  back->Link(&board_);
  ExpectRect(back->GetBoundBox(), 9, 19, 11, 21);

  std::unique_ptr<qeGbrShape> copy(back->Clone());
  ASSERT_NE(copy->GetAperture(), nullptr);
  // Each flash has its own aperture object, so changing or destroying one does not reach the
  // other.
  EXPECT_NE(copy->GetAperture(), back->GetAperture());
  EXPECT_EQ(copy->width, 2);

  // Archives up to the Gerber gate hold no Gerber objects.
  qeArchiveString out;
  out.SetVersion(QE_VERSION_GERBER_AFTER);
  // The refusal must leave the archive empty: a type code written without its record would mislead
  // a later read.
  EXPECT_FALSE(WriteTypedObject(out, flash.get()));
  EXPECT_EQ(out.GetLength(), 0);
}

TEST_F(Apertures, DrawTakesWidthAndStyleFromItsAperture) {
  Add(20, qeGbrAperture::KIND_RECTANGLE, 0.5, 0.5);
  Add(21, qeGbrAperture::KIND_CIRCLE, 0.4, 0.4);
  qeGbrLine draw;
  draw.SetLayer(kLayer);
  draw.SetApertureNumber(20);
  draw.Set(0, 0, 10, 0);
  draw.Link(&board_);
  EXPECT_EQ(draw.width, 0.5);
  EXPECT_EQ(draw.style, qeGbrLine::STYLE_RECTANGULAR);
  // Half the width, 0.25, is added on every side, past the ends too: x runs from -0.25 to 10.25.
  ExpectRect(draw.GetBoundBox(), -0.25, -0.25, 10.25, 0.25);

  qeGbrLine round;
  round.SetLayer(kLayer);
  round.SetApertureNumber(21);
  round.Link(&board_);
  EXPECT_EQ(round.width, 0.4);
  EXPECT_EQ(round.style, 0);

  // The draw covers y from -0.25 to 0.25, so 0.2 is on it and 0.3 is off.
  EXPECT_TRUE(draw.HitTestPoint(qePoint(5, 0.2), -1));
  EXPECT_FALSE(draw.HitTestPoint(qePoint(5, 0.3), -1));
  EXPECT_TRUE(draw.HitTestPoint(qePoint(5, 0.2), 1000));  // picked at 20 pixels
  EXPECT_TRUE(draw.HitTestRect(qeRect(4, 0.1, 6, 2)));
  // The rectangle holds the whole draw without crossing its edges and must still count as a hit.
  EXPECT_TRUE(draw.HitTestRect(qeRect(-1, -1, 11, 1)));
  EXPECT_FALSE(draw.HitTestRect(qeRect(4, 0.3, 6, 2)));
}

TEST_F(Apertures, DrawRecordAtItsVersionGates) {
  qeGbrLine draw;
  draw.SetLayer(kLayer);
  draw.SetFlags(qeObjCad::FLAG_SELECTED);
  // No aperture 20 is added in this test: the record carries just the number, and the draw is
  // never linked.
  draw.SetApertureNumber(20);
  draw.Set(1.5, 2.5, 3.5, 4.5);
  auto back = RoundTrip(draw, QE_VERSION_DOUBLES);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetLayer(), kLayer);
  EXPECT_EQ(back->GetFlags(), qeObjCad::FLAG_SELECTED);
  EXPECT_EQ(back->GetApertureNumber(), 20);
  EXPECT_TRUE(back->start == qePoint(1.5, 2.5));
  EXPECT_TRUE(back->end == qePoint(3.5, 4.5));

  // Before doubles the coordinates are floats.
  Bytes bytes;
  // The order is type code, layer, flags, start, end and aperture number. The coordinates are
  // exact as floats, so they can be compared for equality once widened to doubles.
  bytes.u32(QE_TYPE_GBRLINE).i32(kLayer).u32(0).f32(1.5f).f32(2.5f).f32(3.5f).f32(4.5f).i32(20);
  qeArchiveString in;
  LoadInto(in, bytes.data, QE_VERSION_DOUBLES - 1);
  qeCadPcb* read = nullptr;
  ReadTypedObject(in, read);
  // Ownership is taken before the cast is checked, so the object is freed even if the assertion
  // below ends the test.
  std::unique_ptr<qeCadPcb> owned(read);
  auto* old = dynamic_cast<qeGbrLine*>(read);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(in.GetRemaining(), 0);
  EXPECT_TRUE(old->end == qePoint(3.5, 4.5));

  // At the gate itself nothing reads a Gerber code.
  MsgCapture capture;
  qeArchiveString early;
  // These are the same bytes that were read above, so the version alone makes this read fail.
  LoadInto(early, bytes.data, QE_VERSION_GERBER_AFTER);
  qeCadPcb* none = nullptr;
  ReadTypedObject(early, none);
  EXPECT_EQ(none, nullptr);
  EXPECT_TRUE(early.HasFailed());
}

TEST_F(Apertures, RegionWidthFollowsItsFillAndHolesAreNotHit) {
  Add(30, qeGbrAperture::KIND_CIRCLE, 0.3, 0.3);
  qeGbrPolygon region;
  region.SetLayer(kLayer);
  region.SetApertureNumber(30);
  auto* outline = new qePolygon;
  for (const qePoint& p : {qePoint(0, 0), qePoint(10, 0), qePoint(10, 10), qePoint(0, 10),
                           qePoint(0, 0)})
    outline->AddPoint(p, true);
  region.SetOutline(outline);
  auto* hole = new qePolygon;
  for (const qePoint& p : {qePoint(2, 2), qePoint(8, 2), qePoint(8, 8), qePoint(2, 8),
                           qePoint(2, 2)})
    hole->AddPoint(p, true);
  region.AddVoid(hole);

  region.filled = 1;
  // A width that is neither 0 nor the aperture's 0.3 shows that Link really sets it: 0 for a
  // filled region. SetFill with 0 then brings in the aperture's width.
  region.width = 7;
  region.Link(&board_);
  EXPECT_EQ(region.width, 0);
  ExpectRect(region.GetBoundBox(), 0, 0, 10, 10);
  region.SetFill(&board_, 0);
  EXPECT_EQ(region.width, 0.3);

  // Filled again, the region covers the ring between the outline, 0 to 10, and the hole, 2 to 8.
  // The point (1, 1) is in that ring.
  region.SetFill(&board_, 1);
  EXPECT_TRUE(region.HitTestPoint(qePoint(1, 1), -1));
  EXPECT_FALSE(region.HitTestPoint(qePoint(5, 5), -1));   // in the hole
  EXPECT_FALSE(region.HitTestRect(qeRect(4, 4, 6, 6)));   // inside the hole
  EXPECT_TRUE(region.HitTestRect(qeRect(9, 4, 11, 6)));   // across the edge
  // The rectangle encloses the whole region, so it must hit although it crosses no edge.
  EXPECT_TRUE(region.HitTestRect(qeRect(-1, -1, 11, 11)));

  auto back = RoundTrip(region, QE_VERSION_DOUBLES);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->filled, 1);
  EXPECT_EQ(back->GetVoids().GetCount(), 1);
  EXPECT_EQ(back->GetApertureNumber(), 30);
  back->Link(&board_);
  ExpectRect(back->GetBoundBox(), 0, 0, 10, 10);
}

TEST(GerberAperture, RecordKeepsItsShapesAsApertureShapes) {
  qeGbrAperture macro;
  macro.name = "D12";
  macro.dcode = 12;
  macro.kind = qeGbrAperture::KIND_POLYGON;
  macro.holeKind = 1;
  macro.holeX = macro.holeY = 0.25;
  auto* shape = new qeGbrApertureShape();
  shape->AddOutlinePoint(-1, 0, 0);
  // Centre (0, 0) and radius 1, with the same start and end point at (-1, 0), describe a full
  // circle.
  shape->AddOutlinePoint(0, 0, 1);
  shape->AddOutlinePoint(-1, 0, 0);
  shape->width = 0.1;
  shape->SetPrimitive(1);
  macro.AddShape(shape);
  // A null entry must survive the record in its place, so two shapes are expected back with the
  // second one null.
  macro.AddShape(nullptr);
  macro.XUpdateBoundBox();

  qeArchiveString out;
  out.SetVersion(QE_VERSION_DOUBLES);
  macro.Write(out);
  qeArchiveString in;
  LoadInto(in, Contents(out), QE_VERSION_DOUBLES);
  qeGbrAperture back;
  back.Read(in);
  EXPECT_EQ(in.GetRemaining(), 0);
  EXPECT_EQ(back.name, "D12");
  EXPECT_EQ(back.dcode, 12);
  EXPECT_EQ(back.kind, qeGbrAperture::KIND_POLYGON);
  EXPECT_EQ(back.holeKind, 1);
  EXPECT_EQ(back.holeX, 0.25);
  ExpectRect(back.GetBoundRect(), macro.minX, macro.minY, macro.maxX, macro.maxY);
  ASSERT_EQ(back.shapes.GetCount(), 2);
  EXPECT_EQ(back.shapes.GetAt(1), nullptr);
  const qeGbrApertureShape* read = back.shapes.GetAt(0);
  ASSERT_NE(read, nullptr);
  // Aperture shapes are written under the board shape's type code, so the code alone does not tell
  // the class. The aperture's own Read makes aperture shapes of it, while ReadTypedObject makes a
  // board shape, as checked further down.
  EXPECT_EQ(read->GetTypeCode(), QE_TYPE_PCBSHAPE);
  EXPECT_EQ(read->GetPrimitive(), 1);
  EXPECT_EQ(read->width, 0.1);
  ASSERT_EQ(read->GetOutline()->GetCount(), 3);
  EXPECT_TRUE(read->GetOutline()->GetAt(1) == qePoint(0, 0, 0, 1));
  EXPECT_EQ(read->GetOwner(), nullptr);

  // The same code among a board's graphics is a board shape.
  qePcbShape boardShape;
  boardShape.SetText("note");
  qeArchiveString gfxOut;
  gfxOut.SetVersion(QE_VERSION_DOUBLES);
  WriteTypedObject(gfxOut, &boardShape);
  qeArchiveString gfxIn;
  LoadInto(gfxIn, Contents(gfxOut), QE_VERSION_DOUBLES);
  qeCadPcb* object = nullptr;
  ReadTypedObject(gfxIn, object);
  std::unique_ptr<qeCadPcb> owned(object);
  auto* asShape = dynamic_cast<qePcbShape*>(object);
  ASSERT_NE(asShape, nullptr);
  EXPECT_EQ(asShape->GetText(), "note");
}

TEST(GerberAperture, OldRecordsHoldSizesAsFloatsAndCopiesMakeOwnShapes) {
  Bytes bytes;
  bytes.str("D10").i32(10).i32(qeGbrAperture::KIND_RECTANGLE).i32(0);
  // The floats are the two sizes, the two hole sizes and then the box as minimum and maximum
  // corners: a width of 1.5 gives -0.75 to 0.75.
  for (float v : {1.5f, 0.5f, 0.f, 0.f, -0.75f, -0.25f, 0.75f, 0.25f}) bytes.f32(v);
  // The count of shapes ends the record, and zero means none follow.
  bytes.i32(0);
  qeArchiveString in;
  LoadInto(in, bytes.data, QE_VERSION_DOUBLES - 1);
  qeGbrAperture back;
  back.Read(in);
  EXPECT_FALSE(in.HasFailed());
  EXPECT_EQ(in.GetRemaining(), 0);
  EXPECT_EQ(back.sizeX, 1.5);
  ExpectRect(back.GetBoundRect(), -0.75, -0.25, 0.75, 0.25);

  qeGbrAperture macro;
  macro.kind = qeGbrAperture::KIND_POLYGON;
  auto* shape = new qeGbrApertureShape();
  shape->AddOutlinePoint(1, 2, 0);
  shape->AddOutlinePoint(3, 4, 0);
  shape->SetPrimitive(20);
  macro.AddShape(shape);
  macro.AddShape(new qeGbrApertureShape());  // no outline: not copied
  qeGbrAperture copy;
  copy.Copy(macro);
  ASSERT_EQ(copy.shapes.GetCount(), 1);
  EXPECT_NE(copy.shapes.GetAt(0), shape);
  EXPECT_EQ(copy.shapes.GetAt(0)->GetPrimitive(), 20);
  // The test never updates the source macro's box, yet the copy's box must span both points of its
  // shape.
  ExpectRect(copy.GetBoundRect(), 1, 2, 3, 4);
}

TEST(GerberApertureMap, KeepsListsPerLayerAndRoundTripsThem) {
  qeGbrApertureMap map;
  map.AddDefaultMacro(1);
  auto* d10 = new qeGbrAperture();
  d10->dcode = 10;
  d10->sizeX = d10->sizeY = 0.5;
  map.Add(1, d10);
  auto* twin = new qeGbrAperture();  // a later definition of the same code
  twin->dcode = 10;
  map.Add(1, twin);
  // The null is kept as a list entry, which makes four on layer 1: the default macro, the two
  // apertures with code 10, and this one.
  map.Add(1, nullptr);
  auto* macro = new qeGbrAperture();
  macro->dcode = 11;
  macro->kind = qeGbrAperture::KIND_POLYGON;
  auto* shape = new qeGbrApertureShape();
  shape->AddOutlinePoint(0, 0, 0);
  shape->AddOutlinePoint(1, 1, 0);
  macro->AddShape(shape);
  map.Add(4094, macro);

  // The first definition of a code wins, so the later twin stays in the list but is not found.
  EXPECT_EQ(map.Find(1, 10), d10);
  EXPECT_EQ(map.Find(1, 0)->name, "DEFAULT");
  // Code 11 exists on layer 4094 alone, and a lookup does not fall back to other layers.
  EXPECT_EQ(map.Find(1, 11), nullptr);
  EXPECT_EQ(map.Find(2, 10), nullptr);

  qeArchiveString out;
  out.SetVersion(QE_VERSION_DOUBLES);
  map.Write(out);
  qeArchiveString in;
  LoadInto(in, Contents(out), QE_VERSION_DOUBLES);
  qeGbrApertureMap back;
  back.Add(4094, new qeGbrAperture());  // replaced by the list read
  back.Read(in);
  EXPECT_EQ(in.GetRemaining(), 0);
  EXPECT_EQ(back.GetLayerCount(), 2);
  ASSERT_NE(back.GetList(1), nullptr);
  EXPECT_EQ(back.GetList(1)->GetCount(), 4);
  EXPECT_EQ(back.GetList(1)->GetTail()->value, nullptr);
  // The size of 0.5 belongs to the first definition, which shows that the order of the list
  // survived the record.
  EXPECT_EQ(back.Find(1, 10)->sizeX, 0.5);
  ASSERT_EQ(back.GetList(4094)->GetCount(), 1);
  const qeGbrAperture* readMacro = back.Find(4094, 11);
  ASSERT_NE(readMacro, nullptr);
  ASSERT_EQ(readMacro->shapes.GetCount(), 1);
  EXPECT_NE(dynamic_cast<const qeGbrApertureShape*>(readMacro->shapes.GetAt(0)), nullptr);
}

// Draws, flashes and regions come from their class's slot pool: many of
// them fill several blocks, each slot is handed out once, a slot given back
// is handed out again, objects deleted through a base pointer go back, and
// when the last one goes only one block stays. The counts hold whether the
// pool or (in sanitized builds) the heap serves the objects.
TEST(GerberSlotPool, ObjectsComeAndGoThroughTheirPool) {
  const auto check = [](auto make, const qeSlotPool& pool) {
    // Counts are taken relative to this number, because objects that were already alive may share
    // the pool.
    const size_t before = pool.GetLive();
    std::vector<qeCadPcb*> objects;
    for (int i = 0; i < 5000; ++i) objects.push_back(make());
    EXPECT_EQ(pool.GetLive(), before + objects.size());
    // Sorting a copy puts equal addresses side by side, so a slot handed out twice shows up as a
    // neighbouring pair. The original order is still needed below.
    std::vector<qeCadPcb*> sorted = objects;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    // No blocks after 5000 objects means the heap serves them, so the checks on blocks and on slot
    // reuse are skipped.
    const bool pooled = pool.GetBlockCount() > 0;
    if (pooled) {
      EXPECT_GT(pool.GetBlockCount(), 1u);
    }
    // After the delete this pointer is used only as an address to compare: the slot given back
    // last must be the next one handed out.
    qeCadPcb* gone = objects[17];
    delete gone;
    objects[17] = make();
    if (pooled) {
      EXPECT_EQ(objects[17], gone);
    }
    for (qeCadPcb* object : objects) delete object;
    EXPECT_EQ(pool.GetLive(), before);
    // The pool can shrink to one block only if nothing was alive before, since older objects could
    // keep other blocks in use.
    if (pooled && before == 0) {
      EXPECT_EQ(pool.GetBlockCount(), 1u);
    }
  };
  check([] { return new qeGbrLine(); }, qeGbrLine::GetPool());
  check(
      [] {
        auto* flash = new qeGbrShape();
        // The point gives each flash an outline, so deleting through the base pointer has to clean
        // up more than the bare slot.
        flash->AddOutlinePoint(1, 2, 0);
        return flash;
      },
      qeGbrShape::GetPool());
  check([] { return new qeGbrPolygon(); }, qeGbrPolygon::GetPool());
  // Board shapes (a GDSII boundary's) share the scheme.
  check([] { return new qePcbShape(); }, qePcbShape::GetPool());
}
