/*
 * Runs one print job from inside a modal dialog while the window keeps answering. The first OnIdle
 * calls OnStartPrint, which starts the document; RunPrintThread then starts the worker and polls
 * it from the dialog's side. The two sides meet in atomics: the view's page numbers and abort
 * flag, and the dialog's failure flag. Cancel only raises a flag that the poll reads, and
 * m_mayClose keeps OnCancel from ending the dialog before the job is over.
 */
#include "ui/qePrintProgressDlg.h"

#include <cstdio>

#include "platform/ui/controls.h"
#include "platform/ui/print.h"
#include "platform/window.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {
using plat::ui::DialogItem;
using plat::ui::ItemKind;
}  // namespace

qePrintProgressDlg::qePrintProgressDlg(qePrintJobContext* context, const std::string& docName,
                                       const std::string& printerName, plat::ui::Widget* owner,
                                       const plat::ui::Font* font)
    : Dialog(MakeTemplate(font), owner), m_owner(owner), m_context(context), m_docName(docName), m_printerName(printerName) {
  OnCommand(kCancelId, [this] { m_cancelRequested.store(true); });
}

qePrintProgressDlg::~qePrintProgressDlg() {
  // Never reached with a running thread (the start handler joins it), but
  // a thread object must not outlive what it prints.
  if (m_thread) m_thread->Join(-1);
}

// Static, since it runs for the base class initialiser, before the dialog's members exist.
plat::ui::DialogTemplate qePrintProgressDlg::MakeTemplate(const plat::ui::Font* font) {
  plat::ui::DialogTemplate tmpl;
  tmpl.id = kTemplateId;
  tmpl.caption = "Printing";
  tmpl.rect = {0, 0, 340, 210};
  tmpl.font = font != nullptr ? *font : plat::ui::Font{"Segoe UI", 11, false};
  tmpl.items = {
      DialogItem{kPageId, ItemKind::Static, "Now printing", {20, 15, 320, 37}, plat::ui::kItemCentred},
      DialogItem{kDocId, ItemKind::Static, "", {20, 42, 320, 64}, plat::ui::kItemCentred},
      DialogItem{kPrinterId, ItemKind::Static, "", {20, 69, 320, 91}, plat::ui::kItemCentred},
      DialogItem{kBarId, ItemKind::Progress, "", {50, 106, 290, 126}, 0},
      DialogItem{kCancelId, ItemKind::Button, "Cancel", {133, 139, 207, 164}, 0},
      DialogItem{kHiddenCancelId, ItemKind::Button, "Cancel", {0, 0, 0, 0}, plat::ui::kItemHidden},
  };
  return tmpl;
}

std::string qePrintProgressDlg::PageText(int32_t current, int32_t total) {
  if (current == -1 || total == -1) return "Now printing";
  // Two 11-character numbers and the terminator need 45 bytes, so the text always fits.
  char text[64];
  std::snprintf(text, sizeof text, "Now printing page %d of %d", current, total);
  return text;
}

// The division comes first and drops the remainder: page 3 of 10 gives 3 x 3276 = 9828, and page
// 10 gives 32760, just short of the top. The product is 64-bit so that a large page number cannot
// overflow before the clamp. A known page with a total of -1 gives a value below zero, held at 0.
int32_t qePrintProgressDlg::BarPosition(int32_t current, int32_t total) {
  if (current == -1) return kBarRange;
  const int32_t pages = total == 0 ? 1 : total;
  const int64_t pos = static_cast<int64_t>(current) * (kBarRange / pages);
  return static_cast<int32_t>(pos > kBarRange ? kBarRange : pos < 0 ? 0 : pos);
}

bool qePrintProgressDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  if (plat::ui::Widget* w = Window()) w->SetText("Printing");
  CenterOnParent();
  UpdateTexts();
  if (auto* bar = ItemAs<plat::ui::ProgressBar>(kBarId)) {
    bar->SetRange(0, kBarRange);
    bar->SetPos(0);
    bar->SetBarColour(kBarColour);
  }
  return true;
}

// 340 x 210 centred on the owner's window (the screen's top-left corner
// without one).
void qePrintProgressDlg::CenterOnParent() {
  plat::ui::Widget* w = Window();
  if (w == nullptr) return;
  // Half of the window's size, so without a living owner left and top come out as 0. An owner from
  // 0,0 to 1000,800 gives 330,295 to 670,505.
  double cx = 170.0, cy = 105.0;
  if (m_owner != nullptr && m_owner->Alive()) {
    const plat::WindowRect r = m_owner->TopLevel()->ScreenRect();
    cx = (r.left + r.right) / 2.0;
    cy = (r.top + r.bottom) / 2.0;
  }
  const int32_t left = static_cast<int32_t>(cx - 170), top = static_cast<int32_t>(cy - 105);
  w->SetRect({left, top, static_cast<int32_t>(cx + 170), static_cast<int32_t>(cy + 105)});
}

void qePrintProgressDlg::SetItemText(int32_t id, const std::string& text) {
  if (plat::ui::Widget* item = Item(id)) item->SetText(text);
}

void qePrintProgressDlg::UpdateTexts() {
  SetItemText(kPageId, PageText(m_currentPage, m_totalPages));
  SetItemText(kDocId, "'" + m_docName + "' on the");
  SetItemText(kPrinterId, m_printerName);
}

void qePrintProgressDlg::UpdateProgress() {
  if (auto* bar = ItemAs<plat::ui::ProgressBar>(kBarId)) bar->SetPos(BarPosition(m_currentPage, m_totalPages));
  SetItemText(kPageId, PageText(m_currentPage, m_totalPages));
}

bool qePrintProgressDlg::OnIdle(int32_t count) {
  const bool more = Dialog::OnIdle(count);
  // The flag is cleared before the call because the job pumps messages while it runs, and a nested
  // idle call must not start a second one.
  if (m_startPending) {
    // The start message to itself: the window is shown and the loop runs.
    m_startPending = false;
    OnStartPrint();
  }
  return more;
}

// Answering true consumes the key before the dialog's default handling can act on it.
bool qePrintProgressDlg::PreTranslate(const plat::ui::InputEvent& event) {
  if (event.kind == plat::ui::InputEvent::Kind::KeyDown &&
      (event.key == plat::ui::kKeyReturn || event.key == plat::ui::kKeyEscape))
    return true;
  return false;
}

// The worker holds a pointer to this dialog, so until m_mayClose is set this raises the same flag
// as the Cancel button instead of ending the dialog.
void qePrintProgressDlg::OnCancel() {
  if (m_mayClose) {
    EndDialog(plat::ui::kIdCancel);
    return;
  }
  m_cancelRequested.store(true);
}

void qePrintProgressDlg::OnStartPrint() {
  UpdateTexts();
  plat::ui::PrinterDC* dc = m_context != nullptr ? m_context->dc : nullptr;
  if (dc != nullptr && dc->StartDoc(m_context->docName))
    m_printed = RunPrintThread();
  else
    m_printed = false;
  // Must be set before OnCancel, which would otherwise only raise the cancel flag and leave the
  // window open. The dialog thus ends with kIdCancel even after a good print; m_printed holds the
  // outcome.
  m_mayClose = true;
  OnCancel();
}

bool qePrintProgressDlg::RunPrintThread() {
  if (m_context == nullptr || m_context->view == nullptr || m_context->job == nullptr) return false;
  qePCBView* view = m_context->view;
  m_context->dialog = this;
  // A cancel that came after the last page of an earlier job left the flag
  // set; it must not stop this one before its first page.
  view->m_printAbort.store(false);
  m_thread = std::make_unique<plat::Thread>();
  qePrintJobContext* context = m_context;
  const bool started = m_thread->Start([context](const plat::StopToken&) -> uint32_t {
    if (!context->view->PrintJob(context->job, context->dc)) context->dialog->SetThreadFailed();
    return 0;
  });
  if (!started) {
    m_thread.reset();
    return false;
  }
  for (;;) {
    const bool ended = m_thread->Join(kJoinMs);
    plat::ui::WaitPumpingScreen(static_cast<double>(kPumpMs));
    const int32_t current = view->m_printPageCurrent.load();
    const int32_t total = view->m_printPageTotal.load();
    // Tested before ended, because a worker whose print failed has ended too and would otherwise
    // count as printed. A cancel clicked during the last pump also leaves here.
    if (m_cancelRequested.load() || m_threadFailed.load()) break;
    if (ended) {
      m_thread.reset();
      return true;
    }
    m_totalPages = total;
    m_currentPage = current;
    UpdateProgress();
  }
  // Cancelling: the print stops at its next page check; the window keeps
  // answering until the thread has returned.
  view->m_printAbort.store(true);
  SetItemText(kPageId, "");
  SetItemText(kPrinterId, "");
  SetItemText(kDocId, kCanceling);
  while (!m_thread->Join(0)) plat::ui::WaitPumpingScreen(static_cast<double>(kCancelPumpMs));
  m_thread.reset();
  // A cancelled print can make PrintJob answer false as well, so the failure text is kept for jobs
  // without a cancel request.
  m_message = m_threadFailed.load() && !m_cancelRequested.load() ? kFailedToInitiate : "";
  return false;
}

}  // namespace qeLibrary
