// Extraction of ".tgz" ODB++ archives and decoding of ".Z" job files with
// libarchive's readers (gzip, tar in its ustar, GNU and pax forms, the Unix
// compress format). The library only parses: which names are accepted, where
// files go, what is skipped and how much may be written is decided here,
// entry by entry, and files are opened by this code.
#include "formats/manufacturing/qeOdbUnpack.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "formats/manufacturing/qeOdbEntryPath.h"

namespace qeLibrary {

namespace {

constexpr size_t kChunk = 64 * 1024;

struct qeOdbArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};
using qeOdbArchivePtr = std::unique_ptr<archive, qeOdbArchiveFree>;

// The library's message; empty when it gave none (it says nothing when the
// gzip trailer is cut off, for one).
std::string LibraryText(archive* a) {
  const char* text = archive_error_string(a);
  return text != nullptr ? text : "";
}

// " (message)", or nothing when the library gave none.
std::string Detail(const std::string& text) { return text.empty() ? "" : " (" + text + ")"; }

bool Mentions(const std::string& text, const char* word) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find(word) != std::string::npos;
}

// The archive file, fed to the library in chunks. The bytes handed over so
// far are the compressed size the expansion bound grows with.
class qeOdbArchiveSource {
 public:
  ~qeOdbArchiveSource() {
    if (m_fd >= 0) close(m_fd);
  }

  bool Open(const std::string& path) {
    m_fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return m_fd >= 0;
  }

  // The first bytes, read without moving on (the library reads from 0).
  bool StartsWith(const unsigned char* magic, size_t n) const {
    std::vector<unsigned char> head(n);
    return pread(m_fd, head.data(), n, 0) == static_cast<ssize_t>(n) && std::memcmp(head.data(), magic, n) == 0;
  }

  int64_t GetConsumed() const { return m_consumed; }
  bool IsAtEnd() const { return m_atEnd; }

  static la_ssize_t Read(archive* a, void* self, const void** out) {
    auto* source = static_cast<qeOdbArchiveSource*>(self);
    source->m_buffer.resize(kChunk);
    ssize_t n;
    do {
      n = read(source->m_fd, source->m_buffer.data(), kChunk);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      archive_set_error(a, errno, "the archive cannot be read");
      return -1;
    }
    source->m_consumed += n;
    if (n == 0) source->m_atEnd = true;
    *out = source->m_buffer.data();
    return n;
  }

 private:
  int m_fd = -1;
  std::vector<unsigned char> m_buffer;
  int64_t m_consumed = 0;
  bool m_atEnd = false;
};

bool WriteAll(int fd, const unsigned char* bytes, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, bytes, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    bytes += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

class qeOdbTarExtractor {
 public:
  qeOdbTarExtractor(const std::string& target, const stOdbUnpackLimits& limits, stOdbUnpackResult& result)
      : m_target(target), m_limits(limits), m_result(result) {}

  bool Run(const std::string& archivePath) {
    if (!m_source.Open(archivePath)) return Fail("the archive cannot be opened");
    static const unsigned char kGzip[] = {0x1F, 0x8B};
    if (!m_source.StartsWith(kGzip, sizeof kGzip)) return Fail("the archive is not gzip data");
    m_archive.reset(archive_read_new());
    if (!m_archive) return Fail("the archive reader cannot start");
    archive* a = m_archive.get();
    // Only gzip and tar: whatever else the data turns out to be is refused.
    if (archive_read_support_filter_gzip(a) != ARCHIVE_OK || archive_read_support_format_tar(a) != ARCHIVE_OK)
      return Fail("the archive reader cannot start");
    if (archive_read_open(a, &m_source, nullptr, &qeOdbArchiveSource::Read, nullptr) != ARCHIVE_OK)
      return HeaderFailed();
    for (;;) {
      archive_entry* entry = nullptr;
      const int rc = archive_read_next_header(a, &entry);
      if (rc == ARCHIVE_EOF) return true;  // end blocks, or a clean end without them
      if (rc < ARCHIVE_WARN) return HeaderFailed();
      // A warning is a damaged header (malformed pax records or sparse map,
      // a run of special headers with no entry) the library would pass on
      // half read; only a name the current locale cannot spell is kept, with
      // its bytes as stored (libarchive reports that as EILSEQ on Linux).
      if (rc == ARCHIVE_WARN && archive_errno(a) != EILSEQ)
        return Fail("a tar header is damaged" + Detail(LibraryText(a)));
      if (++m_result.nEntries > m_limits.nMaxEntries)
        return Fail("the archive holds more than " + std::to_string(m_limits.nMaxEntries) + " entries");
      if (!Entry(entry)) return false;
    }
  }

 private:
  bool Entry(archive_entry* entry) {
    const char* raw = archive_entry_pathname(entry);
    if (raw == nullptr) raw = archive_entry_pathname_utf8(entry);
    const std::string name = raw != nullptr ? raw : "";
    if (name.size() > static_cast<size_t>(m_limits.nMaxNameLength)) return Fail("an entry name is too long");
    std::vector<std::string> parts;
    if (!qeOdbSplitEntryName(name, &parts)) return Fail("the entry \"" + name + "\" names a place outside the archive's folder");
    if (parts.size() > static_cast<size_t>(m_limits.nMaxDepth)) return Fail("the entry \"" + name + "\" is nested too deep");
    if (m_first) {
      m_first = false;
      if (!parts.empty()) m_result.firstTop = parts.front();
    }
    const int64_t size = archive_entry_size_is_set(entry) != 0 ? std::max<int64_t>(archive_entry_size(entry), 0) : 0;
    const char* hardTarget = archive_entry_hardlink(entry);
    const mode_t type = archive_entry_filetype(entry);
    if (hardTarget != nullptr || type == AE_IFLNK) {
      // Jobs hold no links; one that stays inside is left out, one that
      // leads out refuses the archive.
      const char* linkTarget = hardTarget != nullptr ? hardTarget : archive_entry_symlink(entry);
      if (linkTarget == nullptr || !qeOdbLinkStaysInside(linkTarget))
        return Fail("the link \"" + name + "\" leads outside the archive's folder");
      return CopyData(name, size, -1);
    }
    if (parts.empty()) return CopyData(name, size, -1);
    if (type == AE_IFDIR) {
      std::string path;
      if (!qeOdbMakeFolders(m_target, parts, false, &path)) return Fail("the folder \"" + name + "\" cannot be made");
      return CopyData(name, size, -1);
    }
    if (type == AE_IFREG) return WriteFile(name, parts, size);
    return CopyData(name, size, -1);  // devices, fifos and the like are not extracted
  }

  bool WriteFile(const std::string& name, const std::vector<std::string>& parts, int64_t size) {
    std::string path;
    if (!qeOdbMakeFolders(m_target, parts, true, &path)) return Fail("the folder of \"" + name + "\" cannot be made");
    // O_NOFOLLOW: nothing below the target is a link, and none is followed.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return Fail("the file \"" + name + "\" cannot be written");
    bool ok = CopyData(name, size, fd);
    if (close(fd) != 0 && ok) ok = Fail("the file \"" + name + "\" cannot be written");
    return ok;
  }

  // Reads the entry's data, writing it to `fd` when that is not -1; skipped
  // data is read and counted too, so that nothing escapes the bound. A
  // sparse entry arrives as pieces at increasing offsets: the holes between
  // them, and up to the entry's size, are left as holes in the file and
  // counted as the zeros they read as.
  bool CopyData(const std::string& name, int64_t size, int fd) {
    archive* a = m_archive.get();
    int64_t at = 0;
    for (;;) {
      const void* block = nullptr;
      size_t length = 0;
      la_int64_t offset = 0;
      const int rc = archive_read_data_block(a, &block, &length, &offset);
      if (rc == ARCHIVE_EOF) break;
      if (rc < ARCHIVE_WARN) return DataFailed(name);
      if (offset < at) return Fail("the data of \"" + name + "\" is damaged (pieces overlap)");
      if (!Charge(offset - at + static_cast<int64_t>(length))) return false;
      if (fd >= 0) {
        if (offset != at && lseek(fd, offset, SEEK_SET) < 0) return Fail("writing an extracted file failed");
        if (!WriteAll(fd, static_cast<const unsigned char*>(block), length)) return Fail("writing an extracted file failed");
      }
      at = offset + static_cast<int64_t>(length);
    }
    if (size > at) {
      if (!Charge(size - at)) return false;
      if (fd >= 0 && ftruncate(fd, size) != 0) return Fail("writing an extracted file failed");
      at = size;
    }
    m_result.nBytes += at;
    return true;
  }

  // Counts expanded bytes against the bound, which grows with the
  // compressed bytes read so far.
  bool Charge(int64_t bytes) {
    m_charged += bytes;
    const int64_t allowed = qeOdbZBound(m_source.GetConsumed(), m_limits);
    if (m_charged > allowed) return Fail("the archive expands beyond its bound (" + std::to_string(allowed) + " bytes)");
    return true;
  }

  // The library's complaint, in the terms of this reader: `cutShort` when
  // the tar data stops early, `damaged` with the library's message else.
  bool LibraryFailed(const char* cutShort, const std::string& damaged) {
    const std::string text = LibraryText(m_archive.get());
    if (text.empty()) return Silent();
    if (Mentions(text, "gzip")) return GzipFailed(text);
    if (Mentions(text, "truncated")) return Fail(cutShort);
    return Fail(damaged + Detail(text));
  }

  bool HeaderFailed() { return LibraryFailed("the archive ends inside a record", "a tar header is damaged"); }

  bool DataFailed(const std::string& name) {
    return LibraryFailed("the archive ends inside a file", "the data of \"" + name + "\" is damaged");
  }

  // A failure without a message after the whole file was read is a gzip
  // stream that stops short of its end.
  bool Silent() {
    return Fail(m_source.IsAtEnd() ? "the archive's gzip data is truncated" : "the archive cannot be read");
  }

  bool GzipFailed(const std::string& text) {
    if (Mentions(text, "truncated")) return Fail("the archive's gzip data is truncated");
    return Fail("the archive's gzip data is damaged" + Detail(text));
  }

  bool Fail(const std::string& why) {
    if (m_result.reason.empty()) m_result.reason = why;
    return false;
  }

  const std::string& m_target;
  const stOdbUnpackLimits& m_limits;
  stOdbUnpackResult& m_result;
  qeOdbArchiveSource m_source;
  qeOdbArchivePtr m_archive;
  int64_t m_charged = 0;
  bool m_first = true;
};

}  // namespace

bool qeOdbSplitEntryName(const std::string& name, std::vector<std::string>* parts) {
  parts->clear();
  if (name.empty() || name[0] == '/') return false;
  if (name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts->push_back(part);
    start = end + 1;
  }
  return true;
}

bool qeOdbLinkStaysInside(const std::string& target) {
  std::vector<std::string> parts;
  return qeOdbSplitEntryName(target, &parts);
}

bool qeOdbMakeFolders(const std::string& root, const std::vector<std::string>& parts, bool forFile,
                      std::string* path) {
  *path = root;
  const size_t n = forFile ? parts.size() - 1 : parts.size();
  for (size_t i = 0; i < n; ++i) {
    *path += "/";
    *path += parts[i];
    struct stat st;
    if (lstat(path->c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return false;
      continue;
    }
    if (mkdir(path->c_str(), 0700) != 0) return false;
  }
  if (forFile) {
    *path += "/";
    *path += parts.back();
  }
  return true;
}

bool qeOdbExtractTgz(const std::string& archivePath, const std::string& target,
                     stOdbUnpackResult& result, const stOdbUnpackLimits& limits) {
  result = stOdbUnpackResult{};
  qeOdbTarExtractor tar(target, limits, result);
  const bool ok = tar.Run(archivePath);
  if (!ok && result.reason.empty()) result.reason = "the archive cannot be read";
  return ok;
}

int64_t qeOdbZBound(int64_t inputBytes, const stOdbUnpackLimits& limits) {
  return std::min(limits.nMaxBytes, limits.nFloorBytes + limits.nRatio * inputBytes);
}

bool qeOdbDecompressZ(const std::string& input, std::string& output, std::string& reason, int64_t maxBytes) {
  output.clear();
  reason.clear();
  // The magic and a code width compress can have written (9 to 16 bits):
  // anything else is not ours to decode, whatever the library would make of it.
  const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
  if (input.size() < 3 || bytes[0] != 0x1F || bytes[1] != 0x9D) {
    reason = "the data is not in the compress format";
    return false;
  }
  const int maxBits = bytes[2] & 0x1F;
  if (maxBits < 9 || maxBits > 16) {
    reason = "the compressed data names an impossible code width";
    return false;
  }
  // compress writes the header alone for an empty file; the library's raw
  // reader wants at least one byte of output, so that case is answered here.
  if (input.size() == 3) return true;
  qeOdbArchivePtr owner(archive_read_new());
  archive* a = owner.get();
  archive_entry* entry = nullptr;
  // libarchive widens the codes past 9 bits once a 9-bit table is full,
  // where compress keeps them at 9: such files fail when they are long
  // enough to fill the table, and the reason says so.
  const auto zFailed = [&]() {
    reason = maxBits == 9 ? "the compressed data uses 9-bit codes that cannot be decoded, or is damaged"
                          : "the compressed data is damaged";
    if (a != nullptr) reason += Detail(LibraryText(a));
    return false;
  };
  if (a == nullptr || archive_read_support_filter_compress(a) != ARCHIVE_OK ||
      archive_read_support_format_raw(a) != ARCHIVE_OK ||
      archive_read_open_memory(a, input.data(), input.size()) != ARCHIVE_OK ||
      archive_read_next_header(a, &entry) != ARCHIVE_OK)
    return zFailed();
  if (archive_filter_code(a, 0) != ARCHIVE_FILTER_COMPRESS) {
    reason = "the data is not in the compress format";
    return false;
  }
  for (;;) {
    const void* block = nullptr;
    size_t length = 0;
    la_int64_t offset = 0;
    const int rc = archive_read_data_block(a, &block, &length, &offset);
    if (rc == ARCHIVE_EOF) return true;
    if (rc < ARCHIVE_WARN) return zFailed();
    if (static_cast<int64_t>(output.size() + length) > maxBytes) {
      reason = "the compressed data expands beyond its bound";
      return false;
    }
    output.append(static_cast<const char*>(block), length);
  }
}

}  // namespace qeLibrary
