// A generator of large PADS ASCII V9.5 BASIC boards for benchmarks: parts
// with labels, decals, part types, routed signals with arcs, vias and
// teardrops, hatched pours and a *MISC* layer table. Deterministic: the same
// sizes give the same text. The default sizes give about 40 MB.
#pragma once

#include <cstdint>
#include <string>

namespace qeBench {

// Builds a whole board as one string in memory, section by section, with these sizes as the loop
// counts. Coordinates come from a single generator with a constant seed, drawn in the order the
// text is written, so an added or moved draw changes the coordinates after it. Sections refer to
// each other by names made from loop indexes: parts name decals and part types, routes name parts,
// pours name nets. Renaming one means changing the loops that refer to it.
struct stPadsBoardSize {
  int32_t nParts = 20000;
  int32_t nDecals = 40;
  int32_t nSignals = 30000;
  int32_t nCorners = 500000;  // route corners over all signals
  int32_t nPours = 200;       // each an outline and a hatch outline
  int32_t nHatchSegs = 2000;  // hatch segments per pour
  int32_t nLayers = 8;
};

namespace detail {

struct Lcg {
  uint64_t s = 0x2545F4914F6CDD1Dull;
  // The state wraps modulo 2^64 by unsigned arithmetic. The upper 31 bits are returned because the
  // low bits of such a generator repeat after short periods.
  uint32_t Next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(s >> 33);
  }
  // A coordinate in basic units on a 10 x 10 inch board, on a 1 mil grid.
  int64_t Coord() { return static_cast<int64_t>(Next() % 10000) * 38100; }
};

// Leaves a trailing space, so the next field can be appended directly.
inline void Num(std::string& out, int64_t v) {
  out += std::to_string(v);
  out += ' ';
}

inline void Label(std::string& out, const char* name) {
  out += "VALUE 0 0 0.000 26 1905000 190500 N LEFT UP\nRegular <Romansim Stroke Font>\n";
  out += name;
  out += '\n';
}

}  // namespace detail

inline std::string MakePadsBoard(const stPadsBoardSize& size = stPadsBoardSize()) {
  using detail::Num;
  detail::Lcg rng;
  std::string out;
  // An estimate that avoids repeated regrowth: the default sizes reserve 24 + 4 + 24 = 52 million
  // bytes. The casts on the first factors make the products size_t rather than 32-bit.
  out.reserve(static_cast<size_t>(size.nCorners) * 48 + static_cast<size_t>(size.nParts) * 200 +
              static_cast<size_t>(size.nPours) * size.nHatchSegs * 60);
  out += "!PADS-POWERPCB-V9.5-BASIC-250L! DESIGN DATABASE ASCII FILE 1.0\n";
  out += "*PCB*        GENERAL PARAMETERS OF THE PCB DESIGN\n\nUNITS        0\n";
  out += "MAXIMUMLAYER " + std::to_string(size.nLayers) + "\nWINDOWCENTER 0 0\nTEARDROP     0\n\n";

  out += "*TEXT*       FREE TEXT\n\n";
  for (int i = 0; i < 100; ++i) {
    Num(out, rng.Coord());
    Num(out, rng.Coord());
    out += "0.000 26 3810000 381000 N LEFT DOWN\nRegular <Romansim Stroke Font>\nNOTE ";
    out += std::to_string(i) + "\n";
  }

  out += "\n*LINES*      LINES ITEMS\n\nOUTLINE BOARD 0 0 1 0 0\nCLOSED 5 381000 0 1\n";
  out += "0 0\n381000000 0\n381000000 381000000\n0 381000000\n0 0\n";

  out += "\n*VIA*        ITEMS\n\nSTANDARDVIA 1143000 3\n-2 2286000 R\n-1 2286000 R\n0 2286000 R\n";

  out += "\n*PARTDECAL*  ITEMS\n\n";
  for (int d = 0; d < size.nDecals; ++d) {
    // Even counts from 2 to 30: d = 14 gives 30 and d = 15 starts again at 2. At least two pins
    // are needed, since the routes connect pins .1 and .2 of the parts.
    const int pins = 2 + d % 15 * 2;
    out += "DEC" + std::to_string(d) + " I 0 0 2 " + std::to_string(pins) + " 2 0 1\n";
    out += "CLOSED 5 190500 0 26\n-3810000 -3810000\n3810000 -3810000\n3810000 3810000\n-3810000 3810000\n"
           "-3810000 -3810000\n";
    out += "OPEN 2 190500 0 26\n0 0 0 900 -1905000 -1905000 1905000 1905000\n1905000 0\n";
    detail::Label(out, "Ref.Des.");
    for (int p = 0; p < pins; ++p) {
      // Two columns of pins, numbered across and then up: p = 3 is pin 4 at x 3810000, y 952500.
      out += "T" + std::to_string((p % 2) * 3810000) + " " + std::to_string(p / 2 * 952500) + " 0 0 " +
             std::to_string(p + 1) + "\n";
    }
    out += "PAD 0 3\n-2 1524000 R 762000\n-1 1524000 R\n0 1524000 R\n";
    out += "PAD 1 3\n-2 1524000 S 0 762000\n-1 1524000 S 0\n0 1524000 S 0\n";
  }

  out += "\n*PARTTYPE*   ITEMS\n\n";
  for (int d = 0; d < size.nDecals; ++d) {
    out += "PT" + std::to_string(d) + " DEC" + std::to_string(d) + " UND 0 0 0 0\n";
  }

  out += "\n*PART*       ITEMS\n\n";
  for (int p = 0; p < size.nParts; ++p) {
    // Parts take the decals in turn, so nDecals must not be zero when there are parts. With 40
    // decals, U41 uses PT1 and DEC1.
    const int d = p % size.nDecals;
    out += "U" + std::to_string(p) + " PT" + std::to_string(d) + "@DEC" + std::to_string(d) + " ";
    Num(out, rng.Coord());
    Num(out, rng.Coord());
    out += (p % 4 == 0 ? "90.000" : "0.000");
    out += (p % 3 == 0 ? " G M 0 -1 0 -1 1\n" : " U N 0 -1 0 -1 1\n");
    detail::Label(out, "Ref.Des.");
  }

  out += "\n*ROUTE*\n\n";
  const int per = size.nSignals > 0 ? size.nCorners / size.nSignals : 0;
  for (int s = 0; s < size.nSignals; ++s) {
    out += "*SIGNAL* NET" + std::to_string(s) + " 0 0 0\n";
    // The remainder goes to the first signals, so the corners add up to nCorners exactly. By
    // default per is 16 with 20000 left over: NET0 to NET19999 get 17 corners, the others 16.
    int left = per + (s < size.nCorners % size.nSignals ? 1 : 0);
    int pair = 0;
    while (left > 0) {
      // A signal is cut into pin pairs of at most 8 corners; 17 corners become pairs of 8, 8 and
      // 1.
      const int n = left < 8 ? left : 8;
      out += "U" + std::to_string((s + pair) % size.nParts) + ".1 U" +
             std::to_string((s + pair + 1) % size.nParts) + ".2\n";
      for (int c = 0; c < n; ++c) {
        Num(out, rng.Coord());
        Num(out, rng.Coord());
        // The layer changes halfway, and the via below sits on the first corner of layer 2. With n
        // = 8 that is c = 4, while c = 3 becomes an arc.
        out += (c < n / 2 ? "1 " : "2 ");
        out += "190500 0";
        if (c == 0) out += " TEARDROP P 20 30 N 20 30";
        else if (c == n / 2) out += " STANDARDVIA";
        else if (c % 5 == 3) out += " CW";
        out += '\n';
      }
      left -= n;
      ++pair;
    }
  }

  out += "\n*POUR*       POUR ITEMS\n\n";
  for (int p = 0; p < size.nPours; ++p) {
    const std::string name = "POUR" + std::to_string(p);
    const std::string hatch = "HATCH" + std::to_string(p);
    out += name + " POUROUT 0 0 1 0 " + name + " NET" + std::to_string(p) + " 381000 381000 0\n";
    out += "POLY 4 1 190500 1\n0 0\n38100000 0\n38100000 19050000 0 900\n38100000 38100000\n0 38100000\n";
    // The piece count is the outline plus the hatch segments, 2001 by default, and must match what
    // is written below.
    out += hatch + " HATOUT 0 0 " + std::to_string(size.nHatchSegs + 1) + " 0 " + name + "\n";
    out += "POLY 4 0 190500 1\n0 0\n38100000 0\n38100000 38100000\n0 38100000\n";
    for (int h = 0; h < size.nHatchSegs; ++h) {
      // Widened before multiplying, as a 32-bit product would overflow from h = 33819.
      const int64_t y = static_cast<int64_t>(h) * 63500;
      out += "SEG 2 0 190500 1\n0 " + std::to_string(y) + "\n38100000 " + std::to_string(y) + "\n";
    }
  }

  out += "\n*MISC*      MISCELLANEOUS PARAMETERS\n\nLAYER DATA\n{\n";
  for (int l = 1; l <= size.nLayers; ++l) {
    out += "LAYER " + std::to_string(l) + "\n{\nLAYER_NAME Layer " + std::to_string(l) +
           "\nLAYER_TYPE ROUTING\nVISIBLE Y\n}\n";
  }
  out += "}\n\n*END*     OF ASCII OUTPUT FILE\n";
  return out;
}

}  // namespace qeBench
