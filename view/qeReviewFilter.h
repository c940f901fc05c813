// qeReviewFilter: which review comments and replies the review grid of one
// design view shows: by flag state, by reviewer, and by a search text found
// in the reviewer's name or in the comment (letter case ignored). Not saved
// with the document.
#pragma once

#include <cstdint>

#include "foundation/qeContainerMap.h"
#include "foundation/qeString.h"

namespace qeLibrary {

class qeLibBoard;
class qePcbReview;

class qeReviewFilter {
 public:
  using ReviewerMap = qeContainerMap<qeString, bool>;

  // Whether the grid shows the review or reply.
  bool Accept(const qePcbReview* review) const;
  // Whether the search text is found in the review or reply itself.
  bool MatchText(const qePcbReview* review) const;
  // Every state shown and every known reviewer shown.
  bool IsShowingAll() const;
  // The reviewers now writing on the board, each keeping its shown state
  // (shown when new); those gone are dropped.
  void RebuildReviewers(const qeLibBoard* board);
  void SetAllReviewers(bool shown);
  // Inverts the reviewer's shown state; an unknown name changes nothing.
  void ToggleReviewer(const qeString& name);
  // All shown (or none known): hides them all; else shows them all.
  void ToggleAllReviewers();
  void SetSearchText(const qeString& text) { m_searchText = text; }
  const qeString& GetSearchText() const { return m_searchText; }
  // The reviewers in name order with their shown state.
  ReviewerMap::Iterator GetReviewerIterator() const { return m_reviewers.GetIterator(); }
  const ReviewerMap& GetReviewers() const { return m_reviewers; }

  // "Reviewers" and "Comments" of the search; "FollowUp", "Mark Complete"
  // and "Clear Flag" of the states.
  uint8_t m_searchReviewers = 1;
  uint8_t m_searchComments = 1;
  uint8_t m_showFollowUp = 1;
  uint8_t m_showComplete = 1;
  uint8_t m_showNoFlag = 1;

 private:
  qeString m_searchText;
  ReviewerMap m_reviewers;
};

}  // namespace qeLibrary
