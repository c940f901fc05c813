// The BoardStation writer: naming, unit and code helpers; the export of the
// handwritten design and of a ".qea" board against golden files; the round
// trip through our reader; failures; the scripts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fonts/qeFontTextStroker.h"
#include "formats/boardstation/qePcbParserMBS.h"
#include "formats/boardstation/qePcbWriterMBS.h"
#include "formats/framework/qeBoardSummary.h"
#include "formats/framework/qeManagedBoard.h"
#include "formats/qea/qePcbParserMXE.h"
#include "foundation/qeArchive.h"
#include "foundation/qeFile.h"
#include "geometry/qeGfxLine.h"
#include "geometry/qeUnits.h"
#include "mbs_support.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibStack.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetFill.h"
#include "model/qeNetTie.h"
#include "model/qePcbLayer.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using qeTest::MbsSandbox;

namespace {

// 2021-01-03 09:05:07 UTC, a Sunday; the tests run with TZ=UTC.
constexpr int64_t kFixedMs = 1609664707000;

struct FixedTime {
  FixedTime() : clock(0, kFixedMs), scoped(&clock) {
    setenv("TZ", "UTC", 1);
    tzset();
  }
  plat::VirtualClock clock;
  plat::ScopedClock scoped;
};

const char* const kFiles[] = {
    "qed2pcb/qed2pcb.layers", "qed2pcb/qed2pcb.geoms_ascii", "qed2pcb/qed2pcb.tech",   "qed2pcb/qed2pcb.comps",
    "qed2pcb/qed2pcb.traces", "qed2pcb/qed2pcb.nets",        "qed2pcb/qed2pcb.dofile", "qed2pcb.sh"};

std::string Read(const std::string& path) {
  std::string text;
  plat::ReadWholeFile(path, text);
  return text;
}

void ReadMbs(const std::string& folder, qeManagedBoard& doc) {
  auto reader = std::make_unique<qePcbParserMBS>(qeFile(folder.c_str()));
  reader->Parse(&doc.board);
}

bool ExportTo(const qeLibBoard& board, const std::string& folder) {
  qePcbWriterMBS writer(&board);
  qeFile target((folder + "/design").c_str());
  return writer.Export(&target);
}

std::vector<uint8_t> BoardBytes(const qeManagedBoard& b) {
  qeArchiveString out;
  out.SetVersion(20200101);
  b.library.Write(out);
  b.parts.Write(out);
  b.nets.Write(out);
  b.board.Write(out);
  const auto* p = reinterpret_cast<const uint8_t*>(out.GetData());
  return std::vector<uint8_t>(p, p + out.GetLength());
}

// Compares the written files with the golden ones of `golden` (or writes
// them with NORVANE_REGENERATE_GOLDEN=1).
void CheckGolden(const std::string& folder, const std::string& golden) {
  const bool regenerate = std::getenv("NORVANE_REGENERATE_GOLDEN") != nullptr;
  for (const char* name : kFiles) {
    const std::string written = Read(folder + "/" + name);
    const std::string base = std::string(name).substr(std::string(name).rfind('/') + 1);
    const std::string path = qeTest::MbsData("writer/" + golden + "/" + base);
    if (regenerate) {
      qeTest::WriteText(path, written);
      continue;
    }
    EXPECT_EQ(written, Read(path)) << golden << " " << name;
  }
}

class Helpers : public ::testing::Test {
 protected:
  Helpers() : writer(nullptr) {}
  qePcbWriterMBS writer;
};

}  // namespace

// ------------------------------------------------------------ helpers

TEST_F(Helpers, NamingRules) {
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
  EXPECT_FALSE(writer.MakeIdentifier("", out));
  ASSERT_TRUE(qePcbWriterMBS::MakeRefDesName("C-1+", out));
  EXPECT_STREQ(static_cast<const char*>(out), "CN1P");
  ASSERT_TRUE(writer.MakeNetName("/A (B)='x'", out));
  EXPECT_STREQ(static_cast<const char*>(out), "A_B__x");  // one pass of collapsing
  writer.MakeLayerName("Assembly(Top)", out);
  EXPECT_STREQ(static_cast<const char*>(out), "Assembly_Top");
  writer.MakeLayerName("   ", out);
  EXPECT_STREQ(static_cast<const char*>(out), "UserLayer_0");
  ASSERT_TRUE(qePcbWriterMBS::MakePinNumber("+", 2, out));
  EXPECT_STREQ(static_cast<const char*>(out), "P");
  ASSERT_TRUE(qePcbWriterMBS::MakePinNumber("A-1", 3, out));
  EXPECT_STREQ(static_cast<const char*>(out), "A_1");

  // QEL mode keeps names as they are.
  writer.nOption2 = qePcbWriterMBS::OPT2_QEL;
  ASSERT_TRUE(writer.MakeIdentifier("R 1", out));
  EXPECT_STREQ(static_cast<const char*>(out), "R 1");
  ASSERT_TRUE(writer.MakeNetName("A (B)", out));
  EXPECT_STREQ(static_cast<const char*>(out), "A (B)");
}

TEST_F(Helpers, UnitsCodesAndAngles) {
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
  qePcbWriterMBS::AppendJustification(0x22, j);
  qePcbWriterMBS::AppendJustification(0x41, j);
  qePcbWriterMBS::AppendJustification(3, j);
  EXPECT_EQ(j, "CCBL");
  EXPECT_EQ(qePcbWriterMBS::GetJustificationWord(16, 4), "@TR");

  EXPECT_EQ(writer.NormalizeAngle(-90.0, 0), 270);
  EXPECT_EQ(writer.NormalizeAngle(720.5, 0), 0);
  EXPECT_EQ(writer.NormalizeAngle(-361, 0), 359);
  EXPECT_EQ(writer.NormalizeAngle(90.0, 1), 90);  // not an Allegro board
}

TEST_F(Helpers, NameTablesAtConstruction) {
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
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
  EXPECT_EQ(writer.vecLayerTable[73].name, "POWER_3");
  EXPECT_EQ(writer.vecLayerTable[129].name, "SIGNAL_1");
  EXPECT_EQ(writer.vecLayerTable[129].stacking, 51);
  EXPECT_EQ(writer.mapAttrNames.size(), 58u);
  EXPECT_TRUE(writer.mapAttrNames.at("Geom Name"));
  EXPECT_EQ(writer.mapAttrNames.count("geom name"), 0u);
  EXPECT_EQ(writer.nStacking, 814);
}

// ------------------------------------------------------------ layers

TEST(MbsWriterLayers, ConductorRowsUserLayersAndTheLastStackingNumber) {
  FixedTime time;
  MbsSandbox box;
  qeManagedBoard doc;
  for (int32_t id = 1; id <= 14; ++id) {
    auto* layer = new qePcbLayer(&doc.board);
    layer->SetLayer(id == 14 ? 4094 : id);
    layer->SetName(("L" + std::to_string(id)).c_str());
    doc.layers.AddLayer(layer);
  }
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
  const std::string text = Read(box.Root() + "/qed2pcb/qed2pcb.layers");
  std::vector<std::string> tail;
  for (size_t at = text.find("VIA_USSAGE"); at != std::string::npos;) {
    const size_t next = text.find("\r\n", at);
    at = next + 2 < text.size() ? next + 2 : std::string::npos;
    if (at != std::string::npos) tail.push_back(text.substr(at, text.find("\r\n", at) - at));
  }
  std::vector<std::string> names;
  for (const std::string& line : tail) names.push_back(line.substr(0, line.find(' ')) + "@" + line.substr(20, 4));
  const std::vector<std::string> expected = {
      "POWER_9@ 815",      "POWER_10@ 816",           "POWER_11@ 817",   "POWER_12@ 818",
      "POWER_13@ 819",     "SIGNAL_13@ 820",          "POWER_14@ 821",   "SIGNAL_14@ 822",
      "Assembly_Top@ 823", "Assembly_Top_USER1@ 824", "UserLayer_0@ 825"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(writer.nLayersLeftOut, 0);
  EXPECT_NE(text.find("# date : Sunday January 3, 2021; 09:05:07 \r\n"), std::string::npos);

  // With the counter near its end the layers past 1023 are reported.
  qeTest::MsgCapture capture;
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
  writer.GetLayerNames(*writer.pMgrLayer->FindLayer(1), logical, physical);
  EXPECT_STREQ(static_cast<const char*>(logical), "SIGNAL_1");  // the preparation's description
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
  const std::vector<uint8_t> before = BoardBytes(first);
  const std::string gen1 = box.Path("gen1");
  ASSERT_TRUE(ExportTo(first.board, gen1));
  EXPECT_EQ(BoardBytes(first), before);  // the open board is left as found
  CheckGolden(gen1, "design");

  // Read back: the same summary, bounds within the writer's rounding.
  qeManagedBoard second;
  ReadMbs(gen1, second);
  const stBoardSummary a = qeSummariseBoard(first.board), b = qeSummariseBoard(second.board);
  for (const char* kind : {"components", "component pins", "segments", "traces", "fills"})
    EXPECT_EQ(a.Count(kind), b.Count(kind)) << kind;
  // The fixture's one tie ties no pin or via, so it is not written.
  EXPECT_LE(b.Count("ties"), a.Count("ties"));
  EXPECT_EQ(a.designNets, b.designNets);
  ASSERT_TRUE(a.hasBounds && b.hasBounds);
  for (auto [x, y] :
       {std::pair{a.minX, b.minX}, std::pair{a.minY, b.minY}, std::pair{a.maxX, b.maxX}, std::pair{a.maxY, b.maxY}})
    EXPECT_NEAR(x, y, 0.05);  // mils, written to multiples of 0.05

  // From the second generation on, writing what was read repeats its bytes.
  const std::string gen2 = box.Path("gen2"), gen3 = box.Path("gen3");
  ASSERT_TRUE(ExportTo(second.board, gen2));
  qeManagedBoard third;
  ReadMbs(gen2, third);
  ASSERT_TRUE(ExportTo(third.board, gen3));
  for (const char* name : kFiles) EXPECT_EQ(Read(gen2 + "/" + name), Read(gen3 + "/" + name)) << name;
}

TEST(MbsWriterExport, QeaBoardMatchesItsGoldenFilesAndKeepsItsObjects) {
  qeRegisterFontTextStroker();
  FixedTime time;
  MbsSandbox box;
  qeManagedBoard doc;
  {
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
  // The board geometry comes back as one more placed component.
  EXPECT_EQ(b.Count("components"), a.Count("components") + 1);
  EXPECT_GE(b.Count("component pins"), a.Count("component pins"));
  EXPECT_EQ(b.Count("vias"), a.Count("vias"));
  EXPECT_GT(b.Count("segments"), 0);
  EXPECT_GE(b.designNets, 1);
}

TEST(MbsWriterExport, ASecondExportStartsFromAnEmptyStore) {
  FixedTime time;
  MbsSandbox box;
  qeManagedBoard doc;
  ReadMbs(box.CopyDesign(), doc);
  qePcbWriterMBS writer(&doc.board);
  qeFile target((box.Path("a") + "/design").c_str());
  ASSERT_TRUE(writer.Export(&target));
  const size_t wires = writer.store.wires.size(), comps = writer.store.components.size();
  const std::string traces = Read(box.Path("a") + "/qed2pcb/qed2pcb.traces");
  qeFile again((box.Path("a") + "/design").c_str());
  ASSERT_TRUE(writer.Export(&again));
  EXPECT_EQ(writer.store.wires.size(), wires);
  EXPECT_EQ(writer.store.components.size(), comps);
  EXPECT_EQ(Read(box.Path("a") + "/qed2pcb/qed2pcb.traces"), traces);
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
  EXPECT_FALSE(writer.Export(nullptr));
}

TEST(MbsWriterExport, QelModeWithRoutesAndFillsMakesNoPadstackRules) {
  MbsSandbox box;
  qeManagedBoard doc;
  ReadMbs(box.CopyDesign(), doc);
  qePcbWriterMBS writer(&doc.board);
  writer.nOption = 0x60;
  writer.nOption2 = qePcbWriterMBS::OPT2_QEL;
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
  const std::string text = Read(path);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(std::system(("sh -n '" + path + "'").c_str()), 0);
  if (std::system("command -v shellcheck >/dev/null 2>&1") == 0)
    EXPECT_EQ(std::system(("shellcheck '" + path + "'").c_str()), 0);
  else
    GTEST_SKIP() << "shellcheck is not installed";
}

TEST(MbsWriterScripts, LoaderScriptNamesTheFilesInLoadingOrder) {
  const std::string text = Read(std::string(norvane_source_dir()) + "/resources/qed2pcb.dofile");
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
  EXPECT_NE(text.find("\r\n"), std::string::npos);
}

// ------------------------------------------------------------ tie types

namespace {

struct TieBench {
  TieBench() {
    stack.SetKindFlags(qeLibStack::KIND_PIN | qeLibStack::KIND_SMD);
    pin.SetLibItem(&stack);
  }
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
    EXPECT_EQ(writer.AssignTieType(one, *b.Tie(2)), 1);
    EXPECT_EQ(writer.AssignTieType(one, *b.Tie(3)), 1);
    EXPECT_EQ(writer.AssignTieType(one, *b.Tie(6)), 1);
    ASSERT_EQ(writer.vecTieTypes.size(), 1u);
    EXPECT_EQ(writer.vecTieTypes[0].minLegs, 2);
    EXPECT_EQ(writer.vecTieTypes[0].maxLegs, 4);
    EXPECT_DOUBLE_EQ(writer.vecTieTypes[0].legWidth, 10000);  // TN
    EXPECT_EQ(writer.GetFillTieNumber(one, 0), 1);            // surface-mount pins
    EXPECT_EQ(writer.GetFillTieNumber(one, 1), 0);
  }
  qePcbWriterMBS writer(nullptr);
  EXPECT_EQ(writer.AssignTieType(one, *b.Tie(2)), 1);
  EXPECT_EQ(writer.AssignTieType(two, *b.Tie(3)), 2);
  ASSERT_EQ(writer.vecTieTypes.size(), 2u);
  EXPECT_EQ(writer.vecTieTypes[0].maxLegs, 2);
  EXPECT_EQ(writer.vecTieTypes[1].minLegs, 3);
  EXPECT_EQ(writer.vecTieTypes[1].maxLegs, 3);
  // The fills themselves are not numbered: the numbers live in the writer.
  EXPECT_EQ(one.GetSetting(0), 0);
}
