// Shared pieces of the BoardStation reader tests: a private folder per test,
// the handwritten design copied into it, and a reader that reads texts
// without a design folder.
#pragma once

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "formats/boardstation/qePcbParserMBS.h"
#include "formats/framework/qeManagedBoard.h"
#include "foundation/qeArchive.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace qeTest {

// Virtual time that lets a fake BoardStation session act as it passes.
class SessionClock : public qeLibrary::plat::VirtualClock {
 public:
  std::function<void(int64_t)> onTime;
  void SleepMs(int64_t ms) override {
    qeLibrary::plat::VirtualClock::SleepMs(ms);
    if (onTime) onTime(NowMs());
  }
};

inline std::string MbsData(const std::string& name) { return std::string(NORVANE_TEST_DATA) + "/" + name; }

inline void WriteText(const std::string& path, const std::string& text) {
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos) qeLibrary::plat::MakeFolder(path.substr(0, slash), true);
  qeLibrary::plat::WriteWholeFile(path, text);
}

// Sets a file's modification time (seconds since 1970).
inline void SetTime(const std::string& path, long seconds) {
  struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
  ::utimes(path.c_str(), times);
}

class MbsSandbox {
 public:
  MbsSandbox() {
    char pattern[] = "/tmp/norvane-mbs-test-XXXXXX";
    root_ = ::mkdtemp(pattern);
  }
  ~MbsSandbox() { qeLibrary::plat::RemoveTree(root_); }
  MbsSandbox(const MbsSandbox&) = delete;
  MbsSandbox& operator=(const MbsSandbox&) = delete;

  const std::string& Root() const { return root_; }
  std::string Path(const std::string& name) const { return root_ + "/" + name; }
  // The handwritten design, copied to <root>/<name>.
  std::string CopyDesign(const std::string& name = "design") const {
    const std::string target = Path(name);
    qeLibrary::plat::CopyTree(MbsData("design"), target);
    return target;
  }

 private:
  std::string root_;
};

// A reader without a design folder, for driving the file readers directly.
inline qeLibrary::qeFile NoFolder() { return qeLibrary::qeFile("/nonexistent-design-folder"); }

// The writers stamp their files with the platform clock: 2021-01-03
// 09:05:07 UTC, a Sunday, with TZ=UTC, so golden files hold one date.
constexpr int64_t kMbsFixedMs = 1609664707000;

struct FixedTime {
  FixedTime() : clock(0, kMbsFixedMs), scoped(&clock) {
    setenv("TZ", "UTC", 1);
    tzset();
  }
  qeLibrary::plat::VirtualClock clock;
  qeLibrary::plat::ScopedClock scoped;
};

// The board's archive bytes: a writer must leave them as it found them.
inline std::vector<uint8_t> BoardBytes(const qeLibrary::qeManagedBoard& b) {
  qeLibrary::qeArchiveString out;
  out.SetVersion(20200101);
  b.library.Write(out);
  b.parts.Write(out);
  b.nets.Write(out);
  b.board.Write(out);
  const auto* p = reinterpret_cast<const uint8_t*>(out.GetData());
  return std::vector<uint8_t>(p, p + out.GetLength());
}

inline std::string ReadText(const std::string& path) {
  std::string text;
  qeLibrary::plat::ReadWholeFile(path, text);
  return text;
}

}  // namespace qeTest
