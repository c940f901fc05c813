// Type codes of every design object and the archive versions at which their
// records changed.
//
// A code is 0x01 in its top byte, the model in the second (0x01 design level,
// 0x02 board, 0x03 schematic), the family in the third and the class in the
// low byte. The family of a code is the code with its low byte cleared.
#pragma once

#include <cstdint>

namespace qeLibrary {

// Design level.
constexpr uint32_t QE_TYPE_CADPART = 0x01010001;
constexpr uint32_t QE_TYPE_CADNET = 0x01010100;

// Board objects.
constexpr uint32_t QE_TYPE_CADPCB = 0x01020000;
constexpr uint32_t QE_TYPE_PCBGFX = 0x01020100;
constexpr uint32_t QE_TYPE_PCBDIM = 0x01020101;
constexpr uint32_t QE_TYPE_PCBREVIEW = 0x01020102;
constexpr uint32_t QE_TYPE_PCBSHAPE = 0x01020103;  // also qeGbrApertureShape
constexpr uint32_t QE_TYPE_PCBLABEL = 0x01020104;
constexpr uint32_t QE_TYPE_PCBLAYER = 0x01020105;
constexpr uint32_t QE_TYPE_PCBINST = 0x01020200;
constexpr uint32_t QE_TYPE_INSTCOMP = 0x01020201;  // also qeInstCompGDS
constexpr uint32_t QE_TYPE_INSTPIN = 0x01020202;
constexpr uint32_t QE_TYPE_INSTVIA = 0x01020203;
constexpr uint32_t QE_TYPE_INSTPAD = 0x01020204;
constexpr uint32_t QE_TYPE_INSTHOLE = 0x01020205;
constexpr uint32_t QE_TYPE_PCBLIB = 0x01020300;
constexpr uint32_t QE_TYPE_LIBCOMP = 0x01020301;
constexpr uint32_t QE_TYPE_LIBBOARD = 0x01020302;
constexpr uint32_t QE_TYPE_LIBSTACK = 0x01020303;
constexpr uint32_t QE_TYPE_LIBPAD = 0x01020304;
constexpr uint32_t QE_TYPE_LIBHOLE = 0x01020305;
constexpr uint32_t QE_TYPE_LIBTIE = 0x01020306;
constexpr uint32_t QE_TYPE_PCBNET = 0x01020400;
constexpr uint32_t QE_TYPE_NETFILL = 0x01020411;
constexpr uint32_t QE_TYPE_NETSHAPE = 0x01020412;
constexpr uint32_t QE_TYPE_NETTIE = 0x01020413;
constexpr uint32_t QE_TYPE_NETTEAR = 0x01020414;
constexpr uint32_t QE_TYPE_NETTRACE = 0x01020415;
constexpr uint32_t QE_TYPE_NETCONN = 0x01020416;
constexpr uint32_t QE_TYPE_NETSEG = 0x01020421;
constexpr uint32_t QE_TYPE_NETSEGGUIDE = 0x01020422;
constexpr uint32_t QE_TYPE_NETSEGWIRE = 0x01020423;
constexpr uint32_t QE_TYPE_NETSEGARC = 0x01020424;
constexpr uint32_t QE_TYPE_PCBGERBER = 0x01020500;
constexpr uint32_t QE_TYPE_GBRSHAPE = 0x01020501;
constexpr uint32_t QE_TYPE_GBRPOLYGON = 0x01020502;
constexpr uint32_t QE_TYPE_GBRLINE = 0x01020503;

// Schematic objects.
constexpr uint32_t QE_TYPE_CADSCH = 0x01030000;
constexpr uint32_t QE_TYPE_SCHEMATIC = 0x01030001;
constexpr uint32_t QE_TYPE_SCHSHAPE = 0x01030002;
constexpr uint32_t QE_TYPE_SCHSHEET = 0x01030003;
constexpr uint32_t QE_TYPE_SCHLABEL = 0x01030004;
constexpr uint32_t QE_TYPE_SCHDOT = 0x01030005;
constexpr uint32_t QE_TYPE_SCHLIB = 0x01030006;
constexpr uint32_t QE_TYPE_SCHINST = 0x01030007;
constexpr uint32_t QE_TYPE_SCHPIN = 0x01030008;
constexpr uint32_t QE_TYPE_SCHREVIEW = 0x01030009;
constexpr uint32_t QE_TYPE_SCHSAMENET = 0x0103000a;
constexpr uint32_t QE_TYPE_SCHNET = 0x0103000b;
constexpr uint32_t QE_TYPE_SCHNETSEG = 0x0103000c;

// Bit that every design object's code carries.
constexpr uint32_t QE_TYPE_DESIGN_BIT = 0x01000000;

inline constexpr uint32_t qeTypeFamily(uint32_t code) { return code & 0xFFFFFF00u; }
inline constexpr bool qeIsBoardType(uint32_t code) { return (code & 0xFFFF0000u) == QE_TYPE_CADPCB; }
// The library items' codes; only classes built on qePcbLib carry them (they
// hand the code to its constructor), so an object's code alone tells it is one.
inline constexpr bool qeIsLibCode(uint32_t code) { return code >= QE_TYPE_LIBCOMP && code <= QE_TYPE_LIBHOLE; }

// Archive versions (yyyymmdd) at which records changed.
// Legacy object base: attributes from version 2, flags and box from 1.
constexpr uint32_t QE_VERSION_LEGACY_ATTRIBUTES = 2;
constexpr uint32_t QE_VERSION_LEGACY_FLAGS = 1;
// Layer manager keeps its text and aperture maps in archives later than this.
constexpr uint32_t QE_VERSION_LAYER_MAPS_AFTER = 20180701;
// Graphic objects carry their child list from this version.
constexpr uint32_t QE_VERSION_GFX_CHILDREN = 20180718;
// Gerber objects are stored in archives later than this.
constexpr uint32_t QE_VERSION_GERBER_AFTER = 20180907;
// The object base has its current layout from this version.
constexpr uint32_t QE_VERSION_CURRENT_BASE = 20180917;
// Floating values are doubles from this version, 4-byte floats before.
constexpr uint32_t QE_VERSION_DOUBLES = 20190324;

}  // namespace qeLibrary
