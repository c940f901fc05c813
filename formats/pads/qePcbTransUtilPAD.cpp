#include "formats/pads/qePcbTransUtilPAD.h"

#include "model/qePcbGraphicLabel.h"

namespace qeLibrary {

namespace {

// Per thread: a PADS read on the loader thread and a PADS write on an
// export thread must never see each other's settings.
thread_local qePcbTransUtilPAD* t_current = nullptr;

void FreeMiscTexts(qePadsMiscNode* node) {
  // Iterative: the tree may be as deep as the file made it.
  qeContainerVector<qePadsMiscNode*> todo;
  todo.Add(node);
  while (todo.GetCount() > 0) {
    qePadsMiscNode* n = todo.GetAt(todo.GetCount() - 1);
    todo.RemoveAt(todo.GetCount() - 1);
    delete[] n->value;
    n->value = nullptr;
    if (n->children == nullptr) continue;
    for (auto* c = n->children->GetHead(); c != nullptr; c = c->next) todo.Add(c->value);
  }
}

}  // namespace

qePcbTransUtilPAD::qePcbTransUtilPAD() {
  vecPoint.SetCapacity(30000);
  t_current = this;
}

qePcbTransUtilPAD::~qePcbTransUtilPAD() {
  if (t_current == this) t_current = nullptr;
  qePadsDeleteAll(vecText);
  qePadsDeleteAll(vecLines);
  qePadsDeleteAll(vecVia);
  qePadsDeleteAll(vecDecal);
  qePadsDeleteAll(vecPartType);
  qePadsDeleteAll(vecPart);
  qePadsDeleteAll(vecSignal);
  qePadsDeleteAll(vecPour);
  FreeMiscTree();
  ClearPairRecord();
  delete pLblScratch;
}

void qePcbTransUtilPAD::ClearPairRecord() {
  for (auto it = mapPairRecord.GetIterator(); it.GetNode() != nullptr;) delete it.GetNext();
  mapPairRecord.RemoveAll();
}

qePcbTransUtilPAD* qePcbTransUtilPAD::Current() { return t_current; }

void qePcbTransUtilPAD::MakeCurrent() { t_current = this; }

void qePcbTransUtilPAD::FreeMiscTree() {
  // The whole tree goes from its root, wherever the last entry left pAux1:
  // a file with unbalanced braces must not leak the levels above it.
  if (pAux2 != nullptr) {
    FreeMiscTexts(pAux2);
    delete pAux2;
  }
  pAux1 = nullptr;
  pAux2 = nullptr;
}

}  // namespace qeLibrary
