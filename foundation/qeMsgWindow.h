// The log's report places: the window that shows message boxes (place 0),
// the status bar (place 1) and the transcript (place 2). The main window
// registers itself for all three once it exists; until then reports reach
// only the log file and the console.
//
// Records are handed to a window on the thread that registered it (its owner,
// the user-interface thread), in the order the reports were logged:
//  - a report made on the owner thread is delivered before qeMsgLog returns;
//  - a report made on another thread is queued, the window is told with
//    NotifyPending, and the reporting thread waits, holding no lock of the
//    log, until the owner has run qeMsgDeliverPending. The owner can
//    therefore report, or show a box, while workers wait for it.
#pragma once

#include <cstdint>

#include "foundation/qeString.h"

namespace qeLibrary {

// Record of a report place (window message 0x0A14).
struct stMsgOutput {
  int index = 0;     // 1 status bar, 2 transcript
  qeString source;   // source text, empty when none
  qeString message;
};

// Record of a message box (window message 0x0A17).
struct stMsgBox {
  int style = 0;     // message-box flags (icon and buttons)
  qeString caption;
  qeString text;
};

class qeMsgReportWindow {
 public:
  virtual ~qeMsgReportWindow() = default;
  // Whether the window is visible; boxes are shown only then. Called from
  // any reporting thread while the log routes a report: it must not report.
  virtual bool IsVisible() const = 0;
  // Records handed over on the owner thread.
  virtual void OnMsgOutput(const stMsgOutput& record) = 0;
  // Returns when the user has closed the box.
  virtual void OnMsgErrorBox(const stMsgBox& record) = 0;
  // A raised error is about to be reported (window message 0x0A15).
  virtual void OnMsgRaise() {}
  // Records wait for the owner: it should call qeMsgDeliverPending on its own
  // thread soon (for example by posting itself a message). Called from the
  // reporting thread with no lock of the log held.
  virtual void NotifyPending() = 0;
};

// Registers `window` (null removes it) as report place `index` (0, 1 or 2;
// other indexes are ignored), owned by the calling thread. Records still
// queued for a window that is no longer registered are dropped and their
// reporters released.
void qeMsgSetReportWindow(int index, qeMsgReportWindow* window);
// Registers one window for all three places.
void qeMsgSetReportWindows(qeMsgReportWindow* window);
qeMsgReportWindow* qeMsgGetReportWindow(int index);

// Delivers, on the calling thread, the queued records of the windows it owns,
// oldest first. Returns how many were delivered.
int qeMsgDeliverPending();

}  // namespace qeLibrary
