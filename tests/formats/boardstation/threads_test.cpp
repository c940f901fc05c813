// Parse's threads: a stop request or a failed allocation in one of them
// ends all, Parse joins them and raises, and none outlives the reader.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>

#include "formats/boardstation/qePcbParserMBS.h"
#include "formats/framework/qeManagedBoard.h"
#include "mbs_support.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

std::string ManyCircles(int n) {
  std::string text = "$$create_board(\"b\");\n";
  for (int i = 0; i < n; ++i) text += "$$circle(\"S\", 0, 0, 1, 1);\n";
  return text;
}

// The technology thread fails (or asks to stop); the geometry thread starts
// reading only once that has happened, so what it reads shows whether the
// readers heed the stop.
class FailingReader : public qePcbParserMBS {
 public:
  FailingReader(const qeFile& folder, bool allocationFails) : qePcbParserMBS(folder), fail(allocationFails) {}
  std::atomic<int> live{0};
  std::atomic<int> ran{0};

 protected:
  void ReadDataFile(eMbsFile kind) override {
    ++live;
    ++ran;
    struct Leave {
      std::atomic<int>& n;
      ~Leave() { --n; }
    } leave{live};
    if (kind == eMbsFile::Tech) {
      if (fail) throw std::bad_alloc();
      RequestStop();
      return;
    }
    if (kind == eMbsFile::Nets) return qePcbParserMBS::ReadDataFile(kind);
    while (!StopRequested()) std::this_thread::yield();
    ReadText(eMbsFile::Geom, ManyCircles(1000), "many");
  }

 private:
  bool fail;
};

TEST(MbsThreads, StopOrFailedAllocationEndsAllAndParseRaises) {
  for (bool allocationFails : {false, true}) {
    SCOPED_TRACE(allocationFails ? "allocation failure" : "stop request");
    qeTest::MbsSandbox box;
    const std::string design = box.CopyDesign();
    qeManagedBoard doc;
    qeTest::MsgCapture capture;
    auto reader = std::make_unique<FailingReader>(qeFile(design.c_str()), allocationFails);
    EXPECT_THROW(reader->Parse(&doc.board), uint32_t);
    EXPECT_EQ(reader->live.load(), 0);  // every thread joined before the raise
    EXPECT_EQ(reader->ran.load(), 5);
    for (const stGEO_MBS& g : reader->GetRecords().geometries) EXPECT_TRUE(g.circles.empty());
    EXPECT_TRUE(capture.Contains(allocationFails ? "Not enough memory" : "was stopped"));
    // Neither bound nor counted: the reading never completed.
    EXPECT_LT(reader->GetCurStep(), 2 + 5);
    reader.reset();
  }
}

TEST(MbsThreads, GeometryFileWithoutGeometryIsAnErrorNamingIt) {
  qeTest::MbsSandbox box;
  const std::string design = box.CopyDesign();
  qeTest::WriteText(design + "/pcb/geoms_ascii", "// nothing but a comment\n");
  qeManagedBoard doc;
  qeTest::MsgCapture capture;
  qePcbParserMBS reader{qeFile(design.c_str())};
  EXPECT_THROW(reader.Parse(&doc.board), uint32_t);
  EXPECT_TRUE(capture.Contains(design + "/pcb/geoms_ascii"));
}

TEST(MbsThreads, NullBoardTakesOneStepAndReadsNothing) {
  qeTest::MbsSandbox box;
  qePcbParserMBS reader{qeFile(box.CopyDesign().c_str())};
  reader.Parse(nullptr);
  EXPECT_EQ(reader.GetCurStep(), 1);
  EXPECT_TRUE(reader.GetRecords().geometries.empty());
}

}  // namespace
