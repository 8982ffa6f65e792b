// The tutorial (SCENE_TUTORIAL): a menu of lesson duels beside the guide,
// whose popup explains the lesson under the pointer. A chosen lesson plays
// its lesson file "Vask/y/file/tutorialN.vdr" as a lesson duel, which comes
// back here when it ends; the back item returns to the main menu.
//
// "tutorial/menu.txt" for N lessons: 0 the background; 1 to N the lessons'
// pictures; N + 1 to 2N + 1 the lit pictures of the items 0 to N (the last
// the back item), whose rectangles are also where the items are picked.
// Numbers are positions x * 1000 + y.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/image_table.h"
#include "shell/core/scene.h"
#include "game/screens/tutorial/tutorial_guide.h"
#include "game/screens/tutorial/tutorial_popup.h"

inline constexpr const char* kTutorialMenuLayout = "tutorial/menu.txt";

class CTutorialScene : public CScene {
 public:
  // The explanation of lesson n is game text kFirstLessonText + n.
  static constexpr unsigned kFirstLessonText = 4190;
  static constexpr int kExplainedLessons = 4;
  // The pointer picks items from this frame after Enter on.
  static constexpr std::uint32_t kFirstHoverFrame = 16;
  static constexpr std::int32_t kLessonEffect = 19;
  static constexpr std::int32_t kBackEffect = 75;

  void Enter() override;
  int Frame(CImage* target) override;

  int GetItem() const { return m_item; }
  CTutorialPopup& GetPopup() { return m_popup; }
  // The item (0 to N, -1 none) whose lit picture holds the point.
  int ItemAt(int x, int y);
  // Where the pointer glides for an item.
  bool ItemGlideTarget(int item, int* x, int* y);
  // The lesson file of lesson item n.
  static std::string LessonPath(int item);

 private:
  void HoverItem();
  void StepKeys();
  void Choose(CImage* target);
  void LeaveTo(CImage* target, std::int32_t effectId, int sceneId);

  int m_item = -1;
  int m_lessons = 0;
  CLocalizedImageTable m_menu;
  // Made in this order, so that the popup is drawn over the guide.
  CTutorialBustUp m_bustUp;
  CTutorialPopup m_popup;
  bool m_left = false;
};
