// qePcbTransUtilODB: the ODB++ reader's record of one matrix layer.
//
// It keeps what the matrix says about the layer, the tables its features
// file declares (attribute names and texts, symbol names and units) and the
// objects made of its features, by feature index, until the EDA data hands
// them to nets and the last step places the rest on the board. The record
// owns every shape, segment and fill it holds (a step that passes one on
// sets its slot to null) and every component no package placed yet.
#pragma once

#include <cstdint>

#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"

namespace qeLibrary {

class qeInstComp;
class qeNetFill;
class qeNetSeg;
class qePcbShape;

class qePcbTransUtilODB {
 public:
  qePcbTransUtilODB() = default;
  // Deletes every component not on the board and every feature shape, fill
  // and segment still held.
  ~qePcbTransUtilODB();
  qePcbTransUtilODB(const qePcbTransUtilODB&) = delete;
  qePcbTransUtilODB& operator=(const qePcbTransUtilODB&) = delete;

  // Appends a name of the features file's "@" lines.
  void AddAttributeName(const qeString& name);

  // Copies of the entry at `index`; the empty text for an index outside
  // the vector (negative included).
  qeString GetFeatureType(int32_t index) const;
  qeString GetAttributeName(int32_t index) const;
  qeString GetAttributeText(int32_t index) const;
  qeString GetSymbolName(int32_t index) const;
  qeString GetSymbolUnit(int32_t index) const;

  // The component the EDA data numbers `index`, placed or not; null outside
  // the list.
  qeInstComp* GetComponent(int32_t index) const;
  bool IsComponentPlaced(int32_t index) const;
  void AddComponent(qeInstComp* component);
  // The board owns the component from now on; it stays reachable by number.
  void MarkComponentPlaced(int32_t index);

  qeString GetName() const { return strName; }
  qeString GetDisplayName() const { return strDisplayName; }
  qeString GetType() const { return strType; }
  qeString GetUnitsWord() const { return strUnits; }

  // Read and written directly by the reading steps.
  int32_t nRow = 0;
  int32_t nLayerId = 0;
  int32_t nColor = 0;
  bool bComponentLayer = false;
  bool bBoardSignal = false;
  qeString strName;         // NAME, upper case; key of the by-name map
  qeString strDisplayName;  // the name the board layer gets
  qeString strContext;
  qeString strType;
  qeString strPolarity;
  qeString strStartName;
  qeString strEndName;
  qeString strOldName;
  qeString strAddType;
  qeString strUnits;  // UNITS of the layer's features or components file
  qeContainerVector<qeString> vecFeatureType;
  qeContainerVector<qeString> vecAttributeName;
  qeContainerVector<qeString> vecAttributeText;
  qeContainerVector<qeString> vecSymbolName;
  qeContainerVector<qeString> vecSymbolUnit;
  qeContainerVector<qePcbShape*> vecFeatureShape;
  qeContainerMap<int32_t, qeNetSeg*> mapSegment;
  qeContainerMap<int32_t, qeNetFill*> mapFill;
  // Components in the order of their "CMP" records: the position is the
  // number the EDA data refers to them by. vecComponentPlaced runs beside it
  // (1 once a package put the component on the board).
  qeContainerVector<qeInstComp*> vecComponent;
  qeContainerVector<int32_t> vecComponentPlaced;
};

}  // namespace qeLibrary
