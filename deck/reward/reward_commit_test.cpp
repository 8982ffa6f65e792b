// Two running copies of the game over one system file: the reward screen
// commits its cards while the other copy adds cards of its own, each change
// under the shared save mutex with a reload before it; both copies' cards are
// in the file afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "deck/reward/reward_screen.h"
#include "deck/reward/reward_test_fixture.h"
#include "platform/os/fake/child_process.h"
#include "platform/os/fake/temp_folder.h"
#include "shell/save/save_installation.h"
#include "shell/save/system_file.h"

namespace {

constexpr const char* kFolderVariable = "ZANTRI_TEST_REWARD_FOLDER";
// The other copy adds one copy each of these cards, one save at a time.
constexpr int kFirstOtherCard = 1001;
constexpr int kOtherCards = 100;
// It tells the test after this many saves, then goes on.
constexpr int kSavesBeforeReport = 10;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The other running copy.
TEST(RewardCommitChild, DISABLED_AddCards) {
  save_test::Installation copy(os::SettingsStore::DefaultPath(), Env(kFolderVariable));
  if (copy.loaded != kIdentityOk) return os::ReportToParent("no identity");
  os::ReportToParent("ready");
  char command;
  if (!os::NextParentCommand(command)) return;
  int failures = 0;
  for (int i = 0; i < kOtherCards; ++i) {
    const auto card = static_cast<std::uint16_t>(kFirstOtherCard + i);
    failures += ReloadModifySave([card](SaveBlock&) { AddOwnedCard(card); }) != 0;
    if (i + 1 == kSavesBeforeReport) os::ReportToParent("adding");
  }
  os::ReportToParent(failures == 0 ? "done" : "failed");
}

class RewardCommitTest : public RewardTest {
 protected:
  void SetUp() override {
    RewardTest::SetUp();
    own_ = std::make_unique<save_test::Installation>(folder_.Host("settings"), folder_.programPath());
    ASSERT_EQ(own_->loaded, kIdentityOk);
  }
  void TearDown() override {
    own_.reset();
    RewardTest::TearDown();
  }
  std::vector<std::string> ChildEnvironment() const {
    return {"ZANTRI_SETTINGS_FILE=" + folder_.Host("settings"),
            std::string(kFolderVariable) + "=" + folder_.programPath()};
  }

  os::ScopedRuntimeFolder locks_;
  os::ScopedTempFolder folder_;
  std::unique_ptr<save_test::Installation> own_;
};

TEST_F(RewardCommitTest, ARewardCommittedWhileAnotherCopyAddsCardsKeepsBoth) {
  ASSERT_EQ(SaveSystemFile(), 0);  // the shared file
  os::ChildProcess other("RewardCommitChild.DISABLED_AddCards", ChildEnvironment());
  ASSERT_EQ(other.ReadLine(), "ready");
  CRewardScreen reward(true);
  ASSERT_EQ(reward.GetCount(), 3);
  const int gauge = reward.GetGauge();
  other.Send('g');
  ASSERT_EQ(other.ReadLine(), "adding");
  // This copy's memory is older than the file now; the commit reloads first.
  reward.CommitRewards();
  EXPECT_EQ(other.ReadLine(), "done");
  other.Wait();

  ResetSaveBlock();
  ASSERT_EQ(own_->file.LoadOwn(), 0);
  std::vector<int> rewarded;
  for (int i = 0; i < reward.GetCount(); ++i) rewarded.push_back(reward.GetCard(i));
  const auto rewards = [&rewarded](int card) {
    return static_cast<int>(std::count(rewarded.begin(), rewarded.end(), card));
  };
  const auto others = [](int card) { return card >= kFirstOtherCard && card < kFirstOtherCard + kOtherCards ? 1 : 0; };
  for (int card = 1; card <= LastCardIndex(); ++card) EXPECT_EQ(Owned(card), rewards(card) + others(card)) << card;
  EXPECT_EQ(g_SaveBlock.cards_obtained(), kOtherCards + reward.GetCount());
  EXPECT_EQ(g_SaveBlock.reward_gauge(), gauge);
}

}  // namespace
