// Text helpers of the BoardStation readers: lines, the bracket- and
// quote-aware splitter, and locale-free conversion of tokens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qeLibrary::mbstext {

// Splitter flags.
constexpr uint32_t kTrim = 0x1;              // trim each non-empty part by the trim set
constexpr uint32_t kDropEmpty = 0x2;         // drop parts empty before trimming
constexpr uint32_t kRound = 0x10;            // ( ) open and close runs
constexpr uint32_t kSquare = 0x40;           // [ ] likewise
constexpr uint32_t kSingle = 0x100;          // ' opens and closes runs
constexpr uint32_t kDouble = 0x200;          // " likewise
constexpr uint32_t kSingleShields = 0x1000000;  // nothing opens inside a ' run
constexpr uint32_t kBackslash = 0x80000000;  // \x is x, taken as ordinary

// Cuts `text` at `delimiter` outside every run; bracket and quote
// characters stay in the parts. Appends to `out` after clearing it.
void Split(std::string_view text, char delimiter, uint32_t flags, std::string_view trimSet,
           std::vector<std::string>& out);

// Calls fn for each line without its line end (LF or CRLF); a last line
// without a line end counts, an empty text has no line.
template <class Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    fn(line);
    start = next;
  }
}
// The lines of a text, as ForEachLine gives them.
std::vector<std::string_view> Lines(std::string_view text);

// The token as a decimal number: leading white space skipped, the longest
// valid prefix read, 0 when there is none.
double Number(std::string_view token);
// Leading white space, an optional sign and digits; 0 when none; clamped
// to the 32-bit range.
int32_t Integer(std::string_view token);
// Digits with at most one '.', a '-' allowed first; an empty text counts.
bool IsNumber(std::string_view token);
// "1", "T", "TRUE", "YES" in any case.
bool IsTrue(std::string_view token);

std::string Upper(std::string_view text);
std::string Lower(std::string_view text);
void MakeUpper(std::string& text);
bool ContainsNoCase(std::string_view text, std::string_view needle);
// Without one single quote at each end (each end on its own).
std::string_view StripSingleQuotes(std::string_view text);
// Without the characters of `set` at both ends.
std::string_view TrimSet(std::string_view text, std::string_view set);

}  // namespace qeLibrary::mbstext
