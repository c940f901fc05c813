// Binary serialisation: a flat stream of little-endian values with no
// padding, tags or record boundaries, written and read through one abstract
// byte sink and source.
//
// Encodings: integers in their own width; a bool as one byte 0 or 1; a
// double as 8 bytes; a string as a 16-bit length then its bytes; a point,
// rectangle, line or size as doubles (4-byte floats in archives older than
// QE_ARCHIVE_VERSION_DOUBLES, writers always write doubles); a polygon as a
// 32-bit count then its points; an optional object as a 32-bit presence word
// then its record; maps as a 32-bit count then key and value per entry in
// ascending key order.
//
// Failures: the archive never throws. A byte operation that cannot move all
// its bytes, or a count or length read from the stream that is larger than
// what is left, is reported once in the log and leaves the archive failed
// (HasFailed): every later Write moves nothing and every later Read yields
// zero bytes, so readers fall through without looping or allocating on
// garbage. Callers that save or load a document check HasFailed at the end
// and treat the document as not saved or not loaded.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"

namespace qeLibrary {

class qeObject;
class qeObjectFilter;
class qeFile;
class qeColor;
class qePoint;
class qeRect;
class qeLine;
class qeSize;
class qePolygon;
class qeArchiveFill;

// Values are copied as they lie in memory, which is the file's byte order
// only on little-endian hosts.
static_assert(std::endian::native == std::endian::little);

// Archives of this version and later hold coordinates as doubles, earlier
// ones as 4-byte floats.
constexpr uint32_t QE_ARCHIVE_VERSION_DOUBLES = 20190324;
// Longest text a string record can hold.
constexpr int QE_ARCHIVE_MAX_TEXT = 65535;

using qeFlagMap = qeContainerMap<uint32_t, bool>;
using qeSignedFlagMap = qeContainerMap<int32_t, bool>;
using qeUIntMap = qeContainerMap<uint32_t, uint32_t>;
using qeNameUIntMap = qeContainerMap<qeString, uint32_t>;
using qeFilterMap = qeContainerMap<uint32_t, qeFlagMap*>;
using qeColorMap = qeContainerMap<uint32_t, qeColor>;
using qeLayerColorMap = qeContainerMap<uint32_t, qeColorMap*>;
using qeNameColorMap = qeContainerMap<qeString, qeColor*>;

class qeArchive {
 public:
  qeArchive() = default;
  qeArchive(const qeArchive&) = delete;
  qeArchive& operator=(const qeArchive&) = delete;
  virtual ~qeArchive() = default;

  // Appends count bytes. False, with the archive failed, when they could
  // not all be written.
  virtual bool Write(const void* bytes, int count) = 0;
  // Takes the next count bytes. False, with the archive failed, when fewer
  // were there; the bytes not read are zero.
  virtual bool Read(void* bytes, int count) = 0;
  // Bytes left to read, or -1 when the source cannot tell.
  virtual int64_t GetRemaining() const = 0;
  // What the archive reads or writes, for reports.
  virtual const char* GetName() const = 0;
  // The next count bytes where they lie, read past, for an archive that
  // holds its content in memory; null, with nothing read, when it cannot
  // (fewer bytes left, a failed archive, or no such content: the default).
  // The bytes stay valid while the archive's content does.
  virtual const char* ReadInPlace(int count);
  // For an archive whose content is still being written while it is read
  // (qeArchiveString::SetFill): waits until all of it is there; false, with
  // the archive failed, when it never will be whole. Readers call it before
  // they act on what they read. True at once for every other archive.
  virtual bool WaitWhole();

  bool HasFailed() const { return m_failed; }
  // Where the reading was when the archive failed: the records named by
  // the qeArchiveRecord scopes open then, outermost first ("design 1,
  // board, object 17"); empty when it has not failed or failed outside
  // every named record. A damaged document's report names it.
  const std::string& GetFailedRecord() const { return m_failedRecord; }
  // The records named now, in the same form; empty outside all of them.
  std::string GetRecordPath() const;

  // The archive version, a yyyymmdd date; 1 for a new archive, which every
  // reader treats as older than any threshold.
  uint32_t GetVersion() const { return m_version; }
  void SetVersion(uint32_t version) { m_version = version; }
  // A type code or presence word a dispatcher has already read for the next
  // object reader; 0 when none.
  uint32_t GetPendingCode() const { return m_pendingCode; }
  void SetPendingCode(uint32_t code) { m_pendingCode = code; }
  // The object whose Read is running; null outside object reading.
  qeObject* GetCurrentOwner() const { return m_currentOwner; }
  void SetCurrentOwner(qeObject* owner) { m_currentOwner = owner; }

  // Fixed-width values, little-endian. Only 1-, 2-, 4- and 8-byte
  // arithmetic types: never pass long or size_t, whose width varies.
  template <class T>
  qeArchive& operator<<(T value) {
    static_assert(std::is_arithmetic_v<T> && (sizeof(T) == 1 || sizeof(T) == 2 ||
                                              sizeof(T) == 4 || sizeof(T) == 8));
    if constexpr (std::is_same_v<T, bool>) {
      const uint8_t byte = value ? 1 : 0;
      Write(&byte, 1);
    } else {
      Write(&value, sizeof value);
    }
    return *this;
  }
  template <class T>
  qeArchive& operator>>(T& value) {
    static_assert(std::is_arithmetic_v<T> && (sizeof(T) == 1 || sizeof(T) == 2 ||
                                              sizeof(T) == 4 || sizeof(T) == 8));
    if constexpr (std::is_same_v<T, bool>) {
      uint8_t byte = 0;
      Read(&byte, 1);
      value = byte != 0;
    } else if (!m_failed && m_readEnd - m_readNext >= static_cast<std::ptrdiff_t>(sizeof value)) {
      // Bytes in memory: taken here, without a call through the table for
      // each of a document's millions of fields.
      std::memcpy(&value, m_readNext, sizeof value);
      m_readNext += sizeof value;
    } else {
      Read(&value, sizeof value);
    }
    return *this;
  }

  // 16-bit length then the bytes. A text longer than QE_ARCHIVE_MAX_TEXT is
  // cut to that many bytes (length and bytes agree) and a warning logged.
  qeArchive& WriteString(const qeString& text);
  qeArchive& WriteString(const char* text);
  // The string becomes the text up to the first NUL of the record; all its
  // bytes are consumed.
  qeArchive& ReadString(qeString& text);
  // 32-bit count, then each string.
  qeArchive& WriteStringList(const qeContainerVector<qeString>& list);
  // Sizes the vector to the count, then reads each string into its slot.
  qeArchive& ReadStringList(qeContainerVector<qeString>& list);

  // Geometry values (defined by the geometry library).
  qeArchive& WritePoint(const qePoint& point);
  qeArchive& WritePoint(const qeRect& rect);
  qeArchive& WriteLine(const qeLine& line);
  qeArchive& WriteSize(const qeSize& size);
  // Presence word (1 or 0), then the point when there is one.
  qeArchive& WriteOptionalPoint(const qePoint* point);
  qeArchive& ReadPoint(qePoint& point);
  qeArchive& ReadPoint(qeRect& rect);
  qeArchive& ReadLine(qeLine& line);
  qeArchive& ReadSize(qeSize& size);
  // A presence word of 0 leaves the pointer and its point alone; otherwise a
  // point is created when the pointer is null (the caller owns it) and read.
  qeArchive& ReadOptionalPoint(qePoint*& point);
  // Null writes the count 0; the bounds are not written.
  qeArchive& WritePolygon(const qePolygon* polygon);
  // A count of 0 leaves the pointer and its polygon alone; otherwise the
  // polygon is created when null, the points are appended and the bounds
  // recomputed. A negative count creates the polygon but reads no points.
  qeArchive& ReadPolygon(qePolygon*& polygon);

  // A file as its full path.
  qeArchive& WriteFilePath(const qeFile& file);
  qeArchive& ReadFilePath(qeFile& file);

  // Maps. Readers insert with SetAt and do not empty the map first; a count
  // of 0 or below reads nothing. The pointer forms create the map only for
  // a positive count; a missing map is written as the count 0.
  qeArchive& WriteUIntMap(const qeUIntMap& map);
  qeArchive& ReadUIntMap(qeUIntMap& map);
  qeArchive& WriteFlagMap(const qeFlagMap& map);
  qeArchive& WriteFlagMap(const qeFlagMap* map);
  qeArchive& ReadFlagMap(qeFlagMap& map);
  qeArchive& ReadFlagMap(qeFlagMap*& map);
  qeArchive& WriteFlagMap(const qeSignedFlagMap& map);
  qeArchive& ReadFlagMap(qeSignedFlagMap& map);
  qeArchive& WriteNameUIntMap(const qeNameUIntMap& map);
  qeArchive& ReadNameUIntMap(qeNameUIntMap& map);
  // Inner maps are written in the flag-map form; each is read from a null
  // pointer, so an inner count of 0 stores null under its key.
  qeArchive& WriteFilterMap(const qeFilterMap& map);
  qeArchive& ReadFilterMap(qeFilterMap& map);
  // Colour maps (defined by the geometry library). A colour pointer is a
  // presence word then the colour's 4 bytes; a zero word reads as null.
  qeArchive& WriteNameColorMap(const qeNameColorMap& map);
  qeArchive& ReadNameColorMap(qeNameColorMap& map);
  qeArchive& WriteColorMap(const qeColorMap* map);
  qeArchive& ReadColorMap(qeColorMap*& map);
  qeArchive& WriteLayerColorMap(const qeLayerColorMap& map);
  qeArchive& ReadLayerColorMap(qeLayerColorMap& map);

  // A presence word of 0 leaves the pointer alone; otherwise a plain filter
  // is created when it is null and the filter reads its own record.
  qeArchive& ReadOptionalFilter(qeObjectFilter*& filter);

  // Reads a 32-bit count and checks it against the bytes left, each entry
  // taking at least minEntryBytes. A count too large for the stream is
  // reported, fails the archive and gives 0; a negative count is kept so
  // that readers that treat it specially can.
  int32_t ReadCount(int minEntryBytes);
  // Checks that count entries of at least minEntryBytes each fit in what is
  // left; reports and fails the archive when they cannot.
  bool CheckCount(int64_t count, int64_t minEntryBytes) {
    // The unread bytes in memory are part of what is left: a count that
    // fits in them (nearly every text length and list of a document) is
    // settled here, without a call through the table and a division for
    // each of a document's millions of fields.
    if (count <= 0) return true;
    int64_t bytes = 0;
    if (!__builtin_mul_overflow(count, minEntryBytes > 1 ? minEntryBytes : 1, &bytes) &&
        bytes <= m_readEnd - m_readNext)
      return true;
    return XCheckCountLeft(count, minEntryBytes);
  }
  // Checks a count against the most a record of its kind can hold; reports
  // and fails the archive (as for a count too large for the stream) when it
  // is negative or above `limit`.
  bool CheckCountLimit(int64_t count, int64_t limit);

  // Coordinates under the version rule: n doubles written; read as floats
  // before QE_ARCHIVE_VERSION_DOUBLES, as doubles from it on.
  void WriteCoordinates(const double* values, int n);
  void ReadCoordinates(double* values, int n);
  // Bytes one coordinate takes at this archive's version.
  int GetCoordinateBytes() const;

 protected:
  // Mark the archive failed and report the first failure only: a key with
  // the archive's name (_S), or with the name and a number (_SD).
  void XFail(const char* keyS);
  void XFail(const char* keySD, int64_t detail);
  // The same with the name and a text (_SS).
  void XFail(const char* keySS, const char* text);
  // CheckCount against the bytes the archive says are left.
  bool XCheckCountLeft(int64_t count, int64_t minEntryBytes);

  // The unread bytes of an archive whose content lies in memory, kept
  // current by that archive; none (both null) for the others.
  const char* m_readNext = nullptr;
  const char* m_readEnd = nullptr;

 private:
  friend class qeArchiveRecord;
  // Marks the archive failed; true when it was not failed before.
  bool XMarkFailed();

  // The named records open now, innermost last; deeper ones are counted
  // but not named.
  struct RecordName {
    const char* name;
    int32_t number;
  };
  static constexpr int kRecordNames = 8;
  RecordName m_records[kRecordNames] = {};
  int m_recordDepth = 0;
  std::string m_failedRecord;

  uint32_t m_pendingCode = 0;
  qeObject* m_currentOwner = nullptr;
  uint32_t m_version = 1;
  bool m_failed = false;
};

// Names a record (with a number, 1 and up, when it is one of many) while a
// reader is inside it, for the report of a failure there
// (qeArchive::GetFailedRecord). Scopes nest; the name is not copied.
class qeArchiveRecord {
 public:
  qeArchiveRecord(qeArchive& archive, const char* name, int32_t number = 0) : m_archive(archive) {
    if (archive.m_recordDepth < qeArchive::kRecordNames) archive.m_records[archive.m_recordDepth] = {name, number};
    ++archive.m_recordDepth;
  }
  ~qeArchiveRecord() { --m_archive.m_recordDepth; }
  qeArchiveRecord(const qeArchiveRecord&) = delete;
  qeArchiveRecord& operator=(const qeArchiveRecord&) = delete;

 private:
  qeArchive& m_archive;
};

// An archive in memory. Writing appends to a buffer that grows
// geometrically and always keeps a zero byte behind the written bytes; a
// loaded buffer is read from the start.
class qeArchiveString : public qeArchive {
 public:
  qeArchiveString() = default;

  bool Write(const void* bytes, int count) override;
  bool Read(void* bytes, int count) override;
  int64_t GetRemaining() const override { return m_length - GetReadPosition(); }
  const char* GetName() const override { return "memory archive"; }
  const char* ReadInPlace(int count) override;

  // Replaces the content with count bytes and starts reading at 0.
  bool Load(const void* bytes, int32_t count);
  // Makes room for count bytes of content for a loader to fill (zeros until
  // then) and starts reading at 0; null when the room cannot be made.
  char* PrepareLoad(int32_t count);
  // The room made by PrepareLoad is written from its start by a producer on
  // another thread while it is read: reads wait for its bytes, and a read
  // beyond what the producer wrote when it ended fails as one beyond the
  // content does. The fill must outlive the reading; Load, PrepareLoad and
  // a whole WaitWhole end this.
  void SetFill(qeArchiveFill* fill);
  bool WaitWhole() override;

  const char* GetData() const { return m_buffer.GetText(); }
  int32_t GetLength() const { return m_length; }
  int32_t GetReadPosition() const {
    return m_readNext != nullptr ? static_cast<int32_t>(m_readNext - m_buffer.GetText()) : 0;
  }

 private:
  char* XMakeRoom(int32_t count);
  // Points the unread bytes at the buffer as it is now, from `position` on.
  void XSetReadWindow(int32_t position);
  // Waits until `count` bytes from the read position are filled (or the
  // filling ended) and widens the unread bytes to what is filled.
  void XWaitFill(int64_t count);

  qeString m_buffer;
  int32_t m_length = 0;
  qeArchiveFill* m_fill = nullptr;
};

}  // namespace qeLibrary
