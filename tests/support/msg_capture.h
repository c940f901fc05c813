// Captures every report made while it lives, for tests that check what the
// code reported.
#pragma once

#include <string>
#include <vector>

#include "foundation/qeMsg.h"

namespace qeTest {

// Turns the library's reports into a list a test can search. A capture registers a static callback
// together with its own address, the callback appends a copy of each report to that object, and
// the destructor sets the observer to null instead of bringing back an earlier one. The queries
// read the list in order of arrival.
struct Report {
  uint32_t level;
  std::string message;
  std::string source;
};

class MsgCapture {
 public:
  MsgCapture() { qeLibrary::qeMsgSetObserver(&MsgCapture::Observe, this); }
  ~MsgCapture() { qeLibrary::qeMsgSetObserver(nullptr, nullptr); }
  MsgCapture(const MsgCapture&) = delete;
  MsgCapture& operator=(const MsgCapture&) = delete;

  const std::vector<Report>& reports() const { return reports_; }
  size_t count() const { return reports_.size(); }
  bool Contains(const std::string& fragment) const {
    for (const Report& r : reports_)
      if (r.message.find(fragment) != std::string::npos) return true;
    return false;
  }
  int Count(const std::string& fragment) const {
    // Counts reports, not occurrences: a message that holds the fragment twice adds 1.
    int n = 0;
    for (const Report& r : reports_) n += r.message.find(fragment) != std::string::npos;
    return n;
  }
  void Clear() { reports_.clear(); }

 private:
  static void Observe(void* self, uint32_t level, const char* message, const char* source) {
    // Null texts become empty ones, because a std::string must not be built from a null pointer.
    static_cast<MsgCapture*>(self)->reports_.push_back(
        {level, message ? message : "", source ? source : ""});
  }
  std::vector<Report> reports_;
};

}  // namespace qeTest
