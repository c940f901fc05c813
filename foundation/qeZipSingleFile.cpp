/*
 * Packs one regular file into a new archive through minizip. The source is opened and checked
 * first, then AddFile streams it into a temporary archive, which is renamed to the final path only
 * when the steps before have succeeded. On failure the temporary file is removed.
 */
#include "foundation/qeZipSingleFile.h"

#include <fcntl.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <random>

namespace qeLibrary {

namespace {

// "Version made by": Unix (3) and ZIP 2.0, so readers take the upper half of
// the external attributes as the mode.
constexpr uLong MADE_BY_UNIX = (3u << 8) | 20u;

std::string TempBeside(const std::string& path) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  // The temporary file shares the target's folder because rename cannot move a file across file
  // systems.
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
  return folder + ".zip-" + suffix + ".part";
}

bool AddFile(zipFile zip, int fd, const struct stat& st, const std::string& name) {
  zip_fileinfo info{};
  std::tm local{};
  const std::time_t when = st.st_mtime;
  localtime_r(&when, &local);
  info.tmz_date.tm_sec = uInt(local.tm_sec);
  info.tmz_date.tm_min = uInt(local.tm_min);
  info.tmz_date.tm_hour = uInt(local.tm_hour);
  info.tmz_date.tm_mday = uInt(local.tm_mday);
  info.tmz_date.tm_mon = uInt(local.tm_mon);
  info.tmz_date.tm_year = uInt(local.tm_year + 1900);
  // The mode sits in the upper 16 bits: a regular file with 0755 is 0100755, so the field becomes
  // 0x81ED0000.
  info.external_fa = (uLong(S_IFREG | (st.st_mode & 07777))) << 16;
  // Chosen before any data is written; a size from 0xFFFFFFFF bytes on does not fit the plain
  // 32-bit fields.
  const int zip64 = st.st_size >= 0xFFFFFFFFll ? 1 : 0;
  if (zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr,
                              0, MADE_BY_UNIX, 0, zip64) != ZIP_OK)
    return false;
  char buffer[65536];
  bool ok = true;
  int64_t total = 0;
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    total += n;
    if (zipWriteInFileInZip(zip, buffer, unsigned(n)) != ZIP_OK) {
      ok = false;
      break;
    }
  }
  // The call stands before the test of ok so that the entry is closed after a failed read as well.
  ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
  // A file that grew or shrank while being read fails here.
  return ok && total == st.st_size;
}

}  // namespace

bool qeZipSingleFile(const std::string& zipPath, const std::string& filePath) {
  if (zipPath.empty() || filePath.empty()) return false;
  int fd = ::open(filePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  const size_t slash = filePath.find_last_of("/\\");
  std::string name = slash == std::string::npos ? filePath : filePath.substr(slash + 1);
  // A path ending in a backslash leaves no name, so the whole path is stored.
  if (name.empty()) name = filePath;
  const std::string temp = TempBeside(zipPath);
  zipFile zip = zipOpen64(temp.c_str(), APPEND_STATUS_CREATE);
  bool ok = zip != nullptr && AddFile(zip, fd, st, name);
  ::close(fd);
  // Closed even after a failure, since this also releases the handle.
  if (zip) ok = zipClose(zip, nullptr) == ZIP_OK && ok;
  ok = ok && ::rename(temp.c_str(), zipPath.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace qeLibrary
