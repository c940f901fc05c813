// Object colours of both passes and the selection, hover and highlight
// overlay of a board.
#include "model/qeCadPart.h"
#include "model/qeGbrPolygon.h"
#include "model/qeGbrShape.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeMgrObjCad.h"
#include "model/qeNetSeg.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "render/qeDisplayDB.h"
#include "render/qeRenderView.h"
#include "render/qeRenderer.h"

namespace qeLibrary {
namespace {

// Resolves the colour of a board object and draws the overlay of selected, hovered and highlighted
// ones. DrawSelectionPass empties the display lists, rebuilds the draw order, runs
// CollectSelection once per flag list and then draws what was filed. CollectSelection files single
// objects itself, hands components to CollectComponentSelection and leaves whole nets to
// CollectNetObjects at the end. GetObjectColor decides colours for both passes by m_overlay, and
// XFilingColor puts a memo in front of it. The collectors share m_keyBase, which tells the three
// lists apart, and m_instances, a stack on which an instance must lie while its contents are
// collected.
constexpr uint32_t kSelected = qeObjCad::FLAG_SELECTED;
constexpr uint32_t kHighlighted = qeObjCad::FLAG_HIGHLIGHTED;
// Serves both as a bit in an object's flags and as the argument that fetches the matching list
// from the selection manager.
constexpr uint32_t kHovered = 16;
constexpr uint32_t kClassPinTop = 5;
constexpr uint32_t kClassPinBottom = 6;
constexpr uint32_t kClassGuide = 7;
constexpr uint32_t kAnyItem = 0xFFFFFFFF;
constexpr uint32_t kPlacementGroup = 0x1000D000;

// Passes any code that contains all bits of QE_TYPE_PCBNET, so a pass alone does not justify a
// cast to qePcbNet; HasNetLink is the test for that.
bool IsNetObject(uint32_t type) { return (type & QE_TYPE_PCBNET) == QE_TYPE_PCBNET; }
// Objects that carry a net link (the Gerber codes pass the test above but
// have none).
bool HasNetLink(uint32_t type) { return qeTypeFamily(type) == QE_TYPE_PCBNET; }
bool IsPinOrVia(uint32_t type) { return type == QE_TYPE_INSTPIN || type == QE_TYPE_INSTVIA; }

// Net objects whose net name is looked up in the per-net settings.
bool HasNetSetting(uint32_t type) {
  return type == QE_TYPE_NETSEG || type == QE_TYPE_NETSEGARC || type == QE_TYPE_NETTRACE || type == QE_TYPE_NETTEAR ||
         type == QE_TYPE_NETFILL;
}

// The type code picks the cast, so the object must not be null. Pins go through qeInstVia as vias
// do. Other types, Gerber objects among them, give null, which Has accepts.
const qeCadNet* NetOf(const qeObjCad* object) {
  const uint32_t type = object->GetTypeCode();
  if (HasNetLink(type)) return static_cast<const qePcbNet*>(object)->GetNet();
  if (IsPinOrVia(type)) return static_cast<const qeInstVia*>(object)->GetDesignNet();
  return nullptr;
}

// The owner when it is a design object (whose flags count).
const qeObjCad* OwnerOf(const qeObjCad* object) {
  const qeObject* owner = object->GetOwner();
  // Without the design bit the owner is not a qeObjCad, and the cast below would read flags that
  // are not there.
  if (owner == nullptr || (owner->GetTypeCode() & QE_TYPE_DESIGN_BIT) == 0) return nullptr;
  return static_cast<const qeObjCad*>(owner);
}

// Takes null as "flag not set", so callers can pass an absent owner or net without a test of their
// own.
bool Has(const qeObjCad* object, uint32_t bit) { return object != nullptr && (object->GetFlags() & bit) != 0; }

// Corners may come in either order, so both boxes are sorted first. Touching edges count as
// overlap: x from 5 to 0 against x from 5 to 9 gives 0 <= 9 and 5 <= 5, which passes.
bool Overlaps(const qeRect& a, const qeRect& b) {
  const double ax1 = std::min(a.x1, a.x2), ax2 = std::max(a.x1, a.x2);
  const double ay1 = std::min(a.y1, a.y2), ay2 = std::max(a.y1, a.y2);
  const double bx1 = std::min(b.x1, b.x2), bx2 = std::max(b.x1, b.x2);
  const double by1 = std::min(b.y1, b.y2), by2 = std::max(b.y1, b.y2);
  return ax1 <= bx2 && bx1 <= ax2 && ay1 <= by2 && by1 <= ay2;
}

// The display's colour class of an object of the type on the layer.
uint32_t ColorClassOf(uint32_t type, int32_t layer) {
  // Only pins on the two outer layers have classes of their own; a pin on another layer, and a via
  // on any, takes the plain layer class.
  if (type == QE_TYPE_INSTPIN) {
    if (layer == 1) return kClassPinTop;
    if (layer == static_cast<int32_t>(QE_LAYER_BOTTOM)) return kClassPinBottom;
    return QE_CLASS_LAYER;
  }
  return type == QE_TYPE_NETSEGGUIDE ? kClassGuide : QE_CLASS_LAYER;
}

}  // namespace

// False means the object is not to be drawn, and color is then left as it was. Otherwise the pass
// picks a base colour, and the settings at the end are applied to the result of either pass.
bool qeRenderer::GetObjectColor(const qeObjCad* object, int32_t layer, qeColor& color) const {
  if (object == nullptr || m_display == nullptr) return false;
  const uint32_t type = object->GetTypeCode();
  const uint32_t cls = ColorClassOf(type, layer);
  const bool grey = m_display->IsGrayscaleView() || m_highlightGrey || m_browserGrey;
  const uint32_t id = static_cast<uint32_t>(layer);

  if (!m_overlay) {
    bool fromNet = false;
    // The name is fetched only when some net has a state and the type can have one, which spares
    // the lookup for the other objects.
    if (m_display->HasNetStates() && (HasNetSetting(type) || IsPinOrVia(type))) {
      // Short names stay in the string's own buffer: no allocation per object.
      const qeString name = IsPinOrVia(type) ? static_cast<const qeInstVia*>(object)->GetNetName()
                                             : static_cast<const qePcbNet*>(object)->GetNetName();
      const uint32_t state = m_display->GetNetState(name);
      if (state != 0) {
        // State 0 leaves the layer colour, state 1 lets the net's own colour replace it if there
        // is one, and any other state hides the object.
        if (state != 1) return false;
        const qeColor* netColor = m_display->GetNetColor(name);
        if (netColor != nullptr) {
          color = *netColor;
          fromNet = true;
        }
      }
    }
    if (!fromNet) m_display->GetColor(id, cls, color);
    if (grey) color.ToGray();
  } else {
    m_display->GetColor(id, cls, color);
    const qeObjCad* owner = OwnerOf(object);
    const qeCadNet* net = NetOf(object);
    // In a grey view a selected object whose net is also highlighted keeps part of its layer
    // colour, mixed with the highlight, so both states can be seen. In every other case the
    // selection colour wins.
    auto selectedNetRule = [&] {
      if (Has(net, kHighlighted)) {
        if (grey)
          color.Blend(m_highlight, 0.3);
        else
          color = m_select;
      } else {
        color = m_select;
      }
    };
    // In a grey view the layer colour stays as it is: it stands out already, because plainRule
    // turns the rest grey.
    auto highlightedRule = [&] {
      if (!grey) color = m_highlight;
    };
    auto plainRule = [&] {
      if (grey) color.ToGray();
    };
    if (IsNetObject(type)) {
      // The order of the tests is the precedence: selection over hover over highlight. A flag on
      // the net counts like one on the object, so selecting a net colours all its segments.
      if (Has(object, kSelected) || Has(net, kSelected))
        selectedNetRule();
      else if (Has(object, kHovered) || Has(net, kHovered))
        color = m_hover;
      else if (Has(object, kHighlighted) || Has(net, kHighlighted))
        highlightedRule();
      else
        plainRule();
    } else if (IsPinOrVia(type)) {
      // Pins and vias also follow their owner, so selecting a component colours its pins. For the
      // highlight the object is asked through IsOwnerHighlighted instead of the owner's flag.
      if (Has(object, kSelected) || Has(owner, kSelected) || Has(net, kSelected))
        selectedNetRule();
      else if (Has(object, kHovered) || Has(owner, kHovered) || Has(net, kHovered))
        color = m_hover;
      else if (Has(object, kHighlighted) || object->IsOwnerHighlighted() || Has(net, kHighlighted))
        highlightedRule();
      else
        plainRule();
    } else {
      const bool lit = Has(object, kHighlighted) || Has(owner, kHighlighted);
      if (Has(object, kSelected) || Has(owner, kSelected)) {
        // Unlike selectedNetRule, this mixes in the highlight whether the view is grey or not.
        if (lit)
          color.Blend(m_highlight, 0.3);
        else
          color = m_select;
      } else if (Has(object, kHovered) || Has(owner, kHovered)) {
        color = m_hover;
      } else if (lit) {
        highlightedRule();
      } else {
        plainRule();
      }
    }
  }

  // The order of these steps matters. Black and white leaves only white unchanged, m_whiteToGray
  // then makes that white 205, and 205 is below the 224 at which InkOnPaper would print it black.
  // The mask leaves the top byte of the value out of the comparison.
  if (m_colorMode == kColorGray)
    color.ToGray();
  else if (m_colorMode == kColorBlackAndWhite && (color.GetValue() & 0xFFFFFF) != 0xFFFFFF)
    color = qeColor(0, 0, 0);
  if (m_whiteToGray && (color.GetValue() & 0xFFFFFF) == 0xFFFFFF) color = qeColor(205, 205, 205);
  if (m_onPaper) color = InkOnPaper(color);
  return true;
}

// Answers false outside the overlay pass. The owner's flags count here for every type, while
// GetObjectColor does not consult the owner of a net object.
bool qeRenderer::IsSelectedOrHovered(const qeObjCad* object) const {
  if (!m_overlay || object == nullptr) return false;
  const qeObjCad* owner = OwnerOf(object);
  const qeCadNet* net = NetOf(object);
  auto any = [&](uint32_t bit) { return Has(object, bit) || Has(owner, bit) || Has(net, bit); };
  return any(kHovered) || any(kSelected);
}

qeColor qeRenderer::InkOnPaper(const qeColor& color) {
  // The screen's colours are chosen for a dark background: its white board
  // outline would print as nothing and its light greys and yellows (silk,
  // placement outlines, pads) as a trace of a colour. White prints black;
  // a pale colour keeps its hue at a luminance that reads on paper.
  constexpr int32_t kWhiteShade = 224, kPale = 160, kPrinted = 80;
  // All three channels must be high: a pure yellow (255, 255, 0) fails on blue and goes on to the
  // luminance test.
  if (color.GetRed() >= kWhiteShade && color.GetGreen() >= kWhiteShade && color.GetBlue() >= kWhiteShade)
    return qeColor(0, 0, 0);
  const int32_t luminance = color.GetLuminance();
  // Past this line the luminance is above 160, so the division in darken cannot be by zero.
  if (luminance <= kPale) return color;
  // One factor for all channels keeps their ratio. At luminance 200 a channel of 220 becomes 220 *
  // 80 / 200 = 88 and one of 100 becomes 40; even 255 at luminance 161 gives only 126.
  const auto darken = [luminance](int32_t c) { return c * kPrinted / luminance; };
  return qeColor(darken(color.GetRed()), darken(color.GetGreen()), darken(color.GetBlue()));
}

// Answers as GetObjectColor does, but from a memo where layer and class alone decide the colour. A
// slot records nothing else, so it holds good only while the settings of the pass stay the same.
bool qeRenderer::XFilingColor(const qeObjCad* object, int32_t layer, qeColor& color) {
  if (object == nullptr || m_display == nullptr) return false;
  const uint32_t type = object->GetTypeCode();
  // The plain pass's colour of an object whose net is not looked up is the
  // display's colour of its layer and class, turned by settings that hold
  // for the whole pass: the same for every such object of the pair. The
  // overlay's depends on the object's and its owner's flags.
  if (m_overlay || (m_display->HasNetStates() && (HasNetSetting(type) || IsPinOrVia(type))))
    return GetObjectColor(object, layer, color);
  const uint32_t cls = ColorClassOf(type, layer);
  const uint32_t id = static_cast<uint32_t>(layer);
  static_assert(kColorMemos == 64, "six bits of the pair's hash choose the slot");
  // The 32-bit product wraps, and the shift by 26 leaves its top six bits, a slot from 0 to 63.
  // Pairs that share a slot replace each other.
  ColorMemo& memo = m_colorMemos[((id * 2654435761u) ^ (cls * 40503u)) * 2654435761u >> 26];
  // Different pairs can hash to one slot, so both parts of the key are compared before the stored
  // value is used.
  if (memo.valid && memo.layer == id && memo.cls == cls) {
    color = qeColor(memo.value);
    return true;
  }
  // A failure is passed on without being stored, so the slot keeps its earlier entry.
  if (!GetObjectColor(object, layer, color)) return false;
  memo = {id, cls, color.GetValue(), true};
  return true;
}

// ------------------------------------------------------------ the overlay

void qeRenderer::DrawSelectionPass() {
  // Builds the overlay afresh on each call: lists and instance stack are emptied before anything
  // is collected, or objects of an earlier pass would be drawn again.
  if (m_view == nullptr || m_board == nullptr || m_painter == nullptr) return;
  XEmptyDisplayLists();
  m_filedTransforms = 0;
  XForgetPlacementProbes();
  if (m_display != nullptr) m_pinLabelMode = static_cast<int32_t>(m_display->GetOption(QE_OPT_PIN_LABEL_KIND));
  BuildDrawOrder();
  BuildLayerLists();
  while (m_instances.GetCount() > 0) m_instances.RemoveAt(m_instances.GetCount() - 1);
  m_chainCached.clear();
  const qeMgrObjCad& lists = m_board->GetSelectionManager();
  // The base is added to an object's place in the type order: place 12 gives key 1012, 2012 or
  // 3012, depending on the list. It must be set before each collection. The colour does not follow
  // the list but the object's flags.
  m_keyBase = 1000;
  CollectSelection(lists.GetList(kSelected));
  m_keyBase = 2000;
  CollectSelection(lists.GetList(kHovered));
  m_keyBase = 3000;
  CollectSelection(lists.GetList(kHighlighted));
  DrawDisplayLists();
}

void qeRenderer::CollectSelection(const qeContainerLinear<qeObjCad*>* list) {
  if (list == nullptr || list->GetCount() == 0 || m_display == nullptr) return;
  // Used as a set. Nets are gathered first so that one walk over the visible objects serves them
  // all.
  qeContainerMap<qeCadNet*, bool> nets;
  for (auto it = list->GetIterator(); it.GetNode() != nullptr;) {
    // GetNext also moves the iterator on, so each continue below goes to the next object.
    qeObjCad* object = it.GetNext();
    if (object == nullptr) continue;
    const uint32_t type = object->GetTypeCode();
    if (type == QE_TYPE_CADNET) {
      nets.SetAt(static_cast<qeCadNet*>(object), true);
      continue;
    }
    // All bits of QE_TYPE_CADPCB must be present before the cast to qeCadPcb further down.
    if ((type & QE_TYPE_CADPCB) != QE_TYPE_CADPCB || type == QE_TYPE_NETSEGGUIDE) continue;
    if (type == QE_TYPE_INSTCOMP) {
      auto* component = static_cast<qeInstComp*>(object);
      if (component->GetLibItem() != nullptr) CollectComponentSelection(component);
      continue;
    }
    if (object->IsPlain() || !Overlaps(object->GetBoundBox(), m_worldRect)) continue;
    const auto* pcb = static_cast<const qeCadPcb*>(object);
    const int32_t layer = pcb->GetLayer();
    if (IsPinOrVia(type)) {
      const qeInstComp* component = qeInstVia::GetOwnerComponent(pcb);
      // A pin whose component has no library item is left out, just as such a component is above;
      // a pin without any component is kept.
      if (type == QE_TYPE_INSTPIN && component != nullptr && component->GetLibItem() == nullptr) continue;
      // The instance is on the stack only while its padstack is collected; leaving it there would
      // make it part of the next object's chain.
      m_instances.Add(static_cast<qePcbInst*>(object));
      CollectPadstack(static_cast<qeInstVia*>(object));
      m_instances.RemoveAt(m_instances.GetCount() - 1);
      continue;
    }
    // Pins and vias have been dealt with by now, so their own layer is not tested here.
    if (!m_display->IsLayerVisible(static_cast<uint32_t>(layer))) continue;
    if (type == QE_TYPE_NETSEG || type == QE_TYPE_NETSEGARC) {
      const auto* segment = static_cast<const qeNetSeg*>(object);
      if (segment->start == segment->end) continue;
    }
    // These two values serve the display's filter and the draw order only. Gerber objects pass
    // there as board shapes, while their colour is still found by their real type.
    uint32_t filterType = type;
    uint32_t subKey = kAnyItem;
    if (type == QE_TYPE_PCBLABEL) {
      const int32_t kind = static_cast<const qePcbLabel*>(object)->GetLabelKind();
      // Kinds 5 and 9 share the filter entry of kind 1; any other kind uses its own number.
      subKey = kind == 5 || kind == 9 ? 1u : static_cast<uint32_t>(kind);
    } else if (type == QE_TYPE_GBRPOLYGON) {
      filterType = QE_TYPE_PCBSHAPE;
      // The cast goes through the concrete type to reach its qeGfxShape base. Filled polygons
      // share key 4 with polygon flashes, open ones key 5 with Gerber lines.
      subKey = static_cast<const qeGfxShape*>(static_cast<const qeGbrPolygon*>(object))->filled ? 4 : 5;
    } else if (type == QE_TYPE_GBRLINE) {
      filterType = QE_TYPE_PCBSHAPE;
      subKey = 5;
    } else if (type == QE_TYPE_GBRSHAPE) {
      const auto* flash = static_cast<const qeGbrShape*>(object);
      filterType = QE_TYPE_PCBSHAPE;
      subKey = flash->IsCircle()      ? 1
               : flash->IsRectangle() ? 2
               : flash->IsObround()   ? 3
               : flash->IsPolygon()   ? 4
                                      : kAnyItem;
    }
    if (!m_display->Lookup(filterType, subKey)) continue;
    qeColor color;
    if (!GetObjectColor(object, layer, color)) continue;
    XFileObject(object, m_typeOrder.Lookup(filterType) + m_keyBase, color, false);
  }
  // Runs while m_keyBase still belongs to this list, so the objects of a net get the same base as
  // the net's list.
  CollectNetObjects(nets);
}

void qeRenderer::CollectComponentSelection(qeInstComp* component) {
  // Pins are collected whichever list the component came from; the outline below needs the
  // component to be selected or hovered.
  const qeContainerVector<qeInstPin*>& pins = component->GetPins();
  for (int32_t i = 0; i < pins.GetCount(); ++i) {
    if (pins.GetAt(i) == nullptr) continue;
    m_instances.Add(pins.GetAt(i));
    CollectPadstack(pins.GetAt(i));
    m_instances.RemoveAt(m_instances.GetCount() - 1);
  }
  qePcbLib* item = component->GetLibItem();
  if (item == nullptr || item->GetTypeCode() != QE_TYPE_LIBCOMP) return;
  qeColor color;
  // One colour serves the whole outline and is taken directly from the component's flags, not from
  // GetObjectColor. A component that is only highlighted ends here, with its pins already
  // collected.
  if (Has(component, kSelected))
    color = m_select;
  else if (Has(component, kHovered))
    color = m_hover;
  else
    return;
  // The children belong to the library item, so the component has to be on the stack to place
  // them. Every early return lies above this push, which keeps it paired with the removal at the
  // end.
  m_instances.Add(component);
  const qeContainerVector<qeCadPcb*>& children = static_cast<qeLibComp*>(item)->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_PCBSHAPE) continue;
    // All bits of the group must be set in the layer: 0x1000D001 passes, 0x10002000 does not.
    if ((static_cast<uint32_t>(child->GetLayer()) & kPlacementGroup) != kPlacementGroup) continue;
    // The outline is filed at the bare base, without a type order added. The component is then
    // entered as the package's owner, since the child itself belongs to the library.
    qeDrawPackage* package = XFileObject(child, m_keyBase, color, true);
    package->owner = component;
  }
  m_instances.RemoveAt(m_instances.GetCount() - 1);
}

void qeRenderer::CollectNetObjects(const qeContainerMap<qeCadNet*, bool>& nets) {
  if (nets.GetCount() == 0 || m_view == nullptr || m_board == nullptr || m_display == nullptr) return;
  // Each listed net was stored with true, so the lookup works as a membership test. The const_cast
  // only matches the map's key type; the net is not changed.
  auto listed = [&](const qeCadNet* net) { return net != nullptr && nets.Lookup(const_cast<qeCadNet*>(net)); };
  auto filePadstack = [&](qeInstVia* instance) {
    m_instances.Add(instance);
    CollectPadstack(instance);
    m_instances.RemoveAt(m_instances.GetCount() - 1);
  };
  // Searches what the display lists as visible instead of asking each net for its members, so an
  // object absent from that list is not drawn with its net.
  const qeContainerVector<qeCadPcb*>& objects = m_display->GetVisibleObjects();
  for (int32_t i = 0; i < objects.GetCount(); ++i) {
    qeCadPcb* object = objects.GetAt(i);
    if (object == nullptr) continue;
    const uint32_t type = object->GetTypeCode();
    // Gerber codes pass this test through IsNetObject but have no net link, so HasNetLink drops
    // them in the last branch.
    if (!IsNetObject(type) && type != QE_TYPE_INSTCOMP && !IsPinOrVia(type)) continue;
    if (!Overlaps(object->GetBoundBox(), m_worldRect)) continue;
    if (type == QE_TYPE_INSTCOMP) {
      auto* component = static_cast<qeInstComp*>(object);
      if (component->GetLibItem() == nullptr) continue;
      const qeContainerVector<qeInstPin*>& pins = component->GetPins();
      for (int32_t p = 0; p < pins.GetCount(); ++p) {
        qeInstPin* pin = pins.GetAt(p);
        // The component's box may reach into the view while this pin lies outside it, so each pin
        // is tested again, and only pins on a listed net are collected.
        if (pin == nullptr || !Overlaps(pin->GetBoundBox(), m_worldRect) || !listed(pin->GetDesignNet())) continue;
        filePadstack(pin);
      }
    } else if (IsPinOrVia(type)) {
      auto* instance = static_cast<qeInstVia*>(object);
      if (listed(instance->GetDesignNet())) filePadstack(instance);
    } else if (HasNetLink(type) && listed(static_cast<const qePcbNet*>(object)->GetNet())) {
      qeColor color;
      // The object itself may carry no flag; GetObjectColor finds the state through its net.
      if (GetObjectColor(object, object->GetLayer(), color))
        XFileObject(object, m_typeOrder.Lookup(type) + m_keyBase, color, false);
    }
  }
}

}  // namespace qeLibrary
