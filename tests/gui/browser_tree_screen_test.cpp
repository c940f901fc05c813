// The browser tree on the screen: a board with its layers and a filled
// Attachments node in the quick-menu pane, the active layer in bold, and
// the board's context menu. Pictures go into the build folder for a
// person to look at.
#include <wx/timer.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <fstream>

#include "app/qeProgramFrameParts.h"
#include "frame_on_screen.h"
#include "model/qeLibBoard.h"
#include "platform/ui/driver.h"
#include "render/qeDisplayDB.h"
#include "ui/qeBrowserTreeDlg.h"
#include "ui/qeQBrowserDlg.h"

namespace qeLibrary::gui {
namespace {

// Puts the program's browser tree on the screen with a loaded board and checks what wx shows
// against the expected labels. Each test rebuilds the browser, shows the pane and waits until the
// wx tree holds as many items as the kit tree has visible. A timer reads the labels of the board's
// menu and closes it, while the test itself is busy clicking or waiting. One test clicks through
// the kit's driver, the other with simulated mouse input.
class BrowserTreeOnScreen : public FrameOnScreen {
 protected:
  BrowserTreeOnScreen() : FrameOnScreen("browser_tree") {}
  void SetUp() override {
    FrameOnScreen::SetUp();
    parts = std::make_unique<qeProgramFrameParts>(*frame);
    frame->SetParts(parts.get());
  }
  // The frame was given a raw pointer to parts, so parts is released only after the base has torn
  // down.
  void TearDown() override {
    FrameOnScreen::TearDown();
    parts.reset();
  }
  std::unique_ptr<qeProgramFrameParts> parts;
};

TEST_F(BrowserTreeOnScreen, ABoardItsLayersAndItsAttachmentsAndTheBoardMenu) {
  qePCBView* view = ShowBoard();
  ASSERT_NE(view, nullptr);
  for (const char* name : {"assembly notes.pdf", "stackup.xlsx", "README.txt", "layout review.docx"}) {
    // The unnamed stream closes at the end of the statement, so the file is complete before it is
    // attached.
    std::ofstream(tmp / name) << "attached";
    frame->AddAttachment({"Attachments", (tmp / name).string()});
  }
  view->GetDisplay().SetActiveLayerOnly(1);
  view->GetDisplay().SetActiveLayer(2);
  parts->RebuildBrowser();
  qeBrowserLeftDlg* tree = parts->GetBrowserTree();
  ASSERT_NE(tree, nullptr);
  auto* dock = dynamic_cast<qeQuickMenuItemsDock*>(frame->GetQuickItemsPane());
  ASSERT_TRUE(dock);
  dock->Show(true);
  wxTreeCtrl* tc = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    tc = dynamic_cast<wxTreeCtrl*>(presenter->WindowOf(tree->GetTree()->Handle()));
    return tc && WxPresenter::OnScreen(tc) && tc->GetCount() == tree->GetTree()->VisibleItems().size();
  })) << "the tree did not show its items";
  Settle();
  // The screen shows the model's labels, the active layer in bold.
  std::vector<std::string> shown;
  int bold = 0;
  // A std::function, because the walk calls itself. Each parent is pushed before its children, so
  // the flat list follows the tree from top to bottom.
  std::function<void(wxTreeItemId)> walk = [&](wxTreeItemId parent) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tc->GetFirstChild(parent, cookie); c.IsOk(); c = tc->GetNextChild(parent, cookie)) {
      shown.push_back(std::string(tc->GetItemText(c).utf8_str()));
      if (tc->IsBold(c)) {
        ++bold;
        EXPECT_EQ(shown.back(), "2:GND");
      }
      walk(c);
    }
  };
  walk(tc->GetRootItem());
  // The check inside the walk says nothing when no item is bold; this count requires exactly one.
  EXPECT_EQ(bold, 1);
  // The attachments are expected in another order than they were added: README.txt leads because
  // capitals come before small letters in a plain character comparison.
  const std::vector<std::string> expected = {std::string(view->GetBoardPtr()->GetName()),
                                             "1:TOP",
                                             "2:GND",
                                             "3:PWR",
                                             "4:BOTTOM",
                                             "Attachments (4)",
                                             "README.txt",
                                             "assembly notes.pdf",
                                             "layout review.docx",
                                             "stackup.xlsx"};
  EXPECT_EQ(shown, expected);
  if (wxImage shot = presenter->Capture(presenter->WindowOf(dock->Handle())); shot.IsOk())
    shot.SaveFile((BuildFolder() / "gui_browser_tree.png").string(), wxBITMAP_TYPE_PNG);
  if (wxImage shot = presenter->Capture(top); shot.IsOk())
    shot.SaveFile((BuildFolder() / "gui_browser_tree_frame.png").string(), wxBITMAP_TYPE_PNG);

  // A right click on the board opens its menu.
  bool menuShown = false;
  std::vector<std::string> labels;
  wxTimer poll;
  poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    GtkWidget* menu = ShownPopupMenu();
    // Ticks pass until a menu exists. The flag is set before the slower steps, so a tick that
    // arrives during Settle returns here and the labels are read once.
    if (menuShown || !menu) return;
    menuShown = true;
    labels = MenuLabels(menu);
    Settle();
    if (wxImage shot = presenter->Capture(top); shot.IsOk())
      shot.SaveFile((BuildFolder() / "gui_browser_tree_menu.png").string(), wxBITMAP_TYPE_PNG);
    gtk_menu_popdown(GTK_MENU(menu));
  });
  // Started before the click, so that the menu can be closed even if the click does not return
  // while it is open.
  poll.Start(50);
  plat::ui::TestDriver driver(*tree);
  driver.ClickTreeItem(qeBrowserLeftDlg::IDC_TREE, tree->GetTree()->ChildrenOf(0).front(), 0, true);
  EXPECT_TRUE(presenter->ProcessUntil([&] { return menuShown && !ShownPopupMenu() && !plat::ui::InnermostModal(); }));
  poll.Stop();
  EXPECT_EQ(labels, (std::vector<std::string>{"Add gerber...", "Import Layer...", "Export Layer...", "Rename",
                                              "Close all", "Delete"}));
}

// A real right click on the board's entry of the tree on the screen opens
// the board's menu (wx alone opened nothing).
TEST_F(BrowserTreeOnScreen, ARealRightClickOnTheBoardOpensItsMenu) {
  ASSERT_NE(ShowBoard(), nullptr);
  parts->RebuildBrowser();
  qeBrowserLeftDlg* tree = parts->GetBrowserTree();
  ASSERT_NE(tree, nullptr);
  auto* dock = dynamic_cast<qeQuickMenuItemsDock*>(frame->GetQuickItemsPane());
  ASSERT_TRUE(dock);
  dock->Show(true);
  wxTreeCtrl* tc = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    tc = dynamic_cast<wxTreeCtrl*>(presenter->WindowOf(tree->GetTree()->Handle()));
    return tc && WxPresenter::OnScreen(tc) && tc->GetCount() == tree->GetTree()->VisibleItems().size();
  }));
  Settle();
  wxTreeItemIdValue cookie;
  const wxTreeItemId board = tc->GetFirstChild(tc->GetRootItem(), cookie);
  ASSERT_TRUE(board.IsOk());
  ASSERT_EQ(tc->GetItemText(board), "board");
  wxRect at;
  // The last argument asks for the rectangle of the label only, so its centre lies on the text and
  // not on the empty part of the row.
  ASSERT_TRUE(tc->GetBoundingRect(board, at, true));
  bool menuShown = false;
  std::vector<std::string> labels;
  wxTimer poll;
  poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    GtkWidget* menu = ShownPopupMenu();
    if (menuShown || !menu) return;
    menuShown = true;
    labels = MenuLabels(menu);
    gtk_menu_popdown(GTK_MENU(menu));
  });
  poll.Start(50);
  wxUIActionSimulator sim;
  // The rectangle is in client coordinates and the simulator wants screen ones. A label at (20,
  // 2), 60 wide and 18 high, gives the client point (50, 11).
  sim.MouseMove(tc->ClientToScreen(at.GetPosition() + wxPoint(at.width / 2, at.height / 2)));
  // The condition is never true, so events are processed for the whole limit of 200 and the
  // pointer's move can arrive before the button goes down.
  presenter->ProcessUntil([] { return false; }, 200);
  sim.MouseClick(wxMOUSE_BTN_RIGHT);
  EXPECT_TRUE(presenter->ProcessUntil([&] { return menuShown && !ShownPopupMenu(); }, 5000));
  poll.Stop();
  EXPECT_EQ(labels, (std::vector<std::string>{"Add gerber...", "Import Layer...", "Export Layer...", "Rename",
                                              "Close all", "Delete"}));
}

}  // namespace
}  // namespace qeLibrary::gui
