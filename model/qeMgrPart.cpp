#include "model/qeMgrPart.h"

#include <new>
#include <string_view>
#include <unordered_map>

#include "foundation/qeContainerReport.h"
#include "model/qeTypedObject.h"

namespace qeLibrary {

namespace {

using qeCountMap = qeContainerMap<qeString, int32_t>;
// Pins per net name, keyed by views of the pins' own names.
using qePinCounts = std::unordered_map<std::string_view, int32_t>;

// A name without text counts as the empty one, as a copy of it would.
std::string_view TextOf(const qeString& name) {
  return name.HasBuffer() ? std::string_view(static_cast<const char*>(name)) : std::string_view();
}

// One pass over every pin of the board, empty names included: a board has
// hundreds of thousands of pins, and a map node lookup with a copied name
// per pin was most of the power net rules' time.
qePinCounts CountPins(const qeBoardPinView& board) {
  qePinCounts counts;
  for (int32_t c = 0; c < board.GetComponentCount(); ++c) {
    board.AskAhead(c);
    for (int32_t p = 0; p < board.GetPinCount(c); ++p)
      if (board.HasPin(c, p)) ++counts[TextOf(board.GetPinNetName(c, p))];
  }
  return counts;
}

// The count of a net name; a name without text is no key of the count.
int32_t PinsOn(const qePinCounts& counts, const qeString& name) {
  if (!name.HasBuffer()) return 0;
  const auto it = counts.find(TextOf(name));
  return it == counts.end() ? 0 : it->second;
}

qeFoldedName LowerName(const qeString& name) { return qeFoldedName(name, qeFoldedName::LOWER); }

bool ContainsAnyNoCase(const qeString& text, const char* const* words, int count) {
  for (int i = 0; i < count; ++i)
    if (text.FindNoCase(words[i])) return true;
  return false;
}

template <class T>
bool ListHas(const qeContainerLinear<T>& list, const T& value) {
  return list.Find(value) < list.GetCount();
}

}  // namespace

void qeCountPinsPerNet(const qeBoardPinView* board, qeCountMap* counts) {
  if (board == nullptr || counts == nullptr) return;
  for (int32_t c = 0; c < board->GetComponentCount(); ++c)
    for (int32_t p = 0; p < board->GetPinCount(c); ++p)
      if (board->HasPin(c, p)) (*counts)[board->GetPinNetName(c, p)] += 1;
}

// ---- qeMgrPart -------------------------------------------------------------

void qeMgrPart::AddPart(qeCadPart* part) {
  if (m_parts.AddTail(part) == nullptr) {
    delete part;
    return;
  }
  XRegister(part);
}

void qeMgrPart::XRegister(qeCadPart* part) {
  if (part == nullptr || part->GetName().IsEmpty()) return;
  m_partNames.Set(LowerName(part->GetName()).View(), part);
}

qeCadPart* qeMgrPart::FindPart(const qeString& name) const {
  return m_partNames.Find(LowerName(name).View());
}

void qeMgrPart::Reset() {
  while (m_parts.GetCount() > 0) delete m_parts.RemoveHead();
  m_partNames.Clear();
}

void qeMgrPart::Write(qeArchive& archive) const {
  archive << m_parts.GetCount();
  for (auto it = m_parts.GetIterator(); it.GetNode() != nullptr; it++)
    WriteOptionalObject(archive, it.GetNode()->value);
}

void qeMgrPart::Read(qeArchive& archive) {
  const int32_t count = archive.ReadCount(4);
  for (int32_t i = 0; i < count && !archive.HasFailed(); ++i) {
    qeCadPart* part = nullptr;
    qeReadChild(archive, part);
    if (m_parts.AddTail(part) == nullptr) delete part;
  }
  XRebuildNameMap();
}

void qeMgrPart::XRebuildNameMap() {
  m_partNames.Clear();
  for (auto it = m_parts.GetIterator(); it.GetNode() != nullptr; it++) XRegister(it.GetNode()->value);
}

// ---- qeMgrNet: registry ----------------------------------------------------

void qeMgrNet::AddNet(qeCadNet* net) {
  const int32_t before = m_nets.GetCount();
  m_nets.Add(net);
  if (m_nets.GetCount() == before) {
    delete net;
    return;
  }
  if (net != nullptr) XIndexName(net->GetNetName(), net);
}

qeCadNet* qeMgrNet::FindNet(const qeString& name) const {
  if (!name.HasBuffer()) return m_unnamed;
  return m_names.Find(static_cast<const char*>(name));
}

void qeMgrNet::XIndexName(const qeString& name, qeCadNet* net) {
  if (!name.HasBuffer()) {
    m_unnamed = net;
    return;
  }
  // Out of memory the name stays unregistered and is reported, as the
  // library's own containers do.
  m_names.Set(static_cast<const char*>(name), net);
}

void qeMgrNet::XUnindexName(const qeString& name) {
  if (!name.HasBuffer()) {
    m_unnamed = nullptr;
    return;
  }
  m_names.Remove(static_cast<const char*>(name));
}

qeCadNet* qeMgrNet::RemoveNet(const qeString& name) {
  if (name.IsEmpty()) return nullptr;
  qeCadNet* net = FindNet(name);
  if (net == nullptr) return nullptr;
  for (int32_t i = 0; i < m_nets.GetCount(); ++i) {
    if (m_nets.GetAt(i) == net) {
      m_nets.RemoveAt(i);
      break;
    }
  }
  XUnindexName(name);
  // The lists only ever point into the vector.
  m_ground.Remove(net);
  m_power.Remove(net);
  return net;
}

bool qeMgrNet::SetNetType(const qeString& name, const qeString& type) {
  for (int32_t i = 0; i < m_nets.GetCount(); ++i) {
    qeCadNet* net = m_nets.GetAt(i);
    if (net != nullptr && net->GetNetName() == name) {
      net->SetNetType(type);
      return true;
    }
  }
  auto* net = new qeCadNet();
  net->SetNetName(name);
  net->SetNetType(type);
  AddNet(net);
  return false;
}

void qeMgrNet::Reset() {
  for (int32_t i = 0; i < m_nets.GetCount(); ++i) delete m_nets.GetAt(i);
  m_nets.RemoveAll();
  m_names.Clear();
  m_unnamed = nullptr;
  m_ground.RemoveAll();
  m_power.RemoveAll();
}

void qeMgrNet::Write(qeArchive& archive) const {
  archive << m_nets.GetCount();
  for (int32_t i = 0; i < m_nets.GetCount(); ++i) WriteOptionalObject(archive, m_nets.GetAt(i));
}

void qeMgrNet::Read(qeArchive& archive) {
  const int32_t count = archive.ReadCount(4);
  for (int32_t i = 0; i < count && !archive.HasFailed(); ++i) {
    qeCadNet* net = nullptr;
    qeReadChild(archive, net);
    const int32_t before = m_nets.GetCount();
    m_nets.Add(net);
    if (m_nets.GetCount() == before) delete net;
  }
  XRebuildNameMap();
}

void qeMgrNet::XRebuildNameMap() {
  m_names.Clear();
  m_unnamed = nullptr;
  // Without the room the names are registered one by one, each reported if
  // it fails.
  m_names.Reserve(static_cast<size_t>(m_nets.GetCount()));
  for (int32_t i = 0; i < m_nets.GetCount(); ++i) {
    qeCadNet* net = m_nets.GetAt(i);
    if (net != nullptr) XIndexName(net->GetNetName(), net);
  }
}

// ---- qeMgrNet: ground and power nets ---------------------------------------

void qeMgrNet::CollectGroundNets(const qeBoardPinView* board) {
  if (board == nullptr) return;
  XCollectGroundNets(CountPins(*board));
}

void qeMgrNet::XCollectGroundNets(const qePinCounts& counts) {
  static const char* const kGroundWords[] = {"gnd", "ground", "vss"};
  m_ground.RemoveAll();
  for (int32_t i = 0; i < m_nets.GetCount(); ++i) {
    qeCadNet* net = m_nets.GetAt(i);
    if (net != nullptr && ContainsAnyNoCase(net->GetNetName(), kGroundWords, 3)) m_ground.AddTail(net);
  }
  if (m_ground.GetCount() > 0) return;

  // No name says ground: the net most pins are on is taken for it, the
  // name first in byte order on a tie.
  const qePinCounts::value_type* best = nullptr;
  for (const auto& entry : counts) {
    if (entry.first.empty()) continue;
    if (best == nullptr || entry.second > best->second || (entry.second == best->second && entry.first < best->first))
      best = &entry;
  }
  if (best == nullptr) return;
  // The key views a pin's whole name, which ends where its text does.
  if (qeCadNet* net = FindNet(qeString(best->first.data()))) m_ground.AddTail(net);
}

void qeMgrNet::XCountBypasses(const qeBoardPinView& board, const qeCadNet& ground,
                              qeCountMap& bypass) const {
  // By text: a name without any matches an empty one, as their copies did.
  const std::string_view groundName = TextOf(ground.GetNetName());
  for (int32_t c = 0; c < board.GetComponentCount(); ++c) {
    board.AskAhead(c);
    if (board.GetPinCount(c) != 2) continue;
    for (int32_t p = 0; p < 2; ++p) {
      if (!board.HasPin(c, p) || TextOf(board.GetPinNetName(c, p)) != groundName) continue;
      const int32_t other = 1 - p;
      if (!board.HasPin(c, other)) continue;
      const qeString& otherName = board.GetPinNetName(c, other);
      if (!otherName.IsEmpty()) bypass[otherName] += 1;
    }
  }
}

// A net that at least four two-pin parts (bypass capacitors, mostly) tie to
// ground is a supply when it has many pins or a name that reads like one;
// any net with more than 24 pins is taken for a supply as well.
void qeMgrNet::UpdatePowerNetNames(const qeBoardPinView* board) {
  if (board == nullptr) return;
  static const char* const kPowerWords[] = {"+", "-", "v"};
  const qePinCounts pins = CountPins(*board);
  XCollectGroundNets(pins);

  qeCountMap bypass;
  for (auto it = m_ground.GetIterator(); it.GetNode() != nullptr; it++) {
    qeCadNet* ground = it.GetNode()->value;
    ground->SetPower(true);
    XCountBypasses(*board, *ground, bypass);
  }
  for (auto it = bypass.GetIterator(); it.GetNode() != nullptr; it++) {
    if (it.GetNode()->value < 4) continue;
    const qeString& name = it.GetNode()->key;
    qeCadNet* net = FindNet(name);
    if (net == nullptr) continue;
    if (PinsOn(pins, name) >= 10 || ContainsAnyNoCase(name, kPowerWords, 3)) {
      if (!ListHas(m_power, net)) m_power.AddTail(net);
      net->SetPower(true);
    }
  }
  for (int32_t i = 0; i < m_nets.GetCount(); ++i) {
    qeCadNet* net = m_nets.GetAt(i);
    if (net != nullptr && PinsOn(pins, net->GetNetName()) > 24) net->SetPower(true);
  }
}

}  // namespace qeLibrary
