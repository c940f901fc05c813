// The "Signature" page of the "Create Share Package" dialog: the package
// author's company, name, e-mail, phone and website, remembered per user in
// the registry, and the logo picture the package carries.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"
#include "ui/qeLogoPicture.h"
#include "ui/qeSharePackageSetupDlg.h"

namespace qeLibrary {

// The registry key of the signature values.
constexpr const char* QE_SIGNATURE_KEY = "Software\\brelmont\\Norvane Editor\\Common";

class qeSharePackageSignatureDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t kTemplateId = 272;
  static constexpr int32_t kCompanyLabelId = 1096, kCompanyId = 1102, kAuthorLabelId = 1097, kAuthorId = 1103,
                           kEmailLabelId = 1098, kEmailId = 1104, kPhoneLabelId = 1100, kPhoneId = 1105,
                           kWebsiteLabelId = 1436, kWebsiteId = 1324, kLogoLabelId = 1438, kLineId = 1439,
                           kLogoFrameId = 1441, kLogoId = 1214, kAddId = 1212, kDeleteId = 1437,
                           kSizeHintId = 1216, kFileSizeHintId = 1215;
  // The largest logo shown, and the size shown when none can be read.
  static constexpr int32_t kLogoWidth = 600, kLogoHeight = 47;
  // A logo's header may declare at most this many pixels.
  static constexpr int64_t kMaxLogoPixels = QE_LOGO_MAX_PIXELS;

  explicit qeSharePackageSignatureDlg(qeSharePackageSetupDlg& owner);
  ~qeSharePackageSignatureDlg() override;

  bool OnInitDialog() override;
  void OnSize(int32_t width, int32_t height) override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  void OnOK() override {}
  void OnCancel() override {}

  // The logo of the running package, the registry's texts, the computer's
  // name as author when none is saved.
  void LoadSignature();
  // The five texts from the registry; they stay as they are when the key
  // cannot be read.
  void ReadRegistry();
  // Writes the non-empty texts and removes the values of the empty ones.
  void SaveSignature();
  // Loads the logo picture (with `reload`: the running package's logo
  // first) and places it right-aligned in its frame.
  void ShowLogo(bool reload);
  void OnBtnAdd();
  void OnBtnDelete();

  const std::string& GetLogoPath() const { return m_logoPath; }
  // What the builder reads.
  qeSharePackageSignature State() const;
  // The picture control's place (page client coordinates).
  plat::WindowRect LogoRect() const;
  const plat::ui::Bitmap& LogoPicture() const { return m_logo; }

  // This computer's name (empty when the system does not tell).
  static std::string ComputerName();

 protected:
  void BuildItems(plat::ui::Widget& window) override;

 private:
  class LogoView;
  static plat::ui::DialogTemplate MakeTemplate(const plat::ui::Font* font);
  void Layout(int32_t width, int32_t height);
  void ShowTexts();
  void TakeEdit(int32_t id, std::string& text);

  qeSharePackageSetupDlg& m_owner;
  std::string m_logoPath;
  std::string m_company, m_author, m_email, m_phone, m_website;
  plat::ui::Bitmap m_logo;
  LogoView* m_logoView = nullptr;
};

}  // namespace qeLibrary
