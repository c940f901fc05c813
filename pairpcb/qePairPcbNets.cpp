// The nets the net change works with: the gamma net stem learned on the
// reference and the target's gamma nets, the target's ground net, the
// same-name net map and the differential pairs on the connector pins.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrPart.h"
#include "model/qeTypeCodes.h"
#include "pairpcb/qePairPcb.h"
#include "pairpcb/qePairPcbUtil.h"

namespace qeLibrary {

namespace {

// A null character pointer becomes an empty string, so callers can compare and index the result
// without a null test of their own.
std::string Text(const qeString& s) {
  const char* p = static_cast<const char*>(s);
  return p != nullptr ? std::string(p) : std::string();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The pin name read as a decimal number (leading blanks, a sign, digits; 0
// without digits) and printed back, so 07 and 7 name the same pin.
qeString PinKey(const qeInstPin* pin) {
  // strtol stops at the first character that is not a digit, so 12A gives 12 and a name that
  // starts with a letter gives 0.
  const std::string name = Text(pin->GetPinNumber());
  const long value = std::strtol(name.c_str(), nullptr, 10);
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
  return qeString(buffer);
}

}  // namespace

// Joins the boxes of the reference connectors, takes the centre of the whole and picks the paired
// DIC whose reference partner's origin lies farthest from it. Both gamma steps call this, one for
// each half of the same pair, so they look at corresponding DICs. Returns null when no target DIC
// has a partner. Without a usable connector box the centre is the origin (0, 0).
qeInstComp* qePairPcb::FindFarthestDicPair(bool wantReference) const {
  bool have = false;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  for (const qeInstComp* conn : m_vecRefConn) {
    if (conn == nullptr) continue;
    const qeRect& box = conn->GetBoundBox();
    if (box.IsEmpty()) continue;
    if (!have) {
      x1 = box.GetMinX(), y1 = box.GetMinY(), x2 = box.GetMaxX(), y2 = box.GetMaxY();
      have = true;
    } else {
      x1 = std::min(x1, box.GetMinX()), y1 = std::min(y1, box.GetMinY());
      x2 = std::max(x2, box.GetMaxX()), y2 = std::max(y2, box.GetMaxY());
    }
  }
  const double cx = (x1 + x2) * 0.5;
  const double cy = (y1 + y2) * 0.5;
  // Starts below any distance, so the first pair is taken even at distance 0; the strict test
  // below then keeps the earlier DIC on a tie.
  double best = std::numeric_limits<double>::lowest();
  qeInstComp* bestTar = nullptr;
  qeInstComp* bestRef = nullptr;
  for (qeInstComp* tar : m_vecTarDic) {
    qeInstComp* ref = PartnerOfTarget(tar);
    if (ref == nullptr) continue;
    const qePoint o = ref->GetOrigin();
    const double d = std::sqrt((o.x - cx) * (o.x - cx) + (o.y - cy) * (o.y - cy));
    if (d > best) {
      best = d;
      bestTar = tar;
      bestRef = ref;
    }
  }
  return wantReference ? bestRef : bestTar;
}

// Tells whether the pin of the same number carries the same net on every DIC of one board. With
// throughPairing the target DICs are replaced by their reference partners and unpaired ones are
// skipped; without it the target DICs themselves are compared.
bool qePairPcb::IsCommonDicNet(const qeInstPin* pin, bool throughPairing) const {
  if (pin == nullptr) return false;
  const qeString net = pin->GetNetName();
  const std::string name = Text(net);
  // Only names that start with a slash qualify, and those starting with /N$ are left out: /DQ3
  // goes on to the comparison, /N$12 does not.
  if (name.empty() || name[0] != '/' || name.compare(0, 3, "/N$") == 0) return false;
  const qeString key = PinKey(pin);
  for (qeInstComp* tar : m_vecTarDic) {
    const qeInstComp* dic = tar;
    if (throughPairing) {
      dic = PartnerOfTarget(tar);
      if (dic == nullptr) continue;
    }
    const qeInstPin* other = dic != nullptr ? dic->FindPin(key) : nullptr;
    // A single DIC that lacks the pin, or has it on another net, settles the answer.
    if (other == nullptr || Text(other->GetNetName()) != name) return false;
  }
  return true;
}

// Lets the pins of the farthest reference DIC vote: each net common to the DICs counts once per
// pin for its name without the trailing digits, and the stem with the most votes becomes the
// prefix. Without a vote the prefix keeps its earlier value.
void qePairPcb::GetGammaNetPrefix() {
  const qeInstComp* dic = FindFarthestDicPair(true);
  if (dic == nullptr) return;
  qeTextMap2<int32_t> stems;
  const auto& pins = dic->GetPins();
  for (int32_t i = 0; i < pins.GetCount(); ++i) {
    const qeInstPin* pin = pins.GetAt(i);
    if (!IsCommonDicNet(pin, true)) continue;
    // Nets /GMA1, /GMA2 and /VREF give the stem /GMA two votes and /VREF one, so /GMA wins.
    std::string stem = Text(pin->GetNetName());
    while (!stem.empty() && IsDigit(stem.back())) stem.pop_back();
    ++stems[qeString(stem.c_str())];
  }
  int32_t best = 0;
  for (const auto& [stem, count] : stems)
    if (count > best) {
      best = count;
      m_strGammaPrefix = stem;
    }
}

// Compares against m_strGammaPrefix, so the prefix has to be learned on the reference first. The
// list is made anew before the DIC is looked up, so it exists, though empty, when no DIC pair is
// found.
void qePairPcb::CollectTargetGammaNets() {
  m_pTarGammaNets = std::make_unique<std::vector<qeString>>();
  const qeInstComp* dic = FindFarthestDicPair(false);
  if (dic == nullptr) return;
  const std::string prefix = Text(m_strGammaPrefix);
  const auto& pins = dic->GetPins();
  for (int32_t i = 0; i < pins.GetCount(); ++i) {
    const qeInstPin* pin = pins.GetAt(i);
    if (pin == nullptr) continue;
    const std::string net = Text(pin->GetNetName());
    // cut ends at the first digit, or at the end of a name without digits: /GMA12 gives 4, and its
    // first four characters are compared with the prefix.
    size_t cut = 0;
    while (cut < net.size() && !IsDigit(net[cut])) ++cut;
    if (net.compare(0, cut, prefix) == 0 && cut == prefix.size() && IsCommonDicNet(pin, false))
      m_pTarGammaNets->push_back(pin->GetNetName());
  }
}

// ------------------------------------------------------------ net mapping

qeTextMap2<int32_t> qePairPcb::CountPinsPerNet(const qeLibBoard& board) {
  qeTextMap2<int32_t> counts;
  const auto& children = board.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const qeCadPcb* child = children.GetAt(i);
    // The type code has to be tested before the static_cast below, because the board's children
    // are of mixed kinds.
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
    const auto& pins = static_cast<const qeInstComp*>(child)->GetPins();
    for (int32_t j = 0; j < pins.GetCount(); ++j)
      if (pins.GetAt(j) != nullptr) ++counts[pins.GetAt(j)->GetNetName()];
  }
  return counts;
}

// Prefers a net called GROUND, then GND, and only then the net with the most component pins. If
// none of these yields a net, m_strGroundNet is left as it was.
void qePairPcb::SelectTargetGroundNet() {
  const qeMgrNet* nets = m_pTarBoard != nullptr ? m_pTarBoard->GetNetManager() : nullptr;
  if (nets == nullptr) return;
  if (nets->FindNet("GROUND") != nullptr) {
    m_strGroundNet = "GROUND";
    return;
  }
  if (nets->FindNet("GND") != nullptr) {
    m_strGroundNet = "GND";
    return;
  }
  // One pass over the pins gives every net's count; the first net with the
  // greatest count wins.
  const qeTextMap2<int32_t> counts = CountPinsPerNet(*m_pTarBoard);
  int32_t best = 0;
  const auto& list = nets->GetNets();
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    const qeCadNet* net = list.GetAt(i);
    if (net == nullptr || net->GetNetName().IsEmpty()) continue;
    // A net without component pins has no entry in the counts; it gets 0 and cannot win.
    const auto it = counts.find(net->GetNetName());
    const int32_t count = it != counts.end() ? it->second : 0;
    if (count > best) {
      best = count;
      m_strGroundNet = net->GetNetName();
    }
  }
}

// True when the names differ in exactly one place and by an allowed swap, after qeUpper. CLK_P and
// CLK_N pass with one difference; RAP and RBN have two, A/B and P/N, and fail, as do equal names
// with none.
bool qePairPcb::IsDiffPairName(qeString a, qeString b) {
  // Compared whole at any length: the walk is bounded by a, and the end of
  // b matches nothing.
  const std::string ua = Text(qeUpper(a));
  const std::string ub = Text(qeUpper(b));
  if (ua.empty()) return false;
  int differences = 0;
  for (size_t i = 0; i < ua.size(); ++i) {
    const char ca = ua[i];
    const char cb = i < ub.size() ? ub[i] : '\0';
    if (ca == cb) continue;
    const bool allowed = (ca == '+' && cb == '-') || (ca == '-' && cb == '+') ||
                         (ca == 'P' && (cb == 'N' || cb == 'M')) || (ca == 'N' && cb == 'P') ||
                         (ca == 'M' && cb == 'P') || (ca == 'A' && cb == 'B') || (ca == 'B' && cb == 'A');
    if (!allowed) return false;
    ++differences;
  }
  return differences == 1;
}

namespace {

// Windows of three pins along the sequence; each pair found adds both names.
int32_t FindPairs(const qePinList& seq, bool needGround, const qeString& ground, qeTextMap2<bool>& out) {
  // Counts two for each window that yields a pair, whereas out holds a net name once however often
  // it is found.
  int32_t members = 0;
  // Writing the bound as c + 1 < size avoids an unsigned underflow on an empty sequence; fewer
  // than three pins give no window.
  for (size_t c = 1; c + 1 < seq.size(); ++c) {
    const qeInstPin* prev = seq[c - 1];
    const qeInstPin* cur = seq[c];
    const qeInstPin* next = seq[c + 1];
    if (prev == nullptr || cur == nullptr || next == nullptr) continue;
    // With needGround, the first or the last pin of the window must be on the ground net: D+, D-,
    // GND qualifies.
    if (needGround && Text(prev->GetNetName()) != Text(ground) && Text(next->GetNetName()) != Text(ground)) continue;
    const qeInstPin* mate = nullptr;
    // The direct neighbour is tried before the pin beyond it, so D+, GND, D- is still found as a
    // pair across the middle pin.
    if (qePairPcb::IsDiffPairName(prev->GetNetName(), cur->GetNetName()))
      mate = cur;
    else if (qePairPcb::IsDiffPairName(prev->GetNetName(), next->GetNetName()))
      mate = next;
    if (mate == nullptr) continue;
    out[prev->GetNetName()] = true;
    out[mate->GetNetName()] = true;
    members += 2;
  }
  return members;
}

}  // namespace

// Rebuilds both pair maps and reports whether the reference's member count equals the number of
// distinct target nets. Both sides are searched with m_strGroundNet, which therefore has to be
// chosen beforehand.
bool qePairPcb::MatchDiffPairs(bool requireGroundNeighbour) {
  m_mapRefPairNets.clear();
  m_mapTarPairNets.clear();
  qePinList refSeq;
  for (const qeInstComp* conn : m_vecRefConn) {
    qePinList pins;
    CollectPinsByX(conn, &pins, false);
    refSeq.insert(refSeq.end(), pins.begin(), pins.end());
  }
  const int32_t refMembers = FindPairs(refSeq, requireGroundNeighbour, m_strGroundNet, m_mapRefPairNets);
  qePinList tarSeq;
  // In descending mode pins go in front of what the list holds, so the whole target sequence is
  // reversed: for connectors A and B, the pins of B come first, then those of A.
  for (const qeInstComp* conn : m_vecTarConn) CollectPinsByX(conn, &tarSeq, true);
  FindPairs(tarSeq, requireGroundNeighbour, m_strGroundNet, m_mapTarPairNets);
  return refMembers == static_cast<int32_t>(m_mapTarPairNets.size());
}

// The ground net comes first because the pair search reads it. A board without nets ends the work
// early, and then neither the pairs nor the gamma nets are collected.
void qePairPcb::CreateNetMappingTable() {
  SelectTargetGroundNet();
  const qeMgrNet* tarNets = m_pTarBoard != nullptr ? m_pTarBoard->GetNetManager() : nullptr;
  if (tarNets == nullptr || tarNets->GetNets().GetCount() == 0) return;
  for (int32_t i = 0; i < tarNets->GetNets().GetCount(); ++i) {
    const qeCadNet* net = tarNets->GetNets().GetAt(i);
    if (net != nullptr && !net->GetNetName().IsEmpty()) m_mapTarNetNames[net->GetNetName()] = true;
  }
  const qeMgrNet* refNets = m_pRefBoard != nullptr ? m_pRefBoard->GetNetManager() : nullptr;
  if (refNets == nullptr || refNets->GetNets().GetCount() == 0) return;
  for (int32_t i = 0; i < refNets->GetNets().GetCount(); ++i) {
    const qeCadNet* net = refNets->GetNets().GetAt(i);
    if (net == nullptr || net->GetNetName().IsEmpty()) continue;
    // Only names present on both boards enter the map, each mapped to itself, which is why the
    // target names are gathered first.
    if (m_mapTarNetNames.count(net->GetNetName()) != 0) m_mapNetMap[net->GetNetName()] = net->GetNetName();
  }
  // The second run clears the maps of the first, so its ground-bound pairs stand even if the
  // counts still disagree.
  if (!MatchDiffPairs(false)) MatchDiffPairs(true);
  CollectTargetGammaNets();
}

}  // namespace qeLibrary
