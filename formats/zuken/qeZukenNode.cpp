/*
 * Answers name queries on the keyword tree and builds that tree node by node. Searches below a
 * node share one pre-order step, NextInSubtree, so matches come out parent before child and in
 * sibling order. NewNode takes nodes and name bytes from large blocks owned by qeZukenTree and
 * links a node to its parent at once. Node pointers and name views stay valid until the tree is
 * cleared or destroyed.
 */
#include "formats/zuken/qeZukenNode.h"

#include <cstring>

namespace qeLibrary {

namespace {

// The node after `node` in a pre-order walk of the subtree of `top`, or null
// at its end. Climbing the parent links needs no stack at any depth.
qeZukenNode* NextInSubtree(qeZukenNode* node, const qeZukenNode* top) {
  if (node->GetFirstChild() != nullptr) return node->GetFirstChild();
  // The climb ends on reaching top, before top's own sibling could be taken, so a search cannot
  // run on into the next list.
  while (node != top) {
    if (node->GetNextSibling() != nullptr) return node->GetNextSibling();
    node = node->GetParent();
    if (node == nullptr) return nullptr;
  }
  return nullptr;
}

}  // namespace

qeZukenNode* qeZukenNode::GetChild(int32_t index) const {
  if (index < 0 || index >= m_childCount) return nullptr;
  qeZukenNode* child = m_firstChild;
  // Siblings form a linked list, so a loop calling GetChild(i) for all i takes quadratic time;
  // GetNextSibling steps directly.
  for (int32_t i = 0; i < index && child != nullptr; ++i) child = child->m_next;
  return child;
}

std::string_view qeZukenNode::GetValueView(int32_t index) const {
  const qeZukenNode* child = GetChild(index);
  return child != nullptr ? child->GetName() : std::string_view();
}

qeString qeZukenNode::GetValue(int32_t index) const {
  const std::string_view v = GetValueView(index);
  return qeString(std::string(v).c_str());
}

qeZukenNode* qeZukenNode::Find(std::string_view keyword) {
  return IsNamed(keyword) ? this : FindDescendant(keyword);
}

qeZukenNode* qeZukenNode::FindDescendant(std::string_view keyword) {
  for (qeZukenNode* n = m_firstChild; n != nullptr; n = NextInSubtree(n, this))
    if (n->IsNamed(keyword)) return n;
  return nullptr;
}

qeZukenNode* qeZukenNode::FindChild(std::string_view keyword) {
  if (IsNamed(keyword)) return this;
  for (qeZukenNode* n = m_firstChild; n != nullptr; n = n->m_next)
    if (n->IsNamed(keyword)) return n;
  return nullptr;
}

void qeZukenNode::ICollect(std::string_view keyword, List& out, bool self) {
  if (self && IsNamed(keyword)) out.push_back(this);
  for (qeZukenNode* n = m_firstChild; n != nullptr; n = NextInSubtree(n, this))
    if (n->IsNamed(keyword)) out.push_back(n);
}

void qeZukenNode::CollectAll(std::string_view keyword, List& out) { ICollect(keyword, out, true); }

void qeZukenNode::CollectDescendants(std::string_view keyword, List& out) { ICollect(keyword, out, false); }

void qeZukenNode::CollectChildren(std::string_view keyword, List& out) {
  if (IsNamed(keyword)) out.push_back(this);
  for (qeZukenNode* n = m_firstChild; n != nullptr; n = n->m_next)
    if (n->IsNamed(keyword)) out.push_back(n);
}

bool qeZukenNode::FormatValue(std::string_view keyword, int32_t index, qeString& target) {
  const qeZukenNode* found = Find(keyword);
  // The target keeps its former text when the keyword is absent, so a caller can preset a default.
  if (found == nullptr) return false;
  target = found->GetValue(index);
  return true;
}

bool qeIsZukenTrue(std::string_view text) {
  return text == "TRUE" || text == "ON" || text == "YES" || text == "ENABLE";
}

const char* qeZukenTree::IStoreName(std::string_view name) {
  const size_t need = name.size() + 1;
  // With blocks of 1048576 bytes the limit is 262144, terminator included.
  if (need > kTextBlock / 4) {
    // A long word gets a block of its own, so the shared block is not wasted.
    auto block = std::make_unique<char[]>(need);
    std::memcpy(block.get(), name.data(), name.size());
    block[name.size()] = 0;
    const char* text = block.get();
    // Keep the current shared block last, so later names still fill it.
    m_textBlocks.insert(m_textBlocks.empty() ? m_textBlocks.end() : m_textBlocks.end() - 1, std::move(block));
    return text;
  }
  // A name never straddles two blocks: a rest that is too small stays unused and a new block
  // begins. After a long word alone m_textSize is still 0, so a short name is not written into
  // that word's block.
  if (m_textBlocks.empty() || m_textUsed + need > m_textSize) {
    m_textBlocks.push_back(std::make_unique<char[]>(kTextBlock));
    m_textUsed = 0;
    m_textSize = kTextBlock;
  }
  char* text = m_textBlocks.back().get() + m_textUsed;
  std::memcpy(text, name.data(), name.size());
  text[name.size()] = 0;
  m_textUsed += need;
  return text;
}

qeZukenNode* qeZukenTree::NewNode(std::string_view name, qeZukenNode* parent, int32_t depth, int32_t line) {
  // m_nodeUsed starts at kNodeBlock, so the first node allocates a block too. Blocks are not
  // resized, which keeps earlier node pointers valid.
  if (m_nodeUsed == kNodeBlock) {
    m_nodeBlocks.push_back(std::make_unique<qeZukenNode[]>(kNodeBlock));
    m_nodeUsed = 0;
  }
  qeZukenNode* node = &m_nodeBlocks.back()[m_nodeUsed++];
  ++m_count;
  node->m_name = IStoreName(name);
  node->m_nameLength = static_cast<uint32_t>(name.size());
  node->m_depth = depth;
  node->m_line = line;
  node->m_parent = parent;
  if (parent != nullptr) {
    if (parent->m_lastChild != nullptr)
      parent->m_lastChild->m_next = node;
    else
      parent->m_firstChild = node;
    // Appending through m_lastChild takes constant time and keeps children in order of creation,
    // on which the value indexes rest.
    parent->m_lastChild = node;
    ++parent->m_childCount;
  }
  return node;
}

void qeZukenTree::Clear() {
  m_nodeBlocks.clear();
  m_textBlocks.clear();
  // A full count makes NewNode allocate before it uses m_nodeBlocks.back(), which would be invalid
  // on the emptied vector.
  m_nodeUsed = kNodeBlock;
  m_textUsed = 0;
  m_textSize = 0;
  m_root = nullptr;
  m_count = 0;
}

}  // namespace qeLibrary
