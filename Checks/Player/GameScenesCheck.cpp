// tevlo_game_scenes <case>: the dice game's data, written by the data
// builder (-game), run by the whole player headless in a child process: the
// check loads every scene of the build in turn and saves a screenshot of
// each once its fade has cleared. Every scene, the first and each one loaded
// by name after it, must run without a script exception, a missing reference
// or a loading error; the screenshots are kept as game-<case>-<scene>.png in
// the test folder for a person to look at, and a second run must give the
// same bytes for every one of them.
// In each scene the check also holds the loaded objects against a table of
// the content the game relies on: a later build that drops one of them
// fails here, not in the middle of a run.
//   es3, es2: the ES 3.0 and ES 2.0 devices (es2 data allows no other);
//   es3_threaded: ES 3.0 behind the threaded client.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include "Checks/Support/GameRunCheck.h"
#include "Classes/PlayerRun.h"
#include "Game/Battle/SpellBooks.h"
#include "Game/Battle/characterBehavior.h"
#include "Game/Battle/dieBehavior.h"
#include "Game/Battle/eventBTNbehavior.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Items/ItemsHooks.h"
#include "Game/Items/inventory.h"
#include "Game/Items/shopBehavior.h"
#include "Game/Screens/BaseScreen.h"
#include "Game/Screens/Vx2Init.h"
#include "Libraries/Glyphwell/GlyphwellFont.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Libraries/Vaultkeep/Vx2Type.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Mono/Bindings/ScriptRandomGenerator.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/ScreenShot.h"
#include "Runtime/Textures/Sprite.h"
#include "ScriptApi/Particles/ParticleScriptClasses.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{
const char* const kScenes[] = {"frontEnd", "levelSelect", "introCutScene", "map", "gameOver", "postGameScreen"};
constexpr int kSceneCount = 6;
// Frames per scene: a scene fades in over 1.25 s (75 frames at 60 a second);
// the base screen's buttons grow and its vignette slides in by 3.5 s. Each
// shot is taken ten frames before the next scene loads.
constexpr long kSceneFrames[kSceneCount] = {100, 260, 100, 100, 100, 100};
constexpr long kShotBeforeEnd = 10;

long SceneStart(int scene)
{
    long start = 0;
    for (int i = 0; i < scene; ++i)
        start += kSceneFrames[i];
    return start;
}

int Fail(const std::string& what) { return ReportCheckFailure("game scenes", what); }

namespace TE = TevloEngine;

ScriptString* S(const char* text) { return ScriptStringNew(text); }
std::string U(ScriptString* text) { return text != nullptr ? ScriptStringToUtf8(text).c_str() : std::string(); }

// The scene object of that name; null when there is none.
TE::GameObject* Find(const std::string& name)
{
    TE::GameObject* go = TE::GameObject::Find(S(name.c_str()));
    return TE::Object::op_Implicit(go) ? go : nullptr;
}

bool Alive(TE::Object* object) { return TE::Object::op_Implicit(object); }

// One piece of content in a scene: what it is, and what is wrong with it
// in the loaded scene (empty when nothing).
struct InventoryItem
{
    const char* scene;
    const char* what;
    std::string (*check)();
};

std::string RegistrationPrefab()
{
    TE::Object* prefab = TE::Resources::Load(S("Vx2/Vx2Init"), TE::TypeOf<TE::GameObject>());
    auto* go = static_cast<TE::GameObject*>(TE::AsClassOrNull(prefab, ScriptClassSlot<TE::GameObject>::klass));
    if (!Alive(go))
        return "no prefab at \"Vx2/Vx2Init\"";
    return Alive(go->GetComponent<Vx2Init>()) ? "" : "the prefab has no Vx2Init";
}

std::string FontApostrophe()
{
    TE::Object* asset = TE::Resources::Load(S("Fonts/ARIAL SDF"), TE::TypeOf<Glyx::GlyphwellFont>());
    auto* font = static_cast<Glyx::GlyphwellFont*>(TE::AsClassOrNull(asset, ScriptClassSlot<Glyx::GlyphwellFont>::klass));
    if (!Alive(font) || font->m_glyphInfoList == nullptr)
        return "no font at \"Fonts/ARIAL SDF\"";
    for (int32_t i = 0; i < font->m_glyphInfoList->_size; ++i)
        if (const Glyx::GlyphInfo* glyph = font->m_glyphInfoList->Items()->Data()[i]; glyph != nullptr && glyph->id == 0x2019)
            return "";
    return "no glyph for U+2019";
}

// The base screen's bag loads the saves: the library has started by then,
// through a copy of its registration prefab that is gone again.
std::string SaveLibraryStarted()
{
    if (!Vx2TypeManager::IsFilled())
        return "the save library has not started";
    const std::vector<Vx2Type> types = Vx2TypeManager::Types();
    if (types.size() != 36 || std::string(types[34].typeName) != "TevloEngine.Sprite" || std::string(types[35].typeName) != "item")
        return "the registry holds " + std::to_string(types.size()) + " serializers";
    if (Find("Vx2Init(Clone)") != nullptr)
        return "the registration object is still there";
    return "";
}

std::string SpellIcons()
{
    for (int slot = 1; slot <= 6; ++slot)
    {
        const std::string name = "spellIcon" + std::to_string(slot);
        TE::GameObject* go = Find(name);
        if (go == nullptr)
            return "no " + name;
        spellIconBehavior* icon = go->GetComponent<spellIconBehavior>();
        if (!Alive(icon))
            return name + " has no spellIconBehavior";
        if (icon->slotNumber != slot)
            return name + " stands for face " + std::to_string(icon->slotNumber);
        if (U(go->get_tag()) != "spellIcons")
            return name + " is tagged " + U(go->get_tag());
        // Labelled with the spell the player's dice carry on its face.
        const std::string spell = U(icon->mySpellName);
        if (!Alive(icon->myText) || spell.empty() || U(icon->myText->get_text()).rfind(spell, 0) != 0)
            return name + " has no label naming its spell";
        TE::GameObject* die = Find("playerDie1");
        dieBehavior* faces = die != nullptr ? die->GetComponent<dieBehavior>() : nullptr;
        ScriptString* const carried[6] = {faces != nullptr ? faces->spell1 : nullptr, faces != nullptr ? faces->spell2 : nullptr,
            faces != nullptr ? faces->spell3 : nullptr, faces != nullptr ? faces->spell4 : nullptr, faces != nullptr ? faces->spell5 : nullptr,
            faces != nullptr ? faces->spell6 : nullptr};
        if (!Alive(faces) || U(carried[slot - 1]) != spell)
            return name + " names " + spell + ", not the spell its face carries";
        if (ScriptingObjectToObject<::GameObject>(go).QueryComponentOfType<BoxCollider2D>() == nullptr)
            return name + " has no collider for taps";
    }
    return "";
}

eventBehavior* Room()
{
    TE::GameObject* screen = Find("eventScreen");
    return screen != nullptr ? screen->GetComponent<eventBehavior>() : nullptr;
}

std::string VictoryScenery()
{
    eventBehavior* room = Room();
    if (!Alive(room))
        return "no eventScreen with its eventBehavior";
    if (room->blueSky == nullptr)
        return "no blueSky";
    if (!Alive(room->battleClouds))
        return "no battleClouds";
    for (TE::ParticleSystem* clouds : {room->blueClouds1, room->blueClouds2, room->blueClouds3})
        if (!Alive(clouds))
            return "no blueClouds1 to blueClouds3";
    return "";
}

std::string FigureAnimationHelper()
{
    eventBehavior* room = Room();
    TE::GameObject* player = Alive(room) ? room->thePlayer : nullptr;
    if (!Alive(player))
        return "no room figure";
    characterAnimationHelper* helper = player->GetComponent<characterAnimationHelper>();
    if (!Alive(helper))
        return "the figure has no characterAnimationHelper";
    if (!Alive(helper->leftHandRenderer) || !Alive(helper->weaponRenderer))
        return "the helper has no hand or weapon renderer";
    return "";
}

std::string SpriteName(TE::Sprite* sprite) { return Alive(sprite) ? U(sprite->get_name()) : std::string("none"); }

// The bag's slots are copies of this prefab: the slot's text, the holder
// whose picture it sets (and whose width the strip's taps measure) and the
// item's picture are its three children.
std::string BagSlotPrefab()
{
    TE::Object* prefab = TE::Resources::Load(S("inventorySlot"), TE::TypeOf<TE::GameObject>());
    auto* go = static_cast<TE::GameObject*>(TE::AsClassOrNull(prefab, ScriptClassSlot<TE::GameObject>::klass));
    if (!Alive(go))
        return "no prefab at \"inventorySlot\"";
    inventorySlotBehavior* slot = go->GetComponent<inventorySlotBehavior>();
    if (!Alive(slot))
        return "the prefab has no inventorySlotBehavior";
    TE::Transform* root = go->get_transform();
    if (root->get_childCount() != 3)
        return "the prefab has " + std::to_string(root->get_childCount()) + " children";
    const struct
    {
        const char* role;
        TE::Component* part;
    } parts[] = {{"myText", slot->myText}, {"myHolderRenderer", slot->myHolderRenderer}, {"myItemRenderer", slot->myItemRenderer}};
    for (const auto& [role, part] : parts)
        if (!Alive(part) || part->get_transform()->get_parent() != root || part->get_gameObject() == go)
            return std::string("the slot's ") + role + " is not a child of its own";
    if (slot->myText->get_gameObject() == slot->myHolderRenderer->get_gameObject() ||
        slot->myHolderRenderer->get_gameObject() == slot->myItemRenderer->get_gameObject())
        return "two of the slot's parts share a child";
    if (slot->myItem != slot->myItemRenderer->get_gameObject())
        return "the slot's item is not its item picture";
    return "";
}

// Each offer's buy plate is one of the shop's buttons: linked to the
// shop, with a box for taps.
// The base screen's shop panel says where shops are and holds nothing to
// buy: no run's gems or level stand behind it.
std::string ShopNotice()
{
    TE::GameObject* window = Find("shopWindow");
    if (window == nullptr)
        return "no shopWindow";
    if (Alive(window->GetComponent<shopBehavior>()))
        return "the base screen's shop window holds a shop no one opens";
    for (int i = 0; i < window->get_transform()->get_childCount(); ++i)
        if (U(window->get_transform()->GetChild(i)->get_gameObject()->get_name()) == "shopNotice")
            return "";
    return "no notice on the shop's panel";
}

std::string ShopBuyButtons()
{
    TE::GameObject* window = Find("shopWindow");
    shopBehavior* shop = window != nullptr ? window->GetComponent<shopBehavior>() : nullptr;
    if (!Alive(shop))
        return "no shopWindow with its shopBehavior";
    for (TE::GameObject* offer : {shop->item1, shop->item2, shop->item3})
    {
        shopItemBehavior* behaviour = Alive(offer) ? offer->GetComponent<shopItemBehavior>() : nullptr;
        if (!Alive(behaviour) || !Alive(behaviour->buyBTN))
            return "an offer without its buy button";
        const std::string name = U(offer->get_name());
        eventBTNbehavior* button = behaviour->buyBTN->GetComponent<eventBTNbehavior>();
        if (!Alive(button))
            return name + "'s buy button has no eventBTNbehavior";
        if (button->theShopScript != shop)
            return name + "'s buy button is not linked to the shop";
        if (ScriptingObjectToObject<::GameObject>(behaviour->buyBTN).QueryComponentOfType<BoxCollider2D>() == nullptr)
            return name + "'s buy button has no collider for taps";
    }
    return "";
}

// The bag's sell button has a label of its own, which the words a
// selected slot gives the button reach.
std::string SellButtonLabel()
{
    TE::GameObject* window = Find("inventoryWindow");
    inventory* bag = window != nullptr ? window->GetComponent<inventory>() : nullptr;
    if (!Alive(bag) || !Alive(bag->sellBTN))
        return "no inventoryWindow with its bag and sell button";
    baseBTNbehavior* button = bag->sellBTN->GetComponent<baseBTNbehavior>();
    if (!Alive(button))
        return "the sell button has no baseBTNbehavior";
    if (!Alive(button->myText))
        return "the sell button has no label";
    if (button->myText->get_transform()->get_parent() != bag->sellBTN->get_transform())
        return "the sell button's label is not its own";
    if (GetItemsHooks().setBaseButtonText == nullptr)
        return "no hook words the base screen's buttons";
    const std::string before = U(button->myText->get_text());
    GetItemsHooks().setBaseButtonText(bag->sellBTN, S("Sell(3)"));
    const std::string shown = U(button->myText->get_text());
    GetItemsHooks().setBaseButtonText(bag->sellBTN, S(before.c_str()));
    return shown == "Sell(3)" ? "" : "the label reads \"" + shown + "\" after the button was worded \"Sell(3)\"";
}

// The room's buttons show the room's plates: roll flashing between its
// plate and the pressed one, re-roll greying out when the mana is short,
// accept its own.
std::string RoomButtonPlates()
{
    eventBehavior* room = Room();
    if (!Alive(room))
        return "no eventScreen with its eventBehavior";
    const struct
    {
        TE::GameObject* object;
        const char* name;
        const char* plate;
        const char* dark;
    } buttons[] = {{room->rollBTN, "rollBTN", "rollBTN", "roomBTNpressed"}, {room->reRollBTN, "reRollBTN", "reRollBTN", "reRollBTN"},
        {room->acceptBTN, "acceptBTN", "roomAcceptBTN", "roomAcceptBTN"}};
    for (const auto& b : buttons)
    {
        eventBTNbehavior* button = Alive(b.object) ? b.object->GetComponent<eventBTNbehavior>() : nullptr;
        ::SpriteRenderer* renderer = Alive(b.object) ? ScriptingObjectToObject<::GameObject>(b.object).QueryComponentOfType<::SpriteRenderer>() : nullptr;
        if (!Alive(button) || renderer == nullptr)
            return std::string("no ") + b.name + " with its eventBTNbehavior and picture";
        const std::string looks[5] = {SpriteName(button->darkGreenBTN), SpriteName(button->lightGreenBTN), SpriteName(button->grayBTN),
            SpriteName(button->blueBTN), SpriteName(button->yellowBTN)};
        const std::string expected[5] = {b.dark, b.plate, "roomBTNgrey", b.plate, b.plate};
        for (int i = 0; i < 5; ++i)
            if (looks[i] != expected[i])
                return std::string(b.name) + "'s look " + std::to_string(i) + " is " + looks[i] + ", not " + expected[i];
        ::Sprite* picture = renderer->GetSprite();
        const std::string shown = picture != nullptr ? picture->GetName() : "none";
        if (shown != b.plate && shown != b.dark)
            return std::string(b.name) + " shows " + shown;
    }
    return "";
}

const InventoryItem kInventory[] = {
    {"frontEnd", "the save library's registration prefab", &RegistrationPrefab},
    {"frontEnd", "the text font's U+2019", &FontApostrophe},
    {"levelSelect", "the save library started by its registration object", &SaveLibraryStarted},
    {"map", "the six spell icons", &SpellIcons},
    {"map", "the final victory's scenery", &VictoryScenery},
    {"map", "the room figure's animation helper", &FigureAnimationHelper},
    {"frontEnd", "the bag slot prefab's three children", &BagSlotPrefab},
    {"levelSelect", "the shop panel's notice", &ShopNotice},
    {"map", "the shop's buy buttons", &ShopBuyButtons},
    {"levelSelect", "the sell button's label", &SellButtonLabel},
    {"map", "the sell button's label", &SellButtonLabel},
    {"map", "the room buttons' plates", &RoomButtonPlates},
};

// Prints "<what> holds" or what is wrong, for every item of the scene.
void CheckInventory(const char* scene)
{
    for (const InventoryItem& item : kInventory)
    {
        if (std::string(item.scene) != scene)
            continue;
        std::string wrong = "a script exception";
        RunScript("game scenes", [&] { wrong = item.check(); });
        if (wrong.empty())
            std::printf("game scenes: inventory: %s holds\n", item.what);
        else
            std::printf("game scenes: inventory: %s differs: %s\n", item.what, wrong.c_str());
    }
}

// Scene 0 is the first scene; each later one is loaded at the start of its
// stretch of frames, and the shot taken near its end.
class VisitScenes : public ShellFrameObserver
{
public:
    explicit VisitScenes(std::string prefix) : m_Prefix(std::move(prefix)) {}
    void AfterFrame(long frame) override
    {
        int scene = 0;
        while (scene < kSceneCount && frame >= SceneStart(scene + 1))
            ++scene;
        if (scene >= kSceneCount)
            return;
        const long within = frame - SceneStart(scene);
        if (within == 0 && scene > 0)
        {
            if (!StartSceneLoad(kScenes[scene]))
            {
                std::printf("game scenes: no scene '%s' in the build\n", kScenes[scene]);
                return;
            }
        }
        if (within == kSceneFrames[scene] - kShotBeforeEnd)
        {
            std::printf("game scenes: showing '%s'\n", GetLoadedLevelName().c_str());
            CheckInventory(kScenes[scene]);
            RequestScreenShot(m_Prefix + kScenes[scene] + ".png", 1);
        }
    }

private:
    std::string m_Prefix;
};

// The child: the player in this process over the given bundle.
int RunChild(const std::string& work, const std::string& prefix, const std::string& which)
{
    VisitScenes observer(prefix);
    // The map lays out a random level: both runs draw the same one.
    SeedScriptRandomGenerator(1);
    return RunGamePlayer(work, which, SceneStart(kSceneCount), &observer);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--child")
        return RunChild(argv[2], argv[3], argv[4]);
    std::string which, work;
    const std::string start = StartDeviceCheck(argc, argv, "usage: tevlo_game_scenes es3|es2|es3_threaded", "game_scenes", which, work);
    if (!start.empty())
        return Fail(start);
    const std::string root = CheckRootFolder();
    std::vector<std::string> shots[2];
    for (int run = 0; run < 2; ++run)
    {
        const std::string prefix = run == 0 ? root + "/game-" + which + "-" : work + "/rerun-";
        // Each run starts as a first launch of its own.
        const std::vector<std::string> environment = FirstLaunchEnvironment(work + "/user" + std::to_string(run));
        std::string output;
        const int status = RunChildShowingOutput({argv[0], "--child", work, prefix, which}, environment, output);
        const std::string failure =
            ChildRunFailure(status, output, "a scene reported: ", {"activation error", "Stalling Integration", "registered from code", "differs:"});
        if (!failure.empty())
            return Fail(failure);
        for (const InventoryItem& item : kInventory)
            if (!OutputHasLine(output, std::string("game scenes: inventory: ") + item.what + " holds"))
                return Fail(std::string("the inventory's ") + item.what + " was not checked");
        // Signed in, each scene with the reporter sends the score once a
        // second, each report with its two lines; a first launch, which has
        // finished no run, sends its 10000 until the post-run report
        // stores the run's count.
        const std::vector<std::string> lines =
            OutputLinesContaining(output, {"SCORE REPORTED AS", "CURRENT TOTAL NODES  ", "showing 'gameOver'"});
        size_t firstLaunchReports = 0;
        bool postGame = false;
        for (size_t i = 0; i < lines.size(); ++i)
        {
            // A scene is shown once it has run a while: what comes after
            // the game over's line is the post-run report's.
            if (lines[i].find("showing 'gameOver'") != std::string::npos)
            {
                postGame = true;
                continue;
            }
            if (lines[i].find("SCORE REPORTED AS") == std::string::npos)
                continue;
            if (i + 1 >= lines.size() || lines[i + 1].find("CURRENT TOTAL NODES  ") == std::string::npos)
                return Fail("a report without its node line: " + lines[i]);
            if (!postGame && lines[i].find("SCORE REPORTED AS 10000") == std::string::npos)
                return Fail("a first launch reported another score than 10000: " + lines[i]);
            firstLaunchReports += postGame ? 0 : 1;
        }
        if (firstLaunchReports < 2)
            return Fail("the signed-in player's score went out " + std::to_string(firstLaunchReports) +
                        " times before the post-run report, not once a second");
        for (int scene = 0; scene < kSceneCount; ++scene)
        {
            const std::string expected = std::string("game scenes: showing '") + kScenes[scene] + "'";
            if (!OutputHasLine(output, expected))
                return Fail("no line \"" + expected + "\"");
            const std::string png = prefix + kScenes[scene] + ".png";
            RgbImage image;
            if (!ReadScreenShot(png, image))
                return Fail("no screenshot of " + std::string(kScenes[scene]));
            shots[run].push_back(ReadFileBytes(png));
        }
    }
    for (int scene = 0; scene < kSceneCount; ++scene)
        if (shots[0][size_t(scene)] != shots[1][size_t(scene)])
            return Fail(std::string("the screenshot of ") + kScenes[scene] + " differs between two runs");
    std::printf("game scenes: %s: six scenes loaded and shown, screenshots stable\n", which.c_str());
    return 0;
}
