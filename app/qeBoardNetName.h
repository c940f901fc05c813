// The net a board object belongs to, by name: a design net's own name, a
// pin's or via's net name, a fill's or net segment's net name.
#pragma once

#include "model/qeCadPart.h"
#include "model/qeInstVia.h"
#include "model/qeNetSeg.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

// Empty for objects of no net (and for an object of a net without a name).
inline qeString qeBoardNetName(const qeObjCad& object) {
  switch (object.GetTypeCode()) {
    case QE_TYPE_CADNET:
      return static_cast<const qeCadNet&>(object).GetNetName();
    case QE_TYPE_INSTPIN:
    case QE_TYPE_INSTVIA:
      return static_cast<const qeInstVia&>(object).GetNetName();
    case QE_TYPE_NETFILL:
    case QE_TYPE_NETSEG:
    case QE_TYPE_NETSEGARC:
    case QE_TYPE_NETSEGWIRE:
      return static_cast<const qePcbNet&>(object).GetNetName();
    default:
      return qeString();
  }
}

}  // namespace qeLibrary
