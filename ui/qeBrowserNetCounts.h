// The pins, vias and guides of a board counted per net name, for the
// browser's Nets list.
//
// A board of a hundred thousand nets holds about a million pins, each with
// its own name text somewhere in memory: the walk is bound by the wait for
// memory, not by work. So the objects and their name texts are asked for a
// few steps before they are read (several waits overlap), each name is
// hashed as it is read (no separate length count), and the names are found
// in a small flat table built from the listed nets only: eight bytes a slot
// (a hash tag and the name's number) over one block of the names' texts,
// small enough to stay near the processor, where the pins' own names are
// never kept as keys. A large board is walked by a few threads at once,
// each taking chunks of the children as it is free, while the caller does
// its own work and then joins them.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace qeLibrary {

class qeLibBoard;

class qeBrowserNetCounts {
 public:
  struct Counts {
    int32_t pins = 0, vias = 0, guides = 0;
  };

  // The names to count (copied); a name given twice shares its counts.
  explicit qeBrowserNetCounts(const std::vector<std::string_view>& names);

  // Adds the board's component pins, vias and guide segments whose net name
  // is one of the names. A thread is started for every `sliceChildren` of
  // the board's children (up to four), each taking chunks of at most that
  // many. `meanwhile`, when given, runs on the calling thread while the
  // others count, before it takes chunks too (before the walk when there
  // are no others).
  void CountBoard(const qeLibBoard& board, int32_t sliceChildren = 1 << 16,
                  const std::function<void()>& meanwhile = nullptr);

  // The counts of the name at `index` in the constructor's list.
  const Counts& At(size_t index) const { return m_counts[m_countOf[index]]; }
  // The counts of a name; null when it was not given.
  const Counts* Find(std::string_view name) const;

 private:
  struct Slot {
    uint32_t tag = 0;     // the hash's high half
    int32_t counts = -1;  // the name's number; -1: empty slot
  };
  std::string_view NameOf(int32_t counts) const {
    return {m_text.data() + m_textAt[counts], m_textAt[counts + 1] - m_textAt[counts] - 1};
  }
  // The counts' index of a name, -1 when it was not given.
  int32_t XFind(std::string_view name, uint64_t hash) const;
  // The same for a NUL-ended text (a pin's name as the design keeps it).
  int32_t XFindText(const char* text, uint64_t hash) const;
  void XCountRange(const qeLibBoard& board, int32_t first, int32_t last, std::vector<Counts>& counts) const;

  std::vector<Slot> m_slots;
  size_t m_mask = 0;
  // The distinct names, each ended by a NUL, one after the other; name n
  // starts at m_textAt[n] (one more entry marks the end).
  std::vector<char> m_text;
  std::vector<uint32_t> m_textAt;
  std::vector<Counts> m_counts;
  std::vector<int32_t> m_countOf;
};

}  // namespace qeLibrary
