/*
 * Fills time fields from the system clock or from a millisecond difference, and compares them. For
 * elapsed time, Start stores a reading and each Update splits the distance from it, so both need
 * readings of the same clock, such as MonotonicMs.
 */
#include "foundation/qeTime.h"

#include <chrono>
#include <ctime>
#include <tuple>

namespace qeLibrary {

void qeTime::SetElapsed(int64_t ms) {
  const int64_t seconds = ms / 1000;
  // Hours are not carried into days: 90061001 ms gives 25 hours, 1 minute, 1 second and 1
  // millisecond.
  const int64_t hours = ms / 3600000;
  hour = static_cast<int>(hours);
  minute = static_cast<int>((seconds - hours * 3600) / 60);
  second = static_cast<int>((seconds - hours * 3600) % 60);
  millisecond = static_cast<int>(ms % 1000);
}

bool qeTime::operator<(const qeTime& other) const {
  return std::tie(year, month, day, hour, minute, second, millisecond) <
         std::tie(other.year, other.month, other.day, other.hour, other.minute, other.second,
                  other.millisecond);
}

void qeTime::SetFromEpochSeconds(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  // tm counts years from 1900 and months from 0.
  year = local.tm_year + 1900;
  month = local.tm_mon + 1;
  day = local.tm_mday;
  weekday = local.tm_wday;
  hour = local.tm_hour;
  minute = local.tm_min;
  second = local.tm_sec;
}

void qeTime::SetToLocalNow() { SetFromEpochSeconds(static_cast<int64_t>(std::time(nullptr))); }

int64_t qeTime::MonotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void qeTime::Start(int64_t nowMs) {
  clockStart = nowMs;
  clockStartCopy = nowMs;
  clockNow = nowMs;
}

void qeTime::Update(int64_t nowMs) {
  clockNow = nowMs;
  SetElapsed(clockNow - clockStart);
}

}  // namespace qeLibrary
