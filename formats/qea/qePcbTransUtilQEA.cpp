/*
 * Fills the record lists of one parsed file through cursors: a Next call takes the list of the
 * block that is open, returns the record at the cursor and moves on. Reset calls size lists and
 * rewind their cursors. Opening a parent record makes it current and sets the cursors of its child
 * lists, which later calls reach through that parent. Points and voids go one level deeper,
 * through per-context tables aimed at the list in use. Calls must therefore follow the nesting:
 * parent, then shape or trace, then points.
 */
#include "formats/qea/qePcbTransUtilQEA.h"

namespace qeLibrary {

namespace {

// With 3 announced records, positions 0 to 2 return the existing ones; the fourth call finds
// position 3 equal to the count, adds an empty record and returns that. On failure the position
// stays put, so a later call tries the same slot again.
template <class T>
T* NextRecord(qeContainerVector<T>& list, int32_t& position) {
  if (position >= list.GetCount()) list.Add(T{});
  if (position >= list.GetCount()) return nullptr;  // the list could not grow
  return &list.GetAt(position++);
}

}  // namespace

// Does not check the index, so callers must pass a valid context. posShape, posPin and posLabel
// are left alone because they count records of the parent: NextShape calls this each time, and
// clearing posShape here would make it return the first shape over and over.
void qePcbTransUtilQEA::IForgetContext(int context) {
  pShape[context] = nullptr;
  pPoints[context] = nullptr;
  posPoint[context] = 0;
  posVoid[context] = 0;
}

void qePcbTransUtilQEA::ResetLayers(int32_t count) {
  layers.Allocate(count);
  posLayer = 0;
}

void qePcbTransUtilQEA::ResetLibrary(int32_t pads, int32_t holes, int32_t stacks, int32_t cells) {
  padLibs.Allocate(pads);
  holeLibs.Allocate(holes);
  stackLibs.Allocate(stacks);
  compLibs.Allocate(cells);
  posPadLib = posHoleLib = posStackLib = posCompLib = 0;
  pPadLib = nullptr;
  pStack = nullptr;
  pCompLib = nullptr;
  // Contexts 1 and 2 point into pad definitions and cells, which were just resized. Until
  // NextPadLib or NextCompLib opens a new record, their child calls return null.
  IForgetContext(1);
  IForgetContext(2);
}

void qePcbTransUtilQEA::ResetLayout(int32_t pins, int32_t labels, int32_t shapes, int32_t comps, int32_t nets) {
  layoutPins.Allocate(pins);
  layoutLabels.Allocate(labels);
  layoutShapes.Allocate(shapes);
  // The parameters comps and nets hide the members of the same name, hence this->.
  this->comps.Allocate(comps);
  this->nets.Allocate(nets);
  posLayoutPin = posLayoutLabel = posLayoutShape = posComp = posNet = 0;
  pComp = nullptr;
  pNet = nullptr;
  pTrace = nullptr;
  pTear = nullptr;
  // Contexts from 3 up hang below the layout lists; 1 and 2 belong to the library and keep their
  // state.
  for (int context = 3; context < kContexts; ++context) IForgetContext(context);
}

stLAYER_QEA* qePcbTransUtilQEA::NextLayer() { return NextRecord(layers, posLayer); }

stPADLIB_QEA* qePcbTransUtilQEA::NextPadLib() {
  pPadLib = NextRecord(padLibs, posPadLib);
  posShape[1] = 0;
  IForgetContext(1);
  return pPadLib;
}

stHOLELIB_QEA* qePcbTransUtilQEA::NextHoleLib() { return NextRecord(holeLibs, posHoleLib); }

stSTACKLIB_QEA* qePcbTransUtilQEA::NextStackLib() {
  pStack = NextRecord(stackLibs, posStackLib);
  posPad = 0;
  return pStack;
}

stPAD_QEA* qePcbTransUtilQEA::NextPad() {
  return pStack != nullptr ? NextRecord(pStack->pads, posPad) : nullptr;
}

stCOMPLIB_QEA* qePcbTransUtilQEA::NextCompLib() {
  pCompLib = NextRecord(compLibs, posCompLib);
  posPin[2] = posLabel[2] = posShape[2] = 0;
  IForgetContext(2);
  return pCompLib;
}

stCOMP_QEA* qePcbTransUtilQEA::NextComp() {
  pComp = NextRecord(comps, posComp);
  posPin[4] = posLabel[4] = posShape[4] = 0;
  IForgetContext(4);
  return pComp;
}

// A net that already holds 4 traces gets posTrace 4, so the next NextTrace appends a fifth. A null
// net zeroes the cursors, and the child calls then return null.
stNET_QEA* qePcbTransUtilQEA::INetCurrent(stNET_QEA* net) {
  // Each list of the net fills on from what it holds (nothing, for a new one).
  pNet = net;
  posTrace = net != nullptr ? net->traces.GetCount() : 0;
  posFill = net != nullptr ? net->fills.GetCount() : 0;
  posVia = net != nullptr ? net->vias.GetCount() : 0;
  posTear = net != nullptr ? net->tears.GetCount() : 0;
  posTie = net != nullptr ? net->ties.GetCount() : 0;
  pTrace = nullptr;
  pTear = nullptr;
  IForgetContext(6);
  IForgetContext(7);
  IForgetContext(8);
  return pNet;
}

stNET_QEA* qePcbTransUtilQEA::NextNet() {
  stNET_QEA* net = NextRecord(nets, posNet);
  // Has to run before the zeroing below, as it sets the cursors to the list lengths and would undo
  // it.
  INetCurrent(net);
  // The reader sizes its lists from the NET line next: they fill from the start.
  posTrace = posFill = posVia = posTear = posTie = 0;
  return net;
}

// Leaves posNet alone, so the next NextNet still continues after the last net handed out.
stNET_QEA* qePcbTransUtilQEA::ReopenNet(int32_t index) {
  if (index < 0 || index >= nets.GetCount()) return nullptr;
  return INetCurrent(&nets.GetAt(index));
}

stTRACE_QEA* qePcbTransUtilQEA::NextTrace() {
  if (pNet == nullptr) return nullptr;
  pTrace = NextRecord(pNet->traces, posTrace);
  IForgetContext(6);
  // If no trace could be added, the point list stays null and NextPoint refuses, so points cannot
  // land in the previous trace.
  if (pTrace != nullptr) pPoints[6] = &pTrace->points;
  return pTrace;
}

stSHAPE_QEA* qePcbTransUtilQEA::NextFill() {
  if (pNet == nullptr) return nullptr;
  stSHAPE_QEA* fill = NextRecord(pNet->fills, posFill);
  IForgetContext(7);
  // A fill is also the shape of context 7, which is what lets StartVoid(7) find its voids.
  pShape[7] = fill;
  if (fill != nullptr) pPoints[7] = &fill->points;
  return fill;
}

stVIA_QEA* qePcbTransUtilQEA::NextVia() {
  return pNet != nullptr ? NextRecord(pNet->vias, posVia) : nullptr;
}

stTRACE_QEA* qePcbTransUtilQEA::NextTear() {
  if (pNet == nullptr) return nullptr;
  pTear = NextRecord(pNet->tears, posTear);
  IForgetContext(8);
  if (pTear != nullptr) pPoints[8] = &pTear->points;
  return pTear;
}

stTIELEG_QEA* qePcbTransUtilQEA::NextTie() {
  return pNet != nullptr ? NextRecord(pNet->ties, posTie) : nullptr;
}

stPIN_QEA* qePcbTransUtilQEA::NextPin(int context) {
  switch (context) {
    case 2: return pCompLib != nullptr ? NextRecord(pCompLib->pins, posPin[2]) : nullptr;
    case 3: return NextRecord(layoutPins, posLayoutPin);
    case 4: return pComp != nullptr ? NextRecord(pComp->pins, posPin[4]) : nullptr;
    default: return nullptr;
  }
}

stLABEL_QEA* qePcbTransUtilQEA::NextLabel(int context) {
  switch (context) {
    case 2: return pCompLib != nullptr ? NextRecord(pCompLib->labels, posLabel[2]) : nullptr;
    case 3: return NextRecord(layoutLabels, posLayoutLabel);
    case 4: return pComp != nullptr ? NextRecord(pComp->labels, posLabel[4]) : nullptr;
    default: return nullptr;
  }
}

stSHAPE_QEA* qePcbTransUtilQEA::NextShape(int context) {
  stSHAPE_QEA* shape = nullptr;
  switch (context) {
    case 1: shape = pPadLib != nullptr ? NextRecord(pPadLib->shapes, posShape[1]) : nullptr; break;
    case 2: shape = pCompLib != nullptr ? NextRecord(pCompLib->shapes, posShape[2]) : nullptr; break;
    case 3: shape = NextRecord(layoutShapes, posLayoutShape); break;
    case 4: shape = pComp != nullptr ? NextRecord(pComp->shapes, posShape[4]) : nullptr; break;
    // Leaves before the tables are indexed, so an unknown context cannot reach past them. Context
    // 7 ends here too, as its shapes come from NextFill.
    default: return nullptr;
  }
  IForgetContext(context);
  pShape[context] = shape;
  if (shape != nullptr) pPoints[context] = &shape->points;
  return shape;
}

stSHAPE_QEA* qePcbTransUtilQEA::CurrentShape(int context) const {
  return context >= 0 && context < kContexts ? pShape[context] : nullptr;
}

void qePcbTransUtilQEA::SetPointList(int context, qeQeaPoints* points) {
  if (context < 0 || context >= kContexts) return;
  pPoints[context] = points;
  posPoint[context] = 0;
}

qePoint* qePcbTransUtilQEA::NextPoint(int context) {
  if (context < 0 || context >= kContexts || context == 5 || pPoints[context] == nullptr) return nullptr;
  return NextRecord(*pPoints[context], posPoint[context]);
}

// Switches the context from the outline to the new void: later points go there until another void,
// shape or SetPointList replaces it. If the void cannot be added, the list becomes null, so its
// points are refused and do not extend the outline.
qeQeaPoints* qePcbTransUtilQEA::StartVoid(int context) {
  if (!(context >= 1 && context <= 4) && context != 7) return nullptr;
  stSHAPE_QEA* shape = pShape[context];
  if (shape == nullptr) return nullptr;
  qeQeaPoints* points = NextRecord(shape->voids, posVoid[context]);
  pPoints[context] = points;
  posPoint[context] = 0;
  return points;
}

}  // namespace qeLibrary
