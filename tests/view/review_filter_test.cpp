// The review filter of a design view: which reviews and replies the review
// grid shows by flag state, reviewer and search text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/qeLibBoard.h"
#include "model/qePcbReview.h"
#include "view/qeReviewFilter.h"

namespace qeTest {
namespace {

using namespace qeLibrary;

// A board with reviews by Abe (follow up), Bea (complete) and Cal (no
// flag); Abe's review has a reply by Bea, Bea's one by Abe.
class ReviewFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    abe = Add("Abe", "check the clearance", qeGfxReview::FLAG_FOLLOW_UP);
    bea = Add("Bea", "stack-up is fine", qeGfxReview::FLAG_COMPLETE);
    cal = Add("Cal", "silk over pad", qeGfxReview::FLAG_CLEARED);
    abeReply = Reply(abe, "Bea", "agreed");
    beaReply = Reply(bea, "Abe", "thanks");
  }
  qePcbReview* Add(const char* reviewer, const char* comment, int32_t state) {
    auto* review = new qePcbReview(&board);
    review->SetReviewer(qeString(reviewer));
    review->SetComment(qeString(comment));
    review->flagState = state;
    board.AddChild(review);
    return review;
  }
  static qePcbReview* Reply(qePcbReview* review, const char* reviewer, const char* comment) {
    qePcbReview* reply = review->CreateReply();
    reply->SetReviewer(qeString(reviewer));
    reply->SetComment(qeString(comment));
    return reply;
  }
  std::string Shown() const {
    std::string out;
    for (const qePcbReview* r : {abe, abeReply, bea, beaReply, cal})
      if (filter.Accept(r)) out += std::string(out.empty() ? "" : " ") + Name(r);
    return out;
  }
  std::string Name(const qePcbReview* r) const {
    return r == abe        ? "abe"
           : r == abeReply ? "abe-reply"
           : r == bea      ? "bea"
           : r == beaReply ? "bea-reply"
                           : "cal";
  }

  qeLibBoard board;
  qeReviewFilter filter;
  qePcbReview *abe = nullptr, *bea = nullptr, *cal = nullptr, *abeReply = nullptr, *beaReply = nullptr;
};

TEST_F(ReviewFilterTest, DefaultsShowEverything) {
  EXPECT_EQ(filter.m_searchReviewers, 1);
  EXPECT_EQ(filter.m_searchComments, 1);
  EXPECT_EQ(filter.m_showFollowUp, 1);
  EXPECT_EQ(filter.m_showComplete, 1);
  EXPECT_EQ(filter.m_showNoFlag, 1);
  EXPECT_TRUE(filter.GetSearchText().IsEmpty());
  EXPECT_TRUE(filter.IsShowingAll());
  EXPECT_EQ(Shown(), "abe abe-reply bea bea-reply cal");
  EXPECT_FALSE(filter.Accept(nullptr));
}

TEST_F(ReviewFilterTest, SearchTextAndStateFlags) {
  struct Case {
    const char* name;
    const char* text;
    uint8_t reviewers, comments, followUp, complete, noFlag;
    const char* shown;
  } cases[] = {
      // A review by Abe without "ab" in its comment hides with only
      // Comments; Bea's shows through nothing, Cal's neither.
      {"comments only", "ab", 0, 1, 1, 1, 1, ""},
      {"reviewers only, case ignored", "ab", 1, 0, 1, 1, 1, "abe abe-reply bea bea-reply"},
      {"either", "SILK", 1, 1, 1, 1, 1, "cal"},
      {"neither flag hides nothing", "zzz", 0, 0, 1, 1, 1, "abe abe-reply bea bea-reply cal"},
      {"a reply's comment shows its review", "agreed", 0, 1, 1, 1, 1, "abe abe-reply"},
      {"complete off hides the review and its replies", "", 1, 1, 1, 0, 1, "abe abe-reply cal"},
      {"follow up off", "", 1, 1, 0, 1, 1, "bea bea-reply cal"},
      {"no flag off", "", 1, 1, 1, 1, 0, "abe abe-reply bea bea-reply"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    filter.SetSearchText(qeString(c.text));
    filter.m_searchReviewers = c.reviewers;
    filter.m_searchComments = c.comments;
    filter.m_showFollowUp = c.followUp;
    filter.m_showComplete = c.complete;
    filter.m_showNoFlag = c.noFlag;
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(filter.IsShowingAll(), c.followUp && c.complete && c.noFlag);
  }
  // "ab" in one reply's comment is enough for the review with only Comments.
  filter = qeReviewFilter();
  filter.m_searchReviewers = 0;
  filter.SetSearchText(qeString("ab"));
  Reply(abe, "Cal", "see the LAB note");
  EXPECT_TRUE(filter.Accept(abe));
  EXPECT_FALSE(filter.MatchText(abe));
}

TEST_F(ReviewFilterTest, ReviewersMapHidesTheirReviewsAndReplies) {
  filter.RebuildReviewers(&board);
  std::vector<std::string> names;
  for (auto it = filter.GetReviewerIterator(); it.GetNode() != nullptr; it++) {
    names.push_back(it.GetKey().GetText());
    EXPECT_TRUE(it.GetNode()->value);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Abe", "Bea", "Cal"}));

  // A hidden reviewer's replies hide under another's review too.
  filter.ToggleReviewer(qeString("Bea"));
  EXPECT_FALSE(filter.IsShowingAll());
  EXPECT_EQ(Shown(), "abe bea-reply cal");
  filter.ToggleReviewer(qeString("Nobody"));
  EXPECT_EQ(filter.GetReviewers().GetCount(), 3);

  // Not all shown: all shown; all shown: all hidden.
  filter.ToggleAllReviewers();
  EXPECT_TRUE(filter.IsShowingAll());
  filter.ToggleAllReviewers();
  EXPECT_EQ(Shown(), "");
  filter.SetAllReviewers(true);
  EXPECT_EQ(Shown(), "abe abe-reply bea bea-reply cal");

  // A new reviewer appears shown; hidden states stay; gone ones go.
  filter.ToggleReviewer(qeString("Cal"));
  Add("Dee", "new", qeGfxReview::FLAG_CLEARED);
  board.RemoveChild(bea);
  bea = nullptr;
  beaReply = nullptr;
  filter.RebuildReviewers(&board);
  names.clear();
  std::vector<bool> shown;
  for (auto it = filter.GetReviewerIterator(); it.GetNode() != nullptr; it++) {
    names.push_back(it.GetKey().GetText());
    shown.push_back(it.GetNode()->value);
  }
  // Bea still writes a reply on Abe's review.
  EXPECT_EQ(names, (std::vector<std::string>{"Abe", "Bea", "Cal", "Dee"}));
  EXPECT_EQ(shown, (std::vector<bool>{true, true, false, true}));
  filter.RebuildReviewers(nullptr);
  EXPECT_EQ(filter.GetReviewers().GetCount(), 0);
}

}  // namespace
}  // namespace qeTest
