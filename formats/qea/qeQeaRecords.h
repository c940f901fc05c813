// Plain records of one ".qea" exchange file, named after the file's record
// keywords and fields. Enum words are stored as the codes the reader gives
// them (layer words as layer identifiers). A new record has empty texts,
// zero numbers, false flags and empty lists; copies are deep.
#pragma once

#include <cstdint>

#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"
#include "geometry/qePoint.h"

namespace qeLibrary {

using qeQeaPoints = qeContainerVector<qePoint>;

struct stLAYER_QEA {
  int32_t nLayer = 0;
  qeString strName;
  qeString strDesc;
  double nThickness = 0;
  uint32_t eLayerType = 0;
  bool bNegative = false;
};

// One outline with its voids. An entry of points with a non-zero r is an arc centre, not a corner,
// and its neighbours in the list are the ends of that arc, so entries cannot be dropped or
// reordered one at a time.
struct stSHAPE_QEA {
  uint32_t eLayer = 0;
  qeString strLayer;  // the layer field as written, quotes removed
  double nWidth = 0;
  uint32_t eShape = 0;
  bool bFilled = false;
  // These counts are stored apart from the lists and do not follow them when they change; the
  // shape binding loops over the lengths of points and voids instead.
  int32_t nCntPoint = 0;
  int32_t nCntVoid = 0;
  qeQeaPoints points;
  qeContainerVector<qeQeaPoints> voids;
};

struct stPADLIB_QEA {
  qeString strGeom;
  uint32_t eUnit = 0;
  uint32_t ePad = 0;
  uint32_t eSymbol = 0;
  // The outline builders negate the offset, so nOffX = 5 puts the centre at x = -5. Width and
  // height are full sizes, halved when the edges are worked out.
  double nOffX = 0, nOffY = 0, nWidth = 0, nHeight = 0;
  int32_t nCntShape = 0;
  // Serves as the arc radius of a rounded rectangle and as the length cut from both sides at a
  // chamfered corner. The finger outline ignores it and rounds with half the shorter side.
  double nCorner = 0;
  double nTieWidth = 0;
  qeContainerVector<stSHAPE_QEA> shapes;
};

struct stHOLELIB_QEA {
  qeString strGeom;
  uint32_t eUnit = 0;
  uint32_t eSymbol = 0;
  uint32_t eDrill = 0;
  double nWidth = 0, nHeight = 0, nTolPos = 0, nTolNeg = 0;
  uint32_t eFigure = 0;
  qeString strFigure;
};

// Ties a pad name to one layer. The top and bottom comparison matches strGeom only, so two
// differently named pads of equal shape count as different.
struct stPAD_QEA {
  qeString strGeom;
  uint32_t eLayer = 0;
  qeString strLayer;
};

struct stSTACKLIB_QEA {
  qeString strGeom;
  uint32_t eUnit = 0;
  uint32_t eStack = 0;
  int32_t nCntPad = 0;
  bool bVia = false;
  uint32_t eBtmFlip = 0;
  qeString strGeomOrigin;
  qeString strHole;
  // Looked up by eLayer, not by position, so the order matters only between entries on the same
  // layer.
  qeContainerVector<stPAD_QEA> pads;
};

// Shared by library cells and placed components. For a placed component the summary uses nX and nY
// as they stand, without adding the component's own position.
struct stPIN_QEA {
  qeString strGeom;
  double nX = 0, nY = 0, nAngle = 0;
  bool bMirror = false;
  qeString strPinNum;
  qeString strNetName;
  qeString strGeom4Link;
};

struct stLABEL_QEA {
  qeString strName, strValue, strFont;
  uint32_t eLayer = 0;
  qeString strLayer;
  double nX = 0, nY = 0, nAngle = 0;
  bool bMirror = false;
  uint32_t eSideHor = 0, eSideVer = 0;
  double nCharWidth = 0, nCharHeight = 0, nLineWidth = 0, nCharSpace = 0, nLineSpace = 0;
  bool bRightread = false, bBold = false, bItalic = false, bUnderline = false;
};

struct stCOMPLIB_QEA {
  qeString strGeom;
  uint32_t eUnit = 0;
  uint32_t ePackage = 0;
  double nMinX = 0, nMinY = 0, nMaxX = 0, nMaxY = 0;
  int32_t nCntPin = 0, nCntLabel = 0, nCntShape = 0;
  qeContainerVector<stPIN_QEA> pins;
  qeContainerVector<stLABEL_QEA> labels;
  qeContainerVector<stSHAPE_QEA> shapes;
};

struct stCOMP_QEA {
  qeString strRefDes, strGeom, strPart, strValue;
  double nX = 0, nY = 0, nAngle = 0;
  int32_t nLayer = 0;
  int32_t nCntPin = 0, nCntLabel = 0, nCntShape = 0;
  bool bPlaced = false, bMirror = false, bEdited = false, bFixed = false;
  qeContainerVector<stPIN_QEA> pins;
  qeContainerVector<stLABEL_QEA> labels;
  qeContainerVector<stSHAPE_QEA> shapes;
  qeContainerVector<qeString> props;  // key, value, key, value ...
};

// Holds both the traces and the teardrops of a net. As in a shape, a point with a non-zero r is an
// arc centre between the two ends of the arc.
struct stTRACE_QEA {
  uint32_t eLayer = 0;
  double nWidth = 0;
  int32_t nCntPoint = 0;
  qeQeaPoints points;
};

struct stVIA_QEA {
  qeString strGeom;
  double nX = 0, nY = 0;
  int32_t nStart = 0, nEnd = 0;
  double nAngle = 0;
  bool bMirror = false;
  qeString strGeom4Link;
};

struct stTIELEG_QEA {
  uint32_t eLayer = 0;
  double nWidth = 0, nX1 = 0, nY1 = 0, nX2 = 0, nY2 = 0;
  qeString strPinNum;
};

struct stNET_QEA {
  qeString strNet;
  int32_t nCntTrace = 0, nCntShape = 0, nCntVia = 0, nCntTear = 0, nCntTie = 0;
  qeContainerVector<stTRACE_QEA> traces;
  qeContainerVector<stSHAPE_QEA> fills;
  qeContainerVector<stVIA_QEA> vias;
  qeContainerVector<stTRACE_QEA> tears;
  qeContainerVector<stTIELEG_QEA> ties;
};

// The LAYOUT record's own fields.
struct stLAYOUT_QEA {
  uint32_t eUnit = 0;
  double nMinX = 0, nMinY = 0, nMaxX = 0, nMaxY = 0;
  int32_t nCntPin = 0, nCntLabel = 0, nCntShape = 0, nCntComp = 0, nCntNet = 0;
  bool bFilled = false;
};

}  // namespace qeLibrary
