// The profile step of the ODB++ reader: the board outline of the step.
#include <cmath>

#include "formats/manufacturing/qeOdbVocabulary.h"
#include "formats/manufacturing/qePcbParserODBView.h"
#include "geometry/qeUnits.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbLayer.h"

namespace qeLibrary {

namespace {

constexpr int32_t kOutlineLayer = 0x10001000;
constexpr double kNear = 4e-6;

}  // namespace

void qePcbParserODBView::ReadProfile() {
  if (pBoard == nullptr || !IsSafeJobName(strStepName)) return;
  qeString relative("steps/");
  relative += strStepName;
  relative += "/profile";
  qeContainerLinear<qeString> lines;
  if (!LoadJobFile(relative, lines)) return;

  if (pMgrLayer != nullptr) {
    auto* layer = new qePcbLayer(pBoard);
    layer->SetName("Board Outline");
    layer->SetLayer(kOutlineLayer);
    pMgrLayer->AddLayer(layer);
  }
  auto* shape = new qePcbShape();
  double scale = qeGetUnitFactor(2, nBoardUnit);
  qePolygon* polygon = nullptr;  // the contour being read, until OE hands it on
  bool hole = false;             // its polarity: a cut-out of the board
  qePoint last;
  auto drop = [&polygon]() {
    delete polygon;
    polygon = nullptr;
  };
  for (auto it = lines.GetIterator(); it.GetNode() != nullptr;) {
    const qeString line = it.GetNext();
    if (line.GetAt(0) == '#') continue;
    if (SplitLine(line, " ") == 1 && nOdbVersion == 8) SplitLine(line, "=");
    auto number = [this, &scale](int32_t k) { return BoardLength(GetToken(k).ToDouble() * scale); };
    switch (GetKeywordCode(GetToken(0))) {
      case ODB_KW_UNITS:
        if (nTokenCount >= 2) {
          SetBoardUnit(UnitFromWord(GetToken(1)));
          scale = 1.0;  // from here on coordinates are in the board's new unit
        }
        break;
      // A contour with a number that is not finite is dropped up to its OE.
      case ODB_KW_OB:
        if (nTokenCount >= 4) {
          delete polygon;
          polygon = new qePolygon();
          hole = GetToken(3) == "H";
          last = qePoint(number(1), number(2));
          polygon->AddPointXY(last.x, last.y, true);
          if (!AllFinite({last.x, last.y})) drop();
        }
        break;
      case ODB_KW_OS:
        if (nTokenCount >= 3 && polygon != nullptr) {
          last = qePoint(number(1), number(2));
          polygon->AddPointXY(last.x, last.y, true);
          if (!AllFinite({last.x, last.y})) drop();
        }
        break;
      case ODB_KW_OC:
        if (nTokenCount >= 6 && polygon != nullptr) {
          const qePoint end(number(1), number(2));
          qePoint centre(number(3), number(4));
          centre.r = std::hypot(end.x - centre.x, end.y - centre.y);
          centre.SetClockwise(GetKeywordCode(GetToken(5)) != ODB_KW_N);
          if (!AllFinite({end.x, end.y, centre.x, centre.y, centre.r})) {
            drop();
            break;
          }
          if (end.IsNear(kNear, last) && polygon->GetCount() > 0) {
            polygon->GetAt(0) = centre;  // a full circle: centre, then its point
          } else {
            polygon->AddArcPoint(centre.x, centre.y, centre.r);
          }
          polygon->AddPointXY(end.x, end.y, true);
        }
        break;
      case ODB_KW_OE:
        // An island is the board's outline (a later island replaces it); a
        // hole is a cut-out inside it. Taking a hole for the outline would
        // shrink the board to its cut-out, and the view would fit to that.
        if (polygon != nullptr) {
          polygon->UpdateBounds();  // a full circle replaced its first vertex
          if (hole)
            shape->AddVoid(polygon);
          else
            shape->SetOutline(polygon);
          polygon = nullptr;
        }
        shape->filled = 0;
        break;
      case ODB_KW_SE:
        shape->SetLayer(kOutlineLayer);
        break;
      default:
        break;
    }
  }
  delete polygon;
  ReportNonFinite("profile");
  shape->XUpdateBoundBox();
  GetBoardServices()->AddChild(pBoard, shape);
}

}  // namespace qeLibrary
