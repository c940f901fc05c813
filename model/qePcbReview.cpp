/*
 * Keeps a review comment on a board together with its markup shapes, dimensions and replies, which
 * are reviews themselves and so form a tree. The review owns everything in its three lists:
 * AddChild takes objects in, the remove methods delete them, and the destructor deletes what is
 * left. Box, plainness test and copying all descend through the replies. Changes to the markup
 * renew the time stamp and the box.
 */
#include "model/qePcbReview.h"

#include "foundation/qeArchive.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicShape.h"
#include "model/qeTypedObject.h"

namespace qeLibrary {

namespace {

template <class T>
void DeleteAll(qeContainerVector<T*>& list) {
  // The objects are deleted while the list still points to them, and the list is emptied
  // afterwards so that no dead pointers remain.
  for (int32_t i = 0; i < list.GetCount(); ++i) delete list.GetAt(i);
  list.RemoveAll();
}

template <class T>
bool AllPlain(const qeContainerVector<T*>& list) {
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    const T* object = list.GetAt(i);
    // Null entries do not count against the list, and an empty list is plain.
    if (object != nullptr && !object->IsPlain()) return false;
  }
  return true;
}

// Takes each object's box after updating it: an empty box takes the
// object's box (`whenZeroArea` also replaces a box without area), otherwise
// a non-empty box of the object extends it.
template <class T>
void CoverBoxes(const qeContainerVector<T*>& list, qeRect& box, bool whenZeroArea) {
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    T* object = list.GetAt(i);
    if (object == nullptr) continue;
    // For a reply this runs the whole update again one level down, so its box is current before it
    // is read.
    object->XUpdateBoundBox();
    const qeRect& child = object->GetBoundBox();
    if (box.IsEmpty() || (whenZeroArea && box.GetArea() == 0))
      box = child;
    else if (!child.IsEmpty())
      box.Extend(child);
  }
}

template <class T>
void CloneInto(const qeContainerVector<T*>& from, qeContainerVector<T*>& to, qeObject* owner) {
  for (int32_t i = 0; i < from.GetCount(); ++i) {
    const T* object = from.GetAt(i);
    if (object == nullptr) continue;
    T* copy = object->Clone();
    // Cloning a review also copies its owner, so the new owner has to be set after the clone is
    // made.
    copy->SetOwner(owner);
    to.Add(copy);
  }
}

}  // namespace

qePcbReview::qePcbReview(qeObjCad* owner) : qePcbGfx(owner, QE_TYPE_PCBREVIEW) {
  flagState = FLAG_CLEARED;
  expanded = 1;
  SetTimeStamp();
}

qePcbReview::~qePcbReview() { XDeleteMarkupAndReplies(); }

void qePcbReview::XDeleteMarkupAndReplies() {
  DeleteAll(m_shapes);
  DeleteAll(m_dims);
  DeleteAll(m_replies);
}

void qePcbReview::Write(qeArchive& archive) const {
  qePcbGfx::Write(archive);
  qeGfxReview::Write(archive);
  qeWriteOptionalList(archive, m_shapes);
  qeWriteOptionalList(archive, m_dims);
  qeWriteOptionalList(archive, m_replies);
}

void qePcbReview::Read(qeArchive& archive) {
  qePcbGfx::Read(archive);
  qeGfxReview::Read(archive);
  // The old objects have to be deleted before the lists are filled from the archive.
  XDeleteMarkupAndReplies();
  qeReadOptionalList(archive, m_shapes);
  qeReadOptionalList(archive, m_dims);
  qeReadOptionalList(archive, m_replies);
  // The box is worked out from the lists just read, so this has to come last.
  XUpdateBoundBox();
}

void qePcbReview::Reset() {
  qePcbGfx::Reset();
  SetTypeCode(QE_TYPE_PCBREVIEW);
  SetTimeStamp();
  flagState = FLAG_CLEARED;
  expanded = 1;
  XDeleteMarkupAndReplies();
  m_pLayer = nullptr;
}

// The box is not updated here; XUpdateBoundBox has to follow.
void qePcbReview::Transform(const qeTransform& transform) {
  for (int32_t i = 0; i < m_shapes.GetCount(); ++i)
    if (m_shapes.GetAt(i) != nullptr) m_shapes.GetAt(i)->Transform(transform);
  for (int32_t i = 0; i < m_dims.GetCount(); ++i)
    if (m_dims.GetAt(i) != nullptr) m_dims.GetAt(i)->Transform(transform);
}

void qePcbReview::XUpdateBoundBox() {
  qeRect box;
  CoverBoxes(m_shapes, box, true);
  CoverBoxes(m_replies, box, false);
  CoverBoxes(m_dims, box, false);
  // A review without markup keeps an empty box instead of gaining a margin round nothing. A
  // reply's box already has its own margin, so margins add up with each level.
  if (!box.IsEmpty()) box.Inflate(10, 10, 1);
  SetBoundBox(box);
}

void qePcbReview::Link(qeCadPcb* board) { qeLinkGraphicLayer(board, GetLayer(), m_pLayer); }

bool qePcbReview::IsPlain() const {
  return GetFlags() == 0 && AllPlain(m_shapes) && AllPlain(m_dims) && AllPlain(m_replies);
}

qePcbReview* qePcbReview::Clone() const {
  auto* copy = new qePcbReview();
  copy->CopyFrom(*this);
  return copy;
}

void qePcbReview::CopyFrom(const qePcbReview& other) {
  // Without this test, copying a review onto itself would delete the very objects that are to be
  // cloned.
  if (&other == this) return;
  XCopyPcb(other, false);
  SetOwner(other.GetOwner());
  qeGfxReview::CopyFrom(other);
  XDeleteMarkupAndReplies();
  CloneInto(other.m_shapes, m_shapes, this);
  CloneInto(other.m_replies, m_replies, this);
  CloneInto(other.m_dims, m_dims, this);
}

bool qePcbReview::AddChild(qeCadPcb* child) {
  if (child == nullptr) return false;
  switch (child->GetTypeCode()) {
    case QE_TYPE_PCBREVIEW:
      if (auto* reply = dynamic_cast<qePcbReview*>(child)) {
        reply->SetOwner(this);
        m_replies.Add(reply);
      }
      break;
    case QE_TYPE_PCBDIM:
      if (auto* dim = dynamic_cast<qePcbDim*>(child)) {
        dim->SetOwner(this);
        m_dims.Add(dim);
        XUpdateBoundBox();
        SetTimeStamp();
      }
      break;
    case QE_TYPE_PCBSHAPE:
      // Aperture shapes share the code but are no markup.
      if (auto* shape = dynamic_cast<qePcbShape*>(child)) {
        shape->SetOwner(this);
        shape->SetLayer(LAYER_REVIEW);
        m_shapes.Add(shape);
        // Only a shape added while the comment is empty supplies it; an existing comment is not
        // overwritten by later shapes.
        if (m_comment.IsEmpty()) m_comment = shape->GetText();
        SetTimeStamp();
        XUpdateBoundBox();
      }
      break;
    default:
      break;
  }
  return true;
}

qePcbReview* qePcbReview::CreateReply() {
  auto* reply = new qePcbReview();
  reply->flagState = FLAG_REPLY;
  reply->SetReviewer(m_reviewer);
  // From here the reply belongs to this review, so the caller may fill it in but must not delete
  // it.
  AddChild(reply);
  return reply;
}

bool qePcbReview::RemoveReply(qePcbReview* reply) {
  for (int32_t i = 0; i < m_replies.GetCount(); ++i) {
    // A null argument matches nothing, even if the list has a null entry. Only direct replies are
    // searched, not replies to replies.
    if (m_replies.GetAt(i) != reply || reply == nullptr) continue;
    m_replies.RemoveAt(i);
    SetTimeStamp();
    delete reply;
    return true;
  }
  return false;
}

bool qePcbReview::RemoveMarkup(qeCadPcb* markup) {
  if (markup == nullptr) return false;
  const auto take = [markup](auto& list) {
    for (int32_t i = 0; i < list.GetCount(); ++i) {
      // Pointers are compared without looking into the object, so one this review does not hold is
      // neither touched nor deleted.
      if (static_cast<qeCadPcb*>(list.GetAt(i)) != markup) continue;
      list.RemoveAt(i);
      return true;
    }
    return false;
  };
  // The dimensions are searched only when the shapes do not hold the object. It has left its list
  // by the time it is deleted, so the box update below does not meet it.
  if (!take(m_shapes) && !take(m_dims)) return false;
  delete markup;
  SetTimeStamp();
  XUpdateBoundBox();
  return true;
}

}  // namespace qeLibrary
