// qeSchFilter: which schematic objects a pick or a search takes. The shared
// criteria of qeCadFilter (type codes, pick rectangles and points, a name
// pattern with its pieces split at '*', the exact-name flag, the match flags
// and per-type lists of attribute names) plus the set of sheets to search
// and the square of a half-size around each pick point.
//
// The selection manager walks the sheets and asks Match about each object.
#pragma once

#include <cstdint>

#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "geometry/qeLine.h"
#include "geometry/qeRect.h"
#include "model/qeCadFilter.h"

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

class qeSchFilter : public qeCadFilter {
 public:
  // Schematic names are compared without regard to letter case unless the
  // caller sets other match flags.
  qeSchFilter() { matchFlags = MATCH_NO_CASE; }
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

  // ---- criteria (the shared ones live in qeCadFilter)
  void AddPickRect(const qeRect& rect) { rects.Add(rect); }
  void AddPickPoint(const qePoint& point) { points.Add(point); }
  // The pattern, and its pieces split at '*' when it has one.
  void SetName(const qeString& pattern) { SetText(pattern); }
  void SetExactName(bool exact) { exactName = exact; }
  void SetMatchFlags(int flags) { matchFlags = flags; }
  // Attribute names whose values the name test tries for objects of the
  // code, in the order added.
  void AddAttributeName(uint32_t typeCode, const qeString& name) { AddTypeName(typeCode, name); }
  void SetSheet(int32_t number, bool search) { m_sheets.SetAt(number, search); }
  void ClearSheets() { m_sheets.RemoveAll(); }
  bool IsSheetSearched(int32_t number) const { return m_sheets.Lookup(number); }
  const qeSignedFlagMap& GetSheets() const { return m_sheets; }
  // The square around a pick point is the aperture over the view's scale
  // (pixels per design unit); 0 at a scale of 0.
  void SetViewScale(double scale);
  void SetHalfSize(double halfSize) { m_halfSize = halfSize; }
  double GetHalfSize() const { return m_halfSize; }
  void SetAperture(int32_t pixels) { m_aperture = pixels; }
  int32_t GetAperture() const { return m_aperture; }
  bool HasGeometry() const { return rects.GetCount() > 0 || points.GetCount() > 0; }
  qeString GetName() const { return GetText(); }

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
  bool MatchName(const qeString& text) const { return MatchText(text); }
  // An empty pattern, the object's own texts, or the values of the
  // attributes listed for its type code.
  bool MatchObjectName(const qeCadSch* object) const;

 private:
  template <class Test>
  bool XHits(Test test) const;
  qeRect XPickSquare(const qePoint& p) const;

  qeSignedFlagMap m_sheets;
  double m_halfSize = 0;
  int32_t m_aperture = 5;
};

}  // namespace qeLibrary
