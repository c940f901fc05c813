/*
 * Holds a path both whole and in parts and runs C stream input and output on the file it names.
 * Setters of the whole path refresh the parts through SplitPath, while setters of a part refresh
 * the whole through BuildPath. Print and PrintNewLine go through the memory buffer if one is
 * attached, else straight to the stream. A failed write is remembered in m_writeFailed, which
 * Close folds into its result. GetLength and LoadLines open the file themselves, and close it
 * again, when no stream is open.
 */
#include "foundation/qeFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/qeMsg.h"
#include "foundation/qeTime.h"

namespace qeLibrary {
namespace {

const int kReadChunk = 65536;

std::string Native(const char* path) {
  std::string out = path ? path : "";
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

void ReportPath(uint32_t level, const char* key, const qeString& path) {
  qeMsgReport(level, key, path.GetText() ? path.GetText() : "");
}

bool EndsWith(const qeString& s, char c) {
  const int n = s.GetLength();
  return n > 0 && s.GetText()[n - 1] == c;
}

// Appends every non-empty piece between runs of CR and LF.
template <class Add>
int SplitLines(const std::string& content, Add add) {
  // For "a\r\n\r\nb" the pieces are "a" and "b" and the result is 2: the positions between CR and
  // LF give empty pieces, which are skipped. Without a further line end, stop is the content size
  // and pos moves past it, which ends the loop.
  int kept = 0;
  size_t pos = 0;
  while (pos < content.size()) {
    const size_t end = content.find_first_of("\r\n", pos);
    const size_t stop = end == std::string::npos ? content.size() : end;
    if (stop > pos) {
      add(qeString(content.substr(pos, stop - pos).c_str()));
      ++kept;
    }
    pos = stop + 1;
  }
  return kept;
}

}  // namespace

qeFile::qeFile() = default;

qeFile::qeFile(const qeFile& other)
    : m_path(other.m_path),
      m_directory(other.m_directory),
      m_name(other.m_name),
      m_extension(other.m_extension),
      m_mode(other.m_mode) {}

qeFile& qeFile::operator=(const qeFile& other) {
  // The target keeps its own stream, write buffer and failure flag, so a file that was open before
  // the assignment stays open.
  if (this != &other) {
    m_path = other.m_path;
    m_directory = other.m_directory;
    m_name = other.m_name;
    m_extension = other.m_extension;
    m_mode = other.m_mode;
  }
  return *this;
}

qeFile::qeFile(const char* path) { SetPath(path); }
qeFile::qeFile(const qeString& path) { SetPath(path.GetText()); }
qeFile::qeFile(const qeString& directory, const char* name) { SetPath(directory, name); }
qeFile::qeFile(const qeString& directory, const qeString& name) { SetPath(directory, name); }

qeFile::~qeFile() {
  if (m_stream != nullptr) Close();
}

// ------------------------------------------------------------------ path parts

qeString qeFile::GetBaseName() const {
  // The last dot decides: "a.tar.gz" gives "a.tar", ".profile" gives an empty base, and a name
  // without a dot is returned whole.
  const char* name = m_name.GetText();
  const char* dot = name ? std::strrchr(name, '.') : nullptr;
  if (dot == nullptr) return m_name;
  return qeString(std::string(name, dot).c_str());
}

std::string qeFile::GetNativePath() const { return Native(m_path.GetText()); }

void qeFile::SetPath(const char* path) {
  m_path = path;
  SplitPath();
}

void qeFile::SetPath(const qeString& directory, const char* name) {
  m_path = directory;
  // A file without directory stays relative rather than landing in the root.
  if (!directory.IsEmpty() && !EndsWith(directory, '/')) m_path += "/";
  m_path += name ? name : "";
  SplitPath();
}

void qeFile::SetPath(const qeString& directory, const qeString& name) {
  SetPath(directory, name.GetText());
}

void qeFile::SetPath(const qeString& directory, const qeString& name, const char* extension) {
  qeString full(name);
  full += ".";
  // A null or empty extension still leaves the dot, so "log" becomes "log.".
  full += extension ? extension : "";
  SetPath(directory, full.GetText());
}

void qeFile::SetDirectory(const char* directory) {
  m_directory = directory;
  BuildPath();
}

void qeFile::SetDirectoryToCurrent() {
  char buffer[PATH_MAX];
  // If getcwd fails the directory becomes empty and BuildPath leaves the bare file name as the
  // path.
  SetDirectory(getcwd(buffer, sizeof buffer) ? buffer : "");
}

void qeFile::SetDirectoryToTemp() {
  std::error_code error;
  // This overload reports failure through the error code, and the fallback below also makes sure
  // that back() is not called on an empty string.
  std::string temp = std::filesystem::temp_directory_path(error).string();
  if (error || temp.empty()) temp = "/tmp";
  if (temp.back() != '/') temp += '/';
  SetDirectory(temp.c_str());
}

void qeFile::SetFileName(const char* name) {
  m_name = name;
  SplitExtension();
  BuildPath();
}

void qeFile::SetExtension(const char* extension) {
  m_extension = extension;
  // m_extension must be set before this call, which joins it to the old base name: "log.txt" with
  // "bak" becomes "log.bak". BuildPath then needs the finished name.
  RebuildFileName();
  BuildPath();
}

void qeFile::RebuildFileName() {
  qeString name = GetBaseName();
  name += ".";
  name += m_extension;
  m_name = name;
}

void qeFile::BuildPath() {
  // Directory "/tmp/x" and name "a.txt" give "/tmp/x\a.txt"; GetNativePath turns the separator for
  // system calls. With an empty name the path is the directory alone.
  m_path = m_directory;
  if (!m_name.IsEmpty()) {
    if (!m_path.IsEmpty()) m_path += "\\";
    m_path += m_name;
  }
}

void qeFile::SplitPath() {
  // An empty path leaves directory, name and extension at their earlier values.
  if (m_path.IsEmpty()) return;
  std::string path = m_path.GetText();
  // Cygwin drive paths: /cygdrive/c/work -> c:/work.
  if (path.rfind("/cygdrive/", 0) == 0) {
    // The prefix is 10 characters long, so "/cygdrive/c/work" shrinks to "c/work" before the colon
    // is put in at index 1.
    path.erase(0, 10);
    while (!path.empty() && path.back() == ' ') path.pop_back();
    // Inserting at index 1 of an empty string would throw, hence the test for a bare prefix.
    if (!path.empty()) path.insert(1, ":");
    m_path = path.c_str();
  }
  // VirtualBox shares named after their drive: \vboxsrv\c_drive\work -> c:\work.
  if (path.rfind("\\vboxsrv\\", 0) == 0 && path.size() >= 16) {
    // Index 9 is the drive letter after the 9-character prefix, and "_drive" fills 10 to 15, so
    // the rest starts at 16. A text of exactly 16 characters gives just "c:", and the size test
    // above keeps both accesses in range.
    path = std::string(1, path[9]) + ":" + path.substr(16);
    m_path = path.c_str();
  }
  // Either separator counts, whichever comes last: "c:/work\a.txt" splits at 7 into "c:/work" and
  // "a.txt".
  const size_t sep = path.find_last_of("/\\");
  if (sep == std::string::npos) {
    ReportPath(QE_LEVEL_DEBUG, "QEMSG_FILE_NOFILEPATH_S", m_path);
    // Without a separator the whole text is the name, and m_directory is not touched.
    m_name = m_path;
  } else {
    m_directory = path.substr(0, sep).c_str();
    // Same string operation as elsewhere: a trailing separator gives an empty
    // name and the string's own index report.
    m_name = m_path.GetSubstRight(static_cast<int>(sep) + 1, qeString::SUBST_INDEX);
  }
  SplitExtension();
}

void qeFile::SplitExtension() {
  const char* name = m_name.GetText();
  const char* dot = name ? std::strrchr(name, '.') : nullptr;
  // A name ending in a dot has no extension, like one without any dot; ".profile" has the
  // extension "profile".
  m_extension = (dot != nullptr && dot[1] != '\0') ? dot + 1 : "";
}

void qeFile::UseBackslashes() {
  m_path.Replace('/', '\\');
  m_directory.Replace('/', '\\');
}

void qeFile::UseSlashes() {
  m_path.Replace('\\', '/');
  m_directory.Replace('\\', '/');
}

const char* qeFile::ChangeDir(const char* component) {
  // Turning the separators first lets the search for '/' below find the last component of a
  // directory written with backslashes.
  UseSlashes();
  if (component == nullptr) component = "";
  if (std::strcmp(component, "..") != 0) {
    // An empty directory gets the slash too. This mirrors the removal below: ".." turns "/a" into
    // an empty text, and adding "a" gives "/a" again, which MakeDir relies on.
    if (!EndsWith(m_directory, '/')) m_directory += "/";
    m_directory += component;
    BuildPath();
    return nullptr;
  }
  const char* dir = m_directory.GetText();
  const char* slash = dir ? std::strrchr(dir, '/') : nullptr;
  // A directory without a slash, such as "work" or "c:", has nothing to remove. The null result is
  // what ends the recursion in MakeDir.
  if (slash == nullptr) {
    BuildPath();
    return nullptr;
  }
  // slash points into the text of m_directory, so the component is copied out before the next line
  // replaces that text. "a/b/c" leaves "a/b" and returns "c".
  m_removed = slash + 1;
  m_directory = std::string(dir, slash).c_str();
  BuildPath();
  return m_removed.GetText();
}

void qeFile::MakeTimestampedName() {
  qeTime now;
  now.SetToLocalNow();
  qeString name = GetBaseName();
  // Two digits for each field keep the stamp at 12 digits, so names with the same base sort by
  // time within a century. Files with the same base stamped in the same second get the same name.
  name.AppendFormat("_%02d%02d%02d%02d%02d%02d", now.year % 100, now.month, now.day, now.hour,
                    now.minute, now.second);
  name.AppendFormat(".%s", m_extension.GetText() ? m_extension.GetText() : "");
  m_name = name;
  SplitExtension();
  BuildPath();
}

// ----------------------------------------------------------------- file system

bool qeFile::Exists() const {
  // access with F_OK also succeeds for a directory, so true does not mean a regular file.
  return !m_path.IsEmpty() && access(GetNativePath().c_str(), F_OK) == 0;
}

bool qeFile::GetModifiedTime(qeTime* time) const {
  struct stat info;
  if (time == nullptr || m_path.IsEmpty() || stat(GetNativePath().c_str(), &info) != 0)
    return false;
  // st_mtime holds whole seconds, so the caller's millisecond field is put back after the
  // conversion. On failure the time object is left untouched.
  const int keep = time->millisecond;
  time->SetFromEpochSeconds(static_cast<int64_t>(info.st_mtime));
  time->millisecond = keep;
  return true;
}

int64_t qeFile::GetLength() {
  // Remembers whether this call opened the stream, since only then may it close it. A failed open
  // gives 0, the same as an empty file, and the mode set here stays in m_mode.
  const bool opened = m_stream == nullptr;
  if (opened && !Open(QE_FILE_READ | QE_FILE_BINARY)) return 0;
  int64_t length = 0;
  if (fseeko(m_stream, 0, SEEK_END) == 0) length = static_cast<int64_t>(ftello(m_stream));
  // A stream that was already open is left at its start, not at its earlier position, so a caller
  // in the middle of reading must seek again.
  std::rewind(m_stream);
  if (opened) Close();
  return length < 0 ? 0 : length;
}

bool qeFile::Delete() {
  // Closing comes first so that buffered text is written and the stream let go before the name
  // disappears.
  Close();
  if (m_path.IsEmpty()) return false;
  return std::remove(GetNativePath().c_str()) == 0;
}

int qeFile::MakeDir(int selector, bool recursive) {
  if (recursive) {
    // For "/a/b" the calls strip "b" and then "a" until the empty directory returns null. On the
    // way back "/a" is restored and created, then "/a/b".
    const char* removed = ChangeDir("..");
    if (removed == nullptr) return 0;
    // removed points into m_removed, which the nested call overwrites with its own component, so
    // it is kept in a local copy.
    const qeString kept(removed);
    MakeDir(selector, recursive);  // a parent that already exists is fine
    ChangeDir(kept.GetText());
  }
  const std::string target = Native(selector == 1 ? m_path.GetText() : m_directory.GetText());
  // mkdir fails on a directory that already exists, so that case gives -1 here as well.
  return mkdir(target.c_str(), 0777) == 0 ? 0 : -1;
}

int qeFile::DeleteDir() {
  // The test below sees the native form, so a lone backslash counts as the root too. A directory
  // that does not exist is no error for remove_all and gives 0.
  const std::string dir = Native(m_directory.GetText());
  // Never the whole file system, never "nothing" taken as the current folder.
  if (dir.empty() || dir == "/") return -1;
  std::error_code error;
  std::filesystem::remove_all(dir, error);
  return error ? -1 : 0;
}

// ----------------------------------------------------------- open and close

std::string qeFile::GetModeText(uint32_t mode) {
  std::string text;
  // The low byte must match as a whole: 0x202 gives "wb", while 6 (write and read combined)
  // matches no case and leaves the text empty, or "b" with the binary bit. Open refuses both.
  switch (mode & 0xFF) {
    case QE_FILE_WRITE: text = "w"; break;
    case QE_FILE_READ: text = "r"; break;
    case QE_FILE_APPEND: text = "a"; break;
    default: break;
  }
  if (mode & QE_FILE_BINARY) text += "b";
  return text;
}

bool qeFile::ICheckOpen() {
  if (m_stream != nullptr) {
    ReportPath(QE_LEVEL_WARNING, "QEMSG_FILE_ALREADYOPEN_S", m_path);
    return true;
  }
  const uint32_t kind = m_mode & 0xFF;
  // This must be asked before fopen, because opening for write or append creates the file and
  // would hide whether it was new.
  const bool exists = Exists();
  if (kind == QE_FILE_WRITE) {
    ReportPath(QE_LEVEL_DEBUG, exists ? "QEMSG_FILE_OVERWRITE_S" : "QEMSG_FILE_CREATENEW_S", m_path);
  } else if (kind == QE_FILE_APPEND) {
    if (!exists) ReportPath(QE_LEVEL_DEBUG, "QEMSG_FILE_CREATENEW_S", m_path);
  } else if (kind == QE_FILE_READ) {
    // These reports do not stop the opening; fopen has the last word. A missing file gets both
    // messages, since access with R_OK fails for it as well.
    if (!exists) ReportPath(QE_LEVEL_ERROR, "QEMSG_FILE_RNOTFOUND_S", m_path);
    if (m_path.IsEmpty() || access(GetNativePath().c_str(), R_OK) != 0)
      ReportPath(QE_LEVEL_ERROR, "QEMSG_FILE_RPERMISSION_S", m_path);
  }
  return false;
}

void qeFile::IReportOpen() {
  if (m_stream != nullptr) {
    // Documents are named by their file name alone when they are read.
    const bool document = m_extension == "qed" && (m_mode & 0x2) == 0;
    ReportPath(QE_LEVEL_INFO, "QEMSG_FILE_SUCCESS_S", document ? m_name : m_path);
  } else if (m_mode & 0x2) {
    // Bit 0x2 is set in both QE_FILE_WRITE (2) and QE_FILE_APPEND (18 = 16 + 2) but not in
    // QE_FILE_READ (4), so it tells writing from reading.
    ReportPath(QE_LEVEL_ERROR, "QEMSG_FILE_WPERMISSION_S", m_path);
  } else {
    ReportPath(QE_LEVEL_ERROR, "QEMSG_FILE_INVALIDHANDLE_S", m_path);
  }
}

bool qeFile::Open() {
  if (ICheckOpen()) return false;
  // A mode without a known kind gives "" or "b"; fopen is then skipped and the failure goes
  // through IReportOpen like any other.
  const std::string modeText = GetModeText(m_mode);
  if (!m_path.IsEmpty() && !modeText.empty() && modeText != "b")
    m_stream = std::fopen(GetNativePath().c_str(), modeText.c_str());
  m_writeFailed = false;
  IReportOpen();
  return m_stream != nullptr;
}

bool qeFile::Open(uint32_t mode) {
  // The mode stays stored, so a later Open() without an argument reuses it.
  m_mode = mode;
  return Open();
}

bool qeFile::Close() {
  if (m_stream == nullptr) return true;
  // The buffer must be written while the stream still exists. fclose can fail too, because it
  // writes out what the C library still holds.
  bool ok = FlushBuffer();
  if (std::fclose(m_stream) != 0) ok = false;
  // The stream is gone after fclose even when that failed, so the pointer is cleared in both
  // cases.
  m_stream = nullptr;
  m_line.clear();
  ReportPath(QE_LEVEL_INFO, "QEMSG_FILE_CLOSEOK_S", m_path);
  // Brings in failures of earlier writes, so a caller may ignore the result of each Print and
  // check Close alone.
  ok = ok && !m_writeFailed;
  m_writeFailed = false;
  return ok;
}

void qeFile::Reset() {
  if (m_stream != nullptr) {
    FlushBuffer();
    std::fclose(m_stream);
    m_stream = nullptr;
  }
  m_path.Empty();
  m_directory.Empty();
  m_name.Empty();
  m_extension.Empty();
  // Mode 0 names no stream kind, so after Reset a plain Open() fails until SetMode or Open(mode)
  // gives one.
  m_mode = 0;
  m_line.clear();
}

// --------------------------------------------------------------------- writing

void qeFile::IReportWriteFailure() {
  // One report per open file: a full disk would otherwise flood the log.
  if (!m_writeFailed) ReportPath(QE_LEVEL_ERROR, "QEMSG_FILE_WPERMISSION_S", m_path);
  // Stays set until the next Close of an open stream or the next Open that gets past its check.
  m_writeFailed = true;
}

bool qeFile::IWrite(const char* bytes, size_t length) {
  if (m_stream == nullptr) return false;
  bool ok = std::fwrite(bytes, 1, length, m_stream) == length;
  // Flushing after each write brings a full disk to light here rather than at Close.
  // QE_FILE_NOFLUSH, which is part of the default mode, trades that for speed.
  if (ok && (m_mode & QE_FILE_NOFLUSH) == 0) ok = std::fflush(m_stream) == 0;
  if (!ok) IReportWriteFailure();
  return ok;
}

bool qeFile::IWriteBuffered(const char* bytes, size_t length) {
  // The limit is 16777216 bytes, and a text that would exactly fill the buffer also empties it
  // first. With 16777210 bytes held, 5 more are copied in, while 6 more send the old bytes out and
  // then start at offset 0.
  if (static_cast<size_t>(m_buffered) + length >= static_cast<size_t>(QE_FILE_WRITE_BUFFER_SIZE)) {
    bool ok = true;
    if (m_stream != nullptr && m_buffered > 0)
      ok = std::fwrite(m_buffer.get(), 1, m_buffered, m_stream) == static_cast<size_t>(m_buffered);
    std::memset(m_buffer.get(), 0, QE_FILE_WRITE_BUFFER_SIZE);
    m_buffered = 0;
    if (!ok) {
      IReportWriteFailure();
      return false;
    }
    // A text larger than the whole buffer goes straight to the stream.
    if (length >= static_cast<size_t>(QE_FILE_WRITE_BUFFER_SIZE)) {
      if (m_stream == nullptr) return false;
      // The older bytes have already gone to the stream above, so the order of the text is kept.
      if (std::fwrite(bytes, 1, length, m_stream) != length) {
        IReportWriteFailure();
        return false;
      }
      return true;
    }
  }
  std::memcpy(m_buffer.get() + m_buffered, bytes, length);
  m_buffered += static_cast<int32_t>(length);
  return true;
}

bool qeFile::Print(const char* format, ...) {
  if (format == nullptr) return false;
  va_list args;
  va_start(args, format);
  char scratch[kReadChunk];
  va_list again;
  // The first vsnprintf uses up args, so the second pass for a long text needs its own copy.
  va_copy(again, args);
  const int n = std::vsnprintf(scratch, sizeof scratch, format, args);
  va_end(args);
  bool ok = n >= 0;
  if (ok) {
    const char* text = scratch;
    std::vector<char> large;
    // Long texts are written whole rather than cut at the scratch size.
    if (n >= static_cast<int>(sizeof scratch)) {
      // n does not count the closing zero byte: 65535 characters still fit the scratch array,
      // while 65536 need a block of 65537.
      large.resize(static_cast<size_t>(n) + 1);
      std::vsnprintf(large.data(), large.size(), format, again);
      text = large.data();
    }
    ok = m_buffer ? IWriteBuffered(text, static_cast<size_t>(n)) : IWrite(text, static_cast<size_t>(n));
  }
  va_end(again);
  return ok;
}

bool qeFile::PrintNewLine() {
  const char lineFeed = '\n';
  return m_buffer ? IWriteBuffered(&lineFeed, 1) : IWrite(&lineFeed, 1);
}

void qeFile::CreateWriteBuffer() {
  // A second call keeps the present buffer and its bytes. The buffer may be attached before Open,
  // as text can collect in it without a stream.
  if (!m_buffer) {
    m_buffer.reset(new char[QE_FILE_WRITE_BUFFER_SIZE]());
    m_buffered = 0;
  }
}

bool qeFile::FlushBuffer() {
  // With nothing collected the buffer stays attached; it is released below only when it held
  // bytes.
  if (!m_buffer || m_buffered == 0) return true;
  bool ok = true;
  if (m_stream != nullptr) {
    ok = std::fwrite(m_buffer.get(), 1, m_buffered, m_stream) == static_cast<size_t>(m_buffered) &&
         std::fflush(m_stream) == 0;
    if (!ok) IReportWriteFailure();
  } else {
    // Nowhere to write: the bytes are lost, which is a failed write too.
    ok = false;
    IReportWriteFailure();
  }
  // Released after a failure too, so the same bytes are not tried again. Later Print calls go
  // straight to the stream until CreateWriteBuffer is called again.
  m_buffer.reset();
  m_buffered = 0;
  return ok;
}

// --------------------------------------------------------------------- reading

const char* qeFile::ReadLine() {
  m_line.clear();
  if (m_stream == nullptr) return nullptr;
  char chunk[kReadChunk];
  // fgets takes at most 65535 characters at a time, so a line of 70000 needs two rounds. A last
  // line without a line feed ends the loop at the end of the file and is still returned.
  while (std::fgets(chunk, sizeof chunk, m_stream) != nullptr) {
    m_line += chunk;
    if (!m_line.empty() && m_line.back() == '\n') break;
  }
  return m_line.empty() ? nullptr : m_line.c_str();
}

qeContainerLinear<qeString>* qeFile::ReadLines(qeContainerLinear<qeString>* list) {
  if (list == nullptr) return nullptr;
  list->RemoveAll();
  int count = 0;
  // Reading starts at the stream's current position and keeps the line feeds, unlike LoadLines.
  // Without an open stream the list comes back empty.
  while (const char* line = ReadLine()) {
    list->AddTail(qeString(line));
    ++count;
  }
  qeMsgReport(QE_LEVEL_DEBUG, "QEMSG_FILE_LINECOUNT_D", count);
  return list;
}

bool qeFile::IReadAll(std::string* content) {
  content->clear();
  const bool opened = m_stream == nullptr;
  if (opened && !Open(QE_FILE_READ | QE_FILE_BINARY)) return false;
  // A stream that was already open is read from its start, whatever was read before, and is left
  // at its end.
  std::rewind(m_stream);
  char chunk[kReadChunk];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, m_stream)) > 0) content->append(chunk, n);
  const bool ok = std::ferror(m_stream) == 0;
  if (opened) Close();
  return ok;
}

qeContainerLinear<qeString>* qeFile::LoadLines(qeContainerLinear<qeString>* list) {
  if (list == nullptr) return nullptr;
  list->RemoveAll();
  std::string content;
  // The result is not looked at: a file that cannot be opened gives an empty list rather than
  // null, and after a read error the lines read so far are kept.
  IReadAll(&content);
  SplitLines(content, [&](const qeString& line) { list->AddTail(line); });
  return list;
}

qeContainerVector<qeString>* qeFile::LoadLines(qeContainerVector<qeString>* vector) {
  if (vector == nullptr) return nullptr;
  vector->RemoveAll();
  std::string content;
  IReadAll(&content);
  const int kept = SplitLines(content, [&](const qeString& line) { vector->Add(line); });
  qeMsgReport(QE_LEVEL_DEBUG, "QEMSG_FILE_LINECOUNT_D", kept);
  return vector;
}

}  // namespace qeLibrary
