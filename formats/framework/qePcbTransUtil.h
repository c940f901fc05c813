// qePcbTransUtil, the common base of the per-format translation utilities
// (the record stores that a format's reader or writer fills). It holds
// nothing: it lets a caller own any format's utility through one pointer and
// delete it through the virtual destructor.
#pragma once

namespace qeLibrary {

class qePcbTransUtil {
 public:
  qePcbTransUtil() = default;
  virtual ~qePcbTransUtil();
  qePcbTransUtil(const qePcbTransUtil&) = delete;
  qePcbTransUtil& operator=(const qePcbTransUtil&) = delete;
};

}  // namespace qeLibrary
