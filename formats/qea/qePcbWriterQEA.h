// qePcbWriterQEA: writes a board as the export layout of the ".qea"
// exchange file, the data half of the Allegro import scripts.
//
// The writer is built for the Allegro target, so the base has prepared its
// copy of the board (renamed items, used-name sets, own library) before
// anything is written. A derived writer opens the file, sets `pFileOut`
// and `nNameTarget` and calls the four section writers in order.
//
// Every line ends in CR LF and every number is printed locale-free with six
// decimals. The format has no escape, so a double quote, TAB, CR or LF in a
// quoted name is written as '_' (each such name is reported once). Block
// heads announce exactly the child records that follow; objects that
// cannot be written are reported as warnings.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"
#include "foundation/qeTime.h"
#include "formats/framework/qePcbWriter.h"

namespace qeLibrary {

class qeFile;
class qeGfxLabel;
class qeGfxShape;
class qeInstComp;
class qeInstPad;
class qeInstPin;
class qeInstVia;
class qeLibComp;
class qeLibHole;
class qeLibPad;
class qeLibStack;
class qeNetFill;
class qeNetTear;
class qeNetTie;
class qeNetTrace;
class qePcbLabel;
class qePcbShape;
class qePolygon;
class qePoint;
class qeTransform;

class qePcbWriterQEA : public qePcbWriter {
 public:
  explicit qePcbWriterQEA(const qeLibBoard* board);
  ~qePcbWriterQEA() override;

  void SetOption(int32_t) override {}

  // The section writers; each prints one section into `pFileOut` and
  // answers false when there is no file (or, for the layout, no board) or
  // the file took the text badly.
  bool WriteHeader();
  bool WriteStackup();
  bool WriteLibrary();
  bool WriteLayout();

  // Words of the format (tables of the format description).
  static const char* GetToolWord(int32_t kind);
  static const char* GetUnitWord(int32_t unit);
  static const char* GetPadShapeWord(int32_t shapeKind);
  static const char* GetStackWord(uint32_t kindFlags);
  static const char* GetPackageWord(int32_t code);
  static const char* GetJustifyWord(int32_t value);
  // The layer field: a word, a number, a quoted name, or nothing.
  void GetLayerWord(int32_t layerId, const qeString& givenName, std::string& out);

  // True when the pad lies inside the padstack's second build-up span (or
  // the padstack has fewer than two spans, when every pad counts).
  bool IsPadInSpan(const qeLibStack& padstack, const qeInstPad& pad) const;

  // Where the header's date comes from (local time by default).
  std::function<qeTime()> clockNow;

  qeFile* pFileOut = nullptr;
  int32_t nNameTarget = QE_WRITER_ALLEGRO;
  qeTime timeWrite;
  const qeContainerVector<qeString>* pPartPinList = nullptr;
  qePcbShape* pBoardOutline = nullptr;
  qePcbShape* pRouteKeepin = nullptr;
  qePcbShape* pPlaceKeepin = nullptr;
  qeLibComp* pBoardGeomCell = nullptr;
  qeContainerMap<qeString, bool> mapWrittenStack;
  qeContainerMap<qeString, qeContainerVector<qeInstPin*>*> mapPinsByNet;

 protected:
  // ---- line building
  void Quote(std::string& out, const qeString& text);
  static void Real(std::string& out, double value);
  static void Int(std::string& out, int64_t value);
  static void Field(std::string& out, const char* word);
  static void Bool(std::string& out, bool value);
  static void EndLine(std::string& out) { out += "\r\n"; }
  bool Emit(const std::string& text);
  void Warn(const char* what, const qeString& name);

  // ---- library
  bool WritePadLib(std::string& out, const qeLibPad& pad);
  bool WriteHoleLib(std::string& out, const qeLibHole& hole);
  bool WriteStackLib(std::string& out, const qeLibStack& padstack);
  bool WritePad(std::string& out, const qeInstPad& pad);
  bool WriteCompLib(std::string& out, qeLibComp& cell);
  void ConvertPadOutlines(const qeLibPad& pad, qeContainerVector<qeGfxShape*>& shapes);

  // ---- shared records
  bool WritePin(std::string& out, const qeInstPin& pin, const qeTransform* transform);
  bool WriteLabel(std::string& out, const qePcbLabel& label, int32_t layer);
  bool WriteInstLabel(std::string& out, const qePcbLabel& label, const qeInstComp& component);
  bool WriteCellShape(std::string& out, qePcbShape& shape);
  bool WriteShape(std::string& out, const qeGfxShape& shape, int32_t layer, int32_t role, bool filled);
  void WritePoints(std::string& out, const qePolygon& polygon, const qeInstPin* first, const qeInstPin* last);
  void GetLabelValue(const qePcbLabel& label, qeString& text) const;
  // The LABEL line of a label copy already placed where it is written;
  // sizes are taken before the font change, as the target measures them.
  void WriteLabelLine(std::string& out, qeGfxLabel& copy, const qeString& value, int32_t layer, bool refDes);
  bool IsLayerKnown(int32_t layerId) const;

  // ---- layout
  bool WriteBoardComp(std::string& out);
  int32_t WriteComp(std::string& out, qeInstComp& component, const qeInstComp* parent);
  bool WriteVia(std::string& out, const qeInstVia& via);
  bool WriteTrace(std::string& out, qeNetTrace& trace);
  bool WriteTie(std::string& out, qeNetTie& tie);
  bool WriteTear(std::string& out, const qeNetTear& tear);
  int32_t WriteFill(std::string& out, const qeNetFill& fill, int32_t& shapes);
  bool UsesSecondMembers(const qeNetFill& fill) const;
  void AddCompPinsByNet(const qeInstComp& component);
  void FindTraceEndPins(const qeNetTrace& trace, const qeInstPin*& first, const qeInstPin*& last);
  void GetOrCreateLayer(int32_t id, const char* name);
  qeString BoardGeomName() const;

 private:
  qeContainerMap<qeString, bool> m_reportedNames;
};

}  // namespace qeLibrary
