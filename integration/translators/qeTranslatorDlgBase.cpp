/*
 * Holds what the translator dialogs share: window placement, a table-driven layout, the enabling
 * of controls, and one background job. A derived OnTranslate builds a job with MakeJob, sets its
 * output and passes it to StartWorker, which marks the dialog busy and runs it on m_worker. The
 * end is reported as a message to a hidden window, whose handler closes the dialog with OK. While
 * m_busy is set, cancel and browse are ignored and no second job starts, so m_job and m_run stay
 * unchanged under the worker.
 */
#include "integration/translators/qeTranslatorDlgBase.h"

#include "platform/ui/controls.h"

namespace qeLibrary {

qeTranslatorDlgBase::qeTranslatorDlgBase(plat::ui::DialogTemplate tmpl, const Ids& ids, std::vector<Place> layout,
                                         int32_t width, int32_t height, int32_t centreDown)
    : Dialog(std::move(tmpl)), m_ids(ids), m_layout(std::move(layout)), m_width(width), m_height(height),
      m_centreDown(centreDown) {}

// The order matters: the worker uses this object and its job, so it must end first, and the hidden
// window's handler holds `this`, so the window must go before the members do.
qeTranslatorDlgBase::~qeTranslatorDlgBase() {
  WaitForWorker();
  if (m_doneWindow != 0) plat::DestroyWindow(m_doneWindow);
  m_stroke.ReleaseDialogCapture();
}

// Polls with a zero timeout and pumps messages in between. A plain blocking wait could lock up
// both threads when the worker needs this one to answer.
void qeTranslatorDlgBase::WaitForWorker() {
  // The worker may be showing the saved-file box through this thread.
  while (!m_worker.Wait(0)) plat::WaitPumpingMessages(10, 10);
}

// When no callback is installed the interface counts as visible.
bool qeTranslatorDlgBase::VisibleUI() {
  const qeTranslatorServices services = qeGetTranslatorServices();
  return !services.visibleUI || services.visibleUI();
}

bool qeTranslatorDlgBase::OnInitDialog() {
  Dialog::OnInitDialog();
  if (m_frame != nullptr) {
    if (const plat::ui::Font* font = m_frame->GetDialogFont()) {
      Window()->SetFont(*font);
      for (const plat::ui::DialogItem& item : Template().items)
        if (plat::ui::Widget* w = Item(item.id)) w->SetFont(*font);
    }
    const plat::WindowRect frame = m_frame->GetFrameRect();
    const int32_t cx = (frame.left + frame.right) / 2, cy = (frame.top + frame.bottom) / 2;
    // Centred across the frame, with the top m_centreDown above its middle. A frame centre of
    // (960, 540) with width 500, height 200 and offset 100 gives {710, 440, 1210, 640}.
    const int32_t left = cx - m_width / 2, top = cy - m_centreDown;
    Window()->SetRect({left, top, left + m_width, top + m_height});
  } else {
    const plat::WindowRect r = Window()->Rect();
    Window()->SetRect({r.left, r.top, r.left + m_width, r.top + m_height});
  }
  // Reads the rectangle back after setting it, so the layout follows the size the window really
  // got.
  const plat::WindowRect r = Window()->Rect();
  OnSize(r.right - r.left, r.bottom - r.top);
  if (auto* box = ItemAs<plat::ui::CheckBox>(m_ids.overwrite)) box->SetCheck(1);
  return true;
}

// Only the width takes part; rows keep their y and height. With cx = 500, x = 90 from the right
// gives 410, and a width of 110 taken off cx gives 390. Ids without a control are passed over.
void qeTranslatorDlgBase::OnSize(int32_t cx, int32_t) {
  for (const Place& p : m_layout) {
    plat::ui::Widget* w = Item(p.id);
    if (w == nullptr) continue;
    const int32_t x = p.xFromRight ? cx - p.x : p.x;
    const int32_t width = p.widthFromCx ? cx - p.width : p.width;
    w->SetRect({x, p.y, x + width, p.y + p.height});
  }
}

void qeTranslatorDlgBase::OnCancel() {
  // Closing now would end the dialog under a running job, so the request is dropped, whether it
  // came from the button, a key or a stroke.
  if (m_busy) return;
  EndDialog(plat::ui::kIdCancel);
}

// While busy it turns off the shared controls plus those listed in m_busyIds and does not turn
// them on again. Otherwise only Translate changes, following whether the location has text.
void qeTranslatorDlgBase::OnUpdateTranslate() {
  if (Window() == nullptr) return;
  if (m_busy) {
    std::vector<int32_t> ids = {m_ids.location, m_ids.browse, m_ids.overwrite,
                                m_ids.translate, m_ids.cancel, m_ids.help};
    ids.insert(ids.end(), m_busyIds.begin(), m_busyIds.end());
    for (int32_t id : ids)
      if (plat::ui::Widget* w = Item(id)) w->Enable(false);
    return;
  }
  if (plat::ui::Widget* w = Item(m_ids.translate)) w->Enable(!GetLocation().empty());
}

bool qeTranslatorDlgBase::OnIdle(int32_t count) {
  // Refreshing when idle lets Translate follow text typed into the location box without handling
  // its change notices.
  OnUpdateTranslate();
  return Dialog::OnIdle(count);
}

bool qeTranslatorDlgBase::PreTranslate(const plat::ui::InputEvent& event) {
  if (m_stroke.RunDialogKeys(*this, event, m_frame != nullptr ? m_frame->GetStrokeSettings() : nullptr, true,
                             [this] { OnTranslate(); }, [this] { OnCancel(); }))
    return true;
  return Dialog::PreTranslate(event);
}

// Clicks on known buttons are consumed here even if they do nothing, as Browse does while busy and
// Help does at any time. Translate is passed on without a busy check, which the derived
// OnTranslate has to make for itself.
bool qeTranslatorDlgBase::HandleControl(int32_t id, uint16_t code) {
  if (code == plat::ui::kNotifyClicked) {
    if (id == m_ids.browse) {
      if (!m_busy) OnBrowse();
      return true;
    }
    if (id == m_ids.translate) {
      OnTranslate();
      return true;
    }
    if (id == m_ids.cancel) {
      OnCancel();
      return true;
    }
    if (id == m_ids.help) return true;
  }
  return Dialog::HandleControl(id, code);
}

std::string qeTranslatorDlgBase::GetLocation() const {
  plat::ui::Widget* w = Item(m_ids.location);
  return w != nullptr ? w->Text() : std::string();
}

void qeTranslatorDlgBase::SetLocation(const std::string& text) {
  if (plat::ui::Widget* w = Item(m_ids.location)) w->SetText(text);
}

bool qeTranslatorDlgBase::IsOverwriteTicked() const {
  const auto* box = ItemAs<plat::ui::CheckBox>(m_ids.overwrite);
  return box != nullptr && box->Check() != 0;
}

// Fills only what comes from the source and the frame. The caller still sets the output, and
// StartWorker adds the window that receives the end message.
std::unique_ptr<stTranslatorJob> qeTranslatorDlgBase::MakeJob(const stTranslatorSource& source) const {
  auto job = std::make_unique<stTranslatorJob>();
  job->board = source.board;
  job->designKind = source.designKind;
  job->viewWindow = source.viewWindow;
  job->statusWindow = m_frame != nullptr ? m_frame->GetStatusWindow() : 0;
  return job;
}

void qeTranslatorDlgBase::StartWorker(std::unique_ptr<stTranslatorJob> job, void (*run)(stTranslatorJob&)) {
  if (m_busy) return;
  // Created on the first job and kept until the destructor, so a later call reuses it.
  if (m_doneWindow == 0) {
    plat::WindowDesc desc;
    desc.className = "qeTranslatorDone";
    desc.handler = [this](plat::WindowHandle, uint32_t message, uintptr_t, intptr_t) -> intptr_t {
      if (message == QE_MSG_TRANSLATOR_DONE) OnExportDone();
      return 0;
    };
    m_doneWindow = plat::CreateWindow(desc);
  }
  job->doneWindow = m_doneWindow;
  m_job = std::move(job);
  m_run = run;
  // The job, the function and the busy flag are all in place before Start, because XWorker may
  // read m_job and m_run at once. The update in between greys the controls before the work begins.
  m_busy = true;
  OnUpdateTranslate();
  m_worker.SetProcedure(&qeTranslatorDlgBase::XWorker);
  if (m_worker.Start(this) == nullptr) {
    // No thread: the work runs here, so the dialog still ends.
    m_run(*m_job);
  }
}

// Runs on the worker thread and touches only m_run and m_job. It does not close the dialog; that
// is left to the message handled in the hidden window.
uint32_t qeTranslatorDlgBase::XWorker(void* argument) {
  auto* dialog = static_cast<qeTranslatorDlgBase*>(argument);
  dialog->m_run(*dialog->m_job);
  return 0;
}

void qeTranslatorDlgBase::OnExportDone() { EndDialog(plat::ui::kIdOk); }

}  // namespace qeLibrary
