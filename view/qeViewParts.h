// Parts of the design view that the dialogs of display control and review
// provide: the layer stack-up (the review procedure is
// view/qeReviewItemProc.h, the property-display dialog
// view/qeChangePropertyDisplayDlg.h).
// The view holds them through these interfaces
// (the stack-up itself is qeLayerStackupDB, view/qeLayerStackupDB.h); its
// record is one byte, so documents keep their layout.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/qeString.h"

namespace qeLibrary {

class qeArchive;
class qeDisplayDB;
class qeLibBoard;
class qePCBView;

class qeLayerStackup {
 public:
  virtual ~qeLayerStackup() = default;
  // Takes the board's layers (identifiers below 0x10000000).
  virtual void SetDesign(const qeLibBoard* board, const qeDisplayDB* display) = 0;
  // The layer's number among the enabled conductor layers (1..n, the last
  // 4094); 0 when the layer is not mapped.
  virtual int32_t GetMappedLayer(uint32_t layer) const = 0;
  // The number of entries of that map (the enabled conductor layers).
  virtual int32_t GetMappedLayerCount() const { return 0; }
  // Switched off in the stack-up, or a layer of no stack (class 0x6).
  virtual bool IsLayerExcluded(uint32_t layer) const = 0;
  virtual void Write(qeArchive& archive) const = 0;
  virtual void Read(qeArchive& archive) = 0;
};

}  // namespace qeLibrary
