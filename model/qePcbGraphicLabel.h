// qePcbLabel: a stroke-font text on a board layer, such as a reference
// designator or a value text of a component.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/qeSlotPool.h"
#include "geometry/qeGfxLabel.h"
#include "model/qePcbGraphic.h"

namespace qeLibrary {

class qeTransform;

class qePcbLabel : public qePcbGfx, public qeGfxLabel {
 public:
  QE_SLOT_POOLED(qePcbLabel)

  explicit qePcbLabel(qeObjCad* owner = nullptr);
  ~qePcbLabel() override;

  // The graphic base record, the label record, the label kind.
  void Write(qeArchive& archive) const override;
  // The same (children from QE_VERSION_GFX_CHILDREN); the strokes are
  // rebuilt into the bounding box.
  void Read(qeArchive& archive) override;
  // Graphic and label reset, label kind 0, attached graphic deleted.
  void Reset() override;
  // The label and the attached graphic, then the box; a board object that
  // owns the label updates its box too, so a component follows its texts.
  void Transform(const qeTransform& transform) override;
  // The label's bounds.
  void XUpdateBoundBox() override;
  void Link(qeCadPcb* board) override;
  // Base fields, the label and the label kind, with its strokes rebuilt;
  // neither the attached graphic nor the children are copied.
  qePcbLabel* Clone() const override;

  // In the box and within half the stroke width of a stroke.
  bool HitTestPoint(const qePoint& point) const;
  // The rectangle overlaps the box and the label's rectangle test passes.
  bool HitTestRect(const qeRect& rect) const;

  int32_t GetLabelKind() const { return m_labelKind; }
  void SetLabelKind(int32_t kind) { m_labelKind = kind; }
  // The label owns the attached graphic (null to drop it); it moves with
  // the label and is neither stored nor copied.
  void SetAttachedGraphic(qeObjCad* graphic);
  qeObjCad* GetAttachedGraphic() const { return m_pAttached; }
  qePcbLayer* GetLayerRef() const { return m_pLayer; }

 private:
  friend class qeLabelMeasureBatch;
  // The strokes counted into the box, as after reading the record.
  void XMeasureRead();

  // The formats' classification of the text (reference designator, value,
  // pin number, ...).
  int32_t m_labelKind = 0;
  qeObjCad* m_pAttached = nullptr;
  qePcbLayer* m_pLayer = nullptr;
};

// Measuring a text's strokes costs far more than reading its record, and
// each text touches only itself: component texts read while a batch is open
// on the thread are measured together instead of one at a time inside the
// read. The owner of the batch may hand what it has collected to threads of
// the batch that measure it while the reading goes on (MeasureAhead), at a
// point where every text collected belongs to a record read whole; Measure
// measures the rest and waits for all of it. Nothing may look at a collected
// text's box or strokes before Measure has returned. Only the outermost
// batch of a thread collects; an inner one is left empty, and its Measure
// does nothing.
class qeLabelMeasureBatch {
 public:
  qeLabelMeasureBatch();
  // Leaves unmeasured what was collected since the last Measure, and stops
  // the batch's threads first: only a read that throws gets here with any,
  // and its objects are discarded.
  ~qeLabelMeasureBatch();
  qeLabelMeasureBatch(const qeLabelMeasureBatch&) = delete;
  qeLabelMeasureBatch& operator=(const qeLabelMeasureBatch&) = delete;

  // Hands the texts collected so far to the batch's threads once there are
  // enough of them to be worth a thread; the first such call starts them.
  // Where no thread can be had they wait for Measure.
  void MeasureAhead();
  // Measures every text collected so far, each as its own read would have,
  // and returns when every text handed ahead is measured too. Passes on
  // what a measurement threw.
  void Measure();

  // Texts read on this thread while one is held join the open batch, if
  // any; what a text's record nests is read as anywhere else.
  class Collect {
   public:
    Collect();
    ~Collect();
    Collect(const Collect&) = delete;
    Collect& operator=(const Collect&) = delete;

   private:
    bool m_before;
  };

 private:
  friend class qePcbLabel;
  class Workers;
  // The open batch when texts are being collected (and stops collecting
  // until XResume), else null.
  static qeLabelMeasureBatch* XPause();
  static void XResume(qeLabelMeasureBatch* batch);

  bool m_owner;
  std::vector<qePcbLabel*> m_labels;
  std::unique_ptr<Workers> m_workers;
  bool m_noWorkers = false;  // no thread could be had: all waits for Measure
};

}  // namespace qeLibrary
