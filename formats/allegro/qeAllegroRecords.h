// Plain records of the Allegro extract text, one per output line or run of
// lines, named after the extract fields they hold. Words are kept as the
// codes the keyword tables give them (0 for a word a table lacks); numbers
// are kept as written, in the unit of their file's header line. A new record
// has empty texts, zero numbers, false flags and empty lists; copies are deep.
#pragma once

#include <cstdint>

#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"

namespace qeLibrary {

// One layer of the layer output ("S" line of 9 pieces).
struct stLAY_BRD {
  int32_t sortNumber = 0;
  qeString subclass;
  uint32_t artwork = 0;  // POSITIVE 0x100, NEGATIVE 0x200
  bool conductor = false;
  qeString material;
  double thickness = 0;
  uint32_t layerType = 0;  // SURFACE 1, CONDUCTOR 2, DIELECTRIC 3, PLANE 4
};

// The pads of one padstack layer (one padstack line).
struct stPAD_BRD {
  bool sameRegular = false, sameThermal = false, sameAnti = false;
  qeString stackName;
  int32_t recordNumber = 0;
  qeString layerName;
  char flagChar1 = 0, flagChar2 = 0;
  uint32_t regularShape = 0;
  double regularWidth = 0, regularHeight = 0, regularOffsetX = 0, regularOffsetY = 0;
  qeString regularFlash, regularShapeName;
  uint32_t thermalShape = 0;
  double thermalWidth = 0, thermalHeight = 0, thermalOffsetX = 0, thermalOffsetY = 0;
  qeString thermalFlash, thermalShapeName;
  uint32_t antiShape = 0;
  double antiWidth = 0, antiHeight = 0, antiOffsetX = 0, antiOffsetY = 0;
  qeString antiFlash, antiShapeName;
};

// One padstack: its "~DRILL" line and its pad lines in file order.
struct stSTK_BRD {
  qeString name;
  qeString drillStackName;
  double drillSize = 0, drillWidth = 0, drillHeight = 0, drillX = 0, drillY = 0;
  uint32_t drillFigure = 0;
  uint32_t plating = 0;  // 2 plated, 4 not plated, 8 optional
  qeString drillText;
  uint32_t holeShape = 0;
  double drillValue1 = 0, drillValue2 = 0;
  qeContainerVector<stPAD_BRD> pads;
};

// One pin or via (pin output).
struct stPIN_BRD {
  uint32_t pinClass = 0;  // PIN 0x2000000, VIA CLASS 0x1000000
  qeString symName, refDes, pinNumber, netName;
  uint32_t padstackType = 0;
  qeString padstackName;
  double x = 0, y = 0;
  qeString startLayer, endLayer;
  double rotation = 0, symX = 0, symY = 0;
  bool symMirror = false;
};

// One placed symbol (component output).
struct stCMP_BRD {
  uint32_t symType = 0;
  qeString refDes;
  double x = 0, y = 0, rotation = 0;
  bool mirror = false;
  qeString symName;
  bool hasPinEdit = false;
  uint32_t compClass = 0;
  qeString package, deviceType, value, altSymbols, compHeight, partNumber, voltage, wireBond;
};

// One graphic element: a line or an arc (other kinds keep their code).
struct stEDGE_BRD {
  uint32_t classCode = 0;
  uint32_t subclassCode = 0;
  qeString subclassName;
  uint32_t kind = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double width = 0;
  double centerX = 0, centerY = 0, radius = 0, arcWidth = 0;
  bool counterClockwise = false;
  qeString startLayer, endLayer;
};

struct stVOID_BRD {
  int32_t number = 0;
  qeContainerVector<stEDGE_BRD> edges;
};

// One filled shape of a geometry, of the fill output or of a shape pad.
struct stSHAPE_BRD {
  int32_t number = 0;
  uint32_t classCode = 0;
  qeString className;
  uint32_t subclassCode = 0;
  qeString subclassName;
  qeString layerText;
  bool crossHatched = false;
  qeString netName;
  qeContainerVector<stEDGE_BRD> outline;
  qeContainerVector<stVOID_BRD> voids;
};

// One line path of a geometry.
struct stPOLY_BRD {
  uint32_t classCode = 0;
  qeString className;
  uint32_t subclassCode = 0;
  qeString subclassName;
  qeContainerVector<stEDGE_BRD> edges;
};

// One figure (circle, oblong, rectangle) of a geometry.
struct stSYM_BRD {
  uint32_t classCode = 0;
  qeString className;
  uint32_t subclassCode = 0;
  qeString subclassName;
  uint32_t kind = 0;
  double x = 0, y = 0, width = 0, height = 0;
  bool fillFlag = false;
};

// One text of a geometry.
struct stTEXT_BRD {
  uint32_t classCode = 0;
  qeString className;
  uint32_t subclassCode = 0;
  qeString subclassName;
  double x = 0, y = 0, rotation = 0;
  bool mirror = false;
  uint32_t justification = 0;  // LEFT 1, CENTER 2, RIGHT 4
  int32_t blockInt1 = 0, blockInt2 = 0;
  double blockValue1 = 0, blockValue2 = 0, blockValue3 = 0, blockValue4 = 0, blockValue5 = 0,
         blockValue6 = 0;
  qeString text;
  qeString refDes, pinNumber;
  qeString text4;  // not filled by the readers
};

// The drawing of the board itself (symbol type 0) or of one placed symbol.
struct stGEOM_BRD {
  uint32_t symType = 0;
  qeString symName;
  qeString refDes;
  double x = 0, y = 0;
  bool mirror = false;
  qeContainerVector<stPOLY_BRD> polys;
  qeContainerVector<stSHAPE_BRD> shapes;
  qeContainerVector<stSYM_BRD> figures;
  qeContainerVector<stTEXT_BRD> texts;
};

// One etch record of the trace output.
struct stTRACE_BRD {
  int32_t number = 0;
  qeString netName;
  qeContainerVector<stEDGE_BRD> edges;
};

// One custom pad shape of the shape-pad output.
struct stSHPPAD_BRD {
  bool isNew = false;
  int32_t number = 0;
  int32_t unit = 0;  // qeUnit code of the shape-pad header at creation
  qeString name;
  double rotation = 0;
  bool mirror = false;
  stSHAPE_BRD shape;
};

}  // namespace qeLibrary
