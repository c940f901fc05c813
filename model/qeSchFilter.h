// qeSchFilter: which schematic objects a pick or a search takes. Criteria:
// type codes (the flag table of qeObjectFilter), pick rectangles, pick
// points with the square of a half-size around each, a name pattern (with
// its pieces split at '*'), per-type lists of attribute names and the set
// of sheets to search.
//
// The pick criteria are kept here until the shared board filter base exists;
// the selection manager walks the sheets and asks Match about each object.
#pragma once

#include <cstdint>

#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeObjectFilter.h"
#include "geometry/qeLine.h"
#include "geometry/qeRect.h"

namespace qeLibrary {

class qeCadSch;
class qeSchShape;
class qeSchLabel;
class qeSchDot;
class qeSchInst;
class qeSchPin;
class qeSchSameNet;
class qeSchNet;
class qeSchNetSeg;

class qeSchFilter : public qeObjectFilter {
 public:
  // Match flags of the name tests.
  static constexpr int MATCH_WHOLE = 0x10;
  static constexpr int MATCH_NO_CASE = 1;

  qeSchFilter() = default;
  ~qeSchFilter() override = default;

  // The type-code table, the sheet set (number and flag byte), the
  // half-size and the aperture.
  void Write(qeArchive& archive) const override;
  // Replaces the type-code table; sheets read are added to the set. The
  // half-size is a 4-byte float before QE_VERSION_DOUBLES.
  void Read(qeArchive& archive) override;
  // Back to the empty state: no criteria, no sheets, half-size 0,
  // aperture 5.
  void Clear() override;

  // ---- criteria
  void AddPickRect(const qeRect& rect) { m_rects.Add(rect); }
  void AddPickPoint(const qePoint& point) { m_points.Add(point); }
  // The pattern, and its pieces split at '*' when it has one.
  void SetName(const qeString& pattern);
  void SetExactName(bool exact) { m_exactName = exact ? 1 : 0; }
  void SetMatchFlags(int flags) { m_matchFlags = flags; }
  // Attribute names whose values the name test tries for objects of the
  // code, in the order added.
  void AddAttributeName(uint32_t typeCode, const qeString& name);
  void SetSheet(int32_t number, bool search) { m_sheets.SetAt(number, search); }
  bool IsSheetSearched(int32_t number) const { return m_sheets.Lookup(number); }
  const qeSignedFlagMap& GetSheets() const { return m_sheets; }
  // The square around a pick point is the aperture over the view's scale
  // (pixels per design unit); 0 at a scale of 0.
  void SetViewScale(double scale);
  void SetHalfSize(double halfSize) { m_halfSize = halfSize; }
  double GetHalfSize() const { return m_halfSize; }
  void SetAperture(int32_t pixels) { m_aperture = pixels; }
  int32_t GetAperture() const { return m_aperture; }
  bool HasGeometry() const { return m_rects.GetCount() > 0 || m_points.GetCount() > 0; }
  const qeString& GetName() const { return m_pattern; }

  // ---- tests
  // The test of the object's class; false for classes without one and for
  // null.
  bool Match(const qeCadSch* object) const;
  bool MatchShape(const qeSchShape* shape) const;
  bool MatchLabel(const qeSchLabel* label) const;
  bool MatchDot(const qeSchDot* dot) const;
  bool MatchInstance(const qeSchInst* inst) const;
  bool MatchPin(const qeSchPin* pin) const;
  bool MatchSameNet(const qeSchSameNet* group) const;
  bool MatchNet(const qeSchNet* net) const;
  bool MatchNetSeg(const qeSchNetSeg* seg) const;

  // A pick rectangle or the square of a pick point meets the rectangle;
  // without either, true only for an empty pattern.
  bool HitsRect(const qeRect& rect) const;
  // The same for some part of the line.
  bool HitsLine(const qeLine& line) const;
  bool MatchName(const qeString& text) const;
  // An empty pattern, the object's own texts, or the values of the
  // attributes listed for its type code.
  bool MatchObjectName(const qeCadSch* object) const;

 private:
  template <class Test>
  bool XHits(Test test) const;
  qeRect XPickSquare(const qePoint& p) const;

  qeContainerVector<qeRect> m_rects;
  qeContainerVector<qePoint> m_points;
  qeString m_pattern{""};
  qeContainerVector<qeString> m_pieces;
  uint8_t m_exactName = 0;
  int m_matchFlags = MATCH_NO_CASE;
  qeContainerMap<uint32_t, qeContainerVector<qeString>> m_attributeNames;
  qeSignedFlagMap m_sheets;
  double m_halfSize = 0;
  int32_t m_aperture = 5;
};

}  // namespace qeLibrary
