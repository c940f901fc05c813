/*
 * Holds a schematic as a list of owned sheets, each with a list of owned items, and saves, loads,
 * searches and edits that tree. A sheet also keeps lists by type that only point into its items;
 * loading rebuilds them and then links pins to the nets their wires touch. The schematic adds an
 * index of property names and the selection lists, whose entries point at objects owned by the
 * sheets. Once a schematic is loaded, SetManagers gives its instances their library symbols. Lists
 * that only point at objects must be cleared before the objects are deleted.
 */
#include "model/qeSchematic.h"

#include <cmath>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/qeArchive.h"
#include "foundation/qeContainerReport.h"
#include "model/qeSchChildren.h"
#include "model/qeSchLib.h"
#include "model/qeSchReview.h"

namespace qeLibrary {

namespace {

// Stands for the empty net name while pins are matched to groups.
const char* const kEmptyNetName = "TEMP_EMPTY_NETNAME_1213";

// Pins and groups both pass through this, so a pin without a net name meets the group without a
// name.
qeString NetKey(const qeString& name) { return name.IsEmpty() ? qeString(kEmptyNetName) : name; }

}  // namespace

// ---------------------------------------------------------------- sheets

qeSchSheet::~qeSchSheet() {
  // The typed lists hold plain pointers into m_items and own nothing, so emptying them deletes no
  // item.
  XClearViews();
  qeDeleteAll(m_items);
  delete m_pOwnInstance;
  delete m_pFrame;
  delete m_pViewRect;
}

// The typed lists, the pin links and the view rectangle are not stored; Read rebuilds the first
// two from the items.
void qeSchSheet::Write(qeArchive& archive) const {
  qeObjCad::Write(archive);
  archive << m_number;
  archive.WriteString(name);
  WriteOptionalObject(archive, m_pOwnInstance);
  // The frame is optional, so a 1 or 0 in front tells the reader whether a rectangle follows.
  archive << uint32_t{m_pFrame != nullptr ? 1u : 0u};
  if (m_pFrame != nullptr) archive.WritePoint(*m_pFrame);
  qeWriteSchItems(archive, m_items);
}

void qeSchSheet::Read(qeArchive& archive) {
  qeObjCad::Read(archive);
  archive >> m_number;
  archive.ReadString(name);
  qeReadSchChild(archive, m_pOwnInstance);
  uint32_t present = 0;
  archive >> present;
  if (present != 0 && !archive.HasFailed()) {
    if (m_pFrame == nullptr) m_pFrame = new qeRect();
    archive.ReadPoint(*m_pFrame);
  }
  qeReadSchItems(archive, m_items);
  // The typed lists must come first: LinkPinsToNets walks m_instances and m_sameNets, not the
  // items.
  BuildTypedLists();
  LinkPinsToNets();
}

void qeSchSheet::Reset() {
  qeObjCad::Reset();
  // Set after the base reset, so the object stays a sheet whatever code the base leaves behind.
  SetTypeCode(QE_TYPE_SCHSHEET);
  m_number = 0;
  name.Empty();
  delete m_pOwnInstance;
  m_pOwnInstance = nullptr;
  delete m_pFrame;
  m_pFrame = nullptr;
  delete m_pViewRect;
  m_pViewRect = nullptr;
  XClearViews();
  qeDeleteAll(m_items);
}

void qeSchSheet::XClearViews() {
  m_instances.RemoveAll();
  m_shapes.RemoveAll();
  m_reviews.RemoveAll();
  m_labels.RemoveAll();
  m_sameNets.RemoveAll();
}

// Works in two passes. The first refreshes every item's box and looks for bodies, meaning shapes
// and instances without pins; the second merges either the bodies alone or, when there are none,
// all items. A sheet with one shape and long wires is thus framed by the shape only.
void qeSchSheet::XUpdateBoundBox() {
  bool hasBody = false;
  for (int32_t i = 0; i < m_items.GetCount(); ++i) {
    qeCadSch* item = m_items.GetAt(i);
    if (item == nullptr) continue;
    item->XUpdateBoundBox();
    const uint32_t code = item->GetTypeCode();
    if (code == QE_TYPE_SCHSHAPE ||
        (code == QE_TYPE_SCHINST && static_cast<qeSchInst*>(item)->GetPins().GetCount() == 0))
      hasBody = true;
  }
  // Wires and pins reach out of the drawing; the sheet is framed by its
  // bodies when it has any.
  qeRect box;
  // The first box is taken over as it is, so the default rectangle does not stretch the result. A
  // sheet without items ends up with that default.
  bool first = true;
  for (int32_t i = 0; i < m_items.GetCount(); ++i) {
    qeCadSch* item = m_items.GetAt(i);
    if (item == nullptr) continue;
    const uint32_t code = item->GetTypeCode();
    const bool body =
        code == QE_TYPE_SCHSHAPE ||
        (code == QE_TYPE_SCHINST && static_cast<qeSchInst*>(item)->GetPins().GetCount() == 0);
    if (hasBody && !body) continue;
    if (first)
      box = item->GetBoundBox();
    else
      box.Merge(item->GetBoundBox());
    first = false;
  }
  SetBoundBox(box);
}

void qeSchSheet::Scale(double factor) {
  qeSchScaleAll(m_items, factor);
  if (m_pFrame != nullptr) {
    m_pFrame->x1 *= factor;
    m_pFrame->y1 *= factor;
    m_pFrame->x2 *= factor;
    m_pFrame->y2 *= factor;
  }
}

// Copies the base fields and the name; the items, the frame, the own instance and the number are
// not copied.
qeSchSheet* qeSchSheet::Clone() const {
  auto* copy = new qeSchSheet();
  copy->XCopySch(*this, false);
  copy->name = name;
  return copy;
}

void qeSchSheet::BuildTypedLists() {
  // Built afresh, so that a second call does not list an item twice.
  XClearViews();
  for (int32_t i = 0; i < m_items.GetCount(); ++i) {
    qeCadSch* item = m_items.GetAt(i);
    if (item == nullptr) continue;
    // Every item gets its owner here, including dots and other kinds that have no typed list.
    item->SetOwner(this);
    // The casts trust the type code, so an item's code must match its real class.
    switch (item->GetTypeCode()) {
      case QE_TYPE_SCHSHAPE: m_shapes.Add(static_cast<qeSchShape*>(item)); break;
      case QE_TYPE_SCHLABEL: m_labels.Add(static_cast<qeSchLabel*>(item)); break;
      case QE_TYPE_SCHINST: m_instances.Add(static_cast<qeSchInst*>(item)); break;
      case QE_TYPE_SCHREVIEW: m_reviews.Add(static_cast<qeSchReview*>(item)); break;
      case QE_TYPE_SCHSAMENET: m_sameNets.Add(static_cast<qeSchSameNet*>(item)); break;
      default: break;
    }
  }
}

namespace {

// The nets of one same-net group by the cells of their wire ends, so that a
// pin of a group of thousands of nets (a ground net drawn as many stubs)
// looks at the few nets near it instead of all of them. Cells are as wide
// as the tolerance, so any wire end that touches a pin lies in the pin's
// cell or one of its eight neighbours.
class NetEndIndex {
 public:
  explicit NetEndIndex(const qeSchSameNet& group) : m_group(group) {
    const auto& nets = group.GetNets();
    // Groups of up to 16 nets are searched directly; from 17 on the cells are filled.
    m_indexed = nets.GetCount() > kLinearLimit;
    for (int32_t n = 0; m_indexed && n < nets.GetCount(); ++n) {
      const qeSchNet* net = nets.GetAt(n);
      if (net == nullptr) continue;
      for (int32_t i = 0; m_indexed && i < net->GetSegments().GetCount(); ++i) {
        const qeSchNetSeg* seg = net->GetSegments().GetAt(i);
        if (seg == nullptr) continue;
        // One wire end without a cell turns the index off and ends both loops. The cells filled so
        // far stay unused, since FindNet then searches net by net.
        m_indexed = XAdd(seg->start, n) && XAdd(seg->end, n);
      }
    }
  }

  // The first net of the group, in group order, whose wires end on the pin.
  qeSchNet* FindNet(const qeSchPin& pin) const {
    const auto& nets = m_group.GetNets();
    int64_t cx = 0, cy = 0;
    if (!m_indexed || !XCell(pin.position, cx, cy)) {
      for (int32_t n = 0; n < nets.GetCount(); ++n)
        if (nets.GetAt(n) != nullptr && nets.GetAt(n)->TouchesPin(&pin)) return nets.GetAt(n);
      return nullptr;
    }
    // Cells come in no useful order, so the lowest net number that touches the pin is kept. That
    // gives the same net as the direct search above.
    int32_t best = -1;
    for (int64_t dx = -1; dx <= 1; ++dx) {
      for (int64_t dy = -1; dy <= 1; ++dy) {
        auto range = m_cells.equal_range(Key{cx + dx, cy + dy});
        for (auto it = range.first; it != range.second; ++it) {
          const int32_t n = it->second;
          // Nearby cells only propose candidates; TouchesPin decides. Testing the number first
          // skips nets that could not improve the result, including a net listed twice.
          if ((best < 0 || n < best) && nets.GetAt(n)->TouchesPin(&pin)) best = n;
        }
      }
    }
    return best >= 0 ? nets.GetAt(best) : nullptr;
  }

 private:
  static constexpr int32_t kLinearLimit = 16;
  // Coordinates beyond this (or not finite) have no cell; the group is then
  // searched net by net.
  static constexpr double kMaxCoordinate = 1e9;

  struct Key {
    int64_t x, y;
    bool operator==(const Key& o) const { return x == o.x && y == o.y; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      // The factor on y keeps (1, 2) and (2, 1) from hashing alike.
      return std::hash<int64_t>()(k.x) ^ (std::hash<int64_t>()(k.y) * 0x9E3779B97F4A7C15ull);
    }
  };

  static bool XCell(const qePoint& p, int64_t& cx, int64_t& cy) {
    // Written as a negated "less than" so that NaN fails too. The limit also keeps the cast in
    // range: 1e9 / 4e-6 is 2.5e14, well within 64 bits.
    if (!(std::fabs(p.x) < kMaxCoordinate) || !(std::fabs(p.y) < kMaxCoordinate)) return false;
    // floor rather than a plain cast: -1e-6 / 4e-6 is -0.25 and belongs to cell -1. A cast would
    // give 0 and make that cell twice as wide as the others.
    cx = static_cast<int64_t>(std::floor(p.x / QE_SCH_TOLERANCE));
    cy = static_cast<int64_t>(std::floor(p.y / QE_SCH_TOLERANCE));
    return true;
  }
  bool XAdd(const qePoint& p, int32_t net) {
    int64_t cx = 0, cy = 0;
    if (!XCell(p, cx, cy)) return false;
    m_cells.emplace(Key{cx, cy}, net);
    return true;
  }

  // A reference, so the group must outlive the index.
  const qeSchSameNet& m_group;
  bool m_indexed = false;
  std::unordered_multimap<Key, int32_t, KeyHash> m_cells;
};

}  // namespace

// Gives each pin to at most one net: the group is chosen by the pin's net name, then the net
// inside it by position. A pin with no matching group, or with no wire ending on it, stays
// unlinked.
void qeSchSheet::LinkPinsToNets() {
  qeContainerMap<qeString, qeSchSameNet*> groups;
  // When two groups share a name, the later one takes the key and pins look only there.
  for (int32_t i = 0; i < m_sameNets.GetCount(); ++i)
    groups.SetAt(NetKey(m_sameNets.GetAt(i)->name), m_sameNets.GetAt(i));
  // Built on first use, one per group that pins look into.
  std::unordered_map<const qeSchSameNet*, std::unique_ptr<NetEndIndex>> indexes;
  for (int32_t i = 0; i < m_instances.GetCount(); ++i) {
    const qeSchInst* inst = m_instances.GetAt(i);
    for (int32_t p = 0; p < inst->GetPins().GetCount(); ++p) {
      qeSchPin* pin = inst->GetPins().GetAt(p);
      if (pin == nullptr) continue;
      const qeSchSameNet* group = groups.Lookup(NetKey(pin->netName));
      if (group == nullptr) continue;
      std::unique_ptr<NetEndIndex>& index = indexes[group];
      if (index == nullptr) index = std::make_unique<NetEndIndex>(*group);
      if (qeSchNet* net = index->FindNet(*pin); net != nullptr) net->AddMember(pin);
    }
  }
}

// Only the name asked for is raised to upper case, so "r12" finds "R12" while a stored designator
// in lower case does not match. An empty symbol name accepts any symbol.
qeSchInst* qeSchSheet::FindInstance(const qeString& instName, const qeString& symbolName) const {
  qeString upper(instName);
  upper.MakeUpper();
  for (int32_t i = 0; i < m_instances.GetCount(); ++i) {
    qeSchInst* inst = m_instances.GetAt(i);
    if (inst->refDes != upper) continue;
    if (!symbolName.IsEmpty() && inst->symbolName != symbolName) continue;
    return inst;
  }
  return nullptr;
}

// Compares the stored name directly, without the placeholder used for linking, so an empty name
// finds a group whose name is empty.
qeSchSameNet* qeSchSheet::FindSameNet(const qeString& netName) const {
  for (int32_t i = 0; i < m_sameNets.GetCount(); ++i)
    if (m_sameNets.GetAt(i)->name == netName) return m_sameNets.GetAt(i);
  return nullptr;
}

void qeSchSheet::CollectFlagged(qeContainerVector<qeCadSch*>& objects) const {
  for (int32_t i = 0; i < m_items.GetCount(); ++i) {
    qeCadSch* item = m_items.GetAt(i);
    if (item == nullptr) continue;
    if (item->GetTypeCode() == QE_TYPE_SCHINST) {
      // Pins are not in the sheet's item list and can be reached only through their instance.
      const auto& pins = static_cast<qeSchInst*>(item)->GetPins();
      for (int32_t p = 0; p < pins.GetCount(); ++p)
        if (pins.GetAt(p) != nullptr && !pins.GetAt(p)->IsPlain()) objects.Add(pins.GetAt(p));
    }
    if (!item->IsPlain()) objects.Add(item);
  }
}

void qeSchSheet::SetViewRect(double x1, double y1, double x2, double y2) {
  if (m_pViewRect == nullptr) m_pViewRect = new qeRect();
  *m_pViewRect = qeRect(x1, y1, x2, y2);
}

// On false the caller keeps the item. An added item belongs to the sheet at once but enters the
// typed lists only with the next BuildTypedLists.
bool qeSchSheet::AddItem(qeCadSch* item) {
  if (item == nullptr || !qeIsSchRecordCode(item->GetTypeCode())) return false;
  item->SetOwner(this);
  m_items.Add(item);
  return true;
}

void qeSchSheet::SetOwnInstance(qeSchInst* instance) {
  // Without this check, passing the current instance again would delete it and then store the dead
  // pointer.
  if (instance == m_pOwnInstance) return;
  delete m_pOwnInstance;
  m_pOwnInstance = instance;
  if (instance != nullptr) instance->SetOwner(this);
}

void qeSchSheet::SetFrameRect(const qeRect& rect) {
  if (m_pFrame == nullptr) m_pFrame = new qeRect();
  *m_pFrame = rect;
}

// ---------------------------------------------------------------- schematic

qeSchematic::~qeSchematic() {
  qeDeleteAll(m_sheets);
  XClearIndex();
}

void qeSchematic::Write(qeArchive& archive) const {
  qeObjCad::Write(archive);
  for (const qeString& t : texts) archive.WriteString(t);
  qeWriteSchVector(archive, m_sheets);
  XWriteIndex(archive);
  archive << m_designKind;
}

// Reads what Write stores between the base record and the design kind, in the same order.
void qeSchematic::XReadBody(qeArchive& archive) {
  for (qeString& t : texts) archive.ReadString(t);
  qeReadSchVector(archive, m_sheets, this);
  XReadIndex(archive);
}

void qeSchematic::Read(qeArchive& archive) {
  qeObjCad::Read(archive);
  const uint32_t version = archive.GetVersion();
  // Current archives hold the design kind after the body. Older ones hold it before the body,
  // version 1 has a body but no kind, and version 0 has neither.
  if (version >= QE_VERSION_CURRENT_BASE) {
    XReadBody(archive);
    archive >> m_designKind;
  } else {
    if (version > 1) archive >> m_designKind;
    if (version != 0) XReadBody(archive);
  }
  // Selection and highlighting survive saving and loading: the lists are
  // rebuilt from the flags the objects were stored with.
  qeContainerVector<qeCadSch*> flagged;
  for (int32_t i = 0; i < m_sheets.GetCount(); ++i) {
    qeSchSheet* sheet = m_sheets.GetAt(i);
    if (sheet == nullptr) continue;
    sheet->SetOwner(this);
    sheet->CollectFlagged(flagged);
  }
  // RebuildFromFlags takes a vector of the base class, so the pointers are copied over one by one.
  qeContainerVector<qeObjCad*> objects;
  for (int32_t i = 0; i < flagged.GetCount(); ++i) objects.Add(flagged.GetAt(i));
  m_selection.SetSchematic(this);
  m_selection.RebuildFromFlags(&objects);
}

void qeSchematic::Reset() {
  qeObjCad::Reset();
  SetTypeCode(QE_TYPE_SCHEMATIC);
  m_pLibrary = nullptr;
  m_pParts = nullptr;
  m_pNets = nullptr;
  m_designKind = DEFAULT_KIND;
  texts[0].Empty();
  texts[1].Empty();
  // The selection lists point at objects of the sheets, so they are emptied before the sheets go.
  // These are the same seven modes that RemoveSheet walks.
  for (int mode : {8, 2, 4, 1, 16, 128, 32}) m_selection.ClearMode(mode);
  qeDeleteAll(m_sheets);
  XClearIndex();
}

// The map holds plain pointers to the name sets, so each set is deleted before the map is emptied.
// A null set is allowed.
void qeSchematic::XClearIndex() {
  for (auto it = m_attributeIndex.GetIterator(); it.GetNode() != nullptr; it++)
    delete it.GetNode()->value;
  m_attributeIndex.RemoveAll();
}

// Stores the number of codes, then for each code its name count and the names with their flags. A
// null set is written as count 0.
void qeSchematic::XWriteIndex(qeArchive& archive) const {
  archive << m_attributeIndex.GetCount();
  for (auto it = m_attributeIndex.GetIterator(); it.GetNode() != nullptr; it++) {
    archive << it.GetNode()->key;
    const qeContainerMap<qeString, bool>* names = it.GetNode()->value;
    archive << (names != nullptr ? names->GetCount() : int32_t{0});
    if (names == nullptr) continue;
    for (auto n = names->GetIterator(); n.GetNode() != nullptr; n++)
      archive.WriteString(n.GetNode()->key) << n.GetNode()->value;
  }
}

void qeSchematic::XReadIndex(qeArchive& archive) {
  const int32_t codes = archive.ReadCount(8);
  for (int32_t i = 0; i < codes && !archive.HasFailed(); ++i) {
    uint32_t code = 0;
    archive >> code;
    // A count of 0 leaves the set null, the form that XWriteIndex writes back as 0.
    qeContainerMap<qeString, bool>* names = nullptr;
    const int32_t count = archive.ReadCount(3);
    if (count > 0) names = new qeContainerMap<qeString, bool>();
    for (int32_t n = 0; n < count && !archive.HasFailed(); ++n) {
      qeString key("");
      bool flag = false;
      archive.ReadString(key) >> flag;
      names->SetAt(key, flag);
    }
    // The set read replaces the one stored under the code.
    delete m_attributeIndex.Lookup(code);
    // Also reached when the archive fails halfway through the names; the partly filled set is then
    // owned by the index and freed with it.
    m_attributeIndex.SetAt(code, names);
  }
}

void qeSchematic::XUpdateBoundBox() {
  qeRect box;
  qeSchMergeBounds(m_sheets, box);
  SetBoundBox(box);
}

void qeSchematic::Scale(double factor) { qeSchScaleAll(m_sheets, factor); }

// Takes the base fields, the first text and a clone of each sheet. As a sheet's clone has no
// items, the result is a set of empty named sheets.
qeSchematic* qeSchematic::Clone() const {
  auto* copy = new qeSchematic();
  copy->XCopySch(*this, false);
  copy->texts[0] = texts[0];
  for (int32_t i = 0; i < m_sheets.GetCount(); ++i) {
    if (m_sheets.GetAt(i) == nullptr) continue;
    qeSchSheet* sheet = m_sheets.GetAt(i)->Clone();
    sheet->SetOwner(copy);
    copy->m_sheets.Add(sheet);
  }
  return copy;
}

void qeSchematic::SetManagers(qeMgrSchLib* library, qeMgrPart* parts, qeMgrNet* nets) {
  // All three managers are needed; with one missing, the earlier ones stay in place.
  if (library == nullptr || parts == nullptr || nets == nullptr) return;
  m_pLibrary = library;
  m_pParts = parts;
  m_pNets = nets;
  for (int32_t s = 0; s < m_sheets.GetCount(); ++s) {
    const qeSchSheet* sheet = m_sheets.GetAt(s);
    if (sheet == nullptr) continue;
    for (int32_t i = 0; i < sheet->GetInstances().GetCount(); ++i) {
      qeSchInst* inst = sheet->GetInstances().GetAt(i);
      // -1 is no id: old archives leave it on every symbol and instance,
      // which must not all take the last symbol read.
      if (inst->libraryId == -1) continue;
      // An id the library does not know leaves the instance's symbol as it was.
      if (qeSchLib* symbol = library->FindById(inst->libraryId); symbol != nullptr)
        inst->SetSymbol(symbol);
    }
  }
  // Done last, because the boxes are to be worked out after the instances have their symbols.
  XUpdateBoundBox();
}

// Walks the items rather than the typed lists, so an instance just added with AddItem counts as
// well.
void qeSchematic::RebuildAttributeIndex() {
  XClearIndex();
  for (int32_t s = 0; s < m_sheets.GetCount(); ++s) {
    const qeSchSheet* sheet = m_sheets.GetAt(s);
    if (sheet == nullptr) continue;
    for (int32_t i = 0; i < sheet->GetItems().GetCount(); ++i) {
      const qeCadSch* item = sheet->GetItems().GetAt(i);
      if (item == nullptr || item->GetTypeCode() != QE_TYPE_SCHINST) continue;
      const auto* inst = static_cast<const qeSchInst*>(item);
      inst->CollectPropertyNames(m_attributeIndex);
      for (int32_t p = 0; p < inst->GetPins().GetCount(); ++p)
        if (inst->GetPins().GetAt(p) != nullptr)
          inst->GetPins().GetAt(p)->CollectPropertyNames(m_attributeIndex);
    }
  }
}

qeSchSheet* qeSchematic::FindSheet(int32_t number) const {
  for (int32_t i = 0; i < m_sheets.GetCount(); ++i)
    if (m_sheets.GetAt(i) != nullptr && m_sheets.GetAt(i)->GetNumber() == number)
      return m_sheets.GetAt(i);
  return nullptr;
}

qeString qeSchematic::GetSheetName(int32_t number) const {
  const qeSchSheet* sheet = FindSheet(number);
  return sheet != nullptr ? sheet->name : qeString("");
}

// The sheet number goes in as a hint and comes out as the answer. Sheets with that number are
// searched first, then all sheets: asked for sheet 2, an instance found on sheet 5 sets it to 5.
// It is unchanged when nothing is found.
qeSchInst* qeSchematic::FindInstance(int32_t& sheetNumber, const qeString& name,
                                     const qeString& symbolName) const {
  auto accept = [&](const qeSchInst* inst) {
    return inst != nullptr && (symbolName.IsEmpty() || inst->symbolName == symbolName);
  };
  for (int32_t i = 0; i < m_sheets.GetCount(); ++i) {
    const qeSchSheet* sheet = m_sheets.GetAt(i);
    if (sheet == nullptr || sheet->GetNumber() != sheetNumber) continue;
    if (qeSchInst* inst = sheet->FindInstance(name, symbolName); accept(inst)) return inst;
  }
  for (int32_t i = 0; i < m_sheets.GetCount(); ++i) {
    const qeSchSheet* sheet = m_sheets.GetAt(i);
    if (sheet == nullptr) continue;
    if (qeSchInst* inst = sheet->FindInstance(name, symbolName); accept(inst)) {
      sheetNumber = sheet->GetNumber();
      return inst;
    }
  }
  return nullptr;
}

// Treats the sheet number as FindInstance does: the hinted sheet first, then the others, with the
// number updated only on a find in the second round.
qeSchSameNet* qeSchematic::FindSameNet(int32_t& sheetNumber, const qeString& name) const {
  for (int32_t i = 0; i < m_sheets.GetCount(); ++i) {
    const qeSchSheet* sheet = m_sheets.GetAt(i);
    if (sheet == nullptr || sheet->GetNumber() != sheetNumber) continue;
    if (qeSchSameNet* group = sheet->FindSameNet(name); group != nullptr) return group;
  }
  for (int32_t i = 0; i < m_sheets.GetCount(); ++i) {
    const qeSchSheet* sheet = m_sheets.GetAt(i);
    if (sheet == nullptr) continue;
    if (qeSchSameNet* group = sheet->FindSameNet(name); group != nullptr) {
      sheetNumber = sheet->GetNumber();
      return group;
    }
  }
  return nullptr;
}

namespace {

// Calls visit(sheet, instance, pin, key) for every named pin of every
// instance with a reference designator; stops when it returns true.
template <class Visit>
void ForEachPinKey(const qeContainerVector<qeSchSheet*>& sheets, Visit visit) {
  for (int32_t s = 0; s < sheets.GetCount(); ++s) {
    const qeSchSheet* sheet = sheets.GetAt(s);
    if (sheet == nullptr) continue;
    // Uses the typed list, so instances not yet sorted in by BuildTypedLists are not visited.
    for (int32_t i = 0; i < sheet->GetInstances().GetCount(); ++i) {
      const qeSchInst* inst = sheet->GetInstances().GetAt(i);
      if (inst->refDes.IsEmpty()) continue;
      for (int32_t p = 0; p < inst->GetPins().GetCount(); ++p) {
        const qeSchPin* pin = inst->GetPins().GetAt(p);
        if (pin == nullptr || pin->pinName.IsEmpty()) continue;
        qeString key;
        // Designator "U1" and pin "A0" give the key "U1.A0".
        key.Format("%s.%s", inst->refDes.GetText(), pin->pinName.GetText());
        if (visit(*sheet, *pin, key)) return;
      }
    }
  }
}

}  // namespace

// The first pin whose key is in the map decides, in sheet order. Its group is looked up on its own
// sheet; the search ends there even if that sheet has no such group, and the result is null.
qeSchSameNet* qeSchematic::FindSameNetByPinKeys(const qeTextMap& keys) const {
  qeSchSameNet* found = nullptr;
  ForEachPinKey(m_sheets, [&](const qeSchSheet& sheet, const qeSchPin& pin, const qeString& key) {
    if (!keys.Contains(key)) return false;
    found = sheet.FindSameNet(pin.netName);
    return true;
  });
  return found;
}

// Adds to the map without clearing it, so calls for several nets can gather into one map. Each key
// is stored with itself as value; false keeps the walk going over all pins.
void qeSchematic::CollectPinKeys(const qeString& netName, qeTextMap* keys) const {
  if (keys == nullptr) return;
  ForEachPinKey(m_sheets, [&](const qeSchSheet&, const qeSchPin& pin, const qeString& key) {
    if (pin.netName == netName) keys->SetAt(key, key);
    return false;
  });
}

void qeSchematic::RemoveSheet(qeSchSheet* sheet) {
  if (sheet == nullptr) return;
  int32_t index = -1;
  for (int32_t i = 0; i < m_sheets.GetCount() && index < 0; ++i)
    if (m_sheets.GetAt(i) == sheet) index = i;
  if (index < 0) {
    // Not ours: someone else owns it, so it must not be deleted here.
    qeContainerReportIndex("qeSchSheet*", "qeSchematic::RemoveSheet", index);
    return;
  }
  // Every listed object the sheet owns, however deep, goes with it.
  std::vector<qeObjCad*> owned;
  // The objects are gathered first and removed in one call, so no list changes while it is being
  // walked. The owner walk starts at the object itself, so a listed sheet is caught too.
  for (int mode : {1, 2, 4, 8, 16, 32, 128}) {
    const qeMgrObjCad::ObjectList* list = m_selection.GetList(mode);
    for (auto* n = list->GetHead(); n != nullptr; n = n->next)
      for (const qeObject* o = n->value; o != nullptr; o = o->GetOwner())
        if (o == sheet) {
          owned.push_back(n->value);
          break;
        }
  }
  // Must come before the delete, or the selection would keep pointers to freed objects.
  m_selection.RemoveObjects(owned);
  m_sheets.RemoveAt(index);
  delete sheet;
  // Numbers follow positions from 1, so removing sheet 2 of 3 turns the old sheet 3 into sheet 2.
  for (int32_t i = 0; i < m_sheets.GetCount(); ++i)
    if (m_sheets.GetAt(i) != nullptr) m_sheets.GetAt(i)->SetNumber(i + 1);
  // Drops the property names that only the removed sheet used.
  RebuildAttributeIndex();
}

void qeSchematic::AddSheet(qeSchSheet* sheet) {
  if (sheet == nullptr) return;
  sheet->SetOwner(this);
  m_sheets.Add(sheet);
  // Taken after the add, so the first sheet gets number 1. The attribute index is not rebuilt
  // here.
  sheet->SetNumber(m_sheets.GetCount());
}

}  // namespace qeLibrary
