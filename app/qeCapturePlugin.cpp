/*
 * Installs a script into another program's folder tree and finds that program's main window. The
 * installer checks the root path, walks down folder by folder holding one open descriptor, and
 * decides from the existing file's type and date whether to write. The script then goes to a
 * temporary file in that folder and is renamed over the target, so a reader meets the old or the
 * new content, not a half-written one.
 */
#include "app/qeCapturePlugin.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "foundation/qeMsg.h"
#include "foundation/qeString.h"
#include "platform/process.h"
#include "platform/resources.h"

namespace qeLibrary {

namespace {

void Refuse(const std::string& root, const char* why) {
  qeMsgLog(QE_LEVEL_WARNING,
           qeMsgFormat("OrCAD Capture plug-in not installed under \"%s\": %s", root.c_str(), why));
}

// Closes the descriptor when it goes.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// Compares whole path parts, so "/opt/../x" is caught while "/opt/a..b" passes. The last part ends
// at the string's end, which puts start one past the size and stops the loop.
bool HasDotDot(const std::string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
    start = end + 1;
  }
  return false;
}

// A write may take fewer bytes than asked, so the view shrinks by what was taken until nothing is
// left. An interrupted call is repeated; an empty script succeeds without writing.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

// Midnight at the start of 7 December 2016: tm_mon counts from 0, tm_year from 1900. The -1 lets
// mktime work out whether daylight saving applies.
std::time_t qeCapturePluginCutoff() {
  std::tm day{};
  day.tm_year = 2016 - 1900;
  day.tm_mon = 11;
  day.tm_mday = 7;
  day.tm_isdst = -1;
  return std::mktime(&day);
}

// The process id keeps two running instances from writing to the same temporary file.
std::string qeCapturePluginTempName() {
  return std::string(".") + QE_CAPTURE_PLUGIN_FILE + "." + std::to_string(plat::CurrentProcessId()) + ".tmp";
}

int qeInstallCapturePlugin(const std::string& root, const std::function<bool()>& replaceOlder) {
  if (root.empty()) return QE_CAPTURE_NOT_INSTALLED;
  if (root[0] != '/') {
    Refuse(root, "the folder is not an absolute path");
    return QE_CAPTURE_NOT_INSTALLED;
  }
  if (HasDotDot(root)) {
    Refuse(root, "the folder path holds \"..\"");
    return QE_CAPTURE_NOT_INSTALLED;
  }
  // The install folder itself may be a link (installs are often reached
  // through one); below it every folder is opened without following links,
  // so the file cannot land outside the tree.
  Fd folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.fd < 0) return QE_CAPTURE_NOT_INSTALLED;
  std::string_view rest = QE_CAPTURE_PLUGIN_FOLDER;
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string part(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    struct stat st {};
    // A missing folder ends the step without a log entry, while a link is reported.
    // AT_SYMLINK_NOFOLLOW is what makes the link itself visible here.
    if (::fstatat(folder.fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return QE_CAPTURE_NOT_INSTALLED;
    if (S_ISLNK(st.st_mode)) {
      Refuse(root, "a folder of the plug-in path is a link");
      return QE_CAPTURE_NOT_INSTALLED;
    }
    if (!S_ISDIR(st.st_mode)) return QE_CAPTURE_NOT_INSTALLED;
    // Opened relative to the folder already held, so renaming a parent meanwhile cannot redirect
    // the walk. O_NOFOLLOW repeats the link test, as the entry may have changed since fstatat.
    const int next = ::openat(folder.fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return QE_CAPTURE_NOT_INSTALLED;
    ::close(folder.fd);
    folder.fd = next;
  }

  struct stat st {};
  if (::fstatat(folder.fd, QE_CAPTURE_PLUGIN_FILE, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) {
      Refuse(root, "the plug-in file is a link");
      return QE_CAPTURE_NOT_INSTALLED;
    }
    if (!S_ISREG(st.st_mode)) {
      Refuse(root, "the plug-in path is not a file");
      return QE_CAPTURE_NOT_INSTALLED;
    }
    if (st.st_mtime >= qeCapturePluginCutoff()) return QE_CAPTURE_KEPT;
    // Without a callback the older file stays, just as when the answer is no.
    if (!replaceOlder || !replaceOlder()) return QE_CAPTURE_KEPT;
  } else if (errno != ENOENT) {
    Refuse(root, "the plug-in file cannot be read");
    return QE_CAPTURE_NOT_INSTALLED;
  }

  std::string_view script;
  if (!plat::FindResource(QE_CAPTURE_PLUGIN_RESOURCE, QE_CAPTURE_PLUGIN_RESOURCE_TYPE, script)) {
    Refuse(root, "the program carries no plug-in script");
    return QE_CAPTURE_NOT_INSTALLED;
  }
  const std::string temp = qeCapturePluginTempName();
  // O_EXCL makes the open fail if the name already exists, so a leftover file is not overwritten.
  Fd out(::openat(folder.fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (out.fd < 0) {
    Refuse(root, "the plug-in file cannot be written");
    return QE_CAPTURE_NOT_INSTALLED;
  }
  bool written = WriteAll(out.fd, script);
  // Some write errors show up only at close, so its result counts too. Close comes first in the
  // expression so that it runs even after a failed write.
  written = ::close(out.fd) == 0 && written;
  // Keeps the destructor from closing the same number again, which by then could belong to another
  // file.
  out.fd = -1;
  // The rename replaces a link or file at the target itself, never what a
  // link points to.
  if (!written || ::renameat(folder.fd, temp.c_str(), folder.fd, QE_CAPTURE_PLUGIN_FILE) != 0) {
    ::unlinkat(folder.fd, temp.c_str(), 0);
    Refuse(root, "the plug-in file cannot be written");
    return QE_CAPTURE_NOT_INSTALLED;
  }
  return QE_CAPTURE_WRITTEN;
}

plat::WindowHandle qeFindCaptureWindow(std::string& programPath) {
  for (const plat::ProcessInfo& p : plat::ListProcesses()) {
    if (Lower(p.imageName) != "capture.exe") continue;
    for (plat::WindowHandle w : plat::TopLevelWindows()) {
      // Owned windows, such as dialogs, are passed over. A matching process without an unowned
      // window does not end the search; the next one is tried, and programPath is set only on
      // success.
      if (plat::GetWindowProcessId(w) != static_cast<int32_t>(p.pid) || plat::GetOwnerWindow(w) != 0) continue;
      programPath = p.imagePath;
      return w;
    }
  }
  return 0;
}

}  // namespace qeLibrary
