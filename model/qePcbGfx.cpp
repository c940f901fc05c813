#include "model/qePcbGfx.h"

#include "foundation/qeArchive.h"
#include "model/qeTypedObject.h"

namespace qeLibrary {

qePcbGfx::~qePcbGfx() { XDeleteChildren(); }

void qePcbGfx::Write(qeArchive& archive) const {
  qeCadPcb::Write(archive);
  qeWriteGfxList(archive, m_children);
}

void qePcbGfx::Read(qeArchive& archive) {
  qeCadPcb::Read(archive);
  if (archive.GetVersion() >= QE_VERSION_GFX_CHILDREN) qeReadGfxList(archive, m_children);
}

void qePcbGfx::Reset() {
  qeCadPcb::Reset();
  XDeleteChildren();
}

void qePcbGfx::AddChild(qePcbGfx* child) {
  if (child == nullptr) return;
  child->SetOwner(this);
  if (m_children.AddTail(child) == nullptr) delete child;
}

void qePcbGfx::XCopyChildren(const qePcbGfx& other) {
  for (auto it = other.GetIterator(); it.GetNode() != nullptr; it++) {
    const qePcbGfx* child = it.GetNode()->value;
    if (child != nullptr) AddChild(static_cast<qePcbGfx*>(child->Clone()));
  }
}

void qePcbGfx::XDeleteChildren() {
  while (m_children.GetCount() > 0) delete m_children.RemoveHead();
}

}  // namespace qeLibrary
