/*
 * Checks the filter that keeps a map of item flags per class, and how it passes through an
 * archive. SetAt makes entries for exact class and item pairs, and Lookup answers false for
 * whatever has no entry. Read replaces the filter's content and leaves the archive behind its
 * record, so filters written in a row are read back in that order. Hand-made bytes bring in what
 * the SetAt calls here do not: null inner maps and classes named more than once.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/qeArchive.h"
#include "foundation/qeObjectFilter.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

TEST(ObjectFilter, LookupIsExact) {
  qeObjectFilter filter;
  EXPECT_FALSE(filter.Lookup(0x01020203, 1));
  filter.SetAt(0x01020203, 1, true);
  EXPECT_TRUE(filter.Lookup(0x01020203, 1));
  EXPECT_FALSE(filter.Lookup(0x01020203, 4094));
  // The constant for all items is looked up like an ordinary item number, so an entry for item 1
  // does not answer for it.
  EXPECT_FALSE(filter.Lookup(0x01020203, QE_FILTER_ALL_ITEMS));
  EXPECT_FALSE(filter.Lookup(0x01020204, 1));
  filter.SetAt(0x01020203, 1, false);
  EXPECT_FALSE(filter.Lookup(0x01020203, 1));
}

TEST(ObjectFilter, WriteReadReplacesContent) {
  qeObjectFilter empty;
  qeArchiveString ar;
  empty.Write(ar);
  EXPECT_EQ(ar.GetLength(), 4);

  qeObjectFilter source;
  source.SetAt(7, 2, true);
  source.SetAt(3, 9, false);
  // Appended behind the 4-byte empty filter, so the first Read below gets the empty one and the
  // second gets this.
  source.Write(ar);

  qeObjectFilter target;
  target.SetAt(100, 100, true);
  target.Read(ar);  // the empty filter
  EXPECT_EQ(target.GetMap().GetCount(), 0);
  target.SetAt(100, 100, true);
  target.Read(ar);
  EXPECT_FALSE(target.Lookup(100, 100));
  EXPECT_TRUE(target.Lookup(7, 2));
  EXPECT_EQ(target.GetMap().GetCount(), 2);
  // An item set to false is still a stored entry, so class 3 comes back with one item.
  EXPECT_EQ(target.GetMap().Lookup(3)->GetCount(), 1);
}

TEST(ObjectFilter, CopyFromSkipsNullInnerMaps) {
  qeArchiveString ar;
  // Class 1 has an item count of 0 and is read as a null inner map; class 2 holds item 5 as true.
  const std::vector<uint8_t> bytes = {2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                      2, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 1};
  ar.Load(bytes.data(), static_cast<int32_t>(bytes.size()));
  qeObjectFilter read;
  read.Read(ar);
  EXPECT_EQ(read.GetMap().GetCount(), 2);
  EXPECT_EQ(read.GetMap().Lookup(1), nullptr);
  EXPECT_FALSE(read.Lookup(1, 0));

  qeObjectFilter copy;
  copy.SetAt(9, 9, true);
  copy.CopyFrom(&read);
  EXPECT_EQ(copy.GetMap().GetCount(), 1);
  EXPECT_TRUE(copy.Lookup(2, 5));
  // Source and target are the same object here, so emptying the target before copying would lose
  // the entries.
  copy.CopyFrom(&copy);
  EXPECT_TRUE(copy.Lookup(2, 5));
  // A null source counts as an empty filter and clears the target.
  copy.CopyFrom(nullptr);
  EXPECT_EQ(copy.GetMap().GetCount(), 0);
}

TEST(ObjectFilter, ARepeatedClassKeepsItsLastEntryFreesTheEarlierAndSaysSo) {
  // Class 7 three times: {2}, {5}, then an empty entry. Each later entry
  // replaces the one before, which is freed (the leak check of the
  // sanitizer build sees any that is not); one warning names the count.
  const std::vector<uint8_t> bytes = {3, 0, 0, 0,                          // three classes
                                      7, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1,  // 7: {2}
                                      7, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 1,  // 7: {5}
                                      9, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};  // 9: {1}
  std::vector<uint8_t> emptyLast = bytes;
  // 4 bytes of count and two entries of 13 bytes make 30, which cuts class 9 off. The 8-byte entry
  // added below brings the number of entries back to 3.
  emptyLast.resize(30);  // count, 7 {2}, 7 {5}, then class 7 again with no items
  emptyLast[0] = 3;
  const uint8_t seven[] = {7, 0, 0, 0, 0, 0, 0, 0};
  emptyLast.insert(emptyLast.end(), std::begin(seven), std::end(seven));
  {
    qeTest::MsgCapture capture;
    qeArchiveString ar;
    ar.Load(bytes.data(), static_cast<int32_t>(bytes.size()));
    qeObjectFilter read;
    read.Read(ar);
    EXPECT_FALSE(ar.HasFailed());
    EXPECT_EQ(read.GetMap().GetCount(), 2);
    EXPECT_TRUE(read.Lookup(7, 5));
    EXPECT_FALSE(read.Lookup(7, 2));
    EXPECT_TRUE(read.Lookup(9, 1));
    // The warning counts repeated entries, not distinct classes: class 7 comes twice here and
    // gives 1, and three times below and gives 2.
    EXPECT_EQ(capture.Count("names 1 class(es) more than once"), 1);
  }
  {
    qeTest::MsgCapture capture;
    qeArchiveString ar;
    ar.Load(emptyLast.data(), static_cast<int32_t>(emptyLast.size()));
    qeObjectFilter read;
    read.Read(ar);
    EXPECT_FALSE(ar.HasFailed());
    EXPECT_EQ(read.GetMap().GetCount(), 1);
    // The last entry wins even when it is empty: class 7 stays in the map with a null inner map,
    // and its earlier items are gone.
    EXPECT_EQ(read.GetMap().Lookup(7), nullptr);
    EXPECT_EQ(capture.Count("names 2 class(es) more than once"), 1);
  }
}

TEST(ObjectFilter, OptionalFilterReadsIntoExistingOrNew) {
  qeArchiveString ar;
  // A 0 marks an absent filter, and a 1 is followed by the filter itself, which is written next.
  ar << uint32_t{0} << uint32_t{1};
  qeObjectFilter source;
  source.SetAt(4, 4, true);
  source.Write(ar);

  qeObjectFilter* filter = nullptr;
  ar.ReadOptionalFilter(filter);
  EXPECT_EQ(filter, nullptr);
  ar.ReadOptionalFilter(filter);
  ASSERT_NE(filter, nullptr);
  EXPECT_TRUE(filter->Lookup(4, 4));
  // The read created this filter because the pointer was null, and the caller has to free it.
  delete filter;
}
