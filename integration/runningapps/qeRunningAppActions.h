// What the running-application dialog hands on: the actions its OK runs on
// the chosen rows (importing the designs, or sending the placement to PADS
// Layout and linking cross-probing to it), and what it asks of the main
// frame. Both live above the dialog; the program connects them.
#pragma once

#include <cstdint>

namespace qeLibrary {

class qeEnvironmentINI;
class qeTranslatorOpenAppDlg;

class qeRunningAppActions {
 public:
  virtual ~qeRunningAppActions() = default;
  // Opens the designs of every selected row (import mode).
  virtual void ImportSelected(qeTranslatorOpenAppDlg& dialog) = 0;
  // Writes the dialog's board into the PADS Layout of `row`; false on
  // failure (the dialog logs it).
  virtual bool UpdatePartsToPads(qeTranslatorOpenAppDlg& dialog, int32_t row) = 0;
  // Makes the PADS Layout design of `row` the partner of cross-probing;
  // false on failure (the dialog logs it).
  virtual bool LinkPadsCrossProbe(qeTranslatorOpenAppDlg& dialog, int32_t row) = 0;
};

class qeRunningAppFrame {
 public:
  virtual ~qeRunningAppFrame() = default;
  // Whether cross-probing starts after an import: 0 no, 1 yes, 2 not
  // decided (the check box's third state). Kept for the session only.
  virtual int32_t GetCrossProbeAfterImport() = 0;
  virtual void SetCrossProbeAfterImport(int32_t state) = 0;
  // The mouse-stroke settings; null when strokes are off.
  virtual const qeEnvironmentINI* GetStrokeSettings() = 0;
  // The wait cursor while a slow lookup runs (counted).
  virtual void BeginWaitCursor() {}
  virtual void EndWaitCursor() {}
};

}  // namespace qeLibrary
