// The result banners as a player sees them at the end of a duel and of a
// match, in each of the six languages: one golden frame per language and
// result (won, lost, drawn, given up by either side, the LAN link lost with
// the words of its wait; a match won, lost or drawn), so that a word cut off,
// squeezed or run over an ornament in any language shows as a changed
// picture (look at test_output/golden/ after a change).
#include <gtest/gtest.h>

#include <string>

#include "display/headless_display.h"
#include "display/surface.h"
#include "display/testing/generated_data.h"
#include "display/testing/golden_image.h"
#include "engine/flow/duel_setup.h"
#include "game/screens/match_end/match_end_tasks.h"
#include "platform/app/thread_context.h"
#include "platform/files/image_table.h"
#include "shell/language/language.h"

namespace {

using match_end::CContinueMarkerTask;
using match_end::CMatchOverlayTask;
using match_end::CResultImageTask;

// The darkened board of the closed curtain stands under both.
constexpr ColorRef kCurtain = 0x201810;

class ResultBanners : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(display_.SetMode(800, 600, PF_XRGB8888), 0);
    ASSERT_EQ(frame_.Create(800, 600, 0), 0);
    frame_.SetClearColor(kCurtain);
  }
  void TearDown() override { SelectLanguage(LANG_ENGLISH); }

  ScopedThreadContext context_;
  CHeadlessDisplay display_;
  picturetest::ScopedDataBaseDirectory base_;
  CSurface frame_;
};

TEST_F(ResultBanners, GoldenFramePerLanguage) {
  GoldenHashes goldens(ZANTRI_RESULT_BANNER_GOLDENS);
  const std::pair<int, const char*> duels[] = {{CResultImageTask::kSlotWon, "duel_won"},
                                               {CResultImageTask::kSlotLost, "duel_lost"},
                                               {CResultImageTask::kSlotDraw, "duel_draw"},
                                               {CResultImageTask::kSlotGaveUp, "duel_gave_up"},
                                               {CResultImageTask::kSlotRivalGaveUp, "duel_rival_gave_up"},
                                               {CResultImageTask::kSlotLinkBroken, "link_lost"}};
  const std::pair<engine::MatchRecord, const char*> matches[] = {
      {{engine::MATCH_WON, {engine::MATCH_WON, engine::MATCH_LOST, engine::MATCH_WON}, 3}, "match_won"},
      {{engine::MATCH_LOST, {engine::MATCH_LOST, engine::MATCH_LOST, 0}, 2}, "match_lost"},
      {{engine::MATCH_DRAW, {engine::MATCH_DRAW, engine::MATCH_WON, engine::MATCH_LOST}, 3}, "match_drawn"}};
  const char letters[] = "jegfis";  // by language index
  for (int index = 0; index < LANG_COUNT; ++index) {
    ASSERT_TRUE(SelectLanguage(index));
    const std::string language(1, letters[index]);
    // The duel's result as the match-end scene shows it, before its fade;
    // below a lost link the scene's marker and the words of its wait.
    for (const auto& [slot, name] : duels) {
      CResultImageTask result(slot);
      frame_.Clear();
      result.Draw(&frame_);
      if (slot == CResultImageTask::kSlotLinkBroken) {
        CContinueMarkerTask marker;
        EXPECT_TRUE(marker.GetWords().IsShown()) << language;
        marker.Draw(&frame_);
      }
      goldens.Check(language + "/" + name, frame_);
    }
    // A decided match: its result stands over the panel of its marks until a
    // click.
    for (const auto& [match, name] : matches) {
      CMatchOverlayTask overlay(match);
      for (int frame = 0; frame < 4 * CMatchOverlayTask::kPhaseFrames &&
                          overlay.GetPhase() != CMatchOverlayTask::kPhaseStand;
           ++frame) {
        overlay.Update();
      }
      ASSERT_EQ(overlay.GetPhase(), CMatchOverlayTask::kPhaseStand) << name;
      frame_.Clear();
      overlay.Draw(&frame_);
      goldens.Check(language + "/" + name, frame_);
    }
  }
  for (const std::string& failure : goldens.Finish()) ADD_FAILURE() << failure;
}

}  // namespace
