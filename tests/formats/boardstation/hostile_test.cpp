// Damaged and hostile input: every file cut after every line, unknown
// words, huge announced counts and floods of comment lines are read without
// a crash, a hang or a list larger than the file could fill.
#include <gtest/gtest.h>

#include <memory>

#include "formats/boardstation/qeMbsText.h"
#include "foundation/qeMsg.h"
#include "formats/boardstation/qePcbParserMBS.h"
#include "mbs_support.h"
#include "platform/files.h"

using namespace qeLibrary;

namespace {

// Reports go nowhere while it lives: these inputs report by the thousand.
class Quiet {
 public:
  // The old mask is saved before it is set to 0; the other way round, the destructor would restore
  // silence.
  Quiet() : mask_(qeMsgGetMask()) { qeMsgSetMask(0); }
  // Puts back the mask found at construction, not a fixed one, so a Quiet inside another leaves
  // the outer one in force.
  ~Quiet() { qeMsgSetMask(mask_); }

 private:
  uint32_t mask_;
};

std::unique_ptr<qePcbParserMBS> Read(eMbsFile kind, const std::string& text) {
  auto reader = std::make_unique<qePcbParserMBS>(qeTest::NoFolder());
  reader->ReadText(kind, text, "hostile");
  return reader;
}

TEST(MbsHostile, EveryFileCutAfterEveryLine) {
  const struct {
    eMbsFile kind;
    const char* file;
  } files[] = {{eMbsFile::Geom, "geoms_ascii"},
               {eMbsFile::Tech, "tech.tech_5"},
               {eMbsFile::Nets, "Nets.Nets_4"},
               {eMbsFile::Comps, "comps.comps_1"},
               {eMbsFile::Traces, "traces.traces_2"}};
  Quiet quiet;
  for (const auto& f : files) {
    std::string text;
    // Without this stop, an unreadable file would leave little or no text to cut and the loop
    // would pass without testing anything.
    ASSERT_TRUE(plat::ReadWholeFile(qeTest::MbsData(std::string("design/pcb/") + f.file), text));
    // The upper end is included, so the uncut file is read as well.
    for (size_t cut = 0; cut <= text.size(); ++cut) {
      if (cut != text.size() && text[cut] != '\n' && cut % 7 != 0) continue;  // line ends and inside lines
      auto r = Read(f.kind, text.substr(0, cut));
      for (const stWIR_MBS& w : r->GetRecords().wires)
        EXPECT_EQ(w.segments.size(), static_cast<size_t>(w.segmentCount)) << f.file << " cut at " << cut;
    }
  }
}

TEST(MbsHostile, HugeCountsAreBoundedByTheLinesLeft) {
  // The text has eight lines, which is where the limit of 8 below comes from: no list can hold
  // more entries than there are lines to fill it.
  auto r = Read(eMbsFile::Traces,
                "ST 0 0 2147483647 2147483647\n"
                "WIR 2147483647 0 0 1 1\nSEG 0 0 1 1\n"
                "FIL 'n' 'L' SOLID 2147483647 2147483647 2147483647 0 0 1 0 0 0 T x y z\n"
                "ARS 'n' 'L' SOLID 2147483647 1 0 T 2147483647\n"
                "ISS 2147483647\nVER 1 1\n"
                "WIR -5 0 0 1 1\n");
  const qePcbTransUtilMBS& s = r->GetRecords();
  EXPECT_LE(s.layerRefs.size(), 8u);
  EXPECT_LE(s.wires.size(), 8u);
  for (const stWIR_MBS& w : s.wires) EXPECT_LE(w.segments.size(), 8u);
  ASSERT_EQ(s.fills.size(), 1u);
  EXPECT_LE(s.fills[0].areas.size(), 8u);
  EXPECT_LE(s.fills[0].islands.size(), 8u);
  // Two billion points are announced and a single VER follows, so the list is cut to that one.
  EXPECT_EQ(s.fills[0].islandsS.at(0).points.size(), 1u);
  EXPECT_EQ(s.wires.back().segments.size(), 0u);  // a negative count reads 0
}

TEST(MbsHostile, UnknownWordsAndGarbageAreSkipped) {
  // Holds child lines such as SEG, VER, TTI and PRP without a parent, and unclosed quotes and
  // brackets. It has no WIR line, so a wire in the records would have to be made up.
  const std::string junk = "\x01\x02 ((( ''' \"\"\" [[[ ]]] $$ $$( $$create_board( ,,,, \\\n"
                           "XRF\nSEG 1 2 3 4\nVER 1 2\nTTI 1 2 3\nPRP a b\nARS x\nISS\nFIL\n"
                           "$$arc()\n$$text(\n$$add_dimension(@horizontal, $, $, [)\n"
                           "$$template_dimension(,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,)\n"
                           "NET\nNET ''\nU1 '\nUNITS\n# NET\n(REFLOC,\"mm,\")\n";
  for (eMbsFile kind : {eMbsFile::Geom, eMbsFile::Tech, eMbsFile::Nets, eMbsFile::Comps, eMbsFile::Traces}) {
    Quiet quiet;
    auto r = Read(kind, junk);
    EXPECT_TRUE(r->GetRecords().wires.empty());
  }
}

TEST(MbsHostile, AMillionCommentLines) {
  std::string geom = "$$create_board(\"b\");\n", traces;
  // A reader that called itself for each skipped line could run out of stack at this length.
  for (int i = 0; i < 1000000; ++i) geom += "// comment\n";
  for (int i = 0; i < 1000000; ++i) traces += "NET x\n";
  Quiet quiet;
  auto g = Read(eMbsFile::Geom, geom);
  auto t = Read(eMbsFile::Traces, traces);
  EXPECT_EQ(g->GetRecords().geometries.size(), 1u);
  EXPECT_TRUE(t->GetRecords().wires.empty());
}

TEST(MbsHostile, NumbersReadLocaleFreeAndWithoutOverflow) {
  // Reading stops at the first character that does not fit, so the x is ignored and 1.5e2 gives
  // 150.
  EXPECT_EQ(mbstext::Number(" 1.5e2x"), 150.0);
  EXPECT_EQ(mbstext::Number("+2"), 2.0);
  EXPECT_EQ(mbstext::Number("inf"), 0.0);
  // A real number out of range gives 0, whereas an integer out of range is held at the nearest
  // limit.
  EXPECT_EQ(mbstext::Number("1e999"), 0.0);
  EXPECT_EQ(mbstext::Integer("99999999999"), 2147483647);
  // Written as a subtraction because 2147483648 does not fit a 32-bit int, so the limit cannot be
  // written as one int literal with a minus sign.
  EXPECT_EQ(mbstext::Integer("-99999999999"), -2147483647 - 1);
  EXPECT_EQ(mbstext::Integer(" -12abc"), -12);
}

}  // namespace
