// The package password dialog on screen: its label, the starred field, the
// clear-text box and the two buttons inside the window, OK waiting for text.
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/textctrl.h>
#include <wx/image.h>
#include <wx/window.h>

#include "gui_fixture.h"
#include "platform/ui/controls.h"
#include "ui/qeSharePackagePasswordDlg.h"

namespace qeLibrary::gui {

namespace ui = plat::ui;

TEST_F(GuiTest, ThePasswordDialogShowsItsControlsAndStarsTheTypedText) {
  using Dlg = qeSharePackagePasswordDlg;
  Dlg dialog([](const std::string&) { return false; });
  bool shot = false;
  // DoModal blocks the test body, so all checks run in this callback from inside the dialog's own
  // event loop. It queues itself again until both the window and its Cancel button are on screen,
  // then runs once to the end.
  std::function<void()> take = [&] {
    ui::Widget* w = dialog.Window();
    wxWindow* top = w ? presenter->WindowOf(w->Handle()) : nullptr;
    ui::Widget* cancel = dialog.Item(ui::kIdCancel);
    if (!WxPresenter::OnScreen(top) || !cancel || !WxPresenter::OnScreen(presenter->WindowOf(cancel->Handle()))) {
      wxTheApp->CallAfter(take);
      return;
    }
    // OK is disabled while the field is empty, and typing must enable it.
    EXPECT_EQ(presenter->Observe(dialog.Item(ui::kIdOk)->Handle())["enabled"], "0");
    dialog.PasswordEdit()->Type("secret");
    presenter->Sync();
    EXPECT_EQ(presenter->Observe(dialog.Item(ui::kIdOk)->Handle())["enabled"], "1");
    wxImage img = presenter->Capture(top);
    // A capture counts only if it covers the whole window; the flag is checked after the dialog
    // has closed.
    shot = img.IsOk() && img.GetSize() == top->GetSize();
    img.SaveFile((BuildFolder() / "gui_password_dialog.png").string(), wxBITMAP_TYPE_PNG);
    // A child's rectangle is relative to its parent's client area, so the client rectangle starts
    // at 0,0; a control cut off at an edge fails Contains.
    const wxRect client(wxPoint(), top->GetClientSize());
    for (int32_t id : {Dlg::kLabelId, Dlg::kPasswordId, Dlg::kClearTextId, int32_t(ui::kIdOk), int32_t(ui::kIdCancel)}) {
      wxWindow* control = presenter->WindowOf(dialog.Item(id)->Handle());
      ASSERT_NE(control, nullptr) << id;
      EXPECT_TRUE(client.Contains(control->GetRect())) << id;
    }
    // The clear-text box shows the typed text and hides it again.
    auto* field = dynamic_cast<wxTextCtrl*>(presenter->WindowOf(dialog.PasswordEdit()->Handle()));
    ASSERT_NE(field, nullptr);
    // The native entry is asked directly, because its visibility flag decides whether GTK draws
    // the characters or masks them.
    auto* entry = GTK_ENTRY(field->GetHandle());
    EXPECT_FALSE(gtk_entry_get_visibility(entry));
    dialog.ItemAs<ui::CheckBox>(Dlg::kClearTextId)->Click();
    presenter->Sync();
    EXPECT_TRUE(gtk_entry_get_visibility(entry));
    presenter->Capture(top).SaveFile((BuildFolder() / "gui_password_dialog_clear.png").string(), wxBITMAP_TYPE_PNG);
    dialog.ItemAs<ui::CheckBox>(Dlg::kClearTextId)->Click();
    presenter->Sync();
    EXPECT_FALSE(gtk_entry_get_visibility(entry));
    EXPECT_EQ(dialog.PasswordEdit()->Text(), "secret");
    dialog.EndDialog(ui::kIdCancel);
  };
  // Queued before DoModal, which returns only once the callback calls EndDialog.
  wxTheApp->CallAfter(take);
  EXPECT_EQ(dialog.DoModal(), ui::kIdCancel);
  EXPECT_TRUE(shot);
}

}  // namespace qeLibrary::gui
