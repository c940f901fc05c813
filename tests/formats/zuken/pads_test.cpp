// Pads, padstacks and holes of the ftf library.
#include <gtest/gtest.h>

#include <string>

#include "model/qeInstPad.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrPcbLib.h"
#include "support/msg_capture.h"
#include "zuken_support.h"

using namespace qeLibrary;
using qeTest::ZukenBoard;

namespace {

// Reads pads and padstacks alone, without components or a board layout. Most tests pass a small
// ftf text and use the fixture's pcf for the layers.
struct Library : ZukenBoard {
  // The layers come first because a padstack's sets reach them through the footprint layer names,
  // and the pads come before the padstacks that name them. Both binding steps are expected to
  // succeed, so a faulty padstack may be dropped but must not fail its step.
  explicit Library(const std::string& ftf, const std::string& pcf = qeTest::ReadFixture("board.pcf")) {
    LoadLayers(pcf);
    EXPECT_TRUE(reader->TokenizeText(ftf, QE_ZUKEN_FTF));
    EXPECT_TRUE(reader->BindPads());
    EXPECT_TRUE(reader->BindPadstacks());
  }
  qeLibStack* Stack(const char* name) { return doc.library.FindStack(qeString(name)); }
  qeLibPad* Pad(const char* name) { return doc.library.FindPad(qeString(name)); }
  // Gives the name of the pad on a layer, or "-" when there is none, so that a mismatch prints as
  // text. The stack is not checked for null.
  std::string PadOn(qeLibStack* stack, uint32_t layer) {
    const qeInstPad* pad = stack->GetPads().Lookup(layer);
    return pad != nullptr ? std::string(static_cast<const char*>(pad->GetGeometryName())) : std::string("-");
  }
};

}  // namespace

TEST(ZukenPads, HandWrittenLibrary) {
  Library lib(qeTest::ReadFixture("board.ftf"));
  // The pad is asked for in lower case here and reported as P-RND further down, so the library's
  // lookup has to ignore case.
  ASSERT_NE(lib.Pad("p-rnd"), nullptr);
  EXPECT_EQ(lib.Pad("p-rnd")->GetShapes().GetCount(), 1);
  EXPECT_EQ(lib.Pad("p-rnd")->GetDesignKind(), QE_KIND_ZUKEN);
  EXPECT_EQ(lib.Pad("p-rect")->GetAttribute(qeString("SHAPE")), qeString("rect"));

  qeLibStack* via = lib.Stack("VIA-1");
  ASSERT_NE(via, nullptr);
  // The mask leaves just the bits of the padstack kind, because the same word carries other flags
  // as well.
  EXPECT_EQ(via->GetKindFlags() & 0xFF0000u, qeLibStack::KIND_THROUGH);
  struct Case {
    uint32_t layer;
    const char* pad;
  };
  const Case pads[] = {{1, "P-RND"},          {2, "P-RND"},        {3, "P-RND"},  // second inner: its own set
                       {4094, "P-RND"},       {0x10009001, "P-CLR"}, {0x10008002, "P-THERM"},
                       {0x10008003, "P-THERM"}};  // the inner set goes on every inner layer
  for (const Case& c : pads) EXPECT_EQ(lib.PadOn(via, c.layer), c.pad) << std::hex << c.layer;
  // The table above has seven rows, so this count shows that no pad was put on a layer that is not
  // listed.
  EXPECT_EQ(via->GetPads().GetCount(), 7);
  // (fromTo 1 4) on four layers ends on the bottom.
  ASSERT_EQ(via->GetBuildups().GetCount(), 1);
  EXPECT_EQ(via->GetBuildups().GetAt(0).first, 1);
  EXPECT_EQ(via->GetBuildups().GetAt(0).last, 4094);
  ASSERT_NE(via->GetHole(), nullptr);
  // The hole's name is made from its size with six decimals, and the same name finds it in the
  // library below.
  EXPECT_EQ(via->GetHole()->GetGeometryName(), qeString("Hole 0.400000"));
  EXPECT_EQ(lib.doc.library.FindHole(qeString("Hole 0.400000"))->GetPlatingCode(), qeLibHole::PLATED);
  // Pad use: connect, clearance and thermal marked on their library pads.
  EXPECT_TRUE(lib.Pad("p-clr")->GetPadUse() & qeLibPad::USE_ANTIPAD);
  EXPECT_TRUE(lib.Pad("p-therm")->GetPadUse() & qeLibPad::USE_THERMAL);

  qeLibStack* smd = lib.Stack("SMD-1");
  ASSERT_NE(smd, nullptr);
  EXPECT_EQ(smd->GetKindFlags() & 0xFF0000u, qeLibStack::KIND_SMD);
  EXPECT_EQ(lib.PadOn(smd, 1), "P-RECT");
  EXPECT_EQ(lib.PadOn(smd, 0x10006001), "P-SR");  // the solder-resist alias of side A
  EXPECT_EQ(smd->GetHole(), nullptr);

  qeLibStack* slot = lib.Stack("SLOT-1");
  ASSERT_NE(slot, nullptr);
  // A slot along x keeps its name; not plated is "_np".
  EXPECT_EQ(slot->GetHole()->GetGeometryName(), qeString("Hole 0.400000 1.000000_np"));
}

TEST(ZukenPads, EdgeCases) {
  // The pads list is left open on purpose: each case closes it, and the first one adds another pad
  // before doing so.
  const std::string head = "(ftf (pads (pad P1 (geometry (circle 0.5 (pt 0 0)))) (pad P2 (geometry (circle 0.3 (pt 0 0))))";
  // An empty stack name means that the case has no padstack to check.
  struct Case {
    const char* name;
    std::string ftf;
    const char* stack;
    bool registered;
  };
  // A set whose footprint layer has no usable correspondence discards its padstack, even when an
  // earlier set was fine, as in K. The row at index 1 is used again after the loop, so its place
  // in the table matters.
  const Case cases[] = {
      {"duplicate pad: the first stays", head + " (pad P1 (geometry (circle 9 (pt 0 0))))) (padstacks))", "", false},
      {"surface mount only on layer 1",
       head + ") (padstacks (padstack S (throughMode NONTHROUGH) (padSet (footLayer F-TOP) (connect (pad P1)))"
              " (padSet (footLayer F-BOT) (connect (pad P2))) (padSet (footLayer F-IN) (connect (pad P2))))))",
       "S", true},
      {"set without correspondence fails the padstack",
       head + ") (padstacks (padstack X (throughMode THROUGH) (padSet (footLayer F-NONE) (connect (pad P1))))))", "X",
       false},
      {"alias correspondence places the pad",
       head + ") (padstacks (padstack A (padSet (footLayer F-SILK) (connect (pad P1))))))", "A", true},
      {"kind-only correspondence fails the padstack",
       head + ") (padstacks (padstack K (padSet (footLayer F-SILK) (connect (pad P1))) (padSet (footLayer F-KIND) (connect (pad P1))))))",
       "K", false},
  };
  for (const Case& c : cases) {
    Library lib(c.ftf);
    EXPECT_NE(lib.Pad("P1"), nullptr) << c.name;
    // The radius of 0.5 gives a width of 1. In the duplicate case a width of 18 would mean that
    // the second P1 had replaced the first.
    EXPECT_EQ(lib.Pad("P1")->GetShapes().GetAt(0)->size.width, 1.0) << c.name;
    if (*c.stack != 0) {
      EXPECT_EQ(lib.Stack(c.stack) != nullptr, c.registered) << c.name;
    }
  }
  Library smd(cases[1].ftf);
  // Three sets were given, for top, bottom and inner layers, but a surface mount padstack keeps
  // just the pad on layer 1.
  EXPECT_EQ(smd.Stack("S")->GetPads().GetCount(), 1);
  EXPECT_EQ(smd.PadOn(smd.Stack("S"), 1), "P1");

  // A padstack name registered earlier is not bound again.
  Library twice(head + ") (padstacks (padstack T (padSet (footLayer F-TOP) (connect (pad P1))))"
                       " (padstack T (padSet (footLayer F-TOP) (connect (pad P2))))))");
  // P2 here would mean that the second T had overwritten the first.
  EXPECT_EQ(twice.PadOn(twice.Stack("T"), 1), "P1");
}

// Each row puts one hole into the same plated through padstack and checks the name and the span
// derived from it. Being plated, none of the names ends in _np.
TEST(ZukenPads, HoleNamesAndSpans) {
  struct Case {
    const char* name;
    const char* hole;
    const char* holeName;
    int32_t first, last;
    bool cut = false;
  };
  // A circle is named by its diameter, so a radius of 0.4 gives 0.8. A slot adds its length: from
  // (0, 0) to (3, 4) is 5. Without fromTo the hole goes through the whole board, and a span that
  // ends on layer 4 is stored as ending on 4094.
  const Case cases[] = {
      {"circle radius", "(hole (geometry (circle 0.4 (pt 0 0))))", "Hole 0.800000", 1, 4094},
      {"unknown shape word", "(hole (geometry (hexagon (pt 0 0) (size 1))))", "Hole 3.000000", 1, 4094},
      {"span to the last layer", "(hole (geometry (circle 0.4 (pt 0 0))) (fromTo 2 4))", "Hole 0.800000", 2, 4094},
      {"inner span as written", "(hole (geometry (circle 0.4 (pt 0 0))) (fromTo 1 3))", "Hole 0.800000", 1, 3},
      // Spans past the four conductive layers are cut to them (reported).
      {"span past the last layer", "(hole (geometry (circle 0.4 (pt 0 0))) (fromTo 2 2147483647))", "Hole 0.800000", 2,
       4094, true},
      {"span before the first layer", "(hole (geometry (circle 0.4 (pt 0 0))) (fromTo -2147483648 3))", "Hole 0.800000",
       1, 3, true},
      {"slanted slot: its length", "(hole (geometry (oblong (pt 0 0) (pt 3 4) (width 0.5))))", "Hole 0.500000 5.000000", 1, 4094},
      {"oval", "(hole (geometry (oval (pt 0 0) (width 0.5) (height 1.5))))", "Hole 0.500000 1.500000", 1, 4094},
  };
  for (const Case& c : cases) {
    const std::string ftf = std::string("(ftf (pads (pad P1 (geometry (circle 0.5 (pt 0 0))))) (padstacks (padstack H (type PLATED)"
                                        " (throughMode THROUGH) ") + c.hole + " (padSet (footLayer F-TOP) (connect (pad P1))))))";
    qeTest::MsgCapture msgs;
    Library lib(ftf);
    // Compared in both directions: a row whose span fits the board must not report a cut either.
    EXPECT_EQ(msgs.Contains("outside the 4 conductive layers: it is cut"), c.cut) << c.name;
    qeLibStack* stack = lib.Stack("H");
    ASSERT_NE(stack, nullptr) << c.name;
    ASSERT_NE(stack->GetHole(), nullptr) << c.name;
    EXPECT_EQ(stack->GetHole()->GetGeometryName(), qeString(c.holeName)) << c.name;
    EXPECT_EQ(stack->GetBuildups().GetAt(0).first, c.first) << c.name;
    EXPECT_EQ(stack->GetBuildups().GetAt(0).last, c.last) << c.name;
  }
}

TEST(ZukenPads, MissingSectionsFail) {
  ZukenBoard b;
  b.LoadLayers(qeTest::ReadFixture("board.pcf"));
  // Two different gaps are tried: first no ftf was read at all, then one was read that lacks both
  // sections. Each has to end in a plain false.
  EXPECT_FALSE(b.reader->BindPads());  // no ftf tree
  ASSERT_TRUE(b.reader->TokenizeText("(ftf (header))\n", QE_ZUKEN_FTF));
  EXPECT_FALSE(b.reader->BindPads());
  EXPECT_FALSE(b.reader->BindPadstacks());
}

TEST(ZukenPads, PadCountIsBoundedByTheInput) {
  // Inner pad sets go on every inner layer: hundreds of layers times many
  // padstacks would place pads far beyond what the files could describe.
  const std::string pcf = qeTest::LayersPcf(
      300, "(map A_THRU (correspondence (footLayer F-IN) (boardLayer (conductive 2))))");
  std::string ftf = "(ftf (pads (pad P (geometry (circle 0.5 (pt 0 0))))) (padstacks\n";
  // Each of the 80 padstacks would cover the 298 inner layers, 23840 pads in all, from a text of a
  // few kilobytes.
  for (int i = 0; i < 80; ++i)
    ftf += " (padstack V" + std::to_string(i) + " (throughMode THROUGH) (padSet (footLayer F-IN) (connect (pad P))))\n";
  ftf += "))\n";
  qeTest::MsgCapture capture;
  ZukenBoard b;
  b.LoadLayers(pcf);
  ASSERT_TRUE(b.reader->TokenizeText(ftf, QE_ZUKEN_FTF));
  ASSERT_TRUE(b.reader->BindPads());
  EXPECT_FALSE(b.reader->BindPadstacks());
  // The refusal has to be reported too, and not just returned.
  EXPECT_TRUE(capture.Contains("the design data is damaged"));
  // A few such padstacks are a real design.
  ZukenBoard few;
  few.LoadLayers(pcf);
  // Cuts the text before V3 and closes the two open lists again, which leaves V0 to V2 with 894
  // pads together.
  ASSERT_TRUE(few.reader->TokenizeText(ftf.substr(0, ftf.find(" (padstack V3 ")) + "))\n", QE_ZUKEN_FTF));
  ASSERT_TRUE(few.reader->BindPads());
  EXPECT_TRUE(few.reader->BindPadstacks());
  // Of the 300 layers the two outer ones get no pad. The map names conductive layer 2 alone, yet
  // the inner set goes on all the inner layers.
  EXPECT_EQ(few.doc.library.FindStack(qeString("V2"))->GetPads().GetCount(), 298);
}
