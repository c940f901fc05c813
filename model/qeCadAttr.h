// Named texts of a design object: the attributes the program attaches for its
// own use and the design's own properties.
#pragma once

#include <memory>

#include "foundation/qeContainerMap.h"
#include "foundation/qeObject.h"
#include "foundation/qeString.h"

namespace qeLibrary {

using qeTextMap = qeContainerMap<qeString, qeString>;

// Not an archivable interface of its own: the owning object writes and
// reads it as part of its record, nothing holds it by a base pointer, and a
// table pointer would be 8 bytes of every design object.
class qeCadAttr {
 public:
  qeCadAttr() = default;
  qeCadAttr(const qeCadAttr& other);
  qeCadAttr& operator=(const qeCadAttr& other);
  ~qeCadAttr() = default;

  // Record: the attributes map, then the properties map; each a 32-bit count
  // and that many key/value strings in key order.
  void Write(qeArchive& archive) const;
  // Merges the record into the maps: entries read replace equal keys, other
  // entries stay.
  void Read(qeArchive& archive);
  void Reset();

  // Keys compare as bytes; setting a key again replaces its value.
  // A holder that cannot be allocated is reported as the maps report a
  // node, and nothing is set.
  void SetAttribute(const qeString& key, const qeString& value);
  void SetProperty(const qeString& key, const qeString& value);
  // Copy of the value, empty when the key is absent.
  qeString GetAttribute(const qeString& key) const;
  qeString GetPropertyValue(const qeString& key) const;

  qeTextMap::Iterator GetAttributeIterator() const { return GetAttributes().GetIterator(); }
  qeTextMap::Iterator GetPropertyIterator() const { return GetProperties().GetIterator(); }
  const qeTextMap& GetAttributes() const { return m_texts ? m_texts->attributes : XNone(); }
  const qeTextMap& GetProperties() const { return m_texts ? m_texts->properties : XNone(); }

  // Sets every entry of the other holder into this one, the other's values
  // winning.
  void MergeFrom(const qeCadAttr& other);

 private:
  struct Texts {
    qeTextMap attributes;
    qeTextMap properties;
  };
  // Most design objects carry no named texts, and a board holds hundreds of
  // thousands of them: the two maps are made with the first entry, so an
  // object without any pays one pointer instead of two empty maps.
  std::unique_ptr<Texts> m_texts;
  // The maps, made when missing (null when they cannot be allocated).
  Texts* XTexts();
  static const qeTextMap& XNone();
};

// Archive form of one text map: a 32-bit count, then key and value per entry
// in key order. The reader merges and checks the count against the bytes
// left.
void qeWriteTextMap(qeArchive& archive, const qeTextMap& map);
void qeReadTextMap(qeArchive& archive, qeTextMap& map);

}  // namespace qeLibrary
