// Placed components of a Zuken design. Each one's footprint drawing is
// written in board coordinates under the component; it becomes a library
// component of its own (SOP8, SOP8_1, ...) in footprint coordinates, and a
// placed component refers to it. Parts come from the part manager or from
// the prf tree.
#include <memory>
#include <string>

#include "formats/zuken/qePcbParserZKN.h"
#include "formats/zuken/qeZukenNumber.h"
#include "formats/zuken/qeZukenText.h"
#include "geometry/qeTransform.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeLibStack.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbLabelFrame.h"

namespace qeLibrary {

namespace {

// The view borrows the string's buffer, so the qeString must outlive it. Passing a temporary works
// within one full expression; a view kept longer needs a named string, as sideText in
// BindComponent.
std::string_view View(const qeString& text) { return std::string_view(static_cast<const char*>(text)); }

// Nothing is removed from the target, so attributes it already has under other keys stay. An empty
// source copies nothing.
void CopyAttributes(const qeObjCad& from, qeObjCad& to) {
  for (auto it = from.GetAttributes().GetAttributeIterator(); it.GetNode() != nullptr; it++)
    to.GetAttributes().SetAttribute(it.GetNode()->key, it.GetNode()->value);
}

// A board point into the footprint of a component at `origin` turned by
// `angle`.
qePoint ToFootprint(const qePoint& p, const qePoint& origin, double angle) {
  // Moving before turning makes the component's origin the pivot. With counter-clockwise angles,
  // origin (100,50) and angle 90, the board point (100,60) becomes (0,10) and then (10,0).
  // BindComponentPins does the reverse: turn by +angle, then add the origin.
  qePoint local(p.x - origin.x, p.y - origin.y);
  qeRotatePointAboutXY(local, -angle, 0, 0);
  return local;
}

}  // namespace

// The first lookup with a prf tree present builds the name index, and later ones reuse it. The
// index holds plain pointers into the tree, so it is valid just as long as that tree is. A null
// root returns before the index is marked as built.
qeZukenNode* qePcbParserZKN::IFindPrfNode(std::string_view name) {
  qeZukenNode* root = GetRoot(QE_ZUKEN_PRF);
  if (root == nullptr) return nullptr;
  if (!m_prfIndexed) {
    // One pre-order walk instead of a search of the whole tree per name.
    std::vector<qeZukenNode*> stack{root};
    while (!stack.empty()) {
      qeZukenNode* node = stack.back();
      stack.pop_back();
      // emplace does not replace an existing key, so of several nodes with one name the first in
      // pre-order wins.
      m_prfIndex.emplace(std::string(node->GetName()), node);
      std::vector<qeZukenNode*> children;
      for (qeZukenNode* c = node->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) children.push_back(c);
      // The stack hands back the last node pushed, so children go on in reverse: for a, b, c the
      // push order is c, b, a and a is visited next. Without this the duplicate that wins would be
      // a later one.
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    m_prfIndexed = true;
  }
  const auto it = m_prfIndex.find(name);
  return it == m_prfIndex.end() ? nullptr : it->second;
}

// False means there was nothing to work with: no object, no name or no prf tree. A part that the
// tree does not know still gives true, with no attribute added. The name is itself a node, and the
// part's data are its siblings, hence the step up to the parent.
bool qePcbParserZKN::AddPartProperties(qeObjCad* object, const qeString& partName) {
  if (object == nullptr || partName.IsEmpty() || GetRoot(QE_ZUKEN_PRF) == nullptr) return false;
  qeZukenNode* named = IFindPrfNode(View(partName));
  qeZukenNode* entry = named != nullptr ? named->GetParent() : nullptr;
  if (entry == nullptr) return true;
  if (const qeZukenNode* partClass = entry->Find("partClass"); partClass != nullptr)
    object->GetAttributes().SetAttribute(qeString("partClass"), partClass->GetValue(0));
  // A property needs both a key and a value; one with fewer than two children is passed over.
  for (const qeZukenNode* c = entry->GetFirstChild(); c != nullptr; c = c->GetNextSibling())
    if (c->IsNamed("property") && c->GetChildCount() > 1)
      object->GetAttributes().SetAttribute(c->GetValue(0), c->GetValue(1));
  return true;
}

// False is kept for a missing pcf tree; a design without a components section is accepted as
// having none. The result of each BindComponent is ignored, so one rejected component does not
// stop the rest.
bool qePcbParserZKN::BindComponents() {
  if (GetRoot(QE_ZUKEN_PCF) == nullptr) return false;
  qeZukenNode* section = GetSection("components");
  if (section == nullptr) return true;
  qeZukenNode::List entries;
  section->CollectAll("component", entries);
  for (qeZukenNode* entry : entries) BindComponent(entry);
  return true;
}

// Builds two objects from one entry: the library component first, then the placed one that links
// to it. Until AddComp succeeds a failure frees both and registers nothing; after that the library
// component stays registered even if the placed one is rejected.
bool qePcbParserZKN::BindComponent(qeZukenNode* entry) {
  qeZukenNode* first = entry != nullptr ? entry->GetFirstChild() : nullptr;
  // The reference designator is the value of the entry's first child, so that child must exist and
  // have a child of its own.
  if (first == nullptr || first->GetFirstChild() == nullptr || pMgrPcbLib == nullptr) return false;
  const qeString refDes = first->GetValue(0);
  const qeString footprint = GetKeywordValue(entry, "footprint", 0);
  const qeString reverse = GetKeywordValue(entry, "reverseFootprint", 0);
  const double angle = GetKeywordNumber(entry, "angle");
  const bool placed = IsFlagOn(View(GetKeywordValue(entry, "placed", 0)));
  const bool fixed = IsFlagOn(View(GetKeywordValue(entry, "fixed", 0)));
  const qeString partText = GetKeywordValue(entry, "part", 0);
  const qeString stockId = GetKeywordValue(entry, "stockId", 0);
  const qeString sideText = GetKeywordValue(entry, "placementSide", 0);
  // A side other than A or B rejects the whole component before anything is created.
  const std::string_view side = View(sideText);
  if (side != "A" && side != "B") return false;
  const bool bottom = side == "B";
  qePoint origin;
  if (qeZukenNode* location = entry->Find("location"); location != nullptr) ReadPoint(location, origin);

  auto component = std::make_unique<qeInstComp>();
  // Origin and angle must be set before the layout, pins and vias are read, because those steps
  // take them from the component to turn board coordinates into footprint coordinates.
  component->SetPosition(qePoint(origin.x, origin.y));
  component->XUpdateBoundBox();
  component->SetAngle(angle);
  component->XUpdateBoundBox();

  // A component on side B is drawn from its reverse footprint, so that name also becomes the base
  // of the library name.
  const qeString geometry = bottom ? reverse : footprint;
  std::string name(View(geometry));
  if (m_libComps.count(name) != 0) {
    // Names are only ever added, so the first free number is never below
    // the one found last time for this footprint: start there, or a design
    // with many copies of one footprint is named in quadratic time.
    int32_t& next = m_nextSuffix[name];
    // A new key starts at 0, which is read as 1. The first SOP8 keeps its name, the second finds
    // it taken and becomes SOP8_1 with next set to 2, and the third starts at 2. A candidate
    // already taken by a footprint of that very name is stepped over.
    for (int32_t n = next > 0 ? next : 1;; ++n) {
      std::string candidate = name + "_" + std::to_string(n);
      if (m_libComps.count(candidate) == 0) {
        next = n + 1;
        name = std::move(candidate);
        break;
      }
    }
  }
  const qeString libName(name.c_str());
  auto library = std::make_unique<qeLibComp>();
  library->SetName(libName);
  library->SetDesignKind(QE_KIND_ZUKEN);
  library->SetUnit(pBoard->GetUnit());

  qeZukenNode* layout = entry->FindDescendant("layout");
  if (!BindBoardLayout(layout, library.get(), component.get(), true, bottom)) return false;
  BindLibraryPins(entry, library.get(), component.get());
  // The box is brought up to date after the layout and the pins are in. Vias join the library
  // component later, from BindComponentVias.
  library->XUpdateBoundBox();
  // The pointer is released only after AddComp has accepted it; on failure the unique_ptr still
  // frees the library component.
  if (!pMgrPcbLib->AddComp(library.get())) return false;
  qeLibComp* cell = library.release();
  AddProperties(entry, cell);
  // Entering the name here is what makes the next component with this footprint take a number.
  m_libComps[name] = cell;

  // A part already in the manager is preferred. A new one is made only for a non-empty name that
  // the prf tree knows, so an unknown name leaves the component without a part, though the name
  // itself is still stored below.
  if (GetRoot(QE_ZUKEN_PRF) != nullptr && pMgrPart != nullptr) {
    qeCadPart* part = pMgrPart->FindPart(partText);
    if (part == nullptr && !partText.IsEmpty() && IFindPrfNode(View(partText)) != nullptr) {
      part = new qeCadPart();
      part->SetName(partText);
      AddPartProperties(part, partText);
      pMgrPart->AddPart(part);
    }
    if (part != nullptr) {
      component->SetPart(part);
      CopyAttributes(*part, *component);
    }
  }
  // Written after the part's attributes, so the copy cannot replace the component's own stock
  // number.
  if (!stockId.IsEmpty()) component->GetAttributes().SetAttribute(qeString("stockID"), stockId);

  component->SetPartName(partText);
  component->SetSourcePartName(partText);
  component->SetFixed(fixed);
  component->SetPlaced(placed);
  component->SetOwner(pBoard);
  // The designator, the mirror flag and the link name must be in place before BindComponentPins,
  // which reads them from the component.
  component->SetRefDes(refDes);
  component->SetMirror(bottom);
  // The geometry name keeps the footprint as the file gives it, say SOP8, while the link name is
  // the numbered library name, say SOP8_1.
  component->SetGeometryName(geometry);
  component->SetLinkName(libName);
  component->SetLibItem(cell);
  component->XUpdateBoundBox();

  BindComponentVias(entry, component.get(), cell);
  BindComponentTexts(entry, component.get());
  if (!BindComponentPins(entry, component.get(), cell)) return false;
  qeInstComp* kept = component.release();
  if (!pBoard->AddChild(kept)) {
    pBoard->RemoveChild(kept);
    return false;
  }
  AddProperties(entry, kept);
  return true;
}

// Shared by library pins and placed pins. It fails, before touching the pin, when no padstack is
// named or the library does not know it. It sets the pin's angle and geometry name itself, so a
// caller with values of its own must set them afterwards.
bool qePcbParserZKN::BindPinLayout(qeZukenNode* layout, qeInstPin* pin) {
  if (layout == nullptr || pin == nullptr || pMgrPcbLib == nullptr) return false;
  qeZukenNode* padstack = layout->Find("padstack");
  if (padstack == nullptr || padstack->GetChildCount() == 0) return false;
  qeLibStack* stack = pMgrPcbLib->FindStack(padstack->GetValue(0));
  if (stack == nullptr) return false;
  pin->SetLibItem(stack);
  pin->SetAngle(GetKeywordNumber(layout, "angle"));
  pin->SetGeometryName(stack->GetName());
  const qeString net = GetKeywordValue(layout, "net", 0);
  pin->SetNetName(net);
  pin->SetSpanIndex(0);
  // The stack is shared by its users, so this changes it for all of them. Bits 16 to 23 are kept
  // and the others cleared before the pin mark goes in.
  stack->SetKindFlags((stack->GetKindFlags() & 0xFF0000u) | QE_ZUKEN_PIN_STACK);
  IEnsureDesignNet(net);
  return true;
}

// Gives the library component its pins in footprint coordinates. A pin without a name, a readable
// point or a known padstack is left out, and the rest are still read.
bool qePcbParserZKN::BindLibraryPins(qeZukenNode* entry, qeLibComp* library, qeInstComp* component) {
  qeZukenNode::List pins;
  entry->CollectChildren("pin", pins);
  for (qeZukenNode* node : pins) {
    if (node->GetChildCount() == 0) continue;
    const qeString name = node->GetValue(0);
    const double angle = GetKeywordNumber(node, "angle");
    qePoint at;
    if (!ReadExactPoint(node->Find("pt"), at)) continue;
    const qePoint local = ToFootprint(at, component->GetOrigin(), component->GetAngle());
    auto pin = std::make_unique<qeInstPin>();
    // Must come before the setters below, which replace the geometry name and the angle it gives
    // the pin.
    if (!BindPinLayout(node->Find("layout"), pin.get())) continue;
    pin->SetGeometryName(library->GetName());
    pin->SetPinNumber(name);
    pin->SetQualifiedName(name);
    pin->SetAlternateName(name);
    pin->SetOwner(library);
    pin->SetPosition(local);
    // Relative to the footprint: a pin at 270 on a component at 90 is stored as 180. The
    // difference is not brought into 0 to 360, so 0 on that component gives -90.
    pin->SetAngle(angle - component->GetAngle());
    pin->SetMirror(false);
    pin->XUpdateBoundBox();
    qeInstPin* kept = pin.release();
    if (!library->AddChild(kept)) library->RemoveChild(kept);
  }
  return true;
}

// Gives the placed component its pins in board coordinates. A pin's own point is used when the
// file has one, otherwise the library pin of the same name supplies it.
bool qePcbParserZKN::BindComponentPins(qeZukenNode* entry, qeInstComp* component, qeLibComp* library) {
  qeZukenNode::List pins;
  entry->CollectChildren("pin", pins);
  for (qeZukenNode* node : pins) {
    if (node->GetChildCount() == 0) continue;
    const qeString name = node->GetValue(0);
    const double angle = GetKeywordNumber(node, "angle");
    qePoint at;
    if (const qeZukenNode* pt = node->Find("pt"); pt != nullptr) {
      if (!ReadExactPoint(pt, at)) continue;
    } else {
      // The library pin lies in footprint terms: turn it with the component
      // as well as moving it, or a turned component's pin lands astray.
      const qeInstPin* own = library != nullptr ? library->FindPin(name) : nullptr;
      if (own == nullptr) continue;
      at = own->GetOrigin();
      // With counter-clockwise angles, a library pin at (10,0) on a component at (100,50) turned
      // by 90 goes to (0,10) and then to (100,60).
      qeRotatePointAboutXY(at, component->GetAngle(), 0, 0);
      at.x += component->GetOrigin().x;
      at.y += component->GetOrigin().y;
    }
    auto pin = std::make_unique<qeInstPin>();
    pin->SetOwner(component);
    pin->SetGeometryName(component->GetLinkName());
    pin->SetPinNumber(name);
    pin->SetAngle(angle);
    pin->SetPosition(qePoint(at.x, at.y));
    pin->SetMirror(component->IsMirrored());
    qeString qualified;
    // Placed pins are qualified by their component, as in U1.3; the library pin is plain 3.
    qualified.Format("%s.%s", static_cast<const char*>(component->GetRefDes()), static_cast<const char*>(name));
    pin->SetQualifiedName(qualified);
    if (!BindPinLayout(node->Find("layout"), pin.get())) continue;
    pin->XUpdateBoundBox();
    component->AddPin(pin.release());
  }
  return true;
}

// The vias are read through the placed component's entry but stored in the library component, in
// footprint coordinates. A padstack the library does not know is passed over.
bool qePcbParserZKN::BindComponentVias(qeZukenNode* entry, qeInstComp* component, qeLibComp* library) {
  qeZukenNode* layout = entry->FindDescendant("layout");
  if (layout == nullptr || pMgrPcbLib == nullptr) return false;
  qeZukenNode::List stacks;
  layout->CollectAll("padstack", stacks);
  for (qeZukenNode* node : stacks) {
    if (node->GetChildCount() == 0) continue;
    qeLibStack* stack = pMgrPcbLib->FindStack(node->GetValue(0));
    if (stack == nullptr) continue;
    const qeString net = GetKeywordValue(node, "net", 0);
    double angle = GetKeywordNumber(node, "angle") - component->GetAngle();
    // One correction is enough when both angles lie in 0 to 360: 30 on a component at 90 gives -60
    // and then 300. Exactly 360 is left as it is.
    if (angle < 0)
      angle += 360;
    else if (angle > 360)
      angle -= 360;
    qePoint at;
    if (const qeZukenNode* pt = node->Find("pt"); pt != nullptr) {
      at.x = qeZukenToLength(pt->GetValueView(0));
      at.y = qeZukenToLength(pt->GetValueView(1));
    }
    bool skip = false;
    const int32_t span = IViaSpan(node, stack, skip);
    if (skip) continue;
    // Marked after the skip test, so a padstack that yields no via leaves the stack untouched. The
    // OR keeps the flags already there.
    stack->SetKindFlags(stack->GetKindFlags() | QE_ZUKEN_VIA_STACK);
    auto* via = new qeInstVia();
    via->SetLibItem(stack);
    via->SetGeometryName(stack->GetName());
    via->SetPosition(ToFootprint(at, component->GetOrigin(), component->GetAngle()));
    via->SetAngle(angle);
    via->SetSpanIndex(span);
    via->SetNetName(net);
    IEnsureDesignNet(net);
    via->XUpdateBoundBox();
    if (!library->AddChild(via)) library->RemoveChild(via);
  }
  return true;
}

// Labels belong to the placed component and end up in board coordinates. Reference and part name
// texts are read without a placement; other texts are read with one and then moved back onto the
// board.
bool qePcbParserZKN::BindComponentTexts(qeZukenNode* entry, qeInstComp* component) {
  qeZukenNode* layout = entry->FindDescendant("layout");
  if (layout == nullptr) return false;
  for (qeZukenNode* r = layout->GetFirstChild(); r != nullptr; r = r->GetNextSibling()) {
    qeZukenNode* reference = r->GetFirstChild();
    if (reference == nullptr || reference->GetFirstChild() == nullptr) continue;
    uint32_t code = 0;
    // The first child of each layout entry names its layer; an entry whose layer does not resolve,
    // or resolves to 0, gives no labels.
    if (!ResolveLayer(r, reference->GetName(), reference->GetValueView(0), code, nullptr) || code == 0) continue;
    qeZukenNode::List geometries;
    r->CollectAll("geometry", geometries);
    for (qeZukenNode* g : geometries) {
      qeZukenNode* text = g->GetFirstChild();
      if (text == nullptr || !text->IsNamed("text")) continue;
      qeZukenNode* parent = g->GetParent();
      // 9 is the kind of any ordinary text. A symbolText of a type other than the two below keeps
      // it and takes the ordinary route.
      int32_t kind = 9;
      bool symbol = false;
      if (parent != nullptr && parent->IsNamed("symbolText")) {
        const qeString typeText = GetKeywordValue(parent, "type", 0);
        const std::string_view type = View(typeText);
        if (type == "REFERENCE") kind = 2, symbol = true;
        if (type == "PARTNAME") kind = 3, symbol = true;
      }
      stZukenPlacement placement;
      if (!symbol) {
        const qeZukenNode* grand = parent != nullptr ? parent->GetParent() : nullptr;
        // Ordinary text whose grandparent is a delete node is dropped, and under a refer node it
        // is read as inactive. Symbol texts skip this test.
        if (grand == nullptr || grand->IsNamed("delete")) continue;
        placement.inactive = grand->IsNamed("refer");
        placement.origin = component->GetOrigin();
        placement.angle = component->GetAngle();
      }
      auto label = std::make_unique<qePcbLabel>();
      label->SetLayer(static_cast<int32_t>(code));
      label->SetLabelKind(kind);
      if (!qeZukenReadPcbText(text, *label, symbol ? nullptr : &placement)) continue;
      if (!symbol) {
        // Undoes the placement given to the reader, with the same angle and origin. Symbol texts
        // had none, so applying this to them would move them twice.
        qePoint at = label->position;
        qeRotatePointAboutXY(at, component->GetAngle(), 0, 0);
        label->position = qePoint(at.x + component->GetOrigin().x, at.y + component->GetOrigin().y);
        label->angle += component->GetAngle();
      }
      // The position and angle may have changed since the text was read, so the strokes are built
      // again before the box is stored.
      qeRect box = label->GetBoundBox();
      label->BuildStrokes(&box);
      label->SetBoundBox(box);
      // The rebuild at the placed position dropped the frame.
      qeAppendLabelFrame(*label);
      label->XUpdateBoundBox();
      label->SetOwner(component);
      component->AddLabel(label.release());
    }
  }
  return true;
}

}  // namespace qeLibrary
