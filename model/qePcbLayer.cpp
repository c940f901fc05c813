/*
 * Keeps the settings of one board layer and moves them between archive, memory and copies. Read
 * takes the fields in exactly the order Write puts them, so a change to one needs the same change
 * in the other. The manager pointer is not archived: Link fetches it from the board, and Reset
 * drops it.
 */
#include "model/qePcbLayer.h"

#include "foundation/qeArchive.h"

namespace qeLibrary {

qePcbLayer::~qePcbLayer() { qePcbLayer::Reset(); }

void qePcbLayer::Write(qeArchive& archive) const {
  qeCadPcb::Write(archive);
  archive.WriteString(m_name);
  archive.WriteString(m_description);
  archive << m_excluded << m_positive << m_plane;
  archive << m_value << m_order;
  archive.WriteString(m_material);
  const double lengths[2] = {m_thickness, m_second};
  archive.WriteCoordinates(lengths, 2);
  archive << m_lastValue;
}

void qePcbLayer::Read(qeArchive& archive) {
  qeCadPcb::Read(archive);
  archive.ReadString(m_name);
  archive.ReadString(m_description);
  archive >> m_excluded >> m_positive >> m_plane;
  archive >> m_value >> m_order;
  archive.ReadString(m_material);
  double lengths[2] = {0, 0};
  archive.ReadCoordinates(lengths, 2);
  m_thickness = lengths[0];
  m_second = lengths[1];
  archive >> m_lastValue;
}

void qePcbLayer::Reset() {
  qeCadPcb::Reset();
  m_manager = nullptr;
  m_name.Set("");
  m_description.Set("");
  m_material.Set("");
  m_excluded = m_positive = m_plane = false;
  m_value = m_order = m_lastValue = 0;
  m_thickness = m_second = 0;
}

bool qePcbLayer::IsExcluded() const {
  // The unsigned cast keeps the sign bit from spreading in the shift. Layer 0x60000005 gives 6 and
  // is excluded even with the flag off.
  return (static_cast<uint32_t>(GetLayer()) >> 28) == kHiddenClass || m_excluded;
}

void qePcbLayer::Link(qeCadPcb* board) {
  if (board != nullptr) m_manager = board->GetLayerManager();
}

qePcbLayer* qePcbLayer::Clone() const {
  auto* copy = new qePcbLayer();
  copy->XCopyPcb(*this, true);
  // The copy points to the same manager but is not registered with it here.
  copy->m_manager = m_manager;
  copy->m_name = m_name;
  copy->m_description = m_description;
  copy->m_excluded = m_excluded;
  copy->m_positive = m_positive;
  copy->m_plane = m_plane;
  copy->m_value = m_value;
  copy->m_order = m_order;
  copy->m_material = m_material;
  copy->m_thickness = m_thickness;
  copy->m_second = m_second;
  copy->m_lastValue = m_lastValue;
  return copy;
}

}  // namespace qeLibrary
