#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../foundation/file_temp_dir.h"
#include "app/CEditorApp.h"
#include "app/qeExtractorPackageAccess.h"
#include "foundation/CSelfExtractor.h"
#include "foundation/qeSharePackageINI.h"
#include "platform/files.h"
#include "foundation/qeArchive.h"
#include "foundation/qeEnvironmentINI.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

// Package settings as the share package keeps them: the settings record
// behind a presence word.
class Settings : public qePackageSettingsRecord {
 public:
  // A presence word of 0 leaves the current values alone. Otherwise the defaults are set before
  // reading, so the record is read over a known state and not over an earlier one.
  void ReadOptional(qeArchive& archive) override {
    uint32_t present = 0;
    archive >> present;
    if (present == 0) return;
    env.SetDefaults();
    env.Read(archive);
  }
  // Gives a new record without this one's values, not a copy, and the caller owns it.
  std::unique_ptr<qePackageSettingsRecord> MakeEmpty() const override {
    return std::make_unique<Settings>();
  }
  qeEnvironmentINI env;
};

// The package reader gives the trailer the test chose.
class Trailers : public qePackageAccess {
 public:
  // Listing and extracting play no part in these tests; just the trailer below matters.
  int ReadTOC(const std::string&, std::vector<std::string>&) override { return 1001; }
  bool ExtractEntry(const std::string&, int, const std::string&) override { return false; }
  // Fills the trailer even when it reports failure. A caller that ignored the result would go on
  // with usable data, and the test that clears the flag would notice.
  bool ReadTrailer(const std::string&, qePackedTrailer& out) override {
    out = trailer;
    return readable;
  }
  qePackedTrailer trailer;
  bool readable = true;
};

// The leading records of a document: header (version "16.3.0.0814",
// binary version 20200102), the frame's presence word, the settings with
// grid style 6.
std::string LeadingRecords() {
  // The order of the writes is the format: a presence word, the header, the frame's word, a
  // presence word, the settings. The frame's word is 0, so nothing lies between it and the
  // settings.
  qeArchiveString archive;
  qeCadFileHeader header;
  header.SetVersion("16.3.0.0814");
  header.SetBinaryVersion(20200102);
  archive << uint32_t{1};
  header.Write(archive);
  archive << uint32_t{0};
  qeEnvironmentINI env;
  env.SetGridStyle(0, 6);
  archive << uint32_t{1};
  env.Write(archive);
  archive << uint32_t{0x12345678};  // the frame part would follow
  // The length is passed because the records contain zero bytes, at which a plain C string would
  // end.
  return std::string(archive.GetData(), static_cast<size_t>(archive.GetLength()));
}

// The buffer starts at the largest size the stream could need. The call to compress replaces that
// size with the real one, and the string is cut to it.
std::string Pack(const std::string& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
           static_cast<uLong>(bytes.size()));
  out.resize(size);
  return out;
}

// Lowest byte first: 0x12345678 is appended as 78 56 34 12.
void PutWord(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A packed document as the writer lays it out: the zlib stream, then the
// trailer read backwards from the end.
std::string PackedDocument(const std::string& archive, const std::string& packedText = {},
                           const std::string& unpackedText = {}) {
  // One zero byte is packed behind the archive, so the unpacked length is the archive's size plus
  // 1. The tests below add the same 1.
  std::string inflated = archive + '\0';
  std::string file = Pack(inflated);
  // An empty argument stands for the true length, so an empty length text cannot be produced this
  // way.
  const std::string p = packedText.empty() ? std::to_string(file.size()) : packedText;
  const std::string u = unpackedText.empty() ? std::to_string(inflated.size()) : unpackedText;
  // Each text is followed by its size, so that a reader coming from the end meets the size before
  // the text: 15 for the unpacked length's name, 13 for the packed one's. The closing marker alone
  // has no size behind it.
  file += u;
  PutWord(file, static_cast<uint32_t>(u.size()));
  file += "Length_UnPacked";
  PutWord(file, 15);
  file += p;
  PutWord(file, static_cast<uint32_t>(p.size()));
  file += "Length_Packed";
  PutWord(file, 13);
  PutWord(file, 2);
  file += "20191113";
  PutWord(file, 8);
  file += "$$QWER_3817_ZIP$$";
  return file;
}

// Errors and warnings only: opening a file logs its own information lines.
size_t Complaints(const qeTest::MsgCapture& capture) {
  size_t n = 0;
  for (const auto& r : capture.reports())
    if (r.level & (QE_LEVEL_ERROR | QE_LEVEL_WARNING)) ++n;
  return n;
}

// The marker is what makes a document count as packed; a trailer with another one is taken as a
// plain archive, whatever its lengths.
qePackedTrailer Trailer(const std::string& packed, const std::string& unpacked) {
  return {"$$QWER_3817_ZIP$$", packed, unpacked};
}

class PackageHeader : public ::testing::Test {
 protected:
  // Both values differ from those in the test documents, so a read that changed them shows. The
  // binary version is not set here; the untouched check relies on a new header starting at 0.
  void SetUp() override {
    header_.SetVersion("kept");
    settings_.env.SetGridStyle(0, 2);
  }
  // Each call overwrites the same file, so the path stands for the latest bytes only.
  std::string Write(const std::string& bytes) {
    const std::string path = tmp_.path() + "/design.qed";
    qeTest::WriteFile(path, bytes);
    return path;
  }
  bool Untouched() const {
    return std::string(header_.GetVersion()) == "kept" && header_.GetBinaryVersion() == 0 &&
           settings_.env.GetGridStyle(0) == 2;
  }
  qeTest::TempDir tmp_;
  qeCadFileHeader header_;
  Settings settings_;
  Trailers packages_;
};

TEST_F(PackageHeader, ReadsPlainAndPackedDocuments) {
  const std::string records = LeadingRecords();
  struct Case {
    const char* name;
    std::string file;
    qePackedTrailer trailer;
  } const cases[] = {
      {"plain archive", records, {"something else", "", ""}},
      {"packed", PackedDocument(records), Trailer(std::to_string(Pack(records + '\0').size()),
                                                  std::to_string(records.size() + 1))},
  };
  for (const Case& c : cases) {
    // Restores the starting version and grid style, so the packed case cannot pass on what the
    // plain case read.
    SetUp();
    packages_.trailer = c.trailer;
    qeTest::MsgCapture capture;
    EXPECT_TRUE(qeReadPackageHeaderAndSettings(&header_, &settings_, Write(c.file).c_str(), packages_))
        << c.name;
    EXPECT_STREQ(header_.GetVersion(), "16.3.0.0814") << c.name;
    EXPECT_EQ(header_.GetBinaryVersion(), 20200102u) << c.name;
    EXPECT_EQ(settings_.env.GetGridStyle(0), 6) << c.name;
    EXPECT_EQ(Complaints(capture), 0u) << c.name;
  }
}

// Damaged and hostile files are an unknown format and change nothing;
// files that hold no leading records change nothing silently.
TEST_F(PackageHeader, BadFilesChangeNothing) {
  const std::string records = LeadingRecords();
  const std::string packed = PackedDocument(records);
  // The true lengths; most cases below spoil just one of them.
  const std::string p = std::to_string(Pack(records + '\0').size());
  const std::string u = std::to_string(records.size() + 1);

  std::string flipped = packed;
  // Flips four bits of one byte and keeps the size, so the lengths still agree and only the
  // content can give the damage away.
  flipped[flipped.size() / 3] ^= 0x55;
  // A settings record whose first grid list claims two billion texts.
  std::string hostileCount = records.substr(0, records.size() - 4);
  {
    // Rebuilds the records by hand up to the first list: the header, no frame, settings present,
    // then the fixed block of numbers set to 0.
    qeArchiveString prefix;
    qeCadFileHeader h;
    h.SetBinaryVersion(20200102);
    prefix << uint32_t{1};
    h.Write(prefix);
    prefix << uint32_t{0} << uint32_t{1};
    for (int i = 0; i < qeEnvironmentINI::KIND_COUNT * qeEnvironmentINI::KEY_COUNT; ++i)
      prefix << int32_t{0};
    // The count is 2,147,483,647 with almost nothing behind it, so the read must fail for want of
    // data.
    prefix << int32_t{0x7FFFFFFF};
    hostileCount = std::string(prefix.GetData(), static_cast<size_t>(prefix.GetLength())) + "\x01\x00";
  }
  // A header whose section count is hostile.
  std::string hostileHeader;
  // A presence word, then a count of 1,073,741,824 sections followed by just seven bytes.
  PutWord(hostileHeader, 1);
  PutWord(hostileHeader, 0x40000000);
  hostileHeader += "General";

  // The length 4294967300 is 2^32 + 4 and would pass as 4 if cut to 32 bits. The length of the
  // records alone is one short of the stream, because of the zero byte packed with them.
  struct Case {
    const char* name;
    std::string file;
    qePackedTrailer trailer;
    // Whether the message is expected. Lengths of 0 fail silently, while an empty file is
    // reported.
    bool reported;
  } const cases[] = {
      {"packed length beyond the file", packed, Trailer("999999", u), true},
      {"unpacked length beyond 32 bits", packed, Trailer(p, "4294967300"), true},
      {"unpacked length beyond what deflate gives", packed, Trailer(p, "99999999"), true},
      {"unpacked length short of the stream", packed, Trailer(p, std::to_string(records.size())), true},
      {"unpacked length past the stream", packed, Trailer(p, std::to_string(records.size() + 9)), true},
      {"length that is not a number", packed, Trailer(p, u + "x"), true},
      {"negative length", packed, Trailer("-5", u), true},
      {"damaged stream", flipped, Trailer(p, u), true},
      {"plain archive cut in the settings", records.substr(0, records.size() / 2), {}, true},
      {"plain archive with a hostile list count", hostileCount, {}, true},
      {"packed archive with a hostile list count", PackedDocument(hostileCount), 
       Trailer(std::to_string(Pack(hostileCount + '\0').size()), std::to_string(hostileCount.size() + 1)), true},
      {"hostile header section count", hostileHeader, {}, true},
      {"packed lengths of 0", packed, Trailer("0", "0"), false},
      {"empty file", "", {}, true},
  };
  // The outputs are not reset between cases, so they must survive the whole series; one case that
  // changed them would make the later ones fail as well.
  for (const Case& c : cases) {
    qeTest::MsgCapture capture;
    packages_.trailer = c.trailer;
    EXPECT_FALSE(qeReadPackageHeaderAndSettings(&header_, &settings_, Write(c.file).c_str(), packages_))
        << c.name;
    EXPECT_TRUE(Untouched()) << c.name;
    // Compared for equality, so a silent case that reports the message fails too.
    EXPECT_EQ(capture.Contains("Unknown file format."), c.reported) << c.name;
  }
}

TEST_F(PackageHeader, NothingWithoutObjectsPathOrTrailer) {
  const std::string path = Write(LeadingRecords());
  // The file is valid and read as plain, so each call below fails only for the one thing it lacks.
  packages_.trailer = {"plain", "", ""};
  qeTest::MsgCapture capture;
  EXPECT_FALSE(qeReadPackageHeaderAndSettings(nullptr, &settings_, path.c_str(), packages_));
  EXPECT_FALSE(qeReadPackageHeaderAndSettings(&header_, nullptr, path.c_str(), packages_));
  EXPECT_FALSE(qeReadPackageHeaderAndSettings(&header_, &settings_, "", packages_));
  EXPECT_FALSE(qeReadPackageHeaderAndSettings(&header_, &settings_, (path + ".missing").c_str(), packages_));
  // The path and both objects are good again, which leaves the unreadable trailer as the sole
  // reason to fail.
  packages_.readable = false;
  EXPECT_FALSE(qeReadPackageHeaderAndSettings(&header_, &settings_, path.c_str(), packages_));
  EXPECT_TRUE(Untouched());
  // Missing input is not treated as damage: no error or warning is logged.
  EXPECT_EQ(Complaints(capture), 0u);
}

}  // namespace

// A real share package: a packed document built by the package writer,
// listed, extracted and its leading records read through the package
// reader's own trailer reading and settings record.
TEST(PackageHeaderOfAPackage, ReadsTheDocumentTheContainerCarries) {
  qeTest::TempDir tmp;
  qeArchiveString archive;
  qeCadFileHeader written;
  written.SetVersion("16.3.0.0814");
  written.SetBinaryVersion(20200102);
  archive << uint32_t{1};
  written.Write(archive);
  archive << uint32_t{0};
  // The settings are now the share package's own record, which stands where the other tests write
  // the environment record.
  qeSharePackageINI record;
  record.SetAuthor(qeString("Ada"));
  archive << uint32_t{1};
  record.Write(archive);
  const std::string document = PackedDocument(std::string(archive.GetData(), static_cast<size_t>(archive.GetLength())));
  qeTest::WriteFile(tmp.path() + "/board.qed", document);
  // Arbitrary bytes do for the stub, since the package is read here and not run.
  qeTest::WriteFile(tmp.path() + "/stub", "STUB");
  CSelfExtractor writer;
  ASSERT_TRUE(writer.AddFile(tmp.path() + "/board.qed"));
  ASSERT_EQ(writer.CreatePackage(tmp.path() + "/stub", tmp.path() + "/pkg"), QE_PKG_DONE);

  qeExtractorPackageAccess access;
  std::vector<std::string> names;
  ASSERT_EQ(access.ReadTOC(tmp.path() + "/pkg", names), qePackageAccess::TOC_OK);
  ASSERT_EQ(names, std::vector<std::string>{"board.qed"});
  plat::MakeFolder(tmp.path() + "/out");
  // The 0 is the entry's position in the list of names read above.
  ASSERT_TRUE(access.ExtractEntry(tmp.path() + "/pkg", 0, tmp.path() + "/out"));

  qeCadFileHeader header;
  qeSharePackageSettings settings;
  // The same reader now takes the trailer from the extracted document itself. This also confirms
  // that the trailer layout built by hand in this test is one the real reader accepts.
  ASSERT_TRUE(qeReadPackageHeaderAndSettings(&header, &settings, (tmp.path() + "/out/board.qed").c_str(), access));
  EXPECT_STREQ(static_cast<const char*>(header.GetVersion()), "16.3.0.0814");
  EXPECT_EQ(header.GetBinaryVersion(), 20200102u);
  EXPECT_STREQ(static_cast<const char*>(settings.Get().GetAuthor()), "Ada");
}
