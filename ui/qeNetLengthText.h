// Net-name comparisons of the net-length engine: names match ignoring the
// letter case (ASCII), and every empty name equals every other one, whether
// the text has a buffer or not.
#pragma once

#include <string>

#include "foundation/qeString.h"

namespace qeLibrary {

inline bool qeNetNameIsEmpty(const qeString& name) { return static_cast<const char*>(name)[0] == '\0'; }

inline char qeFoldNameChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline bool qeNetNamesEqual(const qeString& a, const qeString& b) {
  const char* p = a;
  const char* q = b;
  for (; *p != '\0' && *q != '\0'; ++p, ++q)
    if (qeFoldNameChar(*p) != qeFoldNameChar(*q)) return false;
  return *p == *q;
}

// The key under which names that match share one entry.
inline std::string qeFoldNetName(const qeString& name) {
  std::string key(static_cast<const char*>(name));
  for (char& c : key) c = qeFoldNameChar(c);
  return key;
}

}  // namespace qeLibrary
