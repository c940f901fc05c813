/*
 * Stores library symbols, each owning its pins, shapes and labels, and the library that owns the
 * symbols and finds them by key or id. Reading fills the symbol list first and then indexes the
 * finished symbols. The index entries are plain pointers to listed symbols, so list and indexes
 * have to be emptied and refilled together.
 */
#include "model/qeSchLib.h"

#include "foundation/qeArchive.h"
#include "model/qeSchChildren.h"

namespace qeLibrary {

// ---------------------------------------------------------------- symbols

qeSchLib::~qeSchLib() {
  qeDeleteAll(m_pins);
  qeDeleteAll(m_shapes);
  qeDeleteAll(m_labels);
}

void qeSchLib::Write(qeArchive& archive) const {
  qeObjCad::Write(archive);
  for (const qeString& t : texts) archive.WriteString(t);
  qeWriteSchVector(archive, m_pins);
  qeWriteSchVector(archive, m_shapes);
  qeWriteSchVector(archive, m_labels);
  archive << libraryId;
  if (archive.GetVersion() >= QE_VERSION_SCH_SYMBOL_FLAG) archive << flagByte;
}

void qeSchLib::XReadLists(qeArchive& archive) {
  for (qeString& t : texts) archive.ReadString(t);
  qeReadSchVector(archive, m_pins, this);
  qeReadSchVector(archive, m_shapes, this);
  qeReadSchVector(archive, m_labels, this);
}

// The place of the library id depends on the version: from QE_VERSION_CURRENT_BASE on it follows
// the lists, while older archives later than QE_VERSION_SCH_LIBID_AFTER have it in front of them.
// A field that the archive lacks keeps its value.
void qeSchLib::Read(qeArchive& archive) {
  qeObjCad::Read(archive);
  const uint32_t version = archive.GetVersion();
  if (version >= QE_VERSION_CURRENT_BASE) {
    XReadLists(archive);
    archive >> libraryId;
    if (version >= QE_VERSION_SCH_SYMBOL_FLAG) archive >> flagByte;
    return;
  }
  if (version > QE_VERSION_SCH_LIBID_AFTER) archive >> libraryId;
  if (version != 0) XReadLists(archive);
}

void qeSchLib::Reset() {
  qeObjCad::Reset();
  SetTypeCode(QE_TYPE_SCHLIB);
  for (qeString& t : texts) t.Empty();
  flagByte = 0;
  qeDeleteAll(m_pins);
  qeDeleteAll(m_shapes);
  qeDeleteAll(m_labels);
  libraryId = -1;
}

void qeSchLib::XUpdateBoundBox() {
  qeRect box;
  bool first = true;
  for (int32_t i = 0; i < m_shapes.GetCount(); ++i) {
    qeSchShape* shape = m_shapes.GetAt(i);
    if (shape == nullptr) continue;
    // The mark lasts for one update: passing over the shape clears the bit, so flags 0x81 become
    // 0x01 and the next call counts the shape again.
    if ((shape->GetFlags() & FLAG_SKIP_ONCE) != 0) {
      shape->SetFlags(shape->GetFlags() & ~FLAG_SKIP_ONCE);
      continue;
    }
    shape->XUpdateBoundBox();
    if (first)
      box = shape->GetBoundBox();
    else
      box.Merge(shape->GetBoundBox());
    first = false;
  }
  qeSchMergeVisibleBounds(m_labels, box);
  SetBoundBox(box);
}

void qeSchLib::Scale(double factor) {
  qeSchScaleAll(m_pins, factor);
  qeSchScaleAll(m_shapes, factor);
  qeSchScaleAll(m_labels, factor);
  // This update also uses up pending FLAG_SKIP_ONCE marks.
  XUpdateBoundBox();
}

qeSchLib* qeSchLib::Clone() const {
  auto* copy = new qeSchLib();
  copy->XCopySch(*this, false);
  return copy;
}

// A null text counts as empty and the separators stay: "R", null and "0603" give "R__0603".
qeString qeSchLib::GetKey() const {
  qeString key;
  key.Format("%s_%s_%s", texts[0].GetText() ? texts[0].GetText() : "",
             texts[1].GetText() ? texts[1].GetText() : "",
             texts[2].GetText() ? texts[2].GetText() : "");
  return key;
}

void qeSchLib::AddPin(qeSchPin* pin) { qeSchAdopt(m_pins, pin, this); }

void qeSchLib::AddShape(qeSchShape* shape) { qeSchAdopt(m_shapes, shape, this); }

void qeSchLib::AddLabel(qeSchLabel* label) { qeSchAdopt(m_labels, label, this); }

// ---------------------------------------------------------------- library

void qeMgrSchLib::RemoveAll() {
  qeDeleteAll(m_symbols);
  m_byName.RemoveAll();
  m_byId.RemoveAll();
}

void qeMgrSchLib::Write(qeArchive& archive) const {
  qeWriteSchVector(archive, m_symbols);
  archive << value;
}

void qeMgrSchLib::Read(qeArchive& archive) {
  m_byName.RemoveAll();
  m_byId.RemoveAll();
  const uint32_t version = archive.GetVersion();
  if (version >= QE_VERSION_CURRENT_BASE) {
    qeReadSchVector(archive, m_symbols, nullptr);
    archive >> value;
  } else {
    if (version > QE_VERSION_SCH_LIBID_AFTER) archive >> value;
    if (version != 0) qeReadSchVector(archive, m_symbols, nullptr);
  }
  for (int32_t i = 0; i < m_symbols.GetCount(); ++i)
    if (m_symbols.GetAt(i) != nullptr) AddToIndex(m_symbols.GetAt(i));
}

void qeMgrSchLib::AddSymbol(qeSchLib* symbol) {
  if (symbol == nullptr) return;
  m_symbols.Add(symbol);
  AddToIndex(symbol);
}

// Key and id are taken at this moment; a later change to the symbol's texts or libraryId does not
// move its entries.
void qeMgrSchLib::AddToIndex(qeSchLib* symbol) {
  if (symbol == nullptr) return;
  m_byName.SetAt(symbol->GetKey(), symbol);
  m_byId.SetAt(symbol->libraryId, symbol);
}

void qeMgrSchLib::UpdateBoundBoxes() {
  for (int32_t i = 0; i < m_symbols.GetCount(); ++i)
    if (m_symbols.GetAt(i) != nullptr) m_symbols.GetAt(i)->XUpdateBoundBox();
}

void qeMgrSchLib::ReadOptional(qeArchive& archive, qeMgrSchLib*& slot) {
  uint32_t present = 0;
  archive >> present;
  // A zero or unreadable word leaves the slot as it was, including a manager already in it.
  if (present == 0 || archive.HasFailed()) return;
  if (slot == nullptr) slot = new qeMgrSchLib();
  slot->Read(archive);
}

}  // namespace qeLibrary
