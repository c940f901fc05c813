/*
 * Cuts text into parts and lines and converts tokens, using plain character tests rather than the
 * C locale. Split walks the text once with a stack of open brackets and quotes and hands each
 * finished part to FinishPart, which drops it or trims it through TrimSet. The conversions report
 * no errors: a token that cannot be read becomes 0. No state is kept between calls, but Lines,
 * TrimSet and StripSingleQuotes return views into the caller's text, which must outlive them.
 */
#include "formats/boardstation/qeMbsText.h"

#include <charconv>
#include <cstdint>

namespace qeLibrary::mbstext {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

char ToUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

void FinishPart(std::string& part, bool hadAny, uint32_t flags, std::string_view trimSet,
                std::vector<std::string>& out) {
  (void)hadAny;
  // This test comes before trimming, so a part made only of blanks is kept even with kDropEmpty
  // and may be stored as an empty string.
  if ((flags & kDropEmpty) != 0 && part.empty()) return;
  if ((flags & kTrim) != 0 && !part.empty()) {
    const std::string_view trimmed = TrimSet(part, trimSet);
    out.emplace_back(trimmed);
    return;
  }
  out.push_back(std::move(part));
}

}  // namespace

void Split(std::string_view text, char delimiter, uint32_t flags, std::string_view trimSet,
           std::vector<std::string>& out) {
  out.clear();
  // The characters that can split, open, close or escape; runs of others
  // are copied whole.
  char special[8];
  // With every flag set the table takes the delimiter, the backslash, two brackets of each shape
  // and both quotes: 1 + 1 + 2 + 2 + 1 + 1 = 8, exactly its size. One more special character needs
  // a larger array.
  size_t nSpecial = 0;
  special[nSpecial++] = delimiter;
  if ((flags & kBackslash) != 0) special[nSpecial++] = '\\';
  if ((flags & kRound) != 0) special[nSpecial++] = '(', special[nSpecial++] = ')';
  if ((flags & kSquare) != 0) special[nSpecial++] = '[', special[nSpecial++] = ']';
  if ((flags & kSingle) != 0) special[nSpecial++] = '\'';
  if ((flags & kDouble) != 0) special[nSpecial++] = '"';
  const std::string_view specials(special, nSpecial);

  std::string runs;  // opening characters of the open runs, innermost last
  std::string part;
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const size_t next = text.find_first_of(specials, i);
    const size_t stop = next == std::string_view::npos ? n : next;
    part.append(text.data() + i, stop - i);
    if (stop == n) break;
    i = stop;
    const char c = text[i];
    // Handled before the run and delimiter tests, so with ',' as delimiter "a\,b" gives the single
    // part "a,b". A backslash at the very end of the text is dropped.
    if ((flags & kBackslash) != 0 && c == '\\') {
      if (i + 1 < n) part += text[i + 1];
      i += 2;
      continue;
    }
    // A closing bracket ends a run only when it matches the innermost one; otherwise it is an
    // ordinary character. In "(a]b)" the ']' changes nothing and the run lasts until ')'.
    const char top = runs.empty() ? '\0' : runs.back();
    const bool shielded = (flags & kSingleShields) != 0 && top == '\'';
    if ((flags & kRound) != 0 && c == '(' && !shielded) {
      runs += '(';
    } else if ((flags & kRound) != 0 && c == ')' && top == '(') {
      runs.pop_back();
    } else if ((flags & kSquare) != 0 && c == '[' && !shielded) {
      runs += '[';
    } else if ((flags & kSquare) != 0 && c == ']' && top == '[') {
      runs.pop_back();
    } else if ((flags & kSingle) != 0 && c == '\'') {
      if (top == '\'') runs.pop_back();
      else if (!shielded) runs += '\'';
    } else if ((flags & kDouble) != 0 && c == '"') {
      if (top == '"') runs.pop_back();
      else if (!shielded) runs += '"';
    } else if (c == delimiter && runs.empty()) {
      FinishPart(part, true, flags, trimSet, out);
      part.clear();
      ++i;
      continue;
    }
    part += c;
    ++i;
  }
  // What follows the last delimiter is a part too: "a,b," gives "a", "b" and "", and an empty text
  // gives one empty part, unless kDropEmpty is set.
  FinishPart(part, true, flags, trimSet, out);
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  ForEachLine(text, [&](std::string_view line) { lines.push_back(line); });
  return lines;
}

double Number(std::string_view token) {
  size_t i = 0;
  while (i < token.size() && IsSpace(token[i])) ++i;
  // from_chars accepts a leading '-' but no '+'.
  if (i < token.size() && token[i] == '+') ++i;
  const char* first = token.data() + i;
  const char* last = token.data() + token.size();
  // Digits only: from_chars would also take "inf" and "nan".
  const char* p = first;
  if (p < last && *p == '-') ++p;
  if (p >= last || !((*p >= '0' && *p <= '9') || *p == '.')) return 0.0;
  double value = 0.0;
  // Characters after the number are ignored, so "2.5mm" gives 2.5. A lone "." passes the test
  // above but holds no digits and gives 0.
  const auto result = std::from_chars(first, last, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    return 0.0;
  }
  return result.ec == std::errc() ? value : 0.0;
}

int32_t Integer(std::string_view token) {
  size_t i = 0;
  while (i < token.size() && IsSpace(token[i])) ++i;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  int64_t value = 0;
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
    value = value * 10 + (token[i] - '0');
    if (value > INT32_MAX) {
      // One above INT32_MAX is the magnitude of INT32_MIN, so a negative token can reach
      // -2147483648. The remaining digits are skipped, which keeps `value` from overflowing on a
      // long digit string.
      value = static_cast<int64_t>(INT32_MAX) + 1;
      if (!negative) value = INT32_MAX;
      while (i + 1 < token.size() && token[i + 1] >= '0' && token[i + 1] <= '9') ++i;
    }
  }
  return static_cast<int32_t>(negative ? -value : value);
}

// Does not match what Number reads: "-" and "." pass here although Number gives 0 for them, while
// "+5" and "1e5" fail although Number reads both.
bool IsNumber(std::string_view token) {
  size_t i = 0;
  if (!token.empty() && token[0] == '-') i = 1;
  int dots = 0;
  for (; i < token.size(); ++i) {
    if (token[i] == '.') {
      if (++dots > 1) return false;
    } else if (token[i] < '0' || token[i] > '9') {
      return false;
    }
  }
  return true;
}

bool IsTrue(std::string_view token) {
  const std::string u = Upper(token);
  return u == "1" || u == "T" || u == "TRUE" || u == "YES";
}

std::string Upper(std::string_view text) {
  std::string s(text);
  MakeUpper(s);
  return s;
}

std::string Lower(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = ToLower(c);
  return s;
}

void MakeUpper(std::string& text) {
  for (char& c : text) c = ToUpper(c);
}

bool ContainsNoCase(std::string_view text, std::string_view needle) {
  if (needle.empty()) return true;
  if (needle.size() > text.size()) return false;
  for (size_t i = 0; i + needle.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && ToUpper(text[i + k]) == ToUpper(needle[k])) ++k;
    if (k == needle.size()) return true;
  }
  return false;
}

std::string_view StripSingleQuotes(std::string_view text) {
  if (!text.empty() && text.front() == '\'') text.remove_prefix(1);
  // Emptiness is tested again because a lone quote has already been removed by the line above.
  if (!text.empty() && text.back() == '\'') text.remove_suffix(1);
  return text;
}

std::string_view TrimSet(std::string_view text, std::string_view set) {
  while (!text.empty() && set.find(text.front()) != std::string_view::npos) text.remove_prefix(1);
  while (!text.empty() && set.find(text.back()) != std::string_view::npos) text.remove_suffix(1);
  return text;
}

}  // namespace qeLibrary::mbstext
