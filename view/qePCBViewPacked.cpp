// The packed ".qed" document: one zlib stream of the document archive (the
// header and the frame record with every design), the attachments
// container and a trailer read backwards from the end of the file.
//
// The file is outside input. The trailer's length texts are bounded by the
// file and by what deflate can expand to before anything is allocated, the
// stream must inflate to exactly the length the trailer gives, and a view
// record that does not read whole fails the load before any post-load step.
// Writing goes to a file beside the target that replaces it only when
// complete, so a failed save never leaves a cut document behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <libdeflate.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "foundation/CSelfExtractor.h"
#include "foundation/qeArchive.h"
#include "foundation/qeArchiveFill.h"
#include "foundation/qeMemoryPages.h"
#include "foundation/qeMsg.h"
#include "model/qeArchiveFileHeader.h"
#include "model/qeLibBoard.h"
#include "model/qeSchematic.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kCodeUnknownFormat = QE_LEVEL_ERROR | 0x30;  // 0x00010030
constexpr const char* kDocumentVersion = "16.3.0.0814";
constexpr const char* kTrailerMarker = "$$QWER_3817_ZIP$$";
constexpr const char* kTrailerDate = "20191113";
// The trailer without its two length texts.
constexpr int64_t kTrailerFixedBytes = 77;
// Deflate expands at most about 1032 times; an unpacked length beyond that
// cannot come from the packed length it is paired with.
constexpr int64_t kMaxInflateRatio = 1032;
// The in-memory archive counts in signed 32 bits and keeps a zero byte
// behind its content.
constexpr int64_t kMaxUnpacked = std::numeric_limits<int32_t>::max() - 1;

// Until the program sets them, this file's own compile date and time.
uint32_t CompiledDate() {
  static const char* const kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const char* date = __DATE__;  // "Mmm dd yyyy"
  const char* found = std::strstr(kMonths, std::string(date, 3).c_str());
  const uint32_t month = found != nullptr ? static_cast<uint32_t>((found - kMonths) / 3 + 1) : 1;
  const uint32_t day = static_cast<uint32_t>(std::atoi(date + 4));
  const uint32_t year = static_cast<uint32_t>(std::atoi(date + 7));
  return year * 10000 + month * 100 + day;
}

std::string CompiledStamp() {
  const uint32_t date = CompiledDate();
  char text[16];
  std::snprintf(text, sizeof text, "%06u", date % 1000000);
  std::string stamp(text);
  for (const char* t = __TIME__; *t != '\0'; ++t)
    if (*t != ':') stamp.push_back(*t);
  return stamp;
}

std::mutex g_buildLock;
uint32_t g_buildDate = CompiledDate();
std::string g_buildStamp = CompiledStamp();

// A length text: decimal digits only; empty reads as 0.
bool ParseLength(const std::string& text, int64_t& value) {
  value = 0;
  if (text.empty()) return true;
  if (text.size() > 18 || text[0] < '0' || text[0] > '9') return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

void AppendU32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Each field is stored value first, so a reader walking backwards from the
// end meets the name's length, the name, the value's length, the value.
void AppendField(std::string& out, const std::string& name, const std::string& value) {
  out += value;
  AppendU32(out, static_cast<uint32_t>(value.size()));
  out += name;
  AppendU32(out, static_cast<uint32_t>(name.size()));
}

std::string BuildTrailer(uint64_t packed, uint64_t unpacked) {
  std::string out;
  AppendField(out, "Length_UnPacked", std::to_string(unpacked));
  AppendField(out, "Length_Packed", std::to_string(packed));
  AppendU32(out, 2);
  out += kTrailerDate;
  AppendU32(out, 8);
  out += kTrailerMarker;
  return out;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::read(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

struct FdCloser {
  int fd = -1;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// Inflates exactly `unpacked` bytes from the zlib stream in `packed`; false
// unless the stream ends there, whole and with a sound checksum. The whole
// output length is known, so the stream goes in one call of a decoder made
// for whole buffers, about twice as fast as zlib's streaming inflate.
bool InflateExact(const char* packed, int64_t packedSize, char* out, int64_t unpacked) {
  libdeflate_decompressor* decoder = libdeflate_alloc_decompressor();
  if (decoder == nullptr) return false;
  // No length pointer: the stream must fill the output exactly (shorter is
  // LIBDEFLATE_SHORT_OUTPUT, longer LIBDEFLATE_INSUFFICIENT_SPACE); bytes
  // after the stream's end are not read, as with zlib.
  const libdeflate_result status =
      libdeflate_zlib_decompress(decoder, packed, static_cast<size_t>(packedSize), out,
                                 static_cast<size_t>(unpacked), nullptr);
  libdeflate_free_decompressor(decoder);
  return status == LIBDEFLATE_SUCCESS;
}

// From this many unpacked bytes on, the stream is inflated on a thread of
// its own while the records are read from what it has inflated so far:
// zlib's streaming inflate is slower than the whole-buffer decoder, but
// beside the reading it leaves the loading thread nothing to wait for
// after the first chunk. A smaller document reads faster whole.
constexpr int64_t kInflateBesideFrom = int64_t{4} << 20;

// Inflates exactly `unpacked` bytes from the zlib stream in `packed` into
// `out`, a chunk per step of its fill, which ends whole only when the
// stream ends there with a sound checksum, as InflateExact's. The steps go
// on a thread of its own, and to the reader whenever it needs bytes while
// that thread is not inflating (not started yet, or kept from a processor
// between two chunks), so the reader never waits for a thread that has not
// begun. Once `discard` is set (the reading has failed and only whether the
// stream is whole is still asked) the rest is inflated into a scratch chunk
// instead of `out`, so a stream that gives far more than its reading used
// takes no memory for it. Stopped and joined when destroyed: the buffers
// and the flag must outlive it.
class InflateBeside {
 public:
  InflateBeside(const char* packed, int64_t packedSize, char* out, int64_t unpacked,
                const std::atomic<bool>& discard)
      : m_packed(packed),
        m_inLeft(packedSize),
        m_out(out),
        m_unpacked(unpacked),
        m_discard(discard),
        m_fill([this] { return Step(); }),
        m_thread([this] {
          while (!m_stop.load(std::memory_order_relaxed) && m_fill.StepOrWait()) {
          }
        }) {}
  ~InflateBeside() {
    m_stop.store(true, std::memory_order_relaxed);
    m_thread.join();
    if (m_begun) inflateEnd(&m_zs);
  }
  InflateBeside(const InflateBeside&) = delete;
  InflateBeside& operator=(const InflateBeside&) = delete;

  qeArchiveFill& Fill() { return m_fill; }

 private:
  // Chunks of 128 KB: the reading starts after the first, and each wakes a
  // waiting reader at most once.
  static constexpr int64_t kChunk = int64_t{128} << 10;
  // The output's pages are made present this far ahead of the inflate, in
  // whole huge pages, never all at once: the length the trailer gives is
  // only a claim, and the memory taken must follow what the stream really
  // gives (a damaged or hostile stream fails within its first bytes, with
  // at most this much of the output made present).
  static constexpr uintptr_t kPagesAhead = uintptr_t{4} << 20;

  // Makes the pages of [begin, end) present by writing a zero into each:
  // bytes the inflate writes next, which nothing reads before. A fault is
  // served without the lock on the whole address space that asking the
  // system for the range holds, so the reading thread's mappings (its
  // pools' blocks) are not held up behind it.
  static void TouchPages(uintptr_t begin, uintptr_t end) {
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    for (uintptr_t at = begin; at < end; at = (at + page) / page * page) *reinterpret_cast<volatile char*>(at) = 0;
  }

  // One chunk inflated; called by one thread at a time (the fill's turn).
  qeArchiveFill::Progress Step() {
    const auto outAt = reinterpret_cast<uintptr_t>(m_out);
    const uintptr_t outEnd = outAt + static_cast<uintptr_t>(m_unpacked);
    if (!m_begun) {
      if (inflateInit(&m_zs) != Z_OK) return {0, true, false};
      m_begun = true;
      m_zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(m_packed));
      // Asking for huge pages makes none present: only the writes do.
      qeAdviseHugePages(outAt, outEnd);
      m_prepared = outAt;
    }
    const bool discard = m_discard.load(std::memory_order_relaxed);
    if (discard && m_scratch == nullptr) m_scratch.reset(new char[kChunk]);
    if (const uintptr_t writeEnd = outAt + static_cast<uintptr_t>(std::min(m_unpacked, m_done + kChunk));
        !discard && m_prepared < writeEnd) {
      // Steps end on huge-page boundaries, so no page is left between two.
      const uintptr_t next = std::min(outEnd, (writeEnd + kPagesAhead) & ~uintptr_t{kHugePageBytes - 1});
      TouchPages(m_prepared, next);
      m_prepared = next;
    }
    if (m_zs.avail_in == 0 && m_inLeft > 0) {
      m_zs.avail_in = static_cast<uInt>(std::min<int64_t>(m_inLeft, int64_t{1} << 30));
      m_inLeft -= m_zs.avail_in;
    }
    // Past the expected length, one spare byte: the stream must end
    // without writing it.
    unsigned char spare = 0;
    const bool past = m_done == m_unpacked;
    m_zs.next_out = past ? &spare : reinterpret_cast<Bytef*>(discard ? m_scratch.get() : m_out + m_done);
    m_zs.avail_out = past ? 1u : static_cast<uInt>(std::min(kChunk, m_unpacked - m_done));
    const int status = inflate(&m_zs, Z_NO_FLUSH);
    if (past) return {m_filled, true, status == Z_STREAM_END && m_zs.avail_out == 1};
    m_done = static_cast<int64_t>(m_zs.total_out);
    if (!discard) m_filled = m_done;
    if (status == Z_STREAM_END) return {m_filled, true, m_done == m_unpacked};
    // No progress with input left to give is a cut stream.
    if (status != Z_OK && !(status == Z_BUF_ERROR && m_zs.avail_out == 0)) return {m_filled, true, false};
    return {m_filled, false, false};
  }

  const char* const m_packed;
  int64_t m_inLeft;
  char* const m_out;
  const int64_t m_unpacked;
  const std::atomic<bool>& m_discard;
  // The inflate's state, moved on by one step at a time.
  z_stream m_zs{};
  bool m_begun = false;
  int64_t m_done = 0;    // bytes inflated, into the output or the scratch
  int64_t m_filled = 0;  // bytes of the output written
  uintptr_t m_prepared = 0;
  std::unique_ptr<char[]> m_scratch;
  qeArchiveFill m_fill;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

// Room for the stream read whole, its pages made present first. A stream
// of a few megabytes held by the heap rarely spans a whole aligned 2 MB
// block, so one of 2 MB or more takes whole 2 MB blocks from a 2 MB
// boundary, all of which can be huge pages; a smaller one takes just its
// bytes.
struct RoomFree {
  size_t bytes = 0;
  void operator()(char* room) const { qeDeleteHugeBlock(room, bytes); }
};
using StreamRoom = std::unique_ptr<char[], RoomFree>;

StreamRoom MakeStreamRoom(size_t bytes) {
  const size_t rounded =
      bytes >= kHugePageBytes ? (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes : bytes;
  StreamRoom room(qeNewHugeBlock(rounded), RoomFree{rounded});
  // Memory running out throws, as the string that held the stream did.
  if (room == nullptr) throw std::bad_alloc();
  const auto at = reinterpret_cast<uintptr_t>(room.get());
  qePrepareHugePages(at, at + rounded);
  return room;
}

}  // namespace

// ------------------------------------------------------------ build inputs

void qePCBView::SetBuildInputs(uint32_t buildDate, const std::string& buildStamp) {
  std::lock_guard<std::mutex> hold(g_buildLock);
  g_buildDate = buildDate;
  g_buildStamp = buildStamp;
}

uint32_t qePCBView::GetBuildDate() {
  std::lock_guard<std::mutex> hold(g_buildLock);
  return g_buildDate;
}

std::string qePCBView::GetBuildStamp() {
  std::lock_guard<std::mutex> hold(g_buildLock);
  return g_buildStamp;
}

bool qePCBView::ReadsTrailingOptionBytes() {
  const std::string stamp = GetBuildStamp();
  if (stamp.size() != 12) return false;
  int32_t day = 0;
  const auto [ptr, ec] = std::from_chars(stamp.data(), stamp.data() + 6, day);
  return ec == std::errc() && ptr == stamp.data() + 6 && day > 161208;
}

// ------------------------------------------------------------ writing

bool qePCBView::WritePackedDocument() {
  auto fail = [](const char* detail) {
    qeMsgReport(QE_LEVEL_ERROR, "QEMSG_QED_FAILED_WRITE");
    qeMsgLog(QE_LEVEL_ERROR, detail);
    return false;
  };
  if (!m_inputFile || m_frame == nullptr) return fail("no document to write");
  const std::string path = static_cast<const char*>(m_inputFile->GetPath());
  if (path.empty()) return fail("no document path");

  qeArchiveString archive;
  archive.SetVersion(1);
  {
    qeCadFileHeader header;
    header.Clear();
    header.SetBinaryVersion(static_cast<int32_t>(GetBuildDate()));
    header.SetVersion(kDocumentVersion);
    archive << static_cast<int32_t>(1);
    header.Write(archive);
  }
  archive << static_cast<int32_t>(1);
  if (!m_frame->WriteDocumentRecord(archive) || archive.HasFailed()) return fail("the frame record was not written");

  // The archive's zero byte goes into the stream with it.
  const uLong unpacked = static_cast<uLong>(archive.GetLength()) + 1;
  uLongf packed = compressBound(unpacked);
  std::string stream;
  stream.resize(packed);
  if (compress2(reinterpret_cast<Bytef*>(stream.data()), &packed, reinterpret_cast<const Bytef*>(archive.GetData()),
                unpacked, Z_DEFAULT_COMPRESSION) != Z_OK)
    return fail("compression failed");
  stream.resize(packed);

  // Beside the target, so the rename stays on one file system.
  std::string temp = path + ".XXXXXX";
  FdCloser out;
  out.fd = ::mkstemp(temp.data());
  if (out.fd < 0) return fail("cannot create the file beside the document");
  auto discard = [&](const char* detail) {
    ::close(out.fd);
    out.fd = -1;
    ::unlink(temp.c_str());
    return fail(detail);
  };
  if (!WriteAll(out.fd, stream.data(), stream.size())) return discard("write failed");
  ::close(out.fd);
  out.fd = -1;
  if (!WriteAttachments(temp)) {
    ::unlink(temp.c_str());
    return fail("the attachments were not written");
  }
  out.fd = ::open(temp.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (out.fd < 0) {
    ::unlink(temp.c_str());
    return fail("cannot reopen the file beside the document");
  }
  const std::string trailer = BuildTrailer(packed, unpacked);
  if (!WriteAll(out.fd, trailer.data(), trailer.size()) || ::fsync(out.fd) != 0) return discard("write failed");
  // mkstemp makes 0600; a document gets the mode a new file would.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(out.fd, 0666 & ~mask);
  if (::close(out.fd) != 0) {
    out.fd = -1;
    ::unlink(temp.c_str());
    return fail("write failed");
  }
  out.fd = -1;
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return fail("the document could not be replaced");
  }
  // After a save the frame's lists are those of the file just written; a
  // package save leaves them as they were.
  if (!m_savingForPackage) {
    m_frame->RemoveAllAttachments();
    RegisterAttachments();
  }
  return true;
}

// ------------------------------------------------------------ reading

bool qePCBView::ReadPackedDocument() {
  std::string path;
  // The content of a large stream inflated beside the reading (the
  // inflating's own, below); the flag is set once the reading has failed,
  // when what is inflated further need not be kept.
  qeArchiveFill* fill = nullptr;
  std::atomic<bool> discardRest{false};
  // A refused document leaves the view empty, its window open and usable.
  // Where the reader knows which part of the file failed, an error names
  // it before the message the user is shown. A stream inflated beside the
  // reading that did not end whole is that part, whatever record the
  // reading failed in.
  auto refuse = [this, &path, &fill, &discardRest](const char* key, std::string part = std::string()) {
    // Whether the stream was whole is still told, but the bytes it gives
    // from here on are not kept: a stream claiming a gigabyte behind a
    // record that is already refused takes no gigabyte of memory.
    discardRest.store(true, std::memory_order_relaxed);
    if (fill != nullptr && !fill->WaitEnd()) {
      key = "QEMSG_QED_UNKNOWN_FILE_FORMAT";
      part = "packed stream";
    }
    if (!part.empty()) qeMsgReport(QE_LEVEL_ERROR, "QEMSG_QED_DAMAGED_SS", path.c_str(), part.c_str());
    if (key != nullptr) qeMsgReport(kCodeUnknownFormat, key);
    // What a record read before the failure left is not shown.
    delete m_schematic;
    m_schematic = nullptr;
    delete m_board;
    m_board = nullptr;
    ResetLoadState(true);
    m_loading.store(BUSY_IDLE, std::memory_order_release);
    // The frame's load ends too: left in its loading mode, the frame would
    // wait for this load for ever.
    if (m_frame != nullptr) m_frame->SetToolMode(0);
    return false;
  };
  if (!m_inputFile) return refuse(nullptr);
  path = static_cast<const char*>(m_inputFile->GetPath());
  // The record the archive failed in, else the part of the file named.
  auto failedIn = [](const qeArchive& archive, const char* part) {
    return archive.GetFailedRecord().empty() ? std::string(part) : archive.GetFailedRecord();
  };

  FdCloser in;
  in.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) return refuse(nullptr);
  const int64_t fileSize = st.st_size;
  // Shorter than the end marker: nothing in it can be read.
  if (fileSize < static_cast<int64_t>(std::strlen(kTrailerMarker)))
    return refuse("QEMSG_QED_UNKNOWN_FILE_FORMAT", "end marker");

  qePackageTrailer trailer;
  if (CSelfExtractor::ReadTrailer(path, trailer) < 0) return refuse(nullptr);

  // Declared in this order so that the inflating thread, when there is
  // one, is stopped and joined before the buffers it uses go.
  qeArchiveString archive;
  StreamRoom stream;
  std::optional<InflateBeside> inflating;
  if (trailer.last17 != kTrailerMarker) {
    // No trailer: the file is the archive itself.
    if (fileSize > kMaxUnpacked) return refuse("QEMSG_QED_UNKNOWN_FILE_FORMAT", "archive (too large)");
    char* data = archive.PrepareLoad(static_cast<int32_t>(fileSize));
    if (data == nullptr || !ReadAll(in.fd, data, static_cast<size_t>(fileSize)))
      return refuse("QEMSG_QED_UNKNOWN_FILE_FORMAT", "archive");
  } else {
    int64_t packed = 0, unpacked = 0;
    if (!ParseLength(trailer.packedLength, packed) || !ParseLength(trailer.unpackedLength, unpacked))
      return refuse("QEMSG_QED_UNKNOWN_FILE_FORMAT", "trailer's lengths");
    if (packed == 0 || unpacked == 0) return refuse("QEMSG_BINARY_PREVVERSION");
    const int64_t trailerBytes = kTrailerFixedBytes + static_cast<int64_t>(trailer.packedLength.size()) +
                                 static_cast<int64_t>(trailer.unpackedLength.size());
    if (packed > fileSize - trailerBytes || unpacked > kMaxUnpacked || unpacked / kMaxInflateRatio > packed + 64)
      return refuse("QEMSG_QED_UNKNOWN_FILE_FORMAT", "trailer's lengths");
    // Both buffers are written whole at once, the stream by the read and
    // the archive by the inflate: their pages are made present before they
    // are written, as huge pages where the system grants them. A page fault
    // each cost more than the inflate itself on a large document (the
    // archive of a 500k object board is some 7,500 pages). The stream's
    // room is bounded by the file, so it is prepared whole here.
    stream = MakeStreamRoom(static_cast<size_t>(packed));
    if (!ReadAll(in.fd, stream.get(), static_cast<size_t>(packed)))
      return refuse("QEMSG_QED_UNKNOWN_FILE_FORMAT", "packed stream");
    // The archive's room is only address space until it is written: the
    // length is the trailer's claim, which a damaged or hostile file can
    // make up to a thousand times the stream it really holds. Its pages are
    // made present as the inflate reaches them (InflateBeside), or all at
    // once for a document small enough that the claim costs nothing.
    char* data = archive.PrepareLoad(static_cast<int32_t>(unpacked));
    if (data == nullptr) return refuse("QEMSG_QED_UNKNOWN_FILE_FORMAT", "archive (no memory)");
    if (unpacked >= kInflateBesideFrom) {
      try {
        inflating.emplace(stream.get(), packed, data, unpacked, discardRest);
        fill = &inflating->Fill();
      } catch (const std::system_error&) {
        // No thread to be had: the stream is inflated whole, as a small
        // one, its pages coming with the writes.
      }
    } else {
      const auto dataAt = reinterpret_cast<uintptr_t>(data);
      qePrepareHugePages(dataAt, dataAt + static_cast<uintptr_t>(unpacked));
    }
    if (fill != nullptr)
      archive.SetFill(fill);
    else if (!InflateExact(stream.get(), packed, data, unpacked))
      return refuse("QEMSG_QED_UNKNOWN_FILE_FORMAT", "packed stream");
  }
  ::close(in.fd);
  in.fd = -1;

  auto header = std::make_unique<qeCadFileHeader>();
  qeCadFileHeader* read = header.get();
  {
    const qeArchiveRecord record(archive, "document header");
    qeReadOptionalFileHeader(archive, read);
  }
  if (archive.HasFailed()) return refuse("QEMSG_QED_UNKNOWN_FILE_FORMAT", failedIn(archive, "document header"));
  if (std::string(static_cast<const char*>(header->GetVersion())) != kDocumentVersion)
    return refuse("QEMSG_BINARY_PREVVERSION");

  int32_t framePresent = 0;
  archive >> framePresent;
  if (archive.HasFailed()) return refuse("QEMSG_QED_UNKNOWN_FILE_FORMAT", "frame record");
  if (framePresent != 0) {
    if (m_frame == nullptr) return refuse("QEMSG_QED_UNKNOWN_FILE_FORMAT");
    if (!m_frame->ReadDocumentRecord(archive, *this) || archive.HasFailed())
      return refuse("QEMSG_QED_UNKNOWN_FILE_FORMAT", failedIn(archive, "frame record"));
  }
  // The reading may have ended before the last bytes and the checksum
  // were inflated: a document is only taken whole.
  if (!archive.WaitWhole()) return refuse("QEMSG_QED_UNKNOWN_FILE_FORMAT", "packed stream");
  delete m_header;
  m_header = header.release();
  RegisterAttachments();
  if (framePresent == 0 || (m_board == nullptr && m_schematic == nullptr)) {
    // No design for this view: the load ends here with an empty window.
    if (m_loadState.load() != LOAD_DONE) ResetLoadState(true);
    m_loading.store(BUSY_IDLE, std::memory_order_release);
    if (m_frame != nullptr && (m_frame->GetToolMode() != 0)) m_frame->SetToolMode(0);
  }
  return true;
}

int32_t qeViewFrame::ReadDocumentCount(qeArchive& archive) {
  int32_t count = 1;
  if (archive.GetVersion() >= kVersionDocumentCount) archive >> count;
  if (archive.HasFailed()) return 0;
  // Each compressed empty slot costs a few bits of the file: without this
  // bound a small document could ask for thousands of designs.
  return archive.CheckCountLimit(count, kMaxDocumentDesigns) ? count : 0;
}

}  // namespace qeLibrary
