/*
 * Answers whether an object passes a pick or search request: by type and key in Accept, by number
 * in HasId, by name in MatchText. SetText prepares the name test by cutting the pattern into the
 * pieces that MatchText goes through. The per-type name lists are allocated here and belong to the
 * filter, which deletes them in Clear and in its destructor.
 */
#include "model/qeCadFilter.h"

#include <new>
#include <string>
#include <string_view>

#include "foundation/qeContainerReport.h"

namespace qeLibrary {

qeCadFilter::~qeCadFilter() { XDeleteTypeNames(); }

bool qeCadFilter::Accept(uint32_t typeCode, uint32_t key) const {
  if (exclusion) return !exclusionFilter.Lookup(typeCode, key);
  return Lookup(typeCode, key);
}

void qeCadFilter::Clear() {
  RemoveAll();
  matchFlags = 0;
  rects.RemoveAll();
  points.RemoveAll();
  numbers.RemoveAll();
  for (double& v : transform.m) v = 0;
  // Elements 0, 4 and 8 are the diagonal, so the matrix ends as the identity.
  transform.m[0] = transform.m[4] = transform.m[8] = 1;
  m_pattern = qeString();
  m_pieces.RemoveAll();
  XDeleteTypeNames();
}

void qeCadFilter::SetText(const qeString& text) {
  m_pattern = text;
  m_pieces.RemoveAll();
  // Having no pieces is what sends MatchText to the whole pattern.
  if (text.IsEmpty() || text.FindIndex("*") < 0) return;
  std::string merged;
  const std::string_view typed(text.GetText(), static_cast<size_t>(text.GetLength()));
  merged.reserve(typed.size());
  // Keeps a star only when no star stands before it: "a**b" becomes "a*b" and splits into "a" and
  // "b", without an empty piece between them.
  for (size_t i = 0; i < typed.size(); ++i)
    if (typed[i] != '*' || i == 0 || typed[i - 1] != '*') merged.push_back(typed[i]);
  qeString(merged.c_str()).Split("*", &m_pieces, 0);
}

void qeCadFilter::AddTypeName(uint32_t typeCode, const qeString& name) {
  NameList* list = m_typeNames.Lookup(typeCode);
  if (list == nullptr) {
    list = new (std::nothrow) NameList();
    if (list == nullptr) {
      qeContainerReportMemory();
      return;
    }
    // A list the map did not take has no owner, so it is deleted here and the name is dropped.
    if (m_typeNames.SetAt(typeCode, list) == nullptr) {
      delete list;
      return;
    }
  }
  list->AddTail(name);
}

qeIteratorLinear<qeString> qeCadFilter::GetTypeNameIterator(uint32_t typeCode) const {
  const NameList* list = m_typeNames.Lookup(typeCode);
  return list != nullptr ? list->GetIterator() : qeIteratorLinear<qeString>();
}

void qeCadFilter::ClearTypeNames(uint32_t typeCode) {
  NameList* list = m_typeNames.Lookup(typeCode);
  if (list != nullptr) list->RemoveAll();
}

bool qeCadFilter::HasId(uint32_t id) const {
  for (int32_t i = 0; i < numbers.GetCount(); ++i)
    if (numbers.GetAt(i) == id) return true;
  return false;
}

bool qeCadFilter::MatchText(const qeString& text) const {
  if (stop.StopRequested()) return false;
  // With exactName one equal piece is enough: the pattern "R1*C2" accepts "r1" as well as "c2".
  if (m_pieces.GetCount() > 0) {
    if (!exactName) return text.MatchPieces(m_pieces, matchFlags);
    for (int32_t i = 0; i < m_pieces.GetCount(); ++i)
      if (text.IsEqual(m_pieces.GetAt(i), true)) return true;
    return false;
  }
  if (exactName) return text.IsEqual(m_pattern, true);
  return text.Match(static_cast<const char*>(m_pattern), matchFlags);
}

void qeCadFilter::XDeleteTypeNames() {
  // The map holds plain pointers, so the lists are deleted while it still names them, and its
  // entries go afterwards.
  for (auto it = m_typeNames.GetIterator(); it.GetNode() != nullptr;) delete it.GetNext();
  m_typeNames.RemoveAll();
}

}  // namespace qeLibrary
