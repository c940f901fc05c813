#include "foundation/qeArchive.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "foundation/qeArchiveFill.h"
#include "foundation/qeMsg.h"

namespace qeLibrary {

namespace {

int ClampToInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

}  // namespace

// ---- State and checks ----------------------------------------------------

std::string qeArchive::GetRecordPath() const {
  std::string path;
  for (int i = 0; i < std::min(m_recordDepth, kRecordNames); ++i) {
    if (i > 0) path += ", ";
    path += m_records[i].name;
    if (m_records[i].number > 0) path += " " + std::to_string(m_records[i].number);
  }
  return path;
}

bool qeArchive::XMarkFailed() {
  if (m_failed) return false;  // one report per archive: later failures follow from it
  m_failed = true;
  m_failedRecord = GetRecordPath();
  return true;
}

void qeArchive::XFail(const char* keyS) {
  if (XMarkFailed()) qeMsgReport(QE_LEVEL_ERROR, keyS, GetName());
}

void qeArchive::XFail(const char* keySD, int64_t detail) {
  if (XMarkFailed()) qeMsgReport(QE_LEVEL_ERROR, keySD, GetName(), ClampToInt(detail));
}

void qeArchive::XFail(const char* keySS, const char* text) {
  if (XMarkFailed()) qeMsgReport(QE_LEVEL_ERROR, keySS, GetName(), text);
}

bool qeArchive::XCheckCountLeft(int64_t count, int64_t minEntryBytes) {
  if (count <= 0) return true;
  const int64_t remaining = GetRemaining();
  if (remaining < 0 || count <= remaining / std::max<int64_t>(minEntryBytes, 1)) return true;
  XFail("QEMSG_ARCHIVE_BADCOUNT_SD", count);
  return false;
}

bool qeArchive::CheckCountLimit(int64_t count, int64_t limit) {
  if (count >= 0 && count <= limit) return true;
  XFail("QEMSG_ARCHIVE_BADCOUNT_SD", count);
  return false;
}

int32_t qeArchive::ReadCount(int minEntryBytes) {
  int32_t count = 0;
  *this >> count;
  return CheckCount(count, minEntryBytes) ? count : 0;
}

// ---- Coordinates -----------------------------------------------------------

int qeArchive::GetCoordinateBytes() const {
  return m_version < QE_ARCHIVE_VERSION_DOUBLES ? 4 : 8;
}

void qeArchive::WriteCoordinates(const double* values, int n) {
  Write(values, n * static_cast<int>(sizeof(double)));
}

void qeArchive::ReadCoordinates(double* values, int n) {
  if (GetCoordinateBytes() == 8) {
    const int bytes = n * static_cast<int>(sizeof(double));
    if (!m_failed && bytes > 0 && bytes <= m_readEnd - m_readNext) {
      // Bytes in memory: taken here, without a call through the table for
      // each of a document's points.
      std::memcpy(values, m_readNext, static_cast<size_t>(bytes));
      m_readNext += bytes;
      return;
    }
    Read(values, bytes);
    return;
  }
  float narrow[8] = {};
  for (int done = 0; done < n; done += 8) {
    const int chunk = std::min(8, n - done);
    Read(narrow, chunk * static_cast<int>(sizeof(float)));
    for (int i = 0; i < chunk; ++i) values[done + i] = narrow[i];
  }
}

// ---- Strings ---------------------------------------------------------------

qeArchive& qeArchive::WriteString(const qeString& text) { return WriteString(text.GetText()); }

qeArchive& qeArchive::WriteString(const char* text) {
  const size_t full = text != nullptr ? std::strlen(text) : 0;
  size_t length = full;
  if (length > static_cast<size_t>(QE_ARCHIVE_MAX_TEXT)) {
    // The length field has 16 bits: cut the text rather than let the length
    // wrap and the stream go out of step.
    length = QE_ARCHIVE_MAX_TEXT;
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_STRING_TOOLONGLENGTH");
  }
  *this << static_cast<uint16_t>(length);
  if (length > 0) Write(text, static_cast<int>(length));
  return *this;
}

qeArchive& qeArchive::ReadString(qeString& text) {
  uint16_t length = 0;
  *this >> length;
  if (length == 0 || !CheckCount(length, 1)) {
    text.Set("");
    return *this;
  }
  if (!m_failed && length <= m_readEnd - m_readNext) {
    // The unread bytes lie in memory here: taken without a call through
    // the table for each of a document's million texts.
    const char* bytes = m_readNext;
    m_readNext += length;
    text.SetBytes(bytes, static_cast<int>(::strnlen(bytes, length)));
    return *this;
  }
  if (const char* bytes = ReadInPlace(length)) {
    // Straight from an archive in memory; the text ends at its first zero
    // byte, as the copy through Set below does.
    text.SetBytes(bytes, static_cast<int>(::strnlen(bytes, length)));
    return *this;
  }
  char small[257];
  std::unique_ptr<char[]> large;
  char* scratch = small;
  if (length >= sizeof small) {
    large.reset(new char[length + 1u]);
    scratch = large.get();
  }
  Read(scratch, length);
  scratch[length] = 0;
  text.Set(scratch);
  return *this;
}

qeArchive& qeArchive::WriteStringList(const qeContainerVector<qeString>& list) {
  *this << list.GetCount();
  for (int32_t i = 0; i < list.GetCount(); ++i) WriteString(list.GetAt(i));
  return *this;
}

qeArchive& qeArchive::ReadStringList(qeContainerVector<qeString>& list) {
  const int32_t count = ReadCount(2);
  if (GetRemaining() >= 0) {
    // The count fits in what is left: size the vector once.
    list.Allocate(std::max(count, 0));
    for (int32_t i = 0; i < list.GetCount() && !HasFailed(); ++i) ReadString(list.GetAt(i));
    return *this;
  }
  // A stream of unknown length: grow with what actually arrives.
  list.Allocate(0);
  for (int32_t i = 0; i < count && !HasFailed(); ++i) {
    qeString text;
    ReadString(text);
    if (!HasFailed()) list.Add(text);
  }
  return *this;
}

// ---- Maps ------------------------------------------------------------------

namespace {

// Walks a map in ascending key order: count, then key and value per entry.
template <class Map, class WriteEntry>
void WriteEntries(qeArchive& ar, const Map& map, WriteEntry writeEntry) {
  ar << map.GetCount();
  for (auto it = map.GetIterator(); it.GetNode() != nullptr;) {
    const auto key = it.GetKey();
    writeEntry(key, it.GetNext());
  }
}

// Reads `count` entries, stopping early once the archive has failed.
template <class ReadEntry>
void ReadEntries(qeArchive& ar, int32_t count, ReadEntry readEntry) {
  for (int32_t i = 0; i < count && !ar.HasFailed(); ++i) readEntry();
}

}  // namespace

qeArchive& qeArchive::WriteUIntMap(const qeUIntMap& map) {
  WriteEntries(*this, map, [this](uint32_t key, uint32_t value) { *this << key << value; });
  return *this;
}

qeArchive& qeArchive::ReadUIntMap(qeUIntMap& map) {
  ReadEntries(*this, ReadCount(8), [&] {
    uint32_t key = 0, value = 0;
    *this >> key >> value;
    if (!HasFailed()) map.SetAt(key, value);
  });
  return *this;
}

qeArchive& qeArchive::WriteFlagMap(const qeFlagMap& map) {
  WriteEntries(*this, map, [this](uint32_t key, bool value) { *this << key << value; });
  return *this;
}

qeArchive& qeArchive::WriteFlagMap(const qeFlagMap* map) {
  if (map == nullptr) return *this << int32_t{0};
  return WriteFlagMap(*map);
}

qeArchive& qeArchive::ReadFlagMap(qeFlagMap& map) {
  ReadEntries(*this, ReadCount(5), [&] {
    uint32_t key = 0;
    bool value = false;
    *this >> key >> value;
    if (!HasFailed()) map.SetAt(key, value);
  });
  return *this;
}

qeArchive& qeArchive::ReadFlagMap(qeFlagMap*& map) {
  const int32_t count = ReadCount(5);
  if (count <= 0) return *this;
  if (map == nullptr) map = new qeFlagMap;
  ReadEntries(*this, count, [&] {
    uint32_t key = 0;
    bool value = false;
    *this >> key >> value;
    if (!HasFailed()) map->SetAt(key, value);
  });
  return *this;
}

qeArchive& qeArchive::WriteFlagMap(const qeSignedFlagMap& map) {
  WriteEntries(*this, map, [this](int32_t key, bool value) { *this << key << value; });
  return *this;
}

qeArchive& qeArchive::ReadFlagMap(qeSignedFlagMap& map) {
  ReadEntries(*this, ReadCount(5), [&] {
    int32_t key = 0;
    bool value = false;
    *this >> key >> value;
    if (!HasFailed()) map.SetAt(key, value);
  });
  return *this;
}

qeArchive& qeArchive::WriteNameUIntMap(const qeNameUIntMap& map) {
  WriteEntries(*this, map, [this](const qeString& key, uint32_t value) {
    WriteString(key);
    *this << value;
  });
  return *this;
}

qeArchive& qeArchive::ReadNameUIntMap(qeNameUIntMap& map) {
  ReadEntries(*this, ReadCount(6), [&] {
    qeString key;
    uint32_t value = 0;
    ReadString(key);
    *this >> value;
    if (!HasFailed()) map.SetAt(key, value);
  });
  return *this;
}

qeArchive& qeArchive::WriteFilterMap(const qeFilterMap& map) {
  WriteEntries(*this, map, [this](uint32_t key, const qeFlagMap* inner) {
    *this << key;
    WriteFlagMap(inner);
  });
  return *this;
}

qeArchive& qeArchive::ReadFilterMap(qeFilterMap& map) {
  int32_t repeated = 0;
  ReadEntries(*this, ReadCount(8), [&] {
    uint32_t key = 0;
    qeFlagMap* inner = nullptr;
    *this >> key;
    ReadFlagMap(inner);
    if (HasFailed()) {
      delete inner;
      return;
    }
    // The writer stores each class once; of a repeated one the later
    // entry wins, as it always did, and the earlier one is freed.
    if (auto* earlier = map.IFindNode(key)) {
      delete earlier->value;
      earlier->value = inner;
      ++repeated;
    } else if (map.SetAt(key, inner) == nullptr) {
      delete inner;  // reported by the map
    }
  });
  if (repeated > 0) qeMsgReport(QE_LEVEL_WARNING, "QEMSG_ARCHIVE_REPEATEDCLASS_SD", GetName(), repeated);
  return *this;
}

// ---- Memory archive --------------------------------------------------------

bool qeArchiveString::Write(const void* bytes, int count) {
  if (count == 0) return true;
  if (HasFailed()) return false;
  if (count < 0 || bytes == nullptr || count > INT32_MAX - 1 - m_length) {
    XFail("QEMSG_ARCHIVE_WRITEFAILED_S");
    return false;
  }
  // Grow only when the bytes and the trailing zero do not fit; the string
  // then grows by its factor of 1.3. A failed reservation has already been
  // reported by the string (and its buffer is gone): nothing is written
  // outside it.
  const int32_t position = GetReadPosition();
  char* data = m_buffer.GetBuffer();
  std::unique_ptr<char[]> own;
  if (data == nullptr || m_length + count >= m_buffer.GetCapacity()) {
    // Bytes taken from this archive's own buffer must survive its move.
    const char* from = static_cast<const char*>(bytes);
    if (data != nullptr && from >= data && from < data + m_buffer.GetCapacity()) {
      own.reset(new char[static_cast<size_t>(count)]);
      std::memcpy(own.get(), from, static_cast<size_t>(count));
      bytes = own.get();
    }
    data = m_buffer.Reserve(m_length + count);
  }
  if (data == nullptr) {
    m_length = 0;
    XSetReadWindow(0);
    XFail("QEMSG_ARCHIVE_WRITEFAILED_S");
    return false;
  }
  std::memcpy(data + m_length, bytes, static_cast<size_t>(count));
  m_length += count;
  XSetReadWindow(position);
  return true;
}

void qeArchiveString::XSetReadWindow(int32_t position) {
  char* data = const_cast<char*>(m_buffer.GetText());
  m_readNext = data != nullptr ? data + position : nullptr;
  int64_t end = m_length;
  if (m_fill != nullptr) end = std::min<int64_t>(end, m_fill->Filled());
  m_readEnd = data != nullptr ? data + end : nullptr;
}

void qeArchiveString::SetFill(qeArchiveFill* fill) {
  m_fill = fill;
  XSetReadWindow(GetReadPosition());
}

void qeArchiveString::XWaitFill(int64_t count) {
  if (m_fill == nullptr || m_readNext == nullptr) return;
  const int64_t position = GetReadPosition();
  const int64_t filled = std::min<int64_t>(m_fill->WaitFor(std::min<int64_t>(position + count, m_length)), m_length);
  m_readEnd = m_buffer.GetText() + std::max(filled, position);
}

bool qeArchive::WaitWhole() { return true; }

bool qeArchiveString::WaitWhole() {
  if (m_fill == nullptr) return true;
  const bool whole = m_fill->WaitEnd();
  const int64_t filled = std::min<int64_t>(m_fill->Filled(), m_length);
  if (whole && filled == m_length) {
    m_fill = nullptr;
    XSetReadWindow(GetReadPosition());
    return true;
  }
  XFail("QEMSG_ARCHIVE_READFAILED_SD", m_length - filled);
  return false;
}

const char* qeArchive::ReadInPlace(int) { return nullptr; }

const char* qeArchiveString::ReadInPlace(int count) {
  if (count < 0 || HasFailed()) return nullptr;
  if (m_fill != nullptr && count > m_readEnd - m_readNext) XWaitFill(count);
  if (count > m_readEnd - m_readNext) return nullptr;
  const char* bytes = m_readNext;
  m_readNext += count;
  return bytes;
}

bool qeArchiveString::Read(void* bytes, int count) {
  if (count <= 0) return count == 0;
  if (m_fill != nullptr && count > m_readEnd - m_readNext) XWaitFill(count);
  const int32_t available = HasFailed() ? 0 : static_cast<int32_t>(std::max<std::ptrdiff_t>(0, m_readEnd - m_readNext));
  const int32_t take = std::min(count, available);
  if (take > 0) {
    std::memcpy(bytes, m_readNext, static_cast<size_t>(take));
    m_readNext += take;
  }
  if (take == count) return true;
  std::memset(static_cast<char*>(bytes) + take, 0, static_cast<size_t>(count - take));
  XFail("QEMSG_ARCHIVE_READFAILED_SD", count - take);
  return false;
}

char* qeArchiveString::XMakeRoom(int32_t count) {
  m_length = 0;
  char* data = m_buffer.Reserve(std::max(count, 0));
  if (data != nullptr) {
    m_length = std::max(count, 0);
    data[m_length] = 0;
  }
  XSetReadWindow(0);
  return data;
}

char* qeArchiveString::PrepareLoad(int32_t count) {
  m_fill = nullptr;
  // Room made from no buffer is zero as made: the old buffer goes first,
  // so a large document's room is not cleared byte by byte before the
  // loader writes it.
  m_buffer.Release();
  return XMakeRoom(count);
}

bool qeArchiveString::Load(const void* bytes, int32_t count) {
  m_fill = nullptr;
  char* data = XMakeRoom(count);
  if (data == nullptr) return false;
  if (m_length > 0) std::memcpy(data, bytes, static_cast<size_t>(m_length));
  return true;
}

}  // namespace qeLibrary
