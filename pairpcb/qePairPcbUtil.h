// Small helpers shared by the engine's files.
#pragma once

#include <cstdint>
#include <cstring>

#include "foundation/qeString.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

// An ASCII upper-case copy.
inline qeString qeUpper(const qeString& text) {
  qeString copy(text);
  const int n = copy.GetLength();
  for (int i = 0; i < n; ++i) {
    const char c = copy.GetAt(i);
    if (c >= 'a' && c <= 'z') copy.SetAt(i, static_cast<char>(c - 'a' + 'A'));
  }
  return copy;
}

inline bool qeContains(const qeString& text, const char* needle) {
  return std::strstr(static_cast<const char*>(text), needle) != nullptr;
}

// The placed component that owns a pin, or null.
inline qeInstComp* qeOwnerComp(const qeCadPcb* pin) {
  if (pin == nullptr) return nullptr;
  qeObject* owner = pin->GetOwner();
  if (owner == nullptr || owner->GetTypeCode() != QE_TYPE_INSTCOMP) return nullptr;
  return static_cast<qeInstComp*>(owner);
}

// Decimal value of a text up to its first non-digit (a leading '-' allowed),
// saturated to 32 bits; 0 for an empty text.
inline int32_t qeLeadingNumber(const qeString& text) { return text.ToInt(); }

}  // namespace qeLibrary
