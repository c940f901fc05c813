// qePrintProgressDlg: the small modal window that carries out one print job.
//
// The print page prepares the job, the printer's device context and the
// document title and shows this dialog modally. At the modal loop's first
// idle moment the dialog starts the printer's document, runs the view's
// PrintJob on a print thread and polls it, pumping messages so that Cancel
// and the close box work, until the thread has ended; then it closes. It
// never ends the document itself: the page calls EndDoc or Abort after the
// modal call by the result flags.
//
// The print thread is only ever joined, never abandoned: the job, the
// device context and the view outlive it on every path, including a failed
// wait (the dialog then waits for the thread before it closes).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/thread.h"
#include "platform/ui/dialog.h"

namespace qeLibrary {

class qePCBView;
class qePrintJob;
class qePrintProgressDlg;

namespace plat::ui {
class PrinterDC;
}

// What the page hands the dialog and the dialog the print thread; owned by
// the page for the whole modal call.
struct qePrintJobContext {
  qePrintJob* job = nullptr;
  plat::ui::PrinterDC* dc = nullptr;
  std::string docName;  // the document's title for StartDoc
  qePCBView* view = nullptr;
  qePrintProgressDlg* dialog = nullptr;  // set by the dialog before the thread starts
};

class qePrintProgressDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t kTemplateId = 463;
  static constexpr int32_t kBarId = 1813, kDocId = 1814, kPrinterId = 1815, kPageId = 1816;
  static constexpr int32_t kCancelId = 1;       // the visible Cancel: asks the job to stop
  static constexpr int32_t kHiddenCancelId = 2;  // the close box's command
  static constexpr uint32_t kMsgStartPrint = 4027;
  static constexpr int32_t kBarRange = 32767;
  static constexpr uint32_t kBarColour = 0x06B025;  // a green bar, whatever the theme
  static constexpr const char* kCanceling = "Canceling a print request...";
  static constexpr const char* kFailedToInitiate = "failed to initiate";

  qePrintProgressDlg(qePrintJobContext* context, const std::string& docName, const std::string& printerName,
                     plat::ui::Widget* owner = nullptr, const plat::ui::Font* font = nullptr);
  ~qePrintProgressDlg() override;

  bool OnInitDialog() override;
  bool OnIdle(int32_t count) override;
  // Enter and Esc neither press Cancel nor close the window.
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  // The close box: a cancel request while the job runs, the end after it.
  void OnCancel() override;
  void OnOK() override {}

  // The handler of the private start message: starts the document, runs
  // and polls the print thread, then closes the dialog.
  void OnStartPrint();

  // Results for the page.
  bool Printed() const { return m_printed; }
  bool WaitError() const { return m_waitError; }
  const std::string& Message() const { return m_message; }
  bool CancelRequested() const { return m_cancelRequested.load(); }
  // The print thread's report that the view's print answered false.
  void SetThreadFailed() { m_threadFailed.store(true); }

  // "Now printing page %d of %d", or "Now printing" while either is -1.
  static std::string PageText(int32_t current, int32_t total);
  // The bar: its top while the page is unknown, else current x (32767 /
  // total) with a total of 0 taken as 1.
  static int32_t BarPosition(int32_t current, int32_t total);

  // How long a poll waits for the thread and then pumps messages
  // (milliseconds on the platform clock), and the pumping rounds while a
  // cancel waits.
  static constexpr int64_t kJoinMs = 1, kPumpMs = 100, kCancelPumpMs = 500;

 private:
  static plat::ui::DialogTemplate MakeTemplate(const plat::ui::Font* font);
  void CenterOnParent();
  void UpdateTexts();
  void UpdateProgress();
  bool RunPrintThread();
  void SetItemText(int32_t id, const std::string& text);

  plat::ui::Widget* m_owner;
  qePrintJobContext* m_context;
  std::string m_docName, m_printerName;
  std::string m_message;
  std::atomic<bool> m_cancelRequested{false};
  std::atomic<bool> m_threadFailed{false};
  int32_t m_currentPage = -1, m_totalPages = -1;
  bool m_startPending = true;
  bool m_printed = true;
  bool m_waitError = false;
  bool m_mayClose = false;
  std::unique_ptr<plat::Thread> m_thread;
};

}  // namespace qeLibrary
