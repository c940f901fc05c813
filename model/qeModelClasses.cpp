// The board classes that typed records create, one line per class. A class
// of the board model joins the readers by adding its line here.
#include "model/qeGbrLine.h"
#include "model/qeGbrPolygon.h"
#include "model/qeGbrShape.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbLayer.h"
#include "model/qePcbReview.h"
#include "model/qeTypedObject.h"

namespace qeLibrary {

void qeRegisterModelClasses() {
  qeRegisterTypedClass<qePcbDim>(QE_TYPE_PCBDIM);
  qeRegisterTypedClass<qePcbReview>(QE_TYPE_PCBREVIEW);
  // Aperture shapes share this code; their apertures read them directly.
  qeRegisterTypedClass<qePcbShape>(QE_TYPE_PCBSHAPE);
  qeRegisterTypedClass<qePcbLabel>(QE_TYPE_PCBLABEL);
  qeRegisterTypedClass<qePcbLayer>(QE_TYPE_PCBLAYER);
  qeRegisterTypedClass<qeGbrShape>(QE_TYPE_GBRSHAPE);
  qeRegisterTypedClass<qeGbrPolygon>(QE_TYPE_GBRPOLYGON);
  qeRegisterTypedClass<qeGbrLine>(QE_TYPE_GBRLINE);
}

}  // namespace qeLibrary
