// The numbers of the game's screens. Every screen of every part of the game
// (shell, duel, deck construction, LAN) is made by the scene factory from one
// of these ids, and scenes name each other only through them.
#pragma once

#include <cstdint>

enum SceneId : std::int32_t {
  SCENE_NONE = -1,  // no current scene
  SCENE_TITLE = 0,
  SCENE_MOVIE = 1,
  SCENE_MAIN_MENU = 2,
  SCENE_DUEL = 3,
  SCENE_MATCH_END = 4,
  SCENE_CARD_LIST = 5,
  SCENE_BUSTUP = 6,
  SCENE_JANKEN = 7,
  SCENE_DECK_EDIT = 8,
  SCENE_TUTORIAL = 9,
  SCENE_DECK_SWAP = 10,
  SCENE_LAN_CONNECT = 11,
  SCENE_ENDING = 12,
};

inline constexpr int kSceneCount = 13;

constexpr bool IsSceneId(int id) { return id >= 0 && id < kSceneCount; }

// The scene the deck construction screen returns to, written by the screen
// that opens it: SCENE_MAIN_MENU, or SCENE_LAN_CONNECT when a LAN duel waits
// for a deck.
extern int g_DeckEditReturnScene;
