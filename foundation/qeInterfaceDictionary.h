// A map from item pointer to node pointer with insert-or-replace: the base
// of spatial indexes that remember which node received each item.
//
// Neither items nor nodes are owned. Keys are ordered by address, so a walk
// over the dictionary must never decide the order of anything written out.
#pragma once

#include <cstdint>

#include "foundation/qeContainerMap.h"

namespace qeLibrary {

template <class Item, class Node>
class qeInterfaceDictionary {
 public:
  qeInterfaceDictionary() = default;
  qeInterfaceDictionary(const qeInterfaceDictionary&) = delete;
  qeInterfaceDictionary& operator=(const qeInterfaceDictionary&) = delete;
  virtual ~qeInterfaceDictionary() = default;

  // Records the node of an item, replacing an earlier record.
  void SetAt(Item* item, Node* node) { m_dictionary.SetAt(item, node); }
  // The recorded node, null when the item has none.
  Node* Lookup(Item* item) const { return m_dictionary.Lookup(item); }
  void RemoveKey(Item* item) { m_dictionary.RemoveKey(item); }
  int32_t GetCount() const { return m_dictionary.GetCount(); }
  // Forgets every record; derived indexes extend it to empty themselves.
  virtual void RemoveAll() { m_dictionary.RemoveAll(); }

 protected:
  qeContainerMap<Item*, Node*> m_dictionary;
};

}  // namespace qeLibrary
