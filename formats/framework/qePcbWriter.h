// qePcbWriter, the base of the board writers: it prepares a board for the
// tool a writer targets before anything is written.
//
// The preparation renames and copies library items the target would not
// accept as they are (sided copies of components, padstack variants for
// mirrored and rotated use, derived mask and antipad pads, rotated pads and
// holes, a board-geometry component, scaled components). Generated items
// live in the writer's own library manager; the rename maps and used-name
// sets tell the derived writer which name to write for what.
//
// The open design is never touched: the writer works on a private copy of
// the board (its archive form read back), so an export neither renames,
// adds nor cleans anything a view paints, and a writer may run on another
// thread than the view. `pBoard` and the manager pointers name the copy.
//
// Rename maps answer an empty text for an item that keeps its name; in a set
// only the value true means "member" (a lookup inserts false).
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"

namespace qeLibrary {

class qeCadPart;
class qeFile;
class qeInstComp;
class qeInstHole;
class qeInstPad;
class qeInstVia;
class qeLibBoard;
class qeLibComp;
class qeLibHole;
class qeLibPad;
class qeLibStack;
class qeMgrLayer;
class qeMgrPart;
class qeMgrPcbLib;
class qeNetFill;
class qePcbShape;
struct qeManagedBoard;

// Target and source design kinds (bits 16-23 of a design-kind code).
constexpr int32_t QE_WRITER_ALLEGRO = 0x10000;
constexpr int32_t QE_WRITER_BOARDSTATION = 0x20000;
constexpr int32_t QE_WRITER_EXCHANGE = 0x30000;
constexpr int32_t QE_WRITER_PADS = 0x40000;

class qePcbWriter {
 public:
  // Copies the board and runs the whole preparation for the target kind.
  // A null board gives a writer with no board and no managers.
  qePcbWriter(int32_t kind, const qeLibBoard* board);
  virtual ~qePcbWriter();
  qePcbWriter(const qePcbWriter&) = delete;
  qePcbWriter& operator=(const qePcbWriter&) = delete;

  virtual void SetOption(int32_t value) = 0;
  virtual bool Export(qeFile* file) = 0;

  // Gives `shape` the rectangle of the board's box as a closed five-point
  // outline on the board-outline layer; null in, null out.
  qePcbShape* MakeBoardOutline(qePcbShape* shape) const;
  // The first part one of whose geometry names is the component's name
  // (byte comparison); null when none.
  qeCadPart* FindPartOfComp(const qeLibComp* component) const;
  // "mil", "mm", "in", "um" or "bas"; other units leave the text as it is.
  static void GetUnitSuffix(int32_t unit, qeString& text);

  // Target design-kind code (the low word may carry a version).
  int32_t nKind = 0;
  // First option word (its bits select optional output of some writers).
  int32_t nOption = 0xFFFF;
  // Second option word.
  int32_t nOption2 = 0;
  // The board being exported (the writer's copy) and its managers.
  qeLibBoard* pBoard = nullptr;
  qeMgrPcbLib* pMgrPcbLib = nullptr;
  qeMgrPart* pMgrPart = nullptr;
  qeMgrLayer* pMgrLayer = nullptr;
  // The board geometry has been looked for or built.
  bool bBoardGeom = false;
  // Fills built for the export; owned.
  qeContainerVector<qeNetFill*> vecFill;
  // Placed pin or via -> name of the padstack it is exported with.
  qeContainerMap<void*, qeString> mapPinStack;
  // Placed component -> name of the library component it is exported with.
  qeContainerMap<void*, qeString> mapCompName;
  // Pad instance of a padstack -> name of its exported library pad.
  qeContainerMap<void*, qeString> mapPadName;
  // Hole instance of a padstack -> name of its exported library hole.
  qeContainerMap<void*, qeString> mapHoleName;
  // Every library item the preparation generates; owned.
  qeMgrPcbLib* pMgrPcbLibOwn = nullptr;
  // Link names of library components that need a "_top" / "_btm" copy.
  qeContainerMap<qeString, bool> setTopComp;
  qeContainerMap<qeString, bool> setBtmComp;
  // Generated sided copy -> the part that uses its source component.
  qeContainerMap<qeLibComp*, qeCadPart*> mapCompPart;
  // Geometry names of padstacks that need an opposite-side variant.
  qeContainerMap<qeString, bool> setOppStack;
  // Padstack -> name built from its pads (PADS sources).
  qeContainerMap<void*, qeString> mapStackName;
  // Names the export uses (padstacks and components upper-cased).
  qeContainerMap<qeString, bool> setUsedPad;
  qeContainerMap<qeString, bool> setUsedHole;
  qeContainerMap<qeString, bool> setUsedStack;
  qeContainerMap<qeString, bool> setUsedComp;
  // Padstack names that collided with a component name and got "_pin".
  qeContainerMap<qeString, bool> setPinSuffixed;

 protected:
  // The target kind (bits 16-23) and the source kind of the board.
  int32_t TargetKind() const { return nKind & 0xFF0000; }
  int32_t SourceKind() const;
  // The preparation steps, public to the derived writers and tests through
  // the results they leave in the maps.
  void PrepareExport();
  void RenameSignalLayers();
  qeLibComp* AddBoardGeometry();
  void RenameScaledComponents(const qeLibComp& container);
  void RenameScaledComponent(qeInstComp& component);
  void DetectPadShapeKinds();
  void AddPlaceOutlines(qeMgrPcbLib* manager);
  void NamePadstacksFromPads();
  void NamePadstackFromPad(qeLibStack& padstack);
  void MarkMechanicalComponents();
  void CollectSidedComponents();
  void CollectSidedComponent(qeInstComp& component);
  bool ClassifyPinPadstack(qeInstVia& pin, bool mirrored, int32_t layer);
  void MakeSidedVariants();
  void NamePinStack(qeInstVia& instance, bool topCopy, bool btmCopy);
  void AddDerivedPads(qeMgrPcbLib* manager);
  bool AddDerivedPad(qeLibStack& padstack, int32_t newLayer, int32_t baseLayer);
  void NameRotatedPads(qeMgrPcbLib* manager);
  qeLibPad* GetRotatedPad(const qeInstPad& instance);
  void NameRotatedHoles(qeMgrPcbLib* manager);
  qeLibHole* GetRotatedHole(const qeInstHole& hole);
  void CollectUsedNames();
  void CollectUsedComp(const qeInstComp& component);
  // The board's name; a board that has none (a design read from a format
  // without one) is named after its source file, else "board", so that its
  // board geometry never goes out nameless.
  qeString BoardName() const;
  // True when either manager holds an item of exactly that name.
  bool IsLibraryNameTaken(const qeString& name) const;
  // True when either manager holds a library component of that name.
  bool HasCompNamed(const qeString& name) const;
  // Set membership (a lookup of a missing name inserts false).
  static bool IsMember(qeContainerMap<qeString, bool>& set, const qeString& name);

 private:
  std::unique_ptr<qeManagedBoard> m_copy;
};

}  // namespace qeLibrary
