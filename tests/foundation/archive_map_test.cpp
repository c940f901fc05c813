/*
 * Fixes the byte layout of the archive's map records and how their readers handle existing
 * entries, empty or null maps, cut data and random bytes. A test either writes maps into a memory
 * archive and compares bytes or lengths, or loads hand-made bytes and reads them. One archive can
 * serve both directions, since writes append while reads advance from the first byte, so records
 * must be read in the order written. The plain filter map holds raw pointers, which the test using
 * it deletes itself.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "foundation/qeArchive.h"
#include "foundation/qeObjectFilter.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

std::vector<uint8_t> Bytes(const qeArchiveString& ar) {
  const uint8_t* data = reinterpret_cast<const uint8_t*>(ar.GetData());
  return std::vector<uint8_t>(data, data + ar.GetLength());
}

}  // namespace

TEST(ArchiveMaps, FlagMapHasTheDocumentedFourteenBytes) {
  qeFlagMap map;
  map.SetAt(5, false);
  map.SetAt(1, true);
  qeArchiveString ar;
  ar.WriteFlagMap(map);
  // A count of 2, then a key and a flag byte per entry: 4 + 2 * (4 + 1) = 14. Keys are written in
  // ascending order, so 1 comes first although 5 was set first.
  const std::vector<uint8_t> expected = {2, 0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 0, 0, 0};
  EXPECT_EQ(Bytes(ar), expected);

  // Reading into a fresh map and writing again gives the same bytes.
  qeFlagMap back;
  ar.ReadFlagMap(back);
  qeArchiveString again;
  again.WriteFlagMap(back);
  EXPECT_EQ(Bytes(again), expected);
}

TEST(ArchiveMaps, ReadersMergeIntoExistingEntries) {
  qeArchiveString ar;
  // The record holds 1 as true and 7 as false. Reading adds 1, overwrites 7 and leaves 3 alone,
  // which gives three entries.
  const std::vector<uint8_t> bytes = {2, 0, 0, 0, 1, 0, 0, 0, 1, 7, 0, 0, 0, 0};
  ar.Load(bytes.data(), static_cast<int32_t>(bytes.size()));
  qeFlagMap map;
  map.SetAt(7, true);
  map.SetAt(3, true);
  ar.ReadFlagMap(map);
  EXPECT_EQ(map.GetCount(), 3);
  EXPECT_TRUE(map.Lookup(1));
  EXPECT_FALSE(map.Lookup(7));
  EXPECT_TRUE(map.Lookup(3));
}

TEST(ArchiveMaps, EmptyAndMissingMaps) {
  qeArchiveString ar;
  ar.WriteFlagMap(qeFlagMap());
  ar.WriteFlagMap(static_cast<const qeFlagMap*>(nullptr));
  // An empty map and a null pointer are both stored as a four-byte zero count, hence eight zero
  // bytes.
  EXPECT_EQ(Bytes(ar), std::vector<uint8_t>(8, 0));
  qeFlagMap* created = nullptr;
  qeFlagMap existing;
  qeFlagMap* kept = &existing;
  // On a zero count a null pointer stays null, with no map created, and an existing map keeps its
  // address.
  ar.ReadFlagMap(created).ReadFlagMap(kept);
  EXPECT_EQ(created, nullptr);
  EXPECT_EQ(kept, &existing);
}

TEST(ArchiveMaps, NumberAndNameMapsRoundTrip) {
  qeUIntMap numbers;
  numbers.SetAt(0x10002001, 0xE0000000);
  numbers.SetAt(4094, 1);
  qeNameUIntMap names;
  names.SetAt("GND", 3);
  names.SetAt("", 9);
  qeSignedFlagMap sheets;
  sheets.SetAt(-1, true);
  sheets.SetAt(4, false);

  qeArchiveString ar;
  ar.WriteUIntMap(numbers).WriteNameUIntMap(names).WriteFlagMap(sheets);
  // Two 8-byte pairs in the number map; in the name map, the empty name takes 2 + 4 and GND 5 + 4;
  // two 5-byte pairs in the flag map. With a 4-byte count each, that is 20 + 19 + 14 = 53.
  EXPECT_EQ(ar.GetLength(), (4 + 16) + (4 + 2 + 4 + 5 + 4) + (4 + 10));

  qeUIntMap n2;
  qeNameUIntMap m2;
  qeSignedFlagMap s2;
  ar.ReadUIntMap(n2).ReadNameUIntMap(m2).ReadFlagMap(s2);
  EXPECT_EQ(n2.Lookup(0x10002001), 0xE0000000u);
  EXPECT_EQ(n2.Lookup(4094), 1u);
  EXPECT_EQ(m2.GetCount(), 2);
  EXPECT_EQ(m2.Lookup(qeString("")), 9u);
  EXPECT_EQ(m2.Lookup(qeString("GND")), 3u);
  EXPECT_TRUE(s2.Lookup(-1));
  EXPECT_EQ(s2.GetCount(), 2);
  EXPECT_FALSE(ar.HasFailed());
}

TEST(ArchiveMaps, FilterMapStoresNullForEmptyInnerMaps) {
  qeFlagMap* filled = new qeFlagMap;
  filled->SetAt(1, true);
  qeFilterMap map;
  map.SetAt(0x01020203, filled);
  map.SetAt(0x01020101, new qeFlagMap);
  map.SetAt(0x01020102, nullptr);
  qeArchiveString ar;
  ar.WriteFilterMap(map);
  // Class keys are written in ascending order, low byte first, so 0x01020101 leads although it was
  // set second. The empty and the null inner map both become a zero count; the filled one is count
  // 1, key 1, flag 1.
  const std::vector<uint8_t> expected = {3, 0, 0, 0, 0x01, 0x01, 0x02, 0x01, 0, 0, 0, 0,
                                         0x02, 0x01, 0x02, 0x01, 0, 0, 0, 0,
                                         0x03, 0x02, 0x02, 0x01, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(Bytes(ar), expected);

  qeFilterMap back;
  ar.ReadFilterMap(back);
  EXPECT_EQ(back.GetCount(), 3);
  // The empty map that was written comes back as null, since the bytes do not tell it from a null
  // one.
  EXPECT_EQ(back.Lookup(0x01020101), nullptr);
  EXPECT_EQ(back.Lookup(0x01020102), nullptr);
  ASSERT_NE(back.Lookup(0x01020203), nullptr);
  EXPECT_TRUE(back.Lookup(0x01020203)->Lookup(1));
  // GetNext returns the stored pointer and also moves the iterator on, so the loop head has no
  // increment. Deleting the null entries does nothing.
  for (qeFilterMap* m : {&map, &back})
    for (auto it = m->GetIterator(); it.GetNode() != nullptr;) delete it.GetNext();
}

TEST(ArchiveMaps, TruncatedFilterMapLeaksNothingAndStops) {
  qeArchiveString ar;
  // Two classes announced, the second inner map cut short.
  const std::vector<uint8_t> bytes = {2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 1,
                                      2, 0, 0, 0, 2, 0, 0, 0};
  ar.Load(bytes.data(), static_cast<int32_t>(bytes.size()));
  qeObjectFilter filter;
  filter.Read(ar);
  EXPECT_TRUE(ar.HasFailed());
  EXPECT_TRUE(filter.Lookup(1, 4));
  // Class 2 announces two items with no bytes left for them, so it is not entered at all, while
  // the finished class 1 stays.
  EXPECT_EQ(filter.GetMap().GetCount(), 1);
}

TEST(ArchiveMaps, GarbageInputEndsInAFailureNeverACrash) {
  // Random bytes through every reader: each run either reads cleanly or
  // fails the archive, without reading past the data or allocating for
  // counts the data cannot hold.
  qeTest::MsgCapture capture;
  // The fixed seed gives the same 300 inputs on every run, so a failing one can be repeated.
  std::mt19937 random(20190324);
  for (int run = 0; run < 300; ++run) {
    std::vector<uint8_t> bytes(random() % 64);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    qeArchiveString ar;
    ar.Load(bytes.data(), static_cast<int32_t>(bytes.size()));
    qeObjectFilter filter;
    qeUIntMap numbers;
    qeNameUIntMap names;
    qeContainerVector<qeString> list;
    qeFlagMap* flags = nullptr;
    switch (run % 5) {
      case 0: filter.Read(ar); break;
      case 1: ar.ReadUIntMap(numbers); break;
      case 2: ar.ReadNameUIntMap(names); break;
      case 3: ar.ReadStringList(list); break;
      case 4: ar.ReadFlagMap(flags); break;
    }
    EXPECT_LE(ar.GetReadPosition(), ar.GetLength());
    // At most 63 bytes are loaded, 4 of them for the count. A text needs at least 2 bytes and a
    // number pair 8, so 29 texts or 7 pairs can fit, just under these limits.
    EXPECT_LE(list.GetCount(), 32);
    EXPECT_LE(numbers.GetCount(), 8);
    // Still null in the four cases that do not read into it, where delete does nothing.
    delete flags;
  }
}
