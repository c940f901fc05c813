// The view's saved layer sets (the map the view record writes into
// documents).
#include "view/qePCBView.h"

namespace qeLibrary {

void qePCBView::SetLayerSet(const qeString& name, qeDisplayDB* set) {
  qeDisplayDB* before = m_savedViews.Lookup(name);
  if (before != set) delete before;
  if (set != nullptr) set->SetOwner(this);
  m_savedViews.SetAt(name, set);
}

qeDisplayDB* qePCBView::RemoveLayerSet(const qeString& name) { return m_savedViews.RemoveKey(name); }

}  // namespace qeLibrary
