// For the deck editor's tests: the deck screens' fixture (headless screen,
// pointer and cursor layer over the built data tree, a fresh save block) with
// an empty deck slot 0 and edition 0 current.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "deck/deck_test_fixture.h"
#include "deck/editor/deck_editor.h"
#include "platform/app/random.h"
#include "shell/save/deck_record.h"

class DeckEditorTest : public DeckWidgetTest {
 protected:
  void SetUp() override {
    DeckWidgetTest::SetUp();
    g_DeckSlots = {};
    g_TrunkSlide = 0;
    g_TrunkScrollPos = -1;
    g_TrunkPanel = nullptr;
    g_DeckDragArmed = false;
    g_Random.Seed(70);
  }
  void TearDown() override {
    editor.reset();
    g_DeckSlots = {};
    DeckWidgetTest::TearDown();
  }

  static bool InEdition0(int card) { return (card_get_pack_bits(static_cast<unsigned>(card)) & 1) != 0; }
  static int Kind(int card) { return card_get_kind(static_cast<unsigned>(card)); }
  static int Atk(int card) { return card_get_atk(static_cast<unsigned>(card)); }
  static int NameKey(int card) { return card_get_sort_key(static_cast<unsigned>(card)); }

  // The first `count` cards of a kind in edition 0, from index `from` on.
  static std::vector<int> CardsOfKind(int kind, std::size_t count, int from = 1) {
    std::vector<int> cards;
    for (int card = from; card <= LastCardIndex() && cards.size() < count; ++card) {
      if (Kind(card) == kind && InEdition0(card)) cards.push_back(card);
    }
    return cards;
  }
  static void Own(int card, int owned, int inMain = 0) {
    g_SaveBlock.set_card_count(static_cast<std::size_t>(card),
                               static_cast<std::uint16_t>(owned | inMain << collection_word::kMainShift));
  }
  static void AddToMain(int card) {
    DeckRecord& deck = g_DeckSlots[0];
    deck.main[deck.main_count++] = static_cast<std::uint16_t>(card);
  }
  static void AddToSide(int card) {
    DeckRecord& deck = g_DeckSlots[0];
    deck.side[deck.side_count++] = static_cast<std::uint16_t>(card);
  }

  CDeckEditor& Editor() {
    if (!editor) editor = std::make_unique<CDeckEditor>();
    return *editor;
  }
  std::vector<int> SpriteCards(int row) {
    std::vector<int> cards;
    for (const auto& sprite : Editor().GetRow(row).sprites) cards.push_back(sprite->GetCard());
    return cards;
  }
  static std::vector<int> EntryCards(const DeckEntryList& list) {
    std::vector<int> cards;
    for (const auto& entry : list) cards.push_back(entry->card);
    return cards;
  }

  // Frames of a deck screen: the start of the main loop's frame, then the
  // screen's own.
  template <class Screen>
  void StepScreen(Screen& screen, int frames) {
    for (int i = 0; i < frames; ++i) {
      Frame();
      screen.Frame(&Back());
    }
  }
  // No card of the editor moves, and no deck replacement runs.
  static bool CardsAtRest(const CDeckEditor& editor) {
    bool busy = editor.GetReplaceState() != 0;
    for (int row = 0; row < kDeckRowCount; ++row) {
      for (const auto& sprite : editor.GetRow(row).sprites) busy = busy || sprite->IsBusy();
    }
    for (const auto& sprite : editor.FlyAways()) busy = busy || sprite->IsBusy();
    return !busy;
  }
  // Frames of the screen until its cards rest.
  template <class Screen>
  void SettleScreen(Screen& screen) {
    for (int i = 0; i < 80; ++i) {
      StepScreen(screen, 1);
      if (CardsAtRest(screen.Editor())) return;
    }
    FAIL() << "the cards did not come to rest";
  }

  picturetest::ScopedDataBaseDirectory data;
  std::unique_ptr<CDeckEditor> editor;
};
