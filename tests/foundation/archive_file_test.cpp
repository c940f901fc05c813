/*
 * Runs the file-backed archive against real files in the working directory and compares it with
 * the memory archive. The first test sends the same records to both, compares the bytes, and reads
 * the file back in the order written. The failure tests give it too few bytes, an impossible
 * count, a full device or no file, and expect zeroed values and a failed state that stays set.
 * Where errors are counted, the message capture is created before the archive calls that report
 * them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/qeArchiveFile.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

std::string TempPath(const char* name) { return std::string("archive_file_test_") + name; }

void WriteRaw(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The mask compares bits 16 to 23 of the level, so differences in the other bits do not matter;
// each match adds 1.
int ErrorCount(const qeTest::MsgCapture& capture) {
  int n = 0;
  for (const auto& r : capture.reports()) n += (r.level & 0xFF0000) == QE_LEVEL_ERROR;
  return n;
}

}  // namespace

TEST(ArchiveFile, RoundTripMatchesMemoryArchiveBytes) {
  const std::string path = TempPath("roundtrip.bin");
  qeFlagMap flags;
  flags.SetAt(5, false);
  flags.SetAt(1, true);
  qeContainerVector<qeString> names;
  names.Add("U1");
  names.Add("");

  qeArchiveString memory;
  qeArchiveFile out(path.c_str());
  ASSERT_TRUE(out.OpenWrite());
  // Going through the base class pointer makes both archives run the very same calls, so a
  // difference in the bytes can come from the archives alone.
  for (qeArchive* ar : {static_cast<qeArchive*>(&memory), static_cast<qeArchive*>(&out)})
    (*ar << int32_t{-7} << true).WriteString("Top").WriteFlagMap(flags).WriteStringList(names);
  // The file must be closed before it is opened again below, because small records stay in the
  // stream's buffer until then.
  EXPECT_TRUE(out.Close());

  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<char> bytes(1024);
  // The records take 34 bytes (4 + 1 + 5 + 14 + 10), so 1024 is ample room and resize trims the
  // buffer to what was read.
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            std::string(memory.GetData(), memory.GetLength()));

  qeArchiveFile in(path.c_str());
  ASSERT_TRUE(in.OpenRead());
  EXPECT_EQ(in.GetRemaining(), memory.GetLength());
  int32_t n = 0;
  bool b = false;
  qeString text;
  qeFlagMap flags2;
  qeContainerVector<qeString> names2;
  (in >> n >> b).ReadString(text).ReadFlagMap(flags2).ReadStringList(names2);
  EXPECT_EQ(n, -7);
  EXPECT_TRUE(b);
  EXPECT_EQ(text, "Top");
  EXPECT_TRUE(flags2.Lookup(1));
  EXPECT_EQ(flags2.GetCount(), 2);
  ASSERT_EQ(names2.GetCount(), 2);
  EXPECT_EQ(names2.GetAt(0), "U1");
  EXPECT_EQ(in.GetRemaining(), 0);
  EXPECT_TRUE(in.Close());
  std::remove(path.c_str());
}

TEST(ArchiveFile, ShortReadIsReportedAndZeroFilled) {
  const std::string path = TempPath("short.bin");
  WriteRaw(path, {1, 2, 3});
  qeTest::MsgCapture capture;
  qeArchiveFile in(path.c_str());
  ASSERT_TRUE(in.OpenRead());
  uint32_t v = 0xFFFFFFFF;
  EXPECT_FALSE(in.Read(&v, 4));
  // The three bytes present fill the low end of the value, and the missing high byte becomes 0
  // instead of keeping its earlier 0xFF.
  EXPECT_EQ(v, 0x030201u);
  EXPECT_TRUE(in.HasFailed());
  // Close also returns the failure of the earlier read, but adds no second error report.
  EXPECT_FALSE(in.Close());
  EXPECT_EQ(ErrorCount(capture), 1);
  std::remove(path.c_str());
}

TEST(ArchiveFile, HostileCountInFileIsRefused) {
  const std::string path = TempPath("hostile.bin");
  // Low byte first, the count is 0x7FFFFFFF with two bytes left behind it, so no entry is added.
  WriteRaw(path, {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'});
  qeTest::MsgCapture capture;
  qeArchiveFile in(path.c_str());
  ASSERT_TRUE(in.OpenRead());
  qeContainerVector<qeString> list;
  in.ReadStringList(list);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_TRUE(in.HasFailed());
  EXPECT_EQ(ErrorCount(capture), 1);
  std::remove(path.c_str());
}

TEST(ArchiveFile, FailedWritesAreNoticed) {
  // On Linux this device opens normally and fails writes as if the disk were full; elsewhere the
  // test is skipped.
  std::FILE* probe = std::fopen("/dev/full", "wb");
  if (probe == nullptr) GTEST_SKIP() << "no /dev/full";
  std::fclose(probe);
  qeTest::MsgCapture capture;

  // A small record sits in the stream's buffer: the failure shows at Close.
  qeArchiveFile small("/dev/full");
  ASSERT_TRUE(small.OpenWrite());
  small << int32_t{1};
  EXPECT_FALSE(small.Close());
  EXPECT_TRUE(small.HasFailed());

  // A large one fails in Write itself, and later writes move nothing.
  qeArchiveFile large("/dev/full");
  ASSERT_TRUE(large.OpenWrite());
  const std::vector<char> block(1 << 20, 'x');
  EXPECT_FALSE(large.Write(block.data(), static_cast<int>(block.size())));
  EXPECT_FALSE(large.Write("y", 1));
  EXPECT_FALSE(large.Close());
  // A lower bound, so the exact number of reports per archive is left open.
  EXPECT_GE(ErrorCount(capture), 2);
}

TEST(ArchiveFile, NotOpenedFileFailsInsteadOfCrashing) {
  qeTest::MsgCapture capture;
  qeArchiveFile missing(TempPath("does-not-exist.bin").c_str());
  EXPECT_FALSE(missing.OpenRead());
  // Starts nonzero, so the 0 below shows that the failed read really wrote the value.
  int32_t v = 5;
  missing >> v;
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(missing.HasFailed());
  EXPECT_FALSE(missing.Write("a", 1));
}

TEST(ArchiveFile, FilePathRecord) {
  qeArchiveString ar;
  qeFile source("C:\\designs\\board.qed");
  ar.WriteFilePath(source);
  qeFile target;
  ar.ReadFilePath(target);
  EXPECT_EQ(target.GetPath(), "C:\\designs\\board.qed");
  EXPECT_EQ(target.GetFileName(), "board.qed");
  EXPECT_EQ(target.GetExtension(), "qed");
}
