/*
 * Tests the picture tables against real script files in a temporary base folder and a fake image
 * factory. A fake picture's content is the text of the file it loaded, and Put writes a file's own
 * name into it by default, so comparing content shows which path was chosen. The factory's log
 * records the names tried and the pictures made and still alive, which is how retries and leaks
 * are noticed.
 */
#include "platform/files/image_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/fake/base_folder.h"
#include "platform/files/fake/fake_table_image.h"
#include "platform/files/file_stream.h"
#include "platform/files/paths.h"
#include "platform/os/fake/temp_folder.h"
#include "platform/os/files.h"

namespace {

// The language letters are globals, so the constructor sets them afresh for each test; some tests
// change them midway.
class ImageTableTest : public testing::Test {
 protected:
  // Relative paths name files under the base directory, which here is not
  // the current folder (as when the game is started from another folder).
  ImageTableTest() {
    g_LanguageLetter = 'G';
    g_FallbackLanguageLetter = 'e';
  }

  // Writes a file under the base directory; its content is its own name.
  void Put(const std::string& name, std::string content = {}) {
    if (content.empty()) content = name;
    folders_.Put(name, content);
  }
  std::string Loaded(CImageTable& table, int slot) {
    CTableImage* image = table.GetImage(slot);
    return image == nullptr ? "<none>" : AsFake(image)->content;
  }

  ScopedBaseFolder folders_;
  ScopedFakeImageFactory images_;
};

TEST_F(ImageTableTest, GetImageLoadsOnceAndKeepsAFailedSlotEmpty) {
  Put("a.bmp");
  Put("list.txt", "a.bmp 1\r\nmissing.bmp 2\r\n");
  CImageTable table;
  ASSERT_EQ(table.Load("list.txt"), kTableOk);
  // Ages both slots to 1, so that the fetch of slot 0 below can be seen to reset its own age and
  // leave slot 1 alone.
  table.Tick();
  CTableImage* first = table.GetImage(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(AsFake(first)->content, "a.bmp");
  EXPECT_EQ(table.GetAge(0), 0);
  EXPECT_EQ(table.GetAge(1), 1);
  EXPECT_EQ(table.GetImage(0), first);

  CTableImage* failed = table.GetImage(1);
  ASSERT_NE(failed, nullptr);
  EXPECT_TRUE(AsFake(failed)->loadedName.empty());
  // A failed slot still counts as loaded, which is what keeps the next fetch from trying the file
  // again.
  EXPECT_TRUE(table.IsActive(1));
  EXPECT_EQ(table.GetImage(1), failed);
  EXPECT_EQ(images_.log.tried, (std::vector<std::string>{"a.bmp", "missing.bmp"}));  // no retry

  EXPECT_EQ(table.GetImage(2), nullptr);
  EXPECT_EQ(table.GetImage(-1), nullptr);
  // One for each valid slot, the failed one included; the two fetches outside the table made none.
  EXPECT_EQ(images_.log.made, 2);
}

TEST_F(ImageTableTest, UnloadingAndDestructionDeleteThePictures) {
  // The pictures' files do not exist: pictures that failed to load must be deleted like the
  // others.
  Put("list.txt", "a.bmp\r\nb.bmp\r\nc.bmp\r\n");
  {
    CImageTable table;
    ASSERT_EQ(table.Load("list.txt"), kTableOk);
    for (int slot = 0; slot < 3; ++slot) table.GetImage(slot);
    EXPECT_EQ(images_.log.Alive(), 3);
    table.Unload(1);
    EXPECT_EQ(images_.log.Alive(), 2);
    // Loads slot 1 again at level 9, above the level unloaded next, so it alone survives.
    table.Acquire(1, 9);
    EXPECT_EQ(images_.log.Alive(), 3);
    table.UnloadByLevel(8);  // slots 0 and 2 have level 0
    EXPECT_EQ(images_.log.Alive(), 1);
    ASSERT_EQ(table.Load("list.txt"), kTableOk);  // a reload drops everything
    EXPECT_EQ(images_.log.Alive(), 0);
    // Leaves one picture alive for the destructor to delete.
    table.GetImage(2);
  }
  EXPECT_EQ(images_.log.Alive(), 0);
}

TEST_F(ImageTableTest, ColorKeyGoesToPicturesLoadedAfterwards) {
  Put("list.txt", "a.bmp\r\nb.bmp\r\n");
  CImageTable table;
  ASSERT_EQ(table.Load("list.txt"), kTableOk);
  // Slot 0 is loaded before the key is set, slot 1 after it.
  EXPECT_FALSE(AsFake(table.GetImage(0))->keySet);
  table.SetColorKey(255, 0, 255);
  FakeTableImage* keyed = AsFake(table.GetImage(1));
  ASSERT_TRUE(keyed->keySet);
  EXPECT_EQ(keyed->key[0], 255);
  EXPECT_EQ(keyed->key[1], 0);
  EXPECT_EQ(keyed->key[2], 255);
}

TEST_F(ImageTableTest, IndexMapReplacesTheSlotNumber) {
  struct Reverse : CSlotIndexMap {
    // Swaps slots 0 and 1; slot 2 becomes 1 - 2 = -1, which the range check after the mapping must
    // refuse.
    void Map(int& slot) override { slot = 1 - slot; }
  };
  Put("a.bmp");
  Put("b.bmp");
  Put("list.txt", "a.bmp\r\nb.bmp\r\n");
  CImageTable table;
  ASSERT_EQ(table.Load("list.txt"), kTableOk);
  table.SetIndexMap(CLinkedPtr<CSlotIndexMap>(new Reverse));
  EXPECT_EQ(Loaded(table, 0), "b.bmp");
  EXPECT_EQ(Loaded(table, 1), "a.bmp");
  EXPECT_EQ(Loaded(table, 2), "<none>");  // mapped to -1
}

TEST_F(ImageTableTest, WithoutAnImageFactoryEverySlotStaysEmpty) {
  // Puts an empty factory in place of the fixture's for this test, so no picture can be made.
  ScopedTableImageFactory none{TableImageFactory{}};
  Put("a.bmp");
  Put("list.txt", "a.bmp\r\n");
  CImageTable table;
  ASSERT_EQ(table.Load("list.txt"), kTableOk);
  // The failure is reported by Acquire, while GetImage shows it as null.
  EXPECT_NE(table.Acquire(0, 0), 0);
  EXPECT_EQ(table.GetImage(0), nullptr);
}

TEST_F(ImageTableTest, LocalizedListUsesTheLanguageLetterThenTheFallback) {
  // The two lists differ in length, so the entry count tells which one was read.
  Put("menu_G/list.txt", "pic.bmp\r\n");
  Put("menu_G/pic.bmp");
  Put("menu_e/list.txt", "pic.bmp\r\nother.bmp\r\n");
  Put("menu_e/pic.bmp");

  CLocalizedImageTable german;
  ASSERT_EQ(german.Load("menu_?/list.txt"), kTableOk);
  EXPECT_EQ(german.GetCount(), 1);
  EXPECT_EQ(Loaded(german, 0), "menu_G/pic.bmp");

  g_LanguageLetter = 'F';  // no French folder: the fallback list and its folder
  CLocalizedImageTable french;
  ASSERT_EQ(french.Load("menu_?/list.txt"), kTableOk);
  EXPECT_EQ(french.GetCount(), 2);
  EXPECT_EQ(french.GetListFolder(), "menu_e/");
  EXPECT_EQ(Loaded(french, 0), "menu_e/pic.bmp");

  // With reloading off, Load reports success without reading anything, and the folder must stay
  // the one the kept entries belong to.
  french.SetAllowReload(false);
  EXPECT_EQ(french.Load("other/list.txt"), kTableOk);
  EXPECT_EQ(french.GetListFolder(), "menu_e/");

  CLocalizedImageTable missing;
  EXPECT_EQ(missing.Load("none_?/list.txt"), kTableLoadFailed);
  // Both letters failed, and the folder keeps the second one.
  EXPECT_EQ(missing.GetListFolder(), "none_e/");
  EXPECT_EQ(missing.Load("none/list.txt"), kTableLoadFailed);
}

TEST_F(ImageTableTest, LocalizedPicturesFallBackToTheLetterThenThePlainName) {
  // Each entry stops at a different step: language letter, fallback letter, no letter needed, bare
  // name, and nothing found.
  Put("Vask/y/title/title.txt", "logo_?.bmp\r\nbutton_?.bmp\r\nshared.bmp\r\nframe.bmp\r\nlost_?.bmp\r\n");
  Put("Vask/y/title/logo_G.bmp");
  Put("Vask/y/title/button_e.bmp");
  Put("Vask/y/title/shared.bmp");
  Put("frame.bmp");  // found only as the entry name alone
  CLocalizedImageTable table;
  ASSERT_EQ(table.LoadFromDataFolder("title/title.txt"), kTableOk);
  EXPECT_EQ(Loaded(table, 0), "Vask/y/title/logo_G.bmp");
  EXPECT_EQ(Loaded(table, 1), "Vask/y/title/button_e.bmp");
  EXPECT_EQ(Loaded(table, 2), "Vask/y/title/shared.bmp");
  EXPECT_EQ(Loaded(table, 3), "frame.bmp");
  // Drops the earlier tries, so the log below holds those of slot 4 alone.
  images_.log.tried.clear();
  EXPECT_EQ(Loaded(table, 4), "");
  EXPECT_EQ(images_.log.tried,
            (std::vector<std::string>{"Vask/y/title/lost_G.bmp", "Vask/y/title/lost_e.bmp", "lost_?.bmp"}));
}

}  // namespace
