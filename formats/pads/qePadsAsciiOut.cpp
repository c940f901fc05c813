#include "formats/pads/qePadsAsciiOut.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/qeFile.h"

namespace qeLibrary {

namespace {

// The file's Print formats through a 64 KB scratch; pieces below that go
// through it in one pass.
constexpr size_t kFlushAt = 48 * 1024;

}  // namespace

qePadsAsciiOut::qePadsAsciiOut(qeFile* file) : m_file(file) { m_text.reserve(kFlushAt + 4096); }

qePadsAsciiOut::~qePadsAsciiOut() { Flush(); }

bool qePadsAsciiOut::Flush() {
  if (m_file == nullptr) return m_ok;
  if (!m_text.empty()) {
    if (!m_file->Print("%s", m_text.c_str())) m_ok = false;
    m_text.clear();
  }
  return m_ok;
}

int32_t qePadsAsciiOut::Trunc(double value) {
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  const double t = std::trunc(value);
  if (t >= kMin && t <= kMax) return static_cast<int32_t>(t);
  if (m_clamped++ == 0) m_firstClamped = value;
  if (std::isnan(value)) return 0;
  return value < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
}

void qePadsAsciiOut::Int(int64_t value) {
  char text[24];
  const auto r = std::to_chars(text, text + sizeof text, value);
  m_text.append(text, r.ptr);
}

void qePadsAsciiOut::Fixed(double value, int decimals) {
  if (!std::isfinite(value)) {
    // printf's words for these; a finite value is what PADS can read, but
    // nothing should vanish silently from a line either.
    m_text += std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    return;
  }
  char text[400];
  const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (r.ec == std::errc())
    m_text.append(text, r.ptr);
  else
    m_text += '0';
}

void qePadsAsciiOut::Print(const char* format, std::initializer_list<qePadsArg> args) {
  const qePadsArg* arg = args.begin();
  const qePadsArg* end = args.end();
  for (const char* p = format; *p != 0; ++p) {
    if (*p == '\n') {
      m_text += "\r\n";
      continue;
    }
    if (*p != '%') {
      // The literal run up to the next conversion or line end in one piece.
      const size_t run = std::strcspn(p, "%\n");
      m_text.append(p, run);
      p += run - 1;
      continue;
    }
    ++p;
    int decimals = 6;
    if (*p == '.') {
      decimals = 0;
      for (++p; *p >= '0' && *p <= '9'; ++p) decimals = decimals * 10 + (*p - '0');
    }
    if (*p == '%') {
      m_text += '%';
      continue;
    }
    if (arg == end || *p == 0) break;  // a format without its argument: a coding error, print nothing more
    const qePadsArg& a = *arg++;
    switch (*p) {
      case 's':
        if (a.kind == qePadsArg::kText && a.s != nullptr) m_text += a.s;
        break;
      case 'd':
        Int(a.kind == qePadsArg::kReal ? Trunc(a.d) : a.i);
        break;
      case 'f':
        Fixed(a.kind == qePadsArg::kReal ? a.d : static_cast<double>(a.i), decimals);
        break;
      default:
        break;
    }
  }
  if (m_text.size() >= kFlushAt) Flush();
}

void qePadsAsciiOut::PrintKeptLine(const qeString& line) {
  const char* s = line;
  size_t n = std::strlen(s);
  while (n > 0 && (s[n - 1] == '\n' || s[n - 1] == '\r')) --n;
  m_text.append(s, n);
  m_text += "\r\n";
  if (m_text.size() >= kFlushAt) Flush();
}

}  // namespace qeLibrary
