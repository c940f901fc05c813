// Shared pieces of the ODB++ reader tests: a private sandbox that is also
// the temporary folder (so the work folder lives inside it), job files
// written from text, a small tar and gzip writer for making archives,
// hostile ones included, and the turn of a figure's arcs.
#pragma once

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/qePolygon.h"
#include "platform/files.h"

namespace qeTest {

inline std::string OdbData(const std::string& name) { return std::string(NORVANE_TEST_DATA) + "/odb/" + name; }

// A fresh folder that TMPDIR points to while it lives; removed afterwards.
class OdbSandbox {
 public:
  OdbSandbox() {
    char templ[] = "/tmp/odbtestXXXXXX";
    root_ = ::mkdtemp(templ);
    const char* old = std::getenv("TMPDIR");
    hadTmp_ = old != nullptr;
    if (hadTmp_) oldTmp_ = old;
    ::setenv("TMPDIR", root_.c_str(), 1);
  }
  ~OdbSandbox() {
    if (hadTmp_) ::setenv("TMPDIR", oldTmp_.c_str(), 1);
    else ::unsetenv("TMPDIR");
    qeLibrary::plat::RemoveTree(root_);
  }
  OdbSandbox(const OdbSandbox&) = delete;
  OdbSandbox& operator=(const OdbSandbox&) = delete;

  const std::string& Root() const { return root_; }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }
  // Writes a file below the sandbox, making its folders.
  void Write(const std::string& relative, const std::string& text) const {
    const std::string path = Path(relative);
    qeLibrary::plat::MakeFolder(path.substr(0, path.rfind('/')), true);
    ASSERT_TRUE(qeLibrary::plat::WriteWholeFile(path, text)) << path;
  }
  // Every path below the sandbox, relative to it, sorted.
  std::vector<std::string> List(const std::string& below = "") const {
    std::vector<std::string> out;
    Walk(below.empty() ? root_ : Path(below), below, out);
    return out;
  }

 private:
  static void Walk(const std::string& folder, const std::string& prefix, std::vector<std::string>& out) {
    for (const auto& e : qeLibrary::plat::ListFolder(folder)) {
      const std::string rel = prefix.empty() ? e.name : prefix + "/" + e.name;
      out.push_back(rel);
      struct stat st;
      if (e.folder && ::lstat((folder + "/" + e.name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        Walk(folder + "/" + e.name, rel, out);
    }
  }
  std::string root_;
  std::string oldTmp_;
  bool hadTmp_ = false;
};

// ---- tar ------------------------------------------------------------------

struct TarEntry {
  TarEntry(std::string n, std::string d = "", char t = '0', std::string l = "", int64_t declared = -1)
      : name(std::move(n)), data(std::move(d)), type(t), link(std::move(l)), declaredSize(declared) {}
  std::string name;
  std::string data;
  char type = '0';
  std::string link;
  int64_t declaredSize = -1;  // header size when it differs from the data
};

inline std::string TarHeader(const TarEntry& e) {
  std::string h(512, '\0');
  std::memcpy(&h[0], e.name.data(), std::min<size_t>(e.name.size(), 100));
  std::snprintf(&h[100], 8, "%07o", 0644);
  std::snprintf(&h[108], 8, "%07o", 0);
  std::snprintf(&h[116], 8, "%07o", 0);
  const int64_t size = e.declaredSize >= 0 ? e.declaredSize : static_cast<int64_t>(e.data.size());
  std::snprintf(&h[124], 12, "%011llo", static_cast<unsigned long long>(size));
  std::snprintf(&h[136], 12, "%011o", 0);
  std::memset(&h[148], ' ', 8);
  h[156] = e.type;
  std::memcpy(&h[157], e.link.data(), std::min<size_t>(e.link.size(), 100));
  std::memcpy(&h[257], "ustar\0" "00", 8);
  unsigned sum = 0;
  for (unsigned char c : h) sum += c;
  std::snprintf(&h[148], 8, "%06o", sum);
  h[155] = ' ';
  return h;
}

inline std::string Tar(const std::vector<TarEntry>& entries, bool endBlocks = true) {
  std::string out;
  for (const TarEntry& e : entries) {
    out += TarHeader(e);
    out += e.data;
    out.append((512 - e.data.size() % 512) % 512, '\0');
  }
  if (endBlocks) out.append(1024, '\0');
  return out;
}

// ---- gzip -------------------------------------------------------------------

inline std::string Gzip(const std::string& bytes, int level = 6) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// ---- arcs -------------------------------------------------------------------

// The widest turn, in degrees, of the polygon's arcs from the vertex before
// each centre to the one after it, clockwise where the radius is negative.
// A full circle (both ends one point) is left out. A rounded corner turns
// 90 degrees; one that runs the long way round its centre turns 270.
inline double WidestArcTurn(const qeLibrary::qePolygon* polygon) {
  double widest = 0;
  if (polygon == nullptr) return widest;
  const int32_t count = polygon->GetCount();
  for (int32_t i = 1; i + 1 < count; ++i) {
    const qeLibrary::qePoint& c = polygon->GetAt(i);
    if (!c.IsArc()) continue;
    const qeLibrary::qePoint& a = polygon->GetAt(i - 1);
    const qeLibrary::qePoint& b = polygon->GetAt(i + 1);
    if (std::hypot(a.x - b.x, a.y - b.y) < 1e-12) continue;
    const double from = std::atan2(a.y - c.y, a.x - c.x), to = std::atan2(b.y - c.y, b.x - c.x);
    const double turn = std::fmod((c.r < 0 ? from - to : to - from) + 4 * M_PI, 2 * M_PI) * 180 / M_PI;
    widest = std::max(widest, turn);
  }
  return widest;
}

}  // namespace qeTest
