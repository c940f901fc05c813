// The net-length report on the screen: a net of a loaded board measured into
// the output pane's "Net Length" page, the page with two groups of rows in
// their own colours, and the report preference dialog, all readable. Pictures go
// into the build folder for a person to look at.
#include <wx/grid.h>
#include <wx/uiaction.h>

#include <set>
#include <vector>

#include "app/CMainFrame.h"
#include "app/COutputBar.h"
#include "expect_readable.h"
#include "frame_on_screen.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qeCadPart.h"
#include "model/qeMgrPart.h"
#include "model/qeTypeCodes.h"
#include "platform/ui/driver.h"
#include "ui/qeNetLength.h"
#include "ui/qeNetLengthReportPreferenceDlg.h"
#include "ui/qeOutputNetlengthDlg.h"
#include "ui/net_length_fixtures.h"
#include "view/qePCBView.h"

namespace qeLibrary::gui {
namespace {

class NetLengthOnScreen : public FrameOnScreen {
 protected:
  NetLengthOnScreen() : FrameOnScreen("net_length_screen") {}
  void SetUp() override {
    FrameOnScreen::SetUp();
    // A board written by pcb-rnd, with several routed nets.
    view = ShowBoard("/tests/formats/pads/data/pcbrnd_v2005.asc");
    ASSERT_NE(view, nullptr);
  }
  void Save(wxWindow* window, const char* name) {
    wxImage shot = presenter->Capture(window);
    ASSERT_TRUE(shot.IsOk());
    shot.SaveFile((BuildFolder() / name).string(), wxBITMAP_TYPE_PNG);
  }

  qePCBView* view = nullptr;
};

TEST_F(NetLengthOnScreen, AMeasuredNetFillsThePageAndThePreferenceDialogReads) {
  qeLibBoard& board = *view->GetBoardPtr();
  ASSERT_NE(board.GetNetManager(), nullptr);
  // Nets are measured one after the other until two gave rows.
  COutputBar* bar = frame->GetOutputBar();
  auto* page = dynamic_cast<qeOutputNetlengthDlg*>(bar->GetPage(COutputBar::TAB_NETLENGTH));
  ASSERT_NE(page, nullptr);
  // The routed net, measured by connection.
  qeCadNet* net = board.GetNetManager()->FindNet("N1");
  ASSERT_NE(net, nullptr);
  board.GetSelectionManager().ClearSelection();
  board.GetSelectionManager().SetObjectMode(net, true, 1);
  ASSERT_TRUE(app.Execute(1607));
  ASSERT_FALSE(page->GetGrid()->DisplayRows().empty());
  EXPECT_TRUE(bar->Visible());
  EXPECT_EQ(bar->ActiveTab(), COutputBar::TAB_NETLENGTH);
  wxGrid* grid = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    wxWindow* box = presenter->WindowOf(page->GetGrid()->Handle());
    grid = box != nullptr ? dynamic_cast<wxGrid*>(box) : nullptr;
    if (grid == nullptr && box != nullptr)
      for (wxWindow* c : box->GetChildren())
        if (auto* g = dynamic_cast<wxGrid*>(c)) grid = g;
    return grid != nullptr && grid->IsShownOnScreen() &&
           grid->GetNumberRows() == static_cast<int>(page->GetGrid()->DisplayRows().size());
  }));
  Settle();
  EXPECT_EQ(grid->GetColLabelValue(1), "Net Name");
  EXPECT_EQ(grid->GetColLabelValue(2), "Connection");
  Save(top, "gui_net_length_page_frame.png");
  Save(presenter->WindowOf(bar->Handle()), "gui_net_length_page.png");
  ExpectReadable(*presenter, *page->Window(), {1, {qeOutputNetlengthDlg::IDC_GRID}});

  // A real click on the first row selects its objects in the view. It goes
  // through the desktop, so it also proves the page, not the notebook's own
  // empty panel under it, takes the pointer right after the report opened
  // its tab.
  board.GetSelectionManager().ClearSelection();
  wxUIActionSimulator sim;
  wxRect cell = grid->CellToRect(0, 1);
  sim.MouseMove(WxPresenter::ScreenRect(grid->GetGridWindow()).GetPosition() + cell.GetPosition() +
                wxPoint(cell.width / 2, cell.height / 2));
  sim.MouseClick();
  EXPECT_TRUE(presenter->ProcessUntil([&] { return board.GetSelectionManager().GetList(1)->GetCount() > 0; }));
  EXPECT_EQ(page->GetGrid()->CurrentRow(), page->GetGrid()->DisplayRows()[0]);
  EXPECT_GT(board.GetSelectionManager().GetList(1)->GetCount(), 0);
  Settle();
  Save(top, "gui_net_length_row_selected.png");

  // The preference dialog, opened by the page's button.
  plat::ui::TestDriver(*page).Press(qeOutputNetlengthDlg::IDC_PREFERENCE);
  auto* dialog = dynamic_cast<qeNetLengthReportPreferenceDlg*>(frame->GetToolDialog(qeNetLengthReportPreferenceDlg::IDD));
  ASSERT_NE(dialog, nullptr);
  wxWindow* window = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    window = presenter->WindowOf(dialog->Window()->Handle());
    return WxPresenter::OnScreen(window);
  }));
  Settle();
  Save(window, "gui_net_length_preference.png");
  ExpectReadable(*presenter, *dialog->Window());
  EXPECT_EQ(plat::ui::TestDriver(*dialog).Text(qeNetLengthReportPreferenceDlg::IDC_ER), "4.2");
}

// Two connections of a board built in code, on a page of its own: each
// group in its colour, the connection through R1 named by the part.
TEST_F(GuiTest, TwoGroupsOfRowsReadInTheirColours) {
  qeTest::NetLengthBoard b;
  auto part = [&](const char* refDes, const char* net, double x) {
    qeInstComp* c = b.Part(refDes, refDes, {{net, x, 0}, {"", x + 7, 300}, {"", x + 19, 500}, {"", x + 31, 700}});
    for (int32_t p = 0; p < c->GetPins().GetCount(); ++p)
      c->GetPins().GetAt(p)->SetQualifiedName((std::string(refDes) + "." + std::to_string(p + 1)).c_str());
  };
  part("U1", "A", 0);
  qeInstComp* r1 = b.Resistor("R1", {"A", 100, 0}, {"B", 120, 0});
  r1->GetPins().GetAt(0)->SetQualifiedName("R1.1");
  r1->GetPins().GetAt(1)->SetQualifiedName("R1.2");
  part("U2", "B", 300);
  part("U3", "C", 1000);
  part("U4", "C", 1400);
  b.Track("A", 1, {{0, 0}, {100, 0}});
  b.Track("B", 1, {{120, 0}, {300, 0}});
  b.Track("C", 1, {{1000, 0}, {1200, 0}});
  b.Track("C", 1, {{1200, 0}, {1400, 0}});
  b.Derive();
  b.Select(b.Net("A"));
  b.Select(b.Net("C"));
  qeNetLength engine;
  engine.SetBoard(&b.board());
  engine.Run();

  plat::ui::DialogTemplate t;
  t.caption = "Net Length";
  t.rect = {0, 0, 900, 220};
  plat::ui::Dialog host(t);
  ASSERT_TRUE(host.Create());
  qeOutputNetlengthDlg page;
  page.SetEngine(&engine);
  ASSERT_TRUE(page.CreateAsChild(host.Window()));
  page.Window()->SetRect({0, 0, 900, 220});
  page.LayoutControls(900, 220);
  page.Window()->Show(true);
  page.Refresh(&b.board());
  host.Window()->Show(true);
  ASSERT_EQ(page.GetGrid()->DisplayRows().size(), 2u);
  const int32_t first = page.GetGrid()->DisplayRows()[0], second = page.GetGrid()->DisplayRows()[1];
  EXPECT_NE(page.GetGrid()->Cell(first, 1)->backColour, page.GetGrid()->Cell(second, 1)->backColour);
  EXPECT_EQ(page.GetGrid()->Cell(first, 2)->text, "U1.1 >R1 >U2.1");
  wxWindow* top = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    top = presenter->WindowOf(host.Window()->Handle());
    return WxPresenter::OnScreen(top);
  }));
  int rounds = 0;
  presenter->ProcessUntil([&] { return ++rounds > 20; });
  wxImage shot = presenter->Capture(top);
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_net_length_groups.png").string(), wxBITMAP_TYPE_PNG);
  ExpectReadable(*presenter, *page.Window(), {1, {qeOutputNetlengthDlg::IDC_GRID}});
  page.EndDialog(0);
  host.EndDialog(0);
  engine.Clear();
}

}  // namespace
}  // namespace qeLibrary::gui
