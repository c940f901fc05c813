// Archive forms of the colour maps of the display settings.
#include "foundation/qeArchive.h"
#include "geometry/qeColor.h"

namespace qeLibrary {

// Layout: the count, then for each entry the name, a flag of 1 or 0 and, after a 1 only, the
// colour. ReadNameColorMap relies on this order.
qeArchive& qeArchive::WriteNameColorMap(const qeNameColorMap& map) {
  *this << map.GetCount();
  for (auto it = map.GetIterator(); it.GetNode() != nullptr;) {
    WriteString(it.GetKey());
    // GetNext also moves the iterator on, so the key has to be written before it.
    qeColor* color = it.GetNext();
    *this << static_cast<uint32_t>(color != nullptr ? 1 : 0);
    if (color != nullptr) color->Write(*this);
  }
  return *this;
}

qeArchive& qeArchive::ReadNameColorMap(qeNameColorMap& map) {
  const int32_t count = ReadCount(6);
  for (int32_t i = 0; i < count && !HasFailed(); ++i) {
    qeString name;
    uint32_t present = 0;
    ReadString(name);
    *this >> present;
    qeColor* color = nullptr;
    if (present != 0) {
      color = new qeColor;
      color->Read(*this);
    }
    // Until SetAt the colour belongs to this loop, so a failed read must delete it here. Entries
    // stored earlier stay in the map.
    if (HasFailed()) {
      delete color;
      break;
    }
    map.SetAt(name, color);
  }
  return *this;
}

qeArchive& qeArchive::WriteColorMap(const qeColorMap* map) {
  // A null map is written like an empty one, as a bare count of 0.
  if (map == nullptr) return *this << int32_t{0};
  *this << map->GetCount();
  for (auto it = map->GetIterator(); it.GetNode() != nullptr;) {
    *this << it.GetKey();
    it.GetNext().Write(*this);
  }
  return *this;
}

qeArchive& qeArchive::ReadColorMap(qeColorMap*& map) {
  const int32_t count = ReadCount(8);
  // With no entries the caller's pointer is left alone: null stays null.
  if (count <= 0) return *this;
  // A map passed in is added to, not replaced.
  if (map == nullptr) map = new qeColorMap;
  for (int32_t i = 0; i < count && !HasFailed(); ++i) {
    uint32_t key = 0;
    qeColor color;
    *this >> key;
    color.Read(*this);
    if (!HasFailed()) map->SetAt(key, color);
  }
  return *this;
}

qeArchive& qeArchive::WriteLayerColorMap(const qeLayerColorMap& map) {
  *this << map.GetCount();
  for (auto it = map.GetIterator(); it.GetNode() != nullptr;) {
    *this << it.GetKey();
    WriteColorMap(it.GetNext());
  }
  return *this;
}

qeArchive& qeArchive::ReadLayerColorMap(qeLayerColorMap& map) {
  const int32_t count = ReadCount(8);
  for (int32_t i = 0; i < count && !HasFailed(); ++i) {
    uint32_t key = 0;
    qeColorMap* inner = nullptr;
    *this >> key;
    ReadColorMap(inner);
    // ReadColorMap may have made and partly filled the inner map before the failure; it is not in
    // the outer map yet.
    if (HasFailed()) {
      delete inner;
      break;
    }
    map.SetAt(key, inner);
  }
  return *this;
}

}  // namespace qeLibrary
