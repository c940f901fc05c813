// qePcbWriterPAD: writes a board as a PADS ASCII file (".asc").
//
// Export converts the prepared copy of the board (qePcbWriter) into the
// intermediate PADS objects of `tuPad`, step by step, and prints them
// (qePcbTransUtilPAD::WriteAscii). The caller sets the options on `tuPad`
// before Export: `nVersion` (0x40002 "V4.0" .. 0x4000c "V10.0"; any other
// code is written as V5.0 throughout) and `dGrid` (the copper line width in
// basic units). After Export, `tuPad.b250L` tells whether PADS Layout must
// raise its layer limit to import the file.
#pragma once

#include <cstdint>

#include "formats/framework/qePcbWriter.h"
#include "formats/pads/qePcbTransUtilPAD.h"
#include "foundation/qeContainerMap.h"
#include "foundation/qeString.h"

namespace qeLibrary {

class qeFile;

class qePcbWriterPAD : public qePcbWriter {
 public:
  explicit qePcbWriterPAD(const qeLibBoard* pBoard);
  ~qePcbWriterPAD() override;

  // One option word; the PADS writer has none and ignores it.
  void SetOption(int32_t) override {}
  // Converts, then writes; false (reported) when a stage failed.
  bool Export(qeFile* file) override;

  // Sections WriteAscii writes: 63, all.
  int32_t nSectionMask = 63;
  // The board's kind when it is a PADS version code below V10.0, else V5.0.
  int32_t nSourceVersion = QE_PADS_V5_0;
  int32_t nSourceUnit = 0;
  qeContainerMap<qeString, int32_t> mapName1;
  qeContainerMap<qeString, int32_t> mapName2;
  qePcbTransUtilPAD tuPad;
};

}  // namespace qeLibrary
