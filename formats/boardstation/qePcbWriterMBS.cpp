// The BoardStation writer: construction, name tables, naming and unit
// helpers, the layers file, the export sequence and the conversion of the
// board into records.
#include "formats/boardstation/qePcbWriterMBS.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "formats/boardstation/qeBoardStationKeywords.h"
#include "formats/boardstation/qeMbsOut.h"
#include "formats/framework/qeWriterArcs.h"
#include "foundation/qeFile.h"
#include "foundation/qeMsg.h"
#include "foundation/qeSystem.h"
#include "geometry/qeArcChords.h"
#include "geometry/qeGeomFunc.h"
#include "geometry/qeGfxLabel.h"
#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"
#include "geometry/qeUnits.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeLibTie.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTie.h"
#include "model/qeNetTrace.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbLayer.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/resources.h"

namespace qeLibrary {

using mbsout::EndLine;
using mbsout::Fixed;
using mbsout::Int;
using mbsout::IntWidth;

namespace {

constexpr const char* kProcess = "Export to Board Station Layout";
// The subfolder that Export creates beside the caller's file. Everything written through
// WriteOutput lands in it, and so does the dofile; the shell script stays one level up, next to
// the file passed in.
constexpr const char* kFolder = "qed2pcb";
// The slack for comparing coordinates in the board's own unit. The same value also decides whether
// a vertex radius counts as zero and whether a vertex's z counts as 1, so changing it affects arc
// detection and layer marks as well as point matching.
constexpr double kTolerance = 4e-6;
// The bottom conductor keeps this id however many conductors the board has, so a layer position
// has to be translated in both directions: position n becomes 4094 for lookups, and 4094 becomes n
// in the written wires. In the low 12 bits of a class code the same number marks the bottom side,
// as in 0x10005FFE.
constexpr int32_t kBottom = 4094;
// Marks a missing layer. WriteLayersFile skips this key, and ConvertVia drops a via that has it at
// either end.
constexpr int32_t kNoLayer = 0x60005000;
constexpr int32_t kOptNotop = 0x02031024;  // the "@notop" option

// The fixed rows of the layers file: name, stacking number and the thirteen values printed after
// it. Position matters, because nLayerIndex picks rows by index to lend their values to generated
// layers. A row inserted or removed shifts those picks, and the size 176 is repeated in
// BuildNameTables and, as 175, in the clamp of WriteLayersFile.
const stLAYER_MBS kLayerTable[176] = {
    {"BOARD_OUTLINE", 10, {1, 1, 26, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"BREAKOUT", 1, {8, 1, 6, 3, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"BREAKOUT_1", 4, {15, 1, 11, 4, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"BREAKOUT_2", 5, {7, 1, 16, 5, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"COMPONENT_BODY_OUTLINE", 6, {14, 1, 21, 6, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"COMPONENT_BODY_OUTLINE_1", 7, {6, 1, 26, 7, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"COMPONENT_BODY_OUTLINE_2", 8, {13, 1, 5, 8, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"COMPONENT_METAL", 12, {5, 1, 10, 9, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"COMPONENT_METAL_1", 14, {12, 1, 15, 10, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"COMPONENT_METAL_2", 15, {4, 1, 20, 11, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"COMP_RULE_AREA", 16, {11, 1, 25, 12, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"CONFORMAL_MASK", 310, {4, 1, 12, 12, 1, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"CONFORMAL_MASK_1", 17, {10, 1, 9, 14, 1, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"CONFORMAL_MASK_2", 18, {2, 1, 14, 15, 1, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"DAM", 19, {9, 1, 19, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"DAM_1", 20, {1, 1, 24, 3, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"DAM_2", 21, {8, 1, 3, 4, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"DAM_3", 22, {15, 1, 8, 5, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"DENSITY", 120, {11, 1, 17, 4, 0, 0, 2, 2, 2, 1, 0, 0, 0}},
    {"DENSITY_1", 23, {14, 1, 18, 7, 0, 0, 2, 2, 2, 1, 0, 0, 0}},
    {"DENSITY_2", 24, {6, 1, 23, 8, 0, 0, 2, 2, 2, 1, 0, 0, 0}},
    {"DENSITY_3", 25, {13, 1, 2, 9, 0, 0, 2, 2, 2, 1, 0, 0, 0}},
    {"DENSITY_4", 26, {5, 1, 7, 10, 0, 0, 2, 2, 2, 1, 0, 0, 0}},
    {"DENSITY_5", 27, {12, 1, 12, 11, 0, 0, 2, 2, 2, 1, 0, 0, 0}},
    {"DIELECTRIC", 28, {4, 1, 17, 12, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"DIELECTRIC_1", 29, {11, 1, 22, 13, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"DIELECTRIC_2", 30, {3, 1, 1, 14, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"DIELECTRIC_3", 31, {10, 1, 6, 15, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"DIELECTRIC_4", 32, {2, 1, 11, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"DIMENSION_KEEPOUT", 33, {9, 1, 16, 3, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"DRAWING", 34, {1, 1, 21, 4, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"DRAWING_1", 35, {8, 1, 26, 5, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"DRAWING_2", 36, {15, 1, 5, 6, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"DRILL", 37, {7, 1, 10, 7, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"DRILL_HOLES", 39, {14, 1, 15, 8, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"ERRORS", 40, {6, 1, 20, 9, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"FIXTURE_OUTLINE", 41, {13, 1, 25, 10, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"FORCE", 237, {15, 1, 0, 101, 0, 0, 0, 2, 0, 1, 0, 0, 0}},
    {"GEOM_BODY_OUTLINE", 42, {12, 1, 9, 12, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"GLUE_MASK", 43, {4, 1, 14, 13, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"GLUE_MASK_1", 44, {11, 1, 19, 14, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"GLUE_MASK_2", 45, {3, 1, 24, 15, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"GUIDE", 50, {7, 1, 17, 2, 0, 0, 2, 0, 2, 1, 0, 0, 0}},
    {"HISTOGRAM", 238, {12, 1, 18, 101, 0, 0, 0, 1, 0, 1, 0, 0, 0}},
    {"INSERTION_MACHINE_KEEPIN_1", 46, {9, 1, 13, 4, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"INSERTION_MACHINE_KEEPIN_2", 47, {1, 1, 18, 5, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"INSERTION_MACHINE_KEEPOUT_1", 48, {8, 1, 23, 6, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"INSERTION_MACHINE_KEEPOUT_2", 49, {15, 1, 2, 7, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"MILLING", 63, {7, 1, 7, 8, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"OFF_GRID_PINS", 64, {14, 1, 12, 9, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"OFF_GRID_PINS_1", 65, {6, 1, 17, 10, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"OFF_GRID_PINS_2", 66, {13, 1, 22, 11, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"ONE_WAY_REGION", 67, {5, 1, 1, 12, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PAD", 68, {12, 1, 6, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PAD_1", 69, {4, 1, 11, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PAD_2", 70, {11, 1, 16, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PAD_MASTER", 71, {3, 1, 21, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PANEL_OUTLINE", 72, {10, 1, 26, 3, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PASTE_MASK", 73, {2, 1, 5, 4, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PASTE_MASK_1", 74, {9, 1, 10, 5, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PASTE_MASK_2", 38, {9, 1, 12, 12, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PIN_ID", 11, {8, 1, 25, 6, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PIN_ID_1", 75, {15, 1, 25, 8, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PIN_ID_2", 76, {7, 1, 4, 9, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PLACE", 77, {14, 1, 9, 10, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PLACEMENT_KEEPOUT", 78, {6, 1, 14, 11, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PLACEMENT_REGION_1", 79, {13, 1, 19, 12, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PLACEMENT_REGION_2", 80, {5, 1, 24, 13, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PLACE_1", 89, {12, 1, 3, 14, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PLACE_2", 102, {4, 1, 8, 15, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"POWER", 3, {13, 1, 14, 14, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"POWER_1", 81, {3, 1, 18, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"POWER_2", 82, {7, 1, 7, 14, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"POWER_3", 83, {6, 1, 8, 13, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"POWER_4", 84, {7, 1, 8, 13, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"POWER_5", 85, {1, 1, 12, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"POWER_6", 86, {8, 1, 17, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"POWER_7", 87, {15, 1, 22, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"POWER_8", 88, {7, 1, 1, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"POWER_MASTER", 103, {14, 1, 6, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PREPREG", 116, {6, 1, 11, 12, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PREPREG_1", 314, {13, 1, 16, 13, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PREPREG_2", 315, {5, 1, 21, 14, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PREPREG_3", 316, {12, 1, 26, 15, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PREPREG_4", 317, {4, 1, 5, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PREPREG_5", 318, {11, 1, 10, 3, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PREPREG_6", 319, {3, 1, 15, 4, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PREPREG_7", 320, {10, 1, 20, 5, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PREPREG_8", 321, {2, 1, 25, 6, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PREPREG_9", 322, {9, 1, 4, 7, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PREPREG_10", 323, {1, 1, 9, 8, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PREPREG_11", 324, {8, 1, 14, 9, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PREPREG_12", 325, {15, 1, 19, 10, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PROBE", 117, {7, 1, 24, 11, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PROBE_1", 119, {14, 1, 3, 12, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PROBE_2", 121, {6, 1, 8, 13, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PROBE_AREA", 122, {13, 1, 13, 14, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PROBE_SYMBOL", 123, {5, 1, 18, 15, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PROBE_SYMBOL_1", 124, {12, 1, 23, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"PROBE_SYMBOL_2", 125, {4, 1, 2, 3, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"ROUTE_GRID", 150, {7, 1, 17, 4, 0, 0, 2, 2, 2, 1, 0, 0, 0}},
    {"ROUTE_GRID_1", 151, {3, 1, 12, 5, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"ROUTE_GRID_2", 152, {10, 1, 17, 6, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"ROUTE_GRID_3", 153, {2, 1, 22, 7, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"ROUTE_GRID_4", 154, {9, 1, 1, 8, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"ROUTE_GRID_5", 155, {1, 1, 6, 9, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"ROUTE_GRID_6", 156, {8, 1, 11, 10, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"ROUTE_GRID_7", 157, {15, 1, 16, 11, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"ROUTE_GRID_8", 158, {7, 1, 21, 12, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"ROUTE_GRID_9", 159, {14, 1, 26, 13, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"ROUTE_GRID_10", 160, {6, 1, 5, 14, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"ROUTE_GRID_11", 161, {13, 1, 10, 15, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"ROUTE_GRID_12", 162, {5, 1, 15, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"ROUTING_KEEPOUT", 126, {12, 1, 20, 3, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SHAPE_EDIT", 127, {4, 1, 25, 4, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SHEET_DIELECTRIC", 128, {11, 1, 4, 5, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SHEET_DIELECTRIC_1", 104, {3, 1, 9, 6, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SHEET_DIELECTRIC_2", 105, {10, 1, 14, 7, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SHEET_DIELECTRIC_3", 106, {2, 1, 19, 8, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SHEET_DIELECTRIC_4", 107, {9, 1, 24, 9, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SHEET_DIELECTRIC_5", 108, {1, 1, 3, 10, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SHEET_DIELECTRIC_6", 109, {8, 1, 8, 11, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SHEET_DIELECTRIC_7", 110, {15, 1, 13, 12, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SHEET_DIELECTRIC_8", 111, {7, 1, 18, 13, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SHEET_DIELECTRIC_9", 112, {14, 1, 23, 14, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SHEET_DIELECTRIC_10", 113, {6, 1, 2, 15, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SHEET_DIELECTRIC_11", 114, {13, 1, 7, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SHEET_DIELECTRIC_12", 115, {5, 1, 12, 3, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SIGNAL", 2, {12, 1, 15, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SIGNAL_1", 51, {3, 1, 16, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SIGNAL_2", 52, {6, 1, 15, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SIGNAL_3", 53, {12, 1, 14, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SIGNAL_4", 54, {15, 1, 13, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SIGNAL_5", 55, {2, 1, 16, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SIGNAL_6", 56, {13, 1, 15, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SIGNAL_7", 57, {12, 1, 14, 7, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SIGNAL_8", 58, {9, 1, 13, 8, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SIGNAL_9", 59, {8, 1, 13, 8, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SIGNAL_10", 60, {7, 1, 13, 8, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SIGNAL_11", 61, {14, 1, 20, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SIGNAL_12", 62, {6, 1, 25, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SILKSCREEN", 129, {13, 1, 4, 3, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SILKSCREEN_1", 130, {5, 1, 9, 4, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SILKSCREEN_2", 131, {12, 1, 14, 5, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SOLDER_MASK", 9, {7, 1, 12, 12, 1, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SOLDER_MASK_1", 132, {11, 1, 24, 7, 1, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SOLDER_MASK_2", 133, {3, 1, 3, 8, 1, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SOLDER_PASTE_1", 134, {10, 1, 8, 9, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"SOLDER_PASTE_2", 135, {2, 1, 13, 10, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"TEAMLAYOUT", 136, {9, 1, 18, 11, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"TEAMLAYOUT_FINAL", 118, {36, 1, 26, 102, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"TEAMPCB", 147, {52, 1, 10, 17, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"TESTPOINT_1", 137, {15, 1, 7, 14, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"TESTPOINT_2", 138, {7, 1, 12, 15, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"TESTPOINT_KEEPOUT", 139, {14, 1, 17, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"TESTPOINT_OUTLINE", 140, {6, 1, 22, 3, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"TESTPOINT_REFERENCE_1", 141, {13, 1, 1, 4, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"TESTPOINT_REFERENCE_2", 142, {5, 1, 6, 5, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"THERMAL", 143, {12, 1, 11, 6, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"THERMAL_1", 144, {4, 1, 16, 7, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"THERMAL_2", 145, {11, 1, 21, 8, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"TRACE_KEEPOUT", 146, {3, 1, 26, 9, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"VIA", 13, {12, 1, 23, 101, 1, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"VIA_1", 91, {2, 1, 10, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"VIA_2", 92, {9, 1, 15, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"VIA_3", 93, {1, 1, 20, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"VIA_4", 94, {8, 1, 25, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"VIA_5", 95, {15, 1, 4, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"VIA_6", 96, {7, 1, 9, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"VIA_7", 97, {14, 1, 14, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"VIA_8", 98, {6, 1, 19, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"VIA_9", 99, {13, 1, 24, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"VIA_10", 100, {5, 1, 3, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"VIA_11", 101, {12, 1, 8, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"VIA_KEEPOUT", 148, {4, 1, 13, 101, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"VIA_USSAGE", 90, {6, 1, 23, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
};

// These become the keys of mapAttrNames, so their order has no effect, and a name listed twice
// just sets the same flag again.
const char* const kAttrNames[] = {
    "VALUE", "Geom Name", "Part Number", "Part Type", "Ref.Des", "ARTWORK_DEFINITION_IDENTIFIER",
    "BOARD_DEFAULT_PADSTACK", "BOARD_DEFAULT_VIA", "BOARD_EXTERNAL_COPPER", "BOARD_INTERNAL_COPPER",
    "BOARD_PLACEMENT_CLEARANCE", "BOARD_PLACEMENT_GRID", "BOARD_PLACEMENT_KEEPOUT", "BOARD_PLACEMENT_OUTLINE",
    "BOARD_ROUTING_LAYERS", "BOARD_ROUTING_OUTLINE", "BOARD_THICKNESS", "BREAKOUT_VIA_DEFINITION",
    "COMPONENT_DIAGONAL_ALLOWED", "COMPONENT_EDGE_CONNECTOR", "COMPONENT_INSERT_TYPE", "COMPONENT_LAYOUT_SURFACE",
    "COMPONENT_LAYOUT_TYPE", "COMPONENT_NOT_IN_BOM", "COMPONENT_OUTLINE_OVERHANG", "COMPONENT_PINS_MOVEABLE",
    "DEFAULT_PAD_SIZE", "DRILL_DEFINITION", "DRILL_DEFINITION_UNPLATED", "DRILL_ORIGIN", "FIXED_COMPONENT_LOCATION",
    "GEOMETRY_CONSTRUCT_POINT", "JUMPER_GAUGE", "MILLING_ORIGIN", "ORDINATE_ORIGIN", "ORIGINAL_GEOM_NAME", "POINTER",
    "ROUTING_KEEPOUT", "TERMINAL_BURIED_VIA_DEFINITION", "TERMINAL_DRILL_SIZE", "TERMINAL_DRILL_TYPE",
    "TERMINAL_SURFACE_DEFINITION", "TERMINAL_THRUHOLE_DEFINITION", "TERMINAL_THRUVIA_DEFINITION", "TESTPOINT_KEEPOUT",
    "TESTPOINT_OUTLINE", "TRACE_KEEPOUT", "VIA_KEEPOUT",
    // The component names again, as the table has always carried them.
    "COMPONENT_DIAGONAL_ALLOWED", "COMPONENT_EDGE_CONNECTOR", "COMPONENT_INSERT_TYPE", "COMPONENT_LAYOUT_SURFACE",
    "COMPONENT_LAYOUT_TYPE", "COMPONENT_NOT_IN_BOM", "COMPONENT_OUTLINE_OVERHANG", "COMPONENT_PINS_MOVEABLE",
    "ASSEMBLY_DRAWING_VERSION", "BREAKOUT_DEFINITION_IDENTIFIER", "BOARD_DEFINITION_IDENTIFIER", "BOARD_MATERIAL",
    "DIAGONAL_ROUTING_ALLOWED", "PANEL_DEFINITION_IDENTIFIER", "POWER_NET_NAMES", "NO_POWER_LAYERS",
    "TERMINAL_BLIND_DEFINITION", "TJUNCTIONS_ALLOWED"};

// The characters that identifiers, padstack names and text values may keep. Bytes from 0x80 up
// fail the test, so the callers turn each byte of a multi-byte character into an underscore, and
// TrimCollapse then shortens the run.
bool IsIdentChar(unsigned char c) {
  return c == '$' || c == '-' || c == '.' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

bool IsAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Leading and trailing underscores off, then each "__" made "_" (one pass).
std::string TrimCollapse(std::string s) {
  // Text that is empty or made of underscores alone comes back empty. Callers that need a usable
  // name must supply their own fallback afterwards, as MakeLayerName and MakeIdentifier do.
  const size_t first = s.find_first_not_of('_');
  if (first == std::string::npos) return std::string();
  s = s.substr(first, s.find_last_not_of('_') - first + 1);
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    out += s[i];
    // Skipping the second underscore handles a run in pairs, and what was written is not looked at
    // again: "a__b" gives "a_b", while "a___b" gives "a__b", one underscore for the pair and one
    // for the odd one left over.
    if (s[i] == '_' && i + 1 < s.size() && s[i + 1] == '_') ++i;
  }
  return out;
}

std::string Std(const qeString& s) { return std::string(static_cast<const char*>(s)); }

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that itself contains the searched
  // word is not replaced again and the loop ends.
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

}  // namespace

// ---- construction ------------------------------------------------------------

qePcbWriterMBS::qePcbWriterMBS(const qeLibBoard* board) : qePcbWriter(QE_WRITER_BOARDSTATION, board) {
  // The tables are built before the null check, so the day names, layer rows and attribute names
  // exist even in a writer that has no board.
  BuildNameTables();
  if (board == nullptr || pBoard == nullptr) return;
  // The copy holds what a saved design holds: the tie types and the links
  // the reading and the post-read steps made are taken again here.
  const auto& ties = board->GetLibTies();
  // The tie types come from the caller's board, not from pBoard, and their widths stay in that
  // board's unit. ResetConversion fills a separate list, vecTieTypes, from pBoard with scaled
  // widths; the two must not be mixed.
  for (int32_t i = 0; i < ties.GetCount(); ++i)
    if (const qeLibTie* t = ties.GetAt(i); t != nullptr)
      m_boardTieTypes.push_back(
          stTieTypeMBS{t->GetTieNumber(), t->GetWidth(), t->GetFirstLayer(), t->GetLastLayer(), t->GetAngle()});
  // ConvertVia reads a via's net connection to choose between the eTracesWir and eTracesAnt kinds,
  // so the links have to be made again on pBoard before an export.
  pBoard->UpdateNetConnections();
  ConnectTies();
}

// Gives each fill's ties a connected pin or via where they have none. It first gathers the
// candidates from the board, component pins included, then goes through the ties of the fill's
// shapes and the fill's own ties. An existing link is kept, the tie's own search comes next, and
// matching by centre is the last resort.
void qePcbWriterMBS::ConnectTies() {
  std::vector<qeInstVia*> instances;
  const auto& children = pBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    if (child->GetTypeCode() == QE_TYPE_INSTCOMP) {
      const auto& pins = static_cast<qeInstComp*>(child)->GetPins();
      for (int32_t k = 0; k < pins.GetCount(); ++k)
        if (pins.GetAt(k) != nullptr) instances.push_back(pins.GetAt(k));
    } else if (child->GetTypeCode() == QE_TYPE_INSTPIN || child->GetTypeCode() == QE_TYPE_INSTVIA) {
      // Loose pins and vias share the qeInstVia type here, so one list can serve both. The list
      // follows the board's child order, which decides the winner when several candidates sit on
      // the same centre.
      instances.push_back(static_cast<qeInstVia*>(child));
    }
  }
  // Five thousandths of a mil, expressed in the board's unit. On a millimetre board that is 0.0254
  // * 0.005 = 0.000127.
  const double reach = qeGetUnitFactor(QE_UNIT_MIL, pBoard->GetUnit()) * 0.005;
  qeExaminedSet examined;
  auto connect = [&](qeNetTie* tie) {
    // A tie that already has an instance is left alone, so running the search again does not move
    // existing links.
    if (tie == nullptr || tie->GetConnectedInstance() != nullptr) return;
    if (tie->FindConnectedInstance(&examined) != nullptr) return;
    // A tie without spokes is found by its centre: the pin or via there
    // with a pad on the tie's layer.
    const qePoint c = tie->GetCenter();
    for (qeInstVia* v : instances) {
      const qePoint o = v->GetOrigin();
      // The two axes are tested separately, which makes the catch area a small square around the
      // tie's centre, not a circle.
      if (std::fabs(o.x - c.x) > reach || std::fabs(o.y - c.y) > reach) continue;
      // Position alone is not enough: a surface pin on the other side can share the centre.
      // Without a pad on the tie's layer the candidate is passed over and the search goes on.
      if (v->GetLibStack() == nullptr || v->GetPad(tie->GetLayer()) == nullptr) continue;
      tie->SetConnectedInstance(v);
      return;
    }
  };
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_NETFILL) continue;
    auto* fill = static_cast<qeNetFill*>(child);
    for (int32_t s = 0; s < fill->GetShapes().GetCount(); ++s)
      if (qeNetShape* shape = fill->GetShapes().GetAt(s); shape != nullptr)
        for (int32_t k = 0; k < shape->GetTies().GetCount(); ++k) connect(shape->GetTies().GetAt(k));
    for (int32_t k = 0; k < fill->GetTies().GetCount(); ++k) connect(fill->GetTies().GetAt(k));
  }
}

qePcbWriterMBS::~qePcbWriterMBS() = default;

void qePcbWriterMBS::BuildNameTables() {
  nProgressStep = 0;
  // Export calls Progress once before the conversion, once for each of the six file entries and
  // once at the end. Those eight calls show steps 0 to 7, so the total is 7. Adding a file to
  // Export's table means raising this number.
  nProgressTotal = 7;
  nUserLayer = 0;
  vecDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  vecMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                   "July",    "August",   "September", "October", "November", "December"};
  // Zero-based rows of kLayerTable whose values WriteLayersFile borrows. Entry 1 (73) is POWER_3,
  // used with the row after it; entry 2 (129) is SIGNAL_1, used with the nine rows after it; entry
  // 3 (60) is PASTE_MASK_2, used with PIN_ID after it.
  const int32_t indexes[5] = {72, 73, 129, 60, 61};
  std::copy(indexes, indexes + 5, nLayerIndex);
  // The last number considered taken. WriteLayersFile increments it before use, so the first
  // generated row gets 815, well above the table's highest stacking number, 325. ResetConversion
  // sets the same start value for every export.
  nStacking = 814;
  vecLayerTable.assign(kLayerTable, kLayerTable + 176);
  // The platform clock, so that tests fix the date lines.
  timeBuilt.SetFromEpochSeconds(plat::GetClock().UnixTimeMs() / 1000);
  // The clock is read once, at construction, so each header this object writes carries the same
  // time. The division turns milliseconds into seconds.
  for (const char* name : kAttrNames) mapAttrNames[name] = true;
}

void qePcbWriterMBS::Progress() {
  // The step is shown before it is increased, so the first call after a reset reports 0.
  qeMsgReport(QE_LEVEL_INFO | QE_REPORT_STATUS, "QEMSG_PCBWRITER_EXPORT_DD", nProgressStep, nProgressTotal);
  ++nProgressStep;
}

// Builds the comment lines at the top of an output file: the caller's format line, the application
// line and the date. It appends to the text and does not clear it, so it has to be called before
// any content is added.
void qePcbWriterMBS::Header(std::string& out, const char* format) const {
  out += format;
  EndLine(out);
  out += "# Application : Norvane Editor";
  EndLine(out);
  const qeTime& t = timeBuilt;
  // The weekday counts from 0 for Sunday, while the month counts from 1 and needs the minus one. A
  // value outside its range prints as empty text instead of reading past the table.
  const std::string day = t.weekday >= 0 && t.weekday < 7 ? vecDayNames[static_cast<size_t>(t.weekday)] : "";
  const std::string month = t.month >= 1 && t.month <= 12 ? vecMonthNames[static_cast<size_t>(t.month - 1)] : "";
  char text[160];
  std::snprintf(text, sizeof text, "# date : %s %s %d, %d; %02d:%02d:%02d ", day.c_str(), month.c_str(), t.day, t.year,
                t.hour, t.minute, t.second);
  out += text;
  EndLine(out);
}

// ---- naming rules --------------------------------------------------------------

bool qePcbWriterMBS::MakeLayerName(const qeString& text, qeString& out) const {
  // Turns a layer's text into a name without blanks or brackets. "Top Copper (1)" first becomes
  // "Top_Copper__1_", and TrimCollapse makes it "Top_Copper_1". Other ASCII characters are kept as
  // they are, so this rule is looser than MakeIdentifier's. The result is true in every case,
  // which is why callers ignore it.
  const std::string in = Std(text);
  std::string s;
  for (size_t i = 0; i < in.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    if (c >= 0x80) {
      // A byte of a double-byte character takes its second byte along.
      s += i + 1 < in.size() ? "__" : "_";
      // The second byte is skipped without being examined, because in a double-byte encoding it
      // may look like an ordinary ASCII character.
      ++i;
    } else if (c == ' ' || c == '(' || c == ')') {
      s += '_';
    } else {
      s += static_cast<char>(c);
    }
  }
  s = TrimCollapse(s);
  // The counter is not advanced here, so two layers with no usable text get the same fallback
  // name. For user layers WriteLayersFile separates them with its own suffix.
  if (s.empty()) s = "UserLayer_" + std::to_string(nUserLayer);
  out = s.c_str();
  return true;
}

// Makes an identifier that starts with a letter or digit. Empty input returns false and leaves the
// output untouched, so a caller must not read it in that case.
bool qePcbWriterMBS::MakeIdentifier(const qeString& text, qeString& out) const {
  if (text.IsEmpty()) return false;
  // With this option the name goes out exactly as stored. MakeNetName does the same, and the
  // padstack names lose their pin and via suffix.
  if ((nOption2 & OPT2_QEL) != 0) {
    out = text;
    return true;
  }
  std::string s = Std(text);
  // A single character is lengthened before the cleaning, so "A" becomes "A_qe". A lone "*"
  // becomes "*_qe", then "__qe", and ends as "qe".
  if (s.size() == 1) s += "_qe";
  for (char& c : s)
    if (!IsIdentChar(static_cast<unsigned char>(c))) c = '_';
  s = TrimCollapse(s);
  // The characters '$', '-' and '.' are allowed inside a name but not at its start, so "-5"
  // becomes "X-5". Text that the cleaning emptied becomes plain "X".
  if (s.empty() || !IsAlnum(static_cast<unsigned char>(s[0]))) s = "X" + s;
  out = s.c_str();
  return true;
}

bool qePcbWriterMBS::MakeNetName(const qeString& text, qeString& out) const {
  if (text.IsEmpty()) return false;
  if ((nOption2 & OPT2_QEL) != 0) {
    out = text;
    return true;
  }
  std::string s = Std(text);
  // Net names keep most punctuation; just these eight characters are replaced. "/CLK(0)" becomes
  // "_CLK_0_" and then "CLK_0". A name made of them alone ends empty although the method returns
  // true, so ConvertVia and ConvertTrace test the text too before falling back to "$NONE".
  for (char& c : s)
    if (c == '/' || c == ' ' || c == '(' || c == ')' || c == '=' || c == '\\' || c == '\'' || c == '"') c = '_';
  out = TrimCollapse(s).c_str();
  return true;
}

bool qePcbWriterMBS::MakeTextName(const qeString& text, qeString& out) {
  if (text.IsEmpty()) return false;
  std::string s = Std(text);
  for (char& ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    // Tab and line feed, codes 9 and 10, are the two control characters let through. Quotes,
    // backslashes and bytes from 0x7F up become underscores. As with net names, the result can be
    // empty while the return value is true.
    if ((c <= 8) || (c >= 11 && c <= 31) || c == '\'' || c == '\\' || c == 0x7F || c >= 0x80) ch = '_';
  }
  out = TrimCollapse(s).c_str();
  return true;
}

bool qePcbWriterMBS::MakeRefDesName(const qeString& text, qeString& out) {
  if (text.IsEmpty()) return false;
  std::string s = Std(text);
  // The hyphen has to go because MakePinName joins the reference and the pin number with one:
  // "U-1" becomes "UN1", and its pin 3 reads "UN1-3". Nothing is trimmed here, so underscores at
  // the ends stay.
  for (char& c : s) {
    if (c == '-')
      c = 'N';
    else if (c == '+')
      c = 'P';
    else if (c == '#')
      c = '_';
  }
  out = s.c_str();
  return true;
}

bool qePcbWriterMBS::MakeTextValue(const qeString& text, qeString& out) {
  const std::string in = Std(text);
  // These two placeholders pass unchanged. The caret is not an identifier character, so the
  // cleaning below would turn "^$ref" into "$ref".
  if (in == "^$ref" || in == "^$comp") {
    out = text;
    return true;
  }
  // Empty text is accepted here and gives an empty result with true, unlike in the other naming
  // methods, which refuse it.
  std::string s = in;
  for (char& c : s)
    if (!IsIdentChar(static_cast<unsigned char>(c))) c = '_';
  out = TrimCollapse(s).c_str();
  return true;
}

bool qePcbWriterMBS::MakePinNumber(const qeString& name, int32_t pinCount, qeString& out) {
  if (name.IsEmpty()) return false;
  std::string s = Std(name);
  // On a two-pin part the polarity signs become letters. This must come before the hyphen
  // replacement, which would otherwise have turned "-" into "_". On a part with any other pin
  // count "+" stays and "-" becomes "_".
  if (pinCount == 2 && s == "+")
    s = "P";
  else if (pinCount == 2 && s == "-")
    s = "N";
  for (char& c : s)
    if (c == '-') c = '_';
  out = s.c_str();
  return true;
}

// Builds the "reference-number" form of a pin. A pin that no component owns, or that has no
// number, returns false. For a board from QE_WRITER_PADS the number is taken from the part's
// geometry when that differs, so that the pin is called what its geometry calls it.
bool qePcbWriterMBS::MakePinName(const qeInstPin& pin, qeString& out) {
  const auto* owner = dynamic_cast<const qeInstComp*>(pin.GetOwner());
  if (owner == nullptr || owner->GetTypeCode() != QE_TYPE_INSTCOMP || pin.GetPinNumber().IsEmpty()) return false;
  const int32_t count = owner->GetPins().GetCount();
  qeString number;
  MakePinNumber(pin.GetPinNumber(), count, number);
  if (SourceKind() == QE_WRITER_PADS) {
    const int32_t i = pin.GetPinIndex() + 1;
    const std::string pinName = Std(pin.GetPinNumber());
    std::string other;
    // The replacement geometry name wins over the link name, the same choice ConvertComponent
    // makes. Looking up with [] adds an empty entry for an unknown component, which is why
    // emptiness, and not presence, is tested, and why this method cannot be const.
    const qeString geom = mapCompName[const_cast<qeInstComp*>(owner)].IsEmpty()
                              ? owner->GetLinkName()
                              : mapCompName[const_cast<qeInstComp*>(owner)];
    // The recorded pin list for the geometry is preferred. The library cell is searched when there
    // is no list or an empty one; a pin index outside an existing list finds nothing and the pin
    // keeps its own number.
    const auto it = mapGeomParts.find(Std(geom));
    if (it != mapGeomParts.end() && !it->second.empty()) {
      if (i >= 1 && i <= static_cast<int32_t>(it->second.size())) other = it->second[static_cast<size_t>(i - 1)];
    } else if (const qeLibComp* cell = owner->GetLibComp(); cell != nullptr) {
      for (int32_t k = 0; k < cell->GetChildren().GetCount(); ++k) {
        const auto* p = dynamic_cast<const qeInstPin*>(cell->GetChildren().GetAt(k));
        if (p != nullptr && p->GetPinIndex() + 1 == i) {
          other = Std(p->GetPinNumber());
          break;
        }
      }
    }
    // The other number goes through the same cleaning, with the component's pin count, so the
    // polarity rule for two-pin parts applies to it as well.
    if (!other.empty() && other != pinName) MakePinNumber(qeString(other.c_str()), count, number);
  }
  qeString ref;
  MakeRefDesName(owner->GetRefDes(), ref);
  out = ref + "-" + number;
  return true;
}

// Gives the name under which a padstack is written. The replacement map comes first, then the
// padstack's own name. GetInstancePadstackName repeats the cleaning, suffix and first-letter
// rules, so a change to one has to be made in the other or references will no longer match.
bool qePcbWriterMBS::GetPadstackName(const qeLibStack& padstack, int32_t kind, qeString& out) {
  qeString name = mapStackName[const_cast<qeLibStack*>(&padstack)];
  if (name.IsEmpty()) name = padstack.GetName();
  std::string s = Std(name);
  for (char& c : s)
    if (!IsIdentChar(static_cast<unsigned char>(c))) c = '_';
  s = TrimCollapse(s);
  // A padstack with both of these bits set gets a name that depends on the kind asked for: "C60"
  // becomes "C60_pin" for a pin and "C60_via" otherwise. With one bit or none, both uses share one
  // name.
  if ((nOption2 & OPT2_QEL) == 0 && (padstack.GetKindFlags() & 0x3000000u) == 0x3000000u)
    s += kind == KIND_PIN ? "_pin" : "_via";
  // A padstack name must start with a letter; unlike in MakeIdentifier, a digit is not enough.
  // "60R30" becomes "X60R30".
  if (s.empty() || !((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'))) s = "X" + s;
  out = s.c_str();
  return true;
}

qeLibStack* qePcbWriterMBS::GetInstancePadstackName(const qeInstVia& instance, int32_t kind, bool noSuffix,
                                                    qeString& name) {
  // Finds the padstack of a pin or via together with its written name. A replacement recorded for
  // this instance comes before its link name. If no padstack is found the method returns null and
  // the name stays uncleaned, so callers check the pointer before they use the name.
  name = mapPinStack[const_cast<qeInstVia*>(&instance)];
  if (name.IsEmpty()) name = instance.GetLinkName();
  qeLibStack* padstack = nullptr;
  // The order is the first library under the chosen name, the second library, the first library
  // again under the original link name, and last the padstack the instance itself refers to. The
  // last two may return a padstack whose own name differs; the written name still comes from the
  // chosen one.
  if (pMgrPcbLib != nullptr) padstack = pMgrPcbLib->FindStack(name);
  if (padstack == nullptr && pMgrPcbLibOwn != nullptr) padstack = pMgrPcbLibOwn->FindStack(name);
  if (padstack == nullptr && pMgrPcbLib != nullptr) padstack = pMgrPcbLib->FindStack(instance.GetLinkName());
  if (padstack == nullptr) padstack = instance.GetLibStack();
  if (padstack == nullptr) return nullptr;
  std::string s = Std(name);
  for (char& c : s)
    if (!IsIdentChar(static_cast<unsigned char>(c))) c = '_';
  s = TrimCollapse(s);
  if (!noSuffix && (nOption2 & OPT2_QEL) == 0 && (padstack->GetKindFlags() & 0x3000000u) == 0x3000000u)
    s += kind == KIND_PIN ? "_pin" : "_via";
  if (s.empty() || !((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'))) s = "X" + s;
  name = s.c_str();
  return padstack;
}

// Gives the two cleaned names of a layer. For a board from QE_WRITER_BOARDSTATION the layer name
// is the logical one and the description the physical one; for other sources it is the other way
// round. GetLayerName makes the same choice for conductors.
void qePcbWriterMBS::GetLayerNames(const qePcbLayer& layer, qeString& logical, qeString& physical) const {
  if (SourceKind() == QE_WRITER_BOARDSTATION) {
    MakeLayerName(layer.GetName(), logical);
    MakeLayerName(layer.GetDescription(), physical);
    return;
  }
  MakeLayerName(layer.GetDescription(), logical);
  qeString made;
  MakeLayerName(layer.GetName(), made);
  std::string s = Std(made);
  // SIGNAL and POWER are names of logical layers in the layer table, so the physical name is
  // reworded: "SIGNAL_3" becomes "PHYSICAL_3" and "POWER_2" becomes "PLANE_2". The last two tests
  // catch names without the underscore. Each test looks at the start of the name, but the
  // replacement covers every occurrence.
  if (StartsWith(s, "SIGNAL_")) ReplaceAll(s, "SIGNAL_", "PHYSICAL_");
  if (StartsWith(s, "POWER_")) ReplaceAll(s, "POWER_", "PLANE_");
  if (StartsWith(s, "SIGNAL")) ReplaceAll(s, "SIGNAL", "PHYSICAL");
  if (StartsWith(s, "POWER")) ReplaceAll(s, "POWER", "PLANE");
  physical = s.c_str();
}

qeString qePcbWriterMBS::GetLayerName(int32_t code) const {
  // A code is split into a class in the upper 20 bits and a number in the lower 12. Fixed classes
  // get fixed names; what the switch does not settle is looked up among the board's layers. An
  // unknown code gives empty text, so callers have to allow for that.
  const uint32_t id = static_cast<uint32_t>(code);
  const uint32_t cls = id & 0xFFFFF000u, number = id & 0xFFFu;
  // Side number 1 adds "_1" and 4094 adds "_2"; any other number leaves the base name. So
  // 0x10005001 gives "PASTE_MASK_1" and 0x10005000 gives "PASTE_MASK".
  auto sided = [number](const char* base) {
    std::string s = base;
    if (number == 1)
      s += "_1";
    else if (number == static_cast<uint32_t>(kBottom))
      s += "_2";
    return qeString(s.c_str());
  };
  switch (cls) {
    case 0:
      // Numbers 0 and 0xFFF name no single conductor and give the general name. A real conductor
      // number leaves the switch and takes the name of its own layer.
      if (number == 0 || number == 0xFFF) return "SIGNAL";
      break;
    case 0x10001000u:
      return "BOARD_OUTLINE";
    case 0x10002000u:
      // Just the bottom side is told apart here: the top and the unsided code both give
      // "SILKSCREEN".
      return number == static_cast<uint32_t>(kBottom) ? "SILKSCREEN_2" : "SILKSCREEN";
    case 0x10003000u:
      return "COMPONENT_BODY_OUTLINE";
    case 0x10005000u:
      return sided("PASTE_MASK");
    case 0x10006000u:
      return sided("SOLDER_MASK");
    case 0x10009000u: {
      if (number == 0 || number == 0xFFF) return "POWER";
      return qeString(("POWER_" + std::to_string(number)).c_str());
    }
    case 0x1000D000u:
      return "COMPONENT_PLACEMENT_OUTLINE";
    case 0x10010000u:
      return "BOARD_PLACEMENT_OUTLINE";
    case 0x10011000u:
      return "BOARD_ROUTING_OUTLINE";
    case 0x10012000u:
      return "BOARD_PLACEMENT_KEEPOUT";
    case 0x10013000u:
      return "ROUTING_KEEPOUT";
    case 0x10015000u:
      return "VIA_KEEPOUT";
    case 0x1001A000u:
      return "TESTPOINT_KEEPOUT";
    case 0x10021000u:
      return "TRACE_KEEPOUT";
    case 0x13037000u:
      if (number == 0 || number == 0xFFF) return "PAD";
      if (number == 1) return "PAD_1";
      if (number == static_cast<uint32_t>(kBottom)) return "PAD_2";
      return "";
    default:
      break;
  }
  const qePcbLayer* layer = pMgrLayer != nullptr ? pMgrLayer->FindLayer(id) : nullptr;
  if (layer == nullptr) return "";
  qeString name;
  // A conductor's logical name is its description unless the source is QE_WRITER_BOARDSTATION, in
  // line with GetLayerNames. Codes above 4095 are named by the layer name for every source.
  if (SourceKind() == QE_WRITER_BOARDSTATION || id > 4095)
    MakeLayerName(layer->GetName(), name);
  else
    MakeLayerName(layer->GetDescription(), name);
  return name;
}

int32_t qePcbWriterMBS::ResolveSideCode(int32_t code) const {
  static const uint32_t kSided[] = {0x10002000, 0x10003000, 0x10004000, 0x10005000, 0x10006000, 0x10008000, 0x1000D000,
                                    0x10020000, 0x13003000, 0x13004000, 0x13006000, 0x13011000, 0x13014000, 0x13015000,
                                    0x13017000, 0x1301B000, 0x1301C000, 0x13020000, 0x13027000, 0x13029000, 0x13037000};
  // Decides whether a top-side code keeps its side. It stays sided when the board also has the
  // bottom layer of the same class, and otherwise the number is dropped. 0x10005001 stays as it is
  // if 0x10005FFE exists and becomes 0x10005000 if not, which GetLayerName then writes without
  // "_1". Codes outside the list, and numbers other than 1, pass unchanged.
  const uint32_t id = static_cast<uint32_t>(code);
  const uint32_t cls = id & 0xFFFFF000u;
  if ((id & 0xFFFu) != 1 || std::find(std::begin(kSided), std::end(kSided), cls) == std::end(kSided)) return code;
  const bool bottom = pMgrLayer != nullptr && pMgrLayer->FindLayer(cls | static_cast<uint32_t>(kBottom)) != nullptr;
  return static_cast<int32_t>(bottom ? (cls | 1u) : cls);
}

bool qePcbWriterMBS::IsLayerWritable(int32_t code) const {
  // The test looks at bits 24 to 27 and ignores the top four. Conductors and 0x10 codes therefore
  // both fall under 0, 0x13 codes under 3, and the 0x11 user layers under 1, which are accepted
  // just for a QE_WRITER_BOARDSTATION source.
  switch ((static_cast<uint32_t>(code) >> 24) & 0xFu) {
    case 0:
    case 3:
      return true;
    case 1:
      return SourceKind() == QE_WRITER_BOARDSTATION;
    default:
      return false;
  }
}

bool qePcbWriterMBS::IsOutlineClass(int32_t code) {
  // The side number is masked off first, so an outline code matches on either side. The placement
  // keepout class 0x10012000 is not among the four.
  const uint32_t cls = static_cast<uint32_t>(code) & 0xFFFFF000u;
  return cls == 0x1000D000u || cls == 0x10010000u || cls == 0x10011000u || cls == 0x10013000u;
}

// ---- units and codes ---------------------------------------------------------------

const char* qePcbWriterMBS::GetUnitName(int32_t unit) {
  // Must agree with ToOutputLength: mils and inches keep their unit, and the remaining units are
  // converted to millimetres there and so are named MM here.
  switch (unit) {
    case QE_UNIT_MIL:
      return "MILS";
    case QE_UNIT_INCH:
      return "INCHES";
    default:
      return "MM";
  }
}

double qePcbWriterMBS::ToOutputLength(double v, int32_t unit) {
  // Rounds to a step of five in the last kept digit: 0.05 for mils, 0.0005 for inches. Half a step
  // is added away from zero, the cast cuts the rest, and the integer division by five drops to the
  // step. 10.03 mil gives 10.055, then 1005, then 10.05; 10.02 mil gives 10.045, then 1004, then
  // 1000, which is 10.
  auto snap = [v](double half, double scale) {
    const double a = (std::fabs(v) < kTolerance || v >= 0) ? v + half : v - half;
    const auto n = static_cast<int64_t>(a * scale);
    return static_cast<double>(n / 5 * 5) / scale;
  };
  switch (unit) {
    case QE_UNIT_MIL:
      return snap(0.025, 100);
    case QE_UNIT_INCH:
      return snap(0.00025, 10000);
    case QE_UNIT_MM:
      // From here on the factors are millimetres per source unit, and no rounding is applied.
      return v;
    case QE_UNIT_CENTI:
      return v * 10;
    case QE_UNIT_TMIL:
    case QE_UNIT_MIL10:
      return v * 0.254;
    case QE_UNIT_MICRON:
      return v * 0.001;
    case QE_UNIT_TNANO:
      return v * 1e-5;
    case QE_UNIT_BASIC:
      return v * 6.666666666666667e-7;
    default:
      return v;
  }
}

std::string qePcbWriterMBS::GetJustificationWord(int32_t vertical, int32_t horizontal) {
  // The vertical letter comes first, then the horizontal one: 32 and 1 give "@CL". A value outside
  // the listed ones adds no letter, so two unknown values leave the bare "@".
  std::string s = "@";
  if (vertical == 16)
    s += 'T';
  else if (vertical == 32)
    s += 'C';
  else if (vertical == 64)
    s += 'B';
  if (horizontal == 1)
    s += 'L';
  else if (horizontal == 2)
    s += 'C';
  else if (horizontal == 4)
    s += 'R';
  return s;
}

void qePcbWriterMBS::AppendJustification(int32_t code, std::string& out) {
  // The code is the vertical and the horizontal value in one number, as ConvertComponent stores
  // it: 36 is 32 + 4 and gives "CR". Another code adds nothing, and in AppendRefLocationPlace the
  // field between the commas is then empty.
  switch (code) {
    case 17:
      out += "TL";
      break;
    case 18:
      out += "TC";
      break;
    case 20:
      out += "TR";
      break;
    case 33:
      out += "CL";
      break;
    case 34:
      out += "CC";
      break;
    case 36:
      out += "CR";
      break;
    case 65:
      out += "BL";
      break;
    case 66:
      out += "BC";
      break;
    case 68:
      out += "BR";
      break;
    default:
      break;
  }
}

void qePcbWriterMBS::AppendRefLocationPlace(const stREF_MBS& r, std::string& out) {
  // The seven fields are separated by commas in a fixed order, and the justification field keeps
  // its commas even when it is empty, so the later fields do not move.
  Fixed(out, r.x, 6);
  out += ',';
  Fixed(out, r.y, 6);
  out += ',';
  Int(out, r.rotation);
  out += ',';
  AppendJustification(r.justification, out);
  out += ',';
  Fixed(out, r.height, 6);
  out += ',';
  Fixed(out, r.width, 6);
  out += ',';
  Fixed(out, r.strokeWidth, 6);
}

// The mirrored code is decided by the rounded angle: an angle just above 0
// rounds to 0 (code 2) and one just above 180 to 180 (code 3), so a reader
// never meets code 0 or a quarter turn it was not given.
int32_t qePcbWriterMBS::GetOrientationCode(double angle, bool mirrored) {
  // One code for each 45 degree step of an unmirrored part, starting at 0. With the mirrored shift
  // below, the eight steps give sixteen different codes, 1 to 16.
  static const int32_t kCodes[8] = {1, 14, 6, 12, 4, 15, 7, 9};
  double a = angle;
  // An infinite or undefined angle is taken as 0, since converting it to an integer step would be
  // undefined. The remainder is taken before the loop, so a large negative angle needs at most one
  // added turn.
  if (!std::isfinite(a)) a = 0;
  a = std::fmod(a, 360.0);
  while (a < 0) a += 360;
  // Adding half a step rounds to the nearest 45 degrees. 350 gives 372.5 / 45 = 8.27, cut to 8,
  // which is a full turn and so goes back to step 0.
  int32_t step = static_cast<int32_t>((a + 22.5) / 45);
  if (step >= 8) step = 0;
  int32_t code = kCodes[step];
  if (mirrored) {
    const int32_t rounded = step * 45;
    // Mirroring takes the neighbouring code: 90 degrees goes from 6 to 5, 270 degrees from 7 to 8,
    // and 0 from 1 to 2.
    code += rounded > 0 && rounded <= 180 ? -1 : 1;
  }
  return code;
}

int32_t qePcbWriterMBS::NormalizeAngle(double angle, uint8_t mirrored) {
  // The limit keeps the cast within a 32-bit integer and leaves room for the 360 - a below. An
  // angle beyond it counts as 0.
  if (!std::isfinite(angle) || std::fabs(angle) > 2e9) angle = 0;
  // Fractions are cut off, not rounded: 89.9 gives 89.
  int32_t a = static_cast<int32_t>(angle);
  const int32_t source = SourceKind();
  // These two sources get the opposite turning direction on mirrored items, so 90 becomes 270. The
  // remainder afterwards brings 360 back to 0 and a negative angle into range; the result lies
  // between 0 and 359.
  if ((source == QE_WRITER_ALLEGRO || source == QE_WRITER_EXCHANGE) && mirrored == 1) a = 360 - a;
  a %= 360;
  if (a < 0) a += 360;
  return a;
}

// ---- output ------------------------------------------------------------------------

bool qePcbWriterMBS::WriteOutput(const char* name, const std::string& text) {
  // Writes a finished text into the export folder in one go. It relies on strFolder, which Export
  // sets, and reports a failure itself, so callers just pass the result on.
  const qeFile file(strFolder, name);
  const std::string path = file.GetNativePath();
  // Binary mode keeps the C library from changing the line endings that the text already contains.
  std::FILE* stream = std::fopen(path.c_str(), "wb");
  bool ok = stream != nullptr;
  if (ok) {
    ok = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    // Closing can fail too, because buffered data may reach the disk only then. The close stands
    // first in the condition so that the stream is also closed after a short write.
    ok = std::fclose(stream) == 0 && ok;
  }
  if (!ok) qeMsgReport(QE_LEVEL_ERROR, "QEMSG_PCBWRITERBS_WRITEFAILED_S", path.c_str());
  return ok;
}

// ---- layers file ---------------------------------------------------------------------

bool qePcbWriterMBS::WriteLayersFile() {
  // Writes the fixed table first and then rows for what the table does not cover: conductors
  // beyond its numbered POWER and SIGNAL names, and the user layers. The whole text is built in
  // memory and written at the end.
  std::string out;
  Header(out, "# BOARD STATION LAYER FILE FORMAT 2.1");
  out += "#";
  EndLine(out);
  out +=
      "#name             stacking #   type    color width fill  part  trans  path space style text   pen hilite "
      "protect select top                   bottom";
  EndLine(out);
  // Names already in the file. User layers are checked against it, so a layer the user called
  // "DRILL" does not repeat the table's row of that name.
  std::set<std::string> used;
  auto row = [&out](const std::string& name, int32_t stacking, const std::array<int32_t, 13>& values) {
    out += name;
    // Short names are padded to 19 characters to keep the columns in line. A longer name is
    // written in full and pushes its row to the right; the separate blank keeps it apart from the
    // number.
    if (name.size() < 19) out.append(19 - name.size(), ' ');
    out += ' ';
    IntWidth(out, stacking, 4);
    out += " user  ";
    for (size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out += ' ';
      IntWidth(out, values[i], 5);
    }
    EndLine(out);
  };
  for (const stLAYER_MBS& r : vecLayerTable) {
    row(r.name, r.stacking, r.values);
    used.insert(r.name);
  }
  // Reset here as well as in ResetConversion, so the count reported at the end belongs to this
  // file alone.
  nLayersLeftOut = 0;
  int32_t conductors = 0, users = 0;
  auto rowAt = [this](int32_t index) -> const stLAYER_MBS& {
    // The clamp keeps a borrowed row inside the 176 entries even if an index is set wrongly.
    return vecLayerTable[static_cast<size_t>(std::clamp<int32_t>(index, 0, 175))];
  };
  // Stacking numbers end at 1023: the layers past it are counted and
  // reported rather than dropped silently.
  auto take = [this]() {
    if (nStacking + 1 > kMaxStacking) {
      ++nLayersLeftOut;
      return false;
    }
    ++nStacking;
    return true;
  };
  if (pMgrLayer != nullptr) {
    for (auto it = pMgrLayer->GetLayerIterator(); it.GetNode() != nullptr; it++) {
      const uint32_t id = it.GetNode()->GetKey();
      const qePcbLayer* layer = it.GetNode()->value;
      if (id == 0 || id == static_cast<uint32_t>(kNoLayer) || layer == nullptr) continue;
      // Ids with the top four bits clear are the conductors. They are numbered by the order in
      // which the iterator meets them, not by their id, because the bottom layer's id is 4094.
      if ((id & 0xF0000000u) == 0) {
        ++conductors;
        // The table ends at POWER_8 and SIGNAL_12, so the ninth conductor adds POWER_9 and the
        // thirteenth adds both POWER_13 and SIGNAL_13. The count is tested before take is called,
        // so no stacking number is spent when no row is needed.
        if (conductors > 8 && take()) {
          const std::string name = "POWER_" + std::to_string(conductors);
          used.insert(name);
          // Odd and even conductors alternate between two sets of values: POWER_9 borrows from row
          // 74, POWER_4, and POWER_10 from row 73, POWER_3. For signals the last digit selects one
          // of ten rows, so SIGNAL_13 borrows from row 132, SIGNAL_4.
          row(name, nStacking, rowAt(nLayerIndex[1] + conductors % 2).values);
        }
        if (conductors > 12 && take()) {
          const std::string name = "SIGNAL_" + std::to_string(conductors);
          used.insert(name);
          row(name, nStacking, rowAt(nLayerIndex[2] + conductors % 10).values);
        }
      } else if ((id >> 24) == 0x11u) {
        ++users;
        if (!take()) continue;
        qeString made;
        MakeLayerName(layer->GetName(), made);
        std::string name = Std(made);
        // The suffix is put on the original name each time, so tries do not pile up: a user layer
        // "DRILL" becomes "DRILL_USER1", and the next one "DRILL_USER2".
        for (int k = 1; used.count(name) != 0; ++k) name = Std(made) + "_USER" + std::to_string(k);
        used.insert(name);
        row(name, nStacking, rowAt(nLayerIndex[3] + users % 2).values);
      }
    }
  }
  if (nLayersLeftOut > 0) qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBWRITERBS_LAYERSLEFT_D", nLayersLeftOut);
  return WriteOutput("qed2pcb.layers", out);
}

// ---- export ----------------------------------------------------------------------------

void qePcbWriterMBS::ResetConversion() {
  // The record store is destroyed and built again in place, which returns all its fields to their
  // initial state without listing them. Between these two lines no valid object exists, so nothing
  // may be put between them.
  store.~qePcbTransUtilMBS();
  new (&store) qePcbTransUtilMBS();
  strLastNet = "";
  m_ruleNames.clear();
  m_writtenStacks.clear();
  m_writtenComps.clear();
  m_fillTieNumbers.clear();
  // The maps and lists that hold plain tie pointers are emptied before m_madeTies, which owns the
  // ties made by the last export. Otherwise they would briefly point at deleted ties.
  m_tieNumbers.clear();
  m_tiedInstances.clear();
  m_extraTies.clear();
  m_madeTies.clear();
  m_fills.clear();
  mapGeomParts.clear();
  pPartPins = nullptr;
  nStacking = 814;
  nLayersLeftOut = 0;
  vecTieTypes.clear();
  if (pBoard != nullptr) {
    const auto& ties = pBoard->GetLibTies();
    for (int32_t i = 0; i < ties.GetCount(); ++i) {
      const qeLibTie* t = ties.GetAt(i);
      if (t == nullptr) continue;
      // The width is scaled with dLengthFactor, so Export has to set that factor before it calls
      // this method. The tie types are rebuilt for each export because the factor depends on the
      // board's unit.
      vecTieTypes.push_back(stTieTypeMBS{t->GetTieNumber(), t->GetWidth() * dLengthFactor, t->GetFirstLayer(),
                                         t->GetLastLayer(), t->GetAngle()});
    }
  }
}

// Runs an export: folder, optional scripts, conversion of the board into records, then the chosen
// files. A missing file or board, an unusable folder or a failed conversion ends it at once, while
// a failed script or output file just makes the result false and the rest is still written.
bool qePcbWriterMBS::Export(qeFile* file) {
  qeMsgReport(QE_LEVEL_INFO, "QEMSG_COMMON_PROCESSSTART_S", kProcess);
  if (file == nullptr || pBoard == nullptr) {
    qeMsgReport(QE_LEVEL_INFO | QE_REPORT_STATUS, "QEMSG_COMMON_PROCESSEND_S", kProcess);
    return false;
  }
  bool ok = true;
  qeFile folder(*file);
  folder.ChangeDir(kFolder);
  folder.UseSlashes();
  strFolder = folder.GetDirectory();
  folder.MakeDir(0, true);
  // The result of MakeDir is not used; what counts is whether the folder exists afterwards, which
  // also covers a folder left by an earlier export.
  if (!plat::IsFolder(Std(strFolder))) {
    qeMsgReport(QE_LEVEL_ERROR, "QEMSG_PCBWRITERBS_WRITEFAILED_S", static_cast<const char*>(strFolder));
    qeMsgReport(QE_LEVEL_INFO | QE_REPORT_STATUS, "QEMSG_COMMON_PROCESSEND_S", kProcess);
    return false;
  }
  if ((nOption & OPT_SCRIPTS) != 0) {
    qeFile dofile(folder);
    dofile.SetFileName("qed2pcb.dofile");
    qeFile shell(*file);
    shell.SetFileName("qed2pcb.sh");
    // The shell script is made executable, as the librarian's users run it.
    const bool dofileOk = qeExtractResource(QE_RESOURCE_MBS_DOFILE, "FILE", dofile);
    const bool shellOk = plat::ExtractResourceToFile(QE_RESOURCE_MBS_SHELL, "FILE", shell.GetNativePath(), 0755);
    for (const auto& [written, target] : {std::pair<bool, qeFile*>{dofileOk, &dofile}, {shellOk, &shell}}) {
      if (written) continue;
      qeMsgReport(QE_LEVEL_ERROR, "QEMSG_PCBWRITERBS_WRITEFAILED_S", static_cast<const char*>(target->GetPath()));
      ok = false;
    }
  }
  // Board units to hundred-thousandths of a millimetre, the scale of the stored coordinates. On a
  // mil board it is 0.0254 * 100000 = 2540. It must be set before ResetConversion and
  // ConvertBoard, which both multiply by it.
  dLengthFactor = qeGetUnitFactor(pBoard->GetUnit(), QE_UNIT_MM) * 100000.0;
  nKind = QE_WRITER_BOARDSTATION;
  nProgressStep = 0;
  // Without this a second export from the same object would add its records to those of the first.
  ResetConversion();
  Progress();
  if (!ConvertBoard()) {
    qeMsgReport(QE_LEVEL_INFO | QE_REPORT_STATUS, "QEMSG_COMMON_PROCESSEND_S", kProcess);
    return false;
  }
  // One row for each output file: the option bits that ask for it and the method that writes it.
  // The traces file is written when either routes or fills are wanted. All of them read what
  // ConvertBoard has prepared, so they run after it.
  const struct {
    int32_t bit;
    bool (qePcbWriterMBS::*write)();
  } files[] = {{OPT_LAYERS, &qePcbWriterMBS::WriteLayersFile},
               {OPT_GEOMS, &qePcbWriterMBS::WriteGeometryFile},
               {OPT_TECH, &qePcbWriterMBS::WriteTechFile},
               {OPT_COMPS, &qePcbWriterMBS::WriteCompsFile},
               {OPT_ROUTES | OPT_FILLS, &qePcbWriterMBS::WriteTracesFile},
               {OPT_NETS, &qePcbWriterMBS::WriteNetsFile}};
  for (const auto& f : files) {
    // Called for files that are not wanted too, so that the display moves on evenly to its total.
    Progress();
    // The write call stands before "&& ok" so that an earlier failure does not keep the later
    // files from being written.
    if ((nOption & f.bit) != 0) ok = (this->*f.write)() && ok;
  }
  Progress();
  // The end message is sent here for an export that had a failure; a successful one returns
  // without it.
  if (!ok) qeMsgReport(QE_LEVEL_INFO | QE_REPORT_STATUS, "QEMSG_COMMON_PROCESSEND_S", kProcess);
  return ok;
}

// ---- conversion -------------------------------------------------------------------------

bool qePcbWriterMBS::IsNegativePlane(int32_t id) const {
  // Expects a layer id, so the bottom layer has to be passed as 4094 and not by its position. A
  // layer that is not found counts as not negative.
  const qePcbLayer* layer = pMgrLayer != nullptr ? pMgrLayer->FindLayer(static_cast<uint32_t>(id)) : nullptr;
  return layer != nullptr && layer->IsPlane() && !layer->IsPositive();
}

bool qePcbWriterMBS::ConvertBoard() {
  // Fills the store with records, depending on which outputs were chosen. Layers come first, then
  // padstack rules and thermal ties, which each need their own pass over the board, and last the
  // remaining items in the board's order.
  if (pBoard == nullptr) return false;
  ConvertLayers();
  if ((nOption & OPT_GEOMS) != 0) {
    // The board's own instances go first and the libraries after them. ConvertPinRule and
    // ConvertViaRule take each written name once, so where a name occurs twice the board's use
    // decides the rule.
    ConvertPadstackRules(pBoard->GetChildren());
    for (qeMgrPcbLib* manager : {pMgrPcbLib, pMgrPcbLibOwn}) {
      if (manager == nullptr) continue;
      for (int32_t i = 0; i < manager->GetItems().GetCount(); ++i)
        if (auto* item = dynamic_cast<qeLibComp*>(manager->GetItems().GetAt(i)); item != nullptr)
          ConvertPadstackRules(item->GetChildren());
    }
  }
  if ((nOption & OPT_FILLS) != 0) ConvertThermalTies();
  const auto& children = pBoard->GetChildren();
  // Quarter steps 2 .. 5 of 8 for the progress window of a QEL export.
  int32_t quarter = -1;
  // With 8 children this is 2, so items 0, 2, 4 and 6 open quarters 0 to 3 and send steps 2 to 5.
  // An empty board does not enter the loop, so there is no division by zero.
  const double perQuarter = children.GetCount() * 0.25;
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    if (hProgressWindow != 0) {
      const auto q = static_cast<int32_t>(i / perQuarter);
      if (q > quarter) {
        quarter = q;
        SendProgress(q + 2);
      }
    }
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    switch (child->GetTypeCode()) {
      case QE_TYPE_PCBSHAPE:
        if ((nOption & OPT_FILLS) != 0) ConvertBoardShape(*static_cast<qePcbShape*>(child));
        break;
      case QE_TYPE_INSTCOMP:
        // Component records are also made for a QEL export that did not ask for the components
        // file.
        if ((nOption & OPT_COMPS) != 0 || (nOption2 & OPT2_QEL) != 0)
          ConvertComponent(*static_cast<qeInstComp*>(child));
        break;
      case QE_TYPE_INSTVIA:
        if ((nOption & OPT_ROUTES) != 0) ConvertVia(*static_cast<qeInstVia*>(child));
        break;
      case QE_TYPE_NETTRACE:
        if ((nOption & OPT_ROUTES) != 0) ConvertTrace(*static_cast<qeNetTrace*>(child));
        break;
      default:
        break;
    }
  }
  if (hProgressWindow != 0) SendProgress(6);
  store.unitFactor = 100000.0;
  const qeSize size = pBoard->GetSize();
  store.originX = size.width * 100000.0;
  store.originY = size.height * 100000.0;
  store.layerCount = pMgrLayer != nullptr ? pMgrLayer->GetConductorLayerCount() : -1;
  store.wireCount = 0;
  return true;
}

void qePcbWriterMBS::ConvertLayers() {
  const int32_t n = pMgrLayer != nullptr ? pMgrLayer->GetConductorLayerCount() : 0;
  if (n <= 0) return;
  // The references are sized in advance and then filled by position, so a conductor that is not
  // found leaves a default entry and the following ones keep their place.
  store.layerRefs.assign(static_cast<size_t>(n), stXRF_MBS());
  for (int32_t j = 1; j <= n; ++j) {
    // On a four-layer board positions 1 to 4 stand for ids 1, 2, 3 and 4094. A board with a single
    // conductor keeps id 1, and its layer is treated as the top.
    const int32_t id = (j == n && n > 1) ? kBottom : j;
    const qePcbLayer* layer = pMgrLayer->FindLayer(static_cast<uint32_t>(id));
    if (layer == nullptr) continue;
    qeString logical, physical;
    GetLayerNames(*layer, logical, physical);
    stPHYLAY_MBS p;
    p.number = j;
    // The words are stored in the order physical name, pad layer, logical name. The outer layers
    // alone have a pad layer, PAD_1 for the top and PAD_2 for the bottom.
    p.words.push_back(Std(physical));
    if (id == 1)
      p.words.push_back("PAD_1");
    else if (id == kBottom)
      p.words.push_back("PAD_2");
    p.words.push_back(Std(logical));
    store.physicalLayers.push_back(std::move(p));
    stXRF_MBS x;
    x.number = j;
    x.name = Std(logical);
    x.powerPlane = layer->IsPlane() && !layer->IsPositive();
    x.description = Std(physical);
    store.SetLayerRef(x, j - 1);
  }
}

void qePcbWriterMBS::ConvertPadstackRules(const qeContainerVector<qeCadPcb*>& children) {
  // Serves both the board and the library parts. A library part holds its pins directly as
  // children, while on the board they are mostly reached through their component.
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    if (child->GetTypeCode() == QE_TYPE_INSTPIN)
      ConvertPinRule(*static_cast<qeInstVia*>(child));
    else if (child->GetTypeCode() == QE_TYPE_INSTVIA)
      ConvertViaRule(*static_cast<qeInstVia*>(child));
    else if (child->GetTypeCode() == QE_TYPE_INSTCOMP) {
      const auto& pins = static_cast<qeInstComp*>(child)->GetPins();
      for (int32_t k = 0; k < pins.GetCount(); ++k)
        if (pins.GetAt(k) != nullptr) ConvertPinRule(*pins.GetAt(k));
    }
  }
}

namespace {

bool HasUnplatedHole(const qeLibStack& padstack) {
  const qeInstHole* hole = padstack.GetHole();
  const auto* lib = hole != nullptr ? dynamic_cast<const qeLibHole*>(hole->GetLibItem()) : nullptr;
  // A padstack without a hole, or whose hole has no library item, counts as not unplated, so
  // ConvertPinRule goes on with it.
  return lib != nullptr && lib->GetPlatingCode() == 4;
}

}  // namespace

void qePcbWriterMBS::ConvertPinRule(qeInstVia& pin) {
  // Adds the rules that tell which physical layers a pin padstack covers, one for the eOptTop
  // option and one for "@notop". Padstacks that are mechanical, unplated or without flag 0x2 get
  // none.
  qeString name;
  const qeLibStack* padstack = GetInstancePadstackName(pin, KIND_PIN, false, name);
  if (padstack == nullptr) return;
  const uint32_t flags = padstack->GetKindFlags();
  if ((flags & qeLibStack::KIND_MECHANICAL) != 0 || HasUnplatedHole(*padstack) || (flags & 0x2u) == 0) return;
  // The name is recorded before the layers are examined, so a padstack that turns out to need no
  // rule is not examined again for its next pin.
  if (!m_ruleNames.insert(Std(name)).second) return;
  const int32_t n = pMgrLayer != nullptr ? pMgrLayer->GetConductorLayerCount() : 0;
  auto physicalOf = [this](int32_t id) {
    const qePcbLayer* layer = pMgrLayer != nullptr ? pMgrLayer->FindLayer(static_cast<uint32_t>(id)) : nullptr;
    qeString logical, physical;
    if (layer != nullptr) GetLayerNames(*layer, logical, physical);
    return Std(physical);
  };
  auto add = [this, &name](const std::string& from, const std::string& to, int32_t side) {
    store.pinRules.push_back(stPINRULE_MBS{Std(name), from, to, side});
  };
  const int32_t source = SourceKind();
  if (source == QE_WRITER_ALLEGRO || source == QE_WRITER_PADS) {
    // Finds the outermost conductor from the top that has a real pad. A padstack without any pad
    // gets no rule, and neither does a surface padstack that starts on the top.
    int32_t first = 0;
    for (int32_t j = 1; j <= n && first == 0; ++j) {
      const int32_t id = (j == n && n > 1) ? kBottom : j;
      const qeInstPad* pad = padstack->GetPad(id);
      if (pad != nullptr && pad->GetLibItem() != nullptr) first = id;
    }
    if (first == 0) return;
    if (first == 1 && (flags & qeLibStack::KIND_SMD) != 0) return;
    // A padstack whose first pad is on the bottom gets its bottom layer for eOptTop and the top
    // layer for "@notop", so that it changes sides along with its part.
    if (first == kBottom) {
      add(physicalOf(kBottom), physicalOf(kBottom), static_cast<int32_t>(mbs::eOptTop));
      add(physicalOf(1), physicalOf(1), kOptNotop);
      return;
    }
  }
  const auto& b = padstack->GetBuildups();
  // Entry 0 of the buildups is not used. Entries 1 and 2 give the two rules, so at least three
  // entries are needed; with fewer, the pin gets no rule.
  if (b.GetCount() > 2) {
    add(physicalOf(b.GetAt(1).first), physicalOf(b.GetAt(1).last), static_cast<int32_t>(mbs::eOptTop));
    add(physicalOf(b.GetAt(2).first), physicalOf(b.GetAt(2).last), kOptNotop);
  }
}

void qePcbWriterMBS::ConvertViaRule(qeInstVia& via) {
  qeString name;
  const qeLibStack* padstack = GetInstancePadstackName(via, KIND_VIA, false, name);
  // The set of names is shared with the pin rules. A padstack used for both keeps two entries
  // because of its "_pin" and "_via" suffixes.
  if (padstack == nullptr || !m_ruleNames.insert(Std(name)).second) return;
  auto physicalOf = [this](int32_t id) {
    const qePcbLayer* layer = pMgrLayer != nullptr ? pMgrLayer->FindLayer(static_cast<uint32_t>(id)) : nullptr;
    qeString logical, physical;
    if (layer != nullptr) GetLayerNames(*layer, logical, physical);
    return Std(physical);
  };
  const auto& b = padstack->GetBuildups();
  // As with pins, buildup 0 is passed over; each further one gives a rule from its first to its
  // last layer.
  for (int32_t i = 1; i < b.GetCount(); ++i)
    store.viaRules.push_back(stVIARULE_MBS{Std(name), physicalOf(b.GetAt(i).first), physicalOf(b.GetAt(i).last)});
}

void qePcbWriterMBS::ConvertThermalTies() {
  // Works in two stages. The ties that the fills already have are noted and given a type; then,
  // for sources other than QE_WRITER_BOARDSTATION, new ties are made for pins and vias that lie
  // inside a fill of their own net but are not tied yet.
  std::map<std::string, std::vector<qeNetFill*>> fillsByNet;
  const auto& children = pBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_NETFILL) continue;
    auto* fill = static_cast<qeNetFill*>(child);
    m_fills.push_back(fill);
    fillsByNet[Std(fill->GetNetName())].push_back(fill);
    // Each fill numbers its own ties only: those of its pieces, then its own.
    std::vector<const qeNetTie*> ties;
    for (int32_t s = 0; s < fill->GetShapes().GetCount(); ++s)
      if (const qeNetShape* shape = fill->GetShapes().GetAt(s); shape != nullptr)
        for (int32_t k = 0; k < shape->GetTies().GetCount(); ++k) ties.push_back(shape->GetTies().GetAt(k));
    for (int32_t k = 0; k < fill->GetTies().GetCount(); ++k) ties.push_back(fill->GetTies().GetAt(k));
    for (const qeNetTie* tie : ties) {
      if (tie == nullptr || tie->GetConnectedInstance() == nullptr) continue;
      // Marks the instance as served, so the second stage makes no further tie for it. This
      // happens even when the number below is -1 or -2 and no type is assigned.
      m_tiedInstances.insert(tie->GetConnectedInstance());
      const int32_t number = GetTieNumber(*tie);
      if (number != -1 && number != -2) AssignTieType(*fill, *tie);
    }
  }
  if (SourceKind() == QE_WRITER_BOARDSTATION || fillsByNet.empty()) return;
  qeContainerVector<qePoint> scratch;
  auto tieUp = [&](qeInstVia* instance) {
    // Checked once on entry, before the loop over the fills. An instance that lies inside several
    // fills of its net therefore gets a tie in each of them, although the first one already marks
    // it as tied.
    if (instance == nullptr || m_tiedInstances.count(instance) != 0) return;
    const auto found = fillsByNet.find(Std(instance->GetNetName()));
    // Items without a net are left out, or all unconnected pins would be tied to fills that have
    // no net either.
    if (found == fillsByNet.end() || instance->GetNetName().IsEmpty()) return;
    const qePoint origin = instance->GetOrigin();
    for (qeNetFill* fill : found->second) {
      const qePolygon* outline = fill->GetOutline();
      if (outline == nullptr || outline->GetCount() == 0) continue;
      scratch.RemoveAll();
      if (!qeIsPointInPolygon(origin, *outline, &scratch)) continue;
      auto tie = std::make_unique<qeNetTie>();
      tie->SetNetName(instance->GetNetName());
      tie->SetConnectedInstance(instance);
      tie->SetCenter(origin);
      // The pointer is stored in two places before ownership moves to m_madeTies. That is sound
      // because moving the unique_ptr does not move the tie, but m_madeTies has to live as long as
      // the other two are in use.
      m_tieNumbers[tie.get()] = -1;
      m_extraTies[fill].push_back(tie.get());
      m_madeTies.push_back(std::move(tie));
      m_tiedInstances.insert(instance);
    }
  };
  // Component pins come first, then loose pins, then vias, in three passes. The order fixes the
  // sequence of the ties in m_extraTies.
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    if (child->GetTypeCode() == QE_TYPE_INSTCOMP) {
      const auto& pins = static_cast<qeInstComp*>(child)->GetPins();
      for (int32_t k = 0; k < pins.GetCount(); ++k) tieUp(pins.GetAt(k));
    }
  }
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child != nullptr && child->GetTypeCode() == QE_TYPE_INSTPIN) tieUp(static_cast<qeInstVia*>(child));
  }
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child != nullptr && child->GetTypeCode() == QE_TYPE_INSTVIA) tieUp(static_cast<qeInstVia*>(child));
  }
}

// Makes the record for one placed component: names, position, side, angle, the places of its
// reference text and its attributes. A cell whose kind is above 0xFFFFFF is skipped; a component
// without a cell is still recorded, but without text places.
void qePcbWriterMBS::ConvertComponent(qeInstComp& component) {
  const qeLibComp* cell = component.GetLibComp();
  if (cell != nullptr && static_cast<uint32_t>(cell->GetKind()) > 0xFFFFFFu) return;
  stCMP_MBS r;
  qeString text;
  if (MakeRefDesName(component.GetRefDes(), text)) r.reference = Std(text);
  if (MakeTextName(component.GetPartName(), text)) r.partNumber = Std(text);
  if (MakeTextName(component.GetSourcePartName(), text)) r.symbol = Std(text);
  qeString geometry = mapCompName[&component];
  if (geometry.IsEmpty()) geometry = component.GetLinkName();
  if (MakeIdentifier(geometry, text)) r.geometry = Std(text);
  // The order of these two lines matters: an empty part number takes the geometry name, and an
  // empty symbol then takes the part number, so with both missing all three fields are the same.
  if (r.partNumber.empty()) r.partNumber = r.geometry;
  if (r.symbol.empty()) r.symbol = r.partNumber;
  r.x = component.GetOrigin().x * dLengthFactor;
  r.y = component.GetOrigin().y * dLengthFactor;
  r.side = component.IsMirrored() ? 2 : 1;
  r.rotation = NormalizeAngle(component.GetAngle(), component.IsMirrored() ? 1 : 0);
  r.placed = component.IsPlaced();
  if (cell != nullptr) {
    qeTransform placement;
    // The inverse placement takes a label from the board back to the cell's own coordinates, so
    // the text place does not depend on where the component sits. Each label's angle is made
    // relative to the component for the same reason.
    component.BuildPlacementTransform(placement);
    placement.Scale(qeGetUnitFactor(QE_UNIT_MM, cell->GetUnit()));
    const qeTransform inverse = placement.GetInverse();
    const auto& labels = component.GetLabels();
    for (int32_t i = 0; i < labels.GetCount(); ++i) {
      const auto* label = dynamic_cast<const qePcbLabel*>(labels.GetAt(i));
      if (label == nullptr || label->GetLabelKind() != 2) continue;
      // The text as the target's "std" font places and sizes it.
      qeGfxLabel font;
      label->ConvertToFont("std", font, label->GetLayer(), false);
      stREF_MBS ref;
      ref.unit = 1;
      const qePoint p = inverse.GetTransformedPoint(font.position);
      ref.x = p.x;
      ref.y = p.y;
      ref.rotation = NormalizeAngle(font.angle - component.GetAngle(), component.IsMirrored() ? 1 : 0);
      ref.justification = font.hJustify | font.vJustify;
      // Dividing by 100000 takes the storage scale out again and leaves millimetres: a height of
      // 50 on a mil board is 50 * 2540 / 100000 = 1.27.
      ref.height = font.charHeight * dLengthFactor / 100000.0;
      ref.width = font.charWidth * dLengthFactor / 100000.0;
      ref.strokeWidth = font.strokeWidth * dLengthFactor / 100000.0;
      ref.font = "std";
      ref.mirrored = font.mirror != 0;
      int32_t layer = label->GetLayer();
      const uint32_t cls = static_cast<uint32_t>(layer) & 0xFFFFF000u;
      // For the silkscreen and body outline classes the side is removed before the name is made,
      // so bottom text is written on "SILKSCREEN" and not on "SILKSCREEN_2". The component's side
      // field already tells the side.
      if (cls == 0x10002000u || cls == 0x10003000u) layer = static_cast<int32_t>(cls);
      ref.layer = Std(GetLayerName(layer));
      r.refLocations.push_back(std::move(ref));
    }
  }
  for (auto it = component.GetAttributeIterator(); it.GetNode() != nullptr; it++)
    r.properties[Std(it.GetNode()->GetKey())] = Std(it.GetNode()->value);
  store.components.push_back(std::move(r));
}

void qePcbWriterMBS::ConvertVia(qeInstVia& via) {
  // Writes a via as a chain of two-point wires at one position, each going from one layer to the
  // next one down. A via that belongs to no connection gets the kind eTracesAnt instead of
  // eTracesWir.
  const qeNetConn* conn = via.GetConnection();
  const bool routed = conn != nullptr;
  const int32_t kind = static_cast<int32_t>(routed ? mbs::eTracesWir : mbs::eTracesAnt);
  qeString net;
  std::string netName = MakeNetName(via.GetNetName(), net) && !net.IsEmpty() ? Std(net) : "$NONE";
  qeString name;
  const qeLibStack* padstack = GetInstancePadstackName(via, KIND_VIA, false, name);
  const int32_t n = pMgrLayer != nullptr ? pMgrLayer->GetConductorLayerCount() : 0;
  int32_t start = kNoLayer, end = kNoLayer;
  if (padstack != nullptr) {
    start = via.GetStartLayer();
    end = via.GetEndLayer();
    // The bottom id becomes the position n, because the loop below counts positions. With 4094
    // left in place it would step through thousands of layers that do not exist.
    if (start == kBottom) start = n;
    if (end == kBottom) end = n;
  }
  if (padstack == nullptr || start == kNoLayer || end == kNoLayer) return;
  const double x = via.GetOrigin().x * dLengthFactor, y = via.GetOrigin().y * dLengthFactor;
  // On four layers with a negative plane on layer 2, a through via gives two wires, 1 to 3 and 3
  // to 4. A via that starts and ends on the same layer gives none.
  while (start < end) {
    stWIR_MBS wire;
    wire.kind = kind;
    wire.netName = netName;
    stSEG_MBS a;
    a.x = x;
    a.y = y;
    a.layer = start;
    // The padstack name goes on the upper point of each pair; the lower point carries just its
    // position and layer.
    a.widthText = Std(name);
    int32_t next = start + 1;
    // Negative planes between the ends are stepped over; the end is taken
    // without a test.
    while (next < end && IsNegativePlane(next == n ? kBottom : next)) ++next;
    stSEG_MBS b;
    b.x = x;
    b.y = y;
    b.layer = next;
    wire.segments = {a, b};
    wire.segmentCount = 2;
    store.wires.push_back(std::move(wire));
    start = next;
  }
}

void qePcbWriterMBS::ConvertTrace(qeNetTrace& trace) {
  // Turns a trace into one wire record with a point for each flattened vertex. The sources list
  // runs parallel to the points and tells which vertex of the trace a point came from, which is
  // needed to find the layer where it changes.
  qePolygon flat;
  std::vector<int32_t> sources;
  if (!FlattenTrace(trace, flat, sources) || flat.GetCount() == 0) return;
  stWIR_MBS wire;
  wire.kind = static_cast<int32_t>(mbs::eTracesWir);
  qeString net;
  wire.netName = MakeNetName(trace.GetNetName(), net) && !net.IsEmpty() ? Std(net) : "$NONE";
  const int32_t n = pMgrLayer != nullptr ? pMgrLayer->GetConductorLayerCount() : 0;
  int32_t layer = trace.GetLayer();
  const int32_t count = flat.GetCount();
  for (int32_t i = 0; i < count; ++i) {
    const qePoint& v = flat.GetAt(i);
    stSEG_MBS seg;
    seg.x = v.x * dLengthFactor;
    seg.y = v.y * dLengthFactor;
    // A point's width belongs to the piece that starts there, so the last point has none.
    seg.width = i + 1 < count ? trace.GetWidth() * dLengthFactor : 0;
    // A z of 1 marks a point with special treatment: the whole wire becomes kind eTracesInc, the
    // piece starting here gets width 0, and the layer is read again from the trace's segment. The
    // layer found stays in force for the points that follow.
    if (i + 1 < count && std::fabs(v.z - 1) <= kTolerance) {
      wire.kind = static_cast<int32_t>(mbs::eTracesInc);
      seg.width = 0;
      const int32_t source = sources[static_cast<size_t>(i)];
      const qePoint s = trace.GetAt(std::clamp<int32_t>(source, 0, trace.GetCount() - 1));
      // If the point lies on its source vertex, the layer at the segment's start applies;
      // otherwise it has already reached the far end, and the end layer is taken.
      const bool atStart = std::fabs(v.x - s.x) <= kTolerance && std::fabs(v.y - s.y) <= kTolerance;
      const auto& segments = trace.GetSegments();
      if (segments.GetCount() > 0) {
        const qeNetSeg* segment = segments.GetAt(std::clamp<int32_t>(source, 0, segments.GetCount() - 1));
        if (segment != nullptr) {
          // Inside this block the name wire means the segment and hides the record being built;
          // the record is reachable again after the block.
          const auto* wire = dynamic_cast<const qeNetSegWire*>(segment);
          layer = atStart ? segment->GetStartLayer() : (wire != nullptr ? wire->GetEndLayer() : segment->GetLayer());
        }
      }
    }
    seg.layer = layer == kBottom ? n : layer;
    wire.segments.push_back(std::move(seg));
  }
  wire.segmentCount = static_cast<int32_t>(wire.segments.size());
  store.wires.push_back(std::move(wire));
}

void qePcbWriterMBS::ConvertBoardShape(qePcbShape& shape) {
  // Board shapes on conductor layers become fills without a net. The shape needs flag 0x10000 and
  // a layer id below 4096; others are left out here.
  const int32_t layerId = shape.GetLayer();
  if ((shape.GetFlags() & 0x10000u) == 0 || layerId < 0 || layerId >= 4096) return;
  const qePcbLayer* layer = pMgrLayer != nullptr ? pMgrLayer->FindLayer(static_cast<uint32_t>(layerId)) : nullptr;
  const qePolygon* outline = shape.GetOutline();
  if (layer == nullptr || outline == nullptr || outline->GetCount() == 0) return;
  stFIL_MBS f;
  f.netName = "$NONE";
  f.layerName = Std(layer->GetName());
  f.fillKind = 2;
  f.width = shape.width * dLengthFactor;
  f.number12 = 1;
  f.flag = true;
  f.text1 = f.text2 = f.text3 = "F";
  // The vertex lines have no arcs: chords within the writers' tolerance (the
  // outline is still in the board's unit), not the arcs' centres as corners.
  qeContainerVector<qePoint> points;
  int32_t count = 0;
  qeFlattenArcsWithin(*outline, qeWriterArcTolerance(pBoard != nullptr ? pBoard->GetUnit() : QE_UNIT_MIL), &points,
                      count);
  if (count == 0) return;
  // The closing vertex is left out; an outline given open keeps every corner.
  const qePoint& first = points.GetAt(0);
  const qePoint& last = points.GetAt(count - 1);
  // A square given with five points, the last equal to the first, keeps four corners. A single
  // point also equals itself, so the count is tested to keep that one from being dropped.
  const bool closed = std::fabs(first.x - last.x) <= kTolerance && std::fabs(first.y - last.y) <= kTolerance;
  const int32_t corners = closed && count > 1 ? count - 1 : count;
  for (int32_t i = 0; i < corners; ++i) f.outline.push_back(points.GetAt(i));
  f.vertexCount = corners;
  store.fills.push_back(std::move(f));
}

bool qePcbWriterMBS::FlattenTrace(const qeNetTrace& trace, qePolygon& out, std::vector<int32_t>& sources) const {
  // Replaces each arc of a trace by chords. The sources are cleared here but the polygon is not,
  // so the caller must pass an empty one or the two lists will not match.
  sources.clear();
  const int32_t count = trace.GetCount();
  // The wire file has no arcs: chords within the writers' tolerance (its
  // coordinates are far finer).
  const double tolerance = qeWriterArcTolerance(pBoard != nullptr ? pBoard->GetUnit() : QE_UNIT_MIL);
  // z and radius are compared too, so a point at the same place that carries a different mark is
  // kept and not dropped as a duplicate.
  auto same = [](const qePoint& a, const qePoint& b) {
    return std::fabs(a.x - b.x) <= kTolerance && std::fabs(a.y - b.y) <= kTolerance &&
           std::fabs(a.z - b.z) <= kTolerance && std::fabs(a.r - b.r) <= kTolerance;
  };
  // The one place where points are added, which keeps the polygon and the sources the same length.
  auto append = [&](const qePoint& p, int32_t source) {
    out.AddPoint(p, true);
    sources.push_back(source);
  };
  for (int32_t i = 0; i < count; ++i) {
    const qePoint& v = trace.GetAt(i);
    // A vertex with a radius is the centre of an arc between its neighbours and is not a point of
    // the path itself. The first and last vertex lack a neighbour and are handled as plain points.
    if (std::fabs(v.r) > kTolerance && i > 0 && i + 1 < count) {
      // The arc starts at the last point written, so the chords join on to the path without a gap.
      const qePoint from = out.GetCount() > 0 ? out.GetAt(out.GetCount() - 1) : trace.GetAt(i - 1);
      const qePoint to = trace.GetAt(i + 1);
      qeContainerVector<qePoint> chord;
      int32_t made = 0;
      v.GetArcPointsExact(from, to, qeArcSegmentsWithin(v.r, tolerance), chord, made);
      for (int32_t k = 0; k < made; ++k) {
        const qePoint& p = chord.GetAt(k);
        if (k == 0 && out.GetCount() > 0 && same(p, out.GetAt(out.GetCount() - 1))) continue;
        append(p, i);
      }
      // The true end point is added unless the last chord point already equals it, so rounding in
      // the chords does not shift the path. It carries the index of the arc's vertex, not its own.
      qePoint end = to;
      if (out.GetCount() == 0 || !same(end, out.GetAt(out.GetCount() - 1))) append(end, i);
      // The next vertex was just written as the arc's end and has to be skipped. For the vertices
      // P, centre, Q, R the loop goes on at R.
      ++i;
      continue;
    }
    if (out.GetCount() > 0 && same(v, out.GetAt(out.GetCount() - 1))) continue;
    append(v, i);
  }
  return true;
}

}  // namespace qeLibrary
