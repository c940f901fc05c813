// The four extract view files the Allegro reader hands to the extract
// program: which objects each block selects and which fields, in which
// order, its output lines carry. The piece numbers the record readers use
// follow from these field orders, so the texts are fixed byte for byte.
#pragma once

#include <string>

namespace qeLibrary {

enum class eBrdView : int { Shape, Board, Trace, Fill, Count };

// File name of a view ("qeextshp_166.qet", ...).
const char* qeAllegroViewFileName(eBrdView view);
// The whole text of a view file (LF line ends).
std::string qeAllegroViewText(eBrdView view);

}  // namespace qeLibrary
