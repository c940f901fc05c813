/*
 * Resets, copies and streams the data fields of a review comment. Write and Read go through the
 * fields in the same order, so a field added to one needs the same place in the other.
 */
#include "model/qePcbReviewData.h"

#include "foundation/qeArchive.h"
#include "foundation/qeTime.h"

namespace qeLibrary {

qeGfxReview* qeGfxReview::Clone() const {
  auto* copy = new qeGfxReview();
  copy->CopyFrom(*this);
  return copy;
}

// The constructor calls this, and there this version runs even for a derived object, because a
// virtual call in a constructor does not reach an override.
void qeGfxReview::Reset() {
  m_subject.Empty();
  m_reviewer.Empty();
  m_reviewId.Empty();
  m_timeStamp.Empty();
  m_comment.Empty();
  flagState = FLAG_FOLLOW_UP;
  expanded = 0;
  m_viewRect = qeRect();
}

void qeGfxReview::CopyFrom(const qeGfxReview& other) {
  if (&other == this) return;
  m_subject = other.m_subject;
  m_reviewer = other.m_reviewer;
  m_reviewId = other.m_reviewId;
  m_timeStamp = other.m_timeStamp;
  m_comment = other.m_comment;
  m_viewRect = other.m_viewRect;
  flagState = other.flagState;
  expanded = other.expanded;
}

void qeGfxReview::Write(qeArchive& archive) const {
  archive.WriteString(m_subject);
  archive.WriteString(m_reviewer);
  archive.WriteString(m_reviewId);
  archive.WriteString(m_timeStamp);
  archive.WriteString(m_comment);
  archive << flagState << expanded;
  archive.WritePoint(m_viewRect);
}

void qeGfxReview::Read(qeArchive& archive) {
  archive.ReadString(m_subject);
  archive.ReadString(m_reviewer);
  archive.ReadString(m_reviewId);
  archive.ReadString(m_timeStamp);
  archive.ReadString(m_comment);
  archive >> flagState >> expanded;
  archive.ReadPoint(m_viewRect);
}

qeString qeGfxReview::MakeTimeStamp() {
  qeTime now;
  now.SetToLocalNow();
  qeString text;
  // Month 3 becomes 03, so stamps with four-digit years sort by time as plain text.
  text.Format("%d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day, now.hour,
              now.minute, now.second);
  return text;
}

}  // namespace qeLibrary
