// The board readers of the design view, by design kind.
//
// Format families register a factory for their kind; the view's loader asks
// the table for the kind of the document it opens, runs the reader's Parse
// into a new board and deletes the reader. A kind without a factory fails
// the load with a clear message. The table is filled once at start-up
// (qeRegisterStandardReaders) and by tests with stand-ins; registering a
// kind again replaces its factory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "formats/framework/qeReaderFactory.h"

namespace qeLibrary {

// A factory gets the input file, and for a Gerber document its Gerber and
// drill files and the view's point buffer (stReaderInput).
using qeReaderFactory = std::function<std::unique_ptr<qePcbParser>(const stReaderInput& input)>;

// Registers (or replaces, or with an empty factory removes) the reader of a
// design kind. Safe from any thread.
void qeRegisterDesignReader(int32_t kind, qeReaderFactory factory);
// The reader for the kind over the input; null when no reader is registered.
std::unique_ptr<qePcbParser> qeCreateDesignReader(int32_t kind, const stReaderInput& input);
bool qeHasDesignReader(int32_t kind);
// Registers the readers of the format families built here (".qea",
// PADS, Allegro, BoardStation, Zuken, Gerber and GDSII).
void qeRegisterStandardReaders();

}  // namespace qeLibrary
