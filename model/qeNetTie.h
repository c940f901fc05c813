// Thermal ties (the spokes that join a pad to a copper area) and teardrops.
#pragma once

#include <cstdint>

#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "geometry/qeGfxLine.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qeSize.h"
#include "model/qeNetSeg.h"
#include "model/qeTypedObject.h"

namespace qeLibrary {

class qeInstComp;
class qeInstVia;

// Instances a tie search has looked at, each with its flag set.
using qeExaminedSet = qeContainerMap<qeCadPcb*, bool>;

// Shape list of the archive, in the form of the line list of
// model/qeTypedObject.h: a count, then per entry a presence word and the
// qeGfxShape record when present; the vector owns what it holds.
void qeWriteShapeList(qeArchive& archive, const qeContainerVector<qeGfxShape*>& shapes);
void qeReadShapeList(qeArchive& archive, qeContainerVector<qeGfxShape*>& shapes);
// A presence word, then the shape's record when there is one.
void qeWriteOptionalGfxShape(qeArchive& archive, const qeGfxShape* shape);

class qeNetTie : public qePcbNet {
 public:
  // Spoke directions.
  static constexpr uint32_t DIR_RIGHT = 1;
  static constexpr uint32_t DIR_UP = 2;
  static constexpr uint32_t DIR_LEFT = 4;
  static constexpr uint32_t DIR_DOWN = 8;

  explicit qeNetTie(qeObjCad* owner = nullptr) : qePcbNet(owner, QE_TYPE_NETTIE) {}
  ~qeNetTie() override;

  // Net record, spokes (line list), angle, directions, spoke state, spoke
  // size (two doubles) and centre (four doubles).
  void Write(qeArchive& archive) const override;
  // Floats before archive version 20190324; ends with XUpdateBoundBox.
  void Read(qeArchive& archive) override;
  // Net reset; spokes deleted; connected instance null; angle, directions,
  // spoke state and size zero. The centre stays.
  void Reset() override;
  void Transform(const qeTransform&) override {}
  // The spokes' rectangles merged, grown by half the first spoke's width;
  // zero without spokes.
  void XUpdateBoundBox() override;
  qeNetTie* Clone() const override;
  // Net part, spokes (cloned), connected instance, angle, directions, spoke
  // state, spoke size and centre.
  void CopyFrom(const qeNetTie& other);

  const qeContainerVector<qeGfxLine*>& GetSpokes() const { return m_spokes; }
  // Takes ownership of the line.
  void AddSpoke(qeGfxLine* spoke) { m_spokes.Add(spoke); }
  qeSize GetSpokeSize() const { return m_spokeSize; }
  double GetAngle() const { return m_angle; }
  uint32_t GetDirections() const { return m_directions; }
  int32_t GetSpokeState() const { return m_spokeState; }
  qePoint GetCenter() const { return m_center; }
  void SetCenter(const qePoint& center) { m_center = center; }
  qeInstVia* GetConnectedInstance() const { return m_pInstance; }
  // Readers that know the tie's spokes, angle and connection give them.
  void SetSpokeSize(const qeSize& size) { m_spokeSize = size; }
  void SetAngle(double angle) { m_angle = angle; }
  void SetDirections(uint32_t directions) { m_directions = directions; }
  void SetSpokeState(int32_t state) { m_spokeState = state; }
  void SetConnectedInstance(qeInstVia* instance) { m_pInstance = instance; }

  // The pin or via whose pad the spokes reach, searched among the owning
  // board's children and kept; every instance looked at is entered in the
  // set. Null without a set, without spokes, without a board or when none
  // matches.
  qeInstVia* FindConnectedInstance(qeExaminedSet* examined);
  // Recomputes directions, spoke size, spoke state, angle and centre from
  // the spokes about the connected instance's origin; unchanged when there
  // is none.
  void UpdateSpokes(qeExaminedSet* examined);

 private:
  bool XMatchComponent(qeInstComp* component, qeExaminedSet* examined);
  bool XMatchPadInstance(qeInstVia* instance, qeExaminedSet* examined);
  void XDeleteSpokes();

  qeContainerVector<qeGfxLine*> m_spokes;
  qeInstVia* m_pInstance = nullptr;
  double m_angle = 0;
  uint32_t m_directions = 0;
  int32_t m_spokeState = 0;
  qeSize m_spokeSize;
  qePoint m_center;
};

class qeNetTear : public qePcbNet {
 public:
  explicit qeNetTear(qeObjCad* owner = nullptr) : qePcbNet(owner, QE_TYPE_NETTEAR) {}
  ~qeNetTear() override;

  // Net record, then the shape as a presence word and its record.
  void Write(qeArchive& archive) const override;
  // Older archives carry thirteen bytes of no use, before or after the
  // shape by version; they are read and dropped.
  void Read(qeArchive& archive) override;
  // Net reset; the shape deleted.
  void Reset() override;
  void Transform(const qeTransform&) override {}
  // The shape's bounds; zero without a shape.
  void XUpdateBoundBox() override;
  // Net part and a copy of the shape.
  qeNetTear* Clone() const override;

  qeGfxShape* GetShape() const { return m_pShape; }
  // Takes ownership; an earlier shape is deleted.
  void SetShape(qeGfxShape* shape);

 private:
  qeGfxShape* m_pShape = nullptr;
};

}  // namespace qeLibrary
