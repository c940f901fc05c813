// What the cross-probe window needs of the main frame. The frame lives in
// the application layer above this one; it implements this interface and
// hands it to the window as its owner.
#pragma once

#include <cstdint>

namespace qeLibrary {

class qeObjCad;
class qePCBView;

class qeCrossProbeFrame {
 public:
  virtual ~qeCrossProbeFrame() = default;
  // The active design view; null when none.
  virtual qePCBView* GetCrossProbeView() = 0;
  // Cross-probing is on (the frame's flag word has value 2 set).
  virtual bool IsCrossProbing() = 0;
  // The Fit Selected and Move Selected cross-probe options.
  virtual bool GetCrossProbeFit() = 0;
  virtual bool GetCrossProbeMove() = 0;
  // One object in the properties and status panes; null clears them.
  virtual void ShowCrossProbeProperties(const qeObjCad* object) = 0;
  // Clears and refills the panes tied to the active document.
  virtual void RefreshCrossProbePanes(bool sheetChanged, bool full) = 0;
  // Refreshes what shows the active view's display settings (-1: all).
  virtual void UpdateCrossProbeDisplayPanes(int32_t bits) = 0;
};

}  // namespace qeLibrary
