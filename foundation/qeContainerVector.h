// Growable array of values or pointers.
//
// qeContainerVector<T> keeps `count` elements in an array of `capacity` slots
// and grows to twice the count plus two when it is full, so appending is
// amortised constant time. Slots beyond the count always hold the default
// element T{} (zero for numbers, pointers and plain records, the default
// object for class types).
//
// Value form (T is a number, a library value or a plain record): elements are
// copies. Pointer form (T is a pointer): the vector owns none of the objects
// its elements point to; nothing here deletes a pointee.
//
// A bad index is reported in the log (QEMSG_CONTAINER_INVALIDINDEX_SSD) and
// the call goes on: GetAt then hands out a scratch element that lies outside
// the vector's storage and holds T{}, so writes through it are harmless and
// never reach the array. An array that cannot be allocated is reported
// (QEMSG_COMMON_MEMORYOVER) and the vector keeps its previous contents.
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "foundation/qeContainerReport.h"
#include "foundation/qeInterfaceSync.h"

namespace qeLibrary {

template <class T>
class qeContainerVector : public qeInterfaceSync {
 public:
  qeContainerVector() = default;
  qeContainerVector(const qeContainerVector& other) : qeInterfaceSync() { *this = other; }
  ~qeContainerVector() override { RemoveAll(); }

  // Copies the other's elements; the capacity afterwards equals the count.
  qeContainerVector& operator=(const qeContainerVector& other);

  int32_t GetCount() const { return m_nCount; }
  int32_t GetCapacity() const { return m_nCapacity; }

  // Element at index, for reading and overwriting. A bad index is reported
  // and yields a scratch element (see above).
  T& GetAt(int32_t index);
  const T& GetAt(int32_t index) const;

  // Appends a copy of value; a full vector grows to 2 * count + 2 slots.
  void Add(const T& value);
  // Appends a default element in place (the slot's T{}, nothing copied) and
  // answers it, for callers that fill a large record where it lies; null,
  // with the vector unchanged, when the array cannot grow.
  T* AddDefault();
  // Appends n slots and answers the first, for a caller that writes every
  // one of them at once: a vector without room for them grows to exactly
  // count + n slots, and for a trivially constructible T the new array is
  // not cleared first (the caller overwrites it; a run of millions of plain
  // records was written twice). Null, with the vector unchanged, when n is
  // below 1 or the array cannot grow (reported).
  T* AddRun(int32_t n);
  // Inserts a copy of value at index 0; a full vector grows to 2 * count.
  void AddHead(const T& value);
  // Resizes the array to n slots, keeping the first elements; n below the
  // count drops the elements beyond it. A negative n counts as 0.
  void SetCapacity(int32_t n);
  // Empties the vector and makes it hold n default elements (pointer form:
  // n nulls) in exactly n slots.
  void Allocate(int32_t n);
  // Removes the element at index; a bad index changes nothing and reports
  // nothing. The capacity never shrinks.
  void RemoveAt(int32_t index);
  // Pointer form: removes the first element equal to value, if any.
  void Remove(T value)
    requires std::is_pointer_v<T>;
  // Empties the vector and releases its array.
  void RemoveAll();

 private:
  // `clear`: the new slots hold T{}; else a trivially constructible T's are
  // left as the allocator gives them.
  bool IReplaceArray(int32_t n, bool clear = true);
  T& ISpare() const;

  int32_t m_nCapacity = 0;
  int32_t m_nCount = 0;
  T* m_pItems = nullptr;
};

// ---------------------------------------------------------------------------

template <class T>
qeContainerVector<T>& qeContainerVector<T>::operator=(const qeContainerVector& other) {
  if (this == &other) return *this;
  RemoveAll();
  Allocate(other.m_nCount);
  for (int32_t i = 0; i < m_nCount; ++i) m_pItems[i] = other.m_pItems[i];
  return *this;
}

template <class T>
T& qeContainerVector<T>::ISpare() const {
  // One per element type and thread; reset on every bad index so that a
  // caller never reads what an earlier caller wrote into it.
  static thread_local T spare{};
  spare = T{};
  return spare;
}

template <class T>
T& qeContainerVector<T>::GetAt(int32_t index) {
  if (index < 0 || index >= m_nCount) {
    qeContainerReportIndex(qeContainerTypeName<T>(), "qeContainerVector::GetAt", index);
    return ISpare();
  }
  return m_pItems[index];
}

template <class T>
const T& qeContainerVector<T>::GetAt(int32_t index) const {
  if (index < 0 || index >= m_nCount) {
    qeContainerReportIndex(qeContainerTypeName<T>(), "qeContainerVector::GetAt", index);
    return ISpare();
  }
  return m_pItems[index];
}

// Makes a new array of n value-initialised slots and moves the first
// min(count, n) elements into it. Returns false, changing nothing, when the
// array cannot be allocated.
template <class T>
bool qeContainerVector<T>::IReplaceArray(int32_t n, bool clear) {
  T* items = nullptr;
  if (n > 0) {
    items = clear ? new (std::nothrow) T[static_cast<size_t>(n)]() : new (std::nothrow) T[static_cast<size_t>(n)];
    if (items == nullptr) {
      qeContainerReportMemory();
      return false;
    }
  }
  const int32_t keep = std::min(m_nCount, n);
  for (int32_t i = 0; i < keep; ++i) items[i] = std::move(m_pItems[i]);
  delete[] m_pItems;
  m_pItems = items;
  m_nCapacity = n;
  m_nCount = keep;
  return true;
}

template <class T>
void qeContainerVector<T>::Add(const T& value) {
  if (m_nCount < m_nCapacity) {
    m_pItems[m_nCount++] = value;
    return;
  }
  if (m_nCount == INT32_MAX) {
    qeContainerReportMemory();
    return;
  }
  // value may be one of our own elements: copy it before the array moves.
  T copy(value);
  const int64_t grown = std::min<int64_t>(2 * static_cast<int64_t>(m_nCount) + 2, INT32_MAX);
  if (!IReplaceArray(static_cast<int32_t>(grown))) return;
  m_pItems[m_nCount++] = std::move(copy);
}

template <class T>
T* qeContainerVector<T>::AddDefault() {
  if (m_nCount == m_nCapacity) {
    if (m_nCount == INT32_MAX) {
      qeContainerReportMemory();
      return nullptr;
    }
    const int64_t grown = std::min<int64_t>(2 * static_cast<int64_t>(m_nCount) + 2, INT32_MAX);
    if (!IReplaceArray(static_cast<int32_t>(grown))) return nullptr;
  }
  return &m_pItems[m_nCount++];
}

template <class T>
T* qeContainerVector<T>::AddRun(int32_t n) {
  if (n < 1) return nullptr;
  if (n > INT32_MAX - m_nCount) {
    qeContainerReportMemory();
    return nullptr;
  }
  const int32_t need = m_nCount + n;
  if (m_nCapacity < need && !IReplaceArray(need, false)) return nullptr;
  T* first = m_pItems + m_nCount;
  m_nCount = need;
  return first;
}

template <class T>
void qeContainerVector<T>::AddHead(const T& value) {
  if (m_nCount == 0) {
    Add(value);
    return;
  }
  T copy(value);  // value may be one of the elements about to move
  if (m_nCapacity <= m_nCount) {
    if (m_nCount == INT32_MAX) {
      qeContainerReportMemory();
      return;
    }
    const int64_t grown = std::min<int64_t>(2 * static_cast<int64_t>(m_nCount), INT32_MAX);
    if (!IReplaceArray(static_cast<int32_t>(grown))) return;
  }
  for (int32_t i = m_nCount; i > 0; --i) m_pItems[i] = std::move(m_pItems[i - 1]);
  m_pItems[0] = std::move(copy);
  ++m_nCount;
}

template <class T>
void qeContainerVector<T>::SetCapacity(int32_t n) {
  IReplaceArray(std::max<int32_t>(n, 0));
}

template <class T>
void qeContainerVector<T>::Allocate(int32_t n) {
  RemoveAll();
  if (n <= 0) return;
  // Value-initialised: numbers and pointers start at zero, records zeroed.
  if (!IReplaceArray(n)) return;
  m_nCount = n;
}

template <class T>
void qeContainerVector<T>::RemoveAt(int32_t index) {
  if (index < 0 || index >= m_nCount) return;
  --m_nCount;
  for (int32_t j = index; j < m_nCount; ++j) m_pItems[j] = std::move(m_pItems[j + 1]);
  m_pItems[m_nCount] = T{};
}

template <class T>
void qeContainerVector<T>::Remove(T value)
  requires std::is_pointer_v<T>
{
  for (int32_t i = 0; i < m_nCount; ++i) {
    if (m_pItems[i] == value) {
      RemoveAt(i);
      return;
    }
  }
}

template <class T>
void qeContainerVector<T>::RemoveAll() {
  delete[] m_pItems;
  m_pItems = nullptr;
  m_nCapacity = 0;
  m_nCount = 0;
}

}  // namespace qeLibrary
