/*
 * Stores, loads and copies a review comment together with the markup shapes it owns.
 */
#include "model/qeSchReview.h"

#include "foundation/qeArchive.h"
#include "model/qeSchChildren.h"

namespace qeLibrary {

qeSchReview::~qeSchReview() { qeDeleteAll(m_shapes); }

void qeSchReview::Write(qeArchive& archive) const {
  qeObjCad::Write(archive);
  qeGfxReview::Write(archive);
  qeWriteSchVector(archive, m_shapes);
}

// The three parts must be read in the order Write stores them. The shapes get this comment as
// their owner.
void qeSchReview::Read(qeArchive& archive) {
  qeObjCad::Read(archive);
  qeGfxReview::Read(archive);
  qeReadSchVector(archive, m_shapes, this);
}

void qeSchReview::Reset() {
  qeObjCad::Reset();
  qeGfxReview::Reset();
  SetTypeCode(QE_TYPE_SCHREVIEW);
  qeDeleteAll(m_shapes);
}

qeSchReview* qeSchReview::Clone() const {
  auto* copy = new qeSchReview();
  copy->XCopySch(*this, false);
  copy->qeGfxReview::CopyFrom(*this);
  // Null slots are skipped, so the copy may hold fewer slots than the source.
  for (int32_t i = 0; i < m_shapes.GetCount(); ++i)
    if (m_shapes.GetAt(i) != nullptr) copy->AddShape(m_shapes.GetAt(i)->Clone());
  return copy;
}

void qeSchReview::AddShape(qeSchShape* shape) { qeSchAdopt(m_shapes, shape, this); }

}  // namespace qeLibrary
