// Golden pictures of every effect. A patterned 64 x 48 picture is drawn at
// (48, 36) of a 160 x 120 target over a fixed background (room for what
// flies, sways and stretches beyond the picture), with the shell
// generator reseeded for each case; blit mode 0 draws the display-format
// picture, mode 2 its twin with an alpha channel (a picture without one has
// nothing to blend by). ZANTRI_UPDATE_GOLDENS=1 rewrites the hashes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "display/testing/golden_image.h"
#include "shell/transitions/transition.h"
#include "shell/transitions/transition_test_support.h"

namespace {

using namespace transition_test;

constexpr int kProgresses[] = {1, 64, 128, 200, 255};
constexpr int kModeParam = 160;
constexpr int kTargetW = 160;
constexpr int kTargetH = 120;

class TransitionGoldenTest : public TransitionTest {
 protected:
  void SetUp() override {
    TransitionTest::SetUp();
    const auto pattern = [](int x, int y) {
      const std::uint32_t r = static_cast<std::uint32_t>(x * 4), g = static_cast<std::uint32_t>(y * 5);
      const std::uint32_t b = static_cast<std::uint32_t>(((x / 8 + y / 8) & 1) ? 0xE0 : 0x30) ^ (x & 7) * 4;
      return r << 16 | g << 8 | b;
    };
    picture = MakeSurface(64, 48, false, pattern);
    alphaPicture = MakeSurface(64, 48, true, [&](int x, int y) {
      return static_cast<std::uint32_t>(128 + x + y) << 24 | pattern(x, y);
    });
    target = MakeSurface(kTargetW, kTargetH, false, Background);
  }

  static std::uint32_t Background(int x, int y) {
    return ((x / 6 + y / 6) & 1) ? 0x203040u : 0x506070u;
  }

  // The target after effect `id` at `progress` in `mode`.
  CSurface& Draw(int id, int progress, int mode) {
    for (int y = 0; y < kTargetH; ++y) {
      for (int x = 0; x < kTargetW; ++x) Word(*target, x, y) = Background(x, y);
    }
    ShellSrand(0x5EED);
    CImage* image = mode == 2 ? alphaPicture.get() : picture.get();
    DrawTransition(id, target.get(), image, 48, 36, progress, mode, kModeParam, nullptr);
    return *target;
  }

  std::unique_ptr<CSurface> picture;
  std::unique_ptr<CSurface> alphaPicture;
  std::unique_ptr<CSurface> target;
};

TEST_F(TransitionGoldenTest, EveryEffectMatchesItsGoldenPictures) {
  GoldenHashes goldens(ZANTRI_TRANSITION_GOLDENS);
  for (int id = 0; id < kTransitionEffectCount; ++id) {
    for (int progress : kProgresses) {
      for (int mode : {0, 2}) {
        char name[40];
        std::snprintf(name, sizeof name, "transition%02d_p%03d_mode%d", id, progress, mode);
        goldens.Check(name, Draw(id, progress, mode));
      }
    }
  }
  for (const std::string& failure : goldens.Finish()) ADD_FAILURE() << failure;
}

TEST_F(TransitionGoldenTest, EveryMirrorPlaysItsPartnerBackwards) {
  for (int id = 0; id < kTransitionEffectCount; ++id) {
    const int partner = TransitionMirrorPartner(id);
    if (partner < 0) continue;
    for (int progress : kProgresses) {
      for (int mode : {0, 2}) {
        const std::uint64_t forwards = HashSurfaceColours(Draw(partner, progress, mode));
        EXPECT_EQ(HashSurfaceColours(Draw(id, 512 - progress, mode)), forwards)
            << "id " << id << " at " << 512 - progress << ", partner " << partner << " at " << progress;
      }
    }
  }
}

}  // namespace
