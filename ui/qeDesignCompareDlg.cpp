/*
 * Shows a compare page inside a tab dialog and passes its choice on. Open makes the window on
 * first use, refills the page and places the dialog over the main window; OnInitDialog creates the
 * page as a child window and OnSize lays out the parts. The OK button, the dialog keys and the
 * strokes meet in OnOK, which lets the page run its own checks before onAccepted is called. The
 * page can also hide the dialog through a callback.
 */
#include "ui/qeDesignCompareDlg.h"

#include <algorithm>

#include "platform/ui/controls.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

plat::ui::DialogTemplate qeDesignCompareDlg::MakeTemplate() {
  using plat::ui::DialogItem;
  using plat::ui::ItemKind;
  plat::ui::DialogTemplate t;
  t.id = kTemplateId;
  t.caption = "Compare Design";
  t.rect = {0, 0, kShowWidth, kShowHeight};
  t.items = {
      DialogItem{kTabId, ItemKind::Tab, "", {0, 0, kShowWidth, kShowHeight - 40}, 0},
      DialogItem{kOkId, ItemKind::Button, "OK", {}, plat::ui::kItemDefault},
      DialogItem{kCancelId, ItemKind::Button, "Cancel", {}, 0},
  };
  return t;
}

qeDesignCompareDlg::qeDesignCompareDlg(qeViewFrame* frame, plat::ui::Widget* owner)
    : Dialog(MakeTemplate(), owner), m_frame(frame), m_page(frame) {
  m_page.SetHideHost([this] { Hide(); });
  OnCommand(kOkId, [this] { OnOK(); });
  OnCommand(kCancelId, [this] { Hide(); });
  OnUpdate(kOkId, [this](plat::ui::CmdUI& ui) {
    // The button's state is left alone while the dialog is hidden.
    if (Window() != nullptr && Window()->Visible()) ui.Enable(m_page.GetCheckedCount() > 0);
  });
}

qeDesignCompareDlg::~qeDesignCompareDlg() = default;

bool qeDesignCompareDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  if (auto* tabs = ItemAs<plat::ui::TabControl>(kTabId)) {
    m_page.CreateAsChild(Window());
    tabs->AddTab("Graphical Compare");
    tabs->SetCurSel(0);
    if (m_page.Window() != nullptr) m_page.Window()->Show(true);
  }
  // The page has just been created and gets its place from OnSize, so the layout must run once
  // here.
  const plat::WindowRect r = Window()->Rect();
  OnSize(r.right - r.left, r.bottom - r.top);
  return true;
}

// At 680 by 650, OK covers x 500 to 580 and y 620 to 640, and the page covers x 2 to 678 and y 30
// to 608.
void qeDesignCompareDlg::OnSize(int32_t width, int32_t height) {
  if (plat::ui::Widget* tabs = Item(kTabId)) tabs->SetRect({0, 0, width, height - 40});
  if (plat::ui::Widget* ok = Item(kOkId)) ok->SetRect({width - 180, height - 30, width - 100, height - 10});
  if (plat::ui::Widget* cancel = Item(kCancelId)) cancel->SetRect({width - 90, height - 30, width - 10, height - 10});
  if (m_page.Window() != nullptr && m_page.Window()->Alive())
    m_page.Window()->SetRect({2, kPageTop, width - 2, std::max(kPageTop, height - 42)});
}

void qeDesignCompareDlg::SetFonts(const plat::ui::Font& font) {
  if (Window() == nullptr) return;
  Window()->SetFont(font);
  for (int32_t id : {kTabId, kOkId, kCancelId})
    if (plat::ui::Widget* item = Item(id)) item->SetFont(font);
  m_page.SetFonts(font);
}

bool qeDesignCompareDlg::Open(const plat::WindowRect& mainWindow) {
  if (Window() == nullptr && !Create()) return false;
  // Refilled before the test below, so the answer rests on the designs found now, also when the
  // dialog is already shown.
  m_page.RefreshForShow();
  if (m_page.Designs().empty()) return false;
  if (Window()->Visible()) {
    Window()->SetFocus();
    return true;
  }
  const int32_t cx = (mainWindow.left + mainWindow.right) / 2, cy = (mainWindow.top + mainWindow.bottom) / 2;
  Window()->SetRect({cx - 340, cy - 300, cx - 340 + kShowWidth, cy - 300 + kShowHeight});
  if (auto* tabs = ItemAs<plat::ui::TabControl>(kTabId)) tabs->SetCurSel(0);
  Window()->Show(true);
  return true;
}

void qeDesignCompareDlg::Hide() {
  // Does nothing on a hidden dialog, so the page's callback and Cancel may both call it.
  if (Window() != nullptr && Window()->Visible()) EndDialog(plat::ui::kIdCancel);
}

void qeDesignCompareDlg::OnOK() {
  auto* tabs = ItemAs<plat::ui::TabControl>(kTabId);
  if (tabs != nullptr && tabs->CurSel() != 0) return;
  if (!m_page.Execute()) return;
  if (onAccepted) onAccepted(m_page.GetSetup());
}

bool qeDesignCompareDlg::PreTranslate(const plat::ui::InputEvent& event) {
  // The flag passed below is false while a modifier is held or a grid cell is being edited. Events
  // the strokes do not take go on to Dialog.
  const qeCBCGPGridCtrl* grid = m_page.GetGrid();
  if (m_stroke.RunDialogKeys(*this, event, m_frame != nullptr ? &m_frame->Settings() : nullptr,
                             event.modifiers == 0 && !(grid != nullptr && grid->Editing()), [this] { OnOK(); },
                             [this] { Hide(); }))
    return true;
  return Dialog::PreTranslate(event);
}

}  // namespace qeLibrary
