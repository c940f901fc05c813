/*
 * Keeps one aperture's fields and owned shapes consistent through storing, copying and placing.
 * There are two ways to copy: Copy deletes the shapes held and builds new ones, while CopyPlaced
 * overwrites the existing ones when XSameLayout finds that they pair up with the source's, and
 * falls back to Copy otherwise. Both leave out source shapes without an outline and finish by
 * recomputing the box, whereas Read takes the box from the record.
 */
#include "model/qeGbrAperture.h"

#include <limits>

#include "foundation/qeArchive.h"
#include "geometry/qeMath.h"
#include "geometry/qePolygon.h"
#include "model/qeGbrApertureShape.h"
#include "model/qeTypedObject.h"

namespace qeLibrary {

qeGbrAperture::qeGbrAperture() { XEmptyBox(); }

qeGbrAperture::~qeGbrAperture() { XRemoveAll(); }

void qeGbrAperture::XEmptyBox() {
  // The empty box is inside out, so the first box merged into it replaces all four values.
  minX = minY = std::numeric_limits<double>::max();
  // lowest() is the most negative double; min() would be the smallest positive one and give a
  // wrong maximum for shapes lying wholly below zero.
  maxX = maxY = std::numeric_limits<double>::lowest();
}

void qeGbrAperture::XRemoveAll() {
  // Empty entries need no test, since deleting a null pointer does nothing.
  for (int32_t i = 0; i < shapes.GetCount(); ++i) delete shapes.GetAt(i);
  shapes.RemoveAll();
}

void qeGbrAperture::Reset() { XRemoveAll(); }

void qeGbrAperture::Write(qeArchive& archive) const {
  archive.WriteString(name);
  archive << dcode << kind << holeKind;
  // Read unpacks the eight values by position, so the order here must match it.
  const double values[8] = {sizeX, sizeY, holeX, holeY, minX, minY, maxX, maxY};
  archive.WriteCoordinates(values, 8);
  qeWriteOptionalList(archive, shapes);
}

void qeGbrAperture::Read(qeArchive& archive) {
  XRemoveAll();
  archive.ReadString(name);
  archive >> dcode >> kind >> holeKind;
  double values[8] = {};
  archive.ReadCoordinates(values, 8);
  sizeX = values[0];
  sizeY = values[1];
  holeX = values[2];
  holeY = values[3];
  minX = values[4];
  minY = values[5];
  maxX = values[6];
  maxY = values[7];
  // The shapes' code is the board shape's; here it always means an aperture
  // shape, so the entries are read with the aperture shape's own reader and
  // never through the graphics factory.
  qeObject* owner = archive.GetCurrentOwner();
  archive.SetCurrentOwner(nullptr);
  qeReadOptionalList(archive, shapes);
  archive.SetCurrentOwner(owner);
}

void qeGbrAperture::XUpdateBoundBox() {
  // Sizes 2 by 1 give a box from (-1, -0.5) to (1, 0.5); the hole sizes play no part.
  if (kind != KIND_POLYGON) {
    minX = -sizeX / 2;
    minY = -sizeY / 2;
    maxX = sizeX / 2;
    maxY = sizeY / 2;
    return;
  }
  XEmptyBox();
  for (int32_t i = 0; i < shapes.GetCount(); ++i) {
    qeGbrApertureShape* shape = shapes.GetAt(i);
    if (shape == nullptr) continue;
    // The shape's own box may be out of date after its outline moved, so it is refreshed before
    // being merged.
    shape->XUpdateBoundBox();
    const qeRect& box = shape->GetBoundBox();
    minX = qeMin(minX, box.GetMinX());
    minY = qeMin(minY, box.GetMinY());
    maxX = qeMax(maxX, box.GetMaxX());
    maxY = qeMax(maxY, box.GetMaxY());
  }
}

void qeGbrAperture::XCopyFields(const qeGbrAperture& other) {
  // The box is not copied either: both callers recompute it once the shapes are in place.
  dcode = other.dcode;
  kind = other.kind;
  holeKind = other.holeKind;
  sizeX = other.sizeX;
  sizeY = other.sizeY;
  holeX = other.holeX;
  holeY = other.holeY;
}

void qeGbrAperture::Copy(const qeGbrAperture& other) {
  // Copying onto itself would delete the shapes before they are read.
  if (&other == this) return;
  XRemoveAll();
  name = other.name;
  XCopyFields(other);
  for (int32_t i = 0; i < other.shapes.GetCount(); ++i) {
    const qeGbrApertureShape* from = other.shapes.GetAt(i);
    // XSameLayout and CopyPlaced skip by this same test; all three must agree, or shapes would be
    // paired with the wrong source.
    if (from == nullptr || from->GetOutline() == nullptr) continue;
    auto* shape = new qeGbrApertureShape();
    shape->flagOne = from->flagOne;
    shape->filled = from->filled;
    shape->size = from->size;
    shape->width = from->width;
    shape->SetPrimitive(from->GetPrimitive());
    // The copy's outline takes its vertices in one block.
    if (const int32_t count = from->GetOutline()->GetCount(); count > 0) {
      auto* outline = new qePolygon();
      outline->Reserve(count);
      shape->SetOutline(outline);
    }
    for (auto it = from->GetOutline()->GetPointIterator(); it.GetNode() != nullptr; it++) {
      const qePoint& p = it.GetNode()->value;
      shape->AddOutlinePoint(p.x, p.y, p.r);
    }
    shapes.Add(shape);
  }
  XUpdateBoundBox();
}

bool qeGbrAperture::XSameLayout(const qeGbrAperture& other) const {
  // i runs over the source's entries and k over the shapes here, so skipped entries do not shift
  // the pairing: a source of 4 vertices, an empty entry and 2 vertices matches two shapes of 4 and
  // 2.
  int32_t k = 0;
  for (int32_t i = 0; i < other.shapes.GetCount(); ++i) {
    const qeGbrApertureShape* from = other.shapes.GetAt(i);
    if (from == nullptr || from->GetOutline() == nullptr) continue;
    if (k >= shapes.GetCount()) return false;
    const qePolygon* mine = shapes.GetAt(k++)->GetOutline();
    const int32_t count = from->GetOutline()->GetCount();
    // Fewer than two vertices leave the bounds as they were added: such
    // copies are made anew.
    if (count < 2 || mine == nullptr || mine->GetCount() != count) return false;
  }
  // Shapes left over here also count as a mismatch.
  return k == shapes.GetCount();
}

void qeGbrAperture::CopyPlaced(const qeGbrAperture& other, double dx, double dy, bool sameSource) {
  if (&other == this) return;
  if (!sameSource || !XSameLayout(other)) {
    Copy(other);
  } else {
    // Every vertex is rewritten from the source before the move, so offsets do not add up: a
    // source x of 1 placed at dx 10 and then at dx 25 gives 11 and then 26.
    XCopyFields(other);
    int32_t k = 0;
    for (int32_t i = 0; i < other.shapes.GetCount(); ++i) {
      const qeGbrApertureShape* from = other.shapes.GetAt(i);
      if (from == nullptr || from->GetOutline() == nullptr) continue;
      qeGbrApertureShape* shape = shapes.GetAt(k++);
      shape->flagOne = from->flagOne;
      shape->filled = from->filled;
      shape->size = from->size;
      shape->width = from->width;
      shape->SetPrimitive(from->GetPrimitive());
      // The values Copy gives each vertex: z 0, the radius kept.
      auto* to = shape->GetOutline()->GetVertices().GetHead();
      // Both lists are walked in step with a test on the source only; the equal counts checked by
      // XSameLayout keep the target from running out first.
      for (auto* n = from->GetOutline()->GetVertices().GetHead(); n != nullptr; n = n->next, to = to->next)
        to->value = qePoint(n->value.x, n->value.y, 0, n->value.r);
    }
  }
  for (int32_t i = 0; i < shapes.GetCount(); ++i) {
    qeGbrApertureShape* shape = shapes.GetAt(i);
    if (shape == nullptr || shape->GetOutline() == nullptr) continue;
    shape->GetOutline()->Move(dx, dy);
    shape->GetOutline()->UpdateBounds();
  }
  // Copy computed its box before the move, so it is computed again. Only a polygon's box follows
  // the offset; other kinds keep theirs around the origin.
  XUpdateBoundBox();
}

}  // namespace qeLibrary
