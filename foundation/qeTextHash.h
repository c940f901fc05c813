// qeTextViewHash: a hash of text by its bytes that lets a table keyed by
// std::string be asked with a std::string_view (no string made per lookup).
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace qeLibrary {

struct qeTextViewHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace qeLibrary
