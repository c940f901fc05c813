/*
 * Checks a dictionary keyed by object address: lookup of a missing key gives null, setting a key
 * again replaces its value, and clearing through a base reference still runs the derived override.
 */
#include <gtest/gtest.h>

#include "foundation/qeInterfaceDictionary.h"

using namespace qeLibrary;

namespace {

struct Item {
  int id;
};
struct Node {
  int depth;
};

// A derived index empties its own state with the dictionary.
class Index : public qeInterfaceDictionary<Item, Node> {
 public:
  void RemoveAll() override {
    cleared = true;
    qeInterfaceDictionary::RemoveAll();
  }
  bool cleared = false;
};

}  // namespace

TEST(InterfaceDictionary, InsertReplaceAndClear) {
  Item a{1}, b{2};
  Node root{0}, leaf{3};
  Index index;
  EXPECT_EQ(index.Lookup(&a), nullptr);
  index.SetAt(&a, &root);
  index.SetAt(&b, &root);
  // The key is already present, so its value is replaced and the count stays at 2.
  index.SetAt(&a, &leaf);
  EXPECT_EQ(index.GetCount(), 2);
  EXPECT_EQ(index.Lookup(&a), &leaf);
  index.RemoveKey(&b);
  EXPECT_EQ(index.Lookup(&b), nullptr);
  qeInterfaceDictionary<Item, Node>& base = index;
  base.RemoveAll();
  EXPECT_TRUE(index.cleared);
  EXPECT_EQ(index.GetCount(), 0);
}
