// The small-block pool: 4096 blocks of 16 bytes handed out from a stack of
// free indices under a lock. Requests of 16 bytes or less take a block while
// any is free; everything else goes to the heap. The process-wide pool serves
// the global allocation operators when the build enables it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

class SmallBlockPool {
 public:
  static constexpr std::size_t kBlockSize = 16;
  static constexpr std::size_t kBlockCount = 4096;

  constexpr SmallBlockPool() = default;
  SmallBlockPool(const SmallBlockPool&) = delete;
  SmallBlockPool& operator=(const SmallBlockPool&) = delete;

  // A free block for a request of `size` bytes, or null when the request is
  // too large or no block is free.
  void* Allocate(std::size_t size);
  // Takes back a block of this pool; false (nothing done) for any other pointer.
  bool Release(void* pointer);
  bool Owns(const void* pointer) const;
  std::size_t FreeBlocks();

 private:
  void SetUpLocked();

  alignas(kBlockSize) unsigned char storage_[kBlockSize * kBlockCount] = {};
  std::uint32_t freeStack_[kBlockCount] = {};
  std::uint32_t top_ = 0;
  bool setUp_ = false;
  std::mutex lock_;
};

// The global allocation operators' work: a block of the process-wide pool for
// small requests, the heap otherwise. Never null: throws std::bad_alloc when
// the heap fails.
void* OperatorNewSmall(std::size_t size);
// Returns a pool block to the pool and anything else to the heap; null is ignored.
void OperatorDeleteSmall(void* pointer) noexcept;
