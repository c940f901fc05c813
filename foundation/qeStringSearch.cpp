// qeString searching, trimming, case and order, classification and conversion.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/qeMsg.h"
#include "foundation/qeString.h"

namespace qeLibrary {
namespace {

// Answers questions about the text, converts it to numbers and truth values, and trims or reorders
// it in place. The trimming members work in two steps: FindNot yields the first and the last
// offset to keep, and XSubstMid cuts the text to them. Searches that ignore case run on upper-case
// copies, which keep every byte at its offset, so a position found there holds for the original.
// Members that write directly do so only after finding a byte to change, which keeps them off the
// shared empty text.
constexpr uint32_t kLevelWarningLogOnly = 0x20000;

inline char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// White space as the C library's "C" locale sees it.
inline bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A null text gives an empty copy, so strings without buffer can be passed in.
std::string UpperCopy(const char* text) {
  std::string out(text != nullptr ? text : "");
  for (char& c : out) c = Upper(c);
  return out;
}

}  // namespace

// ---- Searching -------------------------------------------------------------------

const char* qeString::Find(const char* needle, int start, int mode) const {
  const int length = GetLength();
  // An empty text fails here for any start, so even an empty needle is not found in it, and a null
  // m_text gets no further.
  if (needle == nullptr || start < 0 || start >= length) return nullptr;
  if (mode == 1) return std::strstr(m_text + start, needle);
  if (mode != 2) return nullptr;
  // Backwards: the last occurrence that ends at or before length - start.
  const int width = static_cast<int>(std::strlen(needle));
  // start is counted from the end here. In "a/b/c", searching "/" with start 2 begins at 5 - 2 - 1
  // = 2 and finds offset 1, since the slash at 3 ends after offset 3. A needle that does not fit
  // makes at negative and the loop is skipped.
  for (int at = length - start - width; at >= 0; --at)
    if (std::memcmp(m_text + at, needle, static_cast<size_t>(width)) == 0) return m_text + at;
  return nullptr;
}

char* qeString::Find(const char* needle, int start, int mode) {
  XOwnBuffer();  // the caller may write where it points
  // The cast to const selects the other overload; without it the function would call itself.
  return const_cast<char*>(static_cast<const qeString*>(this)->Find(needle, start, mode));
}

int qeString::FindIndex(const char* needle, int start) const {
  const char* at = Find(needle, start, 1);
  return at != nullptr ? static_cast<int>(at - m_text) : -1;
}

int qeString::FindIndexNoCase(const char* needle, int start) const {
  const int length = GetLength();
  if (needle == nullptr || start < 0 || start >= length) return -1;
  const std::string text = UpperCopy(m_text);
  const size_t at = text.find(UpperCopy(needle), static_cast<size_t>(start));
  return at != std::string::npos ? static_cast<int>(at) : -1;
}

bool qeString::FindNoCase(const char* needle) const {
  if (IsEmpty() || needle == nullptr) return false;
  return UpperCopy(m_text).find(UpperCopy(needle)) != std::string::npos;
}

bool qeString::Match(const char* text, int flags) const {
  if (text == nullptr) return false;
  const bool ignoreCase = flags & 1;
  // The comparison tells a string without buffer from "", so the second condition lets a string
  // without buffer match an empty text.
  if (flags & 0x10) return IsEqual(text, ignoreCase) || (m_text == nullptr && text[0] == 0);
  if (IsEmpty()) return false;
  if (ignoreCase) return FindNoCase(text);
  return std::strstr(m_text, text) != nullptr;
}

int qeString::FindNot(char c, int mode) const {
  const int length = GetLength();
  // The mask drops higher bits, so callers can pass 0x11 or 0x12 as they do to the other overload.
  // For "  AB " and a space, mode 1 gives 2 and mode 2 gives 3.
  switch (mode & 0xF) {
    case 1: {
      int i = 0;
      while (i < length && m_text[i] == c) ++i;
      return i;
    }
    case 2: {
      int i = length - 1;
      while (i >= 0 && m_text[i] == c) --i;
      return i;
    }
    default:
      return 0;
  }
}

// Used as the two ends of XSubstMid, a text made only of set bytes gives
// first > last and so empties.
int qeString::FindNot(const char* text, int flags) const {
  const int length = GetLength();
  const int width = text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
  if (flags & 0x20) {
    auto inSet = [&](char c) { return width > 0 && std::memchr(text, c, static_cast<size_t>(width)) != nullptr; };
    if (flags & 1) {
      // An empty set excludes no byte: 0 from the left and length - 1 from the right together keep
      // the whole text.
      if (width == 0) return 0;
      int i = 0;
      while (i < length && inSet(m_text[i])) ++i;
      return i;
    }
    if (flags & 2) {
      if (width == 0) return length - 1;
      int i = length - 1;
      while (i >= 0 && inSet(m_text[i])) --i;
      return i >= 0 ? i : length - 1;
    }
    return 0;
  }
  auto occursAt = [&](int at) {
    return at >= 0 && at + width <= length && std::memcmp(m_text + at, text, static_cast<size_t>(width)) == 0;
  };
  if (flags & 1) {
    if (!occursAt(0)) return 0;
    // The needle is tried at successive byte offsets, not in steps of its width. For "xxxa" and
    // "x" it fits at 0, 1 and 2, so k stops at 3 and the result is 3 + 1 - 1 = 3, the first byte
    // to keep. For "/cygdrive/c" k stays 1 and the result is 1 + 10 - 1 = 10.
    int k = 1;
    while (k <= length - width && occursAt(k)) ++k;
    return k + width - 1;
  }
  if (flags & 2) {
    if (length < width) return length - 1;
    int at = length - width;
    // As the last index of XSubstMid, the length is cut to the end of the text, so nothing is
    // removed.
    if (!occursAt(at)) return length;
    while (at >= 0 && occursAt(at)) --at;
    return at >= 0 ? at : length - 1;
  }
  return 0;
}

// Finds the last path separator of either kind. Both an empty text and one without separator give
// -1, but only the empty one is reported.
int qeString::XFindOr() const {
  if (IsEmpty()) {
    XReportIndex("qeString::XFindOr", 0);
    return -1;
  }
  for (int i = GetLength() - 1; i >= 0; --i)
    if (m_text[i] == '/' || m_text[i] == '\\') return i;
  return -1;
}

char* qeString::CutAtLast(char c) {
  // A c of 0 has to be refused because strrchr would find the terminator, and the returned pointer
  // would lie behind it.
  if (IsEmpty() || c == 0) return nullptr;
  char* at = std::strrchr(m_text, c);
  if (at == nullptr) return nullptr;
  *at = 0;
  // Points into this string's own buffer, so it holds only while that buffer does. Cutting "a/b.c"
  // at '.' leaves "a/b" and returns "c"; a c at the very end returns "".
  return at + 1;
}

// ---- Trimming, case, order ----------------------------------------------------------

qeString& qeString::Trim(char c) {
  if (IsEmpty()) return *this;
  // For three spaces trimmed by a space, the offsets are 3 and -1, and XSubstMid empties the text
  // because last lies before first.
  return XSubstMid(FindNot(c, 1), FindNot(c, 2));
}

qeString& qeString::Trim(char leading, char trailing) {
  if (IsEmpty()) return *this;
  return XSubstMid(FindNot(leading, 1), FindNot(trailing, 2));
}

qeString& qeString::StripCygdrivePrefix() {
  if (IsEmpty()) return *this;
  // 0x11 lacks the 0x20 bit, so the prefix is matched as a whole needle and not as a set of
  // letters. Trailing spaces go as well, with or without the prefix: "/cygdrive/c/x " keeps
  // offsets 10 to 12, "c/x".
  return XSubstMid(FindNot("/cygdrive/", 0x11), FindNot(' ', 0x12));
}

qeString& qeString::Unquote() {
  const int length = GetLength();
  const char* firstQuote = m_text != nullptr ? std::strchr(m_text, '"') : nullptr;
  if (firstQuote == nullptr) return *this;
  const int first = static_cast<int>(firstQuote - m_text);
  const int last = static_cast<int>(std::strrchr(m_text, '"') - m_text);
  // With two or more quotes, only what lies between the first and the last survives: x"AB"y has
  // them at 1 and 4 and becomes AB. A single quote is removed at the start or the end and left
  // alone in the middle.
  if (first != last) {
    std::memmove(m_text, m_text + first + 1, static_cast<size_t>(last - first - 1));
    m_text[last - first - 1] = 0;
  } else if (first == 0) {
    std::memmove(m_text, m_text + 1, static_cast<size_t>(length));  // NUL included
  } else if (first == length - 1) {
    m_text[first] = 0;
  }
  return *this;
}

bool qeString::TrimNumberZeros() {
  if (!IsNumber()) return false;
  // Without a point the zeros are significant, so "100" stays as it is. An empty text also leaves
  // here, before the write below.
  if (m_text == nullptr || std::strchr(m_text, '.') == nullptr) return true;
  int end = GetLength();
  while (end > 0 && m_text[end - 1] == '0') --end;
  // Runs after the zeros are gone, so "2.00" first becomes "2." and then "2", while "1.500" stops
  // at "1.5".
  if (end > 0 && m_text[end - 1] == '.') --end;
  m_text[end] = 0;
  return true;
}

qeString& qeString::MakeLower() {
  // Stops at the NUL before writing, so the shared empty text is never modified.
  for (char* p = m_text; p != nullptr && *p != 0; ++p) *p = Lower(*p);
  return *this;
}

qeString& qeString::MakeUpper() {
  for (char* p = m_text; p != nullptr && *p != 0; ++p) *p = Upper(*p);
  return *this;
}

qeString& qeString::Reverse() {
  const int length = GetLength();
  for (int i = 0, j = length - 1; i < j; ++i, --j) {
    const char t = m_text[i];
    m_text[i] = m_text[j];
    m_text[j] = t;
  }
  return *this;
}

// ---- Classification ------------------------------------------------------------------

bool qeString::IsChar(char c) const { return m_text != nullptr && c != 0 && m_text[0] == c && m_text[1] == 0; }

// Tests bytes, not a full number syntax: digits, at most one point, and a minus at the front.
// "+5", "1e3" and texts with blanks fail, while an empty text passes.
bool qeString::IsNumber() const {
  if (Count('.') > 1) return false;
  const int length = GetLength();
  for (int i = 0; i < length; ++i) {
    const char c = m_text[i];
    if (!(IsDigit(c) || c == '.' || (c == '-' && i == 0))) return false;
  }
  return true;
}

bool qeString::IsPrintable() const {
  for (const char* p = m_text; p != nullptr && *p != 0; ++p) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there.
    const unsigned char u = static_cast<unsigned char>(*p);
    if (u < 32 || u > 126) return false;
  }
  return true;
}

bool qeString::HasHighBit() const {
  for (const char* p = m_text; p != nullptr && *p != 0; ++p)
    if (static_cast<unsigned char>(*p) >= 0x80) return true;
  return false;
}

bool qeString::IsAscii() const { return !HasHighBit(); }

// ---- Conversion ------------------------------------------------------------------------
//
// Both follow the C library's rules (leading white space, a sign, stop at the
// first byte that does not fit) without looking at the process locale.

int qeString::ToInt() const {
  if (m_text == nullptr) return 0;
  const char* p = m_text;
  while (IsBlank(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  for (; IsDigit(*p); ++p) {
    value = value * 10 + (*p - '0');
    // Holding the value at INT_MAX + 1 after each digit keeps the 64-bit product from overflowing
    // however many digits follow. That limit is also what INT_MIN needs: "-2147483648" is negated
    // to exactly that, and a positive value is cut to INT_MAX below.
    if (value > static_cast<int64_t>(INT_MAX) + 1) value = static_cast<int64_t>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  return static_cast<int>(value);
}

double qeString::ToDouble() const {
  if (m_text == nullptr) return 0.0;
  const char* p = m_text;
  while (IsBlank(*p)) ++p;
  bool negative = false;
  // The sign is read by hand because from_chars accepts no leading plus.
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  const char* end = p + std::strlen(p);
  const bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
  double value = 0.0;
  // from_chars expects hexadecimal digits without the "0x", hence p + 2.
  const std::from_chars_result r = hex ? std::from_chars(p + 2, end, value, std::chars_format::hex)
                                       : std::from_chars(p, end, value, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone where atof overflows to infinity or
    // underflows to zero: the exponent's sign, else the integer part, decides.
    const char* mark = std::find_if(p, r.ptr, [hex](char c) {
      // In hexadecimal, 'e' is a digit, so only 'p' can mark the exponent.
      return hex ? (c == 'p' || c == 'P') : (c == 'e' || c == 'E');
    });
    bool large;
    // "1e999" has no minus after the mark and becomes infinity, while "1e-999" becomes 0. Without
    // an exponent, a digit from 1 to 9 before the point means the value was too large; a long run
    // of zeros after "0." means it was too small.
    if (mark != r.ptr)
      large = mark[1] != '-';
    else
      large = std::find_if(p, r.ptr, [](char c) { return c >= '1' && c <= '9'; }) <
              std::find(p, r.ptr, '.');
    value = large ? HUGE_VAL : 0.0;
  } else if (r.ec != std::errc()) {
    value = 0.0;  // no number at all (a lone "0x" reads as its leading 0)
  }
  return negative ? -value : value;
}

bool qeString::ToBool() const {
  // Only letter case is evened out. Surrounding blanks are kept, so " yes" is reported and gives
  // false, whereas an empty text gives false without a report.
  const std::string text = UpperCopy(m_text);
  if (text == "1" || text == "T" || text == "TRUE" || text == "YES") return true;
  if (text.empty() || text == "0" || text == "F" || text == "FALSE" || text == "NO") return false;
  qeMsgReport(kLevelWarningLogOnly, "QEMSG_STRING_NOTBOOL_S", m_text);
  return false;
}

}  // namespace qeLibrary
