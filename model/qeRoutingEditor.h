// The state of one interactive route drawn in a board view: the vertices
// clicked since the route started at a pin, the positions the cursor may
// snap to, and the step that turns the vertices into segments and vias of
// the pin's net on the board.
#pragma once

#include <cstdint>

#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"

namespace qeLibrary {

class qeCadPcb;
class qeLibBoard;

// A route vertex. A non-empty padstack name marks a via site: a via of that
// padstack goes there on commit, and the route may change layer there.
struct qeRoutingDB {
  double x = 0;
  double y = 0;
  double width = 0;
  int32_t layer = 0;
  qeString padstack;
};

// A position the route may snap to, reachable on the layers from `first` to
// `last`.
struct qeRoutingNode {
  double x = 0;
  double y = 0;
  int32_t first = 0;
  int32_t last = 0;
};

class qeRoutingEditor {
 public:
  qeRoutingEditor();
  ~qeRoutingEditor();
  qeRoutingEditor(const qeRoutingEditor&) = delete;
  qeRoutingEditor& operator=(const qeRoutingEditor&) = delete;

  // No board, no start object, no snap (snapped point (0, 0)), no current
  // record; every record and node deleted.
  void Reset();
  // Starts a route on the board (not owned) at the start object (a pin, via
  // or trace; not owned): resets, then makes the first record at (x, y) on
  // the layer with the route width and makes it current.
  void Begin(qeLibBoard* board, qeCadPcb* start, double x, double y, int32_t layer, double width);
  // Adds a snap target; the editor owns it.
  void AddNode(double x, double y, int32_t firstLayer, int32_t lastLayer);
  // Set by the view when the cursor is close enough to a node: the next
  // point lands on (x, y) and finishes the route.
  void SetSnap(bool snap, double x, double y);

  // A click of the route. With a text, the current record becomes a via
  // site of that padstack; with none, a new record goes to (x, y) unless the
  // current record is already there (then false). With the snap flag set the
  // current record moves to the snapped point and the answer is Commit's;
  // otherwise false. False, doing nothing, while no route is under way.
  bool AddPoint(const qeString& text, double x, double y);
  // Moves to the record after the current one (reused when it exists, made
  // otherwise) and gives it the previous current record's point, width and
  // layer; its padstack name stays. Returns the new current record.
  qeRoutingDB* NextRecord();
  // The node nearest to (x, y) among those whose layer span holds the
  // current record's layer: its position and its planar distance from
  // (x, y). False without a current record or such a node.
  bool FindNearestNode(double x, double y, double& nodeX, double& nodeY, double& distance) const;
  // The record names a padstack the board's library holds.
  bool HasPadstack(const qeRoutingDB* record) const;
  // The current record changes layer only when it is a via site of a known
  // padstack.
  void SetLayer(int32_t layer);
  // The net of the start object (a pin, a via or a trace); empty otherwise.
  qeString GetNetName() const;
  // Puts the route on the board when it started at a pin: a segment of the
  // net between every two consecutive records up to the current one, a via
  // at every via site among their start records, then the net's traces and
  // guides and the design-net links rebuilt; the editor is then reset, so
  // the finished route cannot be committed twice. False without a board,
  // without a net name or with fewer than two records; true otherwise, also
  // when the start object is not a pin and nothing is made.
  bool Commit();

  qeLibBoard* GetBoard() const { return m_pBoard; }
  qeCadPcb* GetStartObject() const { return m_pStart; }
  bool IsSnapping() const { return m_bSnap; }
  double GetSnapX() const { return m_dSnapX; }
  double GetSnapY() const { return m_dSnapY; }
  int32_t GetCurrentIndex() const { return m_nCurrent; }
  int32_t GetRecordCount() const { return m_records.GetCount(); }
  // The record at the index; null for a bad index or an empty slot.
  qeRoutingDB* GetRecord(int32_t index) const;
  qeRoutingDB* GetCurrentRecord() const { return GetRecord(m_nCurrent); }
  int32_t GetNodeCount() const { return m_nodes.GetCount(); }
  const qeRoutingNode* GetNode(int32_t index) const;

 private:
  bool m_bSnap = false;
  double m_dSnapX = 0;
  double m_dSnapY = 0;
  qeLibBoard* m_pBoard = nullptr;
  qeCadPcb* m_pStart = nullptr;
  qeContainerVector<qeRoutingNode*> m_nodes;
  int32_t m_nCurrent = -1;
  qeContainerVector<qeRoutingDB*> m_records;
};

}  // namespace qeLibrary
