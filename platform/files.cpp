/*
 * Wraps POSIX calls and std::filesystem so that failures come back as false, an empty text or an
 * empty list instead of error codes. Folder locations are read from the environment on each call
 * and are not created here. The case-insensitive lookup builds up in layers: ResolveNoCase walks a
 * path part by part, FindNoCase matches one part, and ListFolder supplies the candidates. Both
 * file writers share WriteAll and differ in whether the target is truncated in place or replaced
 * by a rename.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace qeLibrary::plat {

namespace fs = std::filesystem;

namespace {

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  // A variable that is set but empty counts as unset.
  return v && *v ? std::string(v) : fallback;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes, so the loop goes on from where it stopped; an
    // interrupted call is simply repeated.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string ExecutablePath() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

std::string TempFolder() {
  std::string t = EnvOr("TMPDIR", "/tmp");
  // The text is never empty here, because EnvOr falls back to "/tmp" for an empty variable, so
  // back() is valid.
  if (t.back() != '/') t += '/';
  return t;
}

std::string WorkFolder() { return TempFolder() + "norvane"; }

std::string WorkSubfolder(const std::string& name) { return WorkFolder() + "/" + name; }

std::string UserConfigFolder() {
  std::string x = EnvOr("XDG_CONFIG_HOME", "");
  if (!x.empty()) return x;
  return EnvOr("HOME", "/tmp") + "/.config";
}

std::string DocumentsFolder() {
  std::string x = EnvOr("XDG_DOCUMENTS_DIR", "");
  if (!x.empty()) return x;
  return EnvOr("HOME", "/");
}

bool PathExists(const std::string& path) {
  struct stat st;
  // lstat looks at a link itself, so a link whose target is gone still counts as existing.
  // IsFolder and IsRegularFile use stat and judge the target.
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool MakeFolder(const std::string& path, bool parents) {
  if (path.empty()) return false;
  std::error_code ec;
  if (parents)
    fs::create_directories(path, ec);
  else
    fs::create_directory(path, ec);
  // The error code is ignored in favour of the final state: a folder that was there already is a
  // success, a file of that name is not.
  return IsFolder(path);
}

bool SetHidden(const std::string& path) { return PathExists(path); }

bool DeleteFile(const std::string& path) {
  struct stat st;
  // A link to a folder is not a folder to lstat, so the link itself is deleted and its target
  // stays.
  if (path.empty() || ::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return ::unlink(path.c_str()) == 0;
}

bool RemoveTree(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  // remove_all removes symbolic links themselves and does not descend into them.
  fs::remove_all(path, ec);
  // A path that did not exist to begin with also gives true.
  return !PathExists(path);
}

bool CopyTree(const std::string& source, const std::string& target) {
  std::error_code ec;
  fs::copy(source, target,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing |
               fs::copy_options::copy_symlinks,
           ec);
  return !ec;
}

std::string MakePrivateFolder(const std::string& parent, const std::string& prefix) {
  std::string base = parent;
  if (!base.empty() && base.back() != '/') base += '/';
  std::string templ = base + prefix + "XXXXXX";
  // mkdtemp writes the unique suffix over the six X characters, so it needs a writable,
  // NUL-terminated buffer.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  // mkdtemp creates the folder itself with mode 0700 and fails rather than
  // reuse one that is there.
  if (!::mkdtemp(buf.data())) return std::string();
  return std::string(buf.data());
}

std::vector<FolderEntry> ListFolder(const std::string& folder) {
  std::vector<FolderEntry> out;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return out;
  while (struct dirent* d = ::readdir(dir)) {
    std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    // IsFolder follows links, so a link to a folder is marked as a folder.
    out.push_back({name, IsFolder(folder + "/" + name)});
  }
  ::closedir(dir);
  // readdir gives no fixed order. Sorting by byte value also settles which entry FindNoCase picks
  // when several differ only in case: "README" comes before "readme".
  std::sort(out.begin(), out.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return out;
}

std::string FindNoCase(const std::string& folder, const std::string& name) {
  if (PathExists(folder + "/" + name)) return name;
  for (const FolderEntry& e : ListFolder(folder))
    if (EqualNoCase(e.name, name)) return e.name;
  return std::string();
}

// With "/data/x.txt" on disk, "/Data/X.txt" starts at "/", finds "data", then "x.txt" inside
// "/data". Empty parts from doubled or trailing slashes are dropped from a resolved path.
std::string ResolveNoCase(const std::string& path) {
  if (path.empty() || PathExists(path)) return path;
  std::string done = path[0] == '/' ? "/" : "";
  size_t pos = path[0] == '/' ? 1 : 0;
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    std::string part = path.substr(pos, next - pos);
    if (!part.empty()) {
      // A relative path is searched from the current folder, but the "." is not put into the
      // result.
      std::string folder = done.empty() ? "." : done;
      std::string found = FindNoCase(folder, part);
      if (found.empty()) return path;
      if (!done.empty() && done.back() != '/') done += '/';
      done += found;
    }
    pos = next + 1;
  }
  return done;
}

std::vector<std::string> LogicalDrives() { return {std::string()}; }

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Room for the whole file at once: grown by doubling, a file of a few
  // megabytes was copied again at every step, into fresh pages each time.
  // The text still comes in by pieces, so nothing is cleared ahead of it.
  struct stat info {};
  // The size is only a hint for the reservation; reading goes on until read returns 0, so a file
  // that reports size 0 or grows meanwhile is still read to its end.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
    bytes.reserve(static_cast<size_t>(info.st_size));
  char buf[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return ok;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, uint32_t mode) {
  // Truncation happens on opening, so a later failure does not bring the old content back. The
  // mode is narrowed by the process umask.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes);
  // Some file systems report a failed write only on close, so its result counts too.
  if (::close(fd) != 0) ok = false;
  return ok;
}

bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, uint32_t mode) {
  // The temporary name extends the target's own path, which keeps both in one folder, as rename
  // cannot cross file systems.
  std::string templ = path + ".XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  int fd = ::mkstemp(buf.data());
  if (fd < 0) return false;
  // mkstemp creates the file with mode 0600, so the wanted mode is set explicitly, without the
  // umask. fsync comes before the rename so that the new name is not given to data still waiting
  // to reach the disk.
  bool ok = WriteAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok) ok = ::rename(buf.data(), path.c_str()) == 0;
  // Until the rename succeeds the old file is untouched; on failure only the temporary file has to
  // go.
  if (!ok) ::unlink(buf.data());
  return ok;
}

}  // namespace qeLibrary::plat
