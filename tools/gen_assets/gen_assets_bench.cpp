// Speed of the card sets: cards rendered, encoded and packed per second, and
// the stages on their own. Runs on the built data tree (the card tables) and
// the authored art.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/files/lzss.h"
#include "tools/gen_assets/card_art.h"
#include "tools/gen_assets/card_set.h"
#include "tools/gen_assets/picture_files.h"
#include "tools/tool_paths.h"

namespace {

// Loads the inputs that the benchmarks share. Nothing is reported from here: whatever fails to
// load stays empty, and Kit turns that into a skipped benchmark.
struct Fixture {
  std::vector<CardFacts> cards;
  std::optional<CardArtKit> large;
  std::optional<CardArtKit> small;

  Fixture() {
    const char* data = std::getenv("ZANTRI_DATA_DIR");
    const auto dataFolder = ProgramPathOfArgument(data != nullptr ? data : "data");
    const auto art = ProgramPathOfArgument(ZANTRI_ART_SOURCES);
    std::vector<std::string> errors;
    if (dataFolder && art) {
      if (auto facts = ReadCardFacts(*dataFolder, &errors)) cards = std::move(*facts);
      large = CardArtKit::Load(*art, "card", &errors);
      small = CardArtKit::Load(*art, "mini", &errors);
    }
  }
};

// The fixture is built on the first call and kept until the program ends, so its loading is paid
// once and pointers into it stay valid.
Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

// Called before the timed loop, so loading is not measured. On null the benchmark is already
// marked as skipped and the caller must return at once.
const CardArtKit* Kit(benchmark::State& state, bool largeSet) {
  Fixture& f = Shared();
  const auto& kit = largeSet ? f.large : f.small;
  // The check for empty cards also protects the callers' "next++ % cards.size()" from a division
  // by zero.
  if (f.cards.empty() || !kit) {
    state.SkipWithError("no card tables or art (set ZANTRI_DATA_DIR to a built data tree)");
    return nullptr;
  }
  return &*kit;
}

// One card after another through the whole path to its archive member bytes.
void BM_CardRenderedAndPacked(benchmark::State& state) {
  const CardArtKit* kit = Kit(state, state.range(0) != 0);
  if (kit == nullptr) return;
  const auto& cards = Shared().cards;
  std::size_t next = 0;
  std::string error;
  for (auto _ : state) {
    auto image = kit->RenderCard(cards[next++ % cards.size()], &error);
    // A 24-bit bitmap has no alpha channel, so the picture is made opaque before it is encoded.
    FlattenOpaque(*image);
    const auto bmp = EncodeBmp24(*image);
    benchmark::DoNotOptimize(LzssEncode(bmp.data(), bmp.size()));
  }
  // One card per iteration, so the reported items per second are cards per second.
  state.SetItemsProcessed(state.iterations());
}
// Argument 1 measures the large set, 0 the small one.
BENCHMARK(BM_CardRenderedAndPacked)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_CardFields(benchmark::State& state) {
  const CardArtKit* kit = Kit(state, true);
  if (kit == nullptr) return;
  const auto& cards = Shared().cards;
  std::size_t next = 0;
  std::string error;
  for (auto _ : state) benchmark::DoNotOptimize(kit->CardFields(cards[next++ % cards.size()], &error));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CardFields)->Unit(benchmark::kMicrosecond);

// Leaves out flattening, encoding and packing; the gap to BM_CardRenderedAndPacked with argument 1
// is roughly their cost.
void BM_CardRendered(benchmark::State& state) {
  const CardArtKit* kit = Kit(state, true);
  if (kit == nullptr) return;
  const auto& cards = Shared().cards;
  std::size_t next = 0;
  std::string error;
  for (auto _ : state) benchmark::DoNotOptimize(kit->RenderCard(cards[next++ % cards.size()], &error));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CardRendered)->Unit(benchmark::kMillisecond);

void BM_LargeBitmapPacked(benchmark::State& state) {
  const CardArtKit* kit = Kit(state, true);
  if (kit == nullptr) return;
  std::string error;
  auto image = kit->RenderCard(Shared().cards[0], &error);
  FlattenOpaque(*image);
  const auto bmp = EncodeBmp24(*image);
  for (auto _ : state) benchmark::DoNotOptimize(LzssEncode(bmp.data(), bmp.size()));
  // Counts the bitmap bytes going in, not the packed bytes coming out.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bmp.size()));
}
BENCHMARK(BM_LargeBitmapPacked)->Unit(benchmark::kMillisecond);

}  // namespace
