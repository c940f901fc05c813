// What the board's Gerber objects (flashes, regions and draws) share: the
// way to the board's apertures, the run-time group a draw or region belongs
// to, and the start of their records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/qeContainerLinear.h"
#include "foundation/qeNodeChain.h"
#include "foundation/qeSlotPool.h"
#include "model/qeCadPcb.h"

namespace qeLibrary {

class qeArchive;
class qeGbrAperture;

// Draws and regions connected by shared end points on one layer; the board
// owns the groups, the objects only point to theirs. A list of members read
// as a linked list (GetHead, then each node's `next`), whose nodes lie in
// blocks the group owns: a board's groups hold every draw, and a node of its
// own for each (the heap's header doubling it) cost tens of megabytes on
// large plots. Nodes stay where they are until the group is emptied.
class qeGbrGroup {
 public:
  using Node = qeNodeLinear<qeCadPcb*>;

  qeGbrGroup() = default;
  qeGbrGroup(const qeGbrGroup& other) { *this = other; }
  // Holds the other's members in the same order (in one block).
  qeGbrGroup& operator=(const qeGbrGroup& other);
  ~qeGbrGroup() { RemoveAll(); }

  int32_t GetCount() const { return m_chain.count; }
  Node* GetHead() const { return m_chain.head; }
  Node* GetTail() const { return m_chain.tail; }
  // Appends a member; gives its node, or null (reported) when no room can
  // be had.
  Node* AddTail(qeCadPcb* member);
  // Room for `count` more members in one block, so that adding them asks
  // the heap once.
  void Reserve(int32_t count);
  // Frees every node.
  void RemoveAll();

 private:
  struct Block;
  qeNodeChain<Node> m_chain;
  Block* m_pBlocks = nullptr;  // the newest first; nodes come from it
};

// How the board answers "the first aperture with this D code on this
// layer" (null when there is none).
using qeApertureFinder = const qeGbrAperture* (*)(const qeCadPcb* board, int32_t dcode,
                                                   int32_t layerId);
// Installs another aperture lookup and gives back the one before; without
// one, the board's layer manager answers. Not safe while documents load.
qeApertureFinder qeSetApertureFinder(qeApertureFinder finder);
// The board's aperture with the D code on the layer; null without a board
// or without such an aperture.
const qeGbrAperture* qeFindBoardAperture(const qeCadPcb* board, int32_t dcode, int32_t layerId);

// Gerber records carry no object base: the object itself takes the pending
// code, its owner (the archive's current owner) and the current-owner role.
void qeBeginGerberRead(qeArchive& archive, qeCadPcb& object);
// The tail of the flash and region records after their outline: layer,
// flags and the object's number.
void qeWriteGerberTail(qeArchive& archive, const qeCadPcb& object, int32_t number);
void qeReadGerberTail(qeArchive& archive, qeCadPcb& object, int32_t& number);

}  // namespace qeLibrary
