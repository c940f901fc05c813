#include "model/qeTypedObject.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>

#include "foundation/qeMsg.h"
#include "geometry/qeGfxLine.h"
#include "model/qePcbGfx.h"

namespace qeLibrary {

// Registers the classes of the model that the readers create (defined with
// the list of those classes).
void qeRegisterModelClasses();

namespace {

// One slot per board code: family byte and class byte.
std::array<qeTypedClass, 256 * 256>& Classes() {
  static std::array<qeTypedClass, 256 * 256> classes;
  return classes;
}

int IndexOf(uint32_t code) { return static_cast<int>(code & 0xFFFFu); }

// The built-in list registers through the same entry point, so the thread
// that runs it must not wait for itself.
thread_local bool tRegisteringBuiltIns = false;

// Lists of objects whose entries hold lists of their own are read by
// recursion, one level per list. Designs nest a few levels; a damaged or
// hostile archive could nest until the stack runs out, so beyond this depth
// the read fails.
constexpr int kMaxListDepth = 256;
thread_local int tListDepth = 0;

class ListLevel {
 public:
  ListLevel() { ++tListDepth; }
  ~ListLevel() { --tListDepth; }
  ListLevel(const ListLevel&) = delete;
  ListLevel& operator=(const ListLevel&) = delete;
  // True, with the archive failed and reported, when this level is too deep
  // for a list of `count` entries.
  static bool Refuse(qeArchive& archive, int32_t count) {
    if (tListDepth <= kMaxListDepth || count <= 0) return false;
    archive.CheckCount(count, INT64_MAX);  // no entry fits: fails the archive with its count
    return true;
  }
};

void EnsureBuiltIns() {
  if (tRegisteringBuiltIns) return;
  static std::once_flag once;
  std::call_once(once, [] {
    tRegisteringBuiltIns = true;
    qeRegisterModelClasses();
    tRegisteringBuiltIns = false;
  });
}

bool InRange(uint32_t code, uint32_t first, uint32_t last) { return code >= first && code <= last; }

bool IsGfxCode(uint32_t code) { return InRange(code, QE_TYPE_PCBDIM, QE_TYPE_PCBLAYER); }
bool IsInstCode(uint32_t code) { return InRange(code, QE_TYPE_INSTCOMP, QE_TYPE_INSTHOLE); }
bool IsNetCode(uint32_t code) {
  return InRange(code, QE_TYPE_NETFILL, QE_TYPE_NETTRACE) ||
         InRange(code, QE_TYPE_NETSEG, QE_TYPE_NETSEGARC);
}
bool IsGerberCode(uint32_t code) { return InRange(code, QE_TYPE_GBRSHAPE, QE_TYPE_GBRLINE); }

// The archive keeps its failure switch to itself; a derived name gives the
// model the one way in that it needs to stop a read.
struct ArchiveStopper : qeArchive {
  static void Fail(qeArchive& archive, const char* keySS, const char* text) {
    void (qeArchive::*fail)(const char*, const char*) = &ArchiveStopper::XFail;
    (archive.*fail)(keySS, text);
  }
};

void ReadFamily(qeArchive& archive, qeCadPcb*& slot, bool (*inFamily)(uint32_t)) {
  const uint32_t code = qeReadPendingCode(archive);
  if (code == 0 || !inFamily(code)) return;
  ReadRegisteredObject(archive, slot, code);
}

}  // namespace

bool qeIsTypedCode(uint32_t code, uint32_t archiveVersion) {
  if (IsGfxCode(code) || IsInstCode(code) || qeIsLibCode(code) || IsNetCode(code)) return true;
  return archiveVersion > QE_VERSION_GERBER_AFTER && IsGerberCode(code);
}

qeTypedClass qeRegisterTypedClass(uint32_t code, const qeTypedClass& cls) {
  EnsureBuiltIns();
  if (!qeIsTypedCode(code, UINT32_MAX)) return qeTypedClass();
  qeTypedClass& entry = Classes()[IndexOf(code)];
  const qeTypedClass before = entry;
  entry = cls;
  return before;
}

qeTypedClass qeFindTypedClass(uint32_t code) {
  EnsureBuiltIns();
  if (!qeIsTypedCode(code, UINT32_MAX)) return qeTypedClass();
  return Classes()[IndexOf(code)];
}

void qeStopReading(qeArchive& archive, uint32_t code) {
  if (archive.HasFailed()) return;
  // Records carry no length: nothing after an object of a type no reader
  // knows can be found, and the report says which type stopped the read.
  qeString type;
  type.Format("0x%08X", code);
  ArchiveStopper::Fail(archive, "QEMSG_QED_UNKNOWNTYPE_SS", type.GetText());
}

bool qeStopOnPendingCode(qeArchive& archive) {
  const uint32_t code = archive.GetPendingCode();
  if (code == 0) return false;
  qeStopReading(archive, code);
  return true;
}

uint32_t qeReadPendingCode(qeArchive& archive) {
  if (archive.GetPendingCode() == 0) {
    uint32_t code = 0;
    archive >> code;
    archive.SetPendingCode(code);
  }
  return archive.GetPendingCode();
}

bool WriteTypedObject(qeArchive& archive, const qeCadPcb* object) {
  if (object == nullptr || !qeIsTypedCode(object->GetTypeCode(), archive.GetVersion()))
    return false;
  archive << object->GetTypeCode();
  object->Write(archive);
  return true;
}

void WriteOptionalObject(qeArchive& archive, const qeObject* object) {
  if (object == nullptr) {
    archive << uint32_t{0};
    return;
  }
  archive << object->GetTypeCode();
  object->Write(archive);
}

void ReadRegisteredObject(qeArchive& archive, qeCadPcb*& slot, uint32_t code) {
  const qeTypedClass cls = qeFindTypedClass(code);
  if (!cls.IsSet()) return;  // stays pending: nothing here can read it
  qeReadChildWith<qeCadPcb>(archive, slot, cls.isClass, cls.create);
}

void ReadGfxObject(qeArchive& archive, qeCadPcb*& slot) { ReadFamily(archive, slot, IsGfxCode); }
void ReadInstObject(qeArchive& archive, qeCadPcb*& slot) { ReadFamily(archive, slot, IsInstCode); }
void ReadLibObject(qeArchive& archive, qeCadPcb*& slot) { ReadFamily(archive, slot, qeIsLibCode); }
void ReadNetObject(qeArchive& archive, qeCadPcb*& slot) { ReadFamily(archive, slot, IsNetCode); }

void ReadTypedObject(qeArchive& archive, qeCadPcb*& slot) {
  const uint32_t code = qeReadPendingCode(archive);
  if (code == 0) return;
  switch (qeTypeFamily(code)) {
    case QE_TYPE_PCBGFX: ReadGfxObject(archive, slot); break;
    case QE_TYPE_PCBINST: ReadInstObject(archive, slot); break;
    case QE_TYPE_PCBLIB: ReadLibObject(archive, slot); break;
    case QE_TYPE_PCBNET: ReadNetObject(archive, slot); break;
    default:
      if (archive.GetVersion() > QE_VERSION_GERBER_AFTER && IsGerberCode(code))
        ReadRegisteredObject(archive, slot, code);
      break;
  }
  qeStopOnPendingCode(archive);
}

void qeWriteTypedList(qeArchive& archive, const qeContainerVector<qeCadPcb*>& list) {
  int32_t count = 0;
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    const qeCadPcb* object = list.GetAt(i);
    if (object != nullptr && qeIsTypedCode(object->GetTypeCode(), archive.GetVersion())) ++count;
  }
  archive << count;
  for (int32_t i = 0; i < list.GetCount(); ++i) WriteTypedObject(archive, list.GetAt(i));
}

namespace {

void ReadTypedList(qeArchive& archive, qeContainerVector<qeCadPcb*>& list, qeTypedListVisitor* visitor) {
  const int32_t count = archive.ReadCount(4);
  const ListLevel level;
  list.Allocate(ListLevel::Refuse(archive, count) || count <= 0 ? 0 : count);
  for (int32_t i = 0; i < list.GetCount(); ++i) list.GetAt(i) = nullptr;
  for (int32_t i = 0; i < list.GetCount() && !archive.HasFailed(); ++i) {
    qeCadPcb*& object = list.GetAt(i);
    const qeArchiveRecord record(archive, "object", i + 1);
    ReadTypedObject(archive, object);
    if (visitor != nullptr && object != nullptr) visitor->Visit(i, object);
  }
}

}  // namespace

void qeReadTypedList(qeArchive& archive, qeContainerVector<qeCadPcb*>& list) {
  ReadTypedList(archive, list, nullptr);
}

void qeReadTypedList(qeArchive& archive, qeContainerVector<qeCadPcb*>& list, qeTypedListVisitor& visitor) {
  ReadTypedList(archive, list, &visitor);
}

void qeWriteLineList(qeArchive& archive, const qeContainerVector<qeGfxLine*>& list) {
  archive << list.GetCount();
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    const qeGfxLine* line = list.GetAt(i);
    archive << uint32_t{line != nullptr ? 1u : 0u};
    if (line != nullptr) line->Write(archive);
  }
}

void qeReadLineList(qeArchive& archive, qeContainerVector<qeGfxLine*>& list) {
  const int32_t count = std::max(archive.ReadCount(4), 0);
  while (list.GetCount() > count) {
    delete list.GetAt(list.GetCount() - 1);
    list.RemoveAt(list.GetCount() - 1);
  }
  while (list.GetCount() < count) {
    const int32_t before = list.GetCount();
    list.Add(nullptr);
    if (list.GetCount() == before) return;  // reported by the vector
  }
  for (int32_t i = 0; i < count && !archive.HasFailed(); ++i) {
    uint32_t present = 0;
    archive >> present;
    if (present == 0) continue;
    qeGfxLine*& line = list.GetAt(i);
    if (line == nullptr) line = new qeGfxLine();
    line->Read(archive);
  }
}

void qeWriteGfxList(qeArchive& archive, const qeContainerLinear<qePcbGfx*>& list) {
  int32_t count = 0;
  for (auto it = list.GetIterator(); it.GetNode() != nullptr; it++) {
    const qePcbGfx* child = it.GetNode()->value;
    if (child != nullptr && IsGfxCode(child->GetTypeCode())) ++count;
  }
  archive << count;
  for (auto it = list.GetIterator(); it.GetNode() != nullptr; it++) {
    const qePcbGfx* child = it.GetNode()->value;
    if (child != nullptr && IsGfxCode(child->GetTypeCode())) WriteTypedObject(archive, child);
  }
}

void qeReadGfxList(qeArchive& archive, qeContainerLinear<qePcbGfx*>& list) {
  const int32_t count = archive.ReadCount(4);
  const ListLevel level;
  if (ListLevel::Refuse(archive, count)) return;
  for (int32_t i = 0; i < count && !archive.HasFailed(); ++i) {
    qeCadPcb* object = nullptr;
    ReadGfxObject(archive, object);
    if (qeStopOnPendingCode(archive)) {
      delete object;
      return;
    }
    // A layer may stand among the graphic codes but is no graphic object:
    // it is read to keep the stream in step and then dropped.
    qePcbGfx* child = dynamic_cast<qePcbGfx*>(object);
    if (child == nullptr) delete object;
    if (list.AddTail(child) == nullptr) delete child;
  }
}

}  // namespace qeLibrary
