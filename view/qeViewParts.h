// Parts of the design view that the dialogs of display control and review
// provide: the layer stack-up, the review-comment processor and the
// property-display dialog. The view holds them through these interfaces;
// until the dialogs exist, the stand-ins below fill them. The stand-in
// stack-up excludes no layer and keeps the one-byte record of an empty
// stack-up, so documents keep their layout.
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
  // Switched off in the stack-up, or a layer of no stack (class 0x6).
  virtual bool IsLayerExcluded(uint32_t layer) const = 0;
  // n, the number of enabled conductor layers the map holds.
  virtual int32_t GetMappedLayerCount() const { return 0; }
  virtual void Write(qeArchive& archive) const = 0;
  virtual void Read(qeArchive& archive) = 0;
};

// Every conductor layer enabled, mapped to its own number.
class qeLayerStackupDB : public qeLayerStackup {
 public:
  void SetDesign(const qeLibBoard* board, const qeDisplayDB* display) override;
  int32_t GetMappedLayer(uint32_t layer) const override;
  bool IsLayerExcluded(uint32_t layer) const override { return (layer >> 28) == 0x6; }
  int32_t GetMappedLayerCount() const override { return m_conductors; }
  // One byte: 0, a stack-up of no entries.
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;

 private:
  int32_t m_conductors = 0;
};

// The review-comment processor: bound to the view after every load.
class qeReviewItemProc {
 public:
  virtual ~qeReviewItemProc() = default;
  virtual void Bind(qePCBView* view) { m_view = view; }
  qePCBView* GetView() const { return m_view; }

 private:
  qePCBView* m_view = nullptr;
};

// The property-display dialog's choice: the first and second property
// column of the browser.
class qeChangePropertyDisplayDlg {
 public:
  virtual ~qeChangePropertyDisplayDlg() = default;
  qeString m_firstProperty;
  qeString m_secondProperty;
};

}  // namespace qeLibrary
