// For the reward screen's tests: the widget fixture (headless screen, fake
// mouse and keys) over the built pictures and the English card tables, an
// empty collection, the first edition's opponent and a seeded generator.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "display/testing/generated_data.h"
#include "engine/cards/card_db.h"
#include "engine/cards/card_files.h"
#include "platform/app/random.h"
#include "shell/save/collection.h"
#include "shell/save/save_block.h"
#include "shell/widgets/widget_test_fixture.h"

class RewardTest : public WidgetTest {
 protected:
  static constexpr std::uint32_t kSeed = 85;

  void SetUp() override {
    WidgetTest::SetUp();
    ASSERT_FALSE(picturetest::GeneratedDataFolder().empty()) << "the built data tree is missing";
    ASSERT_TRUE(::card_db_load_language(LANG_ENGLISH));
    ResetSaveBlock();
    previousCharacter_ = g_OpponentCharacter;
    g_OpponentCharacter = 0;
    g_Random.Seed(kSeed);
  }
  void TearDown() override {
    ResetSaveBlock();
    g_OpponentCharacter = previousCharacter_;
    WidgetTest::TearDown();
  }

  static int Owned(int card) {
    return collection_word::owned(g_SaveBlock.card_count(static_cast<std::size_t>(card)));
  }

  picturetest::ScopedDataBaseDirectory data_;

 private:
  int previousCharacter_ = 2;
};
