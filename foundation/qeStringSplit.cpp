// qeString splitting and in-order matching of pieces.
#include <cstring>
#include <string>

#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"

namespace qeLibrary {
namespace {

// Stores the k + 1 NUL-separated tokens of cut in out, in order; the vector's
// previous items are discarded. Returns out.
qeContainerVector<qeString>* StoreTokens(const qeString& cut, int cuts, qeContainerVector<qeString>* out,
                                         int flags, const char* trimSet) {
  out->RemoveAll();
  out->SetCapacity(cuts + 1);
  const char* token = cut.GetText();
  for (int i = 0; i <= cuts && token != nullptr; ++i) {
    const size_t length = std::strlen(token);
    if (!((flags & qeString::SPLIT_SKIP_EMPTY) && length == 0)) {
      qeString item(token);
      if ((flags & qeString::SPLIT_TRIM) && trimSet != nullptr && length > 0)
        item.XSubstMid(item.FindNot(trimSet, 0x21), item.FindNot(trimSet, 0x22));
      out->Add(item);
    }
    token += length + 1;
  }
  return out;
}

// Flags of the bracket- and quote-aware cut: the low four bits only steer
// the splitting itself.
constexpr int ProtectFlags(int flags) { return flags & ~0xF; }

}  // namespace

qeContainerVector<qeString>* qeString::Split(char delimiter, qeContainerVector<qeString>* out, int flags,
                                             const char* trimSet) const {
  if (out == nullptr) return nullptr;
  qeString cut(*this);
  const char text[2] = {delimiter, 0};
  const int cuts = static_cast<uint32_t>(flags) < 4 ? cut.TerminateAt(delimiter)
                                                     : cut.Replace(text, "", ProtectFlags(flags), false);
  return StoreTokens(cut, cuts, out, flags, trimSet);
}

// Flag 1 trims nothing here: this form has no trim set.
qeContainerVector<qeString>* qeString::Split(const char* delimiter, qeContainerVector<qeString>* out,
                                             int flags) const {
  if (out == nullptr) return nullptr;
  if (delimiter == nullptr) delimiter = "";
  qeString cut(*this);
  const int cuts = flags == 0 ? cut.TerminateAt(delimiter[0]) : cut.Replace(delimiter, "", ProtectFlags(flags), false);
  return StoreTokens(cut, cuts, out, flags & ~SPLIT_TRIM, nullptr);
}

bool qeString::MatchPieces(const qeContainerVector<qeString>& pieces, int flags) const {
  const bool ignoreCase = flags & 1;
  int from = 0;
  for (int32_t i = 0; i < pieces.GetCount(); ++i) {
    const qeString& piece = pieces.GetAt(i);
    if (piece.IsEmpty()) continue;
    const int at = ignoreCase ? FindIndexNoCase(piece, from) : FindIndex(piece, from);
    if (at < 0) return false;
    from = at + piece.GetLength();
  }
  return true;
}

}  // namespace qeLibrary
