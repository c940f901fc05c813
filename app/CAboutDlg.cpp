/*
 * Builds the About box in two stages. A template made in code gives the constructor the box's size
 * and its items, with empty texts where the content is known only at run time. When the dialog
 * opens, OnInitDialog sets up the header strip, copies the caller's strings into the labels, and
 * sets fonts, colours and the link address. The strings must therefore be in place before the box
 * is shown.
 */
#include "app/CAboutDlg.h"

#include <memory>

#include "platform/ui/controls.h"
#include "ui/qeAppIconPicture.h"
#include "platform/ui/frame.h"

namespace qeLibrary {

namespace {

using plat::ui::DialogItem;
using plat::ui::ItemKind;

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kGrey = 0x646464;
constexpr uint32_t kLinkBlue = 0x007AC0;
constexpr int32_t kTextHeight = 15;

// Takes a position and a size and stores edges: x 10 with width 100 gives a right edge of 110,
// which is where the build date's value begins.
DialogItem Item(int32_t id, ItemKind kind, const char* text, int32_t x, int32_t y, int32_t w, int32_t h,
                uint32_t style = 0) {
  return DialogItem{id, kind, text, plat::WindowRect{x, y, x + w, y + h}, style};
}

plat::ui::DialogTemplate AboutTemplate() {
  plat::ui::DialogTemplate t;
  t.id = CAboutDlg::TEMPLATE_ID;
  t.caption = "About Norvane Share";
  // The header strip adds its 45 pixels above these when the box opens.
  t.rect = {0, 0, 440, 240 - CAboutDlg::HEADER_HEIGHT};
  // Item positions are written for the full 240-pixel box and shifted up by h: the OK button's
  // top, 205, becomes 160 in a template 195 high.
  constexpr int32_t h = CAboutDlg::HEADER_HEIGHT;
  // The labels and "visit" are a little wider than their classic sizes:
  // "Build Number:" and "visit" did not fit in the desktop font.
  t.items = {
      Item(CAboutDlg::IDC_BUILD_DATE_LABEL, ItemKind::Static, "Build Date:", 10, 65 - h, 100, 15),
      Item(CAboutDlg::IDC_BUILD_DATE, ItemKind::Static, "", 110, 65 - h, 320, 15),
      Item(CAboutDlg::IDC_BUILD_NUMBER_LABEL, ItemKind::Static, "Build Number:", 10, 85 - h, 100, 15),
      Item(CAboutDlg::IDC_BUILD_NUMBER, ItemKind::Static, "", 110, 85 - h, 320, 15),
      Item(CAboutDlg::IDC_NOTICE, ItemKind::Static, "", 10, 125 - h, 420, 15),
      Item(CAboutDlg::IDC_INFORMATION, ItemKind::Static, "", 10, 145 - h, 420, 15),
      Item(CAboutDlg::IDC_VISIT, ItemKind::Static, "visit", 10, 161 - h, 30, 15),
      Item(CAboutDlg::IDC_LINK, ItemKind::Button, "www.norvane.example", 40, 158 - h, 160, 20,
           plat::ui::kItemLink),
      Item(CAboutDlg::IDC_SEPARATOR, ItemKind::Static, "", 0, 195 - h, 440, 1),
      Item(plat::ui::kIdOk, ItemKind::Button, "OK", 356, 205 - h, 74, 25, plat::ui::kItemDefault),
  };
  return t;
}

}  // namespace

CAboutDlg::CAboutDlg(plat::ui::Widget* owner) : Dialog(AboutTemplate(), owner) {}

bool CAboutDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  if (Window() != nullptr) Window()->SetText("About Norvane Share");

  // The strip gets its texts, colours and height before it is attached; the controls are moved
  // last.
  m_header.m_strTitle = m_product;
  m_header.m_strDesc = "About Product";
  m_header.m_pIcon = std::make_unique<plat::ui::Bitmap>(qeAppIconPicture());
  m_header.m_crBackground = HEADER_BACKGROUND;
  m_header.m_crText = HEADER_TEXT;
  m_header.m_nTitleFontHeight = 16;
  m_header.m_nDescFontHeight = 14;
  m_header.SetHeaderHeight(HEADER_HEIGHT);
  m_header.Attach(Window());
  m_header.MoveControls(Window());

  // The text pointers refer to the dialog's own members, so the table copies no strings. The
  // separator is not listed and keeps its template look.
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
    // Changes a copy of the label's current font, so that only the height differs.
    plat::ui::Font font = label->GetFont();
    font.height = kTextHeight;
    label->SetFont(font);
    label->SetTextColour(s.colour);
  }

  auto* link = ItemAs<plat::ui::Button>(IDC_LINK);
  // The visible link text comes from the template, the address from here; a change of site needs
  // both.
  if (link != nullptr) link->SetLink(WEB_ADDRESS);
  // The buttons take the main window's font.
  plat::ui::Application* app = plat::ui::Application::Current();
  if (app != nullptr && app->GetMainFrame() != nullptr) {
    const plat::ui::Font font = static_cast<const plat::ui::Widget*>(app->GetMainFrame())->GetFont();
    if (link != nullptr) link->SetFont(font);
    // Item here is the dialog's inherited lookup by id, which hides the template helper of the
    // same name.
    if (plat::ui::Widget* ok = Item(plat::ui::kIdOk)) ok->SetFont(font);
  }
  return true;
}

}  // namespace qeLibrary
