#include "ui/qeBrowserNetCounts.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>

#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeNetSeg.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

namespace {

// How many objects ahead of the one read its memory is asked for. The
// object's own record is asked for twice as far ahead, the name text it
// points to once it has arrived.
constexpr size_t kAhead = 16;
// Names are gathered in batches of this many before they are looked up.
constexpr size_t kBatch = 4096;

enum Kind : uint8_t { kPin, kVia, kGuide };

struct NameRef {
  const qeString* name;
  const char* text = nullptr;
  uint64_t hash = 0;
  uint32_t length = 0;
  Kind kind;
};

inline void Ask(const void* address) { __builtin_prefetch(address); }

// FNV-1a over the bytes, then mixed so that the low bits (the slot) and the
// high half (the tag) both depend on every byte.
inline uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

constexpr uint64_t kFnvBasis = 0xCBF29CE484222325ull, kFnvPrime = 0x100000001B3ull;

uint64_t HashOf(std::string_view name) {
  uint64_t h = kFnvBasis;
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * kFnvPrime;
  return Mix(h);
}

// The same hash of a NUL-ended text, measuring it on the way.
inline uint64_t HashText(const char* text, uint32_t& length) {
  uint64_t h = kFnvBasis;
  const char* p = text;
  for (; *p != '\0'; ++p) h = (h ^ static_cast<unsigned char>(*p)) * kFnvPrime;
  length = static_cast<uint32_t>(p - text);
  return Mix(h);
}

}  // namespace

qeBrowserNetCounts::qeBrowserNetCounts(const std::vector<std::string_view>& names) {
  size_t size = 16;
  while (size < names.size() * 2) size <<= 1;
  m_slots.resize(size);
  m_mask = size - 1;
  size_t bytes = 0;
  for (std::string_view name : names) bytes += name.size() + 1;
  m_text.reserve(bytes);
  m_textAt.reserve(names.size() + 1);
  m_textAt.push_back(0);
  m_countOf.reserve(names.size());
  for (std::string_view name : names) {
    const uint64_t hash = HashOf(name);
    int32_t at = XFind(name, hash);
    if (at < 0) {
      at = static_cast<int32_t>(m_textAt.size() - 1);
      m_text.insert(m_text.end(), name.begin(), name.end());
      m_text.push_back('\0');
      m_textAt.push_back(static_cast<uint32_t>(m_text.size()));
      size_t slot = hash & m_mask;
      while (m_slots[slot].counts >= 0) slot = (slot + 1) & m_mask;
      m_slots[slot] = {static_cast<uint32_t>(hash >> 32), at};
    }
    m_countOf.push_back(at);
  }
  m_counts.resize(m_textAt.size() - 1);
}

int32_t qeBrowserNetCounts::XFind(std::string_view name, uint64_t hash) const {
  const auto tag = static_cast<uint32_t>(hash >> 32);
  for (size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
    const Slot& slot = m_slots[at];
    if (slot.counts < 0) return -1;
    if (slot.tag == tag && NameOf(slot.counts) == name) return slot.counts;
  }
}

const qeBrowserNetCounts::Counts* qeBrowserNetCounts::Find(std::string_view name) const {
  const int32_t at = XFind(name, HashOf(name));
  return at >= 0 ? &m_counts[static_cast<size_t>(at)] : nullptr;
}

void qeBrowserNetCounts::XCountRange(const qeLibBoard& board, int32_t first, int32_t last,
                                     std::vector<Counts>& counts) const {
  std::vector<NameRef> batch;
  batch.reserve(kBatch + 256);
  static const char kNoText[] = "";
  auto drain = [&] {
    const size_t n = batch.size();
    // First the texts: each is asked for ahead, then hashed and measured
    // once it is near, and its slot asked for.
    for (size_t j = 0; j < n; ++j) {
      if (j + 2 * kAhead < n) Ask(batch[j + 2 * kAhead].name);
      if (j + kAhead < n) {
        NameRef& ahead = batch[j + kAhead];
        const char* text = ahead.name->GetText();
        ahead.text = text != nullptr ? text : kNoText;
        Ask(ahead.text);
      }
      NameRef& r = batch[j];
      if (r.text == nullptr) {
        const char* text = r.name->GetText();
        r.text = text != nullptr ? text : kNoText;
      }
      r.hash = HashText(r.text, r.length);
      Ask(&m_slots[r.hash & m_mask]);
    }
    // Then the look-ups, the listed name compared asked for ahead.
    for (size_t j = 0; j < n; ++j) {
      if (j + kAhead < n) {
        const Slot& s = m_slots[batch[j + kAhead].hash & m_mask];
        if (s.counts >= 0) Ask(m_text.data() + m_textAt[s.counts]);
      }
      const NameRef& r = batch[j];
      const auto tag = static_cast<uint32_t>(r.hash >> 32);
      int32_t at = -1;
      for (size_t s = r.hash & m_mask;; s = (s + 1) & m_mask) {
        const Slot& slot = m_slots[s];
        if (slot.counts < 0) break;
        if (slot.tag != tag) continue;
        const std::string_view name = NameOf(slot.counts);
        if (name.size() == r.length && std::memcmp(name.data(), r.text, r.length) == 0) {
          at = slot.counts;
          break;
        }
      }
      if (at < 0) continue;
      Counts& c = counts[static_cast<size_t>(at)];
      switch (r.kind) {
        case kPin: ++c.pins; break;
        case kVia: ++c.vias; break;
        case kGuide: ++c.guides; break;
      }
    }
    batch.clear();
  };
  const auto& children = board.GetChildren();
  constexpr int32_t ahead = static_cast<int32_t>(kAhead);
  for (int32_t i = first; i < last; ++i) {
    if (i + 2 * ahead < last) Ask(children.GetAt(i + 2 * ahead));
    if (i + ahead < last) {
      const qeCadPcb* next = children.GetAt(i + ahead);
      if (next != nullptr && next->GetTypeCode() == QE_TYPE_INSTCOMP) {
        const auto& pins = static_cast<const qeInstComp*>(next)->GetPins();
        if (pins.GetCount() > 0) Ask(&pins.GetAt(0));
      }
    }
    const qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    const uint32_t code = child->GetTypeCode();
    if (code == QE_TYPE_INSTCOMP) {
      const auto& pins = static_cast<const qeInstComp*>(child)->GetPins();
      for (int32_t p = 0; p < pins.GetCount(); ++p)
        if (const qeInstPin* pin = pins.GetAt(p)) batch.push_back({&pin->GetNetNameRef(), nullptr, 0, 0, kPin});
    } else if (code == QE_TYPE_INSTVIA) {
      batch.push_back({&static_cast<const qeInstVia*>(child)->GetNetNameRef(), nullptr, 0, 0, kVia});
    } else if (code == QE_TYPE_NETSEGGUIDE) {
      batch.push_back({&static_cast<const qeNetSeg*>(child)->GetNetName(), nullptr, 0, 0, kGuide});
    }
    if (batch.size() >= kBatch) drain();
  }
  drain();
}

void qeBrowserNetCounts::CountBoard(const qeLibBoard& board, int32_t sliceChildren,
                                    const std::function<void()>& meanwhile) {
  const int32_t n = board.GetChildren().GetCount();
  // A large board is walked in slices on a few threads: the walk only
  // reads the design (as drawing does), each slice counts into its own
  // table, and the caller waits for all of them.
  const int32_t bySize = n / std::max(1, sliceChildren);
  const int32_t threads = std::max(
      1, std::min({bySize, 4, static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()))}));
  if (threads == 1) {
    if (meanwhile) meanwhile();
    XCountRange(board, 0, n, m_counts);
    return;
  }
  // The children are taken in chunks, one after the other, by whichever
  // thread is free: a thread the machine holds back leaves its chunks to
  // the others, and the caller takes its share once its own work is done.
  const int32_t chunk = std::max(1, std::min(sliceChildren, 1 << 14));
  std::atomic<int32_t> nextChunk{0};
  auto walk = [&](std::vector<Counts>& part) {
    for (;;) {
      const int64_t first = static_cast<int64_t>(nextChunk.fetch_add(1)) * chunk;
      if (first >= n) return;
      XCountRange(board, static_cast<int32_t>(first), static_cast<int32_t>(std::min<int64_t>(n, first + chunk)),
                  part);
    }
  };
  std::vector<std::vector<Counts>> parts(static_cast<size_t>(threads), std::vector<Counts>(m_counts.size()));
  std::vector<std::thread> running;
  for (int32_t t = 0; t < threads; ++t) {
    try {
      running.emplace_back(walk, std::ref(parts[static_cast<size_t>(t)]));
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the caller walks what is left
    }
  }
  try {
    if (meanwhile) meanwhile();
    walk(m_counts);
  } catch (...) {
    // The others read the board and write their own tables: they finish
    // before the failure goes on.
    nextChunk.store(n);
    for (std::thread& t : running) t.join();
    throw;
  }
  for (std::thread& t : running) t.join();
  for (const std::vector<Counts>& part : parts)
    for (size_t i = 0; i < m_counts.size(); ++i) {
      m_counts[i].pins += part[i].pins;
      m_counts[i].vias += part[i].vias;
      m_counts[i].guides += part[i].guides;
    }
}

}  // namespace qeLibrary
