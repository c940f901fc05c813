// qeString editing: insertion, removal, replacement and substrings.
//
// The rebuilding operations (Insert, Remove, RemoveAll, Replace) size the
// buffer with Reserve; the X operations work in place and keep the capacity.
// Everything is assembled in the string's own buffer or in a temporary of the
// text's size, so texts of any length work.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "foundation/qeMsg.h"
#include "foundation/qeString.h"

namespace qeLibrary {
namespace {

// Edits the text inside its own buffer and copies pieces out of it. The in-place members compact
// bytes towards the front with a write position that never passes the read position, then
// terminate the text, and the rebuilding ones also refit the capacity. A shared empty text is
// read-only, so XOwnBuffer has to come before a write that an empty text could reach. Replace
// differs: it scans a copy, lets a Nesting object decide which bytes are protected, and writes the
// finished result back. The copying substring members compute a start and a length and leave the
// allocation to Piece.
constexpr uint32_t kLevelErrorLogOnly = 0x10000;

inline unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Compares exactly n bytes and looks for no terminator, so the caller must have checked that both
// sides hold n bytes; Replace does so with i + oldWidth <= length.
bool SameBytes(const char* a, const char* b, size_t n, bool ignoreCase) {
  if (!ignoreCase) return std::memcmp(a, b, n) == 0;
  for (size_t i = 0; i < n; ++i)
    if (Fold(static_cast<unsigned char>(a[i])) != Fold(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A copied piece of text; always with a buffer, an empty one included.
qeString Piece(const char* bytes, int length) {
  qeString result("");
  // A length of 0 or less never touches bytes, so callers may pass the null text of a string
  // without buffer. When Reserve fails, the result goes back without a buffer.
  if (length > 0 && result.Reserve(length) != nullptr) {
    std::memcpy(result.GetBuffer(), bytes, static_cast<size_t>(length));
    result.GetBuffer()[length] = 0;
  }
  return result;
}

}  // namespace

// ---- Insertion and removal -------------------------------------------------

int qeString::Insert(int index, char c) {
  const char one[2] = {c, 0};
  return Insert(index, one);
}

int qeString::Insert(int index, const char* text) {
  if (m_text == nullptr) return 0;
  const int length = GetLength();
  if (index < 0 || index >= length) {
    XReportIndex("qeString::Insert", index);
    // An index equal to the length is reported too, but the insertion goes on and appends. Any
    // other bad index leaves the text alone and returns its old length.
    if (index != length) return length;  // nowhere sensible to put it
  }
  // The added text is copied first because it may point into this string, whose buffer XReserve
  // can replace.
  std::string added(text != nullptr ? text : "");
  const int width = static_cast<int>(added.size());
  if (XReserve(static_cast<int64_t>(length) + width) == nullptr) return 0;
  // Opens the gap before filling it. Inserting "xy" at 1 into "ABCD" moves the 3 bytes "BCD" from
  // offset 1 to 3, puts "xy" at 1 and the NUL at 6, giving "AxyBCD". The regions can overlap,
  // hence memmove.
  std::memmove(m_text + index + width, m_text + index, static_cast<size_t>(length - index));
  std::memcpy(m_text + index, added.data(), static_cast<size_t>(width));
  m_text[length + width] = 0;
  return GetLength();
}

// Needs no XOwnBuffer: in an empty text every index is out of range, so the shared one is left
// before anything is written.
qeString& qeString::Remove(int index) {
  if (m_text == nullptr) return *this;
  const int length = GetLength();
  if (index < 0 || index >= length) {
    XReportIndex("qeString::Remove", index);
    return *this;
  }
  // The count of length - index includes the NUL. Removing index 1 from "ABC" moves 2 bytes, "C"
  // and the terminator.
  std::memmove(m_text + index, m_text + index + 1, static_cast<size_t>(length - index));
  XReserve(length - 1);
  return *this;
}

qeString& qeString::RemoveAll(char c) {
  XOwnBuffer();
  if (m_text == nullptr) return *this;
  const int length = GetLength();
  // kept never runs ahead of i, so no byte is overwritten before it has been read. A c of 0
  // removes nothing, since the loop ends before the terminator.
  int kept = 0;
  for (int i = 0; i < length; ++i)
    if (m_text[i] != c) m_text[kept++] = m_text[i];
  m_text[kept] = 0;
  XReserve(kept);
  return *this;
}

// Makes one pass from left to right and does not look again at what has been joined. Removing "ab"
// from "aabb" deletes the middle pair and leaves "ab".
qeString& qeString::RemoveAll(const char* text) {
  XOwnBuffer();
  if (m_text == nullptr || text == nullptr || text[0] == 0) return *this;
  const size_t width = std::strlen(text);
  const size_t length = static_cast<size_t>(GetLength());
  size_t kept = 0;
  for (size_t i = 0; i < length;) {
    // The length test comes first so that memcmp stays within the text when fewer than width bytes
    // remain.
    if (i + width <= length && std::memcmp(m_text + i, text, width) == 0) {
      i += width;  // the search resumes after the deleted occurrence
    } else {
      m_text[kept++] = m_text[i++];
    }
  }
  m_text[kept] = 0;
  XReserve(static_cast<int64_t>(kept));
  return *this;
}

// ---- Replacement ---------------------------------------------------------------

bool qeString::IMatchingBracket(char open, char close) {
  switch (open) {
    case '(': return close == ')';
    case '[': return close == ']';
    case '{': return close == '}';
    case '<': return close == '>';
    case '\'': return close == '\'';
    case '"': return close == '"';
    default: return false;
  }
}

namespace {

// The stack of open brackets and quotes of one replacement scan.
class Nesting {
 public:
  explicit Nesting(int flags) : m_flags(flags) {}

  // The 0 for an empty stack is no bracket or quote, so it matches nothing in IMatchingBracket.
  char Top() const { return m_open.empty() ? 0 : m_open.back(); }
  bool Empty() const { return m_open.empty(); }

  // Handles c when it opens or closes something under the flags; returns
  // whether it did (such a byte is written as it is and never starts a match).
  bool Step(char c) {
    // Openers are tested before closers because a quote is both. It opens unless the same quote is
    // on top, and in that case IsOpener refuses it and it closes below.
    if (IsOpener(c)) {
      // With SQUOTE_NESTS_NOTHING, an opener inside single quotes is still consumed but not
      // pushed, so a lone '(' between the quotes cannot keep the scan nested after the closing
      // quote. This needs PROTECT_SQUOTE, without which no single quote gets on the stack.
      if (!((m_flags & qeString::SQUOTE_NESTS_NOTHING) && Top() == '\'')) Push(c);
      return true;
    }
    if (IsCloser(c)) {
      // A closer that does not fit the top is consumed without effect: in "(a]b)", with
      // parentheses and square brackets protected, the ']' leaves the '(' open until the ')'.
      if (!m_open.empty() && qeString::IMatchingBracket(Top(), c)) m_open.pop_back();
      return true;
    }
    return false;
  }

 private:
  bool IsOpener(char c) const {
    switch (c) {
      case '(': return m_flags & qeString::PROTECT_PAREN;
      case '{': return m_flags & qeString::PROTECT_BRACE;
      case '[': return m_flags & qeString::PROTECT_BRACKET;
      case '<': return m_flags & qeString::PROTECT_ANGLE;
      case '\'': return (m_flags & qeString::PROTECT_SQUOTE) && Top() != '\'';
      case '"': return (m_flags & qeString::PROTECT_DQUOTE) && Top() != '"';
      default: return false;
    }
  }
  bool IsCloser(char c) const {
    switch (c) {
      case ')': return m_flags & qeString::PROTECT_PAREN;
      case '}': return m_flags & qeString::PROTECT_BRACE;
      case ']': return m_flags & qeString::PROTECT_BRACKET;
      case '>': return m_flags & qeString::PROTECT_ANGLE;
      case '\'': return m_flags & qeString::PROTECT_SQUOTE;
      case '"': return m_flags & qeString::PROTECT_DQUOTE;
      default: return false;
    }
  }
  void Push(char c) {
    try {
      m_open.push_back(c);
    } catch (const std::bad_alloc&) {
      qeMsgReport(kLevelErrorLogOnly, "QEMSG_COMMON_MEMORYOVER");
    }
  }

  int m_flags;
  std::vector<char> m_open;
};

}  // namespace

// Scans a copy of the text and rebuilds the string from it. An empty new
// text without REPLACE_DELETE writes one NUL per match: the visible text ends
// at the first one while the tokens behind it stay in the buffer for Split.
int qeString::Replace(const char* oldText, const char* newText, int flags, bool ignoreCase) {
  XOwnBuffer();
  if (m_text == nullptr || oldText == nullptr || oldText[0] == 0) return 0;
  if (newText == nullptr) newText = "";
  // The scan needs a copy because the XReserve below may shrink the buffer and cut off text that
  // has not been scanned yet.
  const std::string copy(m_text);
  const size_t length = copy.size();
  const size_t oldWidth = std::strlen(oldText);
  // A written NUL takes one byte, so replacing a one-byte delimiter this way has no growth and
  // needs no new buffer.
  const bool writesNul = newText[0] == 0 && !(flags & REPLACE_DELETE);
  const size_t newWidth = writesNul ? 1 : std::strlen(newText);

  // Only an estimate: Count knows neither the flags nor ignoreCase, so protected occurrences are
  // included. The product is formed in 64 bits to keep long texts from overflowing an int.
  const int64_t growth = static_cast<int64_t>(Count(oldText)) *
                         (static_cast<int64_t>(newWidth) - static_cast<int64_t>(oldWidth));
  if (growth != 0 && XReserve(static_cast<int64_t>(m_capacity) + growth) == nullptr) return 0;

  std::string out;
  out.reserve(length + (growth > 0 ? static_cast<size_t>(growth) : 0));
  Nesting nesting(flags);
  const unsigned char first = static_cast<unsigned char>(oldText[0]);
  int replaced = 0;
  for (size_t i = 0; i < length;) {
    const char c = copy[i];
    // Handled before brackets and matches, so the escaped byte can neither open, close nor be
    // replaced. The backslash itself is dropped: replacing "," in "a\,b" leaves "a,b". A backslash
    // at the very end disappears.
    if ((flags & ESCAPE_BACKSLASH) && c == '\\') {
      if (i + 1 < length) out += copy[i + 1];
      i += 2;
      continue;
    }
    if (nesting.Step(c)) {
      out += c;
      ++i;
      continue;
    }
    const unsigned char u = static_cast<unsigned char>(c);
    const bool firstMatches = ignoreCase ? Fold(u) == Fold(first) : u == first;
    // Matches count only while no bracket or quote is open. With parentheses protected, replacing
    // "," by ";" in "a,(b,c)" gives "a;(b,c)".
    if (nesting.Empty() && firstMatches && i + oldWidth <= length &&
        SameBytes(copy.data() + i, oldText, oldWidth, ignoreCase)) {
      if (writesNul)
        out += '\0';
      else
        out.append(newText);
      ++replaced;
      i += oldWidth;
      continue;
    }
    out += c;
    ++i;
  }

  // Catches a result longer than the estimate allowed for. Equality needs a larger buffer as well,
  // because the NUL takes one more byte.
  if (static_cast<int64_t>(out.size()) >= m_capacity && XReserve(static_cast<int64_t>(out.size())) == nullptr)
    return replaced;
  std::memcpy(m_text, out.data(), out.size());
  // Clear what is left of the old text so the buffer holds only the result.
  const size_t tail = std::min(length + 1, static_cast<size_t>(m_capacity));
  // When the result is at least as long as the old text including its NUL, this writes just the
  // terminator. Deleting the commas of "a,b,c" leaves 3 bytes, and with a capacity of 6 or more
  // offsets 3 to 5 are cleared.
  std::memset(m_text + out.size(), 0, tail > out.size() ? tail - out.size() : 1);
  return replaced;
}

// A newChar of 0 becomes an empty new text, so it writes NULs or, with REPLACE_DELETE, deletes. An
// oldChar of 0 replaces nothing.
int qeString::Replace(char oldChar, char newChar, int flags) {
  const char oldText[2] = {oldChar, 0};
  const char newText[2] = {newChar, 0};
  return Replace(oldText, newText, flags, false);
}

// ---- Substrings ------------------------------------------------------------------

qeString qeString::GetSubstLeft(int n) const {
  if (n <= 0) return qeString();
  const int length = GetLength();
  return Piece(m_text, n < length ? n : length);
}

// For "R101", a count of 3 and an index of 1 both give "101". A count above the length is cut to
// it. An index past the length gives a string without buffer and no report, while an index equal
// to the length is reported and gives "".
qeString qeString::GetSubstRight(int n, int mode) const {
  const int length = GetLength();
  if (mode == SUBST_COUNT) {
    if (n <= 0) return qeString();
    if (n > length) n = length;
    return Piece(m_text + length - n, n);
  }
  if (mode == SUBST_INDEX && n > length) return qeString();
  const int start = n < 0 ? 0 : n;
  if (start >= length) {
    XReportIndex("qeString::GetSubstRight", start);
    return qeString("");
  }
  return Piece(m_text + start, length - start);
}

qeString qeString::GetSubstMid(int first, int nOrLast, int mode) const {
  if (mode == SUBST_COUNT && nOrLast <= 0) return qeString();
  if (mode == SUBST_INDEX && nOrLast < first) return qeString();
  const int length = GetLength();
  if (first < 0 || first >= length) {
    XReportIndex("qeString::GetAt", first);
    return qeString("");
  }
  // In index mode the last byte is included: 2 to 4 takes 3 bytes, "CDE" of "ABCDEF". The sum is
  // 64-bit because a last index of INT_MAX would overflow an int.
  int64_t count = mode == SUBST_INDEX ? static_cast<int64_t>(nOrLast) - first + 1 : nOrLast;
  if (count < 0) count = 0;
  if (count > length - first) count = length - first;
  return Piece(m_text + first, static_cast<int>(count));
}

// "R12" gives "R", a text that starts with a digit gives "" and one without digits is copied
// whole.
qeString qeString::GetNonDigitPrefix() const {
  int n = 0;
  const int length = GetLength();
  while (n < length && !(m_text[n] >= '0' && m_text[n] <= '9')) ++n;
  return Piece(m_text, n);
}

qeString& qeString::XSubstRight(int n, int mode) {
  XOwnBuffer();
  if (m_text == nullptr) return *this;
  const int length = GetLength();
  int start = n;
  // A count above the length makes start negative, which is reported and keeps the whole text. A
  // count of 0 gives start == length, which is reported and empties it.
  if (mode == SUBST_COUNT) start = length - (n < 0 ? 0 : n);
  if (start < 0 || start >= length) {
    XReportIndex("qeString::XSubstRight", start);
    if (start < 0) return *this;  // asked for more than there is: keep it all
    m_text[0] = 0;
    return *this;
  }
  std::memmove(m_text, m_text + start, static_cast<size_t>(length - start));
  m_text[length - start] = 0;
  return *this;
}

qeString& qeString::XSubstMid(int first, int last) {
  XOwnBuffer();
  if (m_text == nullptr) return *this;
  // This test precedes the range check because trimming a text made only of the trimmed byte
  // passes first == length, which would otherwise be reported as an index error.
  if (last < first) {
    std::memset(m_text, 0, static_cast<size_t>(m_capacity));
    return *this;
  }
  const int length = GetLength();
  if (first < 0 || first >= length) {
    XReportIndex("qeString::XSubstMid", first);
    if (first < 0) return *this;
    m_text[0] = 0;
    return *this;
  }
  // end is exclusive. last + 1 is formed only when last is below the length, so a huge last means
  // "to the end" and cannot overflow.
  const int end = last < length ? last + 1 : length;
  std::memmove(m_text, m_text + first, static_cast<size_t>(end - first));
  m_text[end - first] = 0;
  return *this;
}

}  // namespace qeLibrary
