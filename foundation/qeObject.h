// Interfaces of archivable and clonable objects, and qeObject, the root of
// every design object.
#pragma once

#include <cstdint>

namespace qeLibrary {

class qeArchive;

// An object that writes itself to an archive and reads itself back with the
// same sequence of primitives.
class qeInterfaceSerialize {
 public:
  virtual ~qeInterfaceSerialize() = default;
  virtual void Write(qeArchive& archive) const = 0;
  virtual void Read(qeArchive& archive) = 0;
};

// Every clonable object here also archives itself, so the one interface
// extends the other: a design object then carries one table pointer, not
// one per interface (8 bytes of each of millions of objects).
class qeInterfaceClone : public qeInterfaceSerialize {
 public:
  ~qeInterfaceClone() override = default;
  // A new object of the same class with a copy of this one's content; the
  // caller owns it.
  virtual qeInterfaceClone* Clone() const = 0;
};

// Root of the design objects: a process-wide unique id, the 32-bit type code
// of the concrete class and the owning object.
class qeObject : public qeInterfaceClone {
 public:
  ~qeObject() override;

  // Ids count from 1 in creation order over the whole process (a thread
  // inside a qeObjectIdRun takes them a run at a time: its objects' ids rise
  // in the order it makes them, and another thread's objects made
  // meanwhile come before or after the run); safe when documents load on
  // several threads at once.
  uint32_t GetObjectId() const { return m_id; }
  uint32_t GetTypeCode() const { return m_typeCode; }
  qeObject* GetOwner() const { return m_owner; }
  void SetOwner(qeObject* owner) { m_owner = owner; }

 protected:
  explicit qeObject(uint32_t typeCode = 0);
  // A copy is a new object: it takes a fresh id and the type code, no owner.
  qeObject(const qeObject& other);
  // Assignment copies content only: id and owner stay.
  qeObject& operator=(const qeObject& other);
  void SetTypeCode(uint32_t code) { m_typeCode = code; }

 private:
  uint32_t m_id;
  uint32_t m_typeCode;
  qeObject* m_owner = nullptr;
};

// While one lives, the objects the thread that made it makes take their ids
// from runs of ids taken from the process's count at once, instead of one
// at a time: a thread that makes objects by the hundred thousand (a board's
// records read, its connection points) does not share the count's line
// with the threads that make objects beside it at every object. The ids
// stay unique and rise in the order the thread makes its objects; what is
// left of the last run when the last one goes is never used. Runs nest.
class qeObjectIdRun {
 public:
  qeObjectIdRun();
  qeObjectIdRun(const qeObjectIdRun&) = delete;
  qeObjectIdRun& operator=(const qeObjectIdRun&) = delete;
  ~qeObjectIdRun();
};

}  // namespace qeLibrary
