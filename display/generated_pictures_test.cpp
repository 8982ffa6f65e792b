// The generated data tree through the game's loaders: every picture named by
// every layout script loads into a surface of the display, the card
// pictures from their archives.
#include <gtest/gtest.h>

#include <string>

#include "display/headless_display.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "display/testing/generated_data.h"
#include "platform/files/image_table.h"

namespace {

using picturetest::kCardListScripts;

// Gives each test a 32-bit display mode for the surfaces to load into and the generated data as
// base directory. The members depend on their order: the thread context has to exist before the
// display is made.
class GeneratedPictures : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(display.SetMode(800, 600, PF_XRGB8888), 0); }

  // The slot's picture, with its size; failures name the script and slot.
  CSurface* Picture(CImageTableBase& table, const std::string& script, int slot) {
    // The cast is unchecked: the table's picture is taken to be a CSurface. A missing picture is a
    // non-fatal failure, because the ASSERT macros cannot be used in a function that returns a
    // value, so callers must test for null before using the result.
    auto* picture = static_cast<CSurface*>(TablePicture(table, slot));
    EXPECT_NE(picture, nullptr) << script << " slot " << slot << " (" << table.GetName(slot) << ")";
    return picture;
  }

  ScopedThreadContext context;
  CHeadlessDisplay display;
  picturetest::ScopedDataBaseDirectory base;
};

TEST_F(GeneratedPictures, EveryLooseLayoutScriptLoadsAllItsPictures) {
  const auto scripts = picturetest::LooseLayoutScripts();
  // With no scripts the loop below would pass without loading anything.
  ASSERT_FALSE(scripts.empty()) << "no layout scripts below " << picturetest::GeneratedDataFolder();
  int loaded = 0;
  for (const std::string& script : scripts) {
    CLocalizedImageTable table;
    ASSERT_EQ(table.Load(script), 0) << script;
    for (int slot = 0; slot < table.GetCount(); ++slot) {
      if (table.GetName(slot) == kEmptyPictureName) continue;
      // An entry naming another layout script is no picture.
      const std::string name = table.GetName(slot);
      // The length test keeps size() - 4 from wrapping below zero on short names. For "check.txt",
      // nine characters long, the comparison starts at 5 and the slot is skipped.
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0) continue;
      if (Picture(table, script, slot) != nullptr) ++loaded;
    }
  }
  // A lower bound on real loads, so that the two skips above cannot empty the test unnoticed.
  EXPECT_GE(loaded, 3);
}

TEST_F(GeneratedPictures, CheckPicturesAreAnOpaqueBackdropAKeyedEmblemAndAGlowWithAlpha) {
  CLocalizedImageTable table;
  ASSERT_EQ(table.LoadFromDataFolder("check/check.txt"), 0);
  CSurface* backdrop = Picture(table, "check", 0);
  CSurface* emblem = Picture(table, "check", 1);
  CSurface* glow = Picture(table, "check", 2);
  // Fatal, since the pointers are used from here on and Picture only records the failure.
  ASSERT_TRUE(backdrop && emblem && glow);
  int w = 0, h = 0;
  backdrop->GetSize(&w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_FALSE(backdrop->HasAlpha());
  // The corner holds the magenta key colour, and a keyed pixel reads back as alpha 0.
  EXPECT_EQ(emblem->GetPixel(0, 0), MakeColorRef(0xFF, 0, 0xFF));
  EXPECT_EQ(emblem->GetAlpha(0, 0), 0);
  EXPECT_TRUE(glow->HasAlpha());
  EXPECT_EQ(glow->GetFormat(), PF_ARGB8888);
}

TEST_F(GeneratedPictures, FirstAndLastCardsLoadFromTheArchives) {
  int entries = 0;  // the back and every card index, alike in every set
  for (const char* script : kCardListScripts) {
    CLocalizedImageTable table;
    ASSERT_EQ(table.Load(script), 0) << script;
    // The first script sets the count that the later ones must match. The check for more than one
    // entry comes before the last slot is computed, so back and last are different slots and
    // entries - 1 is never negative.
    if (entries == 0) entries = table.GetCount();
    ASSERT_GT(table.GetCount(), 1) << script;
    ASSERT_EQ(table.GetCount(), entries) << script;
    CSurface* back = Picture(table, script, 0);
    CSurface* last = Picture(table, script, entries - 1);
    ASSERT_TRUE(back && last);
    int bw = 0, bh = 0, lw = 0, lh = 0;
    back->GetSize(&bw, &bh);
    last->GetSize(&lw, &lh);
    EXPECT_GT(bw, 0);
    EXPECT_EQ(lw, bw);
    EXPECT_EQ(lh, bh);
    // Equal sizes would also hold if both slots gave the same picture; differing centre pixels
    // show that they do not.
    EXPECT_NE(back->GetPixel(bw / 2, bh / 2), last->GetPixel(bw / 2, bh / 2)) << script;
  }
}

// Walks the whole table and unloads each slot once its size is read, so the picture pointer must
// not be used after Unload. Slot 0, the back, sets the expected size and is then trivially
// compared with itself.
TEST_F(GeneratedPictures, EveryCardOfBothSetsLoadsAtTheSizeOfTheBack) {
  for (const char* script : kCardListScripts) {
    CLocalizedImageTable table;
    ASSERT_EQ(table.Load(script), 0) << script;
    int backW = 0, backH = 0;
    for (int slot = 0; slot < table.GetCount(); ++slot) {
      CSurface* picture = Picture(table, script, slot);
      ASSERT_NE(picture, nullptr);
      int w = 0, h = 0;
      picture->GetSize(&w, &h);
      if (slot == 0) {
        backW = w;
        backH = h;
      }
      EXPECT_EQ(w, backW) << script << " entry " << slot;
      EXPECT_EQ(h, backH) << script << " entry " << slot;
      table.Unload(slot);  // one picture at a time
    }
  }
}

}  // namespace
