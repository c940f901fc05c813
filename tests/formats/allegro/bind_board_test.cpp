// The hand-written extract read whole, Parse and Bind: the bound board as a
// golden text, the same text on a second read, and the board summary.
#include <gtest/gtest.h>

#include "bind_support.h"
#include "brd_support.h"
#include "foundation/qeMsg.h"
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

}  // namespace
