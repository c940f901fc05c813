/*
 * Runs the preferences window, where a navigation list on the left picks which of five child pages
 * is visible. BuildItems fills the list from kRows and keeps each page id in a zero-width column;
 * a change of row leads through GetCurrentPageId and PageOf to ShowPage. The pages work on the
 * frame's own settings, so OnShowWindow takes a copy that Cancel puts back, while OK saves.
 * OnInitDialog creates the pages, which share one rectangle set by OnSize.
 */
#include "ui/qeOptionsFrame.h"

#include <algorithm>

#include "ui/qeCBCGPGridCtrl.h"
#include "ui/qeOptionsSettings.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

using Env = qeEnvironmentINI;

struct NavRow {
  const char* name;
  int32_t pageId;
  bool child;     // under "Hotkeys"
  int32_t image;  // in the document pictures' strip (the browser's); -1 none
};
// "Hotkeys" has to stand before its child rows: BuildItems adds the rows in this order and needs
// the parent's row id by then.
const NavRow kRows[] = {
    {"General", qeSetupFrameDlg::kGeneral, false, -1}, {"Signature", qeSetupFrameDlg::kSignature, false, -1},
    {"Hotkeys", qeSetupFrameDlg::kHotkeys, false, -1}, {"Schematic", qeSetupFrameDlg::kSchematic, true, 3},
    {"PCB", qeSetupFrameDlg::kPcb, true, 2},           {"Gerber", qeSetupFrameDlg::kGerber, true, 1},
};
// The strip of the document kinds' 16-pixel pictures.
constexpr const char* kNavigationImages = "browser";

}  // namespace

plat::ui::DialogTemplate qeSetupFrameDlg::MakeTemplate() {
  using plat::ui::DialogItem;
  using plat::ui::ItemKind;
  plat::ui::DialogTemplate t;
  t.id = kTemplateId;
  t.caption = "Preferences";
  t.rect = {0, 0, kShowWidth, kShowHeight};
  // The rectangles are left empty because OnSize places the buttons.
  t.items = {
      DialogItem{kDisplayPreferencesId, ItemKind::Button, "Display Preferences", {}, 0},
      DialogItem{kOkId, ItemKind::Button, "OK", {}, plat::ui::kItemDefault},
      DialogItem{kCancelId, ItemKind::Button, "Cancel", {}, 0},
  };
  return t;
}

qeSetupFrameDlg::qeSetupFrameDlg(qeViewFrame* frame, plat::ui::Widget* owner)
    : Dialog(MakeTemplate(), owner),
      m_frame(frame),
      m_general(frame),
      m_signature(frame),
      m_schematicKeys(frame),
      m_pcbKeys(frame),
      m_gerberKeys(frame) {
  // Lets each page trigger the OK and Cancel of the whole window. The callbacks hold this dialog's
  // address; the pages are its members, so they do not outlive it.
  for (qeOptionsPage* page : std::initializer_list<qeOptionsPage*>{&m_general, &m_signature, &m_schematicKeys,
                                                                   &m_pcbKeys, &m_gerberKeys})
    page->SetHostActions([this] { OnOkButton(); }, [this] { OnCancelButton(); });
  m_schematicKeys.SetDocKind(Env::KIND_SCH);
  m_pcbKeys.SetDocKind(Env::KIND_PCB);
  m_gerberKeys.SetDocKind(Env::KIND_GRB);
}

qeSetupFrameDlg::~qeSetupFrameDlg() = default;

qeDisplayControlHotkeyDlg& qeSetupFrameDlg::GetHotkeyPage(int32_t kind) {
  // A kind that is neither schematic nor Gerber gets the PCB page.
  return kind == Env::KIND_SCH ? m_schematicKeys : kind == Env::KIND_GRB ? m_gerberKeys : m_pcbKeys;
}

void qeSetupFrameDlg::BuildItems(plat::ui::Widget& window) {
  Dialog::BuildItems(window);
  m_list = window.Add<qeCBCGPGridCtrl>(&window, kListId);
  // Column 0 has no width and carries the page id, which GetCurrentPageId and SelectPage read
  // back; column 1 is the name the user sees.
  m_list->AddColumn("id", 0);
  m_list->AddColumn("name", 129);
  m_list->SetSingleSelection(true);
  m_list->SetFixedRowHeights(22, 22);
  m_list->SetReadOnly(true);
  m_list->SetImageStrip(kNavigationImages, 16);
  m_list->BeginUpdate();
  int32_t hotkeys = 0;
  for (const NavRow& row : kRows) {
    // Parent 0 puts a row at the top level. "General" is added under 0, while "PCB" is added under
    // the id remembered from the "Hotkeys" row.
    const int32_t id = m_list->AddRow(row.child ? hotkeys : 0);
    m_list->SetCell(id, 0, plat::ui::GridCell::Integer(static_cast<uint32_t>(row.pageId)));
    plat::ui::GridCell name = plat::ui::GridCell::Text(row.name);
    name.image = row.image;
    m_list->SetCell(id, 1, std::move(name));
    if (row.pageId == kHotkeys) hotkeys = id;
  }
  m_list->EndUpdate();
  // Connected after the rows are in, so filling the list cannot call ShowPage. The callback
  // captures nothing and gets the dialog back through the owner pointer.
  m_list->m_pOwner = this;
  m_list->m_pfnOnChangeSelection = [](void* owner, int32_t, int32_t) { static_cast<qeSetupFrameDlg*>(owner)->ShowPage(); };
}

bool qeSetupFrameDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  for (plat::ui::Dialog* page : std::initializer_list<plat::ui::Dialog*>{&m_general, &m_signature, &m_schematicKeys,
                                                                         &m_pcbKeys, &m_gerberKeys}) {
    // A page that cannot be created ends the setup, and the pages after it have no window. Other
    // methods therefore test a page's Window() before using it.
    if (!page->CreateAsChild(Window())) return false;
    // Each page starts hidden; ShowPage makes the selected one visible.
    page->Window()->Show(false);
  }
  m_schematicKeys.SetHeaderText("Hotkey options for Schematic document.");
  m_pcbKeys.SetHeaderText("Hotkey options for PCB document.");
  m_gerberKeys.SetHeaderText("Hotkey options for Gerber document.");
  // OnSize takes a width and a height, so the window's edges are subtracted. This call gives the
  // pages their first place, as they had no window before.
  const plat::WindowRect r = Window()->Rect();
  OnSize(r.right - r.left, r.bottom - r.top);
  return true;
}

void qeSetupFrameDlg::SetFonts(const plat::ui::Font& font) {
  if (Window() == nullptr) return;
  Window()->SetFont(font);
  for (int32_t id : {kOkId, kCancelId, kDisplayPreferencesId})
    if (plat::ui::Widget* item = Item(id)) item->SetFont(font);
  if (m_list != nullptr) m_list->SetFont(font);
  m_general.SetFonts(font);
  m_signature.SetFonts(font);
  for (qeDisplayControlHotkeyDlg* page : {&m_schematicKeys, &m_pcbKeys, &m_gerberKeys}) page->SetChildFont(font);
}

// ---------------------------------------------------------------- pages

plat::ui::Dialog* qeSetupFrameDlg::PageOf(int32_t pageId) {
  switch (pageId) {
    case kGeneral: return &m_general;
    case kSignature: return &m_signature;
    // The "Hotkeys" parent row has no page of its own and shows the schematic one.
    case kHotkeys:
    case kSchematic: return &m_schematicKeys;
    case kPcb: return &m_pcbKeys;
    case kGerber: return &m_gerberKeys;
    default: return nullptr;
  }
}

int32_t qeSetupFrameDlg::GetCurrentPageId() const {
  // Row 0 means that no row is current; -1 is the answer for no page.
  if (m_list == nullptr || m_list->CurrentRow() == 0) return -1;
  const plat::ui::GridCell* cell = m_list->Cell(m_list->CurrentRow(), 0);
  return cell != nullptr ? static_cast<int32_t>(cell->integer) : -1;
}

// Goes by which page window is visible, not by the list's current row, and answers null when none
// is. The casts are needed because a const method hands out pointers to its own members.
plat::ui::Dialog* qeSetupFrameDlg::GetShownPage() const {
  for (plat::ui::Dialog* page : std::initializer_list<plat::ui::Dialog*>{
           const_cast<qeSetupGeneralDlg*>(&m_general), const_cast<qeSetupSignatureDlg*>(&m_signature),
           const_cast<qeDisplayControlHotkeyDlg*>(&m_schematicKeys), const_cast<qeDisplayControlHotkeyDlg*>(&m_pcbKeys),
           const_cast<qeDisplayControlHotkeyDlg*>(&m_gerberKeys)})
    if (page->Window() != nullptr && page->Window()->Visible()) return page;
  return nullptr;
}

void qeSetupFrameDlg::ShowPage() {
  plat::ui::Dialog* shown = PageOf(GetCurrentPageId());
  if (shown == nullptr) return;
  // The pages lie on top of each other in the same rectangle, so the others are hidden before the
  // chosen one is shown.
  for (plat::ui::Dialog* page : std::initializer_list<plat::ui::Dialog*>{&m_general, &m_signature, &m_schematicKeys,
                                                                         &m_pcbKeys, &m_gerberKeys})
    if (page->Window() != nullptr && page != shown) page->Window()->Show(false);
  if (shown->Window() != nullptr) shown->Window()->Show(true);
  // The cast holds because PageOf returns one of the five members, all of which are qeOptionsPage
  // objects, as the list in the constructor shows.
  static_cast<qeOptionsPage*>(shown)->Repaint();
}

void qeSetupFrameDlg::SelectPage(int32_t pageId) {
  // A request for "Hotkeys" is turned into the page for the active design view: with a Gerber view
  // it becomes kGerber, and without a view kPcb. This differs from choosing the "Hotkeys" row in
  // the list, which shows the schematic page.
  if (pageId == kHotkeys) {
    if (m_frame == nullptr) return;
    const qePCBView* view = m_frame->GetActiveDesignView();
    const int32_t kind = view != nullptr ? view->GetSettingsKind() : Env::KIND_PCB;
    pageId = kind == Env::KIND_SCH ? kSchematic : kind == Env::KIND_GRB ? kGerber : kPcb;
  }
  if (m_list == nullptr) return;
  m_list->ClearSelection();
  // Looks for the row by its page id, since row ids are given out by the list. If no displayed row
  // matches, the selection stays cleared and the visible page does not change.
  for (int32_t row : m_list->DisplayRows()) {
    const plat::ui::GridCell* cell = m_list->Cell(row, 0);
    if (cell == nullptr || cell->integer != pageId) continue;
    m_list->SetCurrent(row, 1);
    // Called directly, so the page appears whether or not SetCurrent reports a change. Running
    // ShowPage twice for the same row gives the same result.
    ShowPage();
    return;
  }
}

// ---------------------------------------------------------- show and hide

void qeSetupFrameDlg::OnShowWindow(bool shown) {
  if (m_frame == nullptr) return;
  // The state Cancel goes back to: taken at every show and every hide.
  m_savedSettings.CopyFrom(m_frame->Settings());
  if (!shown) return;
  if (m_list != nullptr) {
    m_list->EnableFilterBar(true);
    m_list->SetFilterPrompt("<all>");
    m_list->SetFocus();
  }
  // Bind comes first, because LoadFromSettings reads from the settings bound here.
  m_general.Bind(&m_frame->Settings());
  m_general.LoadFromSettings();
  for (qeDisplayControlHotkeyDlg* page : {&m_schematicKeys, &m_pcbKeys, &m_gerberKeys}) {
    page->SetSettings(&m_frame->Settings());
    page->Refresh();
  }
}

void qeSetupFrameDlg::Hide() {
  // OK and Cancel both end here with kIdCancel, so the dialog's result code does not tell which
  // one was chosen.
  if (Window() != nullptr) EndDialog(plat::ui::kIdCancel);
}

void qeSetupFrameDlg::OnOkButton() {
  // The signature is stored before the callback runs, so a listener finds the new one. Hiding
  // comes last, after the settings are saved.
  m_signature.SaveSignature();
  if (m_signatureSaved) m_signatureSaved();
  // What the pages changed holds at the next start too.
  qeSaveEditedSettings(m_frame);
  Hide();
}

void qeSetupFrameDlg::OnCancelButton() {
  // Copies into the existing settings object instead of replacing it, so the pointers given to the
  // pages in OnShowWindow stay valid. The signature page is not touched here.
  if (m_frame != nullptr) m_frame->Settings().CopyFrom(m_savedSettings);
  Hide();
}

void qeSetupFrameDlg::OnDisplayPreferences() {
  if (m_frame != nullptr) m_frame->ShowDisplayControl(0);
}

bool qeSetupFrameDlg::HandleControl(int32_t id, uint16_t code) {
  if (code == plat::ui::kNotifyClicked) {
    switch (id) {
      case kOkId: OnOkButton(); return true;
      case kCancelId: OnCancelButton(); return true;
      case kDisplayPreferencesId: OnDisplayPreferences(); return true;
      default: break;
    }
  }
  return Dialog::HandleControl(id, code);
}

bool qeSetupFrameDlg::PreTranslate(const plat::ui::InputEvent& event) {
  // The strokes need the frame's settings, so without a frame the event goes straight to the base
  // class.
  if (m_frame != nullptr &&
      m_stroke.RunDialogStrokes(*this, event, m_frame->Settings(), [this] { OnOkButton(); }, [this] { OnCancelButton(); }))
    return true;
  return Dialog::PreTranslate(event);
}

void qeSetupFrameDlg::OnSize(int32_t width, int32_t height) {
  auto place = [this](int32_t id, const plat::WindowRect& r) {
    if (plat::ui::Widget* item = Item(id)) item->SetRect(r);
  };
  // Leaves 57 units for the top margin and the button row: at height 400 the page is 343 high and
  // ends at 355, and the buttons run from 366 to 391. The lower limit of 1 keeps the height
  // positive in a very small window.
  const int32_t pageHeight = std::max(1, height - 57);
  if (m_list != nullptr) m_list->SetRect({4, 12, 154, 12 + pageHeight});
  // At width 600 the page runs from 160 to 596, in line with the right edge of Cancel. The limit
  // of 161 keeps it at least one unit wide.
  const plat::WindowRect page{160, 12, std::max(161, width - 4), 12 + pageHeight};
  for (plat::ui::Dialog* p : std::initializer_list<plat::ui::Dialog*>{&m_general, &m_signature, &m_schematicKeys,
                                                                      &m_pcbKeys, &m_gerberKeys})
    if (p->Window() != nullptr) {
      // Pages without a window are skipped; OnInitDialog calls OnSize again once they are created.
      // Each page then gets its own size, not a position, to lay out its controls.
      p->Window()->SetRect(page);
      p->OnSize(page.right - page.left, page.bottom - page.top);
    }
  place(kDisplayPreferencesId, {4, height - 34, 154, height - 9});
  // Both buttons are 74 wide and keep their distance from the right edge: at width 600, OK runs
  // from 438 to 512 and Cancel from 522 to 596.
  place(kOkId, {width - 162, height - 34, width - 88, height - 9});
  place(kCancelId, {width - 78, height - 34, width - 4, height - 9});
}

}  // namespace qeLibrary
