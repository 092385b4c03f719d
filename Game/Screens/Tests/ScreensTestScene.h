#pragma once
#include <string>
#include <vector>
#include "Game/Battle/Tests/BattleTestScene.h"

namespace TevloEngine
{
struct Sprite;
}
struct Fading;
class LogCapture;

// A headless scene for the screens between runs: the main camera over the
// 1136 x 640 screen at 200 pixels a unit, the scene's fade, the preferences
// cleared, and the scene loads the scripts ask for, read from the log.
class ScreensTestScene : public BattleTestScene
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A picture of w x h pixels at 200 pixels a unit.
    TevloEngine::Sprite* MakeSprite(int w, int h);
    // A pointer press over `world` for one frame and its release the next:
    // polled presses and the mouse messages to colliders both see it.
    void TapAt(TevloEngine::Vector3 world);
    void Tap(TevloEngine::GameObject* target);
    // The scenes asked for so far, in order.
    std::vector<std::string> Loads() const;
    static void Reset();

    TevloEngine::GameObject* camera = nullptr;
    Fading* fade = nullptr;
    LogCapture* m_Log = nullptr;
};
