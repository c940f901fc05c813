/*
 * Lets the user choose one or two property names and hands them back through m_firstProperty and
 * m_secondProperty. OnInitDialog applies the font, fills both lists from the name maps and then
 * lays the controls out, so the maps, the font, the frame and the current names must be set before
 * the dialog runs. OnOK writes the choices back, while OnCancel leaves the members as they were.
 * PreTranslate sees the input first, for Escape and for mouse strokes that stand for OK or Cancel.
 */
#include "view/qeChangePropertyDisplayDlg.h"

#include <algorithm>
#include <cctype>

#include "foundation/qeEnvironmentINI.h"
#include "platform/input.h"
#include "platform/ui/controls.h"
#include "platform/ui/frame.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

// The size test comes first because std::equal is given no end for `b`. Taking the characters as
// unsigned char keeps std::tolower defined for bytes above 127.
bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// An empty prefix matches every text, which decides what FindEntry returns for an empty name.
bool StartsNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

std::string Text(const qeString& s) { return std::string(static_cast<const char*>(s)); }

}  // namespace

plat::ui::DialogTemplate qeChangePropertyDisplayDlg::MakeTemplate() {
  using plat::ui::DialogItem;
  using plat::ui::ItemKind;
  plat::ui::DialogTemplate t;
  t.id = kTemplateId;
  t.caption = "Display Property";
  t.rect = {0, 0, kWidth, kHeight};
  t.font = {"MS Shell Dlg", 8, false};
  // Placed again by OnSize for the client size the window gets.
  t.items = {
      DialogItem{kDisplayLabelId, ItemKind::Static, "Display Property:", {25, 14, 145, 34}, 0},
      DialogItem{kDisplayListId, ItemKind::Combo, "", {150, 8, 330, 36}, 0},
      DialogItem{kCombineCheckId, ItemKind::Check, "Combine Property:", {4, 44, 146, 68}, 0},
      DialogItem{kCombineListId, ItemKind::Combo, "", {150, 40, 330, 68}, 0},
      DialogItem{kLineId, ItemKind::Static, "", {0, 74, kWidth, 75}, 0},
      DialogItem{plat::ui::kIdOk, ItemKind::Button, "OK", {180, 116, 250, 136}, plat::ui::kItemDefault},
      DialogItem{plat::ui::kIdCancel, ItemKind::Button, "Cancel", {260, 116, 330, 136}, 0},
  };
  return t;
}

qeChangePropertyDisplayDlg::qeChangePropertyDisplayDlg() : Dialog(MakeTemplate(), nullptr) {
  OnCommand(kCombineCheckId, [this] { OnCombineClicked(); });
}

qeChangePropertyDisplayDlg::~qeChangePropertyDisplayDlg() = default;

// The order matters: OnSize measures the label texts in the font set here, and FillLists may give
// the window a new rectangle, which is read only afterwards.
bool qeChangePropertyDisplayDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  SetChildFont();
  FillLists();
  // The window had its size before its controls existed: they are laid
  // out now, for the texts as the screen draws them.
  const plat::WindowRect r = Window()->Rect();
  OnSize(r.right - r.left, r.bottom - r.top);
  return true;
}

void qeChangePropertyDisplayDlg::SetChildFont() {
  if (m_pFont == nullptr || Window() == nullptr) return;
  Window()->SetFont(*m_pFont);
  for (plat::ui::Widget* child : Window()->Children()) child->SetFont(*m_pFont);
}

// With the cursor at x = 500 and an edge at 1000 the dialog spans 330 to 670. At x = 950 the
// centred right side would be 1120, so it is held at 1000 and the dialog spans 660 to 1000.
plat::WindowRect qeChangePropertyDisplayDlg::Placement(int32_t cursorX, int32_t cursorY, int32_t mainRight) {
  const int32_t left = std::min(cursorX + kWidth / 2, mainRight) - kWidth;
  return {left, cursorY, left + kWidth, cursorY + kHeight};
}

// Appends without clearing, so that the names of the second map join those of the first in the
// same list.
void qeChangePropertyDisplayDlg::XAppend(plat::ui::ComboBox& list, const NameMap& names, bool dropDescription) {
  for (auto it = names.GetIterator(); it.GetNode() != nullptr; it++) {
    const std::string name = Text(it.GetKey());
    // The description is offered only among the dotted names.
    if (dropDescription && EqualNoCase(name, "Description")) continue;
    list.AddString(name);
  }
}

int32_t qeChangePropertyDisplayDlg::FindEntry(const plat::ui::ComboBox& list, const std::string& text) {
  const int32_t count = list.Count();
  // An exact name wins over a longer one that merely begins with it
  // ("Part" is not "PartNo").
  for (int32_t i = 0; i < count; ++i)
    if (EqualNoCase(list.ItemText(i), text)) return i;
  // Step `count` wraps to entry 0, which is therefore tried last. With "Value", "PartNo" and
  // "Part", the text "par" gives entry 1. An empty text without an exact match also gives entry 1,
  // or entry 0 in a list of one. An empty list skips the loop, so there is no modulo by zero.
  for (int32_t step = 1; step <= count; ++step) {
    const int32_t i = step % count;
    if (StartsNoCase(list.ItemText(i), text)) return i;
  }
  return -1;
}

void qeChangePropertyDisplayDlg::FillLists() {
  plat::ui::Application* app = plat::ui::Application::Current();
  plat::ui::MainFrame* main = app != nullptr ? app->GetMainFrame() : nullptr;
  // Without a main window and an active design view the dialog stays where it was opened.
  if (main != nullptr && m_pFrame != nullptr && m_pFrame->GetActiveDesignView() != nullptr && Window() != nullptr) {
    const plat::CursorPoint cursor = plat::GetCursorPosition();
    Window()->SetRect(Placement(cursor.x, cursor.y, main->ScreenRect().right));
  }
  auto* display = ItemAs<plat::ui::ComboBox>(kDisplayListId);
  auto* combine = ItemAs<plat::ui::ComboBox>(kCombineListId);
  auto* check = ItemAs<plat::ui::CheckBox>(kCombineCheckId);
  if (display == nullptr || combine == nullptr || check == nullptr) return;
  display->ResetContent();
  combine->ResetContent();
  const std::string first = Text(m_firstProperty), second = Text(m_secondProperty);
  // The selection is looked up again after each map, so a name found only in the second map is
  // still selected, and an exact match there replaces a mere prefix match from the first.
  const auto fill = [&](const NameMap& names, bool dropDescription) {
    XAppend(*display, names, dropDescription);
    display->SetCurSel(FindEntry(*display, first));
    XAppend(*combine, names, dropDescription);
    combine->SetCurSel(FindEntry(*combine, second));
  };
  if (m_pPropertyNames != nullptr) fill(*m_pPropertyNames, true);
  if (m_pAttributeNames != nullptr) fill(*m_pAttributeNames, false);
  // Set before OnCombineClicked, which reads the check box to enable or disable the second list.
  check->SetCheck(second.empty() ? 0 : 1);
  OnCombineClicked();
}

void qeChangePropertyDisplayDlg::OnCombineClicked() {
  auto* check = ItemAs<plat::ui::CheckBox>(kCombineCheckId);
  if (plat::ui::Widget* combine = Item(kCombineListId)) combine->Enable(check != nullptr && check->Check() != 0);
}

void qeChangePropertyDisplayDlg::OnOK() {
  auto* display = ItemAs<plat::ui::ComboBox>(kDisplayListId);
  auto* combine = ItemAs<plat::ui::ComboBox>(kCombineListId);
  auto* check = ItemAs<plat::ui::CheckBox>(kCombineCheckId);
  m_firstProperty = display != nullptr ? display->Value().c_str() : "";
  // An unchecked box stores an empty name even if the second list still has a selection; FillLists
  // reads that as "no second property" on the next run.
  m_secondProperty = check != nullptr && check->Check() != 0 && combine != nullptr ? combine->Value().c_str() : "";
  EndDialog(plat::ui::kIdOk);
}

void qeChangePropertyDisplayDlg::OnCancel() { EndDialog(plat::ui::kIdCancel); }

bool qeChangePropertyDisplayDlg::PreTranslate(const plat::ui::InputEvent& event) {
  // Escape is handled ahead of the strokes and the base class, so it cancels whichever control has
  // the focus.
  if (event.kind == plat::ui::InputEvent::Kind::KeyDown && event.key == plat::ui::kKeyEscape) {
    OnCancel();
    return true;
  }
  if (m_pFrame != nullptr &&
      m_stroke.RunDialogStrokes(*this, event, m_pFrame->Settings(), [this] { OnOK(); }, [this] { OnCancel(); }))
    return true;
  return Dialog::PreTranslate(event);
}

void qeChangePropertyDisplayDlg::OnSize(int32_t cx, int32_t cy) {
  // A control that does not exist is skipped, so a size change may arrive before the controls are
  // made.
  const auto place = [this](int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (plat::ui::Widget* item = Item(id)) item->SetRect({x, y, x + w, y + h});
  };
  // The labels need a little more room in the screen's fonts than their
  // first layout gave them, and the lists a taller box: the lists start
  // at 150, or right of the longer label as the screen draws it ("Combine
  // Property:" was cut to "Combine Prope...").
  int32_t checkWidth = 142, labelWidth = 120;
  if (plat::ui::Widget* check = Item(kCombineCheckId))
    checkWidth = std::max(checkWidth, plat::ui::FitWidth(*check, check->Text()));
  if (plat::ui::Widget* label = Item(kDisplayLabelId))
    labelWidth = std::max(labelWidth, plat::ui::FitWidth(*label, label->Text()));
  // At the minimum widths both sums are 150: 4 + 142 + 4 and 25 + 120 + 5. A check box text
  // needing 170 moves the lists to 178. The label then ends 5 pixels before the lists and the
  // check box 4 pixels before them.
  const int32_t lists = std::max({150, 4 + checkWidth + 4, 25 + labelWidth + 5});
  place(kDisplayLabelId, 25, 14, lists - 30, 20);
  place(kDisplayListId, lists, 8, cx - lists - 10, 28);
  place(kCombineCheckId, 4, 44, lists - 8, 24);
  place(kCombineListId, lists, 40, cx - lists - 10, 28);
  place(kLineId, 0, 74, cx, 1);
  // The buttons keep their distance from the right and bottom edges: at 340 by 146, OK starts at
  // (180, 116), as in the template.
  place(plat::ui::kIdOk, cx - 160, cy - 30, 70, 20);
  place(plat::ui::kIdCancel, cx - 80, cy - 30, 70, 20);
}

}  // namespace qeLibrary
