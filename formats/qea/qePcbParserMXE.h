// qePcbParserMXE: the reader of the ".qea" exchange format (and, through
// the Xpedition import route, of Xpedition ".pcb" designs).
//
// Parse loads the ".qea" lines, splits each at TAB, stores each record into
// the record set (qePcbTransUtilQEA) and then calls Bind. Enum words become
// codes through exact word tables (an unknown word gives 0); layer fields
// become layer identifiers, creating the board layers they name.
//
// A missing, unreadable or empty input is raised as an error: a load never
// ends in an empty board reported as success.
//
// Files come in two layouts: the one Xpedition's exporter writes (the
// import layout) and the one our own writer writes for the Allegro import
// scripts (the export layout). The export layout is known by its header
// ("QEA Version") or, without one, by its bottom layer numbered 4094 or a
// padstack whose flip field is a flag;
// its records are then read by their own fields, so that a written board
// reads back whole.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeFile.h"
#include "foundation/qeString.h"
#include "foundation/qeTextHash.h"
#include "formats/framework/qePcbParser.h"
#include "formats/qea/qePcbTransUtilQEA.h"

namespace qeLibrary {

class qePcbLayer;
class qeXpeditionServer;
class qeInstPin;
class qeLibComp;
struct stCOMP_QEA;
class qePcbShape;
class qePcbLabel;
struct stLABEL_QEA;
class qeNetFill;
class qeNetShape;
class qeNetTie;
struct stPADLIB_QEA;
struct stHOLELIB_QEA;
struct stSTACKLIB_QEA;

// Exact word -> code table, looked up without building a string. Hashed:
// every line asks it for its keyword, and most records for a word or two.
using qeQeaWordTable = std::unordered_map<std::string, uint32_t, qeTextViewHash, std::equal_to<>>;

// The fields of the current line: views into the line, valid while it is.
class qeQeaTokens {
 public:
  void Split(std::string_view line);
  int32_t GetCount() const { return static_cast<int32_t>(m_fields.size()); }
  std::string_view GetAt(int32_t index) const { return m_fields[static_cast<size_t>(index)]; }

 private:
  std::vector<std::string_view> m_fields;
};

constexpr int32_t QE_KIND_XPEDITION = 0x30000;
// The oldest exporter whose files this reader understands.
constexpr int32_t QE_QEA_MIN_VERSION = 20180629;

class qePcbParserMXE : public qePcbParser {
 public:
  explicit qePcbParserMXE(const qeFile& file);
  ~qePcbParserMXE() override;

  void Parse(qeLibBoard* board) override;
  bool Bind() override;

  // The automation server the Xpedition route drives (none: ".pcb" inputs
  // fail as when Xpedition is not installed). Not owned.
  void SetXpeditionServer(qeXpeditionServer* server) { pXpedition = server; }

  const qePcbTransUtilQEA& GetRecords() const { return utilQEA; }
  int32_t GetBottomLayer() const { return nBottomLayer; }
  const qeFile& GetQeaFile() const { return fileQEA; }
  // True once the file showed itself to be in the export layout.
  bool IsExportLayout() const { return bExportLayout; }

  // ---- record reading (public so that tests can drive single lines) -----
  // Reads one line of the file as the record loop does.
  void ReadLine(const qeString& line);
  bool DispatchRecord(uint32_t code);
  bool CheckTokenCount(int32_t count, int32_t min, int32_t max);
  uint32_t ResolveLayer(const qeString& field);
  uint32_t ResolveLayer(std::string_view field);
  qePcbLayer* FindOrCreateLayer(const qeString& name, uint32_t id);

 protected:
  // Loads the ".qea" file into bytesQEA, through the Xpedition route for a
  // ".pcb" input; raises on every failure.
  bool PrepareInput();

 private:
  void InitTables();
  void Announce(const char* text);
  uint32_t Word(const qeQeaWordTable& table, int index) const;
  // The field without its quotes (a missing field reads as "").
  void SetText(qeString& out, int index) const;
  double Real(int index) const;
  // A coordinate or size, in the unit of the record it belongs to (the
  // last library or layout record read), kept within the physical range.
  double Length(int index) const { return PhysicalLength(Real(index), nLengthUnit); }
  int32_t Int(int index) const;
  // A record count announced by the file, used to size a list: never
  // negative, and all counts of one file together never exceed its lines
  // (each announced record takes a line of its own), so a corrupt count
  // cannot make the reader allocate beyond what the file could hold.
  int32_t Count(int index);
  bool Bool(int index) const;
  bool Has(int index) const { return index < vecToken.GetCount(); }
  int32_t BottomAware(int32_t number) const;
  // The net a NET record of the export layout continues: its fill block
  // repeats the name of its routing block.
  stNET_QEA* ExportNet();
  void LoadQeaLines(bool exported);

  void ParseStackup();
  void ParseLayer();
  void ParseLibrary();
  void ParsePadLib();
  void ParseHoleLib();
  void ParseStackLib();
  void ParsePad();
  void ParseHole();
  void ParseCompLib();
  void ParsePin();
  void ParseLayout();
  void ParseComp();
  void ParseProp();
  void ParseNet();
  void ParseTrace();
  void ParseFill();
  void ParseVia();
  void ParseTear();
  void ParseTie();
  void ParseLabel();
  void ParseShape();
  void ParseVoid();
  void ParsePoint();
  void ParseEnd();
  void ParseComment();
  void FillShape(stSHAPE_QEA* shape, int context);

  void BindStackup();
  void BindLibrary();
  void BindPad(const stPADLIB_QEA& record);
  void BindHole(const stHOLELIB_QEA& record);
  void BindStack(const stSTACKLIB_QEA& record);
  void BindCompLib(const stCOMPLIB_QEA& record);
  void BindBoard();
  void BindBoardGeometryPins();
  void BindComponents();
  void BindVia(const stVIA_QEA& record, const qeString& net);
  qeInstPin* MakePin(const stPIN_QEA& record) const;
  // The padstack copy an inner-layer pin uses ("%s_L%d"), made on first use.
  qeString InnerStackName(const qeString& stack, int32_t layer);
  qeLibComp* MakeEditedCompLib(const stCOMP_QEA& record, const qeLibComp& base, int32_t layer);
  qePcbShape* MakeShape(const stSHAPE_QEA& record) const;
  // Texts: "RefDes" kind 2, "PartNumber" kind 4, others `otherKind`.
  qePcbLabel* MakeLabel(const stLABEL_QEA& record, int32_t otherKind) const;
  void BindNets();
  void BindTrace(const stTRACE_QEA& record, const qeString& net);
  void BindFill(const stSHAPE_QEA& record, const qeString& net);
  void BindTie(const stTIELEG_QEA& record);
  void BindTear(const stTRACE_QEA& record, const qeString& net);
  qeNetFill* FindFillFor(const stSHAPE_QEA& record) const;
  qeNetShape* MakeNetShape(const stSHAPE_QEA& record, const qeString& net) const;
  int32_t BoardLayer(uint32_t layer) const;

  qePcbTransUtilQEA utilQEA;
  int32_t nUserLayer = 0;
  int32_t nLayerCount = 0;
  int32_t nBottomLayer = 0;
  qeQeaWordTable mapRecord;  // the keyword table, for lookups by view
  qeQeaWordTable mapTool, mapUnit, mapLayerType, mapPadKind, mapPadSymbol,
      mapShapeKind, mapDrill, mapStackKind, mapPackage, mapClass, mapSide, mapLayerWord, mapFlip;
  qeContainerMap<uint32_t, qeString> mapLayerName;
  qeQeaTokens vecToken;
  int32_t nContext = 0;
  int32_t nLengthUnit = 1;  // millimetres until a record names its unit
  // Records the counts may still announce (see Count); lines fed one by one
  // without a file share a fixed allowance.
  int32_t nCountBudget = 1 << 16;
  qeFile fileQEA;
  // The ".qea" file in memory, and how many lines it holds (empty lines
  // not counted).
  std::string bytesQEA;
  size_t nLineCount = 0;
  bool bExportLayout = false;
  std::unordered_map<std::string, int32_t> mapExportNet;  // name -> index in utilQEA.nets
  bool bFirstPadLib = true, bFirstHoleLib = true, bFirstStackLib = true, bFirstCompLib = true,
       bFirstComp = true, bFirstNet = true;
  qeXpeditionServer* pXpedition = nullptr;

  // Binding of one net's fills: the fills ties and shapes may attach to,
  // and the ties by the first point of their legs (z: the layer).
  qeNetFill* pParentFill = nullptr;
  std::vector<qeNetFill*> vecNetFill;
  // (a net has few ties; points match within the usual tolerance)
  std::vector<std::pair<qePoint, qeNetTie*>> mapTie;
  // Edited copies made so far per cell name.
  std::map<std::string, int32_t> mapEditCount;
};

// Reads the ".qea" file into the board, whose managers are attached, and
// runs the post-read steps. A file that cannot be read is reported and its
// error raised, as by Parse.
void qeLoadQeaBoard(const qeFile& file, qeLibBoard* board);

}  // namespace qeLibrary
