// The board classes that typed records create, one line per class. A class
// of the board model joins the readers by adding its line here.
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qePcbLayer.h"
#include "model/qeTypedObject.h"

namespace qeLibrary {

void qeRegisterModelClasses() {
  qeRegisterTypedClass<qePcbLayer>(QE_TYPE_PCBLAYER);
  qeRegisterTypedClass<qeInstComp>(QE_TYPE_INSTCOMP);
  qeRegisterTypedClass<qeInstPin>(QE_TYPE_INSTPIN);
  qeRegisterTypedClass<qeInstVia>(QE_TYPE_INSTVIA);
  qeRegisterTypedClass<qeInstPad>(QE_TYPE_INSTPAD);
  qeRegisterTypedClass<qeInstHole>(QE_TYPE_INSTHOLE);
  qeRegisterTypedClass<qeLibComp>(QE_TYPE_LIBCOMP);
  qeRegisterTypedClass<qeLibStack>(QE_TYPE_LIBSTACK);
  qeRegisterTypedClass<qeLibPad>(QE_TYPE_LIBPAD);
  qeRegisterTypedClass<qeLibHole>(QE_TYPE_LIBHOLE);
}

}  // namespace qeLibrary
