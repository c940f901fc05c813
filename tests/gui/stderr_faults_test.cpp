// The stderr rule as the C++ tests that read their own stderr apply it,
// against the same table of lines the python and CMake readings are
// checked on (stderr_faults_test.py).
#include "stderr_faults.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace qeLibrary::gui {
namespace {

TEST(StderrRule, CallsEachLineOfTheTableAsItSays) {
  std::ifstream in(std::string(norvane_source_dir()) + "/tests/gui/stderr_faults_cases.txt");
  ASSERT_TRUE(in) << "no table of lines";
  ASSERT_FALSE(StderrRule().empty()) << "no rule";
  int rows = 0;
  for (std::string row; std::getline(in, row);) {
    if (row.empty() || row[0] == '#') continue;
    const size_t bar = row.find('|');
    ASSERT_NE(bar, std::string::npos) << row;
    const std::string kind = row.substr(0, bar), line = row.substr(bar + 1);
    ASSERT_TRUE(kind == "fault" || kind == "clean") << row;
    EXPECT_EQ(StderrFaults({line}).size(), kind == "fault" ? 1u : 0u) << kind << ": " << line;
    ++rows;
  }
  EXPECT_GT(rows, 10);
}

}  // namespace
}  // namespace qeLibrary::gui
