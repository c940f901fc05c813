// qePcbGfx, the base of the board's graphic objects (dimensions, review
// comments, shapes, labels), and the list of graphic children that each of
// them owns.
#pragma once

#include <memory>
#include <new>

#include "foundation/qeContainerLinear.h"
#include "foundation/qeContainerReport.h"
#include "model/qeCadPcb.h"

namespace qeLibrary {

// An object with a list of children of type T, appended at the tail. The
// list is made with the first child: most graphics of a board (millions of
// shapes) never have one, and an empty list would cost each of them its
// full size.
template <class T>
class qeInterfaceComposite {
 public:
  qeInterfaceComposite() = default;
  qeInterfaceComposite(const qeInterfaceComposite&) = delete;
  qeInterfaceComposite& operator=(const qeInterfaceComposite&) = delete;

  qeIteratorLinear<T> GetIterator() const { return GetChildren().GetIterator(); }
  const qeContainerLinear<T>& GetChildren() const { return m_pChildren != nullptr ? *m_pChildren : IEmpty(); }
  int32_t GetChildCount() const { return m_pChildren != nullptr ? m_pChildren->GetCount() : 0; }

 protected:
  // Not deleted through this base: the owner class deletes its children.
  ~qeInterfaceComposite() = default;

  bool HasChildList() const { return m_pChildren != nullptr; }
  // The list, made when missing; null (reported) when it cannot be made.
  qeContainerLinear<T>* IChildren() {
    if (m_pChildren == nullptr) {
      m_pChildren.reset(new (std::nothrow) qeContainerLinear<T>());
      if (m_pChildren == nullptr) qeContainerReportMemory();
    }
    return m_pChildren.get();
  }

 private:
  static const qeContainerLinear<T>& IEmpty() {
    static const qeContainerLinear<T> empty;
    return empty;
  }

  std::unique_ptr<qeContainerLinear<T>> m_pChildren;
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
  void AddChild(qePcbGfx* child);

 protected:
  explicit qePcbGfx(qeObjCad* owner = nullptr, uint32_t typeCode = QE_TYPE_PCBGFX)
      : qeCadPcb(owner, typeCode) {}
  // Deep copies of the other's children are appended.
  void XCopyChildren(const qePcbGfx& other);

 private:
  void XDeleteChildren();
};

}  // namespace qeLibrary
