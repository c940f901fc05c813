/*
 * Checks the reader at three depths: single lines fed through LineReader, whole files whose
 * records are inspected while the reader lives, and boards after the post-read steps have linked
 * them. The reader runs those last steps when it is destroyed, which is why readers often sit in
 * an inner block that closes before the board is examined. A MsgCapture must exist before the
 * action whose messages it is to catch. Tests that need their own input write it to a temporary
 * directory named by process id and remove it at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "bench/formats/qea/qea_board_generator.h"
#include "formats/framework/qeBoardSummary.h"
#include "formats/framework/qeLibBoardServices.h"
#include "formats/qea/qePcbParserMXE.h"
#include "formats/qea/qeQeaScan.h"
#include "formats/qea/qeQeaSummary.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeMgrConnection.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTie.h"
#include "model/qeNetTrace.h"
#include "model/qeTypeCodes.h"
#include "qea_support.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
namespace fs = std::filesystem;

namespace {

// A reader attached to a board with a layer manager, fed single lines.
struct LineReader {
  // Declared before the reader, because members are destroyed in reverse order: the reader keeps
  // using the services until its own end, so they have to outlive it.
  qeTest::LayerServices services;
  qePcbParserMXE reader{qeFile("/nowhere/lines.qea")};
  LineReader() {
    reader.SetBoardServices(&services);
    // Attach without reading: the missing input raises after attaching.
    try {
      reader.Parse(qeTest::FakeBoard());
    } catch (uint32_t) {
    }
  }
  // Lines go straight to ReadLine, so no version line is needed first, and the reader's state
  // carries over from one call to the next. A code raised by a line passes through to the caller.
  void Feed(std::initializer_list<const char*> lines) {
    for (const char* l : lines) {
      std::string s(l);
      for (char& c : s)
        if (c == '|') c = '\t';
      // The text is copied and its separators swapped first, since the literals passed in cannot
      // be changed in place.
      reader.ReadLine(qeString(s.c_str()));
    }
  }
  const qePcbTransUtilQEA& rec() const { return reader.GetRecords(); }
};

// Copies into a std::string so that comparisons go by text and a failing check prints it.
std::string Str(const qeString& s) { return static_cast<const char*>(s); }

}  // namespace

TEST(QeaReader, FixtureWithEveryRecordKind) {
  qeTest::Board b;
  qeTest::MsgCapture capture;
  // Kept outside the block because the reader that counts the steps is gone when the value is
  // checked.
  int32_t stepsAfterParse = 0;
  {
    qePcbParserMXE reader(qeFile(qeTest::DataPath("board.qea").c_str()));
    reader.Parse(&b.board);
    // Taken before the reader is destroyed, so it counts the reading and binding steps only. The
    // remaining seven of the 25 run at the closing brace.
    stepsAfterParse = reader.GetCurStep();
    const qePcbTransUtilQEA& r = reader.GetRecords();

    EXPECT_EQ(b.board.GetDesignKind(), 0x30000);  // eMXE
    EXPECT_EQ(reader.GetBottomLayer(), 4);
    ASSERT_EQ(r.layers.GetCount(), 4);
    EXPECT_EQ(Str(r.layers.GetAt(1).strName), "GND");
    EXPECT_EQ(r.layers.GetAt(1).eLayerType, 2u);
    EXPECT_TRUE(r.layers.GetAt(1).bNegative);

    EXPECT_EQ(r.padLibs.GetCount(), 5);
    EXPECT_EQ(r.padLibs.GetAt(1).eSymbol, 0x1000000u);
    EXPECT_DOUBLE_EQ(r.padLibs.GetAt(1).nCorner, 5);
    const stPADLIB_QEA& custom = r.padLibs.GetAt(4);
    EXPECT_EQ(custom.eSymbol, 0u);  // eCustom is no table word
    EXPECT_DOUBLE_EQ(custom.nTieWidth, 8);
    ASSERT_EQ(custom.shapes.GetCount(), 1);
    EXPECT_EQ(custom.shapes.GetAt(0).points.GetCount(), 4);
    ASSERT_EQ(custom.shapes.GetAt(0).voids.GetCount(), 1);
    EXPECT_DOUBLE_EQ(custom.shapes.GetAt(0).voids.GetAt(0).GetAt(2).y, 2);

    ASSERT_EQ(r.holeLibs.GetCount(), 2);
    EXPECT_EQ(r.holeLibs.GetAt(0).eDrill, 2u);
    EXPECT_EQ(Str(r.holeLibs.GetAt(0).strFigure), "A");
    EXPECT_EQ(r.holeLibs.GetAt(1).eSymbol, 0x400u);

    ASSERT_EQ(r.stackLibs.GetCount(), 3);
    const stSTACKLIB_QEA& via = r.stackLibs.GetAt(0);
    EXPECT_EQ(Str(via.strHole), "D32");
    EXPECT_TRUE(via.bVia);
    EXPECT_EQ(via.eBtmFlip, 0u);
    EXPECT_EQ(via.pads.GetAt(1).eLayer, 4094u);  // the last conductor number
    const stSTACKLIB_QEA& th = r.stackLibs.GetAt(2);
    EXPECT_EQ(Str(th.strGeomOrigin), "VIA24");
    EXPECT_EQ(th.pads.GetAt(1).eLayer, 0u);
    // The same number pattern as the named layers checked below: 0x10006001 is Solder Mask Top,
    // and its bottom partner ends in FFE.
    EXPECT_EQ(th.pads.GetAt(2).eLayer, 0x10006001u);

    ASSERT_EQ(r.compLibs.GetCount(), 2);
    EXPECT_EQ(r.compLibs.GetAt(0).ePackage, 0x20002u);  // class word
    EXPECT_EQ(r.compLibs.GetAt(0).pins.GetCount(), 2);
    EXPECT_EQ(r.compLibs.GetAt(1).ePackage, 0x1000000u);
    EXPECT_EQ(r.compLibs.GetAt(1).shapes.GetAt(0).eLayer, 0x11000001u);

    EXPECT_EQ(r.layout.eUnit, 0u);
    EXPECT_EQ(r.layoutPins.GetCount(), 1);
    EXPECT_EQ(r.layoutLabels.GetCount(), 1);
    EXPECT_EQ(r.layoutLabels.GetAt(0).eSideHor, 1u);
    EXPECT_EQ(r.layoutLabels.GetAt(0).eSideVer, 64u);
    ASSERT_EQ(r.layoutShapes.GetCount(), 3);
    EXPECT_EQ(r.layoutShapes.GetAt(1).eLayer, 0x10021002u);
    EXPECT_EQ(r.layoutShapes.GetAt(2).eLayer, 0x10014003u);

    ASSERT_EQ(r.comps.GetCount(), 2);
    const stCOMP_QEA& r1 = r.comps.GetAt(0);
    EXPECT_EQ(Str(r1.strRefDes), "R1");
    EXPECT_TRUE(r1.bPlaced);
    EXPECT_TRUE(r1.bFixed);
    EXPECT_EQ(Str(r1.pins.GetAt(1).strNetName), "VCC");
    ASSERT_EQ(r1.props.GetCount(), 4);
    EXPECT_EQ(Str(r1.props.GetAt(3)), "0.125W");
    EXPECT_TRUE(r.comps.GetAt(1).bMirror);
    EXPECT_EQ(r.comps.GetAt(1).nLayer, 4);  // kept as written; binding maps it

    ASSERT_EQ(r.nets.GetCount(), 2);
    const stNET_QEA& gnd = r.nets.GetAt(0);
    EXPECT_EQ(gnd.traces.GetCount(), 2);
    EXPECT_DOUBLE_EQ(gnd.traces.GetAt(1).points.GetAt(1).r, 5);
    ASSERT_EQ(gnd.fills.GetCount(), 2);
    EXPECT_EQ(gnd.fills.GetAt(0).eShape, 2u);
    EXPECT_EQ(gnd.fills.GetAt(1).voids.GetAt(0).GetCount(), 4);
    EXPECT_EQ(gnd.vias.GetAt(0).nEnd, 4);
    EXPECT_EQ(gnd.tears.GetAt(0).points.GetCount(), 3);
    EXPECT_EQ(gnd.ties.GetCount(), 3);
    EXPECT_EQ(Str(r.nets.GetAt(1).strNet), "VCC");
  }
  // Layers: the stack-up, the fabrication pairs and the layers the layer
  // fields named.
  EXPECT_EQ(b.Name(1), "TOP");
  // The file numbers its bottom layer 4, but the board knows it as 4094, which is 0xFFE. The
  // bottom layers of the fabrication pairs end in the same digits, as in 0x10002FFE.
  EXPECT_EQ(b.Name(4094), "BOTTOM");
  EXPECT_EQ(b.Name(0x10002001), "Silk Screen Top");
  EXPECT_EQ(b.Name(0x10002FFE), "Silk Screen Bottom");
  EXPECT_EQ(b.Name(0x10006FFE), "Solder Mask Bottom");
  EXPECT_EQ(b.Name(0x10001000), "Board Outline");
  EXPECT_EQ(b.Name(0x10021002), "Trace Keepout2");
  EXPECT_EQ(b.Name(0x10014003), "<none>");
  EXPECT_EQ(b.Name(0x11000001), "Fab Notes");
  EXPECT_EQ(b.board.GetUnit(), 0);
  // Ten reading steps and eight binding steps; the pipeline ends at 25 of 25.
  EXPECT_EQ(stepsAfterParse, 18);
  // These messages are complete only once the reader has been destroyed, so they are checked after
  // the block.
  EXPECT_TRUE(capture.Contains("Loading... 100%"));
  EXPECT_TRUE(capture.Contains("Process End Parsing Board"));
  EXPECT_FALSE(capture.Contains("Too Few Tokens"));
  EXPECT_FALSE(capture.Contains("Too Many Tokens"));
}

// Field counts include the keyword, so "PADLIB" with nine values is ten fields. The table tests
// only the messages; what the accepted forms store is checked after the loop.
TEST(QeaReader, FieldCountTable) {
  struct Case {
    const char* name;
    const char* line;
    bool error;    // too few: skipped
    bool warning;  // too many: read, surplus ignored
  } cases[] = {
      {"padlib 10 fields", "PADLIB|\"P\"|eMil|eRegular|eCircle|0|0|10|10|0", false, false},
      {"padlib 9 fields", "PADLIB|\"P\"|eMil|eRegular|eCircle|0|0|10|10", true, false},
      {"padlib 13 fields", "PADLIB|\"P\"|eMil|eRegular|eCircle|0|0|10|10|0|1|2|3", false, true},
      {"holelib 6", "HOLELIB|\"H\"|eMil|eCircle|ePlated|10", true, false},
      {"stacklib 5", "STACKLIB|\"S\"|eMil|eSMD|0", false, false},
      {"complib 10", "COMPLIB|\"C\"|eMil|eIC|0|0|0|0|0|0", true, false},
      {"net 7", "NET|\"N\"|0|0|0|0|0", false, false},
      {"net 8", "NET|\"N\"|0|0|0|0|0|0", false, true},
      {"tie 8", "TIE|1|5|0|0|1|1|\"1\"", false, true},
      {"point 2", "POINT|1", true, false},
      {"layout 10", "LAYOUT|eMil|0|0|1|1|0|0|0|0", true, false},
      {"end 1", "END", true, false},
  };
  for (const Case& c : cases) {
    LineReader lr;
    // Fed before the capture exists, so a message about this line could not be taken for one about
    // the line under test.
    lr.Feed({"NET|\"N0\"|0|0|0|0|0"});  // a net to hang ties on
    qeTest::MsgCapture capture;
    lr.Feed({c.line});
    EXPECT_EQ(capture.Contains("Too Few Tokens"), c.error) << c.name;
    EXPECT_EQ(capture.Contains("Too Many Tokens"), c.warning) << c.name;
  }

  // What the accepted short and long forms store.
  LineReader lr;
  // The lines go in as one sequence: the LAYOUT opens the lists for the label, the components and
  // the net after it, and the TIE hangs on the net just before it. U1 has 12 fields and U2 all 16.
  lr.Feed({"PADLIB|\"P\"|eMil|eRegular|eCircle|0|0|10|10|0",
           "PADLIB|\"Q\"|eMil|eRegular|eCircle|0|0|10|10",
           "LAYOUT|eMil|0|0|1|1|0|1|0|2|1",
           "LABEL|\"N\"|\"V\"|\"F\"|1|0|0|0|F|eLeft|eUpper|1|2|3|4|7.5",
           "COMP|\"U1\"|\"C\"|\"P\"|\"V\"|1|2|3|1|0|0|0",
           "COMP|\"U2\"|\"C\"|\"P\"|\"V\"|1|2|3|1|0|0|0|T|T|T|T",
           "NET|\"N\"|0|0|0|0|1",
           "TIE|1|5|1|2|3|4|\"7\""});
  const auto& r = lr.rec();
  ASSERT_EQ(r.padLibs.GetCount(), 1);  // the nine-field PADLIB was skipped
  EXPECT_DOUBLE_EQ(r.padLibs.GetAt(0).nCorner, 0);
  EXPECT_EQ(r.padLibs.GetAt(0).shapes.GetCount(), 0);
  const stLABEL_QEA& label = r.layoutLabels.GetAt(0);
  // The sixteenth field of the LABEL line. The flags that would follow it are left out and read as
  // false.
  EXPECT_DOUBLE_EQ(label.nLineSpace, 7.5);
  EXPECT_FALSE(label.bRightread || label.bBold || label.bItalic || label.bUnderline);
  // U1 ends before its four flags, so they are false. U2 gives T for each of them, which shows
  // that all four are read from their own fields.
  EXPECT_FALSE(r.comps.GetAt(0).bPlaced || r.comps.GetAt(0).bMirror || r.comps.GetAt(0).bEdited ||
               r.comps.GetAt(0).bFixed);
  EXPECT_TRUE(r.comps.GetAt(1).bPlaced && r.comps.GetAt(1).bMirror && r.comps.GetAt(1).bEdited &&
              r.comps.GetAt(1).bFixed);
  const stTIELEG_QEA& tie = r.nets.GetAt(0).ties.GetAt(0);
  EXPECT_DOUBLE_EQ(tie.nY2, 4);
  // The eighth field, "7", is surplus in this layout, so the pin number stays empty while the four
  // coordinates before it are stored.
  EXPECT_EQ(Str(tie.strPinNum), "");
}

// Properties are kept as one flat list in which names and values alternate, so two pairs make four
// entries.
TEST(QeaReader, PropPairs) {
  LineReader lr;
  lr.Feed({"PROP|K|V"});  // no component yet: dropped
  lr.Feed({"LAYOUT|eMil|0|0|1|1|0|0|0|1|0", "COMP|\"U1\"|\"C\"|\"P\"|\"V\"|0|0|0|1|0|0|0"});
  lr.Feed({"PROP|K1|V1|K2|V2"});
  EXPECT_EQ(lr.rec().comps.GetAt(0).props.GetCount(), 4);
  qeTest::MsgCapture capture;
  lr.Feed({"PROP|K1|V1|K2"});
  EXPECT_TRUE(capture.Contains("Too Many Tokens"));
  // Three and not seven: a further PROP line replaces the component's list. The odd field count
  // brings a warning, yet the fields are stored.
  EXPECT_EQ(lr.rec().comps.GetAt(0).props.GetCount(), 3);
}

// The stack-up comes first because resolving a number depends on it: with four conductors, 4 is
// the bottom and becomes 4094, while 2 stays 2. The suffix _4 in eSolder_4 leads to the bottom
// mask in the same way.
TEST(QeaReader, LayerResolution) {
  LineReader lr;
  lr.Feed({"STACKUP|eMXE|4", "LAYER|1|\"T\"|\"\"|0|eConductor", "LAYER|2|\"A\"|\"\"|0|eConductor",
           "LAYER|3|\"B\"|\"\"|0|eConductor", "LAYER|4|\"C\"|\"\"|0|eConductor", "END|STACKUP"});
  struct Case {
    const char* field;
    uint32_t id;
  } cases[] = {
      {"eSilk_Top", 0x10002001}, {"eSilk_Btm", 0x10002FFE},      {"eKeepoutTrace_2", 0x10021002},
      {"eKeepoutPlane_3", 0x10014003}, {"eBoardOutline", 0x10001000}, {"eTop", 1},
      {"eInner", 4095},          {"eAll", 0},                    {"eSheetOutline", 0},
      {"4", 4094},               {"0", 0},                       {"2", 2},
      {"eSolder_4", 0x10006FFE}, {"eKeepoutVia_2", 0x10015002},  {"", 0},
  };
  // Resolving a field can also add its layer to the board, so the name checks below depend on this
  // loop having run. None of these fields is quoted, so the numbering of quoted names starts
  // afresh after it.
  for (const Case& c : cases) EXPECT_EQ(lr.reader.ResolveLayer(qeString(c.field)), c.id) << c.field;
  EXPECT_EQ(lr.services.Name(0x10002001), "Silk Screen Top");
  EXPECT_EQ(lr.services.Name(0x10002FFE), "Silk Screen Bottom");
  EXPECT_EQ(lr.services.Name(0x10021002), "Trace Keepout2");
  EXPECT_EQ(lr.services.Name(0x10015002), "Via Keepout2");
  // A plane keepout gets its id but no layer. The trace and via keepouts above get both.
  EXPECT_EQ(lr.services.Name(0x10014003), "<none>");
  EXPECT_EQ(lr.services.Name(0x10001000), "Board Outline");

  // Quoted names: numbered by the quoted fields met so far; a name found
  // again among the user layers is reused; a class layer's name is not.
  EXPECT_EQ(lr.reader.ResolveLayer(qeString("\"Doc\"")), 0x11000001u);
  // The second "Doc" gets its old id back but still counts as a quoted field, so the next new name
  // takes number 3 and not 2.
  EXPECT_EQ(lr.reader.ResolveLayer(qeString("\"Doc\"")), 0x11000001u);
  // A layer of this name already exists at 0x10001000, but that one belongs to the fixed classes.
  // The quoted name therefore makes a user layer of its own, and two layers then share the name.
  EXPECT_EQ(lr.reader.ResolveLayer(qeString("\"Board Outline\"")), 0x11000003u);
  EXPECT_EQ(lr.reader.ResolveLayer(qeString("\"X\"")), 0x11000004u);
  EXPECT_EQ(lr.reader.ResolveLayer(qeString("\"Fab\"")), 0x11000005u);
  EXPECT_EQ(lr.services.Name(0x11000005), "Fab");
  EXPECT_EQ(lr.services.Name(0x11000003), "Board Outline");
}

// 20180629 is the oldest version accepted, so the table tests the day before it and the day
// itself. A version line with a missing or empty value counts as too old, while a comment that is
// no version line is passed over.
TEST(QeaReader, VersionGate) {
  struct Case {
    const char* line;
    bool raises;
  } cases[] = {
      {"#|Version|:|20180628", true},  {"#|Version|:|20180629", false}, {"#|Version|:|20180803", false},
      {"#|Version|:", true},           {"#|Version|:|", true},          {"#", false},
      {"#|free text", false},
  };
  for (const Case& c : cases) {
    LineReader lr;
    bool raised = false;
    uint32_t code = 0;
    qeTest::MsgCapture capture;
    try {
      lr.Feed({c.line});
    } catch (uint32_t thrown) {
      // Only remembered here and checked after the block, so that a case which should raise but
      // does not is reported too.
      raised = true;
      code = thrown;
    }
    EXPECT_EQ(raised, c.raises) << c.line;
    if (c.raises) {
      EXPECT_EQ(code, 0x30u);
      // The message names the file by the last part of the path LineReader was given.
      EXPECT_TRUE(capture.Contains("lines.qea is too old")) << c.line;
    }
  }
}

// Announced counts do not limit what is stored: the net announces two traces and keeps three, and
// the third trace announces two points and keeps three. Which record a POINT goes to is decided by
// what was opened last.
TEST(QeaReader, ContextsAndSurplusRecords) {
  LineReader lr;
  lr.Feed({"PAD|\"P\"|1"});  // no padstack yet: dropped
  lr.Feed({"LAYOUT|eMil|0|0|1|1|0|0|1|0|1",
           "NET|\"N\"|2|0|0|0|0",
           "TRACE|1|5|1", "POINT|0|0", "END|TRACE",
           "TRACE|1|5|1", "POINT|1|1", "END|TRACE",
           "TRACE|1|5|2", "POINT|2|2", "POINT|3|3", "POINT|4|4", "END|TRACE",  // one point too many
           "END|NET",
           "SHAPE|1|0|eStatic|T|1|0", "POINT|5|5",
           "VOID|1", "POINT|6|6", "END|VOID", "VOID|2", "POINT|7|7", "POINT|8|8", "END|VOID",
           "END|SHAPE", "POINT|9|9"});  // still goes into the last void
  const auto& r = lr.rec();
  const stNET_QEA& net = r.nets.GetAt(0);
  ASSERT_EQ(net.traces.GetCount(), 3);
  EXPECT_EQ(net.traces.GetAt(2).points.GetCount(), 3);
  const stSHAPE_QEA& shape = r.layoutShapes.GetAt(0);
  EXPECT_EQ(shape.points.GetCount(), 1);
  ASSERT_EQ(shape.voids.GetCount(), 2);
  // The second void gets (7, 7) and (8, 8) and then (9, 9), which arrives after END|SHAPE. The
  // shape's own outline keeps its single point.
  EXPECT_EQ(shape.voids.GetAt(1).GetCount(), 3);
  EXPECT_DOUBLE_EQ(shape.voids.GetAt(1).GetAt(2).x, 9);

  // In an empty set there is no padstack, shape or net to add to, so each of these calls has to
  // return null instead of a record without an owner.
  qePcbTransUtilQEA set;
  EXPECT_EQ(set.NextPad(), nullptr);
  EXPECT_EQ(set.NextShape(5), nullptr);
  EXPECT_EQ(set.NextShape(6), nullptr);
  EXPECT_EQ(set.NextTrace(), nullptr);
  EXPECT_EQ(set.NextPoint(3), nullptr);
  EXPECT_EQ(set.StartVoid(3), nullptr);
}

TEST(QeaReader, FieldConversions) {
  LineReader lr;
  // All quotes around the name are dropped. The unknown unit word gives 0, and the four numbers
  // show the conversion: a leading blank is skipped, text without a number gives 0, "-2x" is read
  // up to the x, and an empty field gives 0.
  lr.Feed({"HOLELIB|\"\"\"H\"\"|eWhatever|eCircle|eNPlated| 1.5e1|abc|-2x|"});
  const stHOLELIB_QEA& h = lr.rec().holeLibs.GetAt(0);
  EXPECT_EQ(Str(h.strGeom), "H");
  EXPECT_EQ(h.eUnit, 0u);
  EXPECT_DOUBLE_EQ(h.nWidth, 15);
  EXPECT_DOUBLE_EQ(h.nHeight, 0);
  EXPECT_DOUBLE_EQ(h.nTolPos, -2);
  EXPECT_DOUBLE_EQ(h.nTolNeg, 0);

  // Flag words in either case; anything else reads as false with a warning.
  struct Flag {
    const char* word;
    bool value;
    bool warned;
  } flags[] = {
      {"T", true, false},     {"t", true, false},      {"1", true, false},   {"TRUE", true, false},
      {"yes", true, false},   {"F", false, false},     {"f", false, false},  {"0", false, false},
      {"", false, false},     {"No", false, false},    {"false", false, false}, {"Y", false, true},
      {"2", false, true},     {"TT", false, true},
  };
  for (const Flag& f : flags) {
    LineReader flagged;
    qeTest::MsgCapture capture;
    // The word lands in the thirteenth field, the first one after the three counts, which is
    // bPlaced. For the empty word the line ends in a separator, so the field is present but empty.
    const std::string line = std::string("COMP|\"U1\"|\"C\"|\"P\"|\"V\"|0|0|0|1|0|0|0|") + f.word;
    flagged.Feed({"LAYOUT|eMil|0|0|1|1|0|0|0|1|0", line.c_str()});
    EXPECT_EQ(flagged.rec().comps.GetAt(0).bPlaced, f.value) << f.word;
    EXPECT_EQ(capture.Contains("Not Bool Value"), f.warned) << f.word;
  }
}

TEST(QeaReader, NumbersReadAsTheLibraryReadsThem) {
  // Every text gives what std::from_chars gives, bit for bit, and fails
  // where it fails: plain decimals take the reader's own path, the rest the
  // library's.
  std::vector<std::string> texts = {
      "0", "-0", "-0.000000", "1250.000000", "-1250.500000", "0.1", "0.3", "1.", ".5", "-.5", "5.abc",
      "12.5.3", "12\"", "007", "9007199254740992", "9007199254740993", "9007199254740993.5",
      "123456789012345678", "1234567890123456789012", "0.0000000000000000000001", "0.00000000000000000000001",
      "1e5", "1.5e1", "2E-3", "1e", "1e+", "-", ".", "-.", "", "abc", "inf", "-nan", "+1", " 1", "0x10",
      "179769313486231570000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
      "1e400", "1e-400", "4.9406564584124654e-324", "0.1000000000000000055511151231257827",
  };
  // Coordinates as the exporter writes them, and with other precisions.
  std::mt19937 random(2026);
  // The generator has a fixed seed, so a failure comes back with the same texts on the next run.
  std::uniform_real_distribution<double> coordinate(-1e6, 1e6);
  for (int i = 0; i < 20000; ++i) {
    char text[64];
    // The precision runs from 0 to 11 decimals. The longest text, such as -1000000.00000000000,
    // has 20 characters and fits the buffer with room to spare.
    std::snprintf(text, sizeof text, "%.*f", i % 12, coordinate(random));
    texts.emplace_back(text);
  }
  for (const std::string& text : texts) {
    double expected = 12345;
    // Only the error code counts, not where parsing stopped, so "5.abc" is a success with the
    // value 5. A leading plus or blank is a failure, since std::from_chars accepts neither.
    const bool parsed = std::from_chars(text.data(), text.data() + text.size(), expected).ec == std::errc();
    // Both values start from the same number, which is not among the listed texts. A read that
    // reported success without storing anything would show up as 12345.
    double got = 12345;
    ASSERT_EQ(qeQeaReadReal(text, got), parsed) << text;
    if (!parsed) continue;
    uint64_t a = 0;
    uint64_t b = 0;
    // Comparing the bits tells -0 from 0 and lets two equal NaNs match, neither of which a
    // comparison with == would do.
    std::memcpy(&a, &expected, sizeof a);
    std::memcpy(&b, &got, sizeof b);
    ASSERT_EQ(b, a) << text;
  }
}

// Our writer's layout, known from its header, read by its own fields: the
// moved extents, thirteen-field components (angles of a mirrored one kept
// half a turn off, as the import layout has them), three-count nets whose
// fill block continues the routing block of the same name, fill SHAPE
// blocks, the teardrop width, the tie's moved far end and the pin field of
// a trace point.
TEST(QeaReader, ExportLayoutRecords) {
  LineReader r;
  qeTest::MsgCapture capture;
  // This header alone switches the reader to the export layout. It has to come before the records,
  // which are then taken apart by that layout's fields.
  r.Feed({"#  QEA Version : 1.0.0.000"});
  EXPECT_TRUE(r.reader.IsExportLayout());
  r.Feed({"STACKUP|eBRD|2", "LAYER|1|\"TOP\"|\"TOP\"|0.035000|eConductor|F",
          "LAYER|4094|\"BOT\"|\"BOT\"|0.035000|eConductor|F", "END|STACKUP",
          "LAYOUT|eMil|-15.000000|0.000000|30.000000|45.000000|0|0|1|1|3",
          "COMP|\"U1\"|\"C\"|\"P\"|\"V\"|10.000000|20.000000|90.000000|4094|1|0|T|T|F",
          "PIN|\"S\"|10.000000|20.000000|270.000000|T|\"1\"|\"N\"", "END|COMP",
          "NET|\"N\"|1|0|0", "TRACE|4094|8.000000|2", "POINT|0.000000|0.000000|0.000000|\"1\"",
          "POINT|10.000000|0.000000|0.000000", "END|TRACE",
          "TIE|4094|10.000000|50.000000|50.000000|72.000000|39.000000|1",
          "TEAR|4094|2.500000|1", "POINT|1.000000|1.000000|0.000000", "END|TEAR", "END|NET",
          "NET|\"N\"|0|0|1", "SHAPE|4094|0.000000|eStatic|T|3|1", "POINT|0|0|0", "POINT|9|0|0", "POINT|0|9|0",
          "VOID|3", "POINT|1|1|0", "POINT|2|1|0", "POINT|1|2|0", "END|VOID", "END|SHAPE", "END|NET",
          "END|LAYOUT"});
  // The level is tested as a bit mask, and a failing check prints the message that carried the
  // error bit.
  for (const qeTest::Report& report : capture.reports()) EXPECT_EQ(report.level & QE_LEVEL_ERROR, 0u) << report.message;
  EXPECT_FALSE(capture.Contains("Too Many"));

  // The extents stand in the file at one and a half times the expected values: -15 reads as -10,
  // 30 as 20 and 45 as 30.
  const stLAYOUT_QEA& layout = r.rec().layout;
  EXPECT_EQ(std::vector<double>({layout.nMinX, layout.nMinY, layout.nMaxX, layout.nMaxY}),
            std::vector<double>({-10, 0, 20, 30}));
  ASSERT_EQ(r.rec().comps.GetCount(), 1);
  const stCOMP_QEA& comp = r.rec().comps.GetAt(0);
  EXPECT_EQ(Str(comp.strRefDes), "U1");
  EXPECT_EQ(comp.nLayer, 4094);
  EXPECT_TRUE(comp.bPlaced);
  EXPECT_TRUE(comp.bMirror);
  EXPECT_FALSE(comp.bFixed);
  // The component is mirrored, so half a turn is added: 90 becomes 270. Its pin goes from 270 to
  // 450, which wraps to 90.
  EXPECT_DOUBLE_EQ(comp.nAngle, 270);
  ASSERT_EQ(comp.pins.GetCount(), 1);
  EXPECT_DOUBLE_EQ(comp.pins.GetAt(0).nAngle, 90);

  // The file has two NET blocks named "N", the first with the trace, tie and teardrop and the
  // second with the fill. They have to end up in one record.
  ASSERT_EQ(r.rec().nets.GetCount(), 1);
  const stNET_QEA& net = r.rec().nets.GetAt(0);
  EXPECT_EQ(Str(net.strNet), "N");
  ASSERT_EQ(net.traces.GetCount(), 1);
  EXPECT_EQ(net.traces.GetAt(0).eLayer, 4094u);
  EXPECT_EQ(net.traces.GetAt(0).points.GetCount(), 2);
  ASSERT_EQ(net.tears.GetCount(), 1);
  EXPECT_DOUBLE_EQ(net.tears.GetAt(0).nWidth, 2.5);
  ASSERT_EQ(net.ties.GetCount(), 1);
  const stTIELEG_QEA& tie = net.ties.GetAt(0);
  EXPECT_EQ(std::vector<double>({tie.nX1, tie.nY1}), std::vector<double>({50, 50}));
  // The leg starts at (50, 50) and is written to (72, 39), an offset of (22, -11). Divided by 1.1
  // that is (20, -10), so the far end is (70, 40). The division may round, hence the tolerance.
  EXPECT_NEAR(tie.nX2, 70, 1e-9);
  EXPECT_NEAR(tie.nY2, 40, 1e-9);
  // The SHAPE block stands inside a NET, so it is stored as a fill of that net, and the VOID
  // inside it goes with the fill.
  ASSERT_EQ(net.fills.GetCount(), 1);
  EXPECT_EQ(net.fills.GetAt(0).points.GetCount(), 3);
  ASSERT_EQ(net.fills.GetAt(0).voids.GetCount(), 1);
  EXPECT_EQ(net.fills.GetAt(0).voids.GetAt(0).GetCount(), 3);
}

// Without a header the layout shows in the bottom layer's number or a
// padstack's flip flag; the import layout's own records never switch it.
TEST(QeaReader, ExportLayoutIsKnownWithoutItsHeader) {
  // The first two cases each carry one sign of the export layout: a conductor numbered 4094, and a
  // T in STACKLIB's last field. The other two have the import forms in the same places, the number
  // 2 and the word eFlipNo.
  struct Case {
    std::vector<const char*> lines;
    bool exported;
  } cases[] = {
      {{"STACKUP|eBRD|2", "LAYER|1|\"T\"|\"T\"|0|eConductor|F", "LAYER|4094|\"B\"|\"B\"|0|eConductor|F"}, true},
      {{"STACKLIB|\"S\"|eMil|eSMD|0|F|T"}, true},
      {{"STACKUP|eMXE|2", "LAYER|1|\"T\"|\"T\"|0|eConductor", "LAYER|2|\"B\"|\"B\"|0|eConductor"}, false},
      {{"#|Version|:|20180803", "STACKLIB|\"S\"|eMil|eSMD|0|F|eFlipNo"}, false},
  };
  for (const Case& c : cases) {
    // A new reader for each case, so that a layout recognised in one cannot carry over into the
    // next.
    LineReader r;
    for (const char* line : c.lines) r.Feed({line});
    EXPECT_EQ(r.reader.IsExportLayout(), c.exported) << c.lines.back();
  }
}

// Bound from our writer's layout: the board geometry's pin comes back as a
// board pin where the geometry places it, the tie leg reaches the fill from
// the via it belongs to, and the bottom stays 4094 in a two-layer stack-up.
TEST(QeaReader, ExportLayoutBindsWhatTheWriterMoved) {
  qeTest::Board b;
  qeTest::ReadInto(b, qeTest::DataPath("export_ties.qea"));
  std::vector<std::string> pins;
  // Number and position go into one text each, so a single comparison covers how many pins there
  // are, their order and where they lie.
  for (const qeInstPin* pin : b.Children<qeInstPin>(QE_TYPE_INSTPIN))
    pins.push_back(Str(pin->GetPinNumber()) + " " + std::to_string(pin->GetOrigin().x) + "," +
                   std::to_string(pin->GetOrigin().y));
  EXPECT_EQ(pins, std::vector<std::string>({"MH1 10.000000,120.000000"}));
  const auto vias = b.Children<qeInstVia>(QE_TYPE_INSTVIA);
  ASSERT_EQ(vias.size(), 1u);
  const auto segs = b.Children<qeNetSeg>(QE_TYPE_NETSEG);
  ASSERT_EQ(segs.size(), 1u);
  EXPECT_EQ(segs[0]->GetLayer(), 4094);
  const auto fills = b.Children<qeNetFill>(QE_TYPE_NETFILL);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0]->GetLayer(), 4094);
  ASSERT_EQ(fills[0]->GetShapes().GetCount(), 1);
  EXPECT_EQ(fills[0]->GetShapes().GetAt(0)->GetVoids().GetCount(), 1);
  // The chain from fill to tie to leg is asserted link by link, because each GetAt(0) below needs
  // the list before it to have an entry.
  ASSERT_EQ(fills[0]->GetTies().GetCount(), 1);
  const qeNetTie* tie = fills[0]->GetTies().GetAt(0);
  ASSERT_EQ(tie->GetSpokes().GetCount(), 1);
  const qeGfxLine* leg = tie->GetSpokes().GetAt(0);
  EXPECT_EQ(std::vector<double>({leg->start.x, leg->start.y}), std::vector<double>({50, 50}));
  EXPECT_NEAR(leg->end.x, 70, 1e-9);
  EXPECT_NEAR(leg->end.y, 50, 1e-9);
  const qePcbLayer* bottom = b.layers.FindLayer(4094);
  ASSERT_NE(bottom, nullptr);
  EXPECT_TRUE(bottom->IsPlane());
  EXPECT_FALSE(bottom->IsPositive());
}

TEST(QeaReader, MissingUnreadableOrEmptyInputIsAnError) {
  const fs::path dir = fs::temp_directory_path() / ("qe_qea_in_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path empty = dir / "empty.qea";
  std::ofstream(empty).close();
  const fs::path blank = dir / "blank.qea";
  // A file with nothing but line ends holds no record, so it has to fail with the same message as
  // an empty one.
  std::ofstream(blank) << "\r\n\r\n";
  const fs::path folder = dir / "folder.qea";  // exists, cannot be read as a file
  fs::create_directories(folder);
  struct Case {
    std::string path;
    const char* fragment;
  } cases[] = {
      {(dir / "missing.qea").string(), "does not exist"},
      {empty.string(), "Invalid or unsupported data format"},
      {blank.string(), "Invalid or unsupported data format"},
      {folder.string(), "not accessible"},
  };
  for (const Case& c : cases) {
    qeTest::LayerServices services;
    qeTest::MsgCapture capture;
    bool raised = false;
    {
      // The reader lives in its own block, inside the lifetime of the services and the capture, so
      // both are still there when it is destroyed after a failed read.
      qePcbParserMXE reader(qeFile(c.path.c_str()));
      reader.SetBoardServices(&services);
      try {
        reader.Parse(qeTest::FakeBoard());
      } catch (uint32_t code) {
        raised = true;
        // The mask compares only bits 16 to 23, so the cases may differ in the lower 16 bits.
        EXPECT_EQ(code & 0xFF0000u, 0x10000u) << c.path;
      }
    }
    EXPECT_TRUE(raised) << c.path;
    EXPECT_TRUE(capture.Contains(c.fragment)) << c.path;
  }
  fs::remove_all(dir);
}

TEST(QeaReader, UppercasePcbExtensionIsReadAsQea) {
  const fs::path dir = fs::temp_directory_path() / ("qe_qea_pcb_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "design.PCB";
  // Overwriting is allowed so that a file left by an earlier run with the same process id does not
  // make the copy fail.
  fs::copy_file(qeTest::DataPath("board.qea"), file, fs::copy_options::overwrite_existing);
  qeTest::LayerServices services;
  {
    qePcbParserMXE reader(qeFile(file.c_str()));
    reader.SetBoardServices(&services);
    reader.Parse(qeTest::FakeBoard());
    // The same two components the fixture gives under its own name, so neither the extension nor
    // its upper case changes how the file is read.
    EXPECT_EQ(reader.GetRecords().comps.GetCount(), 2);
  }
  fs::remove_all(dir);
}

TEST(QeaReader, SummaryOfTheFixture) {
  qeTest::LayerServices services;
  qePcbParserMXE reader(qeFile(qeTest::DataPath("board.qea").c_str()));
  reader.SetBoardServices(&services);
  reader.Parse(qeTest::FakeBoard());
  // The whole text is compared, so any count that shifts fails the test. The bounds here leave out
  // stroke widths; on the finished board of the same file, checked further down, they grow to -5
  // -9 2005 1005.
  EXPECT_EQ(qeFormatQeaSummary(qeSummariseQea(reader.GetRecords())),
            "layers: 4\npads: 5\nholes: 2\npadstacks: 3\ncells: 2\nboard pins: 1\nboard texts: 1\n"
            "board shapes: 3\ncomponents: 2\ncomponent pins: 4\nnets: 2\ntraces: 2\nsegments: 1\n"
            "arcs: 1\nfills: 2\nvias: 1\nteardrops: 1\ntie legs: 3\nbounds: 0 0 2000 1000\n");
}

// Lines end at any run of CR and LF, so the fixture reads the same records
// and board with CRLF, LF or CR ends, with blank lines between its lines,
// and with or without an end after its last line.
TEST(QeaReader, AnyLineEndsReadTheSameBoard) {
  std::ifstream in(qeTest::DataPath("board.qea"), std::ios::binary);
  const std::string crlf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The variants are made by replacing CR LF. If the fixture had none, each of them would be the
  // unchanged file and the test would prove nothing.
  ASSERT_NE(crlf.find("\r\n"), std::string::npos);
  // Puts the given bytes in place of each CR LF. A last piece without a line end is copied as it
  // is and gets none.
  const auto replaced = [&](const std::string& end) {
    std::string out;
    for (size_t at = 0; at < crlf.size();) {
      const size_t next = crlf.find("\r\n", at);
      out += crlf.substr(at, next - at);
      if (next == std::string::npos) break;
      out += end;
      at = next + 2;
    }
    return out;
  };
  std::string noFinalEnd = replaced("\n");
  while (!noFinalEnd.empty() && noFinalEnd.back() == '\n') noFinalEnd.pop_back();
  const fs::path dir = fs::temp_directory_path() / ("qe_qea_ends_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // Gives records and board as one text. The records are summarised while the reader lives, the
  // board only after the inner block has destroyed it and the post-read steps are done.
  const auto read = [&](const std::string& bytes) {
    const fs::path path = dir / "board.qea";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    qeTest::Board b;
    std::string records;
    {
      qePcbParserMXE reader(qeFile(path.string().c_str()));
      reader.Parse(&b.board);
      records = qeFormatQeaSummary(qeSummariseQea(reader.GetRecords()));
    }
    return records + qeFormatBoardSummary(qeSummariseBoard(b.board));
  };
  const std::string expected = read(crlf);
  // The texts with a NUL are built with an explicit length, because a plain literal would end at
  // that byte. In the last case each record's line end is followed by a line that begins with NUL
  // and must be read as empty.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"LF", replaced("\n")},
      {"CR", replaced("\r")},
      {"blank lines and mixed runs", "\n\r\r\n" + replaced("\r\n\n\r\r")},
      {"no end after the last line", noFinalEnd},
      // A NUL byte ends the text of its line: what follows it up to the
      // line end is never read, and a line that begins with one is empty.
      {"a NUL and stray fields before each end", replaced(std::string("\0|stray|9", 9) + "\r\n")},
      {"lines that begin with a NUL", replaced("\n" + std::string("\0COMP|\"X\"", 10) + "\r")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read(c.bytes), expected);
  }
  fs::remove_all(dir);
}

TEST(QeaReader, BoardOfTheFixtureAfterTheLinkSteps) {
  qeTest::Board b;
  qeTest::ReadInto(b, qeTest::DataPath("board.qea"));
  stBoardSummary s = qeSummariseBoard(b.board);

  // Unrouted connections: VCC's two pins, and GND's pin on the bottom side,
  // which nothing routes. How the guide builder splits the rest is its own
  // business.
  EXPECT_GE(s.Count("guides"), 2);
  // The exact number of guides is left open, so they are taken out before the text comparison,
  // which is exact for everything else.
  std::erase_if(s.kinds, [](const auto& kind) { return kind.first == "guides"; });
  EXPECT_EQ(qeFormatBoardSummary(s),
            "components: 2\ncomponent pins: 4\ncomponent texts: 1\nboard pins: 1\nvias: 1\n"
            "segments: 1\narcs: 1\n"
            "traces: 2\n"  // the straight piece on layer 1 and the arc on layer 2 do not meet
            "fills: 1\n"   // the eActual piece joins the eParent fill
            "fill pieces: 1\nties: 1\ntie legs: 3\nteardrops: 1\nshapes: 3\ntexts: 1\n"
            "library: 5 pads, 2 holes, 3 padstacks, 2 cells\n"
            "nets: 2 (1 power)\n"
            // The outline's 10 wide stroke, and the arc (radius 5 about
            // (10, 0)) with half its 8 wide stroke below y = 0.
            "bounds: -5 -9 2005 1005\n"
            "layers: 13\n"
            "  0x00000001 TOP\n  0x00000002 GND\n  0x00000003 PWR\n  0x00000FFE BOTTOM\n"
            "  0x10001000 Board Outline\n  0x10002001 Silk Screen Top\n  0x10002FFE Silk Screen Bottom\n"
            "  0x10003001 Assembly Top\n  0x10003FFE Assembly Bottom\n  0x10006001 Solder Mask Top\n"
            "  0x10006FFE Solder Mask Bottom\n  0x10021002 Trace Keepout2\n  0x11000001 Fab Notes\n");

  // Design nets: one per NET record, found by the routed objects and pins.
  ASSERT_EQ(b.nets.GetNets().GetCount(), 2);
  const qeCadNet* gnd = b.nets.FindNet(qeString("GND"));
  ASSERT_NE(gnd, nullptr);
  EXPECT_TRUE(gnd->IsPower());
  EXPECT_FALSE(b.nets.FindNet(qeString("VCC"))->IsPower());
  // The pointers are compared, not the names, so routed objects must share the very net object the
  // net manager holds.
  for (const qeNetSeg* seg : b.Children<qeNetSeg>(QE_TYPE_NETSEG)) EXPECT_EQ(seg->GetNet(), gnd);
  for (const qeInstVia* via : b.Children<qeInstVia>(QE_TYPE_INSTVIA)) EXPECT_EQ(via->GetDesignNet(), gnd);
  const auto comps = b.Children<qeInstComp>(QE_TYPE_INSTCOMP);
  ASSERT_EQ(comps.size(), 2u);
  EXPECT_EQ(comps[0]->GetPins().GetAt(0)->GetDesignNet(), gnd);
  for (const qeNetTrace* trace : b.Children<qeNetTrace>(QE_TYPE_NETTRACE))
    EXPECT_EQ(Str(trace->GetNetName()), "GND");
  // The component's properties are registered as attribute names in use.
  const auto* keys = b.board.GetUsedAttributes().Lookup(QE_TYPE_INSTCOMP);
  // The attribute names are grouped by object type. Without this check a missing group would be
  // read through a null pointer on the next line.
  ASSERT_NE(keys, nullptr);
  EXPECT_TRUE(keys->Lookup(qeString("Tolerance")));
  EXPECT_TRUE(b.board.IsFollowingEdits());
}

namespace {

// The real board's services with the post-read steps run one at a time.
struct OneAtATime : qeLibBoardServices {
  // The only difference from the default services, so any difference between the two boards
  // compared below comes from running the steps side by side.
  bool OverlapsSteps() const override { return false; }
};

// What the link steps leave on a board, child by child in order: design
// nets, the connection points of pins, vias and trace ends with what meets
// there, the nets' power marks, the quadtree's answer for the whole board
// and the attribute names in use.
std::vector<std::string> Linked(qeLibBoard& board) {
  // One line per child in board order, then exactly four more: points, power, tree and attributes.
  // The test below finds them by their distance from the number of children, so their order must
  // not change without it.
  std::vector<std::string> out;
  auto net = [](const qeCadNet* n) { return n == nullptr ? std::string("-") : Str(n->GetNetName()); };
  // Prints the position, the lowest and highest layer and the number of objects that meet there,
  // or " @-" for an object without a connection point.
  auto point = [](const qeNetConn* c) {
    if (c == nullptr) return std::string(" @-");
    char text[96];
    std::snprintf(text, sizeof text, " @%.4f,%.4f/%u-%u*%d", c->GetPoint().x, c->GetPoint().y, c->GetLowestLayer(),
                  c->GetHighestLayer(), c->GetObjects().GetCount());
    return std::string(text);
  };
  auto pad = [&](const qeInstVia* v) { return net(v->GetDesignNet()) + point(v->GetConnection()); };
  const auto& children = board.GetChildren();
  std::vector<const qeCadPcb*> order;
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const qeCadPcb* child = children.GetAt(i);
    // Remembered so that the quadtree's answer can be printed as child indexes. Addresses differ
    // between two boards, indexes do not.
    order.push_back(child);
    std::string line = std::to_string(child->GetTypeCode());
    if (const auto* routed = dynamic_cast<const qePcbNet*>(child)) line += " " + net(routed->GetNet());
    if (const auto* trace = dynamic_cast<const qeNetTrace*>(child))
      line += point(trace->GetStartConnection()) + point(trace->GetEndConnection());
    if (child->GetTypeCode() == QE_TYPE_INSTPIN || child->GetTypeCode() == QE_TYPE_INSTVIA)
      line += " " + pad(static_cast<const qeInstVia*>(child));
    // A component's pins are not children of the board, so they are appended to the line of their
    // component, each with its net and its connection point.
    if (child->GetTypeCode() == QE_TYPE_INSTCOMP)
      for (int32_t p = 0; p < static_cast<const qeInstComp*>(child)->GetPins().GetCount(); ++p)
        line += " " + pad(static_cast<const qeInstComp*>(child)->GetPins().GetAt(p));
    out.push_back(line);
  }
  out.push_back("points " + std::to_string(board.GetConnectionManager().GetPositionCount()));
  std::string power = "power";
  if (const qeMgrNet* nets = board.GetNetManager())
    for (int32_t i = 0; i < nets->GetNets().GetCount(); ++i)
      if (nets->GetNets().GetAt(i)->IsPower()) power += " " + Str(nets->GetNets().GetAt(i)->GetNetName());
  out.push_back(power);
  qeContainerVector<qeCadPcb*> found;
  int32_t count = 0;
  // The children are printed in the order the tree returns them, so the comparison covers how the
  // tree was filled and not just what it holds.
  board.GetQuadTree().Query(board.GetBoundBox(), &found, count, QE_QUAD_OVERLAP);
  std::string tree = "tree";
  for (int32_t i = 0; i < count; ++i)
    tree += " " + std::to_string(std::find(order.begin(), order.end(), found.GetAt(i)) - order.begin());
  out.push_back(tree);
  const auto* keys = board.GetUsedAttributes().Lookup(QE_TYPE_INSTCOMP);
  out.push_back("attributes " + std::to_string(keys != nullptr ? keys->GetCount() : 0));
  return out;
}

}  // namespace

TEST(QeaReader, LinkStepsSideBySideLinkTheBoardAsOneAtATime) {
  // Steps that read nothing the others write overlap on the real board:
  // the board, and the steps' messages in their order, are those of the
  // steps run one after another.
  const fs::path dir = fs::temp_directory_path() / ("qe_qea_overlap_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string generated = (dir / "board.qea").string();
  qeBench::GenerateQeaBoard(generated, 600, 200, 8);
  for (const std::string& path : {generated, qeTest::DataPath("board.qea")}) {
    SCOPED_TRACE(path);
    // Keeps only the messages that begin with "Process ", in the order they came. Others, such as
    // the loading percentages, are left out of the comparison.
    auto steps = [](const qeTest::MsgCapture& capture) {
      std::vector<std::string> names;
      for (const auto& r : capture.reports())
        if (r.message.rfind("Process ", 0) == 0) names.push_back(r.message);
      return names;
    };
    qeTest::Board overlapped;
    std::vector<std::string> overlappedSteps;
    {
      // Each read has its own capture in its own block, so the messages of one run cannot get into
      // the list of the other.
      qeTest::MsgCapture capture;
      qeTest::ReadInto(overlapped, path);
      overlappedSteps = steps(capture);
    }
    qeTest::Board sequential;
    std::vector<std::string> sequentialSteps;
    {
      qeTest::MsgCapture capture;
      // Declared outside the reader's block because the post-read steps, which run as the reader
      // is destroyed, still use it. The messages are collected after that block for the same
      // reason.
      OneAtATime services;
      {
        // Deleting the reader runs the post-read steps.
        qePcbParserMXE reader{qeFile(path.c_str())};
        reader.SetBoardServices(&services);
        reader.Parse(&sequential.board);
      }
      sequentialSteps = steps(capture);
    }
    EXPECT_EQ(overlappedSteps, sequentialSteps);
    // Two empty lists would be equal too. This makes sure the steps were really reported.
    EXPECT_GT(overlappedSteps.size(), 14u);
    const std::vector<std::string> expected = Linked(sequential.board);
    EXPECT_EQ(Linked(overlapped.board), expected);
    // The board is linked: pins and ends joined at points, nets handed
    // out, every child in the tree.
    const int32_t children = sequential.board.GetChildren().GetCount();
    EXPECT_GT(sequential.board.GetConnectionManager().GetPositionCount(), 0);
    // Looks only at the lines of the children. A line counts when it has a connection point and no
    // point is preceded by "-", the mark for a missing net.
    EXPECT_TRUE(std::any_of(expected.begin(), expected.begin() + children, [](const std::string& line) {
      return line.find(" @") != std::string::npos && line.find(" - @") == std::string::npos;
    }));
    // The power line is the second after the children. If it were just the word, no net would have
    // been marked.
    EXPECT_NE(expected[static_cast<size_t>(children) + 1], "power");
    const std::string& tree = expected[static_cast<size_t>(children) + 2];
    // Each child in the tree's answer is printed with one space before it, so the number of spaces
    // is the number of children found.
    EXPECT_EQ(std::count(tree.begin(), tree.end(), ' '), children);
    EXPECT_TRUE(overlapped.board.IsFollowingEdits());
  }
  fs::remove_all(dir);
}
