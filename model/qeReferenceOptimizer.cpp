/*
 * Places, sizes and turns the reference-designator labels of placed components. Apply passes the
 * board's children down through ApplyToChildren and ApplyToComponent, which filter by type and
 * layer, to XApplyToLabel, which changes the label.
 */
#include "model/qeReferenceOptimizer.h"

#include <cmath>

#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

qeReferenceOptimizer::~qeReferenceOptimizer() {
  m_dStrokeWidth = m_dTextSize = m_dAppliedStrokeWidth = 0;
  m_nOption = 0;
  m_pBoard = nullptr;
  // The inner maps are owned and deleted here; the components they point to are not.
  for (auto it = m_mapGroups.GetIterator(); it.GetNode() != nullptr;) delete it.GetNext();
  m_mapGroups.RemoveAll();
}

double qeReferenceOptimizer::LabelAngle(double rotation) {
  // The fraction is cut off, not rounded: 90.7 counts as 90 and gives 90, while 89.9 counts as 89
  // and is returned as 89.9.
  switch (static_cast<int64_t>(std::trunc(rotation))) {
    case 90:
    case 270:
    case -90:
    case -270:
      return 90;
    case 0:
    case 180:
    case 360:
    case -180:
      return 0;
    default:
      return rotation;
  }
}

void qeReferenceOptimizer::Apply() {
  if (m_pBoard != nullptr) ApplyToChildren(m_pBoard->GetChildren());
}

void qeReferenceOptimizer::ApplyToChildren(const qeContainerVector<qeCadPcb*>& children) {
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
    if (auto* comp = dynamic_cast<qeInstComp*>(child)) ApplyToComponent(*comp);
  }
}

void qeReferenceOptimizer::ApplyToComponent(qeInstComp& component) {
  const qeContainerVector<qePcbGfx*>& labels = component.GetLabels();
  for (int32_t i = 0; i < labels.GetCount(); ++i) {
    auto* label = dynamic_cast<qePcbLabel*>(labels.GetAt(i));
    if (label == nullptr) continue;
    // Masking off the low 12 bits leaves the layer class, so 0x10002005 compares as 0x10002000.
    if ((static_cast<uint32_t>(label->GetLayer()) & 0xFFFFF000u) != static_cast<uint32_t>(QE_LAYER_CLASS_REFDES))
      continue;
    XApplyToLabel(*label, component);
  }
}

void qeReferenceOptimizer::XApplyToLabel(qePcbLabel& label, const qeInstComp& component) {
  label.hJustify = QE_JUSTIFY_CENTRE;
  label.vJustify = QE_JUSTIFY_MIDDLE;
  if (m_dStrokeWidth != 0) {
    label.strokeWidth = m_dStrokeWidth;
    m_dAppliedStrokeWidth = m_dStrokeWidth;
  }
  if (m_dTextSize != 0) {
    label.charHeight = m_dTextSize;
    // A text size of 2 gives characters 2 high and 1.8 wide.
    label.charWidth = 0.9 * m_dTextSize;
  }
  const qeRect& box = component.GetBoundBox();
  const qePoint origin = component.GetOrigin();
  label.position = qePoint(box.GetCenter().x, box.GetCenter().y);
  label.position.z = origin.z;
  label.position.r = origin.r;
  label.angle = LabelAngle(component.GetAngle());
  // The strokes are built last, after size, position and angle have been set.
  label.BuildStrokes(nullptr);
}

}  // namespace qeLibrary
