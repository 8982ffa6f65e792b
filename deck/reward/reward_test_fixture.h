// For the reward screen's tests: the deck screens' fixture (headless screen,
// fake mouse and keys over the built pictures and the English card tables, an
// empty collection, the first edition's opponent) with a seeded generator.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "deck/deck_test_fixture.h"
#include "engine/cards/card_files.h"
#include "platform/app/random.h"

class RewardTest : public DeckWidgetTest {
 protected:
  static constexpr std::uint32_t kSeed = 85;

  void SetUp() override {
    DeckWidgetTest::SetUp();
    g_Random.Seed(kSeed);
  }
  void TearDown() override {
    g_OpponentCharacter = previousCharacter_;
    DeckWidgetTest::TearDown();
  }

  static int Owned(int card) {
    return collection_word::owned(g_SaveBlock.card_count(static_cast<std::size_t>(card)));
  }

  picturetest::ScopedDataBaseDirectory data_;

 private:
  int previousCharacter_ = g_OpponentCharacter;
};
