// qePcbParserZKN: the reader of Zuken designs.
//
// Zuken's own design files are never read directly: Board Designer ".pcb"
// designs are converted by the vendor programs "ftout", "pcout" and
// "partback", Design Force ".dsgn" designs by "DFascout.exe", into three
// parenthesised keyword files, which are then tokenized into trees and
// bound into the board. Keyword files that already lie beside each other
// (".ftf", ".pcf", ".prf", ".dsgf", ".cdf") are read as they are.
//
// The files by role: ftf (".ftf": pads, padstacks, footprints), pcf (".pcf"
// or ".dsgf": header, technology, board layout, nets) and prf (".prf" or
// ".cdf": parts).
//
// A conversion runs in a private folder of its own: the programs get
// argument vectors (never a shell), are found on PATH (never in the current
// folder), and everything they write is removed once the trees are built or
// the conversion failed, so no file beside the design is ever written.
//
// Every failure is raised with qeMsgThrow: logged at error level and shown
// as a stop (0x10) or exclamation (0x30) box.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "formats/framework/qePcbParser.h"
#include "formats/zuken/qePcbTransUtilZKN.h"
#include "formats/zuken/qeZukenGeometry.h"
#include "formats/zuken/qeZukenNode.h"
#include "formats/zuken/qeZukenTokenizer.h"

namespace qeLibrary {

class qeGfxLabel;
class qeGfxShape;
class qeInstComp;
class qeInstPin;
class qeLibComp;
class qeLibStack;
class qeObjCad;
class qePcbDim;
class qePolygon;

constexpr int32_t QE_KIND_ZUKEN = 0x50000;
// Kind bits a padstack gets when a via, or a component pin, uses it.
constexpr uint32_t QE_ZUKEN_VIA_STACK = 0x1000000;
constexpr uint32_t QE_ZUKEN_PIN_STACK = 0x2000000;
// Box styles of the raised failures.
constexpr uint32_t QE_ZUKEN_STOP = 0x10;
constexpr uint32_t QE_ZUKEN_EXCLAMATION = 0x30;
// Default installation folder of Design Force and its registry key.
constexpr const char* QE_ZUKEN_DF_KEY = "SOFTWARE\\ZUKEN\\Design Force";
constexpr const char* QE_ZUKEN_DF_DEFAULT_ROOT = "C:\\Program Files\\Zuken\\CR-8000\\Design Force";

// True when the file at `path` begins with the eight bytes of a Board
// Designer design (00 8F C3 90 00 00 00 00).
bool qeIsZukenPcbFile(const qeString& path);

// The sides a layer reference is resolved for.
struct stZukenSide {
  bool through = false;   // a through-hole item: footprint maps A_THRU and B_THRU
  bool top = true;        // side A, else side B
  bool forceTop = false;  // a bottom-side reference to a layer below the reader's classes goes to layer 1
};

// Settings of the design's dimensions.
struct stZukenDimensionParameters {
  double arrowLength = 0;
  double arrowAngle = 0;
  double dotDiameter = 0;
  double textFrameOffset = 0;
  double arrowOffset = 0;
  double dimAssistOffset = 0;
  double dimLineWidth = 0;
  bool drawTextFrame = false;
  bool textClip = false;
  std::string standard;
};

class qePcbParserZKN : public qePcbParser {
 public:
  explicit qePcbParserZKN(const qeFile& file);
  ~qePcbParserZKN() override;

  // Reads everything into the board; failures are raised, never returned.
  void Parse(qeLibBoard* board) override;
  // All binding happens inside Parse.
  bool Bind() override { return true; }

  // ---- input ----
  // Chooses the three keyword files, converting a ".pcb" or ".dsgn" design
  // first; raises on failure.
  void ConvertInput();
  const std::string& GetFtfPath() const { return m_ftfPath; }
  const std::string& GetPcfPath() const { return m_pcfPath; }
  const std::string& GetPrfPath() const { return m_prfPath; }
  const std::string& GetCopyPath() const { return m_copyPath; }
  bool IsTemporary() const { return m_temporary; }

  // ---- keyword trees ----
  // Builds the ftf, pcf and prf trees from the three files; raises on a
  // file that cannot be read or is damaged.
  void Tokenize();
  // One file's text into the tree of its role (tests and benchmarks feed
  // texts directly); false with `error` on damage.
  bool TokenizeText(std::string_view text, int32_t role, stZukenSyntaxError* error = nullptr);
  // Remembers a section node; true when the name is a section keyword.
  bool RegisterSection(qeZukenNode* node);
  void FreeTrees();
  qeZukenNode* GetRoot(int32_t role) const;
  qeZukenNode* GetSection(std::string_view name) const;

  // ---- value readers ----
  static qeString GetKeywordValue(qeZukenNode* node, std::string_view keyword, int32_t index);
  // Value 0 of the keyword as a number; 0 when absent or no number.
  static double GetKeywordNumber(qeZukenNode* node, std::string_view keyword);
  // x and y of a "pt" of exactly two values; false otherwise.
  static bool ReadExactPoint(const qeZukenNode* pt, qePoint& point);
  static bool IsFlagOn(std::string_view text) { return qeIsZukenTrue(text); }
  static bool ReadPoint(qeZukenNode* node, qePoint& point);
  static bool AddProperties(qeZukenNode* node, qeObjCad* object);

  // ---- binding steps (each answers false on a missing section) ----
  bool BindHeader();
  bool BindLayers();
  bool BindNonConductiveLayers();
  bool BindConductiveLayers();
  bool BindFootprintLayers();
  bool BindCorrespondences(qeZukenNode* map, qeZukenLayerTable::FootMap& footMap, std::string_view side);
  bool CreateKindLayers();
  bool BindPads();
  bool BindPad(qeZukenNode* entry);
  bool BindPadstacks();
  bool BindPadstack(qeZukenNode* entry, qeLibStack* existing);
  bool BindPadstackHole(qeZukenNode* entry, qeLibStack* stack, bool plated);
  bool BindPadSets(qeZukenNode* entry, qeLibStack* stack, bool through);
  bool AddPadOfKind(qeZukenNode* kind, qeLibStack* stack, uint32_t code);
  bool BindParameters();
  // ---- components ----
  // Every placed component with a library component of its own; false
  // only without a pcf tree.
  bool BindComponents();
  bool BindComponent(qeZukenNode* entry);
  bool BindLibraryPins(qeZukenNode* entry, qeLibComp* library, qeInstComp* component);
  bool BindComponentPins(qeZukenNode* entry, qeInstComp* component, qeLibComp* library);
  bool BindPinLayout(qeZukenNode* layout, qeInstPin* pin);
  bool BindComponentVias(qeZukenNode* entry, qeInstComp* component, qeLibComp* library);
  bool BindComponentTexts(qeZukenNode* entry, qeInstComp* component);
  // Fills the part's attributes from its entry in the prf tree.
  bool AddPartProperties(qeObjCad* object, const qeString& partName);

  // ---- board layout and nets ----
  // The layer entries of a layout section into `owner` (the board, or the
  // library component of `component`); false when an entry's layer cannot
  // be resolved or there is no section.
  bool BindBoardLayout(qeZukenNode* layout, qeLibComp* owner, qeInstComp* component = nullptr,
                       bool forceTop = false, bool bottom = false);
  bool BindConductorItems(qeZukenNode* entry, qeLibBoard* board);
  bool BindBoardVias(qeZukenNode* entry, qeLibComp* owner, uint32_t code);
  bool BindLayerFigures(qeZukenNode* entry, qeLibComp* owner, qeInstComp* component, uint32_t code,
                        bool bottom);
  bool BindNets();

  // ---- dimensions ----
  bool BindDimension(qeZukenNode* node, qePcbDim* dimension);
  bool BindAngleDimension(qeZukenNode* node, qePcbDim* dimension);
  bool BindLinearDimension(qeZukenNode* node, qePcbDim* dimension);
  bool BindRadiusDimension(qeZukenNode* node, qePcbDim* dimension);
  bool BindDiameterDimension(qeZukenNode* node, qePcbDim* dimension);
  bool MakeArrowShape(const qePoint& tip, const qePoint& axis, const qeString& name, qeGfxShape* shape,
                      bool reversed) const;
  bool AddArrowHead(const qePoint& tip, const qePoint& axis, const qeString& name, qePolygon* outline,
                    bool reversed) const;
  static bool ReadDimensionTerminal(qeZukenNode* terminal, qeString& shapeName, double& lineLength,
                                    qePoint* arrowPoint);
  bool BindDimensionText(qeZukenNode* node, qePcbDim* dimension, qeGfxLabel* label);
  stZukenDimensionParameters& GetDimensionParametersForEdit() { return m_dimension; }

  // ---- layer references ----
  // The code of the reference under `entry` (kind word `kind`, name `name`);
  // false when it cannot be resolved. `side` null: no side flags.
  bool ResolveLayer(qeZukenNode* entry, std::string_view kind, std::string_view name, uint32_t& code,
                    const stZukenSide* side);
  // The layer code of a footprint layer of a side; 0 when unknown.
  uint32_t FindFootprintLayerCode(std::string_view side, std::string_view name);

  // ---- shapes ----
  bool ReadShape(qeZukenNode* node, qeGfxShape& shape, const stZukenPlacement* placement);

  qePcbTransUtilZKN& GetTransUtil() { return m_util; }
  qeZukenLayerTable& GetLayerTable() { return m_util.GetLayerTable(); }
  int32_t GetConductiveCount() const { return m_conductiveCount; }
  const std::string& GetErrorText() const { return m_errorText; }
  const stZukenDimensionParameters& GetDimensionParameters() const { return m_dimension; }
  // Footprint-layer names of the board's top, bottom and inner conductive
  // layers: through-hole (A_THRU) and surface (A).
  const std::string& GetFootName(bool through, int which) const;

 private:
  void Step(const char* text);
  void Advance();
  void IConvertBoardDesigner();
  void IConvertDesignForce();
  void IFinalCheck();
  bool IMakeWorkFolder();
  void IRemoveConversion();
  [[noreturn]] void IRaiseRemoving(uint32_t style, const qeString& text);
  void ITokenizeFile(const std::string& path, int32_t role);

  std::string m_errorText;
  std::string m_ftfPath, m_pcfPath, m_prfPath, m_copyPath;
  std::string m_workFolder;  // the private folder of a conversion
  bool m_temporary = false;
  int32_t m_conductiveCount = 0;
  // [0] through, [1] surface; top, bottom, inner.
  std::string m_footNames[2][3];
  stZukenDimensionParameters m_dimension;

  qeZukenTree m_trees[3];  // by role - 1: pcf, ftf, prf
  // Section keyword -> (node, file role), so that reading a file again
  // forgets the sections of its old tree.
  std::map<std::string, std::pair<qeZukenNode*, int32_t>, std::less<>> m_sections;
  qeZukenNode* m_technology = nullptr;
  int32_t m_tokenizingRole = 0;
  // Bytes of keyword text read; the padstacks may place at most about one
  // pad per byte, so a hostile layer count cannot multiply them without end.
  int64_t m_inputBytes = 0;
  int64_t m_padsPlaced = 0;
  qeZukenTokenizer m_tokenizer;
  qePcbTransUtilZKN m_util;

  // Components.
  void IEnsureDesignNet(const qeString& name);
  int32_t IViaSpan(qeZukenNode* entry, qeLibStack* stack, bool& skip) const;
  // A span's layer number cut to the conductive layers 1..n.
  int32_t IBoundSpan(int32_t number) const;
  void ReportSpanCut(int32_t first, int32_t last) const;
  qeZukenNode* IFindPrfNode(std::string_view name);
  // Names given to library components here: later components choose free ones.
  std::map<std::string, qeLibComp*, std::less<>> m_libComps;
  // Per footprint name: the number to try first for its next copy.
  std::map<std::string, int32_t, std::less<>> m_nextSuffix;
  // First node of each name in the prf tree (pre-order), built on first use.
  std::map<std::string, qeZukenNode*, std::less<>> m_prfIndex;
  bool m_prfIndexed = false;
};

}  // namespace qeLibrary
