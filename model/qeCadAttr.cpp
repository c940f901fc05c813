#include "model/qeCadAttr.h"

#include "foundation/qeArchive.h"

namespace qeLibrary {

namespace {

// A key and a value take at least their two 16-bit lengths.
constexpr int kMinPairBytes = 4;

void MergeMap(qeTextMap& into, const qeTextMap& from) {
  for (auto it = from.GetIterator(); it.GetNode() != nullptr; it++)
    into.SetAt(it.GetNode()->key, it.GetNode()->value);
}

}  // namespace

void qeWriteTextMap(qeArchive& archive, const qeTextMap& map) {
  archive << map.GetCount();
  for (auto it = map.GetIterator(); it.GetNode() != nullptr; it++) {
    archive.WriteString(it.GetNode()->key);
    archive.WriteString(it.GetNode()->value);
  }
}

void qeReadTextMap(qeArchive& archive, qeTextMap& map) {
  const int32_t count = archive.ReadCount(kMinPairBytes);
  for (int32_t i = 0; i < count && !archive.HasFailed(); ++i) {
    qeString key, value;
    archive.ReadString(key);
    archive.ReadString(value);
    if (!archive.HasFailed()) map.SetAt(key, value);
  }
}

void qeCadAttr::Write(qeArchive& archive) const {
  qeWriteTextMap(archive, m_attributes);
  qeWriteTextMap(archive, m_properties);
}

void qeCadAttr::Read(qeArchive& archive) {
  qeReadTextMap(archive, m_attributes);
  qeReadTextMap(archive, m_properties);
}

void qeCadAttr::Reset() {
  m_attributes.RemoveAll();
  m_properties.RemoveAll();
}

qeString qeCadAttr::GetAttribute(const qeString& key) const {
  auto* node = m_attributes.IFindNode(key);
  return node != nullptr ? node->value : qeString("");
}

qeString qeCadAttr::GetPropertyValue(const qeString& key) const {
  auto* node = m_properties.IFindNode(key);
  return node != nullptr ? node->value : qeString("");
}

void qeCadAttr::MergeFrom(const qeCadAttr& other) {
  MergeMap(m_attributes, other.m_attributes);
  MergeMap(m_properties, other.m_properties);
}

}  // namespace qeLibrary
