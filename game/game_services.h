// What the screens ask of the game object: the duel to set up, the player's
// own deck file, the display mode, the stage and the save archive. The game
// object (game.h) is the one implementation; the screens and the scene
// factory reach it through this interface, below them, so that the game may
// include them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/flow/duel_setup.h"
#include "engine/state/duel.h"

class CApplication;
class CScene;
class CSceneManager;
class CStage;
class SaveArchive;

class CGameServices {
 public:
  virtual ~CGameServices() = default;

  // Prepares the next duel (the decks into the deck slots, the setup record)
  // before the duel scene is made: 0, or the failing file operation's code.
  virtual int SetupDuel(int mode, std::string_view path) = 0;
  // The CPU deck of the player's CPU level and full mode, drawn with the
  // shell's generator.
  virtual std::string CpuDeckPath() = 0;
  // Depth 0 windowed, 16 (or any other value), 24, 32 full screen, falling
  // back to deeper modes and at last to the window.
  virtual void SetDisplayMode(int depth) = 0;

  virtual CApplication* GetApplication() const = 0;
  virtual CStage* GetStage() = 0;
  virtual SaveArchive* GetSaveArchive() = 0;
  // Loads the player's own deck file into slot 0 and checks it against the
  // deck rules (SaveArchive::LoadDeckFileChecked): 0 when it can be played.
  virtual int LoadOwnDeckChecked() = 0;
  // Writes deck slot 0 as the player's own deck file: 0, or the file
  // layer's code.
  virtual int WriteOwnDeck() = 0;
  // The player's own deck file (program path).
  virtual std::string OwnDeckPath() const = 0;
  virtual engine::Duel& GetDuel() = 0;
  virtual engine::DuelSetupRecord& GetDuelSetup() = 0;
  // The replay's file, once, after a replay from a file ended before its
  // duel did (its log ran out or did not fit the board): the menu then says
  // it could not be played, naming it.
  virtual std::optional<std::string> TakeReplayCutShort() = 0;
  // The common data folder (program path, no trailing separator), known
  // after start-up step 2.
  virtual const std::string& GetCommonFolder() const = 0;
  // During Run: the scene manager.
  virtual CSceneManager* GetSceneManager() const = 0;

 protected:
  CGameServices() = default;
  CGameServices(const CGameServices&) = default;
  CGameServices& operator=(const CGameServices&) = default;
};

// The game object; null outside its lifetime.
CGameServices* GameServices();
// The game the factory gave a scene (CScene::GetGame); null for none.
CGameServices* GameOf(const CScene& scene);
