#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Screens/BaseScreen.h"
#include "Game/Screens/Fading.h"
#include "Game/Screens/ProgressKeys.h"
#include "Game/Screens/SpriteEffects.h"
#include "Game/Screens/Tests/ScreensTestScene.h"
#include "Game/Items/ItemsHooks.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Tools/TestMain/LogCapture.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Textures/Sprite.h"
#include "ScriptApi/Animation/AnimatorApi.h"
#include "ScriptApi/Audio/AudioApi.h"
#include "ScriptApi/Particles/ParticleScriptClasses.h"
#include "ScriptApi/Physics/Physics2DScriptClasses.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"

namespace TE = TevloEngine;
namespace PK = ProgressKeys;

namespace
{
// The base screen as "levelSelect" lays it out: the controller on the
// tagged holder, the seven main buttons (pictures the taps are tested
// against), the option buttons (colliders for the mouse messages), the
// windows below the screen, the vignette and its sounds.
class BaseScreen : public ScreensTestScene
{
protected:
    void SetUp() override
    {
        ScreensTestScene::SetUp();
        GetItemsHooks().loadedSceneName = [] { return "levelSelect"; };
        TE::GameObject* logic = Make("logicHolder");
        SetTag(logic, "logicHolder");
        base = Add<baseBehavior>(logic);
        base->mainBTNs = Make("mainBTNs");
        base->menuBTNs = Make("menuBTNs");
        Place(base->menuBTNs, -5.0f, 0.0f);
        struct Button
        {
            const char* name;
            float x, y;
            TE::GameObject* baseBehavior::*field;
        };
        const Button buttons[] = {{"dungeonBTN", 0.0f, -0.35f, &baseBehavior::dungeonBTN},
            {"continueBTN", 0.0f, -0.6f, &baseBehavior::continueBTN}, {"gambleBTN", -1.1f, -0.35f, &baseBehavior::gambleBTN},
            {"shopBTN", 1.1f, -0.35f, &baseBehavior::shopBTN}, {"inventoryBTN", -1.1f, -0.6f, &baseBehavior::inventoryBTN},
            {"frontEndMenuBTN", 1.1f, -0.6f, &baseBehavior::optionsBTN}, {"backBTN", -1.8f, -3.0f, &baseBehavior::backBTN}};
        for (const Button& b : buttons)
        {
            TE::GameObject* button = Make(b.name, base->mainBTNs);
            SetTag(button, "baseBTN");
            Place(button, b.x, b.y);
            static_cast<TE::SpriteRenderer*>(AddEngine(button, "SpriteRenderer"))->set_sprite(MakeSprite(96, 32));
            baseBTNbehavior* script = Add<baseBTNbehavior>(button);
            script->theBaseScript = base;
            base->*b.field = button;
        }
        continueLabel = ScriptOf<baseBTNbehavior>(base->continueBTN)->myText = Make("continueLabel", base->continueBTN)->AddComponent<Glyx::Glyphwell>();
        base->leaderBoardBTN = Make("leaderBoardBTN", base->mainBTNs);
        base->theShop = Make("shopWindow");
        base->theInventory = Make("inventoryWindow");
        base->theGambleScreen = Make("gambleWindow");
        base->theDungeonSelect = Make("dungeonListWindow");
        for (TE::GameObject* window : {base->theShop, base->theInventory, base->theGambleScreen, base->theDungeonSelect})
            Place(window, 0.0f, -5.0f);
        base->theTitle = Make("title");
        base->battleCutScene = Make("battleCutScene");
        base->hero = Make("hero", base->battleCutScene);
        base->baddie = Make("baddie", base->battleCutScene);
        Place(base->baddie, 1.4f, 0.35f);
        base->heroAnimator = static_cast<TE::Animator*>(AddEngine(base->hero, "Animator"));
        base->enemyAnimator = static_cast<TE::Animator*>(AddEngine(base->baddie, "Animator"));
        base->playerDie = Make("playerDie");
        base->dieParticles = static_cast<TE::ParticleSystem*>(AddEngine(Make("dieSparkles", base->playerDie), "ParticleSystem"));
        base->playerCastPoint = Make("playerCastPoint", base->hero);
        AddEngine(Prefab("frontEndShootExplosion"), "ParticleSystem");
        AddSpriteEffectPrefab();
        for (const char* sound : {"frontEndLoop", "diceHit"})
        {
            TE::GameObject* holder = Make(sound);
            SetTag(holder, sound[0] == 'f' ? "audioObject" : "sfxObject");
            AddEngine(holder, "AudioSource");
        }
    }

    template<class T>
    static T* ScriptOf(TE::GameObject* object)
    {
        return object->GetComponent<T>();
    }

    // The options menu: music, sound and tutorial, each an on and an off
    // button, and the menu's back button.
    void MakeOptions()
    {
        struct Option
        {
            const char* name;
            bool frontEndMenuBTNbehavior::*role;
            bool on;
        };
        const Option options[] = {{"musicOnBTN", &frontEndMenuBTNbehavior::isMusicMute, true},
            {"musicOffBTN", &frontEndMenuBTNbehavior::isMusicMute, false}, {"soundOnBTN", &frontEndMenuBTNbehavior::isSFXmute, true},
            {"soundOffBTN", &frontEndMenuBTNbehavior::isSFXmute, false}, {"tutorialOnBTN", &frontEndMenuBTNbehavior::isTutorial, true},
            {"tutorialOffBTN", &frontEndMenuBTNbehavior::isTutorial, false}, {"optionsBackBTN", &frontEndMenuBTNbehavior::isBackBTN, true}};
        green = MakeSprite(112, 28);
        grey = MakeSprite(112, 28);
        int i = 0;
        for (const Option& o : options)
        {
            TE::GameObject* button = Make(o.name, base->menuBTNs);
            SetTag(button, "frontEndOptionBTNs");
            button->get_transform()->set_localPosition(TE::Vector3{i == 6 ? 0.0f : (i % 2 == 0 ? -0.35f : 0.35f),
                i == 6 ? -0.9f : 0.6f - float(i / 2) * 0.3f, 0.0f});
            static_cast<TE::SpriteRenderer*>(AddEngine(button, "SpriteRenderer"))->set_sprite(grey);
            AddBox(button, 0.5f, 0.14f);
            frontEndMenuBTNbehavior* script = Add<frontEndMenuBTNbehavior>(button);
            script->*o.role = true;
            script->isOnBTN = o.on;
            script->greenBG = green;
            script->greyBG = grey;
            script->theBaseScript = base;
            optionButtons.push_back(button);
            ++i;
        }
    }

    // Past the screen's opening: the title slid up and the buttons grown.
    void Opened()
    {
        Frames(200);
        ASSERT_FLOAT_EQ(base->dungeonBTN->get_transform()->get_localScale().x, 1.0f);
    }

    static float ScaleX(TE::GameObject* object) { return object->get_transform()->get_localScale().x; }
    static float Y(TE::GameObject* object) { return object->get_transform()->get_position().y; }
    static bool Muted(const char* name)
    {
        return ScriptingObjectToObject<::GameObject>(TE::GameObject::Find(T(name))).QueryComponentOfType<::AudioSource>()->GetMute();
    }
    ::Sprite* Shows(TE::GameObject* button)
    {
        return ScriptingObjectToObject<::GameObject>(button).QueryComponentOfType<::SpriteRenderer>()->GetSprite();
    }
    static ::Sprite* Native(TE::Sprite* sprite) { return &ScriptingObjectToObject<::Sprite>(sprite); }

    baseBehavior* base = nullptr;
    Glyx::Glyphwell* continueLabel = nullptr;
    std::vector<TE::GameObject*> optionButtons;
    TE::Sprite* green = nullptr;
    TE::Sprite* grey = nullptr;
};
} // namespace

// A fresh installation: the first-start values, then the base screen shows
// the checkpoint on its continue button and grows its buttons from nothing.
TEST_F(BaseScreen, StartsWithTheCheckpointOnContinueAndGrowsItsButtons)
{
    PK::ApplyStartValues();
    PK::Write(PK::kRunTime, 95);
    PK::Write(PK::kLoadFromCheckpoint, 1);
    Frames(1);
    ASSERT_NE(continueLabel->get_text(), nullptr);
    EXPECT_EQ(U(continueLabel->get_text()), "CONTINUE [1]");
    EXPECT_EQ(PK::Read(PK::kRunTime), 0);
    EXPECT_EQ(PK::Read(PK::kLoadFromCheckpoint), 0);
    for (TE::GameObject* button : {base->dungeonBTN, base->optionsBTN, base->shopBTN})
        EXPECT_EQ(ScaleX(button), 0.0f);
    EXPECT_EQ(ScaleX(base->gambleBTN), 1.0f) << "only four buttons grow";
    Frames(119); // 2 s: the title starts up
    EXPECT_EQ(ScaleX(base->dungeonBTN), 0.0f);
    Frames(60);
    EXPECT_FLOAT_EQ(ScaleX(base->dungeonBTN), 1.0f);
    EXPECT_NEAR(Y(base->theTitle), 1.222f, 1e-4f);
    Frames(60);
    EXPECT_NEAR(Y(base->battleCutScene), -1.19f, 1e-4f);
    EXPECT_TRUE(Loads().empty());
}

// A run in progress resumes without showing the screen, but only once the
// tutorial is over; otherwise the resume point is dropped.
TEST_F(BaseScreen, AResumePointLoadsTheMapOnlyAfterTheTutorial)
{
    struct Case
    {
        int tutorialStep;
        std::vector<std::string> loads;
        int resumeSetAfter;
    };
    const Case cases[] = {{100, {"map"}, 1}, {4, {}, 0}, {0, {}, 0}};
    for (const Case& c : cases)
    {
        m_Log->Clear();
        PK::Write(PK::kResumeSet, 1);
        PK::Write(PK::kCurrentTutorialCallout, c.tutorialStep);
        Script([&] { base->Start(); });
        EXPECT_EQ(Loads(), c.loads) << c.tutorialStep;
        EXPECT_EQ(PK::Read(PK::kResumeSet), c.resumeSetAfter) << c.tutorialStep;
    }
}

// The shop window through taps: it opens over the screen with the back
// button, the basic buttons fold away, a second open keeps one window, and
// back closes everything and shows the buttons again.
TEST_F(BaseScreen, TheShopOpensAndBackClosesEveryWindowThroughTaps)
{
    Opened();
    TapAt(TE::Vector3{1.1f, -0.35f, 0.0f});
    EXPECT_TRUE(base->shopOpen);
    EXPECT_EQ(Y(base->theShop), 0.0f);
    EXPECT_NEAR(Y(base->backBTN), -1.386f, 1e-5f);
    // (The pressed shop button's own pop runs on over the fold.)
    for (TE::GameObject* button : {base->inventoryBTN, base->gambleBTN, base->dungeonBTN, base->continueBTN})
        EXPECT_EQ(ScaleX(button), 0.0f) << U(button->get_name());
    // The folded play button cannot be hit, and a window blocks it anyway.
    TapAt(TE::Vector3{0.0f, -0.35f, 0.0f});
    EXPECT_FALSE(base->transitioningToGame);
    Script([&] { base->openShop(); });
    EXPECT_TRUE(base->shopOpen);
    EXPECT_FALSE(base->inventoryOpen || base->gambleOpen || base->dungeonOpen);

    Tap(base->backBTN);
    EXPECT_FALSE(base->AnyWindowOpen());
    EXPECT_EQ(Y(base->theShop), -5.0f);
    EXPECT_EQ(Y(base->backBTN), -3.0f);
    Frames(20); // the press pops settle
    for (TE::GameObject* button : {base->shopBTN, base->inventoryBTN, base->gambleBTN, base->dungeonBTN, base->continueBTN})
        EXPECT_FLOAT_EQ(ScaleX(button), 1.0f) << U(button->get_name());
}

// Which buttons a state lets through: the window buttons only with no window
// open, back only with one open, the table's and the bag's only with theirs.
TEST_F(BaseScreen, ClickRulesFollowTheOpenWindow)
{
    struct Case
    {
        const char* button;
        bool baseScreen, shop, gamble, inventory;
    };
    const Case cases[] = {
        {"gambleBTN", true, false, false, false},
        {"continueBTN", true, false, false, false},
        {"backBTN", false, true, true, true},
        {"chanceBTN", false, false, true, false},
        {"acceptBTN", false, false, true, false},
        {"equipBTN", false, false, false, true},
        {"enterBTN", false, false, false, false},
        {"leaderBoardBTN", true, true, true, true},
    };
    bool baseBehavior::*windows[] = {&baseBehavior::shopOpen, &baseBehavior::gambleOpen, &baseBehavior::inventoryOpen};
    for (const Case& c : cases)
    {
        const bool expected[4] = {c.baseScreen, c.shop, c.gamble, c.inventory};
        for (int state = 0; state < 4; ++state)
        {
            base->shopOpen = base->gambleOpen = base->inventoryOpen = false;
            if (state > 0)
                base->*windows[state - 1] = true;
            EXPECT_EQ(base->allowClick(T(c.button)), expected[state]) << c.button << " in state " << state;
        }
    }
}

// A press while the fade locks the screen does nothing, not even the press
// animation.
TEST_F(BaseScreen, ATapWhileTheFadeIsLockedDoesNothing)
{
    Opened();
    fade->beginFade(1, true);
    TapAt(TE::Vector3{1.1f, -0.35f, 0.0f});
    EXPECT_FALSE(base->shopOpen);
    EXPECT_FLOAT_EQ(ScaleX(base->shopBTN), 1.0f);
    // Without a fade holder at all no press counts either.
    fade->actionsLockedOut = false;
    Script([&] { TE::Object::DestroyNow(fade->get_gameObject()); });
    Frames(1);
    TapAt(TE::Vector3{1.1f, -0.35f, 0.0f});
    EXPECT_FALSE(base->shopOpen);
}

// The play button starts a run: the die flies, the keys of a new run are
// written, the screen fades, and the intro plays first while the tutorial is
// at its first step, else the map loads. A second tap does nothing; with
// checkpoint 1 the continue button does the same as play.
TEST_F(BaseScreen, PlayAndContinueFromTheFirstCheckpointStartANewRun)
{
    struct Case
    {
        const char* button;
        int tutorialStep;
        const char* scene;
    };
    const Case cases[] = {{"dungeonBTN", 0, "introCutScene"}, {"dungeonBTN", 100, "map"}, {"continueBTN", 100, "map"},
        {"continueBTN", 0, "introCutScene"}};
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        PK::ApplyStartValues();
        PK::Write(PK::kCurrentTutorialCallout, c.tutorialStep);
        PK::Write(PK::kTotalNodesVisited, 12);
        Opened();
        Tap(TE::GameObject::Find(T(c.button)));
        EXPECT_TRUE(base->transitioningToGame) << c.button;
        EXPECT_EQ(PK::Read(PK::kTotalNodesVisited), 0);
        Tap(TE::GameObject::Find(T("shopBTN")));
        EXPECT_FALSE(base->shopOpen) << "a tap during the transition";
        Frames(22); // 0.4 s from the press
        EXPECT_TRUE(fade->actionsLockedOut);
        EXPECT_EQ(fade->fadeDir, 1);
        EXPECT_EQ(PK::Read(PK::kContinuesRemaining), 1);
        EXPECT_EQ(PK::Read(PK::kDungeonLevel), 1);
        EXPECT_EQ(PK::Read(PK::kCurrentGameLevel), 1);
        EXPECT_EQ(PK::Read(PK::kUsePreviousRunStats), 0);
        EXPECT_TRUE(Loads().empty());
        Frames(50); // the fade's 0.8 s
        EXPECT_EQ(Loads(), std::vector<std::string>{c.scene}) << c.button << " at step " << c.tutorialStep;
    }
}

// Continue from a later checkpoint starts the map there at once, with the
// checkpoint's stats.
TEST_F(BaseScreen, ContinueFromALaterCheckpointLoadsTheMapAtOnce)
{
    PK::ApplyStartValues();
    PK::Write(PK::kCurrentCheckpoint, 4);
    Opened();
    Tap(base->continueBTN);
    EXPECT_EQ(Loads(), std::vector<std::string>{"map"});
    EXPECT_FALSE(base->transitioningToGame);
    EXPECT_EQ(PK::Read(PK::kLoadFromCheckpoint), 1);
    EXPECT_EQ(PK::Read(PK::kDungeonLevel), 4);
    EXPECT_EQ(PK::Read(PK::kCurrentGameLevel), 4);
    EXPECT_EQ(PK::Read(PK::kUsePreviousRunStats), 1);
}

// The options through taps: the menu replaces the main buttons; music and
// sound off mute their tagged sources and store the choice; the tutorial
// switch writes its two keys; each pair shows green on the current state;
// back brings the main buttons back.
TEST_F(BaseScreen, OptionsSwitchMusicSoundAndTutorialThroughTaps)
{
    MakeOptions();
    PK::ApplyStartValues();
    Opened();
    Tap(base->optionsBTN);
    EXPECT_EQ(base->mainBTNs->get_transform()->get_position().x, -5.0f);
    EXPECT_EQ(base->menuBTNs->get_transform()->get_position().x, 0.0f);
    EXPECT_EQ(Shows(optionButtons[0]), Native(green)) << "music on shows as chosen";
    EXPECT_EQ(Shows(optionButtons[1]), Native(grey));
    EXPECT_EQ(Shows(optionButtons[4]), Native(green)) << "the tutorial is on";

    struct Step
    {
        int button;
        const char* key;
        int value;
    };
    const Step steps[] = {{1, "musicMuted", 1}, {3, "sfxMuted", 1}, {5, "currentTutorialCallout", 100}, {0, "musicMuted", 0}};
    for (const Step& s : steps)
    {
        Tap(optionButtons[size_t(s.button)]);
        EXPECT_EQ(PK::Read(s.key), s.value) << U(optionButtons[size_t(s.button)]->get_name());
        EXPECT_EQ(Shows(optionButtons[size_t(s.button)]), Native(green)) << U(optionButtons[size_t(s.button)]->get_name());
        EXPECT_EQ(Shows(optionButtons[size_t(s.button ^ 1)]), Native(grey)) << U(optionButtons[size_t(s.button)]->get_name());
    }
    EXPECT_FALSE(Muted("frontEndLoop"));
    EXPECT_TRUE(Muted("diceHit"));
    EXPECT_EQ(PK::Read(PK::kFirstLevelPass), 1);
    Tap(optionButtons[6]);
    EXPECT_EQ(base->mainBTNs->get_transform()->get_position().x, 0.0f);
    EXPECT_EQ(base->menuBTNs->get_transform()->get_position().x, -5.0f);
}

// The dungeon list's entries: locked above the last level beaten plus one,
// and a locked entry does not start its level.
TEST_F(BaseScreen, DungeonEntriesBeyondTheNextLevelStayLocked)
{
    PK::Write(PK::kLastLevelBeaten, 2);
    struct Case
    {
        int level;
        const char* label;
        bool locked;
    };
    const Case cases[] = {{1, "1", false}, {2, "2(stat bonus)", false}, {3, "3(stat bonus)", false}, {4, "Locked", true}};
    for (const Case& c : cases)
    {
        m_Log->Clear();
        TE::GameObject* entry = Make("dungeonEntry");
        dungeonBTNbehavior* b = Add<dungeonBTNbehavior>(entry);
        b->theText = entry->AddComponent<Glyx::Glyphwell>();
        Script([&] { b->finishSetup(c.level); });
        EXPECT_EQ(U(b->theText->get_text()), c.label);
        EXPECT_EQ(b->locked, c.locked);
        PK::Write(PK::kDungeonLevel, 0);
        Script([&] { b->loadLevel(); });
        EXPECT_EQ(PK::Read(PK::kDungeonLevel), c.locked ? 0 : c.level);
        EXPECT_EQ(Loads().size(), c.locked ? 0u : 1u);
    }
}

// The items' seams the base screen fills: the gambling table closes the
// screen's windows, the bag labels a button; without a table the gamble
// button opens nothing (no window the table could close), nor the items
// button without a bag.
TEST_F(BaseScreen, TheItemsSeamsAndWindowsWithoutTheirScripts)
{
    PK::ApplyStartValues();
    Opened();
    Tap(base->gambleBTN);
    EXPECT_FALSE(base->gambleOpen);
    EXPECT_EQ(Y(base->theGambleScreen), -5.0f);
    EXPECT_TRUE(m_Log->Contains("the base screen has no gambling table"));
    Tap(base->inventoryBTN);
    EXPECT_FALSE(base->inventoryOpen);
    EXPECT_EQ(Y(base->theInventory), -5.0f);
    EXPECT_TRUE(m_Log->Contains("the base screen has no inventory"));
    Frames(20);
    EXPECT_FLOAT_EQ(ScaleX(base->dungeonBTN), 1.0f) << "the buttons stay";

    Script([&] { base->openShop(); });
    ASSERT_NE(GetItemsHooks().closeBaseWindows, nullptr);
    Script([&] { GetItemsHooks().closeBaseWindows(base); });
    EXPECT_FALSE(base->shopOpen);
    EXPECT_EQ(Y(base->theShop), -5.0f);
    ASSERT_NE(GetItemsHooks().setBaseButtonText, nullptr);
    Script([&] { GetItemsHooks().setBaseButtonText(base->continueBTN, T("Sell(12)")); });
    EXPECT_EQ(U(continueLabel->get_text()), "Sell(12)");
}
