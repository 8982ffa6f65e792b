#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/app/small_block_pool.h"

// A small allocation and its release: one lock and one stack pop and push.
static void BM_PoolSmallBlock(benchmark::State& state) {
  for (auto _ : state) {
    void* block = OperatorNewSmall(16);
    benchmark::DoNotOptimize(block);
    OperatorDeleteSmall(block);
  }
}
BENCHMARK(BM_PoolSmallBlock);

static void BM_HeapSmallBlock(benchmark::State& state) {
  for (auto _ : state) {
    void* block = std::malloc(16);
    benchmark::DoNotOptimize(block);
    std::free(block);
  }
}
BENCHMARK(BM_HeapSmallBlock);
