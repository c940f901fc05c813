// qeNetLengthResultItem: one result of the net-length engine. In Connection
// mode it is one measured way from a start pin to an end pin, in Segment mode
// the segments of one net. The engine creates, keeps and deletes the items;
// the net-length page reads them and asks them to select their objects.
#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"

namespace qeLibrary {

class qeInstPin;
class qeInstVia;
class qeLibBoard;
class qeNetSeg;
class qeNetTrace;

// Orders design objects by their stable object id, so every set the reports
// keep walks in the same order from run to run and on a copy of the design
// read back from its archive.
struct qeObjectIdLess {
  template <class T>
  bool operator()(const T* a, const T* b) const {
    return a->GetObjectId() < b->GetObjectId();
  }
};

class qeNetLengthResultItem {
 public:
  using TraceList = qeContainerVector<qeNetTrace*>;
  using PinList = qeContainerVector<qeInstPin*>;
  using NameList = qeContainerVector<qeString>;
  using ViaSet = std::set<qeInstVia*, qeObjectIdLess>;

  qeNetLengthResultItem() = default;
  qeNetLengthResultItem(const qeNetLengthResultItem&) = delete;
  qeNetLengthResultItem& operator=(const qeNetLengthResultItem&) = delete;
  virtual ~qeNetLengthResultItem();

  qeString GetName() const { return m_name; }
  // The same name without a copy, for the page that lists every item.
  const qeString& GetNameRef() const { return m_name; }
  void SetName(const qeString& name) { m_name = name; }
  const qeString& GetNetName() const { return m_netName; }
  void SetNetName(const qeString& name) { m_netName = name; }
  qeInstPin* GetStartPin() const { return m_startPin; }
  void SetStartPin(qeInstPin* pin) { m_startPin = pin; }
  // The target pin once a way to it was found; null before.
  qeInstPin* GetEndPin() const { return m_endPin; }
  void SetEndPin(qeInstPin* pin) { m_endPin = pin; }

  // The traces of the best way found, in walking order; empty without path.
  const TraceList& GetTraces() const;
  void AddTrace(qeNetTrace* trace);
  // Replaces the path by a copy of `traces`.
  void SetTraces(const TraceList& traces);
  // In Segment mode the item's single trace is a temporary one that the
  // item deletes with its lists.
  void SetOwnsTraces(bool owns) { m_ownsTraces = owns; }

  // The start pin, the pins passed at series parts and the end pin, each
  // once; empty without pins.
  const PinList& GetPins() const;
  // Appends the pin unless it is listed already.
  void AddPin(qeInstPin* pin);
  // False for null; true for the start pin or a listed pin.
  bool ContainsPin(const qeInstPin* pin) const;
  // Some listed pin's net name differs from the item's (exact comparison).
  bool CrossesNets() const;

  // The names of every net of the connection.
  const NameList& GetNetNames() const;
  void SetNetNames(const NameList& names);

  // Takes the parent's name and start pin and copies of its pin and
  // net-name lists; nothing for null.
  void CopyFrom(const qeNetLengthResultItem* parent);

  // The vias at both ends of every segment of the path, each once.
  void CollectVias(qeLibBoard* board);
  // The first via at that end of the segment (1 start, 2 end) on the
  // segment's net, any case; null without board or via.
  static qeInstVia* FindSegmentEndVia(qeLibBoard* board, const qeNetSeg* segment, int end);
  // Ordered by object id; null before CollectVias found any.
  const ViaSet* GetVias() const { return m_vias.get(); }
  int32_t GetViaCount() const { return m_vias != nullptr ? static_cast<int32_t>(m_vias->size()) : 0; }

  // Put the path's segments, the pins or the vias into the board's
  // selection.
  void SelectSegments(qeLibBoard* board) const;
  void SelectPins(qeLibBoard* board) const;
  void SelectVias(qeLibBoard* board) const;

  // Frees the lists and the via set (and an owned temporary trace).
  void ReleaseLists();

 private:
  qeString m_netName;
  qeString m_name;
  qeInstPin* m_startPin = nullptr;
  qeInstPin* m_endPin = nullptr;
  std::unique_ptr<NameList> m_netNames;
  std::unique_ptr<TraceList> m_path;
  std::unique_ptr<PinList> m_pins;
  std::unique_ptr<ViaSet> m_vias;
  bool m_ownsTraces = false;
};

}  // namespace qeLibrary
