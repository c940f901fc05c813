/*
 * Runs a small resizable dialog with a single option and leaves the answer in m_createBoard for
 * the caller. OnInitDialog centres the window, presets the controls and then lays them out through
 * OnSize, which also serves later size changes. Keys and strokes reach OnOK and OnCancel through
 * PreTranslate. Only OnOK stores the check box, so after a cancel the member still holds its
 * earlier value, 0 at first.
 */
#include "integration/translators/qePairPCBSyncToXpeditionDlg.h"

#include "platform/ui/controls.h"

namespace qeLibrary {

plat::ui::DialogTemplate qePairPCBSyncToXpeditionDlg::MakeTemplate() {
  using plat::ui::ItemKind;
  plat::ui::DialogTemplate t;
  t.id = IDD;
  t.caption = "Create PairPCB";
  t.rect = {0, 0, 200, 200};
  t.items = {
      {IDC_GROUP, ItemKind::Group, "Options", {10, 10, 190, 150}, 0},
      {IDC_CREATE_BOARD, ItemKind::Check, "Create Board", {20, 30, 180, 52}, 0},
      {plat::ui::kIdOk, ItemKind::Button, "OK", {40, 170, 110, 192}, plat::ui::kItemDefault},
      {plat::ui::kIdCancel, ItemKind::Button, "Cancel", {120, 170, 190, 192}, 0},
  };
  return t;
}

qePairPCBSyncToXpeditionDlg::qePairPCBSyncToXpeditionDlg(qeTranslatorFrame* frame)
    : Dialog(MakeTemplate()), m_frame(frame) {}

// Gives back a capture that a stroke may still hold when the dialog goes away in the middle of a
// gesture.
qePairPCBSyncToXpeditionDlg::~qePairPCBSyncToXpeditionDlg() { m_stroke.ReleaseDialogCapture(); }

bool qePairPCBSyncToXpeditionDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  int32_t cx = 0, cy = 0;
  stTranslatorSource source;
  // The filled source is not used; the call only tells whether the frame has something to centre
  // on.
  if (m_frame != nullptr && m_frame->GetTranslatorSource(source)) {
    const plat::WindowRect r = m_frame->GetFrameRect();
    cx = (r.left + r.right) / 2;
    cy = (r.top + r.bottom) / 2;
  } else {
    const std::vector<plat::WindowRect> monitors = plat::MonitorRects();
    const plat::WindowRect screen = monitors.empty() ? plat::WindowRect{0, 0, 1920, 1080} : monitors.front();
    cx = (screen.right - screen.left) / 2;
    cy = (screen.bottom - screen.top) / 2;
  }
  // The window is 200 by 200 around the centre: a centre of (960, 540) gives {860, 440, 1060,
  // 640}.
  Window()->SetRect({cx - 100, cy - 100, cx + 100, cy + 100});
  if (auto* box = ItemAs<plat::ui::CheckBox>(IDC_CREATE_BOARD)) {
    box->SetCheck(1);
    box->SetText("Create Board");
  }
  if (plat::ui::Widget* group = Item(IDC_GROUP)) group->SetText("Options");
  Window()->SetText("Create PairPCB");
  if (m_font != nullptr)
    for (int32_t id : {IDC_GROUP, IDC_CREATE_BOARD, int32_t(plat::ui::kIdOk), int32_t(plat::ui::kIdCancel)})
      if (plat::ui::Widget* w = Item(id)) w->SetFont(*m_font);
  // Reads the rectangle back and lays out from it, so the items follow the size the window really
  // has.
  const plat::WindowRect r = Window()->Rect();
  OnSize(r.right - r.left, r.bottom - r.top);
  return true;
}

// Margins are fixed and the rest follows the client size. With cx = cy = 200, OK lands at {40,
// 170, 110, 192}, the same place as in the template.
void qePairPCBSyncToXpeditionDlg::OnSize(int32_t cx, int32_t cy) {
  auto place = [this](int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (plat::ui::Widget* item = Item(id)) item->SetRect({x, y, x + w, y + h});
  };
  place(IDC_GROUP, 10, 10, cx - 20, cy - 50);
  place(IDC_CREATE_BOARD, 20, 30, cx - 40, 22);
  place(plat::ui::kIdOk, cx - 160, cy - 30, 70, 22);
  place(plat::ui::kIdCancel, cx - 80, cy - 30, 70, 22);
}

void qePairPCBSyncToXpeditionDlg::OnOK() {
  const auto* box = ItemAs<plat::ui::CheckBox>(IDC_CREATE_BOARD);
  // A missing check box counts as unticked. The value is stored before EndDialog so the caller can
  // read it once the dialog has ended.
  m_createBoard = box != nullptr && box->Check() != 0 ? 1 : 0;
  EndDialog(plat::ui::kIdOk);
}

void qePairPCBSyncToXpeditionDlg::OnCancel() { EndDialog(plat::ui::kIdCancel); }

bool qePairPCBSyncToXpeditionDlg::PreTranslate(const plat::ui::InputEvent& event) {
  if (m_stroke.RunDialogKeys(*this, event, m_frame != nullptr ? m_frame->GetStrokeSettings() : nullptr, true,
                             [this] { OnOK(); }, [this] { OnCancel(); }))
    return true;
  return Dialog::PreTranslate(event);
}

}  // namespace qeLibrary
