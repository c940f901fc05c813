/*
 * Supplies the common look and the confirm and cancel handling of the options pages. BuildItems
 * creates the ground, then the template's controls, then the header and section titles, which are
 * not part of the template. A derived page's layout calls PlaceTop and then positions titles and
 * controls by id; ids that are not found are skipped. Enter, Esc and the gestures end in OnOK or
 * OnCancel, which only run the host's callbacks and do not close the page themselves.
 */
#include "ui/qeOptionsPage.h"

#include <algorithm>

#include "ui/qeControlPicture.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kIconBlue = 0x3C78B4, kIconDark = 0x505050, kIconLight = 0xDCE6F0;

// Turns a position and size into the edges the fill needs: x 10 with width 3 fills from 10 to 13.
void Box(plat::ui::Bitmap& p, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb) {
  qeFillPicture(p, {x, y, x + w, y + h}, rgb);
}

// The page icons, drawn at (x, y) in 32 x 32: a slider panel for the
// general options, a signed sheet for the signature, a keyboard with a
// mouse for the hotkeys.
void DrawIcon(plat::ui::Bitmap& p, qeOptionsPage::Icon icon, int32_t x, int32_t y) {
  switch (icon) {
    case qeOptionsPage::Icon::General:
      Box(p, x + 2, y + 2, 28, 28, kIconLight);
      qeFramePicture(p, {x + 2, y + 2, x + 30, y + 30}, kIconBlue, kIconBlue);
      // Three tracks 8 apart, each with a knob 6 further right than the one above: at x + 8, x +
      // 14 and x + 20. The knob starts 2 above its track and ends 2 below it.
      for (int32_t i = 0; i < 3; ++i) {
        Box(p, x + 6, y + 8 + 8 * i, 20, 2, kIconDark);
        Box(p, x + 8 + 6 * i, y + 6 + 8 * i, 4, 6, kIconBlue);
      }
      break;
    case qeOptionsPage::Icon::Signature:
      Box(p, x + 6, y + 2, 20, 28, 0xFFFFFF);
      qeFramePicture(p, {x + 6, y + 2, x + 26, y + 30}, kIconDark, kIconDark);
      for (int32_t i = 0; i < 3; ++i) Box(p, x + 9, y + 7 + 5 * i, 14, 2, kIconLight);
      // The signature is a zigzag of small dots: i % 4 of 0, 1, 2, 3 lifts the dot by 0, 1, 2, 1,
      // so the line climbs and falls three times over the 12 steps.
      for (int32_t i = 0; i < 12; ++i) Box(p, x + 9 + i, y + 24 - (i % 4 < 2 ? i % 4 : 4 - i % 4), 2, 2, kIconBlue);
      break;
    case qeOptionsPage::Icon::Hotkeys:
      Box(p, x + 1, y + 12, 22, 14, kIconLight);
      qeFramePicture(p, {x + 1, y + 12, x + 23, y + 26}, kIconDark, kIconDark);
      for (int32_t row = 0; row < 2; ++row)
        for (int32_t col = 0; col < 4; ++col) Box(p, x + 4 + 5 * col, y + 15 + 5 * row, 3, 3, kIconDark);
      Box(p, x + 24, y + 4, 7, 12, kIconBlue);
      Box(p, x + 27, y + 4, 1, 5, 0xFFFFFF);
      break;
  }
}

}  // namespace

// The page's ground: white inside a one-pixel grey frame, with the page
// icon; it lies under every control.
class qeOptionsPage::Ground : public plat::ui::Widget {
 public:
  Ground(plat::ui::Widget* parent, Icon icon) : Widget("View", parent, 0), m_icon(icon) {
    SetProp("control", "qeOptionsPageGround");
    SetProp("underlay", "1");
  }
  void OnPaint() override {
    const plat::WindowRect r = Rect();
    // A rectangle with crossed edges counts as empty, so the picture never gets a negative size.
    const int32_t w = std::max(0, r.right - r.left), h = std::max(0, r.bottom - r.top);
    m_picture = qeMakePicture(w, h, 0xFFFFFF);
    qeFramePicture(m_picture, {0, 0, w, h}, kFrameColour, kFrameColour);
    DrawIcon(m_picture, m_icon, 12, 8);
    // The picture is rebuilt at each paint and kept in the member, so Picture() can return it even
    // when there is no presenter to show it.
    if (plat::ui::Presenter* p = plat::ui::GetPresenter()) p->OnPresent(Handle(), m_picture);
  }
  const plat::ui::Bitmap& Picture() const { return m_picture; }

 private:
  Icon m_icon;
  plat::ui::Bitmap m_picture;
};

qeOptionsPage::qeOptionsPage(plat::ui::DialogTemplate tmpl, qeViewFrame* frame, Icon icon, int32_t headerId,
                             const std::string& header, std::vector<Section> sections)
    : Dialog(std::move(tmpl), nullptr),
      m_frame(frame),
      m_icon(icon),
      m_headerId(headerId),
      m_headerText(header),
      m_sections(std::move(sections)) {}

qeOptionsPage::~qeOptionsPage() = default;

plat::ui::DialogTemplate qeOptionsPage::PageTemplate(int32_t id, std::vector<plat::ui::DialogItem> items) {
  plat::ui::DialogTemplate t;
  t.id = id;
  t.rect = {0, 0, 798, 663};
  t.items = std::move(items);
  const uint32_t off = plat::ui::kItemHidden | plat::ui::kItemDisabled;
  t.items.push_back({plat::ui::kIdOk, plat::ui::ItemKind::Button, "OK", {}, off});
  t.items.push_back({plat::ui::kIdCancel, plat::ui::ItemKind::Button, "Cancel", {}, off});
  return t;
}

void qeOptionsPage::BuildItems(plat::ui::Widget& window) {
  m_ground = window.Add<Ground>(&window, m_icon);
  Dialog::BuildItems(window);
  m_header = window.Add<CFontStatic>(&window, m_headerId, m_headerText, plat::WindowRect{50, 14, 400, 38});
  m_header->SetTitleStyle();
  // The height is read back after the style call, so that a height set by the style is the one
  // used.
  m_header->SetFont(plat::ui::Font{"Segoe UI", m_header->m_nFontHeight, false});
  // Drops the pointers of an earlier build, which SectionTitle would otherwise still find.
  m_titles.clear();
  for (const Section& s : m_sections) {
    // The rectangle is provisional and the same for every title; PlaceSection gives each its real
    // height on the page.
    auto* title = window.Add<CFontStatic>(&window, s.id, s.text, plat::WindowRect{14, 50, 400, 74});
    title->SetHeadingStyle();
    title->SetFont(plat::ui::Font{"Segoe UI", title->m_nFontHeight, true});
    m_titles.push_back(title);
  }
}

void qeOptionsPage::SetHeaderText(const std::string& text) {
  // Kept even without a control, so a text set before the window exists is used when BuildItems
  // creates the header.
  m_headerText = text;
  if (m_header != nullptr) {
    m_header->SetText(text);
    m_header->Invalidate();
  }
}

CFontStatic* qeOptionsPage::SectionTitle(int32_t id) const {
  for (CFontStatic* t : m_titles)
    if (t->Id() == id) return t;
  return nullptr;
}

void qeOptionsPage::SetPageFont(const plat::ui::Font& font) {
  // The font is not remembered: a call before the window exists has no effect and must be repeated
  // later.
  if (Window() == nullptr) return;
  for (const plat::ui::DialogItem& item : Template().items)
    if (plat::ui::Widget* w = Item(item.id)) w->SetFont(font);
}

void qeOptionsPage::PlaceTop(int32_t width, int32_t height) {
  if (m_ground != nullptr) {
    m_ground->SetRect({0, 0, width, height});
    m_ground->Invalidate();
  }
  // The right edge never falls left of the left one: a width of 798 gives 784, a width of 40 gives
  // 50 and an empty header.
  if (m_header != nullptr) m_header->SetRect({50, 14, std::max(50, width - 14), 38});
}

void qeOptionsPage::PlaceSection(int32_t id, int32_t y, int32_t width) {
  if (CFontStatic* title = SectionTitle(id)) title->SetRect({14, y, std::max(14, width - 14), y + 24});
}

void qeOptionsPage::Place(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (plat::ui::Widget* item = Item(id)) item->SetRect({x, y, x + w, y + h});
}

void qeOptionsPage::Repaint() {
  std::vector<plat::ui::Widget*> painted(m_titles.begin(), m_titles.end());
  painted.push_back(m_ground);
  painted.push_back(m_header);
  for (plat::ui::Widget* w : painted)
    if (w != nullptr && w->Alive()) {
      w->Invalidate();
      w->Paint();
    }
}

void qeOptionsPage::SetHostActions(std::function<void()> ok, std::function<void()> cancel) {
  m_ok = std::move(ok);
  m_cancel = std::move(cancel);
}

void qeOptionsPage::OnOK() {
  // Without a host action nothing happens at all, because the base class's own handling is not
  // called.
  if (m_ok) m_ok();
}

void qeOptionsPage::OnCancel() {
  if (m_cancel) m_cancel();
}

bool qeOptionsPage::PreTranslate(const plat::ui::InputEvent& event) {
  // A key or gesture handled here stops at this page; everything else goes on to the base dialog.
  // Without a frame the stroke code gets a null settings pointer.
  if (m_stroke.RunDialogKeys(*this, event, m_frame != nullptr ? &m_frame->Settings() : nullptr, true,
                             [this] { OnOK(); }, [this] { OnCancel(); }))
    return true;
  return Dialog::PreTranslate(event);
}

}  // namespace qeLibrary
