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
        .Field("mapBoundsLeft", &mapScreenBehavior::mapBoundsLeft)
        .Field("mapBoundsRight", &mapScreenBehavior::mapBoundsRight)
        .Field("mapBoundsTop", &mapScreenBehavior::mapBoundsTop)
        .Field("mapBoundsBottom", &mapScreenBehavior::mapBoundsBottom)
        .Field("numberOfCriticalNodes", &mapScreenBehavior::numberOfCriticalNodes)
        .Field("minVertDistanceBetweenCritNodes", &mapScreenBehavior::minVertDistanceBetweenCritNodes)
        .Field("maxVertDistanceBetweenCritNodes", &mapScreenBehavior::maxVertDistanceBetweenCritNodes)
        .Field("minHorizDistanceBetweenCritNodes", &mapScreenBehavior::minHorizDistanceBetweenCritNodes)
        .Field("maxHorizDistanceBetweenCritNodes", &mapScreenBehavior::maxHorizDistanceBetweenCritNodes)
        .Field("maxDistForSecondaryNodes", &mapScreenBehavior::maxDistForSecondaryNodes)
        .Field("minDistanceForSecondaryNodes", &mapScreenBehavior::minDistanceForSecondaryNodes)
        .Field("maxMoveDist", &mapScreenBehavior::maxMoveDist)
        .Field("characterOffset", &mapScreenBehavior::characterOffset)
        .Field("nodeCounter", &mapScreenBehavior::nodeCounter)
        .Field("lastNodeCritNode", &mapScreenBehavior::lastNodeCritNode)
        .Field("startingNode", &mapScreenBehavior::startingNode)
        .Field("tutorialObject", &mapScreenBehavior::tutorialObject)
        .Field("tutorialGambleNode", &mapScreenBehavior::tutorialGambleNode)
        .Method<&mapScreenBehavior::Construct>(".ctor")
        .Method<&mapScreenBehavior::startSetup>("startSetup")
        .Method<&mapScreenBehavior::createCriticalPath>("createCriticalPath")
        .Method<&mapScreenBehavior::setNodePosition>("setNodePosition")
        .Method<&mapScreenBehavior::createSecondaryPath>("createSecondaryPath")
        .Method<&mapScreenBehavior::setNodeTypes>("setNodeTypes")
        .Method<&mapScreenBehavior::setPlayerSpells>("setPlayerSpells")
        .Method<&mapScreenBehavior::preventSpellsOpenClose>("preventSpellsOpenClose")
        .Method<&mapScreenBehavior::allowSpellsOpenClose>("allowSpellsOpenClose");
    ScriptClassBuilder<nodeBehavior>(image, "", "nodeBehavior", ScriptClassSlot<MonoBehaviour>::klass)
        .Field("whatAmI", &nodeBehavior::whatAmI)
        .Field("difficultyLevel", &nodeBehavior::difficultyLevel)
        .Field("enemyType", &nodeBehavior::enemyType)
        .Field("isBoss", &nodeBehavior::isBoss)
        .Field("isElite", &nodeBehavior::isElite)
        .Field("isCriticalPath", &nodeBehavior::isCriticalPath)
        .Field("nodeNumber", &nodeBehavior::nodeNumber)
        .Method<&nodeBehavior::markAsBoss>("markAsBoss")
        .Method<&nodeBehavior::setStackingOrder>("setStackingOrder")
        .Method<&nodeBehavior::Construct>(".ctor");
    ScriptClassBuilder<mapCharacterBehavior>(image, "", "mapCharacterBehavior", ScriptClassSlot<MonoBehaviour>::klass)
        .Field("hood", &mapCharacterBehavior::hood)
        .Field("upperBody", &mapCharacterBehavior::upperBody)
        .Field("lowerBody", &mapCharacterBehavior::lowerBody)
        .Field("staff", &mapCharacterBehavior::staff);
}
