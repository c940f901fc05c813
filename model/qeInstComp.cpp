/*
 * Holds a component placed on a board together with the pins, labels and dimensions it owns, and
 * carries it through file, board and edits. Reading fills the names and the three child lists;
 * linking then finds the library item and the part by name, so it must follow a read. Moves build
 * one transform from the old and new placement and pass it to the pins, labels, dimensions and, on
 * request, the routing. The children keep board positions of their own, so the component's box is
 * rebuilt only after they have moved. Lists may hold null entries, which the loops here allow for.
 */
#include "model/qeInstComp.h"

#include <cmath>
#include <typeinfo>

#include "foundation/qeArchive.h"
#include "geometry/qeMath.h"
#include "model/qeCadPart.h"
#include "model/qeInstVia.h"
#include "model/qeLibComp.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrObjCad.h"
#include "model/qeMgrPart.h"
#include "model/qeNetSeg.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qeTypedObject.h"

namespace qeLibrary {

namespace {

// A list of graphic children of one class: a count, then per entry the
// optional typed record; each record is read as the class of `code`.
void WriteGfxChildren(qeArchive& archive, const qeContainerVector<qePcbGfx*>& list) {
  archive << list.GetCount();
  for (int32_t i = 0; i < list.GetCount(); ++i) WriteOptionalObject(archive, list.GetAt(i));
}

// The object as a graphic child. A part's children are labels and
// dimensions of exactly those classes, hundreds of thousands of them in a
// document: those are converted without the run-time walk of the class
// tree a dynamic_cast makes; any other class takes that walk.
qePcbGfx* AsGfxChild(qeCadPcb* object) {
  // The null test has to come first: typeid on a dereferenced null pointer throws std::bad_typeid.
  if (object == nullptr) return nullptr;
  const std::type_info& type = typeid(*object);
  if (type == typeid(qePcbLabel)) return static_cast<qePcbLabel*>(object);
  if (type == typeid(qePcbDim)) return static_cast<qePcbDim*>(object);
  return dynamic_cast<qePcbGfx*>(object);
}

// Fills `list` with one entry per stored record. A null record keeps its place as a null entry,
// and a negative count gives an empty list. The old entries are overwritten without being deleted,
// so the caller must free them first.
void ReadGfxChildren(qeArchive& archive, qeContainerVector<qePcbGfx*>& list, uint32_t code) {
  const int32_t count = archive.ReadCount(4);
  list.Allocate(count > 0 ? count : 0);
  // Every entry is null before the first record is read, so a read that stops halfway leaves a
  // list that XDeleteChildren can still walk.
  for (int32_t i = 0; i < list.GetCount(); ++i) list.GetAt(i) = nullptr;
  for (int32_t i = 0; i < list.GetCount() && !archive.HasFailed(); ++i) {
    const uint32_t pending = qeReadPendingCode(archive);
    if (pending == 0) continue;
    // Without a registered class for `code` no record can be built, so reading stops here and the
    // remaining entries stay null.
    if (!qeFindTypedClass(code).IsSet()) {
      qeStopReading(archive, pending);
      return;
    }
    qeCadPcb* object = nullptr;
    ReadRegisteredObject(archive, object, code);
    list.GetAt(i) = AsGfxChild(object);
    // An object that is not a graphic child has no place in the list and would leak, so it is
    // deleted. When nothing was read the pointer is null and the delete does nothing.
    if (list.GetAt(i) == nullptr) delete object;
  }
}

constexpr double kTolerance = 4e-6;

// The label's strokes rebuilt with its box, as after reading it.
void RebuildStrokes(qePcbLabel& label) {
  qeRect box = label.GetBoundBox();
  label.BuildStrokes(&box);
  // Without strokes the box stays as stored, as when the label is read.
  if (label.GetStrokeCount() > 0) label.SetBoundBox(box);
}

// Tests the type code first, which turns away other classes cheaply. A class derived from the
// label that reports the same code fails the exact typeid test and is still found by the
// dynamic_cast.
qePcbLabel* AsLabel(qePcbGfx* object) {
  if (object == nullptr || object->GetTypeCode() != QE_TYPE_PCBLABEL) return nullptr;
  // Exactly a label, as nearly every one is: no walk of the class tree.
  if (typeid(*object) == typeid(qePcbLabel)) return static_cast<qePcbLabel*>(object);
  return dynamic_cast<qePcbLabel*>(object);
}

// The reference designator shows in labels of this kind.
constexpr int32_t kRefDesLabel = 2;

// Puts `text` into the reference designator labels only; labels of other kinds keep theirs. The
// strokes are drawn from the text, so they are rebuilt with it.
void SetRefDesLabels(const qeContainerVector<qePcbGfx*>& labels, const qeString& text) {
  for (int32_t i = 0; i < labels.GetCount(); ++i) {
    qePcbLabel* label = AsLabel(labels.GetAt(i));
    if (label == nullptr || label->GetLabelKind() != kRefDesLabel) continue;
    label->Set(text);
    RebuildStrokes(*label);
  }
}

// Compares each axis on its own with a strict limit: points 3e-6 apart in both x and y count as
// near, although their distance is about 4.2e-6. A difference in z alone is enough to separate
// them.
bool IsNear(const qePoint& a, const qePoint& b) {
  return std::fabs(a.x - b.x) < kTolerance && std::fabs(a.y - b.y) < kTolerance &&
         std::fabs(a.z - b.z) < kTolerance;
}

void MergeBox(qeCadPcb& target, const qeRect& box) {
  qeRect merged = target.GetBoundBox();
  merged.Merge(box);
  target.SetBoundBox(merged);
}

}  // namespace

qeInstComp::~qeInstComp() { XDeleteChildren(); }

// Frees the children and empties the lists, so a second call, as from the destructor after Reset,
// finds nothing to delete twice. Null entries are harmless to delete.
void qeInstComp::XDeleteChildren() {
  for (int32_t i = 0; i < m_pins.GetCount(); ++i) delete m_pins.GetAt(i);
  for (int32_t i = 0; i < m_labels.GetCount(); ++i) delete m_labels.GetAt(i);
  for (int32_t i = 0; i < m_dimensions.GetCount(); ++i) delete m_dimensions.GetAt(i);
  m_pins.RemoveAll();
  m_labels.RemoveAll();
  m_dimensions.RemoveAll();
}

// The order of the fields is the file format: XReadComponentPart must read them in this same
// order. The part pointer is not written; LinkAlone finds it again from the part name.
void qeInstComp::Write(qeArchive& archive) const {
  qePcbInst::Write(archive);
  archive << m_extraValue;
  archive.WriteString(m_value);
  archive.WriteString(m_sourcePartName);
  archive.WriteString(m_partName);
  archive.WriteString(m_refDes);
  archive.WriteString(GetStoredLinkName());
  archive.WriteCoordinates(&m_extraNumber, 1);
  archive.WriteCoordinates(&m_scale, 1);
  archive << static_cast<uint8_t>(m_placed) << static_cast<uint8_t>(m_edited);
  qeWriteOptionalList(archive, m_pins);
  WriteGfxChildren(archive, m_labels);
  WriteGfxChildren(archive, m_dimensions);
}

void qeInstComp::Read(qeArchive& archive) {
  qePcbInst::Read(archive);
  XReadComponentPart(archive);
}

void qeInstComp::XReadComponentPart(qeArchive& archive) {
  qeString linkName;
  uint8_t placed = 1;
  uint8_t edited = 0;
  archive >> m_extraValue;
  archive.ReadString(m_value);
  archive.ReadString(m_sourcePartName);
  archive.ReadString(m_partName);
  archive.ReadString(m_refDes);
  archive.ReadString(linkName);
  SetLinkName(linkName);
  archive.ReadCoordinates(&m_extraNumber, 1);
  archive.ReadCoordinates(&m_scale, 1);
  archive >> placed >> edited;
  m_placed = placed != 0;
  m_edited = edited != 0;
  // The old children go before the lists are read, because ReadGfxChildren overwrites its entries
  // with null and would lose them.
  XDeleteChildren();
  qeReadOptionalList(archive, m_pins);
  if (!archive.HasFailed()) {
    // Nothing reads the texts' boxes before the list holding the component
    // is in: an open batch measures them then.
    const qeLabelMeasureBatch::Collect collect;
    ReadGfxChildren(archive, m_labels, QE_TYPE_PCBLABEL);
  }
  // After a failure in the labels the dimensions are not tried, and their list stays empty from
  // the delete above.
  if (!archive.HasFailed()) ReadGfxChildren(archive, m_dimensions, QE_TYPE_PCBDIM);
  // Old records may name the part only through the source's part text.
  if (archive.GetVersion() < QE_VERSION_CURRENT_BASE && m_partName.IsEmpty() &&
      !m_sourcePartName.IsEmpty())
    m_partName = m_sourcePartName;
}

void qeInstComp::Reset() {
  qePcbInst::Reset();
  XDeleteChildren();
  // The part is only pointed to, not owned, so it is cleared and not deleted.
  m_part = nullptr;
  m_extraValue = 0;
  m_value.Empty();
  m_sourcePartName.Empty();
  m_partName.Empty();
  m_refDes.Empty();
  m_extraNumber = 0;
  m_scale = 1.0;
  m_placed = false;
  m_edited = false;
}

// Extends the box made by the base class with those of the labels and dimensions. Their boxes are
// taken as they stand, so they must be up to date before this call.
void qeInstComp::XUpdateBoundBox() {
  qePcbInst::XUpdateBoundBox();
  for (int32_t i = 0; i < m_labels.GetCount(); ++i)
    if (m_labels.GetAt(i) != nullptr) MergeBox(*this, m_labels.GetAt(i)->GetBoundBox());
  for (int32_t i = 0; i < m_dimensions.GetCount(); ++i)
    if (m_dimensions.GetAt(i) != nullptr) MergeBox(*this, m_dimensions.GetAt(i)->GetBoundBox());
}

// A layer id of 0 in the base class means no layer of its own; the side then follows from the
// mirror flag.
int32_t qeInstComp::GetLayer() const {
  const int32_t id = qePcbInst::GetLayer();
  if (id != 0) return id;
  return IsMirrored() ? LAYER_BOTTOM : LAYER_TOP;
}

// RemarkChildren is needed only when LinkAlone reports that some child carries a mark.
void qeInstComp::Link(qeCadPcb* board) {
  if (LinkAlone(board)) RemarkChildren(board);
}

// Links the component and its children, and returns whether some child carries one of the four
// marks. False also comes back without a board or without a part manager; in the second case the
// library is linked and the box updated, but the children and the part are left as they were.
bool qeInstComp::LinkAlone(qeCadPcb* board) {
  if (board == nullptr) return false;
  LinkLibrary(qeGetBoardLibrary(board));
  XUpdateBoundBox();
  const qeMgrPart* parts = qeGetBoardParts(board);
  if (parts == nullptr) return false;
  // These are the same four bits that RemarkChildren tests. The flags of all children are joined
  // by OR: a pin with 2 and a label with 8 give 10, which is not zero under the mask, so the
  // result is true.
  constexpr uint32_t kMarks = 1 | 2 | 4 | 8;
  uint32_t marks = 0;
  for (int32_t i = 0; i < m_pins.GetCount(); ++i)
    if (qeInstPin* pin = m_pins.GetAt(i)) {
      pin->Link(board);
      marks |= pin->GetFlags();
    }
  for (int32_t i = 0; i < m_labels.GetCount(); ++i)
    if (qePcbGfx* label = m_labels.GetAt(i)) {
      label->Link(board);
      marks |= label->GetFlags();
    }
  for (int32_t i = 0; i < m_dimensions.GetCount(); ++i)
    if (qePcbGfx* dimension = m_dimensions.GetAt(i)) {
      dimension->Link(board);
      marks |= dimension->GetFlags();
    }
  m_part = parts->FindPart(m_partName);
  return (marks & kMarks) != 0;
}

void qeInstComp::RemarkChildren(qeCadPcb* board) {
  // Marks the children carried through the file go back into the board's
  // lists: pins first, then dimensions, then labels.
  const auto* container = dynamic_cast<const qeLibComp*>(board);
  qeMgrObjCad* marks = container != nullptr ? container->GetSelectionManager() : nullptr;
  if (marks == nullptr) return;
  // Sets each mark on its own, since a child may carry several: flags of 5 lead to two calls, for
  // modes 1 and 4.
  auto remark = [marks](qeObjCad* child) {
    if (child == nullptr) return;
    for (int mode : {1, 2, 4, 8})
      if ((child->GetFlags() & static_cast<uint32_t>(mode)) != 0)
        marks->SetObjectMode(child, true, mode);
  };
  for (int32_t i = 0; i < m_pins.GetCount(); ++i) remark(m_pins.GetAt(i));
  for (int32_t i = 0; i < m_dimensions.GetCount(); ++i) remark(m_dimensions.GetAt(i));
  for (int32_t i = 0; i < m_labels.GetCount(); ++i) remark(m_labels.GetAt(i));
}

void qeInstComp::NormalizeAngle() {
  qePcbInst::NormalizeAngle();
  for (int32_t i = 0; i < m_pins.GetCount(); ++i)
    if (m_pins.GetAt(i) != nullptr) m_pins.GetAt(i)->NormalizeAngle();
  for (int32_t i = 0; i < m_labels.GetCount(); ++i) {
    qePcbLabel* label = AsLabel(m_labels.GetAt(i));
    if (label != nullptr) label->angle = qeNormalizeAngleValue(label->angle);
  }
}

// Takes over the pin, which XDeleteChildren later deletes. The component's box grows by the pin's
// at once, unlike in AddLabel and AddDimension, which leave it for a later XUpdateBoundBox.
void qeInstComp::AddPin(qeInstPin* pin) {
  if (pin == nullptr) return;
  pin->SetOwner(this);
  m_pins.Add(pin);
  pin->XUpdateBoundBox();
  MergeBox(*this, pin->GetBoundBox());
}

void qeInstComp::AddLabel(qePcbGfx* label) {
  if (label == nullptr) return;
  label->SetOwner(this);
  m_labels.Add(label);
}

void qeInstComp::AddDimension(qePcbGfx* dimension) {
  if (dimension == nullptr) return;
  dimension->SetOwner(this);
  m_dimensions.Add(dimension);
}

// Of several pins with the same number the first in list order is returned, and null when there is
// none.
qeInstPin* qeInstComp::FindPin(const qeString& number) const {
  for (int32_t i = 0; i < m_pins.GetCount(); ++i) {
    qeInstPin* pin = m_pins.GetAt(i);
    if (pin != nullptr && qeCompareText(pin->GetPinNumber(), number) == 0) return pin;
  }
  return nullptr;
}

qeInstPin* qeInstComp::FindPinByAlternateName(const qeString& name) const {
  for (int32_t i = 0; i < m_pins.GetCount(); ++i) {
    qeInstPin* pin = m_pins.GetAt(i);
    if (pin != nullptr && qeCompareText(pin->GetAlternateName(), name) == 0) return pin;
  }
  return nullptr;
}

// The type code is checked before the static_cast; an unlinked component or a library item of
// another class gives null.
qeLibComp* qeInstComp::GetLibComp() const {
  qePcbLib* item = GetLibItem();
  return item != nullptr && item->GetTypeCode() == QE_TYPE_LIBCOMP ? static_cast<qeLibComp*>(item)
                                                                   : nullptr;
}

// Turns by `dAngle` and, with `flip`, mirrors about the reference point, then shifts by (dx, dy).
// A fixed component is left wholly unchanged. `board` may be null; then no routing follows and no
// board box is updated.
void qeInstComp::MoveRotateFlip(bool flip, qeCadPcb* board, bool moveRouting, double refX,
                                double refY, double dx, double dy, double dAngle) {
  if (IsFixed()) return;
  const auto* design = board != nullptr && board->GetTypeCode() == QE_TYPE_LIBBOARD
                           ? dynamic_cast<const qePcbLib*>(board)
                           : nullptr;
  const bool k = design != nullptr && qeFlipNegatesAngle(design->GetDesignKind());
  // Gives the new angle of the component and of each pin. From 30 with a turn of 90 the sum is
  // 120; on a flip in a design that negates angles it becomes -120 before wrapping.
  auto turned = [&](double angle) {
    angle += dAngle;
    if (k && flip) angle = -angle;
    return qeWrapAngleExact(angle);
  };

  const double oldAngle = GetAngle();
  const bool oldMirror = IsMirrored();
  const double newAngle = turned(oldAngle);
  const bool newMirror = flip ? !oldMirror : oldMirror;
  SetAngle(newAngle);
  SetMirror(newMirror);

  // M maps the old placement onto the new one.
  qeTransform m;
  // Calls made later act on a point earlier, so read this upwards: move the reference point to
  // zero, undo the old placement, apply the new one, move back with the offset. The branches
  // differ in whether a placement mirrors before or after it rotates. A flip without a turn is a
  // plain mirror in x in both: with refX 10 and dx 0, a point at x 12 goes to 8.
  m.Translate(refX + dx, refY + dy);
  if (k) {
    m.Rotate(newAngle);
    if (newMirror) m.Scale(-1, 1);
    if (oldMirror) m.Scale(-1, 1);
    m.Rotate(-oldAngle);
  } else {
    if (newMirror) m.Scale(-1, 1);
    m.Rotate(newAngle);
    m.Rotate(-oldAngle);
    if (oldMirror) m.Scale(-1, 1);
  }
  m.Translate(-refX, -refY);

  // The point is passed by value and only x and y are replaced, so z is kept.
  auto mapped = [&m](qePoint p) {
    const double x = p.x;
    const double y = p.y;
    p.x = m.m[0] * x + m.m[1] * y + m.m[2];
    p.y = m.m[3] * x + m.m[4] * y + m.m[5];
    return p;
  };
  SetPosition(mapped(GetOrigin()));
  for (int32_t i = 0; i < m_pins.GetCount(); ++i) {
    qeInstPin* pin = m_pins.GetAt(i);
    if (pin == nullptr) continue;
    pin->SetPosition(mapped(pin->GetOrigin()));
    pin->SetAngle(turned(pin->GetAngle()));
    if (flip) pin->SetMirror(!pin->IsMirrored());
    pin->XUpdateBoundBox();
  }
  XMoveLabels(m, flip, k, dAngle, board);
  for (int32_t i = 0; i < m_dimensions.GetCount(); ++i)
    if (m_dimensions.GetAt(i) != nullptr) m_dimensions.GetAt(i)->Transform(m);
  // Must run after the pins have moved, as it works back from their new positions to the old ones.
  if (moveRouting) AddRoutingGuides(m, board);
  XUpdateBoundBox();
  if (board != nullptr) MergeBox(*board, GetBoundBox());
}

// Moves the labels with the component's transform. On a flip each also changes its mirror flag
// and, with a board, its layer. Children that are not labels are skipped.
void qeInstComp::XMoveLabels(const qeTransform& m, bool flip, bool k, double dAngle,
                             const qeCadPcb* board) {
  const qeMgrLayer* layers = board != nullptr ? board->GetLayerManager() : nullptr;
  // Without a layer manager n is -1, and a flip then only swaps the top and bottom layers below.
  const int n = layers != nullptr ? layers->GetConductorLayerCount() : -1;
  for (int32_t i = 0; i < m_labels.GetCount(); ++i) {
    qePcbLabel* label = AsLabel(m_labels.GetAt(i));
    if (label == nullptr) continue;
    const double x = label->position.x;
    const double y = label->position.y;
    label->position.x = m.m[0] * x + m.m[1] * y + m.m[2];
    label->position.y = m.m[3] * x + m.m[4] * y + m.m[5];
    double base = label->angle;
    if (flip) {
      label->mirror = label->mirror != 0 ? 0 : 1;
      if (board != nullptr) {
        // The label changes to the layer of the other side.
        const int32_t id = label->GetLayer();
        // The low 12 bits hold the layer number and the bits above are put back unchanged. Number
        // 0xFFE is taken as layer n. Inner layers are counted from the other side: layer 2 of 4
        // becomes 4 - 2 + 1 = 3.
        int32_t number = id & 0xFFF;
        if (number == 0xFFE && n > 0) number = n;
        if (number == LAYER_TOP)
          number = LAYER_BOTTOM;
        else if (n > 0)
          number = n - number + 1;
        else if (number == LAYER_BOTTOM)
          number = LAYER_TOP;
        label->SetLayer((id & ~0xFFF) | number);
      }
      base = 360 - label->angle;
    }
    // The mirror flag is already the new one here. A label at 30 that becomes mirrored during a
    // turn of 90 starts from 360 - 30 = 330 and gets 330 - 90 = 240, or, where k holds, 330 + 90 =
    // 420 before wrapping.
    label->angle = qeWrapAngleExact(k || label->mirror == 0 ? base + dAngle : base - dAngle);
    RebuildStrokes(*label);
  }
}

// Keeps the routing tied to the moved pins. For each pin it looks for segments of the same net
// that end at the pin's old position: guides are pulled to the new one, while traces and arcs stay
// and get a new guide that bridges the gap.
void qeInstComp::AddRoutingGuides(const qeTransform& m, qeCadPcb* board) {
  auto* container = dynamic_cast<qeLibComp*>(board);
  if (container == nullptr) return;
  const qeTransform back = m.GetInverse();
  // New guides wait here until the loops are done: adding them at once would change the child list
  // while it is walked, and later steps would meet them as guides already drawn.
  qeContainerVector<qeNetSegGuide*> added;
  const auto& children = container->GetChildren();
  for (int32_t p = 0; p < m_pins.GetCount(); ++p) {
    const qeInstPin* pin = m_pins.GetAt(p);
    if (pin == nullptr) continue;
    const qePoint to = pin->GetOrigin();
    // Where the pin was before the move.
    qePoint from = to;
    const double x = to.x;
    const double y = to.y;
    from.x = back.m[0] * x + back.m[1] * y + back.m[2];
    from.y = back.m[3] * x + back.m[4] * y + back.m[5];
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      qeCadPcb* child = children.GetAt(i);
      if (child == nullptr) continue;
      const uint32_t code = child->GetTypeCode();
      if (code != QE_TYPE_NETSEG && code != QE_TYPE_NETSEGARC && code != QE_TYPE_NETSEGGUIDE)
        continue;
      auto* seg = static_cast<qeNetSeg*>(child);
      if (qeCompareText(seg->GetNetName(), pin->GetNetName()) != 0) continue;
      if (code == QE_TYPE_NETSEGGUIDE) {
        // Guides already drawn to the pin follow it.
        bool moved = false;
        if (IsNear(seg->start, from)) seg->start = to, moved = true;
        if (IsNear(seg->end, from)) seg->end = to, moved = true;
        if (moved) seg->XUpdateBoundBox();
        continue;
      }
      if (!pin->IsOnLayer(seg->GetLayer())) continue;
      if (!IsNear(seg->start, from) && !IsNear(seg->end, from)) continue;
      // One guide is made per touching segment, so two traces that meet at the pin give two
      // guides. Both its layers are the trace's layer, which the pin was just found to reach.
      auto* guide = new qeNetSegGuide();
      guide->SetNetName(seg->GetNetName());
      guide->SetLayer(seg->GetLayer());
      guide->SetSecondLayer(seg->GetLayer());
      guide->width = 0;
      guide->start = from;
      guide->end = to;
      guide->XUpdateBoundBox();
      added.Add(guide);
    }
  }
  for (int32_t i = 0; i < added.GetCount(); ++i) container->AddChild(added.GetAt(i));
}

// Takes the outline from the library component, so it is in library coordinates, without this
// component's placement. The first matching shape decides, even when it has no outline.
qePolygon* qeInstComp::GetPlaceOutline() const {
  const qeLibComp* lib = GetLibComp();
  if (lib == nullptr) return nullptr;
  for (int32_t i = 0; i < lib->GetChildren().GetCount(); ++i) {
    const qeCadPcb* child = lib->GetChildren().GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_PCBSHAPE) continue;
    const uint32_t layer = static_cast<uint32_t>(child->GetLayer());
    // All the bits of the mask must be set in the layer id; sharing some of them is not enough.
    if ((layer & 0x1000D000u) != 0x1000D000u) continue;
    const auto* shape = dynamic_cast<const qePcbShape*>(child);
    return shape != nullptr ? shape->GetOutline() : nullptr;
  }
  return nullptr;
}

// Turns a wanted placement into the relative move that MoveRotateFlip takes. The current origin is
// the reference point, so turning and flipping leave it in place and the offset alone brings it to
// (x, y). No routing guides are made.
void qeInstComp::MoveTo(double x, double y, double angle, bool mirror, qeCadPcb* board) {
  double dAngle = angle - GetAngle();
  // An infinite difference would keep the loops below running forever, since taking 360 away does
  // not change it.
  if (!std::isfinite(dAngle)) dAngle = 0;
  // Whole turns go first, because a very large value may not change when 360 is subtracted. The
  // loops then bring the rest into 0 to 360: from 350 to 10 the difference is -340, which becomes
  // 20.
  dAngle = qeDropWholeTurns(dAngle);
  while (dAngle > 360) dAngle -= 360;
  while (dAngle < 0) dAngle += 360;
  const qePoint at = GetOrigin();
  MoveRotateFlip(mirror != IsMirrored(), board, false, at.x, at.y, x - at.x, y - at.y, dAngle);
}

// Saves the current texts for RestoreTexts and then overwrites those chosen. With options[1] zero
// the geometry name, part name, value and properties are all replaced and the reference designator
// is kept; otherwise options 2, 3, 4 and 6 choose one by one. Without `saved` nothing changes, as
// there would be no way back.
void qeInstComp::ReplaceTexts(const qeString& text, const uint8_t options[7], stCompTexts* saved) {
  if (saved == nullptr) return;
  saved->refDes = m_refDes;
  saved->geometryName = GetGeometryName();
  saved->partName = m_partName;
  saved->value = m_value;
  saved->properties = GetAttributes().GetProperties();

  // The link name keeps resolving the library item whatever the shown name.
  auto replaceGeometry = [&]() {
    const qeString link = GetStoredLinkName();
    SetGeometryName(text);
    SetLinkName(link);
  };
  auto replaceProperties = [&]() {
    // Walks the saved copy of the properties, so the live map can be written during the loop.
    for (auto it = saved->properties.GetIterator(); it.GetNode() != nullptr; it++)
      GetAttributes().SetProperty(it.GetNode()->key, text);
  };
  if (options[1] == 0) {
    replaceGeometry();
    m_partName = text;
    m_value = text;
    replaceProperties();
    return;
  }
  // An empty reference designator stays empty, and its labels keep their text.
  if (options[2] != 0 && !m_refDes.IsEmpty()) {
    m_refDes = text;
    SetRefDesLabels(m_labels, text);
  }
  if (options[3] != 0) m_partName = text;
  if (options[4] != 0) replaceGeometry();
  if (options[6] != 0) {
    m_value = text;
    replaceProperties();
  }
}

// Puts back what ReplaceTexts saved. The link name is read before the geometry name is set and
// written again after it, so the component stays tied to the same library item.
void qeInstComp::RestoreTexts(const stCompTexts* saved) {
  if (saved == nullptr) return;
  m_refDes = saved->refDes;
  const qeString link = GetStoredLinkName();
  SetGeometryName(saved->geometryName);
  SetLinkName(link);
  m_partName = saved->partName;
  m_value = saved->value;
  qeCadAttr& attributes = GetAttributes();
  // Reset clears the attributes along with the properties, so the attributes are copied out first
  // and put back. Properties that are not among the saved ones are gone afterwards.
  const qeTextMap own = attributes.GetAttributes();
  attributes.Reset();
  for (auto it = own.GetIterator(); it.GetNode() != nullptr; it++)
    attributes.SetAttribute(it.GetNode()->key, it.GetNode()->value);
  for (auto it = saved->properties.GetIterator(); it.GetNode() != nullptr; it++)
    attributes.SetProperty(it.GetNode()->key, it.GetNode()->value);
  SetRefDesLabels(m_labels, m_refDes);
}

// Makes a deep copy: children are cloned and owned by this component, while the part pointer is
// shared. Null entries are left out, so the lists may be shorter than the source's.
void qeInstComp::CopyFrom(const qeInstComp& other) {
  // Copying onto itself must stop here, since Reset would delete the children about to be cloned.
  if (this == &other) return;
  Reset();
  qePcbInst::CopyFrom(other);
  m_part = other.m_part;
  m_extraValue = other.m_extraValue;
  m_value = other.m_value;
  m_sourcePartName = other.m_sourcePartName;
  m_partName = other.m_partName;
  m_refDes = other.m_refDes;
  m_extraNumber = other.m_extraNumber;
  m_scale = other.m_scale;
  m_placed = other.m_placed;
  for (int32_t i = 0; i < other.m_pins.GetCount(); ++i)
    if (other.m_pins.GetAt(i) != nullptr) AddPin(other.m_pins.GetAt(i)->Clone());
  for (int32_t i = 0; i < other.m_labels.GetCount(); ++i) {
    if (other.m_labels.GetAt(i) == nullptr) continue;
    auto* copy = static_cast<qePcbGfx*>(other.m_labels.GetAt(i)->Clone());
    AddLabel(copy);
    // AddLabel does not touch boxes, so the strokes and box of the copy are made here, once it has
    // its owner.
    if (qePcbLabel* label = AsLabel(copy)) RebuildStrokes(*label);
  }
  for (int32_t i = 0; i < other.m_dimensions.GetCount(); ++i) {
    if (other.m_dimensions.GetAt(i) == nullptr) continue;
    auto* copy = static_cast<qePcbGfx*>(other.m_dimensions.GetAt(i)->Clone());
    AddDimension(copy);
    copy->XUpdateBoundBox();
  }
}

qeInstComp* qeInstComp::Clone() const {
  auto* copy = new qeInstComp();
  copy->CopyFrom(*this);
  return copy;
}

// Moves the children over without cloning; `other` keeps its own fields but ends without children.
// It must be a different component, as the first step deletes the children held here.
void qeInstComp::XTakeChildren(qeInstComp& other) {
  XDeleteChildren();
  m_pins = other.m_pins;
  m_labels = other.m_labels;
  m_dimensions = other.m_dimensions;
  // Both components hold the same pointers at this point. Emptying the other's lists leaves one
  // owner, so the children are not deleted twice.
  other.m_pins.RemoveAll();
  other.m_labels.RemoveAll();
  other.m_dimensions.RemoveAll();
  for (int32_t i = 0; i < m_pins.GetCount(); ++i)
    if (m_pins.GetAt(i) != nullptr) m_pins.GetAt(i)->SetOwner(this);
  for (int32_t i = 0; i < m_labels.GetCount(); ++i)
    if (m_labels.GetAt(i) != nullptr) m_labels.GetAt(i)->SetOwner(this);
  for (int32_t i = 0; i < m_dimensions.GetCount(); ++i)
    if (m_dimensions.GetAt(i) != nullptr) m_dimensions.GetAt(i)->SetOwner(this);
}

}  // namespace qeLibrary
