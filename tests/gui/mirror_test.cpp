// The wx widgets mirror the kit's model, and input on them reaches it.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <atomic>
#include <thread>

#include "gui_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/grid.h"
#include "platform/ui/panes.h"
#include "platform/ui/proplist.h"
#include "platform/ui/ribbon.h"
#include "platform/ui/tree.h"

namespace qeLibrary::gui {
namespace {

namespace ui = plat::ui;

enum : int32_t {
  kOk = ui::kIdOk,
  kApply = 100,
  kCheck,
  kRadioA,
  kRadioB,
  kEdit,
  kCombo,
  kList,
  kListView,
  kLabel,
  kSpin,
  kSlider,
  kTabs,
  kProgress
};

ui::DialogTemplate Controls() {
  ui::DialogTemplate t;
  t.id = 900;
  t.caption = "Layer settings";
  t.rect = {40, 30, 520, 400};
  using K = ui::ItemKind;
  t.items = {
      {kOk, K::Button, "OK", {380, 330, 460, 356}, ui::kItemDefault},
      {kApply, K::Button, "Apply", {290, 330, 370, 356}, 0},
      {kCheck, K::Check, "Show pads", {10, 8, 200, 32}, 0},
      {kRadioA, K::Radio, "Top", {10, 38, 100, 62}, ui::kItemGroup},
      {kRadioB, K::Radio, "Bottom", {110, 38, 200, 62}, 0},
      {kEdit, K::Edit, "10.5", {10, 70, 200, 96}, 0},
      {kCombo, K::Combo, "", {10, 106, 200, 132}, 0},
      {kList, K::List, "", {220, 10, 460, 110}, 0},
      {kListView, K::ListView, "", {220, 120, 460, 230}, 0},
      {kLabel, K::Static, "Units:", {10, 140, 200, 160}, 0},
      {kSpin, K::Spin, "", {10, 166, 90, 204}, 0},
      {kSlider, K::Slider, "", {100, 170, 200, 200}, 0},
      {kTabs, K::Tab, "", {10, 240, 200, 300}, 0},
      {kProgress, K::Progress, "", {220, 240, 460, 262}, 0},
  };
  return t;
}

// The keys both sides name for a control, as the model has them.
std::map<std::string, std::string> ModelView(ui::Widget& w, const std::map<std::string, std::string>& seen) {
  std::map<std::string, std::string> out;
  for (const auto& [key, value] : seen) {
    if (key == "rect") {
      plat::WindowRect r = w.Rect();
      out[key] = std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                 std::to_string(r.bottom);
    } else if (key == "count" || key.starts_with("item.") || key == "sel" || key == "text" || key == "enabled" ||
               key == "visible" || key == "check" || key == "pos" || key == "range" || key.starts_with("tab.") ||
               key.starts_with("cell.")) {
      out[key] = w.Prop(key);
    }
  }
  // A list view's rows are its "rows" property.
  if (seen.count("rows")) out["rows"] = w.Prop("rows");
  return out;
}

class ControlsDialog : public ui::Dialog {
 public:
  ControlsDialog() : ui::Dialog(Controls()) {
    OnCommand(kApply, [this] { ++applied; });
  }
  int applied = 0;
};

TEST_F(GuiTest, DialogControlsMirrorTheModelAfterScriptedChanges) {
  ControlsDialog dlg;
  ASSERT_TRUE(dlg.Create());
  dlg.Window()->Show(true);
  auto* combo = dlg.ItemAs<ui::ComboBox>(kCombo);
  auto* list = dlg.ItemAs<ui::ListBox>(kList);
  auto* view = dlg.ItemAs<ui::ListView>(kListView);
  auto* tabs = dlg.ItemAs<ui::TabControl>(kTabs);
  // Rounds of changes a program makes; after each the widgets equal the model.
  // A GTK radio group always shows one button checked: the model's groups
  // start with one checked here too.
  dlg.ItemAs<ui::RadioButton>(kRadioA)->SetChecked(true);
  std::vector<std::function<void()>> rounds = {
      [] {},
      [&] {
        for (const char* u : {"mil", "mm", "inch"}) combo->AddString(u, 3);
        combo->SetCurSel(1);
        list->AddString("Top copper");
        list->AddString("Inner 1");
        list->AddString("Bottom copper");
        list->SetCurSel(2);
        view->AddColumn("Net", 120);
        view->AddColumn("Pins", 60);
        view->InsertRow(0, "GND");
        view->SetCell(0, 1, "212");
        view->InsertRow(1, "VCC");
        view->SetCell(1, 1, "40");
        view->SetCurSel(1);
        tabs->AddTab("General");
        tabs->AddTab("Colours");
        tabs->SetCurSel(1);
      },
      [&] {
        dlg.ItemAs<ui::CheckBox>(kCheck)->SetCheck(1);
        dlg.ItemAs<ui::RadioButton>(kRadioA)->SetChecked(false);
        dlg.ItemAs<ui::RadioButton>(kRadioB)->SetChecked(true);
        dlg.Item(kEdit)->SetText("0.25");
        dlg.Item(kLabel)->SetText("Units (drawing):");
        dlg.Item(kApply)->Enable(false);
        dlg.ItemAs<ui::Spin>(kSpin)->SetRange(1, 9);
        dlg.ItemAs<ui::Spin>(kSpin)->SetPos(4);
        dlg.ItemAs<ui::Slider>(kSlider)->SetRange(0, 255);
        dlg.ItemAs<ui::Slider>(kSlider)->SetPos(204);
        dlg.ItemAs<ui::ProgressBar>(kProgress)->SetPos(40);
      },
      [&] {
        combo->ResetContent();
        combo->AddString("Î¼m");
        combo->SetCurSel(0);
        list->DeleteString(0);
        list->SetCurSel(0);
        view->DeleteRow(0);
        dlg.Item(kSlider)->Show(false);
        dlg.Item(kEdit)->SetRect({10, 70, 260, 100});
        dlg.ItemAs<ui::CheckBox>(kCheck)->SetCheck(0);
        dlg.Window()->SetText("Layer settings (2)");
      },
  };
  int round = 0;
  for (auto& change : rounds) {
    SCOPED_TRACE("round " + std::to_string(round++));
    change();
    presenter->Sync();
    for (ui::Widget* w : dlg.Window()->Children()) {
      SCOPED_TRACE("control " + std::to_string(w->Id()));
      auto seen = presenter->Observe(w->Handle());
      ASSERT_FALSE(seen.empty());
      seen.erase("rows");
      auto model = ModelView(*w, seen);
      for (const auto& [key, value] : model) EXPECT_EQ(seen[key], value) << key;
    }
    auto top = presenter->Observe(dlg.Window()->Handle());
    EXPECT_EQ(top["text"], dlg.Window()->Text());
    EXPECT_EQ(top["visible"], "1");
  }
  // A list view's rows are read cell by cell.
  auto seen = presenter->Observe(view->Handle());
  EXPECT_EQ(seen["rows"], "1");
  EXPECT_EQ(seen["cell.0.0"], "VCC");
  EXPECT_EQ(seen["cell.0.1"], "40");
  EXPECT_EQ(seen["sel"], "0");
}

// A window manager that misses the place a dialog asked for before its map
// puts it by its own rule, in the screen's corner, and wx takes that place as
// the window's own. Here the misplacing comes from GTK's own move at the map:
// the dialog still ends where the kit put it.
TEST_F(GuiTest, ADialogMisplacedAtItsMapGoesWhereTheKitPutsIt) {
  ControlsDialog dlg;
  ASSERT_TRUE(dlg.Create());
  dlg.Window()->Show(true);
  presenter->Sync();
  wxWindow* win = presenter->WindowOf(dlg.Window()->Handle());
  ASSERT_NE(win, nullptr);
  gdk_window_move(gtk_widget_get_window(win->GetHandle()), 0, 0);
  const plat::WindowRect want = dlg.Window()->Rect();
  ASSERT_GT(want.left, 0);
  auto origin = [&] {
    wxPoint at(-1, -1);
    GdkWindow* gdk = gtk_widget_get_window(win->GetHandle());
    if (gdk != nullptr && gdk_window_is_viewable(gdk)) gdk_window_get_root_origin(gdk, &at.x, &at.y);
    return at;
  };
  EXPECT_TRUE(presenter->ProcessUntil([&] { return origin() == wxPoint(want.left, want.top); }, 10000))
      << origin().x << "," << origin().y;
}

// The keyboard focus follows the kit both ways: the kit's SetFocus moves
// wx's focus, a click moves the kit's, and a window that cannot take the
// keyboard yet (disabled) takes it once it can.
TEST_F(GuiTest, TheKeyboardFocusFollowsTheKitBothWays) {
  ControlsDialog dlg;
  ASSERT_TRUE(dlg.Create());
  dlg.Window()->Show(true);
  presenter->Sync();
  auto wxOf = [&](int32_t id) { return presenter->WindowOf(dlg.Item(id)->Handle()); };
  wxWindow* edit = wxOf(kEdit);
  wxWindow* list = wxOf(kList);
  ASSERT_TRUE(edit && list);
  ASSERT_TRUE(presenter->ProcessUntil([&] { return WxPresenter::OnScreen(edit) && WxPresenter::OnScreen(list); }));
  auto settle = [&] {
    int rounds = 0;
    presenter->ProcessUntil([&] { return ++rounds > 20; });
  };
  wxUIActionSimulator sim;
  // The pointer stays over the dialog: without a window manager the
  // keyboard goes to the window under it.
  const wxRect at = WxPresenter::ScreenRect(edit);
  sim.MouseMove(at.GetPosition() + wxPoint(at.width / 2, at.height / 2));
  dlg.Item(kEdit)->SetFocus();
  ASSERT_TRUE(presenter->ProcessUntil([&] { return wxWindow::FindFocus() == edit; }));
  // Typed keys go where the kit put the focus.
  sim.Text("42");
  EXPECT_TRUE(presenter->ProcessUntil([&] { return dlg.Item(kEdit)->Text().ends_with("42"); }))
      << dlg.Item(kEdit)->Text();
  // A click elsewhere moves the kit's focus, and nothing moves it back.
  const wxRect l = WxPresenter::ScreenRect(list);
  sim.MouseMove(l.GetPosition() + wxPoint(l.width / 2, l.height / 2));
  sim.MouseClick();
  ASSERT_TRUE(presenter->ProcessUntil([&] { return dlg.Item(kList)->HasFocus(); }));
  settle();
  EXPECT_EQ(wxWindow::FindFocus(), list);
  EXPECT_TRUE(dlg.Item(kList)->HasFocus());
  // Focus given to a disabled box waits until the box is enabled.
  dlg.Item(kEdit)->Enable(false);
  dlg.Item(kEdit)->SetFocus();
  settle();
  EXPECT_EQ(wxWindow::FindFocus(), list);
  dlg.Item(kEdit)->Enable(true);
  EXPECT_TRUE(presenter->ProcessUntil([&] { return wxWindow::FindFocus() == edit; }));
  EXPECT_TRUE(dlg.Item(kEdit)->HasFocus());
}

TEST_F(GuiTest, AClickOnTheScreenReachesTheModelsHandler) {
  ControlsDialog dlg;
  ASSERT_TRUE(dlg.Create());
  dlg.Window()->Show(true);
  presenter->Sync();
  auto* button = dynamic_cast<wxButton*>(presenter->WindowOf(dlg.Item(kApply)->Handle()));
  auto* check = dynamic_cast<wxCheckBox*>(presenter->WindowOf(dlg.Item(kCheck)->Handle()));
  ASSERT_TRUE(button && check);
  ASSERT_TRUE(presenter->ProcessUntil([&] { return WxPresenter::OnScreen(button) && WxPresenter::OnScreen(check); }));
  wxUIActionSimulator sim;
  auto clickOn = [&](wxWindow* w) {
    wxPoint at = WxPresenter::ScreenRect(w).GetPosition() + wxPoint(w->GetSize().x / 2, w->GetSize().y / 2);
    sim.MouseMove(at);
    sim.MouseClick();
  };
  clickOn(button);
  EXPECT_TRUE(presenter->ProcessUntil([&] { return dlg.applied == 1; }));
  clickOn(check);
  EXPECT_TRUE(presenter->ProcessUntil([&] { return dlg.ItemAs<ui::CheckBox>(kCheck)->Check() == 1; }));
  // A disabled button takes no click: the model refuses and stays as it was.
  dlg.Item(kApply)->Enable(false);
  presenter->Sync();
  clickOn(button);
  clickOn(check);  // a click that is served proves the one before it was too
  EXPECT_TRUE(presenter->ProcessUntil([&] { return dlg.ItemAs<ui::CheckBox>(kCheck)->Check() == 0; }));
  EXPECT_EQ(dlg.applied, 1);
  EXPECT_FALSE(check->GetValue());
}

TEST_F(GuiTest, TypingIntoAnEditReachesTheModelAndARefusedEditShowsTheModelAgain) {
  ui::DialogTemplate t = Controls();
  t.items[5].style |= ui::kItemReadOnly;  // kEdit
  t.items.push_back({200, ui::ItemKind::Edit, "", {220, 280, 460, 306}, 0});
  ui::Dialog dlg(t);
  ASSERT_TRUE(dlg.Create());
  dlg.Window()->Show(true);
  presenter->Sync();
  auto* typed = dynamic_cast<wxTextCtrl*>(presenter->WindowOf(dlg.Item(200)->Handle()));
  auto* locked = dynamic_cast<wxTextCtrl*>(presenter->WindowOf(dlg.Item(kEdit)->Handle()));
  ASSERT_TRUE(typed && locked);
  typed->SetValue("U12");  // as a person's typing, it raises the text event
  EXPECT_EQ(dlg.Item(200)->Text(), "U12");
  locked->SetValue("hacked");
  presenter->Sync();
  EXPECT_EQ(dlg.Item(kEdit)->Text(), "10.5");
  EXPECT_EQ(locked->GetValue(), "10.5");
}

// A message the frame handles and a worker sends.
class Target : public ui::Widget {
 public:
  Target() : ui::Widget("Target", nullptr) {}
  intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    if (message == plat::kMsgUser + 5) {
      served = static_cast<int>(wparam);
      plat::PostQuit(7);
      return 42;
    }
    return ui::Widget::OnMessage(message, wparam, lparam);
  }
  int served = 0;
};

TEST_F(GuiTest, AWorkersSendIsServedByTheWxLoopWithNoInputEvent) {
  Target target;
  std::atomic<intptr_t> answer{0};
  // The loop sleeps in wx with nothing to do; only the send's wake-up can
  // get the message served. The watchdog only bounds a failure.
  wxTimer watchdog;
  bool timedOut = false;
  watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    timedOut = true;
    wxTheApp->ExitMainLoop();
  });
  watchdog.StartOnce(20000);
  std::thread worker;
  wxTheApp->CallAfter(
      [&] { worker = std::thread([&] { answer = plat::SendWindowMessage(target.Handle(), plat::kMsgUser + 5, 3); }); });
  int32_t code = presenter->Run();
  watchdog.Stop();
  if (worker.joinable()) worker.join();
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(target.served, 3);
  EXPECT_EQ(answer.load(), 42);
}

TEST_F(GuiTest, AModalDialogEndsWhenAClickEndsItInTheModel) {
  ControlsDialog dlg;
  wxUIActionSimulator sim;
  bool clicked = false;
  // Inside the modal loop: click OK on the screen once it shows.
  std::function<void()> clickOk = [&] {
    ui::Widget* ok = dlg.Item(kOk);
    wxWindow* w = ok ? presenter->WindowOf(ok->Handle()) : nullptr;
    if (!WxPresenter::OnScreen(w)) {
      wxTheApp->CallAfter(clickOk);
      return;
    }
    sim.MouseMove(WxPresenter::ScreenRect(w).GetPosition() + wxPoint(w->GetSize().x / 2, w->GetSize().y / 2));
    sim.MouseClick();
    clicked = true;
  };
  wxTheApp->CallAfter(clickOk);
  // Bounds a failure only: a click that never arrives cancels the dialog.
  wxTimer watchdog;
  watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { dlg.EndDialog(ui::kIdCancel); });
  watchdog.StartOnce(20000);
  intptr_t result = dlg.DoModal();
  watchdog.Stop();
  EXPECT_TRUE(clicked);
  EXPECT_EQ(result, ui::kIdOk);
  EXPECT_EQ(dlg.Window(), nullptr);
}

}  // namespace
}  // namespace qeLibrary::gui

namespace qeLibrary::gui {
namespace {

// A view that records the input it gets.
class RecordingView : public plat::ui::View {
 public:
  explicit RecordingView(plat::ui::Widget* parent) : plat::ui::View(parent, nullptr) {}
  bool OnInput(const plat::ui::InputEvent& e) override {
    events.push_back(e);
    return true;
  }
  std::vector<plat::ui::InputEvent> events;
};

TEST_F(GuiTest, MouseAndKeysOnAViewReachItWithTheirModifiers) {
  plat::ui::MainFrame frame("Norvane Editor");
  frame.SetRect({0, 0, 900, 700});
  auto* child = frame.Client()->AddFrame(std::make_unique<plat::ui::ChildFrame>(frame.Client()));
  auto* view = child->Add<RecordingView>(child);
  child->SetView(view);
  frame.ShowState(plat::ShowMode::Show);
  wxWindow* panel = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    panel = presenter->WindowOf(view->Handle());
    return WxPresenter::OnScreen(panel);
  }));
  wxUIActionSimulator sim;
  wxRect r = WxPresenter::ScreenRect(panel);
  sim.MouseMove(r.GetPosition() + wxPoint(40, 30));
  sim.KeyDown(WXK_SHIFT);
  sim.MouseClick();
  sim.KeyUp(WXK_SHIFT);
  using K = plat::ui::InputEvent::Kind;
  auto has = [&](K kind) {
    for (auto& e : view->events)
      if (e.kind == kind) return &e;
    return static_cast<plat::ui::InputEvent*>(nullptr);
  };
  ASSERT_TRUE(presenter->ProcessUntil([&] { return has(K::ButtonUp) != nullptr; }));
  const plat::ui::InputEvent* down = has(K::ButtonDown);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->button, plat::ui::InputEvent::Button::Left);
  EXPECT_EQ(down->modifiers & plat::ui::kModShift, plat::ui::kModShift);
  EXPECT_EQ(down->x, 40);
  EXPECT_EQ(down->y, 30);
  // Keys reach the view once it has the focus.
  view->events.clear();
  sim.Char(WXK_DELETE);
  ASSERT_TRUE(presenter->ProcessUntil([&] { return has(K::KeyDown) != nullptr; }));
  EXPECT_EQ(has(K::KeyDown)->key, plat::ui::kKeyDelete);
}

}  // namespace
}  // namespace qeLibrary::gui
