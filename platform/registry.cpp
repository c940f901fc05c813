/*
 * Keeps keys and their values in memory and mirrors them in a text file that several processes may
 * share. Reading methods take the mutex and call RefreshLocked, which reloads the file when its
 * identity differs from the one last loaded. Changing methods take the mutex, then the ChangeLock,
 * then refresh, change the map and save; refreshing before the lock would let another process's
 * change slip in between and be overwritten. The file has a header line, then a K line for each
 * key, followed by V lines for that key's values.
 */
#include "platform/registry.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

namespace qeLibrary::plat {

namespace {

constexpr const char* kHeader = "NORVANE-REGISTRY 1";

// Names and key paths may hold any byte; '%', tab and line ends are escaped.
std::string Escape(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because bytes from 0x80 up must pass as they are; as negative chars they would count
  // as below 0x20 and index the table out of range.
  for (unsigned char c : s) {
    if (c == '%' || c == '\t' || c == '\n' || c == '\r' || c < 0x20) {
      // A tab (0x09) becomes %09 and a percent sign (0x25) becomes %25, so raw tabs and line ends
      // in the file only separate fields and lines.
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unescape(const std::string& s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    if (i + 2 >= s.size()) return false;
    int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

std::string ToHex(const std::string& bytes) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

bool FromHex(const std::string& s, std::string& out) {
  out.clear();
  if (s.size() % 2) return false;
  for (size_t i = 0; i < s.size(); i += 2) {
    int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

// Empty fields are kept, so a value with an empty name still splits into four parts: "V", "", "1"
// and "4100".
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> parts;
  size_t pos = 0;
  for (;;) {
    size_t tab = line.find('\t', pos);
    parts.push_back(line.substr(pos, tab == std::string::npos ? std::string::npos : tab - pos));
    if (tab == std::string::npos) break;
    pos = tab + 1;
  }
  return parts;
}

}  // namespace

// Holds the store's lock file while a change is read, made and written, so
// two processes never write over each other's change.
class Registry::ChangeLock {
 public:
  explicit ChangeLock(const std::string& file) {
    size_t slash = file.rfind('/');
    if (slash != std::string::npos && slash > 0) MakeFolder(file.substr(0, slash), true);
    // The lock sits on a file of its own because the store file is replaced at each save; a lock
    // on it would stay with the old file while another process locks the new one.
    fd_ = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~ChangeLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  ChangeLock(const ChangeLock&) = delete;
  ChangeLock& operator=(const ChangeLock&) = delete;

 private:
  int fd_ = -1;
};

Registry::FileIdentity Registry::IdentityOf(const std::string& file) {
  struct stat st;
  FileIdentity id;
  // A missing file gets the default identity, so one that stays missing compares equal and is not
  // reloaded.
  if (::stat(file.c_str(), &st) != 0) return id;
  id.exists = true;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = static_cast<uint64_t>(st.st_size);
  // Seconds and nanoseconds in one number: 2 s and 5 ns give 2000000005.
  id.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}

// The caller holds mutex_. A reload replaces the whole map, so pointers from FindKey must be taken
// after this call.
void Registry::RefreshLocked() {
  if (IdentityOf(file_) != loaded_) LoadLocked();
}

Registry& Registry::CurrentUser() {
  static Registry r(DefaultFile());
  return r;
}

Registry::Registry(std::string file) : file_(std::move(file)) {
  std::lock_guard<std::mutex> lock(mutex_);
  LoadLocked();
}

std::string Registry::DefaultFile() { return UserConfigFolder() + "/norvane/registry"; }

void Registry::UseFile(const std::string& file) {
  std::lock_guard<std::mutex> lock(mutex_);
  file_ = file;
  LoadLocked();
}

bool Registry::Reload() {
  std::lock_guard<std::mutex> lock(mutex_);
  return LoadLocked();
}

std::string Registry::Fold(const std::string& s) {
  std::string out = s;
  // Only ASCII letters change, so the bytes of UTF-8 names stay whole and the result does not
  // depend on the locale.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Turns "\A\\B\" into "A\B"; the result is empty when the key holds nothing but separators.
std::string Registry::Normalize(const std::string& key) {
  // Leading, trailing and doubled separators name the same key.
  std::string out;
  for (char c : key) {
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

Registry::Key* Registry::FindKey(const std::string& key) {
  auto it = keys_.find(Fold(Normalize(key)));
  return it == keys_.end() ? nullptr : &it->second;
}

bool Registry::CreateKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  ChangeLock change(file_);
  RefreshLocked();
  std::string path = Normalize(key);
  if (path.empty()) return false;
  bool changed = false;
  // Every key above it exists too.
  for (size_t pos = 0;;) {
    // For "A\B\C" the parts tried are "A", "A\B" and "A\B\C"; a key that exists keeps its name,
    // values and read-only mark.
    size_t sep = path.find('\\', pos);
    std::string part = path.substr(0, sep);
    std::string folded = Fold(part);
    if (!keys_.count(folded)) {
      keys_[folded].name = part;
      changed = true;
    }
    if (sep == std::string::npos) break;
    pos = sep + 1;
  }
  return changed ? Save() : true;
}

bool Registry::KeyExists(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  RefreshLocked();
  return FindKey(key) != nullptr;
}

bool Registry::CanOpen(const std::string& key, RegAccess access) {
  std::lock_guard<std::mutex> lock(mutex_);
  RefreshLocked();
  Key* k = FindKey(key);
  return k && (access == RegAccess::Read || !k->readOnly);
}

bool Registry::DeleteKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  ChangeLock change(file_);
  RefreshLocked();
  std::string folded = Fold(Normalize(key));
  if (folded.empty() || !keys_.count(folded)) return false;
  // With the separator at its end, the prefix of "a\b" matches "a\b\c" but not "a\bc".
  std::string prefix = folded + "\\";
  std::erase_if(keys_, [&](const auto& kv) {
    return kv.first == folded || kv.first.compare(0, prefix.size(), prefix) == 0;
  });
  return Save();
}

bool Registry::SetReadOnly(const std::string& key, bool readOnly) {
  std::lock_guard<std::mutex> lock(mutex_);
  ChangeLock change(file_);
  RefreshLocked();
  Key* k = FindKey(key);
  if (!k) return false;
  k->readOnly = readOnly;
  return Save();
}

bool Registry::SetValue(const std::string& key, const std::string& name, const RegValue& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  ChangeLock change(file_);
  RefreshLocked();
  Key* k = FindKey(key);
  if (!k || k->readOnly) return false;
  // Replaces name and value together, so the spelling of the last write is the one ValueNames
  // returns.
  k->values[Fold(name)] = {name, value};
  return Save();
}

bool Registry::QueryValue(const std::string& key, const std::string& name, RegValue& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  RefreshLocked();
  Key* k = FindKey(key);
  if (!k) return false;
  auto it = k->values.find(Fold(name));
  if (it == k->values.end()) return false;
  value = it->second.second;
  return true;
}

bool Registry::DeleteValue(const std::string& key, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  ChangeLock change(file_);
  RefreshLocked();
  Key* k = FindKey(key);
  // The erase comes last, so it runs only on a writable key; an absent value answers false and
  // nothing is written.
  if (!k || k->readOnly || k->values.erase(Fold(name)) == 0) return false;
  return Save();
}

std::vector<std::string> Registry::ValueNames(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  RefreshLocked();
  std::vector<std::string> out;
  if (Key* k = FindKey(key))
    for (auto& [folded, v] : k->values) out.push_back(v.first);
  return out;
}

void Registry::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  ChangeLock change(file_);
  RefreshLocked();
  keys_.clear();
  Save();
}

bool Registry::Damaged() {
  std::lock_guard<std::mutex> lock(mutex_);
  RefreshLocked();
  return damaged_;
}

std::string Registry::TakeSetAsideCopy() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string out;
  out.swap(setAside_);
  return out;
}

bool Registry::Save() {
  if (damaged_ && PathExists(file_)) {
    // The damaged file holds values this store could not read; they would be
    // lost for good once it is replaced.
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
    std::string copy = file_ + ".damaged-" + stamp;
    // Two copies within one second would share a name, so the later ones get -2, -3 and so on.
    for (int n = 2; PathExists(copy); ++n) copy = file_ + ".damaged-" + stamp + "-" + std::to_string(n);
    if (::rename(file_.c_str(), copy.c_str()) != 0) return false;
    setAside_ = copy;
  }
  damaged_ = false;
  std::string text = std::string(kHeader) + "\n";
  // Each key's line comes before its values, since LoadLocked gives a V line to the last key read.
  for (auto& [folded, k] : keys_) {
    text += "K\t" + Escape(k.name) + "\t" + (k.readOnly ? "r" : "w") + "\n";
    for (auto& [vf, v] : k.values)
      text += "V\t" + Escape(v.first) + "\t" + std::to_string(static_cast<int32_t>(v.second.type)) +
              "\t" + ToHex(v.second.data) + "\n";
  }
  size_t slash = file_.rfind('/');
  if (slash != std::string::npos && slash > 0) MakeFolder(file_.substr(0, slash), true);
  if (!ReplaceFileAtomically(file_, text, 0600)) return false;
  // Remembers the file just written, so that the next RefreshLocked does not need to read it back.
  loaded_ = IdentityOf(file_);
  return true;
}

bool Registry::LoadLocked() {
  keys_.clear();
  damaged_ = false;
  // Taken before the bytes are read: if the file is replaced in between, the stored identity is
  // the old one and the next refresh loads again.
  loaded_ = IdentityOf(file_);
  std::string bytes;
  if (!ReadWholeFile(file_, bytes)) {
    damaged_ = PathExists(file_);
    return !damaged_;
  }
  Key* current = nullptr;
  size_t pos = 0;
  bool first = true;
  while (pos < bytes.size()) {
    size_t end = bytes.find('\n', pos);
    if (end == std::string::npos && !first) {
      // Every line is written whole with its end: a last line without one
      // was cut, and what it holds may be any prefix of a value.
      damaged_ = true;
      break;
    }
    std::string line = bytes.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? bytes.size() : end + 1;
    // Line ends of CR LF are accepted; Escape writes a CR inside a name as %0D, so no data is lost
    // here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      first = false;
      if (line != kHeader) {
        damaged_ = true;
        return false;
      }
      continue;
    }
    if (line.empty()) continue;
    std::vector<std::string> parts = SplitTabs(line);
    if (parts[0] == "K" && parts.size() == 3) {
      std::string name;
      if (!Unescape(parts[1], name)) {
        damaged_ = true;
        current = nullptr;  // its values must not land in the key before it
        continue;
      }
      Key& k = keys_[Fold(Normalize(name))];
      k.name = Normalize(name);
      k.readOnly = parts[2] == "r";
      // Adding keys to a std::map does not move the others, so the pointer holds for the V lines
      // that follow.
      current = &k;
    } else if (parts[0] == "V" && parts.size() == 4 && current) {
      std::string name, data;
      if (!Unescape(parts[1], name) || !FromHex(parts[3], data)) {
        damaged_ = true;
        continue;
      }
      RegValue v;
      int32_t type = 0;
      std::from_chars(parts[2].data(), parts[2].data() + parts[2].size(), type);
      v.type = static_cast<RegType>(type);
      v.data = data;
      current->values[Fold(name)] = {name, v};
    } else {
      damaged_ = true;
    }
  }
  // True even when single lines were damaged: the readable rest is loaded, and damaged_ tells the
  // difference.
  return true;
}

}  // namespace qeLibrary::plat
