// Singly and doubly linked lists.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/qeContainerDouble.h"
#include "foundation/qeContainerLinear.h"
#include "foundation/qeContainerMap.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

struct Pt {  // stands in for a point value: four doubles
  double x = 0, y = 0, z = 0, r = 0;
  bool operator==(const Pt&) const = default;
};

// Works for both list kinds. GetNext gives the current value and then steps, so the loop has no
// increment of its own; adding one would skip every second value.
template <class List>
auto Values(const List& list) {
  std::vector<std::decay_t<decltype(list.GetHead()->value)>> out;
  for (auto it = list.GetIterator(); it.GetNode() != nullptr;) out.push_back(it.GetNext());
  return out;
}

// Count, head and tail agree with the links.
template <class T>
void ExpectLinearConsistent(const qeContainerLinear<T>& list) {
  int32_t n = 0;
  // Stays null when the list is empty, so the comparison below also demands a null tail there.
  qeNodeLinear<T>* last = nullptr;
  for (auto* node = list.GetHead(); node != nullptr; node = node->next) last = node, ++n;
  EXPECT_EQ(n, list.GetCount());
  EXPECT_EQ(last, list.GetTail());
  EXPECT_EQ(list.GetHead() == nullptr, list.GetCount() == 0);
}

// Follows the next links and compares each prev with the node just left, so a change that relinks
// only one direction shows up. The head must have a null prev, and the last node reached must be
// the tail.
template <class T>
void ExpectDoubleConsistent(const qeContainerDouble<T>& list) {
  int32_t n = 0;
  qeNodeDouble<T>* before = nullptr;
  for (auto* node = list.GetHead(); node != nullptr; node = node->next) {
    EXPECT_EQ(node->prev, before);
    before = node;
    ++n;
  }
  EXPECT_EQ(before, list.GetTail());
  EXPECT_EQ(n, list.GetCount());
}

}  // namespace

// ---------------------------------------------------------------- singly

TEST(ContainerLinear, AddAndRemoveAtBothEnds) {
  qeContainerLinear<int> list;
  auto* first = list.AddTail(1);
  EXPECT_EQ(list.GetHead(), first);
  EXPECT_EQ(list.GetTail(), first);
  list.AddTail(2);
  EXPECT_EQ(list.GetHead(), first);
  EXPECT_EQ(list.GetTail()->value, 2);
  list.AddHead(0);  // push
  ExpectLinearConsistent(list);
  EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(list.RemoveHead(), 0);  // pop restores the list
  EXPECT_EQ(list.GetHead(), first);
  EXPECT_EQ(list.RemoveTail(), 2);
  EXPECT_EQ(list.GetTail(), first);
  // Taking the only node must clear head and tail together; a tail left behind would point to a
  // removed node.
  EXPECT_EQ(list.RemoveTail(), 1);
  EXPECT_EQ(list.GetHead(), nullptr);
  EXPECT_EQ(list.GetTail(), nullptr);
  EXPECT_EQ(list.GetCount(), 0);
}

TEST(ContainerLinear, EmptyListGivesDefaultsQuietly) {
  // Counts the reports made while it is in scope. Removing from an empty list is an ordinary case
  // that yields a default value, unlike a bad index, which is reported.
  qeTest::MsgCapture capture;
  qeContainerLinear<Pt> points;
  EXPECT_EQ(points.RemoveHead(), Pt{});
  EXPECT_EQ(points.RemoveTail(), Pt{});
  qeContainerLinear<int*> pointers;
  EXPECT_EQ(pointers.RemoveHead(), nullptr);
  EXPECT_EQ(pointers.RemoveTail(), nullptr);
  // The cast selects the overload that appends another list, since in a list of pointers a bare
  // nullptr could also mean a value. A null source appends nothing.
  pointers.AddTail(static_cast<const qeContainerLinear<int*>*>(nullptr));
  EXPECT_EQ(points.GetIterator().GetNode(), nullptr);
  EXPECT_EQ(points.GetCount() + pointers.GetCount(), 0);
  EXPECT_EQ(capture.count(), 0u);
}

TEST(ContainerLinear, RemoveAtRelinksHeadAndTail) {
  qeContainerLinear<int> one;
  one.AddTail(5);
  EXPECT_EQ(one.RemoveAt(0), 5);
  ExpectLinearConsistent(one);

  qeContainerLinear<int> list;
  for (int i = 0; i < 4; ++i) list.AddTail(i);
  // Index 3 is the tail of 0, 1, 2, 3, so the tail must step back to the node holding 2. The next
  // removal takes a middle node, which leaves both ends alone and gives 0, 2.
  EXPECT_EQ(list.RemoveAt(3), 3);
  EXPECT_EQ(list.GetTail()->value, 2);
  EXPECT_EQ(list.RemoveAt(1), 1);
  ExpectLinearConsistent(list);
  EXPECT_EQ(Values(list), (std::vector<int>{0, 2}));
  EXPECT_EQ(list.GetAt(1), 2);
  list.GetAt(1) = 7;
  EXPECT_EQ(list.IFindNodeByIndex(1)->value, 7);
}

TEST(ContainerLinear, BadIndexIsReportedAndNothingIsWalkedOrUnlinked) {
  const struct {
    const char* name;
    int listSize;
    int index;
    int which;  // 0 GetAt, 1 RemoveAt, 2 IFindNodeByIndex
  } cases[] = {
      {"qeContainerLinear::GetAt", 3, -1, 0},
      {"qeContainerLinear::GetAt", 3, 3, 0},
      {"qeContainerLinear::GetAt", 0, 0, 0},
      {"qeContainerLinear::RemoveAt", 0, 0, 1},
      {"qeContainerLinear::RemoveAt", 3, 3, 1},
      {"qeContainerLinear::RemoveAt", 3, -2, 1},
      {"qeContainerLinear::IFindNodeByIndex", 3, 3, 2},
      {"qeContainerLinear::IFindNodeByIndex", 3, -1, 2},
  };
  for (const auto& c : cases) {
    qeContainerLinear<int> list;
    // Values start at 10 so that a returned 0 can only be the default, not an element.
    for (int i = 0; i < c.listSize; ++i) list.AddTail(10 + i);
    qeTest::MsgCapture capture;
    if (c.which == 0) {
      int& ref = list.GetAt(c.index);
      EXPECT_EQ(ref, 0);
      // The reference for a bad index leads to a value outside the list. Writing 99 must not
      // change any element, and the next GetAt case must read 0 again, so the 99 may not linger.
      ref = 99;
    } else if (c.which == 1) {
      EXPECT_EQ(list.RemoveAt(c.index), 0);
    } else {
      EXPECT_EQ(list.IFindNodeByIndex(c.index), nullptr);
    }
    // Must be an ASSERT: the next line reads reports()[0], which needs a report to be there.
    ASSERT_EQ(capture.count(), 1u) << c.name << " " << c.index;
    // The last line of the text is the call with its index, for example "int
    // qeContainerLinear::GetAt(-1)".
    EXPECT_EQ(capture.reports()[0].message, "The following error occurred:\nInvalid Index.\nint " +
                                                 std::string(c.name) + "(" +
                                                 std::to_string(c.index) + ")");
    ExpectLinearConsistent(list);
    std::vector<int> expected;
    for (int i = 0; i < c.listSize; ++i) expected.push_back(10 + i);
    EXPECT_EQ(Values(list), expected) << c.name << " " << c.index;
  }
}

TEST(ContainerLinear, RemovePointerTakesFirstMatchAndMovesTail) {
  int a = 1, b = 2, c = 3;
  qeContainerLinear<int*> list;
  for (int* p : {&a, &b, &a, &c}) list.AddTail(p);
  // Leaves a, b, a, so the tail becomes the second &a. Removing &a next must take the one at the
  // head, which leaves b, a.
  list.Remove(&c);  // the tail
  EXPECT_EQ(list.GetTail()->value, &a);
  list.Remove(&a);  // the head, first of two
  EXPECT_EQ(Values(list), (std::vector<int*>{&b, &a}));
  int absent = 0;
  list.Remove(&absent);
  EXPECT_EQ(list.GetCount(), 2);
  ExpectLinearConsistent(list);
  EXPECT_EQ(a + b + c, 6);  // pointees untouched
}

TEST(ContainerLinear, FindGivesIndexOrCount) {
  qeContainerLinear<std::string> list;
  // Not found is given as the count, so 0 means absent here but the first element in a filled
  // list. Callers have to compare the result with GetCount().
  EXPECT_EQ(list.Find("A"), 0);
  for (const char* s : {"A", "B", "B"}) list.AddTail(s);
  EXPECT_EQ(list.Find("B"), 1);
  EXPECT_EQ(list.Find("C"), 3);
}

TEST(ContainerLinear, CopiesAreDeepAndSelfAppendDoublesOnce) {
  qeContainerLinear<Pt> source;
  for (double x : {1.0, 2.0, 3.0}) source.AddTail(Pt{x, -x, 0, 0});
  qeContainerLinear<Pt> copy;
  // Assignment must drop this old element; otherwise the copy would hold four points instead of
  // three.
  copy.AddTail(Pt{9, 9, 9, 9});
  copy = source;
  EXPECT_EQ(Values(copy), Values(source));
  EXPECT_NE(copy.GetHead(), source.GetHead());
  copy.GetAt(0).x = 100;
  EXPECT_EQ(source.GetAt(0).x, 1.0);

  qeContainerLinear<int> list;
  for (int i = 0; i < 3; ++i) list.AddTail(i);
  // The source grows while it is read. The append has to stop after the three elements present at
  // the start, or it would follow its own additions without end.
  list.AddTail(&list);
  EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 0, 1, 2}));
  ExpectLinearConsistent(list);
  // An assignment that emptied the target before reading the source would lose all six elements
  // here.
  list = list;
  EXPECT_EQ(list.GetCount(), 6);
  qeContainerLinear<int> constructed(list);
  EXPECT_EQ(Values(constructed), Values(list));
}

TEST(ContainerLinear, IteratorWalksInOrderAndPostfixStepsOnNodes) {
  qeContainerLinear<int> list;
  list.AddTail(1);
  list.AddTail(2);
  auto it = list.GetIterator();
  // Postfix gives the old position and moves the iterator itself, so before stays on the head
  // while it reaches the tail.
  auto before = it++;
  EXPECT_EQ(before.GetNode(), list.GetHead());
  EXPECT_EQ(it.GetNode(), list.GetTail());
  it++;
  EXPECT_EQ(it.GetNode(), nullptr);
  it++;  // stepping at the end stays at the end
  EXPECT_EQ(it.GetNode(), nullptr);
  // At the end there is no node to read, so GetNext gives the default value, which looks the same
  // as a stored 0. Loops therefore test GetNode() for null instead.
  EXPECT_EQ(it.GetNext(), 0);
}

TEST(ContainerLinear, DestroyingAPointerListKeepsPointees) {
  int* a = new int(5);
  {
    qeContainerLinear<int*> list;
    list.AddTail(a);
    // The same pointer is stored twice: a list that deleted its values would free it twice, and
    // the read below would touch freed memory.
    list.AddHead(a);
  }
  EXPECT_EQ(*a, 5);
  delete a;
}

// ---------------------------------------------------------------- doubly

// A node handed out stays the same node, holding the same value, while
// others are added and removed around it, until it is removed itself.
TEST(ContainerLinear, NodesHandedOutStayValidUntilRemoved) {
  qeContainerLinear<int> list;
  for (int i = 0; i < 10; ++i) list.AddTail(i);
  qeNodeLinear<int>* kept = list.IFindNodeByIndex(4);
  ASSERT_NE(kept, nullptr);
  // Enough additions to make a list that stored its nodes in one growing block move them, which
  // would break the kept pointer.
  for (int i = 0; i < 1000; ++i) list.AddTail(100 + i);
  for (int i = 0; i < 50; ++i) list.AddHead(2000 + i);
  list.RemoveAt(0);
  list.RemoveAt(60);  // after the kept node
  list.RemoveTail();
  list.RemoveHead();
  // The kept node began at index 4. Fifty additions at the head move it to 54, and RemoveAt(0) and
  // RemoveHead bring it back to 52. The removals at index 60 and at the tail lie behind it and do
  // not shift it.
  EXPECT_EQ(list.IFindNodeByIndex(52), kept);
  EXPECT_EQ(kept->value, 4);
  EXPECT_EQ(kept->next->value, 5);
  ExpectLinearConsistent(list);
  EXPECT_EQ(list.RemoveAt(52), 4);
  EXPECT_EQ(list.Find(4), list.GetCount());
}

// A list handed from one owner to another (a board's list swapped into a
// new board, the old board then destroyed) keeps its nodes: the pointers
// handed out before still hold their values, they can be removed and
// added around, and destroying the old owner frees none of them. Texts
// make the destruction of each value visible to the leak checker.
TEST(ContainerLinear, NodesMoveWithTheListBetweenOwners) {
  qeContainerLinear<std::string> kept;
  std::vector<qeNodeLinear<std::string>*> handed;
  {
    auto old = std::make_unique<qeContainerLinear<std::string>>();
    for (int i = 0; i < 40; ++i) handed.push_back(old->AddTail("value " + std::to_string(i)));
    old->RemoveAt(7);  // a free slot travels too
    // Drops the pointer to the removed node, which may no longer be read, and keeps handed in step
    // with the list: handed[7] is now the node of "value 8".
    handed.erase(handed.begin() + 7);
    kept.AddTail("replaced");
    // Swap exchanges the nodes themselves, not copies of the values, so kept takes over the 39
    // nodes and old is left with the single "replaced".
    kept.Swap(*old);
    EXPECT_EQ(old->GetCount(), 1);
  }  // the old owner, now holding "replaced", is gone
  ASSERT_EQ(kept.GetCount(), 39);
  EXPECT_EQ(kept.GetHead(), handed.front());
  EXPECT_EQ(kept.GetTail(), handed.back());
  EXPECT_EQ(handed[7]->value, "value 8");
  for (int i = 0; i < 100; ++i) kept.AddTail("more");
  kept.AddHead("first");
  EXPECT_EQ(kept.RemoveAt(1), "value 0");
  // The new head and the removal of "value 0" cancel out, so list index 20 is again handed[20].
  // Its text is "value 21" because "value 7" was taken out earlier.
  EXPECT_EQ(kept.IFindNodeByIndex(20), handed[20]);
  EXPECT_EQ(handed[20]->value, "value 21");
  EXPECT_EQ(handed[20]->next, handed[21]);
  ExpectLinearConsistent(kept);
  qeContainerLinear<std::string> copy(kept);
  EXPECT_EQ(Values(copy), Values(kept));
  EXPECT_NE(copy.IFindNodeByIndex(20), handed[20]);
}

// The memory of removed nodes is used again by the double list and the
// map: one that keeps adding and removing (a work queue, an index) holds
// only the nodes its largest count needed, whichever end the nodes leave
// from.
TEST(ContainerLists, RemovedNodesAreReusedNotGrown) {
  const auto reuses = [](auto& list, auto removeOne) {
    // Holds the node addresses of the first fill. Each later fill has the same size, so every
    // address it gets must already be in this set; a new one means that the list grew instead of
    // reusing a node.
    std::set<const void*> first;
    for (int i = 0; i < 300; ++i) first.insert(list.AddTail(i));
    for (int round = 0; round < 20; ++round) {
      for (int i = 0; i < 300; ++i) removeOne(list);
      EXPECT_EQ(list.GetCount(), 0);
      for (int i = 0; i < 300; ++i) EXPECT_EQ(first.count(list.AddHead(i)), 1u) << round << " " << i;
    }
  };
  qeContainerDouble<int> fromTail;
  reuses(fromTail, [](auto& l) { l.RemoveTail(); });
  qeContainerDouble<int> fromHead;
  reuses(fromHead, [](auto& l) { l.RemoveHead(); });
  ExpectDoubleConsistent(fromTail);
  ExpectDoubleConsistent(fromHead);

  qeContainerMap<int, int> map;
  std::set<const void*> first;
  for (int k = 0; k < 300; ++k) first.insert(map.SetAt(k, k));
  for (int round = 0; round < 20; ++round) {
    // 7 shares no factor with 300, so k * 7 + round meets each key exactly once, in scattered
    // order: round 0 removes 0, 7, 14 and so on. The map therefore ends empty. The factor 13 below
    // works the same way for the insertions.
    for (int k = 0; k < 300; ++k) map.RemoveKey((k * 7 + round) % 300);
    EXPECT_EQ(map.GetCount(), 0);
    for (int k = 0; k < 300; ++k) EXPECT_EQ(first.count(map.SetAt((k * 13) % 300, k)), 1u) << round << " " << k;
  }
}

TEST(ContainerDouble, EndsAndInsertAfterKeepBothLinks) {
  qeContainerDouble<int> list;
  auto* a = list.AddTail(1);
  EXPECT_EQ(list.GetHead(), a);
  EXPECT_EQ(list.GetTail(), a);
  EXPECT_EQ(a->prev, nullptr);
  EXPECT_EQ(a->next, nullptr);
  list.AddTail(2);
  list.AddHead(0);
  EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2}));
  auto* mid = list.InsertAfter(a, 5);  // between 1 and 2
  EXPECT_EQ(mid->prev, a);
  // The right neighbour has to point back to the new node as well; a walk over the next links
  // alone would not notice if it still pointed to a.
  EXPECT_EQ(mid->next->prev, mid);
  auto* tail = list.InsertAfter(list.GetTail(), 9);
  EXPECT_EQ(list.GetTail(), tail);
  // Without a node to insert after, nothing is added: the value 3 is missing from the sequence
  // expected below.
  EXPECT_EQ(list.InsertAfter(nullptr, 3), nullptr);
  ExpectDoubleConsistent(list);
  EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 5, 2, 9}));

  EXPECT_EQ(list.RemoveHead(), 0);
  EXPECT_EQ(list.RemoveTail(), 9);
  ExpectDoubleConsistent(list);
  EXPECT_EQ(Values(list), (std::vector<int>{1, 5, 2}));
}

TEST(ContainerDouble, OrderAfterMixedAddsAndEmptyRemovals) {
  qeContainerDouble<std::string> list;
  list.AddTail("a");
  list.AddTail("b");
  list.AddHead("c");
  EXPECT_EQ(Values(list), (std::vector<std::string>{"c", "a", "b"}));

  qeContainerDouble<Pt> one;
  one.AddTail(Pt{1, 2, 3, 4});
  EXPECT_EQ(one.RemoveTail(), (Pt{1, 2, 3, 4}));
  ExpectDoubleConsistent(one);
  EXPECT_EQ(one.GetHead(), nullptr);
  // Emptying the list by RemoveTail must leave it fit for further removals from both ends, which
  // give default points and keep the count at 0 rather than letting it go negative.
  EXPECT_EQ(one.RemoveTail(), Pt{});
  EXPECT_EQ(one.RemoveHead(), Pt{});
  EXPECT_EQ(one.GetCount(), 0);
}

TEST(ContainerDouble, DerivedListsExtendTheVirtualOperations) {
  struct Counting : qeContainerDouble<int*> {
    int adds = 0;
    // The parameter must match the base's reference to a constant pointer exactly, or override
    // does not compile.
    Node* AddTail(int* const& value) override {
      ++adds;
      return qeContainerDouble<int*>::AddTail(value);
    }
  };
  int x = 1;
  Counting list;
  // Calls go through the base type, so adds reaches 2 only if AddTail is dispatched virtually.
  qeContainerDouble<int*>& base = list;
  base.AddTail(&x);
  base.AddTail(&x);
  EXPECT_EQ(list.adds, 2);
  base.RemoveAll();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(x, 1);
}
