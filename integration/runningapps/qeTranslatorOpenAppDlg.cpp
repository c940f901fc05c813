/*
 * Shows the running design programs as rows of a grid and passes the user's choice on to an
 * import, an export or a cross-probe link. A refresh clears the rows, lets the finders append new
 * ones to three parallel lists and rebuilds the grid from those lists. The grid reports clicks and
 * selection changes back through plain function pointers, which drive the state of the OK button
 * and the check box. OnOK then branches on m_nMode, so the mode has to be set before the refresh,
 * which takes the caption and the selection style from it.
 */
#include "integration/runningapps/qeTranslatorOpenAppDlg.h"

#include "foundation/qeMsg.h"
#include "integration/runningapps/qeRunningAppActions.h"
#include "platform/ui/grid.h"
#include "ui/qeCBCGPGridCtrl.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kLogMessage = 0x40000;
constexpr int32_t kCheckWidth = 180;

// Null for a mode without a caption, MODE_NONE for example; the refresh then leaves the window
// text as it is.
const char* ModeCaption(int32_t mode) {
  switch (mode) {
    case qeTranslatorOpenAppDlg::MODE_IMPORT: return "Import from Running Applications";
    case qeTranslatorOpenAppDlg::MODE_EXPORT: return "Export to Running Application";
    case qeTranslatorOpenAppDlg::MODE_CROSS_PROBE: return "Cross Probing";
    default: return nullptr;
  }
}

}  // namespace

plat::ui::DialogTemplate qeTranslatorOpenAppDlg::MakeTemplate(int32_t templateId) {
  using plat::ui::ItemKind;
  plat::ui::DialogTemplate t;
  // An id other than IDD_EMBEDDED falls back to the popup. The constructor sets m_bEmbedded by the
  // same comparison, so template and flag can't disagree.
  t.id = templateId == IDD_EMBEDDED ? IDD_EMBEDDED : IDD;
  // The panel is a child without caption; the popup's caption follows the
  // mode once a refresh ran.
  t.caption = t.id == IDD ? "Open Application" : "";
  t.rect = {0, 0, 464, 286};
  t.font.face = "MS Shell Dlg";
  t.font.height = 11;
  // Both placements hold the same controls; OnSize places them.
  t.items = {
      {IDC_CROSS_PROBE, ItemKind::Check, "Cross probe after import.", {10, 255, 160, 277}, plat::ui::kItemThreeState},
      {plat::ui::kIdOk, ItemKind::Button, "OK", {316, 253, 381, 278}, plat::ui::kItemDefault},
      {plat::ui::kIdCancel, ItemKind::Button, "Cancel", {391, 253, 456, 278}, 0},
      {IDC_REFRESH, ItemKind::Button, "Refresh", {241, 253, 306, 278}, 0},
      {IDC_ICON, ItemKind::Static, "", {6, 1, 22, 17}, 0},
      {IDC_LABEL, ItemKind::Static, "From Running Applications", {26, 0, 226, 22}, 0},
  };
  return t;
}

qeTranslatorOpenAppDlg::qeTranslatorOpenAppDlg(plat::ui::Widget* owner, int32_t templateId)
    : Dialog(MakeTemplate(templateId), owner), m_bEmbedded(templateId == IDD_EMBEDDED) {
  m_labelFont.face = "Segoe UI";
  m_labelFont.height = 13;
  m_labelFont.bold = false;
}

// The row records are owned here and deleted one by one, because the container holds bare pointers
// and RemoveAll is not relied on to free them.
qeTranslatorOpenAppDlg::~qeTranslatorOpenAppDlg() {
  m_stroke.ReleaseDialogCapture();
  for (int32_t i = 0; i < m_vecProcess.GetCount(); ++i) delete m_vecProcess.GetAt(i);
  m_vecProcess.RemoveAll();
}

void qeTranslatorOpenAppDlg::BuildItems(plat::ui::Widget& window) { Dialog::BuildItems(window); }

bool qeTranslatorOpenAppDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // The list has to exist before the OnSize call below, which positions it together with the
  // buttons.
  InitApplicationList();
  if (plat::ui::Widget* label = Item(IDC_LABEL)) label->SetFont(m_labelFont);
  if (auto* icon = ItemAs<plat::ui::Static>(IDC_ICON)) icon->SetBitmap(kIconBitmap);
  // The panel lies on the start page's white ground.
  if (m_bEmbedded) Window()->SetProp("fill", "#FFFFFF");
  const plat::WindowRect r = Window()->Rect();
  OnSize(r.right - r.left, r.bottom - r.top);
  // A panel shows with its parent from the start: it never sees the change.
  if (Window()->Visible()) OnShowWindow(true);
  return true;
}

void qeTranslatorOpenAppDlg::InitApplicationList() {
  // A second call does nothing, so the list, its callbacks and its column are not created twice;
  // without a window there is nothing to attach the list to.
  if (m_pList != nullptr || Window() == nullptr) return;
  m_pList = Window()->Add<qeCBCGPGridCtrl>(Window(), IDC_LIST);
  const plat::WindowRect r = Window()->Rect();
  m_pList->SetRect({0, 0, r.right - r.left, r.bottom - r.top});
  m_pList->SetProp("border", "1");
  m_pList->SetProp("hscroll", "1");
  m_pList->Show(true);
  m_pList->SetSingleSelection(true);
  m_pList->SetReadOnly(true);
  m_pList->SetImageStrip(kImageStrip, 16);
  // The callbacks are captureless lambdas that get the dialog back through this untyped pointer,
  // so it has to be exactly the qeTranslatorOpenAppDlg that the casts below expect.
  m_pList->m_pOwner = this;
  m_pList->m_pfnOnChangeSelection = [](void* owner, int32_t newRow, int32_t oldRow) {
    static_cast<qeTranslatorOpenAppDlg*>(owner)->OnListSelChanged(newRow, oldRow);
  };
  m_pList->m_pfnOnLButtonDown = [](void* owner, uint32_t flags, int32_t x, int32_t y, int32_t phase) {
    static_cast<qeTranslatorOpenAppDlg*>(owner)->OnListLButtonDown(flags, x, y, phase);
  };
  m_pList->m_pfnOnLButtonDblClk = [](void* owner, uint32_t flags, int32_t x, int32_t y) {
    static_cast<qeTranslatorOpenAppDlg*>(owner)->OnListDblClk(flags, x, y);
  };
  m_pList->AddColumn("Applications", 500);
}

void qeTranslatorOpenAppDlg::SetControlsFont(const plat::ui::Font* font) {
  if (Window() == nullptr) return;
  const plat::ui::Font use = font != nullptr ? *font : Template().font;
  Window()->SetFont(use);
  if (m_pList != nullptr) m_pList->SetFont(use);
  for (int32_t id : {IDC_REFRESH, int32_t(plat::ui::kIdOk), int32_t(plat::ui::kIdCancel), IDC_CROSS_PROBE})
    if (plat::ui::Widget* w = Item(id)) w->SetFont(use);
  // Set last, so the label ends up with its own font whatever font the window was given above.
  if (plat::ui::Widget* label = Item(IDC_LABEL)) label->SetFont(m_labelFont);
}

// ---------------------------------------------------------------- rows

qeProcess* qeTranslatorOpenAppDlg::GetRowProcess(int32_t row) const { return m_vecProcess.GetAt(row); }
const qeFile& qeTranslatorOpenAppDlg::GetRowFile(int32_t row) const { return m_vecFile.GetAt(row); }
const qeString& qeTranslatorOpenAppDlg::GetRowText(int32_t row) const { return m_vecText.GetAt(row); }

// The three Add calls belong together: row numbers index all three lists, so adding to just one
// would shift the text or file against its process. Ownership of the process passes to the dialog
// here.
void qeTranslatorOpenAppDlg::AddRow(qeProcess* process, const qeFile& file, const qeString& text) {
  m_vecProcess.Add(process);
  m_vecFile.Add(file);
  m_vecText.Add(text);
}

// Rebuilds the whole grid through FillList, so the selection returns to the first row, not to the
// appended one.
void qeTranslatorOpenAppDlg::AppendRow(qeProcess* process, const qeFile& file, const qeString& text) {
  AddRow(process, file, text);
  FillList();
}

// The grid is emptied while the records still exist: should clearing it raise a selection
// callback, OnListSelChanged can still read the process of a row. Pointers obtained earlier from
// GetRowProcess dangle after this.
void qeTranslatorOpenAppDlg::RemoveAllRows() {
  if (m_pList != nullptr) {
    m_pList->ClearSelection();
    m_pList->DeleteAll();
  }
  for (int32_t i = 0; i < m_vecProcess.GetCount(); ++i) delete m_vecProcess.GetAt(i);
  m_vecProcess.RemoveAll();
  m_vecFile.RemoveAll();
  m_vecText.RemoveAll();
}

void qeTranslatorOpenAppDlg::FillList() {
  if (m_pList == nullptr) return;
  m_pList->BeginUpdate();
  m_pList->DeleteAll();
  for (int32_t i = 0; i < m_vecFile.GetCount(); ++i) {
    // Changes the stored file itself, so GetRowFile also returns the path with backslashes after a
    // fill.
    m_vecFile.GetAt(i).UseBackslashes();
    const qeProcess* process = m_vecProcess.GetAt(i);
    const int32_t kind = process != nullptr ? process->GetKind() : 0;
    plat::ui::GridCell cell = plat::ui::GridCell::Text(static_cast<const char*>(m_vecText.GetAt(i)));
    cell.readOnly = true;
    // Kinds from 0x10000 to 0x50000 get the board picture. Capture's 0x60002 lies above that range
    // and a row without a process counts as kind 0, so both get the schematic picture.
    cell.image = kind >= kAppKindAllegro && kind <= kAppKindZuken ? kImageBoard : kImageSchematic;
    const int32_t id = m_pList->AddRow();
    m_pList->SetCell(id, 0, std::move(cell));
  }
  m_pList->EndUpdate();
  if (GetRowCount() > 0) {
    SelectRow(0);
    if (plat::ui::Widget* ok = Item(plat::ui::kIdOk)) ok->Enable(true);
  } else if (plat::ui::Widget* ok = Item(plat::ui::kIdOk)) {
    ok->Enable(false);
  }
}

// The grid's current row is a row id, with values of zero or less meaning none; DisplayIndex turns
// it into the zero-based position that callers use as row number.
int32_t qeTranslatorOpenAppDlg::GetCurrentRow() const {
  if (m_pList == nullptr || m_pList->CurrentRow() <= 0) return -1;
  return m_pList->DisplayIndex(m_pList->CurrentRow());
}

std::vector<std::pair<int32_t, int32_t>> qeTranslatorOpenAppDlg::GetSelectedRanges() const {
  std::vector<std::pair<int32_t, int32_t>> ranges;
  if (m_pList == nullptr) return ranges;
  for (const plat::ui::GridRange& r : m_pList->SelectionRanges()) ranges.emplace_back(r.top, r.bottom);
  return ranges;
}

// SetCurrent wants the row id, taken from the displayed rows, while the selection range wants the
// position, hence the two different values for one row. A bad row is refused before the old
// selection is cleared.
bool qeTranslatorOpenAppDlg::SelectRow(int32_t row) {
  if (m_pList == nullptr) return false;
  const std::vector<int32_t>& shown = m_pList->DisplayRows();
  if (row < 0 || row >= static_cast<int32_t>(shown.size())) return false;
  m_pList->ClearSelection();
  m_pList->SetCurrent(shown[static_cast<size_t>(row)], 0);
  m_pList->AddSelectionRange({0, row, 0, row});
  return true;
}

bool qeTranslatorOpenAppDlg::IsCrossProbeCheckEnabled() const {
  const plat::ui::Widget* box = Item(IDC_CROSS_PROBE);
  return box != nullptr && box->Enabled();
}

bool qeTranslatorOpenAppDlg::IsCrossProbeCheckVisible() const {
  const plat::ui::Widget* box = Item(IDC_CROSS_PROBE);
  return box != nullptr && box->Visible();
}

// A missing box answers 0, the same as a cleared one.
int32_t qeTranslatorOpenAppDlg::GetCrossProbeCheck() const {
  const auto* box = ItemAs<plat::ui::CheckBox>(IDC_CROSS_PROBE);
  return box != nullptr ? box->Check() : 0;
}

bool qeTranslatorOpenAppDlg::IsOkEnabled() const {
  const plat::ui::Widget* ok = Item(plat::ui::kIdOk);
  return ok != nullptr && ok->Enabled();
}

std::string qeTranslatorOpenAppDlg::GetWindowCaption() const { return Window() != nullptr ? Window()->Text() : std::string(); }

// ---------------------------------------------------------------- refresh

void qeTranslatorOpenAppDlg::FindRunningApplications() {
  m_vecUnresolved.RemoveAll();
  // Several rows can be selected only for an import; the other modes act on the one current row.
  if (m_pList != nullptr) m_pList->SetSingleSelection(m_nMode != MODE_IMPORT);
  if (const char* caption = ModeCaption(m_nMode); caption != nullptr && Window() != nullptr) Window()->SetText(caption);
  RemoveAllRows();
  // A refresh starts without a missing PADS Layout design: the flag tells
  // the import about the rows of this refresh only.
  m_bDesignNotFound = false;
  RunFinders();
  FillList();
  // The box comes after FillList, so the list already shows the new rows while the user reads it.
  // The titles are dropped afterwards, as they concern this refresh alone.
  if (m_vecUnresolved.GetCount() > 0) {
    plat::ui::MessageBox(Window(), UnresolvedTitlesMessage(m_vecUnresolved), "Norvane Editor");
    m_vecUnresolved.RemoveAll();
  }
}

std::string qeTranslatorOpenAppDlg::UnresolvedTitlesMessage(const qeContainerVector<qeString>& titles) {
  if (titles.GetCount() == 0) return std::string();
  std::string text =
      "Some designs can not be viewed because the file path exceeds 144.\n"
      "Please use 'From Xpedition xDX Designer' or 'From PADS Designer'.\n\n";
  for (int32_t i = 0; i < titles.GetCount(); ++i) {
    const std::string title = static_cast<const char*>(titles.GetAt(i));
    // Only the part after the first " - " is judged, and a title without that separator adds no
    // line. With 60 characters after it, the first 50 are listed, followed by dots; with 54 the
    // title is left out, though the introductory text is still returned.
    const size_t dash = title.find(" - ");
    if (dash == std::string::npos) continue;
    const std::string rest = title.substr(dash + 3);
    if (rest.size() >= 55) text += rest.substr(0, 50) + "....\n";
  }
  return text;
}

void qeTranslatorOpenAppDlg::OnBtnRefresh() { FindRunningApplications(); }

// ---------------------------------------------------------------- OK, Cancel

void qeTranslatorOpenAppDlg::OnOK() {
  const int32_t row = GetCurrentRow();
  if (row < 0) return;
  if (m_hWndClose != 0) {
    plat::SendWindowMessage(m_hWndClose, plat::kMsgClose, 0, 0);
    m_hWndClose = 0;
  }
  m_pCtrlFocus = nullptr;
  if (!m_bEmbedded && Window() != nullptr) Window()->Show(false);
  switch (m_nMode) {
    case MODE_EXPORT:
      if (!UpdatePartsToPads(row)) qeMsgReport(kLogMessage, "QEMSG_QED_FAILED_UPDATECOMP");
      break;
    case MODE_CROSS_PROBE:
      if (!LinkPadsCrossProbe(row)) qeMsgReport(kLogMessage, "QEMSG_QED_FAILED_CROSSPROBE");
      break;
    // Takes no row, unlike the other two modes: the actions object receives the whole dialog and
    // so has access to a multiple selection.
    case MODE_IMPORT: ImportSelected(); break;
    default: break;
  }
}

// The embedded panel has nothing to close and ignores this. For the popup, the caller's window
// handle is forgotten without closing that window, and the focus goes back to the caller's control
// before the popup hides.
void qeTranslatorOpenAppDlg::OnCancel() {
  if (m_bEmbedded) return;
  m_hWndClose = 0;
  if (m_pCtrlFocus != nullptr) m_pCtrlFocus->SetFocus();
  m_pCtrlFocus = nullptr;
  if (Window() != nullptr) Window()->Show(false);
}

// Passes on the raw three-state value, so 2 (indeterminate) can reach the frame as well as 0 and
// 1.
void qeTranslatorOpenAppDlg::OnCheckCrossProbe() {
  if (m_pFrame != nullptr) m_pFrame->SetCrossProbeAfterImport(GetCrossProbeCheck());
}

bool qeTranslatorOpenAppDlg::HandleControl(int32_t id, uint16_t code) {
  if (code == plat::ui::kNotifyClicked && id == IDC_REFRESH) {
    OnBtnRefresh();
    return true;
  }
  if (code == plat::ui::kNotifyClicked && id == IDC_CROSS_PROBE) {
    OnCheckCrossProbe();
    return true;
  }
  return Dialog::HandleControl(id, code);
}

// ---------------------------------------------------------------- layout

void qeTranslatorOpenAppDlg::OnSize(int32_t cx, int32_t cy) {
  auto place = [this](int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (plat::ui::Widget* item = Item(id)) item->SetRect({x, y, x + w, y + h});
  };
  auto show = [this](int32_t id, bool on) {
    if (plat::ui::Widget* item = Item(id)) item->Show(on);
  };
  if (m_pList != nullptr) {
    if (m_bEmbedded)
      m_pList->SetRect({6, 27, cx, cy - 45});
    else
      m_pList->SetRect({0, 0, cx, cy - 43});
  }
  // The list above can be placed without the template's controls; if those don't exist there is
  // nothing further to arrange.
  if (Item(plat::ui::kIdOk) == nullptr) return;
  if (m_bEmbedded) {
    place(plat::ui::kIdOk, cx - 65, cy - 35, 65, 25);
    place(IDC_REFRESH, cx - 140, cy - 35, 65, 25);
    show(plat::ui::kIdCancel, false);
    show(IDC_CROSS_PROBE, false);
    place(IDC_ICON, 6, 1, 16, 16);
    show(IDC_ICON, true);
    place(IDC_LABEL, 26, 0, 200, 22);
    show(IDC_LABEL, true);
  } else {
    place(plat::ui::kIdOk, cx - 148, cy - 33, 65, 25);
    place(IDC_REFRESH, cx - 223, cy - 33, 65, 25);
    place(plat::ui::kIdCancel, cx - 73, cy - 33, 65, 25);
    show(plat::ui::kIdCancel, true);
    // Wide enough for its caption in the fonts of this platform.
    place(IDC_CROSS_PROBE, 10, cy - 31, kCheckWidth, 22);
    show(IDC_CROSS_PROBE, true);
    show(IDC_ICON, false);
    show(IDC_LABEL, false);
  }
}

void qeTranslatorOpenAppDlg::OnShowWindow(bool shown) {
  if (!shown) return;
  if (m_pList != nullptr) m_pList->SetFocus();
  auto* box = ItemAs<plat::ui::CheckBox>(IDC_CROSS_PROBE);
  if (box != nullptr) {
    if (m_nMode == MODE_IMPORT) {
      // The frame's 1 ticks the box and 0 clears it; another value, or the -1 used when there is
      // no frame, shows as indeterminate, meaning not decided yet.
      const int32_t setting = m_pFrame != nullptr ? m_pFrame->GetCrossProbeAfterImport() : -1;
      box->SetCheck(setting == 1 ? 1 : setting == 0 ? 0 : 2);
    }
    box->Show(false);
  }
  if (m_bEmbedded)
    if (plat::ui::Widget* cancel = Item(plat::ui::kIdCancel)) {
      cancel->Show(false);
      cancel->Enable(false);
    }
}

// Escape is consumed here, ahead of strokes and the base class; in the embedded panel it therefore
// has no effect, since OnCancel returns at once. Strokes need the frame's settings, and the event
// goes on to the base class even after a stroke was tried.
bool qeTranslatorOpenAppDlg::PreTranslate(const plat::ui::InputEvent& event) {
  if (event.kind == plat::ui::InputEvent::Kind::KeyDown && event.key == plat::ui::kKeyEscape) {
    OnCancel();
    return true;
  }
  const qeEnvironmentINI* settings = m_pFrame != nullptr ? m_pFrame->GetStrokeSettings() : nullptr;
  if (settings != nullptr)
    m_stroke.RunDialogStrokes(*this, event, *settings, [this] { OnOK(); }, [this] { OnCancel(); });
  return Dialog::PreTranslate(event);
}

// ---------------------------------------------------------------- list callbacks

void qeTranslatorOpenAppDlg::OnListSelChanged(int32_t, int32_t) {
  // Asks the grid for its current row instead of using the callback's arguments, and checks it
  // against the row count, so an index outside the lists is treated as no process and disables the
  // box.
  const int32_t row = GetCurrentRow();
  const qeProcess* process = row >= 0 && row < GetRowCount() ? m_vecProcess.GetAt(row) : nullptr;
  if (plat::ui::Widget* box = Item(IDC_CROSS_PROBE)) {
    box->Enable(process != nullptr && process->GetKind() == kAppKindPads);
    box->Invalidate();
  }
}

// OK is disabled while the list is still handling the click, so it can't act on the previous row,
// and is enabled again afterwards if a row is current. Coordinates of -1, -1 disable it in either
// phase.
void qeTranslatorOpenAppDlg::OnListLButtonDown(uint32_t, int32_t x, int32_t y, int32_t phase) {
  plat::ui::Widget* ok = Item(plat::ui::kIdOk);
  if (ok == nullptr) return;
  if (phase == 0 || (x == -1 && y == -1)) {
    ok->Enable(false);
    return;
  }
  ok->Enable(GetCurrentRow() >= 0);
}

// Calls OnOK directly, so the button's enabled state plays no part; the current-row check in OnOK
// is what stops a double click without a row.
void qeTranslatorOpenAppDlg::OnListDblClk(uint32_t, int32_t, int32_t) { OnOK(); }

// ---------------------------------------------------------------- actions

void qeTranslatorOpenAppDlg::ImportSelected() {
  if (m_pActions != nullptr) {
    m_pActions->ImportSelected(*this);
    return;
  }
  qeMsgReport(kLogMessage, "QEMSG_COMMON_INFORMATION_S", "Import of running applications is not available");
}

// Without an actions object the answer is false, which OnOK reports in the same way as a failed
// update.
bool qeTranslatorOpenAppDlg::UpdatePartsToPads(int32_t row) {
  return m_pActions != nullptr && m_pActions->UpdatePartsToPads(*this, row);
}

bool qeTranslatorOpenAppDlg::LinkPadsCrossProbe(int32_t row) {
  return m_pActions != nullptr && m_pActions->LinkPadsCrossProbe(*this, row);
}

}  // namespace qeLibrary
