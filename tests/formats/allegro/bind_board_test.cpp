// The hand-written extract read whole, Parse and Bind: the bound board as a
// golden text, the same text on a second read, and the board summary.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "bind_support.h"
#include "brd_support.h"
#include "foundation/qeMsg.h"
#include "model/qeInstComp.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

std::string ReadAndDump(std::string* summary = nullptr) {
  qeTest::BrdSandbox sandbox;
  qeTest::CopyExtractaFixture(sandbox.Path("in"));
  qeRegisterFontTextStroker();
  qeManagedBoard doc;
  std::string dump;
  {
    qePcbParserBRD reader(qeFile(sandbox.Path("in/board.extracta").c_str()));
    reader.Parse(&doc.board);
    dump = qeTest::BoardDump(doc);
  }
  if (summary != nullptr) *summary = qeFormatBoardSummary(qeSummariseBoard(doc.board));
  return dump;
}

TEST(AllegroBindBoard, FixtureBindsToTheGoldenText) {
  qeTest::MsgCapture capture;
  const std::string dump = ReadAndDump();
  const std::string golden = qeTest::ReadText(qeTest::BrdData("golden/board_bind.txt"));
  if (const char* out = std::getenv("NORVANE_WRITE_GOLDEN")) qeTest::WriteText(out, dump);
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(dump, golden);
  // The nine steps, each framed.
  int starts = 0, ends = 0;
  for (const auto& r : capture.reports()) {
    starts += r.message.rfind("Process Start Binding", 0) == 0 ||
              r.message == "Process Start BoardOutline Polygonize";
    ends +=
        r.message.rfind("Process End Binding", 0) == 0 || r.message == "Process End BoardOutline Polygonize";
  }
  EXPECT_EQ(starts, 9);
  EXPECT_EQ(ends, 9);
}

// Tables keyed by objects are walked in creation order: a second read in the
// same process, with other addresses, gives the same board.
TEST(AllegroBindBoard, TwoReadsGiveTheSameBoard) {
  std::string first = ReadAndDump();
  std::string second = ReadAndDump();
  EXPECT_EQ(first, second);
}

// The eight outputs read one after the other on the caller's thread, then
// bound, give the board the reader's eight parse threads give.
TEST(AllegroBindBoard, OneThreadReadBindsTheBoardOfTheEightThreads) {
  const std::string parsed = ReadAndDump();
  qeRegisterFontTextStroker();
  qeManagedBoard doc;
  std::string dump;
  {
    qePcbParserBRD reader(qeFile("board.extracta"));
    const char* const order[] = {"lay", "shp", "pad", "cmp", "pin", "extracta", "tra", "fil"};
    const eBrdOutput outputs[] = {eBrdOutput::Layer,     eBrdOutput::ShapePad, eBrdOutput::Padstack,
                                  eBrdOutput::Component, eBrdOutput::Pin,      eBrdOutput::Geometry,
                                  eBrdOutput::Trace,     eBrdOutput::Fill};
    for (int i = 0; i < 8; ++i)
      reader.ReadOutputText(outputs[i], qeTest::ReadText(qeTest::BrdData(std::string("extracta/board.") + order[i])),
                            qeString(order[i]));
    reader.AttachForBinding(&doc.board);
    reader.Bind();
    dump = qeTest::BoardDump(doc);
  }
  EXPECT_EQ(dump, parsed);
}

TEST(AllegroBindBoard, SummaryCountsWhatTheBoardHolds) {
  std::string summary;
  ReadAndDump(&summary);
  const std::string golden = qeTest::ReadText(qeTest::BrdData("golden/board_summary.txt"));
  if (const char* out = std::getenv("NORVANE_WRITE_SUMMARY")) qeTest::WriteText(out, summary);
  EXPECT_EQ(summary, golden);
}

// COMP_HEIGHT is the component's height: a number with its unit, turned
// into the board's (mils here), or a bare number in the board's unit;
// anything else, or nothing, is no height.
TEST(AllegroBindBoard, CompHeightBecomesTheComponentsHeightInTheBoardsUnit) {
  const struct {
    const char* refDes;
    const char* text;
    double height;
  } kCases[] = {
      {"U1", "62 mil", 62},  {"H2", "1.5 MM", 1.5 / 0.0254}, {"H3", "0.1 in", 100},     {"H4", "40", 40},
      {"H5", "", 0},         {"H6", "tall", 0},              {"H7", "5 furlongs", 0}, {"H8", " 7.5mils ", 7.5},
  };
  std::string cmp = qeTest::ReadText(qeTest::BrdData("extracta/board.cmp"));
  for (const auto& c : kCases)
    if (std::string(c.refDes) != "U1")
      cmp += std::string("S!PACKAGE!") + c.refDes + "!1100.000!500.000!0.000!NO!SO8!NO!IC!SO8!LM358_SO8!LM358!!" +
             c.text + "!PN-358!5V!!\n";
  qeRegisterFontTextStroker();
  qeManagedBoard doc;
  {
    qePcbParserBRD reader(qeFile("board.extracta"));
    const char* const order[] = {"lay", "shp", "pad", "cmp", "pin", "extracta", "tra", "fil"};
    const eBrdOutput outputs[] = {eBrdOutput::Layer,     eBrdOutput::ShapePad, eBrdOutput::Padstack,
                                  eBrdOutput::Component, eBrdOutput::Pin,      eBrdOutput::Geometry,
                                  eBrdOutput::Trace,     eBrdOutput::Fill};
    for (int i = 0; i < 8; ++i) {
      const std::string text = std::string(order[i]) == "cmp"
                                   ? cmp
                                   : qeTest::ReadText(qeTest::BrdData(std::string("extracta/board.") + order[i]));
      reader.ReadOutputText(outputs[i], text, qeString(order[i]));
    }
    reader.AttachForBinding(&doc.board);
    reader.Bind();
  }
  qeContainerLinear<qeInstComp*> comps;
  doc.board.GetComponents(&comps);
  std::map<std::string, double> heights;
  for (auto it = comps.GetIterator(); it.GetNode() != nullptr;) {
    const qeInstComp* comp = it.GetNext();
    heights[comp->GetRefDes().GetText() != nullptr ? comp->GetRefDes().GetText() : ""] = comp->GetHeight();
  }
  EXPECT_EQ(heights.at("R1"), 0);  // the fixture's discrete gives no height
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.refDes);
    ASSERT_EQ(heights.count(c.refDes), 1u);
    EXPECT_NEAR(heights.at(c.refDes), c.height, 1e-9);
  }
}

}  // namespace
