/*
 * Escapes text for a script literal: a"b becomes a""b, without the enclosing quotes.
 */
#include "integration/automation/qeVbsText.h"

namespace qeLibrary {

bool qeVbsLiteral(const std::string& text, std::string* out) {
  // The length 3 keeps the NUL in the searched set.
  if (text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) return false;
  std::string quoted;
  quoted.reserve(text.size() + 2);
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  *out = std::move(quoted);
  return true;
}

}  // namespace qeLibrary
