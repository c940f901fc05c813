// The automatic reference-designator command's record: the stroke width and
// text size the user chose, and the step that centres every placed
// component's reference-designator texts on it, sizes them and turns them
// to 0 or 90 degrees (or the component's own odd angle).
#pragma once

#include <cstdint>

#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"

namespace qeLibrary {

class qeCadPcb;
class qeInstComp;
class qeLibBoard;
class qePcbLabel;

// Layer ids of reference-designator texts: 0x10002000 to 0x10002FFF.
constexpr int32_t QE_LAYER_CLASS_REFDES = 0x10002000;

class qeReferenceOptimizer {
 public:
  using ComponentGroups = qeContainerMap<qeString, qeContainerMap<uint32_t, qeContainerVector<qeInstComp*>>*>;

  qeReferenceOptimizer() = default;
  qeReferenceOptimizer(const qeReferenceOptimizer&) = delete;
  qeReferenceOptimizer& operator=(const qeReferenceOptimizer&) = delete;
  ~qeReferenceOptimizer();

  // Changes the reference-designator labels of every placed component of
  // the board (ApplyToChildren); nothing without a board.
  void Apply();
  // Changes the reference-designator labels of every placed component
  // (type 0x01020201) among the children, in order; other children and
  // labels on other layers are left alone.
  void ApplyToChildren(const qeContainerVector<qeCadPcb*>& children);
  // The same for one component.
  void ApplyToComponent(qeInstComp& component);
  // The angle a reference designator takes for a component rotation: 90 for
  // a quarter or three-quarter turn, 0 for a half or whole turn (judged on
  // the rotation cut to whole degrees), else the rotation itself.
  static double LabelAngle(double rotation);

  double m_dStrokeWidth = 0;  // 0 leaves the stroke width
  double m_dTextSize = 0;     // 0 leaves the character size
  double m_dAppliedStrokeWidth = 0;
  int32_t m_nOption = 0;      // the dialog's third value; not used here
  qeLibBoard* m_pBoard = nullptr;  // not owned
  ComponentGroups m_mapGroups;     // kept empty

 private:
  void XApplyToLabel(qePcbLabel& label, const qeInstComp& component);
};

}  // namespace qeLibrary
