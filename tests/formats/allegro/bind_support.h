// Shared pieces of the Allegro binding tests: a reader bound to a managed
// board, and a text dump of everything a bound board holds, in creation
// order, so two reads compare as text.
#pragma once

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "fonts/qeFontTextStroker.h"
#include "formats/allegro/qePcbParserBRD.h"
#include "formats/framework/qeBoardSummary.h"
#include "formats/framework/qeManagedBoard.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qeTypeCodes.h"

namespace qeTest {

// A reader whose store the test fills, bound to a board of its own. The
// reader goes first, as a document outlives its reader.
struct BrdBindRig {
  // The file name is only a label here, since the records come from the test and not from rig.brd.
  // The body runs after both members exist, so the board whose address is handed over is already
  // built.
  BrdBindRig() : reader(std::make_unique<qeLibrary::qePcbParserBRD>(qeLibrary::qeFile("rig.brd"))) {
    qeLibrary::qeRegisterFontTextStroker();
    reader->AttachForBinding(&doc.board);
  }
  // Members are destroyed in reverse order, so the reader would go first anyway; the explicit
  // reset keeps that true even if someone reorders the fields.
  ~BrdBindRig() { reader.reset(); }
  // Fill the store through this before calling a bind step on the reader, as StackUp does with its
  // layers.
  qeLibrary::qePcbTransUtilBRD& Records() { return reader->EditRecords(); }
  // A four-layer stack-up (TOP, GND plane, SIG3, BOTTOM) in mils, bound.
  void StackUp() {
    using namespace qeLibrary;
    qePcbTransUtilBRD& s = Records();
    s.unit = 0;
    // Set by hand, so it has to change together with the list of names below.
    s.layerCount = 4;
    const char* names[] = {"TOP", "GND", "SIG3", "BOTTOM"};
    for (const char* name : names) {
      stLAY_BRD layer;
      layer.subclass = name;
      layer.conductor = true;
      // Only GND gets layer type 4, which makes it the plane of this stack-up; the three signal
      // layers get 2.
      layer.layerType = std::string(name) == "GND" ? 4 : 2;
      s.layers.Add(layer);
    }
    // Binding comes after the loop because it works from the layers in the store. Call StackUp
    // once per rig: a second call would add the same four layers again while layerCount stays 4.
    reader->BindStackup();
  }

  // Declared before the reader so that it is built first and destroyed last; the reader has been
  // given the address of its board.
  qeLibrary::qeManagedBoard doc;
  std::unique_ptr<qeLibrary::qePcbParserBRD> reader;
};

// Four fixed decimals keep tiny rounding differences out of the comparison: 1.23456 prints as
// 1.2346. A small negative such as -0.00001 prints as -0.0000, which does not match 0.0000 as
// text.
inline std::string Num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

// Pads to eight digits so that codes line up and compare evenly: 4094 gives 0x00000FFE.
inline std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

// A null text becomes an empty string, because building a std::string from a null pointer is
// undefined. In a dump a null string and an empty one therefore look the same.
inline std::string Text(const qeLibrary::qeString& s) {
  return s.GetText() != nullptr ? std::string(s.GetText()) : std::string();
}

// A missing polygon reads "none" while one without points gives an empty text, so the two stay
// apart. A straight point followed by an arc point gives, for example, "(0.0000,0.0000)
// (10.0000,5.0000,r2.5000)".
inline std::string PolygonText(const qeLibrary::qePolygon* p) {
  if (p == nullptr) return "none";
  std::string out;
  for (int32_t i = 0; i < p->GetCount(); ++i) {
    const qeLibrary::qePoint& v = p->GetAt(i);
    // The std::string in the middle is needed: without it the line would try to add a character
    // pointer to a literal.
    out += (i > 0 ? " " : "") + std::string("(") + Num(v.x) + "," + Num(v.y);
    // The radius is written for arc points alone, so whatever r holds on a straight point cannot
    // make two dumps differ.
    if (v.IsArc()) out += ",r" + Num(v.r);
    out += ")";
  }
  return out;
}

// Used both for pins that are board children and for the pins inside a component, so a pin reads
// the same in either place. The mirror word appears only when set, which keeps the usual line
// short.
inline std::string PinText(const qeLibrary::qeInstPin& pin) {
  return "pin " + Text(pin.GetPinNumber()) + " ref " + Text(pin.GetQualifiedName()) + " lib " +
         Text(pin.GetAlternateName()) + " net " + Text(pin.GetNetName()) + " at " + Num(pin.GetOrigin().x) +
         "," + Num(pin.GetOrigin().y) + " angle " + Num(pin.GetAngle()) +
         (pin.IsMirrored() ? " mirrored" : "");
}

// Picks the text by the child's type code and then casts without a check, so each case must name
// exactly the class its code stands for. Components call back into this function for their labels,
// and a type without a case still leaves a line with its code.
inline std::string ChildText(const qeLibrary::qeCadPcb* child) {
  using namespace qeLibrary;
  std::ostringstream o;
  switch (child->GetTypeCode()) {
    case QE_TYPE_PCBSHAPE: {
      // The outline is written point by point but the voids are only counted, so a moved void does
      // not show up here; a test that cares must look at the voids itself.
      const auto* s = static_cast<const qePcbShape*>(child);
      o << "shape layer " << Hex(static_cast<uint32_t>(s->GetLayer())) << " kind " << s->kind << " filled "
        << s->filled << " width " << Num(s->width) << " outline " << PolygonText(s->GetOutline()) << " voids "
        << s->GetVoids().GetCount();
      break;
    }
    case QE_TYPE_PCBLABEL: {
      const auto* l = static_cast<const qePcbLabel*>(child);
      // Name and text stand in quotes so that an empty or blank one can be seen. The text comes
      // from passing the label itself as a string, separate from its name field.
      o << "label layer " << Hex(static_cast<uint32_t>(l->GetLayer())) << " kind " << l->GetLabelKind()
        << " name '" << Text(l->name) << "' text '" << Text(*l) << "' font " << Text(l->fontName) << " at "
        << Num(l->position.x) << "," << Num(l->position.y) << " just " << l->hJustify << "/" << l->vJustify
        << " mirror " << int(l->mirror);
      break;
    }
    case QE_TYPE_INSTPIN:
      o << PinText(*static_cast<const qeInstPin*>(child));
      break;
    case QE_TYPE_INSTVIA: {
      const auto* v = static_cast<const qeInstVia*>(child);
      o << "via " << Text(v->GetGeometryName()) << " at " << Num(v->GetOrigin().x) << ","
        << Num(v->GetOrigin().y) << " span " << v->GetSpanIndex() << " net " << Text(v->GetNetName());
      break;
    }
    case QE_TYPE_INSTCOMP: {
      const auto* c = static_cast<const qeInstComp*>(child);
      // The checked cast yields null both when there is no library item and when the item is of
      // another class, and either way the line says "none".
      const auto* lib = dynamic_cast<const qeLibComp*>(c->GetLibItem());
      o << "comp " << Text(c->GetRefDes()) << " geometry " << Text(c->GetGeometryName()) << " link "
        << Text(c->GetLinkName()) << " lib " << (lib != nullptr ? Text(lib->GetName()) : "none") << " at "
        << Num(c->GetOrigin().x) << "," << Num(c->GetOrigin().y) << " angle " << Num(c->GetAngle())
        << (c->IsMirrored() ? " mirrored" : "") << " part " << Text(c->GetPartName()) << " package "
        << Text(c->GetSourcePartName()) << " value " << Text(c->GetValue());
      // Pins, then labels, each go on an indented line of their own under the component, so a
      // difference points at one pin or label instead of the whole component.
      for (int32_t i = 0; i < c->GetPins().GetCount(); ++i) o << "\n    " << PinText(*c->GetPins().GetAt(i));
      for (int32_t i = 0; i < c->GetLabels().GetCount(); ++i)
        o << "\n    " << ChildText(c->GetLabels().GetAt(i));
      break;
    }
    case QE_TYPE_NETSEG:
    case QE_TYPE_NETSEGWIRE:
    case QE_TYPE_NETSEGARC: {
      // All three codes share the fields of the base segment, so one cast serves the common part;
      // the arc and wire extras are added below after testing the code again.
      const auto* s = static_cast<const qeNetSeg*>(child);
      o << (child->GetTypeCode() == QE_TYPE_NETSEG      ? "segment"
            : child->GetTypeCode() == QE_TYPE_NETSEGARC ? "arc"
                                                        : "wire")
        << " layer " << s->GetLayer() << " " << Num(s->start.x) << "," << Num(s->start.y) << " to "
        << Num(s->end.x) << "," << Num(s->end.y) << " width " << Num(s->width) << " net "
        << Text(s->GetNetName());
      if (child->GetTypeCode() == QE_TYPE_NETSEGARC) {
        // The centre comes back as a point whose r is printed as the arc's radius.
        const qePoint c = static_cast<const qeNetSegArc*>(s)->GetCenter();
        o << " centre " << Num(c.x) << "," << Num(c.y) << " r " << Num(c.r);
      }
      if (child->GetTypeCode() == QE_TYPE_NETSEGWIRE)
        o << " end layer " << static_cast<const qeNetSegWire*>(s)->GetEndLayer();
      break;
    }
    case QE_TYPE_NETFILL: {
      const auto* f = static_cast<const qeNetFill*>(child);
      o << "fill layer " << f->GetLayer() << " net " << Text(f->GetNetName()) << " shapes "
        << f->GetShapes().GetCount();
      // Each shape gets its own brackets, which keeps the points of neighbouring shapes from
      // running together; the fill's own outline follows after the last one.
      for (int32_t i = 0; i < f->GetShapes().GetCount(); ++i)
        o << " [" << PolygonText(f->GetShapes().GetAt(i)->GetOutline()) << " voids "
          << f->GetShapes().GetAt(i)->GetVoids().GetCount() << "]";
      o << " outline " << PolygonText(f->GetOutline());
      if (f->GetHatch() != nullptr)
        o << " hatch lines " << f->GetHatch()->GetLines().GetCount() << " arcs "
          << f->GetHatch()->GetShapes().GetCount();
      break;
    }
    default:
      // A child of a type not handled above still takes its place in the order, so an extra or
      // missing object changes the dump even though its contents are not shown.
      o << "object " << Hex(child->GetTypeCode());
  }
  return o.str();
}

// Layers, library, nets and every board child, in the order they were made.
inline std::string BoardDump(const qeLibrary::qeManagedBoard& doc) {
  using namespace qeLibrary;
  // The sections come in a fixed order and each line starts with a word for its section, so the
  // first line that differs tells which part of the board changed.
  std::ostringstream o;
  o << "unit " << doc.board.GetUnit() << "\n";
  // The walk ends when the iterator has no node left, so a board without layers adds no lines.
  for (auto it = doc.layers.GetLayerIterator(); it.GetNode() != nullptr; it++) {
    const qePcbLayer* l = it.GetNode()->value;
    o << "layer " << Hex(static_cast<uint32_t>(l->GetLayer())) << " " << Text(l->GetName())
      << (l->IsPlane() ? " plane" : "") << (l->IsPositive() ? " positive" : "") << "\n";
  }
  for (int32_t i = 0; i < doc.library.GetHoles().GetCount(); ++i)
    o << "hole " << Text(doc.library.GetHoles().GetAt(i)->GetName()) << "\n";
  for (int32_t i = 0; i < doc.library.GetPads().GetCount(); ++i) {
    const auto* pad = static_cast<const qeLibPad*>(doc.library.GetPads().GetAt(i));
    o << "pad " << Text(pad->GetName()) << " use " << pad->GetPadUse() << "\n";
  }
  for (int32_t i = 0; i < doc.library.GetStacks().GetCount(); ++i) {
    const auto* stack = static_cast<const qeLibStack*>(doc.library.GetStacks().GetAt(i));
    o << "padstack " << Text(stack->GetName()) << " kind " << Hex(stack->GetKindFlags()) << " hole "
      << (stack->GetHole() != nullptr ? Text(stack->GetHole()->GetGeometryName()) : "none");
    // Pads are listed as key=geometry name, the key in hex, in the order the container's iterator
    // gives them.
    for (auto it = stack->GetPads().GetIterator(); it.GetNode() != nullptr; it++)
      o << " " << Hex(it.GetNode()->key) << "=" << Text(it.GetNode()->value->GetGeometryName());
    // Each build-up is numbered from zero with its first and last layer, as in " span0=1-4".
    for (int32_t k = 0; k < stack->GetBuildups().GetCount(); ++k)
      o << " span" << k << "=" << stack->GetBuildups().GetAt(k).first << "-"
        << stack->GetBuildups().GetAt(k).last;
    o << "\n";
  }
  for (int32_t i = 0; i < doc.library.GetComps().GetCount(); ++i) {
    const auto* comp = static_cast<const qeLibComp*>(doc.library.GetComps().GetAt(i));
    o << "library " << Text(comp->GetName()) << " kind " << Hex(static_cast<uint32_t>(comp->GetKind()))
      << " class " << comp->GetPackageClass() << "\n";
    // Library children go through the same ChildText as board children, indented by two spaces
    // under the component that owns them.
    for (int32_t k = 0; k < comp->GetChildren().GetCount(); ++k)
      o << "  " << ChildText(comp->GetChildren().GetAt(k)) << "\n";
  }
  // The quotes make a net with an empty name visible as ''.
  for (int32_t i = 0; i < doc.nets.GetNets().GetCount(); ++i)
    o << "net '" << Text(doc.nets.GetNets().GetAt(i)->GetNetName()) << "'\n";
  for (int32_t i = 0; i < doc.board.GetChildren().GetCount(); ++i)
    o << "board " << ChildText(doc.board.GetChildren().GetAt(i)) << "\n";
  return o.str();
}

}  // namespace qeTest
