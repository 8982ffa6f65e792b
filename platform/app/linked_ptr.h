// Ownership vocabulary: ring-linked shared handles for objects and buffers,
// a single-owner array holder, and vectors of {owned flag, pointer} pairs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The ring of handles that share one pointee. A handle outside any ring has
// both links null.
class LinkedRing {
 protected:
  LinkedRing() = default;
  LinkedRing(const LinkedRing&) = delete;
  LinkedRing& operator=(const LinkedRing&) = delete;
  ~LinkedRing() = default;

  bool InRing() const { return next_ != nullptr; }
  void StartRing() { next_ = prev_ = this; }
  // Joins the ring of `source` just before it; nothing when source is in none.
  void JoinBefore(const LinkedRing& source) {
    if (!source.InRing()) return;
    next_ = const_cast<LinkedRing*>(&source);
    prev_ = source.prev_;
    prev_->next_ = this;
    next_->prev_ = this;
  }
  // Leaves the ring; true when this handle was its last member.
  bool Leave() {
    if (!InRing()) return false;
    const bool last = next_ == this;
    if (!last) {
      prev_->next_ = next_;
      next_->prev_ = prev_;
    }
    next_ = prev_ = nullptr;
    return last;
  }

 private:
  LinkedRing* next_ = nullptr;
  LinkedRing* prev_ = nullptr;
};

// Shared handle: owning copies form a ring and the last one released deletes
// the pointee. A handle made without ownership, and every copy of it, never
// deletes. A ring is not locked: keep its copies on one thread.
template <class T>
class CLinkedPtr : private LinkedRing {
 public:
  CLinkedPtr() = default;
  explicit CLinkedPtr(T* pointee, bool owns = true) : pointee_(pointee) {
    if (owns) StartRing();
  }
  CLinkedPtr(const CLinkedPtr& source) : LinkedRing() { CopyLink(source); }
  CLinkedPtr& operator=(const CLinkedPtr& source) {
    Assign(source);
    return *this;
  }
  ~CLinkedPtr() { Reset(); }

  void Reset() {
    if (Leave()) delete pointee_;
    pointee_ = nullptr;
  }
  void Assign(const CLinkedPtr& source) {
    if (&source == this) return;
    Reset();
    CopyLink(source);
  }
  // Takes ownership of `pointee` in a ring of its own (null leaves it empty).
  void Attach(T* pointee) {
    Reset();
    if (pointee != nullptr) {
      pointee_ = pointee;
      StartRing();
    }
  }

  T* Get() const { return pointee_; }
  T* operator->() const { return pointee_; }
  T& operator*() const { return *pointee_; }
  explicit operator bool() const { return pointee_ != nullptr; }
  bool IsOwning() const { return InRing(); }

 private:
  void CopyLink(const CLinkedPtr& source) {
    pointee_ = source.pointee_;
    JoinBefore(source);
  }

  T* pointee_ = nullptr;
};

// A heap byte block shared by ring-linked holders; the last holder frees it.
// An empty holder has size 0.
class CLinkedBuffer : private LinkedRing {
 public:
  CLinkedBuffer() = default;
  // A zero-filled block of `size` bytes in a ring of its own.
  explicit CLinkedBuffer(std::uint32_t size) {
    if (size == 0) return;
    data_ = new std::uint8_t[size]();
    size_ = size;
    StartRing();
  }
  CLinkedBuffer(const CLinkedBuffer& source) : LinkedRing() { CopyLink(source); }
  CLinkedBuffer& operator=(const CLinkedBuffer& source) {
    if (&source != this) {
      Reset();
      CopyLink(source);
    }
    return *this;
  }
  ~CLinkedBuffer() { Reset(); }

  void Reset() {
    if (Leave()) delete[] data_;
    data_ = nullptr;
    size_ = 0;
  }

  std::uint8_t* Data() const { return data_; }
  std::uint32_t Size() const { return size_; }

 private:
  void CopyLink(const CLinkedBuffer& source) {
    data_ = source.data_;
    size_ = source.size_;
    JoinBefore(source);
  }

  std::uint8_t* data_ = nullptr;
  std::uint32_t size_ = 0;
};

// A vector of shared handles with one helper: PushOwned wraps a new object in
// an owning handle of its own and appends it (the owner's running effects and
// tasks are kept this way).
template <class T>
class CLinkedPtrVector : public std::vector<CLinkedPtr<T>> {
 public:
  // Takes ownership of `object` (null appends an empty handle); returns it.
  template <class U>
  U* PushOwned(U* object) {
    this->push_back(CLinkedPtr<T>(object, object != nullptr));
    return object;
  }
};

// Single-owner array holder: frees the array when it owns it.
template <class T>
class COwnedArray {
 public:
  COwnedArray() = default;
  COwnedArray(T* array, bool owns) : array_(array), owned_(owns) {}
  COwnedArray(const COwnedArray&) = delete;
  COwnedArray& operator=(const COwnedArray&) = delete;
  ~COwnedArray() { Free(); }

  // Takes the other holder's array and ownership; the other keeps the pointer
  // but no longer owns it.
  void MoveAssign(COwnedArray& other) {
    if (&other == this) return;
    Free();
    array_ = other.array_;
    owned_ = other.owned_;
    other.owned_ = false;
  }

  T* Get() const { return array_; }
  T& operator[](std::size_t i) const { return array_[i]; }
  bool IsOwned() const { return owned_; }

 private:
  void Free() {
    if (owned_) delete[] array_;
    owned_ = false;
  }

  T* array_ = nullptr;
  bool owned_ = false;
};

// {owned flag, pointer}: deletes the pointee on Delete when it owns it.
template <class T>
struct OwnedPtr {
  bool owned = false;
  T* pointer = nullptr;

  void Delete() {
    if (owned) delete pointer;
    owned = false;
    pointer = nullptr;
  }
};

// A vector of owned-pointer pairs that deletes its owned pointees when
// cleared or destroyed.
template <class T>
class OwnedPtrVector {
 public:
  OwnedPtrVector() = default;
  OwnedPtrVector(const OwnedPtrVector&) = delete;
  OwnedPtrVector& operator=(const OwnedPtrVector&) = delete;
  ~OwnedPtrVector() { Clear(); }

  // Appends a pair that owns `pointer` when it is not null.
  void PushBack(T* pointer) { items_.push_back({pointer != nullptr, pointer}); }
  // Deletes the owned pointees and empties the vector.
  void Clear() {
    for (auto& item : items_) item.Delete();
    items_.clear();
  }
  // Deletes one element's owned pointee and removes it.
  void Erase(std::size_t index) {
    items_[index].Delete();
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  }

  std::size_t Size() const { return items_.size(); }
  T* operator[](std::size_t index) const { return items_[index].pointer; }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }

 private:
  std::vector<OwnedPtr<T>> items_;
};
