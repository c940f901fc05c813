#include "ui/qeCompareLayerPairing.h"

#include <cstdio>
#include <map>
#include <set>
#include <unordered_map>

#include "model/qePcbLayer.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kClassBits = 0xF0000000u;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(const std::string& text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

// How many leading characters two lowered names share.
size_t SharedPrefix(const std::string& a, const std::string& b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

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

  std::vector<std::string> refLower, cmpLower;
  refLower.reserve(reference.size());
  cmpLower.reserve(comparison.size());
  for (const stCompareLayer& l : reference) refLower.push_back(Lowered(l.name));
  for (const stCompareLayer& l : comparison) cmpLower.push_back(Lowered(l.name));

  // Pass 1: equal names. A comparison layer may serve several rows.
  std::set<uint32_t> takenRows, takenLayers;  // displayed numbers, layer ids
  std::unordered_map<std::string, size_t> firstByName;
  for (size_t c = comparison.size(); c-- > 0;) firstByName[cmpLower[c]] = c;
  for (size_t r = 0; r < reference.size(); ++r) {
    auto hit = firstByName.find(refLower[r]);
    if (hit == firstByName.end()) continue;
    paired[r] = static_cast<int32_t>(hit->second);
    takenRows.insert(reference[r].number);
    takenLayers.insert(comparison[hit->second].id);
  }

  // Pass 2: each untaken comparison name keeps the untaken reference name
  // that begins with the longest part of it. Names are map keys (byte
  // order; of two layers with one name the later one stays).
  std::map<std::string, size_t> refByName, cmpByName;
  for (size_t r = 0; r < reference.size(); ++r) refByName[reference[r].name] = r;
  for (size_t c = 0; c < comparison.size(); ++c) cmpByName[comparison[c].name] = c;
  std::vector<size_t> openRefs;
  for (const auto& [name, r] : refByName)
    if (!takenRows.count(reference[r].number)) openRefs.push_back(r);
  std::unordered_map<std::string, std::string> bestMatch;  // comparison name -> lowered reference name
  for (const auto& [name, c] : cmpByName) {
    if (takenLayers.count(comparison[c].id)) continue;
    size_t best = 0;
    const std::string* match = nullptr;
    for (size_t r : openRefs) {
      const size_t n = SharedPrefix(cmpLower[c], refLower[r]);
      if (n > best) {
        best = n;
        match = &refLower[r];
      }
    }
    if (match != nullptr) bestMatch[name] = *match;
  }

  // Pass 3: every untaken row of the matched name gets the comparison
  // layer; rows are not taken here, so a later layer overwrites.
  std::unordered_map<std::string, std::vector<size_t>> openRowsByName;
  for (size_t r = 0; r < reference.size(); ++r)
    if (!takenRows.count(reference[r].number)) openRowsByName[refLower[r]].push_back(r);
  for (size_t c = 0; c < comparison.size(); ++c) {
    if (takenLayers.count(comparison[c].id)) continue;
    auto hit = bestMatch.find(comparison[c].name);
    if (hit == bestMatch.end()) continue;
    auto rows = openRowsByName.find(hit->second);
    if (rows == openRowsByName.end()) continue;
    for (size_t r : rows->second) paired[r] = static_cast<int32_t>(c);
  }
  return paired;
}

}  // namespace qeLibrary
