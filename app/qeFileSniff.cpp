/*
 * Decides a file's kind by searching its bytes for marker strings. The Gerber and Excellon tests
 * are calls of one block-wise search, and the folder test runs both on each file until one
 * matches.
 */
#include "app/qeFileSniff.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/files.h"

namespace qeLibrary {

bool qeFileContainsAny(const std::string& path, const std::vector<std::string>& needles) {
  // The longest needle sets how much of each block must be carried over; with no needles, or only
  // empty ones, the file is not opened.
  size_t longest = 0;
  for (const std::string& n : needles) longest = std::max(longest, n.size());
  if (longest == 0) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Each block is searched with the tail of the one before it, so a needle
  // split across two reads is still found.
  constexpr size_t kBlock = 64 * 1024;
  std::string window;
  std::vector<char> block(kBlock);
  bool found = false;
  for (;;) {
    ssize_t n = ::read(fd, block.data(), block.size());
    if (n <= 0) break;
    window.append(block.data(), static_cast<size_t>(n));
    for (const std::string& needle : needles)
      if (window.find(needle) != std::string::npos) found = true;
    if (found) break;
    // Keeps one byte less than the longest needle: for "M48\r\n" that is 4 bytes, enough to
    // complete a split match.
    if (window.size() >= longest) window.erase(0, window.size() - (longest - 1));
  }
  ::close(fd);
  return found;
}

bool qeIsGerberFile(const std::string& path) { return qeFileContainsAny(path, {"M02*"}); }

bool qeIsExcellonFile(const std::string& path) { return qeFileContainsAny(path, {"M48\r\n", "M48\n"}); }

bool qeFolderHasGerberFiles(const std::string& folder) {
  for (const plat::FolderEntry& e : plat::ListFolder(folder)) {
    if (e.folder) continue;
    std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + e.name;
    if (qeIsGerberFile(path) || qeIsExcellonFile(path)) return true;
  }
  return false;
}

}  // namespace qeLibrary
