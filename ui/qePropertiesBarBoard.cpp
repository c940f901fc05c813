// The sheets of board objects: net segments and guides, vias, fills, pins,
// design nets, board labels, components and dimensions.
#include <charconv>
#include <cstring>
#include <vector>
#include <set>

#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrLayer.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbLayer.h"
#include "model/qeTypeCodes.h"
#include "ui/qePropertiesBar.h"
#include "view/qePCBView.h"
#include "view/qeViewParts.h"

namespace qeLibrary {

namespace {

// The layer identifier a via shows when it has no padstack.
constexpr int32_t kNoStackLayer = 0x60005000;

// The conversion goes through a C string, so the copy ends at the first zero character. The result
// owns its text and stays valid after a temporary qeString passed in is gone.
std::string Str(const qeString& text) { return static_cast<const char*>(text); }

// "%g" without the locale.
std::string G(double value) {
  // Six significant digits need at most 13 characters, as in -1.23457e-308, so the buffer has room
  // to spare. 12345.678 becomes 12345.7 and 1234567 becomes 1.23457e+06.
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::string XY(double x, double y) { return qeFormatNumber(x) + " : " + qeFormatNumber(y); }

// Both ends are written even when they are equal, so an object on layer 1 alone reads "1 - 1".
std::string Span(int32_t first, int32_t last) {
  return plat::ui::IntText(first) + " - " + plat::ui::IntText(last);
}

}  // namespace

// The rows are appended in call order, so the list must have been emptied first, as ShowObject
// does. The number returned by AddGroupRow ties the following rows to their group.
void qePropertiesBar::ShowNetSegment(const qeNetSeg* segment) {
  const int32_t props = AddGroupRow("Properties");
  // The guide is the one kind told apart here; wire and arc segments read "Segment" as well.
  AddRow(props, "Object Type", segment->GetTypeCode() == QE_TYPE_NETSEGGUIDE ? "Guide" : "Segment");
  AddRow(props, "Net", Str(segment->GetNetName()));
  // The layer is renumbered through the stack-up before the bottom rule applies. A segment that is
  // still on 4094 after that shows the conductor count instead, for example 4 on a board with four
  // conductor layers.
  AddRow(props, "Layer", plat::ui::IntText(MapLayer(segment->GetLayer(), segment, BottomCount::OwnerBoard)));
  AddRow(props, "Width", G(segment->width));
  AddRow(props, "Length", G(segment->GetLength()));
  AddSeparator();
  const int32_t coords = AddGroupRow("Coordinates");
  // These texts use G and not XY, so long coordinates are cut to six significant digits here.
  AddRow(coords, "X1 : Y1", G(segment->start.x) + " : " + G(segment->start.y));
  AddRow(coords, "X2 : Y2", G(segment->end.x) + " : " + G(segment->end.y));
  AddSeparator();
  AddAttributeGroup(segment);
}

// Takes the span of the via's padstack, renumbers both ends through the active view's stack-up and
// then turns a bottom end into a layer count. Without a padstack, or with a span index outside its
// buildups, both ends keep kNoStackLayer, which reads 1610633216 unless the stack-up maps it.
std::string qePropertiesBar::ViaLayerText(const qeInstVia* via) const {
  int32_t first = kNoStackLayer, last = kNoStackLayer;
  if (const qeLibStack* stack = via->GetLibStack()) {
    const int32_t span = via->GetSpanIndex();
    // The index comes from the via and the buildups from the padstack, so the index is checked
    // against the count before it is used.
    if (span >= 0 && span < stack->GetBuildups().GetCount()) {
      first = stack->GetBuildups().GetAt(span).first;
      last = stack->GetBuildups().GetAt(span).last;
    }
  }
  // Without an active view the padstack's own identifiers are shown, a bottom end as 4094.
  if (qePCBView* view = ActiveView()) {
    const qeLayerStackup& stackup = view->GetStackup();
    // A mapped layer of 0 means that the stack-up has no number for this one, so the identifier
    // stays. The bottom test below must come after both mappings because it looks at the mapped
    // value: a span that maps to 1 and 4094 with six mapped layers reads "1 - 6".
    if (const int32_t m = stackup.GetMappedLayer(static_cast<uint32_t>(first)); m != 0) first = m;
    if (const int32_t m = stackup.GetMappedLayer(static_cast<uint32_t>(last)); m != 0) last = m;
    // Only the far end stands for the layer count; a span that starts at
    // the bottom keeps the bottom's own identifier.
    if (last == QE_LAYER_BOTTOM) last = stackup.GetMappedLayerCount();
  }
  return Span(first, last);
}

void qePropertiesBar::ShowVia(const qeInstVia* via) {
  // The width stays 0 and is shown as such when the padstack, the span, the pad or its library pad
  // is missing.
  double width = 0;
  if (const qeLibStack* stack = via->GetLibStack()) {
    const int32_t span = via->GetSpanIndex();
    if (span >= 0 && span < stack->GetBuildups().GetCount()) {
      // The pad on the first layer of the span gives the width for the whole via; pads on its
      // other layers are not looked at.
      const qeInstPad* pad = stack->GetPad(stack->GetBuildups().GetAt(span).first);
      // The library item may be of another kind than qeLibPad; the cast then gives null and the
      // width remains 0.
      const auto* lib = pad ? dynamic_cast<const qeLibPad*>(pad->GetLibItem()) : nullptr;
      if (lib) width = lib->GetWidth();
    }
  }
  const int32_t props = AddGroupRow("Properties");
  AddRow(props, "Object Type", "Via");
  AddRow(props, "Geometry", Str(via->GetGeometryName()));
  AddRow(props, "Net", Str(via->GetNetName()));
  AddRow(props, "Layer", ViaLayerText(via));
  AddRow(props, "Width", qeFormatNumber(width));
  AddSeparator();
  AddRow(AddGroupRow("Coordinates"), "X : Y", XY(via->GetOrigin().x, via->GetOrigin().y));
  AddSeparator();
  AddAttributeGroup(via);
}

void qePropertiesBar::ShowNetFill(const qeNetFill* fill) {
  const int32_t props = AddGroupRow("Properties");
  AddRow(props, "Object Type", "Fill");
  AddRow(props, "Net", Str(fill->GetNetName()));
  AddRow(props, "Layer", plat::ui::IntText(MapLayer(fill->GetLayer(), fill, BottomCount::OwnerBoard)));
  AddSeparator();
  AddAttributeGroup(fill);
  AddSeparator();
  // The group row is added before the outline is looked up, so a fill without an outline shows an
  // empty group.
  const int32_t outline = AddGroupRow("Out Line");
  if (const qePolygon* polygon = fill->GetOutline()) {
    // The vertices are a linked list: walked in order, not by index.
    int32_t n = 0;
    // GetNext returns the current vertex and moves on, so the node is tested before each call and
    // an empty list adds no rows.
    for (auto it = polygon->GetVertices().GetIterator(); it.GetNode() != nullptr;) {
      const qePoint p = it.GetNext();
      // The count goes up before it is used, so the first vertex is named "X1 : Y1".
      const std::string k = plat::ui::IntText(++n);
      AddRow(outline, "X" + k + " : Y" + k, XY(p.x, p.y));
    }
  }
}

std::string qePropertiesBar::PinLayerText(const qeInstPin* pin) const {
  const qeLibBoard* board = ActiveBoard();
  const qeMgrLayer* layers = board ? board->GetLayerManager() : nullptr;
  // Both ends start on the pin's own layer, which is what remains when no span is found.
  int32_t first = pin->GetLayer(), last = pin->GetLayer();
  // A layer manager that counts no conductor layers leaves the span unasked. Without a manager the
  // span is still asked for, with -1 in place of the count.
  if (!(layers && layers->GetConductorLayerCount() == 0)) {
    int32_t a = 0, b = 0;
    // The results go into a and b first, so a failed call cannot disturb the pin's own layer in
    // first and last.
    if (pin->GetLayerSpan(a, b, layers ? layers->GetConductorLayerCount() : -1)) {
      first = a;
      last = b;
    }
  }
  if (qePCBView* view = ActiveView()) {
    const qeLayerStackup& stackup = view->GetStackup();
    if (const int32_t m = stackup.GetMappedLayer(static_cast<uint32_t>(first)); m != 0) first = m;
    if (const int32_t m = stackup.GetMappedLayer(static_cast<uint32_t>(last)); m != 0) last = m;
    // Unlike in ViaLayerText, both ends are replaced here, and only when there is a board. A pin
    // whose two ends map to 4094 reads "4 - 4" with four mapped layers.
    if (board) {
      if (first == QE_LAYER_BOTTOM) first = stackup.GetMappedLayerCount();
      if (last == QE_LAYER_BOTTOM) last = stackup.GetMappedLayerCount();
    }
  }
  return Span(first, last);
}

void qePropertiesBar::ShowPin(const qeInstPin* pin) {
  // A pin that the component sheet would leave out still gets its own sheet, but without the two
  // rows that name and number it.
  const bool listed = qeIsListedPin(pin);
  const qeInstComp* owner = qeInstVia::GetOwnerComponent(pin);
  const int32_t props = AddGroupRow("Properties");
  AddRow(props, "Object Type", "Pin");
  AddRow(props, "Geometry", Str(pin->GetGeometryName()));
  if (listed) {
    AddRow(props, "Pin", Str(pin->GetQualifiedName()));
    AddRow(props, "Pin Number", Str(pin->GetPinNumber()));
  }
  // A pin without an owning component keeps the row with an empty value.
  AddRow(props, "Ref.Des", owner ? Str(owner->GetRefDes()) : std::string());
  AddRow(props, "Net", Str(pin->GetNetName()));
  AddRow(props, "Layer", PinLayerText(pin));
  AddRow(props, "Rotation", qeFormatNumber(pin->GetAngle()));
  AddSeparator();
  AddRow(AddGroupRow("Coordinates"), "X : Y", XY(pin->GetOrigin().x, pin->GetOrigin().y));
  AddSeparator();
  AddAttributeGroup(pin);
}

void qePropertiesBar::ShowNet(const qeCadNet* net) {
  const qeLibBoard* board = ActiveBoard();
  // The copy must live as long as the walk below, because `wanted` points into its text.
  const qeString name = net->GetNetName();
  const char* wanted = static_cast<const char*>(name);
  // The names are compared byte by byte, so "GND" and "gnd" count as different nets.
  auto same = [wanted](const qeString& text) { return std::strcmp(static_cast<const char*>(text), wanted) == 0; };
  // One walk over the placed objects gathers what the board's per-net
  // counts and length give one walk each (a large board has hundreds of
  // thousands of objects): pins of components, vias, fills, segments
  // without the guides, and the length of all four segment kinds.
  int32_t pins = 0, vias = 0, fills = 0, segments = 0;
  double length = 0;
  // The pins are collected in board order, component by component, and listed in that order at the
  // end of the sheet.
  std::vector<const qeInstPin*> netPins;
  // Without an active board the walk is skipped: the counts and the length show 0 and the Pins
  // group has no rows.
  if (board) {
    const auto& children = board->GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      const qeCadPcb* child = children.GetAt(i);
      // The child list may hold empty places, which have to be skipped before the type code is
      // read.
      if (!child) continue;
      switch (child->GetTypeCode()) {
        // Pins are reached through their component. The type code is what makes the static cast
        // valid, here and in the via and fill cases.
        case QE_TYPE_INSTCOMP: {
          const auto& list = static_cast<const qeInstComp*>(child)->GetPins();
          for (int32_t k = 0; k < list.GetCount(); ++k) {
            const qeInstPin* pin = list.GetAt(k);
            // qeIsListedPin is not asked here, so this count can include pins that the component
            // sheet leaves out.
            if (pin && same(pin->GetNetNameRef())) {
              ++pins;
              netPins.push_back(pin);
            }
          }
          break;
        }
        case QE_TYPE_INSTVIA:
          if (same(static_cast<const qeInstVia*>(child)->GetNetNameRef())) ++vias;
          break;
        case QE_TYPE_NETFILL:
          if (same(static_cast<const qeNetFill*>(child)->GetNetName())) ++fills;
          break;
        case QE_TYPE_NETSEG:
        case QE_TYPE_NETSEGGUIDE:
        case QE_TYPE_NETSEGWIRE:
        case QE_TYPE_NETSEGARC:
          // Guides add to the length but not to the count: segments of 10 and 5 with a guide of 3
          // give a length of 18 and a count of 2.
          if (auto* seg = dynamic_cast<const qeNetSeg*>(child); seg && same(seg->GetNetName())) {
            length += seg->GetLength();
            if (child->GetTypeCode() != QE_TYPE_NETSEGGUIDE) ++segments;
          }
          break;
        default:
          break;
      }
    }
  }
  const int32_t props = AddGroupRow("Properties");
  AddRow(props, "Object Type", "Net");
  AddRow(props, "Net", Str(name));
  AddRow(props, "Pin", plat::ui::IntText(pins));
  AddRow(props, "Via", plat::ui::IntText(vias));
  AddRow(props, "Fill", plat::ui::IntText(fills));
  AddRow(props, "Segment", plat::ui::IntText(segments));
  AddRow(props, "Net Length", qeFormatNumber(length));
  AddSeparator();
  AddAttributeGroup(net);
  AddSeparator();
  const int32_t group = AddGroupRow("Pins");
  for (const qeInstPin* pin : netPins)
    AddRow(group, Str(pin->GetQualifiedName()), XY(pin->GetOrigin().x, pin->GetOrigin().y));
}

void qePropertiesBar::ShowLabel(const qePcbLabel* label) {
  // Compares the whole code with each listed one and falls back to `other`. The codes are not
  // treated as bit flags, so a horizontal code of 3 gives the empty text, not "Left" or "Center".
  auto pick = [](int32_t code, std::initializer_list<std::pair<int32_t, const char*>> words, const char* other) {
    for (const auto& [c, w] : words)
      if (c == code) return std::string(w);
    return std::string(other);
  };
  const int32_t props = AddGroupRow("Properties");
  AddRow(props, "Object Type", "Label");
  // The value and layer rows carry an identifier but are not edit rows, and OnPropertyChanged
  // ignores both identifiers.
  AddRow(props, "Value", Str(*label), ID_LABEL_VALUE);
  AddRow(props, "Layer", LayerName(label->GetLayer()), ID_LABEL_LAYER);
  AddEditRow(props, "Rotation", qeFormatNumber(label->angle), ID_LABEL_ROTATION);
  AddEditRow(props, "Line Width", qeFormatNumber(label->strokeWidth), ID_LABEL_LINEWIDTH);
  // The option words must match those in OnPropertyChanged letter for letter, since a word that is
  // not found there leaves the label unchanged. The same holds for the two choice rows below.
  AddEditRow(props, "Horizontal", pick(label->hJustify, {{1, "Left"}, {2, "Center"}, {4, "Right"}}, ""),
             ID_LABEL_HORIZONTAL, {"Left", "Center", "Right"});
  AddEditRow(props, "Vertical", pick(label->vJustify, {{16, "Top"}, {32, "Center"}, {64, "Bottom"}}, ""),
             ID_LABEL_VERTICAL, {"Top", "Center", "Bottom"});
  // Codes other than 1 and 2 read "None". Choosing "None" in the pane stores 3, so a label with 0
  // and one with 3 look the same here.
  AddEditRow(props, "Right Reading", pick(label->angleMode, {{1, "Orthogonal"}, {2, "Angled"}}, "None"),
             ID_LABEL_RIGHTREADING, {"None", "Angled", "Orthogonal"});
  AddSeparator();
  const int32_t coords = AddGroupRow("Coordinates");
  AddEditRow(coords, "X", qeFormatNumber(label->position.x), ID_LABEL_X);
  AddEditRow(coords, "Y", qeFormatNumber(label->position.y), ID_LABEL_Y);
  AddSeparator();
  AddAttributeGroup(label);
}

void qePropertiesBar::ShowComponent(const qeInstComp* component) {
  // The layer text is settled in three steps, each overriding the one before: the side from the
  // mirror flag, then the name of the layer if the active board knows it, then "UnPlaced" for a
  // component that is not placed.
  std::string layer = component->IsMirrored() ? "Bottom" : "Top";
  if (const qeLibBoard* board = ActiveBoard(); board && board->FindLayer(component->GetLayer()))
    layer = LayerName(component->GetLayer());
  if (!component->IsPlaced()) layer = "UnPlaced";
  // The side, rotation and place of a component follow from its pins,
  // labels and outline together; the pane shows them and leaves moving to
  // the move tool, so these rows are read-only.
  const int32_t props = AddGroupRow("Properties");
  AddRow(props, "Object Type", "Component");
  AddRow(props, "Ref.Des", Str(component->GetRefDes()));
  AddRow(props, "Part", Str(component->GetPartName()));
  AddRow(props, "Geometry", Str(component->GetGeometryName()));
  AddRow(props, "Layer", layer, ID_COMP_LAYER);
  AddRow(props, "Height", qeFormatNumber(component->GetHeight()));
  AddRow(props, "Rotation", qeFormatNumber(component->GetAngle()), ID_COMP_ROTATION);
  AddRow(props, "Edited", component->IsEdited() ? "True" : "False", ID_COMP_EDITED);
  AddSeparator();
  const int32_t coords = AddGroupRow("Coordinates");
  AddRow(coords, "X", qeFormatNumber(component->GetOrigin().x), ID_COMP_X);
  AddRow(coords, "Y", qeFormatNumber(component->GetOrigin().y), ID_COMP_Y);
  AddSeparator();
  AddAttributeGroup(component);
  AddSeparator();
  const int32_t pins = AddGroupRow("Pins");
  const auto& list = component->GetPins();
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    const qeInstPin* pin = list.GetAt(i);
    // The same rule that hides a pin's name on its own sheet keeps the pin out of this list.
    if (!pin || !qeIsListedPin(pin)) continue;
    const std::string net = Str(pin->GetNetNameRef());
    // A pin without a net gets a visible marker instead of an empty value.
    AddRow(pins, Str(pin->GetPinNumber()), net.empty() ? "$NONE" : net);
  }
}

void qePropertiesBar::ShowDimension(const qePcbDim* dimension) {
  // An incomplete dimension adds no rows, so the pane stays empty after ShowObject has cleared it.
  if (dimension->IsIncomplete()) return;
  const qeGfxLabel* text = dimension->GetText();
  AddRow(plat::ui::kNoGroup, "Object Type", "Dimension");
  AddRow(plat::ui::kNoGroup, "Value", text ? Str(*text) : std::string());
  const qeObject* owner = dimension->GetOwner();
  // A dimension owned by a review gets the colour row and returns before the layer row; other
  // dimensions get the layer row and no colour.
  if (owner && owner->GetTypeCode() == QE_TYPE_PCBREVIEW) {
    const qeColor colour = dimension->GetColor();
    // Eight bytes hold the '#', six hex digits and the closing zero. Red 255, green 128 and blue 0
    // give "#FF8000", the seven-character form that OnPropertyChanged expects back.
    char value[8];
    std::snprintf(value, sizeof value, "#%02X%02X%02X", colour.GetRed(), colour.GetGreen(), colour.GetBlue());
    // The row is added to the list directly because AddRow has no parameter for the colour kind.
    const int32_t row = m_list->Add(plat::ui::kNoGroup, "Line Color", plat::ui::PropertyKind::Colour, value, {},
                                    plat::ui::kPropOtherColour);
    // Without this identifier OnPropertyChanged would not recognise the row as the line colour,
    // and a chosen colour would not reach the dimension.
    m_list->SetData(row, ID_DIM_LINECOLOR);
    return;
  }
  // A dimension measures on the layer it was drawn on; the pane names it
  // and leaves it there.
  const qeLibBoard* board = ActiveBoard();
  // With no active board, or a layer the board does not know, the row stays and reads "No layer".
  const std::string layer =
      board && board->FindLayer(dimension->GetLayer()) ? LayerName(dimension->GetLayer()) : std::string("No layer");
  AddRow(plat::ui::kNoGroup, "Layer", layer, ID_DIM_LAYER);
}

}  // namespace qeLibrary
