/*
 * Runs a message box that sizes itself to its text. The constructor only stores texts, font and
 * icon; OnInitDialog has ComputeLayout break and measure the message, fills the controls, centres
 * the box on the main frame and calls OnSize to place everything. OnSize counts the breaks in the
 * shown text, so that text has to be set first. Clicks end the dialog in HandleControl, Escape and
 * mouse strokes in PreTranslate, all with the button's zero-based number as the result.
 */
#include "app/qeMsgBox.h"

#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/frame.h"

namespace qeLibrary {

using plat::WindowRect;
using plat::ui::DialogItem;
using plat::ui::DialogTemplate;
using plat::ui::ItemKind;

namespace {

// Returns at least one line, even for empty text, and keeps a trailing empty one. Joining the
// lines with "\n" gives the exact text back, which ComputeLayout relies on.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

int32_t Measure(const plat::ui::Font& font, const std::string& text) {
  return plat::ui::MeasureTextWidth(font.face, font.height, text);
}

}  // namespace

// Code 0, the constructor's default, has no case of its own and takes the last bitmap, as does any
// unlisted code.
int32_t qeMsgBox::IconBitmap(int icon) {
  switch (icon) {
    case ICON_ERROR:
      return 453;
    case ICON_WARNING:
      return 452;
    case ICON_QUESTION:
      return 366;
    default:
      return 249;
  }
}

// Each pass cuts every overlong line once, and passes repeat until none is cut. At 10 pixels a
// character, a line of 150 characters becomes 59 + 91, then 59 + 59 + 32.
qeMsgBox::Layout qeMsgBox::ComputeLayout(const std::string& message, const plat::ui::Font& font) {
  Layout out;
  out.text = message;
  for (;;) {
    std::vector<std::string> lines = SplitLines(out.text);
    bool broke = false;
    for (std::string& line : lines) {
      int32_t w = Measure(font, line);
      // Takes in widths measured before a cut, so a message that needed breaking always ends up at
      // MAX_WIDTH.
      out.widest = std::max(out.widest, w);
      if (w < BREAK_WIDTH || line.size() < 2) continue;
      // The longest head that measures under the limit; widths grow with
      // the length, so a search finds the same cut as shortening one
      // character at a time. At least one character stays on the line, so a
      // single glyph wider than the limit cannot stall the breaking.
      size_t lo = 1, hi = line.size() - 1;
      size_t cut = 1;
      while (lo <= hi) {
        size_t mid = lo + (hi - lo) / 2;
        if (Measure(font, line.substr(0, mid)) < BREAK_WIDTH) {
          cut = mid;
          lo = mid + 1;
        } else {
          hi = mid - 1;
        }
      }
      line.insert(cut, "\n");
      broke = true;
    }
    if (!broke) break;
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) joined += (i ? "\n" : "") + lines[i];
    out.text = joined;
  }
  // The two cases meet without a jump: a widest line of 199 or 200 gives 300, while 350 gives 450
  // and 600 or more gives 700.
  out.width = out.widest < 200 ? MIN_WIDTH : std::min(out.widest + 100, MAX_WIDTH);
  out.height = HEIGHT;
  return out;
}

DialogTemplate qeMsgBox::MakeTemplate() {
  DialogTemplate t;
  t.id = IDD;
  t.caption = "Message Box";
  t.font = {"MS Shell Dlg", 11, false};
  t.rect = {0, 0, MIN_WIDTH, HEIGHT};
  // Buttons and options start with empty positions and placeholder texts; OnInitDialog replaces
  // the texts and OnSize the positions.
  t.items = {
      {IDC_ICON, ItemKind::Static, "", {10, 26, 40, 56}, 0},
      {IDC_TEXT, ItemKind::Static, "msg", {50, 14, 750, 64}, 0},
      {IDC_BUTTON1, ItemKind::Button, "OK", {0, 0, 80, 22}, plat::ui::kItemDefault},
      {IDC_BUTTON2, ItemKind::Button, "Cancel", {0, 0, 80, 22}, 0},
      {IDC_BUTTON3, ItemKind::Button, "3", {0, 0, 80, 22}, 0},
      {IDC_BUTTON4, ItemKind::Button, "4", {0, 0, 80, 22}, 0},
      {IDC_OPTION1, ItemKind::Check, "Option1", {0, 0, 80, 22}, 0},
      {IDC_OPTION2, ItemKind::Check, "Option2", {0, 0, 80, 22}, 0},
      {IDC_SEPARATOR, ItemKind::Static, "", {0, 0, 1, 1}, 0},
  };
  return t;
}

qeMsgBox::qeMsgBox(const std::string& message, const std::string& caption, const std::string& button1,
                   const std::string& button2, const std::string& button3, const std::string& button4,
                   const std::string& option1, const std::string& option2, const plat::ui::Font* font, int icon,
                   plat::ui::Widget* parent)
    : Dialog(MakeTemplate(), parent),
      m_message(message),
      m_caption(caption),
      m_buttons{button1, button2, button3, button4},
      m_options{option1, option2},
      m_icon(icon) {
  if (font) {
    // The font is copied, so the caller's object need not live as long as the box.
    m_font = *font;
    m_hasFont = true;
  } else {
    m_font = Template().font;
  }
}

bool qeMsgBox::OnInitDialog() {
  plat::ui::Widget* win = Window();
  Layout layout = ComputeLayout(m_message, m_font);
  m_width = layout.width;
  m_height = layout.height;
  m_shownText = layout.text;

  win->SetFont(m_font);
  // The children need the very font the message was measured in, or the inserted breaks would not
  // match the drawn width.
  for (plat::ui::Widget* c : win->Children()) c->SetFont(m_font);
  if (auto* text = Item(IDC_TEXT)) text->SetText(m_shownText);
  if (!m_caption.empty()) win->SetText(m_caption);
  if (auto* icon = ItemAs<plat::ui::Static>(IDC_ICON)) icon->SetBitmap(IconBitmap(m_icon));

  const int32_t buttonIds[4] = {IDC_BUTTON1, IDC_BUTTON2, IDC_BUTTON3, IDC_BUTTON4};
  for (int i = 0; i < 4; ++i) {
    plat::ui::Widget* b = Item(buttonIds[i]);
    if (!b) continue;
    // An empty text means the button is not wanted; it is disabled as well as hidden.
    bool has = !m_buttons[i].empty();
    b->SetText(m_buttons[i]);
    b->Enable(has);
    b->Show(has);
    // m_focusButton counts from 1 while the loop counts from 0.
    if (has && m_focusButton == i + 1) b->SetFocus();
  }
  const int32_t optionIds[2] = {IDC_OPTION1, IDC_OPTION2};
  for (int i = 0; i < 2; ++i) {
    plat::ui::Widget* c = Item(optionIds[i]);
    if (!c) continue;
    bool has = !m_options[i].empty();
    c->SetText(m_options[i]);
    c->Enable(has);
    c->Show(has);
  }

  // This position stays when there is no living main frame. Otherwise the box is centred: a frame
  // from 100 to 1300 and a width of 300 give left = 100 + 600 - 150 = 550.
  win->SetRect({0, 0, m_width, m_height});
  plat::ui::Application* app = plat::ui::Application::Current();
  if (plat::ui::MainFrame* main = app ? app->GetMainFrame() : nullptr; main && main->Alive()) {
    WindowRect r = main->Rect();
    int32_t left = r.left + (r.right - r.left) / 2 - m_width / 2;
    int32_t top = r.top + (r.bottom - r.top) / 2 - m_height / 2;
    win->SetRect({left, top, left + m_width, top + m_height});
  }
  OnSize(m_width, m_height);
  return true;
}

void qeMsgBox::OnSize(int32_t cx, int32_t cy) {
  size_t breaks = std::count(m_shownText.begin(), m_shownText.end(), '\n');
  // Two lines start at 28 and three at 21, which keeps short texts near the icon's middle; a
  // single line, like four or more, starts at 14.
  int32_t top = breaks == 1 ? 28 : breaks == 2 ? 21 : 14;
  auto place = [this](int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (plat::ui::Widget* c = Item(id)) c->SetRect({x, y, x + w, y + h});
  };
  place(IDC_ICON, 10, 26, 30, 30);
  place(IDC_TEXT, 50, top, 700, 50);
  place(IDC_SEPARATOR, 0, cy - 39, cx, 1);
  int32_t by = cy - 30;
  place(IDC_BUTTON2, cx - 90, by, 80, 22);
  // Without a second button the first takes the rightmost place. In a box 300 wide it sits at 210
  // alone, and at 120 when button 2 holds 210.
  place(IDC_BUTTON1, m_buttons[1].empty() ? cx - 90 : cx - 180, by, 80, 22);
  place(IDC_BUTTON3, cx - 270, by, 80, 22);
  place(IDC_BUTTON4, cx - 360, by, 80, 22);
  // The option check boxes are kept but never seen.
  place(IDC_OPTION1, 0, 0, 0, 0);
  place(IDC_OPTION2, 0, 0, 0, 0);
}

bool qeMsgBox::PreTranslate(const plat::ui::InputEvent& event) {
  // Tested before the strokes and the base class, so neither sees the key. The result equals that
  // of button 2, even when that button is hidden, and callers can't tell the two apart.
  if (event.kind == plat::ui::InputEvent::Kind::KeyDown && event.key == plat::ui::kKeyEscape) {
    EndDialog(1);
    return true;
  }
  if (m_stroke) {
    // Any other stroke falls through, and the event gets its normal handling.
    int stroke = m_stroke->Examine(event, m_settings);
    if (stroke == 6) {
      EndDialog(0);
      return true;
    }
    if (stroke == 7) {
      EndDialog(1);
      return true;
    }
  }
  return Dialog::PreTranslate(event);
}

bool qeMsgBox::HandleControl(int32_t id, uint16_t code) {
  if (code == plat::ui::kNotifyClicked) {
    switch (id) {
      case IDC_BUTTON1:
        EndDialog(0);
        return true;
      case IDC_BUTTON2:
        EndDialog(1);
        return true;
      case IDC_BUTTON3:
        EndDialog(2);
        return true;
      case IDC_BUTTON4:
        EndDialog(3);
        return true;
      default:
        break;
    }
  }
  return Dialog::HandleControl(id, code);
}

}  // namespace qeLibrary
