// The used layers of a board from its spatial index: a walk of every node
// of the quadtree, which holds each child of the board once.
#include "model/qeLibBoard.h"

#include <vector>

namespace qeLibrary {

namespace {

void WalkNode(const qeNodeQuad<qeCadPcb>* node, qeContainerMap<uint32_t, bool>& layers) {
  // An explicit stack: a deep tree of a large board must not grow the call
  // stack with it.
  std::vector<const qeNodeQuad<qeCadPcb>*> pending{node};
  while (!pending.empty()) {
    const qeNodeQuad<qeCadPcb>* n = pending.back();
    pending.pop_back();
    if (n == nullptr) continue;
    for (auto it = n->GetIterator(); it.GetNode() != nullptr;) {
      const qeCadPcb* object = it.GetNext();
      if (object != nullptr) layers.SetAt(static_cast<uint32_t>(object->GetLayer()), true);
    }
    if (!n->IsLeaf())
      for (int i = 0; i < 4; ++i) pending.push_back(n->GetChild(i));
  }
}

}  // namespace

void qeLibBoard::CollectUsedLayers(qeContainerMap<uint32_t, bool>& layers) const {
  layers.RemoveAll();
  const int n = GetConductorLayerCount();
  for (int layer = 1; layer < n; ++layer) layers.SetAt(static_cast<uint32_t>(layer), true);
  if (n > 0) layers.SetAt(static_cast<uint32_t>(qeCadPcb::LAYER_BOTTOM), true);
  if (const auto* root = m_quadTree.GetRoot(); root != nullptr) {
    WalkNode(root, layers);
    return;
  }
  const auto& children = GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (const qeCadPcb* child = children.GetAt(i); child != nullptr)
      layers.SetAt(static_cast<uint32_t>(child->GetLayer()), true);
}

}  // namespace qeLibrary
