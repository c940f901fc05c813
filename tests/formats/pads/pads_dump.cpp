/*
 * Writes the records of a PADS read into one string, so that two reads can be compared as a whole
 * with a string comparison. DumpRecords walks the vectors of the utility in a fixed order and
 * passes pieces, labels and pads to the Dump overloads, which write to the same Out stream. Each
 * record begins with a word naming its kind, and nested records follow their parent. The order
 * within a vector is kept, so records that merely swapped places also make the texts differ.
 * Lookup maps such as mapDecal and mapSignal are not written.
 */
#include <sstream>

#include "pads_support.h"

using namespace qeLibrary;

namespace qeTest {

namespace {

struct Out {
  std::ostringstream s;
  // The stream default of 6 significant digits would print 1234.5678 as 1234.57 and hide small
  // differences between coordinates.
  Out() { s.precision(12); }
  // The brackets make an empty string visible as [] and keep a text with spaces apart from the
  // next field. For a qeString this overload wins over the template below, because a non-template
  // is preferred when both match equally well.
  Out& operator<<(const qeString& v) {
    s << '[' << static_cast<const char*>(v) << ']';
    return *this;
  }
  template <class T>
  Out& operator<<(const T& v) {
    // The trailing space keeps neighbouring numbers apart: 1 and 23 must not read like 12 and 3. A
    // byte-wide value would print as a character here, which is why flags are passed through
    // int().
    s << v << ' ';
    return *this;
  }
};

void Dump(Out& o, const qePadsPiece* p) {
  o << "piece" << p->strType << p->dWidth << int(p->bInTag) << p->nLevel << p->strPin << p->strRestrict
    << p->strDimText << p->nLineStyle << "\n";
  // Corners follow in stored order, since that order defines the outline.
  for (int32_t i = 0; i < p->vecCorner.GetCount(); ++i) {
    const qePadsCorner* c = p->vecCorner.GetAt(i);
    o << " c" << int(c->bArc) << c->dX << c->dY << c->dStartAngle << c->dSweepAngle << c->dRadius << "\n";
  }
}

void Dump(Out& o, const qePadsLabel* l) {
  o << "label" << int(l->bFreeText) << l->dX << l->dY << l->dRotation << l->dHeight << l->dWidth << l->nLevel
    << l->strVisible << l->strMirror << l->strHJust << l->strVJust << l->strOrient << l->strNDim << l->strReuse
    << l->strFontFace << l->strText << "\n";
}

// Serves both via pads and decal stacks. The finger and thermal fields are written whatever the
// shape is, so a value left in an unrelated field shows up too.
void Dump(Out& o, const qePadsPad* p) {
  o << " pad" << p->nLevel << p->dCorner << p->dSize << p->strShape << p->dThermInner << p->dThermAngle
    << p->dSpokeWidth << p->nSpokeCount << p->dInner << p->dFingerAngle << p->dFingerLength << p->dFingerOffset
    << "\n";
}

}  // namespace

// Needs the records still in place, so it belongs after ReadRecords, not after a read that binds
// the board. A field added to a record must be added here as well, or whole-set comparisons will
// not notice it.
std::string DumpRecords(const qePcbTransUtilPAD& u) {
  Out o;
  o << "version" << u.nVersion << u.nUnit << int(u.bBasic) << u.dToUnit << "\n";
  // This iterator is advanced by hand because both key and value are needed; GetNext would hand
  // out the value alone.
  for (auto it = u.mapHeaderLine.GetIterator(); it.GetNode() != nullptr; it++)
    o << "header" << it.GetKey() << it.GetNode()->value << "\n";
  for (int32_t i = 0; i < u.vecText.GetCount(); ++i) Dump(o, u.vecText.GetAt(i));
  for (int32_t i = 0; i < u.vecLines.GetCount(); ++i) {
    const qePadsLines* l = u.vecLines.GetAt(i);
    o << "lines" << l->strName << l->strType << l->ptOrigin.x << l->ptOrigin.y << l->nFlags << l->strSignal
      << int(l->bDimension) << "\n";
    for (int32_t j = 0; j < l->vecPiece.GetCount(); ++j) Dump(o, l->vecPiece.GetAt(j));
    for (int32_t j = 0; j < l->vecText.GetCount(); ++j) Dump(o, l->vecText.GetAt(j));
  }
  for (int32_t i = 0; i < u.vecVia.GetCount(); ++i) {
    const qePadsVia* v = u.vecVia.GetAt(i);
    o << "via" << v->strName << v->dDrill << v->nStartLevel << v->nEndLevel << "\n";
    for (int32_t j = 0; j < v->vecPad.GetCount(); ++j) Dump(o, v->vecPad.GetAt(j));
  }
  for (int32_t i = 0; i < u.vecDecal.GetCount(); ++i) {
    const qePadsDecal* d = u.vecDecal.GetAt(i);
    o << "decal" << d->strName << d->strUnits << d->ptOrigin.x << d->ptOrigin.y << "\n";
    for (int32_t j = 0; j < d->vecPiece.GetCount(); ++j) Dump(o, d->vecPiece.GetAt(j));
    for (int32_t j = 0; j < d->vecText.GetCount(); ++j) Dump(o, d->vecText.GetAt(j));
    for (int32_t j = 0; j < d->vecLabel.GetCount(); ++j) Dump(o, d->vecLabel.GetAt(j));
    // GetNext advances the iterator, so adding an increment would skip every second terminal.
    for (auto it = d->mapTerminal.GetIterator(); it.GetNode() != nullptr;) {
      const qePadsTerminal* t = it.GetNext();
      o << " terminal" << t->nNumber << t->strName << t->ptPos.x << t->ptPos.y << t->ptName.x << t->ptName.y << "\n";
    }
    for (int32_t j = 0; j < d->vecStack.GetCount(); ++j) {
      const qePadsStack* s = d->vecStack.GetAt(j);
      o << " stack" << s->strName << s->dDrill << int(s->bPlated) << s->dSlotAngle << s->dSlotLength
        << s->dSlotOffset << "\n";
      for (int32_t k = 0; k < s->vecPad.GetCount(); ++k) Dump(o, s->vecPad.GetAt(k));
    }
  }
  for (int32_t i = 0; i < u.vecPartType.GetCount(); ++i) {
    const qePadsPartType* t = u.vecPartType.GetAt(i);
    o << "parttype" << t->strName << t->strFamily << t->nFlags << t->strTail << "\n";
    // The entries are decal names, not records, so they are written directly.
    for (int32_t j = 0; j < t->vecDecal.GetCount(); ++j) o << " decal" << t->vecDecal.GetAt(j) << "\n";
    for (int32_t j = 0; j < t->vecGate.GetCount(); ++j) {
      const qePadsGate* g = t->vecGate.GetAt(j);
      o << " gate" << g->strSwap << "\n";
      for (int32_t k = 0; k < g->vecPin.GetCount(); ++k) {
        const qePadsGatePin* p = g->vecPin.GetAt(k);
        o << "  pin" << p->strPin << p->strSwap << p->strType << p->strName << "\n";
      }
    }
    for (int32_t j = 0; j < t->vecSigPin.GetCount(); ++j) {
      const qePadsSignalPin* p = t->vecSigPin.GetAt(j);
      o << " sigpin" << p->strPin << p->dWidth << p->strSignal << "\n";
    }
    for (int32_t j = 0; j < t->vecPinName.GetCount(); ++j) o << " pinname" << t->vecPinName.GetAt(j) << "\n";
  }
  for (int32_t i = 0; i < u.vecPart.GetCount(); ++i) {
    const qePadsPart* p = u.vecPart.GetAt(i);
    o << "part" << p->strName << p->strPartType << p->strDecal << p->ptPos.x << p->ptPos.y << p->dRotation
      << int(p->bGlued) << int(p->bMirror) << p->nAltDecal << p->strClusterId << p->strClusterAttr
      << p->strBrotherId << p->strShortLine << "\n";
    for (int32_t j = 0; j < p->vecLabel.GetCount(); ++j) Dump(o, p->vecLabel.GetAt(j));
  }
  for (int32_t i = 0; i < u.vecSignal.GetCount(); ++i) {
    const qePadsSignal* s = u.vecSignal.GetAt(i);
    // These three strings go in by length only, as they can hold control bytes: the reader tests
    // find a single \x0c in str2. Equal lengths with different bytes therefore dump alike.
    o << "signal" << s->strName << s->str2.GetLength() << s->str3.GetLength() << s->str4.GetLength() << "\n";
    for (int32_t j = 0; j < s->vecPinPair.GetCount(); ++j) {
      const qePadsPinPair* p = s->vecPinPair.GetAt(j);
      o << " pair" << p->strFrom << p->strTo << "\n";
      for (int32_t k = 0; k < p->vecSegment.GetCount(); ++k) {
        const qePadsSegment* g = p->vecSegment.GetAt(k);
        // The two teardrop groups are written P first, then N, each as shape, width and length.
        o << "  seg" << g->dX << g->dY << g->nLevel << int(g->bArc) << g->dWidth << g->nFlags << int(g->bFlag)
          << g->strTearP << g->nTearPWidth << g->nTearPLength << g->strTearN << g->nTearNWidth << g->nTearNLength
          << g->strVia << g->strExtra1 << g->strExtra2 << int(g->bClockwise) << "\n";
      }
    }
  }
  for (int32_t i = 0; i < u.vecPour.GetCount(); ++i) {
    const qePadsPour* p = u.vecPour.GetAt(i);
    // Child pours appear as a count, which shows whether the linking gave the same number but not
    // which pours were linked.
    o << "pour" << p->strName << p->strType << p->ptPos.x << p->ptPos.y << p->nFlags << p->strOwner
      << p->strSignal << p->strAlt1 << p->strAlt2 << p->dHatchGrid << p->dHatchRad << p->nPriority
      << p->vecChild.GetCount() << "\n";
    for (int32_t j = 0; j < p->vecPiece.GetCount(); ++j) Dump(o, p->vecPiece.GetAt(j));
  }
  // The *MISC* tree, depth first.
  struct Walk {
    // A static member of a local struct can call itself, which a plain lambda cannot do as simply.
    // The depth is written with each node, so equal keys at different nesting levels stay
    // distinct.
    static void Node(Out& o, const qePadsMiscNode* n, int depth) {
      // A node without a value array prints nothing, but its children are still visited one level
      // deeper. Where the array exists, entry 0 is the key and entry 1 its value.
      if (n->value != nullptr) o << "misc" << depth << n->value[0] << n->value[1] << "\n";
      if (n->children == nullptr) return;
      for (auto* c = n->children->GetHead(); c != nullptr; c = c->next) Node(o, c->value, depth + 1);
    }
  };
  // Without a tree the dump has no misc lines at all.
  if (u.pAux2 != nullptr) Walk::Node(o, u.pAux2, 0);
  return o.s.str();
}

}  // namespace qeTest
