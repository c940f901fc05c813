// The sheets of schematic objects: symbols, pins, labels, entire nets,
// nets, net segments and shapes. Nothing here can be edited.
#include <algorithm>
#include <tuple>
#include <vector>

#include "model/qeSchGfx.h"
#include "model/qeSchInst.h"
#include "model/qeSchNet.h"
#include "model/qeSchematic.h"
#include "model/qeTypeCodes.h"
#include "ui/qePropertiesBar.h"

namespace qeLibrary {

namespace {

std::string Str(const qeString& text) { return static_cast<const char*>(text); }

// Where a pin stands in the design: its sheet, its symbol on that sheet
// and its place among the symbol's pins; pins of no symbol come last on
// their sheet, by object id.
std::tuple<int32_t, int32_t, int32_t, uint32_t> PinOrder(const qeSchPin* pin) {
  const qeSchSheet* sheet = pin->GetSheet();
  // A pin without a sheet gets the largest number and so sorts behind the pins on numbered sheets.
  const int32_t sheetNumber = sheet ? sheet->GetNumber() : INT32_MAX;
  const qeSchInst* symbol = pin->GetOwnerSchInst();
  int32_t symbolIndex = INT32_MAX, pinIndex = INT32_MAX;
  if (symbol) {
    if (sheet) {
      // The place is found by walking the sheet's symbols. A symbol that is not among them keeps
      // INT32_MAX and sorts behind those that are.
      const auto& symbols = sheet->GetInstances();
      for (int32_t i = 0; i < symbols.GetCount(); ++i)
        if (symbols.GetAt(i) == symbol) symbolIndex = i;
    }
    const auto& pins = symbol->GetPins();
    for (int32_t i = 0; i < pins.GetCount(); ++i)
      if (pins.GetAt(i) == pin) pinIndex = i;
  }
  // Tuples compare from left to right: a pin at sheet 1, symbol 0, place 3 comes before one at
  // sheet 1, symbol 2, place 0. The object id decides when the first three are equal.
  return {sheetNumber, symbolIndex, pinIndex, pin->GetObjectId()};
}

}  // namespace

void qePropertiesBar::ShowSchSymbol(const qeSchInst* symbol) {
  const int32_t props = AddGroupRow("Properties");
  AddRow(props, "Object Type", "Symbol");
  AddRow(props, "Ref.Des", Str(symbol->GetRefDes()));
  AddRow(props, "Part", Str(symbol->GetPartName()));
  AddRow(props, "Symbol", Str(symbol->GetSymbolName()));
  AddRow(props, "Rotation", qeFormatNumber(symbol->angle));
  AddSeparator();
  const int32_t coords = AddGroupRow("Coordinates");
  AddRow(coords, "X", qeFormatNumber(symbol->GetPosition().x));
  AddRow(coords, "Y", qeFormatNumber(symbol->GetPosition().y));
  AddSeparator();
  AddAttributeGroup(symbol);
  AddSeparator();
  const int32_t pins = AddGroupRow("Pins");
  const auto& list = symbol->GetPins();
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    const qeSchPin* pin = list.GetAt(i);
    if (!pin) continue;
    const std::string net = Str(pin->GetNetName());
    // The pins are listed in the symbol's own order, and one without a net shows a marker instead
    // of an empty value.
    AddRow(pins, Str(pin->GetName()), net.empty() ? "$NONE" : net);
  }
}

void qePropertiesBar::ShowSchPin(const qeSchPin* pin) {
  const int32_t props = AddGroupRow("Properties");
  AddRow(props, "Object Type", "Pin");
  AddRow(props, "Name", Str(pin->firstText));
  // On schematic pins GetName supplies the pin number, while the name row above reads firstText.
  // The pin lists of the symbol and net sheets use GetName too, so they show numbers.
  AddRow(props, "Number", Str(pin->GetName()));
  AddRow(props, "IO", Str(pin->thirdText));
  AddRow(props, "Net Name", Str(pin->GetNetName()));
  AddSeparator();
  const int32_t coords = AddGroupRow("Coordinates");
  AddRow(coords, "X", qeFormatNumber(pin->GetPosition().x));
  AddRow(coords, "Y", qeFormatNumber(pin->GetPosition().y));
  AddSeparator();
  AddAttributeGroup(pin);
}

void qePropertiesBar::ShowSchLabel(const qeSchLabel* label) {
  // Codes 16 and 32 are tested and anything else reads as lower; the horizontal code likewise
  // falls back to left. Codes 32 and 2 together read "Middle center". A board label with an
  // unknown code shows an empty text instead.
  const char* vertical = label->vJustify == 16 ? "Upper " : label->vJustify == 32 ? "Middle " : "Lower ";
  const char* horizontal = label->hJustify == 4 ? "right" : label->hJustify == 2 ? "center" : "left";
  const int32_t props = AddGroupRow("Properties");
  AddRow(props, "Object Type", "Label");
  AddRow(props, "Name", Str(label->GetName()));
  AddRow(props, "Value", Str(label->GetLabelText()));
  AddRow(props, "Size", qeFormatNumber(label->charHeight));
  AddRow(props, "Rotation", qeFormatNumber(label->angle));
  AddRow(props, "Origin", std::string(vertical) + horizontal);
}

namespace {

// The pins of the nets, each once, in sheet, symbol and pin order (so the
// same net always lists the same way).
std::vector<const qeSchPin*> GatherPins(const std::vector<const qeSchNet*>& nets) {
  std::vector<const qeSchPin*> pins;
  for (const qeSchNet* net : nets) {
    if (!net) continue;
    for (auto it = net->GetPins().GetIterator(); it.GetNode() != nullptr;) {
      const qeSchPin* pin = it.GetNode()->value;
      // The value was read from the node above, so this call serves only to move on; it must come
      // before the next test or the loop would not end.
      it.GetNext();
      if (pin) pins.push_back(pin);
    }
  }
  // This first sort is by address and only brings equal pointers together, since std::unique
  // removes neighbours alone. Addresses differ between runs, so the order shown comes from the
  // second sort.
  std::sort(pins.begin(), pins.end());
  pins.erase(std::unique(pins.begin(), pins.end()), pins.end());
  // Each key is worked out once and stored beside its pin. PinOrder walks the symbols of a sheet,
  // which would be costly inside the comparison of the sort.
  std::vector<std::pair<std::tuple<int32_t, int32_t, int32_t, uint32_t>, const qeSchPin*>> keyed;
  keyed.reserve(pins.size());
  for (const qeSchPin* pin : pins) keyed.emplace_back(PinOrder(pin), pin);
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // The sorted pins go back into the same vector; both have the same size because each remaining
  // pin received one key.
  for (size_t i = 0; i < keyed.size(); ++i) pins[i] = keyed[i].second;
  return pins;
}

}  // namespace

void qePropertiesBar::ShowSchEntireNet(const qeSchSameNet* net) {
  std::vector<const qeSchNet*> nets;
  // Empty entries may be passed on as they are, because GatherPins skips them.
  for (int32_t i = 0; i < net->GetNets().GetCount(); ++i) nets.push_back(net->GetNets().GetAt(i));
  ShowSchNetSheet("Entire Net", Str(net->GetName()), nets);
}

// A single net is passed as a list of one, so both kinds of net share the same sheet and pin
// order.
void qePropertiesBar::ShowSchNet(const qeSchNet* net) { ShowSchNetSheet("Net", Str(net->GetName()), {net}); }

void qePropertiesBar::ShowSchNetSheet(const char* type, const std::string& name,
                                      const std::vector<const qeSchNet*>& nets) {
  const int32_t props = AddGroupRow("Properties");
  AddRow(props, "Object Type", type);
  AddRow(props, "Net Name", name);
  AddSeparator();
  const int32_t group = AddGroupRow("Pins");
  // The returned vector lives until the loop ends. A pin that belongs to several of the nets is
  // listed once.
  for (const qeSchPin* pin : GatherPins(nets)) {
    const qeObject* owner = pin->GetOwner();
    // The type code check is what makes the static cast below valid; pins with another owner, or
    // none, take the other branch.
    if (owner && owner->GetTypeCode() == QE_TYPE_SCHINST) {
      // A symbol without reference has no name to list the pin under.
      const std::string ref = Str(static_cast<const qeSchInst*>(owner)->GetRefDes());
      // Pin 3 of symbol U1 is listed as "U1.3". The text goes into the name column and the value
      // stays empty.
      if (!ref.empty()) AddRow(group, ref + "." + Str(pin->GetName()), "");
    } else {
      // With no symbol to refer to, the pin's own name stands alone.
      AddRow(group, Str(pin->GetName()), "");
    }
  }
}

void qePropertiesBar::ShowSchNetSegment(const qeSchNetSeg* segment) {
  const int32_t props = AddGroupRow("Properties");
  AddRow(props, "Object Type", "Segment");
  AddRow(props, "Net Name", Str(segment->GetName()));
}

void qePropertiesBar::ShowSchShape(const qeSchShape* shape) {
  const qeSchSheet* sheet = shape->GetSheet();
  const int32_t props = AddGroupRow("Properties");
  AddRow(props, "Object Type", "Shape");
  // A shape that is on no sheet keeps the row with an empty value.
  AddRow(props, "Sheet", sheet ? Str(sheet->GetName()) : std::string());
}

}  // namespace qeLibrary
