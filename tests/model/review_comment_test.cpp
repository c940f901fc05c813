// Review comments: the shared review data, markup and replies, the box
// around them, and the comment's record with nested replies.
#include <gtest/gtest.h>

#include <memory>

#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbReview.h"
#include "model_fixtures.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

// Tests set this past stamp, make a call and compare: a different stamp afterwards means the call
// renewed it. Comparing two fresh stamps would not show that, as they count whole seconds and
// could be equal.
const char* kOldStamp = "2000-01-01 00:00:00";

// The tolerance absorbs rounding in boxes that were grown by a tenth of their size.
void ExpectRect(const qeRect& r, double x1, double y1, double x2, double y2) {
  EXPECT_NEAR(r.GetMinX(), x1, 1e-9);
  EXPECT_NEAR(r.GetMinY(), y1, 1e-9);
  EXPECT_NEAR(r.GetMaxX(), x2, 1e-9);
  EXPECT_NEAR(r.GetMaxY(), y2, 1e-9);
}

// A comment with texts, markup and a reply that has a reply of its own.
qePcbReview* FilledComment() {
  auto* review = new qePcbReview();
  review->SetSubject("Subject 7");
  review->SetReviewer("ann");
  review->SetReviewId("7");
  // Set before the shape is added, because an empty comment would take over the shape's text
  // "box".
  review->SetComment("check the clearance");
  review->SetViewRect(qeRect(-1, -2, 30, 40));
  review->flagState = qeGfxReview::FLAG_FOLLOW_UP;
  review->SetLayer(qePcbReview::LAYER_REVIEW);
  review->AddChild(BoxShape(0, 0, 10, 5, "box"));
  // CreateReply returns a pointer to a reply that the comment already holds, so callers delete
  // only the outermost comment.
  qePcbReview* reply = review->CreateReply();
  reply->SetComment("done");
  reply->CreateReply()->SetComment("thanks");
  return review;
}

}  // namespace

TEST(ReviewComment, NewCommentIsClearedExpandedAndStamped) {
  qePcbReview review;
  EXPECT_EQ(review.GetTypeCode(), QE_TYPE_PCBREVIEW);
  EXPECT_EQ(review.flagState, qeGfxReview::FLAG_CLEARED);
  EXPECT_EQ(review.expanded, 1);
  EXPECT_EQ(review.GetTimeStamp().GetLength(), 19);  // yyyy-mm-dd hh:mm:ss
  // With neither markup nor replies there is nothing to grow, and the box stays empty instead of
  // becoming a point at the origin.
  review.XUpdateBoundBox();
  EXPECT_TRUE(review.GetBoundBox().IsEmpty());
}

TEST(ReviewComment, BoxCoversMarkupAndGrowsByTenPercent) {
  qePcbReview review;
  review.AddChild(BoxShape(0, 0, 100, 50));
  // AddChild has updated the box without a separate call. Each side moves out by a tenth of the
  // size: 10 in x and 5 in y.
  ExpectRect(review.GetBoundBox(), -10, -5, 110, 55);

  // A reply's box counts too.
  qePcbReview* reply = review.CreateReply();
  reply->AddChild(BoxShape(200, 0, 300, 50));  // its own box: (190,-5)-(310,55)
  // The union takes the bare markup box, (0,0)-(100,50), and the reply's already grown box.
  // Starting from the markup keeps repeated updates from inflating the comment's own margin, while
  // a reply's margin is enlarged again at the level above.
  review.XUpdateBoundBox();
  // (0,-5)-(310,55) grown by 31 and 6.
  ExpectRect(review.GetBoundBox(), -31, -11, 341, 61);
}

TEST(ReviewComment, AddChildTakesMarkupAndRepliesOnly) {
  qePcbReview review;
  review.SetTimeStampText(kOldStamp);

  auto* reply = new qePcbReview();
  EXPECT_TRUE(review.AddChild(reply));
  EXPECT_EQ(reply->GetOwner(), &review);
  EXPECT_EQ(review.GetTimeStamp(), kOldStamp);  // a reply does not touch it

  // The first shape does more than join the list: it is moved to the review layer, its text fills
  // the still empty comment, and the time stamp is renewed.
  qePcbShape* shape = BoxShape(0, 0, 1, 1, "from the shape");
  EXPECT_TRUE(review.AddChild(shape));
  EXPECT_EQ(shape->GetOwner(), &review);
  EXPECT_EQ(shape->GetLayer(), qePcbReview::LAYER_REVIEW);
  EXPECT_EQ(review.GetComment(), "from the shape");
  EXPECT_NE(review.GetTimeStamp(), kOldStamp);

  review.SetTimeStampText(kOldStamp);
  review.AddChild(BoxShape(0, 0, 1, 1, "second"));
  EXPECT_EQ(review.GetComment(), "from the shape");  // a comment keeps its text

  review.SetTimeStampText(kOldStamp);
  auto* dim = new qePcbDim();
  EXPECT_TRUE(review.AddChild(dim));
  EXPECT_EQ(dim->GetOwner(), &review);
  EXPECT_NE(review.GetTimeStamp(), kOldStamp);

  // It can live on the stack because AddChild does not keep it. A true result therefore does not
  // prove that the child was taken; check its owner for that. Null gives false.
  qePcbLabel label;
  EXPECT_TRUE(review.AddChild(&label));  // accepted, and nothing taken
  EXPECT_FALSE(review.AddChild(nullptr));
  EXPECT_EQ(label.GetOwner(), nullptr);
  EXPECT_EQ(review.GetReplies().GetCount(), 1);
  EXPECT_EQ(review.GetMarkupShapes().GetCount(), 2);
  EXPECT_EQ(review.GetMarkupDims().GetCount(), 1);
}

// The reply copies the reviewer and is marked FLAG_REPLY, unlike a comment made directly, which
// starts as FLAG_CLEARED.
TEST(ReviewComment, CreateReplyCarriesTheReviewer) {
  qePcbReview review;
  review.SetReviewer("ann");
  qePcbReview* reply = review.CreateReply();
  EXPECT_EQ(reply->flagState, qeGfxReview::FLAG_REPLY);
  EXPECT_EQ(reply->GetReviewer(), "ann");
  EXPECT_EQ(reply->GetOwner(), &review);
  ASSERT_EQ(review.GetReplies().GetCount(), 1);
  EXPECT_EQ(review.GetReplies().GetAt(0), reply);
}

TEST(ReviewComment, RemoveReplyDeletesOnlyItsOwnReplies) {
  qePcbReview first;
  qePcbReview second;
  qePcbReview* a = first.CreateReply();
  qePcbReview* b = first.CreateReply();
  qePcbReview* foreign = second.CreateReply();
  first.SetTimeStampText(kOldStamp);

  // Another comment's reply stays with that comment, alive.
  EXPECT_FALSE(first.RemoveReply(foreign));
  // Both refused calls must leave the time stamp and the list as they were; only a removal that
  // succeeds renews the stamp.
  EXPECT_FALSE(first.RemoveReply(nullptr));
  EXPECT_EQ(first.GetTimeStamp(), kOldStamp);
  EXPECT_EQ(first.GetReplies().GetCount(), 2);
  ASSERT_EQ(second.GetReplies().GetCount(), 1);
  EXPECT_EQ(second.GetReplies().GetAt(0)->GetOwner(), &second);

  EXPECT_TRUE(first.RemoveReply(a));
  EXPECT_NE(first.GetTimeStamp(), kOldStamp);
  ASSERT_EQ(first.GetReplies().GetCount(), 1);
  EXPECT_EQ(first.GetReplies().GetAt(0), b);
}

TEST(ReviewComment, TransformMovesOwnMarkupOnly) {
  qePcbReview review;
  qePcbShape* own = BoxShape(0, 0, 10, 10);
  review.AddChild(own);
  qePcbShape* replyMarkup = BoxShape(0, 0, 10, 10);
  review.CreateReply()->AddChild(replyMarkup);
  // A copy, so that a change made by Transform would show in the comparison.
  const qeRect before = review.GetBoundBox();

  qeTransform move;
  move.Translate(100, 0);
  // Moves the markup but neither the replies' markup nor the comment's stored box. XUpdateBoundBox
  // is what computes that box anew from the markup.
  review.Transform(move);
  ExpectRect(own->GetBoundBox(), 100, 0, 110, 10);
  ExpectRect(replyMarkup->GetBoundBox(), 0, 0, 10, 10);
  ExpectRect(review.GetBoundBox(), before.GetMinX(), before.GetMinY(), before.GetMaxX(),
             before.GetMaxY());
}

TEST(ReviewComment, PlainOnlyWhenEverythingIsPlain) {
  qePcbReview review;
  qePcbShape* shape = BoxShape(0, 0, 1, 1);
  review.AddChild(shape);
  qePcbReview* reply = review.CreateReply();
  EXPECT_TRUE(review.IsPlain());
  reply->SetFlags(qeObjCad::FLAG_SELECTED);
  EXPECT_FALSE(review.IsPlain());
  // Cleared first, so that the next check can fail only because of the highlighted shape. A flag
  // on a reply or on a piece of markup is enough to make the whole comment not plain.
  reply->SetFlags(0);
  shape->SetFlags(qeObjCad::FLAG_HIGHLIGHTED);
  EXPECT_FALSE(review.IsPlain());
}

// Reset also sets the layer to 0, clears the flag state and renews the time stamp. The texts
// survive, so a reset comment is not the same as a new one.
TEST(ReviewComment, ResetDropsMarkupAndKeepsTexts) {
  qePcbReview* review = FilledComment();
  review->SetTimeStampText(kOldStamp);
  review->Reset();
  EXPECT_EQ(review->GetMarkupShapes().GetCount(), 0);
  EXPECT_EQ(review->GetReplies().GetCount(), 0);
  EXPECT_EQ(review->GetLayer(), 0);
  EXPECT_EQ(review->flagState, qeGfxReview::FLAG_CLEARED);
  EXPECT_NE(review->GetTimeStamp(), kOldStamp);
  EXPECT_EQ(review->GetSubject(), "Subject 7");
  EXPECT_EQ(review->GetComment(), "check the clearance");
  delete review;
}

TEST(ReviewComment, RecordRoundTripsWithNestedRepliesAndEmptyEntries) {
  qePcbReview* review = FilledComment();
  qeArchiveString out;
  // The record layout depends on the version, so the reading archive below must be given the same
  // one.
  out.SetVersion(QE_VERSION_DOUBLES);
  ASSERT_TRUE(WriteTypedObject(out, review));

  qeArchiveString in;
  LoadInto(in, Contents(out), QE_VERSION_DOUBLES);
  qeCadPcb* object = nullptr;
  // Creates the object that the leading type code names; the caller has to delete it.
  ReadTypedObject(in, object);
  EXPECT_FALSE(in.HasFailed());
  // Nothing may be left over: a field read with the wrong width, or skipped, would show here.
  EXPECT_EQ(in.GetRemaining(), 0);
  auto* back = dynamic_cast<qePcbReview*>(object);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetSubject(), "Subject 7");
  EXPECT_EQ(back->GetComment(), "check the clearance");
  // The stamp must be the written one, although adding markup through AddChild would have renewed
  // it.
  EXPECT_EQ(back->GetTimeStamp(), review->GetTimeStamp());
  EXPECT_EQ(back->flagState, qeGfxReview::FLAG_FOLLOW_UP);
  EXPECT_EQ(back->GetLayer(), qePcbReview::LAYER_REVIEW);
  ExpectRect(back->GetViewRect(), -1, -2, 30, 40);
  ASSERT_EQ(back->GetMarkupShapes().GetCount(), 1);
  EXPECT_EQ(back->GetMarkupShapes().GetAt(0)->GetText(), "box");
  EXPECT_EQ(back->GetMarkupShapes().GetAt(0)->GetOwner(), back);
  // The 10 x 5 shape grown by 1 and 0.5. The replies hold no markup, so their empty boxes add
  // nothing.
  ExpectRect(back->GetBoundBox(), -1, -0.5, 11, 5.5);

  ASSERT_EQ(back->GetReplies().GetCount(), 1);
  const qePcbReview* reply = back->GetReplies().GetAt(0);
  EXPECT_EQ(reply->GetOwner(), back);
  EXPECT_EQ(reply->GetComment(), "done");
  ASSERT_EQ(reply->GetReplies().GetCount(), 1);
  EXPECT_EQ(reply->GetReplies().GetAt(0)->GetComment(), "thanks");
  EXPECT_EQ(reply->GetReplies().GetAt(0)->GetOwner(), reply);
  delete object;
  delete review;

  // A list entry of code 0 stays empty.
  Bytes bytes;
  bytes.u32(QE_TYPE_PCBREVIEW).u32(0).f64(0).f64(0).f64(0).f64(0);  // code, flags, box
  qeArchiveString attributes;
  attributes.SetVersion(QE_VERSION_DOUBLES);
  // The attribute bytes come from writing a default qeCadAttr at the same version and are spliced
  // in, so this test does not depend on their layout.
  qeCadAttr().Write(attributes);
  const auto attr = Contents(attributes);
  bytes.raw(attr.data(), attr.size());
  bytes.i32(0).i32(0);                        // layer, no children
  // Five empty texts, the flag state, one byte and the view rectangle.
  bytes.str("").str("").str("").str("").str("").i32(2).u8(1).f64(0).f64(0).f64(0).f64(0);
  bytes.i32(1).u32(0).i32(0).i32(0);          // one empty shape entry, no dims, no replies
  qeArchiveString raw;
  LoadInto(raw, bytes.data, QE_VERSION_DOUBLES);
  qePcbReview* read = nullptr;
  qeReadChild(raw, read);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(raw.GetRemaining(), 0);
  ASSERT_EQ(read->GetMarkupShapes().GetCount(), 1);
  // The empty entry is kept in the list as null instead of being dropped, so code that walks the
  // markup must expect null.
  EXPECT_EQ(read->GetMarkupShapes().GetAt(0), nullptr);
  delete read;
}

TEST(ReviewComment, CloneCopiesMarkupAndRepliesAsOwnObjects) {
  qePcbReview* review = FilledComment();
  qePcbReview* copy = review->Clone();
  EXPECT_EQ(copy->GetSubject(), "Subject 7");
  ASSERT_EQ(copy->GetMarkupShapes().GetCount(), 1);
  EXPECT_NE(copy->GetMarkupShapes().GetAt(0), review->GetMarkupShapes().GetAt(0));
  // Copied children must point to the copy. An owner left at the original would dangle once the
  // original is deleted below.
  EXPECT_EQ(copy->GetMarkupShapes().GetAt(0)->GetOwner(), copy);
  ASSERT_EQ(copy->GetReplies().GetCount(), 1);
  EXPECT_EQ(copy->GetReplies().GetAt(0)->GetOwner(), copy);
  EXPECT_EQ(copy->GetReplies().GetAt(0)->GetReplies().GetCount(), 1);
  delete review;  // the copy's objects are its own
  EXPECT_EQ(copy->GetReplies().GetAt(0)->GetComment(), "done");
  delete copy;
}

// Builds by hand a record from before the child list existed: attributes come before flags and
// box, and coordinates are 4-byte floats.
TEST(ReviewComment, OlderRecordsReadWithoutChildrenAndWithFloats) {
  qeArchiveString attributes;
  qeCadAttr().Write(attributes);
  const auto attr = Contents(attributes);
  Bytes bytes;
  bytes.u32(QE_TYPE_PCBREVIEW);
  // The object base before its current layout, layer, no child list.
  bytes.raw(attr.data(), attr.size()).u32(0).f32(0).f32(0).f32(0).f32(0).u32(0);
  bytes.i32(qePcbReview::LAYER_REVIEW);
  // Subject, reviewer, id, time stamp and comment, then the flag state and one byte.
  bytes.str("Subject 1").str("ann").str("1").str(kOldStamp).str("old").i32(1).u8(0);
  bytes.f32(1).f32(2).f32(3).f32(4);
  bytes.i32(0).i32(0).i32(1);  // no markup, one reply
  // A reply is a complete record nested in place, with its own type code, object base, layer and
  // texts.
  bytes.u32(QE_TYPE_PCBREVIEW);
  bytes.raw(attr.data(), attr.size()).u32(0).f32(0).f32(0).f32(0).f32(0).u32(0).i32(0);
  bytes.str("").str("bob").str("").str(kOldStamp).str("reply").i32(3).u8(0);
  // The view rectangle, then the counts of shapes, dims and replies. The last zero ends the
  // nesting.
  bytes.f32(0).f32(0).f32(0).f32(0).i32(0).i32(0).i32(0);

  qeArchiveString in;
  // One below the version that brought the child list, so the reader has to take the older path
  // for the outer record and its reply alike.
  LoadInto(in, bytes.data, QE_VERSION_GFX_CHILDREN - 1);
  qeCadPcb* object = nullptr;
  ReadTypedObject(in, object);
  // Taken over at once, so the object is freed even when an ASSERT below ends the test early.
  std::unique_ptr<qeCadPcb> owned(object);
  EXPECT_FALSE(in.HasFailed());
  EXPECT_EQ(in.GetRemaining(), 0);
  auto* back = dynamic_cast<qePcbReview*>(object);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetComment(), "old");
  EXPECT_EQ(back->GetTimeStamp(), kOldStamp);
  ExpectRect(back->GetViewRect(), 1, 2, 3, 4);
  ASSERT_EQ(back->GetReplies().GetCount(), 1);
  EXPECT_EQ(back->GetReplies().GetAt(0)->GetReviewer(), "bob");
  // The 3 written in the reply's record.
  EXPECT_EQ(back->GetReplies().GetAt(0)->flagState, qeGfxReview::FLAG_REPLY);
}
