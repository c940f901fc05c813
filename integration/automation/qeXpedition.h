// The Xpedition wrapper: starting Xpedition or finding its running
// instances, reading the design they hold open and having them run the
// exporter script that writes the design as a ".qea" file.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/qeContainerVector.h"
#include "foundation/qeFile.h"
#include "foundation/qeString.h"
#include "integration/automation/qeOLE.h"

namespace qeLibrary {

class qeXpedition : public qeOLE {
 public:
  static constexpr const char* kProgId = "mgcpcb.expeditionpcbapplication";
  // The interface the running-object scan asks each Xpedition entry for.
  static constexpr const char* kIidApplication = "{E972C9A3-D5F6-4B04-8FE7-EDEDEDEDED01}";

  qeXpedition();
  ~qeXpedition() override;

  bool CreateApp() override;
  bool GetActiveApp() override;
  bool AttachApp(plat::AutoObject* application) override;
  bool OpenDesign(const char* path) override;
  plat::AutoObject* DetachApp() override;
  void SaveDocument() override;
  void SaveDocumentAs(const qeString& path) override;
  void QuitApp() override;
  qeString GetDocumentPath() override;
  bool CreateApp(bool visible) override;

  // The main window handle of the instance; 0 when it cannot be read.
  int32_t GetMainWindow();
  // Has the instance run the script at `scriptPath` through its command
  // line ("run" and the quoted path). False, without a call, for a path
  // that cannot be quoted (holding a '"' or a line break); a failing call
  // raises plat::AutomationException.
  bool RunScript(const qeString& scriptPath);
  // Appends one attached wrapper per running Xpedition that holds a design
  // open and is listed; returns the number appended. The caller deletes
  // them.
  static int OpenApp(qeContainerVector<qeXpedition*>& list);

  qeDispatchDriver& GetApplication() { return m_app; }
  qeDispatchDriver& GetDocument() { return m_doc; }

 private:
  qeDispatchDriver m_app;
  qeDispatchDriver m_doc;
};

// The command line that has Xpedition run a script; false for a path
// holding a '"', a CR or a LF.
bool qeXpeditionRunCommand(const std::string& scriptPath, std::string* command);

}  // namespace qeLibrary
