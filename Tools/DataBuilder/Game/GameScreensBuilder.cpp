/*
 * Wires the scripts of the start-up, base, map, story and run-end scenes, and of the dungeon list
 * entry, onto game objects, most of which must already be in the build. The Fields functions write
 * a script's values in a set order; the Add functions call them with real objects, and
 * ScreensFieldLists calls them with nulls to read back just the names. Objects are found by
 * registered name, by their own name or as children of another object, and a lookup that finds
 * nothing yields null, which is then reported or written as an empty reference. Scripts that
 * others point at are made first, so within a scene the controller comes before its buttons.
 */
#include "Tools/DataBuilder/Game/GameScreensBuilder.h"
#include <climits>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/Host/LocalLeaderboardService.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Textures/Sprite.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/Game/GameContent.h"

namespace GameData
{
namespace
{

// The game object of that name in `file` (the first one made when several
// share it); null when the file has none.
GameObject* FindIn(const GameBuild& game, const std::string& file, const char* name)
{
    // The search covers game objects of all files, so the builder's location decides which ones
    // belong to `file`. An object the builder has no location for is passed over.
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(GameObject::kClassID, &ids, false);
    GameObject* best = nullptr;
    // The lowest local identifier wins, whatever order the ids come in. With matches at 12, 5 and
    // 9, 12 is taken first, 5 replaces it and 9 fails the comparison.
    int32_t bestLocal = INT32_MAX;
    for (int id : ids)
    {
        auto* object = dynamic_cast<GameObject*>(Object::FindObjectByInstanceID(id));
        if (object == nullptr || std::strcmp(object->GetName(), name) != 0)
            continue;
        std::string where;
        int32_t local = 0;
        if (game.builder.GetLocation(object->GetInstanceID(), where, local) && where == file && local < bestLocal)
        {
            best = object;
            bestLocal = local;
        }
    }
    return best;
}

// Looks at direct children only and returns the first match in child order. A null parent gives
// null, so calls can be nested without a check between them.
GameObject* ChildOf(GameObject* parent, const char* name)
{
    Transform* t = parent != nullptr ? parent->QueryComponentOfType<Transform>() : nullptr;
    for (int i = 0; t != nullptr && i < t->GetChildrenCount(); ++i)
        if (std::strcmp(t->GetChild(i).GetGameObject().GetName(), name) == 0)
            return t->GetChild(i).GetGameObjectPtr();
    return nullptr;
}

// Uses the name registered with the game build, where FindIn compares the object's own name.
// Components can be registered too (baseBehavior is one), and for those the cast gives null.
GameObject* NamedObject(const GameBuild& game, const std::string& file, const char* name)
{
    return dynamic_cast<GameObject*>(game.Named(file, name));
}

// Null in gives null out, so Part<Animator>(hero) or Part<ParticleSystem>(ChildOf(...)) needs no
// guard; the result ends up as an empty reference in the script's fields.
template<class T>
T* Part(GameObject* object)
{
    return object != nullptr ? object->QueryComponentOfType<T>() : nullptr;
}


// --- the fields of each class, in registered order ---

struct BaseLinks
{
    // Both arrays are matched by index with the name lists in BaseFields and AddBaseScreen.
    // Changing the order in one place means changing it in all three, or a field will point at the
    // wrong button or window.
    const Object* buttons[8] = {}; // inventory, shop, gamble, dungeon, continue, leaderBoard, options, back
    const Object* windows[4] = {}; // inventory, gamble, dungeon list, shop
    const Object* mainBTNs = nullptr;
    const Object* menuBTNs = nullptr;
    const Object* dungeonScript = nullptr;
    const Object* title = nullptr;
    const Object* battleCutScene = nullptr;
    const Object* hero = nullptr;
    const Object* baddie = nullptr;
    const Object* heroAnimator = nullptr;
    const Object* enemyAnimator = nullptr;
    const Object* playerDie = nullptr;
    const Object* dieParticles = nullptr;
    const Object* castPoint = nullptr;
};

// The order of these calls is the order of the data, so a field can't be moved or dropped on its
// own. References with nothing to point at are still written as null to keep the later fields in
// place.
FieldWriter BaseFields(const DataFolderBuilder* b, const BaseLinks& l)
{
    FieldWriter f;
    f.Bool("shopOpen", false).Bool("dungeonOpen", false).Bool("gambleOpen", false).Bool("inventoryOpen", false);
    const char* buttons[8] = {"inventoryBTN", "shopBTN", "gambleBTN", "dungeonBTN", "continueBTN", "leaderBoardBTN", "optionsBTN", "backBTN"};
    for (int i = 0; i < 8; ++i)
        f.Reference(buttons[i], b, l.buttons[i]);
    // The windows run inventory, gamble, dungeon, shop, which is not the order of the four open
    // flags above.
    const char* windows[4] = {"theInventory", "theGambleScreen", "theDungeonSelect", "theShop"};
    for (int i = 0; i < 4; ++i)
        f.Reference(windows[i], b, l.windows[i]);
    f.Reference("mainBTNs", b, l.mainBTNs)
        .Reference("menuBTNs", b, l.menuBTNs)
        .Reference("theGamebleScript", b, nullptr)
        .Reference("theDungeonScript", b, l.dungeonScript)
        .Reference("theTitle", b, l.title)
        .Reference("battleCutScene", b, l.battleCutScene)
        .Reference("hero", b, l.hero)
        .Reference("baddie", b, l.baddie)
        .Reference("heroAnimator", b, l.heroAnimator)
        .Reference("enemyAnimator", b, l.enemyAnimator)
        .Reference("playerDie", b, l.playerDie)
        .Reference("dieParticles", b, l.dieParticles)
        .Reference("playerParticles", b, nullptr)
        .Bool("transitioningToGame", false)
        .Reference("playerCastPoint", b, l.castPoint);
    return f;
}

// The map's buttons reach its bag and gambling table directly; the base
// screen's find both through their controller.
FieldWriter BaseButtonFields(const DataFolderBuilder* b, const Object* base, const Object* label, const Object* bag = nullptr,
    const Object* table = nullptr)
{
    // A button is reached either through the base script or through the bag and table. The base
    // screen leaves the last two at their null defaults; the map passes a null base and fills them
    // in.
    FieldWriter f;
    f.Reference("theBaseScript", b, base)
        .Reference("theInventoryScript", b, bag)
        .Reference("theGambleScript", b, table)
        .Reference("myText", b, label)
        .Bool("canClick", true);
    return f;
}

// Says which option a button controls and whether it is the on or the off half of the pair. `on`
// starts true, so only the off buttons have to clear it; the back button keeps it true as well.
struct OptionRole
{
    bool music = false, sfx = false, tutorial = false, back = false, on = true;
};

// The grey and green backgrounds are the same two sprites for all option buttons; only the role
// flags tell one button's data from another's.
FieldWriter OptionFields(const DataFolderBuilder* b, const Object* grey, const Object* green, const OptionRole& role, const Object* base)
{
    FieldWriter f;
    f.Reference("greyBG", b, grey)
        .Reference("greenBG", b, green)
        .Reference("matchedBTN", b, nullptr)
        .Bool("isHighlighted", false)
        .Bool("isMusicMute", role.music)
        .Bool("isSFXmute", role.sfx)
        .Bool("isTutorial", role.tutorial)
        .Bool("isBackBTN", role.back)
        .Bool("isOnBTN", role.on)
        .Reference("theBaseScript", b, base);
    return f;
}

// The selector passed by AddBaseScreen is the list window itself, the same object that carries
// this script.
FieldWriter DungeonMenuFields(const DataFolderBuilder* b, const Object* selector, const Object* base)
{
    FieldWriter f;
    f.Reference("enterBTN", b, nullptr)
        .Reference("descriptionText", b, nullptr)
        .Reference("dungeonSelector", b, selector)
        .Reference("theBaseScript", b, base);
    return f;
}

// These are the prefab's starting values: an entry begins locked, at slider position 0, with size
// and level both 10.
FieldWriter DungeonEntryFields(const DataFolderBuilder* b, const Object* text)
{
    FieldWriter f;
    f.Int("dungeonSize", 10).Int("dungeonLevel", 10).Reference("theText", b, text).Int("positionInSlider", 0).Bool("locked", true);
    return f;
}

// These names go both into the gameCenterScript fields and into the order file written by
// WriteLeaderboardOrders. Sharing the constants keeps the two in step when a board is renamed.
const char kSlainBoard[] = "rallyfeatEnemiesSlain";
const char kComboBoard[] = "rallyfeatHighestCombo";
const char kRunTimeBoard[] = "fastestRun";
const char kNodesVisitedBoard[] = "shortestRun";

// Holds no references, so it needs no builder, and the base screen and the run-end screen that
// reports scores get identical data.
FieldWriter GameCenterFields()
{
    FieldWriter f;
    f.Bool("isAuthenticated", false)
        .Bool("showSocialWindow", false)
        .Bool("loadScores", false)
        .Bool("showLeaderboard", false)
        .String("slainLeaderBoard", kSlainBoard)
        .String("comboLeaderBoard", kComboBoard)
        .String("runTimeLeaderboard", kRunTimeBoard)
        .String("nodesVisitedLeaderboard", kNodesVisitedBoard)
        .Bool("loginOnWake", true);
    return f;
}

FieldWriter LeaderboardButtonFields(const DataFolderBuilder* b, const Object* reporter)
{
    FieldWriter f;
    f.Reference("gcScript", b, reporter);
    return f;
}

FieldWriter IntroFields(const DataFolderBuilder* b, const Object* logo)
{
    FieldWriter f;
    f.Reference("vornLogo", b, logo);
    return f;
}

// Everything the cutscene script points at. `sky` and `head` are renderers in the scene, while
// `skies` and `faces` are sprites.
struct StoryLinks
{
    const Object* player = nullptr;
    const Object* enemy = nullptr;
    const Object* playerAnimator = nullptr;
    const Object* demonAnimator = nullptr;
    const Object* playerHand = nullptr;
    const Object* demonHand = nullptr;
    const Object* die = nullptr;
    const Object* sparkles[2] = {}; // the die's, the demon's teleport
    const Object* bars[2] = {};     // top, bottom
    const Object* storyText = nullptr;
    const Object* storyHolder = nullptr;
    const Object* sky = nullptr;
    const Object* skies[2] = {}; // blue, grey
    // Slots 0 and 1 are written as clouds1 and clouds2, slots 2 and 3 as clouds1Grey and
    // clouds2Grey.
    const Object* clouds[4] = {};
    const Object* cloudHolders[2] = {}; // blue, grey
    const Object* faces[2] = {};        // shocked, normal
    const Object* head = nullptr;
};

// The data starts with onPlayer true and onEnemy false, and with both black screen heights at 0.
// The array slots are spread over separately named fields, so the index order in StoryLinks
// matters here.
FieldWriter StoryFields(const DataFolderBuilder* b, const StoryLinks& l)
{
    FieldWriter f;
    f.Reference("thePlayer", b, l.player)
        .Reference("theEnemy", b, l.enemy)
        .Reference("playerAnimator", b, l.playerAnimator)
        .Reference("demonAnimator", b, l.demonAnimator)
        .Reference("playerHand", b, l.playerHand)
        .Reference("demonHand", b, l.demonHand)
        .Reference("dieOfFate", b, l.die)
        .Bool("onPlayer", true)
        .Bool("onEnemy", false)
        .Bool("spinning", false)
        .Reference("diceSparkles", b, l.sparkles[0])
        .Reference("bossTeleportSparkles", b, l.sparkles[1])
        .Reference("topBlackScreen", b, l.bars[0])
        .Reference("bottomBlackScreen", b, l.bars[1])
        .Float("topBlackScreenYpos", 0.0f)
        .Float("bottomBlackScreenYpos", 0.0f)
        .Reference("storyText", b, l.storyText)
        .Reference("storyTextHolder", b, l.storyHolder)
        .Reference("theSky", b, l.sky)
        .Reference("blueSky", b, l.skies[0])
        .Reference("graySky", b, l.skies[1])
        .Reference("clouds1", b, l.clouds[0])
        .Reference("clouds2", b, l.clouds[1])
        .Reference("clouds1Grey", b, l.clouds[2])
        .Reference("clouds2Grey", b, l.clouds[3])
        .Reference("blueCloudsHolder", b, l.cloudHolders[0])
        .Reference("greyCloudsHolder", b, l.cloudHolders[1])
        .Reference("playerShocked", b, l.faces[0])
        .Reference("playerNormal", b, l.faces[1])
        .Reference("playerHead", b, l.head)
        .Bool("transitionStarted", false);
    return f;
}

FieldWriter GameOverFields(const DataFolderBuilder* b, const Object* button, const Object* text)
{
    FieldWriter f;
    f.Reference("continueBTN", b, button).Reference("continueText", b, text);
    return f;
}

// The role number becomes three flags, of which one is true for roles 0 to 2. Role 1, for example,
// writes false, true, false and so marks the new game button.
FieldWriter GameOverButtonFields(const DataFolderBuilder* b, const Object* controller, int role, const Object* grey)
{
    FieldWriter f;
    f.Float("origX", 0.0f)
        .Float("origY", 0.0f)
        .Reference("theGameOverScript", b, controller)
        .Bool("isContinueBTN", role == 0)
        .Bool("isNewGameBTN", role == 1)
        .Bool("isMenuBTN", role == 2)
        .Reference("greyBTN", b, grey);
    return f;
}

// The reporter may be null, as it is on the screen that does not record scores; the reference is
// then written empty.
FieldWriter ReportFields(const DataFolderBuilder* b, const Object* reporter, const Object* text)
{
    FieldWriter f;
    f.Reference("gcScript", b, reporter).Reference("timeText", b, text);
    return f;
}

// --- the scenes ---

void AddStartUp(GameBuild& game)
{
    GameObject* holder = NamedObject(game, kFrontEnd, "fadeHolder");
    // Problem returns nothing, so returning its call reports the trouble and leaves the function
    // in one step. The same form is used in the other scene functions.
    if (holder == nullptr)
        return game.Problem("frontEnd has no fadeHolder for the start-up");
    // The logo is found by its own object name. If there is none, the script is still added, with
    // an empty reference.
    game.AddScript(kFrontEnd, *holder, "introBehavior", IntroFields(&game.builder, FindIn(game, kFrontEnd, "logo")));
}

void AddBaseScreen(GameBuild& game)
{
    const std::string file = kLevelSelect;
    GameObject* logic = NamedObject(game, file, "logicHolder");
    if (logic == nullptr)
        return game.Problem("levelSelect has no logicHolder");
    const DataFolderBuilder* b = &game.builder;
    // The vignette waits below the screen in one holder and slides up.
    Transform* vignette = game.AddObject(file, "battleCutScene", At(nullptr, 0.0f, -4.0f));
    // Found once and kept, because the figures are moved under the vignette just below and are
    // linked to the base script further down. playerDie is only linked, not moved.
    GameObject* hero = FindIn(game, file, "hero");
    GameObject* baddie = FindIn(game, file, "baddie");
    GameObject* playerDie = FindIn(game, file, "playerDie");
    for (GameObject* figure : {hero, baddie})
        if (Transform* t = TransformOf(figure); t != nullptr && vignette != nullptr)
        {
            // The local position is copied before SetParent and written afterwards, so x and z
            // carry over whatever the change of parent does to them. Only y is raised: a figure at
            // 0.5 ends up at 1.69 under the holder.
            const Vector3f at = t->GetLocalPosition();
            t->SetParent(vignette, 0);
            t->SetLocalPosition(Vector3f(at.x, at.y + 1.19f, at.z));
        }

    // The back button waits below the screen until a window opens.
    if (Transform* back = TransformOf(NamedObject(game, file, "backBTN")))
    {
        // Only y changes, so the button keeps its column and depth. A missing back button is
        // skipped here and reported in the button loop below.
        const Vector3f at = back->GetLocalPosition();
        back->SetLocalPosition(Vector3f(at.x, -3.0f, at.z));
    }

    BaseLinks links;
    // Same order as BaseLinks::buttons. Slot 6, written to the field optionsBTN, is filled by the
    // object registered as frontEndMenuBTN.
    const char* buttons[8] = {"inventoryBTN", "shopBTN", "gambleBTN", "dungeonBTN", "continueBTN", "leaderBoardBTN", "frontEndMenuBTN", "backBTN"};
    for (int i = 0; i < 8; ++i)
        links.buttons[i] = game.Named(file, buttons[i]);
    const char* windows[4] = {"inventoryWindow", "gambleWindow", "dungeonListWindow", "shopWindow"};
    for (int i = 0; i < 4; ++i)
        links.windows[i] = game.Named(file, windows[i]);
    // These are looked up by the objects' own names rather than by registered names, and any that
    // is absent is left null.
    links.mainBTNs = FindIn(game, file, "mainBTNs");
    links.menuBTNs = FindIn(game, file, "menuBTNs");
    links.title = FindIn(game, file, "title");
    links.battleCutScene = vignette != nullptr ? vignette->GetGameObjectPtr() : nullptr;
    links.hero = hero;
    links.baddie = baddie;
    links.heroAnimator = Part<Animator>(hero);
    links.enemyAnimator = Part<Animator>(baddie);
    links.playerDie = playerDie;
    links.dieParticles = Part<ParticleSystem>(ChildOf(playerDie, "playerDieSparkles"));
    links.castPoint = ChildOf(hero, "playerCastPoint");
    // The dungeon menu script does not exist yet, because it needs this script as its own base.
    // theDungeonScript is therefore empty in this first version of the data.
    MonoBehaviour* base = game.AddScript(file, *logic, "baseBehavior", BaseFields(b, links));
    // The menu, the buttons and the options below all point at this script, so without it none of
    // them are added.
    if (base == nullptr)
        return;
    game.Name(file, "baseBehavior", base);

    // The dungeon list: the window holds its own entries.
    if (auto* list = dynamic_cast<GameObject*>(game.Named(file, "dungeonListWindow")))
    {
        // The window is passed as the selector and also carries the script.
        MonoBehaviour* menu = game.AddScript(file, *list, "dungeonMenuBehavior", DungeonMenuFields(b, list, base));
        links.dungeonScript = menu;
        // Closes the circle between the two scripts: the full field set is written again, now with
        // dungeonScript filled in. `links` must still hold everything it held at the first write,
        // or the other references would be lost. Without a list window the first version stays.
        game.builder.SetTrailingBytes(*base, BaseFields(b, links).Bytes());
    }

    // The base screen's buttons; the continue button's label tells the
    // checkpoint, the sell button's (the bag's) the selected item's price.
    const char* baseButtons[] = {"dungeonBTN", "continueBTN", "gambleBTN", "shopBTN", "inventoryBTN", "frontEndMenuBTN", "backBTN",
        "equipBTN", "sellBTN", "chanceBTN", "acceptBTN"};
    // Takes in the bag's and the gambling table's window buttons as well. A missing button is
    // reported and the loop goes on, so one run of the build lists all the gaps.
    for (const char* name : baseButtons)
    {
        auto* button = dynamic_cast<GameObject*>(game.Named(file, name));
        if (button == nullptr)
        {
            game.Problem(std::string("levelSelect has no ") + name);
            continue;
        }
        // The continue button gets a new, empty text placed slightly below its centre. The others
        // use the script found on their own "label" child, and a button without one gets an empty
        // myText.
        MonoBehaviour* label = nullptr;
        if (std::strcmp(name, "continueBTN") == 0)
            label = game.AddText(file, "continueBTNLabel", At(TransformOf(button), 0.0f, -0.11f), Centred("", 0.07f));
        else if (GameObject* own = ChildOf(button, "label"))
            label = own->QueryComponentOfType<MonoBehaviour>();
        game.AddScript(file, *button, "baseBTNbehavior", BaseButtonFields(b, base, label));
    }

    // Sits on logicHolder next to baseBehavior, and has to exist before the leaderboard button can
    // refer to it.
    MonoBehaviour* reporter = game.AddScript(file, *logic, "gameCenterScript", GameCenterFields());
    if (auto* board = dynamic_cast<GameObject*>(game.Named(file, "leaderBoardBTN")))
        game.AddScript(file, *board, "leaderboardBTNbehavior", LeaderboardButtonFields(b, reporter));

    struct Option
    {
        const char* name;
        OptionRole role;
    };
    OptionRole musicOn, musicOff, soundOn, soundOff, tutorialOn, tutorialOff, back;
    musicOn.music = musicOff.music = true;
    soundOn.sfx = soundOff.sfx = true;
    tutorialOn.tutorial = tutorialOff.tutorial = true;
    // The on flag defaults to true, so the three off buttons are the only ones that need it
    // changed.
    musicOff.on = soundOff.on = tutorialOff.on = false;
    back.back = true;
    const Option options[] = {{"musicOnBTN", musicOn}, {"musicOffBTN", musicOff}, {"soundOnBTN", soundOn}, {"soundOffBTN", soundOff},
        {"tutorialOnBTN", tutorialOn}, {"tutorialOffBTN", tutorialOff}, {"optionsBackBTN", back}};
    const Object* grey = game.SpriteIn(file, "optionGrey");
    const Object* green = game.SpriteIn(file, "optionGreen");
    // The else belongs to the inner if, so it runs once for each option whose button was not
    // found, and the remaining options are still handled.
    for (const Option& option : options)
        if (auto* button = dynamic_cast<GameObject*>(game.Named(file, option.name)))
            game.AddScript(file, *button, "frontEndMenuBTNbehavior", OptionFields(b, grey, green, option.role, base));
        else
            game.Problem(std::string("levelSelect has no ") + option.name);
}

// The map's bag and gambling table have the base screen's window buttons:
// a press reaches the map's own bag and table (the map scene has no base
// screen controller), and the table's two are held back by the tutorial.
void AddMapWindowButtons(GameBuild& game)
{
    const std::string file = kMap;
    const DataFolderBuilder* b = &game.builder;
    Object* bag = game.Named(file, "inventory");
    Object* table = game.Named(file, "gambleBehavior");
    // Checked before any button is touched, since each of the four gets both links, whichever of
    // the two it serves.
    if (bag == nullptr || table == nullptr)
        return game.Problem("map has no bag or gambling table for its window buttons");
    for (const char* name : {"equipBTN", "sellBTN", "chanceBTN", "acceptBTN"})
    {
        GameObject* button = NamedObject(game, file, name);
        if (button == nullptr)
        {
            game.Problem(std::string("map has no ") + name);
            continue;
        }
        GameObject* label = ChildOf(button, "label");
        MonoBehaviour* text = label != nullptr ? label->QueryComponentOfType<MonoBehaviour>() : nullptr;
        // The null base marks the difference from the base screen: bag and table take its place as
        // the targets of a press.
        game.AddScript(file, *button, "baseBTNbehavior", BaseButtonFields(b, nullptr, text, bag, table));
    }
}

void AddStory(GameBuild& game)
{
    const std::string file = kIntro;
    GameObject* root = NamedObject(game, file, "introRoot");
    // The root carries the script and is the parent searched for most of the parts. It is the only
    // object this scene insists on; any other that is missing becomes an empty reference.
    if (root == nullptr)
        return game.Problem("introCutScene has no introRoot");
    GameObject* hero = NamedObject(game, file, "hero");
    GameObject* demon = NamedObject(game, file, "demon");
    StoryLinks l;
    l.player = hero;
    l.enemy = demon;
    l.playerAnimator = Part<Animator>(hero);
    l.demonAnimator = Part<Animator>(demon);
    l.playerHand = ChildOf(hero, "hand");
    l.demonHand = ChildOf(demon, "demonHand");
    l.die = game.Named(file, "dieOfFate");
    // Particle systems are fetched from direct children of the root, so moving one deeper into the
    // hierarchy would leave its link empty.
    l.sparkles[0] = Part<ParticleSystem>(ChildOf(root, "sparkles1"));
    l.sparkles[1] = Part<ParticleSystem>(ChildOf(root, "sparkles2"));
    l.bars[0] = FindIn(game, file, "letterboxTop");
    l.bars[1] = FindIn(game, file, "letterboxBottom");
    l.storyText = game.Named(file, "storyText");
    l.storyHolder = FindIn(game, file, "storyTextHolder");
    l.sky = Part<SpriteRenderer>(ChildOf(root, "sky"));
    l.skies[0] = game.SpriteIn(file, "introSky");
    l.skies[1] = game.SpriteIn(file, "introSkyGrey");
    // The children are numbered from 1 and the slots from 0: c = 2 finds "clouds3" and stores it
    // in slot 2, which is written as clouds1Grey. The temporary string lives until the whole
    // statement is done, so its c_str() stays valid during the lookup.
    for (int c = 0; c < 4; ++c)
        l.clouds[c] = Part<ParticleSystem>(ChildOf(root, ("clouds" + std::to_string(c + 1)).c_str()));
    l.cloudHolders[0] = ChildOf(root, "cloudHolder1");
    l.cloudHolders[1] = ChildOf(root, "cloudHolder2");
    // Shocked comes first and normal second, matching the order in which StoryFields reads them.
    l.faces[0] = game.SpriteIn(file, "heroHeadShocked");
    l.faces[1] = game.SpriteIn(file, "heroHead");
    l.head = Part<SpriteRenderer>(ChildOf(hero, "head"));
    game.AddScript(file, *root, "introCutsceneBehavior2", StoryFields(&game.builder, l));
}

// Builds the logic of both run-end scenes from one recipe. `report` decides whether a
// gameCenterScript is added; AddGameScreens passes false for kGameOver and true for kPostGame.
void AddRunEndScreen(GameBuild& game, const std::string& file, bool report)
{
    const DataFolderBuilder* b = &game.builder;
    Transform* logic = game.AddObject(file, "gameOverLogic");
    if (logic == nullptr)
        return;
    game.Name(file, "gameOverLogic", logic->GetGameObjectPtr());
    // May be null. The controller then gets an empty continueBTN reference, and the role loop
    // below reports the missing button.
    auto* continueButton = dynamic_cast<GameObject*>(game.Named(file, "continueBTN"));
    // The notice under the continue button is a long line: centred, it
    // stays on the screen.
    if (auto* notice = dynamic_cast<MonoBehaviour*>(game.Named(file, "continueText")))
        if (Transform* t = TransformOf(notice->GetGameObjectPtr()))
            t->SetLocalPosition(Vector3f(0.0f, t->GetLocalPosition().y, 0.0f));
    // Made before the buttons because each of them stores a reference to it.
    MonoBehaviour* controller =
        game.AddScript(file, *logic->GetGameObjectPtr(), "gameOverBehavior", GameOverFields(b, continueButton, game.Named(file, "continueText")));
    // The position in this list is the role number handed to GameOverButtonFields: 0 continue, 1
    // new game, 2 menu. Reordering it would change what the buttons do.
    const char* buttons[3] = {"continueBTN", "retryBTN", "quitBTN"};
    // All three buttons get the same grey sprite, whichever role they have.
    const Object* grey = game.SpriteIn(file, "continueGreyBTN");
    for (int role = 0; role < 3; ++role)
        if (auto* button = dynamic_cast<GameObject*>(game.Named(file, buttons[role])))
            game.AddScript(file, *button, "gameOverBTNS", GameOverButtonFields(b, controller, role, grey));
        else
            game.Problem(file + " has no " + buttons[role]);
    // Both screens report the run (its node count); only the final boss's
    // records it as a score.
    MonoBehaviour* reporter = report ? game.AddScript(file, *logic->GetGameObjectPtr(), "gameCenterScript", GameCenterFields()) : nullptr;
    // Added on both screens, after the reporter it may refer to. It shares the gameOverLogic
    // object with the controller.
    game.AddScript(file, *logic->GetGameObjectPtr(), "postGameReportBehavior", ReportFields(b, reporter, game.Named(file, "timeText")));
}

// An entry of the dungeon list: its label and selection ring.
void AddDungeonEntryPrefab(GameBuild& game)
{
    // One look serves both the plate and the ring, so the two have the same sorting layer and
    // order.
    SpriteLook look;
    look.sortingLayer = "ui";
    look.sortingOrder = 40;
    SpriteRenderer* plate = game.AddSpritePrefab("dungeonBTN", "slotFrame", Placement(), look);
    // Everything else in the prefab hangs on the plate's object, so nothing more is built without
    // it.
    if (plate == nullptr)
        return;
    GameObject& go = plate->GetGameObject();
    go.SetTag(TagNumber("dungeonBTN"));
    Transform* root = go.QueryComponentOfType<Transform>();
    MonoBehaviour* text = game.AddText(kPrefabFile, "dungeonText", At(root, 0, 0), Centred("", 0.08f));
    SpriteRenderer* ring = game.AddSprite(kPrefabFile, "selectedIcon", "slotSelected", At(root, 0, 0), look);
    game.AddScript(kPrefabFile, go, "dungeonBTNbehavior", DungeonEntryFields(&game.builder, text));
    // These fields are written on the spot instead of in a Fields function, and
    // selectionFollowerBehavior is not in the ScreensFieldLists table.
    FieldWriter follower;
    // The script refers to the ring's game object, not to its renderer. If the ring could not be
    // made the reference is empty.
    follower.Reference("selectedIcon", game.builder, ring != nullptr ? &ring->GetGameObject() : nullptr).Bool("selected", false);
    game.AddScript(kPrefabFile, go, "selectionFollowerBehavior", follower);
}
} // namespace

// Run this after the scenes' own objects have been placed and named, because the steps look them
// up. A step that lacks its main object reports that and returns, and the following steps still
// run.
void AddGameScreens(GameBuild& game)
{
    AddStartUp(game);
    AddBaseScreen(game);
    AddMapWindowButtons(game);
    AddStory(game);
    AddRunEndScreen(game, kGameOver, false);
    AddRunEndScreen(game, kPostGame, true);
    AddDungeonEntryPrefab(game);
}

// Pairs class names with their field names in written order. The names come from the same
// functions that write the data, so the two can't drift apart; the null builder goes together with
// null objects, as only the names are kept. A script added above through a new Fields function
// needs an entry here too.
std::vector<std::pair<std::string, std::vector<std::string>>> ScreensFieldLists()
{
    return {
        {"introBehavior", IntroFields(nullptr, nullptr).Names()},
        {"baseBehavior", BaseFields(nullptr, BaseLinks()).Names()},
        {"baseBTNbehavior", BaseButtonFields(nullptr, nullptr, nullptr).Names()},
        {"frontEndMenuBTNbehavior", OptionFields(nullptr, nullptr, nullptr, OptionRole(), nullptr).Names()},
        {"dungeonMenuBehavior", DungeonMenuFields(nullptr, nullptr, nullptr).Names()},
        {"dungeonBTNbehavior", DungeonEntryFields(nullptr, nullptr).Names()},
        {"gameCenterScript", GameCenterFields().Names()},
        {"leaderboardBTNbehavior", LeaderboardButtonFields(nullptr, nullptr).Names()},
        {"introCutsceneBehavior2", StoryFields(nullptr, StoryLinks()).Names()},
        {"gameOverBehavior", GameOverFields(nullptr, nullptr, nullptr).Names()},
        {"gameOverBTNS", GameOverButtonFields(nullptr, nullptr, 0, nullptr).Names()},
        {"postGameReportBehavior", ReportFields(nullptr, nullptr, nullptr).Names()},
    };
}

// Writes one line per board, its name and "highest" or "lowest" split by a tab, after a heading
// line that starts with #. For instance, fastestRun is followed by lowest. The result is that of
// the file write, so the caller can tell whether it worked.
bool WriteLeaderboardOrders(const std::string& bundleFolder)
{
    // The run boards count the fewest nodes and the shortest time as best.
    const std::string text = std::string("# leaderboard\ttop\n") + kSlainBoard + "\thighest\n" + kComboBoard + "\thighest\n" +
        kRunTimeBoard + "\tlowest\n" + kNodesVisitedBoard + "\tlowest\n";
    return WriteWholeFile(text.data(), text.size(), bundleFolder + "/" + kLeaderboardOrderFileName);
}
} // namespace GameData
