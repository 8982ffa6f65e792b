// The closing credits: a background and a credits layer scroll upward
// endlessly, the credits three times as fast, with five pictures riding on
// the credits; a right click returns to the main menu. Everything comes from
// "ending/ending.txt": slot 0 the background (800 x 600), slot 1 the credits
// (800 x 600, white is transparent), slots 2-6 pictures placed by their
// numbers (x * 1000 + y) on the credits layer. Words at the bottom say how
// to leave.
#pragma once

#include <cstdint>

#include "platform/files/image_table.h"
#include "shell/core/scene.h"
#include "shell/widgets/words_plaque.h"

inline constexpr const char* kEndingLayout = "ending/ending.txt";

class CEndingScene : public CScene {
 public:
  static constexpr int kHeight = 600;
  static constexpr int kFirstRider = 2;
  static constexpr int kLastRider = 6;

  void Enter() override;
  int Frame(CImage* target) override;

  std::int32_t GetCounter() const { return m_counter; }
  // How to leave, standing at the bottom over the credits.
  const CWordsPlaque& GetWords() const { return m_words; }
  static constexpr Point kWordsCentre{400, 572};

  // The rows the background and the credits have moved up by in frame c.
  static int BackgroundOffset(std::int32_t c) { return (c / 2) % kHeight; }
  static int CreditsOffset(std::int32_t c) { return static_cast<int>((static_cast<std::int64_t>(c) * 3 / 2) % kHeight); }
  // Where a rider placed at row y is drawn with the credits moved up by n:
  // once, or twice while it leaves the top (the second time from the bottom).
  struct RiderRows {
    int first;
    int second;
    bool twice;
  };
  static RiderRows RiderRowsAt(int y, int n);

 private:
  std::int32_t m_counter = 0;
  CLocalizedImageTable m_pictures;
  CWordsPlaque m_words{240, 520};
};
