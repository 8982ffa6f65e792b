// The stand-in for every screen that is not built yet: a plain screen of its
// own colour that names the missing screen, and leaves for the main menu when
// the player asks to leave (a right click or Escape).
#pragma once

#include <functional>
#include <memory>

#include "blit/core/pixel_format.h"
#include "display/image_factory.h"
#include "shell/core/scene.h"

class CPlaceholderScene : public CScene {
 public:
  explicit CPlaceholderScene(int id) : m_id(id) {}

  void Enter() override;
  void Process(CImage* target) override;
  int Draw(CImage* target) override;

  int GetId() const { return m_id; }

 private:
  int m_id;
  ImageHandle m_picture;
};

// Where a stand-in writes its caption: the screen's name and a line below it.
inline constexpr int kCaptionX = 48;
inline constexpr int kCaptionY = 40;
inline constexpr int kCaptionBottom = 140;

// The colour of a stand-in screen (0x00BBGGRR), one per scene id.
ColorRef PlaceholderColor(int id);

// A stand-in leaves when the player right-clicks or presses Escape (read
// through the game's mouse and controller, when they exist). Tests may
// replace that question; an empty query puts the player's input back.
void SetPlaceholderLeaveQuery(std::function<bool()> query);
