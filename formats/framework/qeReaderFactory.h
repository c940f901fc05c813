// What a board reader is built from, and the one signature every format
// family's maker has; the design view's table from design kind to reader
// (view/qeDesignReaders.h) wraps these makers.
#pragma once

#include <cstdint>

#include "foundation/qeContainerVector.h"
#include "foundation/qeFile.h"
#include "foundation/qeString.h"
#include "geometry/qePoint.h"

namespace qeLibrary {

class qePcbParser;

struct stReaderInput {
  // The document's input file or folder (must outlive the reader).
  const qeFile* file = nullptr;
  // The Gerber and drill files of a Gerber import (may be null; must
  // outlive the reader).
  const qeContainerVector<qeString>* gerberFiles = nullptr;
  // The view's point buffer for flattening outlines (may be null; must
  // outlive the reader).
  qeContainerVector<qePoint>* pointBuffer = nullptr;
};

// A new reader of one design kind over the input; the caller deletes it
// (which runs the post-read steps when it was given a board).
using qeReaderMaker = qePcbParser* (*)(const stReaderInput& input);

}  // namespace qeLibrary
