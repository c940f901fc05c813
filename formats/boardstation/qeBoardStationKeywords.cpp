/*
 * Fills ten word-to-code tables and answers lookups in them. The constant lists below hold most of
 * the words; the constructor walks them in order and passes each word to Set, which stores its
 * code and its place in the table. Codes are mostly handed out by a running counter, so the order
 * of a list is part of its meaning: it has to agree with the constants in the mbs namespace. The
 * two layer tables come from one list, through FillLayerTable. After construction the remaining
 * methods just read, through the single shared object that Get returns.
 */
#include "formats/boardstation/qeBoardStationKeywords.h"

#include <cstdio>

namespace qeLibrary {
namespace {

// Position sets the code: the first word gets 0x12030007 and the last, the nineteenth, 0x12030019.
// "$$create_board" is second, which gives the 0x12030008 of mbs::eGeomCreateBoard. A word inserted
// in the middle would shift those after it away from their constants.
const char* const kGeomCreate[] = {
    "$$create_artwork_geometry", "$$create_board",         "$$create_catalog",
    "$$create_component",        "$$create_detailed_view", "$$create_drawing",
    "$$create_generic_part",     "$$create_guide",         "$$create_instances",
    "$$create_named_view",       "$$create_panel",         "$$create_pin",
    "$$create_pnumber",          "$$create_probe",         "$$create_shield",
    "$$create_stackup",          "$$create_stub_testpoint", "$$create_test_fixture",
    "$$create_thieving_partterns"};

// Numbered from mbs::eGeomInitial (0x02030021) in this order, so "$$page", the fourth, gets
// 0x02030024 and "$$text", the last, 0x0203002E, as the mbs constants expect.
const char* const kGeomAfterCreate[] = {
    "$$initial",     "$$internal_name",        "$$lock_windows",      "$$page",
    "$$path",        "$$template_path_width",  "$$point_mode",        "$$polygon",
    "$$select_point", "$$template_dimension",  "$$template_layer",    "$$template_line_style",
    "$$terminal",    "$$text"};

// Option words in code order; a unit or justification word holds its own
// code in place of its place in the count.
struct stOptionWord {
  const char* word;
  int32_t code;  // -1: the running code
};
// Place k in this list gives the code 0x02031000 + k, so "@top" at place 35 (0x23) gets
// 0x02031023. In the two-letter justification words the high digit is the row (1 top, 2 centre, 4
// bottom) and the low digit the column (1 left, 2 centre, 4 right): "@tr" is 0x14 and "@bl" is
// 0x41.
const stOptionWord kOptions[] = {
    {"@horizontal", -1}, {"@vertical", -1}, {"@parallel", -1}, {"@angular", -1}, {"@radial", -1},
    {"@hordinate", -1}, {"@vordinate", -1}, {"@no_clearance_check", -1}, {"@clearance_check", -1},
    {"@mark", -1}, {"@scale", -1}, {"@noscale", -1}, {"@center", -1}, {"@radius", -1},
    {"@fitarc", -1}, {"@nofitarc", -1}, {"@replace", -1}, {"@draw", -1}, {"@snap", -1},
    {"@nosnap", -1}, {"@terminal", -1}, {"@level", -1}, {"@newtype", -1}, {"@on", -1},
    {"@off", -1}, {"@inches", 2}, {"@cm", 3}, {"@mm", 1}, {"@mils", 0}, {"@tmils", 4},
    {"@microns", 5}, {"@tmil", 6}, {"@absolute", -1}, {"@vertex", -1}, {"@top", -1},
    {"@notop", -1}, {"@bottom", -1}, {"@right", -1}, {"@left", -1}, {"@tl", 0x11}, {"@tc", 0x12},
    {"@tr", 0x14}, {"@cl", 0x21}, {"@cc", 0x22}, {"@cr", 0x24}, {"@bl", 0x41}, {"@bc", 0x42},
    {"@br", 0x44}, {"@origin", -1}, {"@line", -1}, {"@first", -1}, {"@in", -1}, {"@out", -1},
    {"@auto", -1}, {"@bi", -1}, {"@uni", -1}, {"@limit", -1}, {"@hor", -1}, {"@ver", -1},
    {"@no", -1}, {"@value", -1}, {"@novalue", -1}, {"@box", -1}, {"@leadzero", -1},
    {"@status", -1}, {"@solid", -1}, {"@short", -1}, {"@long", -1}, {"@phantom", -1},
    {"@mirror", -1}, {"@nomirror", -1}, {"@right_reading", -1}, {"@noright_reading", -1},
    {"BO", -1}, {"CO", -1}, {"PI", -1}, {"VI", -1}, {"ST", -1}, {"DR", -1}};

// The first word gets 0x02032000 and the second 0x02032002; from there the codes run without a gap
// to 0x0203202D for "VIA_KEEPOUT".
const char* const kPropertyFirst[] = {
    "ARTWORK_DEFINITION_IDENTIFIER", "BOARD_DEFAULT_PADSTACK", "BOARD_DEFAULT_VIA",
    "BOARD_EXTERNAL_COPPER", "BOARD_INTERNAL_COPPER", "BOARD_PLACEMENT_CLEARANCE",
    "BOARD_PLACEMENT_GRID", "BOARD_PLACEMENT_KEEPOUT", "BOARD_PLACEMENT_OUTLINE",
    "BOARD_ROUTING_LAYERS", "BOARD_ROUTING_OUTLINE", "BOARD_THICKNESS", "BREAKOUT_VIA_DEFINITION",
    "COMPONENT_BODY_OUTLINE", "COMPONENT_BREAKOUT", "COMPONENT_DEFAULT_BREAKOUT",
    "COMPONENT_DEFAULT_PADSTACK", "COMPONENT_HEIGHT", "COMPONENT_PADSTACK_OVERRIDE",
    "COMPONENT_PIN_DEFINITION", "COMPONENT_PLACEMENT_OUTLINE", "COMPONENT_SPECIFIC_LAYER_ON",
    "COMPONENT_UNDERSIDE_SPACE", "DEFAULT_PAD_SIZE", "DRILL_DEFINITION",
    "DRILL_DEFINITION_UNPLATED", "DRILL_ORIGIN", "FIXED_COMPONENT_LOCATION",
    "GEOMETRY_CONSTRUCT_POINT", "JUMPER_GAUGE", "MILLING_ORIGIN", "ORDINATE_ORIGIN",
    "ORIGINAL_GEOM_NAME", "POINTER", "ROUTING_KEEPOUT", "TERMINAL_BURIED_VIA_DEFINITION",
    "TERMINAL_DRILL_SIZE", "TERMINAL_DRILL_TYPE", "TERMINAL_SURFACE_DEFINITION",
    "TERMINAL_THRUHOLE_DEFINITION", "TERMINAL_THRUVIA_DEFINITION", "TESTPOINT_KEEPOUT",
    "TESTPOINT_OUTLINE", "TRACE_KEEPOUT", "VIA_KEEPOUT"};

// A separate run of codes from 0x02032101. "POWER_NET_NAMES" is fifteenth and so gets 0x0203210F,
// the value of mbs::ePropPowerNetNames.
const char* const kPropertySecond[] = {
    "ASSEMBLY_DRAWING_VERSION", "BREAKOUT_DEFINITION_IDENTIFIER", "BOARD_DEFINITION_IDENTIFIER",
    "BOARD_MATERIAL", "COMPONENT_DIAGONAL_ALLOWED", "COMPONENT_EDGE_CONNECTOR",
    "COMPONENT_INSERT_TYPE", "COMPONENT_LAYOUT_SURFACE", "COMPONENT_LAYOUT_TYPE",
    "COMPONENT_NOT_IN_BOM", "COMPONENT_OUTLINE_OVERHANG", "COMPONENT_PINS_MOVEABLE",
    "DIAGONAL_ROUTING_ALLOWED", "PANEL_DEFINITION_IDENTIFIER", "POWER_NET_NAMES",
    "TERMINAL_BLIND_DEFINITION", "TJUNCTIONS_ALLOWED"};

// Numbered from 0x02040001 in this order: "#" is mbs::eFileComment, "NET", the seventh, is
// mbs::eTracesNet (0x02040007), and "PRP", the twentieth, is mbs::eTracesPrp (0x02040014).
const char* const kTraces[] = {"#",   "UNITS", "ST",  "XRF", "TET", "TTT", "NET",
                               "GUI", "WIR",   "INC", "ANT", "SEG", "FIL", "ARE",
                               "ARS", "ISL",   "ISS", "VER", "TTI", "PRP"};

// A layer name, its id in the sided table and, where it differs, in the
// table without sides (0: the same).
struct stLayerWord {
  const char* word;
  uint32_t sided;
  // Because 0 marks "no difference", an id of 0 could not be given here as a real value.
  uint32_t noSide;
};
// The low twelve bits carry the side or number: names ending in _1 mostly end in 001 and their _2
// partners in FFE, while the bits above them tell the layer kinds apart. A name without a suffix,
// such as "PAD", shares the id of "PAD_1" in the sided table and gets an id ending in 000 in the
// other. The DAM and DRAWING names are exceptions, with a separate kind for each number.
const stLayerWord kLayers[] = {
    {"SIGNAL", 0xFFF, 0},
    {"PAD", 0x13037001, 0x13037000}, {"PAD_1", 0x13037001, 0}, {"PAD_2", 0x13037FFE, 0},
    {"POWER", 0x10009000, 0},  // POWER_n and SIGNAL_n follow it
    {"THERMAL", 0x10008000, 0}, {"THERMAL_1", 0x10008001, 0}, {"THERMAL_2", 0x10008FFE, 0},
    {"BOARD", 0x13001000, 0}, {"BOARD_OUTLINE", 0x10001000, 0},
    {"BOARD_ROUTING_OUTLINE", 0x10011000, 0}, {"BOARD_PLACEMENT_OUTLINE", 0x10010000, 0},
    {"SILKSCREEN", 0x10002001, 0x10002000}, {"SILKSCREEN_1", 0x10002001, 0},
    {"SILKSCREEN_2", 0x10002FFE, 0},
    {"SOLDER_PASTE", 0x10004001, 0x10004000}, {"SOLDER_PASTE_1", 0x10004001, 0},
    {"SOLDER_PASTE_2", 0x10004FFE, 0},
    {"PASTE_MASK", 0x10005001, 0x10005000}, {"PASTE_MASK_1", 0x10005001, 0},
    {"PASTE_MASK_2", 0x10005FFE, 0},
    {"SOLDER_MASK", 0x10006001, 0x10006000}, {"SOLDER_MASK_1", 0x10006001, 0},
    {"SOLDER_MASK_2", 0x10006FFE, 0},
    {"COMPONENT_BODY_OUTLINE", 0x10003001, 0x10003000}, {"COMPONENT_BODY_OUTLINE_1", 0x10003001, 0},
    {"COMPONENT_BODY_OUTLINE_2", 0x10003FFE, 0},
    {"COMPONENT_PLACEMENT_OUTLINE", 0x1000D001, 0x1000D000},
    {"COMPONENT_PLACEMENT_OUTLINE_1", 0x1000D001, 0}, {"COMPONENT_PLACEMENT_OUTLINE_2", 0x1000DFFE, 0},
    {"PLACE", 0x1000D001, 0x1000D000}, {"PLACE_1", 0x1000D001, 0}, {"PLACE_2", 0x1000DFFE, 0},
    {"PLACEMENT_KEEPOUT", 0x10012000, 0}, {"ROUTING_KEEPOUT", 0x10013000, 0},
    {"TRACE_KEEPOUT", 0x10021000, 0}, {"VIA_KEEPOUT", 0x10015000, 0},
    {"DIMENSION_KEEPOUT", 0x10019000, 0}, {"TESTPOINT_KEEPOUT", 0x1001A000, 0},
    {"BREAKOUT", 0x13003001, 0x13003000}, {"BREAKOUT_1", 0x13003001, 0}, {"BREAKOUT_2", 0x13003FFE, 0},
    {"COMPONENT_METAL", 0x13004001, 0x13004000}, {"COMPONENT_METAL_1", 0x13004001, 0},
    {"COMPONENT_METAL_2", 0x13004FFE, 0},
    {"COMP_RULE_AREA", 0x13005000, 0},
    {"CONFORMAL_MASK", 0x13006001, 0x13006000}, {"CONFORMAL_MASK_1", 0x13006001, 0},
    {"CONFORMAL_MASK_2", 0x13006FFE, 0},
    {"DAM", 0x13007000, 0}, {"DAM_1", 0x13008000, 0}, {"DAM_2", 0x13009000, 0}, {"DAM_3", 0x1300A000, 0},
    {"DENSITY", 0x1201E000, 0}, {"DIELECTRIC", 0x1300B000, 0}, {"DRAWING", 0x1300C000, 0},
    // These two pairs share a class each; the binders make one layer per id,
    // named after the first of the pair they meet.
    {"DRAWING_1", 0x1300D000, 0}, {"DRAWING_2", 0x1300E000, 0}, {"DRILL", 0x1001F000, 0},
    {"DRILL_HOLES", 0x1001E000, 0}, {"ERRORS", 0x1300D000, 0}, {"FIXTURE_OUTLINE", 0x1300E000, 0},
    {"FORCE", 0x1300F000, 0}, {"GEOM_BODY_OUTLINE", 0x13010000, 0},
    {"GLUE_MASK", 0x13011001, 0x13011000}, {"GLUE_MASK_1", 0x13011001, 0}, {"GLUE_MASK_2", 0x13011FFE, 0},
    {"GND_MERG", 0x13012000, 0}, {"GUIDE", 0x60001000, 0}, {"HISTOGRAM", 0x13013000, 0},
    {"INSERTION_MACHINE_KEEPIN_1", 0x13014001, 0}, {"INSERTION_MACHINE_KEEPIN_2", 0x13014FFE, 0},
    {"INSERTION_MACHINE_KEEPOUT_1", 0x13015001, 0}, {"INSERTION_MACHINE_KEEPOUT_2", 0x13015FFE, 0},
    {"MILLING", 0x13016000, 0},
    {"OFF_GRID_PINS", 0x13017000, 0}, {"OFF_GRID_PINS_1", 0x13017001, 0},
    {"OFF_GRID_PINS_2", 0x13017FFE, 0},
    {"ONE_WAY_REGION", 0x13018000, 0}, {"PAD_MASTER", 0x13019000, 0}, {"PANEL_OUTLINE", 0x1301A000, 0},
    {"PIN_ID", 0x1301B000, 0}, {"PIN_ID_1", 0x1301B001, 0}, {"PIN_ID_2", 0x1301BFFE, 0},
    {"PLACEMENT_REGION_1", 0x1301C001, 0}, {"PLACEMENT_REGION_2", 0x1301CFFE, 0},
    {"POWER_MASTER", 0x1301D000, 0},
    {"PREPREG", 0x1301E000, 0},  // PREPREG_n follow it
    {"PROBE", 0x10020001, 0x10020000}, {"PROBE_1", 0x10020001, 0}, {"PROBE_2", 0x10020FFE, 0},
    {"PROBE_AREA", 0x1301F000, 0},
    {"PROBE_SYMBOL", 0x13020001, 0x13020000}, {"PROBE_SYMBOL_1", 0x13020001, 0},
    {"PROBE_SYMBOL_2", 0x13020FFE, 0},
    {"REFERENCE", 0x12034000, 0}, {"ROUTE_GRID", 0x13021000, 0}, {"SHAPE_EDIT", 0x13022000, 0},
    {"SHEET_DIELECTRIC", 0x13023000, 0}, {"TEAMLAYOUT", 0x13024000, 0},
    {"TEAMLAYOUT_FINAL", 0x13025000, 0}, {"TEAMPCB", 0x13026000, 0},
    {"TESTPOINT_1", 0x13027001, 0}, {"TESTPOINT_2", 0x13027FFE, 0},
    {"TESTPOINT_OUTLINE", 0x13028000, 0},
    {"TESTPOINT_REFERENCE_1", 0x13029001, 0}, {"TESTPOINT_REFERENCE_2", 0x13029FFE, 0},
    {"VIA", 0x12038000, 0}, {"VIA_USSAGE", 0x13035000, 0}};

std::string Numbered(const char* word, int n) {
  // Ample for the longest name built here, "SIGNAL_4093"; snprintf would cut a longer one short
  // rather than overrun the buffer.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s_%d", word, n);
  return buffer;
}

}  // namespace

// The first call pays for the whole build, including more than 8,000 numbered names in each of the
// two layer tables; later calls return the same object. The reference stays valid until static
// objects are destroyed at program exit.
const qeBoardStationKeywords& qeBoardStationKeywords::Get() {
  static const qeBoardStationKeywords tables;
  return tables;
}

// The table value is used directly as an array index, so eMbsTable::Count must not be passed.
void qeBoardStationKeywords::Set(eMbsTable table, std::string word, uint32_t code) {
  Table& t = tables[static_cast<int>(table)];
  // A word entered again takes the new code, but `added` is then false and its place in the order
  // stays as it was.
  auto [it, added] = t.codes.insert_or_assign(std::move(word), code);
  // The text is copied from the stored key, since `word` has been moved from by now.
  if (added) t.order.push_back(it->first);
}

// The sequence of Set calls is also the order that Words reports. Where a counter supplies the
// codes, its start value and the order of the list must be changed together with the mbs constants
// that readers switch on.
qeBoardStationKeywords::qeBoardStationKeywords() {
  Set(eMbsTable::NetsKeyword, "NET", mbs::eNetsNet);

  Set(eMbsTable::TechCommand, "$$define_physical_layer", mbs::eTechDefinePhysicalLayer);
  Set(eMbsTable::TechCommand, "$$define_rule_via", mbs::eTechDefineRuleVia);
  Set(eMbsTable::TechCommand, "$$define_rule_pin", mbs::eTechDefineRulePin);

  // The six words take 0x02030001 to 0x02030006, matching mbs::eGeomComment to mbs::eGeomCircle.
  uint32_t code = 0x02030001;
  for (const char* w : {"//", "$$add", "$$add_dimension", "$$attribute", "$$arc", "$$circle"})
    Set(eMbsTable::GeomCommand, w, code++);
  // The count goes on from 6 to 7, now with the mbs::kCreateFamily bit set, which marks these
  // commands as opening a geometry.
  code = 0x12030007;
  for (const char* w : kGeomCreate) Set(eMbsTable::GeomCommand, w, code++);
  // The via command skips six codes.
  Set(eMbsTable::GeomCommand, "$$create_via", mbs::eGeomCreateVia);
  // The low part continues from the via command's 0x20 to 0x21, with the create bit dropped again
  // so that these commands do not open a geometry.
  code = mbs::eGeomInitial;
  for (const char* w : kGeomAfterCreate) Set(eMbsTable::GeomCommand, w, code++);

  code = 0x02031001;
  for (const stOptionWord& o : kOptions) {
    Set(eMbsTable::Option, o.word, o.code < 0 ? code : static_cast<uint32_t>(o.code));
    if (std::string_view(o.word) == "@line") Set(eMbsTable::Option, "@radial", 0x02031005);
    // The counter advances even past a word that holds its own code. "@tmil" at place 0x20 stores
    // 6, and "@absolute" after it still gets 0x02031021.
    ++code;
  }
  // Justification words are also entered without their "@", so "tl" reads as 0x11 just like "@tl".
  // The limit 0x11 keeps out the unit words, whose codes run from 0 to 6, and the -1 entries. A
  // second pass puts these short forms after the whole main list in the word order.
  for (const stOptionWord& o : kOptions)
    if (o.word[0] == '@' && o.code >= 0x11) Set(eMbsTable::Option, o.word + 1, static_cast<uint32_t>(o.code));

  code = 0x02032000;
  for (const char* w : kPropertyFirst) {
    Set(eMbsTable::Property, w, code);
    // Steps over 0x02032001 once, after the first word, so that "BOARD_DEFAULT_PADSTACK" lands on
    // mbs::ePropBoardDefaultPadstack (0x02032002).
    code += code == 0x02032000 ? 2 : 1;
  }
  code = 0x02032101;
  for (const char* w : kPropertySecond) Set(eMbsTable::Property, w, code++);

  code = 0x02040001;
  for (const char* w : kTraces) Set(eMbsTable::TracesKeyword, w, code++);

  // Fill types start at 1 and end at 5 for "OUTLINE", leaving 0 to mean an unknown word.
  code = 1;
  for (const char* w : {"SOLID", "CUTOUT", "HATCHED", "XHATCHED", "OUTLINE"}) Set(eMbsTable::FillType, w, code++);

  // The comment and unit keywords share their codes with "#" and "UNITS" of the traces table.
  Set(eMbsTable::CompsKeyword, "#", mbs::eFileComment);
  Set(eMbsTable::CompsKeyword, "UNITS", mbs::eFileUnits);
  Set(eMbsTable::CompsKeyword, "mm", 1);
  // This code equals the 0 that Lookup gives for a missing word, so only Contains can tell "ml"
  // from an unknown unit. The same holds for "@mils" in the option table.
  Set(eMbsTable::CompsKeyword, "ml", 0);

  FillLayerTable(eMbsTable::LayerName, true);
  FillLayerTable(eMbsTable::LayerNameNoSide, false);
}

// Both layer tables receive the same words in the same order; just the ids of entries with a
// nonzero noSide differ. With `sided` true "SILKSCREEN" becomes 0x10002001, otherwise 0x10002000.
void qeBoardStationKeywords::FillLayerTable(eMbsTable table, bool sided) {
  for (const stLayerWord& l : kLayers) {
    Set(table, l.word, sided || l.noSide == 0 ? l.sided : l.noSide);
    const std::string_view word = l.word;
    if (word == "POWER") {
      // The last number, 4093 (0xFFD), stays just below 0xFFE, used for side 2, and 0xFFF, the id
      // of plain "SIGNAL". "POWER_3" becomes 0x10009003 and "SIGNAL_3" simply 3. The two names are
      // entered in turn, so they alternate in the word order.
      for (int n = 1; n <= 4093; ++n) {
        Set(table, Numbered("POWER", n), 0x10009000u + static_cast<uint32_t>(n));
        Set(table, Numbered("SIGNAL", n), static_cast<uint32_t>(n));
      }
    } else if (word == "PREPREG") {
      // "PREPREG_12" becomes 0x1301E00C; a higher number is not in the table and reads as 0.
      for (int n = 1; n <= 12; ++n) Set(table, Numbered("PREPREG", n), 0x1301E000u + static_cast<uint32_t>(n));
    }
  }
}

// The search takes the view as it is, without building a std::string, because the map's hash and
// comparison accept other text types. A result of 0 can mean a missing word or a word whose code
// is 0.
uint32_t qeBoardStationKeywords::Lookup(eMbsTable table, std::string_view word) const {
  const Table& t = tables[static_cast<int>(table)];
  auto it = t.codes.find(word);
  return it == t.codes.end() ? 0 : it->second;
}

// Tests for the word itself rather than its code, which makes it the way to recognise words stored
// with code 0.
bool qeBoardStationKeywords::Contains(eMbsTable table, std::string_view word) const {
  const Table& t = tables[static_cast<int>(table)];
  return t.codes.find(word) != t.codes.end();
}

// Counts distinct words, so it equals the length of the list from Words: Set extends both
// together.
int qeBoardStationKeywords::Size(eMbsTable table) const {
  return static_cast<int>(tables[static_cast<int>(table)].codes.size());
}

const std::vector<std::string>& qeBoardStationKeywords::Words(eMbsTable table) const {
  return tables[static_cast<int>(table)].order;
}

}  // namespace qeLibrary
