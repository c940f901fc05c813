#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "foundation/qeArchive.h"
#include "foundation/qeObject.h"

using namespace qeLibrary;

namespace {

// A small design object: an id, a type code and one value, read and written
// the way every object reader works with the archive's context.
class Probe : public qeObject {
 public:
  explicit Probe(int32_t value = 0) : qeObject(0x01020101), value_(value) {}
  void Write(qeArchive& ar) const override { ar << value_; }
  void Read(qeArchive& ar) override {
    ar.SetPendingCode(0);
    SetOwner(ar.GetCurrentOwner());
    ar.SetCurrentOwner(this);
    ar >> value_;
  }
  qeInterfaceClone* Clone() const override { return new Probe(*this); }
  int32_t value_;
};

}  // namespace

// Threads making objects at once, some of them inside runs of ids (one
// nested, one opened midway): every id is unique and not 0, each thread's
// rise in the order it made its objects, and an object made after every
// run has gone comes after all of them.
TEST(ArchiveObject, IdsAreUniqueAcrossThreadsInsideRunsOrNot) {
  constexpr int kThreads = 4, kEach = 10000;
  std::vector<std::vector<uint32_t>> ids(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&ids, t] {
      std::optional<qeObjectIdRun> outer, inner;
      if (t == 1) outer.emplace();
      if (t == 2) {
        outer.emplace();
        inner.emplace();
      }
      for (int i = 0; i < kEach; ++i) {
        if (t == 3 && i == kEach / 2) outer.emplace();
        if (t == 2 && i == kEach / 3) inner.reset();
        ids[t].push_back(Probe().GetObjectId());
      }
    });
  for (auto& th : threads) th.join();
  std::set<uint32_t> all;
  for (int t = 0; t < kThreads; ++t) {
    all.insert(ids[t].begin(), ids[t].end());
    EXPECT_TRUE(std::is_sorted(ids[t].begin(), ids[t].end())) << "thread " << t;
  }
  EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
  EXPECT_EQ(all.count(0), 0u);
  EXPECT_GT(Probe().GetObjectId(), *all.rbegin());
}

TEST(ArchiveObject, IdsCountUpAndCopiesGetTheirOwn) {
  Probe a(5), b(6);
  EXPECT_EQ(b.GetObjectId(), a.GetObjectId() + 1);
  EXPECT_EQ(a.GetTypeCode(), 0x01020101u);
  EXPECT_EQ(a.GetOwner(), nullptr);
  Probe* clone = static_cast<Probe*>(a.Clone());
  EXPECT_NE(clone->GetObjectId(), a.GetObjectId());
  EXPECT_EQ(clone->value_, 5);
  EXPECT_EQ(clone->GetTypeCode(), a.GetTypeCode());
  delete clone;
}

TEST(ArchiveObject, ReaderTakesOwnerFromArchiveAndClearsPendingCode) {
  qeArchiveString ar;
  Probe parent(1);
  Probe(77).Write(ar);
  ar.SetPendingCode(0x01020101);
  ar.SetCurrentOwner(&parent);
  Probe child;
  qeObject* saved = ar.GetCurrentOwner();
  child.Read(ar);
  ar.SetCurrentOwner(saved);
  EXPECT_EQ(child.value_, 77);
  EXPECT_EQ(child.GetOwner(), &parent);
  EXPECT_EQ(ar.GetPendingCode(), 0u);
  EXPECT_EQ(ar.GetCurrentOwner(), &parent);
}
