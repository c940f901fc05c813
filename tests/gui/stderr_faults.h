// The window tests' one rule for stderr (stderr_faults.txt, which says what
// it catches, a GLib line with no domain among them), for a test that reads
// what it wrote to stderr itself.
#pragma once

#include <fstream>
#include <regex>
#include <string>
#include <vector>

extern "C" const char* norvane_source_dir();

namespace qeLibrary::gui {

// The rule's pattern: the file's one line that is not a comment; empty when
// the file cannot be read (StderrFaults then calls every line a fault).
inline std::string StderrRule() {
  std::ifstream in(std::string(norvane_source_dir()) + "/tests/gui/stderr_faults.txt");
  std::string line, rule;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') rule = line;
  return rule;
}

// The lines that name a fault.
inline std::vector<std::string> StderrFaults(const std::vector<std::string>& lines) {
  static const std::string rule = StderrRule();
  static const std::regex pattern(rule.empty() ? std::string("") : rule);
  std::vector<std::string> faults;
  for (const std::string& line : lines)
    if (rule.empty() || std::regex_search(line, pattern)) faults.push_back(line);
  return faults;
}

}  // namespace qeLibrary::gui
