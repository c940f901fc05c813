/*
 * Runs CSelfExtractor and CShellFileOp on real files in a temporary folder. Packages come from two
 * sources: Pack drives the writer, while RawPackage lays out bytes by hand so that directory
 * fields can contradict the data. In both, the stub comes first, then the zlib streams, the
 * directory, the entry count and a closing version text with marker, which makes the format
 * readable from its end. A reader is given the package path, reads the directory, is unlocked if a
 * password was used, and then extracts. The tests compare result codes, extracted bytes and what
 * is left in the folders.
 */
#include "foundation/CSelfExtractor.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "file_temp_dir.h"
#include "platform/process.h"

using namespace qeLibrary;
namespace fs = std::filesystem;

namespace {

std::string Load(const std::string& path) {
  std::string bytes;
  return qeTest::ReadFile(path);
}

// ASSERT_NE needs a void function, and its failure leaves just Save, not the calling test. The
// mode is set with chmod because fopen is subject to the umask and keeps the mode of a file that
// already exists.
void Save(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  ::chmod(path.c_str(), mode);
}

// Document-like bytes: repetitive enough to compress, varied by the seed.
std::string Document(size_t size, uint32_t seed) {
  std::string s;
  s.reserve(size);
  // Unsigned arithmetic wraps modulo 2^32, so a given seed yields the same text on each run and
  // platform.
  uint32_t x = seed * 2654435761u + 1;
  while (s.size() < size) {
    x = x * 1664525u + 1013904223u;
    s += "PAD " + std::to_string(x % 977) + " " + std::to_string((x >> 10) % 5000) + "\n";
  }
  // The loop stops after a whole line and may overshoot; the cut gives the exact size, possibly in
  // mid-line.
  s.resize(size);
  return s;
}

std::string Zlib(const std::string& plain) {
  // Goes in as the capacity, which compressBound makes large enough for the worst case, and comes
  // back from compress2 as the bytes really used. Without the resize below, padding would count as
  // part of the stream.
  uLongf length = compressBound(plain.size());
  std::string out(length, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &length,
            reinterpret_cast<const Bytef*>(plain.data()), plain.size(), 6);
  out.resize(length);
  return out;
}

void PutLE32(std::string& out, uint32_t v) {
  // Lowest byte first, whatever the host's byte order: 257 (0x101) becomes 01 01 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

// One hand-made directory record and the stream it points at.
struct RawEntry {
  std::string name;
  std::string plain;
  // Overrides for the directory record. An unset field is filled with the true value by
  // RawPackage, while a stored 0 counts as set, so a test can ask for a size of zero.
  std::optional<uint32_t> size = {}, packed = {}, offset = {}, nameLength = {};
};

// A package laid out byte by byte, so a test can store what a writer never
// would.
std::string RawPackage(const std::string& stub, const std::vector<RawEntry>& entries,
                       std::optional<uint32_t> count = {}) {
  // The directory is collected apart from the streams because it has to follow the last of them.
  std::string out = stub, dir;
  for (const RawEntry& e : entries) {
    const std::string stream = Zlib(e.plain);
    // Taken before the stream is appended, so it is the stream's first byte; with the stub "STUB"
    // the first entry starts at 4.
    const uint32_t at = uint32_t(out.size());
    out += stream;
    // Each number is stored with a constant of its own added, modulo 2^32, so an override such as
    // 0xFFFFFFF0 survives the trip and means -16 as a signed 32-bit value. The name stands before
    // its length, which lets a reader walk the directory backwards from the count. One record
    // takes 16 bytes plus the name.
    PutLE32(dir, e.offset.value_or(at) + CSelfExtractor::STORE_OFFSET);
    PutLE32(dir, e.size.value_or(uint32_t(e.plain.size())) + CSelfExtractor::STORE_SIZE);
    PutLE32(dir, e.packed.value_or(uint32_t(stream.size())) + CSelfExtractor::STORE_PACKED);
    dir += e.name;
    PutLE32(dir, e.nameLength.value_or(uint32_t(e.name.size())) + CSelfExtractor::STORE_NAME_LENGTH);
  }
  out += dir;
  // Unlike the directory fields, the count is stored as it is.
  PutLE32(out, count.value_or(uint32_t(entries.size())));
  // Five bytes of version and thirteen of marker: the 18 bytes that the trailer tests count on.
  return out + "1.0.1$$QWER_3817$$";
}

// A packed-design trailer of date "20191113" with the given pairs behind it.
std::string DesignTrailer(const std::vector<std::pair<std::string, std::string>>& pairs,
                          std::optional<uint32_t> pairCount = {}) {
  std::string out;
  // Pairs are written last to first, and within a pair the value precedes the name, with each
  // length behind its text. A reader stepping back from the end therefore meets the first pair
  // first, and its name before its value.
  for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
    out += it->second;
    PutLE32(out, uint32_t(it->second.size()));
    out += it->first;
    PutLE32(out, uint32_t(it->first.size()));
  }
  // Count, date, zero and marker take 4 + 8 + 4 + 17 = 33 bytes, the fixed part of this trailer.
  PutLE32(out, pairCount.value_or(uint32_t(pairs.size())));
  out += "20191113";
  PutLE32(out, 0);
  return out + "$$QWER_3817_ZIP$$";
}

std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // The directory iterator promises no order, so names are sorted before they are compared with a
  // fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// Gives each test its own temporary folder with an empty "out" folder inside it. Extraction goes
// to "out", so anything that escapes it shows up in the listing of the outer folder.
class SelfExtractorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    out_ = dir_ / "out";
    fs::create_directory(out_);
  }
  // Writes documents to files named after them and packs them behind `stub`.
  std::string Pack(const std::string& stub, const std::vector<std::pair<std::string, std::string>>& docs,
                   const std::string& password = "", int* result = nullptr) {
    // Stub, documents and package have fixed names, so a second call overwrites the first package;
    // a test that needs both must load or rename the first one. Some tests also reuse stub.bin and
    // the docs folder after the call.
    Save(dir_ / "stub.bin", stub, 0755);
    CSelfExtractor writer;
    // The lowest costs libsodium accepts, so deriving a key takes little time in the tests.
    writer.SetKeyLimits(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
    EXPECT_TRUE(writer.SetLockPassword(password));
    // Does nothing when the folder is already there, which allows repeated calls.
    fs::create_directory(dir_ / "docs");
    for (const auto& [name, bytes] : docs) {
      Save(dir_ / ("docs/" + name), bytes);
      EXPECT_TRUE(writer.AddFile(dir_ / ("docs/" + name)));
    }
    const std::string target = dir_ / "package.exe";
    int r = writer.CreatePackage(dir_ / "stub.bin", target);
    // A caller that passes a result pointer judges the code itself; otherwise anything but success
    // fails the test.
    if (result) *result = r;
    else EXPECT_EQ(r, QE_PKG_DONE);
    return target;
  }
  qeTest::TempDir dir_;
  std::string out_;
};

TEST_F(SelfExtractorTest, ThreeDocumentsBehindAStubReadBackExactly) {
  // 7 + 93 = 100 bytes, so the first stream is expected at offset 100.
  const std::string stub = "#!stub\n" + std::string(93, 'S');
  const std::vector<std::pair<std::string, std::string>> docs = {
      {"board.qed", Document(20000, 1)}, {"SHARELOGOFILE.png", Document(300, 2)}, {"empty.qed", ""}};
  const std::string path = Pack(stub, docs);
  const std::string bytes = Load(path);
  ASSERT_EQ(bytes.compare(0, stub.size(), stub), 0);

  CSelfExtractor reader;
  ASSERT_EQ(reader.ReadTOC(path), QE_PKG_DONE);
  ASSERT_EQ(reader.GetEntryCount(), 3);
  EXPECT_FALSE(reader.IsLocked());
  // The first stream starts right behind the stub, the others without gaps,
  // and each slice is a zlib stream of the whole document.
  int64_t expected = int64_t(stub.size());
  for (int i = 0; i < 3; ++i) {
    const auto& e = reader.GetEntry(i);
    EXPECT_EQ(e.name, docs[size_t(i)].first);
    EXPECT_EQ(e.offset, expected);
    EXPECT_EQ(e.size, int32_t(docs[size_t(i)].second.size()));
    // One byte of spare room: the empty document still gets a buffer, and a stream one byte too
    // long shows up as a wrong length.
    std::string plain(docs[size_t(i)].second.size() + 1, '\0');
    uLongf length = plain.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(plain.data()), &length,
                         reinterpret_cast<const Bytef*>(bytes.data() + e.offset), uLong(e.packedSize)),
              Z_OK);
    plain.resize(length);
    EXPECT_EQ(plain, docs[size_t(i)].second);
    expected += e.packedSize;
  }
  std::string logo;
  EXPECT_EQ(reader.FindLogoEntry(logo), 1);
  EXPECT_EQ(logo, "SHARELOGOFILE.png");

  // ReadTOC was given its file directly, whereas extraction works on the path set here.
  reader.SetPackagePath(path);
  ASSERT_EQ(reader.ExtractAll(out_ + "/"), QE_PKG_DONE);
  for (const auto& [name, content] : docs) EXPECT_EQ(Load(out_ + "/" + name), content) << name;
  struct stat st;
  ASSERT_EQ(::stat((out_ + "/board.qed").c_str(), &st), 0);
  // Extracted files are private to their owner, although the packed source files were saved with
  // mode 0644.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The package keeps the stub's mode, so a program stub still runs.
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);

  // One entry: the tail behind the data is 16 + name + 22 bytes.
  const std::string single = Pack(stub, {{"a.qed", "abc"}});
  qePackageTrailer trailer;
  EXPECT_EQ(CSelfExtractor::ReadTrailer(single, trailer), 18);
  EXPECT_EQ(trailer.version, "1.0.1");
  CSelfExtractor one;
  ASSERT_EQ(one.ReadTOC(single), QE_PKG_DONE);
  // Four 4-byte fields, the five letters of "a.qed", then 4 bytes of count and 18 of version and
  // marker: 43 bytes.
  EXPECT_EQ(Load(single).size() - size_t(one.GetEntry(0).offset + one.GetEntry(0).packedSize),
            16u + 5u + 22u);
}

TEST_F(SelfExtractorTest, ReadTrailerFindsPackagesBehindDesignTrailers) {
  const std::string package = RawPackage("STUB", {{"a.qed", "hello"}});
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"Length_Packed", "123"}, {"Other", "x"}, {"Length_UnPacked", "4567"}};
  // The result is the distance from the start of the version text to the end of the file, or 0
  // when no package is found. A design trailer behind the package adds its own length: 33 fixed
  // bytes, two 4-byte lengths for each of three pairs, and 41 bytes of text, so 18 + 98 = 116.
  // With another date no pair count is expected, which leaves 29 bytes. A trailer without a
  // package still yields its packed length, but an impossible pair count gives 0 even though a
  // package stands in front of it.
  struct Case {
    const char* name;
    std::string bytes;
    int result;
    const char* packed;
  } cases[] = {
      {"plain package", package, 18, ""},
      {"package then design trailer", package + DesignTrailer(pairs), 18 + 33 + 8 * 3 + 13 + 3 + 5 + 1 + 15 + 4, "123"},
      {"design trailer alone", "doc" + DesignTrailer(pairs), 0, "123"},
      {"design trailer of another date", package + "20200101" + std::string(4, '\0') + "$$QWER_3817_ZIP$$", 18 + 29, ""},
      {"no marker", "just a program", 0, ""},
      {"empty file", "", 0, ""},
      {"pair count past the file", package + DesignTrailer({}, 0x7FFFFFFFu), 0, ""},
      {"pair count 2^31", package + DesignTrailer({}, 0x80000000u), 0, ""},
  };
  for (const Case& c : cases) {
    Save(dir_ / "t.bin", c.bytes);
    qePackageTrailer trailer;
    EXPECT_EQ(CSelfExtractor::ReadTrailer(dir_ / "t.bin", trailer), c.result) << c.name;
    EXPECT_EQ(trailer.packedLength, c.packed) << c.name;
  }
  // A pair whose name length runs past the start of the file.
  std::string longName = DesignTrailer(pairs);
  // The last 33 bytes are the fixed part, so the four before them hold the name length of the
  // first pair. It becomes 0x7F7F7F7F, far beyond the file.
  std::memset(longName.data() + longName.size() - 33 - 4, 0x7F, 4);
  Save(dir_ / "t.bin", package + longName);
  qePackageTrailer trailer;
  EXPECT_EQ(CSelfExtractor::ReadTrailer(dir_ / "t.bin", trailer), 0);
  // An unreadable file gives -1, which keeps it apart from a readable file without a package.
  EXPECT_EQ(CSelfExtractor::ReadTrailer(dir_ / "missing", trailer), -1);
}

TEST_F(SelfExtractorTest, PackagedProgramListsAndExtractsItsOwnPayload) {
  // A real executable serves as the stub, so the payload ends up behind the program's own bytes
  // and the child has to find it in the file it was started from.
  const std::string program = Load(PACKAGE_PROBE_PATH);
  ASSERT_FALSE(program.empty());
  const std::string doc = Document(50000, 7);
  for (const std::string password : {"", "s3cret"}) {
    SCOPED_TRACE(password);
    // Emptied for each password, or files from the first run could satisfy the checks of the
    // second.
    fs::remove_all(out_);
    fs::create_directory(out_);
    const std::string path = Pack(program, {{"design.qed", doc}, {"notes.txt", "n"}}, password);
    plat::Process child;
    std::vector<std::string> args = {out_};
    // The unlocked run gets no password argument at all, not an empty one.
    if (!password.empty()) args.push_back(password);
    ASSERT_TRUE(child.Start(path, args));
    child.Wait(-1);
    EXPECT_EQ(child.ExitCode(), 2);
    EXPECT_EQ(Load(out_ + "/listing.txt"), "1002 2\ndesign.qed\nnotes.txt\n");
    EXPECT_EQ(Load(out_ + "/design.qed"), doc);
    EXPECT_EQ(Load(out_ + "/notes.txt"), "n");
  }
}

TEST_F(SelfExtractorTest, PasswordSealsNamesAndStreams) {
  const std::string secretName = "TopSecretBoard.qed";
  const std::string doc = Document(30000, 3);
  const std::string plainPath = dir_ / "plain.exe";
  // Moved aside because the next Pack call writes to the same target name.
  fs::rename(Pack("STUB", {{secretName, doc}}), plainPath);
  const std::string plainBytes = Load(plainPath);
  const std::string path = Pack("STUB", {{secretName, doc}}, "Passw0rd!");
  const std::string bytes = Load(path);

  EXPECT_EQ(bytes.find(secretName), std::string::npos);
  EXPECT_EQ(bytes.find("Passw0rd!"), std::string::npos);
  CSelfExtractor plain;
  ASSERT_EQ(plain.ReadTOC(plainPath), QE_PKG_DONE);
  // No run of the plain stream's bytes (past its fixed zlib header) shows.
  const auto& e = plain.GetEntry(0);
  // Starts behind the two-byte zlib header, which would be alike in many streams. The search
  // covers the whole sealed file, so a plain block would be found even if sealing had shifted it.
  for (int at = 2; at + 16 <= e.packedSize; at += 16)
    ASSERT_EQ(bytes.find(plainBytes.substr(size_t(e.offset + at), 16)), std::string::npos) << at;

  CSelfExtractor reader;
  reader.SetPackagePath(path);
  // The directory of a locked package can be read and its entries counted without the password;
  // names stay empty and extraction is refused until Unlock succeeds.
  ASSERT_EQ(reader.ReadTOC(path), QE_PKG_DONE);
  EXPECT_EQ(reader.GetEntryCount(), 1);
  EXPECT_TRUE(reader.IsLocked());
  EXPECT_EQ(reader.GetEntryName(0), "");
  EXPECT_EQ(reader.ExtractAll(out_), QE_PKG_OPEN_FAILED);
  // Empty, different case, one character short and one too many: the comparison is exact. A failed
  // attempt leaves the reader usable, as the right password below shows.
  for (const char* wrong : {"", "passw0rd!", "Passw0rd", "Passw0rd!!"}) {
    EXPECT_FALSE(reader.Unlock(wrong)) << wrong;
    EXPECT_EQ(reader.ExtractEntry(0, out_), QE_PKG_OPEN_FAILED);
  }
  EXPECT_TRUE(Listing(out_).empty());

  ASSERT_TRUE(reader.Unlock("Passw0rd!"));
  EXPECT_EQ(reader.GetEntryName(0), secretName);
  ASSERT_EQ(reader.ExtractAll(out_), QE_PKG_DONE);
  EXPECT_EQ(Load(out_ + "/" + secretName), doc);

  // Re-saving with the key of the start, never the password, reopens alike.
  CSelfExtractor resave;
  // The new package is later opened with just the password, so what the key was derived with must
  // travel along with it into again.exe.
  resave.SetLockKey(reader.GetUnlockKey());
  Save(dir_ / "again.qed", "second");
  ASSERT_TRUE(resave.AddFile(dir_ / "again.qed"));
  // stub.bin is the one Pack left behind.
  ASSERT_EQ(resave.CreatePackage(dir_ / "stub.bin", dir_ / "again.exe"), QE_PKG_DONE);
  CSelfExtractor again;
  again.SetPackagePath(dir_ / "again.exe");
  ASSERT_EQ(again.ReadTOC(dir_ / "again.exe"), QE_PKG_DONE);
  ASSERT_TRUE(again.Unlock("Passw0rd!"));
  EXPECT_EQ(again.ExtractEntry(0, out_), QE_PKG_DONE);
  EXPECT_EQ(Load(out_ + "/again.qed"), "second");
}

TEST_F(SelfExtractorTest, EmptyPasswordWritesTheBytesOfNone) {
  const std::vector<std::pair<std::string, std::string>> docs = {{"x.qed", Document(9000, 4)}};
  const std::string none = Load(Pack("STUB", docs));
  const std::string empty = Load(Pack("STUB", docs, ""));
  // Two separate runs give equal bytes, so an unlocked package may contain nothing random and no
  // time of writing.
  EXPECT_EQ(none, empty);
  EXPECT_EQ(none.substr(none.size() - 18), "1.0.1$$QWER_3817$$");
}

// Damaged and hostile packages: every one is refused with a code, and the
// target folder (and the folder around it) stays empty.
TEST_F(SelfExtractorTest, HostilePackagesAreRefusedAndWriteNothing) {
  const std::string doc = Document(5000, 5);
  // Compressed here just for its length, so that a case can claim one byte more than the stream
  // has.
  const std::string stream = Zlib(doc);
  const uint32_t stubLen = 4;
  auto entry = [&](std::string name) { return RawEntry{std::move(name), doc}; };
  struct Case {
    const char* name;
    std::string bytes;
    int toc;  // ReadTOC's answer
  };
  // The limit is 256 entries, so 257 is the first count too many; 2^31 would be negative as a
  // signed value. Offset 44 with the true packed size makes the stream end 40 bytes past the
  // stream area, and offset 4 for a second entry lands on the first one's data. Deflate expands by
  // about 1032 to 1 at most, so a stream of some 5000 bytes cannot yield 0x7FFFFFFF bytes, which
  // can be seen without inflating. The name with a NUL needs its explicit length, as the literal
  // would otherwise stop after "a".
  std::vector<Case> cases = {
      {"count 257", RawPackage("STUB", {entry("a.qed")}, 257), QE_PKG_NO_PACKAGE},
      {"count 2^31", RawPackage("STUB", {entry("a.qed")}, 0x80000000u), QE_PKG_NO_PACKAGE},
      {"count 0", RawPackage("STUB", {entry("a.qed")}, 0), QE_PKG_NO_ENTRIES},
      {"count 2 of 1", RawPackage("STUB", {entry("a.qed")}, 2), QE_PKG_NO_PACKAGE},
      {"name length 1024", RawPackage("STUB", {{std::string(1024, 'n'), doc, {}, {}, {}, {}}}), QE_PKG_NO_PACKAGE},
      {"name length past the file", RawPackage("STUB", {{"a.qed", doc, {}, {}, {}, 0x7FFFFFF0u}}), QE_PKG_NO_PACKAGE},
      {"name length 0", RawPackage("STUB", {{"a.qed", doc, {}, {}, {}, 0u}}), QE_PKG_NO_PACKAGE},
      {"offset negative", RawPackage("STUB", {{"a.qed", doc, {}, {}, 0xFFFFFFF0u, {}}}), QE_PKG_NO_PACKAGE},
      {"offset into the directory", RawPackage("STUB", {{"a.qed", doc, {}, {}, stubLen + 40, {}}}), QE_PKG_NO_PACKAGE},
      {"packed size past the entries", RawPackage("STUB", {{"a.qed", doc, {}, uint32_t(stream.size() + 1), {}, {}}}), QE_PKG_NO_PACKAGE},
      {"packed size 2^31", RawPackage("STUB", {{"a.qed", doc, {}, 0x80000000u, {}, {}}}), QE_PKG_NO_PACKAGE},
      {"packed size 0", RawPackage("STUB", {{"a.qed", doc, {}, 0u, {}, {}}}), QE_PKG_NO_PACKAGE},
      {"size beyond what deflate makes", RawPackage("STUB", {{"a.qed", doc, 0x7FFFFFFFu, {}, {}, {}}}), QE_PKG_NO_PACKAGE},
      {"overlapping entries", RawPackage("STUB", {entry("a.qed"), {"b.qed", doc, {}, {}, stubLen, {}}}), QE_PKG_NO_PACKAGE},
      {"name ../x", RawPackage("STUB", {entry("../x")}), QE_PKG_NO_PACKAGE},
      {"name a/b", RawPackage("STUB", {entry("a/b")}), QE_PKG_NO_PACKAGE},
      {"name a\\b", RawPackage("STUB", {entry("a\\b")}), QE_PKG_NO_PACKAGE},
      {"name C:x", RawPackage("STUB", {entry("C:x")}), QE_PKG_NO_PACKAGE},
      {"name /etc/x", RawPackage("STUB", {entry("/etc/x")}), QE_PKG_NO_PACKAGE},
      {"name ..", RawPackage("STUB", {entry("..")}), QE_PKG_NO_PACKAGE},
      {"name .", RawPackage("STUB", {entry(".")}), QE_PKG_NO_PACKAGE},
      {"name with NUL", RawPackage("STUB", {entry(std::string("a\0b", 3))}), QE_PKG_NO_PACKAGE},
      {"design trailer pair count past the file",
       RawPackage("STUB", {entry("a.qed")}) + DesignTrailer({}, 1000000), QE_PKG_NO_PACKAGE},
      {"only the markers", "1.0.1$$QWER_3817$$", QE_PKG_NO_PACKAGE},
      {"marker without version", "xx$$QWER_3817$$", QE_PKG_NO_PACKAGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Save(dir_ / "hostile.exe", c.bytes);
    CSelfExtractor reader;
    reader.SetPackagePath(dir_ / "hostile.exe");
    EXPECT_EQ(reader.ReadTOC(dir_ / "hostile.exe"), c.toc);
    // A refused directory leaves no entries behind, not even those that were sound, and the
    // extraction calls give the same code as ReadTOC.
    EXPECT_EQ(reader.GetEntryCount(), 0);
    EXPECT_EQ(reader.ExtractAll(out_), c.toc);
    EXPECT_EQ(reader.ExtractEntry(0, out_), c.toc);
    EXPECT_TRUE(Listing(out_).empty());
  }
  // Stored sizes that disagree with the stream are caught while inflating.
  for (uint32_t size : {uint32_t(doc.size() - 1), uint32_t(doc.size() + 1), 0u}) {
    SCOPED_TRACE(size);
    Save(dir_ / "hostile.exe", RawPackage("STUB", {{"a.qed", doc, size, {}, {}, {}}}));
    CSelfExtractor reader;
    reader.SetPackagePath(dir_ / "hostile.exe");
    EXPECT_EQ(reader.ExtractAll(out_), QE_PKG_WRITE_FAILED);
    EXPECT_TRUE(Listing(out_).empty());
  }
  // The name "../x" would have landed here, beside "out", so the outer folder is compared as a
  // whole.
  EXPECT_EQ(Listing(dir_.path()), (std::vector<std::string>{"hostile.exe", "out"}));
}

TEST_F(SelfExtractorTest, EveryTruncationAndFlippedStreamByteIsRefused) {
  const std::string doc = Document(700, 6);
  const std::string whole = RawPackage("ST", {{"a.qed", doc}, {"b.qed", "bb"}});
  // Covers each proper prefix, from the empty file to one byte short. The marker ends the file, so
  // even the shortest cut damages it.
  for (size_t length = 0; length < whole.size(); ++length) {
    Save(dir_ / "cut.exe", whole.substr(0, length));
    CSelfExtractor reader;
    reader.SetPackagePath(dir_ / "cut.exe");
    ASSERT_NE(reader.ExtractAll(out_), QE_PKG_DONE) << length;
    ASSERT_TRUE(Listing(out_).empty()) << length;
  }
  // A flipped bit anywhere in the first stream: the entry either fails with
  // nothing left behind, or (never, in practice) inflates to the same bytes.
  const size_t streamLength = Zlib(doc).size();
  // The stub "ST" is two bytes long, so this range is exactly the first stream, with its header
  // and its Adler-32 checksum. The directory stays intact, and the damage is left for inflating to
  // find.
  for (size_t at = 2; at < 2 + streamLength; ++at) {
    std::string bad = whole;
    bad[at] = char(bad[at] ^ 0x10);
    Save(dir_ / "flip.exe", bad);
    CSelfExtractor reader;
    reader.SetPackagePath(dir_ / "flip.exe");
    int result = reader.ExtractAll(out_);
    if (result == QE_PKG_DONE) {
      ASSERT_EQ(Load(out_ + "/a.qed"), doc) << at;
    } else {
      // One bad entry does not stop the run: the others are still extracted, and the failure is
      // reported for the whole call.
      ASSERT_EQ(result, QE_PKG_WRITE_FAILED) << at;
      ASSERT_FALSE(fs::exists(out_ + "/a.qed")) << at;
      ASSERT_EQ(Load(out_ + "/b.qed"), "bb") << at;  // the other entry still comes out
    }
    // A file left from this round would hide a failure in the next.
    fs::remove_all(out_);
    fs::create_directory(out_);
  }
}

TEST_F(SelfExtractorTest, LockedPackageDamageIsRefused) {
  const std::string path = Pack("STUB", {{"a.qed", Document(9000, 8)}}, "pw");
  const std::string good = Load(path);
  // The lock record is 77 bytes long and stands in front of the 4-byte count and the 18-byte
  // ending, so it starts 99 bytes before the end. The check below confirms that before bytes are
  // patched relative to it.
  const size_t lockAt = good.size() - 18 - 4 - 77;
  ASSERT_EQ(good.compare(lockAt, 4, "QELK"), 0);
  // Returns a copy with eight bytes at the position replaced by the value, lowest byte first; the
  // good package stays untouched for the next case.
  auto with = [&](size_t at, uint64_t value) {
    std::string bad = good;
    for (int i = 0; i < 8; ++i) bad[at + size_t(i)] = char((value >> (8 * i)) & 0xFF);
    return bad;
  };
  // The operations limit is at byte 4 of the lock record and the memory limit at byte 12. Both are
  // checked when the directory is read, so a package asking for 2^40 bytes of memory is turned
  // down before a key is derived with that setting.
  const std::pair<const char*, std::string> refused[] = {
      {"huge memory limit", with(lockAt + 12, 1ull << 40)},
      {"huge ops limit", with(lockAt + 4, 1ull << 32)},
      {"zero memory limit", with(lockAt + 12, 0)},
  };
  for (const auto& [name, bytes] : refused) {
    Save(dir_ / "bad.exe", bytes);
    CSelfExtractor reader;
    EXPECT_EQ(reader.ReadTOC(dir_ / "bad.exe"), QE_PKG_NO_PACKAGE) << name;
    EXPECT_FALSE(reader.Unlock("pw")) << name;
  }
  // A flipped byte in the sealed stream fails its check: nothing is written.
  CSelfExtractor probe;
  ASSERT_EQ(probe.ReadTOC(path), QE_PKG_DONE);
  // One position near the start of the sealed data and its very last byte. Offsets and sizes are
  // available from the locked package, so the probe needs no password.
  for (int32_t at : {probe.GetEntry(0).offset + 30, probe.GetEntry(0).offset + probe.GetEntry(0).packedSize - 1}) {
    std::string bad = good;
    bad[size_t(at)] = char(bad[size_t(at)] ^ 1);
    Save(dir_ / "bad.exe", bad);
    CSelfExtractor reader;
    reader.SetPackagePath(dir_ / "bad.exe");
    ASSERT_EQ(reader.ReadTOC(dir_ / "bad.exe"), QE_PKG_DONE);
    // The password is still accepted, since its check does not depend on the stream; the damage is
    // noticed on extraction.
    ASSERT_TRUE(reader.Unlock("pw"));
    EXPECT_EQ(reader.ExtractAll(out_), QE_PKG_WRITE_FAILED) << at;
    EXPECT_TRUE(Listing(out_).empty());
  }
}

TEST_F(SelfExtractorTest, LinkAtAnEntryNameIsReplacedNotFollowed) {
  const std::string path = Pack("STUB", {{"a.qed", "payload"}});
  Save(dir_ / "victim", "keep");
  // Opening the target for writing would follow this link and overwrite the file it points to.
  // Extraction has to put a regular file in the link's place.
  fs::create_symlink(dir_ / "victim", out_ + "/a.qed");
  CSelfExtractor reader;
  reader.SetPackagePath(path);
  ASSERT_EQ(reader.ExtractAll(out_), QE_PKG_DONE);
  EXPECT_EQ(Load(dir_ / "victim"), "keep");
  EXPECT_FALSE(fs::is_symlink(out_ + "/a.qed"));
  EXPECT_EQ(Load(out_ + "/a.qed"), "payload");
}

TEST_F(SelfExtractorTest, FailedWritesLeaveTheTargetAsItWas) {
  // Stands for a file the user already has under the target name; a failed CreatePackage must
  // leave its content alone.
  Save(dir_ / "package.exe", "users file");
  // An entry file that has gone since it was added.
  int result = 0;
  Save(dir_ / "stub.bin", "STUB", 0755);
  {
    CSelfExtractor writer;
    Save(dir_ / "gone.qed", "x");
    ASSERT_TRUE(writer.AddFile(dir_ / "gone.qed"));
    fs::remove(dir_ / "gone.qed");
    EXPECT_EQ(writer.CreatePackage(dir_ / "stub.bin", dir_ / "package.exe"), QE_PKG_OPEN_FAILED);
  }
  EXPECT_EQ(Load(dir_ / "package.exe"), "users file");
  // A file that grew after it was added.
  {
    CSelfExtractor writer;
    Save(dir_ / "grow.qed", "x");
    ASSERT_TRUE(writer.AddFile(dir_ / "grow.qed"));
    // AddFile recorded a size of 1, and the file now has 3 bytes. Packing it would make the
    // directory disagree with the stream, so the writer gives up.
    Save(dir_ / "grow.qed", "xyz");
    EXPECT_EQ(writer.CreatePackage(dir_ / "stub.bin", dir_ / "package.exe"), QE_PKG_WRITE_FAILED);
  }
  // A missing stub, and no entries at all.
  Pack("", {{"a", "b"}}, "", &result);
  EXPECT_EQ(result, QE_PKG_DONE);
  {
    CSelfExtractor writer;
    ASSERT_TRUE(writer.AddFile(dir_ / "docs/a"));
    EXPECT_EQ(writer.CreatePackage(dir_ / "no-stub", dir_ / "other.exe"), QE_PKG_STUB_COPY);
    CSelfExtractor empty;
    EXPECT_EQ(empty.CreatePackage(dir_ / "stub.bin", dir_ / "other.exe"), QE_PKG_NO_ENTRIES);
  }
  EXPECT_FALSE(fs::exists(dir_ / "other.exe"));
  // No temporary file is left anywhere.
  for (const std::string& name : Listing(dir_.path())) EXPECT_NE(name[0], '.') << name;
}

TEST_F(SelfExtractorTest, DirectoryOperations) {
  CSelfExtractor writer;
  Save(dir_ / "f", "1");
  // The same path may be added repeatedly; duplicates are not refused, but the entry after the
  // 256th is.
  for (int i = 0; i < CSelfExtractor::MAX_ENTRIES; ++i) ASSERT_TRUE(writer.AddFile(dir_ / "f"));
  EXPECT_FALSE(writer.AddFile(dir_ / "f"));
  EXPECT_EQ(writer.GetEntryCount(), 256);
  EXPECT_FALSE(writer.AddFile(dir_ / "missing"));
  writer.RemoveEntry(0);
  EXPECT_EQ(writer.GetEntryCount(), 255);
  writer.ClearDirectory();
  EXPECT_EQ(writer.GetEntryCount(), 0);

  CSelfExtractor::FileEntry e;
  // The entry gets the bare file name without its folder, and the size in bytes.
  ASSERT_TRUE(CSelfExtractor::SetEntryFromFile(e, dir_ / "f"));
  EXPECT_EQ(e.name, "f");
  EXPECT_EQ(e.size, 1);

  // Logo names: the word anywhere, in capitals only.
  const std::string path = Pack("S", {{"x.qed", "a"}, {"mysharelogofile.png", "b"}, {"xSHARELOGOFILE.jpg", "c"}});
  CSelfExtractor reader;
  ASSERT_EQ(reader.ReadTOC(path), QE_PKG_DONE);
  std::string logo;
  // The lower-case name at index 1 is passed over, so the answer is 2.
  EXPECT_EQ(reader.FindLogoEntry(logo), 2);
  EXPECT_EQ(logo, "xSHARELOGOFILE.jpg");
  reader.RemoveEntry(1);
  // Removal closes the gap, so the former entry 2 is now entry 1; code that holds an index across
  // a removal must adjust it. An index past the end gives an empty name.
  EXPECT_EQ(reader.GetEntryName(1), "xSHARELOGOFILE.jpg");
  EXPECT_EQ(reader.GetEntryName(5), "");

  // A total of zero counts as finished, which also avoids dividing by it. The arguments are the
  // amount done and the total: 1 of 3 is 33.3 and gives 33.
  EXPECT_EQ(CSelfExtractor::ProgressPercent(0, 0), 100u);
  EXPECT_EQ(CSelfExtractor::ProgressPercent(5000000, 20000000), 25u);
  EXPECT_EQ(CSelfExtractor::ProgressPercent(1, 3), 33u);
}

TEST(ShellFileOp, ListsEndInTwoNulsAndCopiesKeepTheMode) {
  CShellFileOp op;
  op.AddPath(0, "ab");
  op.AddPath(0, "c");
  // Each path ends in a NUL and one more closes the list: 2 + 1 + 1 + 1 + 1 = 6 bytes. The length
  // is given because the literal contains NULs.
  EXPECT_EQ(op.GetList(0), std::string("ab\0c\0\0", 6));
  qeTest::TempDir dir;
  Save(dir / "src", "bytes", 0751);
  CShellFileOp copy;
  // List 0 holds the sources and list 1 the targets.
  copy.AddPath(0, dir / "src");
  copy.AddPath(1, dir / "dst");
  ASSERT_EQ(copy.Run(), 0);
  EXPECT_EQ(Load(dir / "dst"), "bytes");
  struct stat st;
  ASSERT_EQ(::stat((dir / "dst").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0751u);
  CShellFileOp missing;
  missing.AddPath(0, dir / "none");
  missing.AddPath(1, dir / "dst2");
  EXPECT_NE(missing.Run(), 0);
  EXPECT_FALSE(fs::exists(dir / "dst2"));
}

}  // namespace
