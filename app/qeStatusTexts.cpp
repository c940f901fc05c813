#include "app/qeStatusTexts.h"

#include <cmath>

#include "foundation/qeMsg.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibStack.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kTypeReview = 0x01020102;

double SegmentLength(const qeNetSeg& seg) { return std::hypot(seg.end.x - seg.start.x, seg.end.y - seg.start.y); }

}  // namespace

qeString qeStatusObjectText(const qeObjCad* object, int conductorCount, const qeStatusLayerMap& map) {
  if (!object) return qeString("");
  auto layer = [&](int32_t id) -> int32_t {
    int32_t shown = id;
    if (map && map(id, shown)) return shown;
    return id == 4094 ? conductorCount : id;
  };
  switch (object->GetTypeCode()) {
    case QE_TYPE_CADNET: {
      auto* net = static_cast<const qeCadNet*>(object);
      return qeMsgFormat("<Net>    Net: %s", static_cast<const char*>(net->GetNetName()));
    }
    case QE_TYPE_NETSEG: {
      auto* seg = static_cast<const qeNetSeg*>(object);
      return qeMsgFormat("<Seg>    Net: %s    Length: %g    Width: %g    Layer: %d",
                         static_cast<const char*>(seg->GetNetName()), SegmentLength(*seg), seg->width,
                         layer(seg->GetLayer()));
    }
    case QE_TYPE_NETSEGGUIDE: {
      auto* guide = static_cast<const qeNetSegGuide*>(object);
      return qeMsgFormat("<Guide>    Net: %s    Length: %g    Width: %g    Layer: %d to %d",
                         static_cast<const char*>(guide->GetNetName()), SegmentLength(*guide), guide->width,
                         layer(guide->GetStartLayer()), layer(guide->GetEndLayer()));
    }
    case QE_TYPE_INSTCOMP: {
      auto* comp = static_cast<const qeInstComp*>(object);
      qePoint at = comp->GetOrigin();
      return qeMsgFormat("<Comp>  %s    Geometry: %s   Value: %s   Layer: %d    %g, %g",
                         static_cast<const char*>(comp->GetRefDes()), static_cast<const char*>(comp->GetGeometryName()),
                         static_cast<const char*>(comp->GetValue()), layer(comp->GetLayer()), at.x, at.y);
    }
    case QE_TYPE_INSTPIN: {
      auto* pin = static_cast<const qeInstPin*>(object);
      const qeLibStack* stack = pin->GetLibStack();
      uint32_t flags = stack ? stack->GetKindFlags() : 0;
      qeString text = (flags & 1)
                          ? qeMsgFormat("<Pin>    Pin:     Net: %s", static_cast<const char*>(pin->GetNetName()))
                          : qeMsgFormat("<Pin>    Pin: %s    Net: %s", static_cast<const char*>(pin->GetPinNumber()),
                                        static_cast<const char*>(pin->GetNetName()));
      if (flags & 0x10000) {
        text += qeMsgFormat("    Layer : %d", layer(pin->GetLayer()));
      } else {
        int32_t first = 0, last = 0;
        if (!pin->GetLayerSpan(first, last, conductorCount)) first = last = 0;
        text += qeMsgFormat("    Through %d to %d.", layer(first), layer(last));
      }
      qePoint at = pin->GetOrigin();
      text += qeMsgFormat("    %g, %g", at.x, at.y);
      return text;
    }
    case QE_TYPE_NETFILL: {
      auto* fill = static_cast<const qeNetFill*>(object);
      return qeMsgFormat("<Fill>    Net: %s    Layer: %d", static_cast<const char*>(fill->GetNetName()),
                         layer(fill->GetLayer()));
    }
    case QE_TYPE_INSTVIA: {
      auto* via = static_cast<const qeInstVia*>(object);
      qePoint at = via->GetOrigin();
      return qeMsgFormat("<Via>    Net: %s    Through %d to %d.    %g, %g", static_cast<const char*>(via->GetNetName()),
                         layer(via->GetStartLayer()), layer(via->GetEndLayer()), at.x, at.y);
    }
    case QE_TYPE_PCBLABEL: {
      auto* label = static_cast<const qePcbLabel*>(object);
      const qeGfxLabel& gfx = *label;
      return qeMsgFormat("<Label>  Value: %s    Type: %s    Angle: %g    Line: %g    %g, %g",
                         static_cast<const char*>(static_cast<const qeString&>(gfx)),
                         static_cast<const char*>(gfx.name), gfx.angle, gfx.strokeWidth, gfx.position.x,
                         gfx.position.y);
    }
    case QE_TYPE_PCBSHAPE: {
      const qeObject* owner = object->GetOwner();
      const char* kind = !owner                                     ? ""
                         : owner->GetTypeCode() == kTypeReview      ? "Review"
                         : owner->GetTypeCode() == QE_TYPE_INSTCOMP ? "Component"
                                                                    : "Shape";
      return qeMsgFormat("<Shape>  %s", kind);
    }
    case QE_TYPE_PCBDIM: {
      auto* dim = static_cast<const qePcbDim*>(object);
      const qeGfxLabel* text = dim->GetText();
      if (!text || !dim->GetFirstPoint() || !dim->GetSecondPoint()) return qeString("");
      return qeMsgFormat("<Dimension>  Length: %s", static_cast<const char*>(static_cast<const qeString&>(*text)));
    }
    default:
      return qeString("Ready");
  }
}

qeString qeStatusSelectionText(const std::vector<const qeObjCad*>& list, int conductorCount,
                               const qeStatusLayerMap& map) {
  if (list.empty()) return qeString("Ready");
  if (list.size() == 1) return qeStatusObjectText(list.front(), conductorCount, map);
  double sum = 0;
  for (const qeObjCad* o : list) {
    if (!o || o->GetTypeCode() != QE_TYPE_NETSEG) return qeMsgFormat("%d Multi Object.", static_cast<int>(list.size()));
    sum += SegmentLength(*static_cast<const qeNetSeg*>(o));
  }
  return qeMsgFormat("Multi Select Net Segment(%d). Length : %f", static_cast<int>(list.size()), sum);
}

}  // namespace qeLibrary
