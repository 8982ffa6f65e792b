// The title: three opening pictures one after the other, each fading in for
// a second, held for two and fading out for one, then the main menu. From
// the second picture on, a left click or the decide key during the hold
// starts the fade-out at once; the first picture cannot be skipped.
#pragma once

#include <array>
#include <cstdint>

#include "display/still_picture.h"
#include "platform/files/image_table.h"
#include "shell/core/scene.h"

class CTitleScene : public CScene {
 public:
  static constexpr int kPictureCount = 3;
  static constexpr std::int32_t kTimerStep = 4;
  static constexpr std::int32_t kFadeInEnd = 120;   // 30 frames
  static constexpr std::int32_t kHoldEnd = 360;     // 60 frames
  static constexpr std::int32_t kPictureEnd = 480;  // 30 frames of fade-out
  // A skip during the hold sets the timer here: the next frame fades out.
  static constexpr std::int32_t kSkipTimer = 356;

  void Enter() override;
  int Frame(CImage* target) override;

  int GetPictureCounter() const { return m_pictureCounter; }
  std::int32_t GetTimer() const { return m_timer; }

  // The brightness (0-255 while fading, 256 held) and the half flag of the
  // frame whose timer (after its step) is t, for t below kPictureEnd.
  struct FadeStep {
    int level;
    bool secondHalf;
  };
  static FadeStep FadeAt(std::int32_t t);

 private:
  std::int32_t m_pictureCounter = 0;
  std::int32_t m_timer = -kTimerStep;
  CLocalizedImageTable m_pictures;
  // The picture and the brightness the shown layer holds faded (0 black,
  // 256 the picture itself).
  std::int32_t m_shownPicture = -1;
  int m_shownLevel = 0;
  // The picture on the screen (its number and brightness): drawn once for as
  // long as it stays.
  CStillPicture<std::array<int, 2>> m_still;
};

// The layout script of the opening pictures (under "Vask/y/").
inline constexpr const char* kTitleLayout = "title/title.txt";
