// In-process unpacking: ".Z" job files and hostile ".tgz" archives.
#include <string>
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

}  // namespace
