// PADS ASCII fixtures of every grammar family, read into records.
#include <gtest/gtest.h>

#include <string>

#include "pads_support.h"

using namespace qeLibrary;
using qeTest::PadsFixture;
using qeTest::PadsRead;

namespace {

// Comparing two const char* with EXPECT_EQ would compare addresses; a std::string compares the
// text.
std::string S(const qeString& s) { return static_cast<const char*>(s); }

// Counts from 0 and gives null when the list is too short. The node passed in must exist and have
// a child list, so nested calls rely on the inner one having found its node.
const qePadsMiscNode* Child(const qePadsMiscNode* n, int i) {
  auto* c = n->children->GetHead();
  while (i-- > 0 && c != nullptr) c = c->next;
  return c == nullptr ? nullptr : c->value;
}

TEST(PadsReader, HandwrittenFixturesReadWithoutSkippedLines) {
  // The counts are the sizes of the record vectors, in the order in which they are checked below.
  struct Case {
    const char* file;
    int32_t version;
    int texts, lines, vias, decals, types, parts, signals, pours;
  } cases[] = {
      {"v50_mils.asc", QE_PADS_V5_0, 2, 3, 1, 1, 1, 2, 1, 2},
      {"v20052_metric.asc", QE_PADS_V2005_2, 1, 2, 1, 1, 1, 3, 1, 1},
      {"v2007_mils.asc", QE_PADS_V2007_0, 1, 3, 1, 1, 1, 2, 1, 1},
      {"v95_basic.asc", QE_PADS_V9_5, 2, 4, 2, 1, 1, 2, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    PadsRead r(PadsFixture(c.file));
    // ASSERT leaves the whole test, so fixtures after one that throws are not tried.
    ASSERT_FALSE(r.threw);
    // A skipped line inside a record would leave the counts below unchanged, so the reports are
    // checked as well.
    EXPECT_FALSE(r.Reported("skip this line"));
    EXPECT_FALSE(r.Reported("Unknown Pad type"));
    EXPECT_FALSE(r.Reported("ends before"));
    const qePcbTransUtilPAD& u = r.util();
    EXPECT_EQ(u.nVersion, c.version);
    EXPECT_EQ(u.vecText.GetCount(), c.texts);
    EXPECT_EQ(u.vecLines.GetCount(), c.lines);
    EXPECT_EQ(u.vecVia.GetCount(), c.vias);
    EXPECT_EQ(u.vecDecal.GetCount(), c.decals);
    EXPECT_EQ(u.vecPartType.GetCount(), c.types);
    EXPECT_EQ(u.vecPart.GetCount(), c.parts);
    EXPECT_EQ(u.vecSignal.GetCount(), c.signals);
    EXPECT_EQ(u.vecPour.GetCount(), c.pours);
    EXPECT_NE(u.pAux2, nullptr);
  }
}

TEST(PadsReader, BasicFileScalesIntoMilsAndFillsEveryRecord) {
  PadsRead r(PadsFixture("v95_basic.asc"));
  ASSERT_FALSE(r.threw);
  const qePcbTransUtilPAD& u = r.util();
  EXPECT_TRUE(u.bBasic);
  EXPECT_TRUE(u.b250L);
  // One mil is 38100 file units, so a coordinate of 190500 would be read as 5.
  EXPECT_DOUBLE_EQ(u.dToUnit, 1.0 / 38100);
  EXPECT_TRUE(r.reader->GetTeardrop());

  // Texts: the second one is reused and set in a face that is no stroke font.
  const qePadsLabel* t0 = u.vecText.GetAt(0);
  EXPECT_DOUBLE_EQ(t0->dX, 5);
  EXPECT_DOUBLE_EQ(t0->dHeight, 100);
  EXPECT_DOUBLE_EQ(t0->dWidth, 10);
  EXPECT_EQ(S(t0->strText), "HELLO WORLD");
  const qePadsLabel* t1 = u.vecText.GetAt(1);
  EXPECT_EQ(S(t1->strReuse), "BLOCK1");
  EXPECT_DOUBLE_EQ(t1->dWidth, 10);  // a tenth of the height
  EXPECT_EQ(S(t1->strMirror), "M");

  // Drawing items: dimension, copper with its signal, an arc of 455/900.
  EXPECT_EQ(u.vecLines.GetAt(1)->bDimension, 1);
  EXPECT_EQ(u.vecLines.GetAt(1)->vecText.GetCount(), 1);
  EXPECT_EQ(S(u.vecLines.GetAt(2)->strSignal), "GND");
  const qePadsPiece* arc = u.vecLines.GetAt(3)->vecPiece.GetAt(0);
  ASSERT_EQ(arc->vecCorner.GetCount(), 3);
  EXPECT_EQ(arc->vecCorner.GetAt(1)->bArc, 1);
  // The file gives tenths of a degree: 455 is 45.5 and arrives as the whole degree 46, while 900
  // is exactly 90.
  EXPECT_DOUBLE_EQ(arc->vecCorner.GetAt(1)->dStartAngle, 46);
  EXPECT_DOUBLE_EQ(arc->vecCorner.GetAt(1)->dSweepAngle, 90);
  EXPECT_DOUBLE_EQ(arc->vecCorner.GetAt(1)->dRadius, 50);

  // Vias: a blind via whose top pad has a corner radius.
  const qePadsVia* blind = u.vecVia.GetAt(1);
  EXPECT_EQ(blind->nStartLevel, 1);
  EXPECT_EQ(blind->nEndLevel, 2);
  EXPECT_DOUBLE_EQ(blind->vecPad.GetAt(0)->dCorner, 5);

  // The decal: copper of terminal 3 (counted from 0), TAG group, labels,
  // the clean terminal numbering 3, 1, 2 and its pad stacks.
  const qePadsDecal* d = u.mapDecal.Lookup("DIP8");
  ASSERT_NE(d, nullptr);
  // Terminal 3 counted from 0 is the fourth one, hence pin "4".
  EXPECT_EQ(S(d->vecPiece.GetAt(1)->strPin), "4");
  // Only pieces 2 and 3 lie inside the TAG group; the 0 after them shows that the mark ends with
  // the group.
  const uint8_t tags[] = {0, 0, 1, 1, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(d->vecPiece.GetAt(i)->bInTag, tags[i]) << i;
  EXPECT_EQ(S(d->vecPiece.GetAt(3)->strRestrict), "RC");
  EXPECT_EQ(S(d->vecLabel.GetAt(0)->strVisible), "VALUE");
  EXPECT_EQ(S(d->vecLabel.GetAt(0)->strText), "Ref.Des.");
  // The key is the terminal number, not its position in the file.
  ASSERT_NE(d->mapTerminal.Lookup(3), nullptr);
  EXPECT_DOUBLE_EQ(d->mapTerminal.Lookup(3)->ptPos.x, -50);
  const qePadsStack* s0 = d->vecStack.GetAt(0);
  EXPECT_DOUBLE_EQ(s0->dDrill, 30);
  EXPECT_TRUE(s0->bPlated);
  // Despite the variable's name this is the second stack in the vector, index 1.
  const qePadsStack* s2 = d->vecStack.GetAt(1);
  EXPECT_FALSE(s2->bPlated);
  ASSERT_EQ(s2->vecPad.GetCount(), 4);
  EXPECT_DOUBLE_EQ(s2->vecPad.GetAt(0)->dCorner, 5);
  EXPECT_EQ(s2->vecPad.GetAt(1)->nSpokeCount, 4);
  EXPECT_DOUBLE_EQ(s2->vecPad.GetAt(2)->dCorner, 5);
  EXPECT_DOUBLE_EQ(s2->vecPad.GetAt(2)->dFingerLength, 100);

  // Part type, parts.
  const qePadsPartType* t = u.mapPartType.Lookup("NE555");
  ASSERT_NE(t, nullptr);
  // An ASSERT on the count comes before the indexed access, so a short list fails here and the
  // test does not read past its end.
  ASSERT_EQ(t->vecDecal.GetCount(), 2);
  EXPECT_EQ(S(t->vecDecal.GetAt(1)), "DIP8_ALT");
  ASSERT_EQ(t->vecGate.GetAt(0)->vecPin.GetCount(), 3);
  EXPECT_EQ(S(t->vecGate.GetAt(0)->vecPin.GetAt(1)->strName), "OUT");
  EXPECT_EQ(t->vecPinName.GetCount(), 3);
  const qePadsPart* u1 = u.vecPart.GetAt(0);
  EXPECT_EQ(S(u1->strPartType), "NE555");
  EXPECT_EQ(S(u1->strDecal), "DIP8");
  EXPECT_DOUBLE_EQ(u1->ptPos.x, 100);
  EXPECT_TRUE(u1->bGlued);
  EXPECT_TRUE(u.vecPart.GetAt(1)->bMirror);

  // Routes: teardrops, via, arc, thermal; "*SIG*" opens a signal; a jumper.
  const qePadsSignal* gnd = u.mapSignalRead.Lookup("GND");
  ASSERT_NE(gnd, nullptr);
  // The string is the single byte 12, compared as it was read without any conversion into a
  // number.
  EXPECT_EQ(S(gnd->str2), "\x0c");
  EXPECT_TRUE(gnd->str3.IsEmpty());
  const qePadsPinPair* pp = gnd->vecPinPair.GetAt(0);
  ASSERT_EQ(pp->vecSegment.GetCount(), 4);
  const qePadsSegment* g0 = pp->vecSegment.GetAt(0);
  // The two ends of a segment carry separate teardrops: the N end has 20 by 30 and a shape name,
  // the P end 15 by 25 and no name.
  EXPECT_EQ(g0->nTearNWidth, 20);
  EXPECT_EQ(g0->nTearNLength, 30);
  EXPECT_EQ(S(g0->strTearN), "LA");
  EXPECT_EQ(g0->nTearPWidth, 15);
  EXPECT_EQ(g0->nTearPLength, 25);
  EXPECT_TRUE(g0->strTearP.IsEmpty());
  EXPECT_EQ(S(pp->vecSegment.GetAt(1)->strVia), "STANDARDVIA");
  EXPECT_TRUE(pp->vecSegment.GetAt(2)->bClockwise);
  EXPECT_TRUE(pp->vecSegment.GetAt(3)->bFlag);
  const qePadsSignal* vcc = u.mapSignalRead.Lookup("VCC");
  ASSERT_NE(vcc, nullptr);
  // The jumper's name is kept in the segment's first extra field.
  EXPECT_EQ(S(vcc->vecPinPair.GetAt(0)->vecSegment.GetAt(0)->strExtra1), "J1");
  // mapSignal is keyed by pin and gives the signal the pin belongs to, whereas mapSignalRead above
  // is keyed by signal name. Both must return the very same record, so pointers are compared.
  EXPECT_EQ(u.mapSignal.Lookup("U1.1"), gnd);
  EXPECT_EQ(u.mapSignal.Lookup("R1.1"), vcc);

  // Pours: outline, hatch after a reuse line, void; the children link up.
  const qePadsPour* outline = u.vecPour.GetAt(0);
  EXPECT_EQ(outline->nPriority, 2);
  EXPECT_DOUBLE_EQ(outline->dHatchGrid, 10);
  // Each parent counts only its direct child: the outline has the hatch and the hatch has the
  // void, one each.
  EXPECT_EQ(outline->vecChild.GetCount(), 1);
  EXPECT_DOUBLE_EQ(outline->vecPiece.GetAt(0)->vecCorner.GetAt(2)->dRadius, 50);
  EXPECT_EQ(u.vecPour.GetAt(1)->vecChild.GetCount(), 1);
  EXPECT_EQ(u.vecPour.GetAt(1)->vecPiece.GetAt(0)->vecCorner.GetCount(), 3);

  // *MISC*: the nesting and a quoted key.
  const qePadsMiscNode* layer = Child(Child(u.pAux2, 0), 0);
  // The wanted node is two levels below the root, and the line after this looks into its children,
  // so a missing node must stop the test here.
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(S(Child(layer, 0)->value[1]), "Top Copper");
  const qePadsMiscNode* pn = Child(Child(Child(u.pAux2, 1), 0), 0);
  ASSERT_NE(pn, nullptr);
  EXPECT_EQ(S(pn->value[0]), "Part Number");
  EXPECT_EQ(S(pn->value[1]), "NE555-DIP");
  // Both pointers must name the same node once the read is over.
  EXPECT_EQ(u.pAux1, u.pAux2);
}

// Each fixture has its own block, so one reader and its message capture are gone before the next
// begins.
TEST(PadsReader, OlderGrammars) {
  {
    PadsRead r(PadsFixture("v50_mils.asc"));
    const qePcbTransUtilPAD& u = r.util();
    EXPECT_DOUBLE_EQ(u.dToUnit, 1.0);
    // 2713690 is 2097152 + 524288 + 92250, and 524288 is bit 19. The bit is set, and a set bit
    // means no teardrops.
    EXPECT_FALSE(r.reader->GetTeardrop());  // bit 19 of 2713690
    EXPECT_EQ(S(u.vecText.GetAt(0)->strText), "HELLO V5");
    EXPECT_EQ(S(u.vecText.GetAt(1)->strNDim), "ORTHO");
    EXPECT_EQ(u.vecLines.GetAt(1)->vecText.GetCount(), 1);
    EXPECT_EQ(S(u.vecLines.GetAt(2)->strSignal), "GND");
    const qePadsDecal* d = u.vecDecal.GetAt(0);
    EXPECT_EQ(S(d->vecPiece.GetAt(1)->strPin), "1");
    EXPECT_EQ(S(d->vecPiece.GetAt(2)->strRestrict), "V");
    const qePadsStack* s = d->vecStack.GetAt(1);
    EXPECT_DOUBLE_EQ(s->dDrill, 35);  // "S" before V9.0 has no corner field
    EXPECT_FALSE(s->bPlated);
    EXPECT_EQ(s->vecPad.GetCount(), 3);
    const qePadsPartType* t = u.vecPartType.GetAt(0);
    EXPECT_DOUBLE_EQ(t->vecSigPin.GetAt(0)->dWidth, 12);
    const qePadsSegment* last = u.vecSignal.GetAt(0)->vecPinPair.GetAt(0)->vecSegment.GetAt(3);
    // -1 marks a width that was not given, which keeps it apart from a real width of 0.
    EXPECT_EQ(last->nTearPWidth, -1);  // teardrops switched off
    EXPECT_EQ(S(u.vecPour.GetAt(0)->strSignal), "GND");
  }
  {
    PadsRead r(PadsFixture("v20052_metric.asc"));
    const qePcbTransUtilPAD& u = r.util();
    EXPECT_EQ(u.nUnit, 1);
    EXPECT_DOUBLE_EQ(u.dToUnit, 1.0);
    const qePadsDecal* d = u.vecDecal.GetAt(0);
    ASSERT_EQ(d->mapTerminal.GetCount(), 3);
    EXPECT_EQ(S(d->mapTerminal.Lookup(2)->strName), "2");  // empty names become positions
    EXPECT_EQ(S(d->vecText.GetAt(0)->strText), "DECAL TEXT");
    // This fixture contains a shortcut line on purpose; the reader is expected to mention it and
    // carry on.
    EXPECT_TRUE(r.Reported("PART Shortcut Line:"));
    const qePadsSegment* mid = u.vecSignal.GetAt(0)->vecPinPair.GetAt(0)->vecSegment.GetAt(1);
    // The middle segment keeps the shape name of one end and the length of the other, so a mix-up
    // of the two ends would show.
    EXPECT_EQ(S(mid->strTearP), "C");
    EXPECT_EQ(mid->nTearNLength, 30);
    EXPECT_EQ(S(u.vecLines.GetAt(1)->strSignal), "NETX");
  }
  {
    PadsRead r(PadsFixture("v2007_mils.asc"));
    const qePcbTransUtilPAD& u = r.util();
    const qePadsLines* note = u.vecLines.GetAt(1);
    EXPECT_EQ(note->nFlags, 4);
    EXPECT_EQ(note->vecText.GetCount(), 1);
    EXPECT_EQ(S(note->strSignal), "SIGA");
    const qePadsPartType* t = u.vecPartType.GetAt(0);
    EXPECT_EQ(S(t->strTail), "TAIL");
    EXPECT_EQ(S(t->vecSigPin.GetAt(0)->strSignal), "GND");
    // Again one raw byte, here with the value 3.
    EXPECT_EQ(S(u.vecSignal.GetAt(0)->str4), "\x03");
  }
}

// pcb-rnd writes "-METRIC!" headers with millimetre numbers but "UNITS 0":
// the numbers are scaled into mils.
TEST(PadsReader, PcbRndFilesScaleMillimetresIntoTheUnitsLine) {
  for (const char* file : {"pcbrnd_v2005.asc", "pcbrnd_v94.asc"}) {
    SCOPED_TRACE(file);
    PadsRead r(PadsFixture(file));
    ASSERT_FALSE(r.threw);
    const qePcbTransUtilPAD& u = r.util();
    // The two units disagree on purpose: 1 comes from the header and describes the numbers, 0
    // comes from the UNITS line and is what the records end up in.
    EXPECT_EQ(r.reader->GetHeaderUnit(), 1);
    EXPECT_EQ(u.nUnit, 0);
    // One millimetre is 1000 / 25.4, about 39.37 mils.
    EXPECT_NEAR(u.dToUnit, 1000 / 25.4, 1e-9);
    EXPECT_EQ(u.vecPart.GetCount(), 3);
    EXPECT_EQ(u.vecDecal.GetCount(), 2);
    const qePadsPart* r1 = u.vecPart.GetAt(0);
    EXPECT_EQ(S(r1->strName), "R1");
    // 10 mm become about 393.70 mils. The tolerance allows for the rounding of the two different
    // ways to compute the factor.
    EXPECT_NEAR(r1->ptPos.x, 10 / 0.0254, 1e-6);
    // The footprints follow the board into mils.
    const qePadsTerminal* pin = u.mapDecal.Lookup("subc_1")->mapTerminal.Lookup(1);
    // -0.8999 mm become about -35.43 mils, so decal coordinates use the same factor as part
    // positions.
    EXPECT_NEAR(pin->ptPos.x, -0.8999 / 0.0254, 1e-6);
    const qePadsSignal* n1 = u.mapSignalRead.Lookup("N1");
    ASSERT_NE(n1, nullptr);
    ASSERT_EQ(n1->vecPinPair.GetCount(), 2);
    EXPECT_EQ(S(n1->vecPinPair.GetAt(1)->vecSegment.GetAt(2)->strVia), "PSPROTO_0");
    EXPECT_EQ(u.vecPour.GetCount(), 1);
    EXPECT_NE(u.pAux2, nullptr);
    EXPECT_FALSE(r.Reported("ends before"));
    // Its drawing item "lines_nonsignal" announces more pieces than it has:
    // the item is reported once and the *VIA* section after it still read.
    EXPECT_EQ(r.Count("skip this line"), 1);
    EXPECT_EQ(r.Count("*VIA*"), 0);
    EXPECT_EQ(u.vecVia.GetCount(), 1);
  }
}

// Its V9.4 finger pad lines ("RF") keep the form older versions use,
// without the corner field V9.0 added: they are read with a corner of 0,
// none reported, so no pin loses its pads.
TEST(PadsReader, PcbRndV94FingerPadLinesWithoutACornerAreRead) {
  PadsRead r(PadsFixture("pcbrnd_v94.asc"));
  EXPECT_FALSE(r.Reported("Unknown Pad type"));
  const qePadsDecal* d = r.util().vecDecal.GetAt(1);
  // Two terminals share this single stack, so the two counts differ.
  EXPECT_EQ(d->vecStack.GetCount(), 1);
  EXPECT_EQ(d->mapTerminal.GetCount(), 2);
  ASSERT_EQ(d->vecStack.GetAt(0)->vecPad.GetCount(), 3);  // top copper, mask and paste
  const qePadsPad* top = d->vecStack.GetAt(0)->vecPad.GetAt(0);
  EXPECT_EQ(S(top->strShape), "RF");
  // 1.3 mm are about 51.18 mils. A finger length read from the wrong column, as when a corner
  // field is assumed, would not match.
  EXPECT_NEAR(top->dFingerLength, 1.3 / 0.0254, 1e-6);
  EXPECT_DOUBLE_EQ(top->dCorner, 0);
  // The V2005 file serves as the counterpart that uses the older form by right.
  PadsRead old(PadsFixture("pcbrnd_v2005.asc"));
  EXPECT_FALSE(old.Reported("Unknown Pad type"));
}

// Existing carriage returns are dropped first, so text that already has CR LF endings does not end
// up with two of them: "a\r\n" stays "a\r\n".
std::string ToCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Removes each carriage return, also one that does not stand before a line feed.
std::string ToLf(std::string text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

// Both variants are made from the same fixture, so the result does not depend on the line endings
// the file has on disk.
TEST(PadsReader, LfAndCrLfCopiesGiveTheSameRecords) {
  for (const char* file : {"v50_mils.asc", "v20052_metric.asc", "v2007_mils.asc", "v95_basic.asc",
                           "pcbrnd_v2005.asc", "pcbrnd_v94.asc"}) {
    SCOPED_TRACE(file);
    const std::string text = PadsFixture(file);
    PadsRead lf(ToLf(text));
    PadsRead crlf(ToCrLf(text));
    const std::string a = qeTest::DumpRecords(lf.util());
    // Two empty dumps would be equal as well; the minimum size makes sure that there is something
    // to compare.
    EXPECT_GT(a.size(), 200u);
    EXPECT_EQ(a, qeTest::DumpRecords(crlf.util()));
    // The records could agree while one variant reports additional lines, so the number of
    // messages must match too.
    EXPECT_EQ(lf.msgs.count(), crlf.msgs.count());
  }
}

TEST(PadsReader, BoardKeepsTheMiscLinesAndTheSourceFile) {
  PadsRead r(PadsFixture("v95_basic.asc"));
  const qeContainerVector<qeString>& texts = r.board.board.GetTexts();
  ASSERT_GE(texts.GetCount(), 2);
  // rfind with start position 0 can match only at the beginning, which makes this a test for the
  // prefix.
  EXPECT_EQ(S(texts.GetAt(0)).rfind("*MISC*", 0), 0u);
  // The line is kept together with its line feed.
  EXPECT_EQ(S(texts.GetAt(1)), "LAYER DATA\n");
  // The path is the one PadsRead gives the reader; the text itself was set from memory.
  EXPECT_EQ(S(r.board.board.GetSourceFile().GetPath()), "mem/memory.asc");
}

TEST(PadsReader, ReaderDeletedUnreadRunsNothingAndReportsNothing) {
  // Declared outside the inner block so that it also captures what the destructors of reader and
  // board report.
  qeTest::MsgCapture msgs;
  {
    qeManagedBoard board;
    auto* reader = new qePcbParserPAD(qeFile("/tmp/never-read.asc"));
    qePcbParser* base = reader;
    // Deleting through the base pointer makes the test cover the destructor as callers that only
    // know qePcbParser would use it.
    delete base;
    EXPECT_EQ(board.board.GetTexts().GetCount(), 0);
  }
  // Adds one failure per message, so an unexpected report shows its text and not just a count.
  for (const auto& m : msgs.reports()) ADD_FAILURE() << m.message;
}

TEST(PadsReader, ReadFromAFileOnDisk) {
  qeTest::MsgCapture msgs;
  qeManagedBoard board;
  // SetText is not called here, so the reader has to load the text from the path itself.
  qePcbParserPAD reader(qeFile((std::string(NORVANE_TEST_DATA) + "/v2007_mils.asc").c_str()));
  reader.ReadRecords(&board.board);
  EXPECT_EQ(reader.GetUtil().vecPart.GetCount(), 2);
  // Built outside the EXPECT_THROW, because naming a file that does not exist must not fail yet;
  // the error is due in Parse.
  qePcbParserPAD missing(qeFile("/nonexistent/nothing.asc"));
  qeManagedBoard other;
  // The exception is a plain uint32_t code, the same type PadsRead catches.
  EXPECT_THROW(missing.Parse(&other.board), uint32_t);
}

}  // namespace
