#include <cstdint>
#include <string>

#include "foundation/qeString.h"

namespace qeLibrary {

qeString& qeString::IncrementSuffix() {
  const std::string text = static_cast<const char*>(*this);
  size_t digits = text.size();
  while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9') --digits;
  // Up to nine digits are a number; a longer run is part of the name.
  const size_t count = text.size() - digits;
  if (count == 0 || count > 9 || digits == 0 || text[digits - 1] != '_') {
    Append("_1");
    return *this;
  }
  const int64_t next = std::stoll(text.substr(digits)) + 1;
  Set((text.substr(0, digits) + std::to_string(next)).c_str());
  return *this;
}

}  // namespace qeLibrary
