/*
 * Decides which reviews and replies pass, testing flag state, then reviewer, then search text. The
 * reviewer map holds a shown state per name; RebuildReviewers refreshes it from the board, the
 * toggles change it, and Accept reads it. A name not in the map counts as shown, so a reviewer who
 * is new since the last rebuild is not hidden.
 */
#include "view/qeReviewFilter.h"

#include <algorithm>
#include <string>

#include "model/qeLibBoard.h"
#include "model/qePcbReview.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

namespace {

// Folds A to Z alone, so the bytes of accented UTF-8 letters must match exactly. Null text becomes
// an empty string.
std::string Lower(const qeString& text) {
  const char* chars = text.GetText();
  std::string out = chars != nullptr ? chars : "";
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return out;
}

// The needle must already have gone through Lower; a capital A to Z left in it could not match.
bool Contains(const qeString& text, const std::string& lowerNeedle) {
  return Lower(text).find(lowerNeedle) != std::string::npos;
}

const qePcbReview* OwnerReview(const qePcbReview* reply) {
  const qeObject* owner = reply->GetOwner();
  return owner != nullptr && owner->GetTypeCode() == QE_TYPE_PCBREVIEW ? static_cast<const qePcbReview*>(owner)
                                                                      : nullptr;
}

}  // namespace

bool qeReviewFilter::MatchText(const qePcbReview* review) const {
  if (review == nullptr) return false;
  if (m_searchText.IsEmpty()) return true;
  const std::string needle = Lower(m_searchText);
  const bool inReviewer = m_searchReviewers != 0 && Contains(review->GetReviewer(), needle);
  const bool inComment = m_searchComments != 0 && Contains(review->GetComment(), needle);
  if (m_searchReviewers != 0 && m_searchComments != 0) return inReviewer || inComment;
  if (m_searchReviewers != 0) return inReviewer;
  if (m_searchComments != 0) return inComment;
  // With both search fields switched off the text restricts nothing.
  return true;
}

bool qeReviewFilter::Accept(const qePcbReview* review) const {
  if (review == nullptr) return false;
  // A reply's own flag state just marks it as a reply, so the state switches are tested against
  // the review it answers.
  const bool reply = review->flagState == qeGfxReview::FLAG_REPLY;
  const qePcbReview* owner = reply ? OwnerReview(review) : nullptr;
  const int32_t state = owner != nullptr ? owner->flagState : review->flagState;
  if ((state == qeGfxReview::FLAG_FOLLOW_UP && m_showFollowUp == 0) ||
      (state == qeGfxReview::FLAG_COMPLETE && m_showComplete == 0) ||
      (state == qeGfxReview::FLAG_CLEARED && m_showNoFlag == 0))
    return false;
  // This must run before a reply is swapped for its owner below: a reply is hidden by its own
  // reviewer, not by the owner's.
  const qeString reviewer = review->GetReviewer();
  if (m_reviewers.Contains(reviewer) && !m_reviewers.Lookup(reviewer)) return false;
  if (reply) {
    if (owner == nullptr) return true;
    review = owner;
  }
  // From here a reply stands for its whole thread: if the text is found in the review or in one of
  // its replies, the review and its replies all pass this test.
  if (MatchText(review)) return true;
  const qeContainerVector<qePcbReview*>& replies = review->GetReplies();
  for (int32_t i = 0; i < replies.GetCount(); ++i)
    if (replies.GetAt(i) != nullptr && MatchText(replies.GetAt(i))) return true;
  return false;
}

bool qeReviewFilter::IsShowingAll() const {
  if (m_showFollowUp == 0 || m_showComplete == 0 || m_showNoFlag == 0) return false;
  for (auto it = m_reviewers.GetIterator(); it.GetNode() != nullptr; it++)
    if (!it.GetNode()->value) return false;
  return true;
}

void qeReviewFilter::RebuildReviewers(const qeLibBoard* board) {
  ReviewerMap rebuilt;
  // Reads the old map while the new one is filled, which is how a hidden reviewer stays hidden;
  // the old map is replaced at the end.
  auto keep = [&](const qePcbReview* review) {
    const qeString name = review->GetReviewer();
    rebuilt.SetAt(name, m_reviewers.Contains(name) ? m_reviewers.Lookup(name) : true);
  };
  if (board != nullptr) {
    const qeContainerVector<qeCadPcb*>& children = board->GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      const qeCadPcb* child = children.GetAt(i);
      if (child == nullptr || child->GetTypeCode() != QE_TYPE_PCBREVIEW) continue;
      const auto* review = static_cast<const qePcbReview*>(child);
      keep(review);
      const qeContainerVector<qePcbReview*>& replies = review->GetReplies();
      for (int32_t r = 0; r < replies.GetCount(); ++r)
        if (replies.GetAt(r) != nullptr) keep(replies.GetAt(r));
    }
  }
  m_reviewers = rebuilt;
}

void qeReviewFilter::SetAllReviewers(bool shown) {
  // The keys come from the map itself, so this changes values and adds no names.
  for (auto it = m_reviewers.GetIterator(); it.GetNode() != nullptr; it++) m_reviewers.SetAt(it.GetKey(), shown);
}

void qeReviewFilter::ToggleReviewer(const qeString& name) {
  if (m_reviewers.Contains(name)) m_reviewers.SetAt(name, !m_reviewers.Lookup(name));
}

void qeReviewFilter::ToggleAllReviewers() {
  bool allShown = true;
  for (auto it = m_reviewers.GetIterator(); it.GetNode() != nullptr; it++)
    if (!it.GetNode()->value) allShown = false;
  SetAllReviewers(!allShown);
}

}  // namespace qeLibrary
