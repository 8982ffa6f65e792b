/*
 * Checks the pool on its own and then through the operator functions. The pool tests each build a
 * fresh pool, so their block counts are exact, while the operator tests share the process-wide one
 * and check only what holds whatever its state.
 */
#include "platform/app/small_block_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

TEST(SmallBlockPool, HandsOutTheLastBlockFirstAndEveryBlockOnce) {
  // The object holds 64 KB of blocks and a 16 KB index stack, so it is made on the heap rather
  // than on the test's stack.
  auto pool = std::make_unique<SmallBlockPool>();
  std::vector<void*> blocks;
  for (std::size_t i = 0; i < SmallBlockPool::kBlockCount; ++i) {
    void* block = pool->Allocate(i % 17);  // 0 to 16 bytes
    ASSERT_NE(block, nullptr) << i;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
    blocks.push_back(block);
  }
  // Index 4095 is popped first and index 0 last, so the two lie 4095 blocks apart.
  EXPECT_EQ(static_cast<char*>(blocks[0]) - static_cast<char*>(blocks.back()), 4095 * 16);
  EXPECT_EQ(pool->Allocate(1), nullptr);  // the 4097th goes to the heap
  EXPECT_EQ(pool->FreeBlocks(), 0u);

  // The stack is empty, so the released index is the only one that the next Allocate can pop.
  void* reused = blocks[100];
  EXPECT_TRUE(pool->Release(reused));
  EXPECT_EQ(pool->Allocate(16), reused);
}

TEST(SmallBlockPool, LargerRequestsAndForeignPointersAreNotItsOwn) {
  auto pool = std::make_unique<SmallBlockPool>();
  EXPECT_EQ(pool->Allocate(17), nullptr);
  int onStack = 0;
  EXPECT_FALSE(pool->Release(&onStack));
  EXPECT_FALSE(pool->Release(nullptr));
  EXPECT_EQ(pool->FreeBlocks(), SmallBlockPool::kBlockCount);
}

TEST(SmallBlockPool, ReleasingTwiceDoesNotOverrunTheStack) {
  auto pool = std::make_unique<SmallBlockPool>();
  void* block = pool->Allocate(8);
  EXPECT_TRUE(pool->Release(block));
  // Only one block was out, so the first release brings the stack back to 4096 and the second
  // meets the full-stack check.
  EXPECT_TRUE(pool->Release(block));
  EXPECT_EQ(pool->FreeBlocks(), SmallBlockPool::kBlockCount);
}

TEST(OperatorNewSmall, ServesEverySizeAndTakesItBack) {
  for (std::size_t size : {0u, 1u, 16u, 17u, 4096u}) {
    void* memory = OperatorNewSmall(size);
    ASSERT_NE(memory, nullptr);
    // Writing every requested byte shows that the memory is really as large as asked.
    std::memset(memory, 0xAB, size);
    OperatorDeleteSmall(memory);
  }
  OperatorDeleteSmall(nullptr);
}

// GCC says it builds with the address sanitizer by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define ZANTRI_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZANTRI_ADDRESS_SANITIZER 1
#endif
#endif

TEST(OperatorNewSmall, HeapFailureThrows) {
#if defined(ZANTRI_ADDRESS_SANITIZER)
  GTEST_SKIP() << "the address sanitizer stops the program on an impossible request";
#endif
  // Half the address range is far above 16 bytes, so the request skips the pool and malloc has to
  // refuse it; with no new-handler installed that ends in the throw.
  EXPECT_THROW(OperatorNewSmall(static_cast<std::size_t>(-1) / 2), std::bad_alloc);
}

#if defined(ZANTRI_SMALL_BLOCK_POOL_BUILT_IN)
TEST(OperatorNewSmall, ServesTheGlobalOperators) {
  void* block = OperatorNewSmall(16);
  OperatorDeleteSmall(block);
  // Nothing may allocate a small block between the release and this line, or it would take the
  // block on top of the stack.
  auto* bytes = new char[16];  // takes the block just given back
  EXPECT_EQ(static_cast<void*>(bytes), block);
  delete[] bytes;
}
#endif
