#include "model/qeLibBoard.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "foundation/qeArchive.h"
#include "foundation/qeMemoryPages.h"
#include "foundation/qeObject.h"
#include "geometry/qeMath.h"
#include "model/qeCadPart.h"
#include "model/qeChildWalk.h"
#include "model/qeGbrGroup.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibStack.h"
#include "model/qeLibTie.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTie.h"
#include "model/qeNetTrace.h"
#include "model/qePcbLayer.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbReview.h"
#include "model/qeTypedObject.h"

namespace qeLibrary {

namespace {

bool IsStraightSegment(uint32_t code) {
  return code == QE_TYPE_NETSEG || code == QE_TYPE_NETSEGWIRE || code == QE_TYPE_NETSEGARC;
}

template <class T>
void AddToIndex(qeNetIndex<T>& index, const qeString& net, T* object) {
  qeContainerVector<T*>* list = index.Lookup(net);
  if (list == nullptr) {
    list = new qeContainerVector<T*>();
    index.SetAt(net, list);
  }
  list->Add(object);
}

// 1 and 4094 in the low 12 bits change places; the class bits stay.
int32_t FlipLayer(int32_t layer) {
  const int32_t number = layer & 0xFFF;
  const int32_t cls = layer & ~0xFFF;
  if (number == qeCadPcb::LAYER_TOP) return cls | qeCadPcb::LAYER_BOTTOM;
  if (number == qeCadPcb::LAYER_BOTTOM) return cls | qeCadPcb::LAYER_TOP;
  return layer;
}

// The classes whose Link reads only the board's managers (library, parts,
// nets, layers) and writes only the object and what it owns: placed
// components (but for putting marked children back), vias, pins, labels,
// shapes, dimensions and net objects. Told by exact class, since a derived
// class may link otherwise.
bool LinksAlone(const qeCadPcb& child) {
  const std::type_info& type = typeid(child);
  return type == typeid(qeInstComp) || type == typeid(qeInstPin) || type == typeid(qeInstVia) ||
         type == typeid(qePcbLabel) || type == typeid(qePcbShape) || type == typeid(qePcbDim) ||
         type == typeid(qeNetSeg) || type == typeid(qeNetSegArc) || type == typeid(qeNetSegWire) ||
         type == typeid(qeNetSegGuide) || type == typeid(qeNetTrace) || type == typeid(qeNetFill);
}

// Links the children that link alone; a large board's on a few threads, a
// range each. The answer holds 1 at each placed component whose marked
// children must go back into the board's lists, in the walk that follows.
std::vector<uint8_t> LinkAloneChildren(const qeContainerVector<qeCadPcb*>& children, qeCadPcb* board) {
  const int32_t count = children.GetCount();
  std::vector<uint8_t> remark(static_cast<size_t>(count), 0);
  qeSplitAcrossThreads(count, [&](int32_t from, int32_t to) {
    qeWalkChildRange(children, from, to, [&](qeCadPcb* child, int32_t i) {
      if (!LinksAlone(*child)) return;
      if (typeid(*child) == typeid(qeInstComp))
        remark[static_cast<size_t>(i)] = static_cast<qeInstComp*>(child)->LinkAlone(board) ? 1 : 0;
      else
        child->Link(board);
    });
  });
  return remark;
}

}  // namespace

qeMgrNet* qeGetBoardNets(const qeCadPcb* board) {
  const auto* libBoard = dynamic_cast<const qeLibBoard*>(board);
  return libBoard != nullptr ? libBoard->GetNetManager() : nullptr;
}

qeLibBoard::qeLibBoard() : qeLibComp(nullptr, QE_TYPE_LIBBOARD) { m_selection.SetBoard(this); }

qeLibBoard::~qeLibBoard() { qeLibBoard::Reset(); }

qeContainerVector<qeCadPcb*>& qeLibBoard::XChildren() { return EditChildren(); }

void qeLibBoard::SetLayerManager(qeMgrLayer* layers) {
  if (layers == m_pLayers) return;
  m_ownedLayers.reset();
  m_pLayers = layers;
}

// ---------------------------------------------------------------- record

void qeLibBoard::Write(qeArchive& archive) const {
  qeLibComp::Write(archive);
  archive << static_cast<uint32_t>(m_pLayers != nullptr ? 1 : 0);
  if (m_pLayers != nullptr) m_pLayers->Write(archive);
  archive << m_flag1 << m_flag2;
  archive.WriteFilePath(m_sourceFile);
  archive.WriteSize(m_size);
  qeWriteOptionalList(archive, m_ties);
  archive.WriteStringList(m_texts);
  archive.WritePoint(m_point);
}

void qeLibBoard::Read(qeArchive& archive) {
  // The children are about to be replaced: nothing may keep pointing at
  // them.
  XStopWorker();
  m_connections.Reset();
  const qeContainerVector<qeObjCad*> none;
  m_selection.RebuildFromFlags(&none);
  m_quadTree.RemoveAll();
  m_quadDigestSet = false;
  // The Gerber groups and the guide generators' nodes name old children
  // too; the link steps make them again for the new ones.
  XDeleteGerberGroups();
  qeDeleteGuideGenerators(m_guideGenerators);
  qeLibComp::Read(archive);
  if (archive.HasFailed()) return;
  uint32_t hasLayers = 0;
  archive >> hasLayers;
  if (hasLayers != 0) {
    if (m_pLayers == nullptr) {
      m_ownedLayers = std::make_unique<qeMgrLayer>();
      m_pLayers = m_ownedLayers.get();
    }
    m_pLayers->Read(archive);
  }
  archive >> m_flag1 >> m_flag2;
  archive.ReadFilePath(m_sourceFile);
  archive.ReadSize(m_size);
  for (int32_t i = 0; i < m_ties.GetCount(); ++i) delete m_ties.GetAt(i);
  m_ties.RemoveAll();
  qeReadOptionalList(archive, m_ties);
  archive.ReadStringList(m_texts);
  archive.ReadPoint(m_point);
  XUpdateBoundBox();
  XUpdateQuadTree();
}

void qeLibBoard::ReadObject(qeArchive& archive, qeCadPcb*& slot) {
  ReadRegisteredObject(archive, slot, QE_TYPE_LIBBOARD);
}

// ------------------------------------------------------------- lifecycle

void qeLibBoard::XStopWorker() {
  if (!m_worker) return;
  // The worker walks the children: it must have ended before they go.
  m_worker->RequestStop();
  m_worker->Join(-1);
  m_worker.reset();
}

void qeLibBoard::Reset() {
  XStopWorker();
  // The lists must not outlive the children they hold; the flags of what
  // stays (the design nets) are left alone.
  const qeContainerVector<qeObjCad*> none;
  m_selection.RebuildFromFlags(&none);
  // Points first: they clear what the children keep of them while the
  // children still exist.
  m_connections.Reset();
  m_quadTree.RemoveAll();
  m_quadDigestSet = false;
  qeLibComp::Reset();
  m_pLibrary = nullptr;
  m_pParts = nullptr;
  m_pNets = nullptr;
  m_pLayers = nullptr;
  m_ownedLayers.reset();
  m_flag1 = 0;
  m_flag2 = 0;
  if (m_sourceFile.IsOpen()) m_sourceFile.Close();
  m_sourceFile.SetPath("");
  m_size = qeSize();
  for (int32_t i = 0; i < m_ties.GetCount(); ++i) delete m_ties.GetAt(i);
  m_ties.RemoveAll();
  for (int32_t i = 0; i < m_libTies.GetCount(); ++i) delete m_libTies.GetAt(i);
  m_libTies.RemoveAll();
  m_texts.RemoveAll();
  for (auto it = m_usedAttributes.GetIterator(); it.GetNode() != nullptr; it++)
    delete it.GetNode()->value;
  m_usedAttributes.RemoveAll();
  XDeleteGerberGroups();
  qeDeleteGuideGenerators(m_guideGenerators);
}

void qeLibBoard::XDeleteGerberGroups() {
  if (m_pGerberGroups == nullptr) return;
  for (auto it = m_pGerberGroups->GetIterator(); it.GetNode() != nullptr; it++)
    delete it.GetNode()->value;
  delete m_pGerberGroups;
  m_pGerberGroups = nullptr;
}

qeLibBoard* qeLibBoard::Clone() const {
  auto* copy = new qeLibBoard();
  copy->qePcbLib::CopyFrom(*this);
  return copy;
}

qeLibBoard::GroupList& qeLibBoard::GetGerberGroups() {
  if (m_pGerberGroups == nullptr) m_pGerberGroups = new GroupList();
  return *m_pGerberGroups;
}

plat::Thread& qeLibBoard::GetWorker() {
  if (!m_worker) m_worker = std::make_unique<plat::Thread>();
  return *m_worker;
}

void qeLibBoard::AddTie(qeNetTie* tie) {
  if (tie != nullptr) tie->SetOwner(this);
  m_ties.Add(tie);
}

void qeLibBoard::AddLibTie(qeLibTie* tie) {
  if (tie == nullptr) return;
  tie->SetOwner(this);
  m_libTies.Add(tie);
}

// --------------------------------------------------------------- children

std::vector<uint8_t> qeLibBoard::XLinkAloneAndFileComponents(const qeContainerVector<qeCadPcb*>& children,
                                                              qeCadPcb* board) {
  // Only a board large enough to link on several threads gains from one
  // more.
  if (children.GetCount() < 2 * qeItemsPerThread) {
    FileComponents();
    return LinkAloneChildren(children, board);
  }
  // A failure of either passes on; the filer is waited for also when the
  // link throws.
  qeSideWork filer;
  if (!filer.Start([this] { FileComponents(); })) FileComponents();
  std::vector<uint8_t> remark = LinkAloneChildren(children, board);
  filer.Finish();
  return remark;
}

void qeLibBoard::Link(qeCadPcb* board) {
  const qeMgrLayer* layers = board != nullptr ? board->GetLayerManager() : nullptr;
  if (layers == nullptr) return;
  for (auto it = layers->GetLayerIterator(); it.GetNode() != nullptr; it++)
    if (qePcbLayer* layer = it.GetNode()->value) layer->Link(board);
  // The maps are rebuilt from the children, so a second link lists nothing
  // twice.
  ClearNameMaps();
  const auto& children = GetChildren();
  // Every object carrying a mode bit moves to the end of that mode's list,
  // children in order and then the highlighted nets. The carriers of all
  // four modes are noted on the walk that registers the children.
  const int kModes[] = {1, 2, 4, 8};
  std::vector<qeObjCad*> carriers[4];
  // The children that link on their own are linked first, side by side on
  // a large board; then one walk in child order registers every child,
  // links the others and puts marked component children back: the lists
  // and maps come out as when each child was registered and linked in turn.
  // The components are filed under their designators meanwhile, on a
  // thread of their own: filing reads designators and writes the
  // designator table, which no link that runs alone reads or writes, and
  // hashing a board's designators waits on memory about as long as linking
  // the children does.
  const std::vector<uint8_t> remark = XLinkAloneAndFileComponents(children, board);
  const int32_t count = children.GetCount();
  for (int32_t i = 0; i < count; ++i) {
    // A component's designator lies elsewhere, asked for once the
    // component's own line is in: the component is no longer hashed here,
    // but the texts read in after the designator (the names of the via
    // that follows, which this walk compares) share its lines, and without
    // it those comparisons wait on memory instead.
    if (i + 16 < count) qeAskLines(children.GetAt(i + 16), 128);
    if (i + 8 < count) {
      const qeCadPcb* ahead = children.GetAt(i + 8);
      if (const qeInstComp* comp = qeAskAhead::AsComponent(ahead))
        __builtin_prefetch(comp->GetRefDes().GetText());
      // A via is filed under its padstack name, compared byte by byte
      // with the names already filed: its bytes are asked for too.
      else if (ahead != nullptr && ahead->GetTypeCode() == QE_TYPE_INSTVIA)
        __builtin_prefetch(static_cast<const qeInstVia*>(ahead)->GetGeometryName().GetText());
    }
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    RegisterFiledChild(child);
    if (!LinksAlone(*child))
      child->Link(board);
    else if (remark[static_cast<size_t>(i)] != 0)
      static_cast<qeInstComp*>(child)->RemarkChildren(board);
    for (int m = 0; m < 4; ++m)
      if ((child->GetFlags() & static_cast<uint32_t>(kModes[m])) != 0) carriers[m].push_back(child);
  }
  if (m_pNets != nullptr) {
    const auto& nets = m_pNets->GetNets();
    for (int32_t i = 0; i < nets.GetCount(); ++i) {
      qeCadNet* net = nets.GetAt(i);
      if (net != nullptr && (net->GetFlags() & qeObjCad::FLAG_HIGHLIGHTED) != 0) carriers[1].push_back(net);
    }
  }
  // One pass per list: a board read back with most of its objects hidden
  // would otherwise walk the list once per object.
  for (int m = 0; m < 4; ++m) {
    if (carriers[m].empty()) continue;
    const std::unordered_set<const qeObjCad*> moving(carriers[m].begin(), carriers[m].end());
    qeMgrObjCad::ObjectList& list = *m_selection.GetList(kModes[m]);
    qeMgrObjCad::ObjectList rebuilt;
    for (auto* node = list.GetHead(); node != nullptr; node = node->next)
      if (moving.count(node->value) == 0) rebuilt.AddTail(node->value);
    for (qeObjCad* object : carriers[m]) rebuilt.AddTail(object);
    list = rebuilt;
  }
}

namespace {

// A review comment, its markup and its replies with theirs: all of it goes
// when the comment is deleted.
void GatherReview(const qePcbReview& review, std::vector<qeObjCad*>& out) {
  for (int32_t i = 0; i < review.GetMarkupShapes().GetCount(); ++i)
    out.push_back(review.GetMarkupShapes().GetAt(i));
  for (int32_t i = 0; i < review.GetMarkupDims().GetCount(); ++i)
    out.push_back(review.GetMarkupDims().GetAt(i));
  for (int32_t i = 0; i < review.GetReplies().GetCount(); ++i) {
    qePcbReview* reply = review.GetReplies().GetAt(i);
    if (reply == nullptr) continue;
    out.push_back(reply);
    GatherReview(*reply, out);
  }
}

}  // namespace

void qeLibBoard::XUnselect(qeCadPcb* object) {
  // The object leaves the lists with everything deleted along with it that
  // a pick or a command may have listed on its own (null entries are never
  // listed, so they may stand in the vector).
  std::vector<qeObjCad*> gone{object};
  if (object->GetTypeCode() == QE_TYPE_INSTCOMP) {
    // The pins, labels and dimensions go with their component.
    const auto* comp = static_cast<const qeInstComp*>(object);
    for (int32_t i = 0; i < comp->GetPins().GetCount(); ++i)
      gone.push_back(comp->GetPins().GetAt(i));
    for (int32_t i = 0; i < comp->GetLabels().GetCount(); ++i)
      gone.push_back(comp->GetLabels().GetAt(i));
    for (int32_t i = 0; i < comp->GetDimensions().GetCount(); ++i)
      gone.push_back(comp->GetDimensions().GetAt(i));
  } else if (object->GetTypeCode() == QE_TYPE_PCBREVIEW) {
    if (const auto* review = dynamic_cast<const qePcbReview*>(object)) GatherReview(*review, gone);
  }
  m_selection.RemoveObjects(gone);
}

bool qeLibBoard::AddChild(qeCadPcb* object) {
  if (!qeLibComp::AddChild(object)) return false;
  if (m_followEdits) XUpdateQuadTree();
  return true;
}

void qeLibBoard::XForgetChild(qeCadPcb* object) {
  XUnselect(object);
  UnregisterChild(object);
  m_connections.ForgetObject(object);
  qeForgetGuideTraces(m_guideGenerators, {object});
  qeLeaveGerberGroups({object});
}

bool qeLibBoard::RemoveChild(qeCadPcb* object) {
  if (object == nullptr) return false;
  auto& children = XChildren();
  int32_t index = -1;
  for (int32_t i = 0; i < children.GetCount() && index < 0; ++i)
    if (children.GetAt(i) == object) index = i;
  // Only children are the board's to delete.
  if (index < 0) return false;
  children.RemoveAt(index);
  XForgetChild(object);
  delete object;
  XUpdateBoundBox();
  if (m_followEdits) XUpdateQuadTree();
  return true;
}

bool qeLibBoard::RemoveChildAt(qeCadPcb* object, int32_t index) {
  auto& children = XChildren();
  if (object == nullptr || index < 0 || index >= children.GetCount() ||
      children.GetAt(index) != object)
    return false;
  children.GetAt(index) = nullptr;
  XForgetChild(object);
  delete object;
  if (m_followEdits) XUpdateQuadTree();
  return true;
}

void qeLibBoard::CompactChildren() {
  auto& children = XChildren();
  int32_t kept = 0;
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (children.GetAt(i) != nullptr) children.GetAt(kept++) = children.GetAt(i);
  while (children.GetCount() > kept) children.RemoveAt(children.GetCount() - 1);
}

namespace {

// Mixes what a board's quadtree is built from into two independent 64-bit
// sums.
struct DigestMixer {
  uint64_t a = 0x9E3779B97F4A7C15ull, b = 0xC2B2AE3D27D4EB4Full;
  void Add(uint64_t v) {
    a = (a ^ v) * 0xFF51AFD7ED558CCDull;
    a ^= a >> 32;
    b = (b + v) * 0xC4CEB9FE1A85EC53ull;
    b ^= b >> 29;
  }
  void AddBox(const qeRect& box) {
    for (const double v : {box.x1, box.y1, box.x2, box.y2}) {
      uint64_t bits = 0;
      std::memcpy(&bits, &v, sizeof bits);
      Add(bits);
    }
  }
  void AddChild(const qeCadPcb* child) {
    Add(reinterpret_cast<uintptr_t>(child));
    if (child != nullptr) AddBox(child->GetBoundBox());
  }
};

// The digest of the root box and the children, handing each child to
// `visit` after it is mixed in. The boxes lie scattered over the heap, one
// object apart: the box `ahead` children on is asked for while this one is
// read (the less a visit does, the further ahead).
template <class Visit>
DigestMixer DigestChildren(const qeRect& root, const qeContainerVector<qeCadPcb*>& children, int32_t ahead,
                           Visit visit) {
  DigestMixer mixer;
  mixer.AddBox(root);
  const int32_t count = children.GetCount();
  mixer.Add(static_cast<uint64_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    if (i + ahead < count && children.GetAt(i + ahead) != nullptr)
      __builtin_prefetch(&children.GetAt(i + ahead)->GetBoundBox());
    mixer.AddChild(children.GetAt(i));
    visit(children.GetAt(i));
  }
  return mixer;
}

}  // namespace

qeLibBoard::QuadDigest qeLibBoard::XQuadDigest() const {
  const DigestMixer mixer = DigestChildren(GetBoundBox(), GetChildren(), 64, [](const qeCadPcb*) {});
  return {mixer.a, mixer.b};
}

void qeLibBoard::XUpdateQuadTree() {
  m_followEdits = true;
  // The tree follows from the root box and the children's addresses and
  // boxes, in order: when none of them changed since it was built, a
  // rebuild would make the same tree (the link steps ask for three in a
  // row, each freeing and allocating a node per object). A tree built
  // here has its digest taken on the way.
  if (m_quadDigestSet && m_quadTree.GetRoot() != nullptr && XQuadDigest() == m_quadDigest) return;
  m_quadTree.RemoveAll();
  if (m_holdQuadTree) return;
  m_quadTree.SetQueryMode(3);
  // A whole board holds far more objects than a footprint: larger leaves
  // keep the tree shallow.
  m_quadTree.SetLeafCapacity(100);
  m_quadTree.SetRoot(GetBoundBox());
  const DigestMixer mixer =
      DigestChildren(GetBoundBox(), GetChildren(), 16, [this](qeCadPcb* child) { m_quadTree.Insert(child); });
  m_quadDigest = {mixer.a, mixer.b};
  m_quadDigestSet = true;
}

void qeLibBoard::XUpdateQuadTreeFor(qeCadPcb* child) {
  if (!m_followEdits || m_quadTree.GetRoot() == nullptr) {
    XUpdateQuadTree();
    return;
  }
  if (child == nullptr) return;
  // The tree now differs from a rebuild's in its order.
  m_quadDigestSet = false;
  m_quadTree.Remove(child);
  m_quadTree.Insert(child);
}

// ---------------------------------------------------------------- queries

int qeLibBoard::GetConductorLayerCount() const {
  return m_pLayers != nullptr ? m_pLayers->GetConductorLayerCount() : -1;
}

qePcbLayer* qeLibBoard::FindLayer(int32_t layerId) const {
  return m_pLayers != nullptr ? m_pLayers->FindLayer(static_cast<uint32_t>(layerId)) : nullptr;
}

const qeGbrAperture* qeLibBoard::FindAperture(int32_t dcode, int32_t layerId) const {
  return m_pLayers != nullptr ? m_pLayers->FindAperture(static_cast<uint32_t>(layerId), dcode)
                              : nullptr;
}

qeContainerVector<qeNetFill*>* qeLibBoard::GetFills(qeContainerVector<qeNetFill*>* fills) const {
  if (fills == nullptr) return nullptr;
  fills->RemoveAll();
  const auto& children = GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (children.GetAt(i) != nullptr && children.GetAt(i)->GetTypeCode() == QE_TYPE_NETFILL)
      fills->Add(static_cast<qeNetFill*>(children.GetAt(i)));
  return fills;
}

qeContainerLinear<qeInstComp*>* qeLibBoard::GetComponents(
    qeContainerLinear<qeInstComp*>* comps) const {
  if (comps == nullptr) return nullptr;
  comps->RemoveAll();
  const auto& children = GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (children.GetAt(i) != nullptr && children.GetAt(i)->GetTypeCode() == QE_TYPE_INSTCOMP)
      comps->AddTail(static_cast<qeInstComp*>(children.GetAt(i)));
  return comps;
}

namespace {

// Walks children for GetUsedLayers; each library component and padstack is
// visited once per orientation.
class UsedLayerWalk {
 public:
  explicit UsedLayerWalk(qeContainerMap<int32_t, bool>& layers) : m_layers(layers) {}

  void Walk(const qeContainerVector<qeCadPcb*>& children, bool flipped) {
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      const qeCadPcb* child = children.GetAt(i);
      if (child == nullptr) continue;
      const uint32_t code = child->GetTypeCode();
      if (code == QE_TYPE_INSTCOMP) {
        XComponent(static_cast<const qeInstComp*>(child), flipped);
      } else if (code == QE_TYPE_INSTPIN || code == QE_TYPE_INSTVIA) {
        XPadstack(static_cast<const qeInstVia*>(child), flipped);
      } else {
        m_layers.SetAt(flipped ? FlipLayer(child->GetLayer()) : child->GetLayer(), true);
      }
    }
  }

 private:
  void XComponent(const qeInstComp* component, bool flipped) {
    const qeLibComp* item = component->GetLibComp();
    if (item == nullptr) return;
    const bool turned = component->IsMirrored() ? !flipped : flipped;
    qeString key = item->GetName();
    key += turned ? "_BTM" : "_TOP";
    key += "_UsedLayerCheck";
    if (m_seen.Contains(key)) return;
    m_seen.SetAt(key, true);
    Walk(item->GetChildren(), turned);
  }

  void XPadstack(const qeInstVia* via, bool flipped) {
    const qeLibStack* stack = via->GetLibStack();
    if (stack == nullptr) return;
    const bool turned = via->IsMirrored() != flipped;
    qeString key = stack->GetName();
    qeString span;
    span.Format("_%d_", via->GetSpanIndex());
    key += span;
    key += flipped ? "_BTM" : "_TOP";
    key += "_UsedLayerCheck";
    if (m_seen.Contains(key)) return;
    m_seen.SetAt(key, true);
    for (auto it = stack->GetPads().GetIterator(); it.GetNode() != nullptr; it++) {
      const auto layer = static_cast<int32_t>(it.GetNode()->key);
      m_layers.SetAt(turned ? FlipLayer(layer) : layer, true);
    }
  }

  qeContainerMap<int32_t, bool>& m_layers;
  qeContainerMap<qeString, bool> m_seen;
};

}  // namespace

void qeLibBoard::GetUsedLayers(qeContainerMap<int32_t, bool>& layers) const {
  layers.RemoveAll();
  const int n = GetConductorLayerCount();
  for (int layer = 1; layer < n; ++layer) layers.SetAt(layer, true);
  if (n > 0) layers.SetAt(LAYER_BOTTOM, true);
  UsedLayerWalk(layers).Walk(GetChildren(), false);
}

qeCadNet* qeLibBoard::FindNetByPinKeys(const qeContainerMap<qeString, qeString>& keys) const {
  const auto& children = GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
    const auto* component = static_cast<const qeInstComp*>(child);
    const qeString refDes = component->GetRefDes();
    if (refDes.IsEmpty()) continue;
    const auto& pins = component->GetPins();
    for (int32_t k = 0; k < pins.GetCount(); ++k) {
      const qeInstPin* pin = pins.GetAt(k);
      if (pin == nullptr || pin->GetPinNumber().IsEmpty() || pin->GetNetName().IsEmpty())
        continue;
      qeString key;
      key.Format("%s.%s", refDes.GetText(), pin->GetPinNumber().GetText());
      if (!keys.Contains(key)) continue;
      return m_pNets != nullptr ? m_pNets->FindNet(pin->GetNetName()) : nullptr;
    }
  }
  return nullptr;
}

void qeLibBoard::CollectPinsAndViasByNet(qeNetIndex<qeInstVia>& index) const {
  const auto& children = GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    const uint32_t code = child->GetTypeCode();
    if (code == QE_TYPE_INSTCOMP) {
      const auto* component = static_cast<const qeInstComp*>(child);
      if (!component->IsPlaced()) continue;
      const auto& pins = component->GetPins();
      for (int32_t k = 0; k < pins.GetCount(); ++k)
        if (qeInstPin* pin = pins.GetAt(k)) AddToIndex<qeInstVia>(index, pin->GetNetName(), pin);
    } else if (code == QE_TYPE_INSTPIN || code == QE_TYPE_INSTVIA) {
      auto* via = static_cast<qeInstVia*>(child);
      AddToIndex(index, via->GetNetName(), via);
    }
  }
}

void qeLibBoard::CollectSegmentsByNet(qeNetIndex<qeNetSeg>& index) const {
  const auto& children = GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || !IsStraightSegment(child->GetTypeCode())) continue;
    auto* segment = static_cast<qeNetSeg*>(child);
    AddToIndex(index, segment->GetNetName(), segment);
  }
}

void qeLibBoard::CollectTracesByNet(qeNetIndex<qeNetTrace>& index) const {
  const auto& children = GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_NETTRACE) continue;
    auto* trace = static_cast<qeNetTrace*>(child);
    AddToIndex(index, trace->GetNetName(), trace);
  }
}

void qeLibBoard::CollectFillsByNet(qeNetIndex<qeNetFill>& index) const {
  const auto& children = GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_NETFILL) continue;
    auto* fill = static_cast<qeNetFill*>(child);
    AddToIndex(index, fill->GetNetName(), fill);
  }
}

qeInstVia* qeLibBoard::FindOrAddVia(const qeString& netName, qeLibStack* padstack,
                                    int32_t spanIndex, double x, double y) {
  if (padstack == nullptr) return nullptr;
  if (const ViaList* vias = FindVias(padstack->GetName())) {
    for (int32_t i = 0; i < vias->GetCount(); ++i) {
      qeInstVia* via = vias->GetAt(i);
      if (via == nullptr) continue;
      const qePoint at = via->GetOrigin();
      if (std::fabs(at.x - x) < QE_TOLERANCE && std::fabs(at.y - y) < QE_TOLERANCE &&
          via->GetSpanIndex() == spanIndex)
        return via;
    }
  }
  auto* via = dynamic_cast<qeInstVia*>(padstack->CreateInstance(x, y, 0, false, false));
  if (via == nullptr) return nullptr;
  via->SetSpanIndex(spanIndex);
  via->SetNetName(netName);
  if (!AddChild(via)) {
    // The component container keeps what it was given even when it refuses
    // its type; take it out again before it goes.
    RemoveChild(via);
    return nullptr;
  }
  return via;
}

void qeLibBoard::AddUsedAttribute(uint32_t typeCode, const qeString& key) {
  qeContainerMap<qeString, bool>* names = m_usedAttributes.Lookup(typeCode);
  if (names == nullptr) {
    names = new qeContainerMap<qeString, bool>();
    m_usedAttributes.SetAt(typeCode, names);
  }
  names->SetAt(key, true);
}

void qeLibBoard::AddPartForLibComp(const qeLibComp* component) {
  if (m_pParts == nullptr || component == nullptr) return;
  if (((static_cast<uint32_t>(component->GetKind()) >> 24) & 0xFF) == KIND_SUB_BOARD_BYTE) return;
  if (component->IsEmpty() || component->GetName().IsEmpty()) return;
  qeString key = component->GetName();
  key.MakeUpper();
  qeString partName = m_partNames.Lookup(key);
  if (partName.IsEmpty()) {
    partName = component->GetName();
    m_partNames.SetAt(key, partName);
  }
  if (m_pParts->FindPart(partName) != nullptr) return;
  auto* part = new qeCadPart();
  part->SetName(partName);
  part->SetTypeText("U");
  part->SetGeometry(0, component->GetName());
  m_pParts->AddPart(part);
}

void qeLibBoard::DeleteSelectedMarkups() {
  std::vector<qeObjCad*> selected;
  if (const qeMgrObjCad::ObjectList* list = m_selection.GetList(1))
    for (auto* node = list->GetHead(); node != nullptr; node = node->next)
      selected.push_back(node->value);
  m_selection.ClearMode(1);
  m_selection.ClearMode(16);
  for (qeObjCad* object : selected) {
    if (object == nullptr) continue;
    const uint32_t code = object->GetTypeCode();
    if (code != QE_TYPE_PCBSHAPE && code != QE_TYPE_PCBDIM) continue;
    auto* markup = dynamic_cast<qeCadPcb*>(object);
    if (markup == nullptr) continue;
    qeObject* owner = markup->GetOwner();
    if (code == QE_TYPE_PCBDIM && owner == this) {
      RemoveChild(markup);
      continue;
    }
    auto* review = dynamic_cast<qePcbReview*>(owner);
    if (review == nullptr) continue;
    // Still listed under its other bits (highlight, mark, ...): it leaves
    // those lists before it goes.
    m_selection.RemoveObject(markup);
    review->RemoveMarkup(markup);
  }
}

// ----------------------------------------------------------------- layers

void qeLibBoard::RenumberLayer(int32_t from, int32_t to) {
  const auto& children = GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (qeCadPcb* child = children.GetAt(i); child != nullptr && child->GetLayer() == from)
      child->SetLayer(to);
  if (m_drillLayers.Contains(from)) {
    m_drillLayers.RemoveKey(from);
    m_drillLayers.SetAt(to, true);
  }
}

void qeLibBoard::XMoveLayer(int32_t from, int32_t to) {
  RenumberLayer(from, to);
  if (m_pLayers == nullptr) return;
  m_pLayers->ChangeLayerId(static_cast<uint32_t>(from), static_cast<uint32_t>(to));
  // The Gerber objects find their apertures under their layer's id.
  m_pLayers->MoveApertureLists(static_cast<uint32_t>(from), static_cast<uint32_t>(to));
}

void qeLibBoard::DemoteBottomLayer() {
  const int n = GetConductorLayerCount();
  if (n <= 1 || FindLayer(LAYER_BOTTOM) == nullptr) return;
  XMoveLayer(LAYER_BOTTOM, n);
}

void qeLibBoard::RemoveLayerObjects(int32_t layerId) {
  auto& children = XChildren();
  // A Gerber layer is often one large group: its draws leave it together
  // rather than each with a walk of the group.
  std::vector<qeCadPcb*> doomed;
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (qeCadPcb* child = children.GetAt(i); child != nullptr && child->GetLayer() == layerId)
      doomed.push_back(child);
  qeLeaveGerberGroups(doomed);
  for (int32_t i = children.GetCount() - 1; i >= 0; --i) {
    qeCadPcb* child = children.GetAt(i);
    if (child != nullptr && child->GetLayer() == layerId) RemoveChildAt(child, i);
  }
  int32_t kept = 0;
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (children.GetAt(i) != nullptr) children.GetAt(kept++) = children.GetAt(i);
  while (children.GetCount() > kept) children.RemoveAt(children.GetCount() - 1);
}

bool qeLibBoard::RemoveLayer(qePcbLayer* layer) {
  if (layer == nullptr || m_pLayers == nullptr) return false;
  m_followEdits = false;
  for (int mode : {8, 2, 4, 1, 16, 128, 32}) m_selection.ClearMode(mode);
  const int32_t d = layer->GetLayer();
  RemoveLayerObjects(d);
  m_pLayers->RemoveLayer(layer);
  m_pLayers->RemoveApertureLists(static_cast<uint32_t>(d));
  const int n = GetConductorLayerCount();
  if (d == LAYER_BOTTOM) {
    if (n != 1) XMoveLayer(n, LAYER_BOTTOM);
  } else {
    for (int b = d; b <= n; ++b) {
      if (n == 1 && d == 1)
        XMoveLayer(LAYER_BOTTOM, 1);
      else if (b == n)
        XMoveLayer(b + 1, LAYER_BOTTOM);
      else
        XMoveLayer(b + 1, b);
    }
  }
  XUpdateBoundBox();
  XUpdateQuadTree();
  return true;
}

// ------------------------------------------------------------ connections

void qeLibBoard::UpdateNetConnections() {
  // A board's worth of points is made here, while the quadtree's nodes may
  // be made beside: their ids come a run at a time.
  const qeObjectIdRun ids;
  m_connections.Reset();
  m_connections.SetLayerCount(GetConductorLayerCount());
  // One walk over the children sorts out those that make points: first the
  // pins and vias, then the trace and guide ends, each in child order. It
  // reads the type alone: only the child's first line is asked for ahead.
  const auto& children = GetChildren();
  const int32_t count = children.GetCount();
  std::vector<qeCadPcb*> pads;
  std::vector<qeCadPcb*> ends;
  size_t positions = 0;
  size_t padPositions = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (i + 16 < count) __builtin_prefetch(children.GetAt(i + 16));
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    const uint32_t code = child->GetTypeCode();
    if (code == QE_TYPE_INSTPIN || code == QE_TYPE_INSTVIA) {
      pads.push_back(child);
      ++padPositions;
    } else if (code == QE_TYPE_INSTCOMP) {
      pads.push_back(child);
      padPositions += static_cast<size_t>(static_cast<qeInstComp*>(child)->GetPins().GetCount());
    } else if (code == QE_TYPE_NETTRACE || code == QE_TYPE_NETSEGGUIDE) {
      ends.push_back(child);
      positions += 2;
    }
  }
  positions += padPositions;
  // At most one position per pin, via and end: the index takes its room
  // once instead of regrowing.
  m_connections.ReservePositions(static_cast<int32_t>(std::min<size_t>(positions, INT32_MAX)));
  // Nearly every pin and via makes a point of its own, while most trace and
  // guide ends meet one: room, and pages, for the pins' and vias' points.
  const std::unique_ptr<qePagesAhead> pointPages =
      m_connections.ReservePoints(static_cast<int32_t>(std::min<size_t>(padPositions, INT32_MAX)));
  const size_t padCount = pads.size();
  // Most pins and vias find no point at their position yet: the index slot
  // their lookup reads is asked for two places ahead, their lines having
  // come four on.
  auto askPads = [&](size_t k) {
    if (k >= padCount) return;
    if (pads[k]->GetTypeCode() != QE_TYPE_INSTCOMP) {
      const qePoint at = static_cast<const qeInstVia*>(pads[k])->GetOrigin();
      m_connections.AskPosition(at.x, at.y, 0);
      return;
    }
    const auto& pins = static_cast<const qeInstComp*>(pads[k])->GetPins();
    for (int32_t p = 0; p < pins.GetCount() && p < 8; ++p) {
      if (const qeInstPin* pin = pins.GetAt(p)) {
        const qePoint at = pin->GetOrigin();
        m_connections.AskPosition(at.x, at.y, 0);
      }
    }
  };
  for (size_t j = 0; j < padCount; ++j) {
    qeAskAhead::Step(pads, static_cast<int64_t>(j), static_cast<int64_t>(padCount));
    askPads(j + 2);
    qeCadPcb* child = pads[j];
    if (child->GetTypeCode() == QE_TYPE_INSTCOMP)
      m_connections.AddComponentPins(static_cast<qeInstComp*>(child));
    else
      m_connections.AddVia(static_cast<qeInstVia*>(child));
  }
  const size_t endCount = ends.size();
  // A guide's ends are looked up by position, each lookup a chain of reads
  // scattered over the index: those of the guides ahead are asked for a
  // link at a time, 12, 8 and 4 places on (their lines came 16 on).
  auto askGuideEnds = [&](size_t k, int step) {
    if (k >= endCount || ends[k]->GetTypeCode() != QE_TYPE_NETSEGGUIDE) return;
    const auto* guide = static_cast<const qeNetSegGuide*>(ends[k]);
    m_connections.AskPosition(guide->start.x, guide->start.y, step);
    m_connections.AskPosition(guide->end.x, guide->end.y, step);
  };
  for (size_t j = 0; j < endCount; ++j) {
    qeAskAhead::Step(ends, static_cast<int64_t>(j), static_cast<int64_t>(endCount));
    askGuideEnds(j + 12, 0);
    askGuideEnds(j + 8, 1);
    askGuideEnds(j + 4, 2);
    qeCadPcb* child = ends[j];
    if (child->GetTypeCode() == QE_TYPE_NETTRACE)
      m_connections.AddTraceEnds(static_cast<qeNetTrace*>(child));
    else
      m_connections.AddGuideEnds(static_cast<qeNetSegGuide*>(child));
  }
}

// ------------------------------------------------------------ link steps

int32_t qeLibBoard::XGenerateNetTrace(const qeString* netName) {
  // BoardStation writes mil coordinates with stray digits past the second
  // decimal, so ends that should meet only do after rounding.
  const bool rounding = ((GetDesignKind() >> 16) & 0xFF) == 0x02 && GetUnit() == 0;
  // The old traces are deleted: nothing may keep pointing at them.
  const bool hadPoints = m_connections.GetPositionCount() > 0;
  XForgetDerived();
  // The quadtree is rebuilt once at the end, not once per new trace: that
  // would be quadratic on a large board that follows edits.
  const int32_t made = qeGenerateNetTraces(
      XChildren(), netName, rounding, [this](qeCadPcb* child) { qeLibComp::AddChild(child); },
      [this](const std::vector<qeObjCad*>& gone) {
        m_selection.RemoveObjects(gone);
        qeForgetGuideTraces(m_guideGenerators, gone);
        // A segment moved to a net that is not rebuilt still names its old
        // trace; the traces let go of their segments before they go.
        for (qeObjCad* trace : gone) m_connections.ForgetObject(static_cast<qeCadPcb*>(trace));
      });
  if (m_followEdits) XUpdateQuadTree();
  if (hadPoints) UpdateNetConnections();
  return made;
}

int32_t qeLibBoard::XGenerateGuide(const qeString* netName,
                                   const qeContainerMap<qeString, bool>* skip) {
  const int32_t made = XMakeGuides(netName, skip);
  UpdateNetConnections();
  return made;
}

int32_t qeLibBoard::XMakeGuides(const qeString* netName, const qeContainerMap<qeString, bool>* skip) {
  // The old guides are deleted: nothing may keep pointing at them.
  XForgetDerived();
  const int32_t made = qeGenerateGuides(
      XChildren(), netName, skip, GetConductorLayerCount(), m_guideGenerators, m_pNets,
      [this](qeCadPcb* child) { qeLibComp::AddChild(child); },
      [this](const std::vector<qeObjCad*>& gone) { m_selection.RemoveObjects(gone); });
  if (m_followEdits) XUpdateQuadTree();
  return made;
}

void qeLibBoard::XForgetDerived() {
  // The connection points name the traces and guides they join, and
  // clearing them touches those objects, so they go while the objects still
  // exist.
  m_connections.Reset();
}

void qeLibBoard::XLinkCadNet() { qeLinkCadNets(GetChildren(), m_pNets); }

void qeLibBoard::ConnectGerberObjects() {
  XStopWorker();
  GroupList& groups = GetGerberGroups();
  const int layerCount = GetConductorLayerCount();
  m_worker = std::make_unique<plat::Thread>();
  const bool started = m_worker->Start([this, &groups, layerCount](const plat::StopToken&) {
    qeBuildGerberGroups(GetChildren(), layerCount, groups);
    return uint32_t{0};
  });
  // Without a thread the grouping still has to happen; the caller waits
  // either way.
  if (!started) {
    qeBuildGerberGroups(GetChildren(), layerCount, groups);
    return;
  }
  m_worker->Join(-1);
}

void qeLibBoard::AddUsingAttributes() {
  qeAddUsingAttributes(GetChildren(), [this](uint32_t typeCode, const qeString& key) {
    AddUsedAttribute(typeCode, key);
  });
}

}  // namespace qeLibrary
