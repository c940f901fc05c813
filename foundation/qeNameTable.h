// qeNameTable: objects found by exact name (bytes, case kept), for tables a
// load asks once per object, such as nets by name.
//
// All of it lies in three flat arrays: the slots (open addressing, linear
// probing, a power of two at most half full), the entries in the order
// their names came, and the names' bytes one after another. A lookup reads
// a slot, an entry and the name's bytes, all close together, where a node
// based hash map reads a node somewhere in a large heap for every name it
// compares: on a loaded board each lookup was a cache miss.
//
// The values are non-null pointers: a null value is no entry. A removed
// name keeps its entry, with a null value, until the table grows again, so
// probes that pass it still reach the names after it; setting the name
// again brings the entry back.
//
// Out of memory a change is reported (QEMSG_COMMON_MEMORYOVER) and the
// table stays as it was.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/qeContainerReport.h"

namespace qeLibrary {

template <class T>
class qeNameTable {
  static_assert(std::is_pointer_v<T>, "the values are pointers, null meaning none");

 public:
  T Find(std::string_view name) const {
    if (m_slots.empty()) return nullptr;
    const uint64_t hash = Hash(name);
    for (size_t i = hash & Mask();; i = (i + 1) & Mask()) {
      const uint32_t slot = m_slots[i];
      if (slot == 0) return nullptr;
      const Entry& e = m_entries[slot - 1];
      if (Matches(e, hash, name)) return e.value;
    }
  }

  // Gives the name the value (null: as Remove). False when memory ran out.
  bool Set(std::string_view name, T value) { return Put(name, value, true); }
  // Gives the name the value unless it has one: the first value stays.
  bool SetIfAbsent(std::string_view name, T value) { return Put(name, value, false); }

  void Remove(std::string_view name) {
    if (Entry* e = XFindEntry(name, Hash(name)); e != nullptr && e->value != nullptr) {
      e->value = nullptr;
      --m_count;
    }
  }

  void Clear() {
    m_slots.clear();
    m_entries.clear();
    m_text.clear();
    m_count = 0;
  }

  // Room for `count` names of `textBytes` bytes in all without growing;
  // false when memory ran out.
  bool Reserve(size_t count, size_t textBytes = 0) {
    if (SlotsFor(count) <= m_slots.size() && textBytes <= m_text.capacity()) return true;
    try {
      m_entries.reserve(count);
      m_text.reserve(textBytes);
      if (SlotsFor(count) > m_slots.size()) XRehash(SlotsFor(count));
    } catch (const std::bad_alloc&) {
      qeContainerReportMemory();
      return false;
    }
    return true;
  }

  size_t GetCount() const { return m_count; }

  // Calls f(name, value) for each name with a value, in the order the names
  // first came.
  template <class F>
  void ForEach(F&& f) const {
    for (const Entry& e : m_entries)
      if (e.value != nullptr) f(std::string_view(m_text.data() + e.offset, e.length), e.value);
  }

 private:
  struct Entry {
    uint64_t hash;
    size_t offset;
    size_t length;
    T value;
  };

  static uint64_t Hash(std::string_view name) { return std::hash<std::string_view>{}(name); }
  // At most half the slots in use, live or removed.
  static size_t SlotsFor(size_t entries) {
    size_t slots = 16;
    while (slots < entries * 2) slots *= 2;
    return slots;
  }
  size_t Mask() const { return m_slots.size() - 1; }

  bool Matches(const Entry& e, uint64_t hash, std::string_view name) const {
    return e.hash == hash && e.length == name.size() &&
           (name.empty() || std::memcmp(m_text.data() + e.offset, name.data(), name.size()) == 0);
  }

  Entry* XFindEntry(std::string_view name, uint64_t hash) {
    if (m_slots.empty()) return nullptr;
    for (size_t i = hash & Mask();; i = (i + 1) & Mask()) {
      const uint32_t slot = m_slots[i];
      if (slot == 0) return nullptr;
      Entry& e = m_entries[slot - 1];
      if (Matches(e, hash, name)) return &e;
    }
  }

  bool Put(std::string_view name, T value, bool replace) {
    const uint64_t hash = Hash(name);
    if (Entry* e = XFindEntry(name, hash); e != nullptr) {
      if (e->value != nullptr && !replace) return true;
      if (e->value == nullptr && value != nullptr) ++m_count;
      if (e->value != nullptr && value == nullptr) --m_count;
      e->value = value;
      return true;
    }
    if (value == nullptr) return true;
    // Everything that can fail is done before the table changes.
    try {
      if (SlotsFor(m_entries.size() + 1) > m_slots.size()) XRehash(SlotsFor((m_entries.size() + 1) * 2));
      Grow(m_entries, 1);
      Grow(m_text, name.size());
    } catch (const std::bad_alloc&) {
      qeContainerReportMemory();
      return false;
    }
    const size_t offset = m_text.size();
    m_text.insert(m_text.end(), name.begin(), name.end());
    m_entries.push_back(Entry{hash, offset, name.size(), value});
    XPlace(hash, static_cast<uint32_t>(m_entries.size()));
    ++m_count;
    return true;
  }

  // Room for `more` items, doubling: a reserve of just what is asked would
  // copy the whole array on every name.
  template <class V>
  static void Grow(V& v, size_t more) {
    if (v.size() + more <= v.capacity()) return;
    size_t room = v.capacity() < 16 ? 16 : v.capacity() * 2;
    while (room < v.size() + more) room *= 2;
    v.reserve(room);
  }

  void XPlace(uint64_t hash, uint32_t slot) {
    size_t i = hash & Mask();
    while (m_slots[i] != 0) i = (i + 1) & Mask();
    m_slots[i] = slot;
  }

  // New slots for the live entries only; removed ones are dropped here. May
  // throw before anything changes.
  void XRehash(size_t slots) {
    std::vector<uint32_t> fresh(slots, 0);
    std::vector<Entry> kept;
    std::vector<char> text;
    // The room the arrays had is kept (a Reserve's, or the doubling's), so
    // the insert that called for new slots does not copy them all again.
    kept.reserve(std::max(m_count + 1, m_entries.capacity()));
    text.reserve(m_text.capacity());
    for (const Entry& e : m_entries) {
      if (e.value == nullptr) continue;
      kept.push_back(Entry{e.hash, text.size(), e.length, e.value});
      text.insert(text.end(), m_text.begin() + static_cast<std::ptrdiff_t>(e.offset),
                  m_text.begin() + static_cast<std::ptrdiff_t>(e.offset + e.length));
    }
    m_slots.swap(fresh);
    m_entries.swap(kept);
    m_text.swap(text);
    for (size_t k = 0; k < m_entries.size(); ++k) XPlace(m_entries[k].hash, static_cast<uint32_t>(k + 1));
  }

  std::vector<uint32_t> m_slots;  // entry index + 1; 0: empty
  std::vector<Entry> m_entries;
  std::vector<char> m_text;
  size_t m_count = 0;  // entries with a value
};

// A name with its ASCII letters folded to one case, as a key of a table
// whose names are found in any case: the bytes up to the text's end (a
// null text is empty). Short names stay in the key itself, so a lookup
// makes no copy on the heap.
class qeFoldedName {
 public:
  enum Case { UPPER, LOWER };

  qeFoldedName(const char* text, Case to) {
    const char* bytes = text != nullptr ? text : "";
    const size_t length = std::strlen(bytes);
    char* out = m_small;
    if (length > sizeof m_small) {
      m_large.resize(length);
      out = m_large.data();
    }
    const char from = to == UPPER ? 'a' : 'A';
    for (size_t i = 0; i < length; ++i) {
      const char c = bytes[i];
      out[i] = c >= from && c <= from + 25 ? static_cast<char>(c ^ 0x20) : c;
    }
    m_view = std::string_view(out, length);
  }
  qeFoldedName(const qeFoldedName&) = delete;
  qeFoldedName& operator=(const qeFoldedName&) = delete;

  std::string_view View() const { return m_view; }

 private:
  char m_small[64];
  std::string m_large;
  std::string_view m_view;
};

}  // namespace qeLibrary
