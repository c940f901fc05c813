// Record parsers of the ".qea" reader: one per keyword, each storing the
// fields of vecToken into the next record of its list.
#include <cmath>

#include "foundation/qeMsg.h"
#include "formats/qea/qePcbParserMXE.h"

namespace qeLibrary {

namespace {

// An angle half a turn on, in [0, 360).
double HalfTurn(double angle) {
  const double turned = std::fmod(angle + 180, 360);
  return turned < 0 ? turned + 360 : turned;
}

}  // namespace

void qePcbParserMXE::ParseStackup() {
  if (!CheckTokenCount(vecToken.GetCount(), 3, 3)) return;
  GetBoardServices()->SetDesignKind(pBoard, static_cast<int32_t>(Word(mapTool, 1)));
  utilQEA.ResetLayers(Count(2));
}

void qePcbParserMXE::ParseLayer() {
  if (!CheckTokenCount(vecToken.GetCount(), 6, 7)) return;
  stLAYER_QEA* r = utilQEA.NextLayer();
  if (r == nullptr) return;
  r->nLayer = Int(1);
  // The import layout numbers the bottom by the layer count; our writer
  // writes its identifier, 4094.
  if (r->nLayer == 4094 && utilQEA.layers.GetCount() < 4094) bExportLayout = true;
  SetText(r->strName, 2);
  SetText(r->strDesc, 3);
  r->nThickness = Length(4);
  r->eLayerType = Word(mapLayerType, 5);
  r->bNegative = Bool(6);
}

void qePcbParserMXE::ParseLibrary() {
  if (!CheckTokenCount(vecToken.GetCount(), 5, 5)) return;
  // Our writer counts its whole library but writes only what the board
  // uses: its lists take the records as they come.
  if (bExportLayout) {
    utilQEA.ResetLibrary(0, 0, 0, 0);
    return;
  }
  // One count after the other: each takes from what the file has left.
  const int32_t pads = Count(1);
  const int32_t holes = Count(2);
  const int32_t stacks = Count(3);
  utilQEA.ResetLibrary(pads, holes, stacks, Count(4));
}

void qePcbParserMXE::ParsePadLib() {
  if (!CheckTokenCount(vecToken.GetCount(), 10, 12)) return;
  stPADLIB_QEA* r = utilQEA.NextPadLib();
  if (r == nullptr) return;
  SetText(r->strGeom, 1);
  r->eUnit = Word(mapUnit, 2);
  nLengthUnit = static_cast<int32_t>(r->eUnit);
  r->ePad = Word(mapPadKind, 3);
  r->eSymbol = Word(mapPadSymbol, 4);
  r->nOffX = Length(5);
  r->nOffY = Length(6);
  r->nWidth = Length(7);
  r->nHeight = Length(8);
  r->nCntShape = Count(9);
  r->shapes.Allocate(r->nCntShape);
  r->nCorner = Length(10);
  r->nTieWidth = Length(11);
}

void qePcbParserMXE::ParseHoleLib() {
  if (!CheckTokenCount(vecToken.GetCount(), 7, 11)) return;
  stHOLELIB_QEA* r = utilQEA.NextHoleLib();
  if (r == nullptr) return;
  SetText(r->strGeom, 1);
  r->eUnit = Word(mapUnit, 2);
  nLengthUnit = static_cast<int32_t>(r->eUnit);
  r->eSymbol = Word(mapPadSymbol, 3);
  r->eDrill = Word(mapDrill, 4);
  r->nWidth = Length(5);
  r->nHeight = Length(6);
  r->nTolPos = Length(7);
  r->nTolNeg = Length(8);
  r->eFigure = Word(mapPadSymbol, 9);
  SetText(r->strFigure, 10);
}

void qePcbParserMXE::ParseStackLib() {
  if (!CheckTokenCount(vecToken.GetCount(), 5, 8)) return;
  stSTACKLIB_QEA* r = utilQEA.NextStackLib();
  if (r == nullptr) return;
  SetText(r->strGeom, 1);
  r->eUnit = Word(mapUnit, 2);
  nLengthUnit = static_cast<int32_t>(r->eUnit);
  r->eStack = Word(mapStackKind, 3);
  r->nCntPad = Count(4);
  r->pads.Allocate(r->nCntPad);
  r->bVia = Bool(5);
  // The export layout writes a flag where the import layout has a flip
  // word: T when the stack is not flipped. Only that layout has it.
  const std::string_view flip = Has(6) ? vecToken.GetAt(6) : std::string_view();
  if (flip == "T" || flip == "F") bExportLayout = true;
  if (bExportLayout)
    r->eBtmFlip = flip == "T" ? 0 : 1;
  else
    r->eBtmFlip = Has(6) ? Word(mapFlip, 6) : 1;
  SetText(r->strGeomOrigin, 7);
}

void qePcbParserMXE::ParseHole() {
  if (!CheckTokenCount(vecToken.GetCount(), 2, 2)) return;
  if (stSTACKLIB_QEA* r = utilQEA.CurrentStack()) SetText(r->strHole, 1);
}

void qePcbParserMXE::ParsePad() {
  if (!CheckTokenCount(vecToken.GetCount(), 3, 3)) return;
  stPAD_QEA* r = utilQEA.NextPad();
  if (r == nullptr) return;
  SetText(r->strGeom, 1);
  r->eLayer = ResolveLayer(vecToken.GetAt(2));
  SetText(r->strLayer, 2);
}

void qePcbParserMXE::ParseCompLib() {
  if (!CheckTokenCount(vecToken.GetCount(), 11, 11)) return;
  stCOMPLIB_QEA* r = utilQEA.NextCompLib();
  if (r == nullptr) return;
  SetText(r->strGeom, 1);
  r->eUnit = Word(mapUnit, 2);
  nLengthUnit = static_cast<int32_t>(r->eUnit);
  r->ePackage = Word(mapPackage, 3);
  if (r->ePackage == 0) r->ePackage = Word(mapClass, 3);
  r->nMinX = Length(4);
  r->nMinY = Length(5);
  r->nMaxX = Length(6);
  r->nMaxY = Length(7);
  r->nCntPin = Count(8);
  r->nCntLabel = Count(9);
  r->nCntShape = Count(10);
  r->pins.Allocate(r->nCntPin);
  r->labels.Allocate(r->nCntLabel);
  r->shapes.Allocate(r->nCntShape);
}

void qePcbParserMXE::ParsePin() {
  if (!CheckTokenCount(vecToken.GetCount(), 6, 9)) return;
  stPIN_QEA* r = utilQEA.NextPin(nContext);
  if (r == nullptr) return;
  SetText(r->strGeom, 1);
  r->nX = Length(2);
  r->nY = Length(3);
  r->nAngle = Real(4);
  // The export layout gives the pins of a mirrored component the board's
  // angles; the record keeps the import layout's, half a turn from them.
  if (bExportLayout && nContext == 4 && utilQEA.CurrentComp() != nullptr && utilQEA.CurrentComp()->bMirror)
    r->nAngle = HalfTurn(r->nAngle);
  r->bMirror = Bool(5);
  SetText(r->strPinNum, 6);
  SetText(r->strNetName, 7);
  SetText(r->strGeom4Link, 8);
}

namespace {

// The export layout moves the board's extents outwards by half their
// absolute value (x - |x| / 2 below, x + |x| / 2 above); these undo it.
double ExportLow(double v) { return v < 0 ? v / 1.5 : v * 2; }
double ExportHigh(double v) { return v < 0 ? v * 2 : v / 1.5; }

}  // namespace

void qePcbParserMXE::ParseLayout() {
  if (!CheckTokenCount(vecToken.GetCount(), 11, 12)) return;
  stLAYOUT_QEA& r = utilQEA.layout;
  r.eUnit = Word(mapUnit, 1);
  nLengthUnit = static_cast<int32_t>(r.eUnit);
  r.nMinX = Length(2);
  r.nMinY = Length(3);
  r.nMaxX = Length(4);
  r.nMaxY = Length(5);
  if (bExportLayout) {
    // No layout pins; texts, shapes, components, nets, then the number of
    // fill shapes. A net without routing is counted but not written, and
    // the board geometry is written but not counted: the lists take the
    // records as they come.
    r.nMinX = ExportLow(r.nMinX);
    r.nMinY = ExportLow(r.nMinY);
    r.nMaxX = ExportHigh(r.nMaxX);
    r.nMaxY = ExportHigh(r.nMaxY);
    r.nCntPin = 0;
    r.nCntLabel = Int(6);
    r.nCntShape = Int(7);
    r.nCntComp = Int(8);
    r.nCntNet = Int(9);
    r.bFilled = true;
    utilQEA.ResetLayout(0, 0, 0, 0, 0);
    return;
  }
  r.nCntPin = Count(6);
  r.nCntLabel = Count(7);
  r.nCntShape = Count(8);
  r.nCntComp = Count(9);
  r.nCntNet = Count(10);
  r.bFilled = Has(11) ? Bool(11) : true;
  utilQEA.ResetLayout(r.nCntPin, r.nCntLabel, r.nCntShape, r.nCntComp, r.nCntNet);
}

void qePcbParserMXE::ParseComp() {
  if (!CheckTokenCount(vecToken.GetCount(), 12, 16)) return;
  stCOMP_QEA* r = utilQEA.NextComp();
  if (r == nullptr) return;
  SetText(r->strRefDes, 1);
  SetText(r->strGeom, 2);
  SetText(r->strPart, 3);
  SetText(r->strValue, 4);
  r->nX = Length(5);
  r->nY = Length(6);
  r->nAngle = Real(7);
  r->nLayer = Int(8);
  if (bExportLayout) {
    // Thirteen fields: no shape count and no edited flag; the angle of a
    // mirrored component is the board's (see ParsePin).
    r->nCntPin = Int(9);
    r->nCntLabel = Int(10);
    r->nCntShape = 0;
    r->bPlaced = Bool(11);
    r->bMirror = Bool(12);
    r->bEdited = false;
    r->bFixed = Bool(13);
    if (r->bMirror) r->nAngle = HalfTurn(r->nAngle);
    return;
  }
  r->nCntPin = Count(9);
  r->nCntLabel = Count(10);
  r->nCntShape = Count(11);
  r->pins.Allocate(r->nCntPin);
  r->labels.Allocate(r->nCntLabel);
  r->shapes.Allocate(r->nCntShape);
  r->bPlaced = Bool(12);
  r->bMirror = Bool(13);
  r->bEdited = Bool(14);
  r->bFixed = Bool(15);
}

void qePcbParserMXE::ParseProp() {
  const int32_t count = vecToken.GetCount();
  if (count % 2 == 0)
    qeMsgReport(QE_REPORT_STATUS | QE_LEVEL_MESSAGE, "QEMSG_PCBPARSER_TOOMANYTOKEN_S", "PROP");
  else if (count < 3)
    qeMsgReport(QE_REPORT_STATUS | QE_LEVEL_ERROR, "QEMSG_PCBPARSER_TOOLESSTOKEN_S", "PROP");
  stCOMP_QEA* comp = utilQEA.CurrentComp();
  if (comp == nullptr) return;
  comp->props.Allocate(count - 1);
  for (int32_t i = 1; i < count; ++i) {
    const std::string_view v = vecToken.GetAt(i);
    comp->props.GetAt(i - 1).SetBytes(v.data(), static_cast<int>(v.size()));
  }
}

stNET_QEA* qePcbParserMXE::ExportNet() {
  // Strict: three counts. Lists are not sized from them (the routing block
  // counts no ties or teardrops, the fill block counts fills, not shapes).
  if (!CheckTokenCount(vecToken.GetCount(), 5, 5)) return nullptr;
  std::string name(vecToken.GetAt(1));
  const auto found = mapExportNet.find(name);
  if (found != mapExportNet.end()) return utilQEA.ReopenNet(found->second);
  const int32_t index = utilQEA.posNet;
  stNET_QEA* r = utilQEA.NextNet();
  if (r == nullptr) return nullptr;
  SetText(r->strNet, 1);
  mapExportNet.emplace(std::move(name), index);
  return r;
}

void qePcbParserMXE::ParseNet() {
  if (bExportLayout) {
    ExportNet();
    return;
  }
  if (!CheckTokenCount(vecToken.GetCount(), 7, 7)) return;
  stNET_QEA* r = utilQEA.NextNet();
  if (r == nullptr) return;
  SetText(r->strNet, 1);
  r->nCntTrace = Count(2);
  r->nCntShape = Count(3);
  r->nCntVia = Count(4);
  r->nCntTear = Count(5);
  r->nCntTie = Count(6);
  r->traces.Allocate(r->nCntTrace);
  r->fills.Allocate(r->nCntShape);
  r->vias.Allocate(r->nCntVia);
  r->tears.Allocate(r->nCntTear);
  r->ties.Allocate(r->nCntTie);
}

void qePcbParserMXE::ParseTrace() {
  if (!CheckTokenCount(vecToken.GetCount(), 4, 4)) return;
  stTRACE_QEA* r = utilQEA.NextTrace();
  if (r == nullptr) return;
  r->eLayer = static_cast<uint32_t>(Int(1));  // trace layers are numbers, never words
  r->nWidth = Length(2);
  r->nCntPoint = Count(3);
  r->points.Allocate(r->nCntPoint);
  utilQEA.SetPointList(6, &r->points);
}

void qePcbParserMXE::FillShape(stSHAPE_QEA* r, int context) {
  r->eLayer = ResolveLayer(vecToken.GetAt(1));
  SetText(r->strLayer, 1);
  r->nWidth = Length(2);
  r->eShape = Word(mapShapeKind, 3);
  r->bFilled = Bool(4);
  r->nCntPoint = Count(5);
  r->points.Allocate(r->nCntPoint);
  r->nCntVoid = Count(6);
  r->voids.Allocate(r->nCntVoid);
  utilQEA.SetPointList(context, &r->points);
}

void qePcbParserMXE::ParseFill() {
  if (!CheckTokenCount(vecToken.GetCount(), 7, 7)) return;
  stSHAPE_QEA* r = utilQEA.NextFill();
  if (r == nullptr) return;
  FillShape(r, 7);
  // The export layout writes each copper piece of a fill, all as eStatic,
  // without the fill's own outline: a piece whose fill is not known.
  if (bExportLayout) r->eShape = 4;
}

void qePcbParserMXE::ParseShape() {
  if (!CheckTokenCount(vecToken.GetCount(), 7, 7)) return;
  if (stSHAPE_QEA* r = utilQEA.NextShape(nContext)) FillShape(r, nContext);
}

void qePcbParserMXE::ParseVia() {
  if (!CheckTokenCount(vecToken.GetCount(), 6, 9)) return;
  stVIA_QEA* r = utilQEA.NextVia();
  if (r == nullptr) return;
  SetText(r->strGeom, 1);
  r->nX = Length(2);
  r->nY = Length(3);
  r->nStart = Int(4);
  r->nEnd = Int(5);
  r->nAngle = Real(6);
  r->bMirror = Bool(7);
  SetText(r->strGeom4Link, 8);
}

void qePcbParserMXE::ParseTear() {
  if (!CheckTokenCount(vecToken.GetCount(), 4, 4)) return;
  stTRACE_QEA* r = utilQEA.NextTear();
  if (r == nullptr) return;
  r->eLayer = ResolveLayer(vecToken.GetAt(1));
  // Xpedition's exporter writes no teardrop width; our writer does.
  r->nWidth = bExportLayout ? Length(2) : 0;
  r->nCntPoint = Count(3);
  r->points.Allocate(r->nCntPoint);
  utilQEA.SetPointList(8, &r->points);
}

void qePcbParserMXE::ParseTie() {
  if (!CheckTokenCount(vecToken.GetCount(), 7, bExportLayout ? 8 : 7)) return;
  stTIELEG_QEA* r = utilQEA.NextTie();
  if (r == nullptr) return;
  r->eLayer = ResolveLayer(vecToken.GetAt(1));
  r->nWidth = Length(2);
  r->nX1 = Length(3);
  r->nY1 = Length(4);
  r->nX2 = Length(5);
  r->nY2 = Length(6);
  if (bExportLayout) {
    // The leg runs from the origin of the pin, via or component the tie
    // belongs to, its far end moved outwards by a tenth of its extent.
    r->nX2 = r->nX1 + (r->nX2 - r->nX1) / 1.1;
    r->nY2 = r->nY1 + (r->nY2 - r->nY1) / 1.1;
  }
}

void qePcbParserMXE::ParseLabel() {
  if (!CheckTokenCount(vecToken.GetCount(), 15, 20)) return;
  stLABEL_QEA* r = utilQEA.NextLabel(nContext);
  if (r == nullptr) return;
  SetText(r->strName, 1);
  SetText(r->strValue, 2);
  SetText(r->strFont, 3);
  r->eLayer = ResolveLayer(vecToken.GetAt(4));
  SetText(r->strLayer, 4);
  r->nX = Length(5);
  r->nY = Length(6);
  r->nAngle = Real(7);
  r->bMirror = Bool(8);
  r->eSideHor = Word(mapSide, 9);
  r->eSideVer = Word(mapSide, 10);
  r->nCharWidth = Length(11);
  r->nCharHeight = Length(12);
  r->nLineWidth = Length(13);
  r->nCharSpace = Length(14);
  r->nLineSpace = Length(15);
  r->bRightread = Bool(16);
  r->bBold = Bool(17);
  r->bItalic = Bool(18);
  r->bUnderline = Bool(19);
}

void qePcbParserMXE::ParseVoid() {
  if (!CheckTokenCount(vecToken.GetCount(), 2, 2)) return;
  qeQeaPoints* points = utilQEA.StartVoid(nContext);
  if (points == nullptr) return;
  points->Allocate(Count(1));
  utilQEA.SetPointList(nContext, points);
}

void qePcbParserMXE::ParsePoint() {
  // The export layout names the pin at a trace's ends in a fifth field.
  if (!CheckTokenCount(vecToken.GetCount(), 3, bExportLayout ? 5 : 4)) return;
  qePoint* p = utilQEA.NextPoint(nContext);
  if (p == nullptr) return;
  p->x = Length(1);
  p->y = Length(2);
  p->r = Length(3);
}

}  // namespace qeLibrary
