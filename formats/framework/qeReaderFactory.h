// What a board reader is built from, and the one signature every format
// family's maker has, so that the design view can keep a table from design
// kind to maker without including the families.
#pragma once

#include <cstdint>

#include "foundation/qeContainerVector.h"
#include "foundation/qeFile.h"
#include "foundation/qeString.h"
#include "geometry/qePoint.h"

namespace qeLibrary {

class qePcbParser;

struct stReaderInput {
  // The document's input file or folder.
  qeFile file;
  // The Gerber and drill files of a Gerber import (may be null; must
  // outlive the reader).
  const qeContainerVector<qeString>* gerberFiles = nullptr;
  // The view's point buffer for flattening outlines (may be null; must
  // outlive the reader).
  qeContainerVector<qePoint>* pointBuffer = nullptr;
};

// A new reader of one design kind over the input; the caller deletes it
// (which runs the post-read steps when it was given a board).
using qeReaderFactory = qePcbParser* (*)(const stReaderInput& input);

}  // namespace qeLibrary
