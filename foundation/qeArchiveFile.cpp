/*
 * Moves an archive's bytes through a stdio stream while keeping count of the position itself. Each
 * read or write first lets XTrack notice a changed stream, then advances the position by what was
 * really transferred. A short transfer fails the archive, and that failure shows again in what
 * Close returns.
 */
#include "foundation/qeArchiveFile.h"

#include <sys/stat.h>

#include <cstring>

namespace qeLibrary {

qeArchiveFile::~qeArchiveFile() {
  if (IsOpen()) Close();
}

bool qeArchiveFile::OpenWrite() { return Open(QE_FILE_WRITE | QE_FILE_BINARY); }
bool qeArchiveFile::OpenRead() { return Open(QE_FILE_READ | QE_FILE_BINARY); }

bool qeArchiveFile::Open() {
  // A new stream may get the address of the old one, and XTrack would then keep the old size and
  // position.
  m_tracked = nullptr;
  return qeFile::Open();
}

bool qeArchiveFile::Open(uint32_t mode) {
  m_tracked = nullptr;
  return qeFile::Open(mode);
}

bool qeArchiveFile::Close() {
  // A repeated Close still gives the archive's outcome.
  if (!IsOpen()) return !HasFailed();
  // Buffered bytes may fail only here; the stream is closed even then.
  if (std::fflush(GetStream()) != 0) XFail("QEMSG_ARCHIVE_WRITEFAILED_S");
  const bool closed = qeFile::Close();
  if (!closed) XFail("QEMSG_ARCHIVE_WRITEFAILED_S");
  m_tracked = nullptr;
  return closed && !HasFailed();
}

void qeArchiveFile::XTrack() const {
  std::FILE* stream = GetStream();
  if (stream == m_tracked) return;
  m_tracked = stream;
  m_size = -1;
  m_position = 0;
  if (stream == nullptr) return;
  struct stat info;
  const long at = std::ftell(stream);
  // Pipes and the like keep size -1, which GetRemaining passes on as unknown.
  if (at >= 0 && fstat(fileno(stream), &info) == 0 && S_ISREG(info.st_mode)) {
    m_size = info.st_size;
    m_position = at;
  }
}

int64_t qeArchiveFile::GetRemaining() const {
  XTrack();
  if (GetStream() == nullptr) return 0;
  if (m_size < 0) return -1;
  return m_size > m_position ? m_size - m_position : 0;
}

const char* qeArchiveFile::GetName() const {
  m_name = GetPath();
  return m_name.GetText() != nullptr ? m_name.GetText() : "";
}

bool qeArchiveFile::Write(const void* bytes, int count) {
  if (count == 0) return true;
  if (HasFailed()) return false;
  XTrack();
  std::FILE* stream = GetStream();
  // A negative count writes nothing and, cast to size_t, cannot equal 0, so it fails the archive.
  const size_t written = stream != nullptr && count > 0 && bytes != nullptr
                             ? std::fwrite(bytes, 1, static_cast<size_t>(count), stream)
                             : 0;
  m_position += static_cast<int64_t>(written);
  if (written == static_cast<size_t>(count)) return true;
  XFail("QEMSG_ARCHIVE_WRITEFAILED_S");
  return false;
}

bool qeArchiveFile::Read(void* bytes, int count) {
  if (count <= 0) return count == 0;
  XTrack();
  std::FILE* stream = GetStream();
  const size_t got = !HasFailed() && stream != nullptr
                         ? std::fread(bytes, 1, static_cast<size_t>(count), stream)
                         : 0;
  m_position += static_cast<int64_t>(got);
  if (got == static_cast<size_t>(count)) return true;
  // With count 8 and 3 bytes read, bytes 3 to 7 become zero and 5 is reported missing.
  std::memset(static_cast<char*>(bytes) + got, 0, static_cast<size_t>(count) - got);
  XFail("QEMSG_ARCHIVE_READFAILED_SD", count - static_cast<int64_t>(got));
  return false;
}

}  // namespace qeLibrary

namespace qeLibrary {

qeArchive& qeArchive::WriteFilePath(const qeFile& file) { return WriteString(file.GetPath()); }

qeArchive& qeArchive::ReadFilePath(qeFile& file) {
  qeString path;
  ReadString(path);
  file.SetPath(path.GetText() != nullptr ? path.GetText() : "");
  return *this;
}

}  // namespace qeLibrary
