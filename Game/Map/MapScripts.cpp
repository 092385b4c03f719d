/*
 * Describes the map's native C++ classes to the script runtime, so that scripts and scene data can
 * find their fields and methods by string name. Each class gets a builder that pairs those names
 * with C++ member pointers, with MonoBehaviour's class slot passed alongside. The node class
 * differs in that its many sprite fields come from a macro list. Once the classes are described, a
 * set of callbacks is put into the shared ItemsHooks object, through which item code can call the
 * map controller. Those callbacks take the map as an argument, so no map needs to exist when this
 * runs.
 */
#include "Game/Map/MapScripts.h"
#include "Game/Battle/BattleCallouts.h"
#include "Game/Battle/SpellBooks.h"
#include "Game/Battle/UIscript.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Items/ItemsHooks.h"
#include "Game/Items/gambleBehavior.h"
#include "Game/Items/inventory.h"
#include "Game/Items/shopBehavior.h"
#include "Game/Map/MapPieces.h"
#include "Game/Map/mapCharacterBehavior.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Game/Map/nodeBehavior.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "ScriptApi/Particles/ParticleScriptClasses.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"

using namespace TevloEngine;

namespace
{
// For fields that scripts may see but that are not to be saved with a scene or prefab. It marks
// state a running game fills in for itself, such as the node's connectedNodes and baseRecorded or
// the map's Drag and Origin. Fields registered without it take the default flags of Field.
// Dropping it from loadedNodeSave would matter at once if the data builder then wrote that field,
// because the map data test does not list it among the fields it accepts.
constexpr uint32_t kRuntimeOnly = kScriptFieldPublic | kScriptFieldNotSerialized;

} // namespace

// Fills in the shared hooks object with lambdas that capture nothing. Whatever a callback works on
// arrives as an argument, so the callbacks stay valid when one map controller is destroyed and
// another is made. Running it a second time puts equivalent callbacks in the same places. The map
// callbacks dereference their pointer without a check, so a caller has to pass a live map.
void InstallMapItemsSeams()
{
    // It has to be a reference: with a copy, the assignments below would be lost when the function
    // returns.
    ItemsHooks& hooks = GetItemsHooks();
    hooks.hideMapButtons = [](mapScreenBehavior* map) { map->hideBTNS(); };
    hooks.showMapButtons = [](mapScreenBehavior* map) { map->showBTNS(); };
    // The same native closeGamble is also registered as a script method below, so it can be
    // entered from item code and from scripts. A change to it affects both routes.
    hooks.closeGamble = [](mapScreenBehavior* map) { map->closeGamble(); };
    hooks.tutorialTaskComplete = [](mapScreenBehavior* map) { map->tutorialTaskComplete(); };
    // The target object and the delay pass through unchanged. A change to the signature of
    // mapScreenBehavior::createTutorialCallout has to be matched here and in the hook's type,
    // while the script registration below takes its signature from the member pointer.
    hooks.createTutorialCallout = [](mapScreenBehavior* map, GameObject* attachClickTo, float delay) {
        map->createTutorialCallout(attachClickTo, delay);
    };
    // Without it the table's banner stayed where it was made, over the
    // table, for good.
    hooks.winnerFallInGamble = [](GameObject* banner) {
        // The caller hands over a plain GameObject, so the callout script is looked up on it. An
        // object without a winnerCalloutBehavior is left as it is, but the banner itself must not
        // be null because GetComponent is called on it first.
        if (auto* callout = banner->GetComponent<winnerCalloutBehavior>())
            callout->fallInGamble();
    };
}

// Each builder names a member twice, as a string and as a member pointer. The compiler checks the
// pointer but not the string, so renaming a C++ member compiles while scripts and data still look
// for the old name. MonoBehaviour's class slot is read at each builder, so it has to be filled
// before this runs. The order of the entries says nothing about the order of calls at run time.
void RegisterMapScripts(ScriptImage* image)
{
    // The builder is a temporary that lives until the semicolon, so the class has to be described
    // in one unbroken chain. Spellings such as nodeScrpit, Diference and tutorialAttatchedItem are
    // the real member names, and the map data test lists them that way, so correcting one means
    // changing every place that uses it. That test also expects canOpenOrCloseSpells to be written
    // exactly once. Construct is bound as .ctor, the runtime's name for an instance constructor.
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
        .Field("thePlayer", &mapScreenBehavior::thePlayer)
        .Field("moveBTN", &mapScreenBehavior::moveBTN)
        .Field("selectedNode", &mapScreenBehavior::selectedNode)
        .Field("theShopScript", &mapScreenBehavior::theShopScript)
        .Field("theGambleScript", &mapScreenBehavior::theGambleScript)
        .Field("theGambleScreen", &mapScreenBehavior::theGambleScreen)
        .Field("spellBook", &mapScreenBehavior::spellBook)
        .Field("spellBookBTN", &mapScreenBehavior::spellBookBTN)
        .Field("menu", &mapScreenBehavior::menu)
        .Field("theInventory", &mapScreenBehavior::theInventory)
        .Field("inventoryScript", &mapScreenBehavior::inventoryScript)
        .Field("spellBookOpen", &mapScreenBehavior::spellBookOpen)
        .Field("inventoryOpen", &mapScreenBehavior::inventoryOpen)
        .Field("canOpenOrCloseSpells", &mapScreenBehavior::canOpenOrCloseSpells)
        .Field("playerDamageStats", &mapScreenBehavior::playerDamageStats)
        .Field("playerDefenseStats", &mapScreenBehavior::playerDefenseStats)
        .Field("enemyDamageStats", &mapScreenBehavior::enemyDamageStats)
        .Field("enemyDefenseStats", &mapScreenBehavior::enemyDefenseStats)
        .Field("loadingScreen", &mapScreenBehavior::loadingScreen)
        .Field("tutorialCallout", &mapScreenBehavior::tutorialCallout)
        .Field("tutorialMarker", &mapScreenBehavior::tutorialMarker)
        .Field("tutorialAttatchedItem", &mapScreenBehavior::tutorialAttatchedItem)
        .Field("overworldClouds1", &mapScreenBehavior::overworldClouds1)
        .Field("overworldClouds2", &mapScreenBehavior::overworldClouds2)
        .Field("overworldClouds3", &mapScreenBehavior::overworldClouds3)
        .Field("battleClouds1", &mapScreenBehavior::battleClouds1)
        .Field("battleClouds2", &mapScreenBehavior::battleClouds2)
        .Field("battleClouds3", &mapScreenBehavior::battleClouds3)
        .Field("nodeScrpit", &mapScreenBehavior::nodeScrpit, kRuntimeOnly)
        .Field("Drag", &mapScreenBehavior::Drag, kRuntimeOnly)
        .Field("Origin", &mapScreenBehavior::Origin, kRuntimeOnly)
        .Field("Diference", &mapScreenBehavior::Diference, kRuntimeOnly)
        .Field("loadedNodeSave", &mapScreenBehavior::loadedNodeSave, kRuntimeOnly)
        .Method<&mapScreenBehavior::Construct>(".ctor")
        .Method<&mapScreenBehavior::Start>("Start")
        .Method<&mapScreenBehavior::finishSetup>("finishSetup")
        .Method<&mapScreenBehavior::Update>("Update")
        .Method<&mapScreenBehavior::LateUpdate>("LateUpdate")
        .Method<&mapScreenBehavior::nodeClicked>("nodeClicked")
        .Method<&mapScreenBehavior::triggerNodeEvent>("triggerNodeEvent")
        .Method<&mapScreenBehavior::nodeCaptured>("nodeCaptured")
        .Method<&mapScreenBehavior::bossBeaten>("bossBeaten")
        .Method<&mapScreenBehavior::tearDownLevel>("tearDownLevel")
        .Method<&mapScreenBehavior::clearNodeSelectionsAndPath>("clearNodeSelectionsAndPath")
        .Method<&mapScreenBehavior::setResumePoint>("setResumePoint")
        .Method<&mapScreenBehavior::createNodesFromFile>("createNodesFromFile")
        .Method<&mapScreenBehavior::movePlayerToResumePoint>("movePlayerToResumePoint")
        .Method<&mapScreenBehavior::moveBTNclicked>("moveBTNclicked")
        .Method<&mapScreenBehavior::endMatch>("endMatch")
        .Method<&mapScreenBehavior::moveToNode>("moveToNode")
        .Method<&mapScreenBehavior::createNodePaths>("createNodePaths")
        .Method<&mapScreenBehavior::createTutorialCallout>("createTutorialCallout")
        .Method<&mapScreenBehavior::tutorialDelayDummy>("tutorialDelayDummy")
        .Method<&mapScreenBehavior::tutorialTaskComplete>("tutorialTaskComplete")
        .Method<&mapScreenBehavior::beginTutorial>("beginTutorial")
        .Method<&mapScreenBehavior::keepCameraInBounds>("keepCameraInBounds")
        .Method<&mapScreenBehavior::setToEventClouds>("setToEventClouds")
        .Method<&mapScreenBehavior::setToMapClouds>("setToMapClouds")
        .Method<&mapScreenBehavior::openSpellBook>("openSpellBook")
        .Method<&mapScreenBehavior::closeSpellBook>("closeSpellBook")
        .Method<&mapScreenBehavior::openMenu>("openMenu")
        .Method<&mapScreenBehavior::closeMenu>("closeMenu")
        .Method<&mapScreenBehavior::openInventory>("openInventory")
        .Method<&mapScreenBehavior::closeInventory>("closeInventory")
        .Method<&mapScreenBehavior::openShop>("openShop")
        .Method<&mapScreenBehavior::closeShop>("closeShop")
        .Method<&mapScreenBehavior::openGamble>("openGamble")
        .Method<&mapScreenBehavior::closeGamble>("closeGamble")
        .Method<&mapScreenBehavior::hideStats>("hideStats")
        .Method<&mapScreenBehavior::showStats>("showStats")
        .Method<&mapScreenBehavior::showBTNS>("showBTNS")
        .Method<&mapScreenBehavior::hideBTNS>("hideBTNS")
        .Method<&mapScreenBehavior::startSetup>("startSetup")
        .Method<&mapScreenBehavior::createCriticalPath>("createCriticalPath")
        .Method<&mapScreenBehavior::setNodePosition>("setNodePosition")
        .Method<&mapScreenBehavior::createSecondaryPath>("createSecondaryPath")
        .Method<&mapScreenBehavior::setNodeTypes>("setNodeTypes")
        .Method<&mapScreenBehavior::setPlayerSpells>("setPlayerSpells")
        .Method<&mapScreenBehavior::preventSpellsOpenClose>("preventSpellsOpenClose")
        .Method<&mapScreenBehavior::allowSpellsOpenClose>("allowSpellsOpenClose");
    {
        // This builder has a name, unlike the others, because the sprite macro below expands to
        // separate statements that each need an object to call. The surrounding braces end its
        // lifetime before the next class is described.
        ScriptClassBuilder<nodeBehavior> node(image, "", "nodeBehavior", ScriptClassSlot<MonoBehaviour>::klass);
        // The map data test expects 19 + 62 + 2 = 83 written fields for a node. This chain holds
        // the 19, positionReset and rendering after the sprites are the 2, and the sprite list
        // accounts for the 62. The four fields marked kRuntimeOnly stay out of that sum. A new
        // saved field that the data builder writes therefore changes the expected count.
        node.Field("whatAmI", &nodeBehavior::whatAmI)
            .Field("difficultyLevel", &nodeBehavior::difficultyLevel)
            .Field("enemyType", &nodeBehavior::enemyType)
            .Field("isBoss", &nodeBehavior::isBoss)
            .Field("isElite", &nodeBehavior::isElite)
            .Field("isCriticalPath", &nodeBehavior::isCriticalPath)
            .Field("nodeNumber", &nodeBehavior::nodeNumber)
            .Field("selected", &nodeBehavior::selected)
            .Field("playerHere", &nodeBehavior::playerHere)
            .Field("nextToPlayer", &nodeBehavior::nextToPlayer)
            .Field("theMapScript", &nodeBehavior::theMapScript)
            .Field("posX", &nodeBehavior::posX)
            .Field("posY", &nodeBehavior::posY)
            .Field("yellowPath", &nodeBehavior::yellowPath)
            .Field("distanceFromNode", &nodeBehavior::distanceFromNode)
            .Field("revealed", &nodeBehavior::revealed)
            .Field("captured", &nodeBehavior::captured)
            .Field("myIcon", &nodeBehavior::myIcon)
            .Field("iconShadow", &nodeBehavior::iconShadow);
// The string and the member pointer come from one token, so the two cannot drift apart. For an
// entry called foo it yields node.Field("foo", &nodeBehavior::foo); with the semicolon included.
// It relies on the local builder being called node, and it is undefined right after use so that
// the name does not leak further down.
#define NODE_SPRITE_REGISTER(name) node.Field(#name, &nodeBehavior::name);
        // The list macro applies the one above to its entries, so a sprite added to the list is
        // registered here without another edit. No semicolon follows because each expansion brings
        // its own.
        NODE_SPRITES(NODE_SPRITE_REGISTER)
#undef NODE_SPRITE_REGISTER
        node.Field("positionReset", &nodeBehavior::positionReset)
            .Field("rendering", &nodeBehavior::rendering)
            .Field("connectedNodes", &nodeBehavior::connectedNodes, kRuntimeOnly)
            .Field("connectedPaths", &nodeBehavior::connectedPaths, kRuntimeOnly)
            .Field("baseRecorded", &nodeBehavior::baseRecorded, kRuntimeOnly)
            .Field("restoredFromSave", &nodeBehavior::restoredFromSave, kRuntimeOnly)
            .Method<&nodeBehavior::Construct>(".ctor")
            .Method<&nodeBehavior::Start>("Start")
            .Method<&nodeBehavior::Update>("Update")
            .Method<&nodeBehavior::setBasePosition>("setBasePosition")
            .Method<&nodeBehavior::randomFloat>("randomFloat")
            .Method<&nodeBehavior::markAsBoss>("markAsBoss")
            .Method<&nodeBehavior::setStackingOrder>("setStackingOrder")
            .Method<&nodeBehavior::wasCaptured>("wasCaptured")
            .Method<&nodeBehavior::callCaptureAfterDelay>("callCaptureAfterDelay")
            .Method<&nodeBehavior::findInRangeOfPlayer>("findInRangeOfPlayer")
            .Method<&nodeBehavior::setInRange>("setInRange")
            .Method<&nodeBehavior::wasRevealed>("wasRevealed")
            .Method<&nodeBehavior::finishReveal>("finishReveal")
            .Method<&nodeBehavior::setSelected>("setSelected")
            .Method<&nodeBehavior::setNotSelected>("setNotSelected")
            .Method<&nodeBehavior::stopRender>("stopRender")
            .Method<&nodeBehavior::startRender>("startRender")
            .Method<&nodeBehavior::killMyIcon>("killMyIcon")
            .Method<&nodeBehavior::createPaths>("createPaths")
            .Method<&nodeBehavior::makeAllPathsConnected>("makeAllPathsConnected")
            .Method<&nodeBehavior::setPlayerHere>("setPlayerHere")
            .Method<&nodeBehavior::setPlayerNotHere>("setPlayerNotHere")
            .Method<&nodeBehavior::createGreenPath>("createGreenPath")
            .Method<&nodeBehavior::setOutOfRange>("setOutOfRange")
            .Method<&nodeBehavior::killPath>("killPath");
    }
    // No .ctor is bound here, whereas the map controller, the node and UIbtnBehavior each bind
    // their Construct. If this class gains a Construct that scripts must run, it needs its own
    // entry.
    ScriptClassBuilder<mapCharacterBehavior>(image, "", "mapCharacterBehavior", ScriptClassSlot<MonoBehaviour>::klass)
        .Field("hood", &mapCharacterBehavior::hood)
        .Field("upperBody", &mapCharacterBehavior::upperBody)
        .Field("lowerBody", &mapCharacterBehavior::lowerBody)
        .Field("staff", &mapCharacterBehavior::staff)
        .Field("theSparkles", &mapCharacterBehavior::theSparkles)
        .Field("wholeCharacter", &mapCharacterBehavior::wholeCharacter)
        .Method<&mapCharacterBehavior::Start>("Start")
        .Method<&mapCharacterBehavior::Update>("Update")
        .Method<&mapCharacterBehavior::startTeleport>("startTeleport")
        .Method<&mapCharacterBehavior::endTeleport>("endTeleport");
    ScriptClassBuilder<pathBehavior>(image, "", "pathBehavior", ScriptClassSlot<MonoBehaviour>::klass)
        .Field("yellowSprite", &pathBehavior::yellowSprite)
        .Field("greenSprite", &pathBehavior::greenSprite)
        .Field("greySprite", &pathBehavior::greySprite)
        .Method<&pathBehavior::Start>("Start")
        .Method<&pathBehavior::Update>("Update")
        .Method<&pathBehavior::isRevealed>("isRevealed");
    // Several classes here have a field called myText. Names are registered per class, so they do
    // not clash, and changing one leaves the others alone.
    ScriptClassBuilder<loadingScreenBehavior>(image, "", "loadingScreenBehavior", ScriptClassSlot<MonoBehaviour>::klass)
        .Field("myText", &loadingScreenBehavior::myText)
        .Method<&loadingScreenBehavior::Start>("Start")
        .Method<&loadingScreenBehavior::Update>("Update")
        .Method<&loadingScreenBehavior::moveToPlace>("moveToPlace")
        .Method<&loadingScreenBehavior::finishCloseScreen>("finishCloseScreen")
        .Method<&loadingScreenBehavior::closeScreen>("closeScreen");
    // The links run both ways: this script holds the controller in theMapScript, and the
    // controller holds the button object in moveBTN. Both are registered so that each side can be
    // connected by name.
    ScriptClassBuilder<moveBTNscript>(image, "", "moveBTNscript", ScriptClassSlot<MonoBehaviour>::klass)
        .Field("theMapScript", &moveBTNscript::theMapScript)
        .Method<&moveBTNscript::Start>("Start")
        .Method<&moveBTNscript::Update>("Update")
        .Method<&moveBTNscript::OnMouseDown>("OnMouseDown")
        .Method<&moveBTNscript::show>("show")
        .Method<&moveBTNscript::hide>("hide");
    // This class exposes no fields, so there is nothing on it for scene data to set by name. It is
    // also absent from the classes whose written data the map data test looks up.
    ScriptClassBuilder<levelMarkerBehavior>(image, "", "levelMarkerBehavior", ScriptClassSlot<MonoBehaviour>::klass)
        .Method<&levelMarkerBehavior::Start>("Start")
        .Method<&levelMarkerBehavior::Update>("Update")
        .Method<&levelMarkerBehavior::selectThisLevel>("selectThisLevel");
    ScriptClassBuilder<tutorialCalloutBehavior>(image, "", "tutorialCalloutBehavior", ScriptClassSlot<MonoBehaviour>::klass)
        .Field("myText", &tutorialCalloutBehavior::myText)
        .Method<&tutorialCalloutBehavior::Start>("Start")
        .Method<&tutorialCalloutBehavior::Update>("Update")
        .Method<&tutorialCalloutBehavior::calloutSetup>("calloutSetup");
    // Although it has no fields, the map data test still expects one entry for this class name
    // among the written data, so the name has to stay in step with the data builder.
    ScriptClassBuilder<tutorialMarkerBehavior>(image, "", "tutorialMarkerBehavior", ScriptClassSlot<MonoBehaviour>::klass)
        .Method<&tutorialMarkerBehavior::Start>("Start")
        .Method<&tutorialMarkerBehavior::Update>("Update");
    // posX and posY are the button's resting place, kept apart from its current transform. In the
    // map tests a button with posY at -1.4 is hidden, and the spell book is then opened and
    // closed. In a room the button is expected to stay below y = -4, and on the map it is expected
    // back above that. Hiding therefore shows in the position, and code that moves the transform
    // directly can disturb it.
    ScriptClassBuilder<UIbtnBehavior>(image, "", "UIbtnBehavior", ScriptClassSlot<MonoBehaviour>::klass)
        .Field("theMapScript", &UIbtnBehavior::theMapScript)
        .Field("theEventScript", &UIbtnBehavior::theEventScript)
        .Field("myText", &UIbtnBehavior::myText)
        .Field("canPress", &UIbtnBehavior::canPress)
        .Field("posX", &UIbtnBehavior::posX)
        .Field("posY", &UIbtnBehavior::posY)
        .Method<&UIbtnBehavior::Construct>(".ctor")
        .Method<&UIbtnBehavior::Start>("Start")
        .Method<&UIbtnBehavior::Update>("Update")
        .Method<&UIbtnBehavior::OnMouseDown>("OnMouseDown")
        .Method<&UIbtnBehavior::allowPress>("allowPress")
        .Method<&UIbtnBehavior::show>("show")
        .Method<&UIbtnBehavior::hide>("hide")
        .Method<&UIbtnBehavior::loadLevelSelect>("loadLevelSelect");
    // The hooks call the C++ methods directly and do not go through the class entries above, so
    // this step does not depend on their order. It is needed all the same, since nothing else in
    // this function sets the callbacks.
    InstallMapItemsSeams();
}
