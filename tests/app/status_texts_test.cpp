// The status bar's texts for each kind of design object and for selections.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../model/library_fixtures.h"
#include "app/qeStatusTexts.h"
#include "model/qeCadPart.h"
#include "model/qeGbrAperture.h"
#include "model/qeGbrLine.h"
#include "model/qeGbrObject.h"
#include "model/qeGbrPolygon.h"
#include "model/qeGbrShape.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qeSchGfx.h"
#include "model/qeSchInst.h"
#include "model/qeSchNet.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

// Copies the characters into a std::string, so EXPECT_EQ compares contents and not pointers. No
// board is passed here, which matters to the Gerber rows.
std::string Text(const qeObjCad* o, int layers = 4) { return static_cast<const char*>(qeStatusObjectText(o, layers)); }

// Expected strings are compared whole, so the uneven spacing between fields is part of what is
// checked.
TEST(StatusTexts, OneRowPerObjectKind) {
  TestBoard board;
  board.SetConductorLayers(4);
  qeLibPad* pad = MakePad("Round", QE_SHAPE_CIRCLE, 10, 10);
  board.library->AddPad(pad);
  qeLibStack* through = MakeStack("THRU", pad, {1, 2, 3, 4094});
  board.library->AddStack(through);
  qeLibStack* smd = MakeStack("SMD", pad, {1});
  smd->SetKindFlags(0x10001);  // no pin name, one layer
  board.library->AddStack(smd);

  qeCadNet net;
  net.SetNetName("GND");
  EXPECT_EQ(Text(&net), "<Net>    Net: GND");

  qeNetSeg seg;
  seg.SetNetName("VCC");
  seg.start = qePoint(0, 0);
  seg.end = qePoint(3, 4);
  seg.width = 0.5;
  seg.SetLayer(4094);
  // The length is the distance from (0, 0) to (3, 4), the root of 9 + 16, which is 5. Layer 4094
  // is shown as 4, the number of conductor layers passed in.
  EXPECT_EQ(Text(&seg), "<Seg>    Net: VCC    Length: 5    Width: 0.5    Layer: 4");

  qeNetSegGuide guide;
  guide.SetNetName("A");
  guide.end = qePoint(6, 8);
  guide.SetLayer(4094);
  // The guide runs from the origin to (6, 8), so its length is 10. The 30 characters compared end
  // after the first digit, which leaves the rest of the number's format open.
  EXPECT_EQ(Text(&guide).substr(0, 30), "<Guide>    Net: A    Length: 1");
  // The start layer was not set and shows as 0; the end layer 4094 becomes 4.
  EXPECT_NE(Text(&guide).find("Layer: 0 to 4"), std::string::npos) << Text(&guide);

  qeInstComp comp;
  comp.SetRefDes("U1");
  comp.SetGeometryName("SO8");
  comp.SetValue("10k");
  comp.SetLayer(1);
  comp.SetPosition(qePoint(12.5, -3));
  EXPECT_EQ(Text(&comp), "<Comp>  U1    Geometry: SO8   Value: 10k   Layer: 1    12.5, -3");

  // A through-hole pin on a board of four conductor layers.
  qeInstPin realPin;
  realPin.SetLibItem(through);
  realPin.SetPinNumber("7");
  realPin.SetNetName("CLK");
  realPin.SetPosition(qePoint(2, 3));
  EXPECT_EQ(Text(&realPin), "<Pin>    Pin: 7    Net: CLK    Through 1 to 4.    2, 3");
  qeInstPin smdPin;
  smdPin.SetLibItem(smd);
  smdPin.SetNetName("CLK");
  // An unset pin number leaves its label with a blank value and the separators stay. The one-layer
  // stack gives a layer number where the through stack gives a range.
  EXPECT_EQ(Text(&smdPin), "<Pin>    Pin:     Net: CLK    Layer : 1    0, 0");

  qeInstVia via;
  via.SetLibItem(through);
  via.SetNetName("N1");
  via.SetPosition(qePoint(1, 1));
  EXPECT_EQ(Text(&via), "<Via>    Net: N1    Through 1 to 4.    1, 1");

  qeNetFill fill;
  fill.SetNetName("GND");
  fill.SetLayer(2);
  EXPECT_EQ(Text(&fill), "<Fill>    Net: GND    Layer: 2");

  qePcbLabel label;
  // The label's value lives in its qeString base, so the casts pick that base's assignment.
  static_cast<qeString&>(static_cast<qeGfxLabel&>(label)) = "R12";
  label.name = "REFDES";
  label.angle = 90;
  label.strokeWidth = 0.2;
  label.position = qePoint(4, 5);
  EXPECT_EQ(Text(&label), "<Label>  Value: R12    Type: REFDES    Angle: 90    Line: 0.2    4, 5");

  // The word after the tag follows the parent given to the constructor: none leaves it blank, a
  // component gives "Component" and a board gives "Shape".
  qePcbShape loose;
  EXPECT_EQ(Text(&loose), "<Shape>  ");
  qePcbShape onPart(&comp);
  EXPECT_EQ(Text(&onPart), "<Shape>  Component");
  qePcbShape onBoard(&board);
  EXPECT_EQ(Text(&onBoard), "<Shape>  Shape");

  qePcbDim dim;
  EXPECT_EQ(Text(&dim), "");  // incomplete

  // A board gives the idle text, while a null object gives an empty one.
  EXPECT_EQ(Text(&board), "Ready");
  EXPECT_EQ(Text(nullptr), "");
}

// Nothing is attached to the net or the group, so both report a pin count of 0.
TEST(StatusTexts, SchematicRows) {
  qeSchInst inst;
  inst.refDes = "U3";
  inst.symbolName = "NAND2";
  EXPECT_EQ(Text(&inst), "<Symbol>  U3  Symbol: NAND2");
  qeSchPin pin;
  pin.pinName = "A1";
  pin.netName = "CLK";
  EXPECT_EQ(Text(&pin), "<Pin>  A1  Net: CLK");
  qeSchNet net;
  net.name = "CLK";
  EXPECT_EQ(Text(&net), "<Net>  CLK  Pin: 0");
  qeSchSameNet group;
  group.name = "CLK";
  EXPECT_EQ(Text(&group), "<Entire Net>  CLK  Pin: 0");
  qeSchNetSeg seg;
  seg.name = "W1";
  EXPECT_EQ(Text(&seg), "<Segment>  W1");
  qeSchShape shape;
  EXPECT_EQ(Text(&shape), "<Shape>");
}

// At namespace scope because FindD11 is a plain function and cannot capture a local of the test.
qeGbrAperture g_aperture;

// Knows aperture 11 only and ignores the board and the last argument; null stands for not found.
const qeGbrAperture* FindD11(const qeCadPcb*, int32_t dcode, int32_t) { return dcode == 11 ? &g_aperture : nullptr; }

TEST(StatusTexts, GerberRowsNameTheirApertureWhenTheBoardHasIt) {
  TestBoard board;
  g_aperture.dcode = 11;
  // The finder is shared by all callers, so the previous one is kept and put back at the end of
  // the test.
  qeApertureFinder before = qeSetApertureFinder(&FindD11);
  qeGbrLine line;
  line.SetLayer(3);
  line.start = qePoint(1.5, 0);
  line.end = qePoint(2.25, -10);
  line.SetApertureNumber(11);
  // Unlike Text, this passes the board, which the aperture lookup needs.
  auto text = [&](const qeObjCad* o) { return std::string(qeStatusObjectText(o, 4, {}, &board)); };
  EXPECT_EQ(text(&line), "<Line>  D11  Layer : 3   (1.5 : 0 - 2.25 : -10)");
  line.SetApertureNumber(12);
  // For 12 the finder returns null, so the D field drops out along with its spacing and the rest
  // of the row is unchanged.
  EXPECT_EQ(text(&line), "<Line>  Layer : 3   (1.5 : 0 - 2.25 : -10)");
  qeGbrPolygon polygon;
  polygon.SetLayer(2);
  polygon.SetApertureNumber(11);
  EXPECT_EQ(text(&polygon), "<Polygon>  D11  Layer : 2");
  polygon.SetApertureNumber(0);
  EXPECT_EQ(text(&polygon), "<Polygon>  Layer : 2");
  qeGbrShape flash;
  flash.SetLayer(1);
  flash.SetApertureNumber(11);
  EXPECT_EQ(text(&flash), "<Flashed aperture>  D11  Layer : 1   0 : 0");
  // Without a board no aperture is found.
  EXPECT_EQ(std::string(qeStatusObjectText(&flash, 4)), "<Flashed aperture>  Layer : 1   0 : 0");
  qeSetApertureFinder(before);
}

// The text depends on the selection: empty gives the idle text, one object gives its own row,
// segments alone give their count and total length, and a mix gives just a count.
TEST(StatusTexts, SelectionsSumSegmentsOrCountObjects) {
  qeNetSeg a, b;
  a.end = qePoint(3, 4);
  b.end = qePoint(0, 2.5);
  qeInstVia via;
  EXPECT_EQ(std::string(qeStatusSelectionText({}, 4)), "Ready");
  EXPECT_EQ(std::string(qeStatusSelectionText({&a}, 4)).substr(0, 5), "<Seg>");
  // The lengths are 5 and 2.5, together 7.5, printed with six decimals, unlike the single segment
  // row, which shows a plain 5.
  EXPECT_EQ(std::string(qeStatusSelectionText({&a, &b}, 4)), "Multi Select Net Segment(2). Length : 7.500000");
  EXPECT_EQ(std::string(qeStatusSelectionText({&a, &via}, 4)), "2 Multi Object.");
}

}  // namespace
