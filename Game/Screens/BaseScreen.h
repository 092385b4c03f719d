#pragma once
#include <cstdint>
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace Glyx
{
struct Glyphwell;
}
namespace TevloEngine
{
struct Animator;
struct ParticleSystem;
struct Sprite;
} // namespace TevloEngine
struct gambleBehavior;
struct inventory;
struct dungeonMenuBehavior;
struct ScriptImage;

// The hub between runs ("levelSelect"): the play and continue buttons, the
// gambling table, the shop panel, the bag and the options, each window shown
// at (0, 0) and hidden at (0, -5); the play button throws the hero's die at
// the baddie and starts a run.
struct baseBehavior : TevloEngine::MonoBehaviour
{
    bool shopOpen;
    bool dungeonOpen;
    bool gambleOpen;
    bool inventoryOpen;
    TevloEngine::GameObject* inventoryBTN;
    TevloEngine::GameObject* shopBTN;
    TevloEngine::GameObject* gambleBTN;
    TevloEngine::GameObject* dungeonBTN;
    TevloEngine::GameObject* continueBTN;
    TevloEngine::GameObject* leaderBoardBTN;
    TevloEngine::GameObject* optionsBTN;
    TevloEngine::GameObject* backBTN;
    TevloEngine::GameObject* theInventory;
    TevloEngine::GameObject* theGambleScreen;
    TevloEngine::GameObject* theDungeonSelect;
    TevloEngine::GameObject* theShop;
    TevloEngine::GameObject* mainBTNs;
    TevloEngine::GameObject* menuBTNs;
    gambleBehavior* theGamebleScript;
    dungeonMenuBehavior* theDungeonScript;
    TevloEngine::GameObject* theTitle;
    TevloEngine::GameObject* battleCutScene;
    TevloEngine::GameObject* hero;
    TevloEngine::GameObject* baddie;
    TevloEngine::Animator* heroAnimator;
    TevloEngine::Animator* enemyAnimator;
    TevloEngine::GameObject* playerDie;
    TevloEngine::ParticleSystem* dieParticles;
    TevloEngine::ParticleSystem* playerParticles;
    bool transitioningToGame;
    TevloEngine::GameObject* playerCastPoint;

    void Start();
    void Update();
    void clickDetected(TevloEngine::GameObject* button);
    bool allowClick(ScriptString* buttonName);
    void openGamble();
    void openShop();
    void openInventory();
    void openDungeon();
    void loadFromCheckpoint();
    void closeWindows();
    void openOptions();
    void closeOptions();
    void showBasicBTNs();
    void hideBasicBTNs();
    void showBackBTN();
    void hideBackBTN();
    void slideTitleUp();
    void growBTNs();
    void growPlayBTN();
    void growMenuBTN();
    void growShopBTN();
    void growLeaderboardsBTN();
    void slideBattleUp();
    void shrinkBTNs();
    void finishAnimation();
    void finishTransitionToGame();
    void loadDungeon();
    void loadIntro();

    bool AnyWindowOpen() const { return shopOpen || dungeonOpen || gambleOpen || inventoryOpen; }
    // The bag of the inventory window (its inventory component), or null.
    inventory* Bag();
    // The gambling table: the setting, else the gambling window's own.
    gambleBehavior* Table();
};

// A button of the base screen (tag "baseBTN"), and of the map's bag and
// gambling table: a press over its picture's bounds is handed to the
// screen's controller.
struct baseBTNbehavior : TevloEngine::MonoBehaviour
{
    baseBehavior* theBaseScript;
    inventory* theInventoryScript;
    gambleBehavior* theGambleScript;
    Glyx::Glyphwell* myText;
    bool canClick;

    void Construct();
    void Update();
    // Whether a pointer at `world` lies within the button's renderer bounds.
    bool Hit(TevloEngine::Vector3 world);
    // What a hit does, the press pop included.
    void Pressed();
};

// An option of the base screen's menu (tag "frontEndOptionBTNs"): music,
// sound effects, the tutorial, or the menu's back button.
struct frontEndMenuBTNbehavior : TevloEngine::MonoBehaviour
{
    TevloEngine::Sprite* greyBG;
    TevloEngine::Sprite* greenBG;
    TevloEngine::GameObject* matchedBTN;
    bool isHighlighted;
    bool isMusicMute;
    bool isSFXmute;
    bool isTutorial;
    bool isBackBTN;
    bool isOnBTN;
    baseBehavior* theBaseScript;

    void Construct();
    void OnMouseDown();
    void setButtons();
};

// The list of dungeon levels: scrolls only while open; its entries come
// from the resource "dungeonBTN".
struct dungeonMenuBehavior : TevloEngine::MonoBehaviour
{
    TevloEngine::GameObject* enterBTN;
    Glyx::Glyphwell* descriptionText;
    TevloEngine::GameObject* dungeonSelector;
    baseBehavior* theBaseScript;

    void Update();
    void setUpMenu();
    void enterBTNclicked();
    void closeDungeon();
    void levelClicked() {}
};

struct dungeonBTNbehavior : TevloEngine::MonoBehaviour
{
    int32_t dungeonSize;
    int32_t dungeonLevel;
    Glyx::Glyphwell* theText;
    int32_t positionInSlider;
    bool locked;

    void Construct();
    void finishSetup(int32_t level);
    void loadLevel();
    void killMe();
    void selected() {}
};

void RegisterBaseScreenClasses(ScriptImage* image);
