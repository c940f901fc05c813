// The PADS Layout exchange against a fake PADS Layout holding placed
// components and labels: what is moved, turned, flipped and relabelled and
// what is left alone, the DRC and Nudge bracket, and the cross-probe and
// visibility calls with their refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "geometry/qeUnits.h"
#include "integration/automation/qePowerPCB.h"
#include "integration/runningapps/qePadsLayoutExchange.h"
#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbGraphicLabel.h"
#include "support/msg_capture.h"
#include "tests/integration/runningapps/fake_pads_parts.h"
#include "tests/model/library_fixtures.h"
#include "view/qePCBView.h"

using namespace qeLibrary;
using qeTest::FakeHost;
using qeTest::FakePads;
using qeTest::FakePadsComp;
using qeTest::FakePadsLabel;
using qeTest::FakePadsParts;
using Lines = std::vector<std::string>;

namespace {

// The path Pads binds to the fake document and the tests hand to the exchange. It has to stay
// plain ASCII, because the exchange refuses other paths before it does any work.
constexpr const char* kDesign = "/designs/board.pcb";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The low twelve bits are 0x001 and 0xFFE, that is 1 and 4094, the same numbers Board adds as its
// conductor layers.
constexpr int32_t kTop = 0x10002001, kBottom = 0x10002FFE;

// A board in basic units (so a viewer coordinate is a PADS one before the
// offset), with conductor layers 1 and 4094 unless told otherwise.
struct Board {
  // With `withLayers` false the constructor returns before SetLayerManager, so the board has no
  // layer list. A mirrored component then cannot be sent to the other side and the exchange warns
  // instead.
  explicit Board(bool withLayers = true) {
    board.SetUnit(QE_UNIT_BASIC);
    if (!withLayers) return;
    qeTest::AddLayer(layers, 1);
    qeTest::AddLayer(layers, 4094);
    board.SetLayerManager(&layers);
  }
  // The new component is handed to the board through AddChild and is not deleted here; the
  // returned pointer only serves to hang labels on it. The reference designator is what pairs it
  // with a PADS component of the same name.
  qeInstComp* Comp(const char* name, double x, double y, double angle, bool mirror = false, bool placed = true) {
    auto* comp = new qeInstComp();
    comp->SetRefDes(name);
    comp->SetPosition(qePoint(x, y));
    comp->SetAngle(angle);
    comp->SetMirror(mirror);
    comp->SetPlaced(placed);
    board.AddChild(comp);
    return comp;
  }
  // The preset width, justification and angle mode agree with a FakePadsLabel of width 10 whose
  // other fields keep their defaults. A test that changes nothing else therefore sees puts for
  // position, angle or mirror alone. Kind 2 takes part in the matching, while kind 4 does not.
  static qePcbLabel* Label(qeInstComp* comp, int32_t layer, double x, double y, double angle = 0, int32_t kind = 2) {
    auto* label = new qePcbLabel();
    label->SetLabelKind(kind);
    label->SetLayer(layer);
    label->position = qePoint(x, y);
    label->angle = angle;
    label->strokeWidth = 10;
    label->hJustify = QE_JUSTIFY_CENTRE;
    label->vJustify = QE_JUSTIFY_MIDDLE;
    label->angleMode = 3;
    comp->AddLabel(label);
    return label;
  }
  qeMgrLayer layers;  // before the board, whose children use it
  qeLibBoard board;
};

// A fake PADS Layout that holds kDesign, reached through the file.
struct Pads : qeTest::BoundPads {
  // `running` stays false, so the application is not set as the active instance. An exchange that
  // asks for a running PADS Layout finds none here, which one refusal case relies on.
  Pads() : BoundPads(kDesign) {}
};

// Each case puts one viewer component against one PADS component and compares the exact calls
// sent, so an extra put fails as surely as a missing one. The cases sit closely around the limits:
// 1.0 is tolerated and 1.2 is not for a coordinate, 1.1 is tolerated and 1.2 is not for an angle.
TEST(PadsExchange, ComponentsMoveTurnAndFlipOnlyBeyondTheirThresholds) {
  struct Case {
    const char* name;
    double x, y, angle;
    // `present` false names the viewer component U2, so the PADS U1 has no partner. `boardLayers`
    // false builds the board without its layer list.
    bool mirror, placed, present, boardLayers;
    FakePadsComp pads;
    // The puts and method calls in the order they were made. Reads are filtered out by Changes, so
    // the exchange may read more without breaking a case.
    Lines changes;
    int32_t count;
    const char* log;  // a fragment of a warning, or null
  };
  // The viewer component sits at (1000, 2000), 90 degrees; the document's
  // offset is (100, 200), so PADS Layout should hold it at (1100, 2200).
  const Case cases[] = {
      {"in place", 1000, 2000, 90, false, true, true, true, {"U1", 1100, 2200, 90, 1}, {}, 0, nullptr},
      {"1.0 off in x and y: not moved", 1000, 2000, 90, false, true, true, true, {"U1", 1101, 2201, 90, 1}, {}, 0,
       nullptr},
      {"1.2 off: moved", 1000, 2000, 90, false, true, true, true, {"U1", 1101.2, 2200, 90, 1},
       {"c1.call 14500(double:1100, double:2200, int32:1)"}, 1, nullptr},
      {"1.1 degrees: not turned", 1000, 2000, 90, false, true, true, true, {"U1", 1100, 2200, 91.1, 1}, {}, 0, nullptr},
      {"1.2 degrees: turned", 1000, 2000, 90, false, true, true, true, {"U1", 1100, 2200, 88.8, 1},
       {"c1.put 14011(double:90)"}, 1, nullptr},
      {"mirrored: to the bottom layer", 1000, 2000, 90, true, true, true, true, {"U1", 1100, 2200, 90, 1},
       {"c1.put 14006(int32:2)"}, 1, nullptr},
      {"mirrored and on the bottom already", 1000, 2000, 90, true, true, true, true, {"U1", 1100, 2200, 90, 2}, {}, 0,
       nullptr},
      {"mirrored without layer list: no side change", 1000, 2000, 90, true, true, true, false,
       {"U1", 1100, 2200, 90, 1}, {}, 0, "no layer list"},
      {"glued: skipped", 1000, 2000, 90, false, true, true, true, {"U1", 1500, 2200, 90, 1, true}, {}, 0,
       "Cannot update a glued component. U1"},
      {"not placed in the viewer: left alone", 1000, 2000, 90, false, false, true, true, {"U1", 1500, 2200, 90, 1},
       {}, 0, nullptr},
      {"missing in the viewer: left alone", 1000, 2000, 90, false, true, false, true, {"U1", 1500, 2200, 90, 1}, {},
       0, nullptr},
      {"PADS x not a number: skipped", 1000, 2000, 90, false, true, true, true, {"U1", kNaN, 2200, 90, 1}, {}, 0,
       "U1 is left alone"},
      {"viewer angle minus infinity: skipped", 1000, 2000, -kInf, false, true, true, true, {"U1", 1100, 2200, 90, 1},
       {}, 0, "U1 is left alone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board b(c.boardLayers);
    b.Comp(c.present ? "U1" : "U2", c.x, c.y, c.angle, c.mirror, c.placed);
    Pads p;
    // Needs the Pads object first: it creates its objects on that host and hangs the offset and
    // the component list on that document.
    FakePadsParts parts(p.host, p.pads, 100, 200, {c.pads});
    qeTest::MsgCapture capture;
    // The false makes the exchange reach PADS Layout through the design path; true would make it
    // look for a running instance.
    qePadsLayoutExchange exchange(&b.board, false);
    EXPECT_EQ(exchange.UpdateComponents(kDesign), c.count);
    EXPECT_EQ(p.Changes("c1"), c.changes);
    if (c.log != nullptr) {
      EXPECT_EQ(capture.Count(c.log), 1);
    }
    // The closing message is expected in the skipped and unchanged cases too, with the same count
    // the call returned.
    EXPECT_TRUE(capture.Contains("Process End Update Components [" + std::to_string(c.count) + "]."));
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(p.host.ReferenceFaults().empty()) << p.host.ReferenceFaults().front();
  }
}

// One label per case, with one property off at a time except in the two justification cases, which
// change three together.
TEST(PadsExchange, LabelValuesAreSentOnlyWhereTheyDiffer) {
  struct Case {
    const char* name;
    double angle;
    // Viewer values and PADS values are numbered differently. The cases show 1, 2, 4 becoming 0,
    // 1, 2 across, 16, 32, 64 becoming 0, 1, 2 down, and angle modes 1, 2, 3 becoming 1, 2, 0.
    int32_t hJustify, vJustify, third;
    uint8_t mirror;
    FakePadsLabel pads;
    Lines changes;
    const char* log;
  };
  // The viewer label lies at (500, 600) with width 10; PADS Layout holds the
  // component in place with the offset (100, 200).
  const auto padsLabel = [](double x, double angle, int32_t layer = 1, int32_t attribute = 0) {
    FakePadsLabel l;
    l.x = x;
    // The viewer's 600 plus the offset of 200, so y is in place in the cases and only x can ask
    // for a move.
    l.y = 800;
    l.width = 10;
    l.angle = angle;
    l.layer = layer;
    l.attribute = attribute;
    return l;
  };
  // Labels have a wider tolerance than components. The target x is 500 + 100 = 600, so 610 is left
  // and 610.5 is put back to 600. Angles are compared after folding into one turn: -90 equals a
  // PADS 270, and a million turns plus 90 equals 90.
  const Case cases[] = {
      {"10.0 off: left", 0, 2, 32, 3, 0, padsLabel(610, 0), {}, nullptr},
      {"10.5 off: moved", 0, 2, 32, 3, 0, padsLabel(610.5, 0), {"c1l1.put 42001(int32:1, int32:0, double:600)"},
       nullptr},
      {"-90 is sent as 270", -90, 2, 32, 3, 0, padsLabel(600, 0), {"c1l1.put 42005(int32:0, double:270)"}, nullptr},
      {"-90 meets a PADS 270", -90, 2, 32, 3, 0, padsLabel(600, 270), {}, nullptr},
      {"a huge angle folds", 360.0 * 1e6 + 90, 2, 32, 3, 0, padsLabel(600, 90), {}, nullptr},
      {"minus infinity: skipped", -kInf, 2, 32, 3, 0, padsLabel(600, 0), {}, "U1 is left alone"},
      {"right, top, mode 1", 0, 4, 16, 1, 0, padsLabel(600, 0),
       {"c1l1.put 42006(int32:2)", "c1l1.put 42007(int32:0)", "c1l1.put 43008(int32:1)"}, nullptr},
      {"left, bottom, mode 2", 0, 1, 64, 2, 0, padsLabel(600, 0),
       {"c1l1.put 42006(int32:0)", "c1l1.put 42007(int32:2)", "c1l1.put 43008(int32:2)"}, nullptr},
      {"mirrored", 0, 2, 32, 3, 1, padsLabel(600, 0), {"c1l1.put 42004(int32:0, bool:true)"}, nullptr},
      {"an attribute label: untouched", 0, 2, 32, 3, 0, padsLabel(900, 0, 1, 1), {}, nullptr},
      {"an inner PADS layer: untouched", 0, 2, 32, 3, 0, padsLabel(900, 0, 3), {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board b;
    qeInstComp* comp = b.Comp("U1", 0, 0, 0);
    qePcbLabel* label = Board::Label(comp, kTop, 500, 600, c.angle);
    label->hJustify = c.hJustify;
    label->vJustify = c.vJustify;
    label->angleMode = c.third;
    label->mirror = c.mirror;
    Pads p;
    // The component stands at (100, 200), which is the viewer's origin plus the offset, so nothing
    // but the label can differ.
    FakePadsParts parts(p.host, p.pads, 100, 200, {{"U1", 100, 200, 0, 1, false, {c.pads}}});
    qeTest::MsgCapture capture;
    qePadsLayoutExchange exchange(&b.board, false);
    // The result counts labels, not puts: the justification cases send three puts and still answer
    // 1.
    EXPECT_EQ(exchange.UpdateLabels(kDesign), c.changes.empty() ? 0 : 1);
    EXPECT_EQ(p.Changes("c1l1"), c.changes);
    if (c.log != nullptr) {
      EXPECT_EQ(capture.Count(c.log), 1);
    }
  }
}

// Pairing goes by side and by order, not by distance: a used viewer label is not handed out twice,
// and a PADS label without a partner is left as it is.
TEST(PadsExchange, PadsLabelsMeetReferenceLabelsOfTheirSideInOrder) {
  Board b;
  qeInstComp* comp = b.Comp("U1", 0, 0, 0);
  Board::Label(comp, kTop, 10, 0, 0, 4);  // a part-number label never matches
  Board::Label(comp, kTop, 20, 0);
  Board::Label(comp, kBottom, 30, 0);
  Board::Label(comp, kTop, 40, 0);
  Pads p;
  // x is far from any viewer label while y, width and angle already agree, so a matched label
  // produces exactly one put, and the x in it tells which viewer label it met.
  FakePadsLabel far;
  far.x = 5000;
  far.width = 10;
  FakePadsLabel bottom = far;
  bottom.layer = 2;
  // The order in this list gives the tags c1l1 to c1l4 that are checked below, with the bottom
  // label as the fourth.
  FakePadsParts parts(p.host, p.pads, 0, 0, {{"U1", 0, 0, 0, 1, false, {far, far, far, bottom}}});
  qePadsLayoutExchange exchange(&b.board, false);
  // Three of the four PADS labels find a partner; the third top label has none and is not counted.
  EXPECT_EQ(exchange.UpdateLabels(kDesign), 3);
  // Top labels 20 and 40 go to the first two PADS top labels, the third
  // finds none; the PADS bottom label of a top component meets the
  // viewer's bottom label.
  EXPECT_EQ(p.Changes("c1l1"), Lines{"c1l1.put 42001(int32:1, int32:0, double:20)"});
  EXPECT_EQ(p.Changes("c1l2"), Lines{"c1l2.put 42001(int32:1, int32:0, double:40)"});
  EXPECT_EQ(p.Changes("c1l3"), Lines{});
  EXPECT_EQ(p.Changes("c1l4"), Lines{"c1l4.put 42001(int32:1, int32:0, double:30)"});
  // The marks last one component: a second run matches the same way and
  // finds everything in place.
  EXPECT_EQ(exchange.UpdateLabels(kDesign), 0);
}

// "DRC" and "Nudge" are forced to 1 around the batch and put back, also when
// nothing changed and when PADS Layout fails in the middle.
TEST(PadsExchange, DrcAndNudgeAreRestoredWhateverTheBatchDoes) {
  struct Case {
    const char* name;
    // The viewer holds the component at 1000 with no offset, so 1000 needs no move and 1500 does.
    double padsX;
    bool failMove;
    int32_t count;
  };
  // The failing move still counts as 1: the component was attempted, and the failure shows only as
  // a logged message.
  const Case cases[] = {
      {"nothing to change", 1000, false, 0},
      {"one move", 1500, false, 1},
      {"the move fails", 1500, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board b;
    b.Comp("U1", 1000, 0, 0);
    Pads p;
    FakePadsParts parts(p.host, p.pads, 0, 0, {{"U1", c.padsX, 0, 0, 1}});
    // rfind with position 0 tests for a prefix, so only the move of the first component fails and
    // the preference calls around it go through.
    if (c.failMove) p.host.FailCallWhere([](const std::string& line) { return line.rfind("c1.call 14500", 0) == 0; });
    qeTest::MsgCapture capture;
    qePadsLayoutExchange exchange(&b.board, false);
    EXPECT_EQ(exchange.UpdateComponents(kDesign), c.count);
    // Keeps the preference calls (11014) and the two application calls 10507 and 10508. The
    // coordinates of these cases do not contain the digits 1050, so a move does not slip through
    // the filter.
    Lines bracket;
    for (const std::string& line : p.host.transcript())
      if (line.find("11014") != std::string::npos || line.find("1050") != std::string::npos) bracket.push_back(line);
    // Both old values are read before either is overwritten; otherwise the restore at the end
    // would write back the forced 1. The restored 0 and 2 both differ from 1, so a forgotten
    // restore cannot go unnoticed.
    EXPECT_EQ(bracket, (Lines{
                           "doc.get 11014(text:\"DRC\")",
                           "doc.get 11014(text:\"Nudge\")",
                           "doc.put 11014(text:\"DRC\", int32:1)",
                           "doc.put 11014(text:\"Nudge\", int32:1)",
                           "app.call 10507()",
                           "app.call 10508()",
                           "doc.put 11014(text:\"DRC\", int32:0)",
                           "doc.put 11014(text:\"Nudge\", int32:2)",
                       }));
    EXPECT_EQ(p.pads.prefs["DRC"].AsInt(), 0);
    EXPECT_EQ(p.pads.prefs["Nudge"].AsInt(), 2);
    EXPECT_EQ(capture.Contains("PADS Layout did not carry out a call"), c.failMove);
    EXPECT_TRUE(p.host.ReferenceFaults().empty()) << p.host.ReferenceFaults().front();
  }
}

// A refusal answers -1, which keeps it apart from 0, a batch that ran and found nothing to change.
TEST(PadsExchange, UpdatesStopBeforeTheBatchWithoutBoardDocumentOrComponents) {
  struct Case {
    const char* name;
    bool board, document, components, running;
    const char* path;
    const char* log;
  };
  // In the non-ASCII path the hexadecimal escape ends at the `r`, which is not a hexadecimal
  // digit, so the bytes are exactly C3 A4. The last case asks for a running instance, which Pads
  // does not provide.
  const Case cases[] = {
      {"no board", false, true, true, false, kDesign, "Invalid qeLibBoard."},
      {"no document", true, false, true, false, kDesign, "No active document was found in PADS Layout."},
      {"no component list", true, true, false, false, kDesign, "No component list was found in PADS Layout."},
      {"a path outside ASCII", true, true, true, false, "/designs/b\xC3\xA4rd.pcb",
       "Invalid path (only ASCII characters are allowed). /designs/b\xC3\xA4rd.pcb"},
      {"PADS Layout not running", true, true, true, true, kDesign, "No active document was found in PADS Layout."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board b;
    b.Comp("U1", 1000, 0, 0);
    Pads p;
    FakePadsParts parts(p.host, p.pads, 0, 0, {{"U1", 0, 0, 0, 1}});
    // The design path stays bound; taking the document from the application object is enough for
    // the exchange to find none.
    if (!c.document) p.pads.app->PropObject(10003, nullptr);
    if (!c.components) p.pads.doc->PropObject(11020, nullptr);
    qeTest::MsgCapture capture;
    qePadsLayoutExchange exchange(c.board ? &b.board : nullptr, c.running);
    EXPECT_EQ(exchange.UpdateComponents(c.path), -1);
    EXPECT_EQ(capture.Count(c.log), 1);
    // No put on the document means DRC and Nudge were not touched either. The component is 1000
    // off, so a batch that had started would have moved it.
    EXPECT_TRUE(p.Changes("doc").empty());
    EXPECT_TRUE(p.Changes("c1").empty());
  }
}

TEST(PadsExchange, FoldAngleBringsEveryFiniteAngleIntoOneTurn) {
  // -1e-20 guards the rounding case: adding 360 to it gives exactly 360 in a double, which has to
  // come out as 0. For 725 the result is 725 - 720 = 5.
  const double cases[][2] = {{-90, 270}, {0, 0}, {360, 0}, {725, 5}, {-720, 0}, {-1e-20, 0}, {1e300, std::fmod(1e300, 360.0)}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(qePadsLayoutExchange::FoldAngle(c[0]), c[1]) << c[0];
  // NaN and infinity pass through unfolded, so a caller can still recognise them and skip the
  // component. NaN needs isnan because it does not compare equal to itself.
  EXPECT_TRUE(std::isnan(qePadsLayoutExchange::FoldAngle(kNaN)));
  EXPECT_EQ(qePadsLayoutExchange::FoldAngle(-kInf), -kInf);
}

// The frame's calls while a link is set: what they answer (false drops the
// link) and what they log.
TEST(PadsExchange, CrossProbeAndDisplayRefuseOrReachPadsLayout) {
  struct Case {
    const char* name;
    const char* link;
    bool view, loading, board, reachable;
    bool result;
    const char* log;  // null: nothing logged
  };
  // An empty or non-ASCII link and an unreachable PADS Layout answer false. Trouble on the
  // viewer's side, such as no view, a loading view or no board, answers true and keeps the link,
  // since it may pass.
  const Case cases[] = {
      {"empty link", "", true, false, true, true, false, "Invalid PADS Layout design path."},
      {"no view", kDesign, false, false, true, true, true, "Invalid qePCBView."},
      {"a loading view", kDesign, true, true, true, true, true, nullptr},
      {"no board", kDesign, true, false, false, true, true, "Invalid qeLibBoard."},
      {"a link outside ASCII", "/d/\xC3\xA4.pcb", true, false, true, true, false, "Invalid path"},
      {"PADS Layout not reached", kDesign, true, false, true, false, false, "Not connected to PADS Layout."},
      {"reached", kDesign, true, false, true, true, true, nullptr},
  };
  // Cross-probe and display share one table because their refusals, answers and messages are
  // expected to be the same.
  for (bool display : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (display ? " (display)" : " (cross-probe)"));
      Pads p;
      if (!c.reachable) p.Unreachable(kDesign);
      // A view without a board, or showing one in mils from (0, 0) to
      // (100, 50).
      qePCBView view;
      // Made on the heap because the view is given it in most cases; it is deleted here only when
      // the view never gets it.
      auto* board = new qeLibBoard();
      board->SetUnit(QE_UNIT_MIL);
      if (c.board) view.m_board = board;
      else delete board;
      view.m_viewRect = qeRect(0, 0, 100, 50);
      view.m_loading = c.loading ? qeFrameView::LOAD_LOADING : qeFrameView::LOAD_IDLE;
      qeTest::MsgCapture capture;
      qePCBView* target = c.view ? &view : nullptr;
      const bool result = display ? qePadsLayoutExchange::SendDisplayToPads(c.link, false, target)
                                  : qePadsLayoutExchange::CrossProbeToPads(c.link, false, target);
      EXPECT_EQ(result, c.result);
      int warnings = 0;
      // Tests the warning bit instead of the whole level, so a report that carries further bits
      // still counts as one warning.
      for (const auto& r : capture.reports()) warnings += (r.level & QE_LEVEL_WARNING) != 0;
      if (c.log != nullptr) {
        EXPECT_TRUE(capture.Contains(c.log));
        EXPECT_EQ(warnings, 1);
      } else {
        EXPECT_EQ(warnings, 0);
      }
      // A true result alone does not prove a call: the cases without a view, with a loading view
      // and without a board answer true and send nothing. For the view in mils, 100 * 38100 =
      // 3810000 and 50 * 38100 = 1905000, and the larger y is passed before the smaller one.
      const bool reached = c.view && !c.loading && c.board && c.result;
      // PADS Layout in basic units: the mil rectangle times 38100.
      if (!display)
        EXPECT_EQ(p.Changes("view"), reached ? (Lines{"view.call 12504(double:0, double:1905000, double:3810000, "
                                                      "double:0)",
                                                      "view.call 12500()"})
                                             : Lines{});
      else
        EXPECT_EQ(!p.Changes("doc").empty(), reached);
      EXPECT_TRUE(p.host.ReferenceFaults().empty()) << p.host.ReferenceFaults().front();
    }
  }
}

}  // namespace
