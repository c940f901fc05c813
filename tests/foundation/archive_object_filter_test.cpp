#include <gtest/gtest.h>

#include <vector>

#include "foundation/qeArchive.h"
#include "foundation/qeObjectFilter.h"

using namespace qeLibrary;

TEST(ObjectFilter, LookupIsExact) {
  qeObjectFilter filter;
  EXPECT_FALSE(filter.Lookup(0x01020203, 1));
  filter.SetAt(0x01020203, 1, true);
  EXPECT_TRUE(filter.Lookup(0x01020203, 1));
  EXPECT_FALSE(filter.Lookup(0x01020203, 4094));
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
  EXPECT_EQ(target.GetMap().Lookup(3)->GetCount(), 1);
}

TEST(ObjectFilter, CopyFromSkipsNullInnerMaps) {
  qeArchiveString ar;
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
  copy.CopyFrom(&copy);
  EXPECT_TRUE(copy.Lookup(2, 5));
  copy.CopyFrom(nullptr);
  EXPECT_EQ(copy.GetMap().GetCount(), 0);
}

TEST(ObjectFilter, OptionalFilterReadsIntoExistingOrNew) {
  qeArchiveString ar;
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
  delete filter;
}
