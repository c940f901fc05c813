// qePcbParserODBView: reads one step of an ODB++ job (a job folder, or a
// ".tgz" archive of one) into an empty board.
//
// Parse sets the board to inches, unpacks an archive, checks the job folder,
// reads the info file, the matrix (board layers), the step's profile (board
// outline), the layers' features and components files, the EDA data (nets,
// packages, pins, vias and their padstacks) and puts what no net took on the
// board, counting progress as it goes: 5 own steps for a folder, 6 for an
// archive, on top of the 7 post-read steps. Two failures are raised (code
// word 0x2000010): QEMSG_QED_ODB_INVALID_COMPRESSION when an archive cannot
// be unpacked, QEMSG_PCBPARSER_INVALIDFORMAT when the folder is no job. A
// missing job file skips its step; feature references of the EDA data that
// lead nowhere are skipped with a warning and the net is read on.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "formats/manufacturing/qePcbParserODB.h"
#include "foundation/qeContainerMap.h"
#include "geometry/qePoint.h"

namespace qeLibrary {

class qeInstComp;
class qeInstHole;
class qeInstPad;
class qeInstVia;
class qeLibStack;
class qeObjCad;

class qePcbParserODBView : public qePcbParserODB {
 public:
  explicit qePcbParserODBView(const qeFile& file);
  ~qePcbParserODBView() override;

  void Parse(qeLibBoard* board) override;
  // Everything is bound inside Parse.
  bool Bind() override { return true; }

  // The reading steps, in the order Parse runs them.
  void ReadInfo();
  void ReadMatrix();
  void ReadProfile();
  // Each layer record's features (or components) file of the step, in
  // ascending matrix row; a missing file leaves the layer empty.
  void ReadLayerFiles();
  void ReadLayerFile(qePcbTransUtilODB* record);
  // The records of one features file. Every surface, line, pad and arc takes
  // the next feature index, with a null object when it makes none, so the
  // numbering the EDA data uses stays aligned with the file.
  void ReadFeatureLines(qePcbTransUtilODB* record, const qeContainerLinear<qeString>& lines);
  // One surface from the line after its "S" up to its "SE" (or the end of
  // the file); returns the iterator after the last line used.
  qeIteratorLinear<qeString> ReadSurface(qePcbTransUtilODB* record, qeIteratorLinear<qeString> line, int32_t index);
  void ReadLine(qePcbTransUtilODB* record, const qeString& line, int32_t index);
  void ReadArc(qePcbTransUtilODB* record, const qeString& line);
  void ReadPad(qePcbTransUtilODB* record, const qeString& line, int32_t index);
  // The features no net took, put on the board without a net; the last
  // reading step.
  void PlaceUnconnectedFeatures();
  // A component layer's components file: one placed component with a
  // library component of its own per "CMP" record, kept in the record by
  // number until a package places it, and the toeprints' positions,
  // rotations and names under their pin keys ("refdes.n").
  void ReadComponents(qePcbTransUtilODB* record);
  void ReadComponentLines(qePcbTransUtilODB* record, const qeContainerLinear<qeString>& lines);
  // The step's EDA data: layer list, units, packages and nets.
  void ReadEdaData();
  void ReadEdaLines(const qeContainerLinear<qeString>& lines);
  // One "PKG" block (the token vector holds its line, `line` stands after
  // it): its outlines go to the components with this package index, which
  // then join the board. Returns the iterator at the line that ended the
  // block, which the caller reads next.
  qeIteratorLinear<qeString> ReadPackage(qeIteratorLinear<qeString> line, int32_t packageIndex, int32_t unit);
  // Places the components of one component layer that use the package.
  void PlacePackage(qePcbTransUtilODB* record, const qeContainerVector<qePcbShape*>& outlines, const qeString& name,
                    int32_t packageIndex);
  // One "NET" block with its subnets, as ReadPackage.
  qeIteratorLinear<qeString> ReadNet(qeIteratorLinear<qeString> line);
  // Layer-record lookups of the EDA data.
  qePcbTransUtilODB* ComponentLayer(bool top) const;

 protected:
  int32_t nStackCounter = 0;
  int32_t nPadCounter = 0;
  int32_t nHoleCounter = 0;
  int32_t nCompCounter = 0;

 private:
  struct stSubnet;
  // The table lines of a features or components file ("U", "@", "$",
  // "&"); false for any other line.
  bool ReadTableLine(qePcbTransUtilODB* record, const qeString& line);
  void BeginSubnet(stSubnet& subnet, const qeString& net);
  // Resolves one FID line of the subnet; false when it leads nowhere.
  bool ReadFeatureReference(stSubnet& subnet);
  void TakePinFeature(stSubnet& subnet, qePcbTransUtilODB* record, qePcbShape* shape);
  void TakeViaFeature(stSubnet& subnet, qePcbTransUtilODB* record, qePcbShape* shape);
  void EndSubnet(stSubnet& subnet);
  void EndPinSubnet(stSubnet& subnet);
  void EndViaSubnet(stSubnet& subnet);
  // A via already standing where a later via subnet of its net lands.
  struct stPlacedVia {
    qeInstVia* via = nullptr;
    qeLibStack* stack = nullptr;
    int32_t lowest = 4094;
    int32_t highest = 1;
  };
  using ViaPlace = std::tuple<std::string, int64_t, int64_t>;
  ViaPlace PlaceOfVia(const stSubnet& subnet) const;
  // The subnet's pads on layers the via has no pad on, and its hole when
  // the via has none, go to the standing via; its span grows to cover both.
  void JoinPlacedVia(stPlacedVia& placed, stSubnet& subnet);
  // Kind and span of a via padstack from the layers its features reach;
  // the index of its span.
  int32_t SetViaSpan(qeLibStack* stack, int32_t lowest, int32_t highest) const;
  // A library pad "<prefix>n" (LIB_PAD.n of a net's pins, BOARD_PAD.n of a
  // free pad) made of the shape (deleted), registered, as an instance on
  // `layer`.
  qeInstPad* MakeLibPadInstance(qePcbShape* shape, int32_t layer, const char* prefix = "LIB_PAD.");
  // A library hole "<prefix>n" (LIB_HOLE.n or BOARD_HOLE.n) made of the
  // shape (deleted), registered, as an instance on `layer`; plated unless
  // ".drill" is 1.
  qeInstHole* MakeLibHoleInstance(qePcbShape* shape, int32_t layer, const char* prefix = "LIB_HOLE.");
  // Factor from the unit of the record's features file to the board unit.
  double FeatureFactor(const qePcbTransUtilODB* record) const;
  // Copies the attribute list after a feature's ";" onto the object.
  void ApplyFeatureAttributes(qePcbTransUtilODB* record, const qeString& list, qeObjCad* object);
  // A remaining pad: a plain shape on a silkscreen layer, else a board pin
  // with a padstack of its own.
  void PlaceBoardPad(qePcbTransUtilODB* record, qePcbShape* shape);
  // The layer id of a matrix name (without case), or `missing`.
  int32_t LayerIdByName(const qeString& name, int32_t missing) const;
  // Sets the type letter and shape (owned by the record) at the index.
  void StoreFeature(qePcbTransUtilODB* record, int32_t index, const char* type, qePcbShape* shape);
  // The job folder of a folder input: the input itself when it holds a job
  // (a folder name may have a point), else the input without extension.
  void ChooseJobFolder();
  // Matrix helpers.
  void SetMatrixField(qePcbTransUtilODB* record, const qeString& line);
  void CloseLayerBlock(qePcbTransUtilODB* record);
  void FinishMatrix();

  int32_t nSignalCount = 0;
  int32_t nDocumentCount = 0;
  // The vias made from the EDA data, by net and place.
  std::map<ViaPlace, stPlacedVia> mapPlacedVia;
};

// Reads the ODB++ job at `file` into the board and runs the post-read steps.
// Raised failures propagate as the thrown level word.
void qeLoadOdbBoard(const qeFile& file, qeLibBoard* board);

}  // namespace qeLibrary
