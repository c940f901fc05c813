#include "ui/qeCompareLayerPairing.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "model/qePcbLayer.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kClassBits = 0xF0000000u;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The names lowered, in one buffer: layer names may be long, and a string
// of its own for each made the pairing of thousands of them spend most of
// its time in the allocator.
class LoweredNames {
 public:
  explicit LoweredNames(const std::vector<stCompareLayer>& layers) {
    size_t total = 0;
    for (const stCompareLayer& l : layers) total += l.name.size();
    m_text.resize(total);
    char* out = m_text.data();
    for (const stCompareLayer& l : layers) out = std::transform(l.name.begin(), l.name.end(), out, Lower);
    m_views.reserve(layers.size());
    size_t at = 0;
    for (const stCompareLayer& l : layers) {
      m_views.emplace_back(m_text.data() + at, l.name.size());
      at += l.name.size();
    }
  }
  std::string_view operator[](size_t i) const { return m_views[i]; }

 private:
  std::string m_text;
  std::vector<std::string_view> m_views;
};

// How many leading characters two lowered names share.
size_t SharedPrefix(std::string_view a, std::string_view b) {
  return static_cast<size_t>(std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin()).first -
                             a.begin());
}

// The layers of each name (byte order), the last layer of equal names
// standing for them.
std::vector<size_t> LastOfEachName(const std::vector<stCompareLayer>& layers) {
  std::vector<size_t> order(layers.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return layers[a].name < layers[b].name; });
  std::vector<size_t> out;
  out.reserve(order.size());
  for (size_t k = 0; k < order.size(); ++k)
    if (k + 1 == order.size() || layers[order[k + 1]].name != layers[order[k]].name) out.push_back(order[k]);
  return out;
}

// The open reference names, for finding the one that begins with the
// longest part of a comparison name. Sorted, the name sharing the longest
// beginning with a query lies beside the place the query would sort to, and
// every name sharing at least as much lies in one run around it; of that
// run the one earliest in the search order (its rank) is taken, as a walk
// over the names in that order taking only a strictly longer match would.
// Each query costs a binary search, not a walk over every name.
class PrefixIndex {
 public:
  // (lowered name, rank), ranks distinct.
  explicit PrefixIndex(std::vector<std::pair<std::string_view, size_t>> names) : m_names(std::move(names)) {
    std::sort(m_names.begin(), m_names.end(), [](const auto& a, const auto& b) {
      const int order = a.first.compare(b.first);
      return order != 0 ? order < 0 : a.second < b.second;
    });
    const size_t n = m_names.size();
    size_t levels = 1;
    while ((size_t{1} << levels) <= n) ++levels;
    // shared[0][i]: the beginning names i - 1 and i share (0 for i = 0);
    // first[0][i]: i. Level k covers 2^k entries from i.
    m_shared.assign(levels, std::vector<size_t>(n, 0));
    m_first.assign(levels, std::vector<size_t>(n, 0));
    for (size_t i = 0; i < n; ++i) {
      m_shared[0][i] = i > 0 ? SharedPrefix(m_names[i - 1].first, m_names[i].first) : 0;
      m_first[0][i] = i;
    }
    for (size_t k = 1; k < levels; ++k)
      for (size_t i = 0; i + (size_t{1} << k) <= n; ++i) {
        const size_t j = i + (size_t{1} << (k - 1));
        m_shared[k][i] = std::min(m_shared[k - 1][i], m_shared[k - 1][j]);
        const size_t a = m_first[k - 1][i], b = m_first[k - 1][j];
        m_first[k][i] = m_names[a].second <= m_names[b].second ? a : b;
      }
  }

  // The rank of the name sharing the longest non-empty beginning with
  // `query` (the earliest-ranked of equals), or -1 when none shares any.
  int64_t Best(std::string_view query) const {
    const size_t n = m_names.size();
    if (n == 0) return -1;
    const auto at = std::lower_bound(m_names.begin(), m_names.end(), query,
                                     [](const auto& entry, std::string_view q) { return entry.first < q; });
    const size_t pos = static_cast<size_t>(at - m_names.begin());
    size_t longest = 0, p = 0;
    if (pos > 0) longest = SharedPrefix(query, m_names[pos - 1].first), p = pos - 1;
    if (pos < n)
      if (const size_t shared = SharedPrefix(query, m_names[pos].first); shared > longest) longest = shared, p = pos;
    if (longest == 0) return -1;
    // The run around p of names sharing at least `longest` with it.
    size_t left = p, right = p;
    for (size_t step = size_t{1} << (m_shared.size() - 1); step > 0; step >>= 1) {
      if (left >= step && MinShared(left - step + 1, left) >= longest) left -= step;
      if (right + step < n && MinShared(right + 1, right + step) >= longest) right += step;
    }
    return static_cast<int64_t>(m_names[FirstRanked(left, right)].second);
  }

 private:
  static size_t Level(size_t count) {
    size_t k = 0;
    while ((size_t{2} << k) <= count) ++k;
    return k;
  }
  // Least shared beginning of neighbours over entries [from, to] (each
  // with the one before it).
  size_t MinShared(size_t from, size_t to) const {
    const size_t k = Level(to - from + 1);
    return std::min(m_shared[k][from], m_shared[k][to + 1 - (size_t{1} << k)]);
  }
  size_t FirstRanked(size_t from, size_t to) const {
    const size_t k = Level(to - from + 1);
    const size_t a = m_first[k][from], b = m_first[k][to + 1 - (size_t{1} << k)];
    return m_names[a].second <= m_names[b].second ? a : b;
  }

  std::vector<std::pair<std::string_view, size_t>> m_names;
  std::vector<std::vector<size_t>> m_shared, m_first;
};

}  // namespace

uint32_t qeCompareLayerNumber(uint32_t id, int32_t conductorCount) {
  if ((id & kClassBits) == 0 && id == kCompareBottomLayer) return static_cast<uint32_t>(conductorCount);
  return id;
}

std::string qeCompareLayerLabel(uint32_t id, uint32_t number, const std::string& name) {
  if ((id & kClassBits) != 0) return name;
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%d:", static_cast<int32_t>(number));
  return prefix + name;
}

bool qeCompareChecksByDefault(uint32_t number) {
  if (number < 0x10000000u) return true;
  switch (number & ~0xFFFu) {
    case 0x10001000u:  // board outline
    case 0x10002000u:  // silk screen
    case 0x10005000u:  // paste mask
    case 0x10006000u:  // solder mask
      return true;
    default: return false;
  }
}

std::vector<stCompareLayer> qeCollectCompareLayers(const qeMgrLayer::LayerMap* layers, int32_t conductorCount) {
  std::vector<stCompareLayer> out;
  if (layers == nullptr) return out;
  for (auto it = layers->GetIterator(); it.GetNode() != nullptr;) {
    const qePcbLayer* layer = it.GetNext();
    if (layer == nullptr || layer->GetLayer() == 0) continue;
    stCompareLayer entry;
    entry.id = static_cast<uint32_t>(layer->GetLayer());
    entry.number = qeCompareLayerNumber(entry.id, conductorCount);
    entry.name = static_cast<const char*>(layer->GetName());
    entry.label = qeCompareLayerLabel(entry.id, entry.number, entry.name);
    out.push_back(std::move(entry));
  }
  return out;
}

std::vector<int32_t> qePairCompareLayers(const std::vector<stCompareLayer>& reference,
                                         const std::vector<stCompareLayer>& comparison, bool byNumber) {
  std::vector<int32_t> paired(reference.size(), -1);
  if (byNumber) {
    std::unordered_map<uint32_t, std::vector<size_t>> rowsByNumber;
    for (size_t r = 0; r < reference.size(); ++r) rowsByNumber[reference[r].number].push_back(r);
    for (size_t c = 0; c < comparison.size(); ++c)
      if (auto hit = rowsByNumber.find(comparison[c].number); hit != rowsByNumber.end())
        for (size_t r : hit->second) paired[r] = static_cast<int32_t>(c);
    return paired;
  }

  const LoweredNames refLower(reference), cmpLower(comparison);

  // Pass 1: equal names. A comparison layer may serve several rows.
  std::set<uint32_t> takenRows, takenLayers;  // displayed numbers, layer ids
  std::unordered_map<std::string_view, size_t> firstByName;
  firstByName.reserve(comparison.size());
  for (size_t c = comparison.size(); c-- > 0;) firstByName[cmpLower[c]] = c;
  for (size_t r = 0; r < reference.size(); ++r) {
    auto hit = firstByName.find(refLower[r]);
    if (hit == firstByName.end()) continue;
    paired[r] = static_cast<int32_t>(hit->second);
    takenRows.insert(reference[r].number);
    takenLayers.insert(comparison[hit->second].id);
  }

  // Pass 2: each untaken comparison name keeps the untaken reference name
  // that begins with the longest part of it. Names go in byte order; of
  // two layers with one name the later one stands for both.
  std::vector<size_t> openRefs;
  for (size_t r : LastOfEachName(reference))
    if (!takenRows.count(reference[r].number)) openRefs.push_back(r);
  std::vector<std::pair<std::string_view, size_t>> ranked;
  ranked.reserve(openRefs.size());
  for (size_t rank = 0; rank < openRefs.size(); ++rank) ranked.emplace_back(refLower[openRefs[rank]], rank);
  const PrefixIndex index(std::move(ranked));
  std::unordered_map<std::string_view, std::string_view> bestMatch;  // comparison name -> lowered reference name
  bestMatch.reserve(comparison.size());
  for (size_t c : LastOfEachName(comparison)) {
    if (takenLayers.count(comparison[c].id)) continue;
    const int64_t rank = index.Best(cmpLower[c]);
    if (rank >= 0) bestMatch[comparison[c].name] = refLower[openRefs[static_cast<size_t>(rank)]];
  }

  // Pass 3: every untaken row of the matched name gets the comparison
  // layer; rows are not taken here, so a later layer overwrites. The open
  // rows of one name are chained in row order (first and last by name).
  constexpr size_t kEnd = static_cast<size_t>(-1);
  std::unordered_map<std::string_view, std::pair<size_t, size_t>> openRowsByName;
  openRowsByName.reserve(reference.size());
  std::vector<size_t> nextRow(reference.size(), kEnd);
  for (size_t r = 0; r < reference.size(); ++r) {
    if (takenRows.count(reference[r].number)) continue;
    const auto [at, added] = openRowsByName.try_emplace(refLower[r], r, r);
    if (added) continue;
    nextRow[at->second.second] = r;
    at->second.second = r;
  }
  for (size_t c = 0; c < comparison.size(); ++c) {
    if (takenLayers.count(comparison[c].id)) continue;
    auto hit = bestMatch.find(comparison[c].name);
    if (hit == bestMatch.end()) continue;
    auto rows = openRowsByName.find(hit->second);
    if (rows == openRowsByName.end()) continue;
    for (size_t r = rows->second.first; r != kEnd; r = nextRow[r]) paired[r] = static_cast<int32_t>(c);
  }
  return paired;
}

}  // namespace qeLibrary
