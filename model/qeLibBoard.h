// qeLibBoard, the board design: a library component whose children are every
// placed object of a board, with the managers, indexes and stored extras the
// board keeps around them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/qeContainerLinear.h"
#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeFile.h"
#include "foundation/qeString.h"
#include "geometry/qePoint.h"
#include "geometry/qeSize.h"
#include "model/qeBoardLink.h"
#include "model/qeContainerQuad.h"
#include "model/qeLibComp.h"
#include "model/qeMgrConnection.h"
#include "model/qeMgrObjCad.h"
#include "platform/thread.h"

namespace qeLibrary {

class qeCadNet;
class qeGbrAperture;
class qeGbrGroup;
class qeInstComp;
class qeInstPin;
class qeInstVia;
class qeLibStack;
class qeLibTie;
class qeMgrLayer;
class qeMgrNet;
class qeMgrPart;
class qeMgrPcbLib;
class qeNetFill;
class qeNetSeg;
class qeNetTie;
class qeNetTrace;
class qePcbLayer;

// Children of one kind gathered per net name; the vectors are the caller's.
template <class T>
using qeNetIndex = qeContainerMap<qeString, qeContainerVector<T*>*>;

class qeLibBoard : public qeLibComp {
 public:
  using GroupList = qeContainerLinear<qeGbrGroup*>;

  qeLibBoard();
  ~qeLibBoard() override;

  // The library-component record (children without derived traces), then
  // the layer manager (presence word and record), the two stored flags, the
  // source file path, the size, the tie list, the text list and the point.
  void Write(qeArchive& archive) const override;
  // Reads that record; a layer manager is created when the record has one
  // and the board has none (the board then owns it). Ends with the box and
  // the quadtree rebuilt.
  void Read(qeArchive& archive) override;
  // Children deleted and maps emptied; manager pointers null (a layer
  // manager the board made itself is deleted); flags, file, size, ties,
  // texts, used attribute names and Gerber groups cleared. A running worker
  // is asked to stop and joined before anything it may use goes away.
  void Reset() override;
  // With a board that has a layer manager: links the layers, registers and
  // links every child, and rebuilds the selection lists from the children's
  // flags and the highlighted nets.
  void Link(qeCadPcb* board) override;
  // Adds through the library component; rebuilds the quadtree when
  // following edits.
  bool AddChild(qeCadPcb* object) override;
  // Removes and deletes a child; it leaves the name maps, the selection
  // lists and the connection points too. An object that is not a child is
  // neither removed nor deleted, and the answer is false.
  bool RemoveChild(qeCadPcb* object) override;
  // Deletes the child at the index and leaves its slot null (the vector
  // keeps its length). False, deleting nothing, when the slot does not hold
  // the object.
  bool RemoveChildAt(qeCadPcb* object, int32_t index);
  // Drops the null slots that RemoveChildAt leaves, keeping the order of
  // the rest; one pass over the children.
  void CompactChildren();
  bool IsEmpty() const override { return false; }
  // A board with the library-item fields only: no children, managers, maps
  // or lists.
  qeLibBoard* Clone() const override;

  qeMgrLayer* GetLayerManager() const override { return m_pLayers; }
  // Not owned; the board keeps the pointer only.
  void SetLayerManager(qeMgrLayer* layers);
  qeMgrPcbLib* GetLibraryManager() const override { return m_pLibrary; }
  void SetLibraryManager(qeMgrPcbLib* library) { m_pLibrary = library; }
  qeMgrPart* GetPartManager() const override { return m_pParts; }
  void SetPartManager(qeMgrPart* parts) { m_pParts = parts; }
  qeMgrNet* GetNetManager() const { return m_pNets; }
  void SetNetManager(qeMgrNet* nets) { m_pNets = nets; }
  qeMgrNetConn& GetConnectionManager() { return m_connections; }
  // The design's selection and highlight lists; its board is this board.
  qeMgrObjCad& GetSelectionManager() { return m_selection; }
  // The same lists for callers that only know the library component.
  qeMgrObjCad* GetSelectionManager() const override {
    return const_cast<qeMgrObjCad*>(&m_selection);
  }

  int GetConductorLayerCount() const;
  qePcbLayer* FindLayer(int32_t layerId) const;
  // The layer's first Gerber aperture with the D code; null without layer
  // manager or match.
  const qeGbrAperture* FindAperture(int32_t dcode, int32_t layerId) const;

  // Children of one type in child order; the container is emptied first.
  qeContainerVector<qeNetFill*>* GetFills(qeContainerVector<qeNetFill*>* fills) const;
  qeContainerLinear<qeInstComp*>* GetComponents(qeContainerLinear<qeInstComp*>* comps) const;
  // Every conductor layer, and every layer something on the board lies on
  // (padstack layers of pins and vias, mirrored ones turned over).
  void GetUsedLayers(qeContainerMap<int32_t, bool>& layers) const;
  // The same question answered from the spatial index (the layer page asks
  // it at every change of the active view): every conductor layer 1 to n
  // (the n-th as 4094) and the layer of every object the index holds; the
  // children when the board has no index. The map is emptied first.
  void CollectUsedLayers(qeContainerMap<uint32_t, bool>& layers) const;
  // The design net of the first component pin whose "refdes.pin" key is in
  // the map; null when none.
  qeCadNet* FindNetByPinKeys(const qeContainerMap<qeString, qeString>& keys) const;

  // Index builders: they add to the map without emptying it.
  void CollectPinsAndViasByNet(qeNetIndex<qeInstVia>& index) const;
  // Straight, wire and arc segments; not guides.
  void CollectSegmentsByNet(qeNetIndex<qeNetSeg>& index) const;
  using qeLibComp::CollectSegmentsByNet;
  void CollectTracesByNet(qeNetIndex<qeNetTrace>& index) const;
  void CollectFillsByNet(qeNetIndex<qeNetFill>& index) const;
  // The pins of every placed component that has pins, in child and pin
  // order, under their exact net names (the empty name included).
  void MapNetPins(qeNetIndex<qeInstPin>& index) const;
  // Every straight segment, guide, wire and arc in child order under its
  // exact net name.
  void MapNetSegments(qeNetIndex<qeNetSeg>& index) const;

  // The via of the padstack and span index within the tolerance of (x, y),
  // or a new one added to the board. Null without padstack or when the via
  // cannot be added.
  qeInstVia* FindOrAddVia(const qeString& netName, qeLibStack* padstack, int32_t spanIndex,
                          double x, double y);

  // Appends the copper pours a board writer exports, all new and owned by
  // the caller: every plane shape as a fill with the net and the pieces of
  // the net fills it covers, then copies of the net fills none of whose
  // pieces a plane took. Only the considered fills' boxes change.
  void CollectExportFills(qeContainerVector<qeNetFill*>& output);

  void AddUsedAttribute(uint32_t typeCode, const qeString& key);
  const qePropertyNameMap& GetUsedAttributes() const { return m_usedAttributes; }
  // Makes sure a design part exists for the library component.
  void AddPartForLibComp(const qeLibComp* component);

  // Deletes the selected markup of review comments: shapes and dimensions
  // that a review owns, and dimensions on the board itself. Everything
  // selected ends up deselected; what is not markup stays.
  void DeleteSelectedMarkups();

  // Layer operations.
  void RenumberLayer(int32_t from, int32_t to);
  void DemoteBottomLayer();
  void RemoveLayerObjects(int32_t layerId);
  bool RemoveLayer(qePcbLayer* layer);
  qeContainerMap<int32_t, bool>& GetDrillLayers() { return m_drillLayers; }

  // Rebuilds the connection points from the pins, vias, components, traces
  // and guides.
  void UpdateNetConnections();

  // Steps that derive data from the placed objects after a load.
  // Replaces the traces of the net (of every net when null) with the chains
  // of its routed segments; returns the number of traces made. Ends are
  // rounded to 2 decimals on BoardStation designs in mil.
  int32_t XGenerateNetTrace(const qeString* netName = nullptr);
  // Replaces the guides of the net (of every net when null), leaving out
  // the nets in `skip`, then rebuilds the connection points. Returns the
  // number of guides made.
  int32_t XGenerateGuide(const qeString* netName = nullptr,
                         const qeContainerMap<qeString, bool>* skip = nullptr);
  // The guide step's first half: the guides replaced as above, the
  // connection points left empty for the caller to rebuild
  // (UpdateNetConnections), which may overlap that with other work.
  int32_t XMakeGuides(const qeString* netName = nullptr, const qeContainerMap<qeString, bool>* skip = nullptr);
  // The guide generator of the net, null before its first guide step.
  const qeGuideGenerator* FindGuideGenerator(const qeString& netName) const {
    return m_guideGenerators.Lookup(netName);
  }
  // Gives routed objects, pins and vias their design nets; nothing without
  // a net manager.
  void XLinkCadNet();
  // Groups the Gerber draws and stroked regions on the worker and waits for
  // it.
  void ConnectGerberObjects();
  // Records the attribute keys in use per object type.
  void AddUsingAttributes();
  // Rebuilds the quadtree over the children and follows edits from then on.
  void XUpdateQuadTree();
  // Puts one child where its box now belongs in the quadtree, which then
  // answers as a rebuild would, without rebuilding it; a board whose tree
  // does not follow edits is rebuilt instead.
  void XUpdateQuadTreeFor(qeCadPcb* child);
  // While held, a rebuild only empties the tree (it still follows edits
  // from then on): a load reads the children and runs its link steps, which
  // would each rebuild the whole tree of a large board, and builds it once
  // at the end. Nothing picks in the board meanwhile.
  void HoldQuadTree(bool hold) { m_holdQuadTree = hold; }
  bool IsFollowingEdits() const { return m_followEdits; }
  void SetFollowEdits(bool follow) { m_followEdits = follow; }
  const qeContainerQuad<qeCadPcb>& GetQuadTree() const { return m_quadTree; }

  // Stored extras.
  uint8_t GetStoredFlag(int which) const { return which == 0 ? m_flag1 : m_flag2; }
  void SetStoredFlags(uint8_t first, uint8_t second) {
    m_flag1 = first;
    m_flag2 = second;
  }
  qeFile& GetSourceFile() { return m_sourceFile; }
  qeSize GetSize() const { return m_size; }
  void SetSize(const qeSize& size) { m_size = size; }
  // The board owns the ties of its tie list; entries may be null.
  const qeContainerVector<qeNetTie*>& GetTies() const { return m_ties; }
  // Takes the tie over (null is kept as an empty entry).
  void AddTie(qeNetTie* tie);
  qeContainerVector<qeString>& GetTexts() { return m_texts; }
  // The thermal-tie definitions that format readers and writers refer to by
  // number. Not part of the board's record; Reset deletes them.
  const qeContainerVector<qeLibTie*>& GetLibTies() const { return m_libTies; }
  // Takes the definition over and appends it; null is ignored.
  void AddLibTie(qeLibTie* tie);
  qePoint GetPoint() const { return m_point; }
  void SetPoint(const qePoint& point) { m_point = point; }

  // The Gerber connection groups, created on first use.
  GroupList& GetGerberGroups();
  // The worker of the Gerber connection step, created on first use. Reset
  // stops and joins it.
  plat::Thread& GetWorker();

  // Per-class reader of boards.
  static void ReadObject(qeArchive& archive, qeCadPcb*& slot);

 private:
  qeContainerVector<qeCadPcb*>& XChildren();
  // The link's first pass: the children that link alone linked, and the
  // components filed under their designators beside them. The answer holds
  // 1 at each placed component whose marked children go back into the
  // lists.
  std::vector<uint8_t> XLinkAloneAndFileComponents(const qeContainerVector<qeCadPcb*>& children, qeCadPcb* board);
  // What goes with a child that is about to be deleted: its entries in the
  // name maps, the selection lists, the connection points and the guide
  // generators' nodes.
  void XForgetChild(qeCadPcb* object);
  // Takes the object (a review's markup, a component's pins) out of the
  // selection lists.
  void XUnselect(qeCadPcb* object);
  void XStopWorker();
  void XDeleteGerberGroups();
  // Drops what refers to traces and guides before a step deletes them.
  void XForgetDerived();
  void XMoveLayer(int32_t from, int32_t to);

  // Every child's link reads the managers, from threads side by side,
  // while the designators are filed into the table just before them: on a
  // line of their own, the filing's writes do not take that line from
  // every linking thread again and again.
  alignas(64) qeMgrPcbLib* m_pLibrary = nullptr;
  qeMgrPart* m_pParts = nullptr;
  qeMgrLayer* m_pLayers = nullptr;
  std::unique_ptr<qeMgrLayer> m_ownedLayers;
  qeMgrNet* m_pNets = nullptr;
  qeMgrObjCad m_selection;
  qeMgrNetConn m_connections;
  uint8_t m_flag1 = 0;
  uint8_t m_flag2 = 1;
  qeFile m_sourceFile;
  qeSize m_size;
  qeContainerVector<qeNetTie*> m_ties;
  qeContainerVector<qeString> m_texts;
  qePoint m_point;
  qeContainerVector<qeLibTie*> m_libTies;
  qePropertyNameMap m_usedAttributes;
  qeContainerMap<qeString, qeString> m_partNames;
  qeContainerMap<int32_t, bool> m_drillLayers;
  GroupList* m_pGerberGroups = nullptr;
  qeGuideGeneratorMap m_guideGenerators;
  std::unique_ptr<plat::Thread> m_worker;
  qeContainerQuad<qeCadPcb> m_quadTree;
  // A digest of what the quadtree was last built from (the root box and
  // every child's address and box, in order); unset once the tree was
  // edited or emptied.
  struct QuadDigest {
    uint64_t a = 0, b = 0;
    bool operator==(const QuadDigest&) const = default;
  };
  QuadDigest XQuadDigest() const;
  QuadDigest m_quadDigest;
  bool m_quadDigestSet = false;
  bool m_followEdits = false;
  bool m_holdQuadTree = false;
};

}  // namespace qeLibrary
