// qePcbParserODBView: reads one step of an ODB++ job (a job folder, or a
// ".tgz" archive of one) into an empty board.
//
// Parse sets the board to inches, unpacks an archive, checks the job folder,
// reads the info file, the matrix (board layers) and the step's profile
// (board outline), counting progress as it goes: 5 own steps for a folder,
// 6 for an archive, on top of the 7 post-read steps. Two failures are
// raised (code word 0x2000010): QEMSG_QED_ODB_INVALID_COMPRESSION when an
// archive cannot be unpacked, QEMSG_PCBPARSER_INVALIDFORMAT when the folder
// is no job. Everything else is silent: a missing job file skips its step.
#pragma once

#include <cstdint>

#include "foundation/qeContainerMap.h"
#include "geometry/qePoint.h"
#include "formats/manufacturing/qePcbParserODB.h"

namespace qeLibrary {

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
  qeIteratorLinear<qeString> ReadSurface(qePcbTransUtilODB* record, qeIteratorLinear<qeString> line,
                                         int32_t index);
  void ReadLine(qePcbTransUtilODB* record, const qeString& line, int32_t index);
  void ReadArc(qePcbTransUtilODB* record, const qeString& line);
  void ReadPad(qePcbTransUtilODB* record, const qeString& line, int32_t index);
  // The features no net took, put on the board without a net; the last
  // reading step.
  void PlaceUnconnectedFeatures();
  // A component layer's components file.
  void ReadComponents(qePcbTransUtilODB* record);

 protected:
  int32_t nStackCounter = 0;
  int32_t nPadCounter = 0;
  int32_t nHoleCounter = 0;
  int32_t nCompCounter = 0;
  qeContainerMap<qeString, double> mapPinRotation;
  qeContainerMap<qeString, qePoint> mapPinPosition;

 private:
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
};

// Reads the ODB++ job at `file` into the board and runs the post-read steps.
// Raised failures propagate as the thrown level word.
void qeLoadOdbBoard(const qeFile& file, qeLibBoard* board);

}  // namespace qeLibrary
