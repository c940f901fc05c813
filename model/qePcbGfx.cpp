#include "model/qePcbGfx.h"

#include "foundation/qeArchive.h"
#include "model/qeTypedObject.h"

namespace qeLibrary {

qePcbGfx::~qePcbGfx() { XDeleteChildren(); }

void qePcbGfx::Write(qeArchive& archive) const {
  qeCadPcb::Write(archive);
  qeWriteGfxList(archive, GetChildren());
}

void qePcbGfx::Read(qeArchive& archive) {
  qeCadPcb::Read(archive);
  if (archive.GetVersion() < QE_VERSION_GFX_CHILDREN) return;
  if (HasChildList()) {
    qeReadGfxList(archive, *IChildren());
    return;
  }
  // Read aside and kept only when the record has children, so that a
  // childless graphic stays without a list.
  qeContainerLinear<qePcbGfx*> read;
  qeReadGfxList(archive, read);
  if (read.GetCount() == 0) return;
  if (qeContainerLinear<qePcbGfx*>* children = IChildren())
    children->Swap(read);
  else
    while (read.GetCount() > 0) delete read.RemoveHead();
}

void qePcbGfx::Reset() {
  qeCadPcb::Reset();
  XDeleteChildren();
}

void qePcbGfx::AddChild(qePcbGfx* child) {
  if (child == nullptr) return;
  child->SetOwner(this);
  qeContainerLinear<qePcbGfx*>* children = IChildren();
  if (children == nullptr || children->AddTail(child) == nullptr) delete child;
}

void qePcbGfx::XCopyChildren(const qePcbGfx& other) {
  for (auto it = other.GetIterator(); it.GetNode() != nullptr; it++) {
    const qePcbGfx* child = it.GetNode()->value;
    if (child != nullptr) AddChild(static_cast<qePcbGfx*>(child->Clone()));
  }
}

void qePcbGfx::XDeleteChildren() {
  if (!HasChildList()) return;
  qeContainerLinear<qePcbGfx*>& children = *IChildren();
  while (children.GetCount() > 0) delete children.RemoveHead();
}

}  // namespace qeLibrary
