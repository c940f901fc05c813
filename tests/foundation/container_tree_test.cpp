/*
 * Checks who owns what in the container tree: deleting a root takes the whole subtree with it,
 * each node once, while the strings that value points to stay with the caller. AddChild sets both
 * links between a node and its parent, and a static counter raised in the destructor tells how
 * many trees went, so each test sets it to 0 first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/qeContainerTree.h"

using namespace qeLibrary;

namespace {

struct CountingTree : qeContainerTree<std::string*> {
  static inline int destroyed = 0;
  ~CountingTree() override { ++destroyed; }
};

// The child comes from new because the parent deletes what its children list holds; a node on the
// stack would be destroyed twice.
CountingTree* AddChild(qeContainerTree<std::string*>* parent, std::string* value) {
  auto* child = new CountingTree;
  child->value = value;
  child->parent = parent;
  parent->children->AddTail(child);
  return child;
}

}  // namespace

TEST(ContainerTree, DeletingTheRootDeletesEveryTreeOnceAndNoValue) {
  std::vector<std::string> names = {"PCB", "LAYER", "LAYER_NAME", "LINES", "PART"};
  CountingTree::destroyed = 0;
  auto* root = new CountingTree;
  root->value = &names[0];
  auto* layer = AddChild(root, &names[1]);
  AddChild(layer, &names[2]);
  auto* lines = AddChild(root, &names[3]);
  AddChild(lines, &names[4]);

  // children in the order they were appended; parents lead back up
  std::vector<std::string> seen;
  for (auto it = root->children->GetIterator(); it.GetNode() != nullptr;)
    seen.push_back(*it.GetNext()->value);
  EXPECT_EQ(seen, (std::vector<std::string>{"LAYER", "LINES"}));
  EXPECT_EQ(layer->children->GetHead()->value->parent, layer);

  delete root;
  EXPECT_EQ(CountingTree::destroyed, 5);
  EXPECT_EQ(names[2], "LAYER_NAME");  // values belong to the user
}

TEST(ContainerTree, LeafDeletesOnlyItsListAndItself) {
  CountingTree::destroyed = 0;
  {
    CountingTree leaf;
    ASSERT_NE(leaf.children, nullptr);
    EXPECT_EQ(leaf.children->GetCount(), 0);
    EXPECT_EQ(leaf.parent, nullptr);
    EXPECT_EQ(leaf.value, nullptr);
  }
  EXPECT_EQ(CountingTree::destroyed, 1);
}
