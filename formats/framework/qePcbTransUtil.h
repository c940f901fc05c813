// qePcbTransUtil: base of the per-format translation helpers that a reader
// keeps beside the board (layer tables, name maps). It holds nothing; the
// virtual destructor lets a reader own its helper through the base.
#pragma once

namespace qeLibrary {

class qePcbTransUtil {
 public:
  qePcbTransUtil() = default;
  virtual ~qePcbTransUtil() = default;
  qePcbTransUtil(const qePcbTransUtil&) = delete;
  qePcbTransUtil& operator=(const qePcbTransUtil&) = delete;
};

}  // namespace qeLibrary
