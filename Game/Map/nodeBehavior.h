#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/TevloEngineObjects.h"

// A map node. The room screen reads its kind, enemy and difficulty and
// writes the difficulty on entry; the map's nodes complete the class.
struct nodeBehavior : TevloEngine::MonoBehaviour
{
    ScriptString* whatAmI;
    int32_t difficultyLevel;
    ScriptString* enemyType;
    bool isBoss;
    bool isElite;
    bool isCriticalPath;
    float nodeNumber;

    void Construct();
    // The boss node's flag; the node's look completes these.
    void markAsBoss() { isBoss = true; }
    void setStackingOrder() {}
};
