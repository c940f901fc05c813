// ODB++ symbol shapes turned into library pad shapes and hole drill shapes,
// turned by a feature's rotation, and arcs reversed for the bottom side.
#include <cmath>

#include "formats/manufacturing/qePcbParserODB.h"
#include "geometry/qeTransform.h"
#include "model/qeLibPad.h"
#include "model/qePcbGraphic.h"
#include "model/qePcbGraphicShape.h"

namespace qeLibrary {

namespace {

int32_t SizedKind(const qeGfxShape& shape) { return shape.kind & ~0xFF; }

// Voids, stroke width and fill go with the figure, so that a donut keeps its
// hole and a thermal's ring pieces keep their width.
void CopyFinish(const qeGfxShape& from, qeGfxShape& to, double dx, double dy) {
  for (int32_t i = 0; i < from.GetVoids().GetCount(); ++i) {
    const qePolygon* hole = from.GetVoids().GetAt(i);
    if (hole == nullptr || hole->GetCount() == 0) continue;
    qePolygon* copy = hole->Clone();
    qeMovePolygon(copy, dx, dy);
    to.AddVoid(copy);
  }
  to.width = from.width;
  to.filled = from.filled;
}

}  // namespace

void qePcbParserODB::SymbolToLibPad(qeLibPad* pad, qePcbShape* shape) {
  if (shape == nullptr || pad == nullptr) {
    delete shape;
    return;
  }
  const double px = shape->position.x;
  const double py = shape->position.y;
  for (auto it = shape->GetIterator(); it.GetNode() != nullptr; it++) {
    const auto* child = dynamic_cast<const qePcbShape*>(it.GetNode()->value);
    if (child == nullptr) continue;
    auto* g = new qeGfxShape;
    const double dx = px + child->position.x;
    const double dy = py + child->position.y;
    if (SizedKind(*child) != 0) {
      g->kind |= SizedKind(*child);
      g->size = child->size;
      g->position.x = dx;
      g->position.y = dy;
      g->UpdateOutline();
      CopyFinish(*child, *g, dx, dy);
    } else if (child->GetOutline() != nullptr) {
      qePolygon* outline = child->GetOutline()->Clone();
      qeMovePolygon(outline, dx, dy);
      g->position = shape->position;
      g->SetOutline(outline);
      CopyFinish(*child, *g, dx, dy);
    }
    pad->AddShape(g);
  }
  auto* own = new qeGfxShape;
  if (SizedKind(*shape) != 0) {
    own->kind |= SizedKind(*shape);
    own->size = shape->size;
    own->position = shape->position;
    own->UpdateOutline();
    CopyFinish(*shape, *own, px, py);
  } else if (shape->GetOutline() != nullptr) {
    qePolygon* outline = shape->GetOutline()->Clone();
    qeMovePolygon(outline, px, py);
    outline->UpdateBounds();
    own->SetOutline(outline);
    CopyFinish(*shape, *own, px, py);
  }
  pad->AddShape(own);
  pad->XUpdateBoundBox();
  delete shape;
}

void qePcbParserODB::SymbolToLibHole(qeLibHole* hole, qePcbShape* shape) {
  if (shape == nullptr || hole == nullptr) {
    delete shape;
    return;
  }
  if (SizedKind(*shape) != 0) {
    hole->kind = (hole->kind & 0xFF) | SizedKind(*shape);
    hole->size = shape->size;
    hole->position.x = shape->position.x;
    hole->position.y = shape->position.y;
    hole->UpdateOutline();
  } else if (shape->GetOutline() != nullptr) {
    qePolygon* outline = shape->GetOutline()->Clone();
    qeMovePolygon(outline, shape->position.x, shape->position.y);
    hole->SetOutline(outline);
  }
  hole->XUpdateBoundBox();
  delete shape;
}

void qePcbParserODB::PlaceSymbolShape(qePcbShape* shape, const qeTransform& place) {
  if (shape == nullptr) return;
  for (auto it = shape->GetIterator(); it.GetNode() != nullptr; it++) {
    auto* child = dynamic_cast<qePcbShape*>(it.GetNode()->value);
    if (child == nullptr) continue;
    qeTransform at = place;
    at.Translate(child->position.x, child->position.y);
    PlaceSymbolShape(child, at);
    child->SetRotation(qeFoldRotation(child->GetRotation() + place.angle));
  }
  shape->qeGfxShape::Transform(place);
  shape->position = place.GetTransformedPoint(qePoint(0, 0));
  shape->XUpdateBoundBox();
}

void qePcbParserODB::MirrorSymbolShape(qePcbShape* shape) {
  if (shape == nullptr) return;
  for (auto it = shape->GetIterator(); it.GetNode() != nullptr; it++) {
    auto* child = dynamic_cast<qePcbShape*>(it.GetNode()->value);
    if (child == nullptr) continue;
    child->position.y = -child->position.y;
    MirrorSymbolShape(child);
  }
  if (shape->GetOutline() != nullptr) {
    qeTransform flip;
    flip.Scale(1, -1);
    flip.TransformPolygon(shape->GetOutline());
    ReverseArcDirections(shape->GetOutline());
    for (int32_t i = 0; i < shape->GetVoids().GetCount(); ++i) {
      flip.TransformPolygon(shape->GetVoids().GetAt(i));
      ReverseArcDirections(shape->GetVoids().GetAt(i));
    }
    shape->kind &= 0xFF;
  }
  shape->XUpdateBoundBox();
}

void qePcbParserODB::RotateSymbolShape(qePcbShape* shape, double angle) {
  if (shape == nullptr) return;
  for (auto it = shape->GetIterator(); it.GetNode() != nullptr; it++) {
    auto* child = dynamic_cast<qePcbShape*>(it.GetNode()->value);
    if (child == nullptr) continue;
    if (angle != 0) qeRotatePointAboutXY(child->position, angle, 0, 0);
    RotateSymbolShape(child, angle);
  }
  const int32_t sized = SizedKind(*shape);
  bool turnOutline = sized == 0;
  if (sized == QE_SHAPE_CIRCLE || angle == 180) {
    // A circle looks the same at every angle, a centred figure at 180.
  } else if (sized != 0 && (angle == 90 || angle == 270)) {
    shape->size = qeSize(shape->size.height, shape->size.width);
  } else {
    turnOutline = true;
  }
  if (turnOutline && angle != 0 && shape->GetOutline() != nullptr) {
    qeRotatePolygon(shape->GetOutline(), angle);
    for (int32_t i = 0; i < shape->GetVoids().GetCount(); ++i) qeRotatePolygon(shape->GetVoids().GetAt(i), angle);
    shape->kind &= 0xFF;
  }
  shape->XUpdateBoundBox();
}

void qePcbParserODB::PadOrientation(int32_t code, const qeString& angle, double& rotation, bool& mirrored) {
  rotation = 0;
  mirrored = false;
  if (code >= 0 && code <= 7) {
    rotation = 0.0 - 90.0 * (code % 4);
    mirrored = code >= 4;
  } else if (code == 8 || code == 9) {
    const double degrees = angle.ToDouble();
    rotation = std::isfinite(degrees) ? 0.0 - degrees : 0;
    mirrored = code == 9;
  }
}

void qePcbParserODB::ReverseArcDirections(qePolygon* polygon) {
  if (polygon == nullptr) return;
  polygon->UpdateBounds();
  if (!polygon->HasArcs()) return;
  for (auto* node = polygon->GetVertices().GetHead(); node != nullptr; node = node->next)
    if (node->value.IsArc()) node->value.r = -node->value.r;
  polygon->UpdateBounds();
}

}  // namespace qeLibrary
