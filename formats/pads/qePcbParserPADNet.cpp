// Pours and routed signals of the PADS records: fills with their hatch
// pieces and thermal ties, design nets, route segments, vias and the calls
// for teardrops.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "formats/pads/qePadsSegmentKey.h"
#include "formats/pads/qePcbParserPAD.h"
#include "foundation/qeMsg.h"
#include "geometry/qeMath.h"
#include "geometry/qePolygon.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibStack.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTie.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kInfo = QE_LEVEL_INFO;
constexpr int32_t kPourMode = 2;

const char* Str(const qeString& s) { return static_cast<const char*>(s); }

// The offset is the position of the pour record that owns the piece, the same one AddPourTie adds
// to its corners by hand. The caller owns the new polygon.
qePolygon* PiecePolygon(const qePadsPiece& piece, const qePoint& offset) {
  auto* polygon = new qePolygon();
  piece.ToPolygon(offset.x, offset.y, polygon);
  return polygon;
}

// A void of three vertices that folds back on a line encloses nothing.
bool IsFoldedVoid(const qePolygon& polygon) {
  double x1, y1, x2, y2;
  return polygon.GetCount() == 3 && !polygon.IsCircle() && polygon.GetLineEnds(x1, y1, x2, y2);
}

// A value of -1 means not given, and both are needed: a width of 60 with a length of -1 asks for
// no teardrop.
bool HasNextTear(const qePadsSegment& s) { return s.nTearNWidth != -1 && s.nTearNLength != -1; }
bool HasPadTear(const qePadsSegment& s) { return s.nTearPWidth != -1 && s.nTearPLength != -1; }

}  // namespace

// OrganizePours returns true in every case, so the result is in effect that of OrganizeSignals.
bool qePcbParserPAD::OrganizeNet() { return OrganizePours() && OrganizeSignals(); }

// ------------------------------------------------------------ pours

bool qePcbParserPAD::OrganizePours() {
  auto& pours = utilPad.vecPour;
  for (int32_t i = 0; i < pours.GetCount(); ++i) {
    const qePadsPour* pour = pours.GetAt(i);
    // Only a POUROUT record starts a fill. Its thermals and hatches are reached through vecChild,
    // which is why the records may be deleted only after the whole loop.
    if (pour == nullptr || !(pour->strType == "POUROUT")) continue;
    if (qeNetFill* fill = MakePourFill(*pour)) GetBoardServices()->AddChild(pBoard, fill);
  }
  qePadsDeleteAll(pours);
  utilPad.mapPour.RemoveAll();
  return true;
}

qeNetFill* qePcbParserPAD::MakePourFill(const qePadsPour& pour) {
  const qePadsPiece* bound = nullptr;
  // The boundary is found in a pass of its own, because cut-outs may stand before it in the list
  // and the fill needs its level and outline first.
  for (int32_t k = 0; k < pour.vecPiece.GetCount(); ++k) {
    const qePadsPiece* piece = pour.vecPiece.GetAt(k);
    if (piece == nullptr) continue;
    if (piece->strType == "POLY" || piece->strType == "CIRCLE") {
      if (bound == nullptr) bound = piece;
      else qeMsgReport(kInfo, "QEMSG_PCBPARSER_POUR_BOUNDTOOMANY");
    } else if (!(piece->strType == "CUTOUT")) {
      qeMsgReport(kInfo, "QEMSG_PCBPARSER_POUR_NEGABOUNDERROR");
    }
  }
  // Without a boundary there is nothing to pour: the null makes OrganizePours skip this record and
  // go on with the next.
  if (bound == nullptr) {
    qeMsgReport(kInfo, "QEMSG_PCBPARSER_POUR_BOUNDISEMPTY");
    return nullptr;
  }
  auto* fill = new qeNetFill(pBoard);
  fill->SetNetName(pour.strSignal);
  fill->SetMode(kPourMode);
  fill->SetLayer(MapLevel(bound->nLevel));
  fill->SetSetting(0, pour.nPriority);
  fill->SetOutline(PiecePolygon(*bound, pour.ptPos));
  for (int32_t k = 0; k < pour.vecPiece.GetCount(); ++k) {
    const qePadsPiece* piece = pour.vecPiece.GetAt(k);
    if (piece != nullptr && piece != bound) fill->AddVoid(PiecePolygon(*piece, pour.ptPos));
  }
  for (int32_t c = 0; c < pour.vecChild.GetCount(); ++c) {
    const qePadsPour* child = pour.vecChild.GetAt(c);
    if (child == nullptr) continue;
    // Both kinds of thermal become ties; a child of any other type is read as hatch copper.
    if (child->strType == "PADTHERM" || child->strType == "VIATHERM") AddPourTie(*fill, *child);
    else AddPourHatch(*fill, *child, pour.strSignal);
  }
  fill->XUpdateBoundBox();
  return fill;
}

// Gathers all usable segments of one thermal record into a single tie, each segment being one
// spoke. The tie joins the fill only if at least one spoke came out of it.
void qePcbParserPAD::AddPourTie(qeNetFill& fill, const qePadsPour& therm) {
  auto* tie = new qeNetTie();
  for (int32_t k = 0; k < therm.vecPiece.GetCount(); ++k) {
    const qePadsPiece* piece = therm.vecPiece.GetAt(k);
    if (piece == nullptr) continue;
    if (!(piece->strType == "SEG")) {
      qeMsgReport(kInfo, "QEMSG_PCBPARSER_POUR_INVALID_THERMAL");
      continue;
    }
    // A spoke is a straight line, so a piece with any other number of corners is passed over
    // without a message.
    if (piece->vecCorner.GetCount() != 2 || piece->vecCorner.GetAt(0) == nullptr || piece->vecCorner.GetAt(1) == nullptr)
      continue;
    const qePadsCorner& a = *piece->vecCorner.GetAt(0);
    const qePadsCorner& b = *piece->vecCorner.GetAt(1);
    const double x1 = a.dX + therm.ptPos.x, y1 = a.dY + therm.ptPos.y;
    const double x2 = b.dX + therm.ptPos.x, y2 = b.dY + therm.ptPos.y;
    // A segment whose ends coincide has no direction and would make an empty spoke.
    if (x1 == x2 && y1 == y2) continue;
    auto* line = new qeGfxLine();
    line->Set(x1, y1, x2, y2);
    line->width = piece->dWidth;
    // The first spoke sets the layer for the whole tie; the levels of later segments are not
    // looked at.
    if (tie->GetSpokes().GetCount() == 0) tie->SetLayer(MapLevel(piece->nLevel));
    tie->AddSpoke(line);
  }
  if (tie->GetSpokes().GetCount() == 0) {
    delete tie;
    return;
  }
  tie->SetNetName(fill.GetNetName());
  tie->SetOwner(&fill);
  fill.AddTie(tie);
  tie->XUpdateBoundBox();
}

void qePcbParserPAD::AddPourHatch(qeNetFill& fill, const qePadsPour& hatch, const qeString& signal) {
  for (int32_t k = 0; k < hatch.vecPiece.GetCount(); ++k) {
    const qePadsPiece* piece = hatch.vecPiece.GetAt(k);
    if (piece == nullptr) continue;
    if (piece->strType == "SEG") {
      qeMsgReport(kInfo, "QEMSG_PCBPARSER_POUR_INVALID_PIECE");
      continue;
    }
    auto* shape = new qeNetShape();
    shape->SetOutline(PiecePolygon(*piece, hatch.ptPos));
    shape->SetNetName(signal);
    shape->SetLayer(MapLevel(piece->nLevel));
    shape->width = piece->dWidth;
    // Only the first shape sets the fill's width, so the test must come before AddShape.
    if (fill.GetShapes().GetCount() == 0) fill.width = piece->dWidth;
    // The holes are read again for each hatch piece, because every shape owns its voids and needs
    // polygons of its own.
    for (int32_t g = 0; g < hatch.vecChild.GetCount(); ++g) {
      const qePadsPour* hole = hatch.vecChild.GetAt(g);
      if (hole == nullptr) continue;
      for (int32_t v = 0; v < hole->vecPiece.GetCount(); ++v) {
        const qePadsPiece* cut = hole->vecPiece.GetAt(v);
        if (cut == nullptr) continue;
        // A hole is placed by its own record's position, not by that of the hatch around it.
        qePolygon* polygon = PiecePolygon(*cut, hole->ptPos);
        if (IsFoldedVoid(*polygon)) delete polygon;
        else shape->AddVoid(polygon);
      }
    }
    shape->XUpdateBoundBox();
    shape->SetOwner(&fill);
    fill.AddShape(shape);
  }
}

// ------------------------------------------------------------ signals

bool qePcbParserPAD::OrganizeSignals() {
  if (pBoard == nullptr || pMgrNet == nullptr) return false;
  // Remembers, for this pass only, which component a reference names. FindEndPin fills it through
  // pEndComponents, and it stays right only as long as no component is added or removed meanwhile.
  tEndComponents endComponents;
  pEndComponents = &endComponents;
  // Resets the member on every way out of the method, as the map it points to dies with this call.
  struct Forget {
    tEndComponents*& at;
    ~Forget() { at = nullptr; }
  } forget{pEndComponents};
  auto& signals = utilPad.vecSignal;
  // A signal's segments are made once each, however often its routes trace
  // them; the records go with the signal, their room stays for the next.
  qePadsSegmentKeys keys;
  for (int32_t i = 0; i < signals.GetCount(); ++i) {
    qePadsSignal* signal = signals.GetAt(i);
    if (signal == nullptr) continue;
    // A net that already exists under this name is reused, so its routes join it rather than a
    // second net.
    qeCadNet* net = pMgrNet->FindNet(signal->strName);
    if (net == nullptr) {
      net = new qeCadNet();
      net->SetNetName(signal->strName);
      pMgrNet->AddNet(net);
    }
    // Equal segments are sought within one signal only, so the keys of the last signal must not
    // carry over.
    keys.Clear();
    for (int32_t k = 0; k < signal->vecPinPair.GetCount(); ++k) {
      qePadsPinPair* pair = signal->vecPinPair.GetAt(k);
      if (pair == nullptr) continue;
      net->GetTextMap().SetAt(pair->strFrom, pair->strTo);
      BindRoute(*pair, signal->strName, keys);
    }
    qePadsDeleteAll(signal->vecPinPair);
  }
  qePadsDeleteAll(signals);
  utilPad.mapSignal.RemoveAll();
  utilPad.mapSignalRead.RemoveAll();
  return true;
}

// Splits the text at its single dot: "U1.3" asks component U1 for pin "3", while "U1" and "U1.A.3"
// give null. The component comes from the pass's map when there is one.
qeInstPin* qePcbParserPAD::FindEndPin(const qeString& end) const {
  // Exactly "reference.pin"; anything else names no pin.
  const char* text = end;
  const char* dot = std::strchr(text, '.');
  if (dot == nullptr || std::strchr(dot + 1, '.') != nullptr) return nullptr;
  const std::string_view ref(text, static_cast<size_t>(dot - text));
  const auto ask = [&] { return pBoard->FindComponent(qeString(std::string(ref).c_str()), false); };
  qeInstComp* comp = nullptr;
  // Outside OrganizeSignals there is no map, and the board is asked each time.
  if (pEndComponents == nullptr) {
    comp = ask();
  } else {
    auto known = pEndComponents->find(ref);
    // A null answer is stored too, so a reference the board lacks is searched for once and not for
    // each route that names it.
    if (known == pEndComponents->end()) known = pEndComponents->emplace(std::string(ref), ask()).first;
    comp = known->second;
  }
  if (comp == nullptr) return nullptr;
  const qeString pinName(dot + 1);
  // The pin number has priority; the alternate name is tried only when no pin has that number.
  if (qeInstPin* pin = comp->FindPin(pinName)) return pin;
  return comp->FindPinByAlternateName(pinName);
}

qeInstVia* qePcbParserPAD::PlaceRouteVia(const qePadsSegment& corner, const qeString& net) {
  if (corner.strVia.IsEmpty() || pMgrPcbLib == nullptr) return nullptr;
  qeLibStack* stack = pMgrPcbLib->FindStack(corner.strVia);
  if (stack == nullptr) {
    qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_PCBPARSER_NOTFOUND_LIBVIA_S", Str(corner.strVia));
    return nullptr;
  }
  // Index 1 is the entry where OrganizeVias put the blind or buried span; other vias use index 0.
  const int32_t blind = (stack->GetKindFlags() & 2) != 0 ? 1 : 0;
  // Routes that meet at a point name the same via there, so this may return one placed earlier
  // instead of a new one.
  qeInstVia* via = FindOrAddVia(net, stack, blind, corner.dX, corner.dY);
  if (via == nullptr)
    qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_QED_FAIL_ADD_VIA_SFF", Str(corner.strVia), corner.dX, corner.dY);
  return via;
}

// Multiplying between the steps makes the order count, so cells (1, 2) and (2, 1) hash
// differently. The last line folds the high half into the low bits, which FindOrAddVia uses to
// index its bitmap. The stack's address goes in, so a hash means nothing beyond this run.
uint64_t qePcbParserPAD::PlacedViaHash(const void* stack, int32_t span, int64_t cx, int64_t cy) {
  uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(stack));
  h = (h ^ static_cast<uint32_t>(span)) * 0x9E3779B97F4A7C15ull;
  h = (h ^ static_cast<uint64_t>(cx)) * 0xC2B2AE3D27D4EB4Full;
  h = (h ^ static_cast<uint64_t>(cy)) * 0x165667B19E3779F9ull;
  return h ^ (h >> 32);
}

// Returns the slot that holds this key, or the empty one where it belongs; the caller tells them
// apart by a null stack. The probe has no other end, so the table must always keep an empty slot,
// and its size must be a power of two for the mask to work.
qePcbParserPAD::stPlacedViaCell& qePcbParserPAD::PlacedViaSlot(const void* stack, int32_t span, int64_t cx,
                                                                int64_t cy, uint64_t hash) {
  const size_t mask = vecPlacedViaCell.size() - 1;
  // Starts from the bits above the 21 that the bitmap uses, so keys that share a bitmap bit need
  // not share a slot.
  for (size_t i = (hash >> 21) & mask;; i = (i + 1) & mask) {
    stPlacedViaCell& slot = vecPlacedViaCell[i];
    if (slot.stack == nullptr) return slot;
    if (slot.stack == stack && slot.span == span && slot.cx == cx && slot.cy == cy) return slot;
  }
}

// Finds a via of the same stack and span within the tolerance on both axes, or places a new one.
// The net takes no part in the match. A via is filed under the cell of its position, with a bitmap
// that rules out most empty cells before the table is probed.
qeInstVia* qePcbParserPAD::FindOrAddVia(const qeString& net, qeLibStack* stack, int32_t span, double x, double y) {
  // As the board's FindOrAddVia, over the vias of this read: the board held
  // none before it.
  // A position the read kept in range always fits a cell number; one that
  // does not (a board made elsewhere) takes the cell at its end, where the
  // test below still compares the positions themselves.
  const auto cell = [](double v) {
    const double c = std::floor(v / QE_TOLERANCE);
    // Written as a negated test so that a NaN takes this branch too and never reaches the cast.
    if (!(c > -9.0e18)) return std::numeric_limits<int64_t>::min() + 1;
    if (!(c < 9.0e18)) return std::numeric_limits<int64_t>::max() - 1;
    return static_cast<int64_t>(c);
  };
  const int64_t cx = cell(x), cy = cell(y);
  constexpr size_t kBits = size_t{1} << 21;
  // Set up on the first call; PlacedViaSlot cannot work on an empty table.
  if (vecPlacedViaBits.empty()) {
    vecPlacedViaBits.assign(kBits / 64, 0);
    vecPlacedViaCell.assign(1024, stPlacedViaCell{});
  }
  // Cells are one tolerance wide, so a via close enough may lie one cell over: at 0.9 and 1.1
  // tolerances two positions fall into cells 0 and 1, though only 0.2 apart. Hence the neighbours
  // on both axes are searched.
  for (int64_t i = cx - 1; i <= cx + 1; ++i)
    for (int64_t j = cy - 1; j <= cy + 1; ++j) {
      const uint64_t h = PlacedViaHash(stack, span, i, j);
      const size_t b = h & (kBits - 1);
      // A clear bit proves that no via was filed under this key. A set bit may come from another
      // key, so the slot still has to be checked.
      if ((vecPlacedViaBits[b / 64] & (uint64_t{1} << (b % 64))) == 0) continue;
      const stPlacedViaCell& found = PlacedViaSlot(stack, span, i, j, h);
      // The vias of one cell form a chain through vecPlacedVia: first is the index of the oldest,
      // second that of the next, and -1 ends it. An empty slot must therefore have a negative
      // first.
      for (int32_t k = found.first; k >= 0; k = vecPlacedVia[static_cast<size_t>(k)].second) {
        qeInstVia* via = vecPlacedVia[static_cast<size_t>(k)].first;
        const qePoint at = via->GetOrigin();
        if (std::fabs(at.x - x) < QE_TOLERANCE && std::fabs(at.y - y) < QE_TOLERANCE) return via;
      }
    }
  auto* via = dynamic_cast<qeInstVia*>(stack->CreateInstance(x, y, 0, false, false));
  if (via == nullptr) return nullptr;
  via->SetSpanIndex(span);
  via->SetNetName(net);
  if (!GetBoardServices()->AddChild(pBoard, via)) {
    // The board keeps what it refuses; take it out again.
    pBoard->RemoveChild(via);
    return nullptr;
  }
  // Doubles the table before more than half of it is used: with 1024 slots and 512 taken, the next
  // placement grows it to 2048. This has to come before the slot is fetched below, as growing
  // would leave that reference dangling.
  if ((nPlacedViaCells + 1) * 2 > vecPlacedViaCell.size()) {
    std::vector<stPlacedViaCell> old(vecPlacedViaCell.size() * 2);
    old.swap(vecPlacedViaCell);
    // Slots depend on the table size, so each key is placed anew. The chains survive unchanged
    // because they hold indexes into vecPlacedVia, not addresses.
    for (const stPlacedViaCell& moved : old)
      if (moved.stack != nullptr)
        PlacedViaSlot(moved.stack, moved.span, moved.cx, moved.cy,
                      PlacedViaHash(moved.stack, moved.span, moved.cx, moved.cy)) = moved;
  }
  // The via is filed only under its own cell; the search is what looks at the neighbours.
  const uint64_t h = PlacedViaHash(stack, span, cx, cy);
  const auto placed = static_cast<int32_t>(vecPlacedVia.size());
  vecPlacedVia.emplace_back(via, -1);
  stPlacedViaCell& chain = PlacedViaSlot(stack, span, cx, cy, h);
  if (chain.stack == nullptr) {
    chain = stPlacedViaCell{stack, span, cx, cy, placed, placed};
    ++nPlacedViaCells;
  } else {
    // The new via goes to the end of the chain, so last spares a walk through it.
    vecPlacedVia[static_cast<size_t>(chain.last)].second = placed;
    chain.last = placed;
  }
  const size_t b = h & (kBits - 1);
  // Without this bit the search would skip the cell and place the same via again.
  vecPlacedViaBits[b / 64] |= uint64_t{1} << (b % 64);
  return via;
}

// Walks the corners in pairs. Each step makes a segment with the level and width of its starting
// corner, then places that corner's via, and then the teardrops, which need the via. With fewer
// than two corners the loop does not run.
void qePcbParserPAD::BindRoute(qePadsPinPair& pair, const qeString& net, qePadsSegmentKeys& keys) {
  qeInstPin* a = FindEndPin(pair.strFrom);
  qeInstPin* b = FindEndPin(pair.strTo);
  const auto& r = pair.vecSegment;
  const int32_t n = r.GetCount();
  for (int32_t k = 0; k < n - 1; ++k) {
    const qePadsSegment* c = r.GetAt(k);
    const qePadsSegment* s = r.GetAt(k + 1);
    // Keeps the starting corner of the step, because an arc moves k on below.
    const int32_t i = k;
    if (c == nullptr || s == nullptr) continue;
    const int32_t layer = MapLevel(c->nLevel);
    qeNetSeg* segment = nullptr;
    if (s->bArc) {
      // An arc uses three corners: start, centre and end. With the start at 0, k becomes 1 here
      // and the loop's step makes it 2, so the arc's end starts the next step.
      k += 1;
      const qePadsSegment* e = k + 1 < n ? r.GetAt(k + 1) : nullptr;
      if (e != nullptr) {
        auto* arc = new qeNetSegArc(pBoard);
        // The radius is the distance from start to centre, and its sign carries the direction: a
        // radius of 5 is stored as -5 for a clockwise arc.
        const double radius = std::hypot(s->dX - c->dX, s->dY - c->dY);
        arc->SetCenter(qePoint(s->dX, s->dY, 0, s->bClockwise ? -radius : radius));
        arc->Set(c->dX, c->dY, e->dX, e->dY);
        segment = arc;
      }
    } else if (layer != 0) {
      segment = new qeNetSeg(pBoard);
      segment->Set(c->dX, c->dY, s->dX, s->dY);
    }
    if (segment != nullptr) {
      segment->SetNetName(net);
      segment->SetLayer(layer);
      segment->width = c->dWidth;
      segment->XUpdateBoundBox();
      qeCompareItem_NetSeg key;
      // The key is read from the segment, so the segment must be complete before this point.
      key.Set(segment);
      if (keys.Contains(key)) {
        delete segment;
      } else if (GetBoardServices()->AddChild(pBoard, segment)) {
        // Both directions are recorded, so a route that traces the same piece back from the other
        // end finds it and drops its copy.
        keys.Add(key);
        keys.Add(key.Reversed());
      }
    }
    qeInstVia* via = PlaceRouteVia(*c, net);
    const bool last = (!s->bArc && i == n - 2) || (s->bArc && i == n - 3);
    if (last) PlaceRouteVia(*s, net);
    RouteTeardrops(pair, i, via, a, b, net);
  }
}

// Asks for the teardrops of one step: at the first corner towards pin a, at the end corner towards
// pin b, and at the via if one was placed. The pins arrive as FindEndPin gave them, null included.
void qePcbParserPAD::RouteTeardrops(qePadsPinPair& pair, int32_t i, qeInstVia* via, qeInstPin* a, qeInstPin* b,
                                    const qeString& net) {
  const auto& r = pair.vecSegment;
  const int32_t n = r.GetCount();
  const qePadsSegment* c = r.GetAt(i);
  const qePadsSegment* s = i + 1 < n ? r.GetAt(i + 1) : nullptr;
  if (c == nullptr) return;
  bool fired = false;
  if (i == 0 && HasNextTear(*c)) {
    pair.MakeTeardrop(0, true, a, net, pBoard, this);
    fired = true;
  }
  if (i == n - 2 && s != nullptr && HasPadTear(*s)) {
    // The end corner starts no step of its own, so its teardrop is made with the step before it:
    // with five corners, i is 3 and the index passed is 4.
    pair.MakeTeardrop(i + 1, false, b, net, pBoard, this);
    fired = true;
  }
  // A corner with neither an end teardrop nor a via does not tell which pin its teardrop belongs
  // to, so both are offered.
  if (!fired && via == nullptr) {
    if (HasNextTear(*c)) {
      pair.MakeTeardrop(i, true, a, net, pBoard, this);
      pair.MakeTeardrop(i, true, b, net, pBoard, this);
    }
    if (HasPadTear(*c)) {
      pair.MakeTeardrop(i, false, a, net, pBoard, this);
      pair.MakeTeardrop(i, false, b, net, pBoard, this);
    }
  }
  // Does not depend on fired: a via on the first corner gets its teardrops in addition to the one
  // made for the pin.
  if (via != nullptr) {
    if (HasNextTear(*c)) pair.MakeTeardrop(i, true, via, net, pBoard, this);
    if (HasPadTear(*c)) pair.MakeTeardrop(i, false, via, net, pBoard, this);
  }
}

}  // namespace qeLibrary
