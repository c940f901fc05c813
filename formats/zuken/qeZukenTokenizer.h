// Tokenizer of the Zuken keyword files: turns one file's text into a
// qeZukenTree.
//
// Lexical rules: "(" opens a list named by the word after it, ")" closes the
// innermost list, ";" starts a comment that runs to the end of the line,
// blanks and tabs separate words. A double quote starts a string that may
// run over line ends (each becomes one blank); a backslash takes the next
// character literally. Only the text from the first line that names the
// file's role word is read.
//
// Damage is reported, never guessed at: a ")" with no open list, a list or
// a string still open at the end of the file stop the read with the line.
// Control bytes outside words are skipped; bytes above 0x7E belong to
// words. Lines may be of any length; a CR before the LF is dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "formats/zuken/qeZukenNode.h"

namespace qeLibrary {

// File roles, numbered as the reader numbers them.
enum : int32_t { QE_ZUKEN_PCF = 1, QE_ZUKEN_FTF = 2, QE_ZUKEN_PRF = 3 };

// The role word of a file role ("pcf", "ftf", "prf").
const char* qeZukenRoleWord(int32_t role);

enum class qeZukenSyntax { None, UnopenedClose, OpenList, OpenString };

struct stZukenSyntaxError {
  qeZukenSyntax kind = qeZukenSyntax::None;
  int32_t line = 0;  // 1-based line of the file
};

class qeZukenTokenizer {
 public:
  // Called for every list node as it is opened (the reader keeps the
  // section nodes).
  using ListHook = std::function<void(qeZukenNode*)>;

  // Reads `text` into `tree`. The prf file's content is read as the
  // contents of one list "prf". False on damage, with `error` filled; the
  // nodes read so far stay in the tree.
  bool Tokenize(std::string_view text, int32_t role, qeZukenTree& tree, const ListHook& onList,
                stZukenSyntaxError* error);

 private:
  bool INextLine(std::string_view& line);
  bool ITokenizeLine(std::string_view line);
  // One word from `pos`; `pos` is left on the character that ended it. A
  // quoted string may move `line` on to later lines.
  bool IReadWord(std::string_view& line, size_t& pos);
  bool IReadQuoted(std::string_view& line, size_t& pos);
  bool IFail(qeZukenSyntax kind);

  std::string_view m_text;
  size_t m_next = 0;       // offset of the next line in m_text
  int32_t m_line = 0;      // index of the current line (prf: 1 more, for "(prf")
  int32_t m_lineBase = 0;  // what to subtract for a 1-based file line
  int32_t m_depth = 0;
  int32_t m_role = 0;
  std::string_view m_roleWord;
  qeZukenTree* m_tree = nullptr;
  qeZukenNode* m_parent = nullptr;
  const ListHook* m_onList = nullptr;
  stZukenSyntaxError* m_error = nullptr;
  std::string m_word;
};

}  // namespace qeLibrary
