// The board classes that typed records create, one line per class. A class
// of the board model joins the readers by adding its line here.
#include "model/qePcbLayer.h"
#include "model/qeTypedObject.h"

namespace qeLibrary {

void qeRegisterModelClasses() {
  qeRegisterTypedClass<qePcbLayer>(QE_TYPE_PCBLAYER);
}

}  // namespace qeLibrary
