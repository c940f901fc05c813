// Pages prepared ahead of a filling: whatever the helper reaches, the bytes
// are those the caller wrote or left.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/qeMemoryPages.h"

namespace qeTest {
namespace {

using qeLibrary::kHugePageBytes;
using qeLibrary::qeDeleteHugeBlock;
using qeLibrary::qeFreshPagesAhead;
using qeLibrary::qeNewHugeBlock;
using qeLibrary::qePagesAhead;
using qeLibrary::qePrepareHugePages;

// The caller writes the front of a fresh range while the helper prepares
// it, or stops it before it starts, or hands it an empty or reversed range;
// bytes written before, while and after the helper runs all stay.
TEST(MemoryPages, PagesAheadLeaveEveryByte) {
  constexpr size_t kBytes = size_t{24} << 20;
  struct Case {
    size_t from, to;   // the prepared range within the buffer
    size_t written;    // bytes the caller fills while it runs
  };
  for (const Case& c : {Case{0, kBytes, kBytes / 2}, Case{4096, kBytes - 100, kBytes}, Case{0, kBytes, 0},
                        Case{100, 100, 4096}, Case{kBytes, 0, 4096}}) {
    SCOPED_TRACE(c.written);
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kBytes]);
    // The back half holds its pattern before the helper starts.
    for (size_t i = kBytes / 2; i < kBytes; ++i) buffer[i] = static_cast<unsigned char>(i * 7);
    const auto base = reinterpret_cast<uintptr_t>(buffer.get());
    {
      qePagesAhead ahead(base + c.from, base + c.to);
      for (size_t i = 0; i < c.written; ++i) buffer[i] = static_cast<unsigned char>(i * 13);
    }
    for (size_t i = 0; i < kBytes; ++i) {
      const auto expected = static_cast<unsigned char>(i < c.written ? i * 13 : i * 7);
      if (i >= c.written && i < kBytes / 2) continue;  // never written: any value
      ASSERT_EQ(buffer[i], expected) << i;
    }
  }
}

// A fresh range made present ahead: no byte outside it is written, however
// it lies across pages; inside it a byte is the caller's pattern or zero.
TEST(MemoryPages, FreshPagesAheadStayInTheirRange) {
  constexpr size_t kBytes = size_t{8} << 20;
  struct Case {
    size_t from, to;
  };
  for (const Case& c : {Case{0, kBytes}, Case{100, kBytes - 100}, Case{4097, 3 * 4096 + 1}, Case{5000, 5000},
                        Case{kBytes, 0}}) {
    SCOPED_TRACE(c.from);
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kBytes]);
    for (size_t i = 0; i < kBytes; ++i) buffer[i] = static_cast<unsigned char>(i * 7 | 1);
    const auto base = reinterpret_cast<uintptr_t>(buffer.get());
    { qeFreshPagesAhead ahead(base + c.from, base + c.to); }
    for (size_t i = 0; i < kBytes; ++i) {
      const auto pattern = static_cast<unsigned char>(i * 7 | 1);
      if (i >= c.from && i < c.to && buffer[i] == 0) continue;
      ASSERT_EQ(buffer[i], pattern) << i;
    }
  }
}

// Ranges asked for huge pages: across 2 MB boundaries or inside one block,
// starting and ending mid-page, empty or reversed; every byte of the
// buffer, inside the range or beside it, keeps what the caller wrote, and
// the range takes writes afterwards as any memory.
TEST(MemoryPages, HugePagesLeaveEveryByte) {
  constexpr size_t kBytes = size_t{10} << 20;
  struct Case {
    size_t from, to;
  };
  for (const Case& c : {Case{0, kBytes}, Case{123, kBytes - 4097}, Case{(size_t{2} << 20) - 1, (size_t{6} << 20) + 1},
                        Case{4096, (size_t{2} << 20) - 4096}, Case{5000, 5000}, Case{kBytes, 0}}) {
    SCOPED_TRACE(c.from);
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kBytes]);
    for (size_t i = 0; i < kBytes; ++i) buffer[i] = static_cast<unsigned char>(i * 7 | 1);
    const auto base = reinterpret_cast<uintptr_t>(buffer.get());
    qePrepareHugePages(base + c.from, base + c.to);
    for (size_t i = 0; i < kBytes; ++i) ASSERT_EQ(buffer[i], static_cast<unsigned char>(i * 7 | 1)) << i;
    for (size_t i = 0; i < kBytes; i += 4093) buffer[i] = static_cast<unsigned char>(i * 13);
    for (size_t i = 0; i < kBytes; ++i) {
      const auto expected = static_cast<unsigned char>(i % 4093 == 0 ? i * 13 : i * 7 | 1);
      ASSERT_EQ(buffer[i], expected) << i;
    }
  }
}

// Blocks of whole huge pages start on a huge-page boundary, any other size
// anywhere; several live at once, each writable to its last byte and none
// reaching into another, and each freed with its own size.
TEST(MemoryPages, HugeBlocksAreWholeAlignedAndApart) {
  const size_t sizes[] = {kHugePageBytes, 3 * kHugePageBytes, kHugePageBytes + 4096, kHugePageBytes - 1, 100};
  std::vector<std::pair<char*, size_t>> blocks;
  for (int round = 0; round < 2; ++round)
    for (size_t bytes : sizes) {
      char* block = qeNewHugeBlock(bytes);
      ASSERT_NE(block, nullptr) << bytes;
      if (bytes % kHugePageBytes == 0) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kHugePageBytes, 0u) << bytes;
      }
      blocks.emplace_back(block, bytes);
    }
  for (size_t b = 0; b < blocks.size(); ++b) std::memset(blocks[b].first, static_cast<int>(b + 1), blocks[b].second);
  for (size_t b = 0; b < blocks.size(); ++b) {
    const auto [block, bytes] = blocks[b];
    for (size_t i = 0; i < bytes; i += 511) ASSERT_EQ(block[i], static_cast<char>(b + 1)) << b << " at " << i;
    ASSERT_EQ(block[bytes - 1], static_cast<char>(b + 1)) << b;
  }
  for (const auto& [block, bytes] : blocks) qeDeleteHugeBlock(block, bytes);
  qeDeleteHugeBlock(nullptr, kHugePageBytes);  // nothing, as delete of null
}

}  // namespace
}  // namespace qeTest
