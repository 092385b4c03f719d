#include "Game/Map/MapScripts.h"
#include "Game/Battle/SpellBooks.h"
#include "Game/Battle/UIscript.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Map/mapCharacterBehavior.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Game/Map/nodeBehavior.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/RendererScriptClasses.h"

using namespace TevloEngine;

void RegisterMapScripts(ScriptImage* image)
{
    ScriptClassBuilder<mapScreenBehavior>(image, "", "mapScreenBehavior", ScriptClassSlot<MonoBehaviour>::klass)
        .Field("currentLevel", &mapScreenBehavior::currentLevel)
        .Field("difficultyLevel", &mapScreenBehavior::difficultyLevel)
        .Field("eventScreen", &mapScreenBehavior::eventScreen)
        .Field("theEventScript", &mapScreenBehavior::theEventScript)
        .Field("theUIscript", &mapScreenBehavior::theUIscript)
        .Field("theSpellBookData", &mapScreenBehavior::theSpellBookData)
        .Field("lockedForBattle", &mapScreenBehavior::lockedForBattle)
        .Field("playLockedOnNode", &mapScreenBehavior::playLockedOnNode)
        .Field("gambleOpen", &mapScreenBehavior::gambleOpen)
        .Field("shopOpen", &mapScreenBehavior::shopOpen)
        .Field("tutorialCalloutReady", &mapScreenBehavior::tutorialCalloutReady)
        .Field("spellsOpenCloseLocked", &mapScreenBehavior::spellsOpenCloseLocked)
        .Field("playerNodeLocation", &mapScreenBehavior::playerNodeLocation)
        .Field("menuBTN", &mapScreenBehavior::menuBTN)
        .Field("inventoryBTN", &mapScreenBehavior::inventoryBTN)
        .Method<&mapScreenBehavior::preventSpellsOpenClose>("preventSpellsOpenClose")
        .Method<&mapScreenBehavior::allowSpellsOpenClose>("allowSpellsOpenClose");
    ScriptClassBuilder<nodeBehavior>(image, "", "nodeBehavior", ScriptClassSlot<MonoBehaviour>::klass)
        .Field("whatAmI", &nodeBehavior::whatAmI)
        .Field("difficultyLevel", &nodeBehavior::difficultyLevel)
        .Field("enemyType", &nodeBehavior::enemyType)
        .Field("isBoss", &nodeBehavior::isBoss)
        .Field("isElite", &nodeBehavior::isElite)
        .Method<&nodeBehavior::Construct>(".ctor");
    ScriptClassBuilder<mapCharacterBehavior>(image, "", "mapCharacterBehavior", ScriptClassSlot<MonoBehaviour>::klass)
        .Field("hood", &mapCharacterBehavior::hood)
        .Field("upperBody", &mapCharacterBehavior::upperBody)
        .Field("lowerBody", &mapCharacterBehavior::lowerBody)
        .Field("staff", &mapCharacterBehavior::staff);
}
