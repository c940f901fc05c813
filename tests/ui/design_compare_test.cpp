// The Compare Design dialog on hand-made boards: layer labels and pairing
// by number and by name with the automatic Compare boxes, the grid's
// buttons, cell edits and box clicks, the design lists (one board, boards
// opened and closed between showings), the option edits, the checks of OK
// in their order, the record handed over, and the host's keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "platform/ui/dialog.h"
#include "support/stroke_swipe.h"
#include "ui/qeDesignCompareDlg.h"
#include "view/tool_dialog_fixture.h"

namespace qeTest {
namespace {

using Page = qeDesignCompareSetupDlg;
using Layers = std::vector<std::pair<uint32_t, std::string>>;

const Layers kFourLayers = {{1, "TOP"}, {2, "GND"}, {3, "PWR"}, {4094, "BOTTOM"}, {0x10002000, "SILK_TOP"},
                            {0x60003000, "NOTES"}};

class DesignCompareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::ResetModalState();
    dialog = std::make_unique<qeDesignCompareDlg>(&frame);
  }
  void TearDown() override {
    dialog.reset();
    plat::ui::ResetModalState();
  }
  // Opens the dialog over the frame's views (the first one active).
  void Open(std::vector<qePCBView*> views) {
    frame.views = std::move(views);
    frame.active = frame.views.empty() ? nullptr : frame.views.front();
    ASSERT_TRUE(dialog->Open({0, 0, 1200, 900}));
  }
  // A loaded board view of the given layers (id, name) and conductor count.
  std::unique_ptr<qePCBView> BoardView(ToolDialogFrame& owner, const char* name, const Layers& layers,
                                       int32_t conductors, int32_t unit = 1) {
    auto view = std::make_unique<qePCBView>();
    view->SetFrame(&owner);
    view->m_board = new qeLibBoard();
    view->m_board->SetName(name);
    view->m_board->SetUnit(unit);
    managers.push_back(std::make_unique<qeMgrLayer>());
    view->m_board->SetLayerManager(managers.back().get());
    for (const auto& [id, layerName] : layers) {
      auto* layer = new qePcbLayer();
      layer->SetLayer(static_cast<int32_t>(id));
      layer->SetName(layerName.c_str());
      managers.back()->AddLayer(layer);
    }
    view->GetDisplay().SetLayerCount(conductors);
    view->m_loadState = qePCBView::LOAD_DONE;
    return view;
  }
  Page& P() { return dialog->Page(); }
  qeCBCGPGridCtrl& Grid() { return *P().GetGrid(); }
  int32_t Row(int32_t index) { return Grid().DisplayRows().at(static_cast<size_t>(index)); }
  std::vector<std::string> Column(int32_t col) {
    std::vector<std::string> out;
    for (int32_t row : Grid().DisplayRows()) out.push_back(Grid().Cell(row, col)->Display());
    return out;
  }
  std::vector<bool> Boxes() {
    std::vector<bool> out;
    for (int32_t row : Grid().DisplayRows()) out.push_back(Grid().CheckItemAt(row, Page::kColCompare)->GetValue());
    return out;
  }
  plat::ui::ComboBox& List(int32_t id) { return *P().ItemAs<plat::ui::ComboBox>(id); }
  plat::ui::Edit& EditOf(int32_t id) { return *P().ItemAs<plat::ui::Edit>(id); }
  void Mouse(plat::ui::InputEvent::Kind kind, int32_t x, int32_t y, uint32_t modifiers = 0) {
    plat::ui::InputEvent e;
    e.kind = kind;
    e.button = plat::ui::InputEvent::Button::Left;
    e.x = x;
    e.y = y;
    e.modifiers = modifiers;
    plat::ui::DeliverInput(Grid().Handle(), e);
  }
  // A press and release on the Compare box of display row `index`.
  void ClickBox(int32_t index, uint32_t modifiers = 0) {
    const int32_t y = Grid().HeaderHeight() + index * Grid().RowHeight() + 2;
    Mouse(plat::ui::InputEvent::Kind::ButtonDown, 5, y, modifiers);
    Mouse(plat::ui::InputEvent::Kind::ButtonUp, 5, y, modifiers);
  }
  void Key(int32_t key) {
    plat::ui::InputEvent e;
    e.kind = plat::ui::InputEvent::Kind::KeyDown;
    e.key = key;
    plat::ui::DeliverInput(Grid().Handle(), e);
  }
  std::vector<std::string> Boxes(size_t from) {
    std::vector<std::string> texts;
    const auto& history = plat::ui::ModalHistory();
    for (size_t i = from; i < history.size(); ++i) texts.push_back(history[i].text);
    return texts;
  }

  // The boards' layer managers outlive the views of every test.
  std::vector<std::unique_ptr<qeMgrLayer>> managers;
  ToolDialogFrame frame;
  std::unique_ptr<qeDesignCompareDlg> dialog;
};

// ---------------------------------------------------------------- pairing

struct PairingCase {
  const char* name;
  Layers reference;
  int32_t referenceConductors;
  Layers comparison;
  int32_t comparisonConductors;
  bool byNumber;
  std::vector<std::string> labels;      // column 1
  std::vector<std::string> comparison4;  // column 4
  std::vector<bool> boxes;
};

TEST_F(DesignCompareTest, PairsLayersByNameAndByNumberAndTicksTheUsualClasses) {
  const std::vector<PairingCase> cases = {
      {"BOTTOM pairs by its name, TOP_SIGNAL by the longest prefix",
       {{1, "TOP"}, {4094, "BOTTOM"}}, 2,
       {{1, "TOP_SIGNAL"}, {4094, "bottom"}}, 2, false,
       {"1:TOP", "2:BOTTOM"}, {"1:TOP_SIGNAL", "2:bottom"}, {true, true}},
      {"two reference layers of one name share the comparison layer",
       {{1, "GND"}, {2, "gnd"}, {3, "VCC"}}, 3,
       {{3, "GND"}}, 3, false,
       {"1:GND", "2:gnd", "3:VCC"}, {"3:GND", "3:GND", ""}, {true, true, false}},
      {"a six-layer bottom pairs with a six-layer bottom",
       {{1, "TOP"}, {2, "IN2"}, {4094, "BOT"}}, 6,
       {{1, "T"}, {4094, "B"}}, 6, true,
       {"1:TOP", "2:IN2", "6:BOT"}, {"1:T", "", "6:B"}, {true, false, true}},
      {"a six-layer bottom pairs with inner layer 6 of an eight-layer board",
       {{1, "TOP"}, {4094, "BOT"}}, 6,
       {{1, "T"}, {6, "IN6"}, {4094, "B"}}, 8, true,
       {"1:TOP", "6:BOT"}, {"1:T", "6:IN6"}, {true, true}},
      {"silk, mask, paste and outline are ticked; other classes only paired",
       {{0x10001000, "OUTLINE"}, {0x10002000, "SILK"}, {0x10003000, "ASSY"}, {0x10005000, "PASTE"},
        {0x10006000, "MASK"}, {0x60003000, "NOTES"}, {0x60004000, "DIMS"}}, 0,
       {{0x10001000, "OUTLINE"}, {0x10002000, "SILK"}, {0x10003000, "ASSY"}, {0x10005000, "PASTE"},
        {0x10006000, "MASK"}, {0x60003000, "NOTES"}, {0x60004000, "DIMS"}}, 0, true,
       {"OUTLINE", "SILK", "ASSY", "PASTE", "MASK", "NOTES", "DIMS"},
       {"OUTLINE", "SILK", "ASSY", "PASTE", "MASK", "NOTES", "DIMS"},
       {true, true, false, true, true, false, false}},
  };
  for (const PairingCase& c : cases) {
    SCOPED_TRACE(c.name);
    dialog = std::make_unique<qeDesignCompareDlg>(&frame);
    auto reference = BoardView(frame, "REF", c.reference, c.referenceConductors);
    auto comparison = BoardView(frame, "CMP", c.comparison, c.comparisonConductors);
    Open({reference.get(), comparison.get()});
    if (c.byNumber) P().OnPairByNumber(); else P().OnPairByName();
    EXPECT_EQ(Column(Page::kColReference), c.labels);
    EXPECT_EQ(Column(Page::kColComparison), c.comparison4);
    EXPECT_EQ(Boxes(), c.boxes);
    EXPECT_EQ(P().GetCheckedCount(), static_cast<int32_t>(std::count(c.boxes.begin(), c.boxes.end(), true)));
    // Every label of the list maps to its layer; "None" leads the choices.
    const plat::ui::GridCell* cell = Grid().Cell(Row(0), Page::kColComparison);
    ASSERT_EQ(cell->options.size(), c.comparison.size() + 1);
    EXPECT_EQ(cell->options.front(), "None");
    EXPECT_EQ(P().LabelMap().GetCount(), static_cast<int32_t>(c.comparison.size()));
    dialog->Hide();
  }
}

TEST_F(DesignCompareTest, NameModeIsTheStartAndTheButtonsSwitchIt) {
  auto reference = BoardView(frame, "REF", {{1, "TOP"}, {2, "X"}}, 2);
  auto comparison = BoardView(frame, "CMP", {{1, "Y"}, {2, "TOP"}}, 2);
  Open({reference.get(), comparison.get()});
  EXPECT_FALSE(P().PairsByNumber());
  EXPECT_EQ(Column(Page::kColComparison), (std::vector<std::string>{"2:TOP", ""}));
  P().ItemAs<plat::ui::Button>(Page::kByNumberId)->Click();
  EXPECT_EQ(Column(Page::kColComparison), (std::vector<std::string>{"1:Y", "2:TOP"}));
  P().ItemAs<plat::ui::Button>(Page::kByNameId)->Click();
  EXPECT_EQ(Column(Page::kColComparison), (std::vector<std::string>{"2:TOP", ""}));
}

// ---------------------------------------------------------------- grid edits

TEST_F(DesignCompareTest, AnythingNothingAndCellEditsSetTheBoxes) {
  auto reference = BoardView(frame, "REF", kFourLayers, 4);
  auto comparison = BoardView(frame, "CMP", kFourLayers, 4);
  Open({reference.get(), comparison.get()});
  // The drafting layer NOTES is paired but not ticked.
  EXPECT_EQ(Boxes(), (std::vector<bool>{true, true, true, true, true, false}));
  P().ItemAs<plat::ui::Button>(Page::kNothingId)->Click();
  EXPECT_EQ(P().GetCheckedCount(), 0);
  P().ItemAs<plat::ui::Button>(Page::kAnythingId)->Click();
  EXPECT_EQ(Boxes(), (std::vector<bool>(6, true)));

  // "None" empties the cell and clears its box; a layer chosen ticks it,
  // whatever its class.
  auto edit = [this](int32_t index, const std::string& typed) {
    Grid().SetCurrent(Row(index), Page::kColComparison);
    Grid().ClearSelection();
    Grid().SetCurrent(Row(index), Page::kColComparison);
    Grid().AddSelectionRange({Page::kColComparison, index, Page::kColComparison, index});
    ASSERT_TRUE(Grid().BeginEdit(Row(index), Page::kColComparison));
    ASSERT_TRUE(Grid().EndEdit(&typed));
  };
  edit(1, "None");
  EXPECT_EQ(Column(Page::kColComparison)[1], "");
  EXPECT_EQ(Boxes()[1], false);
  P().OnUncheckAll();
  edit(5, "SILK_TOP");
  EXPECT_EQ(Column(Page::kColComparison)[5], "SILK_TOP");
  EXPECT_EQ(Boxes(), (std::vector<bool>{false, false, false, false, false, true}));
  // The record names the layers by id.
  const stDesignCompareSetup setup = P().GetSetup();
  ASSERT_EQ(setup.pairs.size(), 1u);
  EXPECT_EQ(setup.pairs[0].reference, 0x60003000u);
  EXPECT_EQ(setup.pairs[0].comparison, 0x10002000u);
}

TEST_F(DesignCompareTest, AClickOnTheBoxColumnGivesTheSelectedRowsOneState) {
  auto reference = BoardView(frame, "REF", kFourLayers, 4);
  auto comparison = BoardView(frame, "CMP", kFourLayers, 4);
  Open({reference.get(), comparison.get()});
  P().OnUncheckAll();
  // A plain click flips the one box it hits.
  ClickBox(0);
  EXPECT_EQ(Boxes(), (std::vector<bool>{true, false, false, false, false, false}));
  // Shift widens the selection to rows 0..3: all take the opposite of the
  // current row's state.
  ClickBox(3, plat::ui::kModShift);
  EXPECT_EQ(Boxes(), (std::vector<bool>{false, false, false, false, false, false}));
  ClickBox(3, plat::ui::kModShift);
  EXPECT_EQ(Boxes(), (std::vector<bool>{true, true, true, true, false, false}));
  // A press in the header row: its release changes nothing.
  Mouse(plat::ui::InputEvent::Kind::ButtonDown, 5, 2);
  Mouse(plat::ui::InputEvent::Kind::ButtonUp, 5, 2);
  EXPECT_EQ(P().GetCheckedCount(), 4);
}

// ---------------------------------------------------------------- designs

TEST_F(DesignCompareTest, OneBoardShowsInBothListsAndPairsWithItself) {
  auto only = BoardView(frame, "ALONE", kFourLayers, 4);
  Open({only.get()});
  for (int32_t id : {Page::kReferenceListId, Page::kComparisonListId}) {
    EXPECT_EQ(List(id).Count(), 1);
    EXPECT_EQ(List(id).ItemText(0), "ALONE");
    EXPECT_EQ(List(id).CurSel(), 0);
  }
  EXPECT_EQ(P().ReferenceView(), only.get());
  EXPECT_EQ(P().ComparisonView(), only.get());
  EXPECT_EQ(Column(Page::kColComparison), Column(Page::kColReference));
}

TEST_F(DesignCompareTest, EveryShowingFollowsTheOpenBoards) {
  auto a = BoardView(frame, "A", kFourLayers, 4);
  auto b = BoardView(frame, "B", kFourLayers, 4);
  auto c = BoardView(frame, "C", {{1, "TOP"}}, 1);
  Open({a.get(), b.get()});
  EXPECT_EQ(P().ReferenceView(), a.get());
  EXPECT_EQ(P().ComparisonView(), b.get());
  EXPECT_EQ(Grid().DisplayRows().size(), 6u);
  dialog->Hide();
  // C opened and A closed since: C comes in, A goes, B stays chosen.
  frame.views = {b.get(), c.get()};
  ASSERT_TRUE(dialog->Open({0, 0, 1200, 900}));
  EXPECT_EQ(List(Page::kReferenceListId).Count(), 2);
  EXPECT_EQ(P().Designs(), (std::vector<qePCBView*>{b.get(), c.get()}));
  EXPECT_EQ(P().ReferenceView(), b.get());
  EXPECT_EQ(P().ComparisonView(), b.get());
  // Choosing C as the reference refills the grid with its one layer.
  List(Page::kReferenceListId).Pick(1);
  EXPECT_EQ(Column(Page::kColReference), (std::vector<std::string>{"1:TOP"}));
  // A view still loading is no choice; without any board nothing opens.
  b->m_loadState = 2;
  c->m_loadState = 2;
  dialog->Hide();
  EXPECT_FALSE(dialog->Open({0, 0, 1200, 900}));
  EXPECT_FALSE(dialog->Window()->Visible());
}

TEST_F(DesignCompareTest, AClosingViewLeavesTheListsAndStalesTheResultsWhenChosen) {
  auto a = BoardView(frame, "A", kFourLayers, 4);
  auto b = BoardView(frame, "B", kFourLayers, 4);
  auto c = BoardView(frame, "C", kFourLayers, 4);
  Open({a.get(), b.get(), c.get()});
  EXPECT_TRUE(P().ResultsStale());
  EXPECT_TRUE(P().Execute());
  EXPECT_FALSE(P().ResultsStale());
  EXPECT_FALSE(dialog->Window()->Visible());
  // B is not chosen (A and C are): it leaves, the results stay current.
  EXPECT_FALSE(P().OnViewClosing(b.get()));
  frame.views = {a.get(), c.get()};
  EXPECT_EQ(P().Designs(), (std::vector<qePCBView*>{a.get(), c.get()}));
  EXPECT_EQ(P().ReferenceView(), a.get());
  EXPECT_EQ(P().ComparisonView(), c.get());
  // C is chosen: the results go stale, and C leaves the lists too.
  EXPECT_TRUE(P().OnViewClosing(c.get()));
  frame.views = {a.get()};
  EXPECT_TRUE(P().ResultsStale());
  EXPECT_EQ(P().Designs(), (std::vector<qePCBView*>{a.get()}));
  // Stale already: any board view's close answers true; a view without a
  // board answers false.
  EXPECT_TRUE(P().OnViewClosing(a.get()));
  auto empty = std::make_unique<qePCBView>();
  EXPECT_FALSE(P().OnViewClosing(empty.get()));
}

// ---------------------------------------------------------------- options

TEST_F(DesignCompareTest, TheSideAndCountEditsKeepOnlyNumbers) {
  auto a = BoardView(frame, "A", kFourLayers, 4);
  Open({a.get()});
  EXPECT_EQ(EditOf(Page::kSideId).Text(), "0.05");
  EXPECT_EQ(EditOf(Page::kAreaId).Text(), "0.0025");
  EXPECT_FALSE(EditOf(Page::kSideCopyId).Enabled());
  EXPECT_FALSE(EditOf(Page::kAreaId).Enabled());
  struct SideCase {
    const char* typed;
    const char* side;
    const char* area;
  };
  const SideCase sides[] = {
      {"0.0a5", "0.0", ""}, {"-0.5", "", ""}, {"0.1", "0.1", "0.01"},
      {"1.2.3", "1.2", "1.44"}, {"0.0015", "0.0015", "0.000002"}, {".5", ".5", "0.25"},
  };
  for (const SideCase& s : sides) {
    SCOPED_TRACE(s.typed);
    ASSERT_TRUE(EditOf(Page::kSideId).Type(s.typed));
    EXPECT_EQ(EditOf(Page::kSideId).Text(), s.side);
    EXPECT_EQ(EditOf(Page::kSideCopyId).Text(), s.side);
    EXPECT_EQ(EditOf(Page::kAreaId).Text(), s.area);
  }
  plat::ui::Edit& count = EditOf(Page::kMaxErrorsId);
  count.Type("12");
  count.Type("12a");
  EXPECT_EQ(count.Text(), "12");
  EXPECT_EQ(count.Prop("selection"), "2,2");
  count.Type("12345678");
  EXPECT_EQ(count.Text(), "123456");
}

TEST_F(DesignCompareTest, OkChecksInOrderAndHandsTheChoiceOverAsNumbers) {
  auto a = BoardView(frame, "A", kFourLayers, 4, 1);
  auto b = BoardView(frame, "B", kFourLayers, 4, 0);
  Open({a.get(), b.get()});
  std::vector<stDesignCompareSetup> accepted;
  dialog->onAccepted = [&](const stDesignCompareSetup& s) { accepted.push_back(s); };

  // No box ticked: nothing said, the dialog stays, OK is off.
  P().OnUncheckAll();
  dialog->UpdateControls();
  EXPECT_FALSE(dialog->Item(qeDesignCompareDlg::kOkId)->Enabled());
  size_t shown = plat::ui::ModalHistory().size();
  dialog->OnOK();
  EXPECT_EQ(plat::ui::ModalHistory().size(), shown);
  EXPECT_TRUE(dialog->Window()->Visible());
  P().OnCheckPaired();
  dialog->UpdateControls();
  EXPECT_TRUE(dialog->Item(qeDesignCompareDlg::kOkId)->Enabled());

  // Everything wrong at once, then mended one by one: the messages come in
  // their order, each leaving the dialog open.
  List(Page::kReferenceListId).SetCurSel(-1);
  List(Page::kComparisonListId).SetCurSel(-1);
  EditOf(Page::kMaxErrorsId).Type("");
  EditOf(Page::kSideId).Type("0.04");
  const std::vector<std::function<void()>> mends = {
      [&] { List(Page::kReferenceListId).SetCurSel(0); },
      [&] { List(Page::kComparisonListId).SetCurSel(1); },
      [&] { EditOf(Page::kMaxErrorsId).Type("250"); },
      [&] { EditOf(Page::kSideId).Type("0.1"); },
      [&] { b->GetBoardPtr()->SetUnit(1); },
  };
  shown = plat::ui::ModalHistory().size();
  for (const auto& mend : mends) {
    plat::ui::ScriptAnswer(plat::ui::ModalKind::MessageBox, plat::ui::kIdOk);
    dialog->OnOK();
    EXPECT_TRUE(dialog->Window()->Visible());
    mend();
  }
  EXPECT_EQ(Boxes(shown), (std::vector<std::string>{"Select the source design and try again.",
                                                    "Select the comparison design and try again.",
                                                    "Enter the maximum error count and try again.",
                                                    "The ignore area should not be smaller than 0.0025",
                                                    "The units in the comparison document are different."}));
  EXPECT_TRUE(accepted.empty());

  dialog->OnOK();
  EXPECT_FALSE(dialog->Window()->Visible());
  EXPECT_FALSE(P().ResultsStale());
  ASSERT_EQ(accepted.size(), 1u);
  const stDesignCompareSetup& s = accepted[0];
  EXPECT_EQ(s.reference, a.get());
  EXPECT_EQ(s.comparison, b.get());
  EXPECT_DOUBLE_EQ(s.side, 0.1);
  EXPECT_DOUBLE_EQ(s.ignoreArea, 0.01);
  EXPECT_EQ(s.maxErrors, 250);
  EXPECT_EQ(s.viewStyle, 1);
  EXPECT_FALSE(s.visibleOnly);
  ASSERT_EQ(s.pairs.size(), 6u);
  EXPECT_EQ(s.pairs[3].reference, 4094u);
  EXPECT_EQ(s.pairs[3].comparison, 4094u);
}

TEST_F(DesignCompareTest, EnterAcceptsAndEscapeHides) {
  auto a = BoardView(frame, "A", kFourLayers, 4);
  Open({a.get()});
  int accepted = 0;
  dialog->onAccepted = [&](const stDesignCompareSetup&) { ++accepted; };
  Key(plat::ui::kKeyEscape);
  EXPECT_FALSE(dialog->Window()->Visible());
  ASSERT_TRUE(dialog->Open({0, 0, 1200, 900}));
  Key(plat::ui::kKeyReturn);
  EXPECT_FALSE(dialog->Window()->Visible());
  EXPECT_EQ(accepted, 1);
  // "Compare only visible objects" shows the Display Preferences button,
  // which opens the display control for the reference design.
  ASSERT_TRUE(dialog->Open({0, 0, 1200, 900}));
  auto* visible = P().ItemAs<plat::ui::CheckBox>(Page::kVisibleOnlyId);
  plat::ui::Widget* prefs = P().Item(Page::kDisplayPrefsId);
  EXPECT_FALSE(prefs->Visible());
  visible->Click();
  EXPECT_TRUE(prefs->Visible());
  P().ItemAs<plat::ui::Button>(Page::kDisplayPrefsId)->Click();
  EXPECT_EQ(frame.Events().back(), "display control 0");
  visible->Click();
  EXPECT_FALSE(prefs->Visible());
}

}  // namespace
}  // namespace qeTest

namespace qeTest {
namespace {

// A stroke with the stroke button over the page: right to left hides the
// dialog (stroke 7), left to right accepts it (stroke 6).
TEST_F(DesignCompareTest, StrokesOverThePageAcceptAndHide) {
  frame.Settings().SetKeyValue(qeEnvironmentINI::MDRAG, qeEnvironmentINI::KIND_PCB, 1);
  auto a = BoardView(frame, "A", kFourLayers, 4);
  Open({a.get()});
  int accepted = 0;
  dialog->onAccepted = [&](const stDesignCompareSetup&) { ++accepted; };
  auto swipe = [&](int32_t from, int32_t to) { SwipeStroke(P().Window()->Handle(), from, to, 420); };
  swipe(400, 100);
  EXPECT_FALSE(dialog->Window()->Visible());
  EXPECT_EQ(accepted, 0);
  ASSERT_TRUE(dialog->Open({0, 0, 1200, 900}));
  swipe(100, 400);
  EXPECT_FALSE(dialog->Window()->Visible());
  EXPECT_EQ(accepted, 1);
}

}  // namespace
}  // namespace qeTest
