/*
 * Keeps a two-level table of flags in which the outer map holds raw pointers to inner maps that
 * this object owns. Setting a flag creates the inner map on demand, and loading, copying, clearing
 * and destruction all go through the same routine that frees them.
 */
#include "foundation/qeObjectFilter.h"

namespace qeLibrary {

qeObjectFilter::~qeObjectFilter() { RemoveAll(); }

void qeObjectFilter::Write(qeArchive& archive) const { archive.WriteFilterMap(m_map); }

void qeObjectFilter::Read(qeArchive& archive) {
  RemoveAll();
  archive.ReadFilterMap(m_map);
}

bool qeObjectFilter::Lookup(uint32_t classKey, uint32_t itemKey) const {
  const qeFlagMap* inner = m_map.Lookup(classKey);
  return inner != nullptr && inner->Lookup(itemKey);
}

void qeObjectFilter::Clear() { RemoveAll(); }

void qeObjectFilter::SetAt(uint32_t classKey, uint32_t itemKey, bool flag) {
  qeFlagMap* inner = m_map.Lookup(classKey);
  if (inner == nullptr) {
    inner = new qeFlagMap;
    m_map.SetAt(classKey, inner);
  }
  inner->SetAt(itemKey, flag);
}

void qeObjectFilter::RemoveAll() {
  // GetNext returns the inner map and steps past its entry, so the delete comes after the iterator
  // has moved on. The outer map holds dangling pointers until the next line empties it.
  for (auto it = m_map.GetIterator(); it.GetNode() != nullptr;) delete it.GetNext();
  m_map.RemoveAll();
}

void qeObjectFilter::CopyFrom(const qeObjectFilter* source) {
  // Without this test, copying a filter onto itself would empty the source before it is read.
  if (source == this) return;
  RemoveAll();
  if (source == nullptr) return;
  for (auto outer = source->m_map.GetIterator(); outer.GetNode() != nullptr;) {
    const uint32_t classKey = outer.GetKey();
    const qeFlagMap* inner = outer.GetNext();
    if (inner == nullptr) continue;
    for (auto it = inner->GetIterator(); it.GetNode() != nullptr;) {
      // The key must be read before GetNext, which moves the iterator to the next entry.
      const uint32_t itemKey = it.GetKey();
      SetAt(classKey, itemKey, it.GetNext());
    }
  }
}

qeArchive& qeArchive::ReadOptionalFilter(qeObjectFilter*& filter) {
  uint32_t present = 0;
  *this >> present;
  if (present == 0 || HasFailed()) return *this;
  // An existing filter is reused and its content replaced; a new one belongs to the caller.
  if (filter == nullptr) filter = new qeObjectFilter;
  filter->Read(*this);
  return *this;
}

}  // namespace qeLibrary
