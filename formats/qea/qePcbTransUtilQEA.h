// qePcbTransUtilQEA: one ".qea" file held as plain records between reading
// its lines and building the board.
//
// "Next" operations hand out the next record of a list: the list's fill
// position walks through the records a block announced (the reader sizes the
// list from the count), and beyond them a new record is appended. Operations
// that need an open block answer null when it is not open.
//
// Contexts (which block PIN, LABEL, SHAPE, VOID and POINT records belong
// to): 1 pad definition, 2 cell, 3 layout, 4 component, 6 trace, 7 fill,
// 8 teardrop.
//
// Pointers handed out stay valid until the list they point into grows; a
// record that becomes current forgets the current records below it, so no
// pointer into a list that may have grown is ever used again.
#pragma once

#include <cstdint>

#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "formats/qea/qeQeaRecords.h"

namespace qeLibrary {

class qePcbTransUtilQEA {
 public:
  static constexpr int kContexts = 9;

  qePcbTransUtilQEA() = default;
  virtual ~qePcbTransUtilQEA() = default;
  qePcbTransUtilQEA(const qePcbTransUtilQEA&) = delete;
  qePcbTransUtilQEA& operator=(const qePcbTransUtilQEA&) = delete;

  stLAYER_QEA* NextLayer();
  stPADLIB_QEA* NextPadLib();
  stHOLELIB_QEA* NextHoleLib();
  stSTACKLIB_QEA* NextStackLib();
  stPAD_QEA* NextPad();
  stCOMPLIB_QEA* NextCompLib();
  stCOMP_QEA* NextComp();
  stNET_QEA* NextNet();
  // Makes an earlier net current again; what follows is appended to its
  // lists (null for an index out of range).
  stNET_QEA* ReopenNet(int32_t index);
  stTRACE_QEA* NextTrace();
  stSHAPE_QEA* NextFill();
  stVIA_QEA* NextVia();
  stTRACE_QEA* NextTear();
  stTIELEG_QEA* NextTie();
  stPIN_QEA* NextPin(int context);
  stLABEL_QEA* NextLabel(int context);
  stSHAPE_QEA* NextShape(int context);
  qePoint* NextPoint(int context);
  // The next void of the context's current shape (contexts 1-4 and 7).
  qeQeaPoints* StartVoid(int context);

  // Makes `points` the context's current point list (a SHAPE's outline
  // after its count was set, a VOID's list); its point position restarts.
  void SetPointList(int context, qeQeaPoints* points);

  // Resizes a list to a count announced by its block head and restarts its
  // fill position.
  void ResetLayers(int32_t count);
  void ResetLibrary(int32_t pads, int32_t holes, int32_t stacks, int32_t cells);
  // The layout's lists; the current component and net and everything below
  // them are forgotten, as their records are gone.
  void ResetLayout(int32_t pins, int32_t labels, int32_t shapes, int32_t comps, int32_t nets);

  // Current records (null when the block is not open).
  stSTACKLIB_QEA* CurrentStack() const { return pStack; }
  stCOMP_QEA* CurrentComp() const { return pComp; }
  stNET_QEA* CurrentNet() const { return pNet; }
  stSHAPE_QEA* CurrentShape(int context) const;

  // The whole file.
  qeContainerVector<stLAYER_QEA> layers;
  stLAYOUT_QEA layout;
  qeContainerVector<stPIN_QEA> layoutPins;
  qeContainerVector<stLABEL_QEA> layoutLabels;
  qeContainerVector<stSHAPE_QEA> layoutShapes;
  qeContainerVector<stCOMP_QEA> comps;
  qeContainerVector<stNET_QEA> nets;
  qeContainerVector<stPADLIB_QEA> padLibs;
  qeContainerVector<stHOLELIB_QEA> holeLibs;
  qeContainerVector<stSTACKLIB_QEA> stackLibs;
  qeContainerVector<stCOMPLIB_QEA> compLibs;
  qeContainerMap<qeString, int> mapCount;

  // Fill positions of the lists whose heads the reader sizes (it restarts
  // them when it sizes a list).
  int32_t posLayoutPin = 0, posLayoutLabel = 0, posLayoutShape = 0, posComp = 0, posNet = 0;

 private:
  void IForgetContext(int context);
  // Makes `net` current, its lists filled on after what they hold.
  stNET_QEA* INetCurrent(stNET_QEA* net);

  stPADLIB_QEA* pPadLib = nullptr;
  stSTACKLIB_QEA* pStack = nullptr;
  stCOMPLIB_QEA* pCompLib = nullptr;
  stCOMP_QEA* pComp = nullptr;
  stNET_QEA* pNet = nullptr;
  stTRACE_QEA* pTrace = nullptr;
  stTRACE_QEA* pTear = nullptr;
  stSHAPE_QEA* pShape[kContexts] = {};
  qeQeaPoints* pPoints[kContexts] = {};
  int32_t posPoint[kContexts] = {};
  int32_t posVoid[kContexts] = {};
  int32_t posShape[kContexts] = {};
  int32_t posPin[kContexts] = {};
  int32_t posLabel[kContexts] = {};

  int32_t posLayer = 0, posPadLib = 0, posHoleLib = 0, posStackLib = 0, posCompLib = 0;
  int32_t posPad = 0, posTrace = 0, posFill = 0, posVia = 0, posTear = 0, posTie = 0;
};

}  // namespace qeLibrary
