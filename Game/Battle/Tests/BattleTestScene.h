#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "Runtime/Core/Vector2.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

class AnimatorController;
class DataFolderBuilder;
struct characterBehavior;

// A headless scene for the combat classes, built by code: game objects made
// through the script API as the game's scripts make them, the resource
// folder's prefabs registered by path, and frames run through the real
// player loop on a clock that advances exactly 1/60 s per frame.
class BattleTestScene : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    TevloEngine::GameObject* Make(const char* name, TevloEngine::GameObject* parent = nullptr);
    template<class T>
    T* Add(TevloEngine::GameObject* object)
    {
        return object->AddComponent<T>();
    }
    TevloEngine::Component* AddEngine(TevloEngine::GameObject* object, const char* className);
    // A prefab of the resource folder: an inactive object, copied by Instantiate.
    TevloEngine::GameObject* Prefab(const char* path);
    void SetTag(TevloEngine::GameObject* object, const char* tag);
    static void Place(TevloEngine::GameObject* object, float x, float y);
    // The objects that carry the tag, as the scripts find them.
    static std::vector<TevloEngine::GameObject*> Tagged(const char* tag);
    // A tap at a screen point: the button goes down there for a frame and
    // comes up the next, the engine's mouse step sending the messages.
    void TapScreenAt(Vector2f point);
    // A 2D box of w x h units on `object`, what the mouse messages hit.
    void AddBox(TevloEngine::GameObject* object, float w, float h);

    void Frames(int count);
    // Runs script code as the engine does at its boundary: a managed
    // exception fails the test with its message instead of escaping.
    static void Script(const std::function<void()>& code);
    double Now() const;

    // The battle figures' controller: the seven states, every action back to
    // "playerIdle" at the end of its clip, "defeated" held.
    AnimatorController* FigureController();
    // The final boss as its prefab is built: the game's own controller, whose
    // "defeated" clip calls the death behaviour, and the death's three
    // charges in their holder.
    characterBehavior* MakeDemonBoss();
    // The "spriteEffect" prefab the game copies for a one-off animation: the
    // effect's script and its animated child.
    void AddSpriteEffectPrefab();
    // The state the figure's animator plays now, by name ("" when none).
    static std::string StateOf(TevloEngine::GameObject* figure);

    std::vector<uint32_t> m_Handles;
    DataFolderBuilder* m_Builder = nullptr;
    AnimatorController* m_FigureController = nullptr;
};

ScriptString* T(const char* text);
std::string U(ScriptString* text);
