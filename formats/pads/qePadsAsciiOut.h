// qePadsAsciiOut: the text sink of the PADS ASCII writer.
//
// Lines are given as printf-like formats with "%s", "%d" and "%.Nf" only,
// so that the record layouts read exactly as the file shows them, and are
// printed without the C library: numbers never follow the user's locale.
// Every "\n" of a format goes out as CR LF, the line end PADS expects.
//
// "%d" takes an integer member as it is; a double is truncated toward zero
// and, when that whole number does not fit 32 bits (or is not a number),
// clamped into the 32-bit range and counted, so that a stray coordinate can
// never print garbage. The caller reports the count.
//
// Text collects in memory and goes to the file in large pieces; the file's
// own write buffer takes it from there.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "foundation/qeString.h"

namespace qeLibrary {

class qeFile;

// One argument of a line: an integer, a real or a text (not owned).
struct qePadsArg {
  enum Kind : uint8_t { kInt, kReal, kText };
  qePadsArg(int32_t v) : kind(kInt), i(v) {}           // NOLINT: implicit by design
  qePadsArg(int64_t v) : kind(kInt), i(v) {}           // NOLINT
  qePadsArg(double v) : kind(kReal), d(v) {}           // NOLINT
  qePadsArg(const char* v) : kind(kText), s(v) {}      // NOLINT
  qePadsArg(const qeString& v) : kind(kText), s(v) {}  // NOLINT
  Kind kind;
  int64_t i = 0;
  double d = 0;
  const char* s = nullptr;
};

class qePadsAsciiOut {
 public:
  // A sink into the file (may be null: the text is then only collected,
  // which tests and benchmarks use through GetText).
  explicit qePadsAsciiOut(qeFile* file);
  ~qePadsAsciiOut();
  qePadsAsciiOut(const qePadsAsciiOut&) = delete;
  qePadsAsciiOut& operator=(const qePadsAsciiOut&) = delete;

  // Formats one or more lines; see the header comment for the conversions.
  void Print(const char* format, std::initializer_list<qePadsArg> args = {});
  // A kept line as it is, with its own line ends replaced by one CR LF.
  void PrintKeptLine(const qeString& line);
  // Hands the collected text to the file; false when the file took it badly.
  bool Flush();

  // A double truncated toward zero and clamped into 32 bits (counted).
  int32_t Trunc(double value);

  int32_t GetClampCount() const { return m_clamped; }
  double GetFirstClamped() const { return m_firstClamped; }
  // Without a file: everything printed so far.
  const std::string& GetText() const { return m_text; }

 private:
  void Int(int64_t value);
  void Fixed(double value, int decimals);

  qeFile* m_file;
  std::string m_text;
  bool m_ok = true;
  int32_t m_clamped = 0;
  double m_firstClamped = 0;
};

}  // namespace qeLibrary
