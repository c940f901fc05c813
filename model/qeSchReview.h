// A review comment on a schematic sheet: the review data shared with the
// board (subject, reviewer, comment, ...) and its markup shapes.
#pragma once

#include "foundation/qeContainerVector.h"
#include "model/qePcbReviewData.h"
#include "model/qeSchGfx.h"

namespace qeLibrary {

class qeSchReview : public qeCadSch, public qeGfxReview {
 public:
  explicit qeSchReview(qeObjCad* owner = nullptr) : qeCadSch(QE_TYPE_SCHREVIEW, owner) {}
  ~qeSchReview() override;

  // The qeObjCad record, the review data, the markup shapes as a vector
  // record.
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  void Reset() override;
  // A review comment keeps the rectangle it was given or read with.
  void Transform(const qeTransform&) override {}
  void XUpdateBoundBox() override {}
  void Scale(double) override {}
  // Base fields, the review data and clones of the markup shapes.
  qeSchReview* Clone() const override;

  const qeContainerVector<qeSchShape*>& GetShapes() const { return m_shapes; }
  // Takes ownership; the shape's owner becomes the comment.
  void AddShape(qeSchShape* shape);

 private:
  qeContainerVector<qeSchShape*> m_shapes;
};

}  // namespace qeLibrary
