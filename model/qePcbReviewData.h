// qeGfxReview: what board and schematic review comments share: subject,
// reviewer, review id, time stamp, comment text, follow-up flag and the view
// rectangle in which the comment was made.
#pragma once

#include <cstdint>

#include "foundation/qeString.h"
#include "geometry/qeRect.h"

namespace qeLibrary {

class qeArchive;
class qeTransform;

class qeGfxReview {
 public:
  // Flag states. Replies carry no flag of their own.
  static constexpr int32_t FLAG_FOLLOW_UP = 0;
  static constexpr int32_t FLAG_COMPLETE = 1;
  static constexpr int32_t FLAG_CLEARED = 2;
  static constexpr int32_t FLAG_REPLY = 3;

  qeGfxReview() { Reset(); }
  qeGfxReview(const qeGfxReview&) = delete;
  qeGfxReview& operator=(const qeGfxReview&) = delete;
  virtual ~qeGfxReview() = default;

  virtual qeGfxReview* Clone() const;
  // Empty texts, flag state 0, not expanded, zero view rectangle.
  virtual void Reset();
  // Review data has no geometry of its own.
  virtual void Transform(const qeTransform&) {}
  // Five texts, flag state (32 bits), expanded (one byte), view rectangle.
  virtual void Write(qeArchive& archive) const;
  // The same; the view rectangle is four 4-byte floats before
  // QE_VERSION_DOUBLES.
  virtual void Read(qeArchive& archive);
  void CopyFrom(const qeGfxReview& other);

  qeString GetSubject() const { return m_subject; }
  qeString GetReviewer() const { return m_reviewer; }
  qeString GetReviewId() const { return m_reviewId; }
  qeString GetTimeStamp() const { return m_timeStamp; }
  qeString GetComment() const { return m_comment; }
  qeRect GetViewRect() const { return m_viewRect; }
  void SetSubject(const qeString& text) { m_subject = text; }
  void SetReviewer(const qeString& text) { m_reviewer = text; }
  void SetReviewId(const qeString& text) { m_reviewId = text; }
  void SetTimeStampText(const qeString& text) { m_timeStamp = text; }
  void SetComment(const qeString& text) { m_comment = text; }
  void SetViewRect(const qeRect& rect) { m_viewRect = rect; }

  // The current local time as "yyyy-mm-dd hh:mm:ss".
  static qeString MakeTimeStamp();

  // Read and written directly by the review panes.
  int32_t flagState = FLAG_FOLLOW_UP;
  // 1 when the replies are shown expanded in the review grid.
  uint8_t expanded = 0;

 protected:
  qeString m_subject;
  qeString m_reviewer;
  qeString m_reviewId;
  qeString m_timeStamp;
  qeString m_comment;
  qeRect m_viewRect;
};

}  // namespace qeLibrary
