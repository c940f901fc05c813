// qeString storage, sizing, characters, comparison and appending.
#include "foundation/qeString.h"

#include <sys/mman.h>
#include <unistd.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/qeMsg.h"
#include "foundation/qeSanitized.h"

namespace qeLibrary {
namespace {

constexpr uint32_t kLevelErrorLogOnly = 0x10000;

// From this size a fresh buffer is taken zeroed from calloc (see XReserve).
constexpr int64_t kSystemZeroedBytes = int64_t{1} << 20;

inline unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

bool EqualNoCase(const char* a, const char* b) {
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  for (;; ++x, ++y) {
    if (Fold(*x) != Fold(*y)) return false;
    if (*x == 0) return true;
  }
}

// vsnprintf into a string: small results use the stack, larger ones a heap
// block of the measured size. Returns the length, -1 on an encoding error.
// Formatting into a temporary first keeps arguments that point into the
// destination string valid while they are read.
class Formatted {
 public:
  Formatted(const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    m_length = std::vsnprintf(m_small, sizeof m_small, format ? format : "", args);
    if (m_length >= static_cast<int>(sizeof m_small)) {
      m_large.reset(new (std::nothrow) char[static_cast<size_t>(m_length) + 1]);
      if (m_large)
        std::vsnprintf(m_large.get(), static_cast<size_t>(m_length) + 1, format, again);
      else
        m_length = -2;
    }
    va_end(again);
  }
  int length() const { return m_length; }
  const char* text() const { return m_large ? m_large.get() : m_small; }

 private:
  char m_small[512];
  std::unique_ptr<char[]> m_large;
  int m_length = 0;
};

// A large buffer that reads as zero. From calloc it is zero too, but the
// C library clears it byte by byte whenever the block comes from the
// heap's spare top rather than from fresh system memory, and the program
// keeps a spare top of hundreds of megabytes (plat::UseLargePagesForTheHeap):
// a document's archive of 40 MB was cleared on the reading thread before
// the inflate wrote it again. Here the whole pages of the block are handed
// back to the system instead, which gives them again as zero pages at
// their first write, and only the partial pages at the two ends are
// cleared. A sanitizer's heap is no memory of ours to hand back: calloc.
char* NewZeroedBlock(size_t bytes) {
  if constexpr (kSanitizedBuild) return static_cast<char*>(std::calloc(bytes, 1));
  char* block = static_cast<char*>(std::malloc(bytes));
  if (block == nullptr) return nullptr;
  static const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<uintptr_t>(block);
  const uintptr_t end = begin + bytes;
  const uintptr_t first = (begin + page - 1) & ~(page - 1);
  const uintptr_t last = end & ~(page - 1);
  if (last <= first || ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) != 0) {
    std::memset(block, 0, bytes);
    return block;
  }
  std::memset(block, 0, first - begin);
  std::memset(reinterpret_cast<char*>(last), 0, end - last);
  return block;
}

void ReportMemoryOver() { qeMsgReport(kLevelErrorLogOnly, "QEMSG_COMMON_MEMORYOVER"); }

// The buffer every shared empty text points at; never written (it lies in
// read-only memory, so a write that slipped past XOwnBuffer faults at once).
alignas(16) const char kSharedEmpty[1] = {0};

}  // namespace

// ---- Construction, assignment ------------------------------------------

qeString::qeString() = default;

qeString::qeString(const char* text) { Set(text); }

qeString::qeString(const qeString& other) { Set(other); }

qeString::qeString(qeString&& other) noexcept : m_text(other.m_text), m_capacity(other.m_capacity) {
  if (other.m_text == other.m_inline) {
    std::memcpy(m_inline, other.m_inline, sizeof m_inline);
    m_text = m_inline;
  }
  other.m_text = nullptr;
  other.m_capacity = 0;
}

qeString::~qeString() { XFreeBuffer(); }

bool qeString::XIsSharedEmpty() const { return m_text == kSharedEmpty; }

void qeString::XFreeBuffer() {
  if (m_text != m_inline && !XIsSharedEmpty()) std::free(m_text);
}

void qeString::XOwnBuffer() {
  if (!XIsSharedEmpty()) return;
  m_text = nullptr;
  m_capacity = 0;
  XReserve(0);
}

char* qeString::GetBuffer() {
  XOwnBuffer();
  return m_text;
}

void qeString::Set(const char* text) {
  XSetBytes(text, text != nullptr && text[0] != 0 ? static_cast<int>(std::strlen(text)) : 0);
}

void qeString::Set(const qeString& other) { Set(other.m_text); }

qeString& qeString::operator=(const char* text) {
  Set(text);
  return *this;
}

qeString& qeString::operator=(const qeString& other) {
  Set(other);
  return *this;
}

qeString& qeString::operator=(char c) {
  const char one[2] = {c, 0};
  Set(one);
  return *this;
}

void qeString::Empty() { Set(static_cast<const char*>(nullptr)); }

void qeString::Release() {
  XFreeBuffer();
  m_text = nullptr;
  m_capacity = 0;
}

// Copies length bytes, which may lie inside this string's own buffer: then
// they are saved first, since Reserve may shrink or release that buffer.
void qeString::XSetBytes(const char* bytes, int length) {
  if (length > 0 && (m_text == nullptr || XIsSharedEmpty())) {
    // A string without a buffer of its own, as every text of a document is
    // when its reader sets it: the capacity Reserve would choose, the bytes
    // copied once and the rest cleared, without Reserve's round of checks
    // and its clearing of bytes about to be written (a document sets a
    // million texts). The end state is Reserve's to the byte.
    const int64_t n = length;
    const int64_t c = n < 4 ? 2 * n + 1 : static_cast<int64_t>(1.3 * static_cast<double>(n)) + 1;
    if (c <= kInlineCapacity) {
      std::memset(m_inline, 0, sizeof m_inline);
      std::memcpy(m_inline, bytes, static_cast<size_t>(length));
      m_text = m_inline;
      m_capacity = static_cast<int32_t>(c);
      return;
    }
    if (c < kSystemZeroedBytes) {
      char* grown = static_cast<char*>(std::malloc(static_cast<size_t>(c)));
      if (grown == nullptr) {
        m_text = nullptr;
        m_capacity = 0;
        ReportMemoryOver();
        return;
      }
      std::memcpy(grown, bytes, static_cast<size_t>(length));
      std::memset(grown + length, 0, static_cast<size_t>(c - length));
      m_text = grown;
      m_capacity = static_cast<int32_t>(c);
      return;
    }
  }
  std::unique_ptr<char[]> saved;
  if (length > 0 && m_text != nullptr && bytes >= m_text && bytes < m_text + m_capacity) {
    saved.reset(new (std::nothrow) char[static_cast<size_t>(length)]);
    if (!saved) {
      ReportMemoryOver();
      return;
    }
    std::memcpy(saved.get(), bytes, static_cast<size_t>(length));
    bytes = saved.get();
  }
  if (length <= 0) {
    XFreeBuffer();
    m_text = const_cast<char*>(kSharedEmpty);
    m_capacity = 1;
    return;
  }
  if (XReserve(length) == nullptr) return;
  std::memcpy(m_text, bytes, static_cast<size_t>(length));
  m_text[length] = 0;
}

int qeString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Formatted out(format, args);
  va_end(args);
  if (out.length() < 0) {
    if (out.length() == -2) ReportMemoryOver();
    Set("");
    return 0;
  }
  XSetBytes(out.text(), out.length());
  return out.length();
}

// ---- Sizing ------------------------------------------------------------
//
// Reserve(n) keeps a buffer whose capacity lies in (n, 2n]; otherwise the new
// capacity is 2n + 1 below four bytes and trunc(1.3 n) + 1 from four on, so
// byte-by-byte appending reallocates rarely and a buffer more than twice the
// needed size shrinks. Reserve(0) always ends with a fresh 1-byte buffer.

char* qeString::Reserve(int n) { return XReserve(n < 0 ? 0 : n); }

char* qeString::XReserve(int64_t n) {
  // The shared "" is no allocation: the text is made as from no buffer.
  if (XIsSharedEmpty()) {
    m_text = nullptr;
    m_capacity = 0;
  }
  if (n <= 0) {
    XFreeBuffer();
    m_text = nullptr;
    m_capacity = 0;
    n = 0;
  }
  if (m_text != nullptr && m_capacity > n && m_capacity <= 2 * n) return m_text;

  const int64_t c = n < 4 ? 2 * n + 1 : static_cast<int64_t>(1.3 * static_cast<double>(n)) + 1;
  char* grown = nullptr;
  if (c <= kInlineCapacity && (m_text == nullptr || m_text == m_inline)) {
    // Short texts stay inside the string; no heap block is made.
    grown = m_inline;
    if (m_text == nullptr) std::memset(grown, 0, static_cast<size_t>(c));
  } else if (m_text == m_inline && c <= INT32_MAX) {
    // Outgrowing the inline buffer: its bytes move to the heap as a
    // realloc would move them.
    grown = static_cast<char*>(std::malloc(static_cast<size_t>(c)));
    if (grown != nullptr) std::memcpy(grown, m_inline, static_cast<size_t>(m_capacity));
  } else if (c <= INT32_MAX) {
    if (m_text == nullptr && c >= kSystemZeroedBytes) {
      // A buffer this large takes zero pages from the system, untouched
      // until they are written, where clearing them here would touch every
      // page of, say, a whole document archive once before its loader
      // writes it again.
      grown = NewZeroedBlock(static_cast<size_t>(c));
    } else if (m_text == nullptr) {
      // malloc and clear rather than calloc: calloc skips the per-thread
      // cache and takes the heap's lock on every call, which a reader
      // making millions of texts on several threads at once pays for. The
      // empty asm keeps the compiler from fusing the two back into calloc.
      grown = static_cast<char*>(std::malloc(static_cast<size_t>(c)));
      asm volatile("" : : "r"(grown) : "memory");
      if (grown != nullptr) std::memset(grown, 0, static_cast<size_t>(c));
    } else {
      grown = static_cast<char*>(std::realloc(m_text, static_cast<size_t>(c)));
    }
  }
  if (grown == nullptr) {
    XFreeBuffer();
    m_text = nullptr;
    m_capacity = 0;
    ReportMemoryOver();
    return nullptr;
  }
  if (m_text != nullptr && c > m_capacity) std::memset(grown + m_capacity, 0, c - m_capacity);
  // A shrunk buffer keeps its leading bytes; make sure they stay a text.
  grown[c - 1] = 0;
  m_text = grown;
  m_capacity = static_cast<int32_t>(c);
  return m_text;
}

int qeString::GetLength() const { return m_text != nullptr ? static_cast<int>(std::strlen(m_text)) : 0; }

bool qeString::IsEmpty() const { return m_text == nullptr || m_text[0] == 0; }

qeString& qeString::Truncate(int n) {
  XOwnBuffer();
  if (n < 0) n = 0;
  if (n < m_capacity) m_text[n] = 0;
  return *this;
}

// ---- Characters --------------------------------------------------------

void qeString::XReportIndex(const char* method, int index) const {
  qeMsgReport(kLevelErrorLogOnly, "QEMSG_STRING_INVALIDINDEX_SDS", method, index,
              m_text != nullptr ? m_text : "");
}

namespace {

// index < length without measuring the whole text: the index lies in the
// text when no NUL comes at or before it, so only the bytes up to it are
// read. A loop from the front over a long text's characters would
// otherwise measure the whole text once per character. The buffer always
// holds a NUL before its capacity, so an index at or past it is past the
// text.
bool IsInText(const char* text, int32_t capacity, int index) {
  return text != nullptr && index >= 0 && index < capacity &&
         std::memchr(text, 0, static_cast<size_t>(index) + 1) == nullptr;
}

}  // namespace

char qeString::GetAt(int index) const {
  if (!IsInText(m_text, m_capacity, index)) {
    XReportIndex("qeString::GetAt", index);
    return 0;
  }
  return m_text[index];
}

void qeString::SetAt(int index, char c) {
  XOwnBuffer();
  if (!IsInText(m_text, m_capacity, index)) {
    XReportIndex("qeString::SetAt", index);
    return;
  }
  m_text[index] = c;
}

int qeString::TerminateAt(char c) {
  XOwnBuffer();
  const int length = GetLength();
  int replaced = 0;
  if (c == 0) return 0;
  for (int i = 0; i < length; ++i) {
    if (m_text[i] == c) {
      m_text[i] = 0;
      ++replaced;
    }
  }
  return replaced;
}

int qeString::Count(char c) const {
  if (c == 0) return 0;
  int found = 0;
  for (const char* p = m_text; p != nullptr && *p != 0; ++p)
    if (*p == c) ++found;
  return found;
}

int qeString::Count(const char* needle) const {
  if (needle == nullptr) return 0;
  const size_t length = static_cast<size_t>(GetLength());
  const size_t width = std::strlen(needle);
  if (width > length) return 0;
  int found = 0;
  for (size_t i = 0; i + width <= length; ++i)
    if (std::memcmp(m_text + i, needle, width) == 0) ++found;
  return found;
}

// ---- Comparison ----------------------------------------------------------

int qeCompareText(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b ? 0 : (a == nullptr ? -1 : 1);
  const int r = std::strcmp(a, b);  // strcmp compares as unsigned char
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool qeString::operator==(const qeString& other) const { return *this == other.m_text; }

bool qeString::operator==(const char* text) const {
  if (m_text == nullptr || text == nullptr) return m_text == text;
  return std::strcmp(m_text, text) == 0;
}

bool qeString::operator<(const qeString& other) const {
  if (other.m_text == nullptr) return false;
  if (m_text == nullptr) return true;
  return qeCompareText(m_text, other.m_text) < 0;
}

bool qeString::IsEqual(const qeString& other, bool ignoreCase) const {
  return IsEqual(other.m_text, ignoreCase);
}

bool qeString::IsEqual(const char* text, bool ignoreCase) const {
  if (!ignoreCase) return *this == text;
  if (m_text == nullptr || text == nullptr) return m_text == text;
  return EqualNoCase(m_text, text);
}

// ---- Appending -----------------------------------------------------------

void qeString::XAppendBytes(const char* bytes, int length) {
  ptrdiff_t offset = -1;
  if (bytes != nullptr && m_text != nullptr && bytes >= m_text && bytes < m_text + m_capacity)
    offset = bytes - m_text;
  const int old = GetLength();
  if (XReserve(static_cast<int64_t>(old) + length) == nullptr) return;
  if (length > 0) std::memmove(m_text + old, offset >= 0 ? m_text + offset : bytes, length);
  m_text[old + length] = 0;
}

char* qeString::Append(char c) {
  const int old = GetLength();
  if (XReserve(static_cast<int64_t>(old) + 1) == nullptr) return nullptr;
  m_text[old] = c;
  m_text[old + 1] = 0;
  return m_text;
}

char* qeString::Append(const char* text) {
  XAppendBytes(text, text != nullptr ? static_cast<int>(std::strlen(text)) : 0);
  return m_text;
}

void qeString::Append(const qeString& other) {
  // Measured before reserving, so appending a string to itself doubles it.
  XAppendBytes(other.m_text, other.GetLength());
}

void qeString::AppendFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Formatted out(format, args);
  va_end(args);
  if (out.length() == -2) ReportMemoryOver();
  if (out.length() > 0) XAppendBytes(out.text(), out.length());
}

// The value times 10^7, rounded, tells how many of seven decimals are needed;
// printing goes through to_chars so the decimal point never follows a locale.
void qeString::Append(double value) {
  int decimals = 7;
  const double scaled = std::round(value * 1e7);
  if (std::isfinite(scaled) && std::fabs(scaled) < 9.2e18) {
    long long digits = static_cast<long long>(scaled);
    decimals = 7;
    while (decimals > 0 && digits % 10 == 0) {
      digits /= 10;
      --decimals;
    }
  }
  const int precision = decimals == 7 ? 6 : decimals;
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, precision);
  if (result.ec != std::errc()) return;
  *result.ptr = 0;
  Append(text);
}

qeString qeString::operator+(const qeString& other) const {
  qeString result(*this);
  result.Append(other);
  return result;
}

qeString qeString::operator+(const char* text) const {
  qeString result(*this);
  result.Append(text);
  return result;
}

qeString qeString::operator+(char c) const {
  qeString result(*this);
  result.Append(c);
  return result;
}

qeString operator+(char c, const qeString& str) {
  qeString result;
  result = c;
  result.Append(str);
  return result;
}

qeString operator+(const char* text, const qeString& str) {
  qeString result(text);
  result.Append(str);
  return result;
}

}  // namespace qeLibrary
