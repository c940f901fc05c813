// Damaged and hostile ".qea" files: each read ends in a clear error or a
// sane board, never a crash, a hang or an allocation the file cannot back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/qeMsg.h"
#include "formats/qea/qePcbParserMXE.h"
#include "geometry/qePhysicalRange.h"
#include "geometry/qeUnits.h"
#include "qea_support.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
namespace fs = std::filesystem;

namespace {

// '|' stands for TAB and '~' for CR in the texts below.
std::string Expand(std::string text) {
  // The swap replaces one byte by one byte and walks the string by its length, so an embedded NUL
  // and everything behind it stay in place. The NUL case below depends on that.
  for (char& c : text) {
    if (c == '|') c = '\t';
    if (c == '~') c = '\r';
  }
  return text;
}

// Every test gets its own directory and loses it afterwards. The process id in the name keeps test
// processes that run at the same time out of each other's files.
class HostileQea : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qe_qea_hostile_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Binary mode keeps CR, NUL and stray bytes as given. The stream is a temporary that closes at
  // the end of its statement, so the bytes are on disk before the path is returned. Each call
  // overwrites the file of the one before.
  std::string Write(const std::string& bytes) {
    const fs::path path = dir_ / "hostile.qea";
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  fs::path dir_;
};

// Put in front of every text so that the version check passes and whatever goes wrong comes from
// the damaged lines after it.
const char* const kHead = "#|Version|:|20180803\n";

TEST_F(HostileQea, DamagedFilesGiveAnErrorOrASaneBoard) {
  // Longer than a 16-bit length can count, which ends at 65535.
  const std::string longName(70000, 'N');
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      // A second layout head drops the component and net records the reader
      // was filling; the lines after it must not write into them.
      {"layout head repeated inside a net",
       "LAYOUT|eMil|0|0|1|1|0|0|1|1|1\n"
       "COMP|\"U1\"|\"X\"|\"\"|\"\"|0|0|0|1|0|0|1|T\n"
       "SHAPE|eSilk_Top|0|eStatic|T|2|0\n"
       "NET|\"N\"|1|1|1|1|1\n"
       "TRACE|1|5|2\nFILL|1|0|eStatic|T|2|1\n"
       "LAYOUT|eMil|0|0|1|1|0|0|0|0|0\n"
       "POINT|0|0\nVOID|2\nPOINT|1|1\nPROP|a|b\nSHAPE|eSilk_Top|0|eStatic|T|2|0\n"
       "TRACE|1|5|2\nPOINT|0|0\nFILL|1|0|eStatic|T|2|0\nVIA|\"V\"|0|0|1|4|0\n"
       "TEAR|1|0|2\nPOINT|0|0\nTIE|1|5|0|0|1|1\nEND|NET\nEND|LAYOUT\n"},
      {"largest counts",
       "STACKUP|eMXE|2147483647\nLAYER|1|\"T\"|\"\"|0|eConductor\n"
       "LIBRARY|2147483647|2147483647|2147483647|2147483647\n"
       "PADLIB|\"P\"|eMil|eRegular|eCustom|0|0|0|0|2147483647\n"
       "SHAPE|1|0|eStatic|T|2147483647|2147483647\nVOID|2147483647\nPOINT|0|0\n"
       "STACKLIB|\"S\"|eMil|eSMD|2147483647|F\n"
       "COMPLIB|\"C\"|eMil|eGeneric|0|0|0|0|2147483647|2147483647|2147483647\n"
       "END|LIBRARY\n"
       "LAYOUT|eMil|0|0|1|1|2147483647|2147483647|2147483647|2147483647|2147483647\n"
       "COMP|\"U1\"|\"C\"|\"\"|\"\"|0|0|0|1|2147483647|2147483647|2147483647|T\n"
       "NET|\"N\"|2147483647|2147483647|2147483647|2147483647|2147483647\n"
       "TRACE|1|5|2147483647\nTEAR|1|0|2147483647\n"},
      {"negative counts",
       "STACKUP|eMXE|-4\nLIBRARY|-1|-2|-3|-2147483648\n"
       "PADLIB|\"P\"|eMil|eRegular|eCustom|0|0|0|0|-1\nSHAPE|1|0|eStatic|T|-3|-3\nVOID|-9\nPOINT|0|0\n"
       "LAYOUT|eMil|0|0|1|1|-1|-1|-1|-1|-1\n"
       "NET|\"N\"|-1|-1|-1|-1|-1\nTRACE|1|5|-7\nPOINT|0|0\n"},
      {"NaN, infinite and huge numbers",
       "LIBRARY|2|0|0|0\n"
       "PADLIB|\"RR\"|eMil|eRegular|eRadiusRect|nan|inf|nan|1e308|0|nan\n"
       "PADLIB|\"CH\"|eMil|eRegular|eChamfer|0|0|inf|-inf|0|1e308\nEND|LIBRARY\n"
       "LAYOUT|eMil|nan|nan|inf|-inf|0|0|1|0|1\n"
       "SHAPE|eSilk_Top|nan|eStatic|T|3|0\nPOINT|nan|nan|nan\nPOINT|10|0|nan\nPOINT|1e308|-1e308|-1e308\n"
       "NET|\"N\"|1|0|0|0|0\nTRACE|1|inf|3\nPOINT|0|0\nPOINT|10|0|nan\nPOINT|inf|nan\n"},
      {"angles of many turns",
       "LIBRARY|0|0|0|1\n"
       "COMPLIB|\"C\"|eMil|eGeneric|0|0|0|0|1|0|0\nPIN|\"S\"|0|0|99999999999999999999|F|\"1\"\nEND|COMPLIB\n"
       "END|LIBRARY\n"
       "LAYOUT|eMil|0|0|1|1|0|1|0|1|1\n"
       "LABEL|\"Text\"|\"a\"|\"std\"|eSilk_Top|0|0|-1e250|F|eLeft|eLower|1|1|1|0\n"
       "COMP|\"U1\"|\"C\"|\"\"|\"\"|0|0|1e300|1|1|0|0|T|T\nPIN|\"S\"|0|0|-1e20|T|\"1\"\nEND|COMP\n"
       "NET|\"N\"|0|0|1|0|0\nVIA|\"S\"|0|0|1|4|1e300\n"},
      {"layer fields out of range",
       "LAYOUT|eMil|0|0|1|1|0|0|4|0|0\n"
       "SHAPE|eKeepoutPlane_99999999|0|eStatic|T|1|0\nPOINT|0|0\n"
       "SHAPE|eKeepoutTrace_-5|0|eStatic|T|1|0\nPOINT|0|0\n"
       "SHAPE|eSilk__|0|eStatic|T|1|0\nPOINT|0|0\n"
       "SHAPE|\"|0|eStatic|T|1|0\nPOINT|0|0\n"},
      {"a record cut short at the end", "LAYOUT|eMil|0|0|1|1|0|0|0|1|0\nCOMP|\"U1\"|\"R"},
      {"CR line ends, NUL and stray bytes",
       std::string("LAYOUT|eMil|0|0|1|1|0|1|0|0|0~LABEL|\"Text\"|\"a") + '\0' +
           "b\"|\"std\"|eSilk_Top|0|0|0|F|eLeft|eLower|1|1|1|0~\x01\xff|\x80\n"},
      {"a 70000-character name",
       "LAYOUT|eMil|0|0|1|1|0|0|0|1|1\nCOMP|\"" + longName + "\"|\"" + longName + "\"|\"\"|\"\"|0|0|0|1|0|0|0|T\n" +
           "NET|\"" + longName + "\"|0|0|0|0|0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new board for each case, so that what one damaged file left behind cannot reach the next.
    // The capture has to exist before the read, or the messages of a failing read would be missed.
    qeTest::Board b;
    qeTest::MsgCapture capture;
    try {
      qeTest::ReadInto(b, Write(Expand(kHead + c.text)));
    } catch (uint32_t code) {
      // An error must say what went wrong.
      EXPECT_NE(code, 0u);
      EXPECT_GT(capture.count(), 0u);
      // A read that raised may have stopped at any point, so the checks of the board apply only to
      // reads that came to their end.
      continue;
    }
    const auto& children = b.board.GetChildren();
    // The texts above announce up to 2147483647 records but hold only a few dozen lines. A board
    // with fewer than 100 children therefore shows that objects come from lines and not from
    // counts.
    EXPECT_LT(children.GetCount(), 100);
    for (int32_t i = 0; i < children.GetCount(); ++i) EXPECT_NE(children.GetAt(i), nullptr);
  }
}

TEST_F(HostileQea, AnnouncedCountsNeverExceedTheLinesOfTheFile) {
  // Counts far beyond the file: the lists hold at most a record per line.
  const std::string text = Expand(std::string(kHead) +
                                  "LIBRARY|100000|100000|3|0\n"
                                  "PADLIB|\"P\"|eMil|eRegular|eCircle|0|0|10|10|0\n"
                                  "LAYOUT|eMil|0|0|1|1|0|0|0|0|100000\n"
                                  "NET|\"N\"|100000|0|0|0|0\nTRACE|1|5|2\nPOINT|0|0\nPOINT|1|0\n");
  qeTest::Board b;
  // The reader is used directly here, since the record lists under test belong to it and can be
  // inspected only while it lives.
  qePcbParserMXE reader(qeFile(Write(text).c_str()));
  reader.Parse(&b.board);
  const qePcbTransUtilQEA& r = reader.GetRecords();
  // The version line, LIBRARY, PADLIB, LAYOUT, NET, TRACE and two POINT lines make eight.
  const int32_t lines = 8;
  EXPECT_LE(r.padLibs.GetCount(), lines);
  EXPECT_LE(r.holeLibs.GetCount(), lines);
  EXPECT_LE(r.stackLibs.GetCount(), lines);
  EXPECT_LE(r.nets.GetCount(), lines);
  // Stops the test before GetAt(0) is used on an empty list.
  ASSERT_GE(r.nets.GetCount(), 1);
  EXPECT_LE(r.nets.GetAt(0).traces.GetCount(), lines);
  // What the file does hold is still read.
  EXPECT_EQ(r.padLibs.GetAt(0).strGeom, qeString("P"));
  EXPECT_EQ(r.nets.GetAt(0).traces.GetAt(0).points.GetCount(), 2);
}

TEST_F(HostileQea, NumbersThatAreNotFiniteReadAsZero) {
  const std::string text = Expand(std::string(kHead) + "LIBRARY|0|1|0|0\n"
                                  "HOLELIB|\"H\"|eMil|eCircle|ePlated|nan|inf|-inf|1e308\n");
  qeTest::Board b;
  qePcbParserMXE reader(qeFile(Write(text).c_str()));
  reader.Parse(&b.board);
  const stHOLELIB_QEA& hole = reader.GetRecords().holeLibs.GetAt(0);
  // The three fields hold nan, inf and -inf in that order. An exact comparison is enough, because
  // a NaN that got through would compare unequal to 0.0 as well.
  EXPECT_EQ(hole.nWidth, 0.0);
  EXPECT_EQ(hole.nHeight, 0.0);
  EXPECT_EQ(hole.nTolPos, 0.0);
  // Large but finite: no design holds it, so it stops at the edge of the
  // range, in the record's unit.
  EXPECT_EQ(hole.nTolNeg, qePhysicalRange(QE_UNIT_MIL));
}

// Works on the record set alone, without a reader: one record of each kind is opened, then a
// second layout head must leave nothing current that a later line could write into.
TEST(QeaRecordSet, ANewLayoutHeadForgetsTheRecordsItDropped) {
  qePcbTransUtilQEA set;
  set.ResetLayout(1, 1, 1, 1, 1);
  ASSERT_NE(set.NextComp(), nullptr);
  ASSERT_NE(set.NextShape(4), nullptr);
  ASSERT_NE(set.NextShape(3), nullptr);
  // The net comes before its fill, trace and teardrop because those are added to the current net.
  // Without one, NextFill and NextTrace return null, as the end of this test shows.
  ASSERT_NE(set.NextNet(), nullptr);
  ASSERT_NE(set.NextFill(), nullptr);
  ASSERT_NE(set.NextTrace(), nullptr);
  ASSERT_NE(set.NextTear(), nullptr);

  set.ResetLayout(0, 0, 0, 0, 0);
  EXPECT_EQ(set.CurrentComp(), nullptr);
  EXPECT_EQ(set.CurrentNet(), nullptr);
  // Both calls are needed: a context may have no current shape and yet still hold a point list
  // from the dropped records. The streamed number names the context that failed.
  for (int context : {3, 4, 6, 7, 8}) {
    EXPECT_EQ(set.CurrentShape(context), nullptr) << context;
    EXPECT_EQ(set.NextPoint(context), nullptr) << context;
  }
  // With the net gone these return null, so a routing line that follows the new head has no record
  // to fill.
  EXPECT_EQ(set.NextTrace(), nullptr);
  EXPECT_EQ(set.NextFill(), nullptr);
  EXPECT_EQ(set.NextTie(), nullptr);
}

}  // namespace
