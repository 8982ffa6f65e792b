// The program's global allocation operators, served by the small-block pool.
// Aligned forms are left to the standard library and never reach the pool.
#include <new>

#include "platform/app/small_block_pool.h"

void* operator new(std::size_t size) { return OperatorNewSmall(size); }
void* operator new[](std::size_t size) { return OperatorNewSmall(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return OperatorNewSmall(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}

void operator delete(void* pointer) noexcept { OperatorDeleteSmall(pointer); }
void operator delete[](void* pointer) noexcept { OperatorDeleteSmall(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { OperatorDeleteSmall(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { OperatorDeleteSmall(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { OperatorDeleteSmall(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { OperatorDeleteSmall(pointer); }
