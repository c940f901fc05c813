// Turning the PADS records into board objects.
#include "formats/pads/qePcbParserPAD.h"

namespace qeLibrary {

// The records stay in utilPad until the binding consumes them.
bool qePcbParserPAD::Bind() {
  StepProgress();
  return true;
}

}  // namespace qeLibrary
