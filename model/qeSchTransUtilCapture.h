// Drives a running OrCAD Capture through its "Export Design" dialog so that
// Capture writes the open design as EDIF, and writes Capture's default
// "cap2edi.cfg" when its folder has none.
//
// Capture's windows are entries of the platform window table; the driver
// only reads their texts, posts and sends them messages and waits between
// polls on the platform clock while it pumps messages.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/qeProcess.h"
#include "foundation/qeString.h"

namespace qeLibrary {

// Message numbers of the dialog protocol.
constexpr uint32_t QE_MSG_KEYDOWN = 0x0100;
constexpr uint32_t QE_MSG_KEYUP = 0x0101;
constexpr uint32_t QE_MSG_COMMAND = 0x0111;
constexpr uintptr_t QE_KEY_RETURN = 0x0D;
constexpr uintptr_t QE_KEY_SPACE = 0x20;
// Capture's menu command that opens "Export Design".
constexpr uintptr_t QE_CAPTURE_EXPORT_CMD_32ON64 = 13924;
constexpr uintptr_t QE_CAPTURE_EXPORT_CMD = 14965;

class qeSchTransUtilCapture {
 public:
  // Option bit 1: until Connect has asked Capture's program, take it for a
  // 32-bit program on 64-bit Windows (its export command is the 32-bit
  // one). The running-application finder and import use it.
  static constexpr int32_t kOption32On64 = 1;
  // `capture` is the running Capture, attached by the caller (not owned).
  qeSchTransUtilCapture(qeProcess* capture, int32_t options)
      : m_pCapture(capture), m_b32On64((options & kOption32On64) != 0) {}
  qeSchTransUtilCapture(const qeSchTransUtilCapture&) = delete;
  qeSchTransUtilCapture& operator=(const qeSchTransUtilCapture&) = delete;
  virtual ~qeSchTransUtilCapture() = default;

  // 0 ready, 1 Capture not running, 2 not installed (no executable path),
  // 3 no design open (no project tree). Reports nothing.
  int Connect();
  // The design name from Capture's title (or its project tree's frame).
  void GetDesignName(qeString& name);
  // Makes Capture export the open design; `name` then holds the design name
  // without " (Read Only)". False, with a warning box for the three Connect
  // failures, when Capture could not be made to export.
  bool ExportDesign(qeString& name);

  // The steps of ExportDesign.
  // The dialog window, or 0 when it did not appear or lacks its two edits.
  qeWindowHandle OpenExportDialog();
  // The proposed output path from the first edit; false when it is empty.
  // An old output and "cap2edi.log" beside it are deleted first, but only
  // inside the import work folder: the path comes from another program.
  bool ReadOutputPath(qeString& path);
  // Puts "cap2edi.cfg" of Capture's folder into the second edit, writing the
  // default file when there is none.
  void SetConfigPath(const qeString& capturePath);

  // The driver the window-search callbacks fill; set while a driver works.
  static qeSchTransUtilCapture* GetCurrent();
  static void SetCurrent(qeSchTransUtilCapture* driver);

  qeProcess* m_pCapture = nullptr;
  qeWindowHandle m_hHierarchy = 0;
  qeWindowHandle m_hEdit1 = 0;
  qeWindowHandle m_hEdit2 = 0;
  bool m_b32On64 = true;
  qeString m_strText;  // Capture's executable path after Connect
};

// Window-search callbacks: they store what they find into the current
// driver and answer false to stop the search.
bool qeFindHierarchyView(qeWindowHandle window);
bool qeFindExportEdits(qeWindowHandle window);

// Presses the dialog's OK button (space key down and up), then Enter when
// the dialog is still there.
void qePressExportOK(qeWindowHandle dialog);
// Waits up to about 10 s for "cap2edi.log" in the output file's folder.
void qeWaitForCap2EdiLog(const qeString& outputPath);
// Writes Capture's default configuration file; false when it cannot.
bool qeWriteCap2EdiConfig(const qeString& path);

// True for an executable built for 32 bits when this system runs 64 bits
// (the ELF class of the file's header).
bool qeIs32BitOn64Program(const qeString& path);

// Direct child windows of `parent` in creation order.
std::vector<qeWindowHandle> qeChildWindows(qeWindowHandle parent);

}  // namespace qeLibrary
