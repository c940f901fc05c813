// The part and net managers of a design: they own the design's parts and
// nets, find them by name, store them in documents, and pick out the ground
// and power nets once a design is loaded.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/qeArchive.h"
#include "foundation/qeContainerLinear.h"
#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeNameTable.h"
#include "model/qeCadPart.h"

namespace qeLibrary {

// What the net rules read of a board: its placed components in child order,
// each with its pin slots (a slot may be empty) and the net name of each pin.
// The board provides it.
class qeBoardPinView {
 public:
  virtual ~qeBoardPinView() = default;
  virtual int32_t GetComponentCount() const = 0;
  // Pin slots of a component, empty ones included.
  virtual int32_t GetPinCount(int32_t component) const = 0;
  // False for an empty pin slot.
  virtual bool HasPin(int32_t component, int32_t pin) const = 0;
  // The pin's own name, alive as long as the view: the rules count a whole
  // board's pins by name without copying each name.
  virtual const qeString& GetPinNetName(int32_t component, int32_t pin) const = 0;
  // Said before the pins of a component are read, in component order: a
  // view over objects scattered in memory may ask for those of the
  // components ahead. Nothing by default.
  virtual void AskAhead(int32_t /*component*/) const {}
};

// Adds 1 under the net name of every pin of every component (empty names
// included; an absent name starts at 0). A null board or map does nothing.
void qeCountPinsPerNet(const qeBoardPinView* board, qeContainerMap<qeString, int32_t>* counts);

// Reads a presence word and, when it is not 0, the object's record, creating
// the object when the pointer is null (the caller owns it).
template <class T>
void qeReadOptionalObject(qeArchive& archive, T*& object) {
  uint32_t present = 0;
  archive >> present;
  if (present == 0 || archive.HasFailed()) return;
  if (object == nullptr) object = new T();
  object->Read(archive);
}
// A presence word (1, or 0 for null), then the record.
template <class T>
void qeWriteOptionalObject(qeArchive& archive, const T* object) {
  archive << uint32_t{object != nullptr ? 1u : 0u};
  if (object != nullptr) object->Write(archive);
}

class qeMgrPart : public qeInterfaceSerialize {
 public:
  qeMgrPart() = default;
  qeMgrPart(const qeMgrPart&) = delete;
  qeMgrPart& operator=(const qeMgrPart&) = delete;
  ~qeMgrPart() override { Reset(); }

  // Takes the part over and registers it under its lower-cased name; an
  // empty name is not registered, an equal name is replaced.
  void AddPart(qeCadPart* part);
  // The part registered under the name, in any letter case; null when none.
  qeCadPart* FindPart(const qeString& name) const;
  // Deletes every part.
  virtual void Reset();

  // Count, then each part as a child record (code 0 for an empty entry).
  void Write(qeArchive& archive) const override;
  // Appends the parts read and registers their names.
  void Read(qeArchive& archive) override;

  const qeContainerLinear<qeCadPart*>& GetParts() const { return m_parts; }

 private:
  void XRebuildNameMap();
  // The named ground nets, or else the net most pins of `counts` are on.
  void XCollectGroundNets(const std::unordered_map<std::string_view, int32_t>& counts);
  void XRegister(qeCadPart* part);

  qeContainerLinear<qeCadPart*> m_parts;
  // By name in small letters: each placed component asks when it is linked.
  qeNameTable<qeCadPart*> m_partNames;
};

class qeMgrNet : public qeInterfaceSerialize {
 public:
  qeMgrNet() = default;
  qeMgrNet(const qeMgrNet&) = delete;
  qeMgrNet& operator=(const qeMgrNet&) = delete;
  ~qeMgrNet() override { Reset(); }

  // Takes the net over and registers it under its exact name (a later net
  // of the same name takes the entry).
  void AddNet(qeCadNet* net);
  // The net registered under exactly that name, or null.
  qeCadNet* FindNet(const qeString& name) const;
  // Unregisters the net of that name and gives it to the caller (null when
  // the name is empty or not registered).
  qeCadNet* RemoveNet(const qeString& name);
  // The first net of that exact name gets the type (true); without one a new
  // net is added with name and type (false).
  bool SetNetType(const qeString& name, const qeString& type);
  // Deletes every net; empties the map and both lists.
  virtual void Reset();

  // Ground nets: those whose names contain "gnd", "ground" or "vss" in any
  // case; without any, the net with the most component pins (the name first
  // in byte order on a tie).
  void CollectGroundNets(const qeBoardPinView* board);
  // Marks the ground nets and the power nets found from them; see the body.
  void UpdatePowerNetNames(const qeBoardPinView* board);

  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;

  const qeContainerVector<qeCadNet*>& GetNets() const { return m_nets; }
  const qeContainerLinear<qeCadNet*>& GetGroundNets() const { return m_ground; }
  const qeContainerLinear<qeCadNet*>& GetPowerNets() const { return m_power; }

 private:
  void XRebuildNameMap();
  // The named ground nets, or else the net most pins of `counts` are on.
  void XCollectGroundNets(const std::unordered_map<std::string_view, int32_t>& counts);
  void XCountBypasses(const qeBoardPinView& board, const qeCadNet& ground,
                      qeContainerMap<qeString, int32_t>& bypass) const;

  // Registers or unregisters one name.
  void XIndexName(const qeString& name, qeCadNet* net);
  void XUnindexName(const qeString& name);

  qeContainerVector<qeCadNet*> m_nets;
  // Nets by exact name, hashed: a loaded board asks for the net of every
  // routed object by name, and an ordered map's string compares were a large
  // share of each load. A name without buffer is a key of its own, apart
  // from the empty text.
  // Looked up by a view of the asked name: no string is made per lookup.
  // The table lies in flat arrays: the nodes of a node based map lay all
  // over the heap of a loaded board, a cache miss per lookup.
  qeNameTable<qeCadNet*> m_names;
  qeCadNet* m_unnamed = nullptr;
  qeContainerLinear<qeCadNet*> m_ground;
  qeContainerLinear<qeCadNet*> m_power;
};

}  // namespace qeLibrary
