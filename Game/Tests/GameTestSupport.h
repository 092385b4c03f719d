#pragma once
#include "ScriptApi/Core/TevloEngineObjects.h"

// Objects the game's tests build their fixtures from.
namespace GameTests
{
TevloEngine::GameObject* NewGameObject(const char* name);
template<class T>
T* AddScript(TevloEngine::GameObject* go)
{
    return go->AddComponent<T>();
}
} // namespace GameTests
