/*
 * Releases the trees of PADS objects and finds signals by name. Each destructor deletes what its
 * object's owned containers hold, so deleting a top-level object takes its pieces, corners, pads
 * and labels along. The signal index owns no signals: names with a buffer go to a hash table,
 * while the name without one has its own slot and a flag, and the methods that take a name branch
 * on this first.
 */
#include "formats/pads/qePadsObjects.h"

#include <algorithm>

namespace qeLibrary {

qePadsPiece::~qePadsPiece() { qePadsDeleteAll(vecCorner); }

qePadsStack::~qePadsStack() { qePadsDeleteAll(vecPad); }

qePadsVia::~qePadsVia() { qePadsDeleteAll(vecPad); }

qePadsDecal::~qePadsDecal() {
  qePadsDeleteAll(vecPiece);
  // GetNext yields the terminal and moves the iterator on, so the loop has no step of its own.
  for (auto it = mapTerminal.GetIterator(); it.GetNode() != nullptr;) delete it.GetNext();
  mapTerminal.RemoveAll();
  qePadsDeleteAll(vecStack);
  qePadsDeleteAll(vecText);
  qePadsDeleteAll(vecLabel);
}

qeString qePadsDecal::NextStackName() {
  // The count stays with the decal across calls, so generated numbers do not repeat.
  nNameCount += 1;
  qeString name;
  name.Format("%s_%d", static_cast<const char*>(strName), nNameCount);
  return name;
}

qePadsGate::~qePadsGate() { qePadsDeleteAll(vecPin); }

qePadsPartType::~qePadsPartType() {
  qePadsDeleteAll(vecGate);
  qePadsDeleteAll(vecSigPin);
}

qePadsPart::~qePadsPart() { qePadsDeleteAll(vecLabel); }

qePadsPinPair::~qePadsPinPair() { qePadsDeleteAll(vecSegment); }

qePadsSignal::~qePadsSignal() { qePadsDeleteAll(vecPinPair); }

qePadsSignal* qePadsSignalIndex::Lookup(const qeString& name) const {
  if (!name.HasBuffer()) return m_unnamed;
  return m_names.Find(static_cast<const char*>(name));
}

bool qePadsSignalIndex::Contains(const qeString& name) const {
  // The flag, not the pointer, tells whether the unnamed key is taken.
  if (!name.HasBuffer()) return m_hasUnnamed;
  return m_names.Find(static_cast<const char*>(name)) != nullptr;
}

void qePadsSignalIndex::SetAt(const qeString& name, qePadsSignal* signal) {
  if (!name.HasBuffer()) {
    m_unnamed = signal;
    m_hasUnnamed = true;
    return;
  }
  // Out of memory the name stays unnamed and is reported, as the library's
  // own containers do.
  m_names.Set(static_cast<const char*>(name), signal);
}

void qePadsSignalIndex::SetIfAbsent(const qeString& name, qePadsSignal* signal) {
  if (!name.HasBuffer()) {
    if (!m_hasUnnamed) SetAt(name, signal);
    return;
  }
  m_names.SetIfAbsent(static_cast<const char*>(name), signal);
}

void qePadsSignalIndex::RemoveAll() {
  m_names.Clear();
  m_unnamed = nullptr;
  m_hasUnnamed = false;
}

std::vector<std::pair<std::string, qePadsSignal*>> qePadsSignalIndex::GetSorted() const {
  std::vector<std::pair<std::string, qePadsSignal*>> sorted;
  sorted.reserve(m_names.GetCount());
  // Copies the names, so the result stays usable after the index changes. The unnamed signal is
  // left out, so the result can be one shorter than GetCount.
  m_names.ForEach([&](std::string_view name, qePadsSignal* signal) { sorted.emplace_back(std::string(name), signal); });
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return sorted;
}

int32_t qePadsSignalIndex::GetCount() const {
  return static_cast<int32_t>(m_names.GetCount()) + (m_hasUnnamed ? 1 : 0);
}

qePadsLines::~qePadsLines() {
  qePadsDeleteAll(vecPiece);
  qePadsDeleteAll(vecText);
}

qePadsPour::~qePadsPour() { qePadsDeleteAll(vecPiece); }

}  // namespace qeLibrary
