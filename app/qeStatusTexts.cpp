/*
 * Turns a design object or a selection into one status line. The object's type code selects the
 * cast and a catalogue key, layer ids pass through the caller's map, and qeStatusFormat fills the
 * looked-up text. A selection of one takes the same path; several objects give a summed length
 * when all are net segments, otherwise a count. Nothing is stored between calls, and the objects
 * are only read.
 */
#include "app/qeStatusTexts.h"

#include <cmath>
#include <cstdarg>
#include <string>

#include "foundation/qeMsg.h"
#include "model/qeCadPart.h"
#include "model/qeGbrAperture.h"
#include "model/qeGbrLine.h"
#include "model/qeGbrObject.h"
#include "model/qeGbrPolygon.h"
#include "model/qeGbrShape.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibStack.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qeSchGfx.h"
#include "model/qeSchInst.h"
#include "model/qeSchNet.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

namespace {

// Compared with the type code of a shape's owner, to show the shape as "Review".
constexpr uint32_t kTypeReview = 0x01020102;

// A Gerber coordinate: "%f" without trailing zeros and point.
std::string GerberNumber(double value) {
  // "%f" writes six decimals: 1.5 arrives as "1.500000" and leaves as "1.5", 2 arrives as
  // "2.000000" and leaves as "2".
  std::string text = static_cast<const char*>(qeMsgFormat("%f", value));
  // Zeros may go only behind a point; without this test a text such as "100" would shrink to "1".
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  return text;
}

std::string GerberPoint(const qePoint& p) { return GerberNumber(p.x) + " : " + GerberNumber(p.y); }

// Straight distance between the two ends; also used for guides and for the sum over a selection.
double SegmentLength(const qeNetSeg& seg) { return std::hypot(seg.end.x - seg.start.x, seg.end.y - seg.start.y); }

}  // namespace

// The compiler cannot check the arguments against a text found at run time. The last letters of a
// key list them in order: SFFD takes a string, two doubles and an int. Callers therefore cast
// strings to const char* and counts to int; another type or order is undefined behaviour.
qeString qeStatusFormat(const char* key, ...) {
  qeString format = qeMsgLookup(key);
  va_list args;
  va_start(args, key);
  // An empty catalogue text is replaced by "", so the formatter gets a valid format string in that
  // case too.
  qeString text = qeMsgFormatV(format.IsEmpty() ? "" : static_cast<const char*>(format), args);
  va_end(args);
  return text;
}

qeString qeStatusObjectText(const qeObjCad* object, int conductorCount, const qeStatusLayerMap& map,
                            const qeCadPcb* board) {
  if (!object) return qeString("");
  // A map that knows the bottom may answer its id again: the bottom then
  // still shows as the count.
  auto layer = [&](int32_t id) -> int32_t {
    // `shown` is set back to the id when the map answers false, as the map may have written to it
    // before giving up. With 6 conductor layers, 4094 shows as 6 and an unmapped 3 stays 3.
    int32_t shown = id;
    if (!map || !map(id, shown)) shown = id;
    return shown == 4094 ? conductorCount : shown;
  };
  // The casts below are unchecked, so an object's type code must match its real class.
  switch (object->GetTypeCode()) {
    case QE_TYPE_CADNET: {
      auto* net = static_cast<const qeCadNet*>(object);
      return qeStatusFormat("QEMSG_STATUS_NET_S", static_cast<const char*>(net->GetNetName()));
    }
    case QE_TYPE_NETSEG: {
      auto* seg = static_cast<const qeNetSeg*>(object);
      return qeStatusFormat("QEMSG_STATUS_SEG_SFFD", static_cast<const char*>(seg->GetNetName()), SegmentLength(*seg),
                            seg->width, layer(seg->GetLayer()));
    }
    case QE_TYPE_NETSEGGUIDE: {
      auto* guide = static_cast<const qeNetSegGuide*>(object);
      return qeStatusFormat("QEMSG_STATUS_GUIDE_SFFDD", static_cast<const char*>(guide->GetNetName()),
                            SegmentLength(*guide), guide->width, layer(guide->GetStartLayer()),
                            layer(guide->GetEndLayer()));
    }
    case QE_TYPE_INSTCOMP: {
      auto* comp = static_cast<const qeInstComp*>(object);
      qePoint at = comp->GetOrigin();
      return qeStatusFormat("QEMSG_STATUS_COMP_SSSDFF", static_cast<const char*>(comp->GetRefDes()),
                            static_cast<const char*>(comp->GetGeometryName()),
                            static_cast<const char*>(comp->GetValue()), layer(comp->GetLayer()), at.x, at.y);
    }
    case QE_TYPE_INSTPIN: {
      auto* pin = static_cast<const qeInstPin*>(object);
      const qeLibStack* stack = pin->GetLibStack();
      // A pin without a stack gets no flags, and so shows its number and a layer span.
      uint32_t flags = stack ? stack->GetKindFlags() : 0;
      // Bit 0 selects the text that leaves out the pin number and names just the net.
      qeString text = (flags & 1)
                          ? qeStatusFormat("QEMSG_STATUS_PINNONAME_S", static_cast<const char*>(pin->GetNetName()))
                          : qeStatusFormat("QEMSG_STATUS_PIN_SS", static_cast<const char*>(pin->GetPinNumber()),
                                           static_cast<const char*>(pin->GetNetName()));
      // With this bit the pin shows one layer, without it the first and last layer of its span.
      // The pieces are appended in the order name, layers, position.
      if (flags & 0x10000) {
        text += qeStatusFormat("QEMSG_STATUS_PINLAYER_D", layer(pin->GetLayer()));
      } else {
        int32_t first = 0, last = 0;
        // A failed call may have written one of the two, so both go back to 0 before they are
        // mapped.
        if (!pin->GetLayerSpan(first, last, conductorCount)) first = last = 0;
        text += qeStatusFormat("QEMSG_STATUS_PINTHROUGH_DD", layer(first), layer(last));
      }
      qePoint at = pin->GetOrigin();
      text += qeStatusFormat("QEMSG_STATUS_POSITION_FF", at.x, at.y);
      return text;
    }
    case QE_TYPE_NETFILL: {
      auto* fill = static_cast<const qeNetFill*>(object);
      return qeStatusFormat("QEMSG_STATUS_FILL_SD", static_cast<const char*>(fill->GetNetName()),
                            layer(fill->GetLayer()));
    }
    case QE_TYPE_INSTVIA: {
      auto* via = static_cast<const qeInstVia*>(object);
      qePoint at = via->GetOrigin();
      return qeStatusFormat("QEMSG_STATUS_VIA_SDDFF", static_cast<const char*>(via->GetNetName()),
                            layer(via->GetStartLayer()), layer(via->GetEndLayer()), at.x, at.y);
    }
    case QE_TYPE_PCBLABEL: {
      auto* label = static_cast<const qePcbLabel*>(object);
      // A qeGfxLabel is itself a qeString holding the label's text; the cast below picks that
      // text, while `name` is a separate member.
      const qeGfxLabel& gfx = *label;
      return qeStatusFormat("QEMSG_STATUS_LABEL_SSFFFF", static_cast<const char*>(static_cast<const qeString&>(gfx)),
                            static_cast<const char*>(gfx.name), gfx.angle, gfx.strokeWidth, gfx.position.x,
                            gfx.position.y);
    }
    case QE_TYPE_PCBSHAPE: {
      const qeObject* owner = object->GetOwner();
      // The owner decides the word: none gives an empty one, and an owner of a type not listed
      // here gives "Shape".
      const char* kind = !owner                                     ? ""
                         : owner->GetTypeCode() == kTypeReview      ? "Review"
                         : owner->GetTypeCode() == QE_TYPE_INSTCOMP ? "Component"
                                                                    : "Shape";
      return qeStatusFormat("QEMSG_STATUS_SHAPE_S", kind);
    }
    case QE_TYPE_PCBDIM: {
      auto* dim = static_cast<const qePcbDim*>(object);
      const qeGfxLabel* text = dim->GetText();
      // A dimension lacking its text or either point gives an empty line, not the "Ready" text.
      if (!text || !dim->GetFirstPoint() || !dim->GetSecondPoint()) return qeString("");
      return qeStatusFormat("QEMSG_STATUS_DIMENSION_S", static_cast<const char*>(static_cast<const qeString&>(*text)));
    }
    case QE_TYPE_GBRLINE: {
      auto* line = static_cast<const qeGbrLine*>(object);
      // A line from (1.5, 2) to (3, 2) reads "(1.5 : 2 - 3 : 2)". It is built here and passed as
      // one string, since the catalogue's own number formats would not drop the trailing zeros.
      std::string points = "(" + GerberPoint(line->start) + " - " + GerberPoint(line->end) + ")";
      const qeGbrAperture* ap = qeFindBoardAperture(board, line->GetApertureNumber(), line->GetLayer());
      // Without an aperture there is no D-code to print, so a text with one argument fewer is
      // used.
      return ap ? qeStatusFormat("QEMSG_STATUS_GBRLINE_DDS", static_cast<int>(ap->dcode), layer(line->GetLayer()),
                                 points.c_str())
                : qeStatusFormat("QEMSG_STATUS_GBRLINENOAP_DS", layer(line->GetLayer()), points.c_str());
    }
    case QE_TYPE_GBRPOLYGON: {
      auto* polygon = static_cast<const qeGbrPolygon*>(object);
      const qeGbrAperture* ap = qeFindBoardAperture(board, polygon->GetApertureNumber(), polygon->GetLayer());
      // Here an aperture with dcode 0 counts as none; lines and flashes print the code of
      // whichever aperture they find.
      return ap && ap->dcode != 0
                 ? qeStatusFormat("QEMSG_STATUS_GBRPOLYGON_DD", static_cast<int>(ap->dcode), layer(polygon->GetLayer()))
                 : qeStatusFormat("QEMSG_STATUS_GBRPOLYGONNOAP_D", layer(polygon->GetLayer()));
    }
    case QE_TYPE_GBRSHAPE: {
      auto* flash = static_cast<const qeGbrShape*>(object);
      const qePolygon* outline = flash->GetOutline();
      // The outline's first point stands for the flash's position; a missing or empty outline
      // falls back to a default qePoint.
      std::string at = GerberPoint(outline && outline->GetCount() > 0 ? outline->GetAt(0) : qePoint());
      const qeGbrAperture* ap = flash->GetPlacedAperture();
      // The aperture placed with the flash wins; the board is searched by number and layer only
      // when there is none.
      if (!ap) ap = qeFindBoardAperture(board, flash->GetApertureNumber(), flash->GetLayer());
      return ap ? qeStatusFormat("QEMSG_STATUS_GBRFLASH_DDS", static_cast<int>(ap->dcode), layer(flash->GetLayer()),
                                 at.c_str())
                : qeStatusFormat("QEMSG_STATUS_GBRFLASHNOAP_DS", layer(flash->GetLayer()), at.c_str());
    }
    case QE_TYPE_SCHINST: {
      auto* inst = static_cast<const qeSchInst*>(object);
      return qeStatusFormat("QEMSG_STATUS_SCHINST_SS", static_cast<const char*>(inst->GetRefDes()),
                            static_cast<const char*>(inst->GetSymbolName()));
    }
    case QE_TYPE_SCHPIN: {
      auto* pin = static_cast<const qeSchPin*>(object);
      return qeStatusFormat("QEMSG_STATUS_SCHPIN_SS", static_cast<const char*>(pin->GetName()),
                            static_cast<const char*>(pin->GetNetName()));
    }
    case QE_TYPE_SCHSAMENET: {
      auto* group = static_cast<const qeSchSameNet*>(object);
      return qeStatusFormat("QEMSG_STATUS_SCHSAMENET_SD", static_cast<const char*>(group->GetName()),
                            static_cast<int>(group->CountPins()));
    }
    case QE_TYPE_SCHNET: {
      auto* net = static_cast<const qeSchNet*>(object);
      return qeStatusFormat("QEMSG_STATUS_SCHNET_SD", static_cast<const char*>(net->GetName()),
                            static_cast<int>(net->GetPinCount()));
    }
    case QE_TYPE_SCHNETSEG: {
      auto* seg = static_cast<const qeSchNetSeg*>(object);
      return qeStatusFormat("QEMSG_STATUS_SCHSEG_S", static_cast<const char*>(seg->GetName()));
    }
    case QE_TYPE_SCHLABEL: {
      auto* label = static_cast<const qeSchLabel*>(object);
      return qeStatusFormat("QEMSG_STATUS_SCHTEXT_S", static_cast<const char*>(label->GetLabelText()));
    }
    case QE_TYPE_SCHSHAPE:
      return qeMsgLookup("QEMSG_STATUS_SCHSHAPE");
    default:
      // Object types without a case show the same text as an empty selection.
      return qeMsgLookup("QEMSG_STATUS_READY");
  }
}

qeString qeStatusSelectionText(const std::vector<const qeObjCad*>& list, int conductorCount,
                               const qeStatusLayerMap& map) {
  if (list.empty()) return qeMsgLookup("QEMSG_STATUS_READY");
  // A single null entry gives an empty text here, while among several it leads to the object
  // count.
  if (list.size() == 1) return qeStatusObjectText(list.front(), conductorCount, map);
  double sum = 0;
  for (const qeObjCad* o : list) {
    // One entry that is null or no net segment ends the walk and drops the partial sum. Guides
    // have their own type code, so they count as other objects too.
    if (!o || o->GetTypeCode() != QE_TYPE_NETSEG)
      return qeStatusFormat("QEMSG_STATUS_MULTIOBJECT_D", static_cast<int>(list.size()));
    sum += SegmentLength(*static_cast<const qeNetSeg*>(o));
  }
  // Segments (0, 0) to (3, 4) and (3, 4) to (3, 10) give the count 2 and the length 5 + 6 = 11.
  return qeStatusFormat("QEMSG_STATUS_MULTISEG_DF", static_cast<int>(list.size()), sum);
}

}  // namespace qeLibrary
