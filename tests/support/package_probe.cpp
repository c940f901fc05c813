// A tiny program that reads the package appended to its own file: it writes
// the result, the entry count and the names to <folder>/listing.txt, unlocks
// with the optional password, and extracts every entry into <folder>.
// Exit code: the extraction's result minus 1000.
#include <cstdio>
#include <string>

#include "foundation/CSelfExtractor.h"

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  const std::string folder = argv[1];
  qeLibrary::CSelfExtractor package;
  int toc = package.ReadTOC(package.GetPackagePath());
  if (argc > 2 && !package.Unlock(argv[2])) return 101;
  FILE* listing = std::fopen((folder + "/listing.txt").c_str(), "w");
  if (!listing) return 102;
  std::fprintf(listing, "%d %d\n", toc, package.GetEntryCount());
  for (int i = 0; i < package.GetEntryCount(); ++i)
    std::fprintf(listing, "%s\n", package.GetEntryName(i).c_str());
  std::fclose(listing);
  return package.ExtractAll(folder) - 1000;
}
