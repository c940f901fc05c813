// An archive over a file: the file object (path and its parts, the open
// stream) and the archive's byte operations on that stream.
//
// Every byte operation checks what the stream took or gave: a short or
// failed write or read fails the archive and is reported once, and Close
// answers false when anything written did not reach the file, so that a
// document is never taken as saved or loaded when its stream failed.
#pragma once

#include <cstdint>
#include <cstdio>

#include "foundation/qeArchive.h"
#include "foundation/qeFile.h"

namespace qeLibrary {

class qeArchiveFile : public qeFile, public qeArchive {
 public:
  qeArchiveFile() = default;
  explicit qeArchiveFile(const char* path) : qeFile(path) {}
  explicit qeArchiveFile(const qeString& path) : qeFile(path) {}
  ~qeArchiveFile() override;

  // Opens the file for binary writing (created or emptied) or reading.
  bool OpenWrite();
  bool OpenRead();
  // The file's own opens, here so that the archive learns the new stream.
  bool Open();
  bool Open(uint32_t mode);
  // Flushes and closes the stream. False when the archive has failed or
  // the file did not take every byte.
  bool Close();

  bool Write(const void* bytes, int count) override;
  bool Read(void* bytes, int count) override;
  // Bytes between the read position and the end of a regular file; -1 for
  // a stream of unknown length.
  int64_t GetRemaining() const override;
  const char* GetName() const override;

 private:
  // Size and position of the stream, learnt once per opened stream so that
  // count checks need no system call.
  void XTrack() const;

  mutable std::FILE* m_tracked = nullptr;
  mutable int64_t m_size = -1;
  mutable int64_t m_position = 0;
  mutable qeString m_name;
};

}  // namespace qeLibrary
