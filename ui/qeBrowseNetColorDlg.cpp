/*
 * Runs the colour palette dialog: swatches report left clicks by control id, the dialog turns the
 * id into a colour, and PickColor or PickNoColor updates the choice, its flag and the recent
 * colours before XPaintSwatches shows them. The position in SwatchIds ties everything together,
 * since it gives both a swatch's colour and its place in the grid. Colours stay in Windows order
 * inside the dialog and pass through ToRgb only on their way to or from the kit. OnInitDialog lays
 * out and paints each new window from the members, which outlive it.
 */
#include "ui/qeBrowseNetColorDlg.h"

#include <algorithm>

namespace qeLibrary {

namespace {

// Windows colour value (red in the low byte) to the kit's 0x00RRGGBB.
uint32_t ToRgb(uint32_t value) {
  // Swaps the outer bytes, keeps the middle one and drops the top byte: 0x0060BB becomes 0xBB6000.
  return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
}

// Reads the same in both byte orders, so it is used without ToRgb.
constexpr uint32_t kWhite = 0xFFFFFF;

}  // namespace

// A palette swatch: a static that reports clicks and double clicks.
class qeBrowseNetColorDlg::Swatch : public plat::ui::Static {
 public:
  Swatch(qeBrowseNetColorDlg& owner, plat::ui::Widget* parent, int32_t id) : Static(parent, id), m_owner(owner) {}
  bool OnInput(const plat::ui::InputEvent& event) override {
    using K = plat::ui::InputEvent::Kind;
    // Other buttons keep the plain static's behaviour; a handled left press or double click is not
    // passed on to it.
    if (event.button != plat::ui::InputEvent::Button::Left) return Static::OnInput(event);
    if (event.kind == K::ButtonDown) {
      m_owner.OnSwatchClick(Id());
      return true;
    }
    if (event.kind == K::DoubleClick) {
      m_owner.OnSwatchDoubleClick(Id());
      return true;
    }
    return Static::OnInput(event);
  }

 private:
  qeBrowseNetColorDlg& m_owner;
};

// The index matters, not the number: entries 0 to 31 take their colour from FixedColors and 32 to
// 47 from m_recent. The ids do not run in order, and 1450 is left out because it is IDC_CURRENT.
const std::array<int32_t, qeBrowseNetColorDlg::kFixed + qeBrowseNetColorDlg::kRecent>&
qeBrowseNetColorDlg::SwatchIds() {
  static const std::array<int32_t, kFixed + kRecent> ids = {
      1416, 1426, 1427, 1428, 1417, 1429, 1430, 1431,  // row 1
      1418, 1432, 1433, 1434, 1419, 1435, 1436, 1437,  // row 2
      1420, 1438, 1439, 1440, 1421, 1441, 1442, 1443,  // row 3
      1422, 1444, 1445, 1446, 1423, 1447, 1448, 1449,  // row 4
      1424, 1425, 1451, 1452, 1453, 1454, 1455, 1456,  // recent 0..7
      1457, 1458, 1459, 1460, 1461, 1462, 1463, 1464,  // recent 8..15
  };
  return ids;
}

// Entry i belongs to SwatchIds()[i], so the two tables must be reordered together. Red is the low
// byte here: 0x800000 is a dark blue, not a dark red.
const std::array<uint32_t, qeBrowseNetColorDlg::kFixed>& qeBrowseNetColorDlg::FixedColors() {
  static const std::array<uint32_t, kFixed> colors = {
      0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
      0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
      0x00C0C0, 0xC08000, 0x40C000, 0xC0C000, 0x6060FF, 0xC08080, 0x0060BB, 0x8000FF,
      0x6AB6B6, 0xFF9122, 0x80C080, 0xFFFF9B, 0x9C9CFF, 0xD4AAAA, 0x5BADFF, 0xC080FF,
  };
  return colors;
}

namespace {

// The items carry empty rectangles; Layout gives them their places once the window exists.
plat::ui::DialogTemplate ColorTemplate() {
  using plat::ui::ItemKind;
  plat::ui::DialogTemplate t;
  t.id = qeBrowseNetColorDlg::IDD;
  t.caption = "Nets Color & Visibility";
  t.rect = {0, 0, 290, 205};
  t.items.push_back({qeBrowseNetColorDlg::IDC_LABEL, ItemKind::Static, "Color :", {}, 0});
  t.items.push_back({qeBrowseNetColorDlg::IDC_CURRENT, ItemKind::Static, "", {}, 0});
  for (int32_t id : qeBrowseNetColorDlg::SwatchIds()) t.items.push_back({id, ItemKind::Static, "", {}, 0});
  t.items.push_back({qeBrowseNetColorDlg::IDC_NOCOLOR, ItemKind::Static, "", {}, 0});
  t.items.push_back({qeBrowseNetColorDlg::IDC_HIDE, ItemKind::Static, "",
                     {}, plat::ui::kItemHidden | plat::ui::kItemDisabled});
  t.items.push_back({qeBrowseNetColorDlg::IDC_MORE, ItemKind::Button, "More...", {}, 0});
  t.items.push_back({plat::ui::kIdOk, ItemKind::Button, "OK", {}, plat::ui::kItemDefault});
  t.items.push_back({plat::ui::kIdCancel, ItemKind::Button, "Cancel", {}, 0});
  return t;
}

}  // namespace

qeBrowseNetColorDlg::qeBrowseNetColorDlg(plat::ui::Widget* owner) : Dialog(ColorTemplate(), owner) {
  // The array has no initial value of its own, and PickColor compares and shifts its entries from
  // the first pick on.
  m_recent.fill(kWhite);
}

// Turns every static but the label into a Swatch, so that it reports clicks. Swatches do not go
// through plat::ui::BuildItem, so their rectangle and their disabled and hidden styles are applied
// here.
void qeBrowseNetColorDlg::BuildItems(plat::ui::Widget& window) {
  for (const plat::ui::DialogItem& item : Template().items) {
    plat::ui::Widget* w = nullptr;
    if (item.kind == plat::ui::ItemKind::Static && item.id != IDC_LABEL) {
      w = window.Add<Swatch>(*this, &window, item.id);
      w->SetRect(item.rect);
      if (item.style & plat::ui::kItemDisabled) w->Enable(false);
      if (item.style & plat::ui::kItemHidden) w->Show(false);
    } else {
      w = plat::ui::BuildItem(window, item);
    }
    w->SetFont(Template().font);
  }
}

// Finds the colour by the id's index: 1425 is entry 33, so it shows m_recent[1]. Ids outside the
// palette, the no-colour swatch among them, give white.
uint32_t qeBrowseNetColorDlg::XSwatchColor(int32_t id) const {
  const auto& ids = SwatchIds();
  for (size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == id) return i < kFixed ? FixedColors()[i] : m_recent[i - kFixed];
  if (id == IDC_CURRENT) return m_color & 0xFFFFFF;
  return kWhite;
}

void qeBrowseNetColorDlg::PickColor(uint32_t value) {
  value &= 0xFFFFFF;
  m_color = (m_color & 0xFF000000u) | value;
  // White picked as a colour also clears the flag; the flag is all that tells it from no colour.
  m_noColor = 0;
  // The value goes to the front; each entry hands its old value on until
  // the one that held the value already (or the last, whose value drops).
  uint32_t carried = value;
  // With recent colours A, B, C, D, picking C writes C, A, B and stops at the old C, leaving D in
  // place. A new value shifts all entries and the last one falls out.
  for (size_t i = 0; i < m_recent.size(); ++i) {
    const uint32_t old = m_recent[i];
    m_recent[i] = carried;
    if (old == value) break;
    carried = old;
  }
  XPaintSwatches();
}

void qeBrowseNetColorDlg::PickNoColor() {
  m_color = (m_color & 0xFF000000u) | kWhite;
  m_noColor = 1;
  XPaintSwatches();
}

// When ChooseColour answers false, the choice, the flag and the recent colours stay as they were.
// The focus returns to this dialog either way.
void qeBrowseNetColorDlg::ChooseMore() {
  uint32_t rgb = ToRgb(m_color & 0xFFFFFF);
  if (plat::ui::ChooseColour(Window(), rgb)) PickColor(ToRgb(rgb));  // the swap is its own inverse
  if (Window()) Window()->SetFocus();
}

// Does nothing without a window, so a colour can be picked before the dialog is shown;
// OnInitDialog paints it later. All palette swatches are set again because one pick can shift
// every recent colour.
void qeBrowseNetColorDlg::XPaintSwatches() {
  if (!Window()) return;
  for (int32_t id : SwatchIds())
    if (auto* s = ItemAs<plat::ui::Static>(id)) s->SetSwatch(ToRgb(XSwatchColor(id)));
  if (auto* s = ItemAs<plat::ui::Static>(IDC_CURRENT)) s->SetSwatch(ToRgb(m_color & 0xFFFFFF));
  if (auto* s = ItemAs<plat::ui::Static>(IDC_NOCOLOR)) s->SetSwatch(kWhite);
  Window()->Invalidate();
}

// The range 1416 to 1464 holds the 48 palette ids and the current swatch, 1450. Clicking the
// current swatch picks its colour again, which moves it to the front of the recent ones and clears
// the no-colour flag.
void qeBrowseNetColorDlg::OnSwatchClick(int32_t id) {
  if (id == IDC_NOCOLOR)
    PickNoColor();
  else if (id == IDC_CURRENT || (id >= 1416 && id <= 1464))
    PickColor(XSwatchColor(id));
}

// Picks nothing itself: it relies on the button press before it having made the choice through
// OnSwatchClick.
void qeBrowseNetColorDlg::OnSwatchDoubleClick(int32_t id) {
  if (id == IDC_NOCOLOR || id == IDC_CURRENT || (id >= 1416 && id <= 1464)) OnOK();
}

void qeBrowseNetColorDlg::Layout(int32_t width, int32_t height) {
  auto place = [this](int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (plat::ui::Widget* c = Item(id)) c->SetRect({x, y, x + w, y + h});
  };
  // The label sits above the swatches (its font is taller than the
  // palette's first row leaves room for beside it).
  place(IDC_LABEL, 10, 4, 52, 20);
  place(IDC_CURRENT, 10, 26, 44, 44);
  place(IDC_MORE, 4, 72, 56, 24);
  const auto& ids = SwatchIds();
  for (size_t i = 0; i < ids.size(); ++i) {
    // Swatches of 21 stand 23 apart, leaving gaps of 2: entry 33 is row 4, column 1, at (89, 118).
    const int32_t row = static_cast<int32_t>(i / 8), col = static_cast<int32_t>(i % 8);
    place(ids[i], 66 + 23 * col, 26 + 23 * row, 21, 21);
  }
  place(IDC_NOCOLOR, 250, 26, 21, 21);
  // The buttons hang on the bottom right corner, with margins of 10 to both edges and a gap of 10
  // between them.
  place(plat::ui::kIdOk, width - 180, height - 34, 80, 24);
  place(plat::ui::kIdCancel, width - 90, height - 34, 80, 24);
}

// Runs after BuildItems has given each control the template's font, and replaces it on the
// controls listed. m_font is a borrowed pointer read at each showing, so the font must still exist
// then; null keeps the template's.
void qeBrowseNetColorDlg::SetFonts() {
  if (!m_font || !Window()) return;
  Window()->SetFont(*m_font);
  for (int32_t id : {SwatchIds()[0], SwatchIds()[1], SwatchIds()[2], IDC_MORE, IDC_LABEL, plat::ui::kIdOk,
                     plat::ui::kIdCancel})
    if (plat::ui::Widget* c = Item(id)) c->SetFont(*m_font);
}

bool qeBrowseNetColorDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  for (int32_t id : SwatchIds())
    if (plat::ui::Widget* c = Item(id)) c->SetProp("edge", "sunken");
  if (plat::ui::Widget* c = Item(IDC_CURRENT)) c->SetProp("edge", "sunken");
  if (plat::ui::Widget* c = Item(IDC_NOCOLOR)) c->SetProp("edge", "sunken");
  auto* tips = Window()->Add<plat::ui::ToolTip>(Window());
  tips->AddTool(IDC_NOCOLOR, "No Color And Show Net");
  tips->AddTool(IDC_HIDE, "Hide Net");
  tips->SetProp("maxwidth", "300");
  tips->SetProp("autopop", "10000");
  const plat::WindowRect r = Window()->Rect();
  Layout(r.right - r.left, r.bottom - r.top);
  // The members keep the choice and recent colours of earlier showings, but the new window's
  // swatches know nothing of them until this call.
  XPaintSwatches();
  SetFonts();
  return true;
}

// Strokes see the event first, and one they use does not reach the dialog. Their OK and Cancel run
// this class's overrides, so the mouse is released on that way out too.
bool qeBrowseNetColorDlg::PreTranslate(const plat::ui::InputEvent& event) {
  if (m_stroke.RunDialogKeys(*this, event, m_strokeSettings, false, [this] { OnOK(); }, [this] { OnCancel(); }))
    return true;
  return Dialog::PreTranslate(event);
}

// A dialog ending in the middle of a stroke gives the mouse back first.
void qeBrowseNetColorDlg::OnOK() {
  m_stroke.ReleaseDialogCapture();
  Dialog::OnOK();
}

void qeBrowseNetColorDlg::OnCancel() {
  m_stroke.ReleaseDialogCapture();
  Dialog::OnCancel();
}

// Only the More button is handled here; swatch clicks arrive through Swatch::OnInput, and other
// notifications go to the base dialog.
bool qeBrowseNetColorDlg::HandleControl(int32_t id, uint16_t code) {
  if (id == IDC_MORE && code == plat::ui::kNotifyClicked) {
    ChooseMore();
    return true;
  }
  return Dialog::HandleControl(id, code);
}

}  // namespace qeLibrary
