// qeSharePackagePasswordDlg: asks for the password of a share package before
// its designs are opened.
//
// The dialog never keeps the password it guards: the caller hands it a check
// (the locked package's Unlock, or the package record's CheckPassword), and
// every OK runs that check on what was typed. Tries are not limited; each
// costs one key derivation, which is what slows guessing. The working copy of
// the typed text is wiped after every try, and the field is wiped when the
// dialog ends.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

namespace qeLibrary {

class CSelfExtractor;
class qeSharePackageINI;

class qeSharePackagePasswordDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t kTemplateId = 185;
  static constexpr int32_t kLabelId = 1127, kPasswordId = 1125, kClearTextId = 1128;
  static constexpr const char* kCaption = "Share Package";
  static constexpr const char* kWrongPassword = "The password is incorrect. Try again.";

  // True when `typed` opens the package.
  using Check = std::function<bool(const std::string& typed)>;

  // Without a check the package has no password: the field and the check
  // box are disabled and OK is enabled at once.
  explicit qeSharePackagePasswordDlg(Check check, plat::ui::Widget* owner = nullptr,
                                     const plat::ui::Font* font = nullptr);
  ~qeSharePackagePasswordDlg() override;

  // The check of a locked package: the key derived from the typed text
  // opens its directory (the extractor then keeps the key).
  static Check UnlockCheck(CSelfExtractor& extractor);
  // The check of a package record that carries a password hash.
  static Check RecordCheck(const qeSharePackageINI& record);

  bool OnInitDialog() override;
  // Runs the check; a wrong text shows the refusal, selects the field's text
  // and keeps the dialog open.
  void OnOK() override;
  void OnCancel() override;
  void OnWindowDestroyed() override;

  plat::ui::Edit* PasswordEdit() const { return ItemAs<plat::ui::Edit>(kPasswordId); }
  // The number of refused tries so far.
  int GetRefusals() const { return m_refusals; }

 private:
  static plat::ui::DialogTemplate MakeTemplate(const plat::ui::Font* font);
  void OnPasswordChanged();
  void OnClearText();
  void WipeField();

  Check m_check;
  int m_refusals = 0;
};

}  // namespace qeLibrary
