// N-ary tree: each qeContainerTree is one node holding a value, a link to its
// parent and an owned list of child trees.
//
// Users grow a tree themselves: create a child with new, set its value and
// parent, and append it with children->AddTail(child). Deleting a tree deletes
// every child tree below it, children first; values are never deleted (their
// owner deletes them before the root). When the child list could not be
// allocated (reported as QEMSG_COMMON_MEMORYOVER), `children` is null and the
// tree has no children; users test it before appending.
#pragma once

#include <new>

#include "foundation/qeContainerLinear.h"
#include "foundation/qeContainerReport.h"
#include "foundation/qeInterfaceSync.h"

namespace qeLibrary {

template <class V>
class qeContainerTree : public qeInterfaceSync {
 public:
  using ChildList = qeContainerLinear<qeContainerTree*>;

  qeContainerTree() : children(new (std::nothrow) ChildList) {
    if (children == nullptr) qeContainerReportMemory();
  }
  // Owns its child trees: not copied.
  qeContainerTree(const qeContainerTree&) = delete;
  qeContainerTree& operator=(const qeContainerTree&) = delete;
  ~qeContainerTree() override { RemoveAll(); }

  // Deletes every child tree and then the child list itself; run by the
  // destructor. Afterwards the tree has no child list.
  void RemoveAll() {
    if (children == nullptr) return;
    for (auto* node = children->GetHead(); node != nullptr; node = node->next) delete node->value;
    children->RemoveAll();
    delete children;
    children = nullptr;
  }

  V value{};
  qeContainerTree* parent = nullptr;
  ChildList* children;
};

}  // namespace qeLibrary
