/*
 * Checks that labels on reference designator layers are centred on their component's box, turned
 * to suit its rotation and resized, while other labels keep their values. MakeComponent gives
 * every label the same off-centre start, and the optimizer then runs through ApplyToComponent,
 * ApplyToChildren or Apply on a board. It edits labels in place, so the tests read them back from
 * the same component through Label.
 */
#include "model/qeReferenceOptimizer.h"

#include <gtest/gtest.h>

#include "fonts/qeFontTextStroker.h"
#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "model/qePcbGraphicLabel.h"

namespace qeLibrary {
namespace {

// A component at (origin) with box (0,0)-(10,4) and labels on the given
// layers; the component is owned by the caller.
qeInstComp* MakeComponent(double angle, std::initializer_list<int32_t> layers) {
  auto* comp = new qeInstComp();
  comp->SetAngle(angle);
  // Only the z of 7 is expected to reach the labels; their x and y come from the box centre, not
  // from this position.
  comp->SetPosition(qePoint(1, 1, 7, 0));
  for (int32_t layer : layers) {
    auto* label = new qePcbLabel();
    label->SetLayer(layer);
    label->Set("U1");
    label->hJustify = QE_JUSTIFY_LEFT;
    label->vJustify = QE_JUSTIFY_BOTTOM;
    label->position = qePoint(-5, -5);
    label->charHeight = 1.0;
    label->charWidth = 0.8;
    label->strokeWidth = 0.1;
    label->angle = 33;
    comp->AddLabel(label);
  }
  // Set after the labels, so the box is exactly this one, with its centre at (5, 2), whatever
  // adding labels does to it.
  comp->SetBoundBox(qeRect(0, 0, 10, 4));
  return comp;
}

// Index i must name a qePcbLabel, as the cast gives null for another type.
qePcbLabel& Label(qeInstComp& comp, int32_t i) { return *dynamic_cast<qePcbLabel*>(comp.GetLabels().GetAt(i)); }

// Half turns give 0 and odd quarter turns give 90, whatever the sign. In between, 90.5 becomes 90,
// while 89.9, 45 and -45 stay as they are.
TEST(ReferenceOptimizer, AngleFromTheComponentRotation) {
  const struct {
    double rotation, expected;
  } cases[] = {{0, 0},   {180, 0},   {360, 0},   {-180, 0},  {90, 90}, {270, 90},
               {-90, 90}, {-270, 90}, {90.5, 90}, {89.9, 89.9}, {45, 45}, {-45, -45}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(qeReferenceOptimizer::LabelAngle(c.rotation), c.expected) << c.rotation;
}

TEST(ReferenceOptimizer, CentresSizesAndTurnsOnlyReferenceDesignators) {
  qeRegisterFontTextStroker();
  // The first and third layers share the 0x10002 prefix and differ in the low twelve bits, so both
  // count as reference designators. The second has another prefix and must stay untouched.
  std::unique_ptr<qeInstComp> comp(MakeComponent(270, {0x10002001, 0x10003001, 0x10002FFF}));
  qeReferenceOptimizer opt;
  opt.m_dStrokeWidth = 0.2;
  opt.m_dTextSize = 2.0;
  qeContainerVector<qeCadPcb*> children;
  children.Add(comp.get());
  opt.ApplyToChildren(children);
  for (int32_t i : {0, 2}) {
    const qePcbLabel& l = Label(*comp, i);
    EXPECT_DOUBLE_EQ(l.position.x, 5);
    EXPECT_DOUBLE_EQ(l.position.y, 2);
    EXPECT_DOUBLE_EQ(l.position.z, 7);
    EXPECT_DOUBLE_EQ(l.angle, 90);
    EXPECT_EQ(l.hJustify, QE_JUSTIFY_CENTRE);
    EXPECT_EQ(l.vJustify, QE_JUSTIFY_MIDDLE);
    EXPECT_DOUBLE_EQ(l.strokeWidth, 0.2);
    EXPECT_DOUBLE_EQ(l.charHeight, 2.0);
    // The old proportions are not kept: 0.8 of the new height would be 1.6.
    EXPECT_DOUBLE_EQ(l.charWidth, 1.8);
    EXPECT_GT(l.GetStrokes().GetCount(), 0);
  }
  EXPECT_DOUBLE_EQ(opt.m_dAppliedStrokeWidth, 0.2);
  // Another layer class keeps everything.
  const qePcbLabel& other = Label(*comp, 1);
  EXPECT_DOUBLE_EQ(other.position.x, -5);
  EXPECT_DOUBLE_EQ(other.angle, 33);
  EXPECT_EQ(other.hJustify, QE_JUSTIFY_LEFT);
}

// A stroke width or text size of zero means keep the label's own; centring and turning still take
// place.
TEST(ReferenceOptimizer, ZeroSizesOnlyCentreAndTurn) {
  std::unique_ptr<qeInstComp> comp(MakeComponent(180, {0x10002000}));
  qeReferenceOptimizer opt;
  opt.ApplyToComponent(*comp);
  const qePcbLabel& l = Label(*comp, 0);
  EXPECT_DOUBLE_EQ(l.angle, 0);
  EXPECT_DOUBLE_EQ(l.position.x, 5);
  EXPECT_DOUBLE_EQ(l.strokeWidth, 0.1);
  EXPECT_DOUBLE_EQ(l.charHeight, 1.0);
  EXPECT_DOUBLE_EQ(l.charWidth, 0.8);
  EXPECT_DOUBLE_EQ(opt.m_dAppliedStrokeWidth, 0);
}

TEST(ReferenceOptimizer, ApplyChangesTheBoardsComponents) {
  qeLibBoard board;
  qeInstComp* comp = MakeComponent(90, {0x10002001});
  board.AddChild(comp);
  auto* loose = new qePcbLabel();
  // A reference designator layer, so the unchanged angle at the end shows that the layer alone is
  // not enough: the label must belong to a component.
  loose->SetLayer(0x10002000);
  loose->angle = 12;
  board.AddChild(loose);

  qeReferenceOptimizer opt;
  opt.m_dTextSize = 2.0;
  opt.Apply();  // no board: nothing
  EXPECT_DOUBLE_EQ(Label(*comp, 0).angle, 33);

  opt.m_pBoard = &board;
  opt.Apply();
  const qePcbLabel& l = Label(*comp, 0);
  EXPECT_DOUBLE_EQ(l.angle, 90);
  EXPECT_DOUBLE_EQ(l.charHeight, 2.0);
  EXPECT_DOUBLE_EQ(l.position.x, comp->GetBoundBox().GetCenter().x);
  EXPECT_DOUBLE_EQ(l.position.y, comp->GetBoundBox().GetCenter().y);
  EXPECT_DOUBLE_EQ(loose->angle, 12);  // not a component's label
}

// Children that are not components, and null entries, are skipped. The height of 1.27 is the one a
// new label starts with.
TEST(ReferenceOptimizer, OtherChildrenAreLeftAlone) {
  qePcbLabel loose;
  loose.SetLayer(0x10002000);
  loose.angle = 12;
  qeContainerVector<qeCadPcb*> children;
  children.Add(&loose);
  children.Add(nullptr);
  qeReferenceOptimizer opt;
  opt.m_dTextSize = 3;
  opt.ApplyToChildren(children);
  EXPECT_DOUBLE_EQ(loose.angle, 12);
  EXPECT_DOUBLE_EQ(loose.charHeight, 1.27);
}

}  // namespace
}  // namespace qeLibrary
