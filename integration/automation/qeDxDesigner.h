// The DxDesigner wrapper: starting DxDesigner or finding its running
// instances and reading the schematic they hold open.
#pragma once

#include <cstdint>

#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"
#include "integration/automation/qeOLE.h"

namespace qeLibrary {

class qeDxDesigner : public qeOLE {
 public:
  static constexpr const char* kProgId = "viewdraw.application";
  // The interface the running-object scan asks each entry for.
  static constexpr const char* kIidApplication = "{EA4ABD71-84B0-11CE-8237-00001B4D36B5}";

  qeDxDesigner();
  ~qeDxDesigner() override;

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

  // Appends one wrapper per running object that answers DxDesigner's
  // application interface, logging each failing step; returns the number
  // appended. The caller deletes them.
  static int OpenApp(qeContainerVector<qeDxDesigner*>& list);

  qeDispatchDriver& GetApplication() { return m_app; }

 private:
  qeDispatchDriver m_app;
  qeDispatchDriver m_doc;
};

}  // namespace qeLibrary
