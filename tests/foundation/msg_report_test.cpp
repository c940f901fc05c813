/*
 * Sends two reports through qeMsgReport while a MsgCapture is alive, then reads back their order
 * and texts; an unknown key is still reported, with the fallback text.
 */
#include <gtest/gtest.h>

#include "support/msg_capture.h"

using namespace qeLibrary;

TEST(MsgReport, FormatsKnownKeyAndFallsBackForUnknown) {
  qeTest::MsgCapture capture;
  qeMsgReport(QE_LEVEL_ERROR, "QEMSG_CONTAINER_INVALIDINDEX_SSD", "int", "qeContainerVector::GetAt", 7);
  qeMsgReport(QE_LEVEL_WARNING, "QEMSG_NO_SUCH_KEY", 1, 2);
  ASSERT_EQ(capture.count(), 2u);
  EXPECT_EQ(capture.reports()[0].message,
            "The following error occurred:\nInvalid Index.\nint qeContainerVector::GetAt(7)");
  EXPECT_EQ(capture.reports()[0].level, QE_LEVEL_ERROR);
  EXPECT_EQ(capture.reports()[1].message, "Not found message");
}
