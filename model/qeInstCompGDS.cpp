/*
 * Keeps the array of a repeated structure reference in two forms: the four array fields and the
 * text attribute that travels with a plain component record. SetArray sets the fields and rewrites
 * the text, and XParseAttribute goes the other way after a read. Since a record comes back as a
 * plain component, the revive functions at the end swap such objects for GDS ones in the child
 * list, moving their content over before the plain object is deleted.
 */
#include <charconv>
#include <cstring>
#include <typeinfo>

#include "foundation/qeArchive.h"
#include "model/qeInstComp.h"
#include "model/qeLibComp.h"

namespace qeLibrary {

namespace {

// Shortest text that reads back to the same double, whatever the locale.
void AppendNumber(qeString& text, double value) {
  char buffer[64];
  // to_chars writes no terminator, so one byte of the buffer is held back for the zero that %s
  // needs.
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer) - 1, value);
  *result.ptr = '\0';
  text.AppendFormat(" %s", buffer);
}

// Leaves `at` behind the number so that calls can be chained. On failure `value` keeps what it
// had.
template <class T>
bool ParseNumber(const char*& at, const char* end, T& value) {
  while (at < end && *at == ' ') ++at;
  const auto result = std::from_chars(at, end, value);
  if (result.ec != std::errc()) return false;
  at = result.ptr;
  return true;
}

}  // namespace

qeInstCompGDS::qeInstCompGDS(qeObjCad* owner) : qeInstComp(owner) { XWriteAttribute(); }

// Three columns, two rows and pitches 1.5 and -2 give "3 2 1.5 -2"; AppendNumber puts the space
// before each pitch.
void qeInstCompGDS::XWriteAttribute() {
  qeString text;
  text.Format("%d %d", m_columns, m_rows);
  AppendNumber(text, m_columnPitch);
  AppendNumber(text, m_rowPitch);
  GetAttributes().SetAttribute(ARRAY_ATTRIBUTE, text);
}

// The fields change only when all four numbers parse, so a broken text leaves the array as it was.
bool qeInstCompGDS::XParseAttribute() {
  const qeString text = GetAttribute(ARRAY_ATTRIBUTE);
  const char* at = text;
  const char* end = at + std::strlen(at);
  int32_t columns = 0;
  int32_t rows = 0;
  double columnPitch = 0;
  double rowPitch = 0;
  if (!ParseNumber(at, end, columns) || !ParseNumber(at, end, rows) ||
      !ParseNumber(at, end, columnPitch) || !ParseNumber(at, end, rowPitch))
    return false;
  SetArray(columns, rows, columnPitch, rowPitch);
  return true;
}

void qeInstCompGDS::SetArray(int32_t columns, int32_t rows, double columnPitch, double rowPitch) {
  m_columns = columns;
  m_rows = rows;
  m_columnPitch = columnPitch;
  m_rowPitch = rowPitch;
  XWriteAttribute();
}

void qeInstCompGDS::Read(qeArchive& archive) {
  qeInstComp::Read(archive);
  // Without a usable text the current fields win and are written back as the attribute.
  if (!XParseAttribute()) XWriteAttribute();
}

void qeInstCompGDS::Link(qeCadPcb* board) {
  // The stream reader hands each reference its structure; one read back from
  // a saved document knows the structure only by name, and a reference left
  // unlinked draws nothing.
  if (board == nullptr || GetLibItem() != nullptr) return;
  LinkLibrary(qeGetBoardLibrary(board));
  XUpdateBoundBox();
}

void qeInstCompGDS::Reset() {
  qeInstComp::Reset();
  SetArray(1, 1, 0, 0);
}

void qeInstCompGDS::XUpdateBoundBox() {
  qeInstComp::XUpdateBoundBox();
  qeRect box = GetBoundBox();
  // A positive pitch repeats towards the larger edge, a negative one towards
  // the smaller.
  auto widen = [](double& a, double& b, int32_t count, double pitch) {
    if (count <= 1) return;
    // The box already holds the first copy, so four columns at pitch 10 add 30: 0..5 becomes
    // 0..35, and at pitch -10 it becomes -30..5.
    const double reach = (count - 1) * pitch;
    if (pitch > 0) {
      (a > b ? a : b) = (a > b ? a : b) + reach;
    } else {
      (a < b ? a : b) = (a < b ? a : b) + reach;
    }
  };
  widen(box.x1, box.x2, m_columns, m_columnPitch);
  widen(box.y1, box.y2, m_rows, m_rowPitch);
  SetBoundBox(box);
}

qeInstCompGDS* qeInstCompGDS::Clone() const {
  auto* copy = new qeInstCompGDS();
  copy->Reset();
  copy->CopyFrom(*this);
  copy->SetArray(m_columns, m_rows, m_columnPitch, m_rowPitch);
  return copy;
}

// The caller owns the result and still has to delete `plain`.
qeInstCompGDS* qeInstCompGDS::FromComponent(qeInstComp& plain) {
  if (plain.GetAttribute(ARRAY_ATTRIBUTE).IsEmpty()) return nullptr;
  auto* gds = new qeInstCompGDS();
  gds->qeInstComp::CopyFrom(plain);
  // CopyFrom leaves the edited flag alone, so it is carried over by hand.
  gds->SetEdited(plain.IsEdited());
  // Replaces the "1 1 0 0" text the constructor wrote; XParseAttribute below must see the plain
  // component's text.
  gds->GetAttributes() = plain.GetAttributes();
  gds->XTakeChildren(plain);
  if (!gds->XParseAttribute()) gds->XWriteAttribute();
  gds->SetBoundBox(plain.GetBoundBox());
  return gds;
}

namespace {

bool IsPlainComponent(const qeCadPcb* child) {
  // A GDS component has the same type code, so only the exact class tells the two apart and keeps
  // revived ones from being converted again.
  return child != nullptr && child->GetTypeCode() == QE_TYPE_INSTCOMP && typeid(*child) == typeid(qeInstComp);
}

void Revive(qeContainerVector<qeCadPcb*>& children, int32_t i) {
  qeCadPcb* child = children.GetAt(i);
  if (!IsPlainComponent(child)) return;
  qeInstCompGDS* gds = qeInstCompGDS::FromComponent(*static_cast<qeInstComp*>(child));
  if (gds == nullptr) return;
  // The slot is replaced in place, so indices collected earlier stay valid.
  children.GetAt(i) = gds;
  delete child;
}

}  // namespace

void qeReviveGdsComponents(qeContainerVector<qeCadPcb*>& children) {
  for (int32_t i = 0; i < children.GetCount(); ++i) Revive(children, i);
}

bool qeIsStoredGdsComponent(qeCadPcb* object) {
  return IsPlainComponent(object) &&
         !static_cast<qeInstComp*>(object)->GetAttribute(qeInstCompGDS::ARRAY_ATTRIBUTE).IsEmpty();
}

void qeReviveGdsComponents(qeContainerVector<qeCadPcb*>& children, const std::vector<int32_t>& stored) {
  for (const int32_t i : stored)
    if (i >= 0 && i < children.GetCount()) Revive(children, i);
}

}  // namespace qeLibrary
