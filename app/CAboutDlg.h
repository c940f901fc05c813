// The About box: a header strip with the product, the build date and
// number, the notice, a link to the maker's site and the OK button.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"
#include "ui/CDialogHeader.h"

namespace qeLibrary {

class CAboutDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t TEMPLATE_ID = 100;
  // Controls.
  static constexpr int32_t IDC_BUILD_NUMBER_LABEL = 1499;
  static constexpr int32_t IDC_SEPARATOR = 1500;
  static constexpr int32_t IDC_NOTICE = 1501;
  static constexpr int32_t IDC_BUILD_DATE_LABEL = 1502;
  static constexpr int32_t IDC_VISIT = 1503;
  static constexpr int32_t IDC_INFORMATION = 1504;
  static constexpr int32_t IDC_BUILD_DATE = 1505;
  static constexpr int32_t IDC_BUILD_NUMBER = 1506;
  static constexpr int32_t IDC_LINK = 1041;
  // The header strip's colours (0x00RRGGBB) and least height.
  static constexpr uint32_t HEADER_BACKGROUND = 0x2B579A;
  static constexpr uint32_t HEADER_TEXT = 0xFFFFFF;
  static constexpr int32_t HEADER_HEIGHT = 45;
  // The maker's site the link opens.
  static constexpr const char* WEB_ADDRESS = "https://www.norvane.example/";

  explicit CAboutDlg(plat::ui::Widget* owner = nullptr);

  // Filled by the caller before DoModal.
  std::string m_buildDate;
  std::string m_buildNumber;
  std::string m_notice;
  std::string m_product;
  std::string m_information;

  bool OnInitDialog() override;
  // The banner with the product, "About Product" and the program's icon.
  const CDialogHeader& Header() const { return m_header; }

 private:
  CDialogHeader m_header;
};

}  // namespace qeLibrary
