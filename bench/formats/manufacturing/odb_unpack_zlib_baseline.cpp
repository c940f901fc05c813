// The baseline of the unpack benchmark: the reader's earlier extraction of
// ".tgz" ODB++ archives, a gzip stream read with zlib and the tar records
// inside it parsed by hand, written below a target folder. It is kept here
// only to be timed beside the libarchive extraction in the same run; the
// product does not use it. Which names may be written, and where, is the
// product's own check, so that both sides do the same work there.
#include "odb_unpack_zlib_baseline.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "formats/manufacturing/qeOdbEntryPath.h"

namespace qeBench {

using qeLibrary::stOdbUnpackLimits;
using qeLibrary::stOdbUnpackResult;

namespace {

constexpr size_t kBlock = 512;
constexpr size_t kChunk = 64 * 1024;

// The decompressed bytes of a gzip file, pulled block by block. Members
// that follow one another (as "cat a.gz b.gz" makes) read as one stream.
class qeOdbGzipStream {
 public:
  qeOdbGzipStream(const stOdbUnpackLimits& limits, std::string& reason)
      : m_limits(limits), m_reason(reason) {}
  ~qeOdbGzipStream() {
    if (m_inflating) inflateEnd(&m_z);
    if (m_file != nullptr) std::fclose(m_file);
  }
  qeOdbGzipStream(const qeOdbGzipStream&) = delete;
  qeOdbGzipStream& operator=(const qeOdbGzipStream&) = delete;

  bool Open(const std::string& path) {
    m_file = std::fopen(path.c_str(), "rb");
    if (m_file == nullptr) return Fail("the archive cannot be opened");
    unsigned char magic[2] = {0, 0};
    if (std::fread(magic, 1, 2, m_file) != 2 || magic[0] != 0x1F || magic[1] != 0x8B)
      return Fail("the archive is not gzip data");
    std::rewind(m_file);
    std::memset(&m_z, 0, sizeof(m_z));
    if (inflateInit2(&m_z, 16 + MAX_WBITS) != Z_OK) return Fail("zlib cannot start");
    m_inflating = true;
    return true;
  }

  // Fills `out` with exactly `n` bytes. False at the clean end of the
  // stream with nothing read (`*atEnd` set), or on any failure.
  bool Read(unsigned char* out, size_t n, bool* atEnd) {
    if (atEnd != nullptr) *atEnd = false;
    size_t got = 0;
    while (got < n) {
      if (m_pos == m_have) {
        if (!Fill()) return false;
        if (m_have == 0) {
          if (got == 0 && atEnd != nullptr) {
            *atEnd = true;
            return false;
          }
          return Fail("the archive ends inside a record");
        }
      }
      const size_t take = std::min(n - got, m_have - m_pos);
      std::memcpy(out + got, m_out.data() + m_pos, take);
      m_pos += take;
      got += take;
    }
    return true;
  }

  // Counts payload bytes against the expansion bound.
  bool Charge(int64_t bytes) {
    m_charged += bytes;
    const int64_t allowed = qeLibrary::qeOdbZBound(m_consumed, m_limits);
    if (m_charged > allowed) return Fail("the archive expands beyond its bound (" + std::to_string(allowed) + " bytes)");
    return true;
  }
  int64_t GetCharged() const { return m_charged; }

  bool Fail(const std::string& why) {
    if (m_reason.empty()) m_reason = why;
    return false;
  }

 private:
  // Inflates the next piece of output; m_have 0 means the stream ended
  // cleanly at a member boundary with no more input.
  bool Fill() {
    m_pos = 0;
    m_have = 0;
    m_out.resize(kChunk);
    while (m_have == 0) {
      if (m_z.avail_in == 0) {
        if (!m_eof) {
          m_in.resize(kChunk);
          const size_t n = std::fread(m_in.data(), 1, kChunk, m_file);
          if (n == 0) m_eof = true;
          m_z.next_in = m_in.data();
          m_z.avail_in = static_cast<uInt>(n);
        }
        if (m_z.avail_in == 0) {
          if (m_memberEnded) return true;
          return Fail("the archive's gzip data is truncated");
        }
      }
      if (m_memberEnded) {
        // Another member follows the one that ended.
        if (inflateReset(&m_z) != Z_OK) return Fail("zlib cannot restart");
        m_memberEnded = false;
      }
      m_z.next_out = m_out.data();
      m_z.avail_out = static_cast<uInt>(kChunk);
      const uInt before = m_z.avail_in;
      const int rc = inflate(&m_z, Z_NO_FLUSH);
      m_consumed += before - m_z.avail_in;
      m_have = kChunk - m_z.avail_out;
      if (rc == Z_STREAM_END) {
        m_memberEnded = true;
      } else if (rc == Z_BUF_ERROR && m_have == 0 && m_z.avail_in != 0) {
        return Fail("the archive's gzip data is damaged");
      } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
        return Fail(std::string("the archive's gzip data is damaged (") + (m_z.msg != nullptr ? m_z.msg : "zlib") + ")");
      }
    }
    return true;
  }

  const stOdbUnpackLimits& m_limits;
  std::string& m_reason;
  std::FILE* m_file = nullptr;
  z_stream m_z{};
  bool m_inflating = false;
  bool m_eof = false;
  bool m_memberEnded = false;
  std::vector<unsigned char> m_in;
  std::vector<unsigned char> m_out;
  size_t m_pos = 0;
  size_t m_have = 0;
  int64_t m_consumed = 0;
  int64_t m_charged = 0;
};

// Text of a NUL-padded header field.
std::string Field(const unsigned char* p, size_t n) {
  const void* nul = std::memchr(p, 0, n);
  const size_t len = nul != nullptr ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - p) : n;
  return std::string(reinterpret_cast<const char*>(p), len);
}

// Octal number field, or the base-256 form (high bit of the first byte).
bool Number(const unsigned char* p, size_t n, int64_t* value) {
  int64_t v = 0;
  if ((p[0] & 0x80) != 0) {
    if ((p[0] & 0x40) != 0) return false;  // negative
    v = p[0] & 0x3F;
    for (size_t i = 1; i < n; ++i) {
      if (v > (INT64_MAX >> 8)) return false;
      v = (v << 8) | p[i];
    }
    *value = v;
    return true;
  }
  size_t i = 0;
  while (i < n && (p[i] == ' ' || p[i] == 0)) ++i;
  for (; i < n && p[i] >= '0' && p[i] <= '7'; ++i) {
    if (v > (INT64_MAX >> 3)) return false;
    v = v * 8 + (p[i] - '0');
  }
  for (; i < n; ++i)
    if (p[i] != ' ' && p[i] != 0) return false;
  *value = v;
  return true;
}

bool ChecksumFits(const unsigned char* h) {
  int64_t stored = 0;
  if (!Number(h + 148, 8, &stored)) return false;
  int64_t unsignedSum = 0;
  int64_t signedSum = 0;
  for (size_t i = 0; i < kBlock; ++i) {
    const unsigned char c = (i >= 148 && i < 156) ? ' ' : h[i];
    unsignedSum += c;
    signedSum += static_cast<signed char>(c);
  }
  return stored == unsignedSum || stored == signedSum;
}

class qeOdbTarExtractor {
 public:
  qeOdbTarExtractor(qeOdbGzipStream& in, const std::string& target, const stOdbUnpackLimits& limits,
                    stOdbUnpackResult& result)
      : m_in(in), m_target(target), m_limits(limits), m_result(result) {}

  bool Run() {
    unsigned char h[kBlock];
    for (;;) {
      bool atEnd = false;
      if (!m_in.Read(h, kBlock, &atEnd)) return atEnd;  // a clean end without end blocks is accepted
      if (std::all_of(h, h + kBlock, [](unsigned char c) { return c == 0; })) return true;
      if (++m_result.nEntries > m_limits.nMaxEntries)
        return m_in.Fail("the archive holds more than " + std::to_string(m_limits.nMaxEntries) + " entries");
      if (!ChecksumFits(h)) return m_in.Fail("a tar header is damaged (checksum)");
      int64_t size = 0;
      if (!Number(h + 124, 12, &size)) return m_in.Fail("a tar header is damaged (size)");
      if (!Entry(h, size)) return false;
    }
  }

 private:
  bool Entry(const unsigned char* h, int64_t size) {
    const char type = static_cast<char>(h[156]);
    switch (type) {
      case 'L':
        return ReadText(size, &m_longName);
      case 'K':
        return ReadText(size, &m_longLink);
      case 'x':
        return ReadPax(size);
      case 'g':
        return Skip(size);
      default:
        break;
    }
    std::string name = Field(h, 100);
    if (std::memcmp(h + 257, "ustar", 5) == 0) {
      const std::string prefix = Field(h + 345, 155);
      if (!prefix.empty()) name = prefix + "/" + name;
    }
    if (!m_longName.empty()) name = m_longName;
    std::string link = m_longLink.empty() ? Field(h + 157, 100) : m_longLink;
    m_longName.clear();
    m_longLink.clear();
    if (name.size() > static_cast<size_t>(m_limits.nMaxNameLength)) return m_in.Fail("an entry name is too long");
    std::vector<std::string> parts;
    if (!qeLibrary::qeOdbSplitEntryName(name, &parts)) return m_in.Fail("the entry \"" + name + "\" names a place outside the archive's folder");
    if (parts.size() > static_cast<size_t>(m_limits.nMaxDepth)) return m_in.Fail("the entry \"" + name + "\" is nested too deep");
    if (m_first) {
      m_first = false;
      if (!parts.empty()) m_result.firstTop = parts.front();
    }
    if (type == '1' || type == '2') {
      // Jobs hold no links; one that stays inside is left out, one that
      // leads out refuses the archive.
      if (!qeLibrary::qeOdbLinkStaysInside(link)) return m_in.Fail("the link \"" + name + "\" leads outside the archive's folder");
      return Skip(size);
    }
    if (parts.empty()) return Skip(size);
    if (type == '5') {
      std::string path;
      if (!qeLibrary::qeOdbMakeFolders(m_target, parts, false, &path)) return m_in.Fail("the folder \"" + name + "\" cannot be made");
      return Skip(size);
    }
    if (type == '0' || type == '\0' || type == '7') return WriteFile(name, parts, size);
    return Skip(size);  // devices, fifos and the like are not extracted
  }

  bool WriteFile(const std::string& name, const std::vector<std::string>& parts, int64_t size) {
    std::string path;
    if (!qeLibrary::qeOdbMakeFolders(m_target, parts, true, &path)) return m_in.Fail("the folder of \"" + name + "\" cannot be made");
    // O_NOFOLLOW: nothing below the target is a link, and none is followed.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return m_in.Fail("the file \"" + name + "\" cannot be written");
    bool ok = Copy(size, fd);
    if (close(fd) != 0 && ok) ok = m_in.Fail("the file \"" + name + "\" cannot be written");
    return ok;
  }

  // Reads `size` payload bytes plus the padding to the next block; writes
  // the payload to `fd` when it is not -1.
  bool Copy(int64_t size, int fd) {
    std::vector<unsigned char> buffer(kChunk);
    int64_t left = size;
    while (left > 0) {
      const size_t n = static_cast<size_t>(std::min<int64_t>(left, kChunk));
      if (!m_in.Charge(static_cast<int64_t>(n))) return false;
      if (!m_in.Read(buffer.data(), n, nullptr)) return m_in.Fail("the archive ends inside a file");
      if (fd >= 0) {
        size_t done = 0;
        while (done < n) {
          const ssize_t w = write(fd, buffer.data() + done, n - done);
          if (w <= 0) return m_in.Fail("writing an extracted file failed");
          done += static_cast<size_t>(w);
        }
      }
      left -= static_cast<int64_t>(n);
    }
    m_result.nBytes += size;
    const size_t pad = static_cast<size_t>((kBlock - static_cast<size_t>(size % kBlock)) % kBlock);
    if (pad != 0 && !m_in.Read(buffer.data(), pad, nullptr)) return m_in.Fail("the archive ends inside a file");
    return true;
  }

  bool Skip(int64_t size) { return Copy(size, -1); }

  bool ReadText(int64_t size, std::string* text) {
    if (size > m_limits.nMaxNameLength + 1) return m_in.Fail("an entry name is too long");
    std::vector<unsigned char> bytes(static_cast<size_t>(size) + kBlock);
    const size_t padded = static_cast<size_t>((size + kBlock - 1) / kBlock * kBlock);
    if (!m_in.Charge(size) || !m_in.Read(bytes.data(), padded, nullptr)) return m_in.Fail("the archive ends inside a name record");
    *text = Field(bytes.data(), static_cast<size_t>(size));
    return true;
  }

  // pax extended header: "<len> key=value\n" records; path and linkpath
  // are the ones that matter for extraction.
  bool ReadPax(int64_t size) {
    if (size > (int64_t{1} << 20)) return m_in.Fail("a pax header is too long");
    const size_t padded = static_cast<size_t>((size + kBlock - 1) / kBlock * kBlock);
    std::vector<unsigned char> bytes(padded + 1);
    if (!m_in.Charge(size) || !m_in.Read(bytes.data(), padded, nullptr)) return m_in.Fail("the archive ends inside a pax header");
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(size));
    size_t at = 0;
    while (at < all.size()) {
      size_t len = 0;
      size_t i = at;
      while (i < all.size() && all[i] >= '0' && all[i] <= '9' && len < all.size()) len = len * 10 + static_cast<size_t>(all[i++] - '0');
      if (len == 0 || at + len > all.size() || i >= all.size() || all[i] != ' ') return m_in.Fail("a pax header is damaged");
      const std::string_view record = all.substr(i + 1, at + len - i - 1);
      const size_t eq = record.find('=');
      if (eq != std::string_view::npos && !record.empty() && record.back() == '\n') {
        const std::string_view key = record.substr(0, eq);
        const std::string value(record.substr(eq + 1, record.size() - eq - 2));
        if (key == "path") m_longName = value;
        if (key == "linkpath") m_longLink = value;
      }
      at += len;
    }
    if (m_longName.size() > static_cast<size_t>(m_limits.nMaxNameLength)) return m_in.Fail("an entry name is too long");
    return true;
  }

  qeOdbGzipStream& m_in;
  const std::string& m_target;
  const stOdbUnpackLimits& m_limits;
  stOdbUnpackResult& m_result;
  std::string m_longName;
  std::string m_longLink;
  bool m_first = true;
};

}  // namespace

bool ExtractTgzWithZlib(const std::string& archivePath, const std::string& target,
                        stOdbUnpackResult& result, const stOdbUnpackLimits& limits) {
  result = stOdbUnpackResult{};
  qeOdbGzipStream in(limits, result.reason);
  if (!in.Open(archivePath)) return false;
  qeOdbTarExtractor tar(in, target, limits, result);
  const bool ok = tar.Run();
  if (!ok && result.reason.empty()) result.reason = "the archive cannot be read";
  return ok;
}

}  // namespace qeBench
