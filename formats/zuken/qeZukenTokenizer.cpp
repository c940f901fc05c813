#include "formats/zuken/qeZukenTokenizer.h"

namespace qeLibrary {

const char* qeZukenRoleWord(int32_t role) {
  switch (role) {
    case QE_ZUKEN_PCF: return "pcf";
    case QE_ZUKEN_FTF: return "ftf";
    case QE_ZUKEN_PRF: return "prf";
    default: return "";
  }
}

bool qeZukenTokenizer::INextLine(std::string_view& line) {
  if (m_next >= m_text.size()) return false;
  const size_t end = m_text.find('\n', m_next);
  const size_t stop = end == std::string_view::npos ? m_text.size() : end;
  line = m_text.substr(m_next, stop - m_next);
  // CRLF files: the CR belongs to the line end, not to the last word.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  m_next = end == std::string_view::npos ? m_text.size() : end + 1;
  return true;
}

bool qeZukenTokenizer::IFail(qeZukenSyntax kind) {
  if (m_error != nullptr) {
    m_error->kind = kind;
    m_error->line = m_line - m_lineBase + 1;
  }
  return false;
}

bool qeZukenTokenizer::Tokenize(std::string_view text, int32_t role, qeZukenTree& tree, const ListHook& onList,
                                stZukenSyntaxError* error) {
  m_role = role;
  m_roleWord = qeZukenRoleWord(role);
  m_tree = &tree;
  m_onList = &onList;
  m_error = error;
  m_parent = nullptr;
  m_depth = 0;
  m_line = 0;
  m_lineBase = 0;
  tree.Clear();
  if (error != nullptr) *error = stZukenSyntaxError();

  if (role == QE_ZUKEN_PRF) {
    // The prf content is the contents of one list "prf", as if the file
    // began with a line "(prf" and ended with a line ")".
    m_text = "(prf";
    m_next = 0;
    std::string_view head;
    INextLine(head);
    if (!ITokenizeLine(head)) return false;
    m_line = 1;
    m_lineBase = 1;
  }
  m_text = text;
  m_next = 0;

  std::string_view line;
  bool started = role == QE_ZUKEN_PRF;
  while (INextLine(line)) {
    if (!started) {
      started = !line.empty() && line.find(m_roleWord) != std::string_view::npos;
      if (!started) {
        ++m_line;
        continue;
      }
    }
    if (!ITokenizeLine(line)) return false;
    ++m_line;
  }
  if (role == QE_ZUKEN_PRF && m_parent != nullptr && m_parent->GetParent() == nullptr) {
    m_parent = nullptr;  // the closing line of the "prf" list
    m_depth = 0;
  }
  if (m_parent != nullptr) {
    // Name the line of the innermost list that was never closed.
    m_line = m_parent->GetLine();
    return IFail(qeZukenSyntax::OpenList);
  }
  return true;
}

bool qeZukenTokenizer::ITokenizeLine(std::string_view line) {
  size_t pos = 0;
  for (;;) {
    const unsigned char c = pos < line.size() ? static_cast<unsigned char>(line[pos]) : 0;
    if (c == 0 || c == '\n' || c == '\r' || c == ';') return true;
    if (c == '\t' || c == ' ') {
      ++pos;
      continue;
    }
    if (c == '(') {
      ++pos;
      if (!IReadWord(line, pos)) return false;
      if (m_word.empty()) continue;
      qeZukenNode* node = m_tree->NewNode(m_word, m_parent, m_depth, m_line);
      if (m_depth == 0 && node->GetName() == m_roleWord) m_tree->SetRoot(node);
      ++m_depth;
      if (*m_onList) (*m_onList)(node);
      m_parent = node;
      continue;
    }
    if (c == ')') {
      // In a prf file the outermost list is the reader's own.
      const bool wrapper = m_role == QE_ZUKEN_PRF && m_lineBase == 1 && m_parent != nullptr &&
                           m_parent->GetParent() == nullptr;
      if (m_parent == nullptr || wrapper) return IFail(qeZukenSyntax::UnopenedClose);
      m_parent = m_parent->GetParent();
      --m_depth;
      ++pos;
      continue;
    }
    if (c < 0x21 || c == 0x7F) {
      ++pos;  // a stray control byte separates nothing and means nothing
      continue;
    }
    if (!IReadWord(line, pos)) return false;
    if (!m_word.empty()) m_tree->NewNode(m_word, m_parent, m_depth, m_line);
  }
}

bool qeZukenTokenizer::IReadWord(std::string_view& line, size_t& pos) {
  m_word.clear();
  while (pos < line.size()) {
    const char c = line[pos];
    if (c == '\n' || c == ' ' || c == ')' || c == ';' || c == 0) return true;
    if (c == '"') {
      m_word.clear();
      ++pos;
      return IReadQuoted(line, pos);
    }
    if (c == '(') {
      ++pos;
      continue;
    }
    if (c == '\\') {
      if (pos + 1 >= line.size()) {
        ++pos;  // a backslash before the line end ends the word
        return true;
      }
      m_word.push_back(line[pos + 1]);
      pos += 2;
      continue;
    }
    // Fast path: take the run of ordinary characters at once.
    size_t end = pos + 1;
    while (end < line.size()) {
      const char d = line[end];
      if (d == '\n' || d == ' ' || d == ')' || d == ';' || d == 0 || d == '"' || d == '(' || d == '\\') break;
      ++end;
    }
    m_word.append(line.data() + pos, end - pos);
    pos = end;
  }
  return true;
}

bool qeZukenTokenizer::IReadQuoted(std::string_view& line, size_t& pos) {
  for (;;) {
    if (pos >= line.size()) {
      // The string runs over the line end: one blank, then the next line.
      m_word.push_back(' ');
      if (!INextLine(line)) return IFail(qeZukenSyntax::OpenString);
      ++m_line;
      pos = 0;
      continue;
    }
    const char c = line[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c == '\\') {
      if (pos + 1 < line.size()) {
        m_word.push_back(line[pos + 1]);
        pos += 2;
        continue;
      }
      // A backslash at the line end takes the first character of the next
      // line.
      if (!INextLine(line)) return IFail(qeZukenSyntax::OpenString);
      ++m_line;
      pos = 0;
      if (!line.empty()) {
        m_word.push_back(line[0]);
        pos = 1;
      }
      continue;
    }
    size_t end = pos + 1;
    while (end < line.size() && line[end] != '"' && line[end] != '\\') ++end;
    m_word.append(line.data() + pos, end - pos);
    pos = end;
  }
}

}  // namespace qeLibrary
