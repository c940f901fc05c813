#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/qeArchive.h"
#include "foundation/qeArchiveFill.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

std::vector<uint8_t> Bytes(const qeArchiveString& ar) {
  const uint8_t* data = reinterpret_cast<const uint8_t*>(ar.GetData());
  return std::vector<uint8_t>(data, data + ar.GetLength());
}

void LoadBytes(qeArchiveString& ar, const std::vector<uint8_t>& bytes) {
  ASSERT_TRUE(ar.Load(bytes.data(), static_cast<int32_t>(bytes.size())));
}

int ErrorCount(const qeTest::MsgCapture& capture) {
  int n = 0;
  for (const auto& r : capture.reports()) n += (r.level & 0xFF0000) == QE_LEVEL_ERROR;
  return n;
}

}  // namespace

TEST(ArchiveMemory, IntegersAreLittleEndianInTheirOwnWidth) {
  qeArchiveString ar;
  ar << uint8_t{0xAB} << int16_t{-2} << uint32_t{0x01020304} << true << false << 1.0
     << int64_t{-1};
  const std::vector<uint8_t> expected = {0xAB, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01, 0x01, 0x00,
                                         0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF,
                                         0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(Bytes(ar), expected);

  uint8_t a = 0;
  int16_t b = 0;
  uint32_t c = 0;
  bool d = false, e = true;
  double f = 0;
  int64_t g = 0;
  ar >> a >> b >> c >> d >> e >> f >> g;
  EXPECT_EQ(a, 0xAB);
  EXPECT_EQ(b, -2);
  EXPECT_EQ(c, 0x01020304u);
  EXPECT_TRUE(d);
  EXPECT_FALSE(e);
  EXPECT_EQ(f, 1.0);
  EXPECT_EQ(g, -1);
  EXPECT_FALSE(ar.HasFailed());
  EXPECT_EQ(ar.GetRemaining(), 0);
}

TEST(ArchiveMemory, LengthGrowsByWritesAndKeepsAZeroBehind) {
  qeArchiveString ar;
  EXPECT_EQ(ar.GetVersion(), 1u);
  EXPECT_EQ(ar.GetPendingCode(), 0u);
  EXPECT_EQ(ar.GetCurrentOwner(), nullptr);
  ar.Write("abc", 3);
  ar.Write("defgh", 5);
  EXPECT_EQ(ar.GetLength(), 8);
  EXPECT_TRUE(ar.Write("x", 0));
  EXPECT_EQ(ar.GetLength(), 8);
  EXPECT_EQ(std::string(ar.GetData()), "abcdefgh");
  for (int i = 0; i < 10000; ++i) ar << int32_t{i};
  EXPECT_EQ(ar.GetLength(), 8 + 40000);
  EXPECT_EQ(ar.GetData()[ar.GetLength()], 0);

  // Appending the archive's own bytes survives the buffer's move.
  const int32_t before = ar.GetLength();
  ASSERT_TRUE(ar.Write(ar.GetData(), before));
  EXPECT_EQ(ar.GetLength(), 2 * before);
  EXPECT_EQ(std::memcmp(ar.GetData(), ar.GetData() + before, static_cast<size_t>(before)), 0);
}

TEST(ArchiveMemory, StringsRoundTripWithSixteenBitLength) {
  qeArchiveString ar;
  ar.WriteString(qeString());
  ar.WriteString("");
  ar.WriteString("Top");
  ar.WriteString(qeString("x\ty"));
  const std::vector<uint8_t> expected = {0, 0, 0, 0, 3, 0, 'T', 'o', 'p', 3, 0, 'x', '\t', 'y'};
  EXPECT_EQ(Bytes(ar), expected);
  qeString a("junk"), b, c, d;
  ar.ReadString(a).ReadString(b).ReadString(c).ReadString(d);
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_EQ(c, "Top");
  EXPECT_EQ(d, "x\ty");
}

TEST(ArchiveMemory, StringWithNulReadsTextBeforeItButConsumesAllBytes) {
  qeArchiveString ar;
  LoadBytes(ar, {5, 0, 'a', 'b', 0, 'c', 'd', 7, 0, 0, 0});
  qeString text;
  int32_t after = 0;
  ar.ReadString(text) >> after;
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(after, 7);
}

namespace {

// A memory archive that hands out no bytes in place, so texts are copied
// out as from a file.
class CopyingArchive : public qeArchiveString {
 public:
  const char* ReadInPlace(int) override { return nullptr; }
};

}  // namespace

// Texts read where they lie in memory read as texts copied out: the text up
// to a zero byte, a length running past the end, a text longer than the
// small scratch room, and what follows each.
TEST(ArchiveMemory, TextsReadInPlaceAsCopiedOut) {
  std::vector<std::vector<uint8_t>> cases = {
      {3, 0, 'a', 'b', 'c', 9, 0, 0, 0},
      {4, 0, 0, 'x', 'y', 'z', 1, 0, 0, 0},
      {6, 0, 'a', 'b'},
      {0, 0, 5, 0, 0, 0},
  };
  // A length of 300 (44 + 256), the text, then an int32 2.
  std::vector<uint8_t> big = {44, 1};
  big.resize(big.size() + 300, 'w');
  for (const uint8_t b : {2, 0, 0, 0}) big.push_back(b);
  cases.push_back(big);
  for (const std::vector<uint8_t>& bytes : cases) {
    qeTest::MsgCapture capture;
    qeArchiveString inPlace;
    CopyingArchive copied;
    LoadBytes(inPlace, bytes);
    LoadBytes(copied, bytes);
    qeString a("junk"), b("junk");
    int32_t afterA = -1, afterB = -1;
    inPlace.ReadString(a) >> afterA;
    copied.ReadString(b) >> afterB;
    EXPECT_STREQ(a, b) << bytes.size() << " bytes";
    EXPECT_EQ(a.HasBuffer(), b.HasBuffer());
    EXPECT_EQ(afterA, afterB);
    EXPECT_EQ(inPlace.HasFailed(), copied.HasFailed());
    EXPECT_EQ(inPlace.GetReadPosition(), copied.GetReadPosition());
  }
}

TEST(ArchiveMemory, OverlongTextIsCutWithAgreeingLengthAndWarning) {
  qeTest::MsgCapture capture;
  const std::string longText(70000, 'q');
  qeArchiveString ar;
  ar.WriteString(longText.c_str());
  ar << int32_t{42};
  EXPECT_EQ(ar.GetLength(), 2 + 65535 + 4);
  ASSERT_EQ(capture.count(), 1u);
  EXPECT_EQ(capture.reports()[0].level, QE_LEVEL_WARNING);

  qeString back;
  int32_t marker = 0;
  ar.ReadString(back) >> marker;
  EXPECT_EQ(back.GetLength(), 65535);
  EXPECT_EQ(marker, 42);  // the stream stayed in step
  EXPECT_FALSE(ar.HasFailed());
}

TEST(ArchiveMemory, ReadPastTheEndGivesZerosAndFailsOnce) {
  qeTest::MsgCapture capture;
  qeArchiveString ar;
  LoadBytes(ar, {1, 2, 3});
  uint32_t v = 0xDEADBEEF;
  EXPECT_FALSE(ar.Read(&v, 4));
  EXPECT_EQ(v, 0x030201u);
  EXPECT_TRUE(ar.HasFailed());
  double d = 5;
  ar >> d;
  EXPECT_EQ(d, 0);
  EXPECT_EQ(ErrorCount(capture), 1);
  EXPECT_EQ(ar.GetReadPosition(), 3);
}

// Values read between writes keep their place while the buffer moves, a
// reload starts again at its first byte, and a value cut by the end of the
// bytes is read as far as it goes, with the rest zero.
TEST(ArchiveMemory, ReadsBetweenWritesAndReloadsKeepTheirPlace) {
  qeTest::MsgCapture capture;
  qeArchiveString ar;
  ar << int32_t{11} << int32_t{22};
  int32_t v = 0;
  ar >> v;
  EXPECT_EQ(v, 11);
  for (int i = 0; i < 10000; ++i) ar << int32_t{i};  // the buffer moves
  ar >> v;
  EXPECT_EQ(v, 22);
  EXPECT_EQ(ar.GetReadPosition(), 8);
  EXPECT_EQ(ar.GetRemaining(), 40000);
  for (int i = 0; i < 10000; ++i) {
    ar >> v;
    ASSERT_EQ(v, i);
  }
  EXPECT_EQ(ar.GetRemaining(), 0);
  EXPECT_FALSE(ar.HasFailed());

  LoadBytes(ar, {0x34, 0x12, 0x78});
  int16_t half = 0;
  ar >> half;
  EXPECT_EQ(half, 0x1234);
  uint32_t cut = 0xFFFFFFFF;
  ar >> cut;
  EXPECT_EQ(cut, 0x78u);
  EXPECT_TRUE(ar.HasFailed());
  EXPECT_EQ(ar.GetReadPosition(), 3);
  EXPECT_EQ(ErrorCount(capture), 1);
}

TEST(ArchiveMemory, HostileLengthsAndCountsAreRefusedBeforeAllocating) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"string longer than data", {0xFF, 0xFF, 'a', 'b'}},
      {"huge string list", {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 'a'}},
      {"huge flag map", {0x00, 0x00, 0x00, 0x40, 1, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    qeTest::MsgCapture capture;
    qeArchiveString ar;
    LoadBytes(ar, c.bytes);
    qeString text;
    qeContainerVector<qeString> list;
    qeFlagMap flags;
    if (std::string(c.name) == "string longer than data") ar.ReadString(text);
    if (std::string(c.name) == "huge string list") ar.ReadStringList(list);
    if (std::string(c.name) == "huge flag map") ar.ReadFlagMap(flags);
    EXPECT_TRUE(ar.HasFailed()) << c.name;
    EXPECT_EQ(ErrorCount(capture), 1) << c.name;
    EXPECT_TRUE(text.IsEmpty()) << c.name;
    EXPECT_EQ(list.GetCount(), 0) << c.name;
    EXPECT_EQ(flags.GetCount(), 0) << c.name;
  }
}

TEST(ArchiveMemory, CountsAreCheckedAgainstTheBytesLeftAtTheirEdges) {
  // Eight bytes left: a count fits when its entries take at most those
  // bytes, and only then; a size of at most 0 counts as 1 byte.
  struct Case {
    int64_t count;
    int64_t entryBytes;
    bool fits;
  } cases[] = {
      {8, 1, true},   {9, 1, false},  {4, 2, true},         {5, 2, false},
      {2, 3, true},   {3, 3, false},  {8, 0, true},         {9, -4, false},
      {0, 100, true}, {-7, 1, true},  {1, INT64_MAX, false}, {INT64_MAX / 2 + 1, 2, false},
  };
  for (const Case& c : cases) {
    qeTest::MsgCapture capture;
    qeArchiveString ar;
    LoadBytes(ar, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    uint16_t first = 0;
    ar >> first;
    ASSERT_EQ(ar.GetRemaining(), 8);
    EXPECT_EQ(ar.CheckCount(c.count, c.entryBytes), c.fits) << c.count << " x " << c.entryBytes;
    EXPECT_EQ(ar.HasFailed(), !c.fits) << c.count << " x " << c.entryBytes;
    EXPECT_EQ(ErrorCount(capture), c.fits ? 0 : 1) << c.count << " x " << c.entryBytes;
  }
}

TEST(ArchiveMemory, StringListRoundTripAndResize) {
  qeContainerVector<qeString> list;
  list.Add("alpha");
  list.Add("");
  list.Add("gamma");
  qeArchiveString ar;
  ar.WriteStringList(list);
  EXPECT_EQ(ar.GetLength(), 4 + 7 + 2 + 7);
  qeContainerVector<qeString> back;
  back.Add("old 1");
  back.Add("old 2");
  back.Add("old 3");
  back.Add("old 4");
  ar.ReadStringList(back);
  ASSERT_EQ(back.GetCount(), 3);
  EXPECT_EQ(back.GetAt(0), "alpha");
  EXPECT_TRUE(back.GetAt(1).IsEmpty());
  EXPECT_EQ(back.GetAt(2), "gamma");
}

TEST(ArchiveMemory, PrepareLoadGivesZeroedRoomAndRestartsReading) {
  qeArchiveString ar;
  ar << int32_t{9};
  char* room = ar.PrepareLoad(4);
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(ar.GetLength(), 4);
  EXPECT_EQ(room[0], 0);
  std::memcpy(room, "\x05\x00\x00\x00", 4);
  int32_t v = 0;
  ar >> v;
  EXPECT_EQ(v, 5);
}

// The room is zero whatever the archive held before: a buffer kept from an
// earlier, larger content, and rooms below and above the size from which a
// fresh buffer comes zeroed from the system.
TEST(ArchiveMemory, PrepareLoadRoomIsZeroAfterEarlierContent) {
  struct Case {
    int32_t before;
    int32_t room;
  } const cases[] = {{64, 16}, {3 << 20, 1 << 20}, {3 << 20, 2 << 20}, {16, 2 << 20}, {2 << 20, 3 << 20}};
  for (const Case& c : cases) {
    qeArchiveString ar;
    const std::string earlier(static_cast<size_t>(c.before), '\x5a');
    ASSERT_TRUE(ar.Load(earlier.data(), c.before));
    const char* room = ar.PrepareLoad(c.room);
    ASSERT_NE(room, nullptr);
    ASSERT_EQ(ar.GetLength(), c.room);
    EXPECT_EQ(std::count(room, room + c.room + 1, 0), c.room + 1) << c.before << " then " << c.room;
  }
}

namespace {

// A source that cannot tell its length, like a pipe.
class PipeArchive : public qeArchiveString {
 public:
  int64_t GetRemaining() const override { return -1; }
};

}  // namespace

TEST(ArchiveMemory, StreamOfUnknownLengthGrowsListsWithTheData) {
  qeTest::MsgCapture capture;
  PipeArchive ar;
  const std::vector<uint8_t> bytes = {0xFF, 0xFF, 0xFF, 0x7F, 2, 0, 'o', 'k'};
  LoadBytes(ar, bytes);
  qeContainerVector<qeString> list;
  ar.ReadStringList(list);
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetAt(0), "ok");
  EXPECT_LT(list.GetCapacity(), 100);
  EXPECT_TRUE(ar.HasFailed());  // the rest of the announced list is missing
  EXPECT_EQ(ErrorCount(capture), 1);
}

// Content filled a step at a time while it is read. The reader takes the
// steps itself whenever no other thread is taking one, so it reads the
// content whole whether a producer thread never runs or races it, and a
// fill that ends cut fails the read at the cut.
TEST(ArchiveMemory, FilledContentIsReadWholeWhoeverTakesTheSteps) {
  constexpr int32_t kValues = 5000;
  constexpr int64_t kStepBytes = 96;  // steps end mid-value
  struct Case {
    const char* name;
    bool producerThread;
    int32_t cutAt;  // values written before the fill ends; kValues when whole
  } cases[] = {
      {"no producer thread: the reader steps alone", false, kValues},
      {"a producer thread beside the reader", true, kValues},
      {"a fill cut short", false, kValues / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qeArchiveString ar;
    const int64_t bytes = int64_t{kValues} * 4;
    char* room = ar.PrepareLoad(static_cast<int32_t>(bytes));
    ASSERT_NE(room, nullptr);
    std::vector<char> source(static_cast<size_t>(bytes));
    for (int32_t i = 0; i < kValues; ++i) std::memcpy(source.data() + 4 * i, &i, 4);
    const int64_t cut = int64_t{c.cutAt} * 4;
    int64_t written = 0;
    std::atomic<int> steps{0};
    qeArchiveFill fill([&]() -> qeArchiveFill::Progress {
      steps.fetch_add(1);
      const int64_t n = std::min(kStepBytes, cut - written);
      std::memcpy(room + written, source.data() + written, static_cast<size_t>(n));
      written += n;
      return {written, written == cut, written == bytes};
    });
    ar.SetFill(&fill);
    std::thread producer;
    if (c.producerThread)
      producer = std::thread([&fill] {
        while (fill.StepOrWait()) {
        }
      });
    qeTest::MsgCapture capture;
    int32_t read = 0, value = 0;
    while (read < kValues && (ar >> value, !ar.HasFailed()) && value == read) ++read;
    const bool whole = ar.WaitWhole();
    if (producer.joinable()) producer.join();
    EXPECT_EQ(read, c.cutAt);
    EXPECT_EQ(whole, c.cutAt == kValues);
    EXPECT_EQ(steps.load(), static_cast<int>((cut + kStepBytes - 1) / kStepBytes));
  }
}
