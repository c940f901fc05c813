// qeGbrApertureMap: the Gerber apertures (or aperture macros) of a board,
// one list per layer id in the order they were defined. The board's layer
// manager keeps two of them, one for the apertures and one for the macros,
// and stores both in its record.
#pragma once

#include <cstdint>

#include "foundation/qeContainerLinear.h"
#include "foundation/qeContainerMap.h"
#include "foundation/qeObject.h"

namespace qeLibrary {

class qeGbrAperture;

class qeGbrApertureMap : public qeInterfaceSerialize {
 public:
  using List = qeContainerLinear<qeGbrAperture*>;

  qeGbrApertureMap() = default;
  qeGbrApertureMap(const qeGbrApertureMap&) = delete;
  qeGbrApertureMap& operator=(const qeGbrApertureMap&) = delete;
  ~qeGbrApertureMap() override;

  // Appends the aperture to the layer's list (created when missing); the
  // map owns it from then on. Null entries are kept as empty entries.
  void Add(uint32_t layerId, qeGbrAperture* aperture);
  // Appends the built-in macro every Gerber layer starts with: a circle
  // named "DEFAULT" with D code 0.
  void AddDefaultMacro(uint32_t layerId);
  // The first aperture of the layer's list with the D code; null when none.
  const qeGbrAperture* Find(uint32_t layerId, int32_t dcode) const;
  // The layer's list; null when the layer has none.
  const List* GetList(uint32_t layerId) const { return m_lists.Lookup(layerId); }
  int32_t GetLayerCount() const { return m_lists.GetCount(); }
  // Deletes every aperture and list.
  void RemoveAll();
  // Deletes the layer's list and its apertures.
  void RemoveList(uint32_t layerId);
  // Moves the layer's list to another layer id. False, with nothing moved,
  // when the layer has no list or the other id already has one: neither
  // list is lost.
  bool MoveList(uint32_t from, uint32_t to);

  // The count of layers, then per layer in ascending id: the id, the list's
  // count and per entry a presence word and the aperture's record.
  void Write(qeArchive& archive) const override;
  // Adds what the record holds: a layer's list read replaces (and deletes)
  // the list held under that id; an empty entry stays an empty entry.
  void Read(qeArchive& archive) override;

 private:
  static void XDeleteList(List* list);

  qeContainerMap<uint32_t, List*> m_lists;
};

}  // namespace qeLibrary
