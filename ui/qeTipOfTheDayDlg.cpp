/*
 * Shows one of two tips in a fixed-size window and keeps the user's choice when it closes.
 * OnInitDialog creates the text controls and the header, SetControlsFont gives them sizes and
 * colours, and each showing runs Layout, loads the check box from the settings and starts at tip
 * 0. ShowTip is the one place that switches tips; Back and Forward only work out the index for it.
 * Every way of closing handled here goes through OnCancel, which stores the state before it ends
 * the dialog.
 */
#include "ui/qeTipOfTheDayDlg.h"

#include <algorithm>

#include "foundation/qeEnvironmentINI.h"
#include "platform/ui/controls.h"
#include "ui/CFontStatic.h"
#include "ui/qeAppIconPicture.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kHeaderBackground = 0x2B589A;  // RGB(43, 88, 154)
constexpr uint32_t kTitleColour = 0xC00000;       // RGB(192, 0, 0)
constexpr uint32_t kFooterColour = 0x007AC0;      // RGB(0, 122, 192)
constexpr int32_t kHeaderHeight = 45;

}  // namespace

// Index 1 gives the key-in tip and any other index the hotkey tip. The returned pointers refer to
// string literals, so they stay valid for the whole run.
qeTipOfTheDayDlg::Tip qeTipOfTheDayDlg::TipText(int32_t index, bool korean) {
  if (index == 1) {
    if (korean)
      return {"Key-In Command",
              "키보드 입력을 통하여 프로그램 명령을 수행 할 수 있으며,\nEDA툴에서 자주 사용되는 명령어를 기본적으로 "
              "제공하고 있습니다.",
              "키보드로 ssu1을 입력한 후 엔터키를 실행하면\n디자인에서 사용된 부품이 선택됩니다."};
    return {"Key-In Command",
            "You can change some settings and functions at any time using a command keys.\nThe commands which are "
            "frequently used in EDA tool are basically provided.",
            "If you input ssu1 with your keyboard and then press the enter key,\nthe component that was used for "
            "designing can be automatically selected."};
  }
  if (korean)
    return {"편리한 마우스 설정",
            "EDA툴에서 사용하던 마우스 동작을 동일하게 사용 할 수 있습니다.\nHome > Hotkeys 카테고리의 마우스 설정을 "
            "이용하여 자신에게\n가장 알맞은 마우스 동작을 설정하십시오.",
            "지금 설정하기"};
  return {"Hotkey Settings",
          "It is possible to use the same mouse operation that was used from EDA tool.\nUse the mouse settings in "
          "Home>Hotkeys category set the proper mouse operation.",
          "Setting Now"};
}

plat::ui::DialogTemplate qeTipOfTheDayDlg::MakeTemplate() {
  using plat::ui::DialogItem;
  using plat::ui::ItemKind;
  plat::ui::DialogTemplate t;
  t.id = kTemplateId;
  t.caption = "Tip of the day";
  // The template leaves out the header strip: 300 - 45 = 255. Its positions count from below the
  // header, while those in Layout include it, so the separator at 178 here is at 178 + 45 = 223
  // there and the link at 115 is at 160.
  t.rect = {0, 0, kWidth, kHeight - kHeaderHeight};
  t.font = {"Segoe UI", 11, false};
  // Placed again by Layout whenever the window shows.
  t.items = {
      DialogItem{kSeparatorId, ItemKind::Static, "", {0, 178, 440, 179}, 0},
      DialogItem{kCheckId, ItemKind::Check, "Do not show this message again", {10, 194, 200, 209}, 0},
      DialogItem{kBackId, ItemKind::Button, "Back", {210, 191, 275, 216}, 0},
      DialogItem{kForwardId, ItemKind::Button, "Forward", {285, 191, 350, 216}, 0},
      DialogItem{plat::ui::kIdCancel, ItemKind::Button, "Close", {360, 191, 425, 216}, plat::ui::kItemDefault},
      DialogItem{kLinkId, ItemKind::Button, "Setting Now", {10, 115, 90, 135}, plat::ui::kItemLink},
  };
  return t;
}

qeTipOfTheDayDlg::qeTipOfTheDayDlg(qeViewFrame* frame, qeEnvironmentINI* settings, plat::ui::Widget* owner)
    : Dialog(MakeTemplate(), owner), m_frame(frame), m_pSettings(settings) {
  OnCommand(kBackId, [this] { OnBack(); });
  OnCommand(kForwardId, [this] { OnForward(); });
  OnCommand(kLinkId, [this] { OnLink(); });
  // Keeps m_bDoNotShow in step with the box at every click.
  OnCommand(kCheckId, [this] { UpdateData(true); });
}

qeTipOfTheDayDlg::~qeTipOfTheDayDlg() = default;

// Gives null for an unknown id, and for the known ones until OnInitDialog has made the controls.
CFontStatic* qeTipOfTheDayDlg::GetStatic(int32_t id) const {
  switch (id) {
    case kTitleId: return m_title;
    case kBodyId: return m_body;
    case kFooterId: return m_footer;
    default: return nullptr;
  }
}

bool qeTipOfTheDayDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  plat::ui::Widget* window = Window();
  // These rectangles are provisional; Layout sets the final ones at each showing.
  m_title = window->Add<CFontStatic>(window, kTitleId, "", plat::WindowRect{10, 15, 410, 35});
  m_body = window->Add<CFontStatic>(window, kBodyId, "", plat::WindowRect{10, 50, 410, 110});
  m_footer = window->Add<CFontStatic>(window, kFooterId, "", plat::WindowRect{10, 115, 410, 145});
  for (CFontStatic* s : {m_title, m_body, m_footer}) {
    s->m_strFaceName = "Segoe UI";
    s->m_crBackground = 0xFFFFFF;
    s->m_bFillBackground = 1;
    s->m_bAntiAliased = 1;
  }
  m_title->m_bBold = 1;
  m_header.m_crBackground = kHeaderBackground;
  m_header.m_crText = 0xFFFFFF;
  m_header.m_nAlign = 0;
  m_header.m_strTitle = "Norvane Editor";
  m_header.m_pIcon = std::make_unique<plat::ui::Bitmap>(qeAppIconPicture());
  // The header is 45 pixels high, or more if its content asks for it. The height is set before the
  // header is attached and the controls are moved.
  m_header.SetHeaderHeight(std::max(kHeaderHeight, m_header.MinimumHeight()));
  m_header.Attach(window);
  m_header.MoveControls(window);
  return true;
}

void qeTipOfTheDayDlg::SetControlsFont(const plat::ui::Font& font) {
  // Before the window exists the call has no effect and the font is not remembered, so it has to
  // be made after the dialog is created.
  if (Window() == nullptr) return;
  Window()->SetFont(font);
  for (int32_t id : {plat::ui::kIdCancel, kForwardId, kBackId})
    if (plat::ui::Widget* item = Item(id)) item->SetFont(font);
  if (plat::ui::Widget* check = Item(kCheckId)) check->SetFont(font);
  if (m_title != nullptr) {
    m_title->m_nFontHeight = 18;
    m_title->m_crText = kTitleColour;
  }
  if (m_body != nullptr) m_body->m_nFontHeight = 13;
  if (m_footer != nullptr) {
    m_footer->m_nFontHeight = 13;
    m_footer->m_crText = kFooterColour;
  }
  if (plat::ui::Widget* link = Item(kLinkId)) {
    // The link keeps its own font instead of the one passed in; its colour is the same value as
    // kFooterColour, written as text.
    link->SetFont({"Segoe UI", 15, false});
    link->SetProp("link.colour", "0x007AC0");
    link->SetProp("link.hover", "0x003CC0");
  }
}

void qeTipOfTheDayDlg::Layout() {
  plat::ui::Widget* window = Window();
  if (window == nullptr) return;
  const auto place = [this](plat::ui::Widget* w, int32_t x, int32_t y, int32_t cx, int32_t cy) {
    if (w != nullptr) w->SetRect({x, y, x + cx, y + cy});
  };
  place(m_header.Window(), 0, 0, kWidth, kHeaderHeight);
  // The texts wrap in the screen's font at the sizes SetControlsFont gives
  // them: the body takes four lines and the footer up to three.
  place(m_title, 10, 56, 420, 26);
  place(m_body, 10, 88, 420, 68);
  place(m_footer, 10, 160, 420, 58);
  place(Item(kSeparatorId), 0, 223, kWidth, 1);
  const int32_t checkTop = 223 + 15;
  // The check box needs 240 pixels in the screen's fonts, its box and its
  // whole caption (less, and the caption ends in an ellipsis): the buttons,
  // 58 wide and close together, make room for it at the right.
  place(Item(kCheckId), 10, checkTop - 1, 240, 18);
  // The buttons span 252 to 310, 313 to 371 and 374 to 432, which leaves 8 of the 440 pixels at
  // the right. The check box ends at 250, so a wider box would run into Back.
  place(Item(kBackId), 252, checkTop - 3, 58, 25);
  place(Item(kForwardId), 313, checkTop - 3, 58, 25);
  place(Item(plat::ui::kIdCancel), 374, checkTop - 3, 58, 25);
}

void qeTipOfTheDayDlg::OnShowWindow(bool shown) {
  if (!shown) return;
  Layout();
  if (m_pSettings != nullptr) {
    // Despite its name, m_tipAtStartup holds the state of the "Do not show" box: true ticks it.
    // OnCancel writes it back with the same meaning, so both places must change together.
    m_bDoNotShow = m_pSettings->m_tipAtStartup ? 1 : 0;
    UpdateData(false);
  }
  m_nTipIndex = 0;
  ShowTip(0);
}

void qeTipOfTheDayDlg::DoDataExchange(plat::ui::DataExchange& dx) { dx.Check(kCheckId, m_bDoNotShow); }

void qeTipOfTheDayDlg::ShowTip(int32_t index) {
  if (index != 0 && index != 1) index = 0;
  m_nTipIndex = index;
  // Without settings the tips are in English.
  const bool korean = m_pSettings != nullptr && m_pSettings->m_language == 0;
  const Tip tip = TipText(index, korean);
  m_strTitle = tip.title;
  m_strBody = tip.body;
  plat::ui::Widget* link = Item(kLinkId);
  // The link and the footer share the place at the top edge 160, so just one of them is visible:
  // the link for tip 0, the footer for tip 1. Layout does not place the link; that happens here.
  if (index == 0) {
    m_strFooter.clear();
    if (m_footer != nullptr) m_footer->Show(false);
    if (link != nullptr) {
      link->SetText(tip.extra);
      link->SetRect({10, 160, 90, 180});
      link->Show(true);
    }
  } else {
    m_strFooter = tip.extra;
    if (m_footer != nullptr) m_footer->Show(true);
    if (link != nullptr) link->Show(false);
  }
  const std::pair<CFontStatic*, const std::string*> texts[] = {
      {m_title, &m_strTitle}, {m_body, &m_strBody}, {m_footer, &m_strFooter}};
  for (const auto& [control, text] : texts) {
    // The controls are null until OnInitDialog has run; the texts are then only kept in the
    // members.
    if (control == nullptr) continue;
    control->SetText(*text);
    control->Invalidate();
  }
}

// Back from tip 0 wraps round to tip 1, and Forward from tip 1 to tip 0. A third tip would need
// changes in both methods and in the index check of ShowTip.
void qeTipOfTheDayDlg::OnBack() { ShowTip(m_nTipIndex == 0 ? 1 : m_nTipIndex - 1); }

void qeTipOfTheDayDlg::OnForward() { ShowTip(m_nTipIndex == 1 ? 0 : m_nTipIndex + 1); }

// The tip window stays open behind this call; without a frame the link does nothing.
void qeTipOfTheDayDlg::OnLink() {
  if (m_frame != nullptr) m_frame->ShowSetupDialog(2);
}

// There is nothing to confirm separately: OK stores and closes just as Cancel does.
void qeTipOfTheDayDlg::OnOK() { OnCancel(); }

// Cancel discards nothing here. The box is read first, then the tip index and the choice go to the
// settings object, and the dialog ends with the same result code each time.
void qeTipOfTheDayDlg::OnCancel() {
  UpdateData(true);
  if (m_pSettings != nullptr) {
    m_pSettings->m_tipIndex = m_nTipIndex;
    m_pSettings->m_tipAtStartup = m_bDoNotShow != 0;
  }
  EndDialog(plat::ui::kIdCancel);
}

bool qeTipOfTheDayDlg::PreTranslate(const plat::ui::InputEvent& event) {
  // Enter and Esc are taken before the base class sees them, so Enter closes the window even when
  // Back or Forward has the focus.
  if (event.kind == plat::ui::InputEvent::Kind::KeyDown &&
      (event.key == plat::ui::kKeyReturn || event.key == plat::ui::kKeyEscape)) {
    OnCancel();
    return true;
  }
  // The strokes need the frame's settings, so they are skipped without a frame. Both actions
  // passed in close the window, and an event used by a stroke goes no further.
  if (m_frame != nullptr &&
      m_stroke.RunDialogStrokes(*this, event, m_frame->Settings(), [this] { OnCancel(); }, [this] { OnCancel(); }))
    return true;
  return Dialog::PreTranslate(event);
}

}  // namespace qeLibrary
