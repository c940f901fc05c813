// The PADS Layout wrapper: starting or reaching PADS Layout, running macro
// files, having it write or import PADS ASCII, zooming it and copying the
// viewer's visibility and active layer into it.
//
// Calls that PADS Layout fails raise plat::AutomationException to the
// caller.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/qeContainerVector.h"
#include "foundation/qeFile.h"
#include "foundation/qeString.h"
#include "geometry/qeRect.h"
#include "integration/automation/qeOLE.h"
#include "render/qeDisplayDB.h"

namespace qeLibrary {

// One entry of the visibility list: group 0 an object class (index 0 to
// 13), group 1 a layer (index = PADS layer number).
using qePadsDisplayItem = stPadsDisplayItem;

class qePowerPCB : public qeOLE {
 public:
  static constexpr const char* kProgId = "powerpcb.application";

  qePowerPCB();
  ~qePowerPCB() override;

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

  // Each of these does nothing while the wrapper is not attached.
  //
  // Writes `text` into `fileName` in the macro folder (the work base's
  // "import/macro"), has PADS Layout run it as `macroName`, then deletes
  // it. False (with a log line) when no macro file could be written.
  bool RunMacro(const qeString& text, const qeString& fileName, const qeString& macroName);
  // Raises PADS Layout's maximum layer count through its layer setup.
  bool RaiseMaxLayers();
  // PADS Layout writes its active design as PADS ASCII to `file`.
  void ExportAscii(const qeFile& file);
  // PADS Layout opens a new document (raising its layer count first when
  // asked) and imports the PADS ASCII `file` into it.
  void ImportAscii(const qeFile& file, bool raiseLayers);
  // PADS Layout shows `rect`, given in the design's `unit` (a qeUnit).
  void ZoomToRect(const qeRect& rect, int unit);
  // Copies object-class and layer visibility and the lowest shown layer as
  // the active layer into PADS Layout 9.0 or later; nothing for null.
  void SetDisplayItems(const qeContainerVector<qePadsDisplayItem>* items);

  // The application object; open to callers for calls of their own.
  qeDispatchDriver& GetApplication() { return m_app; }

  // Where the work base comes from (the application's own private work
  // folder); without one no macro can be written.
  static void SetWorkBaseSource(std::function<std::string()> source);
  // The work base that source names now; empty without a source. Files
  // written for an import go there too.
  static std::string WorkBase();
  // The work base when it is this user's own private folder (a real folder,
  // not a link, that no other user can reach); empty otherwise. Files other
  // programs run (macros, scripts) are written only there.
  static std::string PrivateWorkBase();
  // The folder macro files are written to (the work base's "import/macro",
  // made private when missing); empty when none can be used.
  static std::string MacroFolder();
  // Writes a file another program is to run, the way a text-mode write on
  // the tools' system stores it: every LF as CR LF. The file is made anew
  // (an existing one is removed first) and never through a link; a failed
  // write leaves no file. False when it cannot be written.
  static bool WriteToolFile(const std::string& path, const std::string& text);
  // The macro line that makes `label` PADS Layout's current layer; false
  // when the label cannot be written into a macro (a line break or a NUL).
  static bool ActiveLayerMacro(const std::string& label, std::string* macro);
  // The qeUnit of a PADS unit code; `designUnit` for an unknown code.
  static int UnitOfPadsCode(int32_t padsCode, int designUnit);

 private:
  qeDispatchDriver m_app;
};

}  // namespace qeLibrary
