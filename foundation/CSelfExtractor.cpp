/*
 * Reads, writes and extracts packages appended to the end of another file, the stub. Behind the
 * stub lie the compressed entries, the directory, an optional lock record, the count, a version
 * text and a marker, and reading starts at the end of the file and walks backwards through them.
 * Writing needs AddFile first, SetLockPassword if the package is to be locked, then CreatePackage.
 * A locked package needs ReadTOC and Unlock before extraction, which reads the directory again and
 * reuses the held key. Reading and writing share one entry table, so ReadTOC drops files queued by
 * AddFile.
 */
#include "foundation/CSelfExtractor.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include "platform/files.h"

namespace qeLibrary {

namespace {

// WriteDirectory adds these amounts to the directory numbers and ReadDirectory subtracts them. The
// arithmetic is unsigned 32-bit, so a wrapped sum still comes back exactly.
constexpr uint32_t KEY_OFFSET = CSelfExtractor::STORE_OFFSET;
constexpr uint32_t KEY_SIZE = CSelfExtractor::STORE_SIZE;
constexpr uint32_t KEY_PACKED = CSelfExtractor::STORE_PACKED;
constexpr uint32_t KEY_NAME = CSelfExtractor::STORE_NAME_LENGTH;

// ReadTrailer uses the marker lengths 13 and 17 as plain numbers, so a marker of another length
// needs its offsets changed too.
constexpr char PACKAGE_MARKER[] = "$$QWER_3817$$";  // 13
constexpr char DESIGN_MARKER[] = "$$QWER_3817_ZIP$$";  // 17
// The version text alone tells a plain package from a locked one. Both must stay five characters
// long, because ReadTrailer reads exactly five.
constexpr char VERSION_PLAIN[] = "1.0.1";
constexpr char VERSION_LOCKED[] = "1.0.2";
constexpr char DESIGN_DATE[] = "20191113";
constexpr char LOCK_MAGIC[] = "QELK";

// The lock record of a locked package: magic, ops and memory limits, salt,
// then a sealed empty message that proves a key.
constexpr int LOCK_CHECK_BYTES =
    crypto_secretstream_xchacha20poly1305_HEADERBYTES + crypto_secretstream_xchacha20poly1305_ABYTES;
// Must equal what WriteDirectory appends for a lock. ReadDirectory finds the limits at 4 and 12
// and the salt at 20 within this record.
constexpr int LOCK_RECORD_BYTES = 4 + 8 + 8 + qePackageKey::SALT_BYTES + LOCK_CHECK_BYTES;
constexpr int SEAL_HEADER = crypto_secretstream_xchacha20poly1305_HEADERBYTES;
constexpr int SEAL_EXTRA = crypto_secretstream_xchacha20poly1305_ABYTES;
// A full chunk of 4096 plain bytes takes 4113 bytes in the package, as libsodium adds 17 to each
// message.
constexpr int SEALED_CHUNK = CSelfExtractor::BUFFER_BYTES + SEAL_EXTRA;

// Deflate never expands data by more than about 1032:1; a stored size above
// this for its packed size cannot be true.
int64_t MaxInflatedSize(int64_t packed) { return packed * 1032 + 64; }

// Assembled byte by byte, so neither the host's byte order nor the alignment of p matters. The
// bytes 01 02 00 00 give 513.
uint32_t GetLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t GetLE64(const uint8_t* p) { return uint64_t(GetLE32(p)) | uint64_t(GetLE32(p + 4)) << 32; }
void PutLE32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
void PutLE64(std::string& out, uint64_t v) {
  PutLE32(out, uint32_t(v));
  PutLE32(out, uint32_t(v >> 32));
}

// One write may take only part of the data, so this loops until all of it is gone. Interrupted
// calls are repeated, and a write of zero bytes counts as failure so the loop cannot spin.
bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

// Uses pread, which leaves the descriptor's file position alone. Reaching the end of the file
// before size bytes have arrived is a failure, not a short read.
bool ReadAt(int fd, int64_t pos, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = ::pread(fd, p, size, off_t(pos));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    pos += n;
    size -= size_t(n);
  }
  return true;
}

// "a" gives ".", "/a" gives "/" and "/x/a" gives "/x".
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A name for a temporary file that no one else picks.
std::string TempName(const std::string& base) {
  // One generator per thread, so concurrent callers need no lock.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(random()));
  return "." + base + suffix + ".part";
}

// Creates a new file in the folder with a fresh temporary name; -1 on failure.
int CreateTempAt(int dirFd, const std::string& base, mode_t mode, std::string& name) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    // The cut keeps the temporary name within the usual 255-byte limit: a dot, 64 bytes of base,
    // 17 of suffix and 5 of ".part" make 87.
    name = TempName(base.size() > 64 ? base.substr(0, 64) : base);
    // O_EXCL makes the call fail when the name already exists, which is the one error that leads
    // to another attempt with a new name.
    int fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// close can be the first call to report a failed write, so the result counts for files that were
// written.
bool CloseChecked(int fd) { return ::close(fd) == 0; }

// Turns the secret-stream state into a reader or a writer of sealed chunks.
using SealState = crypto_secretstream_xchacha20poly1305_state;

// Seals `plain` as one final message with a header of its own.
std::string SealOne(const qePackageKey& key, const std::string& plain) {
  SealState state;
  std::string out(SEAL_HEADER + plain.size() + SEAL_EXTRA, '\0');
  auto* o = reinterpret_cast<uint8_t*>(out.data());
  // libsodium picks a random header for each call, so sealing the same text twice gives different
  // bytes.
  crypto_secretstream_xchacha20poly1305_init_push(&state, o, key.key);
  crypto_secretstream_xchacha20poly1305_push(&state, o + SEAL_HEADER, nullptr,
                                             reinterpret_cast<const uint8_t*>(plain.data()),
                                             plain.size(), nullptr, 0,
                                             crypto_secretstream_xchacha20poly1305_TAG_FINAL);
  sodium_memzero(&state, sizeof state);
  return out;
}

// Opens a message sealed by SealOne; false when the key or the bytes are wrong.
bool OpenOne(const qePackageKey& key, const std::string& sealed, std::string& plain) {
  // Also keeps the size subtraction below from wrapping around.
  if (sealed.size() < size_t(SEAL_HEADER + SEAL_EXTRA)) return false;
  SealState state;
  const auto* s = reinterpret_cast<const uint8_t*>(sealed.data());
  if (crypto_secretstream_xchacha20poly1305_init_pull(&state, s, key.key) != 0) return false;
  plain.assign(sealed.size() - SEAL_HEADER - SEAL_EXTRA, '\0');
  unsigned char tag = 0;
  // The message must authenticate and also carry the final tag, so a chunk sealed with the
  // ordinary message tag is refused.
  bool ok = crypto_secretstream_xchacha20poly1305_pull(
                &state, reinterpret_cast<uint8_t*>(plain.data()), nullptr, &tag, s + SEAL_HEADER,
                sealed.size() - SEAL_HEADER, nullptr, 0) == 0 &&
            tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL;
  sodium_memzero(&state, sizeof state);
  return ok;
}

bool SodiumReady() {
  // sodium_init returns 1 when the library was already set up, so only a negative value is a
  // failure. The static runs it once.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

// ---- qePackageKey -------------------------------------------------------------

qePackageKey::qePackageKey(const qePackageKey& other) { *this = other; }

// Each copy holds the key bytes itself and wipes them in its own destructor.
qePackageKey& qePackageKey::operator=(const qePackageKey& other) {
  if (this != &other) {
    std::memcpy(salt, other.salt, sizeof salt);
    std::memcpy(key, other.key, sizeof key);
    opsLimit = other.opsLimit;
    memLimit = other.memLimit;
    valid = other.valid;
  }
  return *this;
}

qePackageKey::~qePackageKey() { Wipe(); }

// sodium_memzero is not dropped by the optimiser as a plain memset before destruction could be.
// Salt and limits stay; only the key and its valid flag go.
void qePackageKey::Wipe() {
  sodium_memzero(key, sizeof key);
  valid = false;
}

// Wiping first means a failed derivation leaves no valid key behind. A new random salt is drawn on
// each call, so the same password gives another key each time; Unlock therefore derives with the
// stored salt instead of calling this.
bool qePackageKey::Derive(const std::string& password, uint64_t ops, uint64_t mem) {
  Wipe();
  if (!SodiumReady()) return false;
  randombytes_buf(salt, sizeof salt);
  opsLimit = ops;
  memLimit = mem;
  valid = crypto_pwhash(key, sizeof key, password.data(), password.size(), salt, ops, size_t(mem),
                        crypto_pwhash_ALG_ARGON2ID13) == 0;
  return valid;
}

// ---- Package reader -----------------------------------------------------------

// An open package file and its size; reads count back from the end and are
// refused when they would reach before the start.
struct CSelfExtractor::Reader {
  int fd = -1;
  int64_t size = 0;

  ~Reader() {
    if (fd >= 0) ::close(fd);
  }
  bool Open(const std::string& path) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // Only a regular file has a size to count back from. The descriptor is left to the destructor
    // on this path.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = st.st_size;
    return true;
  }
  // `length` bytes starting `back` bytes before the end.
  bool FromEnd(int64_t back, void* data, int64_t length) const {
    // back is the distance from the end of the file to the first byte wanted. With size 100, back
    // 13 and length 13, the read starts at 87.
    if (back < length || back > size || length < 0) return false;
    return ReadAt(fd, size - back, data, size_t(length));
  }
  bool TextFromEnd(int64_t back, int64_t length, std::string& text) const {
    // A negative length must not be cast into a huge size here; FromEnd then refuses it.
    text.assign(size_t(std::max<int64_t>(length, 0)), '\0');
    return FromEnd(back, text.data(), length);
  }
  bool U32FromEnd(int64_t back, uint32_t& value) const {
    uint8_t b[4];
    if (!FromEnd(back, b, 4)) return false;
    value = GetLE32(b);
    return true;
  }
};

// The package path starts out as the running program itself, so a program with a package appended
// reads its own.
CSelfExtractor::CSelfExtractor() : m_opsLimit(crypto_pwhash_OPSLIMIT_INTERACTIVE),
                                   m_memLimit(crypto_pwhash_MEMLIMIT_INTERACTIVE) {
  m_ownPath = plat::ExecutablePath();
  m_packagePath = m_ownPath;
}

CSelfExtractor::~CSelfExtractor() = default;

// The running program may have been moved or deleted since it started; its
// bytes stay readable through the process's own link.
std::string CSelfExtractor::OpenablePath(const std::string& path) const {
  if (!m_ownPath.empty() && path == m_ownPath) return "/proc/self/exe";
  return path;
}

void CSelfExtractor::Report(int32_t code, void* data) const {
  if (m_callback) m_callback(code, data, m_user);
}

uint32_t CSelfExtractor::ProgressPercent(uint64_t done, uint64_t total) {
  if (total == 0) return 100;
  // Small totals multiply first to keep precision, so 1 of 3 gives 33; large ones divide first.
  // The cap below matters when a source file grows while it is packed and done passes total.
  uint64_t p = total <= 10000000 ? done * 100 / total : done / (total / 100);
  return uint32_t(std::min<uint64_t>(p, 100));
}

uint32_t CSelfExtractor::GetProgressPercent() const {
  return ProgressPercent(m_progressDone, m_progressTotal);
}

// An entry name must be a single path component, so that extraction creates files directly in the
// target folder. "notes.txt" passes; "a/b", ".." and "C:x" do not.
bool CSelfExtractor::IsSafeEntryName(const std::string& name) {
  if (name.empty() || name.size() > size_t(MAX_NAME_BYTES)) return false;
  if (name == "." || name == "..") return false;
  // The explicit length 3 makes the zero byte part of the searched set; without it the string
  // would end before it.
  if (name.find_first_of(std::string("/\\\0", 3)) != std::string::npos) return false;
  // A drive ("C:x") names another root on the systems the packages travel to.
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    return false;
  return true;
}

// Returns -1 when the file cannot be opened, 0 when it holds no package, and otherwise the
// distance from the end of the file to the version text. Without a design trailer that is 13 + 5 =
// 18.
int CSelfExtractor::ReadTrailer(const std::string& path, qePackageTrailer& trailer) {
  trailer = qePackageTrailer();
  Reader in;
  if (!in.Open(path)) return -1;
  int64_t t = 0;
  // A design trailer is optional. When it is absent t stays 0 and the package marker is looked for
  // at the very end.
  if (in.TextFromEnd(17, 17, trailer.last17) && trailer.last17 == DESIGN_MARKER) {
    std::string date;
    if (!in.TextFromEnd(29, 8, date)) return 0;
    trailer.date = date;
    t = 29;
    // Only this date is followed by a list of name and value pairs; for another date the package
    // marker must lie directly in front of the date.
    if (date == DESIGN_DATE) {
      uint32_t pairs = 0;
      if (!in.U32FromEnd(33, pairs)) return 0;
      t = 33;
      // Each pair takes at least its two lengths.
      if (pairs > uint64_t(in.size - t) / 8) return 0;
      // Going backwards, each pair is a name length, the name, a value length and the value. A
      // name of 13 bytes and a value of 3 move t by 4 + 13 + 4 + 3 = 24. The lengths are checked
      // before any text is allocated.
      for (uint32_t i = 0; i < pairs; ++i) {
        uint32_t n = 0, v = 0;
        std::string name, value;
        t += 4;
        if (!in.U32FromEnd(t, n) || n > uint32_t(MAX_NAME_BYTES) || t + n > in.size) return 0;
        t += n;
        if (!in.TextFromEnd(t, n, name)) return 0;
        t += 4;
        if (!in.U32FromEnd(t, v) || v > uint32_t(MAX_NAME_BYTES) || t + v > in.size) return 0;
        t += v;
        if (!in.TextFromEnd(t, v, value)) return 0;
        // Compares only the start of the name, so whatever follows it is ignored. If a name occurs
        // twice, the pair nearer the start of the file wins, as it is read later.
        if (name.compare(0, 13, "Length_Packed") == 0)
          trailer.packedLength = value;
        else if (name.compare(0, 15, "Length_UnPacked") == 0)
          trailer.unpackedLength = value;
      }
    }
  }
  std::string marker, version;
  if (!in.TextFromEnd(t + 13, 13, marker) || marker != PACKAGE_MARKER) return 0;
  trailer.marker = marker;
  t += 18;
  if (!in.TextFromEnd(t, 5, version) || (version != VERSION_PLAIN && version != VERSION_LOCKED))
    return 0;
  trailer.version = version;
  return int(t);
}

// m_readKey is kept on purpose: ReadDirectory tries it on the next read, so a package once
// unlocked opens again without the password.
void CSelfExtractor::ClearDirectory() {
  for (FileEntry& e : m_entries) e = FileEntry();
  m_count = 0;
  m_locked = false;
  m_sealedNames.clear();
}

int CSelfExtractor::ReadTOC(const std::string& path) {
  ClearDirectory();
  qePackageTrailer trailer;
  const std::string openable = OpenablePath(path);
  int t = ReadTrailer(openable, trailer);
  if (t < 0) return QE_PKG_NOT_READABLE;
  if (t == 0) return QE_PKG_NO_PACKAGE;
  Reader in;
  if (!in.Open(openable)) return QE_PKG_NOT_READABLE;
  int result = ReadDirectory(in, t, trailer.version == VERSION_LOCKED);
  if (result != QE_PKG_DONE) {
    // The result is reduced to two outcomes before the table is cleared. Clearing is needed
    // because ReadDirectory fills entries before it has checked them all.
    const bool empty = result == QE_PKG_NO_ENTRIES;
    ClearDirectory();
    return empty ? QE_PKG_NO_ENTRIES : QE_PKG_NO_PACKAGE;
  }
  return result;
}

// Reads count, lock record and directory in front of the version text and
// checks every number against the file before anything is kept.
int CSelfExtractor::ReadDirectory(Reader& in, int64_t tail, bool locked) {
  // p is the running distance from the end of the file and grows with each field read. The count
  // lies directly in front of the version text.
  int64_t p = tail + 4;
  uint32_t count = 0;
  if (!in.U32FromEnd(p, count)) return QE_PKG_NO_PACKAGE;
  if (count == 0) return QE_PKG_NO_ENTRIES;
  if (count > uint32_t(MAX_ENTRIES)) return QE_PKG_NO_PACKAGE;
  if (locked) {
    uint8_t rec[LOCK_RECORD_BYTES];
    p += LOCK_RECORD_BYTES;
    if (!in.FromEnd(p, rec, LOCK_RECORD_BYTES) || std::memcmp(rec, LOCK_MAGIC, 4) != 0)
      return QE_PKG_NO_PACKAGE;
    m_lockOps = GetLE64(rec + 4);
    m_lockMem = GetLE64(rec + 12);
    // These limits come from the file and decide how much time and memory Unlock will spend, so
    // they must lie within the reader's own bounds before they are used.
    if (m_lockOps < crypto_pwhash_OPSLIMIT_MIN || m_lockOps > m_readOpsMax ||
        m_lockMem < crypto_pwhash_MEMLIMIT_MIN || m_lockMem > m_readMemMax)
      return QE_PKG_NO_PACKAGE;
    std::memcpy(m_lockSalt, rec + 20, sizeof m_lockSalt);
    m_lockCheck.assign(reinterpret_cast<const char*>(rec + 20 + sizeof m_lockSalt), LOCK_CHECK_BYTES);
  }
  std::vector<std::string> names(count);
  // A sealed name is longer than its plain text by one stream header and one authentication tag.
  const int32_t maxName = locked ? MAX_NAME_BYTES + SEAL_HEADER + SEAL_EXTRA : MAX_NAME_BYTES;
  // Entries are read last to first, because the walk starts at the directory's end. Each record is
  // read as name length, name, packed size, size and offset, the reverse of the order
  // WriteDirectory wrote them.
  for (int i = int(count) - 1; i >= 0; --i) {
    uint32_t length = 0, packed = 0, size = 0, offset = 0;
    p += 4;
    if (!in.U32FromEnd(p, length)) return QE_PKG_NO_PACKAGE;
    length -= KEY_NAME;
    if (length == 0 || length > uint32_t(maxName) || p + length > in.size) return QE_PKG_NO_PACKAGE;
    p += length;
    if (!in.TextFromEnd(p, length, names[i])) return QE_PKG_NO_PACKAGE;
    if (!in.U32FromEnd(p += 4, packed) || !in.U32FromEnd(p += 4, size) ||
        !in.U32FromEnd(p += 4, offset))
      return QE_PKG_NO_PACKAGE;
    FileEntry& e = m_entries[i];
    // A value too large for int32_t turns negative in these casts and is refused by the range
    // check below.
    e.packedSize = int32_t(packed - KEY_PACKED);
    e.size = int32_t(size - KEY_SIZE);
    e.offset = int32_t(offset - KEY_OFFSET);
  }
  // Entries lie in directory order, without overlap, in front of the directory.
  const int64_t areaEnd = in.size - p;
  int64_t previousEnd = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // An entry at 1000 with 200 packed bytes sets previousEnd to 1200, and the next may not start
    // before that. Gaps are allowed, as the stub is one. With 10 packed bytes a stored size above
    // 10384 is refused.
    const FileEntry& e = m_entries[i];
    if (e.offset < previousEnd || e.packedSize <= 0 || e.size < 0 ||
        int64_t(e.offset) + e.packedSize > areaEnd || e.size > MaxInflatedSize(e.packedSize))
      return QE_PKG_NO_PACKAGE;
    previousEnd = int64_t(e.offset) + e.packedSize;
  }
  // Set before the names are opened, since OpenNames loops over m_count.
  m_count = int32_t(count);
  m_locked = locked;
  if (locked) {
    m_sealedNames = std::move(names);
    // A key already held for this package (the one it was unlocked with)
    // opens the names again; else they wait for Unlock.
    if (m_readKey.valid && !OpenNames()) m_readKey.Wipe();
    return QE_PKG_DONE;
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (!IsSafeEntryName(names[i])) return QE_PKG_NO_PACKAGE;
    m_entries[i].name = names[i];
  }
  return QE_PKG_DONE;
}

// Opens the sealed names with the read key; false (names left empty) when the
// key does not fit this package or a name is unsafe.
bool CSelfExtractor::OpenNames() {
  // Salt and limits are compared first, so a key derived for another package is turned away before
  // anything is decrypted.
  if (std::memcmp(m_readKey.salt, m_lockSalt, sizeof m_lockSalt) != 0 ||
      m_readKey.opsLimit != m_lockOps || m_readKey.memLimit != m_lockMem)
    return false;
  std::string plain;
  // The lock record ends in a sealed empty message; if it opens, the key is right.
  if (!OpenOne(m_readKey, m_lockCheck, plain) || !plain.empty()) return false;
  // Names are collected here and copied over only when all of them have opened, so a failure
  // leaves no half-named table.
  std::vector<std::string> opened(static_cast<size_t>(m_count));
  for (int i = 0; i < m_count; ++i)
    if (!OpenOne(m_readKey, m_sealedNames[size_t(i)], opened[size_t(i)]) ||
        !IsSafeEntryName(opened[size_t(i)]))
      return false;
  for (int i = 0; i < m_count; ++i) m_entries[i].name = opened[size_t(i)];
  return true;
}

// Needs a locked directory loaded by ReadTOC, whose salt and limits it reuses. The derivation is
// slow by design of Argon2. A wrong password leaves m_readKey wiped.
bool CSelfExtractor::Unlock(const std::string& password) {
  if (!m_locked || !SodiumReady()) return false;
  qePackageKey key;
  std::memcpy(key.salt, m_lockSalt, sizeof key.salt);
  key.opsLimit = m_lockOps;
  key.memLimit = m_lockMem;
  if (crypto_pwhash(key.key, sizeof key.key, password.data(), password.size(), key.salt,
                    m_lockOps, size_t(m_lockMem), crypto_pwhash_ALG_ARGON2ID13) != 0)
    return false;
  key.valid = true;
  // OpenNames works on m_readKey, so the candidate has to be stored before it can be tested.
  m_readKey = key;
  if (OpenNames()) return true;
  m_readKey.Wipe();
  return false;
}

std::string CSelfExtractor::GetEntryName(int index) const {
  if (index < 0 || index >= m_count) return std::string();
  return m_entries[index].name;
}

// Returns the first match. In a package still locked the names are empty, so nothing is found; on
// -1 the name argument is left as it was.
int CSelfExtractor::FindLogoEntry(std::string& name) const {
  for (int i = 0; i < m_count; ++i)
    if (m_entries[i].name.find("SHARELOGOFILE") != std::string::npos) {
      name = m_entries[i].name;
      return i;
    }
  return -1;
}

// Closes the gap and keeps the order of the rest. Only the table in memory changes, and a later
// ReadTOC loads the package's own directory again.
void CSelfExtractor::RemoveEntry(int index) {
  if (index < 0 || index >= m_count) return;
  for (int i = index; i + 1 < m_count; ++i) m_entries[i] = std::move(m_entries[i + 1]);
  m_entries[m_count - 1] = FileEntry();
  // Sealed names are matched to entries by index, so both lists must shrink at the same place.
  if (size_t(index) < m_sealedNames.size())
    m_sealedNames.erase(m_sealedNames.begin() + index);
  --m_count;
}

// ---- Extraction -----------------------------------------------------------------

namespace {

// Opens the target folder; the folder may be written with or without a
// trailing separator.
int OpenFolder(std::string folder) {
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  if (folder.empty()) return -1;
  // The folder is held as a descriptor, so creating, renaming and unlinking all refer to the same
  // directory even if its path changes meanwhile.
  return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

// Unseals an entry's chunks when the package is locked, so the inflater sees
// the plain zlib stream either way.
struct CSelfExtractor::Sealer {
  SealState state;
  bool active = false;
  ~Sealer() { sodium_memzero(&state, sizeof state); }
};

// Inflates one entry into a temporary file in the target folder and gives it the entry's name only
// after every check has passed. A damaged entry therefore never replaces an existing file.
int CSelfExtractor::InflateEntry(int fd, int index, int dirFd) {
  if (index < 0 || index >= m_count) return QE_PKG_WRITE_FAILED;
  const FileEntry& entry = m_entries[index];
  // Also stops entries whose names are still sealed, because their name is empty.
  if (!IsSafeEntryName(entry.name)) return QE_PKG_WRITE_FAILED;
  std::string temp;
  int out = CreateTempAt(dirFd, entry.name, 0600, temp);
  if (out < 0) return QE_PKG_WRITE_FAILED;

  z_stream z{};
  bool ok = inflateInit(&z) == Z_OK;
  Sealer seal;
  int64_t pos = entry.offset;
  // Added in 64 bits, since the sum of two int32_t values could overflow.
  const int64_t end = int64_t(entry.offset) + entry.packedSize;
  if (ok && m_locked) {
    uint8_t header[SEAL_HEADER];
    // A sealed entry holds at least a stream header and one closing chunk; the header must be read
    // before the first chunk can be opened.
    ok = end - pos >= SEAL_HEADER + SEAL_EXTRA && ReadAt(fd, pos, header, sizeof header) &&
         crypto_secretstream_xchacha20poly1305_init_pull(&seal.state, header, m_readKey.key) == 0;
    pos += SEAL_HEADER;
    seal.active = ok;
  }
  m_progressTotal = uint64_t(entry.packedSize);
  m_progressDone = 0;
  uint8_t sealed[SEALED_CHUNK];
  // Large buffers for the plain stream: writing a 50 MB document in 4 KiB
  // pieces spent most of its time in system calls. A sealed chunk still
  // opens into at most BUFFER_BYTES.
  constexpr size_t kInBytes = size_t(64) << 10;
  constexpr size_t kOutBytes = size_t(256) << 10;
  std::vector<uint8_t> inBuffer(kInBytes), outBuffer(kOutBytes);
  uint8_t* in = inBuffer.data();
  uint8_t* buffer = outBuffer.data();
  int64_t written = 0;
  int zr = Z_OK;
  bool finalChunk = false;
  while (ok && zr != Z_STREAM_END) {
    if (z.avail_in == 0) {
      // Running out of input before the zlib stream has ended leaves zr short of Z_STREAM_END,
      // which the test after the loop turns into a failure.
      if (pos >= end || finalChunk) break;
      size_t got = 0;
      if (seal.active) {
        // With 10000 compressed bytes the chunks are 4113, 4113 and 1808 + 17 = 1825 bytes, and
        // the last one is the final chunk.
        const int64_t chunk = std::min<int64_t>(SEALED_CHUNK, end - pos);
        unsigned char tag = 0;
        unsigned long long plain = 0;
        ok = chunk >= SEAL_EXTRA && ReadAt(fd, pos, sealed, size_t(chunk)) &&
             crypto_secretstream_xchacha20poly1305_pull(&seal.state, in, &plain, &tag, sealed,
                                                        size_t(chunk), nullptr, 0) == 0;
        // Full chunks carry the message tag; only the last, shorter one is final.
        finalChunk = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL;
        // The tag, the chunk's length and its place must agree: only a short chunk that ends
        // exactly at the entry's end may be final. An entry cut off at a chunk boundary is caught
        // this way.
        ok = ok && (finalChunk == (chunk < SEALED_CHUNK)) && (finalChunk == (pos + chunk == end));
        pos += chunk;
        got = size_t(plain);
      } else {
        got = size_t(std::min<int64_t>(int64_t(kInBytes), end - pos));
        ok = ReadAt(fd, pos, in, got);
        pos += int64_t(got);
      }
      if (!ok) break;
      z.next_in = in;
      z.avail_in = uInt(got);
      if (got == 0) continue;
    }
    z.next_out = buffer;
    z.avail_out = uInt(kOutBytes);
    zr = inflate(&z, Z_NO_FLUSH);
    const size_t produced = kOutBytes - z.avail_out;
    written += int64_t(produced);
    // A stream that inflates past its stored size is damaged; stop before
    // writing a byte more than the entry may hold.
    if ((zr != Z_OK && zr != Z_STREAM_END) || written > entry.size ||
        (produced && !WriteAll(out, buffer, produced))) {
      ok = false;
      break;
    }
    m_progressDone = uint64_t(pos - entry.offset);
    int32_t percent = int32_t(GetProgressPercent());
    // The callback gets the address of a local variable, valid only during the call.
    Report(QE_PKG_PROGRESS_PERCENT, &percent);
  }
  // Sound only when the stream ended exactly at the end of the entry's bytes
  // and gave back exactly the stored size.
  ok = ok && zr == Z_STREAM_END && z.avail_in == 0 && pos == end &&
       (!seal.active || finalChunk) && written == entry.size;
  inflateEnd(&z);
  // CloseChecked stands first so the descriptor is closed even when ok is already false.
  ok = CloseChecked(out) && ok;
  // A rename within one folder replaces an older file of that name in one step.
  ok = ok && ::renameat(dirFd, temp.c_str(), dirFd, entry.name.c_str()) == 0;
  if (!ok) {
    ::unlinkat(dirFd, temp.c_str(), 0);
    return QE_PKG_WRITE_FAILED;
  }
  return QE_PKG_DONE;
}

// Reads the directory afresh, so the entries match the file as it is now. One entry's failure does
// not stop the others, but the result is then QE_PKG_WRITE_FAILED.
int CSelfExtractor::ExtractAll(const std::string& folder, qePackageProgressFn callback, void* user) {
  int toc = ReadTOC(m_packagePath);
  if (toc != QE_PKG_DONE) return toc;
  // ReadTOC has already tried the held key, so a package that still needs unlocking here was never
  // opened with a fitting password.
  if (NeedsUnlock()) return QE_PKG_OPEN_FAILED;
  m_callback = callback;
  m_user = user;
  Reader in;
  if (!in.Open(OpenablePath(m_packagePath))) return QE_PKG_OPEN_FAILED;
  int dir = OpenFolder(folder);
  bool failed = dir < 0;
  // Runs from the last entry to the first. The end event is sent only for entries that were
  // written completely.
  for (int i = m_count - 1; i >= 0 && dir >= 0; --i) {
    Report(QE_PKG_PROGRESS_BEGIN, &m_entries[i]);
    if (InflateEntry(in.fd, i, dir) != QE_PKG_DONE)
      failed = true;
    else
      Report(QE_PKG_PROGRESS_END, &m_entries[i]);
  }
  if (dir >= 0) ::close(dir);
  return failed ? QE_PKG_WRITE_FAILED : QE_PKG_DONE;
}

// The index refers to the directory as it is read here; one outside it gives QE_PKG_WRITE_FAILED.
int CSelfExtractor::ExtractEntry(int index, const std::string& folder) {
  int toc = ReadTOC(m_packagePath);
  if (toc != QE_PKG_DONE) return toc;
  if (NeedsUnlock()) return QE_PKG_OPEN_FAILED;
  Reader in;
  if (!in.Open(OpenablePath(m_packagePath))) return QE_PKG_OPEN_FAILED;
  int dir = OpenFolder(folder);
  if (dir < 0) return QE_PKG_WRITE_FAILED;
  int result = InflateEntry(in.fd, index, dir);
  ::close(dir);
  return result;
}

// ---- Writing ----------------------------------------------------------------------

bool CSelfExtractor::SetEntryFromFile(FileEntry& entry, const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size < MAX_PACKAGE_BYTES;
  ::close(fd);
  if (!ok) return false;
  // WriteOneEntry opens the path again later and fails if the number of bytes it reads differs
  // from this size.
  entry.size = int32_t(st.st_size);
  entry.path = path;
  size_t cut = path.find_last_of("/\\");
  entry.name = cut == std::string::npos ? path : path.substr(cut + 1);
  return true;
}

bool CSelfExtractor::AddFile(const std::string& path) {
  if (m_count >= MAX_ENTRIES) return false;
  // Built aside, so a file that is refused leaves the table and the count unchanged.
  FileEntry entry;
  if (!SetEntryFromFile(entry, path)) return false;
  m_entries[m_count++] = std::move(entry);
  return true;
}

// Decides how the next package is written: a valid m_writeKey seals data and names, and an empty
// password goes back to a plain package. Call it before CreatePackage.
bool CSelfExtractor::SetLockPassword(const std::string& password) {
  if (password.empty()) {
    m_writeKey.Wipe();
    return true;
  }
  return m_writeKey.Derive(password, m_opsLimit, m_memLimit);
}

namespace {

// Collects an entry's output: straight to the file, or sealed in chunks of
// 4096 plain bytes (the last one, shorter, final) when the package is locked.
class EntryWriter {
 public:
  // Keeps a reference to the key, which must outlive the writer.
  EntryWriter(int fd, const qePackageKey& key) : m_fd(fd), m_key(key) {}
  ~EntryWriter() { sodium_memzero(&m_state, sizeof m_state); }
  bool Begin() {
    if (!m_key.valid) return true;
    // The stream header opens the entry's data, as InflateEntry expects it in front of the first
    // chunk.
    uint8_t header[SEAL_HEADER];
    crypto_secretstream_xchacha20poly1305_init_push(&m_state, header, m_key.key);
    return Emit(header, sizeof header);
  }
  bool Put(const uint8_t* data, size_t size) {
    if (!m_key.valid) return Emit(data, size);
    while (size > 0) {
      // With 4000 bytes waiting and 500 arriving, 96 complete the chunk and are sealed; the other
      // 404 start the next one.
      size_t take = std::min(size, sizeof m_plain - m_used);
      std::memcpy(m_plain + m_used, data, take);
      m_used += take;
      data += take;
      size -= take;
      if (m_used == sizeof m_plain && !Seal(crypto_secretstream_xchacha20poly1305_TAG_MESSAGE))
        return false;
    }
    return true;
  }
  bool End() { return !m_key.valid || Seal(crypto_secretstream_xchacha20poly1305_TAG_FINAL); }
  int64_t written() const { return m_written; }

 private:
  bool Seal(unsigned char tag) {
    uint8_t out[SEALED_CHUNK];
    unsigned long long length = 0;
    crypto_secretstream_xchacha20poly1305_push(&m_state, out, &length, m_plain, m_used, nullptr, 0, tag);
    m_used = 0;
    return Emit(out, size_t(length));
  }
  bool Emit(const uint8_t* data, size_t size) {
    // Counts the header and the tags too, so the total is the packed size that goes into the
    // directory.
    m_written += int64_t(size);
    return WriteAll(m_fd, data, size);
  }
  int m_fd;
  const qePackageKey& m_key;
  SealState m_state;
  uint8_t m_plain[CSelfExtractor::BUFFER_BYTES];
  size_t m_used = 0;
  int64_t m_written = 0;
};

}  // namespace

int CSelfExtractor::WriteOneEntry(int fd, FileEntry& entry, qePackageProgressFn callback, void* user) {
  int src = ::open(entry.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (src < 0) return QE_PKG_OPEN_FAILED;
  if (callback) callback(QE_PKG_PROGRESS_BEGIN, &entry, user);
  // The current end of the file is where this entry starts, and it becomes the entry's offset.
  const off_t start = ::lseek(fd, 0, SEEK_END);
  z_stream z{};
  EntryWriter out(fd, m_writeKey);
  bool ok = start >= 0 && start < MAX_PACKAGE_BYTES &&
            deflateInit2(&z, 6, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK && out.Begin();
  m_progressTotal = uint64_t(std::max<int32_t>(entry.size, 0));
  m_progressDone = 0;
  uint8_t in[BUFFER_BYTES];
  uint8_t buffer[BUFFER_BYTES];
  int64_t readTotal = 0;
  int flush = Z_NO_FLUSH;
  while (ok) {
    // New input is read only when deflate has used up the last block. The first empty read
    // switches to Z_FINISH, after which nothing more is read and the loop drains deflate until it
    // reports the stream's end.
    if (z.avail_in == 0 && flush == Z_NO_FLUSH) {
      ssize_t got = ::read(src, in, sizeof in);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) { ok = false; break; }
      readTotal += got;
      if (got == 0) flush = Z_FINISH;
      z.next_in = in;
      z.avail_in = uInt(got);
    }
    z.next_out = buffer;
    z.avail_out = sizeof buffer;
    int zr = deflate(&z, flush);
    // Only Z_STREAM_ERROR from deflate counts as a failure. The size limit is tested after each
    // piece, so an oversized package stops early.
    ok = zr != Z_STREAM_ERROR && out.Put(buffer, sizeof buffer - z.avail_out) &&
         start + out.written() < MAX_PACKAGE_BYTES;
    if (zr == Z_STREAM_END) break;
    m_progressDone = uint64_t(readTotal);
    int32_t percent = int32_t(GetProgressPercent());
    if (callback) callback(QE_PKG_PROGRESS_PERCENT, &percent, user);
  }
  ::close(src);
  deflateEnd(&z);
  // The file changed size since it was added: the directory would not tell
  // the truth about it.
  ok = ok && readTotal == entry.size && out.End() && start + out.written() < MAX_PACKAGE_BYTES;
  if (!ok) return QE_PKG_WRITE_FAILED;
  // Offset and packed size are filled in only after success; WriteDirectory relies on both.
  entry.offset = int32_t(start);
  entry.packedSize = int32_t(out.written());
  if (callback) callback(QE_PKG_PROGRESS_END, &entry, user);
  return QE_PKG_ENTRIES_WRITTEN;
}

// Appends everything ReadDirectory and ReadTrailer look for, built in memory and written in one
// go. Any change of order or width here has to be mirrored there.
int CSelfExtractor::WriteDirectory(int fd) {
  const bool locked = m_writeKey.valid;
  std::string tail;
  for (int i = 0; i < m_count; ++i) {
    const FileEntry& e = m_entries[i];
    // Refused here because the reader would reject the whole package over one such name.
    if (!IsSafeEntryName(e.name)) return QE_PKG_WRITE_FAILED;
    const std::string name = locked ? SealOne(m_writeKey, e.name) : e.name;
    PutLE32(tail, uint32_t(e.offset) + KEY_OFFSET);
    PutLE32(tail, uint32_t(e.size) + KEY_SIZE);
    PutLE32(tail, uint32_t(e.packedSize) + KEY_PACKED);
    tail += name;
    // The length follows the name because the reader comes from behind and must know it first. For
    // a locked package it is the sealed length.
    PutLE32(tail, uint32_t(name.size()) + KEY_NAME);
  }
  if (locked) {
    tail += LOCK_MAGIC;
    PutLE64(tail, m_writeKey.opsLimit);
    PutLE64(tail, m_writeKey.memLimit);
    tail.append(reinterpret_cast<const char*>(m_writeKey.salt), sizeof m_writeKey.salt);
    tail += SealOne(m_writeKey, std::string());
  }
  PutLE32(tail, uint32_t(m_count));
  tail += locked ? VERSION_LOCKED : VERSION_PLAIN;
  tail += PACKAGE_MARKER;
  const off_t at = ::lseek(fd, 0, SEEK_END);
  if (at < 0 || at + int64_t(tail.size()) >= MAX_PACKAGE_BYTES) return QE_PKG_WRITE_FAILED;
  return WriteAll(fd, tail.data(), tail.size()) ? QE_PKG_ENTRIES_WRITTEN : QE_PKG_WRITE_FAILED;
}

// Entries go out in table order, which gives the rising offsets ReadDirectory demands. The
// directory comes last because it needs every entry's final offset and packed size.
int CSelfExtractor::WriteEntries(int fd, qePackageProgressFn callback, void* user) {
  for (int i = 0; i < m_count; ++i) {
    int result = WriteOneEntry(fd, m_entries[i], callback, user);
    if (result != QE_PKG_ENTRIES_WRITTEN) return result;
  }
  return WriteDirectory(fd);
}

// Builds the package in a temporary file: a copy of the stub, then the entries, then the
// directory. An existing target stays untouched until the finished file is renamed over it.
int CSelfExtractor::CreatePackage(const std::string& stubPath, const std::string& targetPath,
                                  qePackageProgressFn callback, void* user) {
  if (m_count < 1) return QE_PKG_NO_ENTRIES;
  const std::string stub = OpenablePath(stubPath);
  struct stat st;
  if (::stat(stub.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size >= MAX_PACKAGE_BYTES)
    return QE_PKG_STUB_COPY;
  const std::string folder = FolderOf(targetPath);
  const size_t cut = targetPath.find_last_of('/');
  const std::string base = cut == std::string::npos ? targetPath : targetPath.substr(cut + 1);
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return QE_PKG_WRITE_FAILED;
  std::string temp;
  // Created in the target's own folder, so the closing rename stays within one file system.
  int made = CreateTempAt(dir, base, 0600, temp);
  if (made < 0) {
    ::close(dir);
    return QE_PKG_WRITE_FAILED;
  }
  ::close(made);
  const std::string tempPath = folder + "/" + temp;
  // The copy overwrites the empty temporary file and gives it the stub's permission bits, so a
  // package made from an executable stub can be run.
  CShellFileOp copy;
  copy.AddPath(0, stub);
  copy.AddPath(1, tempPath);
  int result = QE_PKG_DONE;
  if (copy.Run() != 0) result = QE_PKG_STUB_COPY;
  int fd = -1;
  if (result == QE_PKG_DONE) {
    // Opened without O_TRUNC to keep the copied stub; the writers seek to the end themselves.
    fd = ::open(tempPath.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) result = QE_PKG_WRITE_FAILED;
  }
  if (fd >= 0) {
    int written = WriteEntries(fd, callback, user);
    if (written != QE_PKG_ENTRIES_WRITTEN) result = written;
    // A write the disk only refuses at the flush or the close still fails.
    if (::fsync(fd) != 0 && result == QE_PKG_DONE) result = QE_PKG_WRITE_FAILED;
    if (!CloseChecked(fd) && result == QE_PKG_DONE) result = QE_PKG_WRITE_FAILED;
  }
  // Comes after the flush and the close, so the target's name never points at a package whose
  // writing reported an error.
  if (result == QE_PKG_DONE && ::renameat(dir, temp.c_str(), dir, base.c_str()) != 0)
    result = QE_PKG_WRITE_FAILED;
  if (result != QE_PKG_DONE) ::unlinkat(dir, temp.c_str(), 0);
  ::close(dir);
  return result;
}

// ---- CShellFileOp -------------------------------------------------------------

CShellFileOp::~CShellFileOp() {
  for (List& l : m_lists) std::free(l.data);
}

// Grows a buffer and never shrinks it. If realloc fails, the old buffer still belongs to the list
// and the destructor frees it. The mask maps any list number to 0 or 1.
void CShellFileOp::Reserve(int list, int32_t size) {
  List& l = m_lists[list & 1];
  if (size <= l.capacity) return;
  char* grown = static_cast<char*>(std::realloc(l.data, size_t(size)));
  if (!grown) throw std::bad_alloc();
  if (l.capacity == 0) grown[0] = '\0';
  l.data = grown;
  l.capacity = size;
}

// Keeps each list as zero-terminated paths one after another, closed by an extra zero byte. Adding
// "ab" and then "c" gives a, b, 0, c, 0, 0 with used at 5.
void CShellFileOp::AddPath(int list, const std::string& path) {
  List& l = m_lists[list & 1];
  const int32_t n = int32_t(path.size());
  // Two more than the path's length: one byte for its own terminator and one for the list's
  // closing zero.
  Reserve(list, l.used + n + 2);
  std::memcpy(l.data + l.write, path.c_str(), size_t(n) + 1);
  l.write += n + 1;
  l.used += n + 1;
  l.data[l.write] = '\0';
}

std::string CShellFileOp::GetList(int list) const {
  const List& l = m_lists[list & 1];
  // One more than used, so the closing zero byte is part of the result.
  return l.data ? std::string(l.data, size_t(l.used) + 1) : std::string();
}

namespace {

// Returns 0 or an errno value. The target may already exist and is then emptied; after a failure
// it stays behind partly written.
int CopyOne(const char* source, const char* target) {
  int in = ::open(source, O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  struct stat st;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return EINVAL;
  }
  int out = ::open(target, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    int e = errno;
    ::close(in);
    return e;
  }
  // Needed because open applies the umask and leaves the mode of an existing file alone. Bits
  // beyond 0777, such as setuid, are not carried over.
  int error = ::fchmod(out, st.st_mode & 0777) == 0 ? 0 : errno;
  char buffer[65536];
  int64_t copied = 0;
  while (error == 0) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    // A write that returns zero sets no errno, so EIO stands in to keep the failure from looking
    // like success.
    if (!WriteAll(out, buffer, size_t(n))) error = errno ? errno : EIO;
    copied += n;
  }
  // Catches a source that grew or shrank during the copy.
  if (error == 0 && copied != st.st_size) error = EIO;
  if (::close(out) != 0 && error == 0) error = errno;
  ::close(in);
  return error;
}

}  // namespace

// Copies the first source to the first target, the second to the second and so on, ending with the
// shorter list. The first error stops the run and is returned; earlier copies remain. A list with
// no path added gives EINVAL.
int CShellFileOp::Run() {
  const List& s = m_lists[0];
  const List& t = m_lists[1];
  if (!s.data || !t.data) return EINVAL;
  const char* src = s.data;
  const char* dst = t.data;
  while (*src && *dst) {
    int error = CopyOne(src, dst);
    if (error != 0) return error;
    src += std::strlen(src) + 1;
    dst += std::strlen(dst) + 1;
  }
  return 0;
}

}  // namespace qeLibrary
