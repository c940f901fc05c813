// qeLibStack, the padstack: which pad instance lies on which layer, the hole
// that goes through it and the build-up spans over which it may be placed.
// Vias and pins place padstacks.
#pragma once

#include <cstdint>

#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "geometry/qeSize.h"
#include "model/qePcbLib.h"

namespace qeLibrary {

class qeInstHole;
class qeInstPad;

// One span of layers over which a padstack may be placed.
struct stBuildup {
  int32_t first = 0;
  int32_t last = 0;
};

class qeLibStack : public qePcbLib {
 public:
  // Kind flags.
  static constexpr uint32_t KIND_MECHANICAL = 0x1;  // fiducial or mounting hole
  static constexpr uint32_t KIND_BOND = 0x4;
  static constexpr uint32_t KIND_SMD = 0x10000;
  static constexpr uint32_t KIND_THROUGH = 0x20000;
  static constexpr uint32_t KIND_VIA = 0x1000000;
  static constexpr uint32_t KIND_PIN = 0x2000000;
  // Flip modes.
  static constexpr int32_t FLIP_NONE = 0;
  static constexpr int32_t FLIP_SURFACE = 1;
  static constexpr int32_t FLIP_ALL = 2;
  // Layer number of the generic inner-layer pad.
  static constexpr int32_t INNER_PAD = 0xFFF;

  using PadMap = qeContainerMap<uint32_t, qeInstPad*>;

  explicit qeLibStack(qeObjCad* owner = nullptr);
  ~qeLibStack() override;

  // The library-item record, the pads (layer id and record each), the hole,
  // kind flags, flip mode and the build-up list.
  void Write(qeArchive& archive) const override;
  // Also converts the flip byte and the kind flags of old archives.
  void Read(qeArchive& archive) override;
  // Pads and hole deleted, kind flags 0, build-up list emptied; the object
  // base, flip mode and library-item fields stay.
  void Reset() override;
  void Transform(const qeTransform& transform) override;
  void XUpdateBoundBox() override;
  void Link(qeCadPcb* board) override;
  // A pad goes to AddPad, a hole to SetHole (true; the padstack owns them).
  // A dimension, shape or label has no place in a padstack: it is refused
  // silently with false and stays the caller's. Anything else is reported
  // and refused with false.
  bool AddChild(qeCadPcb* object) override;
  bool RemoveChild(qeCadPcb*) override { return true; }
  bool IsEmpty() const override { return false; }
  void NormalizeAngles() override;
  qeLibStack* Clone() const override;

  // Takes the pad over under its layer id, deleting a pad already there,
  // marks its library pad's use by the layer class and extends the box.
  void AddPad(qeInstPad* pad);
  // Takes the pad under the layer id out of the padstack and hands it to
  // the caller; null when there is none.
  qeInstPad* TakePad(int32_t layerId);
  // Replaces (and deletes) the hole; null removes it.
  void SetHole(qeInstHole* hole);
  // The pad under the id, or the generic inner pad of the same class for an
  // inner layer number; null otherwise.
  qeInstPad* GetPad(int32_t layerId) const;
  qeInstHole* GetHole() const { return m_hole; }
  const PadMap& GetPads() const { return m_pads; }
  qeSize GetHoleSize() const;
  // No hole, at least one pad and every pad on layer 1.
  bool IsTopSmd() const;
  bool IsLayerInSpan(int32_t layerId, int32_t spanIndex) const;
  // The index of the entry (first, last), appended when absent.
  int32_t AddBuildup(int32_t first, int32_t last);
  int32_t SetPinSpan(int32_t first, int32_t last);
  int32_t SetMirroredSpan(int32_t first, int32_t last);
  const qeContainerVector<stBuildup>& GetBuildups() const { return m_buildups; }
  void ClearBuildups() { m_buildups.RemoveAll(); }

  uint32_t GetKindFlags() const { return m_kindFlags; }
  void SetKindFlags(uint32_t flags) { m_kindFlags = flags; }
  int32_t GetFlipMode() const { return m_flipMode; }
  void SetFlipMode(int32_t mode) { m_flipMode = mode; }

  void CopyFrom(const qeLibStack& other);

  // Writer preparations.
  // The one pad that can stand for the whole padstack, or null.
  qeInstPad* GetUniformPad() const;
  // Exchanges copies of the pads of two layer ids (an absent pad leaves an
  // empty entry).
  void SwapPads(int32_t a, int32_t b);
  void MirrorPads(int conductorCount);
  void ExtendSmdPads(int32_t spanIndex, int conductorCount);
  void MakeBothSides();
  bool PrepareForWriter(int32_t designKind, bool flipAll, bool mirrored, bool mirrored2,
                        int conductorCount);

  // Per-class reader of padstacks.
  static void ReadObject(qeArchive& archive, qeCadPcb*& slot);

 private:
  void XDeletePads();
  void XExtendBox(qeInstPad& pad);
  // Marks the use of the pad's library pad by the class of its layer.
  static void XMarkPadUse(const qeInstPad& pad);
  void XEnsureBuildups(int32_t count, const stBuildup& fill);
  void XSetBuildup(int32_t index, int32_t first, int32_t last);
  // The first conductor pad of a layer number class, for GetUniformPad.
  qeInstPad* XFindPad(uint32_t id) const { return m_pads.Lookup(id); }

  PadMap m_pads;
  qeInstHole* m_hole = nullptr;
  uint32_t m_kindFlags = 0;
  int32_t m_flipMode = FLIP_SURFACE;
  qeContainerVector<stBuildup> m_buildups;
};

// Kind flags of archives up to 20190418 in today's layout.
uint32_t qeConvertOldStackKind(uint32_t old);

}  // namespace qeLibrary
