#pragma once
#include "ScriptApi/Core/TevloEngineObjects.h"

struct mapScreenBehavior;

// The die of fate a boss leaves behind: it grows while it spins, flies into
// the player's figure and hands the boss rewards to the battle.
struct dieOfFateBehavior : TevloEngine::MonoBehaviour
{
    mapScreenBehavior* theMapScript;
    float posX;
    float posY;
    bool spinning;

    void Start();
    void Update();
    void grow();
    void moveToPlayer();
    void killMe();
};
