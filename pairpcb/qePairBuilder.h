// Board pairs with a known answer, for the tests and benchmarks of the Pair
// PCB engine, and a consistency check of a board's derived data.
//
// The builder lays out a placed reference board: connectors in a column at
// the left edge, driver ICs in a row to their right, each DIC pin leading
// to a chain of a resistor, a capacitor to ground and a test point; the
// connector pins lead either to a DIC or to a pull-up resistor. The target
// is the same circuit under other designators, with its children shuffled,
// some parts parked off the board, its signal nets and its supply renamed,
// and every DIC or connector whose pins run the other way on the partner
// board numbered the other way. On a facing pair the target is the mirror
// image: such a part keeps its footprint and carries at each pin the net of
// the reference pin at the mirrored place. Every part has a footprint, so
// its box follows it when placed. The truth kept beside records, for every
// target part, its reference partner.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "formats/framework/qeManagedBoard.h"

namespace qeLibrary {

class qePairPcb;

struct stPairBuildOptions {
  // Rough number of parts per board (at least two DICs are made).
  int32_t parts = 200;
  // Connectors facing each other (pin k against pin n + 1 - k) or running
  // the same way.
  bool facing = true;
  uint32_t seed = 1;
};

struct stPairBuild {
  std::unique_ptr<qeManagedBoard> reference = std::make_unique<qeManagedBoard>();
  std::unique_ptr<qeManagedBoard> target = std::make_unique<qeManagedBoard>();
  // Target designator to the reference designator of its partner, for every
  // part whose partner the circuit decides.
  std::map<std::string, std::string> truth;
  // Reference net name to the target net name of the same net.
  std::map<std::string, std::string> netMap;
  int32_t dicCount = 0;
  int32_t connectorCount = 0;
};

stPairBuild qeBuildBoardPair(const stPairBuildOptions& options);

// The run's pairing steps (collections, connector and DIC pairing, the
// target's clean-up, outline copy and zero place, and every pairing pass),
// as the driver calls them but without its log lines, progress and stop
// checks: for tests and benchmarks that time or check the steps after them.
// False when no connector or DIC pair is found.
bool qeRunPairingSteps(qePairPcb& engine);
// The first part of those steps, up to and including zero place (no
// pairing pass): for the routing tests and benchmarks that place the DICs
// themselves. False when no connector or DIC pair is found.
bool qeRunPairingSetUp(qePairPcb& engine);

// What is wrong with a board's derived data, one line per fault; empty when
// nothing is: every trace's segments are children, every design-net link is
// a net of the manager (the one of the object's name when the manager has
// it), and the quadtree holds exactly the children.
std::string qeCheckBoardConsistency(const qeLibBoard& board);

}  // namespace qeLibrary
