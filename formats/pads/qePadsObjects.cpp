#include "formats/pads/qePadsObjects.h"

#include <algorithm>
#include <new>

#include "foundation/qeContainerReport.h"

namespace qeLibrary {

qePadsPiece::~qePadsPiece() { qePadsDeleteAll(vecCorner); }

qePadsStack::~qePadsStack() { qePadsDeleteAll(vecPad); }

qePadsVia::~qePadsVia() { qePadsDeleteAll(vecPad); }

qePadsDecal::~qePadsDecal() {
  qePadsDeleteAll(vecPiece);
  for (auto it = mapTerminal.GetIterator(); it.GetNode() != nullptr;) delete it.GetNext();
  mapTerminal.RemoveAll();
  qePadsDeleteAll(vecStack);
  qePadsDeleteAll(vecText);
  qePadsDeleteAll(vecLabel);
}

qeString qePadsDecal::NextStackName() {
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
  const auto it = m_names.find(std::string_view(static_cast<const char*>(name)));
  return it != m_names.end() ? it->second : nullptr;
}

bool qePadsSignalIndex::Contains(const qeString& name) const {
  if (!name.HasBuffer()) return m_hasUnnamed;
  return m_names.find(std::string_view(static_cast<const char*>(name))) != m_names.end();
}

void qePadsSignalIndex::SetAt(const qeString& name, qePadsSignal* signal) {
  if (!name.HasBuffer()) {
    m_unnamed = signal;
    m_hasUnnamed = true;
    return;
  }
  // Out of memory the name stays unnamed and is reported, as the library's
  // own containers do.
  try {
    m_names.insert_or_assign(std::string(static_cast<const char*>(name)), signal);
  } catch (const std::bad_alloc&) {
    qeContainerReportMemory();
  }
}

void qePadsSignalIndex::SetIfAbsent(const qeString& name, qePadsSignal* signal) {
  if (!name.HasBuffer()) {
    if (!m_hasUnnamed) SetAt(name, signal);
    return;
  }
  const std::string_view text(static_cast<const char*>(name));
  if (m_names.find(text) != m_names.end()) return;
  try {
    m_names.emplace(std::string(text), signal);
  } catch (const std::bad_alloc&) {
    qeContainerReportMemory();
  }
}

void qePadsSignalIndex::RemoveAll() {
  m_names.clear();
  m_unnamed = nullptr;
  m_hasUnnamed = false;
}

std::vector<std::pair<std::string, qePadsSignal*>> qePadsSignalIndex::GetSorted() const {
  std::vector<std::pair<std::string, qePadsSignal*>> sorted(m_names.begin(), m_names.end());
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return sorted;
}

int32_t qePadsSignalIndex::GetCount() const {
  return static_cast<int32_t>(m_names.size()) + (m_hasUnnamed ? 1 : 0);
}

qePadsLines::~qePadsLines() {
  qePadsDeleteAll(vecPiece);
  qePadsDeleteAll(vecText);
}

qePadsPour::~qePadsPour() { qePadsDeleteAll(vecPiece); }

}  // namespace qeLibrary
