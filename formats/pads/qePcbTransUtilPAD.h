// qePcbTransUtilPAD: the set of intermediate PADS objects of one read or one
// write, with the lookup maps and settings both directions share.
//
// Each PADS reader and each PADS writer embeds its own instance. The
// objects' own operations reach their settings through the current
// instance of the calling thread (Current): a read on the loader thread and
// a write on an export thread each see their own instance.
#pragma once

#include <cstdint>

#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerTree.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"
#include "formats/framework/qePcbTransUtil.h"
#include "formats/pads/qePadsObjects.h"
#include "geometry/qePoint.h"

namespace qeLibrary {

class qeFile;
class qeGfxShape;
class qePadsAsciiOut;
class qeTransform;
class qeInstPin;
class qeInstVia;
class qeLibBoard;
class qeLibComp;
class qeMgrLayer;
class qeMgrNet;
class qeMgrPart;
class qeMgrPcbLib;
class qeNetFill;
class qeNetSeg;
class qePcbLabel;

// Design-kind code of PADS boards; its low word numbers the ASCII versions.
constexpr int32_t QE_KIND_PADS = 0x40000;
constexpr int32_t QE_PADS_V3_0 = 0x40001;
constexpr int32_t QE_PADS_V4_0 = 0x40002;
constexpr int32_t QE_PADS_V5_0 = 0x40003;
constexpr int32_t QE_PADS_V2005_0 = 0x40004;
constexpr int32_t QE_PADS_V2005_2 = 0x40005;
constexpr int32_t QE_PADS_V2007_0 = 0x40006;
constexpr int32_t QE_PADS_V9_0 = 0x40007;
constexpr int32_t QE_PADS_V9_2 = 0x40008;
constexpr int32_t QE_PADS_V9_3 = 0x40009;
constexpr int32_t QE_PADS_V9_4 = 0x4000a;
constexpr int32_t QE_PADS_V9_5 = 0x4000b;
constexpr int32_t QE_PADS_V10_0 = 0x4000c;

// PADS basic units: 38,100,000 per inch.
constexpr double QE_PADS_BASIC_PER_MIL = 38100.0;
constexpr double QE_PADS_BASIC_PER_MM = 1500000.0;
constexpr double QE_PADS_BASIC_PER_INCH = 38100000.0;

// A node of the *MISC* keyword tree; its value is an array of two texts
// (key, value) made with new[] (the root has none).
using qePadsMiscNode = qeContainerTree<qeString*>;

class qePcbTransUtilPAD : public qePcbTransUtil {
 public:
  // Becomes the current instance of the constructing thread.
  qePcbTransUtilPAD();
  // Deletes every object it still holds; stops being current.
  ~qePcbTransUtilPAD() override;
  qePcbTransUtilPAD(const qePcbTransUtilPAD&) = delete;
  qePcbTransUtilPAD& operator=(const qePcbTransUtilPAD&) = delete;

  // The instance the calling thread works with, or null.
  static qePcbTransUtilPAD* Current();
  // Makes this the calling thread's current instance (the writer's driver
  // and its output step call it before they convert or print).
  void MakeCurrent();

  // Deletes the *MISC* tree: the texts of every node, then the nodes.
  void FreeMiscTree();

  // ---- writer: conversion (qePcbWriterPAD.cpp) ----
  // The conversion steps in order; false when a step failed (reported).
  bool ConvertDataBase(qeMgrPcbLib* pLib, qeMgrPart* pPart, qeLibBoard* board);
  // Units, scale factors and the level table.
  bool ConvertInfo(qeLibBoard* board);
  // The level table of the file a PADS board came from (its kept *MISC*
  // layer block); false when the kept lines hold no layer block.
  bool ConvertLayersFromPads(qeLibBoard* board);
  // The standard level table (30 or 250 levels).
  void ConvertLayers(qeLibBoard* board);
  // A version code the writer knows, else V5.0.
  static int32_t WrittenVersion(int32_t code);
  static const char* VersionWord(int32_t code);

  // ---- writer: the object steps, in the driver's order ----
  bool IndexSegmentEnds();
  bool ConvertDecals(qeMgrPcbLib* pLib);
  bool ConvertPartTypes(qeMgrPcbLib* pLib, qeMgrPart* pPart, qeLibBoard* board);
  bool ConvertParts();
  bool ConvertTexts();
  bool ConvertPours();
  void ComputePourPriorities();
  void ConvertFill(qeNetFill* fill, int32_t& counter);
  bool ConvertLines();
  // The board outline among the items (null: none); the others lose "BOARD".
  qePadsLines* SelectBoardOutline(qeContainerVector<qePadsLines*>& items);
  bool ConvertVias();
  // The via's PADS name; `partial` when it does not span the whole board.
  qeString GetViaName(const qeLibStack* padstack, const qeInstVia* via, bool& partial) const;
  bool ConvertSignals();
  // Records the pair once per signal; false for a pin with itself or a
  // pair already recorded in either order.
  bool AddPinPairRecord(const qeInstPin* p, const qeInstPin* q);
  void ConvertFreePins(qeLibComp* container);
  void ConvertBoardGeometry(qeLibBoard* board);
  void MergeBoardComponents(qeLibComp* geometry, qeInstComp* placed);
  // Copies the contents of the component's library component into `merged`;
  // false (reported) when a component is placed inside itself.
  bool FlattenComponent(qeLibComp* merged, const qeInstComp* component, const qeTransform& t);
  void ConvertBoardGraphics(qeLibComp* geometry, qeInstComp* placed);
  // A number for a "DRW", "DIM" or "HP" name, unique during the run.
  int32_t NextItemNumber() { return ++nItemNumber; }
  // The converter's own marks of pins and vias (never the objects' flags,
  // whose bits the view's selection uses).
  bool IsMarked(const void* object) const { return setMarked.Contains(object); }
  void Mark(const void* object) { setMarked[object] = true; }
  void Unmark(const void* object) { setMarked.RemoveKey(object); }

  // ---- writer: names and levels ----
  qeString StandardName(qeString name);
  qeString StandardRefDes(qeString refdes);
  // PADS level of a board layer id. Modes: 8 pad-stack levels, 1 keep-out
  // levels, 7 always 0, anything else drawing levels; 1005 for none.
  int32_t MapLevel(uint32_t layer, int32_t mode) const;
  static constexpr int32_t kNoLevel = 1005;
  // Centre of the circle on which a turn by `sweep` degrees takes the start
  // to the end.
  static qePoint ComputeArcCentre(const qePadsCorner& start, const qePadsCorner& end, double sweep);
  // The pieces of one decal copper shape (with its voids) or one decal
  // keep-out, appended to `pieces`. `name` goes into the messages.
  void ConvertDecalCopper(const qeGfxShape* shape, int32_t layer, int32_t pin, bool closedCopper, const qeString& name,
                          qeString letters, const qeTransform& transform, double width,
                          qeContainerVector<qePadsPiece*>& pieces);
  void ConvertDecalKeepout(const qeGfxShape* shape, int32_t layer, const qeString& name, qeString letters,
                           const qeTransform& transform, double width, qeContainerVector<qePadsPiece*>& pieces);

  // ---- writer: output (qePcbTransUtilPADAscii.cpp) ----
  // Opens the file for writing and prints every section of the mask; false
  // for a null file or one that does not open or takes the text badly.
  bool WriteAscii(qeFile* file, int32_t nMask);
  // The whole output into a sink (WriteAscii without the file handling).
  void WriteSections(qePadsAsciiOut& out, int32_t nMask);
  // The kept *MISC* lines carry their own layer block.
  bool UsesKeptMisc() const;

  void* pWriter = nullptr;
  int32_t nKind = QE_KIND_PADS;
  int32_t nVersion = QE_PADS_V2007_0;
  int32_t nUnit = 0;  // reader: UNITS value (0 mils, 1 metric, 2 inches)
  uint8_t bBasic = 0;
  double dToUnit = 0;
  double dToBasic = 0;
  int32_t nMaxLayer = 0;
  qeLibBoard* pBoard = nullptr;  // not owned
  uint8_t b250L = 0;
  qeMgrPcbLib* pMgrPcbLib = nullptr;
  qeMgrPart* pMgrPart = nullptr;
  qeMgrLayer* pMgrLayer = nullptr;
  qeMgrNet* pMgrNet = nullptr;
  qeContainerMap<uint32_t, qeString> mapHeaderLine;
  qeContainerVector<qePadsLabel*> vecText;          // owned
  qeContainerVector<qePadsLines*> vecLines;         // owned
  qeContainerVector<qePadsVia*> vecVia;             // owned
  qeContainerVector<qePadsDecal*> vecDecal;         // owned
  qeContainerMap<qeString, qePadsDecal*> mapDecal;
  qeContainerVector<qePadsPartType*> vecPartType;   // owned
  qeContainerMap<qeString, qePadsPartType*> mapPartType;
  qeContainerVector<qePadsPart*> vecPart;           // owned
  qeContainerVector<qePadsSignal*> vecSignal;       // owned
  qePadsSignalIndex mapSignal;      // pin reference -> signal
  qePadsSignalIndex mapSignalRead;  // name -> signal
  qeContainerVector<qePadsPour*> vecPour;           // owned
  qeContainerMap<qeString, qePadsPour*> mapPour;
  qePadsMiscNode* pAux1 = nullptr;  // where new *MISC* entries go
  qePadsMiscNode* pAux2 = nullptr;  // the *MISC* root; owned
  qeContainerMap<int32_t, qeString> mapLevelName;
  qeContainerMap<int32_t, uint32_t> mapLevelType;
  qeContainerVector<uint32_t> vecLevel;
  qeContainerVector<qeString> vecLayerName;
  qeContainerMap<uint32_t, int32_t> mapLayerLevel;
  qeContainerMap<int32_t, int32_t> mapLevelLevel;
  qeContainerVector<qeString>* pMiscLines = nullptr;
  qeContainerMap<qeString, qeString> mapName;
  int32_t nCount = 0;
  qeContainerMap<qeNetSeg*, qeInstPin*> mapSegStartPin;
  qeContainerMap<qeNetSeg*, qeInstPin*> mapSegEndPin;
  qeContainerMap<qeNetSeg*, qeInstVia*> mapSegStartVia;
  qeContainerMap<qeNetSeg*, qeInstVia*> mapSegEndVia;
  qeContainerMap<qeInstVia*, qeString> mapViaName;
  qeContainerMap<qeLibComp*, bool> mapCompUsed;
  qeContainerMap<qeString, bool> mapNameUsed1;
  qeContainerMap<qeString, qeString> mapStdName;
  qeContainerMap<qeString, bool> mapNameUsed2;
  qeContainerMap<qeGfxShape*, bool> mapShapeDone;
  qeContainerVector<qePoint> vecPoint;  // scratch; 30,000 slots reserved
  int32_t nScratch = 0;
  qePcbLabel* pLblScratch = nullptr;  // scratch board label, made on first use; owned
  qeContainerVector<qeNetFill*>* pFillList = nullptr;
  double dGrid = 0;
  qeContainerMap<qeString, qeString> mapName2;
  qeContainerMap<qeString, bool> mapNameUsed3;
  // Writer: the reference designator made for each placed component, so a
  // repeated designator never re-points the pins of the first one.
  qeContainerMap<const void*, qeString> mapCompRefDes;
  qeContainerMap<const void*, bool> setMarked;
  qeContainerMap<const void*, qeContainerMap<const void*, bool>*> mapPairRecord;
  void ClearPairRecord();
  int32_t nItemNumber = 0;
  // Objects copied while one merged component is flattened.
  int64_t nFlattenCopies = 0;
  // Writer: the level table came from the kept *MISC* lines, which are
  // then written back as the *MISC* section.
  uint8_t bKeptLayers = 0;
};

}  // namespace qeLibrary
