// The ribbon's command table on a real frame: every command's enabling and
// tick in the states a user meets (no document, a board loading, a board,
// a schematic, a Gerber board, each tool mode), and the view commands on
// real designs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "app/qeFrameShell.h"
#include "app/qeRibbonLayout.h"
#include "platform/ui/controls.h"
#include "frame_fixture.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qeNetSeg.h"
#include "model/qeTypeCodes.h"
#include "platform/input.h"
#include "platform/ui/menu.h"
#include "platform/ui/ribbon.h"
#include "view/qePCBView.h"

extern "C" const char* norvane_test_data_dir();

using namespace qeLibrary;

namespace {

class RibbonCommandsTest : public qeTest::FrameWithViewsTest {
 protected:
  void SetUp() override {
    qeTest::FrameWithViewsTest::SetUp();
    frame_->SetToolMode(CMainFrame::TOOL_SELECT);
  }
  qePCBView* OpenThreeNets() { return Open(std::string(norvane_test_data_dir()) + "/three_nets.qea"); }
  template <typename T>
  static std::vector<T*> Objects(qeLibBoard& board, uint32_t type) {
    std::vector<T*> out;
    const qeContainerVector<qeCadPcb*>& all = board.GetChildren();
    for (int32_t i = 0; i < all.GetCount(); ++i)
      if (all.GetAt(i) != nullptr && all.GetAt(i)->GetTypeCode() == type) out.push_back(static_cast<T*>(all.GetAt(i)));
    return out;
  }
  // The pins' places, x and y in turn.
  static std::vector<double> PinPlaces(const qeInstComp& part) {
    std::vector<double> out;
    for (int32_t i = 0; i < part.GetPins().GetCount(); ++i) {
      out.push_back(part.GetPins().GetAt(i)->GetOrigin().x);
      out.push_back(part.GetPins().GetAt(i)->GetOrigin().y);
    }
    return out;
  }
  static std::vector<std::string> HighlightedNets(qeLibBoard& board) {
    std::vector<std::string> names;
    const qeContainerLinear<qeObjCad*>* list = board.GetSelectionManager().GetList(2);
    for (auto it = list->GetIterator(); it.GetNode() != nullptr;) {
      const qeObjCad* o = it.GetNext();
      if (o->GetTypeCode() == QE_TYPE_CADNET)
        names.push_back(static_cast<const char*>(static_cast<const qeCadNet*>(o)->GetNetName()));
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

// ---------------------------------------------------------------- the table

// The states of the table test.
enum State { kNoView, kBoardLoading, kBoard, kSchematic, kGerber, kMode2, kMode3, kMode4, kMode5, kMode6, kMode7, kMode16 };
const char* const kStateNames[] = {"no view", "board loading", "board", "schematic", "Gerber board", "mode 2",
                                   "mode 3",  "mode 4",        "mode 5", "mode 6",    "mode 7",       "mode 16"};

// What a state offers the rules: a loaded design, a loaded board, a view,
// the tool mode. Boards have one component selected; nothing is
// highlighted.
struct Facts {
  bool view, design, board;
  int mode;
  bool loaded = true;     // the view's load has finished
  bool selected = false;  // the active design's selection holds something
  // The view's own display state, read in the state (the ticks follow it).
  bool grid = false, guides = false, mirror = false, gray = false, activeOnly = false;
  int lock = 0;
  bool autoSelect = true;
};

using Check = std::function<bool(const Facts&)>;

// One row of the expected table, typed from the command list: when the
// command is enabled and when it is ticked.
struct Expect {
  std::vector<int32_t> ids;
  Check enabled;
  Check ticked;
};

bool Never(const Facts&) { return false; }
bool Always(const Facts&) { return true; }
bool Design(const Facts& f) { return f.design; }
bool Board(const Facts& f) { return f.board; }
bool Views(const Facts& f) { return f.view; }
Check Mode(int m) {
  return [m](const Facts& f) { return f.mode == m; };
}
Check ViewMode(int m) {
  return [m](const Facts& f) { return f.view && f.mode == m; };
}

const std::vector<Expect>& ExpectedTable() {
  static const std::vector<Expect> table = {
      // File, backstage, translator, compare.
      {{57600, 57601, 57603, 1104, 1552, 1111, 32921, 57607, 1127, 1186, 1250, 1838, 1862, 1866, 1867, 1283, 1288, 1113,
        1115, 1290, 1683, 1114},
       Never, Never},
      {{1135}, Board, Never},
      {{1110, 1546}, Design, Never},
      {{1278, 1282, 1279, 1106, 1280, 1281, 1108, 1109, 1660, 1671, 1747, 1848, 1748, 1787, 1868}, Always, Never},
      // Clipboard, editing, design.
      {{1148, 1149, 1150, 1253, 1272, 1277}, Always, Never},
      {{1153, 1154, 1157, 1160, 1168, 1256, 1255, 1254, 1193, 1194, 1525, 1266, 1267, 1271, 1276}, Never, Never},
      {{1263}, Design, Never},
      {{1155}, Board, Mode(5)},
      {{1651}, [](const Facts& f) { return f.board && f.mode != 5; }, Never},
      {{1156, 1258}, Board, Never},
      // Select and find.
      {{1197}, Always, ViewMode(0)},
      {{1248}, Always, ViewMode(7)},
      {{1779}, Always, [](const Facts& f) { return f.autoSelect; }},
      {{1146, 1767, 1775, 1774, 1776, 1777, 1771, 1031}, Design, Never},
      {{1247}, Design, Mode(4)},
      // View.
      {{1173, 1174, 1118, 1178, 1121, 1242}, Design, Never},
      {{1177}, [](const Facts& f) { return f.selected; }, Never},
      {{1667, 1245, 1246}, Never, Never},
      {{1161}, Board, Mode(3)},
      {{1244, 1663, 1182, 118}, Always, Never},
      {{1665}, Always, Never},
      {{1206}, Views, [](const Facts& f) { return f.board && f.gray; }},
      {{1354, 1481}, Always, [](const Facts& f) { return f.grid; }},
      {{1120}, Views, [](const Facts& f) { return f.board && f.guides; }},
      {{1845}, Views, [](const Facts& f) { return f.mirror; }},
      // Layer.
      {{1501, 1180, 1181}, Design, Never},
      {{1467}, Design, [](const Facts& f) { return f.board && f.activeOnly; }},
      {{1472, 1473, 1470, 1471, 1497, 1414, 1415, 1416, 1417, 1418, 1419, 1420, 1421, 1422, 1423}, Always, Never},
      {{1139, 1565, 1638}, Board, Never},
      {{117}, [](const Facts& f) { return f.design && f.mode != 8; }, Never},
      // Report.
      {{1128}, Board, Mode(2)},
      {{1133}, Always, [](const Facts& f) { return f.lock == 1; }},
      {{1132}, Always, [](const Facts& f) { return f.lock == 2; }},
      {{1131}, Always, [](const Facts& f) { return f.lock == 3; }},
      {{1264}, Board, Mode(16)},
      {{1655, 1841}, Always, Never},
      {{1137, 1613}, Board, Mode(6)},
      {{1607, 1611}, Views, Mode(6)},
      {{1609}, Never, Mode(6)},
      // Setup.
      {{1328, 1352}, Design, Never},
      {{1140, 1690, 1693, 1694, 32856}, Always, Never},
      // Review.
      {{1528, 1262}, Design, Never},
      // No review item is current; the board has no drafting layer.
      {{1532, 1529, 1530, 1047, 1656}, Never, Never},
      // Window.
      {{1687}, Never, Never},  // one document open
      {{32825, 32851, 32852, 32853, 32855}, Always, Never},
      // Cross probe (the ribbon button).
      {{1759}, [](const Facts& f) { return f.view && f.loaded; }, Never},
      // Status bar and keys.
      {{1490, 1492, 1493, 1567, 1568, 1483, 1484, 1485, 1486, 1487, 32876, 57664}, Always, Never},
  };
  return table;
}

// Commands whose update handler is another part's (presets, snap, pane
// images, cross-probe options, pair PCB, the status layer element) or the
// kit's (exit).
const std::set<int32_t> kRulesElsewhere = {1308, 1238, 1239, 1240, 1249, 1760, 1643,
                                           1765, 1791, 1789, 1792, 1489, 1700, 1701, 1704, 1703, 1705, 1859, 1713,
                                           1714, 1715, 1716, 1717, 1718, 1856, 1725, 1726, 1727, 1728, 1729, 1858,
                                           1730, 57665};
// Commands whose handler another part binds: the test stands in for it, as
// the rule "enabled because a handler exists" reads. (The layer, palette,
// grid, status-bar and tab-group commands are the frame's own now.)
const std::set<int32_t> kHandlersElsewhere = {};

class RibbonTableTest : public RibbonCommandsTest, public ::testing::WithParamInterface<State> {};

TEST_P(RibbonTableTest, EveryCommandIsEnabledAndTickedAsItsRuleSays) {
  for (int32_t id : kHandlersElsewhere) {
    ASSERT_FALSE(frame_->HasCommand(id)) << id << " is bound by the frame: take it off the stand-in list";
    frame_->OnCommand(id, [] {});
  }
  // Every command of the table has a row here or is another part's.
  std::set<int32_t> covered;
  for (const Expect& e : ExpectedTable()) covered.insert(e.ids.begin(), e.ids.end());
  for (const stRibbonCommand& c : qeRibbonCommands())
    EXPECT_TRUE(covered.count(c.id) != 0 || kRulesElsewhere.count(c.id) != 0) << "no expectation for " << c.id;

  const State state = GetParam();
  Facts f{false, false, false, CMainFrame::TOOL_SELECT};
  qePCBView* view = nullptr;
  if (state == kSchematic) {
    view = OpenSchematic();
    ASSERT_NE(view, nullptr);
    f = {true, true, false, CMainFrame::TOOL_SELECT};
  } else if (state != kNoView) {
    view = OpenBoard();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetBoardPtr(), nullptr);
    qeContainerLinear<qeInstComp*> components;
    view->GetBoardPtr()->GetComponents(&components);
    ASSERT_GT(components.GetCount(), 0);
    view->GetBoardPtr()->GetSelectionManager().SetObjectMode(components.GetAt(0), true, 1);
    f = {true, true, true, CMainFrame::TOOL_SELECT};
    f.selected = true;
    if (state == kBoardLoading) {
      view->m_loadState = 2;
      f.design = f.board = f.loaded = false;
    }
    if (state == kGerber) view->GetBoardPtr()->SetFlags(view->GetBoardPtr()->GetFlags() | QE_BOARD_FLAG_GERBER);
    const std::map<State, int> modes = {{kMode2, 2}, {kMode3, 3}, {kMode4, 4}, {kMode5, 5},
                                        {kMode6, 6}, {kMode7, 7}, {kMode16, 16}};
    if (modes.count(state)) f.mode = modes.at(state);
    frame_->SetToolMode(f.mode);
  }
  if (view != nullptr) {
    f.grid = view->GetDisplay().GetOption(QE_OPT_GRID) == 1;
    f.guides = view->GetDisplay().GetLayerVisible(0x60001000);
    f.mirror = view->GetDisplay().IsMirrorView();
    f.gray = view->GetDisplay().GetOption(QE_OPT_GRAYSCALE) == 1;
    f.activeOnly = view->GetDisplay().IsActiveLayerOnly();
  }
  f.lock = frame_->GetMeasure()->GetLockMode();
  f.autoSelect = frame_->Settings().m_autoSelect;

  SCOPED_TRACE(kStateNames[state]);
  for (const Expect& e : ExpectedTable())
    for (int32_t id : e.ids) {
      const plat::ui::CmdUI ui = app_.Update(id);
      EXPECT_EQ(ui.enabled, e.enabled(f)) << "enabled " << id;
      EXPECT_EQ(ui.checked != 0, e.ticked(f)) << "ticked " << id;
    }
  // The ribbon's elements carry what the rules said after an idle pass,
  // menu entries and tab-row buttons included.
  app_.UpdatePass();
  plat::ui::Ribbon* ribbon = frame_->GetRibbon();
  for (int32_t id : {1173, 1155, 1246, 1161, 1759, 1665})
    for (plat::ui::RibbonElement* e : ribbon->Elements(id)) EXPECT_EQ(e->enabled, app_.Update(id).enabled) << id;
}

INSTANTIATE_TEST_SUITE_P(States, RibbonTableTest,
                         ::testing::Values(kNoView, kBoardLoading, kBoard, kSchematic, kGerber, kMode2, kMode3, kMode4,
                                           kMode5, kMode6, kMode7, kMode16),
                         [](const ::testing::TestParamInfo<State>& info) {
                           std::string name = kStateNames[info.param];
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// ------------------------------------------------------- the edge cases

TEST_F(RibbonCommandsTest, WithoutADocumentImportsDoNothingAndParentButtonsShowAnEmptyBox) {
  plat::ui::Ribbon* ribbon = frame_->GetRibbon();
  app_.UpdatePass();
  // An import is enabled; its click runs and leaves no window behind.
  const size_t frames = frame_->ChildFrames().size();
  EXPECT_TRUE(ribbon->Click(1281));
  EXPECT_EQ(frame_->ChildFrames().size(), frames);
  // The main part of a drop-down parent button: an empty OK box.
  for (int32_t id : {1278, 1663, 1690}) {
    SCOPED_TRACE(id);
    plat::ui::ScriptAnswer(plat::ui::ModalKind::MessageBox, 1);
    EXPECT_TRUE(ribbon->Click(id));
    ASSERT_FALSE(plat::ui::ModalHistory().empty());
    EXPECT_EQ(plat::ui::ModalHistory().back().text, "");
  }
  // Disabled elements cannot be clicked, but their command still runs when
  // another part sends it.
  EXPECT_FALSE(ribbon->Click(1283));
  plat::ui::ScriptAnswer(plat::ui::ModalKind::MessageBox, 1);
  const size_t boxes = plat::ui::ModalHistory().size();
  EXPECT_TRUE(app_.Execute(1283));
  EXPECT_EQ(plat::ui::ModalHistory().size(), boxes + 1);
}

TEST_F(RibbonCommandsTest, SetMoveOriginIsOffWhileMovingAndHighlightIsOffOnASchematic) {
  qePCBView* view = OpenBoard();
  ASSERT_NE(view, nullptr);
  qeContainerLinear<qeInstComp*> components;
  view->GetBoardPtr()->GetComponents(&components);
  view->GetBoardPtr()->GetSelectionManager().SetObjectMode(components.GetAt(0), true, 1);
  EXPECT_TRUE(app_.Update(1651).enabled);
  frame_->SetToolMode(CMainFrame::TOOL_MOVE);
  EXPECT_FALSE(app_.Update(1651).enabled) << "the selection would allow it";
  frame_->SetToolMode(CMainFrame::TOOL_SELECT);

  qePCBView* schematic = OpenSchematic();
  ASSERT_NE(schematic, nullptr);
  EXPECT_FALSE(app_.Update(1161).enabled);
  // The schematic's names of the shared commands.
  app_.UpdatePass();
  plat::ui::Ribbon* ribbon = frame_->GetRibbon();
  for (auto [id, text] : {std::pair{1178, "Fit Sheet"}, std::pair{1120, "Black Scheme"},
                          std::pair{1845, "White Scheme"}}) {
    for (plat::ui::RibbonElement* e : ribbon->Elements(id)) {
      if (!e->fixedText) {
        EXPECT_EQ(e->text, text) << id;
      }
    }
  }
  // The Fit drop-down keeps its own label.
  bool fitLabel = false;
  for (plat::ui::RibbonElement* e : ribbon->Elements(1178)) fitLabel |= e->fixedText && e->text == "Fit";
  EXPECT_TRUE(fitLabel);
  frame_->ActivateView(*view);
  app_.UpdatePass();
  EXPECT_EQ(app_.Update(1178).text.value_or(""), "Fit Board");
}

// ------------------------------------------------------- highlight

TEST_F(RibbonCommandsTest, HighlightSelectedHighlightsTheNetsOfTheSelection) {
  qePCBView* view = OpenThreeNets();
  ASSERT_NE(view, nullptr);
  qeLibBoard& board = *view->GetBoardPtr();
  qeMgrObjCad& lists = board.GetSelectionManager();

  // Empty selection: the command toggles the highlight tool instead.
  frame_->RunFrameCommand(1244);
  EXPECT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_HIGHLIGHT);
  frame_->RunFrameCommand(1244);
  EXPECT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_SELECT);
  EXPECT_TRUE(HighlightedNets(board).empty());

  // GND twice (a segment and the via), VCC by a pin, SIG by its segment,
  // and a pin without a net.
  auto segments = Objects<qeNetSeg>(board, QE_TYPE_NETSEG);
  auto vias = Objects<qeInstVia>(board, QE_TYPE_INSTVIA);
  ASSERT_EQ(vias.size(), 1u);
  std::map<std::string, std::vector<qeObjCad*>> byNet;
  for (qeNetSeg* s : segments) byNet[static_cast<const char*>(s->GetNetName())].push_back(s);
  byNet["GND"].push_back(vias[0]);
  qeContainerLinear<qeInstComp*> components;
  board.GetComponents(&components);
  ASSERT_GE(byNet["GND"].size(), 2u);
  ASSERT_FALSE(byNet["SIG"].empty());
  std::vector<qeObjCad*> selected = {byNet["GND"][0], byNet["GND"].back(), byNet["SIG"][0]};
  // The pins of both parts: VCC on R1 and the unnamed one on R2.
  for (int32_t c = 0; c < components.GetCount(); ++c) {
    qeInstComp* part = components.GetAt(c);
    for (int32_t p = 0; p < part->GetPins().GetCount(); ++p) {
      qeInstPin* pin = part->GetPins().GetAt(p);
      const std::string net = static_cast<const char*>(pin->GetNetName());
      if (net == "VCC" || net.empty()) selected.push_back(pin);
    }
  }
  for (qeObjCad* o : selected) lists.SetObjectMode(o, true, 1);
  EXPECT_FALSE(app_.Update(1245).enabled) << "nothing selected is highlighted yet";
  frame_->RunFrameCommand(1244);
  EXPECT_EQ(HighlightedNets(board), (std::vector<std::string>{"GND", "SIG", "VCC"}));
  EXPECT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_SELECT);
  EXPECT_TRUE(app_.Update(1246).enabled);
  EXPECT_TRUE(app_.Update(1667).enabled);

  // Unhighlight Selected follows the owner's flag: the selected segment is
  // not flagged itself, its net is.
  EXPECT_TRUE(app_.Update(1245).enabled);
  lists.ClearMode(1);
  lists.SetObjectMode(byNet["SIG"][0], true, 1);
  EXPECT_TRUE(app_.Update(1245).enabled);
  frame_->RunFrameCommand(1245);
  EXPECT_EQ(HighlightedNets(board), (std::vector<std::string>{"GND", "VCC"}));
  EXPECT_FALSE(app_.Update(1245).enabled);

  // Fit Highlighted frames the highlighted nets' extent.
  qeRect box;
  bool any = false;
  const qeContainerLinear<qeObjCad*>* highlighted = lists.GetList(2);
  for (auto it = highlighted->GetIterator(); it.GetNode() != nullptr;) {
    qeRect extent;
    ASSERT_TRUE(lists.GetNetExtent(extent, static_cast<const qeCadNet*>(it.GetNext())));
    box = any ? box.GetMerged(extent) : extent;
    any = true;
  }
  ASSERT_GT(box.x2 - box.x1, 0);
  frame_->RunFrameCommand(1667);
  const qeRect shown = view->GetVisibleWorldRect();
  EXPECT_LE(shown.x1, box.x1);
  EXPECT_GE(shown.x2, box.x2);
  EXPECT_LE(shown.y1, box.y1);
  EXPECT_GE(shown.y2, box.y2);
  EXPECT_LT(shown.x2 - shown.x1, 4 * (box.x2 - box.x1 + box.y2 - box.y1)) << "framed, not the whole board";

  frame_->RunFrameCommand(1246);
  EXPECT_TRUE(HighlightedNets(board).empty());
  EXPECT_FALSE(app_.Update(1246).enabled);
}

// ------------------------------------------------------- display and tools

TEST_F(RibbonCommandsTest, MirrorViewKeepsTheShownAreaAndRotateFourTimesReturns) {
  qePCBView* view = OpenBoard();
  ASSERT_NE(view, nullptr);
  view->ZoomToRect(900, 400, 1300, 700);
  const qeRect before = view->GetVisibleWorldRect();
  const qePoint centre = view->ToScreen(qePoint(1000, 500));
  frame_->RunFrameCommand(1845);
  EXPECT_TRUE(view->GetDisplay().IsMirrorView());
  EXPECT_TRUE(app_.Update(1845).checked);
  const qeRect after = view->GetVisibleWorldRect();
  EXPECT_NEAR(after.x1, before.x1, 1e-6);
  EXPECT_NEAR(after.x2, before.x2, 1e-6);
  EXPECT_NEAR(after.y1, before.y1, 1e-6);
  EXPECT_NEAR(after.y2, before.y2, 1e-6);
  // Seen from the other side: the point left of the centre is now right of it.
  const qePoint mirrored = view->ToScreen(qePoint(1000, 500));
  EXPECT_NEAR(mirrored.x, 800 - centre.x, 2.0);

  // Rotate turns the selected part by 90 degrees; four turns bring every
  // pin back.
  qeContainerLinear<qeInstComp*> components;
  view->GetBoardPtr()->GetComponents(&components);
  qeInstComp* part = nullptr;
  for (int32_t i = 0; i < components.GetCount(); ++i)
    if (!components.GetAt(i)->IsFixed()) part = components.GetAt(i);
  ASSERT_NE(part, nullptr) << "the board has a part that may move";
  const std::vector<double> start = PinPlaces(*part);
  auto rotate = [&] {
    view->GetBoardPtr()->GetSelectionManager().SetObjectMode(part, true, 1);
    ASSERT_TRUE(app_.Update(1156).enabled);
    frame_->RunFrameCommand(1156);
  };
  rotate();
  const std::vector<double> quarter = PinPlaces(*part);
  ASSERT_EQ(quarter.size(), start.size());
  // The pin 40 units left of the centre lies 40 units below (or above) it.
  EXPECT_NE(quarter, start);
  EXPECT_NEAR(std::abs(quarter[0] - start[0]), std::abs(quarter[1] - start[1]), 1e-6);
  for (int i = 0; i < 3; ++i) rotate();
  const std::vector<double> full = PinPlaces(*part);
  for (size_t i = 0; i < start.size(); ++i) EXPECT_NEAR(full[i], start[i], 1e-6) << i;
}

TEST_F(RibbonCommandsTest, MovePicksUpAtTheCursorsBoardPoint) {
  qePCBView* view = OpenBoard();
  ASSERT_NE(view, nullptr);
  // The view's window starts at the screen's (100, 80) inside a frame at
  // the origin; the cursor rests 300 x 200 pixels into it.
  frame_->ChildFrames().front()->SetRect({0, 0, 1000, 800});
  plat::SetCursorPosition({0, 0});
  const qePoint corner = frame_->GetCursorInView(*view);  // minus the view's screen corner
  plat::SetCursorPosition({static_cast<int32_t>(300 - corner.x), static_cast<int32_t>(200 - corner.y)});
  ASSERT_NEAR(frame_->GetCursorInView(*view).x, 300, 1e-9);
  const qePoint world = view->ToWorld(qePoint(300, 200));
  qeContainerLinear<qeInstComp*> components;
  view->GetBoardPtr()->GetComponents(&components);
  qeInstComp* part = components.GetAt(0);
  view->GetBoardPtr()->GetSelectionManager().SetObjectMode(part, true, 1);
  frame_->RunFrameCommand(1155);
  EXPECT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_MOVE);
  const qeMoveProc& move = *frame_->GetMoveProc();
  ASSERT_TRUE(move.IsMoving());
  EXPECT_NEAR(move.GetOrigin().x + move.GetOffsetX(), world.x, 1e-6);
  EXPECT_NEAR(move.GetOrigin().y + move.GetOffsetY(), world.y, 1e-6);
  EXPECT_TRUE(app_.Update(1155).checked);
  frame_->RunFrameCommand(1155);
  EXPECT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_SELECT);
  EXPECT_FALSE(move.IsMoving());
}

TEST_F(RibbonCommandsTest, ToolButtonsToggleTheirModes) {
  qePCBView* view = OpenBoard();
  ASSERT_NE(view, nullptr);
  struct Case {
    int32_t id;
    int mode;
  } const cases[] = {{1248, 7}, {1247, 4}, {1161, 3}, {1128, 2}, {1264, 16}, {1651, 18}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    frame_->RunFrameCommand(c.id);
    EXPECT_EQ(frame_->GetToolMode(), c.mode);
    frame_->RunFrameCommand(c.id);
    EXPECT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_SELECT);
  }
  // Measure's locks start measuring with that lock; Select ends any tool.
  frame_->RunFrameCommand(1132);
  EXPECT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_MEASURE);
  EXPECT_EQ(frame_->GetMeasure()->GetLockMode(), 2);
  EXPECT_TRUE(app_.Update(1132).checked);
  frame_->RunFrameCommand(1197);
  EXPECT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_SELECT);
  // The frame's cursor: the wait cursor while a view goes away, else the
  // tracked window's, else the default.
  frame_->SetToolMode(9);
  EXPECT_TRUE(frame_->OnSetCursor());
  EXPECT_EQ(frame_->CursorShape(), QE_CURSOR_WAIT);
  frame_->SetToolMode(CMainFrame::TOOL_SELECT);
  EXPECT_FALSE(frame_->OnSetCursor());
  frame_->SetTrackedCursor(true, QE_CURSOR_ARROW);
  EXPECT_TRUE(frame_->OnSetCursor());
  EXPECT_EQ(frame_->CursorShape(), QE_CURSOR_ARROW);
  // The same rules decide what the pointer shows over the view: the kit
  // asks the frame first at every move.
  frame_->SetTrackedCursor(false, 0);
  plat::ui::InputEvent move;
  move.kind = plat::ui::InputEvent::Kind::MouseMove;
  move.x = 40;
  move.y = 30;
  frame_->SetToolMode(9);
  plat::ui::DeliverInput(view->Handle(), move);
  EXPECT_EQ(view->Prop("pointer"), plat::ui::IntText(QE_CURSOR_WAIT));
  frame_->SetToolMode(CMainFrame::TOOL_SELECT);
  view->SetCursorShape(233);  // the view's own shape (zooming) shows again
  plat::ui::UpdatePointerCursor(view->Handle());
  EXPECT_EQ(view->Prop("pointer"), plat::ui::IntText(QE_CURSOR_ARROW)) << "the view answers with its tool's cursor";
  view->SetCapture();  // while a drag holds the mouse, the shape it set
  view->SetCursorShape(233);
  plat::ui::UpdatePointerCursor(view->Handle());
  EXPECT_EQ(view->Prop("pointer"), "233");
  plat::ui::Widget::ReleaseCapture();
  // A tool chosen shows its cursor at once, the pointer resting.
  frame_->RunFrameCommand(1248);
  EXPECT_EQ(view->CursorShape(), 214);
  frame_->OnCancelCommand();
  EXPECT_EQ(view->CursorShape(), QE_CURSOR_ARROW) << "and the select tool's again when it ends";
  frame_->SetTrackedCursor(true, QE_CURSOR_ARROW);
  plat::ui::UpdatePointerCursor(view->Handle());
  EXPECT_EQ(view->Prop("pointer"), plat::ui::IntText(QE_CURSOR_ARROW));
  frame_->SetTrackedCursor(false, 0);
  // Dimension makes dimensions pickable.
  view->GetObjectFilter()->SetAt(QE_TYPE_PCBDIM, QE_FILTER_ALL_ITEMS, false);
  frame_->RunFrameCommand(1264);
  EXPECT_TRUE(view->GetObjectFilter()->Lookup(QE_TYPE_PCBDIM, QE_FILTER_ALL_ITEMS));
}

// ------------------------------------------------------- the context menus

TEST_F(RibbonCommandsTest, EveryContextMenuCommandReachesItsHandler) {
  qePCBView* view = OpenThreeNets();
  ASSERT_NE(view, nullptr);
  qeLibBoard& board = *view->GetBoardPtr();
  qeMgrObjCad& lists = board.GetSelectionManager();
  qeContainerLinear<qeInstComp*> components;
  board.GetComponents(&components);
  qeInstComp* part = components.GetAt(0);
  auto selectPart = [&] {
    lists.ClearMode(1);
    lists.SetObjectMode(part, true, 1);
  };
  auto selectPin = [&] {
    lists.ClearMode(1);
    lists.SetObjectMode(part->GetPins().GetAt(0), true, 1);
  };
  auto mode = [&](int m) { return [&, m] { return frame_->GetToolMode() == m; }; };
  auto toSelect = [&] { frame_->EnterToolMode(CMainFrame::TOOL_SELECT); };
  qeRect rect;
  double scale = 0, angle = 0;
  std::vector<double> pins;
  auto keepView = [&] {
    rect = view->GetVisibleWorldRect();
    scale = view->GetZoomScale();
  };
  qeDisplayDB& display = view->GetDisplay();
  struct Case {
    int32_t command;
    std::function<void()> before;
    std::function<bool()> reached;
  };
  const std::vector<Case> cases = {
      {32876, [&] { frame_->EnterToolMode(CMainFrame::TOOL_MEASURE); }, mode(CMainFrame::TOOL_SELECT)},
      {1146, [] {}, [&] { return frame_->GetToolDialog(329)->Window()->Visible(); }},
      {1776, [] {}, [&] { return !view->GetObjectFilter()->Lookup(QE_TYPE_INSTCOMP, QE_FILTER_ALL_ITEMS); }},
      {1767, [] {}, [&] { return view->GetObjectFilter()->Lookup(QE_TYPE_INSTCOMP, QE_FILTER_ALL_ITEMS); }},
      {1173, keepView, [&] { return view->GetZoomScale() > scale; }},
      {1174, keepView, [&] { return view->GetZoomScale() < scale; }},
      {1177, [&] { selectPart(); keepView(); }, [&] { return view->GetZoomScale() > scale; }},
      {1178, keepView, [&] { return view->GetZoomScale() < scale; }},
      {1244, selectPin, [&] { return !HighlightedNets(board).empty(); }},
      {1245, selectPin, [&] { return HighlightedNets(board).empty(); }},
      {100004, selectPin, [&] { return !HighlightedNets(board).empty(); }},
      {100005, selectPin, [&] { return HighlightedNets(board).empty(); }},
      {1246, [&] { frame_->RunFrameCommand(1244); }, [&] { return HighlightedNets(board).empty(); }},
      {100006, [&] { frame_->RunFrameCommand(1244); }, [&] { return HighlightedNets(board).empty(); }},
      {1120, [&] { keepView(); angle = display.GetLayerVisible(0x60001000); },
       [&] { return display.GetLayerVisible(0x60001000) != (angle != 0); }},
      {1206, [] {}, [&] { return display.GetOption(QE_OPT_GRAYSCALE) == 1; }},
      {100003, [] {}, [&] { return (view->m_highlightViewOptions & 1) != 0; }},
      {1181, [&] { angle = display.GetActiveLayer(); }, [&] { return display.GetActiveLayer() != angle; }},
      {1180, [&] { angle = display.GetActiveLayer(); }, [&] { return display.GetActiveLayer() != angle; }},
      {1128, toSelect, mode(CMainFrame::TOOL_MEASURE)},
      {1264, toSelect, mode(CMainFrame::TOOL_DIMENSION)},
      {1238, [&] { frame_->GetPropertiesPane()->Show(false); }, [&] { return frame_->GetPropertiesPane()->Visible(); }},
      {1155, [&] { toSelect(); selectPart(); }, mode(CMainFrame::TOOL_MOVE)},
      {1651, [&] { toSelect(); selectPart(); }, mode(CMainFrame::TOOL_MOVE_ORIGIN)},
      {1156, [&] { toSelect(); selectPart(); pins = PinPlaces(*part); }, [&] { return PinPlaces(*part) != pins; }},
      {1258, [&] { selectPart(); pins = PinPlaces(*part); }, [&] { return PinPlaces(*part) != pins; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    c.before();
    view->DispatchBoardCommand(c.command);
    EXPECT_TRUE(c.reached());
  }
  // The schematic menu sends the shared commands to the same handlers.
  qePCBView* schematic = OpenSchematic();
  ASSERT_NE(schematic, nullptr);
  qeSchematic& design = *schematic->GetSchematic();
  qeObjCad* symbol = design.GetSheets().GetAt(0)->GetInstances().GetAt(0);
  symbol->SetBoundBox(qeRect(100, 100, 130, 120));
  design.GetSelectionManager().SetObjectMode(symbol, true, 1);
  scale = schematic->GetZoomScale();
  schematic->DispatchSchematicCommand(1177);
  EXPECT_GT(schematic->GetZoomScale(), scale) << "Fit Selected";
  scale = schematic->GetZoomScale();
  schematic->DispatchSchematicCommand(1178);
  EXPECT_LT(schematic->GetZoomScale(), scale) << "Fit Sheet";
  frame_->EnterToolMode(CMainFrame::TOOL_HAND);
  schematic->DispatchSchematicCommand(32876);
  EXPECT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_SELECT) << "Cancel";
}

// ------------------------------------------------------- the tip window

TEST_F(RibbonCommandsTest, TheStatusBarNamesTheActiveLayerAndTheBoardUnitOnceABoardOpens) {
  plat::ui::StatusBar* bar = frame_->GetStatusBar();
  ASSERT_NE(bar, nullptr);
  qePCBView* view = OpenBoard();
  ASSERT_NE(view, nullptr);
  app_.UpdatePass();
  for (int32_t id : {CMainFrame::ID_STATUS_LAYER, CMainFrame::ID_STATUS_UNIT, CMainFrame::ID_STATUS_FIT})
    EXPECT_TRUE(bar->ElementEnabled(id)) << id;
  const char* const units[] = {"MIL", "MM", "INCH"};
  ASSERT_GE(view->GetBoardPtr()->GetUnit(), 0);
  ASSERT_LE(view->GetBoardPtr()->GetUnit(), 2);
  EXPECT_EQ(bar->ElementText(CMainFrame::ID_STATUS_UNIT), units[view->GetBoardPtr()->GetUnit()]);
  EXPECT_EQ(bar->ElementText(CMainFrame::ID_STATUS_LAYER), "TOP");
}

TEST_F(RibbonCommandsTest, ALoadShowsTheTipWindowOnTheUserInterfaceThreadOnce) {
  plat::SendWindowMessage(frame_->Handle(), QE_MSG_CREATE_DIALOGS);
  plat::ui::Dialog* tip = frame_->GetToolDialog(337);
  ASSERT_NE(tip, nullptr);
  ASSERT_NE(tip->Window(), nullptr);
  // The tip window's text (the frame's stand-in has none, and an empty
  // window is never shown).
  plat::ui::Static text(tip->Window(), 1001, "Tip");
  frame_->Settings().m_tipAtStartup = false;
  // A frame the screen has not sized yet: the window still goes on the
  // screen, not around its top-left corner.
  frame_->SetRect({0, 0, 0, 0});
  // A loader thread asks: the window is shown by this thread's message.
  std::thread loader([&] { frame_->ShowTipOfTheDay(true); });
  while (!tip->Window()->Visible()) plat::WaitPumpingMessages(5);
  loader.join();
  const plat::WindowRect at = tip->Window()->Rect(), screen = plat::MonitorRects().front();
  EXPECT_EQ(at.right - at.left, 440);
  EXPECT_EQ(at.bottom - at.top, 300);
  EXPECT_TRUE(at.left >= screen.left && at.top >= screen.top && at.right <= screen.right && at.bottom <= screen.bottom)
      << at.left << "," << at.top;
  // Only once at start-up; F1 shows it whenever asked.
  tip->Window()->Show(false);
  frame_->ShowTipOfTheDay(true);
  EXPECT_FALSE(tip->Window()->Visible());
  frame_->ShowTipOfTheDay(false);
  EXPECT_TRUE(tip->Window()->Visible());
  // A frame whose area is not laid out yet, a few pixels at the screen's
  // corner: the window goes to the middle of the screen, not the corner.
  tip->Window()->Show(false);
  frame_->SetRect({0, 0, 20, 20});
  frame_->ShowTipOfTheDay(false);
  const plat::WindowRect middle = tip->Window()->Rect();
  EXPECT_EQ(middle.left, (screen.left + screen.right) / 2 - 220);
  EXPECT_EQ(middle.top, (screen.top + screen.bottom) / 2 - 150);
}

}  // namespace
