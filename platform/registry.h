// The current user's registry keys, kept in a file.
//
// Keys are paths of names separated by '\' ("Software\brelmont\Norvane
// Editor\Common"), compared without regard to ASCII case, each holding named
// values of a type and bytes. The store lives in the file "registry" of the
// folder "norvane" in the user's configuration folder and is rewritten
// whole (through a temporary file) after every change, so values survive
// restarts. Every operation first rereads the file when another process has
// replaced it, and changes are made under a lock on "registry.lock", so
// running programs share one store as they would share the registry. A key
// can be made read-only to stand for a key the user may read but not change.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace qeLibrary::plat {

enum class RegType : int32_t { None = 0, String = 1, ExpandString = 2, Binary = 3, Dword = 4 };

enum class RegAccess { Read, Write };

struct RegValue {
  RegType type = RegType::None;
  std::string data;  // raw bytes; texts carry their terminating NUL
};

class Registry {
 public:
  // The process-wide store of the current user.
  static Registry& CurrentUser();

  // A store on its own file (loaded at once); tests read back a file as a
  // fresh process would.
  explicit Registry(std::string file);
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  // The default store file: <config>/norvane/registry.
  static std::string DefaultFile();
  const std::string& File() const { return file_; }
  // Switches to another file and loads it (an absent file is an empty store).
  void UseFile(const std::string& file);
  // Reads the file again, dropping what is only in memory.
  bool Reload();

  bool CreateKey(const std::string& key);
  bool KeyExists(const std::string& key);
  // Whether the key opens with the access; a read-only key refuses writes.
  bool CanOpen(const std::string& key, RegAccess access);
  bool DeleteKey(const std::string& key);  // with its subkeys
  bool SetReadOnly(const std::string& key, bool readOnly);

  // Writes a value into an existing, writable key.
  bool SetValue(const std::string& key, const std::string& name, const RegValue& value);
  bool QueryValue(const std::string& key, const std::string& name, RegValue& value);
  bool DeleteValue(const std::string& key, const std::string& name);
  std::vector<std::string> ValueNames(const std::string& key);

  // Empties the store and its file.
  void Clear();

  // A store file that could not be read whole (a wrong header, an unreadable
  // file, lines that do not parse) loads what it can; before the first write
  // replaces it, the file is kept aside as "<file>.damaged-<date>-<time>".
  bool Damaged();
  // The copy kept aside by the last write, handed out once (empty when
  // none was made since the last call).
  std::string TakeSetAsideCopy();

 private:
  struct Key {
    std::string name;  // as first created
    bool readOnly = false;
    std::map<std::string, std::pair<std::string, RegValue>> values;  // folded name -> (name, value)
  };
  static std::string Fold(const std::string& s);
  static std::string Normalize(const std::string& key);
  struct FileIdentity {
    bool exists = false;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedNs = 0;
    bool operator==(const FileIdentity&) const = default;
  };
  class ChangeLock;
  static FileIdentity IdentityOf(const std::string& file);
  Key* FindKey(const std::string& key);
  bool Save();
  bool LoadLocked();
  void RefreshLocked();

  std::mutex mutex_;
  std::string file_;
  std::map<std::string, Key> keys_;  // folded path -> key
  FileIdentity loaded_;
  bool damaged_ = false;
  std::string setAside_;
};

}  // namespace qeLibrary::plat
