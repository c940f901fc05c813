// Connectivity of a schematic sheet: same-net groups (every net of a sheet
// with one name), nets (one connected drawing: wire segments, junction dots,
// net labels and the pins its wires reach) and wire segments.
#pragma once

#include <cstdint>

#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "geometry/qeGfxLine.h"
#include "model/qeSchGfx.h"

namespace qeLibrary {

class qeSchPin;

class qeSchNetSeg : public qeCadSch, public qeGfxLine {
 public:
  explicit qeSchNetSeg(qeObjCad* owner = nullptr) : qeCadSch(QE_TYPE_SCHNETSEG, owner) {}

  // The qeObjCad record, the line record, the name.
  void Write(qeArchive& archive) const override;
  // The name only in archives later than QE_VERSION_SCH_SEGNAME_AFTER.
  void Read(qeArchive& archive) override;
  // Width, style 0 and no name; the end points stay.
  void Reset() override;
  void Transform(const qeTransform& transform) override { qeGfxLine::Transform(transform); }
  // The two end points grown by half the width on every side.
  void XUpdateBoundBox() override;
  // The end points (z becomes 0); the width stays.
  void Scale(double factor) override;
  // Base fields, end points, width and name; style 0.
  qeSchNetSeg* Clone() const override;
  bool IsNetSelected() const { return false; }

  // The dots of the owning net that lie on either end point.
  void GetEndDots(qeContainerVector<qeSchDot*>& dots) const;
  qeString GetName() const { return name; }

  qeString name;
};

class qeSchNet : public qeCadSch {
 public:
  explicit qeSchNet(qeObjCad* owner = nullptr) : qeCadSch(QE_TYPE_SCHNET, owner) {}
  ~qeSchNet() override;

  // The qeObjCad record, the name, the items.
  void Write(qeArchive& archive) const override;
  // Rebuilds the views of the items; the pin set stays as it was.
  void Read(qeArchive& archive) override;
  void Reset() override;
  // Labels, dots and segments, then this net's and its group's rectangles.
  void Transform(const qeTransform& transform) override;
  // Covers every item but the labels that are not visible.
  void XUpdateBoundBox() override;
  void Scale(double factor) override;
  qeSchNet* Clone() const override;

  // A pin is linked (it keeps its owner); any other object becomes an owned
  // item. Objects outside the schematic family cannot be stored here.
  void AddMember(qeCadSch* object);
  // The segments' cover, or the net's own rectangle without segments.
  qeRect GetRect() const;
  // A wire segment ends on the pin's position (within QE_SCH_TOLERANCE in x
  // and y).
  bool TouchesPin(const qeSchPin* pin) const;
  qeString GetName() const { return name; }
  int32_t GetPinCount() const { return m_pins.GetCount(); }

  const qeContainerVector<qeCadSch*>& GetItems() const { return m_items; }
  const qeContainerVector<qeSchLabel*>& GetLabels() const { return m_labels; }
  const qeContainerVector<qeSchNetSeg*>& GetSegments() const { return m_segments; }
  const qeContainerVector<qeSchDot*>& GetDots() const { return m_dots; }
  // The linked pins by object id, so that walks see them in the same order
  // on every run.
  const qeContainerMap<uint32_t, qeSchPin*>& GetPins() const { return m_pins; }

  qeString name;

 private:
  void XAddToView(qeCadSch* item);

  qeContainerVector<qeCadSch*> m_items;
  qeContainerVector<qeSchLabel*> m_labels;
  qeContainerVector<qeSchNetSeg*> m_segments;
  qeContainerVector<qeSchDot*> m_dots;
  qeContainerMap<uint32_t, qeSchPin*> m_pins;
};

class qeSchSameNet : public qeCadSch {
 public:
  explicit qeSchSameNet(qeObjCad* owner = nullptr) : qeCadSch(QE_TYPE_SCHSAMENET, owner) {}
  ~qeSchSameNet() override;

  // The qeObjCad record, the name, the nets as a vector record.
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  void Reset() override;
  void XUpdateBoundBox() override;
  void Scale(double factor) override;
  qeSchSameNet* Clone() const override;

  // Distinct pins over the pin sets of all nets.
  int32_t CountPins() const;
  // Covers each net's GetRect.
  qeRect GetRect() const;
  qeString GetName() const { return name; }
  const qeContainerVector<qeSchNet*>& GetNets() const { return m_nets; }
  // Takes ownership; the net's owner becomes the group.
  void AddNet(qeSchNet* net);

  qeString name;

 private:
  qeContainerVector<qeSchNet*> m_nets;
};

}  // namespace qeLibrary
