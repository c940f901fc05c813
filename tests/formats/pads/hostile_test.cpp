// Damaged and hostile PADS files: every read ends in a report or a clear
// error, never a crash, a hang or an allocation the file cannot back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "geometry/qePhysicalRange.h"
#include "geometry/qeUnits.h"
#include "model/qeInstVia.h"
#include "model/qeTypeCodes.h"
#include "pads_support.h"

using namespace qeLibrary;
using qeTest::PadsFile;
using qeTest::PadsFixture;
using qeTest::PadsRead;

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t nl = text.find('\n', start);
    const size_t stop = nl == std::string::npos ? text.size() : nl + 1;
    lines.push_back(text.substr(start, stop - start));
    start = stop;
  }
  return lines;
}

// Objects a read holds, summed over every kind.
int Records(qePcbTransUtilPAD& u) {
  return u.vecText.GetCount() + u.vecLines.GetCount() + u.vecVia.GetCount() + u.vecDecal.GetCount() +
         u.vecPartType.GetCount() + u.vecPart.GetCount() + u.vecSignal.GetCount() + u.vecPour.GetCount();
}

TEST(PadsHostile, EveryFixtureCutAfterEveryLine) {
  for (const char* file : {"v50_mils.asc", "v20052_metric.asc", "v2007_mils.asc", "v95_basic.asc",
                           "pcbrnd_v2005.asc", "pcbrnd_v94.asc"}) {
    SCOPED_TRACE(file);
    const std::vector<std::string> lines = Lines(PadsFixture(file));
    std::string text;
    int before = 0;
    bool misc = false;
    for (size_t n = 0; n < lines.size(); ++n) {
      text += lines[n];
      // The 3,500 lines of the V9.4 layer table differ only in their
      // values: a cut after every 50th of them is enough there.
      misc = misc || lines[n].rfind("*MISC*", 0) == 0;
      if (misc && n % 50 != 0 && n + 1 != lines.size()) continue;
      PadsRead r(text);
      if (r.threw) {
        // Only a file that gives no section yet, or a label cut before its
        // font line, may end the read.
        EXPECT_TRUE(r.Reported("unsupported version or damaged") || r.Reported("Invalid Index")) << n;
        continue;
      }
      const bool complete = lines[n].rfind("*END*", 0) == 0;
      EXPECT_EQ(r.Reported("ends before its *END* line"), !complete) << n;
      // What was read stays: a longer cut never holds fewer records.
      const int records = Records(r.util());
      EXPECT_GE(records + 1, before) << n;
      before = records;
    }
  }
}

TEST(PadsHostile, FileWithoutEndKeepsItsLastRecord) {
  PadsRead r("!PADS-POWERPCB-V9.5-MILS! DESIGN DATABASE ASCII FILE 1.0\n*PCB*\nUNITS 0\n*PART*\nU1 T 0 0 0 U N 0");
  ASSERT_FALSE(r.threw);
  ASSERT_EQ(r.util().vecPart.GetCount(), 1);
  EXPECT_EQ(std::string(r.util().vecPart.GetAt(0)->strName), "U1");
  EXPECT_TRUE(r.Reported("ends before its *END* line: what was read up to line 5 is kept"));
}

TEST(PadsHostile, HugeAndNegativeCounts) {
  const std::string big = "2147483647";
  const std::string cases[] = {
      "*LINES*\nL LINES 0 0 " + big + " 0 " + big + "\nOPEN " + big + " 1 0 1\n0 0\n",
      "*VIA*\nV 10 " + big + "\n-2 60 R\n",
      "*PARTDECAL*\nD I 0 0 " + big + " " + big + " " + big + " " + big + " " + big + "\n",
      "*PARTDECAL*\nD I 0 0 0 0 1\nPAD 0 " + big + "\n-2 60 R\n-2\n",
      "*PARTDECAL*\nD I 0 0 0 " + big + " 0\nT0 0 0 0 1\nT1 0 0 0 2\n",
      "*PARTTYPE*\nT D U 1 0 0 0\nGATE 0 " + big + "\n1.0.I\n",
      "*PARTTYPE*\nT D U 0 0 " + big + " 0\nA B C\n",
      "*PARTTYPE*\nT D U " + big + " " + big + " " + big + " 0\n",
      "*PART*\nU1 T 0 0 0 U N 0 -1 0 -1 " + big + "\n",
      "*POUR*\nP POUROUT 0 0 " + big + " 0\nPOLY " + big + " " + big + " 10 1\n0 0\n",
      "*LINES*\nL LINES 0 0 -5 0 -7\n*VIA*\nV 10 -3\n*PARTDECAL*\nD I 0 0 -1 -2 -3 -4 -5\n",
      "*PARTTYPE*\nT D U -1 -1 -1 0\n*PART*\nU1 T 0 0 0 U N 0 -1 0 -1 -9\n*POUR*\nP POUROUT 0 0 -2 0\n",
      "*LINES*\nL LINES 0 0 1 0 0\nOPEN 2 1 0 1\n0 0\n*VIA*\nV 10 1\n-2 60 R\n",
  };
  for (const std::string& body : cases) {
    SCOPED_TRACE(body);
    for (const bool end : {true, false}) {
      std::string text = PadsFile(body);
      if (!end) text.resize(text.size() - 6);
      PadsRead r(text);
      EXPECT_FALSE(r.threw);
      EXPECT_LT(Records(r.util()), 10);
    }
  }
}

TEST(PadsHostile, LongLinesKeepTheirFirstTokens) {
  std::string many = "*MISC*\nKEY";
  for (int i = 0; i < 10000; ++i) many += " v" + std::to_string(i);
  many += "\n";
  std::string quoted = "*MISC*\nKEY \"a b\"";
  for (int i = 0; i < 10000; ++i) quoted += " q";
  quoted += "\n";
  std::string part = "*PART*\nU1";
  for (int i = 0; i < 10000; ++i) part += " 1";
  part += "\n";
  for (const std::string& body : {many, quoted, part}) {
    PadsRead r(PadsFile(body));
    EXPECT_FALSE(r.threw);
    EXPECT_TRUE(r.Reported("Too Many Tokens in Ascii(Discard Remaining Tokens) Line:5"));
    EXPECT_EQ(r.reader->GetTokenCount() <= qePcbParserPAD::kTokenSlots, true);
  }
  PadsRead r(PadsFile(many));
  const qePadsMiscNode* key = r.util().pAux2->children->GetHead()->value;
  EXPECT_EQ(std::string(key->value[1]).substr(0, 6), "v0 v1 ");
}

TEST(PadsHostile, MiscBraces) {
  struct Case {
    const char* name;
    std::string body;
    int reports;
    int rootChildren;
  } cases[] = {
      {"open before any entry", "{\nA 1\n}\nB 2\n", 1, 2},
      {"close at the root", "A 1\n}\n}\nB 2\n", 2, 2},
      {"unbalanced open", "A 1\n{\nC 3\n{\n", 0, 1},
      {"deep", std::string("A\n") + [] {
         std::string s;
         for (int i = 0; i < 300; ++i) s += "{\nA\n";
         for (int i = 0; i < 300; ++i) s += "}\n";
         return s;
       }() + "B 2\n", 44, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PadsRead r(PadsFile("*MISC*\n" + c.body));
    EXPECT_FALSE(r.threw);
    EXPECT_EQ(r.Count("*MISC* section"), c.reports);
    ASSERT_NE(r.util().pAux2, nullptr);
    EXPECT_EQ(r.util().pAux2->children->GetCount(), c.rootChildren);
  }
  // A very deep file: nothing deeper than the limit is built, and freeing
  // the tree does not recurse beyond it.
  std::string deep = "*MISC*\n";
  for (int i = 0; i < 100000; ++i) deep += "A\n{\n";
  PadsRead r(PadsFile(deep));
  EXPECT_FALSE(r.threw);
  int depth = 0;
  for (const qePadsMiscNode* n = r.util().pAux1; n->parent != nullptr; n = n->parent) ++depth;
  EXPECT_EQ(depth, qePcbParserPAD::kMaxMiscDepth);
}

TEST(PadsHostile, UnknownSectionWordsAreReportedOnceAndSkipped) {
  PadsRead r(PadsFile("*PART*\nU1 T 0 0 0 U N 0\n*NEWSECTION* X\nU2 T 0 0 0 U N 0\nU3 T 0 0 0 U N 0\n"
                      "*NEWSECTION*\nU4 T 0 0 0 U N 0\n*PART*\nU5 T 0 0 0 U N 0\n*PARTT*\nT D U 0 0 0 0\n"));
  EXPECT_FALSE(r.threw);
  EXPECT_EQ(r.Count("skip, *NEWSECTION* section"), 1);
  ASSERT_EQ(r.util().vecPart.GetCount(), 2);
  EXPECT_EQ(std::string(r.util().vecPart.GetAt(1)->strName), "U5");
  EXPECT_EQ(r.util().vecPartType.GetCount(), 1);
  EXPECT_FALSE(r.Reported("skip this line"));
}

TEST(PadsHostile, HugeAndNonFiniteNumbersReadZero) {
  struct Case {
    const char* text;
    double x;
  } cases[] = {
      {"1e400", 0}, {"-1e400", 0}, {"inf", 0}, {"nan", 0}, {"-infinity", 0},
      {"12.5", 12.5}, {"+7", 7}, {"3abc", 3}, {"", 0}, {"1e-400", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(qePcbParserPAD::ToReal(c.text), c.x);
  }
  EXPECT_EQ(qePcbParserPAD::ToInt("2147483647"), 2147483647);
  EXPECT_EQ(qePcbParserPAD::ToInt("-2147483648"), INT32_MIN);
  EXPECT_EQ(qePcbParserPAD::ToInt("2147483648"), 0);
  EXPECT_EQ(qePcbParserPAD::ToInt("99999999999999999999"), 0);
  EXPECT_EQ(qePcbParserPAD::ToInt("12.7"), 12);
  EXPECT_EQ(qePcbParserPAD::ToRealUnchecked(std::string(400, '9')), HUGE_VAL);
  EXPECT_EQ(qePcbParserPAD::ToRealUnchecked("-1e400"), -HUGE_VAL);
  EXPECT_EQ(qePcbParserPAD::ToRealUnchecked("1e-400"), 0);
  EXPECT_EQ(qePcbParserPAD::ToRealUnchecked("0.5"), 0.5);
  EXPECT_TRUE(std::isnan(qePcbParserPAD::ToRealUnchecked("nan")));
  // A position too large for any number stops at the edge of the range, as
  // one just too large for a design does; one that is no number reads 0,
  // and both are said. An angle keeps reading 0.
  PadsRead r(PadsFile("*PART*\nU1 T 1e999 nan 1e999 U N 99999999999\n"));
  const qePadsPart* p = r.util().vecPart.GetAt(0);
  EXPECT_EQ(p->ptPos.x, qePhysicalRange(QE_UNIT_MIL));
  EXPECT_EQ(p->ptPos.y, 0);
  EXPECT_EQ(p->dRotation, 0);
  EXPECT_EQ(p->nAltDecal, 0);
  EXPECT_EQ(r.reader->GetOutOfRangeCount(), 1);
  EXPECT_EQ(r.Count("1 position(s) or size(s) were not numbers and were read as 0; the first in line 5: "
                    "U1 T 1e999 nan 1e999 U N 99999999999"),
            1);
}

// Positions too large for a double once read 0 without a word: a board
// outline of 400-digit corners folded into a point at the origin, while
// one of 1e308 was moved to the edge and counted. Each corner that is no
// number is named in one warning with its first line.
TEST(PadsHostile, UnreadableLengthsAreMovedOrZeroedAndSaidSo) {
  const double edge = qePhysicalRange(QE_UNIT_MIL);
  const std::string digits(400, '9');
  struct Case {
    const char* name;
    std::string far;
    double x;          // where the far corner's x lands
    int outOfRange;    // counted for the edge warning
    int notNumbers;    // counted for the not-a-number warning
  } cases[] = {
      {"1e308", "1e308", edge, 1, 0},
      {"400 digits", digits, edge, 1, 0},
      {"400 digits negative", "-" + digits, -edge, 1, 0},
      {"inf", "inf", edge, 1, 0},
      {"nan", "nan", 0, 0, 1},
      {"-nan", "-nan", 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PadsRead r(PadsFile("*LINES*\nBRD BOARD 0 0 1 0\nCLOSED 4 10 0 0\n0 0\n" + c.far + " 0\n1000 1000\n0 1000\n"));
    ASSERT_FALSE(r.threw);
    ASSERT_EQ(r.util().vecLines.GetCount(), 1);
    const qePadsLines* lines = r.util().vecLines.GetAt(0);
    ASSERT_EQ(lines->vecPiece.GetCount(), 1);
    const qePadsPiece* piece = lines->vecPiece.GetAt(0);
    ASSERT_EQ(piece->vecCorner.GetCount(), 4);
    EXPECT_EQ(piece->vecCorner.GetAt(1)->dX, c.x);
    EXPECT_EQ(piece->vecCorner.GetAt(1)->dY, 0);
    EXPECT_EQ(r.reader->GetOutOfRangeCount(), c.outOfRange);
    EXPECT_EQ(r.Count("were not numbers and were read as 0; the first in line 8: " + c.far + " 0"), c.notNumbers);
  }
}

TEST(PadsHostile, PositionsBeyondTheRangeOfADesignAreMovedToItsEdgeAndSaidSo) {
  // A route corner with a via at (1e308, -1e308): the via's cell number
  // once overflowed, and the board's bounds read 1e+308. Every such number
  // now stops at the edge of the range (1 km, in mils here), and one
  // warning counts them when the read ends.
  const double edge = qePhysicalRange(QE_UNIT_MIL);
  PadsRead r(PadsFile("*VIA*\nV 20 3\n-2 60 R\n-1 60 R\n0 60 R\n*ROUTE*\n*SIGNAL* S1 0 0\nA.1 B.1\n"
                      "1e308 -1e308 1 10 0 V\n200 0 1 10 0\n",
                      "V9.5", "MILS", "UNITS 0\nMAXIMUMLAYER 2\n"),
             true, true);
  ASSERT_FALSE(r.threw);
  const qeLibBoard& board = r.board.board;
  int vias = 0;
  for (int32_t i = 0; i < board.GetChildren().GetCount(); ++i)
    if (const auto* via = dynamic_cast<const qeInstVia*>(board.GetChildren().GetAt(i));
        via != nullptr && via->GetTypeCode() == QE_TYPE_INSTVIA) {
      ++vias;
      EXPECT_EQ(via->GetOrigin().x, edge);
      EXPECT_EQ(via->GetOrigin().y, -edge);
    }
  EXPECT_EQ(vias, 1);
  EXPECT_EQ(r.reader->GetOutOfRangeCount(), 2);
  r.reader.reset();  // the read ends
  EXPECT_EQ(r.Count("2 coordinate(s) or size(s) lay beyond the range of a design"), 1);
  const qeRect box = board.GetBoundBox();
  for (double v : {box.x1, box.y1, box.x2, box.y2}) EXPECT_LE(std::fabs(v), edge + 100);
}

TEST(PadsHostile, BoardWithoutManagersIsAnError) {
  qeTest::MsgCapture msgs;
  qeLibBoard board;
  qePcbParserPAD reader(qeFile("mem/x.asc"));
  reader.SetText(PadsFile("*PART*\nU1 T 0 0 0 U N 0\n"));
  EXPECT_THROW(reader.Parse(&board), uint32_t);
  EXPECT_TRUE(msgs.Contains("no library, part, layer or net manager"));
  EXPECT_EQ(reader.GetUtil().vecPart.GetCount(), 0);
}

// A PADS read on one thread and a PADS write's utility on another each see
// their own current translation utility.
TEST(PadsThreads, CurrentTranslationUtilityIsPerThread) {
  const std::string text = PadsFixture("v95_basic.asc");
  std::atomic<bool> mixed{false};
  std::atomic<int> done{0};
  std::thread reader([&] {
    for (int i = 0; i < 50; ++i) {
      PadsRead r(text);
      if (qePcbTransUtilPAD::Current() != &r.util()) mixed = true;
      if (r.util().nVersion != QE_PADS_V9_5) mixed = true;
    }
    ++done;
  });
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) {
      qePcbTransUtilPAD util;
      util.nVersion = QE_PADS_V2005_2;
      util.MakeCurrent();
      if (qePcbTransUtilPAD::Current() != &util || qePcbTransUtilPAD::Current()->nVersion != QE_PADS_V2005_2)
        mixed = true;
    }
    if (qePcbTransUtilPAD::Current() != nullptr) mixed = true;
    ++done;
  });
  reader.join();
  writer.join();
  EXPECT_EQ(done.load(), 2);
  EXPECT_FALSE(mixed.load());
}

}  // namespace
