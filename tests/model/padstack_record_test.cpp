// Padstacks: pads per layer, the hole, spans, the old flip byte and kind
// layout, pad mirroring for the writers, and what a padstack refuses.
#include <gtest/gtest.h>

#include "library_fixtures.h"
#include "model_fixtures.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

// Tests padstacks built from two library pads, a circle of size 10 and a square of size 20, which
// the fixture places in its own library. A padstack holds placed pads by layer id, at most one
// hole and a list of layer spans; the tests change these and ask for them again by layer or index.
// Layer ids 1 and 4094 are the two outer sides, and the higher bits of an id name a layer class.
// Old records are assembled by OldStack, while current ones are written by the padstack itself.
class Padstack : public ::testing::Test {
 protected:
  Padstack() {
    pad_ = MakePad("Circle", QE_SHAPE_CIRCLE, 10, 10);
    square_ = MakePad("Rect", QE_SHAPE_RECT, 20, 20);
    library_.AddPad(pad_);
    library_.AddPad(square_);
  }
  qeMgrPcbLib library_;
  qeLibPad* pad_ = nullptr;
  qeLibPad* square_ = nullptr;
};

TEST_F(Padstack, GenericInnerPadStandsForInnerLayers) {
  std::unique_ptr<qeLibStack> stack(MakeStack("S", pad_, {1, 4094, 0xFFF}));
  qeInstPad* inner = stack->GetPad(0xFFF);
  ASSERT_NE(inner, nullptr);
  // Layer 3 has no pad of its own, so the lookup falls back to the one at 0xFFF. Layer 1 has its
  // own pad, which takes precedence.
  EXPECT_EQ(stack->GetPad(3), inner);
  EXPECT_EQ(stack->GetPad(0), nullptr);
  EXPECT_EQ(stack->GetPad(0x10005003), nullptr);  // no generic pad in that class
  EXPECT_NE(stack->GetPad(1), inner);
}

TEST_F(Padstack, TopSmdUntilAHoleGoesIn) {
  std::unique_ptr<qeLibStack> stack(MakeStack("S", pad_, {1}));
  EXPECT_TRUE(stack->IsTopSmd());
  // A single pad on layer 1 counts as surface-mounted until there is a hole; a padstack without
  // pads does not count either.
  stack->SetHole(new qeInstHole());
  EXPECT_FALSE(stack->IsTopSmd());
  std::unique_ptr<qeLibStack> empty(new qeLibStack());
  EXPECT_FALSE(empty->IsTopSmd());
}

TEST_F(Padstack, PadUseFollowsTheLayerClass) {
  std::unique_ptr<qeLibStack> stack(MakeStack("S", pad_, {1, 0x10009001}));
  EXPECT_EQ(pad_->GetPadUse(), qeLibPad::USE_REGULAR | qeLibPad::USE_ANTIPAD);
  stack->AddPad(PlacePad(square_, 0x10008001));
  // The square is placed on one layer of another class and still has the regular bit: the class
  // adds its bit to the regular one.
  EXPECT_EQ(square_->GetPadUse(), qeLibPad::USE_REGULAR | qeLibPad::USE_THERMAL);
}

TEST_F(Padstack, AddChildNeverDeletesWhatItRefuses) {
  qeLibStack stack;
  GfxProbe<QE_TYPE_PCBLABEL> label;
  GfxProbe<QE_TYPE_PCBSHAPE> shape;
  GfxProbe<QE_TYPE_PCBDIM> dim;
  // Must exist before the calls below, since it collects the reports they raise.
  MsgCapture capture;
  // Graphics are refused without a report and stay the caller's (these
  // live on the stack: a delete would crash the test).
  EXPECT_FALSE(stack.AddChild(&label));
  EXPECT_FALSE(stack.AddChild(&shape));
  EXPECT_FALSE(stack.AddChild(&dim));
  EXPECT_EQ(capture.count(), 0u);
  qeInstVia via;
  EXPECT_FALSE(stack.AddChild(&via));
  ASSERT_EQ(capture.count(), 1u);
  EXPECT_EQ(capture.reports()[0].message, "Can not Add in This Scope qeInstVia to qeLibStack");
  // The mask keeps the severity part of the level and leaves the lower bits out of the comparison.
  EXPECT_EQ(capture.reports()[0].level & 0xFF0000u, QE_LEVEL_WARNING);
  EXPECT_FALSE(stack.AddChild(nullptr));

  EXPECT_TRUE(stack.AddChild(PlacePad(pad_, 1)));
  // A hole added as a child ends up where GetHole finds it, with the padstack as its owner.
  EXPECT_TRUE(stack.AddChild(new qeInstHole()));
  EXPECT_NE(stack.GetHole(), nullptr);
  EXPECT_EQ(stack.GetHole()->GetOwner(), &stack);
}

TEST_F(Padstack, SecondPadOnALayerReplacesTheFirst) {
  std::unique_ptr<qeLibStack> stack(MakeStack("S", pad_, {1}));
  stack->AddPad(PlacePad(square_, 1));
  EXPECT_EQ(stack->GetPads().GetCount(), 1);
  EXPECT_EQ(stack->GetPad(1)->GetLibItem(), square_);
  // The width of 20 shows that the box was computed again from the new pad and no longer holds the
  // 10 of the old one.
  EXPECT_NEAR(stack->GetBoundBox().GetWidth(), 20, 1e-9);
}

TEST_F(Padstack, SpanQuestions) {
  qeLibStack stack;
  EXPECT_EQ(stack.GetBuildups().GetCount(), 1);
  // A new padstack already has the span 1 to 4094, so adding it again returns index 0. The result
  // is the index of the span, and a duplicate is not stored twice.
  EXPECT_EQ(stack.AddBuildup(1, 4094), 0);
  EXPECT_EQ(stack.AddBuildup(2, 3), 1);
  EXPECT_EQ(stack.AddBuildup(2, 3), 1);
  EXPECT_TRUE(stack.IsLayerInSpan(7, 0));
  EXPECT_TRUE(stack.IsLayerInSpan(2, 1));
  EXPECT_FALSE(stack.IsLayerInSpan(4, 1));
  // An index outside the list, above or below, answers false.
  EXPECT_FALSE(stack.IsLayerInSpan(2, 5));
  EXPECT_FALSE(stack.IsLayerInSpan(2, -1));
  // Layer 4 lies outside the span 2 to 3, but an id with this class nibble is accepted without
  // regard to the range.
  EXPECT_TRUE(stack.IsLayerInSpan(0x01000004, 1));  // class nibble 1

  qeLibStack pins;
  // The list becomes the full span, layer 1 and layer 4094. The mirrored call yields the same
  // order but returns 2, the index of the side asked for.
  EXPECT_EQ(pins.SetPinSpan(1, 1), 1);
  ASSERT_EQ(pins.GetBuildups().GetCount(), 3);
  EXPECT_EQ(pins.GetBuildups().GetAt(2).first, 4094);
  qeLibStack mirrored;
  EXPECT_EQ(mirrored.SetMirroredSpan(4094, 4094), 2);
  EXPECT_EQ(mirrored.GetBuildups().GetAt(1).first, 1);
}

TEST_F(Padstack, MirrorPadsSwapsLayersPairwise) {
  std::unique_ptr<qeLibStack> four(MakeStack("S", pad_, {1, 3}));
  four->AddPad(PlacePad(square_, 0x10006001));
  // With four conductor layers, 1 swaps with 4094 and 2 with 3. In 0x10006001 the low twelve bits
  // change from 001 to FFE while the class bits stay.
  four->MirrorPads(4);
  EXPECT_EQ(four->GetPad(1), nullptr);
  ASSERT_NE(four->GetPad(4094), nullptr);
  EXPECT_EQ(four->GetPad(4094)->GetLayer(), 4094);
  EXPECT_EQ(four->GetPad(3), nullptr);
  ASSERT_NE(four->GetPad(2), nullptr);
  EXPECT_EQ(four->GetPad(2)->GetOwner(), four.get());
  ASSERT_NE(four->GetPad(0x10006FFE), nullptr);  // the mask pad changed sides
  EXPECT_EQ(four->GetPad(0x10006FFE)->GetLibItem(), square_);

  std::unique_ptr<qeLibStack> one(MakeStack("S", pad_, {1}));
  // On a board with one conductor layer there is no other side, so the pad stays where it is.
  one->MirrorPads(1);
  EXPECT_NE(one->GetPad(1), nullptr);
}

TEST_F(Padstack, UniformPadNeedsOneFigureForAllLayers) {
  std::unique_ptr<qeLibStack> same(MakeStack("S", pad_, {1, 4094, 0xFFF}));
  EXPECT_EQ(same->GetUniformPad(), same->GetPad(1));
  std::unique_ptr<qeLibStack> differs(MakeStack("S", pad_, {1}));
  differs->AddPad(PlacePad(square_, 4094));
  EXPECT_EQ(differs->GetUniformPad(), nullptr);
  std::unique_ptr<qeLibStack> inner(MakeStack("S", pad_, {1, 2}));
  // The pad is the same on both layers, but one placed on a specific inner layer rules out a
  // uniform answer, unlike the generic 0xFFF.
  EXPECT_EQ(inner->GetUniformPad(), nullptr);
  std::unique_ptr<qeLibStack> bottom(MakeStack("S", pad_, {4094}));
  EXPECT_EQ(bottom->GetUniformPad(), bottom->GetPad(4094));
}

TEST_F(Padstack, MakeBothSidesCopiesTheTopPad) {
  std::unique_ptr<qeLibStack> stack(MakeStack("S", pad_, {1}));
  stack->SetKindFlags(0x2010000);
  stack->MakeBothSides();
  ASSERT_NE(stack->GetPad(4094), nullptr);
  EXPECT_EQ(stack->GetPad(4094)->GetLibItem(), pad_);
  EXPECT_EQ(stack->GetKindFlags(), 0x2010002u);  // low 16 bits replaced
  // Here the 4094 side comes before layer 1, the reverse of the order that SetPinSpan leaves.
  EXPECT_EQ(stack->GetBuildups().GetAt(1).first, 4094);
  EXPECT_EQ(stack->GetBuildups().GetAt(2).last, 1);
}

TEST_F(Padstack, RecordRoundTripWithPadsHoleAndSpans) {
  std::unique_ptr<qeLibStack> stack(MakeStack("VIA20", pad_, {1, 4094, 0xFFF}));
  stack->SetHole(new qeInstHole());
  stack->GetHole()->SetGeometryName("Hole 8.000000 Mil");
  stack->SetKindFlags(0x1020000);
  stack->SetFlipMode(qeLibStack::FLIP_ALL);
  stack->AddBuildup(2, 3);
  stack->SetDesignKind(KIND_XPEDITION);

  auto back = RoundTrip(*stack);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetName(), "VIA20");
  EXPECT_EQ(back->GetDesignKind(), KIND_XPEDITION);
  EXPECT_EQ(back->GetPads().GetCount(), 3);
  ASSERT_NE(back->GetPad(0xFFF), nullptr);
  // The owner is not in the record; reading must set it to the new padstack.
  EXPECT_EQ(back->GetPad(0xFFF)->GetOwner(), back.get());
  EXPECT_EQ(back->GetPad(0xFFF)->GetGeometryName(), "Circle");
  ASSERT_NE(back->GetHole(), nullptr);
  EXPECT_EQ(back->GetHole()->GetGeometryName(), "Hole 8.000000 Mil");
  EXPECT_EQ(back->GetKindFlags(), 0x1020000u);
  EXPECT_EQ(back->GetFlipMode(), qeLibStack::FLIP_ALL);
  // The full span of a new padstack plus the added 2 to 3; reading must not add a second full
  // span.
  ASSERT_EQ(back->GetBuildups().GetCount(), 2);
  EXPECT_EQ(back->GetBuildups().GetAt(1).last, 3);

  // Links resolve the pads' library pads and the layer objects.
  TestBoard board;
  board.SetConductorLayers(4);
  // The fixture's pad already belongs to library_, so the board's library gets a copy.
  board.library->AddPad(pad_->Clone());
  back->Link(&board);
  ASSERT_NE(back->GetPad(1)->GetLibPad(), nullptr);
  ASSERT_NE(back->GetPad(1)->GetLayerObject(), nullptr);
  EXPECT_NEAR(back->GetPad(1)->GetWidth(), 10, 1e-9);
}

// A padstack record of an old archive with the given flip byte and kind.
std::vector<uint8_t> OldStack(uint32_t version, uint8_t flip, uint32_t kind) {
  qeLibStack blank;
  qeArchiveString base;
  base.SetVersion(version);
  // The qualified call bypasses the override, so the padstack's own fields are left out and can be
  // laid out by hand below.
  blank.qePcbLib::Write(base);  // the library-item part, in this version's form
  Bytes b;
  b.u32(QE_TYPE_LIBSTACK);
  b.raw(base.GetData(), static_cast<size_t>(base.GetLength()));
  // After the base come two zeros, the kind, the flip as a single byte, and one span from 1 to
  // 4094.
  b.i32(0).u32(0).u32(kind).u8(flip).i32(1).i32(1).i32(4094);
  return b.data;
}

TEST_F(Padstack, OldFlipByteAndKindLayout) {
  // The old byte works the other way round: 1 means no flip, and both 0 and 2 mean a surface flip.
  const struct {
    uint8_t flip;
    int32_t mode;
  } flips[] = {{1, qeLibStack::FLIP_NONE}, {0, qeLibStack::FLIP_SURFACE},
               {2, qeLibStack::FLIP_SURFACE}};
  for (const auto& f : flips) {
    qeArchiveString in;
    LoadInto(in, OldStack(20190411, f.flip, 0), 20190411);
    qeCadPcb* slot = nullptr;
    ReadTypedObject(in, slot);
    std::unique_ptr<qeCadPcb> owned(slot);
    ASSERT_FALSE(in.HasFailed());
    EXPECT_EQ(in.GetRemaining(), 0);
    auto* stack = dynamic_cast<qeLibStack*>(slot);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->GetFlipMode(), f.mode) << int(f.flip);
  }
  // Kind conversion: pin padstack, mounting hole, through-hole.
  qeArchiveString in;
  LoadInto(in, OldStack(20190411, 0, 0x20000220), 20190411);
  qeCadPcb* slot = nullptr;
  ReadTypedObject(in, slot);
  std::unique_ptr<qeCadPcb> owned(slot);
  ASSERT_NE(dynamic_cast<qeLibStack*>(slot), nullptr);
  // The conversion takes place while reading, so the getter already returns the new layout.
  EXPECT_EQ(static_cast<qeLibStack*>(slot)->GetKindFlags(), 0x2020001u);

  // Old bits are translated one by one and joined: the first gives 0x1000060, the second 0x14.
  EXPECT_EQ(qeConvertOldStackKind(0x12010000), 0x1000000u | 0x20u | 0x40u);
  EXPECT_EQ(qeConvertOldStackKind(0x00000480), 0x4u | 0x10u);
}

TEST_F(Padstack, FlipModeIsAWordAfter20190411) {
  qeLibStack stack;
  stack.SetFlipMode(qeLibStack::FLIP_NONE);
  stack.SetKindFlags(0x2010000);
  // The last version with a byte and the first with a word; this mode must survive both.
  for (uint32_t version : {20190411u, 20190412u}) {
    auto back = RoundTrip(stack, version);
    ASSERT_NE(back, nullptr) << version;
    EXPECT_EQ(back->GetFlipMode(), qeLibStack::FLIP_NONE) << version;
  }
  stack.SetFlipMode(qeLibStack::FLIP_ALL);  // a byte knows only flip or not
  EXPECT_EQ(RoundTrip(stack, 20190411)->GetFlipMode(), qeLibStack::FLIP_SURFACE);
  auto back = RoundTrip(stack, 20190412);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetFlipMode(), qeLibStack::FLIP_ALL);
  // The two changes have separate versions: at 20190412 the flip is already a word, but the kind
  // is still converted on reading. At 20190419 it comes back as written.
  EXPECT_EQ(back->GetKindFlags(), qeConvertOldStackKind(0x2010000));  // still the old layout
  auto current = RoundTrip(stack, 20190419);
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->GetKindFlags(), 0x2010000u);
}

TEST_F(Padstack, CloneCopiesPadsHoleAndSpans) {
  std::unique_ptr<qeLibStack> stack(MakeStack("S", pad_, {1, 4094}));
  stack->SetHole(new qeInstHole());
  stack->AddBuildup(1, 2);
  std::unique_ptr<qeLibStack> copy(stack->Clone());
  EXPECT_EQ(copy->GetPads().GetCount(), 2);
  // The copy has its own pads and hole, owned by the copy, so either padstack can be deleted
  // first.
  EXPECT_NE(copy->GetPad(1), stack->GetPad(1));
  EXPECT_EQ(copy->GetPad(1)->GetOwner(), copy.get());
  ASSERT_NE(copy->GetHole(), nullptr);
  EXPECT_EQ(copy->GetHole()->GetOwner(), copy.get());
  EXPECT_EQ(copy->GetBuildups().GetCount(), 2);
  // Equality looks at the content: the two padstacks hold different pad objects and still compare
  // equal.
  EXPECT_TRUE(copy->Equals(*stack));
}

}  // namespace
