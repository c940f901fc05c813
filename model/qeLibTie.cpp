/*
 * Stores, loads, resets and copies a thermal-tie definition; Write and Read must keep the same
 * field order, and the tie number is not part of the record, so Read leaves it as it was.
 */
#include "model/qeLibTie.h"

#include "foundation/qeArchive.h"

namespace qeLibrary {

void qeLibTie::Write(qeArchive& archive) const {
  archive.WriteCoordinates(&m_width, 1);
  archive << m_firstLayer << m_lastLayer << m_angle;
}

void qeLibTie::Read(qeArchive& archive) {
  archive.SetPendingCode(0);
  SetOwner(archive.GetCurrentOwner());
  archive.SetCurrentOwner(this);
  archive.ReadCoordinates(&m_width, 1);
  archive >> m_firstLayer >> m_lastLayer >> m_angle;
}

void qeLibTie::Reset() {
  SetOwner(nullptr);
  m_width = 0;
  m_firstLayer = 1;
  m_lastLayer = 4;
  m_angle = 0;
}

void qeLibTie::NormalizeAngle() {
  // Whole degrees: the remainder, made positive, is exact.
  m_angle %= 360;
  // The remainder keeps the sign of the dividend: -450 gives -90, which becomes 270.
  if (m_angle < 0) m_angle += 360;
}

qeLibTie* qeLibTie::Clone() const {
  auto* copy = new qeLibTie();
  copy->SetOwner(GetOwner());
  copy->m_number = m_number;
  copy->m_width = m_width;
  copy->m_firstLayer = m_firstLayer;
  copy->m_lastLayer = m_lastLayer;
  copy->m_angle = m_angle;
  return copy;
}

}  // namespace qeLibrary
