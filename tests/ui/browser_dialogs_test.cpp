// The net colour palette and the connected-net window.
#include <gtest/gtest.h>

#include "browser_fixture.h"
#include "support/stroke_swipe.h"
#include "ui/qeBrowseNetColorDlg.h"
#include "ui/qeConnectedNetDlg.h"

namespace qeTest {
namespace {

constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kWhite = 0xFFFFFF;  // Windows order

std::vector<uint32_t> Recent(const qeBrowseNetColorDlg& dlg) {
  std::vector<uint32_t> out;
  for (int i = 0; i < qeBrowseNetColorDlg::kRecent; ++i) out.push_back(dlg.GetRecent(i));
  return out;
}

TEST_F(BrowserTest, NetColourPicksAndRecentColours) {
  qeBrowseNetColorDlg dlg;
  EXPECT_TRUE(dlg.IsNoColor());
  dlg.OnSwatchClick(1419);
  dlg.OnSwatchClick(1432);
  dlg.OnSwatchClick(1419);
  std::vector<uint32_t> expected(16, kWhite);
  expected[0] = kRed;
  expected[1] = kBlue;
  EXPECT_EQ(Recent(dlg), expected);
  EXPECT_EQ(dlg.GetColor() & 0xFFFFFF, kRed);
  EXPECT_FALSE(dlg.IsNoColor());
  // A recent swatch picks its colour too (blue, now first).
  dlg.OnSwatchClick(1425);
  EXPECT_EQ(dlg.GetRecent(0), kBlue);
  EXPECT_EQ(dlg.GetRecent(1), kRed);
  // No colour after red: white with the flag, the recent colours kept.
  dlg.OnSwatchClick(1419);
  dlg.OnSwatchClick(qeBrowseNetColorDlg::IDC_NOCOLOR);
  EXPECT_EQ(dlg.GetColor() & 0xFFFFFF, kWhite);
  EXPECT_TRUE(dlg.IsNoColor());
  EXPECT_EQ(dlg.GetRecent(0), kRed);
  // Sixteen more colours push the oldest out.
  for (int i = 0; i < 16; ++i) dlg.PickColor(static_cast<uint32_t>(0x010101 * (i + 1)));
  EXPECT_EQ(dlg.GetRecent(0), 0x101010u);
  EXPECT_EQ(dlg.GetRecent(15), 0x010101u);
}

TEST_F(BrowserTest, NetColourDoubleClickPicksAndCloses) {
  qeBrowseNetColorDlg dlg(parent.get());
  plat::ui::ScriptModal(plat::ui::ModalKind::Dialog, qeBrowseNetColorDlg::IDD, [](plat::ui::ModalSession& s) {
    plat::ui::Widget* swatch = s.dialog->Item(1432);
    plat::ui::InputEvent e;
    e.button = plat::ui::InputEvent::Button::Left;
    e.kind = plat::ui::InputEvent::Kind::ButtonDown;
    swatch->OnInput(e);
    e.kind = plat::ui::InputEvent::Kind::DoubleClick;
    swatch->OnInput(e);
    return true;
  });
  EXPECT_EQ(dlg.DoModal(), plat::ui::kIdOk);
  EXPECT_EQ(dlg.GetColor() & 0xFFFFFF, kBlue);
  // "More..." takes the platform's colour (0x00RRGGBB) in Windows order;
  // a cancelled one changes nothing.
  plat::ui::ScriptModal(plat::ui::ModalKind::Colour, 0, [](plat::ui::ModalSession& s) {
    s.colour = 0x102030;
    s.End(plat::ui::kIdOk);
    return true;
  });
  dlg.ChooseMore();
  EXPECT_EQ(dlg.GetColor() & 0xFFFFFF, 0x302010u);
  plat::ui::ScriptAnswer(plat::ui::ModalKind::Colour, plat::ui::kIdCancel);
  dlg.ChooseMore();
  EXPECT_EQ(dlg.GetColor() & 0xFFFFFF, 0x302010u);
}

// Sheets 1 to 3: VCC on sheets 1 (its first group; a second one is not
// listed) and 3 (two nets, one whose only pin has no designator).
struct ConnectedFixture {
  qeSchematic* schematic = new qeSchematic();
  qeSchNet *n1 = nullptr, *n3a = nullptr, *n3b = nullptr, *other = nullptr;
  static qeSchPin* Pin(qeSchInst& inst, const char* name) {
    auto* pin = new qeSchPin();
    pin->pinName = name;
    inst.AddPin(pin);
    return pin;
  }
  static qeSchNet* Net(qeSchSameNet& group, const char* name, std::vector<qeSchPin*> pins) {
    auto* net = new qeSchNet();
    net->name = name;
    for (qeSchPin* p : pins) net->AddMember(p);
    group.AddNet(net);
    return net;
  }
  ConnectedFixture() {
    for (int i = 0; i < 3; ++i) schematic->AddSheet(new qeSchSheet());
    qeSchSheet* s1 = schematic->GetSheets().GetAt(0);
    qeSchSheet* s3 = schematic->GetSheets().GetAt(2);
    auto* u1 = new qeSchInst();
    u1->refDes = "U1";
    s1->AddItem(u1);
    auto* u2 = new qeSchInst();
    u2->refDes = "U2";
    s3->AddItem(u2);
    auto* bare = new qeSchInst();
    s3->AddItem(bare);
    auto* g1 = new qeSchSameNet();
    g1->name = "VCC";
    s1->AddItem(g1);
    n1 = Net(*g1, "VCC", {Pin(*u1, "1"), Pin(*u1, "2")});
    auto* g1b = new qeSchSameNet();
    g1b->name = "vcc";
    s1->AddItem(g1b);
    other = Net(*g1b, "vcc", {});
    auto* g3 = new qeSchSameNet();
    g3->name = "VCC";
    s3->AddItem(g3);
    n3a = Net(*g3, "vcc", {Pin(*u2, "3")});
    n3b = Net(*g3, "VCC", {Pin(*bare, "1")});
    for (int i = 0; i < 3; ++i) schematic->GetSheets().GetAt(i)->BuildTypedLists();
  }
};

TEST_F(BrowserTest, ConnectedNetsListsEverySheetOfTheName) {
  ConnectedFixture fx;
  qePCBView& sheetView = AddSchematic(fx.schematic, 3);
  qeConnectedNetDlg dlg(parent.get());
  dlg.SetFrame(&frame);
  ASSERT_TRUE(dlg.Create());
  dlg.Refresh(fx.n1);
  qeCBCGPGridCtrl& grid = *dlg.GetGrid();
  auto column = [&](int32_t col) {
    std::vector<std::string> out;
    for (int32_t row : grid.DisplayRows()) out.push_back(grid.Cell(row, col)->text);
    return out;
  };
  EXPECT_EQ(column(1), (std::vector<std::string>{"1", "3", "3"}));
  EXPECT_EQ(column(2), (std::vector<std::string>{"U1.1, U1.2", "U2.3", ""}));
  EXPECT_EQ(dlg.ItemAs<plat::ui::Edit>(qeConnectedNetDlg::IDC_NAME)->Text(), "VCC");
  EXPECT_EQ(dlg.RowNet(grid.CurrentRow()), fx.n1);
  EXPECT_EQ(dlg.GetBoundView(), &sheetView);
  const int32_t builds = dlg.GetBuildCount();
  // The same name again (any case): not rebuilt, but the net's row marked.
  dlg.Refresh(fx.n1);
  dlg.Refresh(fx.n3a);
  EXPECT_EQ(dlg.GetBuildCount(), builds);
  EXPECT_EQ(dlg.RowNet(grid.CurrentRow()), fx.n3a);

  // Choosing a row selects its net with its pins in the view.
  grid.SetCurrent(grid.DisplayRows()[0], 1);
  const auto* selected = fx.schematic->GetSelectionManager().GetList(1);
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->GetCount(), 1);  // only the first object with only-first
  EXPECT_EQ(selected->GetHead()->value, fx.n1);

  // A board view active: the list stays as it is.
  LoadBoard(nullptr);
  dlg.Refresh(fx.other);
  EXPECT_EQ(dlg.GetBuildCount(), builds);
  EXPECT_EQ(grid.DisplayRows().size(), 3u);
  // The listed view goes away: the list empties.
  frame.view = &sheetView;
  dlg.ForgetView(&sheetView);
  EXPECT_TRUE(grid.DisplayRows().empty());
  EXPECT_EQ(dlg.ItemAs<plat::ui::Edit>(qeConnectedNetDlg::IDC_NAME)->Text(), "");
}

// Strokes drawn with the stroke button over either dialog: left to right
// (6) is OK, right to left (7) Cancel; the palette's owner applies its
// colour only after OK, and the connected-net window goes away on both.
TEST_F(BrowserTest, StrokesSixAndSevenEndBothDialogs) {
  frame.Settings().SetKeyValue(qeEnvironmentINI::MDRAG, qeEnvironmentINI::KIND_PCB, 1);
  LoadBoard([](qeLibBoard& board) { AddNet(board, "GND"); });
  Nets().Refresh();
  SelectRows(Nets(), {0});
  const struct {
    const char* name;
    int32_t from, to;
    bool applied;
  } kPalette[] = {{"stroke 7", 300, 40, false}, {"stroke 6", 40, 300, true}};
  for (const auto& c : kPalette) {
    SCOPED_TRACE(c.name);
    plat::ui::ScriptModal(plat::ui::ModalKind::Dialog, qeBrowseNetColorDlg::IDD, [c](plat::ui::ModalSession& s) {
      static_cast<qeBrowseNetColorDlg*>(s.dialog)->OnSwatchClick(1419);  // red
      SwipeStroke(s.dialog->Window()->Handle(), c.from, c.to, 150);
      return true;
    });
    Nets().ShowColorDialog();
    ASSERT_FALSE(plat::ui::ModalHistory().empty());
    EXPECT_EQ(plat::ui::ModalHistory().back().result, c.applied ? plat::ui::kIdOk : plat::ui::kIdCancel);
    const plat::ui::GridCell* colour = Nets().GetGrid()->Cell(Nets().GetGrid()->DisplayRows()[0], 4);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->backColour, c.applied ? int64_t{0xFF0000} : int64_t{0xFFFFFF});
  }

  ConnectedFixture fx;
  AddSchematic(fx.schematic, 3);
  qeConnectedNetDlg dlg(parent.get());
  dlg.SetFrame(&frame);
  ASSERT_TRUE(dlg.Create());
  dlg.Refresh(fx.n1);
  for (const auto& [from, to] : {std::pair{300, 40}, std::pair{40, 300}}) {
    dlg.Window()->Show(true);
    SwipeStroke(dlg.Window()->Handle(), from, to, 200);
    EXPECT_FALSE(dlg.Window()->Visible()) << from << " to " << to;
    EXPECT_EQ(plat::ui::Widget::Captured(), nullptr);
  }
  // A stroke too short to be either leaves the window up.
  dlg.Window()->Show(true);
  SwipeStroke(dlg.Window()->Handle(), 100, 101, 200);
  EXPECT_TRUE(dlg.Window()->Visible());
}

}  // namespace
}  // namespace qeTest
