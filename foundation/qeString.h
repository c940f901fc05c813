// qeString: the library's 8-bit string.
//
// An owned, NUL-terminated buffer plus its capacity. The length is never
// stored: it is the number of bytes before the first NUL, counted on every
// request, so callers may write into the buffer that Reserve hands out.
//
// Two empty states exist and are kept apart on purpose:
//   - no buffer: the default constructor, the early empty results of the
//     copying substring operations, a failed catalogue lookup;
//   - a buffer holding "": construction or assignment from any C text (null
//     included) and any copy of a qeString (even of one without buffer).
// Length, emptiness and editing treat both alike; the comparisons and the
// message formatter tell them apart (GetText() is null only without buffer).
//
// A buffer of up to kInlineCapacity bytes lies inside the string itself
// (designators, pin numbers and most net names are that short), so a text
// of a loaded board is no heap block of its own to make and to free. The
// reported capacity is the same whichever holds it. GetText() of such a
// text points into the string: it moves when the string is move-constructed
// elsewhere (a std::vector growing), where a heap buffer went along.
//
// Index errors are reported as QEMSG_STRING_INVALIDINDEX_SDS (method name,
// index, text) at error level and the operation goes on with the result its
// description names. Bytes are compared as unsigned; letter case is ASCII only.
#pragma once

#include <cstdint>

namespace qeLibrary {

template <class T>
class qeContainerVector;

class qeString {
 public:
  // Modes of the substring operations.
  static constexpr int SUBST_COUNT = 256;  // the number argument is a count
  static constexpr int SUBST_INDEX = 512;  // the number argument is an index

  // Flags of Replace and Split.
  static constexpr int REPLACE_DELETE = 0x4;  // an empty new text deletes (else it writes a NUL)
  static constexpr int PROTECT_PAREN = 0x10;
  static constexpr int PROTECT_BRACE = 0x20;
  static constexpr int PROTECT_BRACKET = 0x40;
  static constexpr int PROTECT_ANGLE = 0x80;
  static constexpr int PROTECT_SQUOTE = 0x100;
  static constexpr int PROTECT_DQUOTE = 0x200;
  static constexpr int SQUOTE_NESTS_NOTHING = 0x1000000;
  static constexpr int ESCAPE_BACKSLASH = static_cast<int>(0x80000000u);
  static constexpr int SPLIT_TRIM = 0x1;        // Split(char): trim tokens by the trim set
  static constexpr int SPLIT_SKIP_EMPTY = 0x2;  // drop empty tokens

  // ---- Construction, assignment, size --------------------------------
  qeString();                          // no buffer
  qeString(const char* text);          // buffer (null gives "")
  qeString(const qeString& other);     // buffer, even when other has none
  qeString(qeString&& other) noexcept; // takes the other's state as it is
  ~qeString();

  void Set(const char* text);
  void Set(const qeString& other);
  qeString& operator=(const char* text);
  qeString& operator=(const qeString& other);
  qeString& operator=(char c);
  // Makes the text empty, with a buffer (same as Set(nullptr)).
  void Empty();
  // Frees the buffer: the string has none afterwards, as when default made.
  void Release();
  // Replaces the text with `length` bytes that hold no zero (a length of 0
  // or less gives ""), as Set of the same bytes terminated would.
  void SetBytes(const char* bytes, int length) { XSetBytes(bytes, length); }

  // Replaces the text with the printf-formatted result; returns its length.
  int Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Makes room for a text of n bytes: a capacity in (n, 2n] is kept, else it
  // becomes 2n + 1 (n < 4) or trunc(1.3 n) + 1; Reserve(0) always leaves a
  // fresh 1-byte buffer. Added bytes are zero; a shrunk buffer keeps its
  // leading bytes. Returns the buffer, null when the allocation failed (then
  // reported as QEMSG_COMMON_MEMORYOVER and the string has no buffer).
  char* Reserve(int n);

  int GetLength() const;
  bool IsEmpty() const;
  qeString& Truncate(int n);

  // Buffer access. GetText() is null when there is no buffer; the conversion
  // to const char* never is ("" then), so it is safe to hand to C functions.
  const char* GetText() const { return m_text; }
  char* GetBuffer();
  int GetCapacity() const { return m_capacity; }
  bool HasBuffer() const { return m_text != nullptr; }
  operator const char*() const { return m_text != nullptr ? m_text : ""; }

  // ---- Characters ------------------------------------------------------
  char GetAt(int index) const;
  void SetAt(int index, char c);
  int TerminateAt(char c);
  int Count(char c) const;
  int Count(const char* needle) const;

  // ---- Comparison (unsigned bytes) -----------------------------------
  bool operator==(const qeString& other) const;
  bool operator==(const char* text) const;
  bool operator!=(const qeString& other) const { return IsDifferent(other); }
  bool operator!=(const char* text) const { return !(*this == text); }
  bool IsDifferent(const qeString& other) const { return !(*this == other); }
  bool operator<(const qeString& other) const;
  bool IsEqual(const qeString& other, bool ignoreCase) const;
  bool IsEqual(const char* text, bool ignoreCase) const;

  // ---- Appending and concatenation -----------------------------------
  char* Append(char c);
  char* Append(const char* text);
  void Append(const qeString& other);
  void Append(double value);  // with only the decimals it needs
  void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
  qeString& operator+=(const char* text) { Append(text); return *this; }
  qeString& operator+=(const qeString& other) { Append(other); return *this; }
  qeString& operator+=(char c) { Append(c); return *this; }
  qeString operator+(const qeString& other) const;
  qeString operator+(const char* text) const;
  // Without these, s + 'c' would compile as pointer arithmetic on the text.
  qeString operator+(char c) const;

  // ---- Insertion and removal -----------------------------------------
  int Insert(int index, char c);
  int Insert(int index, const char* text);
  qeString& Remove(int index);
  qeString& RemoveAll(char c);
  qeString& RemoveAll(const char* text);
  // Replaces old by new outside protected brackets and quotes (flags above);
  // returns the number of replacements.
  int Replace(const char* oldText, const char* newText, int flags = 0, bool ignoreCase = false);
  int Replace(char oldChar, char newChar, int flags = 0);

  // ---- Substrings --------------------------------------------------------
  qeString GetSubstLeft(int n) const;
  qeString GetSubstRight(int n, int mode) const;
  qeString GetSubstMid(int first, int nOrLast, int mode) const;
  qeString GetNonDigitPrefix() const;
  qeString& XSubstRight(int n, int mode);
  qeString& XSubstMid(int first, int last);

  // ---- Searching ---------------------------------------------------------
  // Mode 1: the first occurrence at or after start; mode 2: the last one that
  // ends at or before length - start. Null for other modes or a bad start.
  const char* Find(const char* needle, int start, int mode) const;
  char* Find(const char* needle, int start, int mode);
  int FindIndex(const char* needle, int start = 0) const;
  int FindIndexNoCase(const char* needle, int start = 0) const;
  bool FindNoCase(const char* needle) const;
  bool Match(const char* text, int flags) const;  // 0x10 whole text, 1 ignore case
  bool MatchPieces(const qeContainerVector<qeString>& pieces, int flags) const;
  // Mode 1: index of the first byte that is not c (the length when all are);
  // mode 2: index of the last one (-1 when all are). Only the low four bits count.
  int FindNot(char c, int mode) const;
  // Flag 0x20: text is a set of bytes; from the left (1) the first byte not in
  // it (the length when all are), from the right (2) the last one (length - 1
  // when all are). Without 0x20 text is a needle tested at each offset: from
  // the left, the end of the leading run of needles (0 when the text does not
  // begin with it, 10 for "/cygdrive/" before a path); from the right, the
  // first offset going down where it stops occurring (the length when the text
  // does not end with it). So XSubstMid(FindNot(x, 1|..), FindNot(x, 2|..))
  // trims, and a text made only of x empties.
  int FindNot(const char* text, int flags) const;
  int XFindOr() const;
  char* CutAtLast(char c);

  // ---- Trimming, case, order ---------------------------------------------
  qeString& Trim(char c);
  qeString& Trim(char leading, char trailing);
  qeString& StripCygdrivePrefix();
  qeString& Unquote();
  bool TrimNumberZeros();
  qeString& MakeLower();
  qeString& MakeUpper();
  qeString& Reverse();

  // ---- Splitting ---------------------------------------------------------
  // The tokens replace the vector's items; null when out is null.
  qeContainerVector<qeString>* Split(char delimiter, qeContainerVector<qeString>* out,
                                     int flags = 0, const char* trimSet = nullptr) const;
  qeContainerVector<qeString>* Split(const char* delimiter, qeContainerVector<qeString>* out,
                                     int flags = 0) const;

  // ---- Classification and conversion -------------------------------------
  bool IsChar(char c) const;
  bool IsNumber() const;
  bool IsPrintable() const;
  bool IsAscii() const;
  bool HasHighBit() const;
  int ToInt() const;
  double ToDouble() const;
  bool ToBool() const;

  // Whether close is the partner of open: ( ), [ ], { }, < >, each quote itself.
  static bool IMatchingBracket(char open, char close);

  // Advances a number suffix: a text ending in '_' and digits gets that
  // number plus one ("board_9" becomes "board_10"), any other text gets
  // "_1" appended.
  qeString& IncrementSuffix();

 private:
  // Reserve for lengths computed in 64 bits: a request beyond what a 32-bit
  // capacity can hold is reported like a failed allocation.
  char* XReserve(int64_t n);
  void XReportIndex(const char* method, int index) const;
  void XSetBytes(const char* bytes, int length);
  void XAppendBytes(const char* bytes, int length);
  // An empty text set from outside (Set, a copy, an empty read) points at
  // one shared read-only "" instead of a 1-byte buffer of its own: a board
  // holds hundreds of thousands of empty names, each a heap block to make
  // and to free. Anything that writes into the buffer takes its own first.
  bool XIsSharedEmpty() const;
  void XOwnBuffer();

  // Frees a heap buffer (neither the inline one nor the shared ""); leaves
  // the members as they are.
  void XFreeBuffer();

 public:
  static constexpr int kInlineCapacity = 12;

 private:
  char* m_text = nullptr;
  int32_t m_capacity = 0;
  char m_inline[kInlineCapacity];
};
static_assert(sizeof(qeString) == 24, "a string is as large as a pointer, a capacity and the inline buffer");

qeString operator+(const char* text, const qeString& str);
qeString operator+(char c, const qeString& str);
inline bool operator==(const char* text, const qeString& str) { return str == text; }
inline bool operator!=(const char* text, const qeString& str) { return str != text; }

// Three-way comparison of two C texts as unsigned bytes: 1, 0 or -1.
// A null text orders before any other text.
int qeCompareText(const char* a, const char* b);

}  // namespace qeLibrary
