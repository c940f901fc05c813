// Shared pieces of the ".qea" writer tests: a writer that prints its four
// sections into a file with a fixed clock, and small text helpers.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/qeFile.h"
#include "formats/qea/qePcbWriterQEA.h"

namespace qeTest {

// The export of a board with the header date fixed at 2024-05-06 07:08:09.
struct SectionWriter : qeLibrary::qePcbWriterQEA {
  explicit SectionWriter(const qeLibrary::qeLibBoard* board) : qePcbWriterQEA(board) {
    clockNow = []() {
      qeLibrary::qeTime t;
      t.year = 2024, t.month = 5, t.day = 6, t.hour = 7, t.minute = 8, t.second = 9;
      return t;
    };
  }
  bool Export(qeLibrary::qeFile* file) override {
    if (!file->Open(qeLibrary::QE_FILE_WRITE)) return false;
    pFileOut = file;
    const bool ok = WriteHeader() && WriteStackup() && WriteLibrary() && WriteLayout();
    return file->Close() && ok;
  }
  using qePcbWriterQEA::GetLabelValue;
  using qePcbWriterQEA::WriteCompLib;
  using qePcbWriterQEA::WriteLabel;
  using qePcbWriterQEA::WriteVia;
};

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

// Lines without their CR LF; false when a line does not end in CR LF.
inline bool SplitCrLf(const std::string& text, std::vector<std::string>& lines) {
  size_t start = 0;
  while (start < text.size()) {
    const size_t lf = text.find('\n', start);
    if (lf == std::string::npos || lf == start || text[lf - 1] != '\r') return false;
    lines.push_back(text.substr(start, lf - 1 - start));
    start = lf + 1;
  }
  return true;
}

}  // namespace qeTest
