// qeFile: a path kept whole and in its parts (directory, name, extension), an
// open C stream, an open mode and an optional in-memory write buffer; text
// reading by lines or whole, printf-style writing, and the path operations
// the rest of the system uses on file names.
//
// Paths may use '/' or '\' as separator; the path operations work on the text
// as given (BuildPath joins with '\'), and every call into the file system
// uses the native form, with '/' for '\'.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "foundation/qeContainerLinear.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"

namespace qeLibrary {

class qeTime;

// Mode word: the low byte selects the stream mode, the bits add to it.
constexpr uint32_t QE_FILE_WRITE = 2;      // "w"
constexpr uint32_t QE_FILE_READ = 4;       // "r"
constexpr uint32_t QE_FILE_APPEND = 18;    // "a"
constexpr uint32_t QE_FILE_BINARY = 0x200; // "b" appended
constexpr uint32_t QE_FILE_NOFLUSH = 0x1000;
constexpr uint32_t QE_FILE_DEFAULT_MODE = 0x1104;

// Size of an attached write buffer: its content goes to the stream when it
// would fill up, on FlushBuffer, on Close and on destruction.
constexpr int32_t QE_FILE_WRITE_BUFFER_SIZE = 0x1000000;

class qeFile {
 public:
  qeFile();
  // Copies the path, its parts and the mode; never the stream or the buffer.
  qeFile(const qeFile& other);
  qeFile& operator=(const qeFile& other);
  explicit qeFile(const char* path);
  explicit qeFile(const qeString& path);
  qeFile(const qeString& directory, const char* name);
  qeFile(const qeString& directory, const qeString& name);
  // Writes what the write buffer still holds and closes the stream, so that a
  // file object going out of scope loses nothing and leaks no stream.
  virtual ~qeFile();

  // ------------------------------------------------------------ path parts
  qeString GetPath() const { return m_path; }
  qeString GetDirectory() const { return m_directory; }
  qeString GetFileName() const { return m_name; }
  qeString GetExtension() const { return m_extension; }
  qeString GetBaseName() const;
  // The path as the file system takes it ('\' turned into '/').
  std::string GetNativePath() const;

  void SetPath(const char* path);
  void SetPath(const qeString& directory, const char* name);
  void SetPath(const qeString& directory, const qeString& name);
  void SetPath(const qeString& directory, const qeString& name, const char* extension);
  void SetDirectory(const char* directory);
  void SetDirectoryToCurrent();
  void SetDirectoryToTemp();
  void SetFileName(const char* name);
  void SetExtension(const char* extension);
  void RebuildFileName();
  void BuildPath();
  void SplitPath();
  void SplitExtension();
  void UseBackslashes();
  void UseSlashes();
  // Appends a component to the directory, or with ".." removes the last one
  // and returns it (valid until the directory changes again); null otherwise.
  const char* ChangeDir(const char* component);
  // name -> base_yymmddhhmmss.ext with the current local time.
  void MakeTimestampedName();

  // ----------------------------------------------------------- file system
  bool Exists() const;
  bool GetModifiedTime(qeTime* time) const;
  int64_t GetLength();
  bool Delete();
  // Creates the directory part (selector 1: the whole path), its parents
  // first when recursive. 0 on success, like the create call.
  int MakeDir(int selector, bool recursive);
  // Deletes the directory part with its contents; 0 on success.
  int DeleteDir();

  // ------------------------------------------------- open, close, writing
  bool Open();
  bool Open(uint32_t mode);
  static std::string GetModeText(uint32_t mode);
  // Closes an open stream (writing the buffer first) and logs it. False when
  // any write since opening failed, or the final flush or close failed.
  bool Close();
  void Reset();
  bool IsOpen() const { return m_stream != nullptr; }
  uint32_t GetMode() const { return m_mode; }
  void SetMode(uint32_t mode) { m_mode = mode; }
  std::FILE* GetStream() const { return m_stream; }

  // printf-style text; false when it could not be written (reported once).
  bool Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool PrintNewLine();
  // Attaches a zero-filled write buffer owned by the file from now on.
  void CreateWriteBuffer();
  bool HasWriteBuffer() const { return m_buffer != nullptr; }
  // Writes the buffered bytes and releases the buffer; false on a failed write.
  bool FlushBuffer();
  bool HasWriteError() const { return m_writeFailed; }

  // ------------------------------------------------------------- reading
  // The next line of the open stream with its line feed, however long; null
  // at the end or without a stream. Valid until the next read or close.
  const char* ReadLine();
  qeContainerLinear<qeString>* ReadLines(qeContainerLinear<qeString>* list);
  // Reads the whole file and keeps its non-empty lines, without their line
  // ends (runs of CR and LF separate lines).
  qeContainerLinear<qeString>* LoadLines(qeContainerLinear<qeString>* list);
  qeContainerVector<qeString>* LoadLines(qeContainerVector<qeString>* vector);

 protected:
  bool ICheckOpen();
  void IReportOpen();

 private:
  bool IWrite(const char* bytes, size_t length);
  bool IWriteBuffered(const char* bytes, size_t length);
  void IReportWriteFailure();
  bool IReadAll(std::string* content);

  std::FILE* m_stream = nullptr;
  qeString m_path;
  qeString m_directory;
  qeString m_name;
  qeString m_extension;
  uint32_t m_mode = QE_FILE_DEFAULT_MODE;
  std::unique_ptr<char[]> m_buffer;
  int32_t m_buffered = 0;
  bool m_writeFailed = false;
  std::string m_line;       // the line ReadLine hands out
  qeString m_removed;       // the component ChangeDir("..") removed
};

}  // namespace qeLibrary
