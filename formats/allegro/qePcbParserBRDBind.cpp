// Binding of the Allegro records into the board. The record reading ends
// here for now: the binding steps follow in this file.
#include "formats/allegro/qePcbParserBRD.h"

namespace qeLibrary {

bool qePcbParserBRD::Bind() { return true; }

}  // namespace qeLibrary
