// The review data that board and schematic comments share, and its record.
#include <gtest/gtest.h>

#include <memory>

#include "model/qePcbReviewData.h"
#include "model/qeTypeCodes.h"
#include "model_fixtures.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

void ExpectRect(const qeRect& r, double x1, double y1, double x2, double y2) {
  EXPECT_DOUBLE_EQ(r.x1, x1);
  EXPECT_DOUBLE_EQ(r.y1, y1);
  EXPECT_DOUBLE_EQ(r.x2, x2);
  EXPECT_DOUBLE_EQ(r.y2, y2);
}

}  // namespace

// Fills the string fields except the comment, which stays empty so that the round trip also covers
// an empty string. The caller owns the object.
qeGfxReview* Sample() {
  auto* data = new qeGfxReview();
  data->SetSubject("Subject 1");
  data->SetReviewer("bob");
  data->SetReviewId("1");
  data->SetTimeStampText("2026-12-13 08:00:01");
  data->flagState = qeGfxReview::FLAG_COMPLETE;
  data->expanded = 1;
  data->SetViewRect(qeRect(1.5, 2.5, 3.5, 4.5));
  return data;
}

TEST(ReviewData, RecordRoundTrips) {
  std::unique_ptr<qeGfxReview> data(Sample());
  qeArchiveString out;
  // The version must be set before Write, because it decides how wide the coordinates are stored.
  // The reader is loaded with the same one.
  out.SetVersion(QE_VERSION_DOUBLES);
  data->Write(out);

  qeArchiveString in;
  LoadInto(in, Contents(out), QE_VERSION_DOUBLES);
  qeGfxReview back;
  back.Read(in);
  // Nothing left over shows that reading used up exactly the bytes written.
  EXPECT_EQ(in.GetRemaining(), 0);
  EXPECT_EQ(back.GetSubject(), "Subject 1");
  EXPECT_EQ(back.GetReviewer(), "bob");
  EXPECT_EQ(back.GetReviewId(), "1");
  EXPECT_EQ(back.GetTimeStamp(), "2026-12-13 08:00:01");
  EXPECT_TRUE(back.GetComment().IsEmpty());
  EXPECT_EQ(back.flagState, qeGfxReview::FLAG_COMPLETE);
  EXPECT_EQ(back.expanded, 1);
  ExpectRect(back.GetViewRect(), 1.5, 2.5, 3.5, 4.5);

  std::unique_ptr<qeGfxReview> copy(back.Clone());
  EXPECT_EQ(copy->GetSubject(), "Subject 1");
  ExpectRect(copy->GetViewRect(), 1.5, 2.5, 3.5, 4.5);
}

TEST(ReviewData, OldArchivesHoldTheViewRectangleAsFloats) {
  Bytes bytes;
  bytes.str("S").str("R").str("2").str("T").str("C").i32(qeGfxReview::FLAG_REPLY).u8(0);
  // These values have exact float forms, so widening them to double lets ExpectRect compare for
  // equality.
  bytes.f32(1.5f).f32(2.5f).f32(3.5f).f32(4.5f);
  qeArchiveString in;
  // One below QE_VERSION_DOUBLES is the last version with 4-byte coordinates, so this tests the
  // boundary itself.
  LoadInto(in, bytes.data, QE_VERSION_DOUBLES - 1);
  qeGfxReview back;
  back.Read(in);
  EXPECT_FALSE(in.HasFailed());
  EXPECT_EQ(in.GetRemaining(), 0);
  EXPECT_EQ(back.GetComment(), "C");
  EXPECT_EQ(back.flagState, qeGfxReview::FLAG_REPLY);
  ExpectRect(back.GetViewRect(), 1.5, 2.5, 3.5, 4.5);
}
