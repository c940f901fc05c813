// The share-package container: a stub (the program itself, or a saved ".qed"
// document) followed by one zlib stream per entry, a directory, the entry
// count, a version text and an end marker. CSelfExtractor writes packages,
// reads their directory back from the end of a file and inflates entries
// into a folder; CShellFileOp makes the stub copy.
//
// Reading trusts nothing in the file: every count, length, offset and size is
// bounded by the file's own size before it is used, and an entry name that
// could leave the target folder (a separator, a drive, "..", a NUL or nothing)
// refuses the whole directory, so no caller ever sees one. Extraction writes
// each entry under a temporary name inside the folder and renames it into
// place only when the stream inflated to exactly its stored size; a link at
// the entry's name is replaced, never followed.
//
// A package with a password is locked: each entry's stream and each directory
// name are sealed (XChaCha20-Poly1305 secret streams) under a key derived with
// Argon2id from the password; the salt and the derivation limits lie in clear
// in front of the entry count and the version text reads "1.0.2". Without a
// password the bytes are exactly those of an unlocked package.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qeLibrary {

// Results shared by the container and the package builder.
constexpr int QE_PKG_NOT_READABLE = 1000;   // the file cannot be opened for reading
constexpr int QE_PKG_NO_PACKAGE = 1001;     // no (sound) package at the end of the file
constexpr int QE_PKG_DONE = 1002;
constexpr int QE_PKG_STUB_COPY = 1003;      // the stub was not copied to the target
constexpr int QE_PKG_NO_ENTRIES = 1004;
constexpr int QE_PKG_WRITE_FAILED = 1005;   // a write failed, or an entry was not extracted
constexpr int QE_PKG_OPEN_FAILED = 1006;    // package or entry file not openable; locked package
constexpr int QE_PKG_ZIP_FAILED = 1008;
constexpr int QE_PKG_ENTRIES_WRITTEN = 1009;
constexpr int QE_PKG_NO_STUB = 1010;

// Progress codes handed to the callback.
constexpr int32_t QE_PKG_PROGRESS_BEGIN = 1000;    // data: the entry's FileEntry
constexpr int32_t QE_PKG_PROGRESS_END = 1001;      // data: the entry's FileEntry
constexpr int32_t QE_PKG_PROGRESS_PERCENT = 1002;  // data: int32_t percent 0..100

using qePackageProgressFn = void (*)(int32_t code, void* data, void* user);

// What ReadTrailer finds at the end of a file. All texts are empty unless
// found.
struct qePackageTrailer {
  std::string last17;          // the file's last 17 bytes
  std::string date;            // the packed-design trailer's version date
  std::string marker;          // the package marker
  std::string version;         // "1.0.1", or "1.0.2" for a locked package
  std::string packedLength;    // "Length_Packed" value of the design trailer
  std::string unpackedLength;  // "Length_UnPacked" value of the design trailer
};

// The key of a locked package: Argon2id of the password with this salt and
// these limits. Wiped when destroyed.
struct qePackageKey {
  static constexpr int SALT_BYTES = 16;
  static constexpr int KEY_BYTES = 32;
  uint8_t salt[SALT_BYTES] = {};
  uint64_t opsLimit = 0;
  uint64_t memLimit = 0;
  uint8_t key[KEY_BYTES] = {};
  bool valid = false;

  qePackageKey() = default;
  qePackageKey(const qePackageKey& other);
  qePackageKey& operator=(const qePackageKey& other);
  ~qePackageKey();
  // Derives the key from the password with a fresh salt; false when the
  // derivation failed (out of memory).
  bool Derive(const std::string& password, uint64_t ops, uint64_t mem);
  void Wipe();
};

class CSelfExtractor {
 public:
  static constexpr int MAX_ENTRIES = 256;
  static constexpr int BUFFER_BYTES = 4096;
  // Longest stored name; file names the system writes are far shorter.
  static constexpr int MAX_NAME_BYTES = 1023;
  // Packages, and the entries put into them, stay below 2 GiB, since every
  // stored position is a signed 32-bit number.
  static constexpr int64_t MAX_PACKAGE_BYTES = 0x7FFFFFFF;
  // Bounds of the Argon2id limits a locked package may ask for.
  static constexpr uint64_t MAX_OPS_LIMIT = 8;
  static constexpr uint64_t MAX_MEM_LIMIT = 256ull << 20;
  // Added to each stored directory number (with 32-bit wrap-around), so a
  // directory does not read as plain numbers.
  static constexpr uint32_t STORE_OFFSET = 0x51ED2701u;
  static constexpr uint32_t STORE_SIZE = 0x3817A5C3u;
  static constexpr uint32_t STORE_PACKED = 0x6B1F09D4u;
  static constexpr uint32_t STORE_NAME_LENGTH = 0x2E4C7713u;

  struct FileEntry {
    std::string name;
    std::string path;  // empty in a directory read from a file
    int32_t size = 0;
    int32_t packedSize = 0;
    int32_t offset = 0;
  };

  // The package path is the running program's own file.
  CSelfExtractor();
  virtual ~CSelfExtractor();
  CSelfExtractor(const CSelfExtractor&) = delete;
  CSelfExtractor& operator=(const CSelfExtractor&) = delete;

  // ---- Writing ---------------------------------------------------------------
  // Adds the file as the next entry; false when 256 entries are held, the file
  // cannot be opened or is 2 GiB or more.
  bool AddFile(const std::string& path);
  // Fills `entry` from the file: size, path, and the name after the last '/'
  // or '\'. False when the file cannot be opened or is 2 GiB or more.
  static bool SetEntryFromFile(FileEntry& entry, const std::string& path);
  // Writes target = stub + entries + directory + count + version + marker.
  // The package is written beside the target under a temporary name and
  // renamed over it only when complete, so a failure leaves the target as it
  // was. It keeps the stub's mode bits. 1002, 1003, 1004, 1005 or 1006.
  int CreatePackage(const std::string& stubPath, const std::string& targetPath,
                    qePackageProgressFn callback = nullptr, void* user = nullptr);
  // Appends every entry's stream, the directory, count, version and marker to
  // the file open for writing at `fd`, at its end. 1009, 1005 or 1006.
  int WriteEntries(int fd, qePackageProgressFn callback, void* user);

  // Packages written from now on are locked with a key derived from the
  // password (an empty one means no lock). False when the key cannot be made.
  bool SetLockPassword(const std::string& password);
  // Locks packages written from now on with this key (the key a running
  // package was unlocked with); an invalid key means no lock.
  void SetLockKey(const qePackageKey& key) { m_writeKey = key; }
  // Limits of the keys SetLockPassword derives (tests lower them).
  void SetKeyLimits(uint64_t ops, uint64_t mem) {
    m_opsLimit = ops;
    m_memLimit = mem;
  }
  // Highest limits a locked package read from now on may ask for
  // (MAX_OPS_LIMIT and MAX_MEM_LIMIT unless lowered; never raised above
  // them). The fuzz harness lowers them, so that every unlock it tries
  // stays cheap.
  void SetReadKeyLimits(uint64_t ops, uint64_t mem) {
    m_readOpsMax = ops < MAX_OPS_LIMIT ? ops : MAX_OPS_LIMIT;
    m_readMemMax = mem < MAX_MEM_LIMIT ? mem : MAX_MEM_LIMIT;
  }

  // ---- Reading ---------------------------------------------------------------
  // Reads the marker texts at the end of the file: -1 when it cannot be
  // opened, 0 when it carries no package, else the length from the start of
  // the version text to the end of the file.
  static int ReadTrailer(const std::string& path, qePackageTrailer& trailer);
  // Replaces the directory with the one stored at the end of the file.
  // 1000, 1001, 1002 or 1004. A locked package answers 1002 with its count
  // and offsets, and its names once unlocked (Unlock).
  int ReadTOC(const std::string& path);
  // True when the directory read last belongs to a locked package.
  bool IsLocked() const { return m_locked; }
  // True when the directory is locked and no key opened it yet.
  bool NeedsUnlock() const { return m_locked && !m_readKey.valid; }
  // Derives the key of the locked package at the package path from the
  // password and opens its names. False for a wrong password, limits out of
  // bounds or a package that is not locked.
  bool Unlock(const std::string& password);
  // The key the package was unlocked with, for re-saving it.
  const qePackageKey& GetUnlockKey() const { return m_readKey; }

  // Inflates every entry of the package path's file into the folder, the last
  // entry first. 1002, 1005 (some entry failed), 1006, or a ReadTOC code.
  int ExtractAll(const std::string& folder, qePackageProgressFn callback = nullptr,
                 void* user = nullptr);
  // Inflates entry `index` into the folder. 1002, 1005, 1006 or a ReadTOC code.
  int ExtractEntry(int index, const std::string& folder);
  // Writes folder/name of entry `index` from the package open at `fd` (of
  // `fileSize` bytes). 1002 or 1005; nothing is left behind on failure.
  int InflateEntry(int fd, int index, int dirFd);

  // ---- Directory -------------------------------------------------------------
  // Index of the first entry whose name contains "SHARELOGOFILE"; its name
  // goes to `name`. -1 when there is none.
  int FindLogoEntry(std::string& name) const;
  std::string GetEntryName(int index) const;
  FileEntry GetFirstEntry() const { return m_entries[0]; }
  const FileEntry& GetEntry(int index) const { return m_entries[index]; }
  int GetEntryCount() const { return m_count; }
  void RemoveEntry(int index);
  void ClearDirectory();
  const std::string& GetPackagePath() const { return m_packagePath; }
  void SetPackagePath(const std::string& path) { m_packagePath = path; }
  // Progress of the entry in hand, 0 to 100.
  uint32_t GetProgressPercent() const;
  static uint32_t ProgressPercent(uint64_t done, uint64_t total);

  // The path to open for `path`: the running program's own file is read
  // through the process's link, which stays valid after the file moved.
  std::string OpenablePath(const std::string& path) const;

  // True for a name that stays inside any folder it is joined to.
  static bool IsSafeEntryName(const std::string& name);

 private:
  struct Reader;
  struct Sealer;
  int ReadDirectory(Reader& in, int64_t tail, bool locked);
  bool OpenNames();
  int WriteOneEntry(int fd, FileEntry& entry, qePackageProgressFn callback, void* user);
  int WriteDirectory(int fd);
  void Report(int32_t code, void* data) const;

  std::string m_packagePath;
  std::string m_ownPath;
  FileEntry m_entries[MAX_ENTRIES];
  int32_t m_count = 0;
  qePackageProgressFn m_callback = nullptr;
  void* m_user = nullptr;
  uint64_t m_progressDone = 0;
  uint64_t m_progressTotal = 0;

  // Locked packages.
  bool m_locked = false;
  std::vector<std::string> m_sealedNames;  // per entry while locked
  uint8_t m_lockSalt[qePackageKey::SALT_BYTES] = {};
  uint64_t m_lockOps = 0;
  uint64_t m_lockMem = 0;
  std::string m_lockCheck;  // sealed empty message proving the key
  qePackageKey m_readKey;
  qePackageKey m_writeKey;
  uint64_t m_opsLimit;
  uint64_t m_memLimit;
  uint64_t m_readOpsMax = MAX_OPS_LIMIT;
  uint64_t m_readMemMax = MAX_MEM_LIMIT;
};

// One shell-style copy operation: NUL-separated source and target lists
// ending in two NULs. Run copies each source file to its target; only a copy
// whose bytes were all written and whose target closed cleanly counts.
class CShellFileOp {
 public:
  CShellFileOp() = default;
  virtual ~CShellFileOp();
  CShellFileOp(const CShellFileOp&) = delete;
  CShellFileOp& operator=(const CShellFileOp&) = delete;

  // Appends the path to list 0 (sources) or 1 (targets).
  void AddPath(int list, const std::string& path);
  // Grows the list's buffer to `size` bytes.
  void Reserve(int list, int32_t size);
  // Copies source i to target i, replacing the target and keeping the
  // source's mode bits. 0 on success, else an errno value.
  int Run();
  // The list's bytes as the shell takes them.
  std::string GetList(int list) const;

 private:
  struct List {
    char* data = nullptr;
    int32_t capacity = 0;
    int32_t used = 0;
    int32_t write = 0;
  };
  List m_lists[2];
};

}  // namespace qeLibrary
