/*
 * Hands out 16-byte blocks by popping an index from a stack and takes them back by pushing the
 * index, which is the block's offset divided by 16. The stack is filled on first use, under the
 * same lock that guards the pops and pushes. Two operator functions put one shared pool in front
 * of malloc and free, and the address range alone decides where a pointer goes back.
 */
#include "platform/app/small_block_pool.h"

#include <cstdlib>
#include <new>

void* SmallBlockPool::Allocate(std::size_t size) {
  if (size > kBlockSize) return nullptr;
  std::lock_guard guard(lock_);
  if (!setUp_) SetUpLocked();
  if (top_ == 0) return nullptr;
  const std::uint32_t index = freeStack_[--top_];
  return storage_ + kBlockSize * index;
}

bool SmallBlockPool::Release(void* pointer) {
  if (!Owns(pointer)) return false;
  const auto offset = static_cast<std::size_t>(static_cast<unsigned char*>(pointer) - storage_);
  std::lock_guard guard(lock_);
  if (top_ == kBlockCount) return true;  // released twice: the stack is full already
  freeStack_[top_++] = static_cast<std::uint32_t>(offset / kBlockSize);
  return true;
}

bool SmallBlockPool::Owns(const void* pointer) const {
  const auto address = reinterpret_cast<std::uintptr_t>(pointer);
  const auto base = reinterpret_cast<std::uintptr_t>(storage_);
  // Compared as integers, because ordering pointers into unrelated objects is unspecified. The end
  // is exclusive.
  return address >= base && address < base + sizeof storage_;
}

std::size_t SmallBlockPool::FreeBlocks() {
  std::lock_guard guard(lock_);
  if (!setUp_) SetUpLocked();
  return top_;
}

// The stack starts 0, 1, ... 4095, so the last block is handed out first.
void SmallBlockPool::SetUpLocked() {
  for (std::uint32_t i = 0; i < kBlockCount; ++i) freeStack_[i] = i;
  top_ = kBlockCount;
  setUp_ = true;
}

namespace {

// Constant-initialised, so it works before any constructor runs and after
// every destructor ran.
constinit SmallBlockPool g_pool;

}  // namespace

void* OperatorNewSmall(std::size_t size) {
  if (void* block = g_pool.Allocate(size)) return block;
  for (;;) {
    // malloc(0) may return null, which would look like a failure here, so zero asks for one byte.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    // The handler may have freed memory, so the loop tries again; a handler that cannot help has
    // to throw, end the program or uninstall itself.
    handler();
  }
}

void OperatorDeleteSmall(void* pointer) noexcept {
  if (!g_pool.Release(pointer)) std::free(pointer);
}
