#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

struct eventBehavior;
struct mapScreenBehavior;
struct UIscript;

// The enemy builder: which type waits on a revealed node, the type's base
// numbers and dice faces, and the growth with which the battle scales them.
struct enemyBuildList : TevloEngine::MonoBehaviour
{
    ScriptString* side1;
    ScriptString* side2;
    ScriptString* side3;
    ScriptString* side4;
    ScriptString* side5;
    ScriptString* side6;
    ScriptString* enemyType;
    eventBehavior* theEventScript;
    mapScreenBehavior* theMapScript;
    float percentHealthGainPerLevel;
    float percentHealthGainPerNode;
    float percentDamageGainPerLevel;
    float percentDamageGainPerNode;
    float percentDefenseGainPerLevel;
    float percentDefenseGainPerNode;
    float baseHealth;
    float baseDamage;
    float baseDefense;
    int32_t theCurrentLevel;
    bool isBoss;
    bool isElite;

    void Construct();
    void Start() {}
    void Update() {}
    void rollEnemyType(int32_t currentLevel, ScriptString* nodeName);
    void setUpEnemySpells(TevloEngine::GameObject* whichDieIsSet);
};

// The battle set-up's scaling of the builder's enemy: writes its health,
// damage and defence into the combat display for dungeon level `level` after
// `roomsPlayed` rooms of that level, tripling the health at a boss node.
void ScaleEnemyForBattle(enemyBuildList* builder, UIscript* ui, int32_t level, int32_t roomsPlayed, bool bossNode);
