#include "model/qePackedDocumentHeader.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "foundation/qeArchive.h"
#include "foundation/qeArchiveFile.h"
#include "foundation/qeMsg.h"
#include "model/qeArchiveFileHeader.h"
#include "platform/files.h"

namespace qeLibrary {

namespace {

// The fixed part of a packed document's trailer: the field names and their
// lengths, the field count, the format date and the end marker.
constexpr int64_t kTrailerFixedBytes = 77;
// Deflate expands at most about 1032 times; an unpacked length beyond that
// cannot come from the packed length it is paired with.
constexpr int64_t kMaxInflateRatio = 1032;
// The in-memory archive counts in 32 bits and keeps a zero byte behind.
constexpr int64_t kMaxUnpacked = std::numeric_limits<int32_t>::max() - 1;

// A length text: decimal digits only. Empty reads as 0, as the writer's
// absent field does; anything else that is not a number fails.
bool ParseLength(const std::string& text, int64_t& value) {
  value = 0;
  if (text.empty()) return true;
  if (text.size() > 18) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value >= 0 && text[0] != '-' && text[0] != '+';
}

int64_t FileSize(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) return -1;
  return size;
}

// Inflates the packed stream at the start of the file; false unless it is
// one whole zlib stream of exactly `unpacked` bytes. The buffer grows with
// what the stream really gives, so a false length costs no memory.
bool InflateLeading(std::FILE* file, int64_t packed, int64_t unpacked, std::string& out) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  unsigned char in[1 << 16];
  int64_t left = packed;
  int status = Z_OK;
  out.clear();
  while (status != Z_STREAM_END) {
    if (z.avail_in == 0) {
      if (left == 0) break;
      const size_t want = static_cast<size_t>(std::min<int64_t>(left, sizeof in));
      if (std::fread(in, 1, want, file) != want) break;
      left -= static_cast<int64_t>(want);
      z.next_in = in;
      z.avail_in = static_cast<uInt>(want);
    }
    const size_t used = out.size();
    const size_t room = static_cast<size_t>(std::min<int64_t>(unpacked - static_cast<int64_t>(used) + 1, 1 << 20));
    out.resize(used + room);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    z.avail_out = static_cast<uInt>(room);
    status = inflate(&z, Z_NO_FLUSH);
    out.resize(used + (room - z.avail_out));
    if (status != Z_OK && status != Z_STREAM_END) break;
    if (static_cast<int64_t>(out.size()) > unpacked) break;
  }
  inflateEnd(&z);
  return status == Z_STREAM_END && static_cast<int64_t>(out.size()) == unpacked;
}

// Passes the reads of a file archive through and keeps every byte taken,
// so that what was checked on a trial read is exactly what is applied.
class XRecordingArchive : public qeArchive {
 public:
  explicit XRecordingArchive(qeArchive& source) : m_source(source) {}
  bool Write(const void*, int) override { return false; }
  bool Read(void* bytes, int count) override {
    if (!m_source.Read(bytes, count)) return false;
    m_taken.append(static_cast<const char*>(bytes), static_cast<size_t>(count));
    return true;
  }
  int64_t GetRemaining() const override { return m_source.GetRemaining(); }
  const char* GetName() const override { return m_source.GetName(); }
  const std::string& Taken() const { return m_taken; }

 private:
  qeArchive& m_source;
  std::string m_taken;
};

// The leading records in document order.
void ReadLeading(qeArchive& archive, qeCadFileHeader*& header, qePackageSettingsRecord& settings) {
  qeReadOptionalFileHeader(archive, header);
  uint32_t framePart = 0;  // the frame's own part follows later in the file
  archive >> framePart;
  settings.ReadOptional(archive);
}

// Tries the records on fresh objects; true when every read succeeded.
bool TrialRead(qeArchive& archive, const qePackageSettingsRecord& settings) {
  std::unique_ptr<qePackageSettingsRecord> trial = settings.MakeEmpty();
  qeCadFileHeader* header = nullptr;
  if (trial) ReadLeading(archive, header, *trial);
  delete header;
  return trial != nullptr && !archive.HasFailed();
}

// Reads the checked bytes again into the caller's objects.
void Apply(const std::string& bytes, qeCadFileHeader& header, qePackageSettingsRecord& settings) {
  qeArchiveString archive;
  archive.Load(bytes.data(), static_cast<int32_t>(bytes.size()));
  qeCadFileHeader* target = &header;
  ReadLeading(archive, target, settings);
}

qePackedHeaderResult Bad(const std::string& path) {
  qeMsgReport(QE_LEVEL_ERROR, "QEMSG_QED_UNKNOWN_FILE_FORMAT");
  qeMsgLog(QE_LEVEL_ERROR, ("not a readable document: " + path).c_str());
  return qePackedHeaderResult::BAD_FORMAT;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

qePackedHeaderResult qeReadPackedDocumentHeader(const std::string& path, const qePackedTrailer& trailer,
                                                qeCadFileHeader& header,
                                                qePackageSettingsRecord& settings) {
  // A file that is not there is not a damaged one: nothing to say.
  if (path.empty() || !plat::IsRegularFile(path)) return qePackedHeaderResult::NOT_READ;

  if (trailer.marker != QE_PACKED_DOCUMENT_MARKER) {
    qeArchiveFile file(path.c_str());
    if (!file.OpenRead()) return qePackedHeaderResult::NOT_READ;
    XRecordingArchive recording(file);
    const bool ok = TrialRead(recording, settings) && !file.HasFailed();
    file.Close();
    if (!ok) return Bad(path);
    Apply(recording.Taken(), header, settings);
    return qePackedHeaderResult::READ;
  }

  int64_t packed = 0, unpacked = 0;
  if (!ParseLength(trailer.packedLength, packed) || !ParseLength(trailer.unpackedLength, unpacked))
    return Bad(path);
  if (packed == 0 || unpacked == 0) return qePackedHeaderResult::NOT_READ;

  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return qePackedHeaderResult::NOT_READ;
  const int64_t size = FileSize(file.get());
  const int64_t trailerBytes = kTrailerFixedBytes + static_cast<int64_t>(trailer.packedLength.size()) +
                               static_cast<int64_t>(trailer.unpackedLength.size());
  if (size < 0 || packed > size - trailerBytes || unpacked > kMaxUnpacked ||
      unpacked > packed * kMaxInflateRatio)
    return Bad(path);

  std::string bytes;
  if (!InflateLeading(file.get(), packed, unpacked, bytes)) return Bad(path);
  file.reset();

  qeArchiveString trial;
  trial.Load(bytes.data(), static_cast<int32_t>(bytes.size()));
  if (!TrialRead(trial, settings)) return Bad(path);
  Apply(bytes, header, settings);
  return qePackedHeaderResult::READ;
}

}  // namespace qeLibrary
