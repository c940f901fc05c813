/*
 * Hosts the three settings pages behind a tab control and decides whether their edits stay. The
 * pages write straight into live objects, so undoing rests on a snapshot: OnShowWindow fills it
 * and OnCancelButton copies it back. Attach hands the active view's state down to the pages, while
 * OK and Cancel come up from the buttons, the pages' host actions or the key strokes and meet in
 * OnOkButton and OnCancelButton, which both end in Hide. OnSize places everything, because the
 * template gives the items no rectangles.
 */
#include "ui/qeDisplayControlDlg.h"

#include <algorithm>

#include "foundation/qeUnits.h"
#include "render/qeDisplayDB.h"
#include "ui/qeOptionsSettings.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

// In the order of the Page enum: the tab's index is used directly as the page's index.
const char* const kPageTitles[] = {"Visibility", "Colors", "Grid"};

}  // namespace

plat::ui::DialogTemplate qeDisplayControlDlg::MakeTemplate() {
  using plat::ui::DialogItem;
  using plat::ui::ItemKind;
  plat::ui::DialogTemplate t;
  t.id = kTemplateId;
  t.caption = "Display Preferences";
  t.rect = {0, 0, kShowWidth, kShowHeight};
  t.items = {
      DialogItem{kTabId, ItemKind::Tab, "", {}, 0},
      DialogItem{kOkId, ItemKind::Button, "OK", {}, plat::ui::kItemDefault},
      DialogItem{kCancelId, ItemKind::Button, "Cancel", {}, 0},
      DialogItem{kPreferenceId, ItemKind::Button, "Preference", {}, 0},
  };
  return t;
}

qeDisplayControlDlg::qeDisplayControlDlg(qeViewFrame* frame, plat::ui::Widget* owner)
    : Dialog(MakeTemplate(), owner),
      m_frame(frame),
      m_visibility(frame),
      m_colorPage(frame),
      m_gridPage(frame) {
  // Each page handles its own keys and so needs a way back to the host; the captured this stays
  // valid because the pages are members.
  m_visibility.SetHostActions([this] { OnOkButton(); }, [this] { OnCancelButton(); });
  m_colorPage.SetHostActions([this] { OnOkButton(); }, [this] { OnCancelButton(); });
  m_gridPage.SetHostActions([this] { OnOkButton(); }, [this] { OnCancelButton(); });
  if (frame != nullptr) m_gridPage.SetSettings(&frame->Settings());
}

qeDisplayControlDlg::~qeDisplayControlDlg() = default;

bool qeDisplayControlDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  auto* tabs = ItemAs<plat::ui::TabControl>(kTabId);
  if (tabs == nullptr) return false;
  // The pages lie over the tab control's page area, in tab order.
  for (plat::ui::Dialog* page : {static_cast<plat::ui::Dialog*>(&m_visibility), static_cast<plat::ui::Dialog*>(&m_colorPage),
                                 static_cast<plat::ui::Dialog*>(&m_gridPage)})
    if (!page->CreateAsChild(Window())) return false;
  for (const char* title : kPageTitles) tabs->AddTab(title);
  tabs->SetCurSel(kVisibilityPage);
  ShowActivePage();
  const plat::WindowRect r = Window()->Rect();
  // Called by hand, as the items and the pages just made have no places yet.
  OnSize(r.right - r.left, r.bottom - r.top);
  return true;
}

void qeDisplayControlDlg::SetChildFont(const plat::ui::Font& font) {
  if (Window() == nullptr) return;
  Window()->SetFont(font);
  for (int32_t id : {kTabId, kOkId, kCancelId, kPreferenceId})
    if (plat::ui::Widget* item = Item(id)) item->SetFont(font);
  m_visibility.SetChildFont(font);
  m_colorPage.SetChildFont(font);
  m_gridPage.SetChildFont(font);
}

// --------------------------------------------------------------- attaching

void qeDisplayControlDlg::Attach(qeDisplayDB* display) {
  if (m_frame == nullptr) return;
  const qePCBView* view = m_frame->GetActiveDesignView();
  // Only a view with a schematic and no board gets the schematic icon; no view at all counts as a
  // board.
  m_nIcon = view != nullptr && view->GetBoardPtr() == nullptr && view->GetSchematic() != nullptr ? kSchematicIcon
                                                                                                   : kBoardIcon;
  if (Window() != nullptr) {
    Window()->SetProp("icon", m_nIcon == kSchematicIcon ? "schematic" : "board");
    Window()->FlashCaption();
  }
  m_pDisplayDB = display;
  // The order matters: Attach takes the active view, SetupForDocKind fits the page to its kind,
  // and only then are the rows filled.
  m_colorPage.Attach(display);
  m_visibility.Attach(display);
  m_colorPage.SetupForDocKind();
  m_visibility.SetupForDocKind();
  m_colorPage.RefreshAll();
  m_visibility.Refresh();
  UpdateGridPageDocKind();
}

void qeDisplayControlDlg::UpdateGridPageDocKind() {
  const qePCBView* view = m_frame != nullptr ? m_frame->GetActiveDesignView() : nullptr;
  // Kind and unit go in before Refresh, which picks the settings by kind; without a view they fall
  // back to 0 and mils.
  m_nGridDocKind = view != nullptr ? view->GetSettingsKind() : 0;
  m_gridPage.SetDocKind(m_nGridDocKind);
  m_gridPage.SetUnit(view != nullptr ? view->GetTypedValueUnit() : QE_UNIT_MIL);
  m_gridPage.Refresh();
}

int32_t qeDisplayControlDlg::RunColorButton(bool first) {
  qePCBView* view = m_frame != nullptr ? m_frame->GetActiveDesignView() : nullptr;
  if (view == nullptr) return 0;
  // Attached afresh because the active view may not be the one last attached; m_pDisplayDB is left
  // as it was.
  m_colorPage.Attach(&view->GetDisplay());
  return first ? m_colorPage.OnExportScheme() : m_colorPage.OnImportScheme();
}

void qeDisplayControlDlg::ApplyGridPage() { m_gridPage.Apply(); }

void qeDisplayControlDlg::SelectPage(int32_t index) {
  auto* tabs = ItemAs<plat::ui::TabControl>(kTabId);
  if (tabs == nullptr) return;
  // With three tabs, 7 becomes 2 and -1 becomes 0.
  tabs->SetCurSel(std::clamp(index, 0, tabs->Count() - 1));
  ShowActivePage();
}

int32_t qeDisplayControlDlg::GetActivePage() const {
  auto* tabs = ItemAs<plat::ui::TabControl>(kTabId);
  return tabs != nullptr ? tabs->CurSel() : -1;
}

void qeDisplayControlDlg::ShowActivePage() {
  // The value -1, when there is no tab control, matches no page, so all of them are hidden.
  const int32_t active = GetActivePage();
  plat::ui::Dialog* pages[] = {&m_visibility, &m_colorPage, &m_gridPage};
  for (int32_t i = 0; i < kPageCount; ++i)
    if (pages[i]->Window() != nullptr) pages[i]->Window()->Show(i == active);
}

// ---------------------------------------------------------- show and hide

void qeDisplayControlDlg::OnShowWindow(bool shown) {
  (void)shown;
  // Display set 0 of a view is the live one and set 1 the snapshot; a view that yields no set 1 is
  // passed over.
  if (m_frame == nullptr) return;
  // The state Cancel goes back to: taken at every show and every hide.
  for (qePCBView* view : m_frame->GetDesignViews())
    if (qeDisplayDB* saved = view->GetDisplayDB(1)) saved->CopyFrom(view->GetDisplayDB(0));
  m_savedSettings.CopyFrom(m_frame->Settings());
  m_gridPage.SetSettings(&m_frame->Settings());
  UpdateGridPageDocKind();
}

void qeDisplayControlDlg::Hide() {
  // OK ends here too, so the result code does not tell the two apart.
  if (Window() != nullptr) EndDialog(plat::ui::kIdCancel);
}

void qeDisplayControlDlg::OnOkButton() {
  // Comes first, so that a grid still being typed is in the settings when they are saved.
  ApplyGridPage();
  // The confirmed grids and options hold at the next start too.
  qeSaveEditedSettings(m_frame);
  Hide();
}

void qeDisplayControlDlg::OnCancelButton() {
  if (m_frame == nullptr) {
    Hide();
    return;
  }
  // The settings come back in every case (the grid page edits them with or
  // without a view); the views' copies wherever there are views.
  m_frame->Settings().CopyFrom(m_savedSettings);
  const bool active = m_frame->GetActiveDesignView() != nullptr;
  if (active)
    for (qePCBView* view : m_frame->GetDesignViews()) {
      qeDisplayDB* current = view->GetDisplayDB(0);
      current->CopyFrom(view->GetDisplayDB(1));
      if (view->GetBoardPtr() != nullptr) current->UpdateVisibleObjects();
      const qeRect shown = view->GetViewRect();
      view->ZoomToRect(shown.x1, shown.y1, shown.x2, shown.y2);
      view->Redraw();
    }
  // Hiding takes a new snapshot of the live state, so it must follow the restore; the other way
  // round the edits would overwrite the copies Cancel needs.
  Hide();
  if (active) m_frame->UpdateDisplayPanes(-1);
}

void qeDisplayControlDlg::OnPreference() {
  if (m_frame != nullptr) m_frame->ShowSetupDialog(0);
}

bool qeDisplayControlDlg::HandleControl(int32_t id, uint16_t code) {
  if (id == kTabId && code == plat::ui::kNotifySelChange) {
    ShowActivePage();
    return true;
  }
  if (code == plat::ui::kNotifyClicked) {
    switch (id) {
      case kOkId: OnOkButton(); return true;
      case kCancelId: OnCancelButton(); return true;
      case kPreferenceId: OnPreference(); return true;
      default: break;
    }
  }
  return Dialog::HandleControl(id, code);
}

bool qeDisplayControlDlg::PreTranslate(const plat::ui::InputEvent& event) {
  if (m_stroke.RunDialogKeys(*this, event, m_frame != nullptr ? &m_frame->Settings() : nullptr, true,
                             [this] { OnOkButton(); }, [this] { OnCancelButton(); }))
    return true;
  return Dialog::PreTranslate(event);
}

void qeDisplayControlDlg::OnSize(int32_t width, int32_t height) {
  auto place = [this](int32_t id, const plat::WindowRect& r) {
    if (plat::ui::Widget* item = Item(id)) item->SetRect(r);
  };
  // At 800 by 800 the tab control ends at 760, the pages take 28 to 760 and the buttons lie in the
  // 40 pixels below. At height 50 the maximum picks 29 instead of 10, so a page is still one pixel
  // high.
  const int32_t pagesBottom = std::max(kTabRow + 1, height - 40);
  place(kTabId, {0, 0, width, pagesBottom});
  place(kOkId, {width - 180, height - 30, width - 100, height - 10});
  place(kCancelId, {width - 90, height - 30, width - 10, height - 10});
  place(kPreferenceId, {10, height - 34, 120, height - 9});
  const plat::WindowRect page{0, kTabRow, width, pagesBottom};
  for (plat::ui::Dialog* p : {static_cast<plat::ui::Dialog*>(&m_visibility), static_cast<plat::ui::Dialog*>(&m_colorPage),
                                 static_cast<plat::ui::Dialog*>(&m_gridPage)})
    if (p->Window() != nullptr) p->Window()->SetRect(page);
  // The grid page gets only its rectangle: its controls keep the fixed places LayoutControls gave
  // them.
  m_visibility.OnSize(page.right - page.left, page.bottom - page.top);
  m_colorPage.OnSize(page.right - page.left, page.bottom - page.top);
}

}  // namespace qeLibrary
