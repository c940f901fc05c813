/*
 * Builds the text of the four extract view files and names them. Header writes the comment banner
 * and Block one selection block; each view function joins the two into one string. A line with a
 * comparison selects records, and a bare field name adds a piece to the output line. The parser
 * writes each text under its file name into the work folder before an extract run reads it.
 * Nothing is shared between calls, so each call builds its text anew.
 */
#include "formats/allegro/qeAllegroViews.h"

#include <initializer_list>

namespace qeLibrary {

namespace {

// Adds no comment mark to the title or the change lines, so each must bring its own "#". Only the
// first rule's length varies; the closing one is 71 wide, so a view passing 70 gets two unequal
// rules.
std::string Header(int firstHashes, const char* title, std::initializer_list<const char*> changes) {
  std::string s(static_cast<size_t>(firstHashes), '#');
  s += "\n#\n";
  s += title;
  s += "\n#\n";
  for (const char* c : changes) {
    s += c;
    s += '\n';
  }
  s += "#\n";
  s += std::string(71, '#');
  s += "\n\n";
  return s;
}

// A block: its record type, its lines (each after a tab), "END", a blank line.
std::string Block(const char* type, std::initializer_list<const char*> lines) {
  // An empty list is valid: PAD_DEF gives just its name, "END" and the blank line.
  std::string s(type);
  s += '\n';
  for (const char* l : lines) {
    s += '\t';
    s += l;
    s += '\n';
  }
  s += "END\n\n";
  return s;
}

// Expands to nine separate list items inside a Block call, keeping their order the same in each
// view that uses it.
#define QE_GRAPHIC_DATA_1_TO_9                                                              \
  "GRAPHIC_DATA_1", "GRAPHIC_DATA_2", "GRAPHIC_DATA_3", "GRAPHIC_DATA_4", "GRAPHIC_DATA_5", \
      "GRAPHIC_DATA_6", "GRAPHIC_DATA_7", "GRAPHIC_DATA_8", "GRAPHIC_DATA_9"

// GRAPHIC_DATA_10 appears twice on purpose, first as the condition and then as an output field.
// CLASS is only a condition here, so it takes up no piece.
std::string ShapeView() {
  return Header(71, "# Allegro Shape View Format by brelmont",
                {"# 2016-06-01 pad shapes drawn by a shape symbol"}) +
         Block("FULL_GEOMETRY",
               {"CLASS = 'PIN'", "RECORD_TAG", "GRAPHIC_DATA_NAME", "GRAPHIC_DATA_NUMBER",
                QE_GRAPHIC_DATA_1_TO_9, "GRAPHIC_DATA_10 = 'SHAPE'", "GRAPHIC_DATA_10",
                "PAD_SHAPE_NAME", "PIN_ROTATION_ABSOLUTE", "SYM_MIRROR"});
}

// The blocks must stay in the order in which the parser lists the board outputs: layer, padstack,
// component, pin, geometry. In GEOMETRY, OR parts two complete condition groups, so the pin and
// via tests are repeated. An ETCH record with SYM_TYPE set passes the first group; with SYM_TYPE
// empty it fails both and is left to the trace and fill views.
std::string BoardView() {
  return Header(70, "# Norvane Editor Board View Format by brelmont",
                {"# 2016-06-01 layers, padstacks, symbols, pins and geometry",
                 "# 2016-08-10 component classes and values",
                 "# 2017-02-20 start and end layers of pins and vias",
                 "# 2018-05-14 geometry without pins, vias and etch"}) +
         Block("LAYER", {"LAYER_SORT", "LAYER_SUBCLASS", "LAYER_ARTWORK", "LAYER_CONDUCTOR",
                         "LAYER_MATERIAL", "LAYER_THICKNESS", "LAYER_TYPE"}) +
         Block("PAD_DEF", {}) +
         Block("SYMBOL",
               {"SYM_TYPE", "REFDES", "SYM_X", "SYM_Y", "SYM_ROTATE", "SYM_MIRROR", "SYM_NAME",
                "SYM_HAS_PIN_EDIT", "COMP_CLASS", "COMP_PACKAGE", "COMP_DEVICE_TYPE",
                "COMP_VALUE", "COMP_ALT_SYMBOLS", "COMP_HEIGHT", "COMP_PART_NUMBER",
                "COMP_VOLTAGE", "COMP_WIRE_BOND"}) +
         Block("COMPOSITE_PAD",
               {"CLASS", "SYM_NAME", "REFDES", "PIN_NUMBER", "NET_NAME", "PAD_STACK_TYPE",
                "PAD_STACK_NAME", "PIN_X", "PIN_Y", "START_LAYER_NAME", "END_LAYER_NAME",
                "PIN_ROTATION_ABSOLUTE", "SYM_X", "SYM_Y", "SYM_MIRROR", "VIA_X", "VIA_Y"}) +
         Block("GEOMETRY",
               {"CLASS != 'PIN'", "CLASS != 'VIA CLASS'", "SYM_TYPE != ''", "OR",
                "CLASS != 'PIN'", "CLASS != 'VIA CLASS'", "CLASS != 'ETCH'", "SYM_TYPE", "CLASS",
                "SUBCLASS", "RECORD_TAG", "GRAPHIC_DATA_NAME", "GRAPHIC_DATA_NUMBER",
                QE_GRAPHIC_DATA_1_TO_9, "GRAPHIC_DATA_10", "NET_NAME", "START_LAYER_NAME",
                "END_LAYER_NAME", "REFDES", "PIN_NUMBER", "SYM_NAME", "SYM_X", "SYM_Y",
                "SYM_MIRROR"});
}

// Takes only CONNECT etch, which the fill view excludes, so no record comes out in both.
std::string TraceView() {
  return Header(70, "# Norvane Editor Trace View Format by brelmont",
                {"# 2016-06-01 connected etch lines and arcs"}) +
         Block("GEOMETRY",
               {"SYM_TYPE", "CLASS = 'ETCH'", "CLASS", "SUBCLASS", "RECORD_TAG",
                "GRAPHIC_DATA_NAME", "GRAPHIC_DATA_NUMBER", QE_GRAPHIC_DATA_1_TO_9,
                "GRAPHIC_DATA_10 = 'CONNECT'", "GRAPHIC_DATA_10", "NET_NAME", "START_LAYER_NAME",
                "END_LAYER_NAME"});
}

// Yields the same fields in the same order as the trace view; only the conditions differ. The
// empty SYM_TYPE test keeps out etch that belongs to a symbol, which the board view's geometry
// already selects.
std::string FillView() {
  return Header(70, "# Norvane Editor Fill View Format by brelmont",
                {"# 2016-06-01 etch shapes and their voids"}) +
         Block("GEOMETRY",
               {"SYM_TYPE = ''", "SYM_TYPE", "CLASS = 'ETCH'", "CLASS", "SUBCLASS", "RECORD_TAG",
                "GRAPHIC_DATA_NAME != 'TEXT'", "GRAPHIC_DATA_NAME != 'CROSS'",
                "GRAPHIC_DATA_NAME", "GRAPHIC_DATA_NUMBER", QE_GRAPHIC_DATA_1_TO_9,
                "GRAPHIC_DATA_10 != 'CONNECT'", "GRAPHIC_DATA_10 != 'NOTCONNECT'",
                "GRAPHIC_DATA_10 != 'POLYGON'", "GRAPHIC_DATA_10", "NET_NAME",
                "START_LAYER_NAME", "END_LAYER_NAME"});
}

#undef QE_GRAPHIC_DATA_1_TO_9

}  // namespace

// The names must differ, since all four files lie in one work folder. Count or an unknown value
// gives an empty name, not null.
const char* qeAllegroViewFileName(eBrdView view) {
  switch (view) {
    case eBrdView::Shape: return "qeextshp_166.qet";
    case eBrdView::Board: return "qeextbrd_166.qet";
    case eBrdView::Trace: return "qeexttra_166.qet";
    case eBrdView::Fill: return "qeextfil_166.qet";
    default: return "";
  }
}

std::string qeAllegroViewText(eBrdView view) {
  switch (view) {
    case eBrdView::Shape: return ShapeView();
    case eBrdView::Board: return BoardView();
    case eBrdView::Trace: return TraceView();
    case eBrdView::Fill: return FillView();
    default: return std::string();
  }
}

}  // namespace qeLibrary
