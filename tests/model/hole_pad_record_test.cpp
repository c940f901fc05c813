// Library pads and holes: their records, boxes, sizes and transformed
// extents.
#include <gtest/gtest.h>

#include "library_fixtures.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

// Builds library pads, holes, padstacks and ties, sends some of them through an archive and checks
// what comes back or what a call made of them. The record tests compare the fields after a round
// trip, then go on to normalise, clone or reset the result. The padstack tests look at which layer
// numbers still have a pad after the writers' preparation. The last test links a component to a
// board with a selection manager, so that flagged pins land in its lists.
TEST(HolePad, PadRecordRoundTrip) {
  std::unique_ptr<qeLibPad> pad(MakePad("Oblong", QE_SHAPE_OBLONG, 30, 10));
  pad->SetPadUse(qeLibPad::USE_THERMAL);
  auto* label = new qeGfxLabel();
  label->Set("1");
  // The angle is more than a full turn on purpose: normalising after the read has to bring it to
  // 400 - 360 = 40.
  label->angle = 400;
  pad->AddLabel(label);
  pad->SetDesignKind(KIND_ALLEGRO);
  pad->SetOrigin(qePoint(1, 2));

  auto back = RoundTrip(*pad);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetName(), "Oblong");
  EXPECT_EQ(back->GetDesignKind(), KIND_ALLEGRO);
  EXPECT_EQ(back->GetOrigin(), qePoint(1, 2));
  EXPECT_EQ(back->GetPadUse(), qeLibPad::USE_THERMAL);
  ASSERT_EQ(back->GetShapes().GetCount(), 1);
  EXPECT_EQ(back->GetShapes().GetAt(0)->kind, QE_SHAPE_OBLONG);
  ASSERT_EQ(back->GetLabels().GetCount(), 1);
  EXPECT_EQ(*back->GetLabels().GetAt(0), "1");
  EXPECT_NEAR(back->GetSize().width, 30, 1e-9);
  EXPECT_NEAR(back->GetHeight(), 10, 1e-9);
  back->NormalizeAngles();
  EXPECT_DOUBLE_EQ(back->GetLabels().GetAt(0)->angle, 40);
}

TEST(HolePad, HoleRecordRoundTrip) {
  qeMgrPcbLib library;
  qeLibHole* hole = library.FindOrCreateStandardHole(true, KIND_PADS, QE_UNIT_MM, 0.8, 1.6, 0, 0);
  ASSERT_NE(hole, nullptr);
  hole->SetTolerances(0.05, 0.02);
  hole->SetFigureName("CROSS");
  auto* figure = new qeGfxShape();
  figure->kind = QE_SHAPE_CROSS;
  figure->size = qeSize(1, 1);
  hole->SetFigureShape(figure);

  auto back = RoundTrip(*hole);
  ASSERT_NE(back, nullptr);
  // The name is made from the two sizes with six decimals and the unit, so 0.8 by 1.6 in
  // millimetres gives exactly this text.
  EXPECT_EQ(back->GetName(), "Hole 0.800000 1.600000 MM");
  EXPECT_EQ(back->GetPlatingCode(), qeLibHole::PLATED);
  EXPECT_DOUBLE_EQ(back->GetPositiveTolerance(), 0.05);
  EXPECT_DOUBLE_EQ(back->GetNegativeTolerance(), 0.02);
  EXPECT_EQ(back->GetFigureName(), "CROSS");
  ASSERT_NE(back->GetFigureShape(), nullptr);
  EXPECT_EQ(back->GetFigureShape()->kind, QE_SHAPE_CROSS);
  // Unequal sides of 0.8 and 1.6 make the hole oblong, and the longer one becomes the height of
  // the box.
  EXPECT_EQ(back->kind, QE_SHAPE_OBLONG);
  EXPECT_NEAR(back->GetBoundBox().GetHeight(), 1.6, 1e-9);
  EXPECT_TRUE(back->IsEmpty());

  std::unique_ptr<qeLibHole> copy(back->Clone());
  // The clone has a figure shape of its own. Equality therefore has to compare the contents of the
  // shapes and not their addresses.
  EXPECT_NE(copy->GetFigureShape(), back->GetFigureShape());
  EXPECT_TRUE(copy->Equals(*back));
  copy->Reset();
  EXPECT_EQ(copy->GetPlatingCode(), 1);
  EXPECT_EQ(copy->GetFigureShape(), nullptr);
  EXPECT_EQ(copy->GetName(), "Hole 0.800000 1.600000 MM");  // the item fields stay
}

TEST(HolePad, TransformedExtentCountsArcsAsCircles) {
  std::unique_ptr<qeLibPad> pad(MakePad("C", QE_SHAPE_CIRCLE, 10, 10));
  // The circle's radius of 5 is doubled to 10, while half the line width, 1, is added unscaled.
  // The centre stays at x = 100, so the extent runs from 89 to 111.
  pad->GetShapes().GetAt(0)->width = 2;
  qeTransform t;
  t.Translate(100, 0);
  t.Scale(2);
  qeRect rect;
  ASSERT_TRUE(pad->GetTransformedExtent(t, rect));
  EXPECT_NEAR(rect.GetMinX(), 100 - 10 - 1, 1e-9);
  EXPECT_NEAR(rect.GetMaxX(), 100 + 10 + 1, 1e-9);
  qeLibPad empty;
  // A pad without shapes has no extent, which the return value reports.
  EXPECT_FALSE(empty.GetTransformedExtent(t, rect));
}

TEST(HolePad, PadInstanceSizeInThePadstacksUnit) {
  qeLibPad* pad = MakePad("C", QE_SHAPE_RECT, 1000, 500);  // mil
  qeMgrPcbLib library;
  library.AddPad(pad);
  qeLibStack stack;
  // The pad measures 1000 by 500 mil and the stack counts in millimetres. At 0.0254 mm to the mil
  // the sizes become 25.4 and 12.7.
  stack.SetUnit(QE_UNIT_MM);
  stack.AddPad(PlacePad(pad, 1));
  EXPECT_NEAR(stack.GetPad(1)->GetSize().width, 25.4, 1e-9);
  EXPECT_NEAR(stack.GetPad(1)->GetSize().height, 12.7, 1e-9);
  // An instance with no library pad behind it has nothing to measure and answers zero.
  qeInstPad alone;
  EXPECT_DOUBLE_EQ(alone.GetWidth(), 0);
}

TEST(HolePad, WritersSpreadTheInnerPadOverTheSpan) {
  qeMgrPcbLib library;
  qeLibPad* pad = MakePad("C", QE_SHAPE_CIRCLE, 10, 10);
  library.AddPad(pad);
  std::unique_ptr<qeLibStack> stack(MakeStack("S", pad, {1, 0xFFF, 4094}));
  // The entry under 0xFFF is replaced by real entries for layers 2 and 3, while the pad at 4094
  // stays.
  stack->ExtendSmdPads(0, 4);
  EXPECT_NE(stack->GetPads().Lookup(2), nullptr);
  EXPECT_NE(stack->GetPads().Lookup(3), nullptr);
  EXPECT_EQ(stack->GetPads().Lookup(0xFFF), nullptr);
  EXPECT_NE(stack->GetPad(4094), nullptr);
  // The mask picks out bits 16 to 23, so other kind flags can't disturb the comparison.
  EXPECT_EQ(stack->GetKindFlags() & 0xFF0000u, qeLibStack::KIND_THROUGH);
}

TEST(HolePad, AllegroWriterPutsMirroredSurfacePadsBelow) {
  qeMgrPcbLib library;
  qeLibPad* pad = MakePad("C", QE_SHAPE_CIRCLE, 10, 10);
  library.AddPad(pad);
  std::unique_ptr<qeLibStack> stack(MakeStack("S", pad, {1}));
  stack->SetKindFlags(qeLibStack::KIND_PIN | qeLibStack::KIND_SMD);
  // Emptying the list first means that the three buildups counted below all come from the
  // preparation.
  stack->ClearBuildups();
  EXPECT_TRUE(stack->PrepareForWriter(KIND_ALLEGRO, false, true, false, 4));
  ASSERT_EQ(stack->GetBuildups().GetCount(), 3);
  EXPECT_EQ(stack->GetBuildups().GetAt(1).first, 1);
  EXPECT_EQ(stack->GetBuildups().GetAt(2).first, 4094);
  // The stack's one pad has moved from layer 1 to 4094; it was not copied.
  EXPECT_EQ(stack->GetPad(1), nullptr);
  EXPECT_NE(stack->GetPad(4094), nullptr);
  // Other design kinds are left alone.
  std::unique_ptr<qeLibStack> other(MakeStack("S", pad, {1}));
  EXPECT_TRUE(other->PrepareForWriter(KIND_PADS, true, true, true, 4));
  EXPECT_NE(other->GetPad(1), nullptr);
}

}  // namespace

#include "model/qeLibTie.h"
#include "model/qeMgrObjCad.h"

namespace {

TEST(HolePad, TieRecordAndOldFloatWidth) {
  qeLibTie tie;
  tie.SetTieNumber(3);
  tie.SetWidth(0.25);
  tie.SetLayers(2, 7);
  tie.SetAngle(-45);
  qeArchiveString now;
  now.SetVersion(VERSION_NOW);
  tie.Write(now);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(now.GetData());
  // These bytes are copied out because the old record is put together from them.
  const std::vector<uint8_t> current(b, b + now.GetLength());
  // Older archives hold the width as a 4-byte float.
  std::vector<uint8_t> old;
  // 0.25 is exact in a float as well, so both versions can be held to the same double.
  const float width = 0.25f;
  old.insert(old.end(), reinterpret_cast<const uint8_t*>(&width),
             reinterpret_cast<const uint8_t*>(&width) + 4);
  // The width comes first in the record and takes 8 bytes as a double. Skipping those and keeping
  // the rest gives the old layout with its 4-byte width.
  old.insert(old.end(), current.begin() + 8, current.end());
  for (const auto& [bytes, version] :
       {std::pair{current, VERSION_NOW}, std::pair{old, QE_VERSION_DOUBLES - 1}}) {
    qeArchiveString in;
    in.Load(bytes.data(), static_cast<int32_t>(bytes.size()));
    in.SetVersion(version);
    qeLibTie owner;
    // The read takes the archive's current owner as the tie's owner and leaves the tie itself as
    // current owner, as the last two checks of the loop show.
    in.SetCurrentOwner(&owner);
    qeLibTie back;
    back.Read(in);
    // Nothing may be left over: a width read with the wrong size would shift all the fields after
    // it.
    EXPECT_EQ(in.GetRemaining(), 0) << version;
    EXPECT_DOUBLE_EQ(back.GetWidth(), 0.25);
    EXPECT_EQ(back.GetLastLayer(), 7);
    EXPECT_EQ(back.GetAngle(), -45);
    EXPECT_EQ(back.GetOwner(), &owner);
    EXPECT_EQ(in.GetCurrentOwner(), &back);
  }
  tie.NormalizeAngle();
  // -45 + 360 = 315.
  EXPECT_EQ(tie.GetAngle(), 315);
  std::unique_ptr<qeLibTie> copy(tie.Clone());
  EXPECT_EQ(copy->GetTieNumber(), 3);
  // A clone is a new object with its own id, though its tie number is the same.
  EXPECT_NE(copy->GetObjectId(), tie.GetObjectId());
  copy->Reset();
  // Reset puts the layers back to 1 and 4 but leaves the tie number alone.
  EXPECT_EQ(copy->GetTieNumber(), 3);
  EXPECT_EQ(copy->GetFirstLayer(), 1);
  EXPECT_EQ(copy->GetLastLayer(), 4);
}

// A board that keeps a selection manager.
class MarkedBoard : public TestBoard {
 public:
  // Hands out a plain pointer; the board keeps ownership through the member below.
  qeMgrObjCad* GetSelectionManager() const override { return marks.get(); }
  std::unique_ptr<qeMgrObjCad> marks = std::make_unique<qeMgrObjCad>();
};

TEST(HolePad, LinkPutsMarkedPinsBackIntoTheLists) {
  MarkedBoard board;
  auto* comp = new qeInstComp();
  auto* pin = new qeInstPin();
  // Each flag bit has a list of its own, so this pin belongs in lists 1 and 8 but not in 2. The
  // second pin has no flags set and must not add to any of these counts.
  pin->SetFlags(1 | 8);
  comp->AddPin(pin);
  auto* plain = new qeInstPin();
  comp->AddPin(plain);
  board.AddChild(comp);
  comp->Link(&board);
  ASSERT_EQ(board.marks->GetList(1)->GetCount(), 1);
  EXPECT_EQ(board.marks->GetList(1)->GetHead()->value, pin);
  EXPECT_EQ(board.marks->GetList(8)->GetCount(), 1);
  EXPECT_EQ(board.marks->GetList(2)->GetCount(), 0);
  comp->Link(&board);  // again: still listed once
  EXPECT_EQ(board.marks->GetList(1)->GetCount(), 1);
}

}  // namespace
