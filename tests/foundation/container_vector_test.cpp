#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

struct Record {  // a plain record as the format readers keep them
  int32_t id;
  double x;
  uint32_t flags;
};

struct Tracked {
  static inline int alive = 0;
  Tracked() { ++alive; }
  ~Tracked() { --alive; }
};

std::vector<int> Values(const qeContainerVector<int>& v) {
  std::vector<int> out;
  for (int32_t i = 0; i < v.GetCount(); ++i) out.push_back(v.GetAt(i));
  return out;
}

}  // namespace

TEST(ContainerVector, AddGrowsToTwiceTheCountPlusTwo) {
  qeContainerVector<int> v;
  EXPECT_EQ(v.GetCapacity(), 0);
  // capacity after the n-th Add
  const struct { int n; int capacity; } table[] = {
      {1, 2}, {2, 2}, {3, 6}, {6, 6}, {7, 14}, {14, 14}, {15, 30}, {31, 62}};
  int added = 0;
  for (const auto& row : table) {
    while (added < row.n) v.Add(added++);
    EXPECT_EQ(v.GetCapacity(), row.capacity) << "after " << row.n << " adds";
    EXPECT_EQ(v.GetCount(), row.n);
  }
  for (int i = 0; i < added; ++i) EXPECT_EQ(v.GetAt(i), i);
}

TEST(ContainerVector, AddHeadDoublesAFullVectorAndShiftsInOrder) {
  qeContainerVector<int> v;
  v.Allocate(4);
  for (int i = 0; i < 4; ++i) v.GetAt(i) = 10 + i;
  ASSERT_EQ(v.GetCapacity(), 4);
  v.AddHead(9);
  EXPECT_EQ(v.GetCapacity(), 8);
  EXPECT_EQ(Values(v), (std::vector<int>{9, 10, 11, 12, 13}));

  qeContainerVector<int> empty;
  empty.AddHead(1);  // an empty vector grows as Add does
  EXPECT_EQ(empty.GetCapacity(), 2);
}

TEST(ContainerVector, AddOfOwnElementSurvivesGrowth) {
  // The argument refers into the array that the growth releases.
  qeContainerVector<std::string> v;
  v.Add(std::string(40, 'a'));
  v.Add(std::string(40, 'b'));
  ASSERT_EQ(v.GetCount(), v.GetCapacity());
  v.Add(v.GetAt(0));
  v.AddHead(v.GetAt(2));
  EXPECT_EQ(v.GetCount(), 4);
  EXPECT_EQ(v.GetAt(0), std::string(40, 'a'));
  EXPECT_EQ(v.GetAt(1), std::string(40, 'a'));
  EXPECT_EQ(v.GetAt(2), std::string(40, 'b'));
  EXPECT_EQ(v.GetAt(3), std::string(40, 'a'));
}

TEST(ContainerVector, AddDefaultGrowsAsAddAndHandsOutAFreshSlotInPlace) {
  qeContainerVector<std::string> v;
  const int capacities[] = {2, 2, 6, 6, 6, 6, 14};
  for (int i = 0; i < 7; ++i) {
    std::string* slot = v.AddDefault();
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->empty());
    EXPECT_EQ(slot, &v.GetAt(i));  // the element itself, not a copy
    *slot = std::string(30, static_cast<char>('a' + i));
    EXPECT_EQ(v.GetCapacity(), capacities[i]) << "after " << i + 1;
  }
  for (int i = 0; i < 7; ++i) EXPECT_EQ(v.GetAt(i), std::string(30, static_cast<char>('a' + i)));
  // A slot freed by a removal comes back empty, not with what it held.
  v.RemoveAt(6);
  std::string* again = v.AddDefault();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->empty());
  EXPECT_EQ(v.GetCount(), 7);
  // A new slot holds T{} as it is: a string of the library without buffer,
  // where Add of a copy would have given it one.
  qeContainerVector<qeString> names;
  EXPECT_FALSE(names.AddDefault()->HasBuffer());
}

TEST(ContainerVector, BadIndexIsReportedAndNeverTouchesTheArray) {
  qeContainerVector<int> v;
  for (int i = 1; i <= 3; ++i) v.Add(i);  // count 3, capacity 6: slots 3..5 exist
  qeTest::MsgCapture capture;
  for (int index : {-1, 3, 5, 6, 1000000}) {
    capture.Clear();
    int& ref = v.GetAt(index);
    EXPECT_EQ(ref, 0) << index;
    ref = 99;  // must land nowhere that the vector uses
    ASSERT_EQ(capture.count(), 1u) << index;
    EXPECT_EQ(capture.reports()[0].message,
              "The following error occurred:\nInvalid Index.\nint qeContainerVector::GetAt(" +
                  std::to_string(index) + ")");
    EXPECT_EQ(capture.reports()[0].level, QE_LEVEL_ERROR);
  }
  EXPECT_EQ(Values(v), (std::vector<int>{1, 2, 3}));
  v.Add(4);  // the slot beyond the old count still holds what Add stored
  v.SetCapacity(10);
  EXPECT_EQ(Values(v), (std::vector<int>{1, 2, 3, 4}));

  capture.Clear();
  const qeContainerVector<int>& cv = v;
  EXPECT_EQ(cv.GetAt(2), 3);
  EXPECT_EQ(capture.count(), 0u);
  EXPECT_EQ(cv.GetAt(4), 0);
  EXPECT_EQ(capture.count(), 1u);
}

TEST(ContainerVector, BadIndexReportNamesThePointerType) {
  qeContainerVector<Tracked*> v;
  qeTest::MsgCapture capture;
  EXPECT_EQ(v.GetAt(0), nullptr);
  ASSERT_EQ(capture.count(), 1u);
  EXPECT_TRUE(capture.Contains("Tracked*")) << capture.reports()[0].message;
  EXPECT_TRUE(capture.Contains("qeContainerVector::GetAt(0)"));

  qeContainerVector<qeString> texts;
  texts.Add("a");
  EXPECT_TRUE(texts.GetAt(2).IsEmpty());
  EXPECT_TRUE(capture.Contains("\nqeString qeContainerVector::GetAt(2)"));
}

TEST(ContainerVector, RemoveAtWithBadIndexChangesNothingSilently) {
  qeContainerVector<int> v;
  for (int i = 1; i <= 3; ++i) v.Add(i);
  qeTest::MsgCapture capture;
  v.RemoveAt(-1);
  v.RemoveAt(3);
  EXPECT_EQ(Values(v), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(capture.count(), 0u);
  v.RemoveAt(0);
  EXPECT_EQ(Values(v), (std::vector<int>{2, 3}));
  EXPECT_EQ(v.GetCapacity(), 6);  // never shrinks
}

TEST(ContainerVector, RemovePointerTakesTheFirstOccurrenceOnly) {
  Tracked a, b, c;
  qeContainerVector<Tracked*> v;
  for (Tracked* p : {&a, &b, &a, &c}) v.Add(p);
  v.Remove(&a);
  ASSERT_EQ(v.GetCount(), 3);
  EXPECT_EQ(v.GetAt(0), &b);
  EXPECT_EQ(v.GetAt(1), &a);
  Tracked absent;
  v.Remove(&absent);
  EXPECT_EQ(v.GetCount(), 3);
  qeContainerVector<Tracked*> empty;
  empty.Remove(&a);
  EXPECT_EQ(empty.GetCount(), 0);
}

// A run appends exactly n slots where the caller writes: a vector without
// room grows to the count plus n (not by doubling), one with room keeps its
// array and its spare slots beyond the run stay T{}; a run of none, or one
// the array cannot take, changes nothing.
TEST(ContainerVector, AddRunAppendsExactlyTheSlotsAskedFor) {
  struct Case {
    int32_t before;    // elements added first
    int32_t capacity;  // capacity set afterwards (0: as Add left it)
    int32_t run;
    int32_t count, capacityAfter;
    bool handedOut;
  };
  const Case cases[] = {
      {0, 0, 5, 5, 5, true},      // empty: exactly the run
      {3, 0, 4, 7, 7, true},      // full after Add's growth to 6: exactly 7, not 14
      {2, 10, 3, 5, 10, true},    // room enough: the same array
      {2, 10, 8, 10, 10, true},   // the run fills the room exactly
      {2, 0, 0, 2, 2, false},     // nothing asked
      {2, 0, -4, 2, 2, false},
  };
  for (const Case& c : cases) {
    qeContainerVector<Record> v;
    for (int32_t i = 0; i < c.before; ++i) v.Add(Record{i, i * 0.5, 7u});
    if (c.capacity > 0) v.SetCapacity(c.capacity);
    const Record* array = v.GetCapacity() > 0 ? &v.GetAt(0) : nullptr;
    const bool room = v.GetCapacity() - v.GetCount() >= c.run;
    Record* first = v.AddRun(c.run);
    ASSERT_EQ(first != nullptr, c.handedOut) << c.before << " + " << c.run;
    EXPECT_EQ(v.GetCount(), c.count);
    EXPECT_EQ(v.GetCapacity(), c.capacityAfter);
    if (first == nullptr) continue;
    EXPECT_EQ(first, &v.GetAt(c.before));  // the slots themselves, in place
    if (room) {
      EXPECT_EQ(&v.GetAt(0), array);
    }
    for (int32_t i = 0; i < c.run; ++i) first[i] = Record{100 + i, -1.0, 9u};
    for (int32_t i = 0; i < c.before; ++i) {
      EXPECT_EQ(v.GetAt(i).id, i);
      EXPECT_EQ(v.GetAt(i).x, i * 0.5);
    }
    for (int32_t i = 0; i < c.run; ++i) EXPECT_EQ(v.GetAt(c.before + i).id, 100 + i);
    // Room beyond the run still holds T{}: a later Add finds a zeroed slot.
    if (v.GetCapacity() > v.GetCount()) {
      Record* next = v.AddDefault();
      ASSERT_NE(next, nullptr);
      EXPECT_EQ(next->id, 0);
      EXPECT_EQ(next->flags, 0u);
    }
  }
}

TEST(ContainerVector, SetCapacityKeepsLeadingElements) {
  qeContainerVector<int> v;
  for (int i = 1; i <= 5; ++i) v.Add(i);
  qeContainerVector<int> w(v);
  v.SetCapacity(2);
  EXPECT_EQ(v.GetCapacity(), 2);
  EXPECT_EQ(Values(v), (std::vector<int>{1, 2}));
  w.SetCapacity(10);
  EXPECT_EQ(w.GetCapacity(), 10);
  EXPECT_EQ(Values(w), (std::vector<int>{1, 2, 3, 4, 5}));
  w.SetCapacity(-3);
  EXPECT_EQ(w.GetCount(), 0);
  EXPECT_EQ(w.GetCapacity(), 0);
}

TEST(ContainerVector, AllocateGivesZeroedElements) {
  qeContainerVector<int> empty;
  empty.Allocate(0);
  EXPECT_EQ(empty.GetCount(), 0);
  EXPECT_EQ(empty.GetCapacity(), 0);

  // Fill first so that reused heap memory would show through.
  qeContainerVector<Record> records;
  for (int i = 0; i < 8; ++i) records.Add(Record{-1, 1e300, 0xFFFFFFFFu});
  records.Allocate(8);
  ASSERT_EQ(records.GetCount(), 8);
  EXPECT_EQ(records.GetCapacity(), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(records.GetAt(i).id, 0);
    EXPECT_EQ(records.GetAt(i).x, 0.0);
    EXPECT_EQ(records.GetAt(i).flags, 0u);
  }

  qeContainerVector<double> numbers;
  for (int i = 0; i < 5; ++i) numbers.Add(-7.5);
  numbers.Allocate(3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(numbers.GetAt(i), 0.0);

  Tracked t;
  qeContainerVector<Tracked*> pointers;
  pointers.Add(&t);
  pointers.Allocate(3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pointers.GetAt(i), nullptr);

  qeContainerVector<qeString> texts;
  texts.Add("x");
  texts.Allocate(3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(texts.GetAt(i).IsEmpty());
}

TEST(ContainerVector, AssignmentCopiesElementsWithCapacityEqualToCount) {
  qeContainerVector<int> source;
  for (int i = 1; i <= 3; ++i) source.Add(i);
  ASSERT_EQ(source.GetCapacity(), 6);
  qeContainerVector<int> target;
  for (int i = 0; i < 10; ++i) target.Add(-i);
  target = source;
  EXPECT_EQ(target.GetCount(), 3);
  EXPECT_EQ(target.GetCapacity(), 3);
  EXPECT_EQ(Values(target), Values(source));
  target.GetAt(0) = 42;
  EXPECT_EQ(source.GetAt(0), 1);

  target = target;  // self-assignment keeps the elements
  EXPECT_EQ(Values(target), (std::vector<int>{42, 2, 3}));

  qeContainerVector<int> copy(source);
  EXPECT_EQ(Values(copy), Values(source));
  EXPECT_EQ(copy.GetCapacity(), 3);
}

TEST(ContainerVector, PointerVectorNeverDeletesPointees) {
  Tracked::alive = 0;
  Tracked* a = new Tracked;
  Tracked* b = new Tracked;
  {
    auto* v = new qeContainerVector<Tracked*>;
    v->Add(a);
    v->Add(b);
    v->RemoveAt(0);
    v->RemoveAll();
    v->Add(b);
    qeInterfaceSync* base = v;
    delete base;  // released through the virtual destructor
  }
  EXPECT_EQ(Tracked::alive, 2);
  delete a;
  delete b;
}

TEST(ContainerVector, ContainerBaseCarriesNoLockObject) {
  // The base is only the polymorphic root: one vtable pointer, no handle.
  EXPECT_EQ(sizeof(qeInterfaceSync), sizeof(void*));
  EXPECT_TRUE(std::has_virtual_destructor_v<qeInterfaceSync>);
}
