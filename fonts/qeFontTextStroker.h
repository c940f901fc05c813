// The stroke-font engine behind the labels' text stroker.
#pragma once

namespace qeLibrary {

// Registers the stroke-font engine as the process-wide text stroker of the
// labels (qeSetTextStroker). The application calls it once at start-up,
// before any design is loaded; calling it again changes nothing.
void qeRegisterFontTextStroker();

}  // namespace qeLibrary
