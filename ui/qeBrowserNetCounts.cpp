#include "ui/qeBrowserNetCounts.h"

#include <algorithm>
#include <functional>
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
  Kind kind;
};

inline void Ask(const void* address) { __builtin_prefetch(address); }

uint64_t HashOf(std::string_view name) { return std::hash<std::string_view>{}(name); }

}  // namespace

qeBrowserNetCounts::qeBrowserNetCounts(const std::vector<std::string_view>& names) {
  size_t size = 16;
  while (size < names.size() * 2) size <<= 1;
  m_slots.resize(size);
  m_mask = size - 1;
  m_counts.reserve(names.size());
  m_countOf.reserve(names.size());
  for (std::string_view name : names) {
    const uint64_t hash = HashOf(name);
    size_t at = hash & m_mask;
    while (m_slots[at].counts >= 0 && !(m_slots[at].hash == hash && m_slots[at].name == name)) at = (at + 1) & m_mask;
    if (m_slots[at].counts < 0) {
      m_slots[at] = {hash, name, static_cast<int32_t>(m_counts.size())};
      m_counts.emplace_back();
    }
    m_countOf.push_back(m_slots[at].counts);
  }
}

int32_t qeBrowserNetCounts::XFind(std::string_view name, uint64_t hash) const {
  for (size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
    const Slot& slot = m_slots[at];
    if (slot.counts < 0 || (slot.hash == hash && slot.name == name)) return slot.counts;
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
  auto drain = [&] {
    const size_t n = batch.size();
    for (size_t j = 0; j < n; ++j) {
      if (j + 2 * kAhead < n) Ask(batch[j + 2 * kAhead].name);
      if (j + kAhead < n)
        if (const char* ahead = batch[j + kAhead].name->GetText()) Ask(ahead);
      const char* text = batch[j].name->GetText();
      const std::string_view name = text != nullptr ? std::string_view(text) : std::string_view();
      const int32_t at = XFind(name, HashOf(name));
      if (at < 0) continue;
      Counts& c = counts[static_cast<size_t>(at)];
      switch (batch[j].kind) {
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
        if (const qeInstPin* pin = pins.GetAt(p)) batch.push_back({&pin->GetNetNameRef(), kPin});
    } else if (code == QE_TYPE_INSTVIA) {
      batch.push_back({&static_cast<const qeInstVia*>(child)->GetNetNameRef(), kVia});
    } else if (code == QE_TYPE_NETSEGGUIDE) {
      batch.push_back({&static_cast<const qeNetSeg*>(child)->GetNetName(), kGuide});
    }
    if (batch.size() >= kBatch) drain();
  }
  drain();
}

void qeBrowserNetCounts::CountBoard(const qeLibBoard& board, int32_t sliceChildren) {
  const int32_t n = board.GetChildren().GetCount();
  // A large board is walked in slices on a few threads: the walk only
  // reads the design (as drawing does), each slice counts into its own
  // table, and the caller waits for all of them.
  const int32_t bySize = n / std::max(1, sliceChildren);
  const int32_t threads = std::max(
      1, std::min({bySize, 4, static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()))}));
  if (threads == 1) {
    XCountRange(board, 0, n, m_counts);
    return;
  }
  std::vector<std::vector<Counts>> parts(static_cast<size_t>(threads), std::vector<Counts>(m_counts.size()));
  auto slice = [&](int32_t t) {
    XCountRange(board, static_cast<int32_t>(static_cast<int64_t>(n) * t / threads),
                static_cast<int32_t>(static_cast<int64_t>(n) * (t + 1) / threads), parts[static_cast<size_t>(t)]);
  };
  std::vector<std::thread> running;
  std::vector<int32_t> here{0};
  for (int32_t t = 1; t < threads; ++t) {
    try {
      running.emplace_back(slice, t);
    } catch (const std::system_error&) {
      here.push_back(t);  // no thread to be had: this one counts the slice
    }
  }
  for (int32_t t : here) slice(t);
  for (std::thread& t : running) t.join();
  for (const std::vector<Counts>& part : parts)
    for (size_t i = 0; i < m_counts.size(); ++i) {
      m_counts[i].pins += part[i].pins;
      m_counts[i].vias += part[i].vias;
      m_counts[i].guides += part[i].guides;
    }
}

}  // namespace qeLibrary
