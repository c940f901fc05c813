// The tip of the day, the snapshot notice, the property-display dialog and
// the reference optimiser on the screen (a picture of each, every control
// readable), and a snapshot band over a board in the real frame: the desktop
// clipboard gives it back as image/png with the base copy's pixels.
#include <cairo.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include "expect_readable.h"
#include "frame_on_screen.h"
#include "geometry/qeUnits.h"
#include "gui/desktop.h"
#include "platform/clipboard.h"
#include "platform/ui/controls.h"
#include "platform/ui/driver.h"
#include "program_output.h"
#include "render/qePainterDC.h"
#include "ui/CFontStatic.h"
#include "ui/qeReferenceOptimizerDlg.h"
#include "ui/qeTipOfTheDayDlg.h"
#include "view/qeChangePropertyDisplayDlg.h"
#include "view/qeScreenCapture.h"

namespace qeLibrary::gui {
namespace {

namespace ui = plat::ui;

// Waits until the dialog and all its shown controls are on the screen, then
// saves its picture as build/gui_<name>.png and checks it reads well.
bool Shoot(WxPresenter& presenter, ui::Dialog& dialog, const std::string& name, const std::filesystem::path& folder) {
  ui::Widget* w = dialog.Window();
  // What the application's idle work would paint (no application runs here).
  if (w != nullptr)
    for (ui::Widget* child : w->Children()) child->Paint();
  wxWindow* top = nullptr;
  const bool shown = presenter.ProcessUntil([&] {
    top = w != nullptr ? presenter.WindowOf(w->Handle()) : nullptr;
    if (!WxPresenter::OnScreen(top)) return false;
    for (ui::Widget* child : w->Children())
      if (child->Visible() && !WxPresenter::OnScreen(presenter.WindowOf(child->Handle()))) return false;
    return true;
  });
  if (!shown) {
    ADD_FAILURE() << name << " did not show";
    return false;
  }
  wxImage img = presenter.Capture(top);
  if (!img.IsOk()) {
    ADD_FAILURE() << name << ": no picture";
    return false;
  }
  img.SaveFile((folder / ("gui_" + name + ".png")).string(), wxBITMAP_TYPE_PNG);
  // The tip's statics wrap their own text: each line they drew lies inside
  // them, and the rest of the dialog is checked as every dialog is.
  ReadableOptions options;
  if (auto* tip = dynamic_cast<qeTipOfTheDayDlg*>(&dialog)) {
    for (int32_t id : {qeTipOfTheDayDlg::kTitleId, qeTipOfTheDayDlg::kBodyId, qeTipOfTheDayDlg::kFooterId}) {
      CFontStatic* text = tip->GetStatic(id);
      if (text == nullptr || !text->Visible()) continue;
      const plat::WindowRect r = text->Rect();
      EXPECT_FALSE(text->TextBoxes().empty()) << name << " " << id << " shows no text";
      for (const plat::WindowRect& line : text->TextBoxes())
        EXPECT_TRUE(line.left >= 0 && line.top >= 0 && line.right <= r.right - r.left && line.bottom <= r.bottom - r.top)
            << name << " " << id << " draws outside itself";
      options.wrapping.insert(id);
    }
    ExpectReadable(presenter, *w, options);
    return true;
  }
  ExpectReadable(presenter, *w);
  return true;
}

// Runs a modal dialog, shoots it once it shows, and cancels it.
bool ShootModal(WxPresenter& presenter, ui::Dialog& dialog, const std::string& name,
                const std::filesystem::path& folder) {
  bool shot = false;
  wxTheApp->CallAfter([&] {
    shot = Shoot(presenter, dialog, name, folder);
    dialog.EndDialog(ui::kIdCancel);
  });
  dialog.DoModal();
  return shot;
}

TEST_F(GuiTest, TheTipNoticePropertyDisplayAndOptimizerDialogsShowEveryControl) {
  qeEnvironmentINI settings;
  qeTipOfTheDayDlg tip(nullptr, &settings);
  ASSERT_TRUE(tip.Create());
  tip.SetControlsFont({"Segoe UI", 11, false});
  tip.Window()->SetRect({100, 100, 100 + qeTipOfTheDayDlg::kWidth, 100 + qeTipOfTheDayDlg::kHeight});
  tip.Window()->Show(true);
  EXPECT_TRUE(Shoot(*presenter, tip, "tip_of_the_day", BuildFolder()));
  ui::TestDriver(tip).Press(qeTipOfTheDayDlg::kForwardId);
  EXPECT_TRUE(Shoot(*presenter, tip, "tip_of_the_day_second", BuildFolder()));
  tip.Window()->Show(false);

  qeSnapshotCompleteDlg notice;
  notice.m_strMessage = qeSnapshotCompleteDlg::MessageFor(640, 480);
  EXPECT_TRUE(ShootModal(*presenter, notice, "snapshot_notice", BuildFolder()));

  qeChangePropertyDisplayDlg property;
  qeChangePropertyDisplayDlg::NameMap names, dotted;
  for (const char* n : {"Geometry", "Part", "PartNo", "Value"}) names.SetAt(n, true);
  for (const char* n : {"Description", "Vendor.Code"}) dotted.SetAt(n, true);
  property.m_pPropertyNames = &names;
  property.m_pAttributeNames = &dotted;
  property.m_firstProperty = "Part";
  property.m_secondProperty = "Vendor";
  EXPECT_TRUE(ShootModal(*presenter, property, "property_display", BuildFolder()));

  qeReferenceOptimizerDlg optimizer;
  qeReferenceOptimizerDlg::DefaultDistances(QE_UNIT_MIL, optimizer.m_dHeight, optimizer.m_dStrokeWidth);
  EXPECT_TRUE(ShootModal(*presenter, optimizer, "reference_optimizer", BuildFolder()));
}

class SnapshotScreen : public FrameOnScreen {
 protected:
  SnapshotScreen() : FrameOnScreen("snapshot_screen") {}
};

TEST_F(SnapshotScreen, ABandOverTheBoardReachesTheDesktopClipboardAsThePngOfTheBaseCopy) {
  if (::access("/usr/bin/xclip", X_OK) != 0) GTEST_SKIP() << "xclip (Debian xclip) is not installed";
  Desktop desktop(*presenter);
  plat::Clipboard::Instance().Reset();
  qePCBView* view = ShowBoard();
  ASSERT_NE(view, nullptr);
  Settle();
  frame->Settings().m_doNotAgainSnapshot = true;  // the notice has its own picture
  ASSERT_TRUE(app.Execute(1247));
  ASSERT_EQ(frame->GetToolMode(), 4);
  // Dragged from bottom-right to top-left.
  ui::InputEvent e;
  e.button = ui::InputEvent::Button::Left;
  e.kind = ui::InputEvent::Kind::ButtonDown;
  e.x = 300, e.y = 260;
  ui::DeliverInput(view->Handle(), e);
  e.kind = ui::InputEvent::Kind::MouseMove;
  e.x = 100, e.y = 120;
  ui::DeliverInput(view->Handle(), e);
  e.kind = ui::InputEvent::Kind::ButtonUp;
  ui::DeliverInput(view->Handle(), e);
  EXPECT_EQ(frame->GetToolMode(), 0);
  const qeCapture& capture = *frame->GetCapture();
  ASSERT_GT(capture.GetLastWidth(), 150);
  ASSERT_TRUE(presenter->ProcessUntil([&] { return desktop.ClipboardWrites() >= 1; }));

  const std::string png = ReadBack(*presenter, "image/png");
  ASSERT_GT(png.size(), 8u);
  const std::string path = (BuildFolder() / "gui_snapshot_clipboard.png").string();
  { std::ofstream(path, std::ios::binary) << png; }
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  EXPECT_EQ(w, capture.GetLastWidth());
  EXPECT_EQ(h, capture.GetLastHeight());
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  int32_t differing = 0;
  for (int y = 0; y < h && y < capture.GetLastHeight(); ++y)
    for (int x = 0; x < w && x < capture.GetLastWidth(); ++x) {
      const uint32_t got = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
      differing += got != view->m_baseCopy->GetPixel(capture.GetLastLeft() + x, capture.GetLastTop() + y);
    }
  cairo_surface_destroy(surface);
  EXPECT_EQ(differing, 0) << "of " << w * h;
  plat::Clipboard::Instance().Reset();
}


// Esc ends a dialog as Cancel wherever its keyboard is: on a check box or a
// button (wx alone did nothing there, so a filter or a picker could only be
// left with the mouse) and in a one-line field, which hands the key on
// itself (one Cancel, not two). A dialog without a Cancel button cancels.
TEST_F(GuiTest, EscapeCancelsADialogWhereverItsKeyboardIs) {
  constexpr int32_t kCheckId = 1001, kFieldId = 1002;
  class CountingDialog : public ui::Dialog {
   public:
    using ui::Dialog::Dialog;
    void OnCancel() override {
      ++cancels;
      ui::Dialog::OnCancel();
    }
    int32_t cancels = 0;
  };
  struct Case {
    const char* what;
    int32_t focused;
    bool withCancelButton;
  } cases[] = {
      {"one-line field", kFieldId, true},
      {"check box", kCheckId, true},
      {"OK button of a dialog without Cancel", ui::kIdOk, false},
  };
  int32_t left = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::DialogTemplate t;
    t.caption = "Escape";
    // Each dialog in a place of its own, clear of the one before.
    t.rect = {left, 200, left + 320, 360};
    left += 360;
    t.items = {{kCheckId, ui::ItemKind::Check, "Pins", {20, 20, 200, 44}},
               {kFieldId, ui::ItemKind::Edit, "", {20, 54, 200, 80}},
               {ui::kIdOk, ui::ItemKind::Button, "OK", {20, 110, 110, 140}, ui::kItemDefault}};
    if (c.withCancelButton) t.items.push_back({ui::kIdCancel, ui::ItemKind::Button, "Cancel", {120, 110, 210, 140}});
    CountingDialog dialog(t);
    bool pressed = false;
    wxTheApp->CallAfter([&] {
      wxWindow* target = nullptr;
      if (!presenter->ProcessUntil([&] {
            target = dialog.Item(c.focused) != nullptr ? presenter->WindowOf(dialog.Item(c.focused)->Handle()) : nullptr;
            return WxPresenter::OnScreen(target);
          })) {
        dialog.EndDialog(ui::kIdOk);
        return;
      }
      // What a window manager does with a new modal: the keyboard goes to it.
      wxGetTopLevelParent(target)->Raise();
      wxUIActionSimulator sim;
      const wxRect at = WxPresenter::ScreenRect(target);
      // The keyboard put where Tab would put it, the pointer over the dialog.
      sim.MouseMove(at.GetPosition() + wxPoint(4, at.height / 2));
      target->SetFocus();
      if (!presenter->ProcessUntil([&] { return wxWindow::FindFocus() == target; }, 10000)) {
        ADD_FAILURE() << "the keyboard did not go to the " << c.what;
        dialog.EndDialog(ui::kIdOk);
        return;
      }
      pressed = true;
      sim.Char(WXK_ESCAPE);
      // The key cancels (the loop ends once this returns); the test ends the
      // loop with OK otherwise.
      if (!presenter->ProcessUntil([&] { return dialog.cancels > 0; }, 10000)) dialog.EndDialog(ui::kIdOk);
    });
    EXPECT_EQ(dialog.DoModal(), ui::kIdCancel);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(dialog.cancels, 1);
  }
}

// Esc closes the tip of the day wherever its keyboard is: on any of its
// controls, and in its window with no control holding the keyboard (GTK
// then has no widget to hand the key to, and wx saw no key at all), as the
// tip is when it comes up over a loading board and the window manager
// gives it the keyboard.
TEST_F(GuiTest, EscapeClosesTheTipOfTheDayWhereverItsKeyboardIs) {
  qeEnvironmentINI settings;
  qeTipOfTheDayDlg tip(nullptr, &settings);
  ASSERT_TRUE(tip.Create());
  tip.SetControlsFont({"Segoe UI", 11, false});
  struct Case {
    const char* what;
    int32_t focused;  // 0: no control
  } cases[] = {
      {"Close", ui::kIdCancel},
      {"Back", qeTipOfTheDayDlg::kBackId},
      {"Forward", qeTipOfTheDayDlg::kForwardId},
      {"the check box", qeTipOfTheDayDlg::kCheckId},
      {"the Setting Now link", qeTipOfTheDayDlg::kLinkId},
      {"no control", 0},
  };
  wxUIActionSimulator sim;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tip.Window()->SetRect({100, 100, 100 + qeTipOfTheDayDlg::kWidth, 100 + qeTipOfTheDayDlg::kHeight});
    tip.Window()->Show(true);
    wxWindow* top = nullptr;
    wxWindow* target = nullptr;
    ASSERT_TRUE(presenter->ProcessUntil([&] {
      top = presenter->WindowOf(tip.Window()->Handle());
      target = c.focused != 0 && tip.Item(c.focused) != nullptr ? presenter->WindowOf(tip.Item(c.focused)->Handle())
                                                                : top;
      return WxPresenter::OnScreen(top) && WxPresenter::OnScreen(target);
    }));
    // What the window manager does with a new window: the keyboard goes to
    // it; then the keyboard is put on the control (or on none).
    top->Raise();
    const wxRect at = WxPresenter::ScreenRect(top);
    sim.MouseMove(at.GetPosition() + wxPoint(at.width / 2, 10));
    auto* window = dynamic_cast<wxTopLevelWindow*>(top);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(presenter->ProcessUntil([&] { return window->IsActive(); }, 10000));
    if (c.focused != 0) {
      target->SetFocus();
      ASSERT_TRUE(presenter->ProcessUntil([&] { return wxWindow::FindFocus() == target; }, 10000));
    } else {
      // The control that had the keyboard goes; the user presses Esc a
      // moment later (the program may give a control the keyboard first).
      gtk_window_set_focus(GTK_WINDOW(top->GetHandle()), nullptr);
      presenter->ProcessUntil([&] { return gtk_window_get_focus(GTK_WINDOW(top->GetHandle())) != nullptr; }, 2000);
    }
    sim.Char(WXK_ESCAPE);
    EXPECT_TRUE(presenter->ProcessUntil([&] { return !tip.Window()->Visible(); }, 10000));
    tip.Window()->Show(false);
    presenter->Sync();
  }
}

}  // namespace
}  // namespace qeLibrary::gui
