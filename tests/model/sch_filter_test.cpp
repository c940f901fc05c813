// The schematic pick filter: name patterns, pick points and rectangles, and
// the per-class tests.
#include <gtest/gtest.h>

#include "model/qeSchFilter.h"
#include "sch_fixtures.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

// The exact flag makes the pattern cover the whole text: "R1" finds "R101" without it and misses
// it with it. Case is ignored either way.
TEST(SchFilter, NamePatterns) {
  struct Case {
    const char* pattern;
    bool exact;
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {"R*1", false, "R101", true},   {"R*1", false, "1R0", false}, {"r*1", false, "R101", true},
      {"R1", false, "R101", true},    {"R1", true, "R101", false},  {"r101", true, "R101", true},
      {"C*R*", true, "r", true},      {"C*R*", true, "CR", false},  {"U", false, "", false},
  };
  for (const Case& c : cases) {
    // Names the pattern and text in a failure message, since the rows share one expectation.
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.text);
    qeSchFilter filter;
    filter.SetName(c.pattern);
    filter.SetExactName(c.exact);
    EXPECT_EQ(filter.MatchName(c.text), c.matches);
  }
}

// With no pick area set, the name alone decides. The resistor has texts to compare, while the dot
// offers none and so fails whatever the pattern is.
TEST(SchFilter, APatternAloneFindsInstancesByTheirTextsAndNeverADot) {
  qeSchInst* inst = NewResistor("R101", 0, 0, "A", "B");
  inst->GetAttributes().SetProperty("Supplier", "Acme");
  qeSchDot dot;
  dot.XUpdateBoundBox();
  qeSchFilter filter;
  filter.SetName("R*1");
  EXPECT_TRUE(filter.Match(inst));
  EXPECT_FALSE(filter.Match(&dot));

  filter.SetName("10k");  // the VALUE label
  EXPECT_TRUE(filter.MatchObjectName(inst));
  filter.SetName("Acme");  // only through a listed attribute
  EXPECT_FALSE(filter.MatchObjectName(inst));
  // The attribute name is registered for one type code, so an attribute value counts for instances
  // only after this call.
  filter.AddAttributeName(QE_TYPE_SCHINST, "Supplier");
  EXPECT_TRUE(filter.MatchObjectName(inst));
  inst->symbolKind = 1;  // not a part: never picked
  EXPECT_FALSE(filter.Match(inst));
  delete inst;
}

TEST(SchFilter, AnEmptyFilterTakesEveryPickableObject) {
  qeSchFilter filter;
  qeSchInst* inst = NewResistor("R1", 0, 0, "A", "B");
  // NewWire puts one segment, one dot and one label into a single net, so index 0 is valid in the
  // lists read below. The net belongs to the group, and deleting the group is enough.
  qeSchSameNet* group = NewWire("N", 0, 1, 0);
  qeSchNet* net = group->GetNets().GetAt(0);
  qeSchLabel* hidden = NewLabel("X", "x", 0, 0, false);
  qeSchLib symbol;
  EXPECT_TRUE(filter.Match(inst));
  EXPECT_TRUE(filter.Match(inst->GetPins().GetAt(0)));
  EXPECT_TRUE(filter.Match(group));
  EXPECT_TRUE(filter.Match(net->GetSegments().GetAt(0)));
  EXPECT_TRUE(filter.Match(net->GetDots().GetAt(0)));
  EXPECT_TRUE(filter.Match(hidden));
  EXPECT_FALSE(filter.Match(&symbol));
  EXPECT_FALSE(filter.Match(nullptr));
  delete inst;
  delete group;
  delete hidden;
}

TEST(SchFilter, APickPointCatchesWithinItsSquare) {
  struct Case {
    double dx, dy;
    bool caught;
  };
  // The dot's rectangle reaches 0.025 from its centre.
  const Case cases[] = {{0.525, 0, true}, {0, -0.525, true}, {0.525, 0.525, true},
                        {0.625, 0, false}, {0.3, 0.625, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    qeSchFilter filter;
    filter.SetViewScale(10);  // aperture 5 pixels
    EXPECT_EQ(filter.GetHalfSize(), 0.5);
    filter.AddPickPoint(qePoint(0, 0));
    qeSchDot* dot = NewDot(c.dx, c.dy);
    EXPECT_EQ(filter.Match(dot), c.caught);
    delete dot;
  }
  qeSchFilter flat;
  // A scale of zero must give a half size of zero, not the result of a division by zero.
  flat.SetViewScale(0);
  EXPECT_EQ(flat.GetHalfSize(), 0);
}

TEST(SchFilter, HiddenLabelsArePickedByNameButNeverByAClick) {
  qeSchLabel* label = NewLabel("NOTE", "hidden note", 0, 0, false);
  label->XUpdateBoundBox();
  qeSchFilter byName;
  byName.SetName("note");
  EXPECT_TRUE(byName.Match(label));
  qeSchFilter click;
  click.AddPickPoint(qePoint(0, 0));
  EXPECT_FALSE(click.Match(label));
  // The same filter now accepts the label, so visibility is looked at on each match and not stored
  // in the filter.
  label->visible = 1;
  EXPECT_TRUE(click.Match(label));
  delete label;
}

TEST(SchFilter, TheClosingEdgeOfAShapeIsNoTarget) {
  qeSchShape* shape = NewBox(0, 0, 10, 10);  // closing edge x = 0
  qeSchFilter filter;
  // This rectangle meets only the edge x = 0, because the top and bottom edges lie at y = 0 and y
  // = 10, outside 4 to 6. NewBox adds four points, so that edge is the one joining the last point
  // to the first.
  filter.AddPickRect(qeRect(-1, 4, 1, 6));
  EXPECT_FALSE(filter.Match(shape));
  filter.AddPickRect(qeRect(9, 4, 11, 6));
  EXPECT_TRUE(filter.Match(shape));
  delete shape;
}

TEST(SchFilter, PinsAndNetsAreFoundThroughTheirParts) {
  qeSchInst* inst = NewResistor("R1", 0, 0, "A", "B");
  qeSchPin* pin = inst->GetPins().GetAt(1);  // at (5, 0), stroke to (3, 0)
  qeSchFilter filter;
  // The rectangle ends at x = 4, short of the pin's position at x = 5, so only the stroke can
  // match.
  filter.AddPickRect(qeRect(3.5, -0.5, 4, 0.5));
  EXPECT_TRUE(filter.Match(pin));  // through the stroke
  EXPECT_FALSE(filter.Match(inst->GetPins().GetAt(0)));

  qeSchSameNet* group = NewWire("N", 20, 30, 0);
  qeSchFilter onWire;
  onWire.AddPickPoint(qePoint(25, 0.2));
  onWire.SetHalfSize(0.25);
  EXPECT_TRUE(onWire.Match(group));
  qeSchFilter byNetName;
  byNetName.SetName("N");
  // The point is far from the wire, yet the group is still found by its net name.
  byNetName.AddPickPoint(qePoint(-100, -100));
  EXPECT_TRUE(byNetName.Match(group));
  EXPECT_FALSE(byNetName.Match(pin));  // pin name "2", net "B"
  delete inst;
  delete group;
}

TEST(SchFilter, RecordKeepsTypesSheetsAndPickSize) {
  qeSchFilter filter;
  filter.SetAt(QE_TYPE_SCHINST, 0, true);
  filter.SetSheet(2, true);
  filter.SetSheet(1, false);
  filter.SetHalfSize(0.75);
  // The aperture is set after the half size and must not recompute it: 0.75 and 7 both have to
  // come back from the record.
  filter.SetAperture(7);
  qeArchiveString ar;
  ar.SetVersion(kSchVersion);
  filter.Write(ar);
  qeArchiveString in;
  LoadBytes(in, Bytes(ar));
  qeSchFilter copy;
  copy.SetSheet(9, true);  // reading adds to the set
  copy.Read(in);
  EXPECT_FALSE(in.HasFailed());
  EXPECT_TRUE(copy.Lookup(QE_TYPE_SCHINST, 0));
  EXPECT_TRUE(copy.IsSheetSearched(2));
  EXPECT_FALSE(copy.IsSheetSearched(1));
  EXPECT_TRUE(copy.IsSheetSearched(9));
  EXPECT_EQ(copy.GetHalfSize(), 0.75);
  EXPECT_EQ(copy.GetAperture(), 7);
  // Clear brings back the default aperture of 5 and empties the sheet set, including the sheet
  // added by hand.
  copy.Clear();
  EXPECT_EQ(copy.GetAperture(), 5);
  EXPECT_EQ(copy.GetSheets().GetCount(), 0);
}

}  // namespace
