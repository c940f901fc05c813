// A serialisable two-level table of flags: class key (an object's type
// code) and item key (a layer id or another number the user chooses) to one
// bool. Base of the display visibility tables and the pick filters, which
// override Lookup.
#pragma once

#include <cstdint>

#include "foundation/qeArchive.h"
#include "foundation/qeObject.h"

namespace qeLibrary {

// Item key that callers use for "every item of the class"; Lookup itself
// does not fall back to it.
constexpr uint32_t QE_FILTER_ALL_ITEMS = 0xFFFFFFFF;

class qeObjectFilter : public qeInterfaceSerialize {
 public:
  qeObjectFilter() = default;
  qeObjectFilter(const qeObjectFilter&) = delete;
  qeObjectFilter& operator=(const qeObjectFilter&) = delete;
  ~qeObjectFilter() override;

  // The outer map in the filter-map form.
  void Write(qeArchive& archive) const override;
  // Replaces the whole content with what the archive holds.
  void Read(qeArchive& archive) override;
  // The stored flag; false when the class, its inner map or the item is
  // absent.
  virtual bool Lookup(uint32_t classKey, uint32_t itemKey) const;
  virtual void Clear();

  // Sets the flag, creating the class's inner map when needed.
  void SetAt(uint32_t classKey, uint32_t itemKey, bool flag);
  // Deletes every inner map and empties the table.
  void RemoveAll();
  // Becomes a copy of the source (empty for null); null inner maps of the
  // source are not copied.
  void CopyFrom(const qeObjectFilter* source);

  const qeFilterMap& GetMap() const { return m_map; }

 private:
  qeFilterMap m_map;
};

}  // namespace qeLibrary
