// Which reader a board's files go to, and the read itself, as the
// developer tools (boardinfo, boardpng) choose them: a single folder is a
// BoardStation design or an ODB++ job, a single file goes by its extension
// (a ".pcb" by its Zuken signature, ".gds" a GDSII stream), and anything else is a set of Gerber
// and drill files imported together.
#pragma once

#include <string>
#include <vector>

#include "formats/framework/qeManagedBoard.h"

namespace tools {

enum class BoardSource { Qea, Pads, Allegro, Zuken, Odb, BoardStation, Gerber, Gds };

BoardSource ChooseBoardSource(const std::vector<std::string>& files);

// Reads the files into the document and runs the post-read steps; false
// when the reader gave up or a Gerber import found no layer, after writing
// to stderr which file failed and the warnings and errors the reader gave. With `drawOnly` the board is only going to be drawn: a Gerber
// import then builds neither the quadtree nor the groups of connected draws,
// which only finding and picking objects ask for.
bool ReadBoardFiles(const std::vector<std::string>& files, BoardSource source, qeLibrary::qeManagedBoard& document,
                    bool drawOnly = false);

}  // namespace tools
