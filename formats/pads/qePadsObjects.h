// The intermediate PADS objects: one plain class per kind of record of a
// PADS ASCII file. The reader fills them from the file and the binding turns
// them into board objects; the writer fills them from a board and prints
// them. qePcbTransUtilPAD owns every top-level object.
//
// Lengths are in the unit of the side that filled the object: the design
// unit of the file's UNITS line for the reader, PADS basic units
// (38,100,000 per inch) for the writer. Angles are degrees. Levels are PADS
// layer numbers; in a pad stack -2, -1 and 0 stand for the top layer, the
// inner layers and the bottom layer.
//
// Ownership: a container of pointers described as "owned" is emptied and its
// objects deleted by the owner's destructor; the others only index. A null
// slot is skipped by every loop.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeNameTable.h"
#include "foundation/qeSlotPool.h"
#include "foundation/qeString.h"
#include "geometry/qePoint.h"
#include "geometry/qeRect.h"

namespace qeLibrary {

class qeGfxLabel;
class qeGfxLine;
struct qePadsTrace;
class qeGfxShape;
class qeLibPad;
class qePadsAsciiOut;
class qePadsStack;
class qeTransform;
struct qePadsPieceRequest;
struct qePadsStackRequest;
class qeInstPad;
class qeInstVia;
class qeLibBoard;
class qePcbParserPAD;
class qeLibStack;
class qeNetFill;
class qeNetSeg;
class qeCadPart;
class qeInstComp;
class qeInstPin;
class qeLibComp;
class qePcbDim;
class qeCadPcb;
class qePcbLabel;
class qePcbShape;
class qePolygon;

// One vertex of a piece, or the arc record that follows the vertex where
// an arc starts (then dX, dY are the arc's centre).
struct qePadsCorner {
  // Read by the hundred thousand and deleted with their piece.
  QE_SLOT_POOLED(qePadsCorner)

  uint8_t bArc = 0;
  double dX = 0;
  double dY = 0;
  double dStartAngle = 0;
  double dSweepAngle = 0;  // signed
  double dRadius = 0;
  uint8_t bFlag = 0;  // set by the writer for a clockwise arc

  // Distance from the corner to (x, y).
  static double Distance(const qePadsCorner& corner, double x, double y);
};

// One drawn piece of a decal, drawing item or pour.
class qePadsPiece {
 public:
  // A pour's hatch is a piece per line, by the hundred thousand.
  QE_SLOT_POOLED(qePadsPiece)

  qePadsPiece() = default;
  ~qePadsPiece();
  qePadsPiece(const qePadsPiece&) = delete;
  qePadsPiece& operator=(const qePadsPiece&) = delete;

  // Empties the polygon and fills it with the piece's outline moved by
  // (dx, dy): a circle kind from the two ends of its diameter, "SEG" as a
  // closed two-point outline, every other kind corner by corner.
  void ToPolygon(double dx, double dy, qePolygon* polygon) const;
  // Replaces the board shape's outline by the piece's (not filled, on the
  // layer, with the piece's width).
  void ToShape(qePcbShape* shape, int32_t layer) const;
  // Adds the piece to the fill as one net shape: open for "COPOPN", closed
  // (stroked only when it has two vertices) otherwise.
  void AddToFill(qeNetFill* fill, int32_t layer) const;
  // OR of the keep-out flags of the restriction letters (P R C V T A).
  static uint32_t RestrictionFlags(qeString letters);
  // The writer's letters of keep-out flags (P R C V T A); empty without
  // the keep-out bit 0x40000.
  static qeString RestrictionLetters(uint32_t flags);

  // ---- writer: filled from the design (see qePadsPieceRequest) ----
  // Fills this empty piece from one outline.
  void ConvertPolygon(const qePadsPieceRequest& request);
  // Turns the arc corners of a freshly filled piece into PADS arc records.
  void ConvertArcs();
  // An "OPEN" two-corner piece of a drawn line.
  void SetLine(double scale, double x1, double y1, double x2, double y2, double width, int32_t layer);
  // Two corners marking one point (no keyword, no level).
  void SetBasePoint(double scale, const qePoint& point, int32_t unit);
  // Drops edges shorter than the width (see the definition).
  void RemoveShortEdges();
  bool IsConvex() const;
  bool IsSelfIntersecting() const;
  // Filled "POLY" and "COPCLS" pieces of non-PADS designs get width 0.
  void ClearFilledWidth();
  // Dropped by the clean-up: no level, fewer than two corners, a corner
  // out of range, or every corner on the first; "TAG" pieces stay.
  bool IsInvalid() const;
  // Prints the piece; the pour form when bPour.
  void Write(qePadsAsciiOut& file, int32_t nVersion, bool bPour) const;

  qeString strType;     // "OPEN", "CLOSED", "CIRCLE", "COPCLS", "TAG", ...
  double dWidth = 0;
  uint8_t bInTag = 0;   // reader: inside a TAG group of a decal
  int32_t nLevel = 0;
  qeString strPin;      // copper: terminal number counted from 1; TAG: argument
  qeString strRestrict; // keep-outs: restriction letters
  qeContainerVector<qePadsCorner*> vecCorner;  // owned
  qeString strDimText;
  int32_t nLineStyle = 0;
};

// A free text of the *TEXT* section, or an attribute label of a decal or part.
class qePadsLabel {
 public:
  // Fills a drawn label from this one, moved by (dx, dy); false for null.
  bool ToGfxLabel(double dx, double dy, qeGfxLabel* label) const;
  // The same for a board label, with its layer, its kind (attribute
  // labels: "Ref.Des." 2, "Part Type" 3, others 1) and its strokes.
  bool ToPcbLabel(double dx, double dy, qePcbLabel* label) const;

  // Writer: fills this label from a design label (font, scale, level,
  // justification, visibility, text); nothing for a null label.
  void FromGfxLabel(const qeGfxLabel* label, int32_t layer, bool freeText, int32_t kind, double scale);
  void FromPcbLabel(double scale, const qePcbLabel* label);
  // Clamps the width into 0 .. 1,905,000, then prints.
  void Write(qePadsAsciiOut& file, int32_t nVersion);

  uint8_t bFreeText = 0;
  double dX = 0;
  double dY = 0;
  double dRotation = 0;
  double dHeight = 0;
  double dWidth = 0;
  int32_t nLevel = 0;
  qeString strVisible;
  qeString strMirror;
  qeString strHJust;
  qeString strVJust;
  qeString strOrient;
  qeString strNDim;
  qeString strReuse;
  qeString strFontStyle;
  qeString strFontExtra;
  qeString strFontFace;
  qeString strText;  // the text of a free text, the attribute name of a label
};

class qePadsTerminal {
 public:
  qePoint ptPos;
  qePoint ptName;
  qeString strName;  // empty: the number is the name
  int32_t nNumber = -1;

  void Write(qePadsAsciiOut& file) const;
};

// One level of a pad stack or of a via.
struct qePadsPad {
  // A design pad of the standard library pad for the shape ("R", "S", "A",
  // "OF", "RF"), on `top` for level -2, all inner layers for -1, `bottom`
  // for 0 and the level itself otherwise; null for another shape or without
  // the current translation utility and its library manager.
  qeInstPad* MakeInstance(int32_t top, int32_t bottom, int32_t unit) const;

  // Writer: fills the pad from a padstack's pad entry (see qePadsPads.cpp).
  void Convert(const qeInstPad* entry, bool viaMode, double rotation, double drill, double slotLength, double slotAngle,
               double scale);
  void Write(qePadsAsciiOut& file, const qePadsStack* stack, int32_t nVersion) const;
  // The line of a via level: only "R", "S", "A" (and no shape, as "R").
  void WriteViaLevel(qePadsAsciiOut& file, int32_t nVersion) const;
  bool WritesViaLevel() const;

  int32_t nLevel = 0;
  double dCorner = 0;
  double dSize = 0;  // 0: no design pad
  qeString strShape = "R";
  double dThermInner = 0;
  double dThermAngle = 0;
  double dSpokeWidth = 0;
  int32_t nSpokeCount = 0;
  double dInner = 0;
  double dFingerAngle = 0;
  double dFingerLength = 0;
  double dFingerOffset = 0;
};

// Clamps a drill and its pads' sizes and finger lengths into PADS's range
// (NaN becomes 0); false when a value had to change.
bool qeClampPadsSizes(double& drill, qeContainerVector<qePadsPad*>& pads);

// One "PAD" block of a decal.
class qePadsStack {
 public:
  qePadsStack() = default;
  ~qePadsStack();
  qePadsStack(const qePadsStack&) = delete;
  qePadsStack& operator=(const qePadsStack&) = delete;

  // Makes `stack` the pin padstack "<prefix>_<name>": its drill as a hole,
  // every pad of non-zero size as a design pad. False without a stack or
  // when the hole cannot be made.
  bool MakeLibStack(qeLibStack* stack, int32_t unit, qeString prefix) const;

  // Writer: fills the stack of a decal terminal.
  void Convert(const qePadsStackRequest& request);
  // Clamps drill, pad sizes and finger lengths into PADS's range; false
  // when a value had to change.
  bool CheckRange();
  void Write(qePadsAsciiOut& file, int32_t nVersion) const;

  qeString strName;  // the pin it applies to; "0" is the decal's default
  double dDrill = 0;  // 0: surface pad
  uint8_t bPlated = 0;
  double dSlotAngle = 0;
  double dSlotLength = 0;
  double dSlotOffset = 0;
  qeContainerVector<qePadsPad*> vecPad;  // owned
};

// A via definition of the *VIA* section.
class qePadsVia {
 public:
  qePadsVia() = default;
  ~qePadsVia();
  qePadsVia(const qePadsVia&) = delete;
  qePadsVia& operator=(const qePadsVia&) = delete;

  // Makes `stack` this via's padstack spanning its levels (through when both
  // are 0 or they cover 1 .. layers); false without a stack, without the
  // current translation utility or when the hole cannot be made.
  bool MakeLibStack(qeLibStack* stack, int32_t unit, int32_t layers) const;

  // Writer: fills the via from a padstack; `name` becomes its standard name.
  bool Convert(const qeLibStack* padstack, qeString& name, int32_t drillStart, int32_t drillEnd, bool partial);
  // Clamps drill, sizes and lengths; reports when anything changed.
  void CheckSize();
  void Write(qePadsAsciiOut& file, int32_t nVersion) const;

  qeString strName;
  double dDrill = 0;
  int32_t nStartLevel = 0;  // both 0: a through via
  int32_t nEndLevel = 0;
  qeContainerVector<qePadsPad*> vecPad;  // owned
};

// A part decal (footprint).
class qePadsDecal {
 public:
  qePadsDecal() = default;
  ~qePadsDecal();
  qePadsDecal(const qePadsDecal&) = delete;
  qePadsDecal& operator=(const qePadsDecal&) = delete;

  // The next generated stack name: "<name>_1", "<name>_2", ...
  qeString NextStackName();
  // Terminals in ascending pin number.
  void Write(qePadsAsciiOut& file, int32_t nVersion);

  // ---- writer (qePadsConvertParts.cpp) ----
  // Fills this empty decal from a library component; `normal` false makes
  // the alternate decal (name + "A") for mirrored use. False for null.
  bool FromLibComp(qeLibComp* component, bool normal);
  bool IsEmpty() const;
  // Drops invalid pieces and texts and labels without a level.
  void RemoveInvalid();
  // Silkscreen pieces onto the top or bottom level.
  void MoveSilkPieces();
  // False when the terminal names are exactly the numbers 1 .. n.
  bool NeedsPinNames() const;
  // Terminal numbers from terminal names; stacks and copper follow.
  void RenumberTerminals();
  void ClearTerminalNames();

  qeString strName;
  qeString strUnits;
  qePoint ptOrigin;
  int32_t nNameCount = 0;
  qeContainerVector<qePadsPiece*> vecPiece;           // owned
  qeContainerMap<int32_t, qePadsTerminal*> mapTerminal;  // owned, by pin number
  qeContainerVector<qePadsStack*> vecStack;           // owned
  qeContainerVector<qePadsLabel*> vecText;            // owned
  qeContainerVector<qePadsLabel*> vecLabel;           // owned
};

struct qePadsGatePin {
  qeString strPin;
  qeString strSwap;
  qeString strType;
  qeString strName;
};

class qePadsGate {
 public:
  qePadsGate() = default;
  ~qePadsGate();
  qePadsGate(const qePadsGate&) = delete;
  qePadsGate& operator=(const qePadsGate&) = delete;

  qeString strSwap;
  qeContainerVector<qePadsGatePin*> vecPin;  // owned

  void Write(qePadsAsciiOut& file) const;
};

struct qePadsSignalPin {
  qeString strPin;
  double dWidth = 0;
  qeString strSignal;
};

class qePadsPartType {
 public:
  qePadsPartType() = default;
  ~qePadsPartType();
  qePadsPartType(const qePadsPartType&) = delete;
  qePadsPartType& operator=(const qePadsPartType&) = delete;

  qeString strName;
  qeContainerVector<qeString> vecDecal;  // joined by ':' in the file
  qeString strFamily;
  qeContainerVector<qePadsGate*> vecGate;         // owned
  qeContainerVector<qePadsSignalPin*> vecSigPin;  // owned
  qeContainerVector<qeString> vecPinName;
  int32_t nFlags = 0;
  qeString strTail;

  void Write(qePadsAsciiOut& file, int32_t nVersion) const;
  // Writer: fills this empty part type from a design part.
  void FromCadPart(const qeCadPart* part);
  // Pin names from the decal's terminals (null: none).
  void PinNamesFromDecal(qePadsDecal* decal);
  // Empties the terminal names of its decals when it has pin names.
  void ClearDecalPinNames();
};

class qePadsPart {
 public:
  qePadsPart() = default;
  ~qePadsPart();
  qePadsPart(const qePadsPart&) = delete;
  qePadsPart& operator=(const qePadsPart&) = delete;

  qeString strName;
  qeString strPartType;
  qeString strDecal;  // given explicitly as part type '@' decal
  qePoint ptPos;
  double dRotation = 0;
  uint8_t bGlued = 0;
  uint8_t bMirror = 0;
  int32_t nAltDecal = 0;
  qeString strClusterId;
  qeString strClusterAttr;
  qeString strBrotherId;
  qeString strShortLine;
  qeContainerVector<qePadsLabel*> vecLabel;  // owned
  qeContainerMap<qeString, qeString> mapAttr;

  void Write(qePadsAsciiOut& file, int32_t nVersion);
  // Writer: fills this empty part from a placed component.
  void FromInstComp(const qeInstComp* component);
  void RemoveInvalidLabels();
};

// One corner of a routed connection.
class qePadsSegment {
 public:
  // A route corner each, read by the hundred thousand and deleted with
  // their pin pair once bound.
  QE_SLOT_POOLED(qePadsSegment)

  double dX = 0;
  double dY = 0;
  int32_t nLevel = 0;
  uint8_t bArc = 0;
  double dWidth = 0;
  int32_t nFlags = 0;
  uint8_t bFlag = 0;  // a thermal corner
  qeString strTearP;
  int16_t nTearPWidth = -1;
  int16_t nTearPLength = -1;
  qeString strTearN;
  int16_t nTearNWidth = -1;
  int16_t nTearNLength = -1;
  qeString strVia;
  qeString strExtra1;  // jumper name
  qeString strExtra2;  // jumper end flag "S" or "E"
  qeString strExtra3;
  qeString strExtra4;
  uint8_t bClockwise = 0;
  int32_t nExtra = 0;

  // Snaps mil and inch boards to 381, clamps the width (reported), prints.
  void Write(qePadsAsciiOut& file, bool bThermalAllowed);
  // Writer: names the via the point passes (none for null).
  void SetVia(qeInstVia* via);
};

class qePadsPinPair {
 public:
  QE_SLOT_POOLED(qePadsPinPair)

  qePadsPinPair() = default;
  ~qePadsPinPair();
  qePadsPinPair(const qePadsPinPair&) = delete;
  qePadsPinPair& operator=(const qePadsPinPair&) = delete;

  // Builds the teardrop at corner i toward the next corner (`next`) or
  // toward the previous one, against the pad of `pad` on the track's
  // layer, and gives it to the board; nothing when a test fails.
  void MakeTeardrop(int32_t i, bool next, qeInstVia* pad, const qeString& net, qeLibBoard* board,
                    qePcbParserPAD* reader) const;

  qeString strFrom;  // reference designator '.' pin
  qeString strTo;
  qeContainerVector<qePadsSegment*> vecSegment;  // owned

  void Write(qePadsAsciiOut& file);

  // ---- writer (qePadsConvertNets.cpp) ----
  // "<refdes>.<pin>" of both pins; false unless both belong to a part.
  bool SetNames(const qeInstPin* from, const qeInstPin* to);
  bool BuildRouted(const qePadsTrace& chain, const qeInstPin* from, const qeInstPin* to);
  bool BuildLeftover(const qeInstPin* from, const qeInstPin* to, const qeContainerVector<qePadsTrace*>& chains,
                     const qeContainerVector<qeInstVia*>& vias);
  bool BuildDirect(const qeInstPin* from, const qeInstPin* to);
  // A point off every layer before each layer change that has no via.
  void InsertLayerChanges();
};

// A temporary record of the writer's signal conversion.
struct qePadsTrace {
  qeString strName;
  // The pins at the chain's start and end (null: none of the net).
  const qeInstPin* pStart = nullptr;
  const qeInstPin* pEnd = nullptr;
  qeContainerVector<qeNetSeg*> vecSeg;  // not owned

  // Chains of the net's segments in list order (owned by `chains`).
  static void Build(const qeString& net, const qeContainerVector<qeNetSeg*>& segs,
                    qeContainerVector<qePadsTrace*>& chains);
  bool Continues(const qeNetSeg* seg) const;
  void ResolveEnds();
};

class qePadsSignal {
 public:
  qePadsSignal() = default;
  ~qePadsSignal();
  qePadsSignal(const qePadsSignal&) = delete;
  qePadsSignal& operator=(const qePadsSignal&) = delete;

  qeString strName;
  qeString str2;  // one character each, from the *SIGNAL* line (reader)
  qeString str3;
  qeString str4;
  qeContainerVector<qePadsPinPair*> vecPinPair;  // owned

  void Write(qePadsAsciiOut& file);
  // Writer: pin pairs of one net from its pins, vias and segments.
  void Convert(const qeString& net, const qeContainerVector<qeInstPin*>& pins,
               const qeContainerVector<qeInstVia*>& vias, const qeContainerVector<qeNetSeg*>& segs);
};

// Signals by exact name (a signal's own name, or a pin reference
// "<refdes>.<pin>"), hashed: a large board has a name per pin, and the
// ordered map's string compares were a large share of the read. Equal
// names are equal bytes; a name without buffer is a key of its own, apart
// from the empty text, as in the ordered map. The signals are not owned
// and never null.
class qePadsSignalIndex {
 public:
  qePadsSignal* Lookup(const qeString& name) const;
  bool Contains(const qeString& name) const;
  // Names the signal under the name, replacing what the name had.
  void SetAt(const qeString& name, qePadsSignal* signal);
  // Names the signal under the name unless the name is taken: the first
  // signal to claim a name keeps it.
  void SetIfAbsent(const qeString& name, qePadsSignal* signal);
  void RemoveAll();
  int32_t GetCount() const;
  // The names with buffer and their signals, in byte order of the names.
  std::vector<std::pair<std::string, qePadsSignal*>> GetSorted() const;

 private:
  qeNameTable<qePadsSignal*> m_names;
  qePadsSignal* m_unnamed = nullptr;
  bool m_hasUnnamed = false;
};

// A drawing item of the *LINES* section.
class qePadsLines {
 public:
  qePadsLines() = default;
  ~qePadsLines();
  qePadsLines(const qePadsLines&) = delete;
  qePadsLines& operator=(const qePadsLines&) = delete;

  qeString strName;
  qeString strType;
  qePoint ptOrigin;
  int32_t nFlags = 0;
  qeString strSignal;
  uint8_t bDimension = 0;
  qeContainerVector<qePadsPiece*> vecPiece;  // owned
  qeContainerVector<qePadsLabel*> vecText;   // owned
  qeRect rcExtent;

  void Write(qePadsAsciiOut& file, int32_t nVersion);

  // ---- writer (qePadsConvertLines.cpp) ----
  void ConvertGraphic(double scale, const qeCadPcb* object, bool topLevel);
  bool ConvertHatchLine(double scale, const qeGfxLine* line, int32_t layer);
  bool ConvertHatchShape(double scale, const qeGfxShape* shape, int32_t layer);
  void ConvertDimension(const qePcbDim* dim, const qeString& number, int32_t unit, double scale);
  void ConvertCopperFill(double scale, const qeNetFill* fill);
  void SetOrigin();
  void RemoveInvalidItems();
  // Part origins inside a one-piece board outline; -1 for anything else.
  int32_t CountPartsInside();
  void SquareOutline();
  void OpenUnclosedPieces();
  void MakeCutout();
  bool HasContent() const;
};

// A record of the *POUR* section.
class qePadsPour {
 public:
  qePadsPour() = default;
  ~qePadsPour();
  qePadsPour(const qePadsPour&) = delete;
  qePadsPour& operator=(const qePadsPour&) = delete;

  qeString strName;
  qeString strType;  // "POUROUT", "HATOUT", "VOIDOUT", ...
  qePoint ptPos;
  int32_t nFlags = 0;
  qeString strOwner;
  qeString strSignal;
  qeString strAlt1;
  qeString strAlt2;
  double dHatchGrid = 0;
  double dHatchRad = 0;
  int32_t nPriority = 0;
  qeContainerVector<qePadsPiece*> vecPiece;  // owned
  qeContainerVector<qePadsPour*> vecChild;   // not owned

  void Write(qePadsAsciiOut& file, int32_t nVersion) const;
};

// A node of the writer's pour-nesting computation.
struct qePriorityUtil {
  qeRect rcBound;
  qeNetFill* pFill = nullptr;                   // not owned
  qeContainerVector<qePriorityUtil*> vecChild;  // not owned
  // The longest chain of nesting below and including this node, at most
  // `cap`; worked out once per node (`nDepth` 0: not yet).
  int32_t GetDepth(int32_t cap);
  int32_t nDepth = 0;
  bool bVisiting = false;
};

// What the piece conversion turns into one piece.
struct qePadsPieceRequest {
  // Kinds: dimension element, copper, pour outline; any other value is a
  // drawing, board or keep-out outline.
  static constexpr int32_t kDimension = 0x01020101;
  static constexpr int32_t kCopper = 1005;
  static constexpr int32_t kPour = 0x01020411;

  const qePolygon* pOutline = nullptr;  // not owned
  int32_t nKind = 0;
  int32_t nLayer = 0;
  int32_t nPin = -1;     // copper only; -1 none
  qeString strRestrict;  // keep-out letters; empty: no keep-out
  qeString strDimText;
  qeString strKeyword;  // dimension elements only
  bool bFilled = true;
  bool bClosedCopper = true;
  const qeTransform* pTransform = nullptr;  // board units to basic units; not owned
  double dWidth = 0;                        // board units
};

// A new piece of one outline, through a request of these fields (pin -1:
// none); the dimension texts stay empty.
qePadsPiece* qeNewPadsPiece(const qePolygon* outline, int32_t kind, int32_t layer, int32_t pin, bool filled,
                            bool closedCopper, const qeString& letters, const qeTransform& t, double width);

// What the decal stack conversion needs of a terminal's padstack.
struct qePadsStackRequest {
  const qeLibStack* pStack = nullptr;  // not owned
  qeString strName;
  int32_t nUnit = 0;      // target unit
  int32_t nBuildup = -1;  // index into the padstack's build-ups; outside: none
  bool bSide1 = false;    // equal flags exchange top and bottom
  bool bSide2 = true;
  double dScale = 1;
  double dRotation = 0;
};

// Deletes every object a vector of owned pointers holds and empties it.
template <class T>
void qePadsDeleteAll(qeContainerVector<T*>& vec) {
  for (int32_t i = 0; i < vec.GetCount(); ++i) delete vec.GetAt(i);
  vec.RemoveAll();
}

}  // namespace qeLibrary
