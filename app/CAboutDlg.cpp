#include "app/CAboutDlg.h"

#include "platform/ui/controls.h"
#include "platform/ui/frame.h"

namespace qeLibrary {

namespace {

using plat::ui::DialogItem;
using plat::ui::ItemKind;

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kGrey = 0x646464;
constexpr uint32_t kLinkBlue = 0x007AC0;
constexpr int32_t kTextHeight = 15;

DialogItem Item(int32_t id, ItemKind kind, const char* text, int32_t x, int32_t y, int32_t w, int32_t h,
                uint32_t style = 0) {
  return DialogItem{id, kind, text, plat::WindowRect{x, y, x + w, y + h}, style};
}

plat::ui::DialogTemplate AboutTemplate() {
  plat::ui::DialogTemplate t;
  t.id = CAboutDlg::TEMPLATE_ID;
  t.caption = "About Norvane Share";
  t.rect = {0, 0, 440, 240};
  t.items = {
      Item(CAboutDlg::IDC_HEADER, ItemKind::Static, "", 0, 0, 440, CAboutDlg::HEADER_HEIGHT),
      Item(CAboutDlg::IDC_BUILD_DATE_LABEL, ItemKind::Static, "Build Date:", 10, 65, 90, 15),
      Item(CAboutDlg::IDC_BUILD_DATE, ItemKind::Static, "", 100, 65, 400, 15),
      Item(CAboutDlg::IDC_BUILD_NUMBER_LABEL, ItemKind::Static, "Build Number:", 10, 85, 90, 15),
      Item(CAboutDlg::IDC_BUILD_NUMBER, ItemKind::Static, "", 100, 85, 400, 15),
      Item(CAboutDlg::IDC_NOTICE, ItemKind::Static, "", 10, 125, 400, 15),
      Item(CAboutDlg::IDC_INFORMATION, ItemKind::Static, "", 10, 145, 400, 15),
      Item(CAboutDlg::IDC_VISIT, ItemKind::Static, "visit", 10, 160, 20, 15),
      Item(CAboutDlg::IDC_LINK, ItemKind::Button, "www.norvane.example", 30, 158, 160, 20,
           plat::ui::kItemLink),
      Item(CAboutDlg::IDC_SEPARATOR, ItemKind::Static, "", 0, 195, 440, 1),
      Item(plat::ui::kIdOk, ItemKind::Button, "OK", 356, 205, 74, 25, plat::ui::kItemDefault),
  };
  return t;
}

}  // namespace

CAboutDlg::CAboutDlg(plat::ui::Widget* owner) : Dialog(AboutTemplate(), owner) {}

bool CAboutDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  if (Window() != nullptr) Window()->SetText("About Norvane Share");

  if (plat::ui::Widget* header = Item(IDC_HEADER)) {
    header->SetText(m_product);
    header->SetProp("subtitle", "About Product");
    header->SetProp("icon", "128");
    header->SetProp("background", "2B579A");
    header->SetProp("foreground", "FFFFFF");
    header->SetProp("titlesize", "16");
    header->SetProp("subtitlesize", "14");
  }

  const struct {
    int32_t id;
    const std::string* text;  // null: the template's own
    uint32_t colour;
  } statics[] = {
      {IDC_BUILD_DATE_LABEL, nullptr, kBlack}, {IDC_BUILD_NUMBER_LABEL, nullptr, kBlack},
      {IDC_NOTICE, &m_notice, kBlack},         {IDC_BUILD_DATE, &m_buildDate, kGrey},
      {IDC_BUILD_NUMBER, &m_buildNumber, kGrey}, {IDC_INFORMATION, &m_information, kLinkBlue},
      {IDC_VISIT, nullptr, kLinkBlue},
  };
  for (const auto& s : statics) {
    auto* label = ItemAs<plat::ui::Static>(s.id);
    if (label == nullptr) continue;
    if (s.text != nullptr) label->SetText(*s.text);
    plat::ui::Font font = label->GetFont();
    font.height = kTextHeight;
    label->SetFont(font);
    label->SetTextColour(s.colour);
  }

  auto* link = ItemAs<plat::ui::Button>(IDC_LINK);
  if (link != nullptr) link->SetLink(WEB_ADDRESS);
  // The buttons take the main window's font.
  plat::ui::Application* app = plat::ui::Application::Current();
  if (app != nullptr && app->GetMainFrame() != nullptr) {
    const plat::ui::Font font = static_cast<const plat::ui::Widget*>(app->GetMainFrame())->GetFont();
    if (link != nullptr) link->SetFont(font);
    if (plat::ui::Widget* ok = Item(plat::ui::kIdOk)) ok->SetFont(font);
  }
  return true;
}

}  // namespace qeLibrary
