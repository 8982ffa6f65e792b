// The game's scene factory: which class each scene id makes. Every screen of
// every part of the game is named here.
#pragma once

#include <memory>
#include <span>

#include "shell/core/scene.h"

// One maker per scene id, 0 .. kSceneCount - 1.
std::span<const SceneMaker> GameSceneMakers();

// Puts another maker in a row, for the program's run: a preview tool shows
// its own screen inside the running game this way. Nothing for an id outside
// the table or a null maker.
void ReplaceGameSceneMaker(int id, SceneMaker maker);

// The factory the game's scene manager owns.
std::unique_ptr<CSceneFactory> CreateGameSceneFactory(CGame* game);
