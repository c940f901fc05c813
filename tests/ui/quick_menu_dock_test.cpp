// The quick menu's strip and page pane: clicks on the strip's picture, the
// first opening's width, and keys typed in the page pane.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/hotspot_picture.h"
#include "ui/qeQBrowserDlg.h"
#include "ui/qeQuickMenuDock.h"
#include "ui/qeQuickMenuLayerDlg.h"
#include "view/tool_dialog_fixture.h"

namespace qeTest {
namespace {

// Stands in for the frame: each request is appended to calls as text, so a test can compare both
// content and order. ShowPagePane also shows or hides the real pane, which is what lets tests
// check pages->Visible().
class DockHost : public qeQuickMenuHost {
 public:
  qePCBView* GetActiveView() override { return active; }
  void ShowPagePane(bool show) override {
    calls.push_back(show ? "show pane" : "hide pane");
    if (pane != nullptr) pane->Show(show);
  }
  void SendKeyToView(int32_t key) override { calls.push_back("view key " + std::to_string(key)); }
  void ShowKeyIn(qePCBView&, int32_t key) override { calls.push_back("key-in " + std::to_string(key)); }
  void ShowReviewCategory() override { calls.push_back("review category"); }
  qePCBView* active = nullptr;
  plat::ui::Pane* pane = nullptr;
  std::vector<std::string> calls;
};

// Gives the Browser page no view, so that page is built here without a design behind it.
class BrowserHost : public qeBrowserHost {
 public:
  qePCBView* GetBrowserView() override { return nullptr; }
};

class QuickMenuDockTest : public ToolDialogTest {
 protected:
  void SetUp() override {
    ToolDialogTest::SetUp();
    plat::ui::ResetKit();
    // This flag is reached through a static accessor and outlives a fixture, so an opening in an
    // earlier test would otherwise use up the first opening for this one.
    qeQuickMenuItemsDock::FirstPageShown() = false;
    frameWindow = std::make_unique<plat::ui::Widget>("Frame", nullptr);
    frameWindow->SetRect({0, 0, 1200, 800});
    // The page pane has to exist before the strip, because CreateStrip takes it as the pane to
    // drive.
    pages = frameWindow->Add<qeQuickMenuItemsDock>(frameWindow.get(), 137, "Quick", plat::ui::kDockRight);
    strip = frameWindow->Add<qeQuickMenuDock>(frameWindow.get(), 137, "Quick", plat::ui::kDockRight);
    pages->SetRect({700, 0, 1140, 800});
    strip->SetRect({1140, 0, 1200, 800});
    host.active = board.get();
    host.pane = pages;
    ASSERT_TRUE(pages->CreatePages(&host));
    ASSERT_TRUE(pages->CreateBrowser(&browserHost, nullptr));
    ASSERT_TRUE(strip->CreateStrip(&host, pages));
    // Starts every test with no page open. The calls this makes are cleared next, so tests see
    // only their own.
    strip->ShowPage(2);
    host.calls.clear();
  }
  void TearDown() override {
    // The widgets go first, while the kit, the host they were given and the base fixture's views
    // still exist.
    frameWindow.reset();
    plat::ui::ResetKit();
    ToolDialogTest::TearDown();
  }
  // A click on the strip's icon of `page` (its hot spot, top to bottom:
  // collapse, Browser, Find, Layer, Review).
  void ClickIcon(int32_t page) {
    // Pages are not numbered in strip order, so the page is turned into a slot and the click lands
    // mid-slot. Page 4 is slot 2, which gives y = 2 * 60 + 30 = 150.
    const int32_t slot = page == 2 ? 0 : page == 5 ? 1 : page == 4 ? 2 : page == 3 ? 3 : 4;
    plat::ui::InputEvent e;
    e.kind = plat::ui::InputEvent::Kind::ButtonDown;
    e.button = plat::ui::InputEvent::Button::Left;
    e.x = 30;
    e.y = slot * 60 + 30;
    plat::ui::DeliverInput(strip->GetStrip().GetPicture()->Handle(), e);
  }
  int32_t Picture() { return strip->GetStrip().GetPicture()->Image(); }

  DockHost host;
  BrowserHost browserHost;
  std::unique_ptr<plat::ui::Widget> frameWindow;
  qeQuickMenuItemsDock* pages = nullptr;
  qeQuickMenuDock* strip = nullptr;
};

TEST_F(QuickMenuDockTest, StripClicksOpenAndCollapsePages) {
  struct Step {
    const char* what;
    bool schematic;
    int32_t icon;
    int32_t shown;     // the page open afterwards (2: none)
    int32_t picture;   // the strip's picture afterwards
    const char* caption;
  };
  // The steps share one pane and run in order, each starting from the page the last one left open.
  // A collapse keeps the caption of the page just closed, and the refused Layer click on a
  // schematic leaves Review open.
  const Step steps[] = {
      {"top icon with nothing open does nothing", false, 2, 2, 354, "Quick"},
      {"Layer opens", false, 3, 3, 355, "Layer"},
      {"Layer again collapses", false, 3, 2, 354, "Layer"},
      {"Layer a third time opens", false, 3, 3, 355, "Layer"},
      {"Find replaces Layer", false, 4, 4, 353, "Find"},
      {"the top icon collapses", false, 2, 2, 354, "Find"},
      {"Browser opens", false, 5, 5, 352, "Browser"},
      {"Review opens", false, 6, 6, 356, "Review"},
      {"Layer on a schematic opens nothing", true, 3, 6, 356, "Review"},
      {"Browser on a schematic opens", true, 5, 5, 352, "Browser"},
  };
  pages->SetText("Quick");
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    host.active = s.schematic ? schematicView.get() : board.get();
    ClickIcon(s.icon);
    // When shown is 2, none of the four pages may report itself shown.
    for (int32_t page : {3, 4, 5, 6}) EXPECT_EQ(pages->IsPageShown(page), page == s.shown) << page;
    EXPECT_EQ(pages->IsPageShown(2), s.shown == 2);
    EXPECT_EQ(pages->Visible(), s.shown != 2);
    EXPECT_EQ(Picture(), s.picture);
    EXPECT_EQ(pages->Text(), s.caption);
  }
  // The layer page open on a board collapses once a schematic is active.
  host.active = board.get();
  ClickIcon(3);
  ASSERT_TRUE(pages->IsPageShown(3));
  host.active = schematicView.get();
  ClickIcon(4);
  EXPECT_TRUE(pages->IsPageShown(4));
  host.active = board.get();
  ClickIcon(3);
  host.active = schematicView.get();
  // Unlike the table's schematic step, Layer itself is the open page here, so the click closes it
  // instead of changing nothing.
  ClickIcon(3);
  EXPECT_TRUE(pages->IsPageShown(2));
  // A number beyond the pages answers true and shows the plain picture.
  EXPECT_TRUE(pages->IsPageShown(9));
  strip->ShowPage(9);
  EXPECT_EQ(Picture(), 198);
  // The page pane's own close button collapses as the top icon does: the
  // strip shows no page chosen, and the Layer icon opens again at once.
  host.active = board.get();
  ClickIcon(3);
  ASSERT_TRUE(pages->IsPageShown(3));
  pages->OnCloseButton();
  EXPECT_FALSE(pages->Visible());
  EXPECT_TRUE(pages->IsPageShown(2));
  EXPECT_EQ(Picture(), 354);
  EXPECT_EQ(pages->GetCurrentPage(), 2);
  // A click on the icon of an open page collapses it, so this opens the page only if the close
  // button also reset the current page.
  ClickIcon(3);
  EXPECT_TRUE(pages->IsPageShown(3));
}

TEST_F(QuickMenuDockTest, OnlyTheFirstOpeningWidensANarrowPane) {
  struct Case {
    int32_t before;
    int32_t after;
  };
  // The first opening raises the width to at least 391 and never narrows it: 390 grows by one, 391
  // and 500 stay.
  for (const Case c : {Case{200, 391}, Case{390, 391}, Case{391, 391}, Case{500, 500}}) {
    SCOPED_TRACE(c.before);
    qeQuickMenuItemsDock::FirstPageShown() = false;
    // Collapsing first makes the next call a real opening, since the previous case left page 3
    // open.
    strip->ShowPage(2);
    pages->SetSize(c.before);
    strip->ShowPage(3);
    EXPECT_EQ(pages->Size(), c.after);
  }
  // Later openings, before and after a collapse, keep the user's width.
  pages->SetSize(250);
  // The flag is still set from the last case above. The list covers switching pages directly (4 to
  // 5) and reopening after a collapse (2 to 3, 2 to 6).
  for (int32_t page : {4, 5, 2, 3, 2, 6}) {
    strip->ShowPage(page);
    EXPECT_EQ(pages->Size(), 250) << page;
  }
  // A collapse before any opening leaves the first opening to come.
  qeQuickMenuItemsDock::FirstPageShown() = false;
  pages->SetSize(200);
  strip->ShowPage(2);
  EXPECT_EQ(pages->Size(), 200);
  strip->ShowPage(5);
  EXPECT_EQ(pages->Size(), 391);
}

TEST_F(QuickMenuDockTest, ReviewPageBringsTheReviewCategoryOnABoard) {
  strip->ShowPage(6);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"show pane", "review category"}));
  host.calls.clear();
  host.active = schematicView.get();
  // Page 6 is already open, yet the pane is shown again: ShowPage does not toggle as a click on
  // the icon does.
  strip->ShowPage(6);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"show pane"}));
}

// Keys typed in the page pane: text fields keep theirs, other controls
// hand them on to the view as hot keys.
TEST_F(QuickMenuDockTest, KeysReachTheViewExceptFromTextFields) {
  strip->ShowPage(3);
  qeQDisplayControlLayerDlg& page = pages->GetLayerHost()->GetPage();
  page.GetGrid()->SetFocus();
  auto type = [](plat::ui::Widget& target, int32_t key) {
    target.SetFocus();
    plat::ui::InputEvent e;
    e.kind = plat::ui::InputEvent::Kind::KeyDown;
    e.key = key;
    plat::ui::DeliverInput(target.Handle(), e);
  };
  struct Case {
    const char* what;
    plat::ui::Widget* target;
    bool reaches;
  };
  auto* setBox = page.Item(qeQDisplayControlLayerDlg::IDC_SET_BOX);
  // Put on the Find page while the Layer page is open; the key is delivered to the control's own
  // handle.
  auto* findBox = pages->GetPageDialog(4)->Window()->Add<plat::ui::Edit>(pages->GetPageDialog(4)->Window(), 1001);
  const Case cases[] = {
      {"the layer grid", page.GetGrid(), true},
      {"a button", page.Item(qeQDisplayControlLayerDlg::IDC_ANYTHING), true},
      {"the set box", setBox, false},
      {"the find box", findBox, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.calls.clear();
    type(*c.target, 'A');
    type(*c.target, '5');
    std::vector<std::string> toView;
    // Focus changes and page code may record other requests, so only calls that begin with one of
    // the two key prefixes count.
    for (const std::string& call : host.calls)
      if (call.rfind("view key", 0) == 0 || call.rfind("key-in", 0) == 0) toView.push_back(call);
    // Two typed keys make four calls in total; how they divide between the two kinds is not
    // checked.
    if (c.reaches)
      EXPECT_EQ(toView.size(), 4u);
    else
      EXPECT_TRUE(toView.empty());
  }
}

TEST(QuickMenuPictures, EveryStripPictureIsAResource) {
  for (int32_t page : {1, 2, 3, 4, 5, 6}) {
    std::string_view bytes;
    EXPECT_TRUE(plat::FindResource(static_cast<uint16_t>(qeQuickMenuPicture(page)), "PNG", bytes)) << page;
    // A PNG signature has a non-letter byte first, so its name starts at offset 1.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
  }
  for (uint16_t id : {422, 423, 428, 429, 430, 431}) {
    std::string_view bytes;
    EXPECT_TRUE(plat::FindResource(id, "PNG", bytes)) << id;
  }
}

TEST(HotSpotPicture, ClickReportsTheSpotUnderThePoint) {
  plat::ui::ResetKit();
  plat::ui::Widget parent("Dialog", nullptr);
  auto* picture = parent.Add<plat::ui::HotSpotPicture>(&parent, 127);
  picture->AddHotSpot(2, {0, 0, 60, 60});
  picture->AddHotSpot(5, {0, 60, 60, 120});
  // The point (15, 75) lies in spots 5 and 7 and must give 7.
  picture->AddHotSpot(7, {10, 70, 20, 80});  // added later: wins inside
  struct Case {
    int32_t x, y, spot;
  };
  // Right and bottom edges lie outside a spot: (59, 59) is still 2, (60, 10) hits nothing, and
  // (30, 60) already belongs to 5. A miss gives 0.
  for (const Case c : {Case{0, 0, 2}, Case{59, 59, 2}, Case{30, 60, 5}, Case{15, 75, 7}, Case{60, 10, 0},
                       Case{30, 120, 0}, Case{-1, 5, 0}}) {
    EXPECT_EQ(picture->Click(c.x, c.y), c.spot) << c.x << "," << c.y;
    // A miss also overwrites the remembered spot, so after 7 the click at (60, 10) leaves 0.
    EXPECT_EQ(picture->LastHotSpot(), c.spot);
  }
  picture->ClearHotSpots();
  // This point was in spot 2 before the spots were cleared.
  EXPECT_EQ(picture->HotSpotAt(5, 5), 0);
  plat::ui::ResetKit();
}

}  // namespace
}  // namespace qeTest
