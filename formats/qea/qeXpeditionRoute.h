// What the Xpedition import route asks of Xpedition's automation server.
//
// Xpedition runs the system's exporter script, which writes the open design
// as a ".qea" file. The automation wrapper itself lives with the ECAD tool
// integration; the route only needs these calls, so tests drive it with a
// fake server and a fake process.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/qeString.h"
#include "platform/window.h"

namespace qeLibrary {

class qeTime;

// Exit code of a process that has not ended yet.
constexpr uint32_t QE_STILL_ACTIVE = 259;
// How often the route asks a started Xpedition whether it has ended before
// ending it.
constexpr int QE_XPEDITION_QUIT_POLLS = 100;
// Resource id and type of the exporter script.
constexpr uint16_t QE_XPEDITION_SCRIPT_ID = 11101;

// A process the route started itself (never one found through a window).
class qeXpeditionProcess {
 public:
  virtual ~qeXpeditionProcess() = default;
  // False when the query fails; QE_STILL_ACTIVE while it runs.
  virtual bool GetExitCode(uint32_t* code) = 0;
  virtual bool Terminate(uint32_t exitCode) = 0;
};

// One Xpedition application reached through automation.
class qeXpeditionApp {
 public:
  virtual ~qeXpeditionApp() = default;
  // Full path of the active document; empty when it has none.
  virtual qeString GetDocumentPath() = 0;
  // Has the application run the script at `scriptPath` (quoted as one word
  // of the application's command line; a path that cannot be quoted is
  // refused); returns when it has run.
  virtual bool RunScript(const qeString& scriptPath) = 0;
  // The main window of the application; 0 when it cannot tell.
  virtual plat::WindowHandle GetGuiHandle() = 0;
  // Asks the application to quit.
  virtual void Quit() = 0;
};

class qeXpeditionServer {
 public:
  virtual ~qeXpeditionServer() = default;
  // The running instances that have an active document.
  virtual std::vector<std::unique_ptr<qeXpeditionApp>> FindRunning() = 0;
  // Starts a new instance (null when Xpedition is not installed or refuses
  // automation). `process` receives the process that was started, when the
  // server knows it.
  virtual std::unique_ptr<qeXpeditionApp> Start(bool visible,
                                                std::unique_ptr<qeXpeditionProcess>* process) = 0;
};

// The export folder's name: the script's modification time (local time)
// and the design's base name, "20190701090503_board". The exporter script
// names the folder it writes into the same way.
qeString qeXpeditionStampFolder(const qeTime& scriptTime, const qeString& designBaseName);

// Asks a started process to end by itself, polling its exit code up to
// QE_XPEDITION_QUIT_POLLS times without waiting, and ends it with exit code
// 0 when the query fails or it is still running. Returns the number of polls.
int qeAwaitOrTerminate(qeXpeditionProcess& process);

}  // namespace qeLibrary
