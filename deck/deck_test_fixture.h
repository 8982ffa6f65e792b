// For the deck screens' tests: the widget fixture over the built data tree
// (card pictures and the English card tables), with a fresh save block and
// the first edition's opponent; the save block is fresh again afterwards.
#pragma once

#include <gtest/gtest.h>

#include "display/testing/generated_data.h"
#include "engine/cards/card_db.h"
#include "shell/save/collection.h"
#include "shell/save/save_block.h"
#include "shell/widgets/widget_test_fixture.h"

class DeckWidgetTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    ASSERT_FALSE(picturetest::GeneratedDataFolder().empty()) << "the built data tree is missing";
    ASSERT_TRUE(::card_db_load_language(LANG_ENGLISH));
    ResetSaveBlock();
    g_OpponentCharacter = 0;
  }
  void TearDown() override {
    ResetSaveBlock();
    WidgetTest::TearDown();
  }
};
