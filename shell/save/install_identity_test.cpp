/*
 * Runs the identity against a settings file in a temporary folder. Each Start has its own registry
 * cache, codec and identity over a shared store, so a second Start sees only what the first one
 * stored. The tests follow a record from its making through stamping and checking to the two ways
 * Load can fail.
 */
#include "shell/save/install_identity.h"

#include <gtest/gtest.h>

#include "platform/os/fake/temp_folder.h"
#include "shell/save/unusable_settings.h"

namespace {

class InstallIdentityTest : public ::testing::Test {
 protected:
  // A fresh registry over the same settings file, as at a new start.
  struct Start {
    // The identity keeps references to the registry and the codec, so both are declared, and thus
    // built, before it.
    explicit Start(os::SettingsStore& settings) : registry(settings), identity(registry, codec) {}
    RegistryStore registry;
    CDataCodec codec;
    CInstallIdentity identity;
  };

  // Declared before the store, whose path lies inside it; the store is then also destroyed first.
  os::ScopedTempFolder folder_;
  os::SettingsStore settings_{folder_.Host("settings")};
};

TEST_F(InstallIdentityTest, FirstStartMakesAndStoresTheIdentityTheNextStartReadsIt) {
  Start first(settings_);
  ASSERT_EQ(first.identity.Load(), kIdentityOk);
  std::uint8_t sealed[13];
  std::uint32_t size = 0;
  ASSERT_EQ(first.registry.ReadBinary("system", "flcrc", sealed, &size), os::kSettingsOk);
  EXPECT_EQ(size, 13u);

  Start second(settings_);
  ASSERT_EQ(second.identity.Load(), kIdentityOk);
  EXPECT_EQ(second.identity.identity(), first.identity.identity());
  EXPECT_EQ(second.identity.Check(first.identity.identity()), 0);
}

TEST_F(InstallIdentityTest, InstallationsMadeInTheSameSecondDiffer) {
  os::ScopedTempFolder other;
  os::SettingsStore otherSettings(other.Host("settings"));
  // Both may be made within one second, in which case only the random half of the identity tells
  // them apart.
  Start one(settings_), two(otherSettings);
  ASSERT_EQ(one.identity.Load(), kIdentityOk);
  ASSERT_EQ(two.identity.Load(), kIdentityOk);
  EXPECT_NE(one.identity.identity(), two.identity.identity());
  EXPECT_EQ(one.identity.Check(two.identity.identity()), 1);
  // Make is called directly to vary one half at a time, with no dependence on the clock: first the
  // random bits, then the seconds.
  EXPECT_NE(CInstallIdentity::Make(1000, 1), CInstallIdentity::Make(1000, 2));
  EXPECT_NE(CInstallIdentity::Make(1000, 1), CInstallIdentity::Make(1001, 1));
}

TEST_F(InstallIdentityTest, StampAndCheckAndStrip) {
  Start start(settings_);
  ASSERT_EQ(start.identity.Load(), kIdentityOk);
  std::vector<std::uint8_t> buffer = {1, 2, 3};
  start.identity.Stamp(buffer);
  ASSERT_EQ(buffer.size(), 11u);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 8, start.identity.identity().begin()));

  std::span<const std::uint8_t> bytes(buffer);
  EXPECT_EQ(start.identity.CheckAndStrip(bytes), 0);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), (std::vector<std::uint8_t>{1, 2, 3}));

  // Byte 3 lies in the stamp (bytes 0 to 7), and one changed bit there is enough for a mismatch.
  // The payload at bytes 8 to 10 stays as it was.
  buffer[3] ^= 1;
  // The first call moved the view past the stamp, so it is set back to the whole buffer.
  bytes = buffer;
  EXPECT_EQ(start.identity.CheckAndStrip(bytes), 1);
  EXPECT_EQ(bytes.size(), 3u);  // stripped whatever the result

  const std::vector<std::uint8_t> shortBuffer(5, 0);
  bytes = shortBuffer;
  EXPECT_EQ(start.identity.CheckAndStrip(bytes), 1);
  EXPECT_TRUE(bytes.empty());
}

// Only a missing record makes a new identity; anything else stops start-up
// with a message and leaves the stored record alone.
TEST_F(InstallIdentityTest, ADamagedRecordStopsStartUpAndIsKept) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> stored;
  };
  Start first(settings_);
  ASSERT_EQ(first.identity.Load(), kIdentityOk);
  std::vector<std::uint8_t> good(13);
  ASSERT_EQ(first.registry.ReadBinary("system", "flcrc", good), os::kSettingsOk);
  std::vector<std::uint8_t> flipped = good;
  flipped[6] ^= 0x10;
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);

  // The flipped record has the right 13 bytes and fails only in Decode. Those of 12 and 0 bytes
  // are read but have the wrong size, and the one of 14 does not fit Read's buffer.
  for (const Case& c : {Case{"flipped", flipped}, Case{"short", {good.begin(), good.begin() + 12}},
                        Case{"long", longer}, Case{"empty", {}}}) {
    ASSERT_EQ(first.registry.WriteBinary("system", "flcrc", c.stored), os::kSettingsOk);
    // A new Start over the same store, so that nothing remembered by `first` can hide the damage.
    Start again(settings_);
    EXPECT_EQ(again.identity.Load(), kIdentityDamaged) << c.name;
    EXPECT_FALSE(again.identity.failure().empty()) << c.name;
    // Larger than the longest case (14 bytes), so the read returns the entire record and `size`
    // its true length. A Load that had stored a new identity would show here as different bytes.
    std::vector<std::uint8_t> after(64);
    std::uint32_t size = 0;
    ASSERT_EQ(again.registry.ReadBinary("system", "flcrc", after, &size), os::kSettingsOk);
    EXPECT_EQ(std::vector<std::uint8_t>(after.begin(), after.begin() + size), c.stored) << c.name;
  }
}

// The key cannot be opened here, which is not the same as a missing value: Read makes no identity,
// and Load reports the settings error with the message from SettingsFailure.
TEST_F(InstallIdentityTest, SettingsThatCannotBeUsedStopStartUp) {
  os::SettingsStore broken(UnusableSettingsPath(folder_));
  Start start(broken);
  EXPECT_EQ(start.identity.Load(), kIdentitySettingsError);
  EXPECT_NE(start.identity.failure().find("settings"), std::string::npos);
}

}  // namespace
