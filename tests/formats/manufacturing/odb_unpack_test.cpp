// In-process unpacking: ".Z" job files and hostile ".tgz" archives.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "formats/framework/qeManagedBoard.h"
#include "formats/manufacturing/qeOdbUnpack.h"
#include "formats/manufacturing/qePcbParserODBView.h"
#include "foundation/qeMsg.h"
#include "odb_support.h"
#include "platform/files.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using qeTest::OdbData;
using qeTest::OdbSandbox;
using qeTest::TarEntry;

namespace {

std::string ReadFile(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(plat::ReadWholeFile(path, bytes)) << path;
  return bytes;
}

TEST(OdbLzw, DecodesWhatCompressWroteAtEveryCodeWidth) {
  const std::string plain = ReadFile(OdbData("lzw_words.txt"));
  for (const char* name : {"lzw_words_b10.Z", "lzw_words_b12.Z", "lzw_words_b16.Z"}) {
    std::string out, reason;
    ASSERT_TRUE(qeOdbDecompressZ(ReadFile(OdbData(name)), out, reason, 1 << 20)) << name << ": " << reason;
    EXPECT_EQ(out, plain) << name;
  }
  std::string out, reason;
  ASSERT_TRUE(qeOdbDecompressZ(ReadFile(OdbData("demo_z/matrix/matrix.Z")), out, reason, 1 << 20)) << reason;
  EXPECT_EQ(out, ReadFile(OdbData("demo/matrix/matrix")));
}

TEST(OdbLzw, DamagedDataIsRefused) {
  const std::string good = ReadFile(OdbData("lzw_words_b16.Z"));
  std::string flipped = good;
  for (size_t i = 40; i < flipped.size(); i += 97) flipped[i] = static_cast<char>(flipped[i] ^ 0xFF);
  const struct {
    const char* name;
    std::string bytes;
    int64_t bound;
  } cases[] = {
      {"not compress data", "plain text", 1 << 20},
      {"header only", std::string("\x1f\x9d", 2), 1 << 20},
      {"code width 17", std::string("\x1f\x9d\x91\x41\x00", 5), 1 << 20},
      {"code width 8", std::string("\x1f\x9d\x88\x41\x00", 5), 1 << 20},
      {"beyond the bound", good, 1000},
  };
  for (const auto& c : cases) {
    std::string out, reason;
    EXPECT_FALSE(qeOdbDecompressZ(c.bytes, out, reason, c.bound)) << c.name;
    EXPECT_FALSE(reason.empty()) << c.name;
    EXPECT_LE(out.size(), static_cast<size_t>(c.bound)) << c.name;
  }
  // Flipped bits either decode to something else or are refused; never a
  // crash or a read past the input.
  std::string out, reason;
  qeOdbDecompressZ(flipped, out, reason, 1 << 20);
}

TEST(OdbExtract, WritesTheTreeBelowTheTarget) {
  OdbSandbox box;
  box.Write("in/a.tgz", qeTest::Gzip(qeTest::Tar({{"job/", "", '5'},
                                                 {"./job/misc/info", "UNITS=MM\n"},
                                                 {"job//matrix/matrix", "x"},
                                                 {"job/inside", "", '2', "misc/info"}})));
  plat::MakeFolder(box.Path("out"));
  stOdbUnpackResult result;
  ASSERT_TRUE(qeOdbExtractTgz(box.Path("in/a.tgz"), box.Path("out"), result)) << result.reason;
  EXPECT_EQ(result.firstTop, "job");
  EXPECT_EQ(result.nEntries, 4);
  EXPECT_EQ(box.List("out"), (std::vector<std::string>{"out/job", "out/job/matrix", "out/job/matrix/matrix",
                                                       "out/job/misc", "out/job/misc/info"}));
  EXPECT_EQ(ReadFile(box.Path("out/job/misc/info")), "UNITS=MM\n");
}

// Several gzip members read as one stream: the tests build big archives
// from one member repeated.
std::string Repeat(const std::string& member, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += member;
  return out;
}

struct HostileCase {
  const char* name;
  std::string bytes;
  const char* reason;  // a fragment of the logged reason
};

std::vector<HostileCase> HostileArchives(const OdbSandbox& box) {
  const std::string job = qeTest::Tar({{"x/misc/info", "UNITS=MM\n"}, {"x/matrix/matrix", ""}, {"x/steps/", "", '5'}}, false);
  std::string demo;
  plat::ReadWholeFile(OdbData("demo.tgz"), demo);
  // A header that declares 4 GB of zeros, then the zeros, 16 MB a member.
  TarEntry bomb{"x/bomb", "", '0', "", int64_t{4} << 30};
  const std::string zeros16(16 << 20, '\0');
  const std::string bombBytes = qeTest::Gzip(qeTest::TarHeader(bomb) + zeros16, 9) + Repeat(qeTest::Gzip(zeros16, 9), 255);
  // A million empty entries: 10,000 headers a member.
  std::string headers;
  for (int i = 0; i < 10000; ++i) headers += qeTest::TarHeader({"x/e", "", '0'});
  const std::string million = Repeat(qeTest::Gzip(headers, 9), 100);
  return {
      {"dot-dot entry", qeTest::Gzip(job + qeTest::Tar({{"x/../../evil", "owned"}})), "outside the archive"},
      {"dot-dot inside", qeTest::Gzip(job + qeTest::Tar({{"x/steps/../../evil", "owned"}})), "outside the archive"},
      {"absolute entry", qeTest::Gzip(job + qeTest::Tar({{box.Path("evil"), "owned"}})), "outside the archive"},
      {"backslash entry", qeTest::Gzip(job + qeTest::Tar({{"x\\..\\evil", "owned"}})), "outside the archive"},
      {"link leading up", qeTest::Gzip(job + qeTest::Tar({{"x/l", "", '2', "../../.."}, {"x/l/evil", "owned"}})), "leads outside"},
      {"absolute link", qeTest::Gzip(job + qeTest::Tar({{"x/l", "", '2', box.Root()}, {"x/l/evil", "owned"}})), "leads outside"},
      {"hard link out", qeTest::Gzip(job + qeTest::Tar({{"x/h", "", '1', "/etc/passwd"}})), "leads outside"},
      {"gzip bomb", bombBytes, "expands beyond"},
      {"truncated", demo.substr(0, demo.size() / 2), "truncated"},
      {"not gzip", "This is not an archive at all.\n", "not gzip"},
      {"plain tar", job + qeTest::Tar({}), "not gzip"},
      {"tar cut inside a file", qeTest::Gzip(job + qeTest::TarHeader({"x/cut", "", '0', "", 5000}) + std::string(100, 'a')), "ends inside"},
      {"damaged header", qeTest::Gzip(std::string(512, 'z')), "damaged"},
      {"million empty entries", million, "more than 100000 entries"},
  };
}

TEST(OdbExtract, HostileArchivesAreRefusedAndLeaveNothingBehind) {
  OdbSandbox box;
  const std::string failure(static_cast<const char*>(qeMsgLookup("QEMSG_QED_ODB_INVALID_COMPRESSION")));
  for (const HostileCase& c : HostileArchives(box)) {
    SCOPED_TRACE(c.name);
    box.Write("in/x.tgz", c.bytes);
    qeTest::MsgCapture capture;
    uint32_t thrown = 0;
    {
      qeManagedBoard document;
      qePcbParserODBView reader(qeFile(box.Path("in/x.tgz").c_str()));
      try {
        reader.Parse(&document.board);
      } catch (uint32_t code) {
        thrown = code;
      }
      EXPECT_TRUE(reader.GetUnpackFolder().empty());
      EXPECT_EQ(reader.GetCurStep(), 1);
    }
    EXPECT_EQ(thrown, 0x2000010u);
    EXPECT_TRUE(capture.Contains(failure));
    EXPECT_TRUE(capture.Contains(c.reason)) << "logged reason should mention: " << c.reason;
    // Only the input and the (empty) work folder are left in the sandbox.
    EXPECT_EQ(box.List(), (std::vector<std::string>{"in", "in/x.tgz", "norvane"}));
  }
}

TEST(OdbExtract, ArchivesWithoutAJobFolder) {
  OdbSandbox box;
  const struct {
    const char* name;
    std::string bytes;
    const char* key;
  } cases[] = {
      // The job folder would be the file itself: no job there.
      {"first entry a file", qeTest::Gzip(qeTest::Tar({{"readme.txt", "hello"}, {"x/misc/info", ""}})),
       "QEMSG_PCBPARSER_INVALIDFORMAT"},
      {"no entries", qeTest::Gzip(qeTest::Tar({})), "QEMSG_QED_ODB_INVALID_COMPRESSION"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    box.Write("in/y.tgz", c.bytes);
    qeTest::MsgCapture capture;
    uint32_t thrown = 0;
    {
      qeManagedBoard document;
      qePcbParserODBView reader(qeFile(box.Path("in/y.tgz").c_str()));
      try {
        reader.Parse(&document.board);
      } catch (uint32_t code) {
        thrown = code;
      }
    }
    EXPECT_EQ(thrown, 0x2000010u);
    EXPECT_TRUE(capture.Contains(static_cast<const char*>(qeMsgLookup(c.key))));
    EXPECT_EQ(box.List(), (std::vector<std::string>{"in", "in/y.tgz", "norvane"}));
  }
}

std::string Sparse(int64_t size, std::initializer_list<std::pair<int64_t, const char*>> pieces) {
  std::string bytes(static_cast<size_t>(size), '\0');
  for (const auto& [at, text] : pieces) bytes.replace(static_cast<size_t>(at), std::strlen(text), text);
  return bytes;
}

// Debian ncompress on an empty file (the header alone) is read. At its
// narrowest codes (9 bits), once the table is full, the codes stay 9 bits
// wide where libarchive widens them: such a file is refused, and the reason
// says why rather than calling it damaged.
TEST(OdbLzw, EmptyFilesAreReadAndFullNineBitTablesRefused) {
  std::string out = "stale", reason;
  ASSERT_TRUE(qeOdbDecompressZ(ReadFile(OdbData("empty.Z")), out, reason, 1 << 20)) << reason;
  EXPECT_EQ(out, "");
  EXPECT_FALSE(qeOdbDecompressZ(ReadFile(OdbData("lzw_words_b9.Z")), out, reason, 1 << 20));
  EXPECT_NE(reason.find("9-bit codes"), std::string::npos) << reason;
}

// Archives written by GNU tar 1.34 (make_archives.sh) in forms a job
// exporter may pick: pax headers for a name too long for the tar header and
// for a name in UTF-8 (kept as stored whatever the locale), and sparse files
// in the GNU and the pax form, read with their holes as zeros.
TEST(OdbExtract, ReadsPaxNamesAndSparseFilesWrittenByGnuTar) {
  const std::string longStep = "step_" + std::string(124, '0') + "7";
  const std::string longLayer = "layer_" + std::string(123, '0') + "3";
  const std::string features = ReadFile(OdbData("demo/steps/pcb/layers/top/features"));
  const std::string hole = Sparse(1 << 20, {{0, "HEAD"}, {409600, "MIDDLE"}});
  const struct {
    const char* archive;
    const char* top;
    std::string file;
    std::string bytes;
  } cases[] = {
      {"pax_long_path.tgz", "paxjob", "paxjob/steps/" + longStep + "/layers/" + longLayer + "/features", features},
      {"pax_utf8_name.tgz", "j\xC3\xB6" "b", "j\xC3\xB6" "b/misc/info", "UNITS=INCH\n"},
      {"sparse_gnu.tgz", "sparsejob", "sparsejob/misc/hole.bin", hole},
      {"sparse_pax.tgz", "sparsejob", "sparsejob/misc/hole.bin", hole},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    OdbSandbox box;
    plat::MakeFolder(box.Path("out"));
    stOdbUnpackResult result;
    ASSERT_TRUE(qeOdbExtractTgz(OdbData(c.archive), box.Path("out"), result)) << result.reason;
    EXPECT_EQ(result.firstTop, c.top);
    EXPECT_EQ(result.nBytes, static_cast<int64_t>(c.bytes.size() + (c.file.find("/misc/info") == std::string::npos ? 11 : 0)));
    EXPECT_EQ(ReadFile(box.Path("out/" + c.file)), c.bytes);
    EXPECT_EQ(ReadFile(box.Path("out/" + std::string(c.top) + "/misc/info")), "UNITS=INCH\n");
  }
}

// "<length> key=value\n", the length counting itself.
std::string PaxRecord(const std::string& key, const std::string& value) {
  const std::string body = " " + key + "=" + value + "\n";
  size_t length = body.size() + 1;
  while (std::to_string(length).size() + body.size() != length) ++length;
  return std::to_string(length) + body;
}

// Names and sizes that reach the extractor only through a pax header, a GNU
// long-name record or a sparse map are held to the same rules as the plain
// header's; damage the library passes on as a warning, or reports without a
// message, still refuses the archive with a reason.
TEST(OdbExtract, ExtendedHeadersAndQuietDamageAreRefused) {
  OdbSandbox box;
  const std::string job = qeTest::Tar({{"x/misc/info", "UNITS=MM\n"}}, false);
  const auto pax = [](const std::string& records) { return qeTest::Tar({{"x/PaxHeader", records, 'x'}}, false); };
  std::string sparseBomb;  // GNU tar's map of a 64 GB file that is one hole
  plat::ReadWholeFile(OdbData("sparse_bomb.tgz"), sparseBomb);
  const std::string whole = qeTest::Gzip(job + qeTest::Tar({{"x/fine", "a"}}));
  std::string chain;  // long-name records, one after another, with no entry between
  for (int i = 0; i < 200; ++i) chain += qeTest::Tar({{"././@LongLink", "x/n" + std::to_string(i), 'L'}}, false);
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"pax path up", qeTest::Gzip(job + pax(PaxRecord("path", "x/../../evil")) + qeTest::Tar({{"x/fine", "owned"}})),
       "outside the archive"},
      {"pax path absolute", qeTest::Gzip(job + pax(PaxRecord("path", box.Path("evil"))) + qeTest::Tar({{"x/fine", "owned"}})),
       "outside the archive"},
      {"pax link out", qeTest::Gzip(job + pax(PaxRecord("linkpath", "../../..")) + qeTest::Tar({{"x/l", "", '2', "fine"}})),
       "leads outside"},
      {"pax path too long", qeTest::Gzip(job + pax(PaxRecord("path", "x/" + std::string(5000, 'n'))) + qeTest::Tar({{"x/fine", "a"}})),
       "too long"},
      {"GNU long name up", qeTest::Gzip(job + qeTest::Tar({{"././@LongLink", "x/../../evil", 'L'}, {"x/fine", "owned"}})),
       "outside the archive"},
      {"sparse bomb", sparseBomb, "expands beyond"},
      {"long-name chain", qeTest::Gzip(job + chain + qeTest::Tar({{"x/fine", "a"}})), "damaged"},
      {"gzip trailer cut", whole.substr(0, whole.size() - 5), "truncated"},
      {"malformed pax record", qeTest::Gzip(job + pax("9 path=x/fine\n") + qeTest::Tar({{"x/fine", "a"}})), "damaged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    box.Write("in/x.tgz", c.bytes);
    plat::RemoveTree(box.Path("out"));
    plat::MakeFolder(box.Path("out"));
    stOdbUnpackResult result;
    EXPECT_FALSE(qeOdbExtractTgz(box.Path("in/x.tgz"), box.Path("out"), result));
    EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
    for (const std::string& path : box.List()) EXPECT_TRUE(path == "in" || path == "in/x.tgz" || path.rfind("out", 0) == 0) << path;
    EXPECT_FALSE(plat::PathExists(box.Path("out/x/fine")));
  }
}

}  // namespace
