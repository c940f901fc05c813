// The generated board the ".qea" benchmarks read and write (CR LF lines, as
// the exporter writes them).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace qeBench {

// Prints a synthetic board as tab-separated records, one Line() call each: a fixed stackup and
// library first, then a layout whose components and nets are derived from their index alone. The
// same arguments therefore give the same bytes. The folder of the path must exist, `nets` must be
// above zero when there are components, and the caller removes the file.
inline void Line(std::FILE* f, const std::string& text) {
  std::fputs(text.c_str(), f);
  std::fputs("\r\n", f);
}

// Six decimals, so 300 becomes "300.000000"; this adds to the file's size.
inline std::string N(double v) { return std::to_string(v); }

// Writes a ".qea" board of `comps` two-pin components (pins, a reference
// label) and `nets` nets (a trace of `tracePoints` points, a fill, a via);
// answers its size in bytes.
inline int64_t GenerateQeaBoard(const std::string& path, int comps, int nets, int tracePoints) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  Line(f, "#\tVersion\t:\t20180803");
  Line(f, "STACKUP\teMXE\t4");
  for (int i = 1; i <= 4; ++i) Line(f, "LAYER\t" + std::to_string(i) + "\t\"L" + std::to_string(i) + "\"\t\"\"\t0.035\teConductor\tF");
  Line(f, "END\tSTACKUP");
  Line(f, "LIBRARY\t1\t1\t1\t1");
  Line(f, "PADLIB\t\"C60\"\teMil\teRegular\teCircle\t0\t0\t60\t60\t0");
  Line(f, "END\tPADLIB");
  Line(f, "HOLELIB\t\"D32\"\teMil\teCircle\tePlated\t32\t32");
  Line(f, "STACKLIB\t\"P60\"\teMil\teThrough\t2\tF\teFlipNo");
  Line(f, "HOLE\t\"D32\"");
  Line(f, "PAD\t\"C60\"\t1");
  Line(f, "PAD\t\"C60\"\t4");
  Line(f, "END\tSTACKLIB");
  Line(f, "COMPLIB\t\"DIP2\"\teMil\teICDIP\t0\t0\t0\t0\t2\t0\t0");
  Line(f, "PIN\t\"P60\"\t-50\t0\t0\tF\t\"1\"");
  Line(f, "PIN\t\"P60\"\t50\t0\t0\tF\t\"2\"");
  Line(f, "END\tCOMPLIB");
  Line(f, "END\tLIBRARY");
  Line(f, "LAYOUT\teMil\t0\t0\t100000\t100000\t0\t0\t0\t" + std::to_string(comps) + "\t" + std::to_string(nets) + "\tT");
  for (int i = 0; i < comps; ++i) {
    // Rows of 300 on a 300 grid; the integer division keeps y constant along a row. Component 301
    // lands at (300, 300).
    const double x = (i % 300) * 300.0, y = (i / 300) * 300.0;
    const std::string ref = "U" + std::to_string(i + 1);
    Line(f, "COMP\t\"" + ref + "\"\t\"DIP2\"\t\"PART-" + std::to_string(i % 50) + "\"\t\"10k\"\t" + N(x) + "\t" + N(y) +
                "\t90\t1\t2\t1\t0\tT\tF\tF\tF");
    // The library pins at x -50 and +50, after the component's 90 degree turn, lie at y - 50 and y
    // + 50.
    Line(f, "PIN\t\"P60\"\t" + N(x) + "\t" + N(y - 50) + "\t90\tF\t\"1\"\t\"N" + std::to_string(i % nets) + "\"");
    // Pin 2 takes the net after pin 1's, wrapping at the end: with 30000 nets, component 29999
    // joins N29999 and N0.
    Line(f, "PIN\t\"P60\"\t" + N(x) + "\t" + N(y + 50) + "\t90\tF\t\"2\"\t\"N" + std::to_string((i + 1) % nets) + "\"");
    Line(f, "LABEL\t\"RefDes\"\t\"" + ref + "\"\t\"std\"\teSilk_Top\t" + N(x) + "\t" + N(y + 40) +
                "\t0\tF\teHCenter\teVCenter\t20\t25\t4\t0");
    Line(f, "END\tCOMP");
  }
  for (int i = 0; i < nets; ++i) {
    Line(f, "NET\t\"N" + std::to_string(i) + "\"\t1\t1\t1\t0\t0");
    Line(f, "TRACE\t1\t8\t" + std::to_string(tracePoints));
    for (int k = 0; k < tracePoints; ++k) Line(f, "POINT\t" + N(i * 3.0 + k * 10) + "\t" + N(k * 7.5));
    Line(f, "END\tTRACE");
    Line(f, "FILL\t2\t0\teStatic\tT\t4\t0");
    for (const char* p : {"0\t0", "100\t0", "100\t100", "0\t100"}) Line(f, std::string("POINT\t") + p);
    Line(f, "END\tFILL");
    // Sits on the trace's first point, where k is 0.
    Line(f, "VIA\t\"P60\"\t" + N(i * 3.0) + "\t0\t1\t4\t0\tF");
    Line(f, "END\tNET");
  }
  Line(f, "END\tLAYOUT");
  // The file began empty, so the position is its size; it must be read before the stream closes.
  const int64_t size = std::ftell(f);
  std::fclose(f);
  return size;
}

}  // namespace qeBench
