// The board layout of a Zuken design (and the layout of each component):
// conductor lines, arcs, teardrops and copper areas of the nets, the board's
// vias, and the drawings of every other layer; then the nets' types.
#include <algorithm>
#include <cmath>
#include <memory>

#include "formats/zuken/qePcbParserZKN.h"
#include "formats/zuken/qeZukenNumber.h"
#include "formats/zuken/qeZukenShapes.h"
#include "formats/zuken/qeZukenText.h"
#include "foundation/qeMsg.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibStack.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTie.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"

namespace qeLibrary {

namespace {

// Kind part of the layer code of the padstack layer, where board vias lie.
constexpr uint32_t kPadstackClass = 0x16006000;

// The view points into the string, so the string must be a variable that outlives it, not a
// temporary.
std::string_view View(const qeString& text) { return std::string_view(static_cast<const char*>(text)); }

// Hands the object to its owner; one the owner refuses goes.
bool Adopt(qeLibComp* owner, qeCadPcb* object) {
  // After a false result the object must not be touched again, which is why callers add properties
  // only when this returns true.
  if (owner->AddChild(object)) return true;
  owner->RemoveChild(object);
  return false;
}

// Visits the points of the outline and of every void, and refreshes each polygon's bounds
// afterwards because the visitor moves points in place. The visitor is a plain function pointer,
// so its data travels through the context.
void ForEachVertex(qeGfxShape& shape, void (*visit)(qePoint&, void*), void* context) {
  const auto walk = [&](qePolygon* polygon) {
    if (polygon == nullptr) return;
    for (auto it = polygon->GetPointIterator(); it.GetNode() != nullptr; it++) visit(it.GetNode()->value, context);
    polygon->UpdateBounds();
  };
  walk(shape.GetOutline());
  for (int32_t i = 0; i < shape.GetVoids().GetCount(); ++i) walk(shape.GetVoids().GetAt(i));
}

struct stTurn {
  double angle;
  double dx, dy;
};

// Turns about the origin, then moves.
void TurnAndMove(qeGfxShape& shape, double angle, double dx, double dy) {
  stTurn turn{angle, dx, dy};
  ForEachVertex(
      shape,
      [](qePoint& p, void* c) {
        const auto* t = static_cast<const stTurn*>(c);
        // The turn has to come before the move, or the offset would be turned too: (1, 0) given
        // half a turn and then moved by 10 in x lands at (9, 0), while moving first would give
        // (-11, 0).
        qeRotatePointAboutXY(p, t->angle, 0, 0);
        p.x += t->dx;
        p.y += t->dy;
      },
      &turn);
}

// Mirrors a footprint outline drawn under a component turned by `angle`:
// back into footprint terms, x (and the arcs' sense) negated, turned again.
void MirrorInFootprint(qeGfxShape& shape, double angle) {
  ForEachVertex(
      shape,
      [](qePoint& p, void* c) {
        const double a = *static_cast<const double*>(c);
        // Undoing the turn first makes the mirror axis follow the component: at angle 0 the point
        // (3, 2) becomes (-3, 2), at a quarter turn it becomes (3, -2).
        qeRotatePointAboutXY(p, -a, 0, 0);
        p.x = -p.x;
        p.r = -p.r;
        qeRotatePointAboutXY(p, a, 0, 0);
      },
      &angle);
}

}  // namespace

// May be called for each object of a net: an empty name or one already present does nothing, so a
// net is made once.
void qePcbParserZKN::IEnsureDesignNet(const qeString& name) {
  if (name.IsEmpty() || pMgrNet == nullptr || pMgrNet->FindNet(name) != nullptr) return;
  auto* net = new qeCadNet();
  net->SetNetName(name);
  pMgrNet->AddNet(net);
}

int32_t qePcbParserZKN::IBoundSpan(int32_t number) const {
  // The inner max keeps the upper limit at 1 or more, since std::clamp is undefined when the upper
  // limit is below the lower one. With four layers, 6 becomes 4 and 0 becomes 1.
  return std::clamp(number, 1, std::max(m_conductiveCount, 1));
}

void qePcbParserZKN::ReportSpanCut(int32_t first, int32_t last) const {
  qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSERZKN_SPANCUT_DDD", static_cast<int>(first), static_cast<int>(last),
              static_cast<int>(m_conductiveCount));
}

// Returns the index of the layer span within the stack. An entry without "fromTo" gets the span 1
// to 1; one with a number of values other than one or two sets skip, and the caller must then
// ignore the result.
int32_t qePcbParserZKN::IViaSpan(qeZukenNode* entry, qeLibStack* stack, bool& skip) const {
  skip = false;
  int32_t first = 1, last = 1;
  if (const qeZukenNode* span = entry->Find("fromTo"); span != nullptr) {
    const int32_t count = span->GetChildCount();
    if (count != 1 && count != 2) {
      skip = true;
      return 0;
    }
    const int32_t from = qeZukenToInt(span->GetValueView(0));
    const int32_t to = count == 2 ? qeZukenToInt(span->GetValueView(1)) : from;
    // Every step after the read walks a span layer by layer: one past the
    // board's conductive layers is cut to them.
    first = IBoundSpan(from);
    last = IBoundSpan(to);
    // This comparison has to stand before the change to 4094 below, or a via that properly ends on
    // the last layer would be reported as cut.
    if (first != from || last != to) ReportSpanCut(from, to);
    // The last layer goes by its bottom id. On four layers, 1 to 4 becomes 1 to 4094 and 2 to 3
    // stays; 1 to 6 is first cut to 4, with a warning, and then becomes 1 to 4094 as well.
    if (count == 2 && last == m_conductiveCount) last = 4094;
  }
  return stack->AddBuildup(first, last);
}

bool qePcbParserZKN::BindBoardLayout(qeZukenNode* layout, qeLibComp* owner, qeInstComp* component, bool forceTop,
                                     bool bottom) {
  if (layout == nullptr || owner == nullptr) return false;
  qeZukenNode::List entries;
  // Each entry holds a layer reference as its first child and the items on that layer after it;
  // the reference decides which of the three binding methods takes the items.
  layout->CollectAll("layer", entries);
  stZukenSide side;
  side.through = false;
  side.top = !bottom;
  side.forceTop = forceTop;
  for (qeZukenNode* entry : entries) {
    // An entry with nothing behind its layer reference has nothing to draw.
    if (entry->GetChildCount() <= 1) continue;
    qeZukenNode* reference = entry->GetFirstChild();
    if (reference->GetChildCount() == 0) return false;
    uint32_t code = 0;
    // A layer that cannot be resolved ends the whole layout with false; what earlier entries have
    // added stays in place.
    if (!ResolveLayer(entry, reference->GetName(), reference->GetValueView(0), code, &side)) return false;
    // The test looks at the reference as written, not at the resolved code, so a footprint layer
    // that leads to a conductive layer is still drawn as figures below.
    if (reference->IsNamed("conductive")) {
      // A component's copper is its pins' and vias': nothing to bind here.
      if (component == nullptr && owner == pBoard) BindConductorItems(entry, pBoard);
    } else if ((code & ~0xFFFu) == kPadstackClass) {
      // Items on the padstack layer of a component's layout are passed over here.
      if (owner == pBoard) BindBoardVias(entry, owner, code);
    } else {
      BindLayerFigures(entry, owner, component, code, bottom);
    }
  }
  return true;
}

bool qePcbParserZKN::BindConductorItems(qeZukenNode* entry, qeLibBoard* board) {
  qeZukenNode* reference = entry != nullptr ? entry->GetFirstChild() : nullptr;
  if (reference == nullptr || board == nullptr) return false;
  uint32_t code = 0;
  if (!ResolveLayer(entry, reference->GetName(), reference->GetValueView(0), code, nullptr)) return false;
  const int32_t layer = static_cast<int32_t>(code);

  int32_t index = 1;
  // The index counts named groups too, so an unnamed third group becomes "netname3" even if the
  // first two have nets.
  for (qeZukenNode* group = reference->GetNextSibling(); group != nullptr; group = group->GetNextSibling(), ++index) {
    qeString net;
    if (const qeZukenNode* named = group->Find("net"); named != nullptr)
      net = named->GetValue(0);
    else
      net.Format("netname%d", index);

    // The same object comes in twice because its layer and box belong to one base class and its
    // net name to another. Shape and width must be set before the call, as the box is worked out
    // here.
    const auto add = [&](qeCadPcb* object, qePcbNet* asNet) {
      asNet->SetNetName(net);
      object->SetLayer(layer);
      object->XUpdateBoundBox();
      IEnsureDesignNet(net);
      Adopt(board, object);
    };

    qeZukenNode::List geometries;
    group->CollectAll("geometry", geometries);
    for (qeZukenNode* geometry : geometries) {
      qeZukenNode* first = geometry->GetFirstChild();
      if (first == nullptr) continue;
      if (first->IsNamed("line")) {
        qeZukenLine line;
        line.Read(first, nullptr);
        if (!line.vertices) continue;
        const auto& items = line.vertices->GetItems();
        // These three follow the line like a pen: where it stands, the width of the last plain
        // vertex, and whether anything has been passed yet. Three straight vertices P0, P1 and P2
        // thus give two segments, P0 to P1 and P1 to P2.
        qePoint current;
        double width = 0;
        bool firstPoint = true;
        for (size_t k = 0; k < items.size(); ++k) {
          const stZukenVertex& v = *items[k];
          if (v.kind == 1) {
            if (!v.begin || !v.centre || !v.end) continue;
            // An arc that does not open the line is joined to it by a straight piece from the pen
            // to the arc's start.
            if (!firstPoint) {
              auto* seg = new qeNetSeg();
              seg->Set(current.x, current.y, v.begin->point.x, v.begin->point.y);
              seg->width = width;
              add(seg, seg);
            }
            auto* arc = new qeNetSegArc();
            arc->Set(v.begin->point.x, v.begin->point.y, v.end->point.x, v.end->point.y);
            arc->SetCenter(*v.centre);
            arc->width = v.begin->width;
            add(arc, arc);
            // The next vertex continues from the arc's end.
            current = v.end->point;
            firstPoint = false;
            continue;
          }
          if (!v.begin) continue;
          const stZukenPoint& p = *v.begin;
          if (p.fillet) {
            // The neighbour the teardrop runs towards.
            const auto pointOf = [&](size_t j, bool previous) -> const stZukenPoint* {
              const stZukenVertex& n = *items[j];
              // An arc offers the end that touches this vertex: its end point when it comes
              // before, its start when it comes after.
              if (n.kind == 1) return previous ? n.end.get() : n.begin.get();
              return n.begin.get();
            };
            const stZukenPoint* before = k > 0 ? pointOf(k - 1, true) : nullptr;
            const stZukenPoint* after = k + 1 < items.size() ? pointOf(k + 1, false) : nullptr;
            const stZukenPoint* neighbour;
            // Without a known direction the teardrop runs towards the next vertex, or towards the
            // previous one at the end of the line. A direction that points past either end leaves
            // no neighbour and makes no teardrop.
            if (p.fillet->dir == "BACKWARD")
              neighbour = before;
            else if (p.fillet->dir == "FORWARD")
              neighbour = after;
            else
              neighbour = after != nullptr ? after : before;
            if (neighbour != nullptr) {
              if (qeGfxShape* shape = qeZukenFilletShape(p, *neighbour); shape != nullptr) {
                auto* tear = new qeNetTear();
                tear->SetShape(shape);
                add(tear, tear);
              }
            }
          }
          if (firstPoint) {
            firstPoint = false;
          } else if (p.straight) {
            // A segment takes the width of the vertex it ends at.
            auto* seg = new qeNetSeg();
            seg->Set(current.x, current.y, p.point.x, p.point.y);
            seg->width = p.width;
            add(seg, seg);
          }
          // The pen moves even when no segment was drawn, so a vertex not marked straight leaves a
          // gap and the next segment starts from it.
          current = p.point;
          width = p.width;
        }
      } else if (first->IsNamed("surface")) {
        qeZukenSurface surface;
        surface.Read(first, nullptr);
        // The pointer frees the shape when the surface cannot be converted.
        auto shape = std::make_unique<qeNetShape>();
        if (!qeZukenSurfaceToShape(&surface, shape.get())) continue;
        // The helper above sets layer and net on the fill alone, so the shape inside it needs its
        // own.
        shape->SetLayer(layer);
        shape->SetNetName(net);
        shape->width = 0;
        shape->XUpdateBoundBox();
        auto* fill = new qeNetFill();
        fill->SetMode(qeNetFill::MODE_FIRST_SHAPE);
        fill->width = 0;
        // The outline and voids are cloned because the shape itself goes into the fill as well,
        // and the two must not share polygons.
        if (shape->GetOutline() != nullptr) fill->SetOutline(shape->GetOutline()->Clone());
        for (int32_t i = 0; i < shape->GetVoids().GetCount(); ++i) fill->AddVoid(shape->GetVoids().GetAt(i)->Clone());
        fill->AddShape(shape.release());
        add(fill, fill);
      }
    }
  }
  return true;
}

bool qePcbParserZKN::BindBoardVias(qeZukenNode* entry, qeLibComp* owner, uint32_t code) {
  (void)code;
  if (owner != pBoard || entry == nullptr || pMgrPcbLib == nullptr) return false;
  // Child 0 is the layer reference, so the items begin at child 1.
  for (qeZukenNode* child = entry->GetChild(1); child != nullptr; child = child->GetNextSibling()) {
    if (!child->IsNamed("padstack") || child->GetChildCount() == 0) continue;
    qeLibStack* stack = pMgrPcbLib->FindStack(child->GetValue(0));
    // A via whose padstack is not in the library cannot be built and is left out.
    if (stack == nullptr) continue;
    const qeString net = GetKeywordValue(child, "net", 0);
    qePoint at;
    if (qeZukenNode* pt = child->Find("pt"); pt != nullptr) {
      at.x = qeZukenToLength(pt->GetValueView(0));
      at.y = qeZukenToLength(pt->GetValueView(1));
    }
    bool skip = false;
    const int32_t span = IViaSpan(child, stack, skip);
    // Leaving here keeps a stack from being marked as a via stack by an entry that places no via.
    if (skip) continue;
    // The flag is added to those already set; it sits on the library stack, which all vias using
    // that stack share.
    stack->SetKindFlags(stack->GetKindFlags() | QE_ZUKEN_VIA_STACK);
    auto* via = new qeInstVia();
    via->SetLibItem(stack);
    via->SetGeometryName(stack->GetName());
    via->SetPosition(qePoint(at.x, at.y));
    via->SetAngle(0);
    via->SetSpanIndex(span);
    via->SetNetName(net);
    IEnsureDesignNet(net);
    via->XUpdateBoundBox();
    Adopt(owner, via);
  }
  return true;
}

bool qePcbParserZKN::BindLayerFigures(qeZukenNode* entry, qeLibComp* owner, qeInstComp* component, uint32_t code,
                                      bool bottom) {
  if (entry == nullptr || owner == nullptr) return false;
  const int32_t layer = static_cast<int32_t>(code);
  const bool onBoard = owner == pBoard;
  for (qeZukenNode* f = entry->GetChild(1); f != nullptr; f = f->GetNextSibling()) {
    qeZukenNode::List geometries;
    f->CollectAll("geometry", geometries);
    for (qeZukenNode* g : geometries) {
      stZukenPlacement placement;
      if (component != nullptr) {
        // In a component's layout the node two levels above the geometry tells its state: below
        // "delete" it is not drawn, below "refer" it is marked inactive.
        const qeZukenNode* grand = g->GetParent() != nullptr ? g->GetParent()->GetParent() : nullptr;
        if (grand == nullptr || grand->IsNamed("delete")) continue;
        placement.inactive = grand->IsNamed("refer");
        placement.origin = component->GetOrigin();
        placement.angle = component->GetAngle();
      }
      qeZukenNode* first = g->GetFirstChild();
      const qeZukenNode* parent = g->GetParent();
      if (first == nullptr) continue;
      qeCadPcb* made = nullptr;
      if (first->IsNamed("text")) {
        // A component's texts are bound with the component.
        if (!onBoard) continue;
        // The label kind is 2 for a reference, 3 for a part type and 1 for any other text,
        // including text outside a "symbolText".
        int32_t kind = 1;
        if (parent != nullptr && parent->IsNamed("symbolText")) {
          const qeString typeText = GetKeywordValue(const_cast<qeZukenNode*>(parent), "type", 0);
          const std::string_view type = View(typeText);
          if (type == "REFERENCE") kind = 2;
          if (type == "PARTTYPE") kind = 3;
        }
        auto label = std::make_unique<qePcbLabel>();
        label->SetLayer(layer);
        label->SetLabelKind(kind);
        if (!qeZukenReadPcbText(first, *label, nullptr)) continue;
        made = label.release();
      } else if (parent != nullptr && parent->IsNamed("dimension")) {
        auto dimension = std::make_unique<qePcbDim>();
        if (!BindDimension(first, dimension.get())) continue;
        dimension->SetLayer(layer);
        // The width comes from the design parameters, so BindParameters has to run before the
        // layout for it to take effect.
        dimension->SetLineWidth(m_dimension.dimLineWidth);
        dimension->XUpdateBoundBox();
        made = dimension.release();
      } else if (parent != nullptr && parent->IsNamed("dimLeader")) {
        continue;
      } else {
        auto shape = std::make_unique<qePcbShape>();
        shape->SetLayer(layer);
        if (!ReadShape(first, *shape, component != nullptr ? &placement : nullptr)) continue;
        // The shape was read with the component's angle in its placement, so the mirroring has to
        // undo that same angle.
        if (bottom && component != nullptr) MirrorInFootprint(*shape, component->GetAngle());
        shape->XUpdateBoundBox();
        qePcbShape* kept = shape.release();
        // Properties come from the whole figure, so each shape made from its geometries gets the
        // same ones.
        if (Adopt(owner, kept)) AddProperties(f, kept);
        continue;
      }
      Adopt(owner, made);
    }

    // Pad figures: the library pad's outline placed where the figure says.
    qeZukenNode::List pads;
    f->CollectAll("pad", pads);
    qeZukenNode* ftf = GetRoot(QE_ZUKEN_FTF);
    qeZukenNode* section = ftf != nullptr ? ftf->Find("pads") : nullptr;
    for (qeZukenNode* p : pads) {
      if (p->GetChildCount() == 0 || section == nullptr) continue;
      qePoint at;
      ReadExactPoint(p->Find("pt"), at);
      const double angle = GetKeywordNumber(p, "angle");
      // The search finds the node bearing the pad's name; the pad's entry is its parent, and the
      // geometry is looked up there.
      qeZukenNode* named = section->FindDescendant(p->GetValueView(0));
      qeZukenNode* padEntry = named != nullptr ? named->GetParent() : nullptr;
      qeZukenNode* geometry = padEntry != nullptr ? padEntry->Find("geometry") : nullptr;
      if (geometry == nullptr) continue;
      for (qeZukenNode* c = geometry->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
        auto shape = std::make_unique<qePcbShape>();
        if (!ReadShape(c, *shape, nullptr)) continue;
        if (shape->GetOutline() != nullptr) shape->GetOutline()->UpdateBounds();
        if (component != nullptr) {
          const qePoint origin = component->GetOrigin();
          qePoint placed = at;
          // Takes the component's placement out again, since the figure is stored relative to the
          // component's origin. With the origin at (100, 50), angle 0 and the pad at (110, 50),
          // the outline moves by (10, 0); a turned component also has its angle subtracted from
          // the pad's.
          qeRotatePointAboutXY(placed, -component->GetAngle(), origin.x, origin.y);
          TurnAndMove(*shape, angle - component->GetAngle(), placed.x - origin.x, placed.y - origin.y);
        } else {
          // On the board the figure sits where its point and angle put it.
          TurnAndMove(*shape, angle, at.x, at.y);
        }
        shape->SetLayer(layer);
        shape->filled = 1;
        shape->XUpdateBoundBox();
        qePcbShape* kept = shape.release();
        // Here the properties are read from the pad entry, not from the figure around it.
        if (Adopt(owner, kept)) AddProperties(p, kept);
      }
    }
  }
  return true;
}

// Completes nets that already exist and makes none, so it belongs after the layout, whose
// conductors and vias create them. A missing section counts as success.
bool qePcbParserZKN::BindNets() {
  qeZukenNode* nets = GetSection("nets");
  if (nets == nullptr || pMgrNet == nullptr) return true;
  qeZukenNode::List entries;
  nets->CollectAll("net", entries);
  for (qeZukenNode* entry : entries) {
    if (entry->GetChildCount() == 0) continue;
    qeCadNet* net = pMgrNet->FindNet(entry->GetValue(0));
    if (net == nullptr) continue;
    const qeString type = GetKeywordValue(entry, "type", 0);
    const std::string_view word = View(type);
    // A power net gets just the flag; the other three known words are stored as the net's type,
    // and any other word leaves the net as it was.
    if (word == "POWER")
      net->SetPower(true);
    else if (word == "SIGNAL" || word == "GROUND" || word == "TEMPORARY")
      net->SetNetType(type);
  }
  return true;
}

}  // namespace qeLibrary
