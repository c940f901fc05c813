// Broken-down time: a calendar time (file dates, time stamps) or an elapsed
// time since the log started.
#pragma once

#include <cstdint>

namespace qeLibrary {

class qeTime {
 public:
  qeTime() = default;  // every field 0
  virtual ~qeTime() = default;

  // Splits a millisecond count into hour (unbounded), minute, second and
  // millisecond; the calendar fields are left alone. Takes 64 bits so that an
  // elapsed time keeps counting past 24.8 days.
  void SetElapsed(int64_t milliseconds);

  // Calendar order: year, month, day, hour, minute, second, millisecond.
  // Weekday and the clock fields take no part; equal times are not earlier.
  bool operator<(const qeTime& other) const;

  // Fills year .. second (and the weekday) with the current local time; the
  // millisecond is left alone.
  void SetToLocalNow();
  // The same from a time_t value (seconds since the epoch), in local time.
  void SetFromEpochSeconds(int64_t seconds);

  // Milliseconds of a monotonic clock (never CPU time, never wall time that
  // may jump): the source of every elapsed time.
  static int64_t MonotonicMs();

  // Timing helpers of the log clock: Start() takes the clock-start reading,
  // Update() reads the clock now and splits the difference into the elapsed
  // fields.
  void Start(int64_t nowMs);
  void Update(int64_t nowMs);

  int year = 0;
  int month = 0;    // 1-12
  int weekday = 0;  // 0 = Sunday
  int day = 0;      // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int64_t clockStart = 0;
  int64_t clockStartCopy = 0;
  int64_t clockNow = 0;
};

}  // namespace qeLibrary
