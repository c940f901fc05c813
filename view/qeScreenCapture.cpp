#include "view/qeScreenCapture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "foundation/qeEnvironmentINI.h"
#include "foundation/qeMsg.h"
#include "platform/ui/controls.h"
#include "platform/ui/frame.h"
#include "platform/ui/panes.h"
#include "render/qePainterDC.h"

namespace qeLibrary {

// ------------------------------------------------------------ the notice

plat::ui::DialogTemplate qeSnapshotCompleteDlg::MakeTemplate() {
  using plat::ui::DialogItem;
  using plat::ui::ItemKind;
  plat::ui::DialogTemplate t;
  t.id = kTemplateId;
  t.caption = "Norvane Editor";
  t.rect = {0, 0, 520, 150};
  t.font = {"Segoe UI Symbol", 12, false};
  t.items = {
      DialogItem{kPictureId, ItemKind::Static, "", {14, 16, 62, 64}, 0},
      DialogItem{kMessageId, ItemKind::Static, "The selected area has been copied.", {76, 16, 506, 76},
                 plat::ui::kItemMultiLine},
      DialogItem{kCheckId, ItemKind::Check, "Do not show this message again", {76, 84, 506, 104}, 0},
      DialogItem{plat::ui::kIdOk, ItemKind::Button, "OK", {426, 112, 506, 138}, plat::ui::kItemDefault},
      // Esc still needs a Cancel to end the loop with; nobody sees it.
      DialogItem{plat::ui::kIdCancel, ItemKind::Button, "", {0, 0, 1, 1}, plat::ui::kItemHidden},
  };
  return t;
}

qeSnapshotCompleteDlg::qeSnapshotCompleteDlg(plat::ui::Widget* owner) : Dialog(MakeTemplate(), owner) {}

std::string qeSnapshotCompleteDlg::MessageFor(int32_t width, int32_t height) {
  char text[200];
  std::snprintf(text, sizeof text,
                "The selected area has been copied. %dx%d\nBy using the pressure (ex: Ctrl+v) it can be copied to "
                "other tool.",
                width, height);
  return text;
}

void qeSnapshotCompleteDlg::SetControlsFont(const plat::ui::Font& font) {
  if (Window() == nullptr) return;
  Window()->SetFont(font);
  for (int32_t id : {kCheckId, plat::ui::kIdOk})
    if (plat::ui::Widget* item = Item(id)) item->SetFont(font);
}

bool qeSnapshotCompleteDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  plat::ui::Application* app = plat::ui::Application::Current();
  plat::ui::MainFrame* main = app != nullptr ? app->GetMainFrame() : nullptr;
  if (main != nullptr && main->GetStatusBar() != nullptr) SetControlsFont(main->GetStatusBar()->GetFont());
  if (auto* message = ItemAs<plat::ui::Static>(kMessageId)) {
    message->SetText(m_strMessage);
    message->Invalidate();
  }
  m_bDoNotShowAgain = 0;
  UpdateData(false);
  return true;
}

void qeSnapshotCompleteDlg::DoDataExchange(plat::ui::DataExchange& dx) {
  dx.Check(kCheckId, m_bDoNotShowAgain);
  std::string shown = m_strMessage;
  dx.Text(kMessageId, shown);
}

void qeSnapshotCompleteDlg::OnOK() {
  if (!UpdateData(true)) return;
  Dialog::OnOK();
}

// ----------------------------------------------------------- the capture

qeCapture::qeCapture() = default;
qeCapture::~qeCapture() = default;

std::string qeCapture::CopyRows(const uint8_t* bits, int32_t pictureWidth, int32_t pictureHeight, int32_t left,
                                int32_t top, int32_t width, int32_t height) {
  // The size comes first; the pixels follow as little-endian 0x00RRGGBB,
  // which are the picture's own blue, green, red bytes with the fourth
  // cleared.
  std::string out = plat::EncodeBitmap({width, height, {}});
  const size_t head = out.size();
  out.resize(head + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  const size_t stride = static_cast<size_t>(pictureWidth) * 4;
  auto* to = reinterpret_cast<uint8_t*>(out.data() + head);
  for (int32_t y = 0; y < height; ++y) {
    // Rows lie bottom-up in the picture; the clipboard wants them top first.
    const uint8_t* from = bits + static_cast<size_t>(pictureHeight - 1 - (top + y)) * stride + static_cast<size_t>(left) * 4;
    for (int32_t x = 0; x < width; ++x, from += 4, to += 4) {
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
      to[3] = 0;
    }
  }
  return out;
}

bool qeCapture::Capture(const plat::ui::View* window, const qePainterDC* backBuffer, const qeRect& box) {
  if (window == nullptr) {
    qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_QED_DONOTCAPTURE_INVALIDDC");
    return false;
  }
  const double x1 = std::min(box.x1, box.x2), x2 = std::max(box.x1, box.x2);
  const double y1 = std::min(box.y1, box.y2), y2 = std::max(box.y1, box.y2);
  // A box under one pixel either way is no picture. The pixels taken run
  // from corner to corner, each truncated: a band snapped to the grid ends a
  // hair short of its pixel, and measuring its width instead would drop the
  // last column.
  const bool tooSmall = !(x2 - x1 >= 1.0) || !(y2 - y1 >= 1.0);
  // The window's own picture: its pixels as the screen shows them, needed
  // only when there is no back buffer, but its size always bounds the box.
  plat::ui::Bitmap shown;
  const bool fromWindow = backBuffer == nullptr || !backBuffer->HasPixels();
  int32_t sourceWidth = 0, sourceHeight = 0;
  if (fromWindow) {
    window->ScreenPicture(shown);
    sourceWidth = shown.width;
    sourceHeight = shown.height;
  } else {
    sourceWidth = backBuffer->GetWidth();
    sourceHeight = backBuffer->GetHeight();
    const plat::ui::Bitmap& presented = window->Presented();
    if (presented.width > 0 && presented.height > 0) {
      sourceWidth = std::min(sourceWidth, presented.width);
      sourceHeight = std::min(sourceHeight, presented.height);
    }
  }
  // Clamped to the window: whatever lies outside it is not the view's.
  const auto clampTo = [](double value, int32_t limit) {
    return std::isfinite(value) ? std::clamp(std::trunc(value), 0.0, static_cast<double>(limit)) : 0.0;
  };
  const double left = clampTo(x1, sourceWidth), right = clampTo(x2, sourceWidth);
  const double top = clampTo(y1, sourceHeight), bottom = clampTo(y2, sourceHeight);
  const int32_t width = static_cast<int32_t>(right - left), height = static_cast<int32_t>(bottom - top);
  if (tooSmall || width < 1 || height < 1) {
    qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_QED_DONOTCAPTURE_SMALLSIZE");
    return false;
  }
  std::string bitmap =
      fromWindow ? CopyRows(shown.pixels.data(), shown.width, shown.height, static_cast<int32_t>(left),
                            static_cast<int32_t>(top), width, height)
                 : CopyRows(backBuffer->GetBits(), backBuffer->GetWidth(), backBuffer->GetHeight(),
                            static_cast<int32_t>(left), static_cast<int32_t>(top), width, height);
  plat::Clipboard& clipboard = plat::Clipboard::Instance();
  if (!clipboard.Open()) {
    qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_QED_DONOTCAPTURE_CLIPBOARD");
    return false;
  }
  // Emptied only once the bitmap is ready, so a refused bitmap is the one
  // case that loses the old content; it is reported like the others.
  const bool placed = clipboard.Empty() && clipboard.SetData(plat::kClipBitmap, std::move(bitmap));
  const bool closed = clipboard.Close();
  if (!placed || !closed) {
    qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_QED_DONOTCAPTURE_CLIPBOARD");
    return false;
  }
  m_lastLeft = static_cast<int32_t>(left);
  m_lastTop = static_cast<int32_t>(top);
  m_lastWidth = width;
  m_lastHeight = height;
  m_completeDlg.m_strMessage = qeSnapshotCompleteDlg::MessageFor(width, height);
  qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_QED_COMPLETECAPTURE_DD", width, height);
  return true;
}

void qeCapture::ShowCompleteNotice(qeEnvironmentINI& settings) {
  if (settings.m_doNotAgainSnapshot) return;
  const intptr_t answer = m_completeDlg.DoModal();
  if (answer != plat::ui::kIdOk || m_completeDlg.m_bDoNotShowAgain == 0) return;
  settings.m_doNotAgainSnapshot = true;
  // The settings file is written whole only for a few sections at exit;
  // this key would be lost there, so it goes to the file now.
  if (!settings.GetPath().IsEmpty()) settings.WriteBool("GENERAL", "DONOTAGAINSNAPSHOT", true);
}

}  // namespace qeLibrary
