// The board classes that typed records create, one line per class. A class
// of the board model joins the readers by adding its line here.
#include "model/qeGbrLine.h"
#include "model/qeGbrPolygon.h"
#include "model/qeGbrShape.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTie.h"
#include "model/qeNetTrace.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbLayer.h"
#include "model/qePcbReview.h"
#include "model/qeTypedObject.h"

namespace qeLibrary {

// Has to run before typed records are read, since it ties each type code to the class made for it.
// The compiler does not check that a class and its code belong together, so a swapped pair would
// build and then create the wrong object.
void qeRegisterModelClasses() {
  qeRegisterTypedClass<qePcbDim>(QE_TYPE_PCBDIM);
  qeRegisterTypedClass<qePcbReview>(QE_TYPE_PCBREVIEW);
  // Aperture shapes share this code; their apertures read them directly.
  qeRegisterTypedClass<qePcbShape>(QE_TYPE_PCBSHAPE);
  qeRegisterTypedClass<qePcbLabel>(QE_TYPE_PCBLABEL);
  qeRegisterTypedClass<qePcbLayer>(QE_TYPE_PCBLAYER);
  qeRegisterTypedClass<qeInstComp>(QE_TYPE_INSTCOMP);
  qeRegisterTypedClass<qeInstPin>(QE_TYPE_INSTPIN);
  qeRegisterTypedClass<qeInstVia>(QE_TYPE_INSTVIA);
  qeRegisterTypedClass<qeInstPad>(QE_TYPE_INSTPAD);
  qeRegisterTypedClass<qeInstHole>(QE_TYPE_INSTHOLE);
  // The codes of qeLibComp, qeLibStack, qeLibPad and qeLibHole are the four that qeMgrPcbLib sorts
  // into its vectors and maps.
  qeRegisterTypedClass<qeLibComp>(QE_TYPE_LIBCOMP);
  // qeMgrPcbLib has no case for this code, so its Add functions refuse an item that reports it.
  qeRegisterTypedClass<qeLibBoard>(QE_TYPE_LIBBOARD);
  qeRegisterTypedClass<qeLibStack>(QE_TYPE_LIBSTACK);
  qeRegisterTypedClass<qeLibPad>(QE_TYPE_LIBPAD);
  qeRegisterTypedClass<qeLibHole>(QE_TYPE_LIBHOLE);
  // The code here must match the one the class gives itself: the qeNetFill constructor passes
  // QE_TYPE_NETFILL to its base, and qeNetShape::Reset sets QE_TYPE_NETSHAPE.
  qeRegisterTypedClass<qeNetFill>(QE_TYPE_NETFILL);
  qeRegisterTypedClass<qeNetShape>(QE_TYPE_NETSHAPE);
  qeRegisterTypedClass<qeNetTie>(QE_TYPE_NETTIE);
  qeRegisterTypedClass<qeNetTear>(QE_TYPE_NETTEAR);
  qeRegisterTypedClass<qeNetTrace>(QE_TYPE_NETTRACE);
  qeRegisterTypedClass<qeNetSeg>(QE_TYPE_NETSEG);
  qeRegisterTypedClass<qeNetSegGuide>(QE_TYPE_NETSEGGUIDE);
  qeRegisterTypedClass<qeNetSegWire>(QE_TYPE_NETSEGWIRE);
  qeRegisterTypedClass<qeNetSegArc>(QE_TYPE_NETSEGARC);
  qeRegisterTypedClass<qeGbrShape>(QE_TYPE_GBRSHAPE);
  qeRegisterTypedClass<qeGbrPolygon>(QE_TYPE_GBRPOLYGON);
  qeRegisterTypedClass<qeGbrLine>(QE_TYPE_GBRLINE);
}

}  // namespace qeLibrary
