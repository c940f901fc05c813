// The application shell: command routing, update passes, accelerators,
// popups, frames, documents and MDI tab groups.
#include "platform/ui/driver.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"
#include "ui_fixture.h"

namespace qeLibrary::plat::ui {
namespace {

struct Shell : UiTest {
  void SetUp() override {
    UiTest::SetUp();
    app = std::make_unique<Application>();
    main = std::make_unique<MainFrame>("Norvane");
    app->SetMainFrame(main.get());
    tmpl = app->AddDocTemplate(std::make_unique<DocTemplate>(
        "Board", [] { return std::make_unique<Document>(); }));
  }
  void TearDown() override {
    main.reset();
    app.reset();
    UiTest::TearDown();
  }
  std::unique_ptr<Application> app;
  std::unique_ptr<MainFrame> main;
  DocTemplate* tmpl = nullptr;
};

TEST_F(Shell, CommandsGoToTheFirstTargetOfTheChain) {
  tmpl->OpenDocument("/designs/a.brd");
  View* view = main->ActiveView();
  ChildFrame* child = main->ActiveChild();
  ASSERT_NE(view, nullptr);
  std::vector<std::string> ran;
  // Command 1 is answered by all four, 2 by all but the view, and so on.
  CommandTarget* chain[] = {view, child, main.get(), app.get()};
  const char* names[] = {"view", "child", "main", "app"};
  for (int t = 0; t < 4; ++t)
    for (int32_t id = 1 + t; id >= 1; --id)
      chain[t]->OnCommand(id, [&ran, n = names[t]] { ran.push_back(n); });
  for (int32_t id = 1; id <= 5; ++id) app->Execute(id);
  EXPECT_EQ(ran, (std::vector<std::string>{"view", "child", "main", "app"}));
  EXPECT_EQ(app->CommandChain(), (std::vector<CommandTarget*>{view, child, main.get(), app.get()}));
  // Without a document only the main frame and the application remain.
  tmpl->CloseDocument(tmpl->Documents().front());
  EXPECT_EQ(app->CommandChain(), (std::vector<CommandTarget*>{main.get(), app.get()}));
}

// The idle pass paints what can be seen: a window built for later (a
// hidden dialog, a hidden page inside a shown one) keeps its invalid area
// and paints at the first idle pass after it shows.
TEST_F(Shell, IdlePaintsOnlyWhatShowsAndAHiddenWindowOnceItShows) {
  main->ShowState(ShowMode::Show);
  Widget dialog("Dialog", nullptr, 0);  // top-level, hidden as made
  Widget page("Page", main.get(), 1);
  struct Case {
    const char* name;
    Widget* parent;
    bool parentShown, shown, paints;
  } const cases[] = {
      {"shown in the shown frame", main.get(), true, true, true},
      {"hidden in the shown frame", main.get(), true, false, false},
      {"shown in a hidden dialog", &dialog, false, true, false},
      {"shown on a hidden page", &page, false, true, false},
      {"shown on a shown page", &page, true, true, true},
  };
  for (const Case& c : cases) {
    c.parent->Show(c.parentShown);
    Widget w("Static", c.parent, 2);
    w.Show(c.shown);
    w.Invalidate();
    app->OnIdle(1);
    EXPECT_EQ(w.PaintCount(), c.paints ? 1 : 0) << c.name;
    EXPECT_EQ(w.NeedsPaint(), !c.paints) << c.name;
    // Shown with everything around it, it paints at the next idle pass.
    c.parent->Show(true);
    w.Show(true);
    app->OnIdle(1);
    EXPECT_EQ(w.PaintCount(), 1) << c.name;
    EXPECT_FALSE(w.NeedsPaint()) << c.name;
  }
}

TEST_F(Shell, IdlePassAppliesUpdateStates) {
  tmpl->OpenDocument("/designs/a.brd");
  View* view = main->ActiveView();
  bool grid = true;
  main->OnCommand(10, [] {});                                   // handler only: enabled
  view->OnUpdate(11, [&](CmdUI& ui) { ui.SetCheck(grid ? 1 : 0); ui.SetText("Grid"); });
  app->OnUpdate(11, [](CmdUI& ui) { ui.Enable(false); });       // hidden behind the view's
  main->OnUpdate(12, [](CmdUI& ui) { ui.Enable(false); ui.SetImage(14); });
  std::map<int32_t, CmdUI> seen;
  main->AddUpdateSink([&](const std::vector<CommandTarget*>& chain) {
    for (int32_t id : {10, 11, 12, 13}) {
      CmdUI ui;
      ui.id = id;
      RouteUpdate(chain, ui);
      seen[id] = ui;
    }
  });
  app->OnIdle(1);
  EXPECT_TRUE(seen[10].enabled);
  EXPECT_TRUE(seen[11].enabled);
  EXPECT_EQ(seen[11].checked, 1);
  EXPECT_EQ(seen[11].text, "Grid");
  EXPECT_FALSE(seen[12].enabled);
  EXPECT_EQ(seen[12].image, 14);
  EXPECT_FALSE(seen[13].enabled);  // nothing answers it
  seen.clear();
  app->OnIdle(2);  // only the first idle call after messages updates
  EXPECT_TRUE(seen.empty());
  // A disabled command does not run, even by its accelerator.
  bool ran = false;
  main->OnCommand(12, [&] { ran = true; });
  app->Accelerators().Add({'G', kModControl, 12});
  TestDriver(main.get()).Key('G', kModControl);
  EXPECT_FALSE(ran);
  // A command the program posts to the frame (a worker's result) still runs.
  PostWindowMessage(main->Handle(), kMsgCommand, 12);
  PumpMessages();
  EXPECT_TRUE(ran);
  app->Accelerators().Add({'H', kModControl, 10});
  EXPECT_TRUE(TestDriver(main.get()).Key('H', kModControl));
}

TEST_F(Shell, RunLoopIdlesAfterMessagesAndStopsOnQuit) {
  int32_t passes = 0;
  main->AddUpdateSink([&](const std::vector<CommandTarget*>&) {
    if (++passes == 2) PostQuit(3);
    else PostWindowMessage(main->Handle(), kMsgUser);
  });
  EXPECT_EQ(app->Run(), 3);
  EXPECT_EQ(passes, 2);
}

TEST_F(Shell, PopupAnswersTheChosenEnabledCommandOrZero) {
  main->OnCommand(100, [] {});
  main->OnCommand(101, [] {});
  main->OnUpdate(101, [](CmdUI& ui) { ui.Enable(false); });
  Menu menu = Menu::FromRows({{0, 100, "&Save"}, {0, 101, "&Close"}, {0, 0, "Tab groups"}, {1, 102, "&New"}});
  ASSERT_EQ(menu.Items().size(), 3u);
  EXPECT_EQ(menu.Items()[2].sub.size(), 1u);
  struct Case {
    const char* name;
    bool scripted;
    intptr_t answer;
    int32_t expected;
  };
  const Case cases[] = {
      {"dismissed", true, 0, 0},
      {"chosen", true, 100, 100},
      {"disabled item", true, 101, 0},
      {"not in the menu", true, 555, 0},
      {"headless without a script", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.scripted) ScriptAnswer(ModalKind::Popup, c.answer);
    EXPECT_EQ(TrackPopup(menu, 10, 10, main.get()), c.expected);
  }
  EXPECT_FALSE(menu.Find(101)->enabled);  // updated before it opened
  EXPECT_FALSE(menu.Find(102)->enabled);  // no handler anywhere
}

TEST_F(Shell, TemplatesMakeFrameDocumentAndViewInOpeningOrder) {
  Document* a = tmpl->OpenDocument("/designs/a.brd");
  Document* b = tmpl->OpenDocument("/designs/b.sch");
  ASSERT_TRUE(a && b);
  MDIClient* client = main->Client();
  EXPECT_EQ(client->ClassName(), "MDIClient");
  ASSERT_EQ(client->Frames().size(), 2u);
  EXPECT_EQ(client->Frames()[0]->Text(), "a.brd");
  EXPECT_EQ(main->ActiveView()->GetDocument(), b);
  EXPECT_EQ(app->AllViews().size(), 2u);
  EXPECT_STREQ(main->ActiveChild()->RuntimeClassName(), "ChildFrame");
  client->Activate(client->Frames()[0]);
  EXPECT_EQ(main->ActiveView()->GetDocument(), a);
  // A document that refuses its file leaves nothing open.
  struct Refuse : Document {
    bool OnOpenDocument(const std::string&) override { return false; }
  };
  DocTemplate refusing("Bad", [] { return std::make_unique<Refuse>(); });
  EXPECT_EQ(refusing.OpenDocument("/designs/c.brd"), nullptr);
  EXPECT_EQ(client->Frames().size(), 2u);
  // Closing the active frame activates the newest remaining one.
  client->Frames()[0]->Close();
  EXPECT_EQ(main->ActiveView()->GetDocument(), b);
}

TEST_F(Shell, TabGroupsFollowTheirRights) {
  for (const char* f : {"/a.brd", "/b.brd", "/c.brd"}) tmpl->OpenDocument(f);
  MDIClient* c = main->Client();
  c->SetRect({0, 0, 900, 600});
  EXPECT_EQ(c->TabRights(), kTabNewVertical | kTabNewHorizontal);
  EXPECT_FALSE(c->MoveToGroup(true));
  ASSERT_TRUE(c->NewTabGroup(true));
  EXPECT_EQ(c->GroupCount(), 2);
  EXPECT_EQ(c->GroupOf(c->Active()), 1);
  EXPECT_EQ(c->TabRights(), kTabMovePrev);  // alone in its group, the last group
  EXPECT_EQ(c->TabStripRect(1).left, 450);
  auto menu = c->TabMenu(false);
  ASSERT_EQ(menu.size(), 3u);
  EXPECT_EQ(menu[2].first, 32853);
  EXPECT_FALSE(c->NewTabGroup(false));
  ASSERT_TRUE(c->MoveToGroup(false));
  EXPECT_EQ(c->GroupCount(), 1);  // an emptied group goes
  EXPECT_EQ(c->Group(0).size(), 3u);
}

TEST_F(Shell, FrameStateVetoLockAndProgress) {
  struct Vetoing : MainFrame {
    Vetoing() : MainFrame("Veto") {}
    bool CanClose() override { return allow; }
    bool allow = false;
  } frame;
  frame.SetPlacement({{10, 20, 810, 620}, ShowMode::Maximize});
  EXPECT_TRUE(IsWindowMaximized(frame.Handle()));
  EXPECT_EQ(frame.GetPlacement().normal.right, 810);
  // Maximised, the frame is laid out in the primary screen's work area; a
  // restore gives its normal rectangle back.
  EXPECT_EQ(frame.Rect().right, plat::MonitorRects().front().right);
  EXPECT_EQ(frame.Rect().bottom, plat::MonitorRects().front().bottom);
  frame.ShowState(ShowMode::Restore);
  EXPECT_EQ(frame.Rect().right, 810);
  EXPECT_EQ(frame.GetPlacement().normal.bottom, 620);
  EXPECT_FALSE(frame.Close());
  EXPECT_TRUE(frame.Alive());
  frame.LockUpdate();
  frame.LockUpdate();
  frame.UnlockUpdate();
  EXPECT_TRUE(frame.UpdateLocked());
  frame.UnlockUpdate();
  EXPECT_FALSE(frame.UpdateLocked());
  frame.SetProgress(MainFrame::ProgressState::Normal, 3, 10);
  EXPECT_EQ(frame.Prop("progress.value"), "3/10");
  app->BeginWaitCursor();
  app->BeginWaitCursor();
  app->EndWaitCursor();
  EXPECT_EQ(main->Prop("waitcursor"), "1");
  app->EndWaitCursor();
  EXPECT_EQ(main->Prop("waitcursor"), "");
  frame.allow = true;
  EXPECT_TRUE(frame.Close());
  EXPECT_FALSE(frame.Alive());
  main->DropFiles({"/x.brd", "/y.brd"});
  EXPECT_EQ(main->Client()->Frames().size(), 2u);
}

}  // namespace
}  // namespace qeLibrary::plat::ui
