#pragma once
#include <string>
#include <vector>
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace TweenTests
{
// The completion methods received, in order.
std::vector<std::string>& Completions();
TevloEngine::GameObject* NewObject(const char* name);
// A script on the object with the completion methods "landed" and "faded".
void AddProbe(TevloEngine::GameObject* go);
} // namespace TweenTests
