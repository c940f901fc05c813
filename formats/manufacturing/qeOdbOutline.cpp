// Outline records of the ODB++ EDA data: circles, squares, rectangles and
// contour outlines made of island and hole contours.
#include <cmath>

#include "formats/manufacturing/qeOdbVocabulary.h"
#include "formats/manufacturing/qePcbParserODB.h"
#include "foundation/qeMsg.h"
#include "geometry/qeUnits.h"
#include "model/qePcbGraphicShape.h"

namespace qeLibrary {

namespace {

// Turns one outline record, already split into tokens by the caller, into the geometry of a shape.
// Circles, squares and rectangles are complete in that one line; a contour record pulls further
// lines from the iterator until its end record or the end of the input. Points gather in a polygon
// held by the contour state, which passes to the shape when the contour closes. Coordinates that
// are not finite are counted along the way and reported once before returning.
constexpr double kNear = 4e-6;

// The state of one contour outline while its lines are read.
struct stOdbContour {
  // Once handedOn is set the shape has the polygon, so this pointer must be neither deleted nor
  // extended.
  qePolygon* polygon = nullptr;  // current contour, owned until handed on
  bool handedOn = false;
  qePoint previous;
  uint32_t polarity = 0;

  ~stOdbContour() {
    // Frees a contour that was still open when the record ended.
    if (!handedOn) delete polygon;
  }
  void Begin(double x, double y, uint32_t islandOrHole) {
    if (!handedOn) delete polygon;
    polygon = new qePolygon();
    handedOn = false;
    polygon->AddPointXY(x, y, true);
    previous = qePoint(x, y);
    polarity = islandOrHole;
  }
};

}  // namespace

// Adds one to the count per failing call, however many of the values are bad, so the total counts
// records.
bool qePcbParserODB::AllFinite(std::initializer_list<double> values) {
  for (double v : values) {
    if (!std::isfinite(v)) {
      ++nNonFinite;
      return false;
    }
  }
  return true;
}

void qePcbParserODB::ReportNonFinite(const char* where) {
  if (nNonFinite == 0) return;
  qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSER_INCOMPLETE_S",
              qeMsgFormat("%s: %d records with a number that is not finite", where, nNonFinite).GetText());
  // Starts the next report from zero, so that one outline's bad records are not counted again for
  // another.
  nNonFinite = 0;
}

// The iterator comes in by value, so the caller must continue from the returned one to skip the
// contour lines consumed here.
qeIteratorLinear<qeString> qePcbParserODB::ReadOutline(qePcbShape* shape, qeIteratorLinear<qeString> line,
                                                       int32_t unit) {
  if (shape == nullptr) return line;
  const double f = qeGetUnitFactor(unit, nBoardUnit);
  // Reads whatever line was split last, so its results change after each SplitLine.
  auto number = [this, f](int32_t k) { return BoardLength(GetToken(k).ToDouble() * f); };
  const uint32_t record = GetKeywordCode(GetToken(0));
  if (record == ODB_KW_CR || record == ODB_KW_SQ) {
    if (!AllFinite({number(1), number(2), number(3)})) {
      ReportNonFinite("package outline");
      return line;
    }
    shape->kind = (shape->kind & 0xFF) | (record == ODB_KW_CR ? QE_SHAPE_CIRCLE : QE_SHAPE_RECT);
    shape->position = qePoint(number(1), number(2));
    // The third number is half the extent: 0.5 gives a size of 1 by 1.
    shape->size = qeSize(2 * number(3), 2 * number(3));
    shape->UpdateOutline();
    return line;
  }
  if (record == ODB_KW_RC) {
    const double x1 = number(1), y1 = number(2);
    // The third and fourth numbers are width and height: 1 2 3 4 spans (1,2) to (4,6) before
    // scaling.
    const double x2 = number(3) + x1, y2 = number(4) + y1;
    if (!AllFinite({x1, y1, x2, y2})) {
      ReportNonFinite("package outline");
      return line;
    }
    auto* polygon = new qePolygon();
    polygon->AddPointXY(x1, y1, true);
    polygon->AddPointXY(x1, y2, true);
    polygon->AddPointXY(x2, y2, true);
    polygon->AddPointXY(x2, y1, true);
    polygon->AddPointXY(x1, y1, true);
    shape->SetOutline(polygon);
    return line;
  }
  if (record != ODB_KW_CT) return line;

  stOdbContour contour;
  // A contour with a number that is not finite is dropped up to its end.
  auto drop = [&contour]() {
    // Leaves a null polygon, so later points and the closing record are ignored until a new
    // contour begins.
    if (!contour.handedOn) delete contour.polygon;
    contour.polygon = nullptr;
    contour.handedOn = false;
  };
  for (;;) {
    if (GetKeywordCode(GetToken(0)) == ODB_KW_CE || line.GetNode() == nullptr) break;
    SplitLine(line.GetNext(), " ");
    const uint32_t code = GetKeywordCode(GetToken(0));
    if (code == ODB_KW_CE) break;
    if (code == ODB_KW_OB) {
      contour.Begin(number(1), number(2), GetKeywordCode(GetToken(3)));
      if (!AllFinite({number(1), number(2)})) drop();
    } else if (code == ODB_KW_OS) {
      const qePoint point(number(1), number(2));
      if (!AllFinite({point.x, point.y})) drop();
      if (contour.polygon != nullptr && !contour.handedOn) contour.polygon->AddPointXY(point.x, point.y, true);
      contour.previous = point;
    } else if (code == ODB_KW_OC) {
      const qePoint end(number(1), number(2));
      qePoint centre(number(3), number(4));
      // The radius is derived from the end point: end (3,4) around centre (0,0) gives 5.
      centre.r = std::hypot(end.x - centre.x, end.y - centre.y);
      centre.SetClockwise(GetKeywordCode(GetToken(5)) != ODB_KW_N);
      if (!AllFinite({end.x, end.y, centre.x, centre.y, centre.r})) drop();
      if (contour.polygon != nullptr && !contour.handedOn) {
        if (end.IsNear(kNear, contour.previous) && contour.polygon->GetCount() > 0) {
          contour.polygon->GetAt(0) = centre;  // a full circle: centre, then its point
        } else {
          contour.polygon->AddArcPoint(centre.x, centre.y, centre.r);
        }
        contour.polygon->AddPointXY(end.x, end.y, true);
      }
      contour.previous = end;
    } else if (code == ODB_KW_OE && contour.polygon != nullptr && !contour.handedOn) {
      contour.polygon->UpdateBounds();  // a full circle replaced its first vertex
      // Any polarity other than island becomes a void.
      if (contour.polarity == ODB_KW_I) {
        shape->SetOutline(contour.polygon);
      } else {
        shape->AddVoid(contour.polygon);
      }
      contour.handedOn = true;
    }
  }
  ReportNonFinite("package outline");
  return line;
}

}  // namespace qeLibrary
