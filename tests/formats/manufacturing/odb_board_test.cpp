// A whole ODB++ board: components and packages, nets with their pins, vias,
// traces and planes, padstacks built from the referenced pads and holes,
// and what no net took; in every form of the fixture job, in millimetres,
// and through the board archive.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "formats/framework/qeBoardSummary.h"
#include "formats/framework/qeManagedBoard.h"
#include "formats/manufacturing/qePcbParserODBView.h"
#include "foundation/qeArchive.h"
#include "geometry/qePolygon.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qePcbGraphicShape.h"
#include "model/qeTypeCodes.h"
#include "odb_support.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using qeTest::OdbData;
using qeTest::OdbSandbox;

namespace {

std::string Text(const qeString& s) { return static_cast<const char*>(s); }

std::string Num(double v, double scale) {
  char buffer[64];
  double x = v / scale;
  if (std::fabs(x) < 5e-7) x = 0;
  std::snprintf(buffer, sizeof buffer, "%.4f", x);
  return buffer;
}

std::string Pt(const qePoint& p, double scale) { return Num(p.x, scale) + "," + Num(p.y, scale); }

std::string Hex(uint32_t v) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", v);
  return buffer;
}

std::string StackLine(const qeLibStack* stack) {
  std::string line = "stack " + Text(stack->GetName()) + " " + Hex(stack->GetKindFlags()) + " spans";
  for (int32_t i = 0; i < stack->GetBuildups().GetCount(); ++i)
    line += " " + std::to_string(stack->GetBuildups().GetAt(i).first) + "-" +
            std::to_string(stack->GetBuildups().GetAt(i).last);
  line += " pads";
  std::map<uint32_t, std::string> pads;
  for (auto it = stack->GetPads().GetIterator(); it.GetNode() != nullptr; it++) {
    const qeInstPad* pad = it.GetNode()->value;
    pads[static_cast<uint32_t>(it.GetNode()->GetKey())] = Text(pad->GetLinkName());
  }
  for (const auto& [layer, name] : pads) line += " " + Hex(layer) + ":" + name;
  if (stack->GetHole() != nullptr) line += " hole " + Text(stack->GetHole()->GetLinkName());
  return line;
}

std::string PinLine(const char* what, const qeInstPin* pin, double scale) {
  return std::string(what) + " " + Text(pin->GetGeometryName()) + " name " + Text(pin->GetPinNumber()) + " net " +
         Text(pin->GetNetName()) + " at " + Pt(pin->GetOrigin(), scale) + " a" + Num(pin->GetAngle(), 1) + " span " +
         std::to_string(pin->GetSpanIndex()) + (pin->IsMirrored() ? " mirrored" : "");
}

// Everything the board holds, one sorted line per object, lengths divided
// by `scale` (25.4 reads a millimetre board in inches).
std::multiset<std::string> Describe(const qeLibBoard& board, double scale) {
  std::multiset<std::string> out;
  const qeMgrPcbLib* library = board.GetLibraryManager();
  for (int32_t i = 0; i < library->GetStacks().GetCount(); ++i)
    out.insert(StackLine(static_cast<const qeLibStack*>(library->GetStacks().GetAt(i))));
  for (int32_t i = 0; i < library->GetHoles().GetCount(); ++i) {
    const auto* hole = static_cast<const qeLibHole*>(library->GetHoles().GetAt(i));
    out.insert("hole " + Text(hole->GetName()) + " plating " + std::to_string(hole->GetPlatingCode()));
  }
  for (int32_t i = 0; i < library->GetPads().GetCount(); ++i)
    out.insert("pad " + Text(library->GetPads().GetAt(i)->GetName()));
  for (int32_t i = 0; i < library->GetComps().GetCount(); ++i) {
    const auto* cell = static_cast<const qeLibComp*>(library->GetComps().GetAt(i));
    std::string line = "cell " + Text(cell->GetName());
    for (int32_t k = 0; k < cell->GetChildren().GetCount(); ++k) {
      const qeCadPcb* child = cell->GetChildren().GetAt(k);
      if (child->GetTypeCode() == QE_TYPE_INSTPIN) {
        const auto* pin = static_cast<const qeInstPin*>(child);
        line += " pin " + Text(pin->GetPinNumber()) + "@" + Pt(pin->GetOrigin(), scale);
      } else {
        line += " " + Hex(static_cast<uint32_t>(child->GetLayer()));
      }
    }
    out.insert(line);
  }
  if (const qeMgrNet* nets = board.GetNetManager()) {
    for (int32_t i = 0; i < nets->GetNets().GetCount(); ++i)
      out.insert("net " + Text(nets->GetNets().GetAt(i)->GetNetName()));
  }
  const auto& children = board.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const qeCadPcb* child = children.GetAt(i);
    switch (child->GetTypeCode()) {
      case QE_TYPE_INSTCOMP: {
        const auto* comp = static_cast<const qeInstComp*>(child);
        std::string line = "comp " + Text(comp->GetRefDes()) + " part " + Text(comp->GetPartName()) + " geometry " +
                           Text(comp->GetGeometryName()) + " link " + Text(comp->GetLinkName()) + " layer " +
                           std::to_string(comp->GetLayer()) + " at " + Pt(comp->GetOrigin(), scale) + " a" +
                           Num(comp->GetAngle(), 1) + (comp->IsMirrored() ? " mirrored" : "") + " value '" +
                           Text(comp->GetValue()) + "'";
        for (auto it = comp->GetAttributes().GetPropertyIterator(); it.GetNode() != nullptr; it++)
          line += " " + Text(it.GetNode()->GetKey()) + "='" + Text(it.GetNode()->value) + "'";
        out.insert(line);
        for (int32_t k = 0; k < comp->GetPins().GetCount(); ++k)
          out.insert(PinLine("pin", comp->GetPins().GetAt(k), scale));
        break;
      }
      case QE_TYPE_INSTPIN:
        out.insert(PinLine("board pin", static_cast<const qeInstPin*>(child), scale));
        break;
      case QE_TYPE_INSTVIA: {
        const auto* via = static_cast<const qeInstVia*>(child);
        out.insert("via " + Text(via->GetGeometryName()) + " link " + Text(via->GetLinkName()) + " net " +
                   Text(via->GetNetName()) + " at " + Pt(via->GetOrigin(), scale) + " span " +
                   std::to_string(via->GetSpanIndex()));
        break;
      }
      case QE_TYPE_NETSEG: {
        const auto* seg = static_cast<const qeNetSeg*>(child);
        out.insert("segment " + Hex(static_cast<uint32_t>(seg->GetLayer())) + " net " + Text(seg->GetNetName()) + " " +
                   Pt(seg->start, scale) + " " + Pt(seg->end, scale) + " w" + Num(seg->width, scale));
        break;
      }
      case QE_TYPE_NETSEGARC: {
        const auto* arc = static_cast<const qeNetSegArc*>(child);
        out.insert("arc " + Hex(static_cast<uint32_t>(arc->GetLayer())) + " net " + Text(arc->GetNetName()) + " " +
                   Pt(arc->start, scale) + " c" + Pt(arc->GetCenter(), scale) + " r" + Num(arc->GetCenter().r, scale) +
                   " " + Pt(arc->end, scale) + " w" + Num(arc->width, scale));
        break;
      }
      case QE_TYPE_NETFILL: {
        const auto* fill = static_cast<const qeNetFill*>(child);
        out.insert("fill " + Hex(static_cast<uint32_t>(fill->GetLayer())) + " net " + Text(fill->GetNetName()));
        break;
      }
      case QE_TYPE_PCBSHAPE:
        out.insert("shape " + Hex(static_cast<uint32_t>(child->GetLayer())));
        break;
      default:
        break;
    }
  }
  return out;
}

std::string Join(const std::multiset<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

// The feature letters each layer record keeps once the EDA data took its
// features ("-" for a taken one).
std::string Features(const qePcbParserODBView& reader) {
  std::string out;
  for (auto it = reader.GetLayersByRow().GetIterator(); it.GetNode() != nullptr;) {
    const qePcbTransUtilODB* record = it.GetNext();
    out += Text(record->GetName()) + ":";
    for (int32_t i = 0; i < record->vecFeatureType.GetCount(); ++i) {
      const qeString type = record->vecFeatureType.GetAt(i);
      out += type.IsEmpty() ? std::string("-") : Text(type);
    }
    out += " ";
  }
  return out;
}

struct Board {
  std::string lines;
  std::string features;
  int32_t unit = -1;
};

Board ReadBoard(const std::string& path, double scale = 1) {
  Board b;
  qeManagedBoard document;
  {
    qePcbParserODBView reader(qeFile(path.c_str()));
    reader.Parse(&document.board);
    b.features = Features(reader);
  }
  b.unit = document.board.GetUnit();
  b.lines = Join(Describe(document.board, scale));
  return b;
}

bool Has(const std::string& lines, const std::string& line) { return lines.find(line + "\n") != std::string::npos; }

}  // namespace

TEST(OdbBoard, TheFixtureJobIsTheSameBoardInEveryFormAndInMillimetres) {
  OdbSandbox box;
  const Board folder = ReadBoard(OdbData("demo"));
  EXPECT_EQ(folder.unit, 2);
  for (const char* form : {"demo.tgz", "demo_z"}) {
    const Board other = ReadBoard(OdbData(form));
    EXPECT_EQ(other.lines, folder.lines) << form;
    EXPECT_EQ(other.features, folder.features) << form;
  }
  const Board mm = ReadBoard(OdbData("demo_mm"), 25.4);
  EXPECT_EQ(mm.unit, 1);
  EXPECT_EQ(mm.lines, folder.lines);

  const std::string& s = folder.lines;
  SCOPED_TRACE(s);
  // Every pad, line, arc and surface a net names was taken; the free ones stay.
  EXPECT_EQ(folder.features,
            "COMP_+_TOP: SST:L SMT:L TOP:----PS-- IN1:-- BOTTOM:---- SMB:L- SSB:L COMP_+_BOT: DRILL:--P ");
  const std::vector<std::string> expected = {
      // Components: placed once by their package, properties kept, the one
      // without a package left out.
      "comp U1 part SOIC8 geometry SOIC8 link LIB_COMP.0 layer 1 at 0.5500,0.5000 a0.0000 value '' "
      "PART_NUMBER='ABC 123' VALUE='LM358'",
      "comp J1 part HDR1 geometry HDR1 link LIB_COMP.1 layer 1 at 3.0000,1.0000 a270.0000 value ''",
      "comp R2 part RES_0603 geometry RES_0603 link LIB_COMP.3 layer 4094 at 1.0500,2.0000 a0.0000 mirrored value '' "
      "VALUE='10k'",
      // Pins: SMD, bottom and through, keyed refdes.pin.
      "pin U1.0 name 1 net GND at 0.5000,0.5000 a0.0000 span 0",
      "pin U1.1 name 2 net VCC at 0.6000,0.5000 a0.0000 span 0",
      "pin R2.0 name 1 net R2_1 at 1.0000,2.0000 a0.0000 span 0 mirrored",
      "pin R2.1 name 2 net R2_2 at 1.1000,2.0000 a0.0000 span 0 mirrored",
      "pin J1.0 name 1 net J1_NET at 3.0000,1.0000 a270.0000 span 0",
      "stack U1.0 0x02010000 spans 1-4094 pads 0x00000001:LIB_PAD.0",
      "stack J1.0 0x02020000 spans 1-4094 pads 0x00000001:LIB_PAD.8 0x00000FFE:LIB_PAD.9 hole LIB_HOLE.1",
      // The bottom component's pads: copper on 1, mask on the top mask.
      "stack R2.0 0x02010000 spans 1-4094 pads 0x00000001:LIB_PAD.5 0x10006001:LIB_PAD.6",
      "stack R2.1 0x02010000 spans 1-4094 pads 0x00000001:LIB_PAD.7",
      // The via: pads on three layers and a drill through the board.
      "via VIA20 link LIB_STACK.0 net VCC at 1.5000,0.5000 span 0",
      "stack LIB_STACK.0 0x02020000 spans 1-4094 pads 0x00000001:LIB_PAD.2 0x00000002:LIB_PAD.3 "
      "0x00000FFE:LIB_PAD.4 hole LIB_HOLE.0",
      "hole LIB_HOLE.0 plating 2",
      "hole LIB_HOLE.1 plating 2",
      // Trace line and arc with the net; the plane's surface.
      "segment 0x00000001 net GND 0.5000,0.5000 1.5000,0.5000 w0.0100",
      "arc 0x00000001 net GND 1.5000,0.5000 c1.7500,0.7500 r-0.3536 2.0000,1.0000 w0.0100",
      "fill 0x00000002 net GND",
      "fill 0x00000001 net ",
      // What no net took, numbered after the EDA data's padstacks and holes.
      "board pin BOARD_STACK.1 name BOARD_STACK.1 net  at 2.8000,0.2000 a0.0000 span 1",
      "board pin BOARD_STACK.2 name BOARD_STACK.2 net  at 2.5000,1.5000 a0.0000 span 0",
      "stack BOARD_STACK.1 0x03020000 spans 1-4094 1-1 pads 0x00000001:BOARD_PAD.10",
      "stack BOARD_STACK.2 0x03020000 spans 1-4094 pads hole BOARD_HOLE.2",
      "hole BOARD_HOLE.2 plating 4",
      "net GND",
      "net VCC",
      "net R2_1",
      "net R2_2",
      "net J1_NET",
      "cell LIB_COMP.2",
  };
  for (const std::string& line : expected) EXPECT_TRUE(Has(s, line)) << line;
  // Silkscreen, mask and outline shapes; the unplaced test point is no component.
  EXPECT_EQ(s.find("TP1"), std::string::npos);
  size_t shapes = 0;
  for (size_t at = s.find("shape "); at != std::string::npos; at = s.find("shape ", at + 1)) ++shapes;
  EXPECT_EQ(shapes, 5u);
}

TEST(OdbBoard, TheFixtureBoardComesBackFromTheBoardArchive) {
  OdbSandbox box;
  qeManagedBoard document;
  {
    qePcbParserODBView reader(qeFile(OdbData("demo").c_str()));
    reader.Parse(&document.board);
  }
  qeArchiveString out;
  out.SetVersion(20200101);
  qeWriteOptionalObject(out, document.board.GetLibraryManager());
  qeWriteOptionalObject(out, document.board.GetPartManager());
  qeWriteOptionalObject(out, document.board.GetNetManager());
  document.board.Write(out);

  qeArchiveString in;
  ASSERT_TRUE(in.Load(out.GetData(), static_cast<int32_t>(out.GetLength())));
  in.SetVersion(20200101);
  qeManagedBoard copy;
  qeMgrPcbLib* library = &copy.library;
  qeMgrPart* parts = &copy.parts;
  qeMgrNet* nets = &copy.nets;
  qeReadOptionalObject(in, library);
  qeReadOptionalObject(in, parts);
  qeReadOptionalObject(in, nets);
  copy.board.Read(in);
  ASSERT_FALSE(in.HasFailed());
  EXPECT_EQ(in.GetRemaining(), 0);
  copy.library.LinkAll(&copy.board);
  copy.board.Link(&copy.board);
  copy.board.XUpdateBoundBox();
  // Traces are derived, not stored.
  copy.board.XGenerateNetTrace();
  EXPECT_EQ(Join(Describe(copy.board, 1)), Join(Describe(document.board, 1)));
  EXPECT_EQ(qeFormatBoardSummary(qeSummariseBoard(copy.board)), qeFormatBoardSummary(qeSummariseBoard(document.board)));
}

// ---- small jobs -------------------------------------------------------------

namespace {

std::string Block(int row, const char* name, const char* type, const char* extra = "") {
  return "LAYER {\nROW=" + std::to_string(row) + "\nCONTEXT=BOARD\nTYPE=" + type + "\nNAME=" + name +
         "\nPOLARITY=POSITIVE\n" + extra + "}\n";
}

// A job whose matrix holds both component layers, silkscreen, top mask,
// two signal layers and a drill between them; `files` maps a path below
// the step to its text.
std::string WriteSmallJob(const OdbSandbox& box, const std::string& name,
                          const std::map<std::string, std::string>& files,
                          const std::string& info = "UNITS=INCH\nODB_VERSION_MAJOR=8\n") {
  box.Write(name + "/misc/info", info);
  box.Write(name + "/matrix/matrix", "STEP {\nCOL=1\nNAME=pcb\n}\n" + Block(1, "comp_+_top", "COMPONENT") +
                                         Block(2, "sst", "SILK_SCREEN") + Block(3, "smt", "SOLDER_MASK") +
                                         Block(4, "top", "SIGNAL") + Block(5, "bottom", "SIGNAL") +
                                         Block(6, "smb", "SOLDER_MASK") + Block(7, "comp_+_bot", "COMPONENT") +
                                         Block(8, "drill", "DRILL", "START_NAME=top\nEND_NAME=bottom\n"));
  box.Write(name + "/steps/pcb/profile", "");
  for (const auto& [path, text] : files) box.Write(name + "/steps/pcb/" + path, text);
  return box.Path(name);
}

const char* kLayers = "LYR comp_+_top sst smt top bottom smb comp_+_bot drill\n";

}  // namespace

TEST(OdbBoard, ComponentRecordsOnEitherSideBeforeAndAfterTheirPackage) {
  OdbSandbox box;
  const std::string components = "UNITS=INCH\nCMP 0 1.0 2.0 90 N R1 RES_0603\nTOP 0 1.0 2.0 90 N 0 0 1\n";
  const std::string bottom = "UNITS=INCH\nCMP 0 1.0 2.0 90 M R9 RES_0603\nCMP 1 0 0 0 N X1 NONE\n";
  struct Case {
    const char* name;
    const char* eda;
    const char* info;
    double scale;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"placed on a millimetre board",
       "PKG RES 0.1 -0.1 -0.1 0.1 0.1\nRC -0.05 -0.02 0.1 0.04\n#\n",
       "UNITS=MM\nODB_VERSION_MAJOR=8\n",
       25.4,
       {"comp R1 part RES_0603 geometry RES link LIB_COMP.0 layer 1 at 1.0000,2.0000 a270.0000 value ''",
        "comp R9 part RES_0603 geometry RES link LIB_COMP.1 layer 4094 at 1.0000,2.0000 a270.0000 mirrored value ''",
        // Each side's component has the outline in its own library component.
        "cell LIB_COMP.0 0x1000D001", "cell LIB_COMP.1 0x1000D001", "cell LIB_COMP.2"}},
      {"no package: nothing on the board", "#\n", "UNITS=INCH\nODB_VERSION_MAJOR=8\n", 1, {"cell LIB_COMP.2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteSmallJob(box, std::string("j") + std::to_string(&c - cases.data()),
                                           {{"layers/comp_+_top/components", components},
                                            {"layers/comp_+_bot/components", bottom},
                                            {"eda/data", std::string(kLayers) + c.eda}},
                                           c.info);
    qeManagedBoard document;
    std::string mirrorValue;
    {
      qePcbParserODBView reader(qeFile(path.c_str()));
      reader.Parse(&document.board);
      // The bottom component, placed or not, stays reachable by its number.
      const qePcbTransUtilODB* record = reader.GetLayersByRow().Lookup(reader.GetCompBottomRow());
      ASSERT_NE(record, nullptr);
      ASSERT_NE(record->GetComponent(0), nullptr);
      mirrorValue = Text(record->GetComponent(0)->GetValue());
      EXPECT_EQ(record->GetComponent(2), nullptr);
      EXPECT_EQ(record->GetComponent(-1), nullptr);
    }
    const std::string s = Join(Describe(document.board, c.scale));
    for (const std::string& line : c.lines) EXPECT_TRUE(Has(s, line)) << line << "\n" << s;
    // "MIRROR" marks an unplaced mirrored component; placing it clears it.
    EXPECT_EQ(mirrorValue, c.lines.size() > 1 ? "" : "MIRROR");
    if (c.lines.size() == 1) {
      EXPECT_EQ(s.find("comp "), std::string::npos) << s;
    }
  }
}

TEST(OdbBoard, PinPadstacksFromTheToeprintsOfANet) {
  OdbSandbox box;
  const std::string path = WriteSmallJob(
      box, "job",
      {{"layers/comp_+_top/components",
        "UNITS=INCH\nCMP 0 1 1 0 N U5 IC\nTOP 0 0.9 1 0 N 0 0 A\nTOP 1 1.0 1 0 N 0 0 B\nTOP 2 1.1 1 0 N 0 0 C\n"},
       {"layers/top/features", "UNITS=INCH\n$0 r20\nP 0.9 1 0 P 0 0\nP 1.0 1 0 P 0 0\nP 1.1 1 0 P 0 0\n"},
       {"layers/bottom/features", "UNITS=INCH\n$0 r20\nP 1.1 1 0 P 0 0\n"},
       {"layers/drill/features", "UNITS=INCH\n@0 .drill\n$0 r10\nP 1.1 1 0 P 0 0;0=0\n"},
       {"eda/data", std::string(kLayers) + "NET A\nSNT TOP T 0 0\nFID C 3 0\nNET B;1\nSNT TOP T 0 1\nFID C 3 1\n#\n"
                                           "NET C\nSNT TOP T 0 2\nFID C 3 2\nFID C 4 0\nFID C 7 0\n#\n"
                                           "PKG IC 0.1 0 0 1 1\nRC 0 0 1 1\n#\n"}});
  qeManagedBoard document;
  {
    qePcbParserODBView reader(qeFile(path.c_str()));
    reader.Parse(&document.board);
  }
  const std::string s = Join(Describe(document.board, 1));
  SCOPED_TRACE(s);
  for (const char* line : {
           // Pin keys count the toeprints from 0; a NET right after an FID
           // is a net of its own.
           "pin U5.0 name A net A at 0.9000,1.0000 a0.0000 span 0",
           "pin U5.1 name B net B at 1.0000,1.0000 a0.0000 span 0",
           "pin U5.2 name C net C at 1.1000,1.0000 a0.0000 span 0",
           "stack U5.0 0x02010000 spans 1-4094 pads 0x00000001:LIB_PAD.0",
           "stack U5.2 0x02020000 spans 1-4094 pads 0x00000001:LIB_PAD.2 0x00000FFE:LIB_PAD.3 hole LIB_HOLE.0",
           "hole LIB_HOLE.0 plating 2",
           "cell LIB_COMP.0 pin A@-0.1000,0.0000 pin B@0.0000,0.0000 pin C@0.1000,0.0000 0x1000D001",
       })
    EXPECT_TRUE(Has(s, line)) << line;
}

TEST(OdbBoard, ViaSubnetsWithAndWithoutADrillMakeOneViaPerPlaceOfANet) {
  // Net N1: a via with pads and drill (1, 1); a pad without a hole (2, 2);
  // a via at (3, 3) written as two subnets, its top pad in one and its
  // bottom pad with the drill in the other (in either order). Net N2: a
  // pad at (1, 1) of its own.
  const std::map<std::string, std::string> layers = {
      {"layers/top/features", "UNITS=INCH\n$0 r20\nP 1 1 0 P 0 0\nP 2 2 0 P 0 0\nP 3 3 0 P 0 0\nP 1 1 0 P 0 0\n"},
      {"layers/bottom/features", "UNITS=INCH\n$0 r20\nP 1 1 0 P 0 0\nP 3 3 0 P 0 0\n"},
      {"layers/drill/features", "UNITS=INCH\n@0 .drill\n$0 r10\nP 1 1 0 P 0 0;0=0\nP 3 3 0 P 0 0;0=0\n"}};
  const char* whole = "SNT VIA\nFID C 3 0\nFID C 4 0\nFID C 7 0\nSNT VIA\nFID C 3 1\n";
  const char* topThenDrill = "SNT VIA\nFID C 3 2\nSNT VIA\nFID C 4 1\nFID C 7 1\n";
  const char* drillThenTop = "SNT VIA\nFID C 4 1\nFID C 7 1\nSNT VIA\nFID C 3 2\n";
  OdbSandbox box;
  for (const char* split : {topThenDrill, drillThenTop}) {
    SCOPED_TRACE(split == topThenDrill ? "top pad first" : "drill first");
    std::map<std::string, std::string> files = layers;
    files["eda/data"] = std::string(kLayers) + "NET N1\n" + whole + split + "#\nNET N2\nSNT VIA\nFID C 3 3\n#\n";
    const std::string path = WriteSmallJob(box, split == topThenDrill ? "a" : "b", files);
    qeManagedBoard document;
    {
      qePcbParserODBView reader(qeFile(path.c_str()));
      reader.Parse(&document.board);
    }
    std::map<std::string, std::vector<const qeInstVia*>> vias;  // "net x,y"
    const auto& children = document.board.GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      if (children.GetAt(i)->GetTypeCode() != QE_TYPE_INSTVIA) continue;
      const auto* via = static_cast<const qeInstVia*>(children.GetAt(i));
      vias[Text(via->GetNetName()) + " " + Pt(via->GetOrigin(), 1)].push_back(via);
    }
    SCOPED_TRACE(Join(Describe(document.board, 1)));
    ASSERT_EQ(vias.size(), 4u);
    for (const auto& [place, list] : vias) EXPECT_EQ(list.size(), 1u) << place;
    const struct {
      const char* place;
      uint32_t kind;
      std::vector<uint32_t> pads;
      bool hole;
    } expected[] = {
        {"N1 1.0000,1.0000", 0x02020000, {1, 4094}, true},
        // No drill: a via on the one layer its pad is on.
        {"N1 2.0000,2.0000", 0x02010002, {1}, false},
        {"N1 3.0000,3.0000", 0x02020000, {1, 4094}, true},
        // Another net at the same place stands apart.
        {"N2 1.0000,1.0000", 0x02010002, {1}, false},
    };
    for (const auto& e : expected) {
      SCOPED_TRACE(e.place);
      ASSERT_EQ(vias.count(e.place), 1u);
      const qeInstVia* via = vias[e.place].front();
      const qeLibStack* stack = via->GetLibStack();
      ASSERT_NE(stack, nullptr);
      EXPECT_EQ(stack->GetKindFlags(), e.kind);
      std::vector<uint32_t> pads;
      for (auto it = stack->GetPads().GetIterator(); it.GetNode() != nullptr; it++) pads.push_back(it.GetNode()->key);
      EXPECT_EQ(pads, e.pads);
      EXPECT_EQ(stack->GetHole() != nullptr, e.hole);
      EXPECT_TRUE(stack->IsLayerInSpan(1, via->GetSpanIndex()));
      EXPECT_EQ(stack->IsLayerInSpan(4094, via->GetSpanIndex()), e.pads.size() > 1);
      // The via's padstack is the library's.
      EXPECT_EQ(document.library.FindStack(via->GetLinkName()), stack);
    }
  }
}

// The ".comp_height" attribute of a component record is the component's
// height, turned from the file's unit into the board's; a component without
// it has none.
TEST(OdbBoard, TheCompHeightAttributeIsTheComponentsHeight) {
  OdbSandbox box;
  const struct {
    const char* form;
    double u1;
  } kForms[] = {{"demo", 0.06}, {"demo_mm", 0.06 * 25.4}};
  for (const auto& f : kForms) {
    SCOPED_TRACE(f.form);
    qeManagedBoard document;
    {
      qePcbParserODBView reader(qeFile(OdbData(f.form).c_str()));
      reader.Parse(&document.board);
    }
    std::map<std::string, double> heights;
    qeContainerLinear<qeInstComp*> comps;
    document.board.GetComponents(&comps);
    for (auto it = comps.GetIterator(); it.GetNode() != nullptr;) {
      const qeInstComp* comp = it.GetNext();
      heights[comp->GetRefDes().GetText()] = comp->GetHeight();
    }
    ASSERT_EQ(heights.count("U1"), 1u);
    EXPECT_NEAR(heights["U1"], f.u1, 1e-9);
    EXPECT_EQ(heights["J1"], 0);
  }
}

TEST(OdbBoard, AFiducialThatNoNetNamesIsTheFirstBoardPadstack) {
  OdbSandbox box;
  const std::string path =
      WriteSmallJob(box, "job", {{"layers/top/features", "UNITS=INCH\n$0 r40\nP 2 3 0 P 0 8 45\n"}});
  qeManagedBoard document;
  {
    qePcbParserODBView reader(qeFile(path.c_str()));
    reader.Parse(&document.board);
  }
  const std::string s = Join(Describe(document.board, 1));
  EXPECT_TRUE(Has(s, "stack BOARD_STACK.0 0x03020000 spans 1-4094 1-1 pads 0x00000001:BOARD_PAD.0")) << s;
  EXPECT_TRUE(Has(s, "board pin BOARD_STACK.0 name BOARD_STACK.0 net  at 2.0000,3.0000 a315.0000 span 1")) << s;
}

TEST(OdbBoard, BadRecordsAreSkippedWithAWarningAndTheRestIsRead) {
  OdbSandbox box;
  const std::string comps = "UNITS=INCH\nCMP 0 1 1 0 N U1 IC\nTOP 0 1 1 0 N 0 0 1\n";
  const std::string top = "UNITS=INCH\n$0 r20\n$1 r10\nP 1 1 0 P 0 0\nL 0 0 1 1 1 P 0\nP 5 5 0 P 0 0\n";
  // Every case ends with a good net: its line must be on the board.
  const std::string good = "NET GOOD\nSNT TRC\nFID C 3 1\n";
  struct Case {
    const char* name;
    std::string files[3];  // components, top features, EDA records before the good net
    bool warns;
  };
  const std::vector<Case> cases = {
      {"FID to a layer number the list lacks", {comps, top, "NET N\nSNT TRC\nFID C 99 1\nFID C -1 1\n"}, true},
      {"FID to a layer the matrix lacks", {comps, top, "NET N\nSNT TRC\nFID C 8 1\n"}, true},
      {"FID to a missing feature", {comps, top, "NET N\nSNT TRC\nFID C 3 7\nFID C 3 99999999999999\n"}, true},
      {"FID taken twice", {comps, top, "NET N\nSNT TRC\nFID C 3 2\nFID C 3 2\n"}, true},
      {"FID short of tokens", {comps, top, "NET N\nSNT TRC\nFID C\nFID\n"}, true},
      {"component numbers out of range",
       {comps, top, "NET N\nSNT TOP T 99999999999 0\nFID C 3 0\nSNT TOP T -4 0\nFID C 3 0\nSNT TOP B 0 0\n"},
       false},
      {"pin number that is no number", {comps, top, "NET N\nSNT TOP T 0 x\nFID C 3 0\n"}, false},
      {"short records and records before any component",
       {"UNITS=INCH\nTOP 0 1 1 0 N 0 0 1\nPRP A 'b'\nCMP 0 1 1\nTOP 0\nPRP\n" + comps.substr(11), top, ""},
       true},
      {"huge numbers in component records",
       {"UNITS=INCH\nCMP 99999999999 1e999 -1e999 nan N U1 IC\nTOP 0 1e400 1 inf N 0 0 1\n", top, ""},
       false},
      {"a features file ending inside a surface",
       {comps, top.substr(0, top.size()) + "S P 0\nOB 0 0 I\nOS 1 1\n", "NET N\nSNT PLN\nFID C 3 3\n"},
       false},
      {"surface without SE, then a net of no subnet kind",
       {comps, top, "NET N\nFID C 3 0\nSNT XYZ\nFID C 3 0\nSNT\n"},
       false},
      {"empty EDA lines and a NET without a name",
       {comps, top, "\n \nNET\nSNT TRC\nFID C 3 2\nUNITS\nLYR\nPKG\n"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteSmallJob(box, std::string("j") + std::to_string(&c - cases.data()),
                                           {{"layers/comp_+_top/components", c.files[0]},
                                            {"layers/top/features", c.files[1]},
                                            {"eda/data", std::string(kLayers) + c.files[2] + "#\n" + good}});
    qeTest::MsgCapture capture;
    qeManagedBoard document;
    {
      qePcbParserODBView reader(qeFile(path.c_str()));
      reader.Parse(&document.board);
    }
    const std::string s = Join(Describe(document.board, 1));
    EXPECT_TRUE(Has(s, "segment 0x00000001 net GOOD 0.0000,0.0000 1.0000,1.0000 w0.0100")) << s;
    bool warned = false;
    for (const auto& report : capture.reports())
      if (report.level == QE_LEVEL_WARNING && report.message.find("skipped") != std::string::npos) warned = true;
    EXPECT_EQ(warned, c.warns) << s;
  }
}

// A real third-party job: KiCad's "video" demo board as KiCad 9.0.3 writes
// it (millimetres, 28 layer folders, 189 parts, planes on two inner
// layers), read from its ".tgz": parts where the components files put them,
// on their side and turned (the files turn clockwise, the board counter-
// clockwise), the outline's box as the profile draws it, and the counts of
// what the job holds.
TEST(OdbBoard, KiCadsVideoDemoJob) {
  OdbSandbox box;
  qeManagedBoard document;
  {
    qePcbParserODBView reader(qeFile(OdbData("kicad_video.tgz").c_str()));
    reader.Parse(&document.board);
  }
  EXPECT_EQ(document.board.GetUnit(), 1);
  const std::string lines = Join(Describe(document.board, 1));
  for (const char* line : {
           "comp BUS1 part footprints_BUSPCI geometry BUSPCI link LIB_COMP.0 layer 1 at 158.1150,-158.7500 a0.0000 ",
           "comp U24 part footprints_PQFP-160_28x28mm_P0.65mm geometry PQFP-160_28x28mm_P0.65mm link LIB_COMP.76 "
           "layer 1 at 141.6050,-88.1650 a90.0000 ",
           "comp C2 part footprints_R_1206_3216Metric_Pad1.30x1.75mm_HandSolder geometry "
           "R_1206_3216Metric_Pad1.30x1.75mm_HandSolder link LIB_COMP.86 layer 4094 at 345.5670,-67.4370 a90.0000 "
           "mirrored ",
       })
    EXPECT_NE(lines.find(line), std::string::npos) << line;
  const stBoardSummary summary = qeSummariseBoard(document.board);
  EXPECT_EQ(summary.Count("components"), 189);
  EXPECT_EQ(summary.Count("component pins"), 2104);
  EXPECT_EQ(summary.Count("vias"), 808);
  EXPECT_EQ(summary.Count("fills"), 20);
  EXPECT_EQ(summary.designNets, 589);
  EXPECT_EQ(summary.layers.size(), 29u);
  // The profile: a polygon from (365.633, -56.515) round to (53.594, -163.195).
  qeRect outline;
  ASSERT_TRUE(document.board.GetBoardOutlineRect(outline));
  EXPECT_NEAR(std::min(outline.x1, outline.x2), 53.594, 1e-6);
  EXPECT_NEAR(std::max(outline.x1, outline.x2), 365.633, 1e-6);
  EXPECT_NEAR(std::min(outline.y1, outline.y2), -163.195, 1e-6);
  EXPECT_NEAR(std::max(outline.y1, outline.y2), -56.515, 1e-6);
  // The board's box is what its drawn objects span, a little more than the
  // outline: the courtyards of the four BNC connectors P1, P2, P3 and P8
  // overhang the left edge, the Edge.Cuts strokes reach half their 0.2032
  // width past the outline on the right and at the bottom, and F.Fab text
  // stands above the top edge. Nothing lies about the origin, where the
  // holes of CV1's silkscreen rings once stayed.
  EXPECT_NEAR(summary.minX, 44.53, 1e-6);
  EXPECT_NEAR(summary.maxX, 365.633 + 0.1016, 1e-6);
  EXPECT_NEAR(summary.minY, -163.195 - 0.1016, 1e-6);
  EXPECT_NEAR(summary.maxY, -55.544819, 1e-6);
  // CV1's silkscreen: two rings (donut_r7312x7012 and donut_r1996.052x1696.052)
  // whose holes lie in them, all four circles about the pad's place.
  int32_t rings = 0;
  const auto& children = document.board.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const auto* shape = dynamic_cast<const qePcbShape*>(children.GetAt(i));
    if (shape == nullptr || shape->GetLayer() != 0x10002001 || shape->GetVoids().GetCount() == 0) continue;
    ++rings;
    ASSERT_EQ(shape->GetVoids().GetCount(), 1);
    const qeRect outer = shape->GetOutline()->GetBounds(), inner = shape->GetVoids().GetAt(0)->GetBounds();
    const bool big = outer.GetMaxX() - outer.GetMinX() > 5;
    SCOPED_TRACE(big ? "outer ring" : "inner ring");
    for (const qeRect& r : {outer, inner, shape->GetBoundBox()}) {
      EXPECT_NEAR((r.GetMinX() + r.GetMaxX()) / 2, 84.455, 1e-9);
      EXPECT_NEAR((r.GetMinY() + r.GetMaxY()) / 2, -69.215, 1e-9);
    }
    EXPECT_NEAR(outer.GetMaxX() - outer.GetMinX(), big ? 7.312 : 1.996052, 1e-9);
    EXPECT_NEAR(inner.GetMaxX() - inner.GetMinX(), big ? 7.012 : 1.696052, 1e-9);
    EXPECT_NEAR(shape->GetBoundBox().GetMaxX() - shape->GetBoundBox().GetMinX(), big ? 7.312 : 1.996052, 1e-9);
  }
  EXPECT_EQ(rings, 2);
  // The bottom side's pads are mirrored: every rounded corner still turns a
  // quarter round its centre (mirrored without turning their arcs the other
  // way, the corners of these 100 pads ran round the far side).
  const qeMgrPcbLib* library = document.board.GetLibraryManager();
  int32_t rounded = 0;
  for (int32_t i = 0; i < library->GetPads().GetCount(); ++i) {
    const auto* pad = static_cast<const qeLibPad*>(library->GetPads().GetAt(i));
    for (int32_t k = 0; k < pad->GetShapes().GetCount(); ++k) {
      const double turn = qeTest::WidestArcTurn(pad->GetShapes().GetAt(k)->GetOutline());
      EXPECT_LE(turn, 180 + 1e-9) << static_cast<const char*>(pad->GetName());
      if (std::fabs(turn - 90) < 1e-9) ++rounded;
    }
  }
  EXPECT_GT(rounded, 0);
}
