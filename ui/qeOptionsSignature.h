// qeSetupSignatureDlg: the Signature page of the options frame. It shows
// the document signature the user's registry keeps (company, author,
// e-mail, phone, website), which the share-package dialog shows too, and
// writes it back when the options frame is confirmed: an empty text removes
// its value, and the computer's name stands in for a missing author. The
// edits are disabled and the logo section hidden: the page shows the
// signature without letting it be changed here.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/qeLogoPicture.h"
#include "ui/qeOptionsPage.h"

namespace qeLibrary {

class qeSetupSignatureDlg : public qeOptionsPage {
 public:
  static constexpr int32_t kTemplateId = 393;
  static constexpr int32_t kPictureId = 1876, kHeaderId = 1875, kTitleId = 1099, kCompanyLabelId = 1096,
                           kCompanyId = 1102, kAuthorLabelId = 1097, kAuthorId = 1103, kEmailLabelId = 1098,
                           kEmailId = 1104, kPhoneLabelId = 1100, kPhoneId = 1105, kWebsiteLabelId = 1436,
                           kWebsiteId = 1324, kLogoTitleId = 1438, kLogoPictureId = 1214, kLogoId = 1441,
                           kAddId = 1212, kDeleteId = 1437, kSizeHintId = 1216;
  static constexpr int32_t kLogoWidth = 600, kLogoHeight = 47;

  explicit qeSetupSignatureDlg(qeViewFrame* frame);
  ~qeSetupSignatureDlg() override;

  // Where the main window's background picture comes from and how it is
  // changed (set by the frame; empty functions: no picture).
  void SetBackgroundAccess(std::function<std::string()> path, std::function<void(const std::string&)> set);

  // Empties the texts, reads the registry, takes the computer's name as
  // author when none is stored, and shows the texts.
  void LoadSignature();
  // The five values, only when the key can be read; missing ones empty.
  void ReadSignature();
  // Creates the key when needed; writes the non-empty texts and deletes
  // the values of the empty ones.
  void SaveSignature();
  // Loads the logo (with `fromBackground`: the main window's picture) and
  // places the preview.
  void ShowLogo(bool fromBackground);
  void OnAddLogo();
  void OnDeleteLogo();
  void SetFonts(const plat::ui::Font& font) { SetPageFont(font); }

  const std::string& GetLogoPath() const { return m_logoPath; }
  const plat::ui::Bitmap& LogoPicture() const { return m_logo; }
  // The preview's place (page client coordinates).
  plat::WindowRect LogoRect() const;
  std::string GetText(int32_t editId) const;

  bool OnInitDialog() override;
  void OnSize(int32_t width, int32_t height) override;

 protected:
  void BuildItems(plat::ui::Widget& window) override;

 private:
  std::string* Member(int32_t editId);
  void TakeEdit(int32_t editId);

  std::string m_logoPath;
  std::string m_company, m_author, m_email, m_phone, m_website;
  plat::ui::Bitmap m_logo;
  qeLogoView* m_logoView = nullptr;
  std::function<std::string()> m_backgroundPath;
  std::function<void(const std::string&)> m_setBackground;
};

}  // namespace qeLibrary
