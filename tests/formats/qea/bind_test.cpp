/*
 * Checks that parsed board lines become the right library and board objects: pads, padstacks,
 * cells, nets, fills, components, vias and texts. Input comes either from the fixture board, read
 * into a qeTest::Board, or from short line lists handed to Bound, which feeds them to the reader
 * one by one and then binds. The tests look at the result afterwards, through the library's find
 * calls and through Children, which lists board objects by type code. Polygons are flattened to
 * plain vertices so that outlines, voids and arc directions can be compared as tables.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/qea/qePcbParserMXE.h"
#include "formats/qea/qeQeaPadOutline.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetFill.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTie.h"
#include "model/qeTypeCodes.h"
#include "qea_support.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

// Copies the text into a std::string, so that EXPECT_EQ compares characters and not pointers.
std::string Str(const qeString& s) { return static_cast<const char*>(s); }

// A corner has r 0. With any other r the vertex is the centre of an arc joining the vertices
// before and after it: r is the radius, and its sign gives the direction, positive for
// counterclockwise.
struct V {
  double x, y, r;
};

std::vector<V> Vertices(const qePolygon& p) {
  std::vector<V> out;
  for (int32_t i = 0; i < p.GetCount(); ++i) out.push_back({p.GetAt(i).x, p.GetAt(i).y, p.GetAt(i).r});
  return out;
}

// The size is asserted first because the loop indexes both lists. A failed ASSERT leaves only this
// helper, so the calling test goes on; the label tells which outline was wrong.
void ExpectVertices(const qePolygon& p, const std::vector<V>& want, const char* what) {
  const std::vector<V> got = Vertices(p);
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_DOUBLE_EQ(got[i].x, want[i].x) << what << " vertex " << i;
    EXPECT_DOUBLE_EQ(got[i].y, want[i].y) << what << " vertex " << i;
    EXPECT_DOUBLE_EQ(got[i].r, want[i].r) << what << " vertex " << i;
  }
}

// Sets only the measures the outline builders are tested with; the other fields keep what the
// struct gives them.
stPADLIB_QEA Pad(double w, double h, double corner = 0, double offX = 0, double offY = 0) {
  stPADLIB_QEA pad;
  pad.nWidth = w;
  pad.nHeight = h;
  pad.nCorner = corner;
  pad.nOffX = offX;
  pad.nOffY = offY;
  return pad;
}

// Reads lines into a reader whose board has a layer and a library manager,
// then binds.
struct Bound {
  // Declared before the reader, which is given a pointer to it, so it is built first and destroyed
  // last.
  qeTest::LayerServices services;
  qePcbParserMXE reader{qeFile("/nowhere/bind.qea")};
  explicit Bound(std::initializer_list<const char*> lines) {
    reader.SetBoardServices(&services);
    try {
      // The path is not meant to exist, so a uint32_t thrown here is swallowed and the lines are
      // fed in by hand below.
      reader.Parse(qeTest::FakeBoard());
    } catch (uint32_t) {
    }
    for (const char* l : lines) {
      std::string s(l);
      // The lists are written with bars for the tabs that separate fields, so a bar cannot be part
      // of a test text.
      for (char& c : s)
        if (c == '|') c = '\t';
      reader.ReadLine(qeString(s.c_str()));
    }
    // Binding runs once, after the last line, so everything a test looks up was made from the
    // complete input.
    reader.Bind();
  }
  // Refers into services, so it is valid only as long as this Bound lives.
  qeMgrPcbLib& lib() { return services.library; }
};

}  // namespace

TEST(QeaBind, PadOutlines) {
  // The builders hand back a new polygon that the caller owns. For 10 by 6 with corner 1 the half
  // sizes are 5 and 3, so straight edges end at 4 and 2. Each corner takes three vertices, and the
  // first is repeated at the end: 4 * 3 + 1 = 13.
  std::unique_ptr<qePolygon> rr(qeQeaBuildRadiusRect(Pad(10, 6, 1)));
  ExpectVertices(*rr,
                 {{-4, -3, 0}, {4, -3, 0}, {4, -2, 1}, {5, -2, 0}, {5, 2, 0}, {4, 2, 1}, {4, 3, 0},
                  {-4, 3, 0}, {-4, 2, 1}, {-5, 2, 0}, {-5, -2, 0}, {-4, -2, 1}, {-4, -3, 0}},
                 "rounded rectangle");
  // The radius is half the shorter side, 2, so the round end has its centre at 5 - 2 = 3, while
  // the other end stays square at -5.
  std::unique_ptr<qePolygon> wide(qeQeaBuildFinger(Pad(10, 4)));
  ExpectVertices(*wide, {{-5, 2, 0}, {-5, -2, 0}, {3, -2, 0}, {3, 0, 2}, {3, 2, 0}, {-5, 2, 0}}, "wide finger");
  // When the height is the longer side, the round end is at the top, with its centre at y = 5 - 2
  // = 3.
  std::unique_ptr<qePolygon> tall(qeQeaBuildFinger(Pad(4, 10)));
  ExpectVertices(*tall, {{-2, -5, 0}, {2, -5, 0}, {2, 3, 0}, {0, 3, 2}, {-2, 3, 0}, {-2, -5, 0}}, "tall finger");
  // The offset is subtracted, so x runs from -6 to 4. Each corner is cut by 1 with a straight
  // line, which gives eight corners and the repeated first one, all with r 0.
  std::unique_ptr<qePolygon> chamfer(qeQeaBuildChamfer(Pad(10, 6, 1, 1, 0)));  // centre at (-1, 0)
  ExpectVertices(*chamfer,
                 {{-5, -3, 0}, {3, -3, 0}, {4, -2, 0}, {4, 2, 0}, {3, 3, 0}, {-5, 3, 0}, {-6, 2, 0},
                  {-6, -2, 0}, {-5, -3, 0}},
                 "chamfer");
}

TEST(QeaBind, ComponentAngles) {
  // Mirroring adds half a turn before folding: 270 + 180 = 450 gives 90. Without it -90 stays
  // negative. An angle just short of a full turn drops to just below zero, but only when very
  // close: 359.99999 is kept, 359.999999 becomes -0.000001.
  struct Case {
    double angle;
    bool mirrored;
    double want;
  } cases[] = {{270, true, 90},   {-90, true, 90},          {720, false, 0},
               {-90, false, -90}, {359.99999, false, 359.99999}, {359.999999, false, 359.999999 - 360}};
  // The tolerance must stay well below 0.000001, or the last case could not be told from plain
  // zero.
  for (const Case& c : cases)
    EXPECT_NEAR(qeQeaComponentAngle(c.angle, c.mirrored), c.want, 1e-9) << c.angle << (c.mirrored ? " mirrored" : "");
}

TEST(QeaBind, LibraryOfTheFixture) {
  qeTest::Board b;
  qeTest::ReadInto(b, qeTest::DataPath("board.qea"));
  qeMgrPcbLib& lib = b.library;
  EXPECT_EQ(lib.GetPads().GetCount(), 5);
  EXPECT_EQ(lib.GetHoles().GetCount(), 2);
  EXPECT_EQ(lib.GetStacks().GetCount(), 3);

  const qeLibPad* circle = lib.FindPad(qeString("C60"));
  ASSERT_NE(circle, nullptr);
  ASSERT_EQ(circle->GetShapes().GetCount(), 1);
  EXPECT_EQ(circle->GetShapes().GetAt(0)->kind, QE_SHAPE_CIRCLE);
  const qeLibPad* rr = lib.FindPad(qeString("RR40x20"));
  ASSERT_NE(rr, nullptr);
  EXPECT_EQ(rr->GetShapes().GetAt(0)->kind, QE_SHAPE_FREE);
  // Four corners of three vertices each and the closing one, as in PadOutlines.
  EXPECT_EQ(rr->GetShapes().GetAt(0)->GetOutline()->GetCount(), 13);
  const qeLibPad* custom = lib.FindPad(qeString("CUST"));
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->GetShapes().GetAt(0)->GetVoids().GetCount(), 1);

  const qeLibStack* via = lib.FindStack(qeString("VIA24"));
  ASSERT_NE(via, nullptr);
  // A stack marked as a via gets this value. TH60 below, and an eVia stack without the mark, get
  // 0x2020000 instead.
  EXPECT_EQ(via->GetKindFlags(), 0x1020000u);
  EXPECT_EQ(via->GetFlipMode(), 0);
  ASSERT_NE(via->GetHole(), nullptr);
  EXPECT_EQ(via->GetPads().GetCount(), 2);
  EXPECT_NE(via->GetPads().Lookup(4094), nullptr);  // layer 4 was the bottom

  const qeLibStack* smd = lib.FindStack(qeString("SMD40"));
  ASSERT_NE(smd, nullptr);
  EXPECT_EQ(smd->GetPads().GetCount(), 1);  // top equals bottom: one pad
  EXPECT_EQ(smd->GetFlipMode(), 1);
  EXPECT_EQ(smd->GetBuildups().GetCount(), 1);

  const qeLibStack* th = lib.FindStack(qeString("TH60"));
  ASSERT_NE(th, nullptr);
  EXPECT_EQ(th->GetKindFlags(), 0x2020000u);
  EXPECT_EQ(th->GetFlipMode(), 2);
  EXPECT_EQ(th->GetPads().GetCount(), 4);  // copied from VIA24 (1, 4094) plus 0 and the solder mask
}

TEST(QeaBind, SurfacePadstacksAndOffsets) {
  // DIFF has unlike pads on its two sides, VIA has the via kind without the via mark, and NOPADS
  // declares no pad although it is given a flip word.
  Bound b({"LIBRARY|3|0|3|0",
           "PADLIB|\"A\"|eMil|eRegular|eCircle|1|2|10|10|0", "PADLIB|\"B\"|eMil|eRegular|eRectangle|0|0|10|20|0",
           "PADLIB|\"F\"|eMil|eRegular|eFinger|0|0|4|10|0",
           "STACKLIB|\"DIFF\"|eMil|eSMD|2|F", "PAD|\"A\"|eTop", "PAD|\"B\"|eBottom", "END|STACKLIB",
           "STACKLIB|\"VIA\"|eMil|eVia|1|F", "PAD|\"A\"|1", "END|STACKLIB",
           "STACKLIB|\"NOPADS\"|eMil|eSMD|0|F|eFlipNo", "END|STACKLIB"});
  const qeLibPad* a = b.lib().FindPad(qeString("A"));
  ASSERT_NE(a, nullptr);
  // The pad's offset of (1, 2) is subtracted, so its shape sits at (-1, -2), the same direction as
  // for the chamfer outline.
  EXPECT_DOUBLE_EQ(a->GetShapes().GetAt(0)->position.x, -1);
  EXPECT_DOUBLE_EQ(a->GetShapes().GetAt(0)->position.y, -2);
  EXPECT_DOUBLE_EQ(a->GetShapes().GetAt(0)->size.width, 10);
  EXPECT_EQ(b.lib().FindPad(qeString("F"))->GetShapes().GetAt(0)->GetOutline()->GetCount(), 6);

  const qeLibStack* diff = b.lib().FindStack(qeString("DIFF"));
  ASSERT_NE(diff, nullptr);
  EXPECT_EQ(diff->GetPads().GetCount(), 2);
  // With unlike pads top and bottom, the first build-up is followed by one for each side: layer 1
  // alone, then the one that starts at 4094. SMD40, with equal sides, has just one.
  ASSERT_EQ(diff->GetBuildups().GetCount(), 3);
  EXPECT_EQ(diff->GetBuildups().GetAt(1).first, 1);
  EXPECT_EQ(diff->GetBuildups().GetAt(1).last, 1);
  EXPECT_EQ(diff->GetBuildups().GetAt(2).first, 4094);
  EXPECT_EQ(diff->GetFlipMode(), 1);  // no flip word: eFlipSurface
  EXPECT_EQ(b.lib().FindStack(qeString("VIA"))->GetKindFlags(), 0x2020000u);  // eVia without bVia
  // Neither side has a pad: counts as the same on both sides.
  EXPECT_EQ(b.lib().FindStack(qeString("NOPADS"))->GetFlipMode(), 1);
}

TEST(QeaBind, NetsOfTheFixture) {
  qeTest::Board b;
  qeTest::ReadInto(b, qeTest::DataPath("board.qea"));
  const auto segments = b.Children<qeNetSeg>(QE_TYPE_NETSEG);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(Str(segments[0]->GetNetName()), "GND");
  const auto arcs = b.Children<qeNetSegArc>(QE_TYPE_NETSEGARC);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_DOUBLE_EQ(arcs[0]->end.x, 10);
  EXPECT_DOUBLE_EQ(arcs[0]->end.y, 10);
  EXPECT_DOUBLE_EQ(arcs[0]->GetCenter().x, 10);
  EXPECT_DOUBLE_EQ(arcs[0]->GetCenter().r, 5);
  EXPECT_EQ(arcs[0]->GetLayer(), 2);

  // The eParent fill takes the eActual piece (the only fill on its layer)
  // and the three legs from (100, 100) as one tie.
  const auto fills = b.Children<qeNetFill>(QE_TYPE_NETFILL);
  // A single fill shows that the eActual piece was not turned into an area of its own.
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0]->GetShapes().GetCount(), 1);
  ASSERT_EQ(fills[0]->GetTies().GetCount(), 1);
  EXPECT_EQ(fills[0]->GetTies().GetAt(0)->GetSpokes().GetCount(), 3);
  EXPECT_EQ(b.Children<qeNetTear>(QE_TYPE_NETTEAR).size(), 1u);
}

TEST(QeaBind, TieGroupingAndUnboundLegs) {
  // Must come before Bound, whose constructor already binds and sends the reports counted below.
  qeTest::MsgCapture capture;
  Bound b({"STACKUP|eMXE|4", "LAYER|1|\"T\"|\"\"|0|eConductor", "LAYER|2|\"A\"|\"\"|0|ePlane",
           "LAYER|3|\"B\"|\"\"|0|ePlane", "LAYER|4|\"C\"|\"\"|0|eConductor", "END|STACKUP",
           "LAYOUT|eMil|0|0|1|1|0|0|0|0|2",
           "NET|\"GND\"|0|2|0|0|5",
           "FILL|2|0|eParent|T|4|0", "POINT|0|0", "POINT|100|0", "POINT|100|100", "POINT|0|100", "END|FILL",
           "FILL|3|0|eParent|T|4|0", "POINT|0|0", "POINT|100|0", "POINT|100|100", "POINT|0|100", "END|FILL",
           "TIE|2|5|50|50|60|50", "TIE|2|5|50|50|40|50", "TIE|3|5|50|50|50|60",  // two ties: layers differ
           "TIE|2|5|500|500|510|500",                                            // in no fill
           "TIE|2|5|500|500|-10|-10",                                             // same point, tries again
           "END|NET",
           "NET|\"VCC\"|0|1|0|0|0",
           "FILL|2|0|eChild|T|3|0", "POINT|1|1", "POINT|2|1", "POINT|2|2", "END|FILL",  // joins the last parent
           "END|NET"});
  const auto fills = b.services.Children<qeNetFill>(QE_TYPE_NETFILL);
  ASSERT_EQ(fills.size(), 2u);
  ASSERT_EQ(fills[0]->GetTies().GetCount(), 1);
  // The two legs on layer 2 start at the same point (50, 50), so they form one tie with two
  // spokes. The leg on layer 3 starts there as well but goes to the other fill.
  EXPECT_EQ(fills[0]->GetTies().GetAt(0)->GetSpokes().GetCount(), 2);
  EXPECT_EQ(fills[0]->GetLayer(), 2);
  ASSERT_EQ(fills[1]->GetTies().GetCount(), 1);
  EXPECT_EQ(fills[1]->GetTies().GetAt(0)->GetSpokes().GetCount(), 1);
  // The child is on layer 2 and in net VCC, yet it lands in the GND fill on layer 3: neither layer
  // nor net is compared, only which parent came last.
  EXPECT_EQ(fills[1]->GetShapes().GetCount(), 1);  // the eChild piece of the next net
  int unbound = 0;
  for (const auto& r : capture.reports())
    if (r.message == "Can't find Fill to assign ThermalTie at (500.00, 500.00).") {
      ++unbound;
      EXPECT_EQ(r.level, QE_REPORT_TRANSCRIPT);
    }
  // A leg that finds no fill starts no tie that later legs could join, so the second leg from the
  // same point is reported again.
  EXPECT_EQ(unbound, 2);
}

TEST(QeaBind, ComponentsCellsAndVias) {
  qeTest::Board b;
  qeTest::ReadInto(b, qeTest::DataPath("board.qea"));
  const qeLibComp* cell = b.library.FindComp(qeString("R0805"));
  ASSERT_NE(cell, nullptr);
  const auto comps = b.Children<qeInstComp>(QE_TYPE_INSTCOMP);
  ASSERT_EQ(comps.size(), 2u);
  EXPECT_EQ(Str(comps[0]->GetRefDes()), "R1");
  EXPECT_DOUBLE_EQ(comps[0]->GetAngle(), 90);
  EXPECT_EQ(Str(comps[0]->GetAttributeValue(qeString("Power"))), "0.125W");
  ASSERT_EQ(comps[0]->GetPins().GetCount(), 2);
  // The qualified name is the component's reference, a dot and the pin's number.
  EXPECT_EQ(Str(comps[0]->GetPins().GetAt(1)->GetQualifiedName()), "R1.2");
  // Mirrored on the bottom: 270 + 180 folds to 90; layer 4 is the bottom.
  EXPECT_DOUBLE_EQ(comps[1]->GetAngle(), 90);
  EXPECT_EQ(comps[1]->GetLayer(), 4094);
  EXPECT_DOUBLE_EQ(comps[1]->GetPins().GetAt(0)->GetAngle(), 270);

  const auto vias = b.Children<qeInstVia>(QE_TYPE_INSTVIA);
  ASSERT_EQ(vias.size(), 1u);
  EXPECT_EQ(Str(vias[0]->GetNetName()), "GND");
  const qeLibStack* stack = b.library.FindStack(qeString("VIA24"));
  EXPECT_EQ(stack->GetBuildups().GetCount(), 1);  // (1, 4094) was there already
  // The low 16 bits stay zero for a via through the whole board; BlindViaSpan shows them set.
  EXPECT_EQ(stack->GetKindFlags() & 0xFFFF, 0u);
  EXPECT_EQ(b.Children<qeInstPin>(QE_TYPE_INSTPIN).size(), 1u);  // the mounting hole
}

TEST(QeaBind, BlindViaSpan) {
  // The stack itself says nothing about the span. Only the VIA line does, with layers 2 to 4 of a
  // four-layer board.
  Bound b({"STACKUP|eMXE|4", "LAYER|1|\"T\"|\"\"|0|eConductor", "LAYER|2|\"A\"|\"\"|0|ePlane",
           "LAYER|3|\"B\"|\"\"|0|ePlane", "LAYER|4|\"C\"|\"\"|0|eConductor", "END|STACKUP",
           "LIBRARY|1|0|1|0", "PADLIB|\"A\"|eMil|eRegular|eCircle|0|0|10|10|0",
           "STACKLIB|\"V\"|eMil|eVia|1|T", "PAD|\"A\"|1", "END|STACKLIB", "END|LIBRARY",
           "LAYOUT|eMil|0|0|1|1|0|0|0|0|1", "NET|\"N\"|0|0|1|0|0", "VIA|\"V\"|5|5|2|4", "END|NET"});
  const qeLibStack* stack = b.lib().FindStack(qeString("V"));
  // The span differs from the first build-up, so it is added behind it. Its last layer, 4, is the
  // bottom one and is stored as 4094.
  ASSERT_EQ(stack->GetBuildups().GetCount(), 2);
  EXPECT_EQ(stack->GetBuildups().GetAt(1).first, 2);
  EXPECT_EQ(stack->GetBuildups().GetAt(1).last, 4094);
  EXPECT_EQ(stack->GetKindFlags(), 0x1020002u);
}

TEST(QeaBind, Texts) {
  qeTest::Board b;
  qeTest::ReadInto(b, qeTest::DataPath("board.qea"));
  const auto texts = b.Children<qePcbLabel>(QE_TYPE_PCBLABEL);
  // Only the free text counts here. The label of R1 stays with its component and is reached
  // through GetLabels below.
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->GetLabelKind(), 1);
  EXPECT_EQ(Str(*texts[0]), "TEST BOARD");
  EXPECT_EQ(texts[0]->GetLayer(), 0x10002FFE);
  EXPECT_EQ(texts[0]->hJustify, 1);
  const auto comps = b.Children<qeInstComp>(QE_TYPE_INSTCOMP);
  ASSERT_EQ(comps[0]->GetLabels().GetCount(), 1);
  EXPECT_EQ(static_cast<const qePcbLabel*>(comps[0]->GetLabels().GetAt(0))->GetLabelKind(), 2);
}

TEST(QeaBind, EditedAndInnerLayerComponents) {
  // U1 and U4 sit on inner layer 3. U2 and U3 sit on top and have the last field, which marks an
  // edited component, set to T. All four use the base cell C1.
  Bound b({"STACKUP|eMXE|4", "LAYER|1|\"T\"|\"\"|0|eConductor", "LAYER|2|\"A\"|\"\"|0|ePlane",
           "LAYER|3|\"B\"|\"\"|0|ePlane", "LAYER|4|\"C\"|\"\"|0|eConductor", "END|STACKUP",
           "LIBRARY|1|0|1|1", "PADLIB|\"A\"|eMil|eRegular|eCircle|0|0|10|10|0",
           "STACKLIB|\"P\"|eMil|eSMD|1|F", "PAD|\"A\"|eTop", "END|STACKLIB",
           "COMPLIB|\"C1\"|eMil|eIC|0|0|0|0|1|0|0", "PIN|\"P\"|0|0|0|F|\"1\"", "END|COMPLIB", "END|LIBRARY",
           "LAYOUT|eMil|0|0|1|1|0|0|0|4|0",
           "COMP|\"U1\"|\"C1\"|\"\"|\"\"|100|0|0|3|1|0|0|T", "PIN|\"P\"|110|0|0|F|\"1\"", "END|COMP",
           "COMP|\"U2\"|\"C1\"|\"\"|\"\"|100|0|90|1|1|0|0|T|F|T", "PIN|\"P\"|100|10|90|F|\"1\"", "END|COMP",
           "COMP|\"U3\"|\"C1\"|\"\"|\"\"|0|0|0|1|1|0|0|T|F|T", "PIN|\"P\"|0|0|0|F|\"1\"", "END|COMP",
           "COMP|\"U4\"|\"C1\"|\"\"|\"\"|0|0|0|3|1|0|0|T", "PIN|\"P\"|0|0|0|F|\"1\"", "END|COMP"});
  const auto comps = b.services.Children<qeInstComp>(QE_TYPE_INSTCOMP);
  ASSERT_EQ(comps.size(), 4u);
  EXPECT_EQ(Str(comps[0]->GetLinkName()), "C1_L3");
  // Edited components each get a cell of their own, numbered in input order, even when they share
  // a base cell.
  EXPECT_EQ(Str(comps[1]->GetLinkName()), "C1_Edit1");
  EXPECT_EQ(Str(comps[2]->GetLinkName()), "C1_Edit2");
  EXPECT_EQ(Str(comps[3]->GetLinkName()), "C1_L3");  // one cell per cell name and inner layer

  const qeLibStack* inner = b.lib().FindStack(qeString("P_L3"));
  ASSERT_NE(inner, nullptr);
  EXPECT_NE(inner->GetPads().Lookup(4095), nullptr);  // the top pad copied to the inner layers
  // The pin points at the build-up with index 1, the one checked next, which starts on layer 3.
  // Index 0 is the stack's first build-up.
  EXPECT_EQ(comps[0]->GetPins().GetAt(0)->GetSpanIndex(), 1);
  EXPECT_EQ(inner->GetBuildups().GetAt(1).first, 3);

  // The edited cell holds the pin in its own coordinates: (100, 10) on a
  // component at (100, 0) turned by 90 degrees is (10, 0) in the cell.
  const qeLibComp* edit1 = b.lib().FindComp(qeString("C1_Edit1"));
  ASSERT_NE(edit1, nullptr);
  ASSERT_EQ(edit1->GetChildren().GetCount(), 1);
  const auto* pin = static_cast<const qeInstPin*>(edit1->GetChildren().GetAt(0));
  // Compared with a tolerance because turning by 90 degrees goes through a sine and cosine that
  // are not exact.
  EXPECT_NEAR(pin->GetOrigin().x, 10, 1e-9);
  EXPECT_NEAR(pin->GetOrigin().y, 0, 1e-9);
}

// The cell made for an edited component holds its shapes mirrored back when
// the component is mirrored: an arc must then turn the other way, or it bulges
// to the wrong side of its chord.
TEST(QeaBind, EditedCellShapesKeepTheirArcPaths) {
  Bound b({"STACKUP|eMXE|2", "LAYER|1|\"T\"|\"\"|0|eConductor", "LAYER|2|\"B\"|\"\"|0|eConductor", "END|STACKUP",
           "LIBRARY|0|0|0|1", "COMPLIB|\"C1\"|eMil|eIC|0|0|0|0|0|0|0", "END|COMPLIB", "END|LIBRARY",
           "LAYOUT|eMil|0|0|1|1|0|0|0|2|0",
           // Both components hold the same outline on the board: a half circle
           // below the chord from (90, 0) to (110, 0), with a void bulging up.
           "COMP|\"U1\"|\"C1\"|\"\"|\"\"|100|0|0|1|0|0|1|T|F|T",
           "SHAPE|eAssem_Top|1|eStatic|F|3|1", "POINT|90|0", "POINT|100|0|10", "POINT|110|0",
           "VOID|3", "POINT|95|0", "POINT|100|0|-5", "POINT|105|0", "END|VOID", "END|SHAPE", "END|COMP",
           "COMP|\"U2\"|\"C1\"|\"\"|\"\"|100|0|0|2|0|0|1|T|T|T",
           "SHAPE|eAssem_Btm|1|eStatic|F|3|1", "POINT|90|0", "POINT|100|0|10", "POINT|110|0",
           "VOID|3", "POINT|95|0", "POINT|100|0|-5", "POINT|105|0", "END|VOID", "END|SHAPE", "END|COMP"});
  // Expected points are the board's minus the component's place: 90 - 100 = -10 for the outline.
  // The void starts at 95 - 100 = -5, which is why half of firstX is used for it.
  struct Case {
    const char* cell;
    double firstX, outlineR, voidR;
    int32_t layer;
  } cases[] = {
      {"C1_Edit1", -10, 10, -5, 0x10003001},
      // Mirrored back in y: the points stay on the x axis, but both arcs turn.
      {"C1_Edit2", -10, -10, 5, 0x10003001},
  };
  for (const Case& c : cases) {
    const qeLibComp* cell = b.lib().FindComp(qeString(c.cell));
    ASSERT_NE(cell, nullptr) << c.cell;
    ASSERT_EQ(cell->GetChildren().GetCount(), 1) << c.cell;
    const auto* shape = static_cast<const qePcbShape*>(cell->GetChildren().GetAt(0));
    // U2's shape was read on the bottom assembly layer but must carry the same code as U1's on the
    // top one, as a cell is always held as seen from the top.
    EXPECT_EQ(shape->GetLayer(), c.layer) << c.cell;
    // The middle vertex is the arc's centre. It keeps its place when y is flipped, so only the
    // sign of r tells the two cells apart.
    ExpectVertices(*shape->GetOutline(), {{c.firstX, 0, 0}, {0, 0, c.outlineR}, {-c.firstX, 0, 0}}, c.cell);
    ASSERT_EQ(shape->GetVoids().GetCount(), 1) << c.cell;
    ExpectVertices(*shape->GetVoids().GetAt(0), {{c.firstX / 2, 0, 0}, {0, 0, c.voidR}, {-c.firstX / 2, 0, 0}},
                   c.cell);
  }
}

// An edited component that was mirrored onto the bottom and changed nowhere
// gets a cell equal to its base cell: pins, texts and shapes come back to the
// cell's own place, angle, mirror flag, side and arc direction.
TEST(QeaBind, EditedCellOfAMirroredComponentMatchesItsBaseCell) {
  // The base cell is mirrored in y, turned by 90 and then moved. The label at (0, 30) goes to (0,
  // -30), then (30, 0), then (1030, 500). The pin at (-40, 0) goes to (0, -40) and (1000, 460).
  Bound b({"STACKUP|eMXE|2", "LAYER|1|\"T\"|\"\"|0|eConductor", "LAYER|2|\"B\"|\"\"|0|eConductor", "END|STACKUP",
           "LIBRARY|1|0|1|1", "PADLIB|\"A\"|eMil|eRegular|eCircle|0|0|10|10|0",
           "STACKLIB|\"P\"|eMil|eSMD|1|F", "PAD|\"A\"|eTop", "END|STACKLIB",
           "COMPLIB|\"C1\"|eMil|eIC|0|0|0|0|1|1|1", "PIN|\"P\"|-40|0|0|F|\"1\"",
           "LABEL|\"RefDes\"|\"U?\"|\"std\"|eSilk_Top|0|30|0|F|eLeft|eLower|20|25|4|0",
           "SHAPE|eAssem_Top|1|eStatic|F|3|0", "POINT|-10|0", "POINT|0|0|5", "POINT|10|0", "END|SHAPE",
           "END|COMPLIB", "END|LIBRARY",
           "LAYOUT|eMil|0|0|1|1|0|0|0|1|0",
           // C1 at (1000, 500), turned by 90 and mirrored: each item as the
           // board shows it.
           "COMP|\"U1\"|\"C1\"|\"\"|\"\"|1000|500|90|2|1|1|1|T|T|T",
           "PIN|\"P\"|1000|460|90|T|\"1\"",
           "LABEL|\"RefDes\"|\"U1\"|\"std\"|eSilk_Btm|1030|500|90|T|eLeft|eLower|20|25|4|0",
           "SHAPE|eAssem_Btm|1|eStatic|F|3|0", "POINT|1000|490", "POINT|1000|500|-5", "POINT|1000|510", "END|SHAPE",
           "END|COMP"});
  const qeLibComp* cell = b.lib().FindComp(qeString("C1_Edit1"));
  ASSERT_NE(cell, nullptr);
  // The children are expected as pin, text, shape, and the casts below rely on that order.
  ASSERT_EQ(cell->GetChildren().GetCount(), 3);
  const auto* pin = static_cast<const qeInstPin*>(cell->GetChildren().GetAt(0));
  EXPECT_NEAR(pin->GetOrigin().x, -40, 1e-9);
  EXPECT_NEAR(pin->GetOrigin().y, 0, 1e-9);
  EXPECT_NEAR(pin->GetAngle(), 0, 1e-9);
  EXPECT_FALSE(pin->IsMirrored());
  const auto* label = static_cast<const qePcbLabel*>(cell->GetChildren().GetAt(1));
  // Undoing the placement runs backwards: (1030, 500) less (1000, 500) is (30, 0), turned back it
  // is (0, -30), and flipping y gives (0, 30). Flipping before turning back would give (0, -30).
  EXPECT_NEAR(label->position.x, 0, 1e-9);
  EXPECT_NEAR(label->position.y, 30, 1e-9);
  EXPECT_NEAR(label->angle, 0, 1e-9);
  EXPECT_EQ(label->mirror, 0);
  // The label was read on the bottom silk layer and must return to the top one.
  EXPECT_EQ(label->GetLayer(), 0x10002001);
  const auto* shape = static_cast<const qePcbShape*>(cell->GetChildren().GetAt(2));
  EXPECT_EQ(shape->GetLayer(), 0x10003001);
  const std::vector<V> arc = Vertices(*shape->GetOutline());
  ASSERT_EQ(arc.size(), 3u);
  EXPECT_NEAR(arc[0].x, -10, 1e-9);
  // The board shows this arc with r -5. Mirroring it back restores the base cell's 5; with the
  // wrong sign the arc would bulge to the other side.
  EXPECT_NEAR(arc[1].r, 5, 1e-9);
  EXPECT_NEAR(arc[2].x, 10, 1e-9);
}

TEST(QeaBind, PlaneKeepoutsAndOutlines) {
  // All four shapes are read with the fill flag T, so a value of 0 in the table can only come from
  // the kind of layer.
  Bound b({"LIBRARY|0|0|0|1",
           "COMPLIB|\"K\"|eMil|eIC|0|0|0|0|0|0|4",
           "SHAPE|eKeepoutPlane_2|0|eStatic|T|3|0", "POINT|0|0", "POINT|1|0", "POINT|1|1", "END|SHAPE",
           "SHAPE|eKeepoutPlane|0|eStatic|T|3|0", "POINT|0|0", "POINT|1|0", "POINT|1|1", "END|SHAPE",
           "SHAPE|eKeepoutTrace_2|0|eStatic|T|3|0", "POINT|0|0", "POINT|1|0", "POINT|1|1", "END|SHAPE",
           "SHAPE|eBoardOutline|5|eStatic|T|3|0", "POINT|0|0", "POINT|1|0", "POINT|1|1", "END|SHAPE",
           "END|COMPLIB", "END|LIBRARY"});
  const qeLibComp* cell = b.lib().FindComp(qeString("K"));
  ASSERT_NE(cell, nullptr);
  ASSERT_EQ(cell->GetChildren().GetCount(), 4);
  // One row for each shape, in input order, since the loop uses the same index for the table and
  // the cell's children.
  struct Want {
    int32_t layer;
    int32_t keepoutFlags;
    int filled;
  } want[] = {
      {2, 0x10000, 1},            // on the conductor layer its number names, marked
      {0, 0x10000, 1},            // no number: marked, layer left as made
      {0x10021002, 0, 1},         // other keep-outs keep their layer and no mark
      {0x10001000, 0, 0},         // a board outline is never filled
  };
  for (int i = 0; i < 4; ++i) {
    const auto* shape = static_cast<const qePcbShape*>(cell->GetChildren().GetAt(i));
    EXPECT_EQ(shape->GetLayer(), want[i].layer) << i;
    EXPECT_EQ(shape->GetKeepoutFlags(), want[i].keepoutFlags) << i;
    EXPECT_EQ(shape->filled, want[i].filled) << i;
  }
}

TEST(QeaBind, FillKinds) {
  // The static and parent fills share layer 1. The generated piece is alone on layer 3, so there
  // is no area there for it to join.
  Bound b({"LAYOUT|eMil|0|0|1|1|0|0|0|0|1",
           "NET|\"N\"|0|3|0|0|0",
           "FILL|1|0|eStatic|T|4|0", "POINT|0|0", "POINT|10|0", "POINT|10|10", "POINT|0|10", "END|FILL",
           "FILL|1|0|eParent|T|4|0", "POINT|20|0", "POINT|30|0", "POINT|30|10", "POINT|20|10", "END|FILL",
           "FILL|3|0|eGenerate|T|4|0", "POINT|40|0", "POINT|50|0", "POINT|50|10", "POINT|40|10", "END|FILL",
           "END|NET"});
  const auto fills = b.services.Children<qeNetFill>(QE_TYPE_NETFILL);
  ASSERT_EQ(fills.size(), 3u);
  // A static copper area is shown by its one piece, and takes its box.
  EXPECT_EQ(fills[0]->GetMode(), 1);
  ASSERT_EQ(fills[0]->GetShapes().GetCount(), 1);
  // The box comes from the piece, whose points run from 0 to 10.
  EXPECT_DOUBLE_EQ(fills[0]->GetBoundBox().GetMaxX(), 10);
  // Poured areas have an outline of their own: the parent, and the area
  // made for a generated piece that no fill of its layer holds.
  EXPECT_EQ(fills[1]->GetMode(), 2);
  EXPECT_EQ(fills[2]->GetMode(), 2);
  EXPECT_EQ(fills[2]->GetLayer(), 3);
  ASSERT_NE(fills[2]->GetOutline(), nullptr);
  // The generated piece is both the reason the area was made and its one shape, so it must not be
  // lost or added twice.
  EXPECT_EQ(fills[2]->GetShapes().GetCount(), 1);
}
