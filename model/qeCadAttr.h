// Named texts of a design object: the attributes the program attaches for its
// own use and the design's own properties.
#pragma once

#include "foundation/qeContainerMap.h"
#include "foundation/qeObject.h"
#include "foundation/qeString.h"

namespace qeLibrary {

using qeTextMap = qeContainerMap<qeString, qeString>;

class qeCadAttr : public qeInterfaceSerialize {
 public:
  qeCadAttr() = default;
  qeCadAttr(const qeCadAttr&) = default;
  qeCadAttr& operator=(const qeCadAttr&) = default;
  ~qeCadAttr() override = default;

  // Record: the attributes map, then the properties map; each a 32-bit count
  // and that many key/value strings in key order.
  void Write(qeArchive& archive) const override;
  // Merges the record into the maps: entries read replace equal keys, other
  // entries stay.
  void Read(qeArchive& archive) override;
  virtual void Reset();

  // Keys compare as bytes; setting a key again replaces its value.
  void SetAttribute(const qeString& key, const qeString& value) { m_attributes.SetAt(key, value); }
  void SetProperty(const qeString& key, const qeString& value) { m_properties.SetAt(key, value); }
  // Copy of the value, empty when the key is absent.
  qeString GetAttribute(const qeString& key) const;
  qeString GetPropertyValue(const qeString& key) const;

  qeTextMap::Iterator GetAttributeIterator() const { return m_attributes.GetIterator(); }
  qeTextMap::Iterator GetPropertyIterator() const { return m_properties.GetIterator(); }
  const qeTextMap& GetAttributes() const { return m_attributes; }
  const qeTextMap& GetProperties() const { return m_properties; }

  // Sets every entry of the other holder into this one, the other's values
  // winning.
  void MergeFrom(const qeCadAttr& other);

 private:
  qeTextMap m_attributes;
  qeTextMap m_properties;
};

// Archive form of one text map: a 32-bit count, then key and value per entry
// in key order. The reader merges and checks the count against the bytes
// left.
void qeWriteTextMap(qeArchive& archive, const qeTextMap& map);
void qeReadTextMap(qeArchive& archive, qeTextMap& map);

}  // namespace qeLibrary
