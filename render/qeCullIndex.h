// qeCullIndex: the boxes of a display database's visible objects, packed in
// list order, so that the draw states of several tiles find the objects
// that can reach their bitmap without each visiting every object.
//
// The visible objects lie scattered in memory: a state that culls them one
// by one reads two cache lines of every object of the board, and with 2 x 2
// tiles that walk is made four times per frame. The index holds each
// object's box side by side; a state scans it, and only
// the objects whose box meets its world rectangle are read and tested as
// before, in the same order, so the packages filed (and the picture) are
// those of the plain walk.
//
// Beside the boxes the index packs the points of the board's plain traces
// (straight segments only), so that drawing them reads those side by side
// in list order instead of each trace and its vertex nodes scattered in the
// heap: traces are the most numerous objects of a routed board.
//
// With labels asked for, it packs the stroke labels too: those of the list
// and the labels of its components, each as runs of points (a label's
// font strokes mostly join end to start), so that drawing a label maps each
// point once and reads its strokes side by side in list order instead of
// every label's stroke array scattered in the heap. A board at fit view
// draws millions of strokes; a caller that keeps its index from frame to
// frame (the tools' frames) gains, one that packs again for every frame
// would read every stroke twice and leaves them out.
//
// An index describes the list, the boxes and the paths as they were when it
// was built: its owner builds it again after the list or any object's
// geometry changed (a state ignores an index built for another list or
// another count). It is read-only while states draw, so any number of them
// may share it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/qeContainerVector.h"
#include "geometry/qeRect.h"

namespace qeLibrary {

class qeCadPcb;
class qeDisplayDB;

// One entry of a packed trace path: the first holds the trace's width (x)
// and its point count (y), the points follow, each as the trace holds it.
struct qePackedPathPoint {
  double x, y;
};

// The head of a packed label: the label (or the entry of a component's
// labels), whether its strokes follow, its stroke width and visibility, and
// how many entries follow it. Each run that follows has an entry with its
// point count (x) first, then its points; a stroke joins two points that
// follow each other in a run. An entry that is no label, or a label with
// children of its own, has nothing after its head (packed 0). A component's
// heads end with one naming the component itself (packed -1), so that a
// walk of a component whose labels changed since the packing stops there.
// The head takes two path entries.
struct qePackedLabelHead {
  const void* label;
  double strokeWidth;
  int32_t entries;
  int32_t visible;
  int32_t packed;
  int32_t unused;
};
static_assert(sizeof(qePackedLabelHead) == 2 * sizeof(qePackedPathPoint), "a head is two entries");

// The head at a packed label and the entries after it.
inline qePackedLabelHead ReadLabelHead(const qePackedPathPoint* at) {
  qePackedLabelHead head;
  __builtin_memcpy(&head, at, sizeof head);
  return head;
}

class qeCullIndex {
 public:
  // Takes the boxes of the database's visible objects (a null entry gets a
  // box that meets nothing, as the walk skips it).
  void Build(const qeDisplayDB& display);
  // Build in two steps, so that several threads pack parts of one list:
  // Prepare sizes the index for the list, then PackRange takes the boxes of
  // the objects [from, to) (any number of ranges at once, none
  // overlapping). The index is sound once every object is packed.
  void Prepare(const qeDisplayDB& display);
  // The same, with paths and labels packed only for the traces and labels
  // whose box meets the area (the design area the frame shows): a caller
  // that packs again for every frame reads none outside the frame.
  void Prepare(const qeDisplayDB& display, const qeRect& pathArea);
  // Whether the next Prepare packs labels (off by default).
  void SetPackLabels(bool on) { m_packLabels = on; }
  void PackRange(int32_t from, int32_t to);
  // Once every range is packed: gives back the table of paths, or of
  // labels, when no object got one (a Gerber plot has neither, and each
  // table takes a pointer per object); GetPath and GetLabels answer null
  // as before.
  void ReleaseUnusedTables();
  // Forgets the list: no state uses the index until it is built again.
  void Reset();
  // Whether the index was built from this database's list as it is now
  // (not emptied or rebuilt since).
  bool IsFor(const qeDisplayDB& display) const;
  // Replaces `indices` with the positions, ascending, of the objects whose
  // built box meets the rectangle (edges touching count, as in the walk),
  // and of those whose box misses it by less than a float's rounding of
  // their corners: the caller tests each object's own box again.
  void Find(const qeRect& rect, std::vector<int32_t>& indices) const;
  int32_t GetCount() const { return m_count; }
  // The packed path of the object at the position (null when the object is
  // no trace of straight segments); valid until the index is built again.
  const qePackedPathPoint* GetPath(int32_t position) const {
    return position >= 0 && position < static_cast<int32_t>(m_paths.size()) ? m_paths[static_cast<size_t>(position)]
                                                                            : nullptr;
  }
  // The packed labels of the object at the position: a label's own, or
  // a component's, one head after another in the order of its labels (null
  // when none were packed); valid until the index is built again.
  const qePackedPathPoint* GetLabels(int32_t position) const {
    return position >= 0 && position < static_cast<int32_t>(m_labels.size()) ? m_labels[static_cast<size_t>(position)]
                                                                             : nullptr;
  }
  // The bytes the packed paths take, and the packed labels.
  int64_t GetPathBytes() const;
  int64_t GetLabelBytes() const;

 private:
  // Min corners rounded down and max corners up to floats, so that a box
  // never shrinks: half the memory of a board's worth of double boxes, and
  // every object the walk files is still found.
  struct Box {
    float x1, y1, x2, y2;
  };
  const qeContainerVector<qeCadPcb*>* m_objects = nullptr;
  const qeDisplayDB* m_source = nullptr;
  uint64_t m_serial = 0;
  int32_t m_count = 0;
  std::vector<Box> m_boxes;
  // Where traces get packed paths (min and max corners; everywhere by
  // default).
  Box m_pathArea{};
  // Per object, its path in one of the chunks (a chunk per packed range, so
  // that ranges pack side by side), or null.
  std::vector<const qePackedPathPoint*> m_paths;
  std::mutex m_chunkLock;
  std::vector<std::unique_ptr<std::vector<qePackedPathPoint>>> m_chunks;
  // The same for labels, kept only when asked for.
  bool m_packLabels = false;
  std::vector<const qePackedPathPoint*> m_labels;
  std::vector<std::unique_ptr<std::vector<qePackedPathPoint>>> m_labelChunks;
};

}  // namespace qeLibrary
