/*
 * Exercises qeContainerMap, a red-black tree whose nodes carry key, value, colour and links to
 * parent and children. Tests insert and remove keys, then compare results, node addresses and key
 * order. TreeCheck walks the raw nodes and holds them against the map's count and end iterators,
 * while Ascending and Descending go through the iterators alone, so a fault in the links and one
 * in the stepping can be told apart.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/qeContainerMap.h"
#include "foundation/qeString.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

// A key with a tolerance, ordered value by value as points are.
struct TolKey {
  double x = 0, y = 0, z = 0, r = 0;
  // Closeness does not carry over: 0 and 3e-6 are equal, 3e-6 and 6e-6 are too, but 0 and 6e-6 are
  // not. Keys of one map must not form such a chain, or their order is no longer consistent.
  bool operator==(const TolKey& o) const {
    return std::fabs(x - o.x) < 4e-6 && std::fabs(y - o.y) < 4e-6 && std::fabs(z - o.z) < 4e-6 &&
           std::fabs(r - o.r) < 4e-6;
  }
  // The first value that differs by at least 4e-6 decides. This is the exact opposite of the test
  // in ==, so two keys of which neither is less are also equal.
  bool operator<(const TolKey& o) const {
    const double a[] = {x, y, z, r}, b[] = {o.x, o.y, o.z, o.r};
    for (int i = 0; i < 4; ++i)
      if (std::fabs(a[i] - b[i]) >= 4e-6) return a[i] < b[i];
    return false;
  }
};

// Checks every red-black rule and the map's bookkeeping; gives the keys in
// order.
template <class K, class V>
class TreeCheck {
 public:
  using Node = qeNodeMap<K, V>;
  // The constructor does the whole check, so declaring a TreeCheck is enough to run it. It keeps
  // pointers to nodes only for its own comparisons; keys holds copies and can be read afterwards.
  template <class Map>
  explicit TreeCheck(const Map& map) {
    const Node* root = map.GetRoot();
    if (root != nullptr) {
      EXPECT_EQ(root->parent, nullptr);
      EXPECT_EQ(root->colour, Node::kBlack) << "root must be black";
    }
    Walk(root);
    EXPECT_EQ(static_cast<int32_t>(keys.size()), map.GetCount());
    EXPECT_EQ(map.GetIterator().GetNode(), first);
    EXPECT_EQ(map.GetLastIterator().GetNode(), last);
  }
  std::vector<K> keys;

 private:
  const Node* first = nullptr;
  // During the walk this is the node visited just before, which the key order is checked against;
  // after the walk it is the largest node.
  const Node* last = nullptr;
  // Gives the black height of the subtree.
  int Walk(const Node* n) {
    // A missing child counts as a black leaf of height 1, so a red node without children gives 1
    // and a black one gives 2.
    if (n == nullptr) return 1;
    for (const Node* child : {n->left, n->right}) {
      if (child == nullptr) continue;
      EXPECT_EQ(child->parent, n);
      if (n->colour == Node::kRed) {
        EXPECT_EQ(child->colour, Node::kBlack) << "red child of red";
      }
    }
    const int left = Walk(n->left);
    // The left subtree is finished at this point, so the first node to get here is the one with
    // the smallest key.
    if (first == nullptr) first = n;
    // compared on the nodes: a copied key may not keep what orders it
    if (last != nullptr) {
      EXPECT_LT(qeMapKeyOrder<K>::Compare(last->key, n->key), 0);
    }
    last = n;
    keys.push_back(n->key);
    const int right = Walk(n->right);
    // Only black nodes add to the height, so equal heights on both sides of every node mean that
    // every path down passes the same number of them.
    EXPECT_EQ(left, right) << "black heights differ";
    return left + (n->colour == Node::kBlack ? 1 : 0);
  }
};

// GetKey does not move the iterator, so the loop steps it itself, unlike loops built on GetNext.
template <class K, class V>
std::vector<K> Ascending(const qeContainerMap<K, V>& map) {
  std::vector<K> out;
  for (auto it = map.GetIterator(); it.GetNode() != nullptr; it++) out.push_back(it.GetKey());
  return out;
}

template <class K, class V>
std::vector<K> Descending(const qeContainerMap<K, V>& map) {
  std::vector<K> out;
  for (auto it = map.GetLastIterator(); it.GetNode() != nullptr; it--) out.push_back(it.GetKey());
  return out;
}

}  // namespace

TEST(ContainerMap, EmptyMapGivesDefaults) {
  qeTest::MsgCapture capture;
  qeContainerMap<uint32_t, int*> map;
  EXPECT_EQ(map.GetIterator().GetNode(), nullptr);
  EXPECT_EQ(map.GetLastIterator().GetNode(), nullptr);
  // Lookup gives a default value for an absent key, so a stored null looks the same; Contains is
  // what tells the two apart. FindKey likewise gives 0 for a value that is not there.
  EXPECT_EQ(map.Lookup(7), nullptr);
  EXPECT_EQ(map.RemoveKey(7), nullptr);
  EXPECT_FALSE(map.Contains(7));
  map.RemoveNode(nullptr);
  map.RemoveAll();
  EXPECT_EQ(map.GetCount(), 0);
  EXPECT_EQ(map.FindKey(nullptr), 0u);
  EXPECT_EQ(capture.count(), 0u);
}

TEST(ContainerMap, SetAtOfPresentKeyReplacesOnlyTheValue) {
  qeContainerMap<TolKey, int> map;
  auto* node = map.SetAt(TolKey{0, 0, 0, 0}, 1);
  EXPECT_EQ(map.SetAt(TolKey{0.000003, 0, 0, 0}, 2), node);
  EXPECT_EQ(map.GetCount(), 1);
  EXPECT_EQ(node->key.x, 0.0);  // the stored key stays
  EXPECT_EQ(map.Lookup(TolKey{}), 2);
  for (int i = 0; i < 4; ++i) {  // 4e-6 in any value makes a second entry
    TolKey k;
    (&k.x)[i] = 0.000004;
    map.SetAt(k, 3);
  }
  EXPECT_EQ(map.GetCount(), 5);
  qeContainerMap<TolKey, int> order;
  order.SetAt(TolKey{1, 5, 0, 0}, 1);
  order.SetAt(TolKey{1.000001, 2, 0, 0}, 2);  // x counts as equal, y decides
  EXPECT_EQ(order.GetIterator().GetNext(), 2);
}

TEST(ContainerMap, NumberAndPointerKeyOrders) {
  qeContainerMap<uint32_t, int> unsignedKeys;
  // An order taken from a signed view or a difference of the keys would put UINT_MAX, as -1,
  // before 1.
  unsignedKeys.SetAt(UINT_MAX, 1);
  unsignedKeys.SetAt(1, 2);
  EXPECT_EQ(Ascending(unsignedKeys), (std::vector<uint32_t>{1, UINT_MAX}));

  qeContainerMap<int32_t, int> signedKeys;
  signedKeys.SetAt(1, 1);
  signedKeys.SetAt(-1, 2);
  EXPECT_EQ(Ascending(signedKeys), (std::vector<int32_t>{-1, 1}));

  qeContainerMap<double, int> doubles;  // exact, no tolerance
  doubles.SetAt(0.5, 1);
  doubles.SetAt(0.5 + 1e-12, 2);
  doubles.SetAt(-0.25, 3);
  EXPECT_EQ(Ascending(doubles), (std::vector<double>{-0.25, 0.5, 0.5 + 1e-12}));

  int objects[3];
  qeContainerMap<int*, bool> set;  // pointers as a set, ordered by address
  for (int* p : {&objects[2], &objects[0], &objects[1]}) set.SetAt(p, true);
  // Elements of one array have rising addresses, so the expected order is known although the
  // pointers went in as 2, 0, 1.
  EXPECT_EQ(Ascending(set), (std::vector<int*>{&objects[0], &objects[1], &objects[2]}));
  EXPECT_TRUE(set.Contains(&objects[1]));
}

TEST(ContainerMap, SubscriptInsertsDefaultForAbsentKey) {
  qeContainerMap<int32_t, double> map;
  // Reading through the subscript is enough to insert the key, as the count of 1 shows. Use Lookup
  // or Contains to ask without changing the map.
  EXPECT_EQ(map[4], 0.0);
  EXPECT_EQ(map.GetCount(), 1);
  map[4] = 2.5;
  map[4] += 1;
  EXPECT_EQ(map.Lookup(4), 3.5);
  EXPECT_EQ(map.GetCount(), 1);
}

TEST(ContainerMap, RedBlackRulesHoldAfterInsertsAndRemovals) {
  qeContainerMap<int32_t, int32_t> map;
  // Rising keys would turn a tree without rebalancing into a chain of 1000 nodes.
  for (int32_t k = 1; k <= 1000; ++k) map.SetAt(k, -k);
  {
    TreeCheck<int32_t, int32_t> check(map);
    EXPECT_EQ(check.keys.size(), 1000u);
  }
  for (int32_t k = 2; k <= 1000; k += 2) EXPECT_EQ(map.RemoveKey(k), -k);
  TreeCheck<int32_t, int32_t> check(map);
  std::vector<int32_t> odd;
  for (int32_t k = 1; k <= 1000; k += 2) odd.push_back(k);
  EXPECT_EQ(check.keys, odd);
  EXPECT_EQ(Ascending(map), odd);
  EXPECT_EQ(Descending(map), std::vector<int32_t>(odd.rbegin(), odd.rend()));
  EXPECT_EQ(map.GetIterator().GetKey(), 1);
  EXPECT_EQ(map.GetLastIterator().GetKey(), 999);

  std::vector<int32_t> values;  // GetNext walks values in key order
  for (auto it = map.GetIterator(); it.GetNode() != nullptr;) values.push_back(it.GetNext());
  ASSERT_EQ(values.size(), odd.size());
  EXPECT_EQ(values.front(), -1);
  EXPECT_EQ(values.back(), -999);
}

TEST(ContainerMap, RedBlackRulesHoldUnderMixedOrder) {
  // A scrambled order reaches every rotation and sibling case.
  qeContainerMap<uint32_t, int> map;
  // A fixed start makes each run take the same steps, so a failure can be repeated. The unsigned
  // multiplication below wraps, which is well defined.
  uint32_t k = 12345;
  for (int i = 0; i < 3000; ++i) {
    k = k * 1103515245u + 12345u;
    // The top four bits give 0 to 15, so about 11 steps in 16 insert and the rest remove. The key
    // comes from the lower bits 8 to 18, giving 0 to 2047, so keys recur and removals often hit.
    if ((k >> 28) < 11)
      map.SetAt((k >> 8) % 2048, i);
    else
      map.RemoveKey((k >> 8) % 2048);
    TreeCheck<uint32_t, int> check(map);  // after every step: later steps can mask a fault
  }
  TreeCheck<uint32_t, int> check(map);
  while (map.GetCount() > 0) map.RemoveNode(map.GetRoot());
  // Draining by the root exercises removal at the top until nothing is left; the check then
  // expects a null root, null end iterators and a count of 0.
  TreeCheck<uint32_t, int> empty(map);
}

TEST(ContainerMap, RemovingNodeWithTwoChildrenRelinksTheSuccessor) {
  qeContainerMap<int, int> map;
  for (int k : {20, 10, 30, 25, 40}) map.SetAt(k, k);
  using Node = qeNodeMap<int, int>;
  Node* n25 = map.IFindNode(25);
  // Inserting 25 under the red 30 recolours 10 and 30 black, which leaves 25 and 40 red below 30.
  ASSERT_EQ(map.GetRoot()->key, 20);
  ASSERT_EQ(n25->colour, Node::kRed);
  auto onTwentyFive = qeContainerMap<int, int>::Iterator(n25);
  // 25 is the next key after 20, so its node takes over the root's place and its black colour.
  // Copying the key into the old node instead would leave the iterator on a removed node.
  map.RemoveKey(20);
  Node* root = map.GetRoot();
  EXPECT_EQ(root, n25);  // the node itself moved, not its key
  EXPECT_EQ(root->colour, Node::kBlack);
  EXPECT_EQ(root->left->key, 10);
  EXPECT_EQ(root->right->key, 30);
  EXPECT_EQ(root->right->left, nullptr);
  EXPECT_EQ(root->right->right->key, 40);
  EXPECT_EQ(root->right->right->colour, Node::kRed);
  EXPECT_EQ(onTwentyFive.GetKey(), 25);
  TreeCheck<int, int> check(map);
}

TEST(ContainerMap, RemovingBlackLeafRecoloursSibling) {
  using Node = qeNodeMap<int, int>;
  qeContainerMap<int, int> map;
  for (int k : {20, 10, 30, 5}) map.SetAt(k, k);
  EXPECT_EQ(map.IFindNode(5)->colour, Node::kRed);
  // A red leaf adds nothing to any black height, so its removal leaves the other colours as they
  // are.
  map.RemoveKey(5);
  for (int k : {20, 10, 30}) EXPECT_EQ(map.IFindNode(k)->colour, Node::kBlack) << k;
  // Without the black 10 the left side of 20 is one black short. 30 has no red child to lend, so
  // it turns red and both sides are equal again.
  map.RemoveKey(10);
  EXPECT_EQ(map.GetRoot()->key, 20);
  EXPECT_EQ(map.GetRoot()->colour, Node::kBlack);
  EXPECT_EQ(map.GetRoot()->right->key, 30);
  EXPECT_EQ(map.GetRoot()->right->colour, Node::kRed);
  TreeCheck<int, int> check(map);
}

TEST(ContainerMap, IteratorSurvivesOtherInsertionsAndRemovals) {
  qeContainerMap<int, int> map;
  for (int k = 0; k < 50; k += 5) map.SetAt(k, k);
  auto it = map.GetIterator();
  for (int i = 0; i < 3; ++i) it++;
  ASSERT_EQ(it.GetKey(), 15);
  auto* node = it.GetNode();
  for (int k = 1; k < 50; k += 2)
    if (k != 15) map.SetAt(k, k);
  for (int k = 0; k < 50; k += 10) map.RemoveKey(k);
  EXPECT_EQ(it.GetNode(), node);
  // GetNext gives the value at 15 and moves to 17, a neighbour added after the iterator was
  // placed. Two steps back pass 15 and reach 13, since 14 was never a key.
  EXPECT_EQ(it.GetNext(), 15);
  EXPECT_EQ(it.GetKey(), 17);
  it--;
  it--;
  EXPECT_EQ(it.GetKey(), 13);
}

TEST(ContainerMap, AssignmentReplacesContentAndKeepsPointersShared) {
  int a = 1, b = 2;
  qeContainerMap<uint32_t, int*> source;
  source.SetAt(7, &a);
  source.SetAt(3, &b);
  qeContainerMap<uint32_t, int*> target;
  // This key must vanish: assignment replaces the content and does not merge it.
  target.SetAt(99, &a);
  target = source;
  EXPECT_EQ(Ascending(target), (std::vector<uint32_t>{3, 7}));
  EXPECT_EQ(target.Lookup(7), &a);
  EXPECT_EQ(target.FindKey(&a), 7u);
  EXPECT_EQ(target.FindKey(&b), 3u);
  target = target;
  EXPECT_EQ(target.GetCount(), 2);
  TreeCheck<uint32_t, int*> check(target);

  // maps held by value inside map values are deep copies
  qeContainerMap<uint32_t, qeContainerMap<uint32_t, bool>> outer;
  // The subscript creates the inner map under key 1 and gives a reference, so the insertion
  // changes the stored map and not a copy.
  outer[1].SetAt(10, true);
  qeContainerMap<uint32_t, qeContainerMap<uint32_t, bool>> copy(outer);
  copy[1].SetAt(11, true);
  EXPECT_EQ(outer[1].GetCount(), 1);
  EXPECT_EQ(copy[1].GetCount(), 2);
}

TEST(ContainerMap, DeletingAMapKeepsPointedToValues) {
  int* value = new int(3);
  {
    qeContainerMap<int, int*> map;
    map.SetAt(1, value);
    map.SetAt(2, value);
    // Both entries share one int. Neither removing an entry nor destroying the map may delete it,
    // or the read below would touch freed memory.
    map.RemoveKey(1);
  }
  EXPECT_EQ(*value, 3);
  delete value;
}

TEST(ContainerMap, StringKeysOrderAsUnsignedBytes) {
  qeContainerMap<qeString, int> map;
  // The t is not a hexadecimal digit, so it ends the escape and \xE9 stays one byte. Compared as
  // signed char, that byte would be negative and sort before "A".
  for (const char* key : {"a", "B", "ab", "A", "\xE9t\xE9", "z"}) map.SetAt(key, 1);
  std::vector<std::string> keys;
  for (const qeString& k : Ascending(map)) keys.push_back(static_cast<const char*>(k));
  // B (66) before a (97); ab after a; a byte above 127 after every ASCII one;
  // keys differing only in case are two entries.
  EXPECT_EQ(keys, (std::vector<std::string>{"A", "B", "a", "ab", "z", "\xE9t\xE9"}));
  EXPECT_EQ(map.Lookup("ab"), 1);
  EXPECT_EQ(map.Lookup("AB"), 0);
  EXPECT_TRUE(map.Lookup(qeString("missing")) == 0);

  qeContainerMap<qeString, qeString> texts;  // absent key gives an empty string
  EXPECT_TRUE(texts.Lookup("x").IsEmpty());
}

TEST(ContainerMap, StringKeyWithoutBufferIsStoredAndFoundUnderItsOwnOrder) {
  // Both strings have no text, but the map keeps them as two keys, ordered by whether there is a
  // buffer.
  const qeString none;  // no buffer
  const qeString empty("");
  ASSERT_FALSE(none.HasBuffer());
  qeContainerMap<qeString, int> map;
  map.SetAt("a", 3);
  map.SetAt(empty, 2);
  auto* node = map.SetAt(none, 1);
  ASSERT_NE(node, nullptr);
  EXPECT_FALSE(node->key.HasBuffer());
  EXPECT_EQ(map.GetCount(), 3);
  EXPECT_TRUE(map.Contains(none));
  EXPECT_EQ(map.Lookup(none), 1);
  EXPECT_EQ(map.Lookup(empty), 2);
  // The value under the key without buffer is now 5, which the copy and the removal below expect.
  EXPECT_EQ(map.SetAt(qeString(), 5), node);  // found again, not a new entry
  EXPECT_EQ(map.GetCount(), 3);

  auto it = map.GetIterator();  // no buffer first, then the empty text
  EXPECT_FALSE(it.GetKey().HasBuffer());
  it++;
  EXPECT_TRUE(it.GetKey().HasBuffer());
  EXPECT_TRUE(it.GetKey().IsEmpty());
  TreeCheck<qeString, int> check(map);

  qeContainerMap<qeString, int> copy;  // assignment keeps both keys apart
  copy = map;
  EXPECT_EQ(copy.GetCount(), 3);
  EXPECT_EQ(copy.Lookup(none), 5);
  EXPECT_EQ(copy.Lookup(empty), 2);

  EXPECT_EQ(map.RemoveKey(none), 5);
  EXPECT_FALSE(map.Contains(none));
  EXPECT_EQ(map.Lookup(empty), 2);
  EXPECT_EQ(map.GetCount(), 2);
}
