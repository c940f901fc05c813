// How many times each structure of a GDSII hierarchy is placed when the
// hierarchy is flattened from the board: every element of an array counts.
//
// A few kilobytes of stream can nest placements without end in effect (63
// structures each placing the next twice make 2^63 placements; five nested
// arrays of 1000 x 1000 elements make 10^30), so the counts saturate at
// INT64_MAX instead of overflowing, and the count takes one pass over the
// structures and their references, never a walk of the placement paths.
#pragma once

#include <cstdint>
#include <unordered_map>

namespace qeLibrary {

class qeLibBoard;
class qeLibComp;
class qeCadPcb;

// a + b and a x b for counts (not negative), INT64_MAX when they overflow.
int64_t qeSaturatingAdd(int64_t a, int64_t b);
int64_t qeSaturatingMultiply(int64_t a, int64_t b);

// The placements a reference stands for: columns x rows of a GDS array, 1
// for a plain component; 0 for anything that places no library component.
int64_t qeReferenceElements(const qeCadPcb* child);

// The library component a child places, or null.
const qeLibComp* qePlacedStructure(const qeCadPcb* child);

// Every structure reachable from the board's placements with the number of
// times it is placed. A reference that would close a cycle is not followed
// (the readers drop such references; a board made otherwise still ends).
std::unordered_map<const qeLibComp*, int64_t> qeCountStructurePlacements(const qeLibBoard& board);

// The sum of the above: all placements the flattened hierarchy makes.
int64_t qeCountFlatPlacements(const qeLibBoard& board);

}  // namespace qeLibrary
