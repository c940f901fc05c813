/*
 * Keeps a fixed-length list of recently used paths, newest first, each with a 0 or 1 option, and
 * mirrors it in the registry. Load reads and checks the stored values and closes gaps. Add,
 * Remove, RemoveFirstMissing and Clear change the list in memory and then call Save, which writes
 * only if the list differs from the copy last loaded or saved. Used slots stay together at the
 * front, and an empty path marks a free one.
 */
#include "ui/qeRecentFileMgr.h"

#include <string>

#include <sys/stat.h>

#include "foundation/qeMsg.h"
#include "foundation/qeRegistry.h"

namespace qeLibrary {

const char* const qeRecentFileMgr::KEY = "Software\\brelmont\\Norvane Editor\\Recent File Lists";

namespace {

// A null text becomes an empty string, since std::string must not be built from a null pointer.
std::string Std(const qeString& s) { return s.GetText() ? std::string(s.GetText()) : std::string(); }

qeString ValueName(const char* stem, int32_t n) { return qeString((stem + std::to_string(n)).c_str()); }

// The bytes are read as unsigned so that UTF-8 bytes from 0x80 up are not taken for negative
// values below 0x20.
bool HasControlBytes(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives the current folder ".".
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// Returns 1 for a regular file, 2 for a folder and 3 for anything else, such as a device. An empty
// path or any failure of stat gives 0, so 0 can also mean the path could not be reached.
int32_t qeRecentPathKind(const qeString& path) {
  struct stat st;
  std::string p = Std(path);
  if (p.empty() || ::stat(p.c_str(), &st) != 0) return 0;
  if (S_ISREG(st.st_mode)) return 1;
  if (S_ISDIR(st.st_mode)) return 2;
  return 3;
}

void qeRecentFileMgr::Load() {
  m_files = {};
  m_options = {};
  if (qeRegKeyExists(KEY)) {
    // k is the next list slot and n the registry number: if only File1 and File3 hold usable
    // paths, they land in slots 0 and 1.
    int32_t k = 0;
    for (int32_t n = 1; n <= COUNT; ++n) {
      const qeString fileName = ValueName("File", n), optionName = ValueName("Option", n);
      const int type = qeRegGetValueType(KEY, fileName);
      if (type < 0) continue;
      // A sentinel no path can be tells a value too long to read from an
      // empty one.
      const qeString sentinel("\x01");
      qeString path = qeRegGetString(KEY, fileName, sentinel);
      std::string text = Std(path);
      // A value that is not a string is turned into the sentinel, so it is reported as bad and not
      // passed over as a free slot.
      if (type != QE_REG_SZ && type != QE_REG_EXPAND_SZ) text = "\x01";
      if (text.empty()) continue;  // a free slot; later entries close up
      if (text == "\x01" || HasControlBytes(text) || static_cast<int32_t>(text.size()) > MAX_PATH_BYTES) {
        qeMsgReport(QE_LEVEL_WARNING, "QEMSG_RECENT_BADVALUE_S", Std(fileName).c_str());
        continue;
      }
      bool duplicate = false;
      for (int32_t i = 0; i < k; ++i) duplicate = duplicate || Std(m_files[i]) == text;
      if (duplicate) {
        qeMsgReport(QE_LEVEL_WARNING, "QEMSG_RECENT_DUPLICATE_S", text.c_str());
        continue;
      }
      // Only kind 3 is refused. A missing file stays listed, so that IsMissing and
      // RemoveFirstMissing can deal with it later.
      if (qeRecentPathKind(path) == 3) {
        qeMsgReport(QE_LEVEL_WARNING, "QEMSG_RECENT_NOTAFILE_S", text.c_str());
        continue;
      }
      uint32_t option = 0;
      const int optionType = qeRegGetValueType(KEY, optionName);
      if (optionType == QE_REG_DWORD) {
        option = qeRegGetDword(KEY, optionName, 0) != 0 ? 1 : 0;
      } else if (optionType >= 0) {
        qeMsgReport(QE_LEVEL_WARNING, "QEMSG_RECENT_BADOPTION_S", Std(optionName).c_str());
        option = 1;  // the frame's own start value
      }
      m_files[k] = path;
      m_options[k] = option;
      ++k;
    }
    for (int32_t n = COUNT + 1; n <= COUNT + 1; ++n)
      if (qeRegValueExists(KEY, ValueName("File", n)))
        qeMsgReport(QE_LEVEL_WARNING, "QEMSG_RECENT_EXTRAVALUE_S", Std(ValueName("File", n)).c_str());
  }
  // What the registry holds now counts as written: showing the list never
  // rewrites it.
  m_savedFiles = m_files;
  m_savedOptions = m_options;
}

// Each slot is written or deleted, so entries that moved up leave no stale values behind. Path and
// option stand or fall together: if either write fails, both values are removed.
void qeRecentFileMgr::Save() {
  if (m_files == m_savedFiles && m_options == m_savedOptions) return;
  if (!qeRegKeyExists(KEY)) qeRegCreateKey(KEY);
  for (int32_t i = 0; i < COUNT; ++i) {
    const qeString fileName = ValueName("File", i + 1), optionName = ValueName("Option", i + 1);
    bool written = false;
    if (!m_files[i].IsEmpty())
      written = qeRegSetString(KEY, fileName, m_files[i]) && qeRegSetDword(KEY, optionName, m_options[i]);
    if (!written) {
      // A free slot, or a value that could not be written: an older value
      // left in its place would show a wrong list at the next start.
      if (qeRegValueExists(KEY, fileName)) qeRegDeleteValue(KEY, fileName);
      if (qeRegValueExists(KEY, optionName)) qeRegDeleteValue(KEY, optionName);
    }
  }
  m_savedFiles = m_files;
  m_savedOptions = m_options;
}

void qeRecentFileMgr::Add(const qeString& path, bool option) {
  const std::string text = Std(path);
  if (text.empty()) return;
  if (static_cast<int32_t>(text.size()) > MAX_PATH_BYTES) {
    qeMsgReport(QE_LEVEL_INFO, "QEMSG_RECENT_TOOLONG_S", text.c_str());
    return;
  }
  if (HasControlBytes(text)) {
    qeMsgReport(QE_LEVEL_INFO, "QEMSG_RECENT_BADVALUE_S", text.c_str());
    return;
  }
  // A path not yet listed takes the last slot as its start, so the shift below pushes the oldest
  // entry out. With A, B, C listed, adding C starts at index 2 and gives C, A, B without a
  // duplicate.
  int32_t found = COUNT - 1;
  for (int32_t i = 0; i < COUNT; ++i)
    if (!m_files[i].IsEmpty() && Std(m_files[i]) == text) {
      found = i;
      break;
    }
  for (int32_t i = found; i > 0; --i) {
    m_files[i] = m_files[i - 1];
    m_options[i] = m_options[i - 1];
  }
  m_files[0] = path;
  m_options[0] = option ? 1 : 0;
  Save();
}

// Neither checks the index nor saves; both are left to the callers.
void qeRecentFileMgr::DropAt(int32_t index) {
  for (int32_t i = index; i < COUNT - 1; ++i) {
    m_files[i] = m_files[i + 1];
    m_options[i] = m_options[i + 1];
  }
  m_files[COUNT - 1] = qeString();
  m_options[COUNT - 1] = 0;
}

void qeRecentFileMgr::RemoveFirstMissing() {
  for (int32_t i = 0; i < COUNT; ++i) {
    if (m_files[i].IsEmpty() || !IsMissing(i)) continue;
    // A file whose folder is gone too is kept, since a whole drive or share may just be offline.
    if (qeRecentPathKind(qeString(FolderOf(Std(m_files[i])).c_str())) != 2) continue;
    DropAt(i);
    // At most one entry goes per call; DropAt has also moved the later entries down by one.
    break;
  }
  Save();
}

void qeRecentFileMgr::Remove(int32_t index) {
  if (index < 0 || index >= COUNT) return;
  DropAt(index);
  Save();
}

// With every slot empty, Save deletes the stored values but leaves the key.
void qeRecentFileMgr::Clear() {
  m_files = {};
  m_options = {};
  Save();
}

// A free slot or an index out of range is not missing.
bool qeRecentFileMgr::IsMissing(int32_t index) const {
  return index >= 0 && index < COUNT && !m_files[index].IsEmpty() && qeRecentPathKind(m_files[index]) == 0;
}

int32_t qeRecentFileMgr::Count() const {
  int32_t n = 0;
  for (const qeString& f : m_files) n += f.IsEmpty() ? 0 : 1;
  return n;
}

}  // namespace qeLibrary
