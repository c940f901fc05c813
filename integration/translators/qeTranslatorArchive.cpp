/*
 * Packs a list of entries into a ZIP through minizip or into a tar whose headers are built by
 * hand. Both writers fill a temporary file, carry a single ok flag through the loop, close the
 * output whatever happened, and leave the rename or the removal to Finish. An entry with an empty
 * source becomes a folder member; other sources are streamed in blocks through ReadFile, so file
 * size does not drive memory use. A source that can't be opened or isn't a regular file is skipped
 * without failing the archive.
 */
#include "integration/translators/qeTranslatorArchive.h"

#include <fcntl.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

#include "integration/translators/qeTranslatorRules.h"

namespace qeLibrary {

namespace {

// The temporary file sits in the target's own folder because rename can't move a file across file
// systems. The generator is per thread, so concurrent writers need no lock for it.
std::string TempBeside(const std::string& path) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  const std::string folder = qeDirectoryOf(path);
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
  return (folder.empty() ? std::string() : folder + "/") + ".archive-" + suffix + ".part";
}

// Reads a whole file through `sink(bytes, n)`; false on a read error.
template <typename Sink>
bool ReadFile(int fd, Sink sink) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    // A sink that returns false stops the reading and makes the whole call fail, which is how a
    // write error travels back.
    if (!sink(buffer, static_cast<size_t>(n))) return false;
  }
}

// Also removes the temporary file when the rename itself fails, so a false result leaves neither a
// part file nor a changed target.
bool Finish(bool ok, const std::string& temp, const std::string& path) {
  if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

// ---- ZIP

constexpr uLong kMadeByUnix = (3u << 8) | 20u;

// A null `st` together with fd -1 means a folder: it is stored uncompressed, with the current time
// and mode 0755. With a file, `st` supplies time, mode and size, and the data comes from fd, which
// the caller closes.
bool AddZipMember(zipFile zip, const std::string& name, const struct stat* st, int fd) {
  zip_fileinfo info{};
  std::tm local{};
  const std::time_t when = st != nullptr ? st->st_mtime : std::time(nullptr);
  localtime_r(&when, &local);
  info.tmz_date.tm_sec = uInt(local.tm_sec);
  info.tmz_date.tm_min = uInt(local.tm_min);
  info.tmz_date.tm_hour = uInt(local.tm_hour);
  info.tmz_date.tm_mday = uInt(local.tm_mday);
  info.tmz_date.tm_mon = uInt(local.tm_mon);
  info.tmz_date.tm_year = uInt(local.tm_year + 1900);
  // The Unix mode belongs in the upper 16 bits of the external attributes. A regular file with
  // mode 0644 is 0x81A4 and becomes 0x81A40000.
  if (st != nullptr)
    info.external_fa = uLong(S_IFREG | (st->st_mode & 07777)) << 16;
  else
    info.external_fa = (uLong(S_IFDIR | 0755) << 16) | 0x10;  // and the DOS folder bit
  // The classic ZIP size fields have 32 bits and reserve 0xFFFFFFFF as a marker, so files from
  // that size on need the zip64 form, which has to be chosen before any data is written.
  const int zip64 = st != nullptr && st->st_size >= 0xFFFFFFFFll ? 1 : 0;
  if (zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, st ? Z_DEFLATED : 0,
                              st ? Z_DEFAULT_COMPRESSION : 0, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0,
                              kMadeByUnix, 0, zip64) != ZIP_OK)
    return false;
  bool ok = true;
  if (fd >= 0)
    ok = ReadFile(fd, [zip](const char* bytes, size_t n) {
      return zipWriteInFileInZip(zip, bytes, static_cast<unsigned>(n)) == ZIP_OK;
    });
  // The member is closed first, even after a failed read, and only then is ok taken into account;
  // swapping the operands would leave it open on failure.
  return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

// ---- tar

// width - 1 octal digits and a NUL (callers keep the value in range).
void PutOctal(char* field, size_t width, uint64_t value) {
  field[width - 1] = '\0';
  // Fills from the right, so unused places on the left become '0': width 8 with value 0644 gives
  // "0000644".
  for (size_t i = width - 1; i-- > 0;) {
    field[i] = static_cast<char>('0' + (value & 7));
    value >>= 3;
  }
}

// Fills a ustar header; false when the name does not fit its fields.
bool MakeTarHeader(char header[512], const std::string& name, const struct stat& st, bool folder) {
  std::memset(header, 0, 512);
  std::string stored = folder ? name + "/" : name;
  std::string prefix;
  if (stored.size() > 100) {
    // Long names are split at a slash, which is itself not stored: up to 155 characters go to the
    // prefix and up to 100 to the name. The search starts at size - 2 to pass over the slash that
    // ends a folder name, which would otherwise leave an empty name part.
    const size_t cut = stored.rfind('/', stored.size() - 2);
    if (cut == std::string::npos || cut > 155 || stored.size() - cut - 1 > 100) return false;
    prefix = stored.substr(0, cut);
    stored = stored.substr(cut + 1);
  }
  std::memcpy(header, stored.data(), stored.size());
  PutOctal(header + 100, 8, folder ? 0755 : (st.st_mode & 07777));
  // Owner and group keep their low 21 bits, the seven octal digits the field can hold.
  PutOctal(header + 108, 8, static_cast<uint64_t>(st.st_uid) & 07777777);
  PutOctal(header + 116, 8, static_cast<uint64_t>(st.st_gid) & 07777777);
  PutOctal(header + 124, 12, folder ? 0 : static_cast<uint64_t>(st.st_size));
  PutOctal(header + 136, 12, static_cast<uint64_t>(st.st_mtime < 0 ? 0 : st.st_mtime));
  header[156] = folder ? '5' : '0';
  // Six bytes, so the terminating NUL that belongs to the magic is copied too.
  std::memcpy(header + 257, "ustar", 6);
  std::memcpy(header + 263, "00", 2);
  std::memcpy(header + 345, prefix.data(), prefix.size());
  // The checksum is defined with its own field read as eight spaces, so they go in after all other
  // fields and before the sum. The field then ends up as six octal digits, a NUL and a space.
  std::memset(header + 148, ' ', 8);
  unsigned sum = 0;
  for (int i = 0; i < 512; ++i) sum += static_cast<unsigned char>(header[i]);
  std::snprintf(header + 148, 7, "%06o", sum);
  header[155] = ' ';
  return true;
}

// One write may take only part of the data, so it repeats from where the last one stopped. A
// result of 0 counts as failure; otherwise the loop could spin forever.
bool WriteAll(int fd, const char* bytes, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, bytes, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    bytes += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

bool qeWriteZipArchive(const std::string& path, const std::vector<qeArchiveEntry>& entries) {
  const std::string temp = TempBeside(path);
  zipFile zip = zipOpen64(temp.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return false;
  bool ok = true;
  for (const qeArchiveEntry& entry : entries) {
    if (!ok) break;
    if (entry.source.empty()) {
      ok = AddZipMember(zip, entry.name + "/", nullptr, -1);
      continue;
    }
    const int fd = ::open(entry.source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;  // missing files are left out
    struct stat st {};
    // fstat looks at the descriptor already open, so mode and size belong to the very file that is
    // read next, even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      continue;
    }
    ok = AddZipMember(zip, entry.name, &st, fd);
    ::close(fd);
  }
  // zipClose comes before the test of ok, so the handle is released after a failed member as well.
  ok = zipClose(zip, nullptr) == ZIP_OK && ok;
  return Finish(ok, temp, path);
}

bool qeWriteTarArchive(const std::string& path, const std::vector<qeArchiveEntry>& entries) {
  const std::string temp = TempBeside(path);
  // O_EXCL refuses a name that already exists, so no other file is overwritten through a clash of
  // temporary names.
  const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) return false;
  bool ok = true;
  char header[512];
  for (const qeArchiveEntry& entry : entries) {
    if (!ok) break;
    if (entry.source.empty()) {
      // A folder has no file to ask, so its time is now and its owner is the running process.
      struct stat st {};
      st.st_mtime = std::time(nullptr);
      st.st_uid = ::getuid();
      st.st_gid = ::getgid();
      ok = MakeTarHeader(header, entry.name, st, true) && WriteAll(out, header, 512);
      continue;
    }
    const int fd = ::open(entry.source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      continue;
    }
    ok = MakeTarHeader(header, entry.name, st, false) && WriteAll(out, header, 512);
    uint64_t written = 0;
    ok = ok && ReadFile(fd, [&](const char* bytes, size_t n) {
           written += n;
           return WriteAll(out, bytes, n);
         });
    // The header promised st_size bytes: a file that changed size meanwhile
    // would break every later member.
    ok = ok && written == static_cast<uint64_t>(st.st_size);
    static const char zeros[512] = {};
    // Member data is filled up to a whole 512-byte block: 1300 bytes leave a remainder of 276 and
    // get 236 zeros. An exact multiple gets none.
    if (ok && written % 512 != 0) ok = WriteAll(out, zeros, 512 - written % 512);
    ::close(fd);
  }
  // Two zero blocks end the archive.
  static const char end[1024] = {};
  ok = ok && WriteAll(out, end, sizeof end);
  // The data is flushed before Finish renames it, so that the target name does not come to stand
  // for unwritten contents. fsync and close run even when ok is already false.
  ok = ::fsync(out) == 0 && ok;
  ok = ::close(out) == 0 && ok;
  return Finish(ok, temp, path);
}

}  // namespace qeLibrary
