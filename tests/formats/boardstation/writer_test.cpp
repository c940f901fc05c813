// The BoardStation writer: naming, unit and code helpers; the export of the
// handwritten design and of a ".qea" board against golden files; the round
// trip through our reader; failures; the scripts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fonts/qeFontTextStroker.h"
#include "formats/boardstation/qePcbParserMBS.h"
#include "formats/boardstation/qePcbWriterMBS.h"
#include "formats/framework/qeBoardSummary.h"
#include "formats/framework/qeManagedBoard.h"
#include "formats/pads/qePcbParserPAD.h"
#include "formats/qea/qePcbParserMXE.h"
#include "formats/qea/qea_support.h"
#include "foundation/qeArchive.h"
#include "foundation/qeFile.h"
#include "geometry/qeGfxLine.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qeUnits.h"
#include "mbs_support.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTie.h"
#include "model/qeNetTrace.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbLayer.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using qeTest::BoardBytes;
using qeTest::FixedTime;
using qeTest::MbsSandbox;

namespace {

// Paths are relative to the export folder: seven files go into the work folder and the shell
// script lies beside it.
const char* const kFiles[] = {
    "qed2pcb/qed2pcb.layers", "qed2pcb/qed2pcb.geoms_ascii", "qed2pcb/qed2pcb.tech",   "qed2pcb/qed2pcb.comps",
    "qed2pcb/qed2pcb.traces", "qed2pcb/qed2pcb.nets",        "qed2pcb/qed2pcb.dofile", "qed2pcb.sh"};

// The reader is destroyed on return, so the board has to hold by itself whatever the caller looks
// at later. Nothing is returned because Parse reports failure by throwing.
void ReadMbs(const std::string& folder, qeManagedBoard& doc) {
  auto reader = std::make_unique<qePcbParserMBS>(qeFile(folder.c_str()));
  reader->Parse(&doc.board);
}

// The last part of the target path is a file name, not a folder. For a target gen1/design the
// output goes to gen1/qed2pcb and gen1/qed2pcb.sh.
bool ExportTo(const qeLibBoard& board, const std::string& folder) {
  qePcbWriterMBS writer(&board);
  qeFile target((folder + "/design").c_str());
  return writer.Export(&target);
}

// Compares the written files with the golden ones of `golden` (or writes
// them with NORVANE_REGENERATE_GOLDEN=1).
void CheckGolden(const std::string& folder, const std::string& golden) {
  // Only the presence of the variable counts. Setting it to 0 or to nothing also turns
  // regeneration on.
  const bool regenerate = std::getenv("NORVANE_REGENERATE_GOLDEN") != nullptr;
  for (const char* name : kFiles) {
    const std::string written = qeTest::ReadText(folder + "/" + name);
    // The script's name has no slash: rfind gives npos, and adding 1 wraps to 0, so the whole name
    // is kept. The others lose their folder part.
    const std::string base = std::string(name).substr(std::string(name).rfind('/') + 1);
    const std::string path = qeTest::MbsData("writer/" + golden + "/" + base);
    if (regenerate) {
      // Regenerating replaces the golden file without comparing, so such a run passes whatever was
      // written. The changed files have to be read by a person before they are kept.
      qeTest::WriteText(path, written);
      continue;
    }
    EXPECT_EQ(written, qeTest::ReadText(path)) << golden << " " << name;
  }
}

// A writer without a board is enough for the helpers: it has its name tables from construction,
// and the naming, unit and code functions need no layers or nets.
class Helpers : public ::testing::Test {
 protected:
  Helpers() : writer(nullptr) {}
  qePcbWriterMBS writer;
};

}  // namespace

// ------------------------------------------------------------ helpers

TEST_F(Helpers, NamingRules) {
  // Traced: a lone digit gets the suffix _qe, blanks and brackets turn into underscores,
  // underscores at the ends are cut, doubled ones become one, and a leading minus gets an X in
  // front.
  struct {
    const char* in;
    const char* identifier;
  } ids[] = {{"1", "1_qe"}, {"R 1(a)", "R_1_a"}, {"_U1_", "U1"}, {"-5", "X-5"}, {"a__b", "a_b"}};
  for (const auto& c : ids) {
    qeString out;
    ASSERT_TRUE(writer.MakeIdentifier(c.in, out)) << c.in;
    EXPECT_STREQ(static_cast<const char*>(out), c.identifier) << c.in;
  }
  qeString out;
  // An empty name has no identifier. The result is false, so callers must check it before they use
  // the output string.
  EXPECT_FALSE(writer.MakeIdentifier("", out));
  ASSERT_TRUE(qePcbWriterMBS::MakeRefDesName("C-1+", out));
  // Reference designators spell the signs as letters, minus as N and plus as P. U-1 and U1 thus
  // stay different parts in the written files.
  EXPECT_STREQ(static_cast<const char*>(out), "CN1P");
  // With each special character as an underscore the name is _A__B___x_. One pass halves the pair
  // to one, but leaves two of the three after B, and the ends are cut: A_B__x. Collapsing until
  // nothing changes would give other net names.
  ASSERT_TRUE(writer.MakeNetName("/A (B)='x'", out));
  EXPECT_STREQ(static_cast<const char*>(out), "A_B__x");  // one pass of collapsing
  writer.MakeLayerName("Assembly(Top)", out);
  // The closing bracket leaves no underscore at the end. A name of blanks only still needs
  // something to stand in its row, so it gets a numbered default.
  EXPECT_STREQ(static_cast<const char*>(out), "Assembly_Top");
  writer.MakeLayerName("   ", out);
  EXPECT_STREQ(static_cast<const char*>(out), "UserLayer_0");
  ASSERT_TRUE(qePcbWriterMBS::MakePinNumber("+", 2, out));
  EXPECT_STREQ(static_cast<const char*>(out), "P");
  // In a pin number the minus becomes an underscore, unlike in a reference designator, where it
  // becomes N.
  ASSERT_TRUE(qePcbWriterMBS::MakePinNumber("A-1", 3, out));
  EXPECT_STREQ(static_cast<const char*>(out), "A_1");

  // QEL mode keeps names as they are.
  writer.nOption2 = qePcbWriterMBS::OPT2_QEL;
  // The same writer object is used after its mode was changed, so the helpers must look at
  // nOption2 on each call and not remember it from construction.
  ASSERT_TRUE(writer.MakeIdentifier("R 1", out));
  EXPECT_STREQ(static_cast<const char*>(out), "R 1");
  ASSERT_TRUE(writer.MakeNetName("A (B)", out));
  EXPECT_STREQ(static_cast<const char*>(out), "A (B)");
}

TEST_F(Helpers, UnitsCodesAndAngles) {
  // Mils go to the nearest 0.05: 10.026 is 200.52 steps, so 201 steps or 10.05, while 10.024 is
  // 200.48 steps and gives 10.0. Negative lengths round by the same amount the other way. Microns
  // and TMIL come out in millimetres, so the caller must write the matching unit name.
  const struct {
    double v;
    int32_t unit;
    double expected;
  } lengths[] = {{10.026, QE_UNIT_MIL, 10.05},    {-10.026, QE_UNIT_MIL, -10.05}, {10.024, QE_UNIT_MIL, 10.0},
                 {0.00074, QE_UNIT_INCH, 0.0005}, {100, QE_UNIT_MICRON, 0.1},     {2.5, QE_UNIT_MM, 2.5},
                 {1, QE_UNIT_TMIL, 0.254}};
  for (const auto& c : lengths)
    EXPECT_NEAR(qePcbWriterMBS::ToOutputLength(c.v, c.unit), c.expected, 1e-12) << c.v << " " << c.unit;
  EXPECT_STREQ(qePcbWriterMBS::GetUnitName(QE_UNIT_BASIC), "MM");
  EXPECT_STREQ(qePcbWriterMBS::GetUnitName(QE_UNIT_MIL), "MILS");
  EXPECT_STREQ(qePcbWriterMBS::GetUnitName(QE_UNIT_INCH), "INCHES");

  // The code depends on angle and side together: 0 degrees gives 1 or 2, and 90 gives 6 or 5.
  // Angles of either sign are accepted. Mirrored angles a little off an axis take the code of that
  // axis: 10 and 350 count as 0, and 190 counts as 180.
  const struct {
    double angle;
    bool mirrored;
    int32_t code;
  } codes[] = {{0, false, 1},
               {90, false, 6},
               {-90, false, 7},
               {270, true, 8},
               {0, true, 2},
               {90, true, 5},
               {180, true, 3},
               {44, false, 14},
               // Decided by the rounded angle: just above 0 and just above 180.
               {10, true, 2},
               {190, true, 3},
               {350, true, 2}};
  for (const auto& c : codes)
    EXPECT_EQ(qePcbWriterMBS::GetOrientationCode(c.angle, c.mirrored), c.code) << c.angle << " " << c.mirrored;

  std::string j;
  // The calls append and do not clear the string, so the one comparison below checks the three
  // codes together with their order.
  qePcbWriterMBS::AppendJustification(0x22, j);
  qePcbWriterMBS::AppendJustification(0x41, j);
  qePcbWriterMBS::AppendJustification(3, j);
  EXPECT_EQ(j, "CCBL");
  EXPECT_EQ(qePcbWriterMBS::GetJustificationWord(16, 4), "@TR");

  // Results lie from 0 up to 359: -90 plus 360 is 270, and -361 plus 720 is 359. For 720.5 the
  // half degree left over is dropped, giving 0. The second argument is the mirrored flag, which
  // changes nothing without a board.
  EXPECT_EQ(writer.NormalizeAngle(-90.0, 0), 270);
  EXPECT_EQ(writer.NormalizeAngle(720.5, 0), 0);
  EXPECT_EQ(writer.NormalizeAngle(-361, 0), 359);
  EXPECT_EQ(writer.NormalizeAngle(90.0, 1), 90);  // not an Allegro board
}

TEST_F(Helpers, NameTablesAtConstruction) {
  // The constructor builds these tables. The exact sizes and positions matter, because rows for
  // more layers are appended behind this fixed part.
  ASSERT_EQ(writer.vecLayerTable.size(), 176u);
  EXPECT_EQ(writer.vecLayerTable.front().name, "BOARD_OUTLINE");
  EXPECT_EQ(writer.vecLayerTable.back().name, "VIA_USSAGE");
  std::vector<int32_t> seen;
  for (const stLAYER_MBS& r : writer.vecLayerTable) {
    EXPECT_GE(r.stacking, 1);
    EXPECT_LE(r.stacking, 325);
    EXPECT_EQ(r.values[1], 1);  // width
    EXPECT_EQ(r.values[9], 1);  // pen
    seen.push_back(r.stacking);
  }
  // Sorting brings equal stacking numbers side by side, which adjacent_find needs in order to see
  // them. Two layers with one number would contradict each other in the layers file.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
  EXPECT_EQ(writer.vecLayerTable[73].name, "POWER_3");
  EXPECT_EQ(writer.vecLayerTable[129].name, "SIGNAL_1");
  EXPECT_EQ(writer.vecLayerTable[129].stacking, 51);
  EXPECT_EQ(writer.mapAttrNames.size(), 58u);
  EXPECT_TRUE(writer.mapAttrNames.at("Geom Name"));
  // Attribute names are looked up with their case as it stands, so a spelling in other letters is
  // not a known attribute.
  EXPECT_EQ(writer.mapAttrNames.count("geom name"), 0u);
  // This is the last number taken, not the next one: the first row added by an export gets 815.
  EXPECT_EQ(writer.nStacking, 814);
}

// ------------------------------------------------------------ layers

TEST(MbsWriterLayers, ConductorRowsUserLayersAndTheLastStackingNumber) {
  // The layers file carries the date and time of writing. Without a fixed clock the header check
  // at the end could not name an exact line.
  FixedTime time;
  MbsSandbox box;
  qeManagedBoard doc;
  for (int32_t id = 1; id <= 14; ++id) {
    auto* layer = new qePcbLayer(&doc.board);
    // The last of the fourteen conductors takes 4094, the number of the bottom layer, and not 14.
    layer->SetLayer(id == 14 ? 4094 : id);
    layer->SetName(("L" + std::to_string(id)).c_str());
    doc.layers.AddLayer(layer);
  }
  // Chosen to collide: the first two names both clean up to Assembly_Top, so the second must get a
  // suffix, and the third has nothing left and takes the default name.
  const char* users[] = {"Assembly Top", "Assembly(Top)", "   "};
  for (int i = 0; i < 3; ++i) {
    auto* layer = new qePcbLayer(&doc.board);
    layer->SetLayer(0x11000001 + i);
    layer->SetName(users[i]);
    doc.layers.AddLayer(layer);
  }
  qePcbWriterMBS writer(&doc.board);
  writer.nOption = qePcbWriterMBS::OPT_LAYERS;
  qeFile target((box.Root() + "/design").c_str());
  ASSERT_TRUE(writer.Export(&target));
  const std::string text = qeTest::ReadText(box.Root() + "/qed2pcb/qed2pcb.layers");
  std::vector<std::string> tail;
  // Starts at the last row of the fixed table and steps from line end to line end, collecting what
  // follows it. The position becomes npos when no text comes after the last line break.
  for (size_t at = text.find("VIA_USSAGE"); at != std::string::npos;) {
    const size_t next = text.find("\r\n", at);
    at = next + 2 < text.size() ? next + 2 : std::string::npos;
    if (at != std::string::npos) tail.push_back(text.substr(at, text.find("\r\n", at) - at));
  }
  std::vector<std::string> names;
  // Keeps the name up to its first blank and columns 20 to 23, the stacking number set to the
  // right in four places. That is why the expected texts have a blank after the @ sign.
  for (const std::string& line : tail) names.push_back(line.substr(0, line.find(' ')) + "@" + line.substr(20, 4));
  // Rows are added just for conductors the fixed table lacks: POWER_9 to POWER_14 and SIGNAL_13
  // and SIGNAL_14, eight in all. With the three user layers that makes eleven, numbered on from
  // 814, so 815 to 825.
  const std::vector<std::string> expected = {
      "POWER_9@ 815",      "POWER_10@ 816",           "POWER_11@ 817",   "POWER_12@ 818",
      "POWER_13@ 819",     "SIGNAL_13@ 820",          "POWER_14@ 821",   "SIGNAL_14@ 822",
      "Assembly_Top@ 823", "Assembly_Top_USER1@ 824", "UserLayer_0@ 825"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(writer.nLayersLeftOut, 0);
  EXPECT_NE(text.find("# date : Sunday January 3, 2021; 09:05:07 \r\n"), std::string::npos);

  // With the counter near its end the layers past 1023 are reported.
  qeTest::MsgCapture capture;
  // The same eleven rows now start after 1020. Three fit, as 1021, 1022 and 1023, and the other
  // eight are counted and reported.
  writer.nStacking = 1020;
  writer.WriteLayersFile();
  EXPECT_EQ(writer.nLayersLeftOut, 8);
  EXPECT_TRUE(capture.Contains("8 layers were left out"));
}

TEST(MbsWriterLayers, BothExportNamesOfALayerOfAnotherFormat) {
  qeManagedBoard doc;
  doc.board.SetDesignKind(0x30000);
  for (int32_t id : {1, 4094}) {
    auto* layer = new qePcbLayer(&doc.board);
    layer->SetLayer(id);
    layer->SetName(id == 1 ? "SIGNAL_TOP" : "POWER_GND");
    doc.layers.AddLayer(layer);
  }
  qePcbWriterMBS writer(&doc.board);
  qeString logical, physical;
  // The layer comes from the writer's own manager, where the preparation has set the descriptions.
  // The last check looks at the same layer in the open board and finds none, so the preparation
  // must work on a copy.
  writer.GetLayerNames(*writer.pMgrLayer->FindLayer(1), logical, physical);
  EXPECT_STREQ(static_cast<const char*>(logical), "SIGNAL_1");  // the preparation's description
  // In the physical name the prefix SIGNAL becomes PHYSICAL, and below POWER becomes PLANE. The
  // logical name goes by position instead: the second conductor is SIGNAL_2 although its own name
  // begins with POWER.
  EXPECT_STREQ(static_cast<const char*>(physical), "PHYSICAL_TOP");
  writer.GetLayerNames(*writer.pMgrLayer->FindLayer(4094), logical, physical);
  EXPECT_STREQ(static_cast<const char*>(logical), "SIGNAL_2");
  EXPECT_STREQ(static_cast<const char*>(physical), "PLANE_GND");
  // The open board keeps its own descriptions.
  EXPECT_TRUE(doc.layers.FindLayer(1)->GetDescription().IsEmpty());
}

// ------------------------------------------------------------ whole exports

TEST(MbsWriterExport, HandwrittenDesignMatchesItsGoldenFilesAndReadsBack) {
  qeRegisterFontTextStroker();
  FixedTime time;
  MbsSandbox box;
  qeManagedBoard first;
  ReadMbs(box.CopyDesign(), first);
  // The board is turned into bytes before the export, so that any change to it, however small,
  // shows in the comparison afterwards.
  const std::vector<uint8_t> before = BoardBytes(first);
  const std::string gen1 = box.Path("gen1");
  ASSERT_TRUE(ExportTo(first.board, gen1));
  EXPECT_EQ(BoardBytes(first), before);  // the open board is left as found
  CheckGolden(gen1, "design");
  struct stat info {};
  ASSERT_EQ(::stat((gen1 + "/qed2pcb.sh").c_str(), &info), 0);
  // The script is meant to be started by the user, so the export has to set the owner's execute
  // bit as well as write the text.
  EXPECT_NE(info.st_mode & S_IXUSR, 0u);

  // Read back: the same summary, bounds within the writer's rounding.
  qeManagedBoard second;
  ReadMbs(gen1, second);
  const stBoardSummary a = qeSummariseBoard(first.board), b = qeSummariseBoard(second.board);
  for (const char* kind : {"components", "component pins", "segments", "traces", "fills"})
    EXPECT_EQ(a.Count(kind), b.Count(kind)) << kind;
  // The fixture's one tie ties no pin or via, so it is not written.
  EXPECT_LE(b.Count("ties"), a.Count("ties"));
  EXPECT_EQ(a.designNets, b.designNets);
  // Without bounds on both sides the four numbers below would mean nothing, so the test stops
  // here.
  ASSERT_TRUE(a.hasBounds && b.hasBounds);
  for (auto [x, y] :
       {std::pair{a.minX, b.minX}, std::pair{a.minY, b.minY}, std::pair{a.maxX, b.maxX}, std::pair{a.maxY, b.maxY}})
    EXPECT_NEAR(x, y, 0.05);  // mils, written to multiples of 0.05

  // From the second generation on, writing what was read repeats its bytes.
  const std::string gen2 = box.Path("gen2"), gen3 = box.Path("gen3");
  // The first export may change what it was given, since it rounds lengths and leaves out the
  // loose tie. What is read back from it is already in that form, so the next two exports must
  // agree to the byte. That is why gen2 is compared with gen3 and not with gen1.
  ASSERT_TRUE(ExportTo(second.board, gen2));
  qeManagedBoard third;
  ReadMbs(gen2, third);
  ASSERT_TRUE(ExportTo(third.board, gen3));
  for (const char* name : kFiles) EXPECT_EQ(qeTest::ReadText(gen2 + "/" + name), qeTest::ReadText(gen3 + "/" + name)) << name;
}

TEST(MbsWriterExport, QeaBoardMatchesItsGoldenFilesAndKeepsItsObjects) {
  qeRegisterFontTextStroker();
  FixedTime time;
  MbsSandbox box;
  qeManagedBoard doc;
  {
    // The reader lives in this block only. The export below must work from the board alone, with
    // nothing borrowed from its reader.
    auto reader = std::make_unique<qePcbParserMXE>(
        qeFile((std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea").c_str()));
    reader->Parse(&doc.board);
  }
  const std::vector<uint8_t> before = BoardBytes(doc);
  const std::string out = box.Path("out");
  ASSERT_TRUE(ExportTo(doc.board, out));
  EXPECT_EQ(BoardBytes(doc), before);
  CheckGolden(out, "qea");
  qeManagedBoard back;
  ReadMbs(out, back);
  const stBoardSummary a = qeSummariseBoard(doc.board), b = qeSummariseBoard(back.board);
  // The board geometry comes back as one more placed component, holding
  // the board's own pins; arcs come back as chords.
  EXPECT_EQ(b.Count("components"), a.Count("components") + 1);
  EXPECT_EQ(b.Count("component pins"), a.Count("component pins") + a.Count("board pins"));
  EXPECT_EQ(b.Count("vias"), a.Count("vias"));
  EXPECT_EQ(b.Count("traces"), a.Count("traces"));
  // An arc comes back as one or more chords, and how many depends on its sweep. The sum of
  // segments and arcs is therefore a lower bound and not an exact count.
  EXPECT_GE(b.Count("segments"), a.Count("segments") + a.Count("arcs"));
  EXPECT_EQ(b.Count("fills"), a.Count("fills"));
  EXPECT_GE(b.designNets, a.designNets);
  EXPECT_EQ(b.powerNets, a.powerNets);
  EXPECT_NEAR(b.minX, a.minX, 0.05);
  EXPECT_NEAR(b.maxY, a.maxY, 0.05);
}

TEST(MbsWriterExport, ASecondExportStartsFromAnEmptyStore) {
  FixedTime time;
  MbsSandbox box;
  qeManagedBoard doc;
  ReadMbs(box.CopyDesign(), doc);
  qePcbWriterMBS writer(&doc.board);
  qeFile target((box.Path("a") + "/design").c_str());
  // The same writer object exports twice. Records left over from the first run would double the
  // wires and components and show in the text of the traces file.
  ASSERT_TRUE(writer.Export(&target));
  const size_t wires = writer.store.wires.size(), comps = writer.store.components.size();
  const std::string traces = qeTest::ReadText(box.Path("a") + "/qed2pcb/qed2pcb.traces");
  qeFile again((box.Path("a") + "/design").c_str());
  ASSERT_TRUE(writer.Export(&again));
  EXPECT_EQ(writer.store.wires.size(), wires);
  EXPECT_EQ(writer.store.components.size(), comps);
  EXPECT_EQ(qeTest::ReadText(box.Path("a") + "/qed2pcb/qed2pcb.traces"), traces);
}

TEST(MbsWriterExport, AFileThatCannotBeWrittenFailsTheExportNamingIt) {
  FixedTime time;
  MbsSandbox box;
  qeManagedBoard doc;
  ReadMbs(box.CopyDesign(), doc);
  // A folder where the traces file should go.
  plat::MakeFolder(box.Path("x/qed2pcb/qed2pcb.traces"), true);
  qeTest::MsgCapture capture;
  qePcbWriterMBS writer(&doc.board);
  qeFile target((box.Path("x") + "/design").c_str());
  EXPECT_FALSE(writer.Export(&target));
  EXPECT_TRUE(capture.Contains("qed2pcb.traces"));
  // A missing target is answered with false, too, before there is a path to work with.
  EXPECT_FALSE(writer.Export(nullptr));
}

TEST(MbsWriterExport, QelModeWithRoutesAndFillsMakesNoPadstackRules) {
  MbsSandbox box;
  qeManagedBoard doc;
  ReadMbs(box.CopyDesign(), doc);
  qePcbWriterMBS writer(&doc.board);
  // Bit 0x10 is not in 0x60, yet components are expected below. In this mode they must be
  // converted regardless.
  writer.nOption = 0x60;
  writer.nOption2 = qePcbWriterMBS::OPT2_QEL;
  // Tests that call ConvertBoard directly reset the writer themselves first; the conversion then
  // fills a clean store.
  writer.ResetConversion();
  ASSERT_TRUE(writer.ConvertBoard());
  EXPECT_TRUE(writer.store.pinRules.empty());
  EXPECT_TRUE(writer.store.viaRules.empty());
  EXPECT_FALSE(writer.store.components.empty());  // components whatever bit 0x10 says
  EXPECT_FALSE(writer.store.layerRefs.empty());
  EXPECT_FALSE(writer.store.wires.empty());
}

// ------------------------------------------------------------ scripts

TEST(MbsWriterScripts, ShellScriptIsLfAndPassesShAndShellcheck) {
  const std::string path = std::string(norvane_source_dir()) + "/resources/qed2pcb.sh";
  const std::string text = qeTest::ReadText(path);
  ASSERT_FALSE(text.empty());
  // The shell takes a carriage return as part of the word before it, so a single one could spoil a
  // command or a path.
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // With -n the shell parses the script without running any of it, so nothing is started here.
  EXPECT_EQ(std::system(("sh -n '" + path + "'").c_str()), 0);
  // The tool is optional. Where it is not installed the test counts as skipped, though the checks
  // above have already run and can still fail it.
  if (std::system("command -v shellcheck >/dev/null 2>&1") == 0)
    EXPECT_EQ(std::system(("shellcheck '" + path + "'").c_str()), 0);
  else
    GTEST_SKIP() << "shellcheck is not installed";
}

TEST(MbsWriterScripts, LoaderScriptNamesTheFilesInLoadingOrder) {
  const std::string text = qeTest::ReadText(std::string(norvane_source_dir()) + "/resources/qed2pcb.dofile");
  // Each search begins where the last step was found, so steps that are present but in another
  // order fail. The commands must keep this order.
  size_t at = 0;
  for (const char* step : {"$restore_layers", "$$read_geometry", "$restore_technology", "$save_layers",
                           "$save_technology", "$view_layers"}) {
    const size_t found = text.find(step, at);
    ASSERT_NE(found, std::string::npos) << step;
    at = found;
  }
  for (const char* file : {"qed2pcb.layers", "qed2pcb.geoms_ascii", "qed2pcb.tech", "qed2pcb.nets", "qed2pcb.comps",
                           "qed2pcb.traces", "qed2pcb.log"})
    EXPECT_NE(text.find(file), std::string::npos) << file;
  // Unlike the shell script, this file has carriage returns at its line ends; an editor that
  // converts them breaks this check.
  EXPECT_NE(text.find("\r\n"), std::string::npos);
}

// ------------------------------------------------------------ tie types

namespace {

// The pin refers to the stack and the ties refer to the pin. Members are destroyed from the last
// to the first, so the ties go before what they point at; keep this order.
struct TieBench {
  TieBench() {
    stack.SetKindFlags(qeLibStack::KIND_PIN | qeLibStack::KIND_SMD);
    pin.SetLibItem(&stack);
  }
  // The bench owns the tie and hands out a plain pointer. It stays valid while more ties are made,
  // because growing the vector moves the owners and not the ties.
  qeNetTie* Tie(int legs) {
    auto* tie = new qeNetTie();
    for (int i = 0; i < legs; ++i) {
      auto* leg = new qeGfxLine();
      leg->width = 0.1;
      tie->AddSpoke(leg);
    }
    tie->SetConnectedInstance(&pin);
    ties.emplace_back(tie);
    return tie;
  }
  qeLibStack stack;
  qeInstPin pin;
  std::vector<std::unique_ptr<qeNetTie>> ties;
};

}  // namespace

TEST(MbsWriterTies, SharedAndWidenedInOneFillApartInTwo) {
  TieBench b;
  qeNetFill one, two;
  {
    qePcbWriterMBS writer(nullptr);
    // Ties of one fill share a type, which is widened to cover them: 2 legs give the range 2 to 2,
    // and 3 legs widen it to 3. The tie with 6 legs gets the same type, but the range stops at 4.
    EXPECT_EQ(writer.AssignTieType(one, *b.Tie(2)), 1);
    EXPECT_EQ(writer.AssignTieType(one, *b.Tie(3)), 1);
    EXPECT_EQ(writer.AssignTieType(one, *b.Tie(6)), 1);
    ASSERT_EQ(writer.vecTieTypes.size(), 1u);
    EXPECT_EQ(writer.vecTieTypes[0].minLegs, 2);
    EXPECT_EQ(writer.vecTieTypes[0].maxLegs, 4);
    // The leg width is held at 100000 to the millimetre: 0.1 gives 10000.
    EXPECT_DOUBLE_EQ(writer.vecTieTypes[0].legWidth, 10000);  // TN
    EXPECT_EQ(writer.GetFillTieNumber(one, 0), 1);            // surface-mount pins
    EXPECT_EQ(writer.GetFillTieNumber(one, 1), 0);
  }
  // A new writer starts without tie types. The first one still knows type 1 for this fill, which
  // would hide what two fills do.
  qePcbWriterMBS writer(nullptr);
  EXPECT_EQ(writer.AssignTieType(one, *b.Tie(2)), 1);
  // The same 3 legs that widened the type above now make a type of their own, because they belong
  // to another fill. Type 1 keeps its range of 2 to 2.
  EXPECT_EQ(writer.AssignTieType(two, *b.Tie(3)), 2);
  ASSERT_EQ(writer.vecTieTypes.size(), 2u);
  EXPECT_EQ(writer.vecTieTypes[0].maxLegs, 2);
  EXPECT_EQ(writer.vecTieTypes[1].minLegs, 3);
  EXPECT_EQ(writer.vecTieTypes[1].maxLegs, 3);
  // The fills themselves are not numbered: the numbers live in the writer.
  EXPECT_EQ(one.GetSetting(0), 0);
}

// ------------------------------------------------------------ small boards

namespace {

// The line writers, for records made by hand.
struct Lines : qePcbWriterMBS {
  // The using lines make the line writers callable from the tests, so that a record can be written
  // without a whole export.
  explicit Lines(const qeLibBoard* board) : qePcbWriterMBS(board) {}
  using qePcbWriterMBS::WriteComponentLine;
  using qePcbWriterMBS::WriteThermalTie;
  using qePcbWriterMBS::WriteWire;
};

// A board with conductor layers 1 .. n (the last as 4094), a padstack "S1"
// with one round pad and a via padstack "V" over all layers.
struct SmallBoard : qeTest::Board {
  explicit SmallBoard(int32_t conductors = 4, int32_t kind = 0x30000) {
    board.SetDesignKind(kind);
    board.SetUnit(QE_UNIT_MM);
    board.SetName("SMALL");
    for (int32_t j = 1; j <= conductors; ++j) {
      auto* layer = new qePcbLayer();
      // A board with one conductor keeps number 1 for it; 4094 is given to the last layer only
      // when there is another above it.
      layer->SetLayer(j == conductors && conductors > 1 ? 4094 : j);
      layer->SetName(("L" + std::to_string(j)).c_str());
      layers.AddLayer(layer);
    }
    auto* silk = new qePcbLayer();
    silk->SetLayer(0x10002001);
    silk->SetName("Silk");
    layers.AddLayer(silk);
    pad = new qeLibPad();
    pad->SetName("P1");
    auto* circle = new qeGfxShape();
    circle->kind = QE_SHAPE_CIRCLE;
    circle->size = qeSize(1, 1);
    // The outline is brought up to date after kind and size are set, and the pad's box after the
    // shape is in. In another order both would describe an unfinished circle.
    circle->UpdateOutline();
    pad->AddShape(circle);
    pad->XUpdateBoundBox();
    library.AddPad(pad);
    stack = Stack("S1", qeLibStack::KIND_PIN | qeLibStack::KIND_THROUGH);
    via = Stack("V", qeLibStack::KIND_VIA | qeLibStack::KIND_THROUGH);
  }
  // A padstack gets the shared pad and a build-up from layer 1 to 4094, the full depth. A test
  // that needs a pin on some layers only has to build its stack by hand.
  qeLibStack* Stack(const char* name, uint32_t flags) {
    auto* s = new qeLibStack();
    s->SetName(name);
    s->SetKindFlags(flags);
    s->AddPad(static_cast<qeInstPad*>(pad->CreateInstance(0, 0, 0, false, false)));
    s->AddBuildup(1, 4094);
    library.AddStack(s);
    return s;
  }
  qeInstVia* Via(double x, double y, const char* net) {
    auto* v = static_cast<qeInstVia*>(via->CreateInstance(x, y, 0, false, false));
    v->SetNetName(net);
    board.AddChild(v);
    return v;
  }
  // A placed component of `pins` pins, every pin on `net`.
  qeInstComp* Component(const char* ref, int pins, const char* net, int32_t kind = 0) {
    // Each component gets a library cell of its own, named after its reference. A test can thus
    // draw in one cell without changing another part.
    auto* cell = new qeLibComp();
    cell->SetName((std::string("CELL_") + ref).c_str());
    cell->SetUnit(QE_UNIT_MM);
    cell->SetKind(kind);
    library.AddComp(cell);
    auto* comp = static_cast<qeInstComp*>(cell->CreateInstance(5, 15, 0, false, false));
    comp->SetRefDes(ref);
    comp->SetPlaced(true);
    for (int i = 0; i < pins; ++i) {
      // A padstack makes via instances, and the pin is a copy taken from one. The via itself never
      // joins the board and has to be deleted here.
      auto* v = static_cast<qeInstVia*>(stack->CreateInstance(i, 0, 0, false, false));
      qeInstPin* pin = v->CreatePinCopy();
      delete v;
      pin->SetPinNumber(std::to_string(i + 1).c_str());
      pin->SetNetName(net);
      comp->AddPin(pin);
    }
    board.AddChild(comp);
    return comp;
  }
  qeLibPad* pad = nullptr;
  qeLibStack* stack = nullptr;
  qeLibStack* via = nullptr;
};

// The sandbox goes when the function returns, so the text is read before that. The failure check
// is EXPECT, since ASSERT cannot be used in a function that returns a value.
std::string ExportFile(const qeLibBoard& board, const char* file) {
  FixedTime time;
  MbsSandbox box;
  qePcbWriterMBS writer(&board);
  qeFile target((box.Root() + "/design").c_str());
  EXPECT_TRUE(writer.Export(&target));
  return qeTest::ReadText(box.Root() + "/qed2pcb/" + file);
}

}  // namespace

TEST(MbsWriterConversion, ViasStepOverNegativePlanesAndWriteTheirPadstack) {
  for (bool plane : {false, true}) {
    SmallBoard b(4);
    if (plane) {
      // The two settings together make a negative plane: a plane layer that is not positive.
      b.layers.FindLayer(2)->SetPlane(true);
      b.layers.FindLayer(2)->SetPositive(false);
    }
    b.Via(1, 2, "N1");
    qePcbWriterMBS writer(&b.board);
    writer.ResetConversion();
    ASSERT_TRUE(writer.ConvertBoard());
    // A via is written as a chain of two-point wires, each going from one layer to the next. The
    // pairs collected here are the layers at the two ends.
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (const stWIR_MBS& w : writer.store.wires) {
      ASSERT_EQ(w.segments.size(), 2u);
      // The first point names the padstack and the second leaves it empty.
      EXPECT_EQ(w.segments[0].widthText, "V");
      EXPECT_TRUE(w.segments[1].widthText.empty());
      spans.emplace_back(w.segments[0].layer, w.segments[1].layer);
    }
    // Layers 1 to 4 give three steps. With layer 2 as a negative plane the chain goes from 1
    // straight to 3, so there are two.
    const std::vector<std::pair<int32_t, int32_t>> expected =
        plane ? std::vector<std::pair<int32_t, int32_t>>{{1, 3}, {3, 4}}
              : std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {2, 3}, {3, 4}};
    EXPECT_EQ(spans, expected) << plane;
    EXPECT_EQ(writer.store.layerRefs[1].powerPlane, plane);
  }
  // The temporary board lives until the end of this statement, and the text returned is a copy, so
  // nothing refers to the board afterwards.
  const std::string traces = ExportFile(SmallBoard(4).board, "qed2pcb.traces");
  EXPECT_EQ(traces.find("SEG"), std::string::npos);  // no via on that board
}

TEST(MbsWriterConversion, OneConductorLayerAndComponentsThatAreNotParts) {
  // With one conductor, top and bottom are the same layer. It must give one physical layer and one
  // layer reference, not two.
  SmallBoard b(1);
  // The three differ in the kind of their library cell. The two with a kind set are left out of
  // the component list, so U1 alone remains.
  b.Component("U1", 1, "N");
  b.Component("G1", 1, "N", 0x1000000);  // a generic part
  b.Component("B1", 1, "N", 0x2000000);  // a board
  qePcbWriterMBS writer(&b.board);
  writer.ResetConversion();
  ASSERT_TRUE(writer.ConvertBoard());
  ASSERT_EQ(writer.store.physicalLayers.size(), 1u);
  EXPECT_EQ(writer.store.physicalLayers[0].number, 1);
  EXPECT_EQ(writer.store.physicalLayers[0].words, (std::vector<std::string>{"L1", "PAD_1", "SIGNAL_1"}));
  ASSERT_EQ(writer.store.layerRefs.size(), 1u);
  ASSERT_EQ(writer.store.components.size(), 1u);
  EXPECT_EQ(writer.store.components[0].reference, "U1");
  EXPECT_EQ(writer.store.components[0].geometry, "CELL_U1");
  EXPECT_TRUE(writer.store.pinRules.empty());  // a through-hole pin has no rule
}

TEST(MbsWriterConversion, AllegroBoardsTurnMirroredAngles) {
  SmallBoard allegro(2, 0x10000), other(2, 0x40000);
  // On a board of kind 0x10000 a mirrored part turns the other way: 360 minus 90 is 270. Other
  // kinds keep the angle.
  EXPECT_EQ(qePcbWriterMBS(&allegro.board).NormalizeAngle(90.0, 1), 270);
  EXPECT_EQ(qePcbWriterMBS(&other.board).NormalizeAngle(90.0, 1), 90);
}

TEST(MbsWriterFiles, SevenPinsOfANetTakeTwoLinesAndNetTypesFollow) {
  SmallBoard b;
  // Both names need cleaning, so the line also shows that the helpers are applied: U-1 becomes UN1
  // and N 1 becomes N_1.
  b.Component("U-1", 7, "N 1");
  const std::string nets = ExportFile(b.board, "qed2pcb.nets");
  // A line holds five pins. Seven make one line of five and one of two, and the second repeats the
  // net name, so that each line can be read alone.
  EXPECT_NE(nets.find("\r\nNET 'N_1' UN1-1 UN1-2 UN1-3 UN1-4 UN1-5\r\nNET 'N_1' UN1-6 UN1-7\r\n"), std::string::npos)
      << nets;
}

TEST(MbsWriterFiles, ComponentPropertiesBreakByTheirRunningWidth) {
  Lines w(nullptr);
  stCMP_MBS c;
  c.reference = "R1";
  c.partNumber = c.symbol = c.geometry = "G";
  std::string out;
  w.WriteComponentLine(out, c);
  // A part that is not placed gets no position, side or angle. The reader tells from their absence
  // that it is unplaced.
  EXPECT_EQ(out, "'R1' 'G' 'G' G\r\n");  // unplaced: names only
  c.placed = true;
  c.x = 100;
  c.y = 200;
  c.side = 2;
  c.rotation = 90;
  out.clear();
  w.WriteComponentLine(out, c);
  EXPECT_EQ(out, "'R1' 'G' 'G' G 100 200 2 90\r\n");
  // A second property of 10 characters of name and value stays on the
  // first property's line; one of 66 opens a new one.
  c.properties = {{"AAAA", "BBBBBB"}, {"PAAA", "xxxxxx"}};
  out.clear();
  w.WriteComponentLine(out, c);
  // A dash at the end of a line says that another line belongs to the same component. The last
  // line has none.
  EXPECT_EQ(out, "'R1' 'G' 'G' G 100 200 2 90 -\r\n        (AAAA,\"BBBBBB\")  (PAAA,\"xxxxxx\")  \r\n");
  c.properties = {{"AAAA", "BBBBBB"}, {"PB", std::string(64, 'x')}};
  out.clear();
  w.WriteComponentLine(out, c);
  EXPECT_EQ(out, "'R1' 'G' 'G' G 100 200 2 90 -\r\n        (AAAA,\"BBBBBB\")   -\r\n        (PB,\"" +
                     std::string(64, 'x') + "\")  \r\n");
}

TEST(MbsWriterFiles, NetCommentsOnlyWhereTheNetChanges) {
  Lines w(nullptr);
  auto wire = [](const char* net) {
    stWIR_MBS r;
    r.netName = net;
    r.kind = 0x02040009;
    // A wire needs a start and an end. With one point, as tried at the end of the test, the writer
    // returns false.
    r.segments.resize(2);
    r.segments[0].width = 5;
    return r;
  };
  std::string out;
  for (const char* net : {"A", "A", "B", "A"}) {
    stWIR_MBS r = wire(net);
    EXPECT_TRUE(w.WriteWire(out, r));
  }
  size_t comments = 0;
  for (size_t at = out.find("# NET"); at != std::string::npos; at = out.find("# NET", at + 1)) ++comments;
  // Four wires on A, A, B and A give three comments. The writer compares with the net written just
  // before and keeps no list of nets seen, so A is named again after B.
  EXPECT_EQ(comments, 3u);
  stWIR_MBS single = wire("C");
  single.segments.resize(1);
  EXPECT_FALSE(w.WriteWire(out, single));
}

TEST(MbsWriterFiles, TwoVertexFillIsAWireAndNoFill) {
  // The fill has a proper outline, but its one piece has two vertices. The piece is written as a
  // wire between them, and the fill itself does not appear.
  SmallBoard b;
  auto* fill = new qeNetFill();
  fill->SetNetName("GND");
  fill->SetLayer(1);
  // This width becomes the wire's: 0.2 at 100000 to the millimetre is the 20000 in the first SEG
  // line. The second point carries 0.
  fill->width = 0.2;
  auto* outline = new qePolygon();
  for (const qePoint& p : {qePoint(0, 0), qePoint(4, 0), qePoint(4, 4), qePoint(0, 0)}) outline->AddPoint(p, true);
  fill->SetOutline(outline);
  auto* piece = new qeNetShape();
  auto* line = new qePolygon();
  line->AddPoint(qePoint(1, 1), true);
  line->AddPoint(qePoint(3, 1), true);
  piece->SetOutline(line);
  fill->AddShape(piece);
  b.board.AddChild(fill);
  const std::string traces = ExportFile(b.board, "qed2pcb.traces");
  EXPECT_NE(traces.find("\r\n\r\n# NET 'GND'\r\nWIR 2 100000 100000 300000 100000\r\nSEG 100000 100000 1 20000\r\n"
                        "SEG 300000 100000 1 0\r\n"),
            std::string::npos)
      << traces;
  EXPECT_EQ(traces.find("FIL "), std::string::npos);
}

// A wire carries an arc as chords within a tenth of a mil: on a radius of
// 500 mil the 2-degree grid, every grid angle between the ends, the last
// ones before the end included, so that no chord spans more than a step.
TEST(MbsWriterGeometry, ArcChordsReachEveryGridAngleUpToTheEnd) {
  struct Case {
    const char* name;
    double from, to;  // degrees on a circle of radius 500 mil about (1000, 1000)
    double r;         // > 0 counter-clockwise
    int chords;       // grid angles strictly between the ends
  };
  // The counts come from a grid on the odd degrees. From 0 to 90 these are 1, 3 and so on to 89,
  // which is 45; from 3 to 97 they are 5 to 95, which is 46. The ends are added to them, so the
  // flattened line has two points more.
  const Case cases[] = {
      {"quarter counter-clockwise", 0, 90, 500, 45}, {"quarter clockwise", 90, 0, -500, 45},
      {"half counter-clockwise", 180, 360, 500, 90}, {"half clockwise", 180, 0, -500, 90},
      {"off the grid", 3, 97, 500, 46},              {"across zero clockwise", 20, -40, -500, 30},
  };
  qeManagedBoard doc;
  doc.board.SetUnit(QE_UNIT_MIL);
  qePcbWriterMBS writer(&doc.board);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double rad = M_PI / 180;
    // An arc is a centre vertex between its two ends, with the radius as a fourth value. Its sign
    // gives the direction, positive for counter-clockwise.
    const qePoint centre(1000, 1000, 0, c.r);
    const qePoint a(1000 + 500 * std::cos(c.from * rad), 1000 + 500 * std::sin(c.from * rad));
    const qePoint b(1000 + 500 * std::cos(c.to * rad), 1000 + 500 * std::sin(c.to * rad));
    qeNetTrace trace;
    for (const qePoint& p : {a, centre, b}) trace.AddPoint(p, true);
    qePolygon out;
    std::vector<int32_t> sources;
    ASSERT_TRUE(writer.FlattenTrace(trace, out, sources));
    ASSERT_EQ(out.GetCount(), c.chords + 2);
    EXPECT_TRUE(out.GetAt(0).IsNear(1e-6, a));
    EXPECT_TRUE(out.GetAt(out.GetCount() - 1).IsNear(1e-6, b));
    const double sweep = std::fabs(c.to - c.from);
    for (int32_t i = 1; i < out.GetCount(); ++i) {
      const qePoint p = out.GetAt(i - 1), q = out.GetAt(i);
      EXPECT_NEAR(std::hypot(q.x - 1000, q.y - 1000), 500, 1e-3) << i;
      // A chord spans at most one grid step, turns the arc's way and sags
      // less than a tenth of a mil.
      const double span = std::hypot(q.x - p.x, q.y - p.y);
      // A chord over 2 degrees is 2 times 500 times the sine of 1 degree, about 17.45 mil. Its
      // middle lies 500 times (1 minus the cosine of 1 degree), about 0.076 mil, inside the arc,
      // which is under the 0.1 allowed below.
      EXPECT_LE(span, 2 * 500 * std::sin(1 * rad) + 1e-3) << i;
      EXPECT_LE(500 - std::hypot((p.x + q.x) / 2 - 1000, (p.y + q.y) / 2 - 1000), 0.1) << i;
      // The cross product of the two directions from the centre is positive when the chord turns
      // counter-clockwise. Multiplied by the signed radius it is positive for either direction, as
      // long as the chord goes the arc's way.
      const double turn = (p.x - 1000) * (q.y - 1000) - (p.y - 1000) * (q.x - 1000);
      EXPECT_GT(turn * c.r, 0) << i;
    }
    // The pieces are one more than the points between the ends, and at 2 degrees each they must
    // cover the sweep. From 3 to 97 the 47 pieces cover 94 degrees with nothing to spare.
    EXPECT_LE(sweep, 2.0 * (c.chords + 1));
  }
}

// A 500-mil arc written and read back: the wire's chords come back as
// segments whose ends lie on the arc and which sag no more than a tenth of
// a mil below it, end to end, in a millimetre design as in a mil one.
TEST(MbsWriterExport, ArcReadBackWithinATenthOfAMil) {
  qeRegisterFontTextStroker();
  FixedTime time;
  for (int32_t unit : {QE_UNIT_MM, QE_UNIT_MIL}) {
    SCOPED_TRACE(unit == QE_UNIT_MM ? "mm" : "mil");
    MbsSandbox box;
    SmallBoard b(2);
    b.board.SetUnit(unit);
    // Sizes are given in mils and converted, so both runs describe the same arc on the board and
    // can share one limit in mils.
    const double toUnit = qeGetUnitFactor(QE_UNIT_MIL, unit);
    const double R = 250 * toUnit, rad = M_PI / 180, from = 10, to = 137.3;
    const qePoint c(400 * toUnit, 300 * toUnit);
    auto at = [&](double degrees) { return qePoint(c.x + R * std::cos(degrees * rad), c.y + R * std::sin(degrees * rad)); };
    // The routed arc and the trace made of it, as a reader leaves them.
    auto* arc = new qeNetSegArc();
    arc->SetStart(at(from).x, at(from).y);
    arc->SetEnd(at(to).x, at(to).y);
    arc->SetCenter(qePoint(c.x, c.y, 0, R));
    arc->width = 8 * toUnit;
    arc->SetLayer(1);
    arc->SetNetName("ARC");
    b.board.AddChild(arc);
    auto* trace = new qeNetTrace();
    trace->SetNetName("ARC");
    trace->SetLayer(1);
    trace->SetWidth(8 * toUnit);
    for (const qePoint& p : {at(from), qePoint(c.x, c.y, 0, R), at(to)}) trace->AddPoint(p, true);
    // The arc is on the board as a routed segment and also belongs to the trace. A trace made
    // without its segments would not be what the readers produce.
    trace->AddSegment(arc);
    b.board.AddChild(trace);
    const std::string folder = box.Path("out");
    ASSERT_TRUE(ExportTo(b.board, folder));
    qeManagedBoard back;
    ReadMbs(folder, back);
    // The board read back may be in another unit than the one written, so its own unit is asked
    // for here.
    const double toMil = qeGetUnitFactor(back.board.GetUnit(), QE_UNIT_MIL);
    const qePoint cm(400, 300);
    double turned = 0, worst = 0;
    int segments = 0;
    const auto& children = back.board.GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      const auto* seg = dynamic_cast<const qeNetSeg*>(children.GetAt(i));
      if (seg == nullptr || seg->GetNetName() != qeString("ARC")) continue;
      ++segments;
      const qePoint p(seg->start.x * toMil, seg->start.y * toMil), q(seg->end.x * toMil, seg->end.y * toMil);
      // The distance from the centre is checked at both ends and at the middle. The ends show the
      // rounding of coordinates, the middle adds the sag of the chord.
      for (const qePoint& e : {p, q}) worst = std::max(worst, std::fabs(std::hypot(e.x - cm.x, e.y - cm.y) - 250));
      worst = std::max(worst, 250 - std::hypot((p.x + q.x) / 2 - cm.x, (p.y + q.y) / 2 - cm.y));
      // This is the signed angle from one end to the other, seen from the centre. Added up, the
      // angles must give the whole sweep of 127.3 degrees; a chord that is missing, doubled or
      // reversed changes the sum.
      turned += std::atan2((p.x - cm.x) * (q.y - cm.y) - (p.y - cm.y) * (q.x - cm.x),
                           (p.x - cm.x) * (q.x - cm.x) + (p.y - cm.y) * (q.y - cm.y)) / rad;
    }
    // At 2 degrees to a chord, 127.3 degrees take at least 64.
    EXPECT_GT(segments, 60);
    EXPECT_LE(worst, 0.1) << "mil off the arc";
    EXPECT_NEAR(turned, to - from, 1e-3);
  }
}

TEST(MbsWriterGeometry, FullCircleArcsCarryTheirDiameterAndDrillsTheirName) {
  SmallBoard b;
  qeLibComp* cell = b.Component("U1", 1, "N")->GetLibComp();
  auto* ring = new qePcbShape();
  auto* outline = new qePolygon();
  outline->AddPoint(qePoint(2, 0), true);
  // The middle point is the centre with the radius as its fourth value. As start and end are the
  // same point, the arc is a full circle, written by its diameter: 4.0 for the radius 2, with the
  // line width after it.
  outline->AddPoint(qePoint(0, 0, 0, 2), true);  // centre, radius 2
  outline->AddPoint(qePoint(2, 0), true);
  ring->SetOutline(outline);
  ring->SetLayer(0x10002000);
  ring->filled = 0;
  ring->width = 0.1;
  cell->AddChild(ring);
  // A mounting hole whose plating is none of the known codes.
  auto* hole = new qeLibHole();
  hole->SetName("H");
  hole->SetPlatingCode(1);
  hole->size = qeSize(1.5, 1.5);
  b.library.AddHole(hole);
  qeLibStack* mount = b.Stack("M", qeLibStack::KIND_PIN | qeLibStack::KIND_MECHANICAL);
  // No pin uses this padstack; being in the library is enough for its drill to be written. The
  // hole's size, 1.5, is what appears as the drill's name.
  mount->SetHole(static_cast<qeInstHole*>(hole->CreateInstance(0, 0, 0, false, false)));
  const std::string geoms = ExportFile(b.board, "qed2pcb.geoms_ascii");
  EXPECT_NE(geoms.find("$$circle(\"SILKSCREEN\", 0.00000, 0.00000, 4.00000, 0.10000);"), std::string::npos) << geoms;
  EXPECT_NE(geoms.find("$$attribute( \"DRILL_DEFINITION\", \"1.500000\", , @scale, , [0.00000, 0.00000]);"),
            std::string::npos)
      << geoms;
}

TEST(MbsWriterFiles, ThermalTieLinesAndFillEnds) {
  // The numbers -1 and -2 stand for the letters F and I, and nothing follows them. A real tie type
  // is followed by angle, size and directions. On kind 0x40000 the size grows: 1 gives 105000 and
  // 0.5 gives 52500.
  const struct {
    int32_t kind;
    int32_t number;
    const char* line;
  } cases[] = {
      {0x30000, -1, "TTI 200000 300000 F\r\n"},
      {0x30000, -2, "TTI 200000 300000 I\r\n"},
      {0x30000, 2, "TTI 200000 300000 2 45 100000 50000 5\r\n"},
      {0x40000, 2, "TTI 200000 300000 2 45 105000 52500 5\r\n"},  // PADS: 5 % larger
  };
  for (const auto& c : cases) {
    SmallBoard b(2, c.kind);
    Lines w(&b.board);
    w.ResetConversion();
    qeInstPin pin;
    // The tie has no centre set, so the position in the line must come from the pin it is
    // connected to.
    pin.SetPosition(qePoint(2, 3));
    qeNetTie tie;
    tie.SetConnectedInstance(&pin);
    tie.SetSpokeState(c.number);
    tie.SetAngle(45);
    tie.SetSpokeSize(qeSize(1, 0.5));
    tie.SetDirections(5);
    std::string out;
    EXPECT_TRUE(w.WriteThermalTie(out, tie));
    EXPECT_EQ(out, c.line) << c.kind << " " << c.number;
    qeNetTie loose;
    // A tie connected to nothing cannot be placed in the file, so the writer refuses it.
    EXPECT_FALSE(w.WriteThermalTie(out, loose));
  }
  // Tie-type numbers 3, 0 and 5 end the fill line with T 3 F 5; a width of
  // 0 is written 7500.
  SmallBoard b;
  auto* fill = new qeNetFill();
  fill->SetNetName("GND");
  fill->SetLayer(1);
  // Settings 0 and 2 get numbers and setting 1 stays 0. A number is written as it is, and a 0
  // becomes F.
  fill->SetSetting(0, 3);
  fill->SetSetting(2, 5);
  auto* outline = new qePolygon();
  // The outline repeats its first point at the end. The repeated one is not counted, hence the 3
  // after SOLID.
  for (const qePoint& p : {qePoint(0, 0), qePoint(4, 0), qePoint(4, 4), qePoint(0, 0)}) outline->AddPoint(p, true);
  fill->SetOutline(outline);
  b.board.AddChild(fill);
  const std::string traces = ExportFile(b.board, "qed2pcb.traces");
  EXPECT_NE(traces.find("FIL 'GND' 'SIGNAL_1' SOLID 3 0 0 0 0 7500 0 0 1 T 3 F 5\r\n"), std::string::npos) << traces;
}

TEST(MbsWriterConversion, BlindPinOnAnAllegroBoardWithItsFirstPadUnderneath) {
  SmallBoard b(4, 0x10000);
  auto* blind = new qeLibStack();
  blind->SetName("BL");
  blind->SetKindFlags(qeLibStack::KIND_PIN | 0x2u);
  auto* pad = static_cast<qeInstPad*>(b.pad->CreateInstance(0, 0, 0, false, false));
  // The pin's one pad lies on the bottom layer, although the build-up runs through the whole
  // board. This is the case that needs two rules instead of one.
  pad->SetLayer(4094);
  blind->AddPad(pad);
  blind->AddBuildup(1, 4094);
  b.library.AddStack(blind);
  qeInstComp* comp = b.Component("U1", 1, "N");
  auto* v = static_cast<qeInstVia*>(blind->CreateInstance(0, 0, 0, false, false));
  qeInstPin* pin = v->CreatePinCopy();
  delete v;
  pin->SetPinNumber("2");
  comp->AddPin(pin);
  qePcbWriterMBS writer(&b.board);
  writer.ResetConversion();
  ASSERT_TRUE(writer.ConvertBoard());
  // U1 also has a through-hole pin, but that kind gives no rule. Both rules therefore come from
  // the blind padstack: one for the bottom layer, where its pad is, and one that begins at the
  // top.
  ASSERT_EQ(writer.store.pinRules.size(), 2u);
  EXPECT_EQ(writer.store.pinRules[0].fromLayer, "L4");
  EXPECT_EQ(writer.store.pinRules[0].toLayer, "L4");
  EXPECT_EQ(writer.store.pinRules[0].side, 0x02031023);
  EXPECT_EQ(writer.store.pinRules[1].fromLayer, "L1");
  EXPECT_EQ(writer.store.pinRules[1].side, 0x02031024);
}

TEST(MbsWriterExport, ProgressRunsFromZeroToSevenOfSeven) {
  SmallBoard b;
  // The capture must exist before the export starts, or the first message, 0 of 7, would be
  // missed.
  qeTest::MsgCapture capture;
  ExportFile(b.board, "qed2pcb.layers");
  std::vector<std::string> steps;
  for (const auto& r : capture.reports())
    if (r.message.rfind("Exporting... (", 0) == 0) steps.push_back(r.message);
  // Seven steps give eight messages, because the state before the first step is reported too.
  ASSERT_EQ(steps.size(), 8u);
  EXPECT_EQ(steps.front(), "Exporting... (0/7)");
  EXPECT_EQ(steps.back(), "Exporting... (7/7)");
}

TEST(MbsWriterFiles, TechnologyOfAnEmptyBoardAndPinRuleSides) {
  MbsSandbox box;
  qeManagedBoard doc;
  qePcbWriterMBS writer(&doc.board);
  writer.ResetConversion();
  ASSERT_TRUE(writer.ConvertBoard());
  // The folder is set by hand because the file is written without going through Export. The rules
  // are added after the conversion, so that they are the only ones in the store.
  writer.strFolder = box.Root().c_str();
  writer.store.pinRules.push_back(stPINRULE_MBS{"P", "A", "B", 0x02031023});
  // A side code of 0 is none of the known ones and is written as @notop.
  writer.store.pinRules.push_back(stPINRULE_MBS{"P", "C", "D", 0});
  ASSERT_TRUE(writer.WriteTechFile());
  const std::string tech = qeTest::ReadText(box.Path("qed2pcb.tech"));
  // Without nets or layers the default net type is still written, with 0.254 for its widths and
  // clearances. The physical layers have no line, and the last section consists of its heading
  // alone.
  EXPECT_NE(tech.find("$$define_net_rules( \"DEFAULT_NET_TYPE\", 0.254, 0.254, 0.254, 0.254, 0.254, 0.254, 0.254, "
                      "\"\", \"\", \" \", , , 0.254, 0.254, 0.254, 0.254);\r\n"),
            std::string::npos)
      << tech;
  EXPECT_NE(tech.find("$$define_rule_pin(\"P\", \"A\", \"B\", @top);\r\n"), std::string::npos);
  EXPECT_NE(tech.find("$$define_rule_pin(\"P\", \"C\", \"D\", @notop);\r\n"), std::string::npos);
  EXPECT_EQ(tech.find("$$define_physical_layer"), std::string::npos);
  const std::string tail = "//  Microvia DRC Rules\r\n//\r\n";
  ASSERT_GE(tech.size(), tail.size());
  EXPECT_EQ(tech.substr(tech.size() - tail.size()), tail);
}

// The shell script run against a stand-in librarian: it starts in the
// design folder, passes -nodisplay on, and feeds the loader line with the
// design path escaped for the librarian's string.
TEST(MbsWriterScripts, ShellScriptFeedsTheLibrarianFromTheDesignFolder) {
  MbsSandbox box;
  // The folder name has blanks, quotes and a backslash. Blanks test the quoting in the shell
  // script, the other two its escaping for the librarian's string.
  const std::string design = box.Path("my \"odd\" \\ design");
  ASSERT_TRUE(plat::MakeFolder(design + "/qed2pcb", true));
  const std::string script = qeTest::ReadText(std::string(norvane_source_dir()) + "/resources/qed2pcb.sh");
  qeTest::WriteText(design + "/qed2pcb.sh", script);
  qeTest::WriteText(design + "/qed2pcb.log", "old log");
  // The fake librarian records its arguments with a bar after each, then its current folder, then
  // whatever it is fed. The one text file thus shows all three.
  qeTest::WriteText(box.Path("bin/librarian"),
                    "#!/bin/sh\nprintf '%s|' \"$@\" > \"$OUT\"\npwd >> \"$OUT\"\ncat >> \"$OUT\"\n");
  ::chmod(box.Path("bin/librarian").c_str(), 0755);
  const std::string out = box.Path("seen.txt");
  auto run = [&](const std::string& folder, const char* args) {
    // The script is started from the root folder, so it has to find its design folder from its own
    // path. The fake comes first in PATH, before a real program of that name.
    const std::string command = "cd / && PATH='" + box.Path("bin") + "':\"$PATH\" OUT='" + out + "' sh '" + folder +
                                "/qed2pcb.sh' " + args + " > '" + box.Path("said.txt") + "' 2>&1";
    return std::system(command.c_str());
  };
  ASSERT_EQ(run(design, "-nodisplay"), 0);
  std::string real = design;
  // The sandbox may lie behind a symbolic link, while the script reports the resolved path. With a
  // null buffer realpath allocates the result, which is freed here.
  if (char* resolved = ::realpath(design.c_str(), nullptr)) {
    real = resolved;
    std::free(resolved);
  }
  std::string escaped;
  for (char c : real) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  EXPECT_EQ(qeTest::ReadText(out), "-nodisplay|.|" + real + "\n$dofile(\"" + escaped + "/qed2pcb/qed2pcb.dofile\");\n" +
                           "$$close_session(@void);\n");
  EXPECT_FALSE(plat::PathExists(design + "/qed2pcb.log"));

  // Without the work folder the script says so and stops.
  const std::string bare = box.Path("bare");
  qeTest::WriteText(bare + "/qed2pcb.sh", script);
  // Removing the record of the first run makes the last check mean something: if the file exists
  // again, the librarian was started.
  plat::DeleteFile(out);
  EXPECT_NE(run(bare, ""), 0);
  EXPECT_NE(qeTest::ReadText(box.Path("said.txt")).find("The resource directory '${PCBHOME}/qed2pcb' does not exist."),
            std::string::npos);
  EXPECT_FALSE(plat::PathExists(out));
}

// Outlines given without their closing vertex keep every corner, in fills
// and in board cut-outs alike.
TEST(MbsWriterFiles, OpenOutlinesKeepEveryCorner) {
  SmallBoard b;
  // Makes a new polygon for each call, since the fill and the cut-out are each given an outline of
  // their own.
  auto square = []() {
    auto* p = new qePolygon();
    for (const qePoint& v : {qePoint(0, 0), qePoint(2, 0), qePoint(2, 1), qePoint(0, 1)}) p->AddPoint(v, true);
    return p;
  };
  auto* fill = new qeNetFill();
  fill->SetNetName("GND");
  fill->SetLayer(1);
  fill->SetOutline(square());
  b.board.AddChild(fill);
  auto* cutout = new qePcbShape();
  cutout->SetFlags(0x10001);
  cutout->SetLayer(1);
  cutout->SetOutline(square());
  b.board.AddChild(cutout);
  const std::string traces = ExportFile(b.board, "qed2pcb.traces");
  // Four open points give four VER lines. The closed outline in the tie test above has four points
  // as well but counts 3, so the writer must compare the last point with the first before it drops
  // one.
  const std::string corners = "VER 0 0\r\nVER 200000 0\r\nVER 200000 100000\r\nVER 0 100000\r\n";
  // The cut-out belongs to no net and is written with $NONE and the layer's own name, while the
  // fill uses the logical name. The fill's missing width becomes 7500, the cut-out's stays 0.
  EXPECT_NE(traces.find("FIL '$NONE' 'L1' CUTOUT 4 0 0 0 0 0 0 0 1 T F F F\r\n" + corners), std::string::npos)
      << traces;
  EXPECT_NE(traces.find("FIL 'GND' 'SIGNAL_1' SOLID 4 0 0 0 0 7500 0 0 1 T F F F\r\n" + corners), std::string::npos)
      << traces;
}

// Each fill numbers its own ties: a tie of the first fill is not numbered
// again in the second fill's turn, so two fills with ties of 2 and 3 legs
// get two tie types.
TEST(MbsWriterConversion, EachFillNumbersItsOwnTies) {
  SmallBoard b;
  auto* smd = new qeLibStack();
  smd->SetName("SMD");
  smd->SetKindFlags(qeLibStack::KIND_PIN | qeLibStack::KIND_SMD);
  auto* pad = static_cast<qeInstPad*>(b.pad->CreateInstance(0, 0, 0, false, false));
  pad->SetLayer(1);
  smd->AddPad(pad);
  smd->AddBuildup(1, 1);
  b.library.AddStack(smd);
  // The component is made without pins, because the helper would give it through-hole ones. The
  // surface-mount pins are added below.
  qeInstComp* comp = b.Component("U1", 0, "N");
  for (int i = 0; i < 2; ++i) {
    auto* v = static_cast<qeInstVia*>(smd->CreateInstance(10.0 * i, 0, 0, false, false));
    qeInstPin* pin = v->CreatePinCopy();
    delete v;
    pin->SetPinNumber(std::to_string(i + 1).c_str());
    pin->SetNetName("N");
    comp->AddPin(pin);
  }
  for (int i = 0; i < 2; ++i) {
    auto* fill = new qeNetFill();
    fill->SetNetName("N");
    fill->SetLayer(1);
    auto* outline = new qePolygon();
    for (const qePoint& p : {qePoint(-5, -5), qePoint(15, -5), qePoint(15, 5), qePoint(-5, 5), qePoint(-5, -5)})
      outline->AddPoint(p, true);
    fill->SetOutline(outline);
    auto* piece = new qeNetShape();
    // The fill and its piece each need an outline of their own, so the piece gets a clone.
    piece->SetOutline(outline->Clone());
    piece->width = 0.2;
    auto* tie = new qeNetTie();
    tie->SetLayer(1);
    tie->SetNetName("N");
    // The tie is not connected to a pin here. Its centre lies where pin i + 1 is, so the
    // conversion can find the pin by position.
    tie->SetCenter(qePoint(10.0 * i, 0));
    tie->SetSpokeState(0);
    // The first tie gets 2 legs and the second 3. If the second fill's turn also took in the first
    // tie, its type would no longer be 3 to 3.
    for (int leg = 0; leg < 2 + i; ++leg) {
      auto* line = new qeGfxLine();
      line->start = qePoint(10.0 * i, 0);
      line->end = qePoint(10.0 * i + 1, 0);
      line->width = 0.1;
      tie->AddSpoke(line);
    }
    piece->AddTie(tie);
    fill->AddShape(piece);
    b.board.AddChild(fill);
  }
  const std::string traces = ExportFile(b.board, "qed2pcb.traces");
  // A TTT line gives the type's number, the leg width (0.1 mm as 10000) and the least and greatest
  // number of legs. The TTI lines then refer to these numbers, 1 at the first pin and 2 at the
  // second.
  EXPECT_NE(traces.find("\r\nTTT 1 10000 2 2 0\r\nTTT 2 10000 3 3 0\r\n\r\n"), std::string::npos) << traces;
  EXPECT_NE(traces.find("TTI 0 0 1 "), std::string::npos);
  EXPECT_NE(traces.find("TTI 1000000 0 2 "), std::string::npos);
}

// Boards written by a third party (pcb-rnd's PADS saves) through the writer
// and back: every part where it was, on its side and turned as it was, and
// the board's box within the writer's step. The hellboard's box is set by
// pours of width 0, which BoardStation gets with its 0.075 mm pen: the box
// grows by half of it on every side.
TEST(MbsWriterExport, ThirdPartyBoardsReadBackWhereTheyWere) {
  qeRegisterFontTextStroker();
  FixedTime time;
  MbsSandbox box;
  // Half of the 0.075 mm pen, about 1.48 mil, is what a line adds outside its own path.
  const double pen = 0.075 / 2 * qeGetUnitFactor(QE_UNIT_MM, QE_UNIT_MIL);
  for (const auto& [name, grow] : {std::pair<const char*, double>{"pcbrnd_v94.asc", 0},
                                   {"pcbrnd_v2005.asc", 0},
                                   {"pcbrnd_hellboard.asc", pen}}) {
    SCOPED_TRACE(name);
    qeManagedBoard doc;
    {
      qePcbParserPAD reader(
          qeFile((std::string(norvane_source_dir()) + "/tests/formats/pads/data/" + name).c_str()));
      reader.Parse(&doc.board);
    }
    const std::string out = box.Path(name);
    ASSERT_TRUE(ExportTo(doc.board, out));
    qeManagedBoard back;
    ReadMbs(out, back);
    const double a2mil = qeGetUnitFactor(doc.board.GetUnit(), QE_UNIT_MIL);
    const double b2mil = qeGetUnitFactor(back.board.GetUnit(), QE_UNIT_MIL);
    // Gives each part's position in mils, its angle and its side, by reference. The units differ
    // between the two boards, hence the factor passed in.
    auto parts = [](const qeManagedBoard& d, double toMil) {
      std::map<std::string, std::vector<double>> out;
      const auto& children = d.board.GetChildren();
      for (int32_t i = 0; i < children.GetCount(); ++i) {
        const auto* comp = dynamic_cast<const qeInstComp*>(children.GetAt(i));
        if (comp == nullptr) continue;
        out[static_cast<const char*>(comp->GetRefDes())] = {comp->GetOrigin().x * toMil, comp->GetOrigin().y * toMil,
                                                             comp->GetAngle(), comp->IsMirrored() ? 1.0 : 0.0};
      }
      return out;
    };
    std::map<std::string, std::vector<double>> was = parts(doc, a2mil), is = parts(back, b2mil);
    // Goes through the parts of the original board, so a component that the way back adds, such as
    // the board geometry, does not count as an error.
    for (const auto& [ref, p] : was) {
      SCOPED_TRACE(ref);
      ASSERT_EQ(is.count(ref), 1u);
      // One tolerance serves for mils, degrees and the side. The side is 0 or 1, so a part on the
      // wrong side is far outside it.
      for (size_t k = 0; k < p.size(); ++k) EXPECT_NEAR(is[ref][k], p[k], 0.06) << k;
    }
    const stBoardSummary a = qeSummariseBoard(doc.board), b = qeSummariseBoard(back.board);
    ASSERT_TRUE(a.hasBounds);
    ASSERT_TRUE(b.hasBounds);
    // The pen widens the box outwards: it lowers the minimum and raises the maximum.
    EXPECT_NEAR(b.minX * b2mil, a.minX * a2mil - grow, 0.06);
    EXPECT_NEAR(b.minY * b2mil, a.minY * a2mil - grow, 0.06);
    EXPECT_NEAR(b.maxX * b2mil, a.maxX * a2mil + grow, 0.06);
    EXPECT_NEAR(b.maxY * b2mil, a.maxY * a2mil + grow, 0.06);
  }
}
