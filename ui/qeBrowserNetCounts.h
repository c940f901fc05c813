// The pins, vias and guides of a board counted per net name, for the
// browser's Nets list.
//
// A board of a hundred thousand nets holds about a million pins, each with
// its own name text somewhere in memory: the walk is bound by the wait for
// memory, not by work. So the objects and their name texts are asked for a
// few steps before they are read (several waits overlap), and the names
// are found in one flat table built from the listed nets only, where the
// pins' own names are never kept as keys. A large board is walked by a few
// threads at once, each over a slice of the children.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qeLibrary {

class qeLibBoard;

class qeBrowserNetCounts {
 public:
  struct Counts {
    int32_t pins = 0, vias = 0, guides = 0;
  };

  // The names to count (views that must stay valid while the object
  // lives); a name given twice shares its counts.
  explicit qeBrowserNetCounts(const std::vector<std::string_view>& names);

  // Adds the board's component pins, vias and guide segments whose net name
  // is one of the names. A thread takes at least `sliceChildren` of the
  // board's children (up to four threads).
  void CountBoard(const qeLibBoard& board, int32_t sliceChildren = 1 << 16);

  // The counts of the name at `index` in the constructor's list.
  const Counts& At(size_t index) const { return m_counts[m_countOf[index]]; }
  // The counts of a name; null when it was not given.
  const Counts* Find(std::string_view name) const;

 private:
  struct Slot {
    uint64_t hash = 0;
    std::string_view name;
    int32_t counts = -1;  // -1: empty slot
  };
  // The counts' index of a name, -1 when it was not given.
  int32_t XFind(std::string_view name, uint64_t hash) const;
  void XCountRange(const qeLibBoard& board, int32_t first, int32_t last, std::vector<Counts>& counts) const;

  std::vector<Slot> m_slots;
  size_t m_mask = 0;
  std::vector<Counts> m_counts;
  std::vector<int32_t> m_countOf;
};

}  // namespace qeLibrary
