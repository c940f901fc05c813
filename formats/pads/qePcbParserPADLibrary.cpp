// The board's library from the PADS records: via padstacks, decals (their
// padstacks, drawings, copper, keep-outs, dimensions, pins and labels) and
// part types.
#include "formats/pads/qePcbParserPAD.h"
#include "foundation/qeMsg.h"
#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"
#include "model/qeCadPart.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetFill.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kInfo = QE_LEVEL_INFO;
// Kind that BindDecalPins gives a decal when none of the pins it placed has cleared its generic
// flag.
constexpr int32_t kGenericClass = 0x1000000;

// The whole type must match, so an empty or unlisted type answers false and falls through to the
// caller's next branch.
bool IsAny(const qeString& type, std::initializer_list<const char*> kinds) {
  for (const char* kind : kinds)
    if (type == kind) return true;
  return false;
}

bool IsDimensionPiece(const qeString& t) {
  return IsAny(t, {"ARWLN1", "ARWLN2", "ARWHD1", "ARWHD2", "EXTLN1", "EXTLN2", "BASPNT"});
}
bool IsDrawingPiece(const qeString& t) { return IsAny(t, {"CLOSED", "CIRCLE", "OPEN"}); }
// Outline types and cut types must stay disjoint: BindTagGroup tests for an outline first, and a
// type in both lists would never become a void.
bool IsCopperOutline(const qeString& t) { return IsAny(t, {"COPOPN", "COPCLS", "COPCIR"}); }
bool IsCopperCut(const qeString& t) { return IsAny(t, {"COPCUT", "CIRCUT", "COPCCO"}); }

// The polygon is new and belongs to the caller, who passes it on to a shape as its outline or as a
// void.
qePolygon* PiecePolygon(const qePadsPiece& piece, double dx = 0, double dy = 0) {
  auto* polygon = new qePolygon();
  piece.ToPolygon(dx, dy, polygon);
  return polygon;
}

// Replaces the shape's outline, saying so when it had one.
void SetCopperOutline(qeGfxShape& shape, qePolygon* outline) {
  if (shape.GetOutline() != nullptr) qeMsgReport(kInfo, "QEMSG_PCBPARSER_ALREADY_COPPER");
  shape.SetOutline(outline);
}

const char* Str(const qeString& s) { return static_cast<const char*>(s); }

}  // namespace

// Turns the via records into padstacks in the board's unit and hands them to the library, which
// keeps a stack only if AddStack accepts it. The records are deleted at the end even when there
// was no library or board to take them, so a second call finds nothing to do.
bool qePcbParserPAD::OrganizeVias() {
  auto& vias = utilPad.vecVia;
  for (int32_t i = 0; i < vias.GetCount(); ++i) {
    const qePadsVia* via = vias.GetAt(i);
    if (via == nullptr || pMgrPcbLib == nullptr || pBoard == nullptr) continue;
    auto* stack = new qeLibStack();
    // A record that cannot be converted costs only its own via: the half-made stack is deleted and
    // the loop goes on.
    if (!via->MakeLibStack(stack, pBoard->GetUnit(), utilPad.nMaxLayer)) {
      delete stack;
      continue;
    }
    // The flag tested here is the one PlaceRouteVia reads to choose span index 1. Only a lone
    // buildup is rewritten: a stack with the single span (2, 3) ends up with (1, 4094) at index 0
    // and (2, 3) at index 1.
    if ((stack->GetKindFlags() & 2) != 0 && stack->GetBuildups().GetCount() == 1) {
      // A blind or buried via is placed with span index 1: that entry must
      // hold its span, or the via would sit on no layer at all.
      const stBuildup span = stack->GetBuildups().GetAt(0);
      // The span was copied by value before this, because clearing the list would invalidate a
      // reference into it.
      stack->ClearBuildups();
      stack->AddBuildup(1, 4094);
      stack->AddBuildup(span.first, span.last);
    }
    if (!pMgrPcbLib->AddStack(stack)) delete stack;
  }
  qePadsDeleteAll(vias);
  return true;
}

// ------------------------------------------------------------ decals

namespace {

// Moves the documentation pads of a decal padstack (stored under their PADS
// level) to the board layers their levels name.
template <class Map>
void MoveDocumentationPads(qeLibStack& stack, int32_t maxLayer, Map&& mapLevel) {
  // The keys are gathered first, because TakePad and AddPad change the very map that the iterator
  // walks.
  qeContainerVector<uint32_t> keys;
  for (auto it = stack.GetPads().GetIterator(); it.GetNode() != nullptr; it++) {
    const auto k = static_cast<int32_t>(it.GetNode()->key);
    // With maxLayer 4, keys 1 to 4 stay and key 20 is taken. 4094 and 4095 are layer numbers in
    // their own right, so they stay although they lie above maxLayer.
    if (k > maxLayer && k < 4096 && k != 1 && k != 4094 && k != 4095) keys.Add(it.GetNode()->key);
  }
  for (int32_t i = 0; i < keys.GetCount(); ++i) {
    qeInstPad* pad = stack.TakePad(static_cast<int32_t>(keys.GetAt(i)));
    if (pad == nullptr) continue;
    // Until here the pad's layer still holds its PADS level. It must be mapped before AddPad,
    // which gets nothing but the pad to tell it the layer.
    const int32_t layer = mapLevel(pad->GetLayer());
    pad->SetLayer(layer);
    // The pad being moved wins over one already on the target layer: if levels 20 and 21 both map
    // to the same layer, the one handled later remains. TakePad gives the old pad up to this code,
    // which therefore deletes it.
    if (stack.GetPads().Contains(static_cast<uint32_t>(layer))) {
      qeMsgReport(kInfo, "QEMSG_PCBPARSER_DUPLICATE_PAD_S", Str(stack.GetName()));
      delete stack.TakePad(layer);
    }
    stack.AddPad(pad);
  }
}

}  // namespace

// Each decal's padstacks enter the library first, then an empty component under the decal's name,
// and only then does BindDecal fill it, because pins and pin copper find their padstacks by name
// in the library.
bool qePcbParserPAD::OrganizeDecals() {
  auto& decals = utilPad.vecDecal;
  int32_t skipped = 0;
  qeString firstSkipped;
  for (int32_t d = 0; d < decals.GetCount(); ++d) {
    qePadsDecal* decal = decals.GetAt(d);
    if (decal == nullptr || pMgrPcbLib == nullptr) continue;
    const int32_t unit = DecalUnit(static_cast<const char*>(decal->strUnits));
    for (int32_t s = 0; s < decal->vecStack.GetCount(); ++s) {
      const qePadsStack* record = decal->vecStack.GetAt(s);
      if (record == nullptr) continue;
      auto* stack = new qeLibStack();
      // A stack is offered to the library only once the record has been converted. After either
      // failure it still belongs to this loop, which deletes it.
      if (!record->MakeLibStack(stack, unit, decal->strName) || !pMgrPcbLib->AddStack(stack)) {
        delete stack;
        continue;
      }
      // The library already holds this stack, so the moved pads show up there without adding it
      // again.
      MoveDocumentationPads(*stack, utilPad.nMaxLayer, [this](int32_t level) { return MapLevel(level); });
    }
    auto* comp = new qeLibComp();
    comp->SetDesignKind(utilPad.nVersion);
    comp->SetName(decal->strName);
    comp->SetUnit(unit);
    if (!pMgrPcbLib->AddComp(comp)) {
      // A second decal of a name the library holds would replace the
      // first's parts silently: it is counted and reported instead.
      delete comp;
      // Every duplicate is counted but only the first five are named: seven of them report the
      // number 7 and five names joined by commas.
      if (skipped++ < 5) {
        if (!firstSkipped.IsEmpty()) firstSkipped += ", ";
        firstSkipped += decal->strName;
      }
      continue;
    }
    // The component is in the library by now, so it must not be deleted on failure; a false result
    // ends the whole pass, not just this decal.
    if (!BindDecal(decal, comp, unit)) return false;
  }
  if (skipped > 0) qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSER_PADS_DUPLICATE_DECAL_DS", skipped, Str(firstSkipped));
  qePadsDeleteAll(decals);
  utilPad.mapDecal.RemoveAll();
  return true;
}

bool qePcbParserPAD::BindDecal(qePadsDecal* decal, qeLibComp* comp, int32_t unit) {
  // Pieces.
  qeContainerVector<qeString> dimKeys;
  // Loose dimension pieces with the same strDimText form one dimension. The map finds the group,
  // while dimKeys keeps the order in which the texts were first seen, which later numbers the
  // dimensions.
  qeContainerMap<qeString, qeContainerVector<qePadsPiece*>*> dimGroups;
  auto& pieces = decal->vecPiece;
  for (int32_t i = 0; i < pieces.GetCount(); ++i) {
    qePadsPiece* piece = pieces.GetAt(i);
    if (piece == nullptr) continue;
    const qeString& type = piece->strType;
    if (type == "TAG") {
      // The result is the index of the closing TAG, or the piece count if the group cannot be
      // used. The latter gives up the decal's remaining pieces, though its pins, labels and texts
      // are still bound.
      const int32_t end = BindTagGroup(decal, i, comp);
      if (end >= pieces.GetCount()) {
        qeMsgReport(kInfo, "QEMSG_PCBPARSER_INVALID_DECALTAG_S", Str(decal->strName));
        break;
      }
      // Leaves i on the closing TAG so that the loop's own step passes it; otherwise it would open
      // a new group. A group opened at 4 and closed at 7 continues at 8.
      i = end;
    } else if (IsDrawingPiece(type)) {
      auto* shape = new qePcbShape();
      piece->ToShape(shape, MapDrawingLevel(piece->nLevel));
      comp->AddChild(shape);
    } else if (IsAny(type, {"KPTCLS", "KPTCIR"})) {
      auto* shape = new qePcbShape();
      piece->ToShape(shape, MapKeepoutLevel(piece->nLevel));
      shape->SetKeepoutFlags(static_cast<int32_t>(qePadsPiece::RestrictionFlags(piece->strRestrict)));
      comp->AddChild(shape);
    } else if (IsDimensionPiece(type)) {
      auto* group = dimGroups.Lookup(piece->strDimText);
      if (group == nullptr) {
        group = new qeContainerVector<qePadsPiece*>();
        dimGroups.SetAt(piece->strDimText, group);
        dimKeys.Add(piece->strDimText);
      }
      group->Add(piece);
    } else if (piece->strPin.IsEmpty()) {
      // Outside a TAG group a cut-out has no outline to be a void of, so it becomes a shape of its
      // own with keep-out flags.
      if (IsCopperCut(type)) {
        auto* shape = new qePcbShape();
        piece->ToShape(shape, MapLevel(piece->nLevel));
        shape->SetKeepoutFlags(0x10001);
        comp->AddChild(shape);
      } else if (piece->nLevel > 0 && piece->nLevel <= utilPad.nMaxLayer) {
        // Only levels 1 to nMaxLayer make a fill: on a four-layer board level 4 does, while levels
        // 0 and 20 become plain drawing shapes in the branch below.
        auto* fill = new qeNetFill();
        fill->SetMode(qeNetFill::MODE_FIRST_SHAPE);
        piece->AddToFill(fill, MapLevel(piece->nLevel));
        comp->AddChild(fill);
      } else {
        auto* shape = new qePcbShape();
        piece->ToShape(shape, MapDrawingLevel(piece->nLevel));
        shape->filled = 1;
        comp->AddChild(shape);
      }
    } else {
      auto* shape = new qeGfxShape();
      // The outline is still in decal coordinates here; BindPinCopper shifts it to the pin.
      shape->SetOutline(PiecePolygon(*piece));
      shape->width = piece->dWidth;
      shape->filled = type == "COPOPN" ? 0 : 1;
      // After true the shape belongs to a library pad; after false it is still owned here.
      if (!BindPinCopper(shape, decal, piece, false)) delete shape;
    }
  }
  // Must follow the pieces: BindPinCopper may have added a padstack for a single pin, and the pins
  // look for that one before they fall back to the decal's common stack.
  BindDecalPins(decal, comp, unit);
  for (int32_t i = 0; i < decal->vecLabel.GetCount(); ++i) {
    const qePadsLabel* record = decal->vecLabel.GetAt(i);
    if (record == nullptr) continue;
    auto* label = new qePcbLabel();
    label->SetLabelKind(0);
    record->ToPcbLabel(0, 0, label);
    // The layer read back here is the one the conversion took from the record, so ToPcbLabel has
    // to run first.
    label->SetLayer(MapLabelLevel(label->GetLayer()));
    comp->AddChild(label);
  }
  qeContainerMap<int32_t, const qePadsLabel*> dimTexts;
  for (int32_t i = 0; i < decal->vecText.GetCount(); ++i) {
    const qePadsLabel* record = decal->vecText.GetAt(i);
    if (record == nullptr) continue;
    // A text with a dimension number is set aside for the dimension of that number, counted from
    // 1. With no number or "0" it becomes a label of its own.
    if (!record->strNDim.IsEmpty() && !(record->strNDim == "0")) {
      dimTexts.SetAt(ToInt(static_cast<const char*>(record->strNDim)), record);
      continue;
    }
    auto* label = new qePcbLabel();
    record->ToPcbLabel(0, 0, label);
    label->SetLayer(MapLabelLevel(label->GetLayer()));
    label->SetLabelKind(1);
    comp->AddChild(label);
  }
  bool ok = true;
  if (dimKeys.GetCount() > 0) {
    for (int32_t k = 0; k < dimKeys.GetCount(); ++k) {
      auto* dim = new qePcbDim();
      // Group k takes the text numbered k + 1, so the second dimension text met among the pieces
      // gets the record numbered 2. A dimension that cannot be built still uses up its number.
      if (BuildDimension(dimGroups.Lookup(dimKeys.GetAt(k)), dimTexts.Lookup(k + 1), dim, 0, 0))
        comp->AddChild(dim);
      else
        delete dim;
    }
  } else if (dimTexts.GetCount() > 0) {
    // There were no loose dimension pieces, so any dimensions here came from TAG groups, which
    // build them without text. They are numbered from 1 in the order they stand among the
    // component's children.
    int32_t k = 0;
    for (int32_t i = 0; i < comp->GetChildren().GetCount() && ok; ++i) {
      auto* dim = dynamic_cast<qePcbDim*>(comp->GetChildren().GetAt(i));
      if (dim == nullptr) continue;
      // The counter moves on even for a dimension without a text record, so the ones after it keep
      // their numbers.
      const qePadsLabel* record = dimTexts.Lookup(++k);
      if (record == nullptr) continue;
      auto* text = new qeGfxLabel();
      if (!record->ToGfxLabel(0, 0, text)) {
        delete text;
        ok = false;
        break;
      }
      text->BuildStrokes(nullptr);
      dim->SetText(text);
      dim->XUpdateBoundBox();
    }
  }
  // Only the group vectors are deleted; the pieces they point to belong to the decal record.
  for (int32_t k = 0; k < dimKeys.GetCount(); ++k) delete dimGroups.Lookup(dimKeys.GetAt(k));
  if (!ok) return false;
  comp->EnsurePlaceOutline();
  // Comes after the last child and the place outline, so that the box is computed from the
  // finished component.
  comp->XUpdateBoundBox();
  return true;
}

void qePcbParserPAD::BindDecalPins(qePadsDecal* decal, qeLibComp* comp, int32_t unit) {
  (void)unit;
  // Cleared by any placed pin that has no hole or whose hole's plating code is not 4. Terminals
  // skipped for want of a padstack do not clear it, so a decal that places no pins gets the
  // generic kind as well.
  bool generic = true;
  for (auto it = decal->mapTerminal.GetIterator(); it.GetNode() != nullptr; it++) {
    const int32_t number = it.GetNode()->key;
    const qePadsTerminal* terminal = it.GetNode()->value;
    if (terminal == nullptr) continue;
    qeString name;
    name.Format("%s_%d", Str(decal->strName), number);
    // The pin's own padstack comes first, then the decal's common one: terminal 3 of decal SO8
    // asks for "SO8_3" and then for "SO8_0".
    qeLibStack* stack = pMgrPcbLib->FindStack(name);
    if (stack == nullptr) {
      name.Format("%s_0", Str(decal->strName));
      stack = pMgrPcbLib->FindStack(name);
    }
    if (stack == nullptr) {
      qeMsgReport(kInfo, "QEMSG_PCBPARSER_NOTFOUND_STACK_S", Str(decal->strName));
      continue;
    }
    auto* pin = dynamic_cast<qeInstPin*>(stack->CreateInstance(terminal->ptPos.x, terminal->ptPos.y, 0, false, false));
    if (pin == nullptr) continue;
    qeString pinName = terminal->strName;
    // An unnamed terminal goes by its number, so that a route end such as "U1.3" can still find
    // it.
    if (pinName.IsEmpty()) pinName.Format("%d", terminal->nNumber);
    pin->SetPinNumber(pinName);
    pin->SetAlternateName(pinName);
    pin->SetPinIndex(terminal->nNumber);
    pin->XUpdateBoundBox();
    comp->AddChild(pin);
    const qeInstHole* hole = stack->GetHole();
    const qeLibHole* libHole = hole != nullptr ? hole->GetLibHole() : nullptr;
    if (libHole == nullptr || libHole->GetPlatingCode() != 4) generic = false;
  }
  if (generic) comp->SetKind(kGenericClass);
}

// Builds one item from the pieces between two TAG pieces. The first non-null piece decides whether
// that is a dimension, a drawing, pin copper, a fill or a plain copper shape. Returns the index of
// the closing TAG, or the piece count when the group is unusable.
int32_t qePcbParserPAD::BindTagGroup(qePadsDecal* decal, int32_t index, qeLibComp* comp) {
  auto& pieces = decal->vecPiece;
  const int32_t count = pieces.GetCount();
  int32_t end = index + 1;
  while (end < count && (pieces.GetAt(end) == nullptr || !(pieces.GetAt(end)->strType == "TAG"))) ++end;
  // Covers a group that is never closed as well as two TAGs in a row with nothing between them.
  if (end >= count || end == index + 1) return count;
  qeContainerVector<qePadsPiece*> group;
  for (int32_t i = index + 1; i < end; ++i)
    if (pieces.GetAt(i) != nullptr) group.Add(pieces.GetAt(i));
  if (group.GetCount() == 0) return count;
  // The group holds no nulls and at least one piece, which the code below relies on when it
  // dereferences entries.
  const qePadsPiece& first = *group.GetAt(0);
  const qeString& kind = first.strType;
  auto invalid = [&]() {
    qeMsgReport(kInfo, "QEMSG_PCBPARSER_INVALID_DECALTAG_S", Str(decal->strName));
    return count;
  };
  if (IsDimensionPiece(kind)) {
    auto* dim = new qePcbDim();
    // No text is passed, as the group has none; BindDecal may attach one afterwards by number.
    if (BuildDimension(&group, nullptr, dim, 0, 0)) comp->AddChild(dim);
    else delete dim;
    // A dimension that could not be built still counts as read, so the decal's later pieces are
    // not lost.
    return end;
  }
  if (IsDrawingPiece(kind)) {
    // The first shape takes the others as children, so the component gains one child for the whole
    // group.
    qePcbShape* parent = nullptr;
    for (int32_t i = 0; i < group.GetCount(); ++i) {
      const qePadsPiece& piece = *group.GetAt(i);
      auto* shape = new qePcbShape();
      shape->SetOutline(PiecePolygon(piece));
      shape->width = piece.dWidth;
      shape->SetLayer(MapDrawingLevel(piece.nLevel));
      shape->filled = 0;
      shape->SetOwner(comp);
      shape->XUpdateBoundBox();
      if (parent == nullptr) parent = shape;
      else parent->AddChild(shape);
    }
    comp->AddChild(parent);
    return end;
  }
  if (!IsCopperOutline(kind) && !IsCopperCut(kind)) return count;

  // Copper: outline pieces give the outline, cut-outs the voids.
  auto fillShape = [&](qeGfxShape& shape, const qePadsPiece** lastOutline) {
    for (int32_t i = 0; i < group.GetCount(); ++i) {
      const qePadsPiece& piece = *group.GetAt(i);
      if (IsCopperOutline(piece.strType)) {
        // A later outline replaces an earlier one, so lastOutline always names the piece whose
        // outline the shape now has. In a group of cut-outs alone it stays null.
        SetCopperOutline(shape, PiecePolygon(piece));
        if (piece.strType == "COPOPN") shape.filled = 0;
        *lastOutline = &piece;
      } else if (IsCopperCut(piece.strType)) {
        shape.AddVoid(PiecePolygon(piece));
      } else {
        // One piece of any other type rejects the whole group; the caller still owns the partly
        // filled shape and deletes it.
        return false;
      }
    }
    return true;
  };
  const qePadsPiece* last = nullptr;
  if (!first.strPin.IsEmpty()) {
    auto* shape = new qeGfxShape();
    if (!fillShape(*shape, &last)) {
      delete shape;
      return invalid();
    }
    if (!BindPinCopper(shape, decal, &first, true)) {
      delete shape;
      return count;
    }
    return end;
  }
  if (first.nLevel > 0 && first.nLevel <= utilPad.nMaxLayer) {
    auto* shape = new qeNetShape();
    if (!fillShape(*shape, &last)) {
      delete shape;
      return invalid();
    }
    const int32_t layer = last != nullptr ? MapLevel(last->nLevel) : 0;
    // GetBoundRect below reads the box computed here, so this has to wait until the outline and
    // voids are set.
    shape->XUpdateBoundBox();
    auto* fill = new qeNetFill();
    const qeRect box = shape->GetBoundRect();
    // The fill's own outline is just the box around the copper, closed by repeating its first
    // corner. A box from (0, 0) to (10, 5) gives (0, 0), (0, 5), (10, 5), (10, 0), (0, 0).
    auto* outline = new qePolygon();
    outline->AddPointXY(box.GetMinX(), box.GetMinY(), false);
    outline->AddPointXY(box.GetMinX(), box.GetMaxY(), false);
    outline->AddPointXY(box.GetMaxX(), box.GetMaxY(), false);
    outline->AddPointXY(box.GetMaxX(), box.GetMinY(), false);
    outline->AddPointXY(box.GetMinX(), box.GetMinY(), false);
    outline->UpdateBounds();
    fill->SetOutline(outline);
    fill->SetMode(qeNetFill::MODE_FIRST_SHAPE);
    fill->SetLayer(layer);
    shape->filled = 1;
    shape->SetOwner(fill);
    fill->AddShape(shape);
    fill->XUpdateBoundBox();
    comp->AddChild(fill);
    return end;
  }
  auto* shape = new qePcbShape();
  if (!fillShape(*shape, &last)) {
    delete shape;
    return invalid();
  }
  // With cut-outs only, there is no outline piece to take the layer and width from, so the shape
  // keeps its defaults.
  if (last != nullptr) {
    shape->SetLayer(MapLevel(last->nLevel));
    shape->width = last->dWidth;
  }
  shape->filled = 1;
  shape->SetOwner(comp);
  shape->XUpdateBoundBox();
  comp->AddChild(shape);
  return end;
}

// Puts the copper into the padstack named for the piece's pin, creating that stack if needed, by
// adding the shape to a copy of the pad's library geometry. On true the library pad owns the
// shape; on false the caller still does and must delete it.
bool qePcbParserPAD::BindPinCopper(qeGfxShape* shape, qePadsDecal* decal, const qePadsPiece* piece, bool inGroup) {
  if (shape == nullptr || decal == nullptr || piece == nullptr || pMgrPcbLib == nullptr) return false;
  const char* dname = Str(decal->strName);
  auto fail = [&](const char* key) {
    qeMsgReport(kInfo, key);
    if (inGroup) qeMsgReport(kInfo, "QEMSG_PCBPARSER_INVALID_DECALTAG_S", dname);
    return false;
  };
  qeString name;
  name.Format("%s_%s", dname, Str(piece->strPin));
  qeLibStack* stack = pMgrPcbLib->FindStack(name);
  if (stack == nullptr) {
    qeString zero;
    zero.Format("%s_0", dname);
    const qeLibStack* base = pMgrPcbLib->FindStack(zero);
    if (base == nullptr) return fail("QEMSG_PCBPARSER_NOTFOUND_ZEROSTACK");
    // The "_0" stack serves the pins that have none of their own, so the copper goes into a
    // renamed clone; otherwise it would appear on those pins too.
    stack = base->Clone();
    stack->SetName(name);
    if (!pMgrPcbLib->AddStack(stack)) {
      delete stack;
      return false;
    }
  }
  const int32_t level = piece->nLevel;
  int32_t layer = 0;
  // The order matters where values coincide: on a board with one layer, level 1 gives 1 and not
  // 4094. With four layers, level 4 gives 4094 and level 2 is looked up in mapLevelType.
  if (level == 1) layer = 1;
  else if (level == utilPad.nMaxLayer) layer = 4094;
  else if (level == 0) layer = 0;
  else if (level == -2) layer = 4095;
  else if (level == -1) layer = 4094;
  else layer = static_cast<int32_t>(utilPad.mapLevelType.Lookup(level));
  qeInstPad* pad = stack->GetPad(layer);
  if (pad == nullptr) {
    pad = new qeInstPad();
    pad->SetLayer(layer);
    stack->AddPad(pad);
  } else if (pad->GetLayer() == 4095 && layer != 4095) {
    pad = static_cast<qeInstPad*>(pad->Clone());
    pad->SetLayer(level);
    stack->AddPad(pad);
  }
  const qePadsTerminal* terminal = decal->mapTerminal.Lookup(ToInt(Str(piece->strPin)));
  if (terminal == nullptr) return fail("QEMSG_PCBPARSER_INVALID_COPPERPIN");
  qeTransform t;
  // Decal coordinates become coordinates relative to the pin. For a pad at angle 0 and a terminal
  // at (100, 50), a corner at (120, 50) ends at (20, 0).
  t.Rotate(-pad->GetAngle());
  t.Translate(-terminal->ptPos.x, -terminal->ptPos.y);
  shape->Transform(t);
  if (IsAny(piece->strType, {"COPCLS", "COPCIR"})) shape->width = 0;
  qeLibPad* libPad = pad->GetLibPad();
  // A pad created just above has no library geometry yet, so a standard pad supplies something to
  // clone.
  if (libPad == nullptr)
    libPad = pMgrPcbLib->FindOrCreateStandardPad(256, stack->GetUnit(), utilPad.nKind, 0, 0, 0, 0);
  if (libPad == nullptr) return false;
  // The copper is added to a clone under a new name, because other pads may refer to the same
  // library pad and would change with it.
  qeLibPad* clone = libPad->Clone();
  const qeString cloneName = decal->NextStackName();
  clone->SetName(cloneName);
  pad->SetLibItem(clone);
  pad->SetGeometryName(cloneName);
  pad->SetLinkName(cloneName);
  if (!pMgrPcbLib->AddPad(clone)) {
    // The pad must let go of the clone before it is deleted, or it would point at freed memory.
    pad->SetLibItem(libPad);
    delete clone;
    return false;
  }
  clone->AddShape(shape);
  clone->XUpdateBoundBox();
  stack->XUpdateBoundBox();
  return true;
}

// ------------------------------------------------------------ part types

bool qePcbParserPAD::OrganizePartTypes() {
  // The decals have to be in the library before this runs, since a part keeps only the decal names
  // that FindComp knows.
  if (pMgrPart == nullptr) return false;
  auto& types = utilPad.vecPartType;
  for (int32_t i = 0; i < types.GetCount(); ++i) {
    const qePadsPartType* type = types.GetAt(i);
    if (type == nullptr) continue;
    auto* part = new qeCadPart();
    part->SetName(type->strName);
    part->SetTypeText(type->strFamily);
    for (int32_t k = 0; k < type->vecDecal.GetCount(); ++k) {
      const qeString& decal = type->vecDecal.GetAt(k);
      // The geometry index is the decal's place in the record, not a count of those found: if the
      // second of three is missing, indexes 0 and 2 are set and 1 is left out.
      if (pMgrPcbLib != nullptr && pMgrPcbLib->FindComp(decal) != nullptr)
        part->SetGeometry(static_cast<uint32_t>(k), decal);
      else
        qeMsgReport(kInfo, "QEMSG_PCBPARSER_NOTFOUND_LIBCOMP_S", Str(decal));
    }
    for (int32_t k = 0; k < type->vecPinName.GetCount(); ++k) part->GetList(2).Add(type->vecPinName.GetAt(k));
    pMgrPart->AddPart(part);
  }
  return true;
}

}  // namespace qeLibrary
