/*
 * Checks how a trailing underscore and number on a name is counted up, or added when missing.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/qeString.h"

using qeLibrary::qeString;

TEST(StringSuffix, IncrementSuffixAdvancesOrAppendsTheNumber) {
  // Digits without an underscore aren't a suffix, and the ten-digit number isn't counted up but
  // gets its own _1.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"norvane", "norvane_1"},        {"norvane_1", "norvane_2"},   {"board_9", "board_10"},
      {"board_099", "board_100"},      {"board9", "board9_1"},       {"board_", "board__1"},
      {"", "_1"},                      {"_7", "_8"},                 {"rev_1234567890", "rev_1234567890_1"},
      {"a_b_3", "a_b_4"},
  };
  for (const auto& c : cases) {
    qeString text(c.in);
    text.IncrementSuffix();
    EXPECT_STREQ(static_cast<const char*>(text), c.out) << c.in;
  }
}
