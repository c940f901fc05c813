// The sheets of imported Gerber objects: drawn lines, polygons and flashed
// apertures share one layout.
#include "geometry/qeGfxLabel.h"
#include "geometry/qePolygon.h"
#include "model/qeGbrAperture.h"
#include "model/qeGbrLine.h"
#include "model/qeGbrPolygon.h"
#include "model/qeGbrShape.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "ui/qePropertiesBar.h"

namespace qeLibrary {

namespace {

std::string XY(const qePoint& p) { return qeFormatNumber(p.x) + " : " + qeFormatNumber(p.y); }

std::string DCode(const qeGbrAperture* aperture) {
  // Code 10 gives "D10". A missing aperture gives an empty text, which makes AddGerberSheet leave
  // the row out.
  return aperture ? "D" + plat::ui::IntText(aperture->dcode) : std::string();
}

}  // namespace

namespace {

// The layer as the sheet shows it: the bottom layer becomes the board's
// conductor count (-1, shown unsigned, without a layer manager). Gerber
// layers are not renumbered through the stack-up.
int32_t GerberLayer(int32_t layer, const qeLibBoard* board) {
  // Without a board there is nothing to count, so the bottom layer stays 4094. With a board of
  // four conductor layers it becomes 4.
  if (layer != QE_LAYER_BOTTOM || board == nullptr) return layer;
  const qeMgrLayer* layers = board->GetLayerManager();
  return layers ? layers->GetConductorLayerCount() : -1;
}

}  // namespace

void qePropertiesBar::ShowGerberLine(const qeGbrLine* line) {
  GerberTexts s;
  const qeLibBoard* board = ActiveBoard();
  s.type = "Line";
  // The aperture is looked up by number and layer together, and without a board there is no lookup
  // and no D Code row.
  s.dcode = DCode(board ? board->FindAperture(line->GetApertureNumber(), line->GetLayer()) : nullptr);
  s.layer = GerberLayer(line->GetLayer(), board);
  s.first = XY(line->start);
  s.second = XY(line->end);
  AddGerberSheet(s);
}

void qePropertiesBar::ShowGerberPolygon(const qeGbrPolygon* polygon) {
  GerberTexts s;
  const qeLibBoard* board = ActiveBoard();
  // An unfilled polygon is presented as a drawn line: it takes that name and shows the first and
  // last points of its outline as its ends. A filled one sets no coordinates, so its sheet has no
  // Coordinates group.
  s.type = polygon->filled ? "Polygon" : "Line";
  s.dcode = DCode(board ? board->FindAperture(polygon->GetApertureNumber(), polygon->GetLayer()) : nullptr);
  s.layer = GerberLayer(polygon->GetLayer(), board);
  const qePolygon* outline = polygon->GetOutline();
  // The count is checked first because the last point is read at count - 1. An outline of one
  // point shows it as both ends.
  if (!polygon->filled && outline && outline->GetCount() > 0) {
    s.first = XY(outline->GetAt(0));
    s.second = XY(outline->GetAt(outline->GetCount() - 1));
  }
  AddGerberSheet(s);
}

void qePropertiesBar::ShowGerberFlash(const qeGbrShape* flash) {
  GerberTexts s;
  // The flash supplies its own aperture, so no lookup on the board is needed here.
  const qeGbrAperture* aperture = flash->GetPlacedAperture();
  s.type = "Flashed aperture";
  s.dcode = DCode(aperture);
  s.layer = GerberLayer(flash->GetLayer(), ActiveBoard());
  qePoint first;
  // The first outline point stands for the whole flash: its x and y give the position and, for a
  // circle, its r gives the radius. Without an outline the default point is used.
  if (const qePolygon* outline = flash->GetOutline(); outline && outline->GetCount() > 0) first = outline->GetAt(0);
  if (aperture) {
    // The diameter is twice the radius of the outline point, so an r of 0.25 shows 0.5. It does
    // not come from the aperture's sizes, as width and height do.
    if (aperture->kind == qeGbrAperture::KIND_CIRCLE) s.diameter = qeFormatNumber(2 * first.r);
    if (aperture->kind == qeGbrAperture::KIND_RECTANGLE || aperture->kind == qeGbrAperture::KIND_OBROUND) {
      s.width = qeFormatNumber(aperture->sizeX);
      s.height = qeFormatNumber(aperture->sizeY);
    }
    s.position = XY(first);
  }
  AddGerberSheet(s);
}

void qePropertiesBar::AddGerberSheet(const GerberTexts& s) {
  const int32_t props = AddGroupRow("Properties");
  AddRow(props, "Object Type", s.type);
  if (!s.dcode.empty()) AddRow(props, "D Code", s.dcode);
  // The cast selects the unsigned text, so a layer of -1 reads 4294967295.
  AddRow(props, "Layer", plat::ui::IntText(static_cast<uint32_t>(s.layer)));
  if (!s.diameter.empty()) AddRow(props, "Diameter", s.diameter);
  if (!s.width.empty()) AddRow(props, "Width", s.width);
  if (!s.height.empty()) AddRow(props, "Height", s.height);
  AddSeparator();
  // Two end points take precedence over a single position, and both must be present. With neither,
  // the sheet ends after the Properties group.
  if (!s.first.empty() && !s.second.empty()) {
    const int32_t coords = AddGroupRow("Coordinates");
    AddRow(coords, "X1 : Y1", s.first);
    AddRow(coords, "X2 : Y2", s.second);
    AddSeparator();
  } else if (!s.position.empty()) {
    AddRow(AddGroupRow("Coordinates"), "X : Y", s.position);
    AddSeparator();
  }
}

}  // namespace qeLibrary
