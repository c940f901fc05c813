// What the schematic containers do alike to their lists of children: take a
// child in as its owner, scale them, and gather their bound boxes.
#pragma once

#include <cstdint>

#include "foundation/qeContainerVector.h"
#include "foundation/qeObject.h"
#include "geometry/qeRect.h"

namespace qeLibrary {

// Makes owner the child's owner and appends it; a null child is ignored.
template <class T>
void qeSchAdopt(qeContainerVector<T*>& list, T* child, qeObject* owner) {
  if (child == nullptr) return;
  child->SetOwner(owner);
  list.Add(child);
}

// Scales every child of the list; null slots are skipped.
template <class T>
void qeSchScaleAll(const qeContainerVector<T*>& list, double factor) {
  for (int32_t i = 0; i < list.GetCount(); ++i)
    if (list.GetAt(i) != nullptr) list.GetAt(i)->Scale(factor);
}

// Refreshes the bound box of every child of the list and merges it into box.
template <class T>
void qeSchMergeBounds(const qeContainerVector<T*>& list, qeRect& box) {
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    T* child = list.GetAt(i);
    if (child == nullptr) continue;
    child->XUpdateBoundBox();
    box.Merge(child->GetBoundBox());
  }
}

// The same for labels, whose hidden ones take no room.
template <class T>
void qeSchMergeVisibleBounds(const qeContainerVector<T*>& list, qeRect& box) {
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    T* child = list.GetAt(i);
    if (child == nullptr || !child->IsVisible()) continue;
    child->XUpdateBoundBox();
    box.Merge(child->GetBoundBox());
  }
}

}  // namespace qeLibrary
