// Typed-object records: a 32-bit type code followed by the object's own
// record, and the factories that turn a code back into an object of the
// right class.
//
// Records carry no length, so a reader can only go on past a record whose
// code it knows. The readers here stop the whole read on a code they cannot
// read: the report "Unknown file format." is logged and the archive is left
// failed, so every later read yields nothing and the caller sees HasFailed.
//
// Classes reach the readers through a registry keyed by type code. The
// classes built into the model are registered on first use (see
// qeTypedObject.cpp); a class may also be registered later, before documents
// are read.
#pragma once

#include <cstdint>
#include <typeinfo>

#include "foundation/qeArchive.h"
#include "foundation/qeContainerLinear.h"
#include "foundation/qeContainerVector.h"
#include "model/qeCadPcb.h"

namespace qeLibrary {

class qeGfxLine;
class qePcbGfx;

// How the readers make an object of one class.
struct qeTypedClass {
  // A new object of the class with a null owner.
  qeCadPcb* (*create)() = nullptr;
  // True when the object is of exactly this class.
  bool (*isClass)(const qeCadPcb* object) = nullptr;

  bool IsSet() const { return create != nullptr && isClass != nullptr; }
};

// Codes that typed records may carry: graphics 0x01020101-105, instances
// 0x01020201-205, library items 0x01020301-305, nets 0x01020411-415 and
// 0x01020421-424, and the Gerber codes 0x01020501-503 in archives later
// than QE_VERSION_GERBER_AFTER.
bool qeIsTypedCode(uint32_t code, uint32_t archiveVersion);

// Registers the class the readers create for `code` and gives back the class
// registered before (unset when none). A code outside the typed table is
// refused and changes nothing. Not safe while documents are being read.
qeTypedClass qeRegisterTypedClass(uint32_t code, const qeTypedClass& cls);
template <class T>
qeTypedClass qeRegisterTypedClass(uint32_t code) {
  qeTypedClass cls;
  cls.create = []() -> qeCadPcb* { return new T(); };
  cls.isClass = [](const qeCadPcb* object) { return typeid(*object) == typeid(T); };
  return qeRegisterTypedClass(code, cls);
}
// The registered class of a code; unset when none.
qeTypedClass qeFindTypedClass(uint32_t code);

// Ends the read of a document that cannot be read on: reports "Unknown file
// format." (with the code and the archive in a debug line) and leaves the
// archive failed. Nothing happens on an archive that has already failed.
void qeStopReading(qeArchive& archive, uint32_t code);
// When a code is still pending after a reader ran, nothing could read it:
// stops the read. True when it stopped.
bool qeStopOnPendingCode(qeArchive& archive);

// Reads the next 32-bit code into the pending code when none is pending and
// gives the pending code.
uint32_t qeReadPendingCode(qeArchive& archive);

// Child reading routine of one class. A code of 0 leaves the slot as it is.
// Any other code is read as a record of the class: an object of exactly the
// class in the slot is reset and reused, an object of another class in the
// slot is deleted and replaced, an empty slot gets a new object. The
// archive's current owner is the same afterwards as before.
template <class Slot>
void qeReadChildWith(qeArchive& archive, Slot*& slot, bool (*isClass)(const Slot*),
                     Slot* (*create)()) {
  qeObject* parent = archive.GetCurrentOwner();
  if (qeReadPendingCode(archive) == 0) return;
  if (slot != nullptr && !isClass(slot)) {
    delete slot;
    slot = nullptr;
  }
  if (slot != nullptr)
    slot->Reset();
  else
    slot = create();
  slot->Read(archive);
  archive.SetCurrentOwner(parent);
}
template <class T>
void qeReadChild(qeArchive& archive, T*& slot) {
  qeReadChildWith<T>(
      archive, slot, [](const T* object) { return typeid(*object) == typeid(T); },
      []() { return new T(); });
}

// Writes the code and the record when the code is a typed code at the
// archive's version; writes nothing otherwise. True when a record was
// written. A null object writes nothing.
bool WriteTypedObject(qeArchive& archive, const qeCadPcb* object);
// A null object as the code 0 alone; any other as its code and record,
// whatever the code.
void WriteOptionalObject(qeArchive& archive, const qeObject* object);

// Reads one typed record into the slot through the factory of the code's
// family (or the Gerber readers when the version allows them). A code of 0
// leaves the slot alone; a code nothing can read stops the read.
void ReadTypedObject(qeArchive& archive, qeCadPcb*& slot);

// Family factories: each reads the code when none is pending and reads the
// record of a code of its rows with the registered class. Any other code, or
// a code whose class is not registered, is left pending and nothing is read.
void ReadGfxObject(qeArchive& archive, qeCadPcb*& slot);
void ReadInstObject(qeArchive& archive, qeCadPcb*& slot);
void ReadLibObject(qeArchive& archive, qeCadPcb*& slot);
void ReadNetObject(qeArchive& archive, qeCadPcb*& slot);

// Per-class reader through the registry: reads the pending (or next) code's
// record as an object of the class registered for `code`.
void ReadRegisteredObject(qeArchive& archive, qeCadPcb*& slot, uint32_t code);

// A list of typed records: a 32-bit count, then one record per entry.
// Entries whose codes typed records cannot carry are left out and not
// counted, so the count always equals the records that follow.
void qeWriteTypedList(qeArchive& archive, const qeContainerVector<qeCadPcb*>& list);
// Sizes the vector to the count with empty entries and reads each entry
// with ReadTypedObject; stops at the first entry that cannot be read.
void qeReadTypedList(qeArchive& archive, qeContainerVector<qeCadPcb*>& list);
// Told of each object qeReadTypedList reads as soon as it is read, while it
// is at hand (a board's children lie scattered over hundreds of megabytes,
// and a walk over them afterwards waits on each).
class qeTypedListVisitor {
 public:
  virtual void Visit(int32_t index, qeCadPcb* object) = 0;

 protected:
  ~qeTypedListVisitor() = default;
};
// The same, telling `visitor` of every object read (not of empty entries).
void qeReadTypedList(qeArchive& archive, qeContainerVector<qeCadPcb*>& list, qeTypedListVisitor& visitor);

// Optional typed list: a count, then per entry WriteOptionalObject's form.
template <class T>
void qeWriteOptionalList(qeArchive& archive, const qeContainerVector<T*>& list) {
  archive << list.GetCount();
  for (int32_t i = 0; i < list.GetCount(); ++i) WriteOptionalObject(archive, list.GetAt(i));
}
// Sizes the vector to the count with null entries and reads each entry with
// the class's child routine; an entry of code 0 stays null.
template <class T>
void qeReadOptionalList(qeArchive& archive, qeContainerVector<T*>& list) {
  const int32_t count = archive.ReadCount(4);
  list.Allocate(count > 0 ? count : 0);
  for (int32_t i = 0; i < list.GetCount(); ++i) list.GetAt(i) = nullptr;
  for (int32_t i = 0; i < list.GetCount() && !archive.HasFailed(); ++i)
    qeReadChild(archive, list.GetAt(i));
}

// Line list (ties and hatches): a count, then per entry a presence word (1,
// or 0 for an empty entry) and the line's record.
void qeWriteLineList(qeArchive& archive, const qeContainerVector<qeGfxLine*>& list);
// Sizes the vector to the count (entries beyond it are deleted, new ones
// empty); a present entry is read into the line in its slot, created when
// the slot is empty; an absent entry leaves the slot as it is.
void qeReadLineList(qeArchive& archive, qeContainerVector<qeGfxLine*>& list);

// Graphic child list: the count of the graphic children, then each one's
// typed record. Only children with codes 0x01020101 to 0x01020105 are
// written, and the count counts exactly those.
void qeWriteGfxList(qeArchive& archive, const qeContainerLinear<qePcbGfx*>& list);
// Appends the children read at the tail; an entry that reads no graphic
// object is appended as a null entry.
void qeReadGfxList(qeArchive& archive, qeContainerLinear<qePcbGfx*>& list);

}  // namespace qeLibrary
