/*
 * Edits the options of the net-length engine in a dialog and hands them back on OK. LoadFromEngine
 * copies the engine's fields into the controls; OnOK copies the controls into the engine and then
 * has the host run the report. Both copies need an engine and a window and are skipped without
 * them. Number texts go out through FormatNumber and come back through ReadNumber, which writes a
 * value just when the whole text parses. The delay box decides whether the two number edits are
 * enabled.
 */
#include "ui/qeNetLengthReportPreferenceDlg.h"

#include <charconv>

#include "platform/ui/controls.h"
#include "ui/qeNetLength.h"
#include "ui/qeOutputNetlengthDlg.h"

namespace qeLibrary {

namespace {

using D = qeNetLengthReportPreferenceDlg;

// The numbers as "%g" prints them, without the locale.
std::string FormatNumber(double value) {
  char buffer[64];
  // Six significant digits, trailing zeros dropped: 4.20 gives "4.2" and 0.1234567 gives
  // "0.123457". Such a text is far shorter than 64 characters, so the call cannot run out of room.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  // to_chars writes no terminating zero; the end pointer gives the length.
  return std::string(buffer, result.ptr);
}

}  // namespace

plat::ui::DialogTemplate qeNetLengthReportPreferenceDlg::MakeTemplate() {
  using plat::ui::ItemKind;
  plat::ui::DialogTemplate t;
  t.id = IDD;
  t.caption = "Preference";
  t.rect = {0, 0, 400, 280};
  t.items = {
      {IDC_PULL, ItemKind::Check, "Disable pull-up/pull-down components", {16, 12, 376, 34}, 0},
      {IDC_SINGLE_PIN, ItemKind::Check, "Disable Single Pin Components", {16, 38, 376, 60}, 0},
      {IDC_SERIES, ItemKind::Check, "Include series passive components (elements)", {16, 64, 376, 86}, 0},
      {IDC_ORDER_LABEL, ItemKind::Static, "Order Legnth By", {16, 96, 150, 118}, 0},
      {IDC_ORDER, ItemKind::Combo, "", {156, 92, 340, 118}, 0},
      {IDC_DELAY, ItemKind::Check, "Propagation Delay", {16, 126, 376, 148}, plat::ui::kItemDisabled},
      {IDC_ER_LABEL, ItemKind::Static, "Dielectric constant (Er)", {36, 156, 200, 178}, 0},
      {IDC_ER, ItemKind::Edit, "", {206, 152, 340, 178}, 0},
      {IDC_VIS_LABEL, ItemKind::Static, "Vis Delay (ns)", {36, 186, 200, 208}, 0},
      {IDC_VIS, ItemKind::Edit, "", {206, 182, 340, 208}, 0},
      {plat::ui::kIdOk, ItemKind::Button, "OK", {196, 222, 282, 250}, plat::ui::kItemDefault},
      {plat::ui::kIdCancel, ItemKind::Button, "Cancel", {290, 222, 376, 250}, 0},
  };
  return t;
}

qeNetLengthReportPreferenceDlg::qeNetLengthReportPreferenceDlg(plat::ui::Widget* owner)
    : Dialog(MakeTemplate(), owner) {}

qeNetLengthReportPreferenceDlg::~qeNetLengthReportPreferenceDlg() { m_stroke.ReleaseDialogCapture(); }

bool qeNetLengthReportPreferenceDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // LoadFromEngine and OnOK use the list index itself as lengthOrder, so inserting or reordering
  // these strings changes what a stored value means.
  if (auto* order = ItemAs<plat::ui::ComboBox>(IDC_ORDER)) {
    order->AddString("Inner and Outer");
    order->AddString("Layer");
  }
  // Nothing measures a delay yet: the box shows the stored option but
  // cannot be changed.
  if (plat::ui::Widget* delay = Item(IDC_DELAY)) delay->Enable(false);
  // Comes after the strings are added, because the stored order can be selected just when its
  // entry exists. Without an engine this does nothing, so the dialog can be created before
  // SetEngine.
  LoadFromEngine();
  return true;
}

void qeNetLengthReportPreferenceDlg::LoadFromEngine() {
  if (m_engine == nullptr || Window() == nullptr) return;
  auto check = [this](int32_t id, int value) {
    if (auto* box = ItemAs<plat::ui::CheckBox>(id)) box->SetCheck(value != 0 ? 1 : 0);
  };
  check(IDC_PULL, m_engine->disablePullComponents);
  check(IDC_SINGLE_PIN, m_engine->disableSinglePinComponents);
  check(IDC_SERIES, m_engine->includeSeriesComponents);
  check(IDC_DELAY, m_engine->propagationDelay);
  if (auto* order = ItemAs<plat::ui::ComboBox>(IDC_ORDER)) order->SetCurSel(m_engine->lengthOrder);
  m_dielectricText = FormatNumber(m_engine->dielectricConstant);
  m_visDelayText = FormatNumber(m_engine->visDelay);
  if (plat::ui::Widget* edit = Item(IDC_ER)) edit->SetText(m_dielectricText);
  if (plat::ui::Widget* edit = Item(IDC_VIS)) edit->SetText(m_visDelayText);
  // Has to follow the check of IDC_DELAY above: XShowEdits reads the box, not the engine's field.
  XShowEdits();
}

void qeNetLengthReportPreferenceDlg::XShowEdits() {
  const auto* delay = ItemAs<plat::ui::CheckBox>(IDC_DELAY);
  // A missing box counts as off, which leaves both edits disabled.
  const bool on = delay != nullptr && delay->Check() != 0;
  for (int32_t id : {IDC_ER, IDC_VIS})
    if (plat::ui::Widget* edit = Item(id)) edit->Enable(on);
}

void qeNetLengthReportPreferenceDlg::OnPropagationDelay() { XShowEdits(); }

// Trims spaces and tabs at both ends, then parses into a local variable, so a failed read cannot
// leave a half-written result in the engine field passed as the reference.
bool qeNetLengthReportPreferenceDlg::ReadNumber(const std::string& text, double& value) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) {
    value = 0;
    return true;
  }
  const size_t last = text.find_last_not_of(" \t");
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  // from_chars accepts a leading minus but no plus, so the plus is stepped over here.
  if (*begin == '+') ++begin;
  double read = 0;
  const auto result = std::from_chars(begin, end, read, std::chars_format::general);
  // The second test catches text after a valid number: "4.2mm" stops at the "m" and is refused.
  // The first also refuses a number too large for a double, such as "1e999".
  if (result.ec != std::errc() || result.ptr != end) return false;
  value = read;
  return true;
}

void qeNetLengthReportPreferenceDlg::OnOK() {
  if (m_engine != nullptr && Window() != nullptr) {
    auto check = [this](int32_t id) {
      const auto* box = ItemAs<plat::ui::CheckBox>(id);
      return box != nullptr && box->Check() != 0 ? 1 : 0;
    };
    m_engine->disablePullComponents = check(IDC_PULL);
    m_engine->disableSinglePinComponents = check(IDC_SINGLE_PIN);
    m_engine->includeSeriesComponents = check(IDC_SERIES);
    // A negative index means no entry is selected; the stored order is kept then.
    if (const auto* order = ItemAs<plat::ui::ComboBox>(IDC_ORDER); order != nullptr && order->CurSel() >= 0)
      m_engine->lengthOrder = order->CurSel();
    m_engine->propagationDelay = check(IDC_DELAY);
    // A text that is no number keeps the stored value ("abc" is not 0,
    // "4,2" not 4); the next showing shows that value again.
    if (plat::ui::Widget* edit = Item(IDC_ER)) {
      // Read even while the edit is disabled; the text is then normally the one LoadFromEngine put
      // there. An emptied edit stores 0.
      m_dielectricText = edit->Text();
      ReadNumber(m_dielectricText, m_engine->dielectricConstant);
    }
    if (plat::ui::Widget* edit = Item(IDC_VIS)) {
      m_visDelayText = edit->Text();
      ReadNumber(m_visDelayText, m_engine->visDelay);
    }
  }
  // Runs after the options are stored, so the report is made with the new values. It does not
  // depend on the engine pointer here, just on the host.
  if (m_host != nullptr) m_host->RunNetLength();
  EndDialog(plat::ui::kIdOk);
}

void qeNetLengthReportPreferenceDlg::OnCancel() { EndDialog(plat::ui::kIdCancel); }

bool qeNetLengthReportPreferenceDlg::HandleControl(int32_t id, uint16_t code) {
  // A click on the delay box updates the two edits; other controls and codes go on to the base
  // class.
  if (id == IDC_DELAY && code == plat::ui::kNotifyClicked) {
    OnPropagationDelay();
    return true;
  }
  return Dialog::HandleControl(id, code);
}

bool qeNetLengthReportPreferenceDlg::PreTranslate(const plat::ui::InputEvent& event) {
  // Keys and strokes end in the same OnOK and OnCancel as the rest of the dialog. Without a host
  // the stroke settings are passed as null. Events not taken here go to the base.
  if (m_stroke.RunDialogKeys(*this, event, m_host != nullptr ? m_host->GetStrokeSettings() : nullptr, true,
                             [this] { OnOK(); }, [this] { OnCancel(); }))
    return true;
  return Dialog::PreTranslate(event);
}

}  // namespace qeLibrary
