/*
 * Owns the apertures of each layer and finds, moves, stores and reloads them by layer id. A layer
 * can be present with a null list, which is how Read keeps a layer without entries. Lookup
 * therefore cannot tell such a layer from a missing one, and the code asks Contains where the
 * difference matters.
 */
#include "model/qeGbrApertureMap.h"

#include "foundation/qeArchive.h"
#include "model/qeGbrAperture.h"

namespace qeLibrary {

namespace {

// A layer entry holds at least its id and its count.
constexpr int kMinLayerBytes = 8;
// An aperture entry holds at least its presence word.
constexpr int kMinEntryBytes = 4;

}  // namespace

qeGbrApertureMap::~qeGbrApertureMap() { RemoveAll(); }

void qeGbrApertureMap::XDeleteList(List* list) {
  // Layers read with a count of 0 hold a null list.
  if (list == nullptr) return;
  for (auto it = list->GetIterator(); it.GetNode() != nullptr; it++) delete it.GetNode()->value;
  delete list;
}

void qeGbrApertureMap::RemoveAll() {
  for (auto it = m_lists.GetIterator(); it.GetNode() != nullptr; it++) XDeleteList(it.GetNode()->value);
  m_lists.RemoveAll();
}

void qeGbrApertureMap::RemoveList(uint32_t layerId) {
  if (!m_lists.Contains(layerId)) return;
  XDeleteList(m_lists.RemoveKey(layerId));
}

bool qeGbrApertureMap::MoveList(uint32_t from, uint32_t to) {
  if (!m_lists.Contains(from)) return false;
  // Must come before the test of the target id, which would otherwise find the list itself and
  // report failure.
  if (from == to) return true;
  if (m_lists.Contains(to)) return false;
  List* list = m_lists.Lookup(from);
  // The list is filed under the new id before the old key goes, so a failed insertion leaves it
  // where it was.
  if (m_lists.SetAt(to, list) == nullptr) return false;
  m_lists.RemoveKey(from);
  return true;
}

void qeGbrApertureMap::Add(uint32_t layerId, qeGbrAperture* aperture) {
  List* list = m_lists.Lookup(layerId);
  if (list == nullptr) {
    list = new List;
    if (m_lists.SetAt(layerId, list) == nullptr) {
      delete list;
      // Ownership passes to the map even on failure, so the caller must not delete the aperture.
      delete aperture;
      return;
    }
  }
  // A list that cannot grow has reported it; the aperture is not kept.
  if (list->AddTail(aperture) == nullptr) delete aperture;
}

void qeGbrApertureMap::AddDefaultMacro(uint32_t layerId) {
  // The sizes stay 0 and the box stays empty, as nothing here computes it.
  auto* macro = new qeGbrAperture();
  macro->name = "DEFAULT";
  macro->kind = qeGbrAperture::KIND_CIRCLE;
  macro->dcode = 0;
  Add(layerId, macro);
}

const qeGbrAperture* qeGbrApertureMap::Find(uint32_t layerId, int32_t dcode) const {
  const List* list = m_lists.Lookup(layerId);
  if (list == nullptr) return nullptr;
  for (auto it = list->GetIterator(); it.GetNode() != nullptr; it++) {
    const qeGbrAperture* aperture = it.GetNode()->value;
    // With duplicate D codes in a layer, the one added first wins.
    if (aperture != nullptr && aperture->dcode == dcode) return aperture;
  }
  return nullptr;
}

void qeGbrApertureMap::Write(qeArchive& archive) const {
  archive << m_lists.GetCount();
  for (auto it = m_lists.GetIterator(); it.GetNode() != nullptr; it++) {
    archive << it.GetNode()->key;
    const List* list = it.GetNode()->value;
    // A null list is written as a count of 0, which Read turns back into a null list.
    archive << (list != nullptr ? list->GetCount() : 0);
    if (list == nullptr) continue;
    for (auto entry = list->GetIterator(); entry.GetNode() != nullptr; entry++) {
      const qeGbrAperture* aperture = entry.GetNode()->value;
      archive << static_cast<uint32_t>(aperture != nullptr ? 1 : 0);
      if (aperture != nullptr) aperture->Write(archive);
    }
  }
}

void qeGbrApertureMap::Read(qeArchive& archive) {
  const int32_t layers = archive.ReadCount(kMinLayerBytes);
  for (int32_t i = 0; i < layers && !archive.HasFailed(); ++i) {
    uint32_t layerId = 0;
    archive >> layerId;
    const int32_t count = archive.ReadCount(kMinEntryBytes);
    // The entry loop runs only for a positive count, so it never meets the null list.
    List* list = count > 0 ? new List : nullptr;
    for (int32_t a = 0; a < count && !archive.HasFailed(); ++a) {
      uint32_t present = 0;
      archive >> present;
      qeGbrAperture* aperture = nullptr;
      if (present != 0) {
        aperture = new qeGbrAperture();
        aperture->Read(archive);
      }
      if (list->AddTail(aperture) == nullptr) delete aperture;
    }
    // The old list goes first because SetAt replaces the pointer without deleting what it points
    // to. If an id occurs twice in a record, the later list stays. After a failure midway, the
    // entries read so far are still filed.
    XDeleteList(m_lists.Lookup(layerId));
    if (m_lists.SetAt(layerId, list) == nullptr) XDeleteList(list);
  }
}

}  // namespace qeLibrary
