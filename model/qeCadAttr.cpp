/*
 * Keeps an object's two text maps behind one holder that is made on the first entry, and streams
 * them as counted key/value pairs. The getters go through GetAttributes and GetProperties, which
 * fall back to a shared empty map while there is no holder. Setters, copies and merges go through
 * XTexts, which makes the holder when it is missing. A null from XTexts means the allocation
 * failed, and the callers then leave the object as it was.
 */
#include "model/qeCadAttr.h"

#include <new>

#include "foundation/qeArchive.h"
#include "foundation/qeContainerReport.h"

namespace qeLibrary {

namespace {

// A key and a value take at least their two 16-bit lengths.
constexpr int kMinPairBytes = 4;

void MergeMap(qeTextMap& into, const qeTextMap& from) {
  for (auto it = from.GetIterator(); it.GetNode() != nullptr; it++)
    into.SetAt(it.GetNode()->key, it.GetNode()->value);
}

// A pair is stored only after both of its strings were read, so a record cut off in the middle
// keeps the pairs before the break and drops the broken one. A count of zero or less reads
// nothing.
void ReadPairs(qeArchive& archive, int32_t count, qeTextMap& map) {
  for (int32_t i = 0; i < count && !archive.HasFailed(); ++i) {
    qeString key, value;
    archive.ReadString(key);
    archive.ReadString(value);
    if (!archive.HasFailed()) map.SetAt(key, value);
  }
}

}  // namespace

void qeWriteTextMap(qeArchive& archive, const qeTextMap& map) {
  archive << map.GetCount();
  for (auto it = map.GetIterator(); it.GetNode() != nullptr; it++) {
    archive.WriteString(it.GetNode()->key);
    archive.WriteString(it.GetNode()->value);
  }
}

void qeReadTextMap(qeArchive& archive, qeTextMap& map) { ReadPairs(archive, archive.ReadCount(kMinPairBytes), map); }

qeCadAttr::qeCadAttr(const qeCadAttr& other) {
  if (other.m_texts)
    if (Texts* texts = XTexts()) *texts = *other.m_texts;
}

qeCadAttr& qeCadAttr::operator=(const qeCadAttr& other) {
  if (this == &other) return *this;
  // A source without a holder takes this object's holder away as well, instead of leaving two
  // empty maps behind.
  if (!other.m_texts) {
    m_texts.reset();
  } else if (Texts* texts = XTexts()) {
    *texts = *other.m_texts;
  }
  return *this;
}

// Shared by all objects without a holder, hence const: an entry set here would show up in each of
// them.
const qeTextMap& qeCadAttr::XNone() {
  static const qeTextMap none;
  return none;
}

qeCadAttr::Texts* qeCadAttr::XTexts() {
  if (!m_texts) {
    m_texts.reset(new (std::nothrow) Texts);
    if (!m_texts) qeContainerReportMemory();
  }
  return m_texts.get();
}

void qeCadAttr::SetAttribute(const qeString& key, const qeString& value) {
  if (Texts* texts = XTexts()) texts->attributes.SetAt(key, value);
}

void qeCadAttr::SetProperty(const qeString& key, const qeString& value) {
  if (Texts* texts = XTexts()) texts->properties.SetAt(key, value);
}

void qeCadAttr::Write(qeArchive& archive) const {
  qeWriteTextMap(archive, GetAttributes());
  qeWriteTextMap(archive, GetProperties());
}

void qeCadAttr::Read(qeArchive& archive) {
  // The usual record holds two empty maps: their two counts are read and
  // nothing is made for them, neither the maps nor the holder (a document
  // has an attribute record for each of its hundreds of thousands of
  // objects).
  const int32_t attributeCount = archive.ReadCount(kMinPairBytes);
  int32_t propertyCount = 0;
  // The property count follows the attribute pairs, so it can be read here only when there are
  // none. Counts 0 and 0 return at once; with 2 attributes the two pairs are read first and the
  // property count after them.
  if (attributeCount <= 0) {
    propertyCount = archive.ReadCount(kMinPairBytes);
    if (propertyCount <= 0) return;
  }
  // Pairs go into local maps first, so the holder is made only once a pair was really read. A
  // record that fails in its very first pair leaves the object without one.
  qeTextMap attributes, properties;
  if (attributeCount > 0) {
    ReadPairs(archive, attributeCount, attributes);
    propertyCount = archive.ReadCount(kMinPairBytes);
  }
  ReadPairs(archive, propertyCount, properties);
  if (attributes.GetCount() == 0 && properties.GetCount() == 0) return;
  Texts* texts = XTexts();
  if (texts == nullptr) return;
  MergeMap(texts->attributes, attributes);
  MergeMap(texts->properties, properties);
}

void qeCadAttr::Reset() { m_texts.reset(); }

qeString qeCadAttr::GetAttribute(const qeString& key) const {
  auto* node = GetAttributes().IFindNode(key);
  return node != nullptr ? node->value : qeString("");
}

qeString qeCadAttr::GetPropertyValue(const qeString& key) const {
  auto* node = GetProperties().IFindNode(key);
  return node != nullptr ? node->value : qeString("");
}

void qeCadAttr::MergeFrom(const qeCadAttr& other) {
  // Checked before XTexts, since merging from an empty source would otherwise make a holder with
  // nothing in it.
  if (!other.m_texts || (other.GetAttributes().GetCount() == 0 && other.GetProperties().GetCount() == 0)) return;
  Texts* texts = XTexts();
  if (texts == nullptr) return;
  MergeMap(texts->attributes, other.GetAttributes());
  MergeMap(texts->properties, other.GetProperties());
}

}  // namespace qeLibrary
