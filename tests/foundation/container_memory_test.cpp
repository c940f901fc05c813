// Containers when memory runs out: the failure is reported and the container
// stays as it was. The non-throwing allocation forms, which the containers
// use, are replaced for this test binary so that a test can make them fail.
#include <gtest/gtest.h>

#include <new>

#include "foundation/qeContainerDouble.h"
#include "foundation/qeContainerLinear.h"
#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerTree.h"
#include "foundation/qeContainerVector.h"
#include "support/msg_capture.h"

namespace {
// One-shot: only the next non-throwing allocation fails, so that the report
// that follows it can allocate as usual.
bool gFailNothrow = false;
bool FailNow() {
  const bool fail = gFailNothrow;
  gFailNothrow = false;
  return fail;
}
}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (FailNow()) return nullptr;
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (FailNow()) return nullptr;
  try {
    return ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
}

using namespace qeLibrary;

namespace {

const char kMemoryText[] =
    "The following error occurred:\nNot enough memory is available to complete this operation.";

// Runs body with its first allocation failing; expects one memory report.
template <class Body>
void WithoutMemory(const char* what, Body body) {
  qeTest::MsgCapture capture;
  gFailNothrow = true;
  body();
  EXPECT_FALSE(gFailNothrow) << what << ": no allocation was tried";
  gFailNothrow = false;
  ASSERT_EQ(capture.count(), 1u) << what;
  EXPECT_EQ(capture.reports()[0].message, kMemoryText) << what;
  EXPECT_EQ(capture.reports()[0].level, QE_LEVEL_ERROR) << what;
}

}  // namespace

TEST(ContainerMemory, VectorKeepsItsElementsWhenGrowthFails) {
  qeContainerVector<int> v;
  v.Add(1);
  v.Add(2);
  WithoutMemory("Add", [&] { v.Add(3); });
  WithoutMemory("AddHead", [&] { v.AddHead(0); });
  EXPECT_EQ(v.GetCount(), 2);
  EXPECT_EQ(v.GetCapacity(), 2);
  EXPECT_EQ(v.GetAt(1), 2);
  WithoutMemory("Allocate", [&] { v.Allocate(5); });
  EXPECT_EQ(v.GetCount(), 0);  // emptied first, as Allocate always does
  v.Add(7);
  EXPECT_EQ(v.GetAt(0), 7);
}

TEST(ContainerMemory, ListsChangeNothingWhenANodeFails) {
  qeContainerLinear<int> linear;
  linear.AddTail(1);
  WithoutMemory("Linear::AddTail", [&] { EXPECT_EQ(linear.AddTail(2), nullptr); });
  WithoutMemory("Linear::AddHead", [&] { EXPECT_EQ(linear.AddHead(0), nullptr); });
  EXPECT_EQ(linear.GetCount(), 1);
  EXPECT_EQ(linear.GetHead(), linear.GetTail());
  EXPECT_EQ(linear.GetTail()->next, nullptr);

  qeContainerDouble<int> twoWay;
  auto* only = twoWay.AddTail(1);
  WithoutMemory("Double::InsertAfter", [&] { EXPECT_EQ(twoWay.InsertAfter(only, 2), nullptr); });
  WithoutMemory("Double::AddHead", [&] { EXPECT_EQ(twoWay.AddHead(0), nullptr); });
  EXPECT_EQ(twoWay.GetCount(), 1);
  EXPECT_EQ(only->next, nullptr);
  EXPECT_EQ(only->prev, nullptr);
}

TEST(ContainerMemory, MapStaysConsistentWhenANodeFails) {
  qeContainerMap<int, int> map;
  map.SetAt(1, 10);
  map.SetAt(2, 20);
  WithoutMemory("SetAt", [&] { EXPECT_EQ(map.SetAt(3, 30), nullptr); });
  WithoutMemory("operator[]", [&] { map[4] = 40; });  // lands in a scratch value
  EXPECT_EQ(map.GetCount(), 2);
  EXPECT_FALSE(map.Contains(3));
  EXPECT_FALSE(map.Contains(4));
  EXPECT_EQ(map.GetRoot()->key, 1);  // no link to a missing node
  EXPECT_EQ(map.GetRoot()->left, nullptr);
  EXPECT_EQ(map.GetRoot()->right->right, nullptr);
  EXPECT_EQ(map.GetLastIterator().GetKey(), 2);
  map[4] = 40;
  EXPECT_EQ(map.Lookup(4), 40);
}

TEST(ContainerMemory, TreeWithoutChildListHasNoChildren) {
  qeContainerTree<int>* tree = nullptr;
  WithoutMemory("tree", [&] { tree = new qeContainerTree<int>; });
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->children, nullptr);
  delete tree;
}
