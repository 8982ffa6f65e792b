#include "platform/app/random.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// The reference code's shape, written out independently: its seeding fills
// the state from a linear-congruential sequence, its generator works in the
// two loops around the offset 397 with the matrix table.
class ReferenceGenerator {
 public:
  // The older fill of the first published code: each word 69069 times the
  // one before.
  static ReferenceGenerator WithOlderFill(std::uint32_t seed) {
    ReferenceGenerator generator(0);
    generator.mt_[0] = seed;
    for (int i = 1; i < kN; ++i) generator.mt_[i] = 69069u * generator.mt_[i - 1];
    return generator;
  }

  explicit ReferenceGenerator(std::uint32_t seed) {
    for (int i = 0; i < kN; ++i) {
      mt_[i] = seed & 0xffff0000u;
      seed = 69069u * seed + 1u;
      mt_[i] |= (seed & 0xffff0000u) >> 16;
      seed = 69069u * seed + 1u;
    }
  }

  std::uint32_t Next() {
    static const std::uint32_t mag01[2] = {0x0u, 0x9908b0dfu};
    std::uint32_t y;
    if (mti_ >= kN) {
      int kk;
      for (kk = 0; kk < kN - kM; kk++) {
        y = (mt_[kk] & 0x80000000u) | (mt_[kk + 1] & 0x7fffffffu);
        mt_[kk] = mt_[kk + kM] ^ (y >> 1) ^ mag01[y & 0x1];
      }
      for (; kk < kN - 1; kk++) {
        y = (mt_[kk] & 0x80000000u) | (mt_[kk + 1] & 0x7fffffffu);
        mt_[kk] = mt_[kk + (kM - kN)] ^ (y >> 1) ^ mag01[y & 0x1];
      }
      y = (mt_[kN - 1] & 0x80000000u) | (mt_[0] & 0x7fffffffu);
      mt_[kN - 1] = mt_[kM - 1] ^ (y >> 1) ^ mag01[y & 0x1];
      mti_ = 0;
    }
    y = mt_[mti_++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
  }

  // The standard library's generator started from the same state: same
  // recurrence and tempering, so it must give the same outputs.
  std::mt19937 AsStandardEngine() const {
    std::stringstream state;
    for (int i = 0; i < kN; ++i) state << mt_[i] << ' ';
    state << kN;
    std::mt19937 engine;
    state >> engine;
    return engine;
  }

 private:
  static constexpr int kN = 624, kM = 397;
  std::uint32_t mt_[kN];
  int mti_ = kN;
};

std::vector<std::uint32_t> Draw(Mt19937& generator, int count) {
  std::vector<std::uint32_t> values;
  for (int i = 0; i < count; ++i) values.push_back(generator.Next());
  return values;
}

}  // namespace

TEST(Mt19937, ReferenceRecurrenceGivesThePublishedOutputs) {
  // The first outputs published for seed 4357 come from the older fill; they
  // pin the reference's recurrence and tempering that the tests below use.
  auto older = ReferenceGenerator::WithOlderFill(4357);
  EXPECT_EQ(older.Next(), 3510405877u);
  EXPECT_EQ(older.Next(), 4290933890u);
  EXPECT_EQ(older.Next(), 2191955339u);
  EXPECT_EQ(older.Next(), 564929546u);
}

TEST(Mt19937, NeverSeededGivesTheDefaultSeedsSequence) {
  // Seed 4357 with the linear-congruential fill this generator uses.
  Mt19937 generator;
  EXPECT_EQ(Draw(generator, 5),
            (std::vector<std::uint32_t>{2867219139u, 1585203162u, 3113124129u, 2953900839u, 2463794868u}));
}

TEST(Mt19937, IsNotTheStandardLibrarysSeeding) {
  Mt19937 generator;
  generator.Seed(5489);
  EXPECT_NE(generator.Next(), std::mt19937(5489)());
}

TEST(Mt19937, MatchesTheReferenceForSeveralSeeds) {
  for (std::uint32_t seed : {4357u, 1u, 0u, 0xFFFFFFFFu, 123456789u}) {
    ReferenceGenerator reference(seed);
    std::mt19937 standard = ReferenceGenerator(seed).AsStandardEngine();
    Mt19937 generator;
    generator.Seed(seed);
    for (int i = 0; i < 2000; ++i) {  // past the second regeneration
      const std::uint32_t value = generator.Next();
      ASSERT_EQ(value, reference.Next()) << "seed " << seed << " output " << i;
      ASSERT_EQ(value, standard()) << "seed " << seed << " output " << i;
    }
  }
}

TEST(Mt19937, ReseedingRestartsTheSequence) {
  Mt19937 generator;
  generator.Seed(77);
  const auto first = Draw(generator, 10);
  generator.Seed(77);
  EXPECT_EQ(Draw(generator, 10), first);
  Mt19937 neverSeeded, seededDefault;
  seededDefault.Seed(Mt19937::kDefaultSeed);
  EXPECT_EQ(Draw(neverSeeded, 700), Draw(seededDefault, 700));
}

TEST(ShellRand, FollowsTheLinearCongruentialFormula) {
  struct Case {
    std::uint32_t seed;
    std::vector<int> draws;
  };
  // state = state * 214013 + 2531011, answer (state >> 16) & 0x7FFF.
  for (const Case& c : {Case{0, {38, 7719, 21238, 2437, 8855}}, Case{1, {41, 18467, 6334}},
                        Case{0xFFFFFFFFu, {35, 29739, 3374}}}) {
    ShellSrand(c.seed);
    std::vector<int> draws;
    for (std::size_t i = 0; i < c.draws.size(); ++i) draws.push_back(ShellRand());
    EXPECT_EQ(draws, c.draws) << "seed " << c.seed;
  }
}

TEST(ShellRand, EachThreadKeepsItsOwnState) {
  ShellSrand(0);
  EXPECT_EQ(ShellRand(), 38);
  int other = -1;
  std::thread([&] {
    ShellSrand(1);
    other = ShellRand();
  }).join();
  EXPECT_EQ(other, 41);
  EXPECT_EQ(ShellRand(), 7719);  // the main thread's sequence goes on untouched
}
