// qePcbReview: a review comment on a board with its markup (shapes and
// dimensions drawn on the board) and its replies, which are review comments
// themselves. The comment owns its markup and its replies.
#pragma once

#include <cstdint>

#include "foundation/qeContainerVector.h"
#include "model/qePcbGraphic.h"
#include "model/qePcbReviewData.h"

namespace qeLibrary {

class qePcbDim;
class qePcbShape;
class qeTransform;

class qePcbReview : public qePcbGfx, public qeGfxReview {
 public:
  // The layer of review comments, their replies and their markup.
  static constexpr int32_t LAYER_REVIEW = 0x60002000;

  // Flag state "cleared", expanded, time stamp now, no markup, no replies.
  explicit qePcbReview(qeObjCad* owner = nullptr);
  ~qePcbReview() override;

  // The graphic base record, the review data, then the markup shapes, the
  // markup dimensions and the replies, each list a count and one typed
  // record (or 0 for an empty entry) per entry.
  void Write(qeArchive& archive) const override;
  // The same; the lists are replaced by what the record holds and the
  // objects read are owned by this comment. Ends with XUpdateBoundBox.
  void Read(qeArchive& archive) override;
  // Graphic reset, time stamp now, flag cleared, expanded; markup and
  // replies deleted. Subject, reviewer, id, comment and view rectangle stay.
  void Reset() override;
  // Moves the markup shapes and dimensions; replies stay where they are and
  // the box is not recomputed.
  void Transform(const qeTransform& transform) override;
  // The box around the markup, the replies and the markup dimensions, grown
  // by 10 % of its width and height on each side; zero with none.
  void XUpdateBoundBox() override;
  void Link(qeCadPcb* board) override;
  // Own flags 0 and every markup object and reply plain.
  bool IsPlain() const override;
  // Base fields, review data, and copies of the markup and replies (owned
  // by the copy); the graphic children and attributes are not copied.
  qePcbReview* Clone() const override;
  void CopyFrom(const qePcbReview& other);

  // Takes a reply (a review comment), a markup dimension or a markup shape
  // into this comment, which becomes its owner. A markup shape moves to the
  // review layer and gives an empty comment its text; markup updates the
  // time stamp. Other objects are not taken (the caller keeps them). False
  // only for null.
  bool AddChild(qeCadPcb* child);
  // A new reply (flag state "reply", this comment's reviewer) taken into
  // this comment; the caller fills in its id, subject, layer and view.
  qePcbReview* CreateReply();
  // Removes the reply from this comment and deletes it; the time stamp is
  // updated. A reply of another comment (or any other pointer) is left
  // alone: false, nothing removed and nothing deleted.
  bool RemoveReply(qePcbReview* reply);
  // Takes a markup shape or dimension of this comment out of its list and
  // deletes it; the time stamp is renewed and the box recomputed. Anything
  // else is left alone: false, nothing deleted.
  bool RemoveMarkup(qeCadPcb* markup);
  // The time stamp becomes the current local time.
  void SetTimeStamp() { m_timeStamp = MakeTimeStamp(); }

  const qeContainerVector<qePcbShape*>& GetMarkupShapes() const { return m_shapes; }
  const qeContainerVector<qePcbDim*>& GetMarkupDims() const { return m_dims; }
  const qeContainerVector<qePcbReview*>& GetReplies() const { return m_replies; }
  qePcbLayer* GetLayerRef() const { return m_pLayer; }

 private:
  void XDeleteMarkupAndReplies();

  qeContainerVector<qePcbShape*> m_shapes;
  qeContainerVector<qePcbDim*> m_dims;
  qeContainerVector<qePcbReview*> m_replies;
  qePcbLayer* m_pLayer = nullptr;
};

}  // namespace qeLibrary
