/*
 * Asks for a password and leaves the verdict to a function the caller passes in. Typing drives the
 * OK button, OK runs the function on a copy of the field's text, and a true answer ends the dialog
 * with kIdOk. A refusal is counted and leaves the dialog open for another try. With an empty
 * function OK simply confirms, and the text is not looked at.
 */
#include "ui/qeSharePackagePasswordDlg.h"

#include <sodium.h>

#include "foundation/CSelfExtractor.h"
#include "foundation/qeSharePackageINI.h"

namespace qeLibrary {

namespace {

using plat::ui::DialogItem;
using plat::ui::ItemKind;

// Overwrites the bytes of a copy of the typed text before it is freed.
void Wipe(std::string& text) {
  if (!text.empty()) sodium_memzero(text.data(), text.size());
  text.clear();
}

}  // namespace

// MakeTemplate is static because it runs before the Dialog base is constructed, when no member may
// be used yet.
qeSharePackagePasswordDlg::qeSharePackagePasswordDlg(Check check, plat::ui::Widget* owner,
                                                     const plat::ui::Font* font)
    : Dialog(MakeTemplate(font), owner), m_check(std::move(check)) {
  OnNotify(kPasswordId, plat::ui::kNotifyChange, [this] { OnPasswordChanged(); });
  OnCommand(kClearTextId, [this] { OnClearText(); });
}

qeSharePackagePasswordDlg::~qeSharePackagePasswordDlg() = default;

plat::ui::DialogTemplate qeSharePackagePasswordDlg::MakeTemplate(const plat::ui::Font* font) {
  plat::ui::DialogTemplate tmpl;
  tmpl.id = kTemplateId;
  tmpl.caption = kCaption;
  tmpl.rect = {0, 0, 320, 150};
  tmpl.font = font != nullptr ? *font : plat::ui::Font{"MS Shell Dlg", 8, false};
  // OK starts disabled to match the empty field; OnPasswordChanged enables it with the first
  // character.
  tmpl.items = {
      DialogItem{kLabelId, ItemKind::Static, "Please enter password.", {16, 14, 304, 32}, 0},
      DialogItem{kPasswordId, ItemKind::Edit, "", {16, 38, 304, 62}, plat::ui::kItemPassword},
      DialogItem{kClearTextId, ItemKind::Check, "Show password in clear text", {16, 72, 304, 92}, 0},
      DialogItem{plat::ui::kIdOk, ItemKind::Button, "OK", {128, 108, 208, 134},
                 plat::ui::kItemDisabled | plat::ui::kItemDefault},
      DialogItem{plat::ui::kIdCancel, ItemKind::Button, "Cancel", {216, 108, 296, 134}, 0},
  };
  return tmpl;
}

// The returned function holds a reference, so the extractor must outlive the dialog that runs it.
qeSharePackagePasswordDlg::Check qeSharePackagePasswordDlg::UnlockCheck(CSelfExtractor& extractor) {
  return [&extractor](const std::string& typed) { return extractor.Unlock(typed); };
}

// The record is held by reference too and must outlive the dialog.
qeSharePackagePasswordDlg::Check qeSharePackagePasswordDlg::RecordCheck(const qeSharePackageINI& record) {
  return [&record](const std::string& typed) { return record.CheckPassword(qeString(typed.c_str())); };
}

bool qeSharePackagePasswordDlg::OnInitDialog() {
  const bool result = Dialog::OnInitDialog();
  if (!m_check) {
    for (int32_t id : {kPasswordId, kClearTextId})
      if (plat::ui::Widget* item = Item(id)) item->Enable(false);
    if (plat::ui::Widget* ok = Item(plat::ui::kIdOk)) ok->Enable(true);
    return result;
  }
  if (plat::ui::Widget* edit = Item(kPasswordId)) edit->SetFocus();
  return false;
}

void qeSharePackagePasswordDlg::OnPasswordChanged() {
  plat::ui::Edit* edit = PasswordEdit();
  if (plat::ui::Widget* ok = Item(plat::ui::kIdOk)) ok->Enable(edit != nullptr && !edit->Text().empty());
}

void qeSharePackagePasswordDlg::OnClearText() {
  auto* box = ItemAs<plat::ui::CheckBox>(kClearTextId);
  plat::ui::Edit* edit = PasswordEdit();
  if (box == nullptr || edit == nullptr) return;
  // A ticked box gives a non-zero Check(), so the masking is turned off; an unticked one turns it
  // on again.
  edit->SetPassword(box->Check() == 0);
  edit->Invalidate();
}

void qeSharePackagePasswordDlg::OnOK() {
  if (!m_check) {
    EndDialog(plat::ui::kIdOk);
    return;
  }
  plat::ui::Edit* edit = PasswordEdit();
  if (edit == nullptr) return;
  std::string typed = edit->Text();
  // An empty text is refused without calling the check, and it counts as a refusal like a wrong
  // one.
  const bool right = !typed.empty() && m_check(typed);
  // Wiped before the branch, so neither outcome leaves the copy behind.
  Wipe(typed);
  if (right) {
    WipeField();
    EndDialog(plat::ui::kIdOk);
    return;
  }
  ++m_refusals;
  plat::ui::MessageBox(Window(), kWrongPassword, kCaption, plat::ui::BoxButtons::Ok);
  // The whole text selected, so the next try types over it.
  edit->SetFocus();
  edit->SetSelection(0, static_cast<int32_t>(edit->Text().size()));
}

void qeSharePackagePasswordDlg::OnCancel() {
  WipeField();
  EndDialog(plat::ui::kIdCancel);
}

// Covers a window that goes away without OK or Cancel. After either of them the field is already
// empty and WipeField returns early.
void qeSharePackagePasswordDlg::OnWindowDestroyed() { WipeField(); }

// The field is overwritten with as many NULs before it is emptied, so its
// text does not linger in the freed buffer of the same size.
void qeSharePackagePasswordDlg::WipeField() {
  plat::ui::Edit* edit = PasswordEdit();
  if (edit == nullptr || !edit->Alive()) return;
  const size_t length = edit->Text().size();
  if (length == 0) return;
  edit->SetText(std::string(length, '\0'));
  edit->SetText(std::string());
}

}  // namespace qeLibrary
