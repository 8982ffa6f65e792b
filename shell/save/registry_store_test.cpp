/*
 * Checks RegistryStore against a settings store in a temporary folder: where values land, that
 * they come back byte for byte, how the key cache fills and empties, and what each kind of failure
 * returns. Several tests give the output a value beforehand, to show that a failed read leaves it
 * alone. That is what lets callers put their default there before reading.
 */
#include "shell/save/registry_store.h"

#include <gtest/gtest.h>

#include "platform/os/fake/temp_folder.h"
#include "shell/save/unusable_settings.h"

namespace {

class RegistryStoreTest : public ::testing::Test {
 protected:
  // The store's file lies in this folder and the registry refers to the store, so the three are
  // declared in that order.
  os::ScopedTempFolder folder_;
  os::SettingsStore settings_{folder_.Host("settings")};
  RegistryStore registry_{settings_};
};

TEST_F(RegistryStoreTest, ValuesLiveUnderTheSystemSubkeyOfTheProgramsKey) {
  ASSERT_EQ(registry_.WriteString(kRegistrySystemKey, kRegHostName, "tavern"), os::kSettingsOk);
  char data[16] = {};
  std::uint32_t size = sizeof data;
  // Read straight from the store with the path spelled out, so that a wrong base key or separator
  // in RegistryStore cannot cancel itself out.
  EXPECT_EQ(settings_.QueryValue("SOFTWARE\\VELDAK\\Zantri! Morvane\\system", "HostName", nullptr, data, &size),
            os::kSettingsOk);
  EXPECT_STREQ(data, "tavern");
}

TEST_F(RegistryStoreTest, ValuesComeBackUnchanged) {
  // Starts with a zero byte, which would cut the value short if binary data were treated as text.
  const std::uint8_t bytes[] = {0, 1, 2, 0xFE, 0xFF};
  // The byte E9 is outside ASCII and is no valid UTF-8 here; the name is kept as plain bytes,
  // without conversion.
  ASSERT_EQ(registry_.WriteString("system", "PlayerName", "Ana M\xE9ra"), os::kSettingsOk);
  ASSERT_EQ(registry_.WriteBinary("system", "flcrc", bytes), os::kSettingsOk);
  ASSERT_EQ(registry_.WriteDword("system", "PortNo", 40123), os::kSettingsOk);

  std::string name;
  EXPECT_EQ(registry_.ReadString("system", "PlayerName", name), os::kSettingsOk);
  EXPECT_EQ(name, "Ana M\xE9ra");
  std::uint8_t back[5] = {};
  std::uint32_t size = 0;
  EXPECT_EQ(registry_.ReadBinary("system", "flcrc", back, &size), os::kSettingsOk);
  EXPECT_EQ(size, 5u);
  EXPECT_TRUE(std::equal(back, back + 5, bytes));
  std::uint32_t port = 0;
  EXPECT_EQ(registry_.ReadDword("system", "PortNo", port), os::kSettingsOk);
  EXPECT_EQ(port, 40123u);
}

TEST_F(RegistryStoreTest, ReadsOfOneSubkeyOpenItOnce) {
  std::string text;
  std::uint32_t port = 0;
  // Neither value exists, but a read still creates and caches the key, so the count reaches 1
  // although both reads find nothing.
  registry_.ReadString("system", "HostName", text);
  registry_.ReadDword("system", "PortNo", port);
  EXPECT_EQ(registry_.OpenKeyCount(), 1u);
  ASSERT_NE(registry_.FindKey("system"), nullptr);
  EXPECT_EQ(registry_.FindKey("System"), nullptr);  // the cache compares exactly
  registry_.CloseAll();
  EXPECT_EQ(registry_.OpenKeyCount(), 0u);
}

TEST_F(RegistryStoreTest, MissingValuesLeaveTheOutputAndReportNotFound) {
  std::string text = "keep";
  std::uint32_t port = kDefaultPortNo;
  EXPECT_EQ(registry_.ReadString("system", "HostName", text), os::kSettingsNotFound);
  EXPECT_EQ(registry_.ReadDword("system", "PortNo", port), os::kSettingsNotFound);
  EXPECT_EQ(text, "keep");
  EXPECT_EQ(port, 2573u);
}

TEST_F(RegistryStoreTest, AStringOf255CharactersFitsAndALongerOneIsRefused) {
  struct Case {
    std::size_t length;
    long result;
  };
  // With the stored zero, 255 characters make 256 bytes and fit the default buffer; 256 make 257
  // and do not.
  for (const Case c :
       {Case{255, os::kSettingsOk}, Case{256, os::kSettingsMoreData}, Case{1000, os::kSettingsMoreData}}) {
    const std::string folder(c.length, 'd');
    ASSERT_EQ(registry_.WriteString("system", "CommonDir", folder), os::kSettingsOk);
    std::string text = "before";
    EXPECT_EQ(registry_.ReadString("system", "CommonDir", text), c.result) << c.length;
    EXPECT_EQ(text, c.result == os::kSettingsOk ? folder : "before") << c.length;
  }
}

TEST_F(RegistryStoreTest, AStringEndsAtItsFirstZeroByte) {
  const std::uint8_t data[] = {'a', 'b', 0, 'c'};
  // Written as binary to control the exact bytes: there is no closing zero, so the cut can only
  // come from the one in the middle.
  ASSERT_EQ(registry_.WriteBinary("system", "HostName", data), os::kSettingsOk);
  std::string text;
  EXPECT_EQ(registry_.ReadString("system", "HostName", text), os::kSettingsOk);
  EXPECT_EQ(text, "ab");
}

TEST_F(RegistryStoreTest, ANumberOfAnotherSizeIsRefused) {
  // Two bytes fit the reader's 4-byte buffer, so the store itself reports success and the refusal
  // comes from ReadDword's own size check.
  const std::uint8_t two[] = {1, 2};
  ASSERT_EQ(registry_.WriteBinary("system", "PortNo", two), os::kSettingsOk);
  std::uint32_t port = kDefaultPortNo;
  EXPECT_EQ(registry_.ReadDword("system", "PortNo", port), os::kSettingsInvalidParameter);
  EXPECT_EQ(port, kDefaultPortNo);
}

// Creating the key fails inside OpenKey, so reads and writes return that same code before any
// value is touched. The failed key is not cached, which the count of 0 shows.
TEST_F(RegistryStoreTest, AKeyThatCannotBeMadeFailsEveryAccess) {
  os::SettingsStore broken(UnusableSettingsPath(folder_));
  RegistryStore registry(broken);
  std::string text = "keep";
  EXPECT_EQ(registry.WriteString("system", "HostName", "x"), os::kSettingsAccessDenied);
  EXPECT_EQ(registry.ReadString("system", "HostName", text), os::kSettingsAccessDenied);
  EXPECT_EQ(text, "keep");
  EXPECT_EQ(registry.OpenKeyCount(), 0u);
}

}  // namespace
