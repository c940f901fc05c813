// Record grammars and their edge cases, as tables of small files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pads_support.h"

using namespace qeLibrary;
using qeTest::PadsFile;
using qeTest::PadsRead;

namespace {

// Feeds short PADS ASCII texts to the reader and checks the records it builds. Many tests walk a
// table: each row becomes a text, PadsRead parses it, and the row is compared with the data behind
// util() and with the messages reported. Two kinds of failure are kept apart: a damaged file
// raises an error, while a malformed record is usually just reported and reading goes on with the
// next line. Messages quote line numbers, so adding or removing a line in a text can break an
// expectation. S turns a qeString into a std::string, so that comparisons look at the text and not
// at pointers.
std::string S(const qeString& s) { return static_cast<const char*>(s); }

// The header's first word is split at dashes: the third part gives the version and the fourth the
// unit or BASIC. An unknown version is only reported and leaves nVersion at 0, but a wrong number
// of tokens or dash parts ends the read. BASIC is matched by case: "basic" sets neither bBasic nor
// a unit, so the unit stays -1.
TEST(PadsRecords, HeaderForms) {
  struct Case {
    const char* name;
    std::string first;
    bool ok;
    int32_t version;
    bool basic;
    bool l250;
    int32_t unit;
  } cases[] = {
      {"basic with !", "!PADS-POWERPCB-V9.5-BASIC! DESIGN DATABASE ASCII FILE 1.0", true, QE_PADS_V9_5, true, false, -1},
      {"basic 250L", "!PADS-POWERPCB-V9.5-BASIC-250L! DESIGN DATABASE ASCII FILE 1.0", true, QE_PADS_V9_5, true, true, -1},
      {"lower-case basic", "!PADS-POWERPCB-V9.5-basic! DESIGN DATABASE ASCII FILE 1.0", true, QE_PADS_V9_5, false, false, -1},
      {"mils", "!PADS-POWERPCB-V5.0-MILS! DESIGN DATABASE ASCII FILE 1.0", true, QE_PADS_V5_0, false, false, 0},
      {"metric", "!PADS-POWERPCB-V2005.0-METRIC! DESIGN DATABASE ASCII FILE 1.0", true, QE_PADS_V2005_0, false, false, 1},
      {"inches", "!PADS-POWERPCB-V10.0-INCHES! DESIGN DATABASE ASCII FILE 1.0", true, QE_PADS_V10_0, false, false, 2},
      {"oldest", "!PADS-POWERPCB-V3.0-MILS! DESIGN DATABASE ASCII FILE 1.0", true, QE_PADS_V3_0, false, false, 0},
      {"unknown version", "!PADS-POWERPCB-V11.0-MILS! DESIGN DATABASE ASCII FILE 1.0", true, 0, false, false, 0},
      {"a keyword that is no version", "!PADS-POWERPCB-UNITS-MILS! DESIGN DATABASE ASCII FILE 1.0", true, 0, false, false, 0},
      {"seven tokens", "!PADS-POWERPCB-V9.5-MILS! DESIGN DATABASE ASCII FILE 1.0 X", false, 0, false, false, -1},
      {"three dash parts", "!PADS-POWERPCB-V9.5! DESIGN DATABASE ASCII FILE 1.0", false, 0, false, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PadsRead r("\n\n" + c.first + "\n*PCB*\nUNITS 0\n*END*\n");
    EXPECT_EQ(r.threw, !c.ok);
    // Rows that fail are checked for the error code and messages alone; their version, flag and
    // unit columns are fillers.
    if (!c.ok) {
      EXPECT_EQ(r.code, 0x10010u);
      EXPECT_TRUE(r.Reported("Notify parsing line : 3,"));
      EXPECT_TRUE(r.Reported("unsupported version or damaged"));
      continue;
    }
    const qePcbTransUtilPAD& u = r.util();
    EXPECT_EQ(u.nVersion, c.version);
    EXPECT_EQ(u.bBasic != 0, c.basic);
    EXPECT_EQ(u.b250L != 0, c.l250);
    EXPECT_EQ(r.reader->GetHeaderUnit(), c.unit);
    // Version 0 and the warning go together, so this also proves that a known version stays
    // silent.
    EXPECT_EQ(r.Reported("Unknown PADS ASCII version"), c.version == 0);
  }
}

TEST(PadsRecords, FilesWithoutContentRaiseTheDamagedFileError) {
  // A valid header alone is not enough. With just *END* after it, or a section name the reader
  // does not know, the file counts as empty and raises the same error as a text of no characters.
  for (const std::string& text : {std::string(), std::string("\n\n"),
                                 std::string("!PADS-POWERPCB-V9.5-MILS! DESIGN DATABASE ASCII FILE 1.0\n"),
                                 std::string("!PADS-POWERPCB-V9.5-MILS! DESIGN DATABASE ASCII FILE 1.0\n*END*\n"),
                                 std::string("!PADS-POWERPCB-V9.5-MILS! DESIGN DATABASE ASCII FILE 1.0\n*NOSECTION*\nX Y\n")}) {
    SCOPED_TRACE(text);
    PadsRead r(text);
    EXPECT_TRUE(r.threw);
    EXPECT_EQ(r.code, 0x10010u);
    EXPECT_TRUE(r.Reported("unsupported version or damaged"));
  }
}

// Blanks separate tokens and a tab does not. A quoted or bracketed group stays one token and keeps
// its marks, while single quotes are dropped. A double quote without its partner groups nothing,
// so "one x splits at the blank.
TEST(PadsRecords, Tokens) {
  struct Case {
    const char* line;
    std::vector<std::string> tokens;
  } cases[] = {
      {"  a  b   c  ", {"a", "b", "c"}},
      {"KEY \"two words\" x", {"KEY", "\"two words\"", "x"}},
      {"KEY \"one x", {"KEY", "\"one", "x"}},
      {"a\tb c", {"a\tb", "c"}},
      {"NAME \"a b\" (c d) 'e'", {"NAME", "\"a b\"", "(c d)", "e"}},
      {"", {}},
  };
  // One reader serves all rows, so each Tokenize call must replace the tokens of the last one. The
  // empty line comes right after a row of four tokens and would still count four if they were
  // kept.
  PadsRead r("", false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    r.reader->Tokenize(c.line);
    std::vector<std::string> got;
    for (int32_t i = 0; i < r.reader->GetTokenCount(); ++i) got.emplace_back(r.reader->GetToken(i));
    EXPECT_EQ(got, c.tokens);
  }
}

// The header word says what unit the numbers are in, the UNITS line what unit the design uses, and
// dToUnit converts the first to the second. Millimetre numbers in a mils design give 1000 / 25.4,
// about 39.37 mils each. BASIC numbers are divided by 38,100 per mil, 1,500,000 per millimetre or
// 38,100,000 per inch. Without a usable UNITS line the header's unit is taken, or mils for BASIC,
// which names none.
TEST(PadsRecords, UnitsAndScale) {
  struct Case {
    const char* name;
    const char* unitWord;
    std::string units;
    int32_t nUnit;
    double scale;
    bool warned;
  } cases[] = {
      {"mils in mils", "MILS", "UNITS 0\n", 0, 1.0, false},
      {"metric agrees", "METRIC", "UNITS 1\n", 1, 1.0, false},
      {"UNITS 7 is metric", "METRIC", "UNITS 7\n", 1, 1.0, false},
      {"mm numbers in a mils design", "METRIC", "UNITS 0\n", 0, 1000 / 25.4, false},
      {"inch numbers in a metric design", "INCHES", "UNITS 1\n", 1, 25.4, false},
      {"basic in mils", "BASIC", "UNITS 0\n", 0, 1 / 38100.0, false},
      {"basic in millimetres", "BASIC", "UNITS 1\n", 1, 1 / 1500000.0, false},
      {"basic in inches", "BASIC", "UNITS 2\n", 2, 1 / 38100000.0, false},
      {"no UNITS: the header's unit", "METRIC", "", 1, 1.0, true},
      {"no UNITS in basic: mils", "BASIC", "", 0, 1 / 38100.0, true},
      {"UNITS without its value", "MILS", "UNITS\n", 0, 1.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PadsRead r(PadsFile("*PART*\nR1 RES 1000 2000 0 U N 0\n", "V9.5", c.unitWord, c.units.c_str()));
    ASSERT_FALSE(r.threw);
    EXPECT_EQ(r.util().nUnit, c.nUnit);
    // The tolerance is a fraction of the scale because the scales run from about 2.6e-8 to 39; one
    // fixed tolerance would be meaningless at one end or the other.
    EXPECT_NEAR(r.util().dToUnit, c.scale, c.scale * 1e-12);
    EXPECT_EQ(r.Reported("has no UNITS line"), c.warned);
    // Shows that the scale reaches the coordinates: the part's y of 2000 becomes about 78,740 mils
    // when millimetre numbers meet a mils design.
    EXPECT_NEAR(r.util().vecPart.GetAt(0)->ptPos.y, 2000 * c.scale, c.scale * 1e-9);
  }
  // A UNITS line without its value is reported as a skipped line as well, besides the warning that
  // the file has no UNITS line.
  PadsRead bare(PadsFile("", "V9.5", "MILS", "UNITS\n"));
  EXPECT_TRUE(bare.Reported("skip this line : 3, UNITS"));
}

TEST(PadsRecords, PieceLines) {
  // The last token of a piece line goes to different fields by piece type. Copper takes it as a
  // pin counted from 0, so 3 becomes terminal "4"; a keep-out takes it as restriction letters;
  // dimension pieces take it as text. Other types copy it to the pin and restriction fields, and
  // from V9.4 to the dimension text too. Lines before V9.4 have one number fewer ahead of that
  // token.
  struct Case {
    const char* name;
    const char* version;
    std::string piece;
    bool ok;
    const char* pin;
    const char* restrict;
    const char* dim;
    int corners;
  } cases[] = {
      {"COPCLS pin 3 is terminal 4", "V9.5", "COPCLS 4 10 0 1 3\n0 0\n1 0\n1 1\n0 1\n", true, "4", "", "", 4},
      {"copper before V9.4", "V9.0", "COPOPN 2 10 1 0\n0 0\n1 0\n", true, "1", "", "", 2},
      {"keep-out letters", "V9.5", "KPTCLS 2 0 0 1 RV\n0 0\n1 1\n", true, "", "RV", "", 2},
      {"other kind from V9.4", "V9.5", "OPEN 2 10 0 1 X\n0 0\n1 1\n", true, "X", "X", "X", 2},
      {"other kind before V9.4", "V9.3", "OPEN 2 10 1 X\n0 0\n1 1\n", true, "X", "X", "", 2},
      {"dimension text", "V9.5", "BASPNT 1 0 0 1 D\n0 0\n", true, "", "", "D", 1},
      {"arc line gives two corners", "V9.5", "OPEN 2 10 0 1\n0 0 455 900 -5 -5 5 5\n5 0\n", true, "", "", "", 3},
      {"reuse line passed over", "V9.5", ".REUSE. A B\nOPEN 1 10 0 1\n0 0\n", true, "", "", "", 1},
      {"too few tokens from V9.4", "V9.5", "OPEN 2 10 1\n0 0\n1 1\n", false, "", "", "", 0},
      {"a corner of three tokens", "V9.5", "OPEN 2 10 0 1\n0 0 1\n1 1\n", false, "", "", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each piece follows an item line that announces one piece, so the result is found at piece 0
    // of item 0.
    PadsRead r(PadsFile("*LINES*\nITEM LINES 0 0 1 0\n" + c.piece, c.version));
    // Lines a failed record left are read as records of the section.
    ASSERT_GE(r.util().vecLines.GetCount(), 1);
    const qePadsLines* item = r.util().vecLines.GetAt(0);
    EXPECT_EQ(r.Reported("skip this line"), !c.ok);
    const qePadsPiece* p = item->vecPiece.GetAt(0);
    if (!c.ok) continue;
    EXPECT_EQ(S(p->strPin), c.pin);
    EXPECT_EQ(S(p->strRestrict), c.restrict);
    EXPECT_EQ(S(p->strDimText), c.dim);
    // An arc line adds its start point and then the arc, so a piece announced with 2 corners ends
    // up with 3.
    EXPECT_EQ(p->vecCorner.GetCount(), c.corners);
  }
  // Arc angles are in tenths of a degree: 455 means 45.5 and is expected as 46, and -900 is a
  // sweep of -90. The radius is half the width of the arc's box, which runs from -5 to 5. Corner 0
  // is the start point, so the arc is corner 1.
  PadsRead arc(PadsFile("*LINES*\nITEM LINES 0 0 1 0\nOPEN 2 10 0 1\n0 0 455 -900 -5 -5 5 5\n5 0\n"));
  const qePadsCorner* a = arc.util().vecLines.GetAt(0)->vecPiece.GetAt(0)->vecCorner.GetAt(1);
  EXPECT_DOUBLE_EQ(a->dStartAngle, 46);
  EXPECT_DOUBLE_EQ(a->dSweepAngle, -90);
  EXPECT_DOUBLE_EQ(a->dRadius, 5);
}

// Builds a decal of one terminal per name and no padstacks. Terminal i sits at x = i, y = 0, so a
// test can tell from its position which line of the file it came from, whatever number or name the
// reader gave it. An empty name leaves a terminal line with one token fewer.
std::string Decal(const std::vector<std::string>& names) {
  std::string text = "*PARTDECAL*\nD I 0 0 0 " + std::to_string(names.size()) + " 0\n";
  for (size_t i = 0; i < names.size(); ++i) text += "T" + std::to_string(i) + " 0 0 0 " + names[i] + "\n";
  return text;
}

// Names become the terminal numbers only if they are exactly 1 to N, each once, in whatever order.
// Otherwise terminals are numbered by position: 1, 2, 4 gives 1, 2, 3 while the names stay as
// written. In V2005.2 an empty name is first filled with its position, so 3, empty, 1 turns into
// 3, 2, 1 and passes the test; from V9.0 it stays empty.
TEST(PadsRecords, TerminalNumbering) {
  struct Case {
    const char* name;
    const char* version;
    std::vector<std::string> names;
    std::vector<int> numbers;       // by file position
    std::vector<std::string> kept;  // names after reading
  } cases[] = {
      {"clean 3 1 2", "V9.5", {"3", "1", "2"}, {3, 1, 2}, {"3", "1", "2"}},
      {"duplicate", "V9.5", {"1", "2", "2"}, {1, 2, 3}, {"1", "2", "2"}},
      {"not numbers", "V9.5", {"A", "B", "C"}, {1, 2, 3}, {"A", "B", "C"}},
      {"gap", "V9.5", {"1", "2", "4"}, {1, 2, 3}, {"1", "2", "4"}},
      {"empty in V2005.2 becomes its position", "V2005.2", {"3", "", "1"}, {3, 2, 1}, {"3", "2", "1"}},
      {"empty from V9.0 stays empty", "V9.0", {"2", "", "3"}, {1, 2, 3}, {"2", "", "3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PadsRead r(PadsFile(Decal(c.names), c.version));
    const qePadsDecal* d = r.util().vecDecal.GetAt(0);
    // The map is keyed by number, so two terminals given the same number would merge into one; the
    // count catches that.
    ASSERT_EQ(d->mapTerminal.GetCount(), static_cast<int32_t>(c.names.size()));
    for (size_t i = 0; i < c.names.size(); ++i) {
      const qePadsTerminal* t = d->mapTerminal.Lookup(c.numbers[i]);
      ASSERT_NE(t, nullptr) << i;
      // Decal put terminal i at x = i, so this proves that the expected number leads to the
      // terminal of that line and not to another one.
      EXPECT_DOUBLE_EQ(t->ptPos.x, static_cast<double>(i)) << i;
      EXPECT_EQ(S(t->strName), c.kept[i]) << i;
    }
  }
}

// In a BASIC file the decal's own letter picks the scale, whatever UNITS says: with I, 381000 /
// 38100 is 10 mils even under UNITS 1. In other files the letter changes nothing and the general
// scale applies, as in the last row, where 381000 mm become 15,000,000 mils.
TEST(PadsRecords, DecalScaleFollowsItsUnitsWordInBasicFiles) {
  struct Case {
    const char* name;
    const char* unitWord;
    const char* units;
    const char* decalUnits;
    double x;
  } cases[] = {
      {"basic, I: mils", "BASIC", "UNITS 1\n", "I", 381000 / 38100.0},
      {"basic, M: millimetres", "BASIC", "UNITS 0\n", "M", 381000 / 1500000.0},
      {"not basic, I: kept", "MILS", "UNITS 0\n", "I", 381000},
      {"not basic, M: kept", "METRIC", "UNITS 1\n", "M", 381000},
      {"millimetre numbers in a mils design", "METRIC", "UNITS 0\n", "M", 381000 / 0.0254},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last two numbers of the decal line count its terminals and padstacks, here 1 and 0. The
    // single terminal is named 1, so Lookup(1) finds it.
    PadsRead r(PadsFile(std::string("*PARTDECAL*\nD ") + c.decalUnits + " 0 0 0 1 0\nT381000 0 0 0 1\n", "V9.5",
                        c.unitWord, c.units));
    EXPECT_NEAR(r.util().vecDecal.GetAt(0)->mapTerminal.Lookup(1)->ptPos.x, c.x, c.x * 1e-12);
  }
}

// The first pad line of a stack also carries the drill, whose place depends on shape and version.
// From V9.0 a square or finger pad has a corner radius before the drill: "S 5 35" drills 35, as "S
// 35" does in V5.0. An N after the drill means unplated, and three more numbers give the slot's
// angle, length and offset. Without them the slot length equals the drill, 35 here.
TEST(PadsRecords, TopStackLines) {
  struct Case {
    const char* name;
    const char* version;
    const char* line;
    bool ok;
    double drill;
    bool plated;
    double slotAngle, slotLength, slotOffset;
  } cases[] = {
      {"round drill", "V9.5", "-2 60 R 35", true, 35, true, 0, 35, 0},
      {"unplated", "V9.5", "-2 60 R 35 N", true, 35, false, 0, 35, 0},
      {"slotted", "V9.5", "-2 60 R 35 45 80 5", true, 35, true, 45, 80, 5},
      {"unplated slot", "V9.5", "-2 60 R 35 N 45 80 5", true, 35, false, 45, 80, 5},
      {"annular", "V9.5", "-2 60 A 20 35", true, 35, true, 0, 35, 0},
      {"square with corner from V9.0", "V9.0", "-2 60 S 5 35", true, 35, true, 0, 35, 0},
      {"square before V9.0", "V5.0", "-2 60 S 35", true, 35, true, 0, 35, 0},
      {"finger before V9.0", "V5.0", "-2 60 RF 90 100 0 35", true, 35, true, 0, 35, 0},
      {"finger with corner from V9.0", "V9.4", "-2 60 RF 90 100 0 5 35", true, 35, true, 0, 35, 0},
      // pcb-rnd's form: no corner radius, the drill right after the offset.
      {"finger without corner from V9.0", "V9.4", "-2 60 RF 90 100 0 35", true, 35, true, 0, 35, 0},
      {"three tokens", "V9.5", "-2 60 R", false, 0, false, 0, 0, 0},
      {"two tokens", "V9.5", "-2 60", false, 0, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The stack announces two pad lines. The plain second one shows whether reading goes on in
    // step after a first line that could not be used.
    PadsRead r(PadsFile(std::string("*PARTDECAL*\nD I 0 0 0 0 1\nPAD 0 2\n") + c.line + "\n0 60 R\n", c.version));
    const qePadsStack* s = r.util().vecDecal.GetAt(0)->vecStack.GetAt(0);
    // A bad first line costs just its own pad: the second is still read, so one pad remains. It is
    // reported once as an unknown pad type and not as a skipped line.
    EXPECT_EQ(s->vecPad.GetCount(), c.ok ? 2 : 1);
    EXPECT_EQ(r.Count("Unknown Pad type"), c.ok ? 0 : 1);
    EXPECT_FALSE(r.Reported("skip this line"));
    if (!c.ok) continue;
    EXPECT_DOUBLE_EQ(s->dDrill, c.drill);
    EXPECT_EQ(s->bPlated != 0, c.plated);
    EXPECT_DOUBLE_EQ(s->dSlotAngle, c.slotAngle);
    EXPECT_DOUBLE_EQ(s->dSlotLength, c.slotLength);
    EXPECT_DOUBLE_EQ(s->dSlotOffset, c.slotOffset);
  }
}

// Pad lines of a via hold no drill, since the 30 on the via's own line gives it. Errors differ
// from those of decal stacks: a line without a shape is skipped and reported as such, while a
// corner radius before V9.0 is reported as an unknown pad type without the line being skipped.
TEST(PadsRecords, ViaPadLines) {
  struct Case {
    const char* name;
    const char* version;
    const char* line;
    bool ok;
    bool unknown;
  } cases[] = {
      {"round", "V9.5", "-2 60 R", true, false},
      {"annular", "V9.5", "-2 60 A 20", true, false},
      {"square corner from V9.0", "V9.0", "-2 60 S 5", true, false},
      {"square corner before V9.0", "V5.0", "-2 60 S 5", true, true},
      {"missing shape", "V9.5", "-2 60", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PadsRead r(PadsFile(std::string("*VIA*\nV 30 1\n") + c.line + "\n", c.version));
    EXPECT_EQ(r.Reported("skip this line"), !c.ok);
    EXPECT_EQ(r.Reported("Unknown Pad type"), c.unknown);
  }
}

// Reads the same route twice, since the TEARDROP value in the header section decides whether
// teardrop data is kept: with 0 it is read, with 2713690 it is ignored. The five corners must come
// out either way, and fields that were not read hold -1 or an empty text.
TEST(PadsRecords, RouteCorners) {
  const std::string route =
      "*ROUTE*\n*SIGNAL* N1 12 0\nU1.1 U2.1\n"
      "0 0 1 10 0 TEARDROP N 20 30 LA P 15 25\n"
      "10 0 1 10 0 VIA1\n"
      "20 0 1 10 0 J1 S\n"
      "30 0 1 10 0 TEARDROP P 7\n"
      "40 0 1 10 0 REUSE X\n";
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "teardrops read" : "teardrops off");
    PadsRead r(PadsFile(route, "V9.5", "MILS", on ? "UNITS 0\nTEARDROP 0\n" : "UNITS 0\nTEARDROP 2713690\n"));
    const qePadsSignal* s = r.util().vecSignal.GetAt(0);
    // The numbers after the signal name are stored as character codes: 12 becomes the character
    // 0x0c, and 0 ends the string at once, which leaves str3 empty.
    EXPECT_EQ(s->str2.GetAt(0), '\x0c');
    EXPECT_TRUE(s->str3.IsEmpty());
    const qePadsPinPair* p = s->vecPinPair.GetAt(0);
    ASSERT_EQ(p->vecSegment.GetCount(), 5);
    const qePadsSegment* t = p->vecSegment.GetAt(0);
    // After N or P come the width, the length and an optional word, so "N 20 30 LA P 15 25" fills
    // both groups and leaves strTearP empty.
    EXPECT_EQ(t->nTearNWidth, on ? 20 : -1);
    EXPECT_EQ(t->nTearNLength, on ? 30 : -1);
    EXPECT_EQ(S(t->strTearN), on ? "LA" : "");
    EXPECT_EQ(t->nTearPWidth, on ? 15 : -1);
    EXPECT_EQ(t->nTearPLength, on ? 25 : -1);
    EXPECT_TRUE(t->strTearP.IsEmpty());
    EXPECT_EQ(S(p->vecSegment.GetAt(1)->strVia), "VIA1");
    EXPECT_EQ(S(p->vecSegment.GetAt(2)->strExtra1), "J1");
    EXPECT_EQ(S(p->vecSegment.GetAt(2)->strExtra2), "S");
    // Extra words must not be taken for a via name: "J1 S" goes to the two extra fields, and the
    // REUSE corner below leaves strVia empty too.
    EXPECT_TRUE(p->vecSegment.GetAt(2)->strVia.IsEmpty());
    // A group cut short keeps what it has: "P 7" sets the width and leaves the length at -1.
    EXPECT_EQ(p->vecSegment.GetAt(3)->nTearPWidth, on ? 7 : -1);
    EXPECT_EQ(p->vecSegment.GetAt(3)->nTearPLength, -1);
    EXPECT_TRUE(p->vecSegment.GetAt(4)->strVia.IsEmpty());
  }
}

// *SIG* and *SIGNAL* both open a block, and a name met again goes on with the signal it already
// has. A therefore collects one pair from its first block and two from its second. Neither the
// blank line nor a pair without corners is reported as skipped.
TEST(PadsRecords, SignalsCollectTheirBlocksAndSigOpensOne) {
  PadsRead r(PadsFile(
      "*ROUTE*\n*SIG* A\nU1.1 U2.1\n0 0 1 10 0\n\n*SIGNAL* B\nU1.2 U2.2\n*SIG* A\nU1.3 U2.3\nU1.1 U3.1\n"));
  const qePcbTransUtilPAD& u = r.util();
  ASSERT_EQ(u.vecSignal.GetCount(), 2);
  // mapSignalRead finds a signal by its name, mapSignal by a pin reference such as U1.1.
  const qePadsSignal* a = u.mapSignalRead.Lookup("A");
  EXPECT_EQ(a->vecPinPair.GetCount(), 3);
  EXPECT_EQ(u.mapSignal.Lookup("U1.1"), a);
  EXPECT_EQ(u.mapSignal.Lookup("U1.2"), u.mapSignalRead.Lookup("B"));
  EXPECT_EQ(u.mapSignal.Lookup("U3.1"), a);
  EXPECT_FALSE(r.Reported("skip this line"));
}

// A pin named by several signals belongs to the first: U2.1 stays with A although B names it
// later, and U3.1 stays with B although the signal a names it. Case counts for pins and signals
// alike, so u1.1 is another pin than U1.1, and a is another signal than A.
TEST(PadsRecords, PinReferenceStaysWithTheFirstSignalNamingItByExactBytes) {
  PadsRead r(PadsFile("*ROUTE*\n*SIGNAL* A\nU1.1 U2.1\n*SIGNAL* B\nU2.1 U3.1\nu1.1 U1.1\n*SIGNAL* a\nU3.1 U4.1\n"));
  const qePcbTransUtilPAD& u = r.util();
  const qePadsSignal* a = u.mapSignalRead.Lookup("A");
  const qePadsSignal* b = u.mapSignalRead.Lookup("B");
  const qePadsSignal* lower = u.mapSignalRead.Lookup("a");
  // These checks must come first: if a signal were missing, its null pointer would equal the null
  // of a failed pin lookup and the comparisons below would pass for the wrong reason.
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(lower, nullptr);
  EXPECT_NE(a, lower);
  EXPECT_EQ(u.mapSignal.Lookup("U1.1"), a);
  EXPECT_EQ(u.mapSignal.Lookup("U2.1"), a);
  EXPECT_EQ(u.mapSignal.Lookup("U3.1"), b);
  EXPECT_EQ(u.mapSignal.Lookup("u1.1"), b);
  EXPECT_EQ(u.mapSignal.Lookup("U4.1"), lower);
  EXPECT_EQ(u.mapSignal.Lookup("U5.1"), nullptr);
  // The key is the whole reference with its pin, so the designator U1 alone finds nothing.
  EXPECT_EQ(u.mapSignal.Lookup("U1"), nullptr);
}

// One @ splits the field into part type and decal, and two make the line invalid. The number of
// tokens matters as well: 8 and 12 are accepted and 9 is not, while the two-token COPYOF line
// passes and leaves both names empty.
TEST(PadsRecords, PartTypeNamesWithAt) {
  struct Case {
    const char* name;
    const char* line;
    bool ok;
    const char* type;
    const char* decal;
  } cases[] = {
      {"type and decal", "U1 NE555@DIP8 0 0 0 U N 0 -1 0 -1 0", true, "NE555", "DIP8"},
      {"type alone", "U1 NE555 0 0 0 U N 0", true, "NE555", ""},
      {"two @", "U1 A@B@C 0 0 0 U N 0 -1 0 -1 0", false, "", ""},
      {"short line", "U1 COPYOF", true, "", ""},
      {"nine tokens", "U1 NE555 0 0 0 U N 0 X", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PadsRead r(PadsFile(std::string("*PART*\n") + c.line + "\n"));
    const qePadsPart* p = r.util().vecPart.GetAt(0);
    EXPECT_EQ(r.Reported("skip this line"), !c.ok);
    // A rejected line is checked by its report alone; the names of its part are not looked at.
    if (!c.ok) continue;
    EXPECT_EQ(S(p->strPartType), c.type);
    EXPECT_EQ(S(p->strDecal), c.decal);
  }
}

// Braces hang the records between them under the record just before, so LAYER_NAME becomes a child
// of LAYER, while NEXT, after the closing brace, is again a child of the root.
TEST(PadsRecords, MiscTree) {
  PadsRead r(PadsFile("*MISC*\nLAYER 1\n{\nLAYER_NAME Top  Copper\n}\nNEXT\n"));
  const qePadsMiscNode* root = r.util().pAux2;
  ASSERT_NE(root, nullptr);
  // With the braces balanced, both pointers name the root after reading.
  EXPECT_EQ(r.util().pAux1, root);
  ASSERT_EQ(root->children->GetCount(), 2);
  const qePadsMiscNode* layer = root->children->GetHead()->value;
  EXPECT_EQ(S(layer->value[0]), "LAYER");
  EXPECT_EQ(S(layer->value[1]), "1");
  ASSERT_EQ(layer->children->GetCount(), 1);
  const qePadsMiscNode* name = layer->children->GetHead()->value;
  // The value is the rest of the line as written, not tokens joined again, so the two blanks
  // inside the text survive.
  EXPECT_EQ(S(name->value[1]), "Top  Copper");
  EXPECT_EQ(name->parent, layer);
  // A record of one word has an empty value.
  EXPECT_TRUE(root->children->GetTail()->value->value[1].IsEmpty());
}

// The nine common tokens may have extras, told apart by place and content. On a part's label with
// ten tokens the first one decides: if it is a number, the tenth is the orientation; if it is a
// word, that word names the attribute. With eleven, both are there. On free text the tenth token
// goes to strNDim, and .REUSE. with its name may follow.
TEST(PadsRecords, LabelForms) {
  struct Case {
    const char* name;
    bool free;
    const char* line;
    bool ok;
    const char* visible;
    const char* orient;
    const char* ndim;
    const char* reuse;
  } cases[] = {
      {"free 9", true, "1 2 0 1 10 1 N LEFT UP", true, "", "", "", ""},
      {"free 10", true, "1 2 0 1 10 1 N LEFT UP ND", true, "", "", "ND", ""},
      {"free 11", true, "1 2 0 1 10 1 N LEFT UP .REUSE. R1", true, "", "", "", "R1"},
      {"free 12", true, "1 2 0 1 10 1 N LEFT UP ND .REUSE. R1", true, "", "", "ND", "R1"},
      {"attribute 10 with a number first", false, "1 2 0 1 10 1 N LEFT UP ORTHO", true, "", "ORTHO", "", ""},
      {"attribute 10 with a word first", false, "VALUE 1 2 0 1 10 1 N LEFT UP", true, "VALUE", "", "", ""},
      {"attribute 11", false, "FULL_NAME 1 2 0 1 10 1 N LEFT UP ANGLED", true, "FULL_NAME", "ANGLED", "", ""},
      {"eight tokens", true, "1 2 0 1 10 1 N LEFT", false, "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A label takes three lines: the values, the font and the text. For an attribute label the
    // part line ends in 1, the number of labels that follow it.
    const std::string body = c.free ? std::string("*TEXT*\n") + c.line + "\nRegular <Romansim Stroke Font>\nTXT\n"
                                    : std::string("*PART*\nU1 T 0 0 0 U N 0 -1 0 -1 1\n") + c.line +
                                          "\nRegular <Romansim Stroke Font>\nTXT\n";
    PadsRead r(PadsFile(body));
    const qePadsLabel* l = c.free ? r.util().vecText.GetAt(0) : r.util().vecPart.GetAt(0)->vecLabel.GetAt(0);
    ASSERT_NE(l, nullptr);
    if (!c.ok) {
      EXPECT_TRUE(r.Reported("skip this line"));
      continue;
    }
    EXPECT_DOUBLE_EQ(l->dX, 1);
    EXPECT_DOUBLE_EQ(l->dHeight, 10);
    EXPECT_EQ(S(l->strVisible), c.visible);
    EXPECT_EQ(S(l->strOrient), c.orient);
    EXPECT_EQ(S(l->strNDim), c.ndim);
    EXPECT_EQ(S(l->strReuse), c.reuse);
    EXPECT_EQ(S(l->strText), "TXT");
  }
  // An empty text line gives an empty text; the next record starts after it.
  PadsRead empty(PadsFile("*TEXT*\n1 2 0 1 10 1 N LEFT UP\nRegular <Romansim Stroke Font>\n\n"
                          "3 4 0 1 10 1 N LEFT UP\nRegular <Romansim Stroke Font>\nSECOND\n"));
  // Two texts prove that the blank line was used up as the first one's text. Had it been passed
  // over like other blank lines, the second record's value line would have become that text.
  ASSERT_EQ(empty.util().vecText.GetCount(), 2);
  EXPECT_TRUE(empty.util().vecText.GetAt(0)->strText.IsEmpty());
  EXPECT_EQ(S(empty.util().vecText.GetAt(1)->strText), "SECOND");
  // A font line of one token ends the read.
  PadsRead font(PadsFile("*TEXT*\n1 2 0 1 10 1 N LEFT UP\nRegular\nX\n"));
  // Here the whole read ends, unlike a short value line, which is just reported and skipped.
  EXPECT_TRUE(font.threw);
  EXPECT_TRUE(font.Reported("Invalid Index"));
}

// Owners are given by name after the flags. P1 names itself and H1 names P1, so P1 has one child
// and is not its own. The piece line counts plain corners and arcs separately: "POLY 2 1" is
// followed by three lines.
TEST(PadsRecords, PoursAndTheirOwners) {
  PadsRead r(PadsFile(
      "*POUR*\nP1 POUROUT 0 0 1 0 P1 GND\nPOLY 2 1 10 1\n0 0\n10 0 0 900\n10 10\n"
      "H1 HATOUT 0 0 1 0 P1\n.REUSE. A B\nPOLY 1 0 10 1\n0 0\n"
      "V1 VOIDOUT 0 0 0 0 NOBODY\n"
      "X1 POUROUT 0 0 1 0\nPOLY 1 1 10 1\n0 0 0 900\n0 0\n"));
  const qePcbTransUtilPAD& u = r.util();
  // P1, H1, V1 and X1 make four; V1 stays in the list although its owner is unknown and its line
  // is reported.
  ASSERT_EQ(u.vecPour.GetCount(), 5);  // the line after the failed piece is one more
  EXPECT_EQ(u.vecPour.GetAt(0)->vecChild.GetCount(), 1);
  // A four-token corner is an arc around its own x and y, with angles in tenths of a degree. The
  // centre (10, 0) lies 10 from the corner before it, (0, 0), which gives the radius. An arc as
  // the first corner has no such point to measure from, so X1's piece is refused.
  EXPECT_DOUBLE_EQ(u.vecPour.GetAt(0)->vecPiece.GetAt(0)->vecCorner.GetAt(1)->dRadius, 10);
  EXPECT_EQ(u.vecPour.GetAt(1)->vecPiece.GetAt(0)->vecCorner.GetCount(), 1);
  EXPECT_TRUE(r.Reported("skip this line : 14, V1 VOIDOUT"));  // unknown owner
  EXPECT_TRUE(r.Reported("skip this line : 17, 0 0 0 900"));   // arc as first corner
}

}  // namespace
