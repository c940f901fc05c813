// The reader on the handwritten design directory, end to end.
#include <gtest/gtest.h>

#include "formats/boardstation/qePcbParserMBS.h"
#include "formats/framework/qeManagedBoard.h"
#include "mbs_support.h"
#include "model/qeMgrLayer.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using qeTest::MbsSandbox;

namespace {

// Members are destroyed in reverse order: the reader goes first, while the board it was given in
// Parse still exists, and the sandbox holding its files goes last. Keep doc above reader and box
// above both.
class MbsDesignTest : public ::testing::Test {
 protected:
  // Every test calls this first. Until then the reader pointer is null, and R() would dereference
  // it. The copy gives each test its own folder, whose path the expected file names are built
  // from.
  void ParseDesign() {
    folder = box.CopyDesign();
    reader = std::make_unique<qePcbParserMBS>(qeFile(folder.c_str()));
    reader->Parse(&doc.board);
  }
  const qePcbTransUtilMBS& R() const { return reader->GetRecords(); }

  MbsSandbox box;
  std::string folder;
  qeManagedBoard doc;
  std::unique_ptr<qePcbParserMBS> reader;
};

TEST_F(MbsDesignTest, AttributeFilesNameTheVersionedDataFiles) {
  ParseDesign();
  // The version suffixes all differ (5, 2, 1 and 4), so a path built with another file's version
  // fails here. The geometry file has no version suffix.
  EXPECT_EQ(reader->GetDataPath(eMbsFile::Tech), folder + "/pcb/tech.tech_5");
  EXPECT_EQ(reader->GetDataPath(eMbsFile::Traces), folder + "/pcb/traces.traces_2");
  EXPECT_EQ(reader->GetDataPath(eMbsFile::Comps), folder + "/pcb/comps.comps_1");
  EXPECT_EQ(reader->GetDataPath(eMbsFile::Nets), folder + "/pcb/Nets.Nets_4");
  EXPECT_EQ(reader->GetDataPath(eMbsFile::Geom), folder + "/pcb/geoms_ascii");
}

TEST_F(MbsDesignTest, GeometryFileGivesEveryCommandItsRecord) {
  ParseDesign();
  // ASSERT rather than EXPECT guards the sizes in these tests: a list that came out short ends the
  // test instead of being indexed past its end. With four records the board is the last, index 3.
  ASSERT_EQ(R().geometries.size(), 4u);  // the stack-up is held apart
  ASSERT_EQ(R().boardIndex, 3);
  const stGEO_MBS& board = R().geometries[3];
  EXPECT_EQ(board.name, "demo_board");
  EXPECT_EQ(board.defaultPadstack, "via20");
  // The getter and the board record must agree: both give the padstack name of the geometry at
  // boardIndex.
  EXPECT_EQ(reader->GetBoardDefaultPadstack(), "via20");
  EXPECT_FALSE(R().geometries[2].replace);
  EXPECT_EQ(R().geometries[2].pageUnit, 1);  // @MM lower-cased

  ASSERT_EQ(board.paths.size(), 2u);
  ASSERT_EQ(board.paths[0].points.size(), 2u);  // $$initial, then $$terminal
  EXPECT_EQ(board.paths[0].points[1].x, 5.0);
  EXPECT_DOUBLE_EQ(board.paths[1].width, 0.1);
  ASSERT_EQ(board.paths[1].points.size(), 2u);
  EXPECT_EQ(board.paths[1].points[1].y, 2.0);
  ASSERT_EQ(board.polygons.size(), 1u);
  EXPECT_EQ(board.polygons[0].layer, "SOLDER_MASK_1");

  ASSERT_EQ(board.circles.size(), 1u);  // the indented one, spaces only
  EXPECT_TRUE(board.circles[0].isRadius);
  ASSERT_EQ(board.arcs.size(), 1u);
  EXPECT_EQ(board.arcs[0].width, 10.0);  // the template width
  // Three flags share one check, so a failure does not say which of them is missing.
  EXPECT_TRUE(board.arcs[0].center && board.arcs[0].radius && board.arcs[0].fitArc);

  ASSERT_EQ(board.texts.size(), 1u);
  const stTEXT_MBS& text = board.texts[0];
  EXPECT_EQ(text.text, "A(1)");
  EXPECT_EQ(text.justification, 0x41);
  EXPECT_EQ(text.rotation, 90);
  EXPECT_EQ(text.style, "@none");
  EXPECT_TRUE(text.vertical);
  EXPECT_FALSE(text.notMirrored);
  EXPECT_TRUE(text.rightReading);

  ASSERT_EQ(board.dimensions.size(), 1u);
  const stDIM_MBS& dim = board.dimensions[0];
  EXPECT_EQ(dim.layer, 0x10002000);
  EXPECT_EQ(dim.kind, 0x02031001);
  EXPECT_EQ(dim.from.x, 30.0);  // the selected point, kept as terminal 4
  EXPECT_EQ(dim.to.x, 20.0);    // terminal 5 took the arc's end, terminal 3
  EXPECT_EQ(dim.textY, 45.0);
  EXPECT_TRUE(dim.clearanceCheck);
  EXPECT_EQ(dim.dimTemplate.s11, "@on");

  ASSERT_EQ(board.attributes.size(), 3u);
  EXPECT_EQ(board.attributes[2].points.size(), 5u);
  EXPECT_EQ(board.adds.size(), 1u);
  EXPECT_EQ(board.adds[0].angle, 90);

  const stGEO_MBS& dip = R().geometries[2];
  ASSERT_EQ(dip.adds.size(), 2u);
  // The two adds carry their optional arguments in different places: text in the eighth of the
  // first, a number in the sixth of the second. Arguments shifted by one position would show here.
  EXPECT_EQ(dip.adds[0].eighthArg, "x");
  EXPECT_EQ(dip.adds[1].sixthArg, 1);
  ASSERT_EQ(dip.attributes.size(), 1u);
  EXPECT_EQ(dip.attributes[0].code, 0x02032012);
  EXPECT_TRUE(dip.attributes[0].mark && dip.attributes[0].scale);

  ASSERT_EQ(R().stackup.attributes.size(), 1u);
  EXPECT_EQ(R().stackup.attributes[0].code, 0x020310FF);
}

TEST_F(MbsDesignTest, TechnologyNetsAndComponents) {
  ParseDesign();
  ASSERT_EQ(R().physicalLayers.size(), 4u);
  EXPECT_EQ(R().physicalLayers[0].words.size(), 3u);
  ASSERT_EQ(R().viaRules.size(), 1u);
  EXPECT_EQ(R().viaRules[0].toLayer, "SIGNAL_2");
  ASSERT_EQ(R().pinRules.size(), 2u);
  // These side codes are what the writer turns back into words: its technology test gets @top for
  // 0x02031023.
  EXPECT_EQ(R().pinRules[0].side, 0x02031023);
  EXPECT_EQ(R().pinRules[1].side, 0x02031025);

  ASSERT_EQ(R().nets.size(), 1u);  // only the typed net has a record
  EXPECT_EQ(R().nets[0].name, "GND");
  EXPECT_EQ(R().nets[0].netType, "POWER");
  // SIG1 has no net record, yet its pin is mapped. Pin lookups must therefore go through pinNets
  // and not through the list of nets. A missing key makes at() throw, which fails the test.
  EXPECT_EQ(R().pinNets.at("U1.7"), "GND");
  EXPECT_EQ(R().pinNets.at("U2.3"), "SIG1");

  ASSERT_EQ(R().components.size(), 3u);
  const stCMP_MBS& u1 = R().components[0];
  EXPECT_EQ(u1.reference, "U1");
  EXPECT_EQ(u1.geometry, "DIP14");
  EXPECT_TRUE(u1.placed);
  EXPECT_EQ(u1.x, 5.08);
  EXPECT_EQ(u1.rotation, 90);
  EXPECT_EQ(u1.properties.at("VALUE"), "7400");
  EXPECT_EQ(u1.properties.at("PART_LABEL"), "quad nand");
  ASSERT_EQ(u1.refLocations.size(), 1u);
  EXPECT_EQ(u1.refLocations[0].unit, 1);
  EXPECT_EQ(u1.refLocations[0].justification, 0x41);
  EXPECT_EQ(u1.refLocations[0].layer, "SILKSCREEN_1");
  EXPECT_EQ(R().components[1].side, 2);
  // An unplaced component keeps its record, so code that walks the list has to test placed before
  // it uses the position.
  EXPECT_FALSE(R().components[2].placed);
}

TEST_F(MbsDesignTest, TracesFillTheirPresizedLists) {
  ParseDesign();
  ASSERT_EQ(R().layerRefs.size(), 4u);
  EXPECT_EQ(R().layerRefs[3].name, "SIGNAL_2");
  ASSERT_EQ(R().wires.size(), 3u);
  const stWIR_MBS& wir = R().wires[0];
  EXPECT_EQ(wir.netName, "SIG1");
  // The count is exact on purpose: a list sized beforehand and then appended to would hold empty
  // entries in front of the real ones.
  ASSERT_EQ(wir.segments.size(), 2u);
  EXPECT_EQ(wir.segments[1].x, 3.0);
  ASSERT_EQ(wir.segments[1].properties.size(), 1u);
  EXPECT_EQ(R().wires[1].layer2, 4);
  EXPECT_EQ(R().wires[1].segments[0].extra, "x");
  EXPECT_EQ(R().wires[2].kind, 0x0204000B);
  EXPECT_EQ(R().guides.size(), 1u);
  EXPECT_EQ(R().tetLines.size(), 1u);
  ASSERT_EQ(R().traceTypes.size(), 1u);
  EXPECT_EQ(R().traceTypes[0].value, 10.0);
  ASSERT_EQ(R().fills.size(), 1u);
  const stFIL_MBS& fill = R().fills[0];
  EXPECT_EQ(fill.netName, "GND");
  EXPECT_EQ(fill.fillKind, 1);
  ASSERT_EQ(fill.outline.size(), 4u);
  EXPECT_EQ(fill.outline[2].y, 10.0);
  ASSERT_EQ(fill.areasS.size(), 1u);
  EXPECT_TRUE(fill.areasS[0].hasTies);
  ASSERT_EQ(fill.areasS[0].points.size(), 3u);
  ASSERT_EQ(fill.areasS[0].ties.size(), 1u);
  EXPECT_EQ(fill.areasS[0].ties[0].value7, 9);
  ASSERT_EQ(fill.islandsS.size(), 1u);
  EXPECT_EQ(fill.islandsS[0].points.size(), 3u);
  EXPECT_EQ(fill.areas[0].points.size(), 0u);  // ARE lines and their vertices are not kept
  // The writer tests show the same scale in the file: the point (1, 1) of a millimetre board is
  // written as 100000 100000.
  EXPECT_EQ(R().unitFactor, 100000.0);
}

TEST_F(MbsDesignTest, BoardGetsCommentsAndLayers) {
  ParseDesign();
  EXPECT_NE(std::string(doc.board.GetAttribute("COMPREM")).find("components, handwritten"), std::string::npos);
  EXPECT_NE(std::string(doc.board.GetAttribute("TRACEREM")).find("traces, handwritten"), std::string::npos);
  qeMgrLayer& layers = doc.layers;
  ASSERT_NE(layers.FindLayer(1), nullptr);
  EXPECT_EQ(std::string(layers.GetLayerName(1)), "SIGNAL_1");
  // The last conductor layer has number 4094 however many there are. This four-layer board
  // therefore uses 1, 2, 3 and 4094, and 4094 carries the name of the fourth layer reference,
  // SIGNAL_2.
  ASSERT_NE(layers.FindLayer(4094), nullptr);
  EXPECT_EQ(std::string(layers.GetLayerName(4094)), "SIGNAL_2");
  ASSERT_NE(layers.FindLayer(2), nullptr);
  EXPECT_TRUE(layers.FindLayer(2)->IsPlane());
  EXPECT_EQ(std::string(layers.FindLayer(2)->GetAttribute("POWERNETNAME")), "GND");
  EXPECT_EQ(std::string(layers.FindLayer(3)->GetAttribute("POWERNETNAME")), "VCC");
  // The dimension layer the geometry thread resolved while reading.
  EXPECT_NE(layers.FindLayer(0x10002001), nullptr);
}

TEST_F(MbsDesignTest, ProgressCountsParseThreadsAndBindSteps) {
  // The total comes from another reader, on another folder, before anything is parsed. It must be
  // the same after a parse, so that a progress display can rely on it from the start.
  const int32_t total = qePcbParserMBS(qeFile("/x")).GetTotalStep();
  ParseDesign();
  EXPECT_EQ(reader->GetTotalStep(), total);
  // Two steps of Parse itself, five for its reading threads and eight for binding make 15. A new
  // thread or bind step changes this sum.
  EXPECT_EQ(reader->GetCurStep(), 2 + 5 + 8);
}

}  // namespace
