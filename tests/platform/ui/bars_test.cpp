// Ribbon, status bar and panes of the main frame.
#include "platform/ui/customize.h"
#include "platform/ui/driver.h"
#include "platform/ui/frame.h"
#include "platform/ui/panes.h"
#include "platform/ui/ribbon.h"
#include "ui_fixture.h"

namespace qeLibrary::plat::ui {
namespace {

struct EventFrame : MainFrame {
  EventFrame() : MainFrame("Norvane") {}
  intptr_t OnMessage(uint32_t m, uintptr_t wp, intptr_t lp) override {
    if (m >= kMsgKitRibbonCategory && m <= kMsgKitActiveTab)
      events.push_back({m, static_cast<intptr_t>(wp)});
    return MainFrame::OnMessage(m, wp, lp);
  }
  std::vector<std::pair<uint32_t, intptr_t>> events;
};

struct Bars : UiTest {
  void SetUp() override {
    UiTest::SetUp();
    app = std::make_unique<Application>();
    frame = std::make_unique<EventFrame>();
    app->SetMainFrame(frame.get());
    ribbon = frame->CreateRibbon();
    int32_t home = ribbon->AddCategory("Home");
    int32_t view = ribbon->AddCategory("View");
    ribbon->AddCategory("Review");
    int32_t p = ribbon->AddPanel(home, "Edit");
    ribbon->AddElement(home, p, RibbonElement::Make(1001, ElementKind::Button, "Undo"));
    ribbon->AddElement(home, p, RibbonElement::Make(1002, ElementKind::Check, "Snap"));
    RibbonElement palette = RibbonElement::Make(1003, ElementKind::Palette, "Layers");
    palette.items = {"Top", "Inner", "Bottom"};
    ribbon->AddElement(home, p, palette);
    int32_t w = ribbon->AddPanel(view, "Window");
    ribbon->AddElement(view, w, RibbonElement::Make(1238, ElementKind::Button, "Properties", 13));
    ribbon->AddElement(view, w, RibbonElement::Make(1002, ElementKind::Check, "Snap"));  // the same command twice
  }
  void TearDown() override {
    frame.reset();
    app.reset();
    UiTest::TearDown();
  }
  std::unique_ptr<Application> app;
  std::unique_ptr<EventFrame> frame;
  Ribbon* ribbon = nullptr;
};

TEST_F(Bars, RibbonElementsFollowTheirUpdateHandlersAtIdle) {
  bool snap = true, canUndo = false;
  frame->OnCommand(1001, [] {});
  frame->OnUpdate(1001, [&](CmdUI& ui) { ui.Enable(canUndo); });
  frame->OnCommand(1002, [&] { snap = !snap; });
  frame->OnUpdate(1002, [&](CmdUI& ui) { ui.SetCheck(snap ? 1 : 0); });
  Pane* props = frame->AddPane(1238, "Properties");
  frame->OnCommand(1238, [&] { props->Toggle(); });
  frame->OnUpdate(1238, [&](CmdUI& ui) { ui.SetImage(props->Visible() ? 14 : 13); });
  app->OnIdle(1);
  EXPECT_FALSE(ribbon->Element(1001)->enabled);
  EXPECT_FALSE(ribbon->Click(1001));
  for (RibbonElement* e : ribbon->Elements(1002)) EXPECT_EQ(e->checked, 1);
  EXPECT_EQ(ribbon->Element(1238)->image, 14);
  EXPECT_FALSE(ribbon->Element(1003)->enabled);  // nothing handles the palette
  EXPECT_TRUE(ribbon->Click(1238));
  EXPECT_TRUE(ribbon->Click(1002));
  app->OnIdle(1);
  EXPECT_EQ(ribbon->Element(1238)->image, 13);
  for (RibbonElement* e : ribbon->Elements(1002)) EXPECT_EQ(e->checked, 0);
  EXPECT_EQ(ribbon->Prop("element.1238"), "button,1,0,13,-1,Properties");
}

TEST_F(Bars, CategoriesPaletteAndEventsReachTheFrame) {
  EXPECT_EQ(ribbon->ActiveCategory(), 0);
  frame->events.clear();
  EXPECT_TRUE(ribbon->SetActiveCategory("Review"));
  EXPECT_FALSE(ribbon->SetActiveCategory("Missing"));
  ribbon->ShowCategory(2, false);  // hiding the active one activates the first visible
  EXPECT_EQ(ribbon->ActiveCategory(), 0);
  EXPECT_FALSE(ribbon->SetActiveCategory(2));
  ribbon->OpenBackstage();
  ribbon->Customize(3);
  ASSERT_EQ(frame->events.size(), 4u);
  EXPECT_EQ(frame->events[0], std::make_pair(kMsgKitRibbonCategory, intptr_t{2}));
  EXPECT_EQ(frame->events[1], std::make_pair(kMsgKitRibbonCategory, intptr_t{0}));
  EXPECT_EQ(frame->events[2].first, kMsgKitBackstage);
  EXPECT_EQ(frame->events[3], std::make_pair(kMsgKitCustomize, intptr_t{-3}));
  int32_t chosen = -1;
  frame->OnCommand(1003, [&] { chosen = ribbon->Element(1003)->selected; });
  std::vector<int32_t> lit;
  ribbon->OnHighlight([&](int32_t, int32_t i) { lit.push_back(i); });
  ribbon->Highlight(1003, 1);
  ribbon->Highlight(1003, -1);
  EXPECT_TRUE(ribbon->Select(1003, 2));
  EXPECT_FALSE(ribbon->Select(1003, 3));
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(lit, (std::vector<int32_t>{1, -1}));
  EXPECT_EQ(ribbon->AllCommands(), (std::vector<int32_t>{1001, 1002, 1003, 1238}));
  ribbon->SetQuickAccess({1001, 1002});
  EXPECT_EQ(ribbon->Prop("quickaccess"), "1001,1002");
}

// The quick-access bar's buttons are elements of the ribbon: chosen by id
// they take the command's text, they follow its update handler at idle and
// a click runs it only while enabled; one the ribbon does not hold keeps the
// text it was given.
TEST_F(Bars, QuickAccessButtonsFollowTheirCommands) {
  bool canUndo = false;
  int32_t undone = 0, opened = 0;
  frame->OnCommand(1001, [&] { ++undone; });
  frame->OnUpdate(1001, [&](CmdUI& ui) { ui.Enable(canUndo); });
  frame->OnCommand(1552, [&] { ++opened; });
  ribbon->SetQuickAccess(std::vector<RibbonElement>{RibbonElement::Make(1552, ElementKind::Button, "Open")});
  ribbon->SetQuickAccess(std::vector<int32_t>{1001, 1552});
  ASSERT_EQ(ribbon->QuickAccessElements().size(), 2u);
  EXPECT_EQ(ribbon->QuickAccessElements()[0].text, ribbon->Element(1001)->text);
  EXPECT_EQ(ribbon->QuickAccessElements()[1].text, "Open");
  app->OnIdle(1);
  EXPECT_FALSE(ribbon->QuickAccessElements()[0].enabled);
  EXPECT_FALSE(ribbon->Click(1001));
  canUndo = true;
  app->OnIdle(1);
  EXPECT_TRUE(ribbon->QuickAccessElements()[0].enabled);
  EXPECT_TRUE(ribbon->Click(1001));
  EXPECT_TRUE(ribbon->Click(1552));
  EXPECT_EQ(undone, 1);
  EXPECT_EQ(opened, 1);
}

TEST_F(Bars, TabRowGeometryComesFromMeasuredTexts) {
  // The fixed-metrics engine: a character is half the height wide.
  Font f;
  f.height = 16;
  ribbon->SetFont(f);
  ribbon->SetRect({0, 0, 1000, 140});
  ribbon->SetTabsLeft(50);
  auto tabs = ribbon->TabRects();
  ASSERT_EQ(tabs.size(), 3u);
  EXPECT_EQ(tabs[0].left, 50);
  EXPECT_EQ(tabs[0].right, 50 + 4 * 8 + kRibbonTabPadding);
  EXPECT_EQ(tabs[2].right, tabs[2].left + 6 * 8 + kRibbonTabPadding);
  auto [w, h] = ribbon->FreeTabArea();
  EXPECT_EQ(w, 1000 - tabs[2].right);
  EXPECT_EQ(h, ribbon->TabRowHeight());
  ribbon->ShowCategory(1, false);
  EXPECT_EQ(ribbon->TabRects().size(), 2u);
  ribbon->SetRect({0, 0, 100, 140});
  EXPECT_EQ(ribbon->FreeTabArea(), std::make_pair(0, 0));
}

TEST_F(Bars, StatusBarElementsTextWidthAndClicks) {
  StatusBar* bar = frame->CreateStatusBar();
  Font f;
  f.height = 10;
  bar->SetFont(f);
  bar->AddElement(0, "Ready");
  bar->AddElement(2001, "mil", "0000.000 mm");
  EXPECT_EQ(bar->ElementWidth(2001), 11 * 5 + 8);
  int32_t clicks = 0;
  frame->OnCommand(2001, [&] { ++clicks; });
  frame->OnUpdate(2001, [](CmdUI& ui) { ui.SetText("mm"); });
  app->OnIdle(1);
  EXPECT_EQ(bar->ElementText(2001), "mm");
  EXPECT_EQ(bar->ElementText(0), "Ready");  // untouched: no handler
  EXPECT_TRUE(bar->Click(2001));
  bar->EnableElement(2001, false);
  EXPECT_FALSE(bar->Click(2001));
  EXPECT_EQ(clicks, 1);
}

TEST_F(Bars, PanesDockShowAndSize) {
  Pane* out = frame->AddPane(1239, "Output");
  Pane* quick = frame->AddPane(1240, "Quick Menu");
  out->Dock(DockSide::Bottom);
  EXPECT_EQ(out->Side(), DockSide::Bottom);
  Pane limited(frame.get(), 1300, "Only left", kDockLeft);
  EXPECT_FALSE(limited.Dock(DockSide::Right));
  EXPECT_TRUE(limited.Dock(DockSide::Left));
  // The document area's place is taken only by a pane made for it.
  EXPECT_FALSE(out->Dock(DockSide::Centre));
  EXPECT_EQ(out->Side(), DockSide::Bottom);
  Pane page(frame.get(), 1301, "Page", kDockAny | kDockCentre);
  EXPECT_TRUE(page.Dock(DockSide::Centre));
  EXPECT_EQ(page.Prop("dock"), "centre");
  out->SetSize(150);
  out->SetDivider(-5);
  EXPECT_EQ(out->Divider(), 0);
  EXPECT_FALSE(quick->Toggle() == quick->Toggle());
  EXPECT_EQ(frame->FindPane(1240), quick);
  EXPECT_EQ(out->Prop("dock"), "bottom");
}

TEST_F(Bars, OptionsSheetCustomisesRibbonAndQuickAccess) {
  CustomizePage ribbonPage(*ribbon, false), quickPage(*ribbon, true);
  for (CustomizePage* page : {&ribbonPage, &quickPage}) {
    page->AddCommandGroup("Popular Commands", {57600, 1001});
    page->AddCommandGroup("Commands not in the Ribbon", CustomizePage::NotInRibbon(*ribbon, {57600, 1001, 57643}));
    page->AddCommandGroup("All Commands", ribbon->AllCommands());
  }
  PropertySheet sheet("Options", frame.get(), false, 150);
  sheet.AddPage(&ribbonPage, "Customize");
  sheet.AddPage(&quickPage, "Quick Access Toolbar");
  sheet.SetStartPage(1);
  ScriptModal(ModalKind::Dialog, 0, [&](ModalSession& s) {
    EXPECT_EQ(s.window->Prop("look"), "list,150");
    EXPECT_EQ(s.window->FindChild(0x3021), nullptr);  // no Apply button
    TestDriver quick(quickPage);
    EXPECT_EQ(quickPage.ItemAs<ListBox>(kCustCommands)->ItemText(1), "Undo");
    quick.Pick(kCustGroups, 1);
    EXPECT_EQ(quickPage.ItemAs<ListBox>(kCustCommands)->Count(), 2);  // 57600 and 57643
    quick.Pick(kCustCommands, 1);
    quick.Press(kCustAdd);
    quick.Press(kCustAdd);  // once only
    TestDriver(s).Pick(0x3020, 0);
    TestDriver(ribbonPage).Pick(kCustChosen, 1);  // View off
    TestDriver(s).Press(kIdOk);
    return true;
  });
  EXPECT_EQ(sheet.DoModal(), kIdOk);
  EXPECT_EQ(ribbon->QuickAccess(), (std::vector<int32_t>{57643}));
  EXPECT_FALSE(ribbon->Category(1).visible);
  EXPECT_TRUE(ribbon->Category(0).visible);
}

TEST_F(Bars, WindowListActivatesAndClosesChildFrames) {
  DocTemplate* t = app->AddDocTemplate(std::make_unique<DocTemplate>("Board", [] { return std::make_unique<Document>(); }));
  for (const char* f : {"/a.brd", "/b.brd", "/c.brd"}) t->OpenDocument(f);
  WindowListDialog dialog(*frame);
  ScriptModal(ModalKind::Dialog, 0, [&](ModalSession& s) {
    TestDriver drive(s);
    EXPECT_EQ(dialog.ItemAs<ListBox>(kWinList)->CurSel(), 2);
    drive.Pick(kWinList, 1);
    drive.Press(kWinClose);
    EXPECT_EQ(dialog.ItemAs<ListBox>(kWinList)->Count(), 2);
    drive.Pick(kWinList, 0);
    drive.Press(kWinActivate);
    return true;
  });
  EXPECT_EQ(dialog.DoModal(), kIdOk);
  EXPECT_EQ(frame->ActiveChild()->Text(), "a.brd");
  EXPECT_EQ(frame->Client()->Frames().size(), 2u);
}

TEST_F(Bars, MenuEntriesAreElementsTheUpdatePassAndClicksReach) {
  // Grid: View Grid, a line, a nested Hotkeys menu; the tab row's Cross
  // Probe button holds a menu of its own.
  RibbonElement grid = RibbonElement::Make(1121, ElementKind::MenuButton, "Grid");
  RibbonElement hotkeys = RibbonElement::Make(1352, ElementKind::MenuButton, "Hotkeys");
  hotkeys.entries = {RibbonElement::Make(1700, ElementKind::Button, "Default"),
                     RibbonElement::Make(1701, ElementKind::Button, "Allegro")};
  grid.entries = {RibbonElement::Make(1354, ElementKind::Check, "View Grid"), RibbonElement::MakeSeparator(), hotkeys};
  ASSERT_TRUE(ribbon->AddElement(1, 0, grid));
  RibbonElement probe = RibbonElement::Make(1759, ElementKind::MenuButton, "Cross Probe");
  probe.entries = {RibbonElement::Make(1249, ElementKind::Check, "Cross Probe")};
  ribbon->AddTabRowElement(probe);
  EXPECT_EQ(ribbon->Prop("menu.1121"), "1354,-,1352");
  EXPECT_EQ(ribbon->Prop("menu.1352"), "1700,1701");
  EXPECT_EQ(ribbon->Prop("tabrow"), "1759");

  bool gridOn = true, probeOn = false;
  int allegro = 0;
  frame->OnCommand(1354, [&] { gridOn = !gridOn; });
  frame->OnUpdate(1354, [&](CmdUI& ui) { ui.SetCheck(gridOn ? 1 : 0); });
  frame->OnCommand(1701, [&] { ++allegro; });
  frame->OnUpdate(1701, [](CmdUI& ui) { ui.Enable(false); });
  frame->OnCommand(1249, [&] { probeOn = !probeOn; });
  frame->OnUpdate(1249, [&](CmdUI& ui) { ui.SetCheck(probeOn ? 1 : 0); });
  app->UpdatePass();
  EXPECT_EQ(ribbon->Element(1354)->checked, 1);
  EXPECT_FALSE(ribbon->Element(1700)->enabled) << "no handler";
  EXPECT_FALSE(ribbon->Element(1701)->enabled) << "its rule";
  EXPECT_EQ(ribbon->Element(1249)->checked, 0);
  EXPECT_EQ(ribbon->Prop("element.1354"), "check,1,1,-1,-1,View Grid");

  // A click on an entry runs the entry's own command, a disabled one none.
  EXPECT_TRUE(ribbon->Click(1354));
  EXPECT_FALSE(gridOn);
  EXPECT_FALSE(ribbon->Click(1701));
  EXPECT_EQ(allegro, 0);
  EXPECT_TRUE(ribbon->Click(1249));
  app->UpdatePass();
  EXPECT_EQ(ribbon->Element(1249)->checked, 1);
  EXPECT_EQ(ribbon->Element(1354)->checked, 0);

  // Entries made at run time go in at their place and can go again.
  ASSERT_TRUE(ribbon->InsertEntry(1121, 1, RibbonElement::Make(1482, ElementKind::MenuButton, "Grids")));
  EXPECT_EQ(ribbon->Prop("menu.1121"), "1354,1482,-,1352");
  ASSERT_TRUE(ribbon->InsertEntry(1482, 99, RibbonElement::Make(1481, ElementKind::Check, "0.1  0.1")));
  EXPECT_EQ(ribbon->Element(1482)->entries.size(), 1u);
  EXPECT_FALSE(ribbon->InsertEntry(4242, 0, RibbonElement::MakeSeparator()));
  EXPECT_EQ(ribbon->RemoveEntries(1121, 1482), 1);
  EXPECT_EQ(ribbon->Prop("menu.1121"), "1354,-,1352");
  EXPECT_EQ(ribbon->Element(1481), nullptr);
}

}  // namespace
}  // namespace qeLibrary::plat::ui
