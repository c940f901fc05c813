// qePcbGfx, the base of the board's graphic objects (dimensions, review
// comments, shapes, labels), and the list of graphic children that each of
// them owns.
#pragma once

#include "foundation/qeContainerLinear.h"
#include "model/qeCadPcb.h"

namespace qeLibrary {

// An object with a list of children of type T, appended at the tail.
template <class T>
class qeInterfaceComposite {
 public:
  qeInterfaceComposite() = default;
  qeInterfaceComposite(const qeInterfaceComposite&) = delete;
  qeInterfaceComposite& operator=(const qeInterfaceComposite&) = delete;
  virtual ~qeInterfaceComposite() = default;

  virtual void AddChild(T child) { m_children.AddTail(child); }
  qeIteratorLinear<T> GetIterator() const { return m_children.GetIterator(); }
  const qeContainerLinear<T>& GetChildren() const { return m_children; }
  int32_t GetChildCount() const { return m_children.GetCount(); }

 protected:
  qeContainerLinear<T> m_children;
};

class qePcbGfx : public qeCadPcb, public qeInterfaceComposite<qePcbGfx*> {
 public:
  ~qePcbGfx() override;

  // qeCadPcb's record, then the graphic child list.
  void Write(qeArchive& archive) const override;
  // qeCadPcb's record, then the child list in archives from
  // QE_VERSION_GFX_CHILDREN; older archives have none.
  void Read(qeArchive& archive) override;
  // The base reset, layer id 0, every child deleted and the list emptied.
  void Reset() override;

  // The object owns what it is given; a child's owner becomes this object.
  void AddChild(qePcbGfx* child) override;

 protected:
  explicit qePcbGfx(qeObjCad* owner = nullptr, uint32_t typeCode = QE_TYPE_PCBGFX)
      : qeCadPcb(owner, typeCode) {}
  // Deep copies of the other's children are appended.
  void XCopyChildren(const qePcbGfx& other);

 private:
  void XDeleteChildren();
};

}  // namespace qeLibrary
