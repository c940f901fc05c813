// qeCadFilter: the request of a pick or a search on a design. It extends the
// type/key flag table of qeObjectFilter with an exclusion mode, the places of
// interest (points, rectangles), the view transform whose x scale sets the
// pick tolerances, a name pattern with its pieces, per-type attribute-name
// lists and the selection-manager mode that receives the result.
//
// The caller fills the public criteria directly and uses the operations for
// the rest; the picking only reads the filter.
#pragma once

#include <cmath>
#include <cstdint>

#include "foundation/qeContainerLinear.h"
#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeObjectFilter.h"
#include "foundation/qeString.h"
#include "geometry/qePoint.h"
#include "geometry/qeRect.h"
#include "geometry/qeTransform.h"
#include "platform/thread.h"

namespace qeLibrary {

class qeCadFilter : public qeObjectFilter {
 public:
  // Bits of the match flags.
  static constexpr int32_t MATCH_NO_CASE = 0x01;
  static constexpr int32_t MATCH_WHOLE = 0x10;

  using NameList = qeContainerLinear<qeString>;

  qeCadFilter() = default;
  ~qeCadFilter() override;

  // Off: what the own table holds for the pair (false when absent). On: the
  // negation of what the exclusion table holds, so every pair it does not
  // mark is accepted.
  virtual bool Accept(uint32_t typeCode, uint32_t key) const;
  // Empties the type table and every criterion (points, rectangles,
  // numbers, pattern, pieces, per-type names), resets the match flags and the
  // transform's matrix. The exclusion switch and table, the exact-name flag,
  // the mode and the fill-outline flag keep their values.
  void Clear() override;

  // The pattern; its pieces are the pattern split at '*' (empty pieces
  // kept), or none when it has no '*'. A run of '*' matches what one does,
  // so it is split as one: each piece is looked for in every name tested.
  void SetText(const qeString& text);
  // A reference, not a copy: the picks ask for it once per object tested,
  // and a pattern of 100,000 stars made each ask a 100 KB copy.
  const qeString& GetText() const { return m_pattern; }
  const qeContainerVector<qeString>& GetPieces() const { return m_pieces; }

  // Appends the name to the type's list, registering the list on first use.
  void AddTypeName(uint32_t typeCode, const qeString& name);
  // At the list's head; at end when the type has none.
  qeIteratorLinear<qeString> GetTypeNameIterator(uint32_t typeCode) const;
  // Empties the type's list; the list stays registered.
  void ClearTypeNames(uint32_t typeCode);

  bool HasId(uint32_t id) const;
  qeRect GetRect(int32_t index) const { return rects.GetAt(index); }
  qePoint GetPoint(int32_t index) const { return points.GetAt(index); }
  qeTransform GetTransform() const { return transform; }
  // The view's scale in pixels per design unit: the size of the transform's
  // x scale, which is negative in a mirrored (bottom-side) view. -1 stays
  // as it is: it asks the hit tests for the drawn widths alone.
  double GetViewScale() const {
    return transform.scaleX == -1 ? -1 : std::fabs(transform.scaleX);
  }

  // The name test: exact (whole text, any case) against a piece or the
  // pattern, or by the match flags. Nothing matches once `stop` asks to.
  bool MatchText(const qeString& text) const;

  bool exclusion = false;
  qeObjectFilter exclusionFilter;
  // Whole-name comparison; a request sets it, false until then.
  bool exactName = false;
  int32_t matchFlags = 0;
  qeContainerVector<qeRect> rects;
  qeContainerVector<qePoint> points;
  qeContainerVector<uint32_t> numbers;
  qeTransform transform;
  int32_t mode = 0;
  bool extraFlag = false;
  bool fillOutline = false;
  // A search run on a worker hands its stop token here: every name test of
  // the query looks at it, so a stop ends the query within one quick walk
  // over what is left, not after every name has been tested.
  plat::StopToken stop;

 private:
  void XDeleteTypeNames();

  qeString m_pattern;
  qeContainerVector<qeString> m_pieces;
  qeContainerMap<uint32_t, NameList*> m_typeNames;
};

}  // namespace qeLibrary
