/*
 * Moves the grid settings of one document kind between the settings object and the controls.
 * Refresh carries them to the controls, so settings, kind and unit belong in place before it;
 * HandleControl carries single changes back through a handler for each control. A typed grid takes
 * its own path, since HandleControl acts on no typing in that box: Apply and XAddGrid store it
 * when the box loses the focus or the host confirms.
 */
#include "ui/qeDisplayControlGridDlg.h"

#include "foundation/qeEnvironmentINI.h"
#include "foundation/qeMsg.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

using plat::ui::DialogItem;
using plat::ui::ItemKind;

}  // namespace

plat::ui::DialogTemplate qeDisplayControlGridDlg::MakeTemplate() {
  plat::ui::DialogTemplate t;
  t.id = kTemplateId;
  t.caption = "Grid";
  t.rect = {0, 0, 780, 700};
  // These two can be neither seen nor clicked; the page's OK and Cancel go through the host
  // actions in PreTranslate.
  const uint32_t hidden = plat::ui::kItemHidden | plat::ui::kItemDisabled;
  t.items = {
      DialogItem{plat::ui::kIdOk, ItemKind::Button, "OK", {0, 0, 1, 1}, hidden},
      DialogItem{plat::ui::kIdCancel, ItemKind::Button, "Cancel", {0, 0, 1, 1}, hidden},
      DialogItem{kRoutingLabelId, ItemKind::Static, "Routing Grid", {}, 0},
      DialogItem{kRoutingLineId, ItemKind::Group, "", {}, 0},
      DialogItem{kGridLabelId, ItemKind::Static, "Grid (X:Y) :", {}, 0},
      DialogItem{kGridBoxId, ItemKind::Combo, "", {}, plat::ui::kItemEditable},
      DialogItem{kSnapId, ItemKind::Check, "Snap to Grid", {}, 0},
      DialogItem{kDisplayLabelId, ItemKind::Static, "Display Grid", {}, 0},
      DialogItem{kDisplayLineId, ItemKind::Group, "", {}, 0},
      DialogItem{kIntervalLabelId, ItemKind::Static, "Display Interval :", {}, 0},
      DialogItem{kIntervalId, ItemKind::Edit, "", {}, 0},
      DialogItem{kStyleLabelId, ItemKind::Static, "Grid Style :", {}, 0},
      DialogItem{kStyleBoxId, ItemKind::Combo, "", {}, 0},
  };
  return t;
}

qeDisplayControlGridDlg::qeDisplayControlGridDlg(qeViewFrame* frame)
    : Dialog(MakeTemplate(), nullptr), m_frame(frame) {}

qeDisplayControlGridDlg::~qeDisplayControlGridDlg() {
  // The filter's function holds this, so it must not outlast the page; a negative id means none
  // was added.
  if (m_focusFilter >= 0) plat::ui::RemoveInputFilter(m_focusFilter);
}

void qeDisplayControlGridDlg::SetHostActions(std::function<void()> ok, std::function<void()> cancel) {
  m_onOk = std::move(ok);
  m_onCancel = std::move(cancel);
}

bool qeDisplayControlGridDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  LayoutControls();
  if (auto* style = ItemAs<plat::ui::ComboBox>(kStyleBoxId)) {
    style->AddString("Dot");
    style->AddString("Lines");
  }
  // The kit has no focus notification of its own: the grid box's losing
  // the focus comes as an input event, seen here before anyone else.
  if (m_focusFilter < 0)
    m_focusFilter = plat::ui::AddInputFilter([this](plat::ui::Widget& target, const plat::ui::InputEvent& event) {
      // The filter sees events for other widgets too, hence the test on the target; returning
      // false lets the event go on.
      if (event.kind == plat::ui::InputEvent::Kind::FocusOut && &target == Item(kGridBoxId)) OnGridKillFocus();
      return false;
    });
  Refresh();
  return true;
}

void qeDisplayControlGridDlg::SetChildFont(const plat::ui::Font& font) {
  if (Window() == nullptr) return;
  Window()->SetFont(font);
  for (plat::ui::Widget* child : Window()->Children()) child->SetFont(font);
}

void qeDisplayControlGridDlg::DoDataExchange(plat::ui::DataExchange& dx) {
  dx.Check(kSnapId, m_nSnap);
  dx.Text(kIntervalId, m_nInterval);
  // Must follow the text exchange, as it tests the value just read into m_nInterval. The grid box
  // has no entry here because its text goes through XAddGrid.
  dx.Range(m_nInterval, kIntervalMin, kIntervalMax);
  dx.ComboIndex(kStyleBoxId, m_nStyle);
}

void qeDisplayControlGridDlg::Refresh() {
  if (Window() == nullptr) return;
  if (m_pSettings != nullptr) {
    m_nSnap = m_pSettings->GetSnapToGrid(m_nDocKind) ? 1 : 0;
    m_nStyle = m_pSettings->GetGridStyle(m_nDocKind);
    m_nInterval = m_pSettings->GetGridInterval(m_nDocKind);
    if (auto* box = ItemAs<plat::ui::ComboBox>(kGridBoxId)) {
      box->ResetContent();
      for (int32_t i = 0; i < m_pSettings->GetGridCount(m_nDocKind); ++i)
        box->AddString(static_cast<const char*>(m_pSettings->GetGridText(m_nDocKind, i)));
      // Entry 0 is the kind's current grid; putting it in the box also replaces a typed text that
      // was not accepted.
      box->SetValue(static_cast<const char*>(m_pSettings->GetGridText(m_nDocKind, 0)));
    }
  }
  UpdateData(false);
}

void qeDisplayControlGridDlg::Apply() {
  if (m_pSettings == nullptr) return;
  if (auto* box = ItemAs<plat::ui::ComboBox>(kGridBoxId)) XAddGrid(box->Value());
}

void qeDisplayControlGridDlg::XAddGrid(const std::string& text) {
  if (m_bApplying) return;
  // The callers have checked m_pSettings. Testing and storing are one step, and a null key covers
  // both a stored grid and a text dropped without a message.
  const char* key = qeEnvironmentINI::GetGridFaultKey(m_pSettings->AddGridText(m_nDocKind, text.c_str(), m_nUnit));
  if (key == nullptr) return;
  // The box shows the grid that stays before the message says why.
  m_bApplying = true;
  Refresh();
  plat::ui::MessageBox(Window(), static_cast<const char*>(qeMsgFormat(qeMsgLookup(key).GetText(), text.c_str())),
                       Window() != nullptr ? Window()->Text() : std::string(), plat::ui::BoxButtons::Ok,
                       plat::ui::BoxIcon::Warning);
  m_bApplying = false;
}

void qeDisplayControlGridDlg::UpdateGridIndicators() {
  if (m_frame != nullptr) m_frame->UpdateGridIndicators();
}

void qeDisplayControlGridDlg::OnSnapToGrid() {
  UpdateData(true);
  if (m_pSettings == nullptr) return;
  // The setting comes from the check box itself and not from the exchange above, whose result is
  // ignored, so a bad interval text does not keep snapping from being stored.
  const auto* box = ItemAs<plat::ui::CheckBox>(kSnapId);
  m_pSettings->SetSnapToGrid(box != nullptr && box->Check() != 0, m_nDocKind);
}

void qeDisplayControlGridDlg::OnGridStyleChange() {
  if (m_pSettings == nullptr) return;
  if (const auto* box = ItemAs<plat::ui::ComboBox>(kStyleBoxId); box != nullptr && box->CurSel() >= 0)
    m_pSettings->SetGridStyle(m_nDocKind, box->CurSel());
}

// With 5 stored, typing 12 fails the range check with 12 already in m_nInterval, so the member
// goes back to 5. The edit box keeps the typed text until the next Refresh.
void qeDisplayControlGridDlg::OnIntervalChange() {
  if (m_pSettings == nullptr) return;
  // A text that is not a whole number from 1 to 10 shows the kit's message
  // and leaves the stored interval as it was.
  if (UpdateData(true))
    m_pSettings->SetGridInterval(m_nDocKind, m_nInterval);
  else
    m_nInterval = m_pSettings->GetGridInterval(m_nDocKind);
}

void qeDisplayControlGridDlg::OnGridSelChange() {
  if (m_pSettings == nullptr) return;
  const auto* box = ItemAs<plat::ui::ComboBox>(kGridBoxId);
  if (box == nullptr || box->CurSel() < 0) return;
  // A picked entry takes the same way as a typed one. If it is accepted, the list keeps its old
  // order until the next Refresh, for instance when the box loses the focus.
  XAddGrid(box->ItemText(box->CurSel()));
  UpdateGridIndicators();
}

void qeDisplayControlGridDlg::OnGridKillFocus() {
  if (m_pSettings == nullptr) return;
  // Apply comes first so that the indicators and the box show the grid now in force. While a
  // refusal's message is up it changes nothing, and only the display is renewed.
  Apply();
  UpdateGridIndicators();
  Refresh();
}

bool qeDisplayControlGridDlg::HandleControl(int32_t id, uint16_t code) {
  if (id == kSnapId && code == plat::ui::kNotifyClicked) {
    OnSnapToGrid();
    return true;
  }
  if (id == kStyleBoxId && code == plat::ui::kNotifySelChange) {
    OnGridStyleChange();
    return true;
  }
  if (id == kIntervalId && code == plat::ui::kNotifyChange) {
    OnIntervalChange();
    return true;
  }
  if (id == kGridBoxId && code == plat::ui::kNotifySelChange) {
    OnGridSelChange();
    return true;
  }
  return Dialog::HandleControl(id, code);
}

bool qeDisplayControlGridDlg::PreTranslate(const plat::ui::InputEvent& event) {
  if (m_stroke.RunDialogKeys(*this, event, m_frame != nullptr ? &m_frame->Settings() : nullptr, true,
                             [this] { if (m_onOk) m_onOk(); }, [this] { if (m_onCancel) m_onCancel(); }))
    return true;
  return Dialog::PreTranslate(event);
}

void qeDisplayControlGridDlg::LayoutControls() {
  auto place = [this](int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (plat::ui::Widget* item = Item(id)) item->SetRect({x, y, x + w, y + h});
  };
  // Captions are as high as the screen font; the boxes sit beside them.
  constexpr int32_t kLine = 18, kBoxX = 160;
  // The running y takes the values 10, 42, 75, 133, 165 and 199. A box 26 high set at y - 4 shares
  // its middle with a caption 18 high: for y = 42 both centre on 51.
  int32_t y = 10;
  place(kRoutingLabelId, 10, y, 100, kLine);
  // The line sits at half the caption's height and ends at 116 + 664 = 780, the template's width.
  place(kRoutingLineId, 116, y + 9, 664, 1);
  y += 8 + 24;
  place(kGridLabelId, 30, y, 120, kLine);
  place(kGridBoxId, kBoxX, y - 4, 145, 26);
  y += kLine + 15;
  place(kSnapId, 30, y, 140, kLine + 2);
  y += kLine + 40;
  place(kDisplayLabelId, 10, y, 100, kLine);
  place(kDisplayLineId, 116, y + 9, 664, 1);
  y += 8 + 24;
  place(kIntervalLabelId, 30, y, 120, kLine);
  place(kIntervalId, kBoxX, y - 4, 145, 26);
  y += 34;
  place(kStyleLabelId, 30, y, 120, kLine);
  place(kStyleBoxId, kBoxX, y - 4, 145, 26);
}

}  // namespace qeLibrary
