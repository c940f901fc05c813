// qePcbTransUtilBRD: the records of one Allegro extract, kept until binding.
//
// Each of the eight readers appends only to its own lists and moves only its
// own current records, so the readers fill one store on eight threads
// without a lock. Current records are positions (indices), never pointers
// into lists that grow: the pointer accessors answer the record at the
// position now, valid until that list grows again.
//
// A find-or-add answers what a search from the front of its list would (the
// first record of that name or number), through an index, so a file of n
// records costs n lookups rather than n squared comparisons.
//
// Records are made where they lie in their list and filled there: a record
// built aside and copied in costs every one of its texts twice, and the
// readers make millions of them. Every text of a stored record has a buffer
// (an empty one holds ""), as a copied record's texts always had.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"
#include "formats/allegro/qeAllegroRecords.h"

namespace qeLibrary {

class qePcbTransUtilBRD {
 public:
  qePcbTransUtilBRD() = default;
  virtual ~qePcbTransUtilBRD() = default;
  qePcbTransUtilBRD(const qePcbTransUtilBRD&) = delete;
  qePcbTransUtilBRD& operator=(const qePcbTransUtilBRD&) = delete;

  // ---- header of the layer output
  qeString headerText1, headerText2;
  double headerNumbers[5] = {0, 0, 0, 0, 0};
  int32_t unit = 0;
  qeString headerText3, headerText4;
  int32_t layerCount = 0;
  qeString headerText5;

  // ---- the lists, one per output
  qeContainerVector<stSHPPAD_BRD> shapePads;
  qeContainerVector<stSTK_BRD> padstacks;
  int32_t boardGeometryIndex = -1;
  qeContainerVector<stLAY_BRD> layers;
  qeContainerVector<stPIN_BRD> pins;
  qeContainerVector<stCMP_BRD> components;
  qeContainerVector<stTRACE_BRD> traces;
  qeContainerVector<stSHAPE_BRD> fills;
  qeContainerVector<stGEOM_BRD> geometries;
  qeContainerMap<qeString, int> geometryKeys;

  // ---- find-or-add; each makes its answer the current record
  // The shape pad of this run of lines; null when the line belongs to a
  // later record number of the current shape pad's name.
  stSHPPAD_BRD* FindOrAddShapePad(const qeString& name, int32_t number);
  stSTK_BRD* FindOrAddPadstack(const qeString& name);
  stTRACE_BRD* FindOrAddTrace(int32_t number, std::string_view netName);
  // A fill of the fill output: number, layer text, hatching and net.
  stSHAPE_BRD* FindOrAddFill(int32_t number, std::string_view layerText, bool crossHatched,
                             std::string_view netName);
  bool FindOrAddFillVoid(int32_t number);
  stGEOM_BRD* FindOrAddGeometry(const stGEOM_BRD& geometry);
  // The current geometry's shape of that number; `added` tells that it is a
  // new one, whose number alone is set: the caller fills the rest.
  stSHAPE_BRD* FindOrAddGeometryShape(int32_t number, bool& added);
  bool FindOrAddGeometryVoid(int32_t number);
  // A new empty path of the current geometry (null without one), for the
  // caller to fill.
  stPOLY_BRD* AddGeometryPoly();

  // A text set from bytes, with a buffer also when empty.
  static void SetText(qeString& text, std::string_view bytes);
  // Gives each text without a buffer an empty one.
  template <class... Texts>
  static void GiveBuffers(Texts&... texts) {
    (GiveBuffer(texts), ...);
  }
  static bool IsSameGeometry(const stGEOM_BRD& existing, const stGEOM_BRD& added);
  // "%s_%s_%.4f_%.4f" of name, reference, x and y, then "_T" or "_F".
  static qeString GeometryKey(const stGEOM_BRD& geometry);

  // ---- current records (null when there is none)
  stGEOM_BRD* CurrentGeometry();
  stSTK_BRD* CurrentPadstack();
  stSHPPAD_BRD* CurrentShapePad();
  stSHAPE_BRD* CurrentShapePadShape();
  stSHAPE_BRD* CurrentGeometryShape();
  stVOID_BRD* CurrentGeometryVoid();
  stSHAPE_BRD* CurrentFill();
  stVOID_BRD* CurrentFillVoid();
  stTRACE_BRD* CurrentTrace();
  stPOLY_BRD* CurrentGeometryPath();
  // The shape pad's shape becomes an empty one numbered `number`.
  stSHAPE_BRD* RestartShapePadShape(int32_t number);

 private:
  static void GiveBuffer(qeString& text) {
    if (!text.HasBuffer()) text.Set("");
  }
  struct PairHash {
    size_t operator()(uint64_t v) const { return std::hash<uint64_t>()(v); }
  };
  int32_t SelectGeometry(const stGEOM_BRD& geometry);
  static uint64_t Pair(int32_t a, int32_t b) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
  }

  int32_t curGeometry = -1, curPadstack = -1, curShapePad = -1, curGeometryShape = -1,
          curGeometryVoid = -1, curFill = -1, curFillVoid = -1, curTrace = -1, curGeometryPath = -1;
  bool shapePadShapeCurrent = false;

  std::unordered_map<std::string, int32_t> padstackIndex;
  std::unordered_map<int32_t, int32_t> traceIndex, fillIndex;
  std::unordered_map<uint64_t, int32_t, PairHash> fillVoidIndex;       // (fill, void number)
  std::unordered_map<uint64_t, int32_t, PairHash> geometryShapeIndex;  // (geometry, number)
  // (geometry, shape) -> void number -> position
  std::unordered_map<uint64_t, std::unordered_map<int32_t, int32_t>, PairHash> geometryVoidIndex;
};

}  // namespace qeLibrary
