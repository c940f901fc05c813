// Base of the wrappers of the design tools' automation servers: finding a
// tool's class, starting a new instance, reaching a running one or the one
// that holds a design file, with a log line for each step.
#pragma once

#include <cstdint>

#include "foundation/qeProcess.h"
#include "foundation/qeString.h"
#include "integration/automation/qeDispatchDriver.h"
#include "platform/automation.h"

namespace qeLibrary {

class qeOLE : public qeProcess {
 public:
  qeOLE();
  ~qeOLE() override;

  // Starts a new visible instance: CreateApp(true).
  virtual bool CreateApp() = 0;
  // Attaches to the running instance registered for the tool.
  virtual bool GetActiveApp() = 0;
  // Attaches to an application object the caller holds (the wrapper takes
  // over the caller's reference).
  virtual bool AttachApp(plat::AutoObject* application) = 0;
  // Binds to a design file and attaches to its application.
  virtual bool OpenDesign(const char* path) = 0;
  // Hands the application object (one reference) to the caller.
  virtual plat::AutoObject* DetachApp() = 0;
  virtual void SaveDocument() = 0;
  virtual void SaveDocumentAs(const qeString& path) = 0;
  // Ends the program; the wrapper is detached after.
  virtual void QuitApp() = 0;
  // Full path of the design the instance holds open; empty when unknown.
  virtual qeString GetDocumentPath() = 0;
  virtual bool CreateApp(bool visible) = 0;

  // A new object of the tool's class (started as a local server); null on
  // failure, each with its log line.
  plat::AutoObject* CreateAppObject(const qeString& progId);
  // The object of the tool that holds `path` open, else a new instance.
  plat::AutoObject* BindFileObject(const qeString& progId, const char* path);
  // The running instance registered as active; null (nothing logged) when
  // none runs.
  plat::AutoObject* GetRunningAppObject(const qeString& progId);

  bool IsAttached() const { return m_attached; }
  // Process id of the server CreateAppObject started, 0 when unknown.
  int32_t GetServerProcessId() const { return m_serverProcessId; }

  // "powerpcb" of "powerpcb.application".
  static qeString ShortName(const qeString& progId);

 protected:
  // Starts the tool into `app` and sets its visibility property
  // `visibleId`; false, with the flag cleared, when it cannot be started.
  bool StartInto(const char* progId, qeDispatchDriver& app, int32_t visibleId, bool visible);
  // Attaches `app` to the tool's running instance; false when none runs.
  bool RunningInto(const char* progId, qeDispatchDriver& app);

  bool m_attached = false;

 private:
  int32_t m_serverProcessId = 0;
};

}  // namespace qeLibrary
