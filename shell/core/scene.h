// Screens. Every screen of the game is a CScene made by the scene factory
// from a scene id (scene_ids.h) and run by the scene manager: entered once,
// then one Frame per frame while it is current. A scene changes the screen
// only by posting a command to its manager from inside its Frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

class CGame;
class CImage;
class CSceneManager;

// The block through which scenes hand values to each other; the manager owns
// it and zeroes it once.
inline constexpr std::size_t kSharedParamsSize = 64;
using SharedParams = std::array<std::uint8_t, kSharedParamsSize>;

class CScene {
 public:
  CScene() = default;
  CScene(const CScene&) = delete;
  CScene& operator=(const CScene&) = delete;
  virtual ~CScene() = default;

  // One frame: Process, then Draw; Draw's result (the manager ignores it).
  virtual int Frame(CImage* target);
  virtual void Process(CImage* /*target*/) {}
  virtual int Draw(CImage* /*target*/) { return 0; }
  // Runs once, after the scene has become the manager's current scene.
  virtual void Enter() {}
  // Called when a Pop returns to this scene; `leftId` is the scene that was left.
  virtual void Reactivate(int /*leftId*/) {}
  virtual bool IsDirect() const { return m_direct; }
  // The manager's shared block; null while the scene has no manager.
  virtual SharedParams* GetSharedParams() { return m_shared; }

  CSceneManager* GetManager() const { return m_manager; }
  CGame* GetGame() const { return m_game; }
  // The manager sets itself and its shared block before Enter; the factory
  // sets the game.
  void SetManager(CSceneManager* manager, SharedParams* shared) {
    m_manager = manager;
    m_shared = shared;
  }
  void SetGame(CGame* game) { m_game = game; }

 private:
  CSceneManager* m_manager = nullptr;
  SharedParams* m_shared = nullptr;
  bool m_direct = false;
  CGame* m_game = nullptr;
};

// Makes a new scene of one id; the table of the factory holds one per id.
using SceneMaker = std::unique_ptr<CScene> (*)(int id);

// Makes scenes by id from a table of makers, one per id 0 .. kSceneCount - 1,
// and gives each the game object. The game's table names every screen class
// of every part of the game, so it lives with the game; tests give their own.
class CSceneFactory {
 public:
  CSceneFactory(CGame* game, std::span<const SceneMaker> makers);
  CSceneFactory(const CSceneFactory&) = delete;
  CSceneFactory& operator=(const CSceneFactory&) = delete;
  virtual ~CSceneFactory() = default;

  // A new scene with the game set and no manager; null for an id outside the
  // table or a row without a maker.
  virtual std::unique_ptr<CScene> Create(int id);

  CGame* GetGame() const { return m_game; }

 private:
  CGame* m_game;
  std::span<const SceneMaker> m_makers;
};
