// The ODB++ vocabulary: record words, layer types and unit words with their
// 32-bit codes, and the ODB++ system attribute names with theirs.
//
// The reading steps compare codes, never texts, so these two tables are the
// contract between the reader's steps. Several texts share a code ("U" and
// "UNITS", "P" and "SOLDER_PASTE"); a step compares codes only within the
// kind of file it reads. Attribute codes overlap keyword codes: they live in
// a map of their own.
#pragma once

#include <cstdint>

namespace qeLibrary {

struct stOdbWord {
  const char* text;
  uint32_t code;
};

// Keyword codes the reading steps act on.
enum : uint32_t {
  ODB_KW_HDR = 0x05000001,
  ODB_KW_LYR = 0x05000002,
  ODB_KW_UNITS = 0x05000003,  // "UNITS" and "U"
  ODB_KW_F = 0x05000004,
  ODB_KW_COMPONENT = 0x05000009,
  ODB_KW_LAYER_OPEN = 0x05000010,
  ODB_KW_STEP_OPEN = 0x05000011,
  ODB_KW_ADD_TYPE = 0x05000012,
  ODB_KW_CONTEXT = 0x05000013,
  ODB_KW_END_NAME = 0x05000014,
  ODB_KW_START_NAME = 0x05000015,
  ODB_KW_NAME = 0x05000016,
  ODB_KW_ROW = 0x05000017,
  ODB_KW_OLD_NAME = 0x05000018,
  ODB_KW_POLARITY = 0x05000019,
  ODB_KW_TYPE = 0x0500001A,
  ODB_KW_COLOR = 0x0500001B,
  ODB_KW_BOARD = 0x0500001C,
  ODB_KW_SIGNAL = 0x0500001D,
  ODB_KW_POWER_GROUND = 0x0500001E,
  ODB_KW_MIXED = 0x0500001F,
  ODB_KW_BLANK = 0x05000020,
  ODB_KW_AT = 0x05000021,
  ODB_KW_HASH = 0x05000022,
  ODB_KW_DOLLAR = 0x05000023,
  ODB_KW_EMPTY = 0x05000024,
  ODB_KW_SEMICOLON = 0x05000025,
  ODB_KW_COMMA = 0x05000026,
  ODB_KW_LINEFEED = 0x05000027,
  ODB_KW_EQUALS = 0x05000028,
  ODB_KW_CLOSE = 0x05000029,
  ODB_KW_AMPERSAND = 0x0500002A,
  ODB_KW_T = 0x05000042,
  ODB_KW_Y = 0x05000046,
  ODB_KW_N = 0x05000047,
  ODB_KW_MM = 0x05000048,
  ODB_KW_INCH = 0x05000049,
  ODB_KW_MILS = 0x0500004A,
  ODB_KW_M = 0x0500004B,
  ODB_KW_S = 0x05000050,
  ODB_KW_OS = 0x05000051,
  ODB_KW_OC = 0x05000052,
  ODB_KW_SE = 0x05000053,
  ODB_KW_OB = 0x05000054,
  ODB_KW_OE = 0x05000055,
  ODB_KW_I = 0x05000056,
  ODB_KW_H = 0x05000057,
  ODB_KW_C = 0x05000058,
  ODB_KW_PRP = 0x05000071,
  ODB_KW_COMP_TOP = 0x05000072,
  ODB_KW_COMP_BOT = 0x05000073,
  ODB_KW_PKG = 0x05000074,
  ODB_KW_PIN = 0x05000075,
  ODB_KW_CR = 0x05000076,
  ODB_KW_SQ = 0x05000077,
  ODB_KW_RC = 0x05000078,
  ODB_KW_CT = 0x05000079,
  ODB_KW_CE = 0x0500007A,
  ODB_KW_DRILL = 0x0500007B,
  ODB_KW_SILK_SCREEN = 0x0500007C,
  ODB_KW_SOLDER_MASK = 0x0500007D,
  ODB_KW_SOLDER_PASTE = 0x0500007E,  // also the pad record "P"
  ODB_KW_ROUT = 0x0500007F,
  ODB_KW_A = 0x05000081,
  ODB_KW_L = 0x05000082,
  ODB_KW_B = 0x05000083,
  ODB_KW_DOCUMENT = 0x05000088,
  ODB_KW_NET = 0x05000090,
  ODB_KW_SNT = 0x05000091,
  ODB_KW_TOP = 0x05000092,
  ODB_KW_VIA = 0x05000093,
  ODB_KW_PLN = 0x05000094,
  ODB_KW_TRC = 0x05000095,
  ODB_KW_CMP = 0x05000096,
  ODB_KW_FID = 0x05000097,
  ODB_KW_ODB_SOURCE = 0x05009000,
  ODB_KW_SOURCE_ALLEGRO_NOBLANKS = 0x05009001,
  ODB_KW_SOURCE_ALLEGRO = 0x50002000,
  ODB_KW_SOURCE_BOARDSTATION = 0x50002001,
  ODB_KW_SOURCE_EXPEDITION = 0x50002002,
  ODB_KW_SOURCE_POWERPCB = 0x50002003,
  ODB_KW_ODB_VERSION_MAJOR = 0x50003001,
};

// Attribute codes the reading steps act on.
enum : uint32_t {
  ODB_ATTR_DRILL = 0x0500006C,
  ODB_ATTR_GEOMETRY = 0x0500009A,
  ODB_ATTR_MOUNT_HOLE = 0x050000C6,
  ODB_ATTR_PAD_USAGE = 0x050000F5,
};

constexpr int ODB_KEYWORD_COUNT = 84;
constexpr int ODB_ATTRIBUTE_COUNT = 311;

// The keyword table (84 rows) and the attribute table (311 rows, in the
// order of the ODB++ attribute list).
const stOdbWord* qeOdbKeywords();
const stOdbWord* qeOdbAttributes();

}  // namespace qeLibrary
