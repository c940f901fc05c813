// The Preferences window on the screen over a real board, opened by the
// frame's own commands: the General and Signature pages, and the PCB hotkey page with its
// 22 labelled boxes and the six preset buttons of a board in one row, all
// readable.
#include <functional>
#include <vector>
#include <wx/textctrl.h>
#include <wx/bmpcbox.h>
#include <wx/image.h>
#include <wx/window.h>

#include <string>

#include "expect_readable.h"
#include "frame_on_screen.h"
#include "ui/qeCBCGPGridCtrl.h"
#include "ui/qeOptionsFrame.h"

namespace qeLibrary::gui {
namespace {

using H = qeDisplayControlHotkeyDlg;

class OptionsScreen : public FrameOnScreen {
 protected:
  OptionsScreen() : FrameOnScreen("options_screen") {}

  // The frame's command `id`; the window once on the screen.
  qeSetupFrameDlg* Open(int32_t command) {
    frame->RunFrameCommand(command);
    auto* dialog = dynamic_cast<qeSetupFrameDlg*>(frame->GetToolDialog(qeSetupFrameDlg::kTemplateId));
    if (dialog == nullptr || dialog->Window() == nullptr) return nullptr;
    const bool shown = presenter->ProcessUntil(
        [&] { return WxPresenter::OnScreen(presenter->WindowOf(dialog->Window()->Handle())); });
    return shown ? dialog : nullptr;
  }
  void Shoot(const char* name, qeSetupFrameDlg& dialog, plat::ui::Dialog& page) {
    Settle();
    presenter->Sync();
    wxImage shot = presenter->Capture(presenter->WindowOf(dialog.Window()->Handle()));
    ASSERT_TRUE(shot.IsOk());
    shot.SaveFile((BuildFolder() / name).string(), wxBITMAP_TYPE_PNG);
    ExpectReadable(*presenter, *dialog.Window());
    // The page's ground lies under all of its controls.
    ExpectReadable(*presenter, *page.Window(), {1, {0}});
  }
};

TEST_F(OptionsScreen, PreferencesOpensOnTheGeneralPage) {
  ASSERT_TRUE(ShowBoard());
  qeSetupFrameDlg* dialog = Open(1328);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->GetCurrentPageId(), qeSetupFrameDlg::kGeneral);
  EXPECT_EQ(dialog->GetShownPage(), &dialog->GetGeneralPage());
  const plat::WindowRect r = dialog->Window()->Rect();
  EXPECT_EQ(r.right - r.left, qeSetupFrameDlg::kShowWidth);
  EXPECT_EQ(r.bottom - r.top, qeSetupFrameDlg::kShowHeight);
  // The lists show the stored values (none for a value outside a list).
  auto* snap = dialog->GetGeneralPage().ItemAs<plat::ui::ComboBox>(qeSetupGeneralDlg::kSnapId);
  ASSERT_TRUE(snap);
  const int32_t stored = frame->Settings().m_snapDirection;
  EXPECT_EQ(snap->CurSel(), stored >= 0 && stored < 4 ? stored : -1) << stored;
  Shoot("gui_options_general.png", *dialog, dialog->GetGeneralPage());
  // The navigation list: an empty filter shows "<all>", and the hotkey
  // rows draw their documents' pictures.
  {
    wxWindow* box = presenter->WindowOf(dialog->GetList()->Handle());
    ASSERT_TRUE(box);
    std::vector<wxTextCtrl*> fields;
    std::function<void(wxWindow*)> find = [&](wxWindow* w) {
      if (auto* t = dynamic_cast<wxTextCtrl*>(w); t && t->IsShown()) fields.push_back(t);
      for (wxWindow* c : w->GetChildren()) find(c);
    };
    find(box);
    ASSERT_EQ(fields.size(), 1u);  // the name column's (the id column is hidden)
    EXPECT_EQ(fields[0]->GetHint(), "<all>");
    EXPECT_TRUE(fields[0]->GetValue().empty());
    int pictured = 0;
    for (int32_t row : dialog->GetList()->DisplayRows()) pictured += dialog->GetList()->Cell(row, 1)->image >= 0 ? 1 : 0;
    EXPECT_EQ(pictured, 3);
    wxImage shot = presenter->Capture(box);
    ASSERT_TRUE(shot.IsOk());
    shot.SaveFile((BuildFolder() / "gui_options_navigation.png").string(), wxBITMAP_TYPE_PNG);
  }
  // Each list shows its entry on the screen too.
  for (int32_t id : {qeSetupGeneralDlg::kCursorId, qeSetupGeneralDlg::kUnitId, qeSetupGeneralDlg::kSnapId}) {
    auto* box = dialog->GetGeneralPage().ItemAs<plat::ui::ComboBox>(id);
    auto* shown = dynamic_cast<wxBitmapComboBox*>(presenter->WindowOf(box->Handle()));
    ASSERT_NE(shown, nullptr) << id;
    EXPECT_EQ(shown->GetSelection(), box->CurSel()) << id;
    if (box->CurSel() >= 0) {
      EXPECT_EQ(shown->GetValue().ToStdString(), box->ItemText(box->CurSel())) << id;
    }
  }
  // A click on the Signature row shows the stored signature, read only.
  qeCBCGPGridCtrl& list = *dialog->GetList();
  list.SetCurrent(list.DisplayRows()[1], 1);
  ASSERT_EQ(dialog->GetShownPage(), &dialog->GetSignaturePage());
  EXPECT_FALSE(dialog->GetSignaturePage().Item(qeSetupSignatureDlg::kAuthorId)->Enabled());
  Shoot("gui_options_signature.png", *dialog, dialog->GetSignaturePage());
}

TEST_F(OptionsScreen, TheMouseCommandOpensTheBoardsHotkeyPage) {
  ASSERT_TRUE(ShowBoard());
  qeSetupFrameDlg* dialog = Open(1352);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->GetCurrentPageId(), qeSetupFrameDlg::kPcb);
  H& page = dialog->GetHotkeyPage(qeEnvironmentINI::KIND_PCB);
  ASSERT_EQ(dialog->GetShownPage(), &page);
  // The six buttons a board shows stand in one row, left to right.
  int32_t top = -1, right = -1;
  for (int32_t id : H::kPresetIds) {
    plat::ui::Widget* button = page.Item(id);
    ASSERT_TRUE(button);
    if (id == H::kSeventhPresetId) {
      EXPECT_FALSE(button->Visible());
      continue;
    }
    const plat::WindowRect b = button->Rect();
    if (top >= 0) {
      EXPECT_EQ(b.top, top) << id;
    }
    EXPECT_GT(b.left, right) << id;
    top = b.top;
    right = b.right;
  }
  for (int32_t id : H::kBoxIds) EXPECT_TRUE(page.Item(id)->Visible()) << id;
  Shoot("gui_options_hotkeys.png", *dialog, page);
}

}  // namespace
}  // namespace qeLibrary::gui
