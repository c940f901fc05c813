// The generated RS-274X files the Gerber benchmarks read and print: cells of
// draws, flashes of a rectangle and of a macro, and dark regions with clear
// regions inside.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace qeBench {

inline std::string Coord(int64_t v) { return std::to_string(v); }

// One cell: a chain of draws, flashes of a rectangle and of a macro, a dark
// region and a clear region inside it.
inline void WriteCell(std::FILE* f, int64_t cell) {
  const int64_t x0 = (cell % 400) * 2000, y0 = (cell / 400) * 2000;
  std::fputs("G54D10*\n", f);
  std::fprintf(f, "X%sY%sD02*\n", Coord(x0).c_str(), Coord(y0).c_str());
  for (int k = 1; k <= 16; ++k)
    std::fprintf(f, "X%sY%sD01*\n", Coord(x0 + k * 100).c_str(), Coord(y0 + (k % 2) * 150).c_str());
  std::fputs("G54D11*\n", f);
  for (int k = 0; k < 3; ++k)
    std::fprintf(f, "X%sY%sD03*\n", Coord(x0 + 300 * k).c_str(), Coord(y0 + 500).c_str());
  std::fputs("G54D12*\n", f);
  std::fprintf(f, "X%sY%sD03*\n", Coord(x0 + 1000).c_str(), Coord(y0 + 500).c_str());
  std::fprintf(f, "G36*\nX%sY%sD02*\nX%sY%sD01*\nX%sY%sD01*\nX%sY%sD01*\nX%sY%sD01*\nG37*\n",
               Coord(x0).c_str(), Coord(y0 + 800).c_str(), Coord(x0 + 1800).c_str(),
               Coord(y0 + 800).c_str(), Coord(x0 + 1800).c_str(), Coord(y0 + 1800).c_str(),
               Coord(x0).c_str(), Coord(y0 + 1800).c_str(), Coord(x0).c_str(),
               Coord(y0 + 800).c_str());
  std::fprintf(f, "%%LPC*%%\nG36*\nX%sY%sD02*\nX%sY%sD01*\nX%sY%sD01*\nX%sY%sD01*\nG37*\n%%LPD*%%\n",
               Coord(x0 + 500).c_str(), Coord(y0 + 1000).c_str(), Coord(x0 + 900).c_str(),
               Coord(y0 + 1000).c_str(), Coord(x0 + 900).c_str(), Coord(y0 + 1400).c_str(),
               Coord(x0 + 500).c_str(), Coord(y0 + 1000).c_str());
}

// Writes a file of about `bytes`; answers its size.
inline int64_t Generate(const std::string& path, int64_t bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fputs("%FSLAX24Y24*%\n%MOIN*%\n", f);
  std::fputs("%AMCROSS*21,1,$1,$2,0,0,0*21,1,$2,$1,0,0,0*%\n", f);
  std::fputs("%ADD10C,0.008*%\n%ADD11R,0.06X0.04*%\n%ADD12CROSS,0.05X0.02*%\n", f);
  for (int64_t cell = 0; std::ftell(f) < bytes; ++cell) WriteCell(f, cell);
  std::fputs("M02*\n", f);
  const int64_t size = std::ftell(f);
  std::fclose(f);
  return size;
}

}  // namespace qeBench
