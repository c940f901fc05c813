// The keyword tree of a Zuken keyword file.
//
// A file is a text of nested parenthesised lists: "(" opens a list whose
// first word is its keyword, the words and lists after it are its contents.
// Every keyword and every word becomes a qeZukenNode; the value i of a node
// is the name of its child i, so the only value of (layerNumber 3) is 3.
// Names compare byte by byte and case-sensitively.
//
// Nodes live in a qeZukenTree, which owns them and their names in large
// blocks: freeing a tree never walks it, so a hostile nesting depth cannot
// exhaust the stack. Every query walks the tree without recursion.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/qeString.h"

namespace qeLibrary {

class qeZukenNode {
 public:
  using List = std::vector<qeZukenNode*>;

  std::string_view GetName() const { return {m_name, m_nameLength}; }
  bool IsNamed(std::string_view name) const { return GetName() == name; }
  qeZukenNode* GetParent() const { return m_parent; }
  int32_t GetDepth() const { return m_depth; }
  int32_t GetChildCount() const { return m_childCount; }
  // Index of the file line the node began on, 0 for the file's first line.
  int32_t GetLine() const { return m_line; }
  qeZukenNode* GetFirstChild() const { return m_firstChild; }
  qeZukenNode* GetNextSibling() const { return m_next; }
  // Child i, or null when i is not below the child count (a walk of i steps).
  qeZukenNode* GetChild(int32_t index) const;

  // The name of child i; empty when i is not below the child count.
  qeString GetValue(int32_t index) const;
  std::string_view GetValueView(int32_t index) const;

  // This node when it carries the name, else the first such descendant in
  // pre-order; null when none.
  qeZukenNode* Find(std::string_view keyword);
  // As Find without testing this node.
  qeZukenNode* FindDescendant(std::string_view keyword);
  // This node when it carries the name, else its first direct child with it.
  qeZukenNode* FindChild(std::string_view keyword);
  // This node when it carries the name, then every descendant with it, in
  // pre-order (below a match too).
  void CollectAll(std::string_view keyword, List& out);
  void CollectDescendants(std::string_view keyword, List& out);
  // This node when it carries the name, then its direct children with it.
  void CollectChildren(std::string_view keyword, List& out);
  // Value i of Find(keyword) into `target`; false when no node carries the
  // keyword. An index beyond the found node's children gives an empty text.
  bool FormatValue(std::string_view keyword, int32_t index, qeString& target);

 private:
  friend class qeZukenTree;
  void ICollect(std::string_view keyword, List& out, bool self);

  qeZukenNode* m_parent = nullptr;
  qeZukenNode* m_firstChild = nullptr;
  qeZukenNode* m_lastChild = nullptr;
  qeZukenNode* m_next = nullptr;
  const char* m_name = "";
  uint32_t m_nameLength = 0;
  int32_t m_depth = 0;
  int32_t m_childCount = 0;
  int32_t m_line = -1;
};

// True for exactly "TRUE", "ON", "YES" and "ENABLE".
bool qeIsZukenTrue(std::string_view text);

// Owner of the nodes of one keyword file, and the root (the outermost list
// named after the file's role: "ftf", "pcf" or "prf").
class qeZukenTree {
 public:
  qeZukenTree() = default;
  qeZukenTree(const qeZukenTree&) = delete;
  qeZukenTree& operator=(const qeZukenTree&) = delete;

  // A new node with a copy of the name, appended to the parent's children
  // when a parent is given.
  qeZukenNode* NewNode(std::string_view name, qeZukenNode* parent, int32_t depth, int32_t line);
  qeZukenNode* GetRoot() const { return m_root; }
  void SetRoot(qeZukenNode* root) { m_root = root; }
  int64_t GetNodeCount() const { return m_count; }
  // Drops every node at once.
  void Clear();

 private:
  static constexpr size_t kNodeBlock = 4096;
  static constexpr size_t kTextBlock = 1 << 20;
  const char* IStoreName(std::string_view name);

  std::vector<std::unique_ptr<qeZukenNode[]>> m_nodeBlocks;
  size_t m_nodeUsed = kNodeBlock;
  std::vector<std::unique_ptr<char[]>> m_textBlocks;
  size_t m_textUsed = 0;
  size_t m_textSize = 0;
  qeZukenNode* m_root = nullptr;
  int64_t m_count = 0;
};

}  // namespace qeLibrary
