/*
 * Checks how qeTime splits a millisecond count into clock fields, measures from a start reading,
 * orders two times and fills its fields from epoch seconds. Clock readings are passed in as
 * numbers, so the elapsed results don't depend on real time.
 */
#include <gtest/gtest.h>

#include "foundation/qeTime.h"

using namespace qeLibrary;

TEST(Time, SetElapsedSplitsMilliseconds) {
  // Hours don't wrap into days: the last row is 600 hours plus 61 minutes and 1001 ms, which gives
  // 601:01:01.001.
  struct Case {
    int64_t ms;
    int hour, minute, second, millisecond;
  } cases[] = {
      {0, 0, 0, 0, 0},
      {3723045, 1, 2, 3, 45},
      {59999, 0, 0, 59, 999},
      {3600000, 1, 0, 0, 0},
      // 25 days: past the 2^31 milliseconds where a 32-bit count wraps.
      {25LL * 24 * 3600000 + 61 * 60000 + 1001, 601, 1, 1, 1},
  };
  for (const Case& c : cases) {
    qeTime t;
    t.year = 2020;
    t.SetElapsed(c.ms);
    EXPECT_EQ(t.hour, c.hour) << c.ms;
    EXPECT_EQ(t.minute, c.minute) << c.ms;
    EXPECT_EQ(t.second, c.second) << c.ms;
    EXPECT_EQ(t.millisecond, c.millisecond) << c.ms;
    EXPECT_EQ(t.year, 2020);  // calendar fields untouched
  }
}

TEST(Time, UpdateMeasuresFromTheStartReading) {
  qeTime t;
  t.Start(5000);
  t.Update(5000 + 61 * 60000 + 250);
  EXPECT_EQ(t.clockStart, 5000);
  EXPECT_EQ(t.clockStartCopy, 5000);
  EXPECT_EQ(t.hour, 1);
  EXPECT_EQ(t.minute, 1);
  EXPECT_EQ(t.millisecond, 250);
}

TEST(Time, EarlierComparesTheCalendarFieldsInOrder) {
  auto make = [](int y, int mo, int d, int h, int mi, int s, int ms, int wd = 0) {
    qeTime t;
    t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = s;
    t.millisecond = ms, t.weekday = wd;
    return t;
  };
  const qeTime midnight = make(2016, 12, 7, 0, 0, 0, 0);
  struct Case {
    qeTime a, b;
    bool earlier;
  } cases[] = {
      {midnight, make(2016, 12, 7, 0, 0, 0, 1), true},
      {midnight, make(2016, 12, 7, 13, 0, 0, 0), true},
      {midnight, midnight, false},
      {make(2016, 12, 7, 0, 0, 0, 0, 3), make(2016, 12, 7, 0, 0, 0, 0, 5), false},  // weekday
      {make(2015, 12, 31, 23, 59, 59, 999), make(2016, 1, 1, 0, 0, 0, 0), true},
      {make(2016, 2, 1, 0, 0, 0, 0), make(2016, 1, 30, 0, 0, 0, 0), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a < c.b, c.earlier);
    // The reverse is checked only here, since equal times are not earlier either way round.
    if (c.earlier) {
      EXPECT_FALSE(c.b < c.a);
    }
  }
}

TEST(Time, LocalTimeFillsTheCalendarFields) {
  qeTime t;
  t.millisecond = 7;
  // This is 17:46 UTC on December 10, so the local day is the 10th or the 11th depending on the
  // zone. Whole seconds carry no milliseconds, and the field keeps its 7.
  t.SetFromEpochSeconds(1576000000);  // mid-December 2019 in every time zone
  EXPECT_EQ(t.year, 2019);
  EXPECT_EQ(t.month, 12);
  EXPECT_GE(t.day, 10);
  EXPECT_LE(t.day, 11);
  EXPECT_EQ(t.millisecond, 7);
  EXPECT_LE(qeTime::MonotonicMs(), qeTime::MonotonicMs());
}
