// tevlo_tutorial_check <case>: the dice game's tutorial played through by a
// script on the whole player in a child process, from a first start of the
// game to the tutorial's last callout, with taps alone: a look into the
// base screen's bag (an item's card opens and closes), the play button, a
// tap through the story, then each of the eleven callouts waited for and
// answered with the tap it asks for (a platform, the room's roll, re-roll
// and accept buttons, the treasure platform, the gambling table's roll
// button twice, its item, the item card's close button, the table's accept
// button and the map's items button). Every callout must show its own
// words at its own place, point at what it asks for, and be the only way
// on: the step counter moves by one per answered callout, and the taps a
// step does not ask for (the table's other button, the items button, a
// platform at step 10, any tap while the screen fade locks input) change
// nothing. Then the last callout's advice: the won spell book equipped from
// its card reaches both dice when the bag closes, and the bag's own equip
// and sell buttons reach the bag through their base-screen behaviour.
//   null: the null device (-batchmode), 1136x640 headless, 1/60 s frames.
// By hand, TUTORIAL_SHOTS=<folder> plays it on OpenGL ES 3.0 instead, on
// TUTORIAL_SCREEN (<w>x<h>, 1136x640 by default), keeps there each
// callout's screen once its bubble has popped in
// ("tutorial-<w>x<h>-step<n>.png") and the Spells panel opened over the bag
// ("tutorial-<w>x<h>-bag-and-spells.png"), and holds them to the layout
// rules (LayoutCheck.h).
#include <cmath>
#include <cstdlib>
#include <functional>
#include <cstdio>
#include <string>
#include <vector>
#include "Checks/Support/GameRunCheck.h"
#include "Checks/Playthrough/Playthrough.h"
#include "Checks/Playthrough/Check/ChildPlaythrough.h"
#include "Checks/Playthrough/Check/LayoutCheck.h"
#include "Checks/Playthrough/Check/ScreenProbe.h"
#include "Game/Battle/BattleText.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Battle/SpellBooks.h"
#include "Game/Battle/dieBehavior.h"
#include "Game/Items/gambleBehavior.h"
#include "Game/Items/inventory.h"
#include "Game/Items/toolTipBehavior.h"
#include "Game/Map/MapPieces.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Game/Map/nodeBehavior.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/Host/Preferences.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/ScreenShot.h"
#include "Tools/ProcessCheck/ProcessCheck.h"
#include "Runtime/Objects/GameObjectQueries.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace TE = TevloEngine;

namespace
{
constexpr const char* kCheck = "tutorial";

// The callouts' words, step by step, as the player reads them.
const char* const kTexts[11] = {
    "You must defeat the Demon's minions! Tap a platform to move.",
    "Roll Dice to battle! Tap the ROLL button.",
    "Oh no, you lost! Tap Re-Reroll to try again. Re-rolling costs mana.",
    "Alright, you won! Tap GO to finish the round. Remember: you can't win every roll!",
    "Winning fights improves your stats, but we want items too! Let's get some loot.",
    "Here you can win powerful items. Try your luck!",
    "Close! You can Re-roll using <color=red>GEMS</color>. Use <color=red>GEMS</color> for mini-games and shops.",
    "Nice! Winning reveals the item. Tap it to see more info.",
    "This is a spellbook. Spells add powerful abilities to your dice. Close it for now.",
    "Now, you can choose to keep the item or try for a stronger one. Let's keep this one.",
    "You should equip the spellbook. Open the item page, select the book and press equip.",
};

int Key(const char* key) { return GetPreferenceStore().GetInt(key, -1); }

// The folder the callouts' screens are kept in; empty on the null device.
std::string ShotFolder()
{
    const char* folder = std::getenv("TUTORIAL_SHOTS");
    return folder != nullptr ? folder : "";
}

std::string Screen()
{
    const char* screen = std::getenv("TUTORIAL_SCREEN");
    return screen != nullptr && *screen != '\0' ? screen : "1136x640";
}

// With TUTORIAL_SHOTS, the screen `name` shows once it has settled (two
// thirds of a second: a bubble's pop-in, a panel's slide), kept and held to
// the layout rules.
bool LookAtScreen(Playthrough& p, const std::string& name)
{
    const std::string folder = ShotFolder();
    if (folder.empty())
        return true;
    const std::string shot = folder + "/tutorial-" + Screen() + "-" + name + ".png";
    if (!p.RunFrames(40))
        return false;
    RequestScreenShot(shot, 1);
    if (!p.RunFrames(2))
        return false;
    ScreenShot::WaitForWriterThread();
    RgbImage frame;
    if (!ReadRgbPng(shot, frame))
        return p.Fail("the screenshot " + shot + " does not read"), false;
    std::vector<std::string> faults = CheckLayout(name, frame);
    for (const std::string& fault : CheckButtonPlaces(name, VisibleButtons()))
        faults.push_back(fault);
    for (const std::string& fault : faults)
        p.Fail(fault);
    return faults.empty();
}

bool ExpectKey(Playthrough& p, const char* key, int value)
{
    const int held = Key(key);
    return Expect(p, held == value, std::string("the key ") + key + " holds " + std::to_string(held) + ", not " + std::to_string(value));
}

std::string Number(float v)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f", double(v));
    return text;
}

TE::Vector3 At(TE::GameObject* object) { return object->get_transform()->get_position(); }

// The callout on the screen as the map holds it.
struct Callout
{
    bool shown = false;
    bool ready = false;
    std::string text;
    TE::Vector3 bubble{}, marker{}, camera{};
};

mapScreenBehavior* Map()
{
    mapScreenBehavior* map = nullptr;
    RunScript(kCheck, [&] { map = mapScreenBehavior::OfMainCamera(); });
    return map;
}

Callout ReadCallout()
{
    Callout c;
    RunScript(kCheck, [&] {
        mapScreenBehavior* map = mapScreenBehavior::OfMainCamera();
        if (map == nullptr)
            return;
        c.ready = map->tutorialCalloutReady;
        if (!TE::Object::op_Implicit(map->tutorialCallout) || !TE::Object::op_Implicit(map->tutorialMarker))
            return;
        auto* bubble = map->tutorialCallout->GetComponent<tutorialCalloutBehavior>();
        if (bubble == nullptr || bubble->myText == nullptr)
            return;
        c.shown = true;
        c.text = GameText::U(bubble->myText->get_text());
        c.bubble = At(map->tutorialCallout);
        c.marker = At(map->tutorialMarker);
        c.camera = At(map->get_gameObject());
    });
    return c;
}

// Where each step's bubble sits against the camera: on the map, the
// gambling table and the item card in the strip above the nodes and the
// chests; in the room (steps 1 to 3) where it is made, above the camera's
// centre.
TE::Vector3 BubblePlace(int step, TE::Vector3 camera)
{
    switch (step)
    {
    case 0:
        return TE::Vector3{camera.x + 0.3f, camera.y + kTutorialStripY, 0.0f};
    case 1:
    case 2:
    case 3:
        return TE::Vector3{camera.x, camera.y + 0.5f, 0.0f};
    default:
        return TE::Vector3{camera.x, camera.y + kTutorialStripY, 0.0f};
    }
}

// Waits for step `step`'s callout and checks it: the counter at the step,
// the words, the bubble's place and the pointer just under `target`, the
// object the step asks the player to tap, where it stands now.
bool AwaitCallout(Playthrough& p, int step, const std::function<TE::GameObject*()>& target, long frames)
{
    Callout c;
    const std::string what = "the callout of step " + std::to_string(step);
    if (!p.RunUntil(what, [&] {
            c = ReadCallout();
            return c.shown && c.ready && c.text == kTexts[step];
        }, frames))
        return false;
    p.Note(what + " shows");
    if (!ExpectKey(p, "currentTutorialCallout", step))
        return false;
    const TE::Vector3 place = BubblePlace(step, c.camera);
    if (!Expect(p, std::fabs(c.bubble.x - place.x) < 1e-3f && std::fabs(c.bubble.y - place.y) < 1e-3f,
            what + " stands at " + Number(c.bubble.x) + ", " + Number(c.bubble.y) + ", not " + Number(place.x) + ", " + Number(place.y)))
        return false;
    TE::GameObject* object = nullptr;
    TE::Vector3 aim{};
    RunScript(kCheck, [&] {
        object = target();
        if (TE::Object::op_Implicit(object))
            aim = At(object);
    });
    if (!Expect(p, object != nullptr, what + ": nothing to point at"))
        return false;
    return Expect(p, std::fabs(c.marker.x - aim.x) < 1e-3f && std::fabs(c.marker.y - (aim.y - 0.2f)) < 1e-3f,
               what + ": the pointer stands at " + Number(c.marker.x) + ", " + Number(c.marker.y) + ", not under its target at " +
                   Number(aim.x) + ", " + Number(aim.y)) &&
           LookAtScreen(p, "step" + std::to_string(step));
}

// The step's answer moved the counter on by one and took the callout away.
bool Answered(Playthrough& p, int step)
{
    const Callout c = ReadCallout();
    return ExpectKey(p, "currentTutorialCallout", step + 1) &&
           Expect(p, !c.shown && !c.ready, "the callout of step " + std::to_string(step) + " stays after its answer");
}

// A tap on the world point of an object the map knows (a platform, the
// table's item card: neither has a collider to aim at).
bool TapObject(Playthrough& p, const std::string& label, const std::function<TE::GameObject*()>& object)
{
    TE::Vector3 at{};
    bool found = false;
    RunScript(kCheck, [&] {
        TE::GameObject* go = object();
        found = TE::Object::op_Implicit(go);
        if (found)
            at = At(go);
    });
    return Expect(p, found, label + ": not there to tap") && p.TapAt(label, at.x, at.y);
}

// The buttons grow in a moment after the title slides up.
bool WaitForFullSize(Playthrough& p, const char* name)
{
    return p.RunUntil(std::string("the button ") + name + " at full size", [name] { return ButtonGrown(name); }, 400);
}

bool CardOpen()
{
    bool open = false;
    RunScript(kCheck, [&] { open = TE::Object::op_Implicit(TE::GameObject::Find(GameText::S("itemToolTip(Clone)"))); });
    return open;
}

// The item card on the screen; null when none is open.
toolTipBehavior* Card()
{
    TE::GameObject* found = TE::GameObject::Find(GameText::S("itemToolTip(Clone)"));
    return TE::Object::op_Implicit(found) ? found->GetComponent<toolTipBehavior>() : nullptr;
}

TE::GameObject* CardButton(TE::GameObject* toolTipBehavior::*button)
{
    toolTipBehavior* tip = Card();
    return tip != nullptr ? tip->*button : nullptr;
}

// A first start: the first scene leads to the base screen with the
// tutorial due. A look into the bag first: an equipped item's card opens
// and closes again. Then the play button runs the story first, and a tap
// skips it.
bool StepToTheMap(Playthrough& p)
{
    if (!p.RunUntil("the base screen", [] { return GetLoadedLevelName() == "levelSelect"; }, 400) ||
        !ExpectKey(p, "currentTutorialCallout", 0) || !WaitForFullSize(p, "dungeonBTN") || !p.Tap("inventoryBTN") || !p.RunFrames(10) ||
        !p.Tap("helm") || !p.RunUntil("the helm's card", CardOpen, 30) || !p.RunFrames(20) ||
        !TapObject(p, "the card's close button", [] { return CardButton(&toolTipBehavior::closeBTN); }) ||
        !p.RunFrames(5) || !Expect(p, !CardOpen(), "the base screen's item card does not close") || !p.Tap("backBTN") ||
        !p.RunFrames(10) || !WaitForFullSize(p, "dungeonBTN") || !p.Tap("dungeonBTN"))
        return false;
    if (!p.RunUntil("the story", [] { return GetLoadedLevelName() == "introCutScene"; }, 200) || !p.RunFrames(30) ||
        !p.TapAt("the story", 0.0f, 0.0f))
        return false;
    return p.RunUntil("the map", [] { return GetLoadedLevelName() == "map"; }, 200) &&
           p.RunUntil("the tutorial's start", [&] { return p.Logged("analytics: design tutorialStarted 0"); }, 10);
}

// Steps 0 to 3: the attack platform, then the battle's roll, re-roll and
// accept, each only once its callout asks for it; the battle then runs to
// its end with plain rolls and accepts.
bool StepFirstBattle(Playthrough& p)
{
    auto attack = [] { return Map()->tutorialObject; };
    if (!AwaitCallout(p, 0, attack, 200))
        return false;
    // The tutorial's own five platforms, whatever the seed.
    std::string kinds;
    RunScript(kCheck, [&] {
        ScriptArrayOf<TE::GameObject*>* nodes = TE::GameObject::FindGameObjectsWithTag(GameText::S("node"));
        for (uintptr_t i = 0; i < ScriptArrayLength(nodes); ++i)
            kinds += (i == 0 ? "" : " ") + GameText::U(nodes->Data()[i]->GetComponent<nodeBehavior>()->whatAmI);
    });
    if (!Expect(p, kinds == "start attack treasure mana boss", "the tutorial's map holds the platforms " + kinds))
        return false;
    if (!TapObject(p, "the attack platform", attack) || !Answered(p, 0))
        return false;
    auto room = [] { return Map()->theEventScript; };
    if (!AwaitCallout(p, 1, [&] { return room()->rollBTN; }, 400) || !p.Tap("rollBTN") || !Answered(p, 1))
        return false;
    if (!AwaitCallout(p, 2, [&] { return room()->reRollBTN; }, 400) || !p.Tap("reRollBTN") || !Answered(p, 2))
        return false;
    if (!AwaitCallout(p, 3, [&] { return room()->acceptBTN; }, 400) || !p.Tap("acceptBTN") || !Answered(p, 3))
        return false;
    // The battle's own rounds: the exchange of step 3's accept first.
    auto settled = [&] { return p.Field("eventScreen", "victorDetermined") == "true" || ButtonShown("rollBTN"); };
    if (!p.RunUntil("the first round's exchange", settled, 600))
        return false;
    for (int round = 2; p.Field("eventScreen", "victorDetermined") == "false"; ++round)
    {
        const std::string r = "round " + std::to_string(round);
        if (!Expect(p, round <= 40, "no side died in 40 rounds") || !p.Tap("rollBTN") ||
            !p.RunUntil(r + "'s dice",
                [&] { return p.Field("eventScreen", "rollsLeftBeforeCalc") == "0" && ButtonShown("acceptBTN"); }, 400) ||
            !p.Tap("acceptBTN") || !p.RunUntil(r + "'s exchange", settled, 600))
            return false;
    }
    if (!p.RunUntil("the room's close", [&] { return p.Field("eventScreen", "eventActive") == "false"; }, 600))
        return false;
    return Expect(p, std::atoi(p.Field("UI", "playerHealthCurrent").c_str()) > 0, "the player lost the tutorial's battle");
}

float ScaleOf(const std::function<TE::GameObject*()>& object)
{
    float scale = -1.0f;
    RunScript(kCheck, [&] {
        if (TE::GameObject* go = object(); TE::Object::op_Implicit(go))
            scale = go->get_transform()->get_localScale().x;
    });
    return scale;
}

// A tap the tutorial holds back: the step, the table and the bag stay as
// they were, and the map's state named by `flag` keeps `value`.
bool Refused(Playthrough& p, int step, const std::string& what, const std::function<bool()>& tap, const char* flag, const char* value)
{
    if (!tap() || !p.RunFrames(10))
        return false;
    return ExpectKey(p, "currentTutorialCallout", step) &&
           Expect(p, p.Field("CameraAndLoop", flag) == value, what + " at step " + std::to_string(step) + " changed " + flag) &&
           Expect(p, ReadCallout().shown, what + " at step " + std::to_string(step) + " took the callout away");
}

// The table's buttons and the bag's are base-screen buttons on the map: a
// tap while the screen fade locks input does nothing, not even the pop.
bool LockedOut(Playthrough& p, const std::function<TE::GameObject*()>& button, const std::function<bool()>& tap)
{
    const size_t from = p.Transcript().size();
    if (!p.SetField("fadeHolder", "actionsLockedOut", "true") || !tap())
        return false;
    const bool ignored = !p.Logged("equip btn pressed", from) && ScaleOf(button) == 1.0f;
    return p.SetField("fadeHolder", "actionsLockedOut", "false") && Expect(p, ignored, "a tap went through the locked fade");
}

bool Popped(Playthrough& p, const std::function<TE::GameObject*()>& button, const std::string& what)
{
    const float scale = ScaleOf(button);
    return Expect(p, scale >= 0.75f && scale < 0.85f, what + " did not pop: its scale is " + Number(scale));
}

std::string ItemName(item* piece) { return piece != nullptr && piece->name != nullptr ? GameText::U(piece->name) : std::string(); }

// Steps 4 to 9: the treasure platform opens the gambling table; its first
// roll misses, the paid roll wins, the item's card opens and closes, and
// the table's accept button keeps the item. Until its step comes, each of
// the table's buttons is held back.
bool StepGamble(Playthrough& p, std::string& won)
{
    auto treasure = [] { return Map()->tutorialGambleNode; };
    auto here = [] { return Map()->playerNodeLocation; };
    if (!AwaitCallout(p, 4, treasure, 900) ||
        !Refused(p, 4, "the items button", [&] { return p.Tap("itemsBTN"); }, "inventoryOpen", "false") ||
        !Refused(p, 4, "the platform the player stands on", [&] { return TapObject(p, "the player's platform", here); }, "lockedForBattle",
            "false") ||
        !TapObject(p, "the treasure platform", treasure) || !Answered(p, 4))
        return false;
    auto table = [] { return Map()->theGambleScript; };
    auto chance = [&] { return table()->chanceBTN; };
    auto accept = [&] { return table()->acceptBTN; };
    if (!AwaitCallout(p, 5, chance, 400) || !LockedOut(p, chance, [&] { return p.Tap("chanceBTN"); }) ||
        !Refused(p, 5, "the table's Quit", [&] { return p.Tap("acceptBTN"); }, "gambleOpen", "true") || !p.Tap("chanceBTN") ||
        !Popped(p, chance, "the table's roll button") || !Answered(p, 5))
        return false;
    const std::string gems = p.Field("UI", "currentCurrency");
    if (!AwaitCallout(p, 6, chance, 300) || !Expect(p, p.Field("gambleWindow", "roundWon") == "false", "the first roll won"))
        return false;
    if (!p.Tap("chanceBTN") || !Answered(p, 6))
        return false;
    const int paid = std::atoi(gems.c_str()) - std::atoi(p.Field("UI", "currentCurrency").c_str());
    if (!Expect(p, paid == 1, "the second roll cost " + std::to_string(paid) + " gems, not 1"))
        return false;
    auto card = [&] { return table()->gambleItem; };
    if (!AwaitCallout(p, 7, card, 300) || !Expect(p, p.Field("gambleWindow", "roundWon") == "true", "the paid roll did not win"))
        return false;
    // "Continue" would throw the won item away.
    if (!Refused(p, 7, "the table's Continue", [&] { return p.Tap("chanceBTN"); }, "gambleOpen", "true") ||
        !Expect(p, p.Field("gambleWindow", "currentOrderNumber") == "1", "the table moved on to the next chest"))
        return false;
    RunScript(kCheck, [&] { won = ItemName(card()->GetComponent<gambleItemHolderBehavior>()->myItem); });
    if (!Expect(p, !won.empty(), "the table's card holds no item") || !TapObject(p, "the item", card) || !Answered(p, 7))
        return false;
    auto closeButton = [] { return CardButton(&toolTipBehavior::closeBTN); };
    if (!AwaitCallout(p, 8, closeButton, 300) || !p.Tap("closeBTN") || !Answered(p, 8))
        return false;
    if (!AwaitCallout(p, 9, accept, 300) ||
        !Refused(p, 9, "the table's Continue", [&] { return p.Tap("chanceBTN"); }, "gambleOpen", "true") ||
        !Refused(p, 9, "a second look at the card", [&] { return TapObject(p, "the item", card); }, "gambleOpen", "true") ||
        !Expect(p, !CardOpen(), "the card opened again at step 9") || !p.Tap("acceptBTN") ||
        !Answered(p, 9))
        return false;
    p.Note("the table gave " + won);
    return Expect(p, p.Field("CameraAndLoop", "gambleOpen") == "false", "the gambling table stays open");
}

// Step 10: a platform tap is refused, the items button opens the bag, and
// the tutorial is over.
bool StepLastCallout(Playthrough& p)
{
    auto items = [] { return Map()->inventoryBTN; };
    if (!AwaitCallout(p, 10, items, 300))
        return false;
    TE::GameObject* here = nullptr;
    RunScript(kCheck, [&] { here = Map()->playerNodeLocation; });
    auto revealed = []() -> TE::GameObject* {
        TE::GameObject* found = nullptr;
        ScriptArrayOf<TE::GameObject*>* nodes = TE::GameObject::FindGameObjectsWithTag(GameText::S("node"));
        for (uintptr_t i = 0; i < ScriptArrayLength(nodes); ++i)
            if (nodeBehavior* node = nodes->Data()[i]->GetComponent<nodeBehavior>(); node->revealed && !node->captured)
                found = nodes->Data()[i];
        return found;
    };
    if (!TapObject(p, "a revealed platform", revealed) || !p.RunFrames(10))
        return false;
    TE::GameObject* still = nullptr;
    RunScript(kCheck, [&] { still = Map()->playerNodeLocation; });
    if (!Expect(p, still == here && p.Field("CameraAndLoop", "lockedForBattle") == "false", "a platform took the figure at step 10") ||
        !p.Tap("itemsBTN"))
        return false;
    return p.RunUntil("the tutorial's end", [&] { return p.Logged("analytics: design tutorialFinished 0"); }, 10) &&
           ExpectKey(p, "currentTutorialCallout", 100) &&
           Expect(p, p.Field("CameraAndLoop", "inventoryOpen") == "true", "the bag is shut") &&
           Expect(p, !ReadCallout().shown, "a callout stays after the tutorial");
}

inventory* Bag() { return Map()->inventoryScript; }

// The bag's one carried item, on its slot in the bag's row.
TE::GameObject* CarriedSlot()
{
    TE::GameObject* found = nullptr;
    ScriptArrayOf<TE::GameObject*>* slots = TE::GameObject::FindGameObjectsWithTag(GameText::S("inventorySlot"));
    for (uintptr_t i = 0; i < ScriptArrayLength(slots); ++i)
        if (auto* slot = slots->Data()[i]->GetComponent<inventorySlotBehavior>(); slot != nullptr && GameText::Is(slot->whatSlotAmI, "none"))
            found = slots->Data()[i];
    return found;
}

std::string Equipped()
{
    std::string name;
    RunScript(kCheck, [&] { name = ItemName(Bag()->spellbook); });
    return name;
}

// The card of the carried item, opened by a tap on its slot.
bool OpenCarried(Playthrough& p, const std::string& expected)
{
    std::string shown;
    if (!TapObject(p, "the carried item", CarriedSlot) || !p.RunFrames(20))
        return false;
    RunScript(kCheck, [&] {
        if (toolTipBehavior* tip = Card())
            shown = ItemName(tip->currentItem);
    });
    return Expect(p, shown == expected, "the carried item's card shows \"" + shown + "\", not " + expected);
}

// The last callout's advice: the won book, selected in the bag, goes on
// with its card's equip button, and closing the bag gives both dice its
// spells. Then the bag's own equip and sell buttons, which the game keeps
// hidden and a scene may show: a press goes through the fade lock and the
// pop to the bag, which equips the selected item and refuses to sell an
// equipped one.
bool StepTheAdvice(Playthrough& p, const std::string& won)
{
    const std::string starting = Equipped();
    if (!OpenCarried(p, won) || !TapObject(p, "the card's equip button", [] { return CardButton(&toolTipBehavior::equipBTN); }) ||
        !p.RunFrames(5) || !Expect(p, Equipped() == won, "the card equipped " + Equipped() + ", not " + won) || !p.Tap("itemsBTN") ||
        !p.RunFrames(5) || !Expect(p, p.Field("CameraAndLoop", "inventoryOpen") == "false", "the bag stays open"))
        return false;
    std::string dice, book;
    RunScript(kCheck, [&] {
        eventBehavior* room = Map()->theEventScript;
        for (TE::GameObject* die : {room->playerDie1, room->playerDie2})
            dice += GameText::U(die->GetComponent<dieBehavior>()->spell1) + " ";
        item* equipped = Bag()->spellbook;
        const std::string first = GameText::U(Map()->theSpellBookData->getSpell(equipped->name, equipped->masteryLevel, 1, false));
        book = first + " " + first + " ";
    });
    if (!Expect(p, dice == book, "the dice's first sides are " + dice + "after the bag closed, not the new book's " + book))
        return false;

    // The bag again: the starting book is the carried one now.
    if (!p.Tap("itemsBTN") || !p.RunFrames(5) || !OpenCarried(p, starting) ||
        !TapObject(p, "the card's close button", [] { return CardButton(&toolTipBehavior::closeBTN); }) || !p.RunFrames(5))
        return false;
    // On the device: the Spells panel opened over the bag, whose selected
    // item's lines it covers whole, and shut again.
    if (!ShotFolder().empty() && (!p.Tap("spellsBTN") || !LookAtScreen(p, "bag-and-spells") || !p.Tap("spellsBTN") || !p.RunFrames(40)))
        return false;
    RunScript(kCheck, [&] { Bag()->showActionButtons(); });
    auto equip = [] { return Bag()->equipBTN; };
    auto sell = [] { return Bag()->sellBTN; };
    if (!LockedOut(p, equip, [&] { return TapObject(p, "the bag's equip button", equip); }) ||
        !Expect(p, Equipped() == won, "a locked-out tap equipped " + Equipped()))
        return false;
    if (!TapObject(p, "the bag's equip button", equip) || !Popped(p, equip, "the bag's equip button") ||
        !Expect(p, Equipped() == starting, "the bag's equip button equipped " + Equipped() + ", not " + starting))
        return false;
    const size_t from = p.Transcript().size();
    return TapObject(p, "the bag's sell button", sell) && Popped(p, sell, "the bag's sell button") &&
           Expect(p, p.Logged("sell refused: the selected slot is not in the bag", from), "the bag sold an equipped item");
}

struct Step
{
    const char* name;
    long budget;
    std::function<bool(Playthrough&)> run;
};

int RunChild(const std::string& bundle, const std::string& home)
{
    std::vector<std::string> args = {"-bundle", bundle, "-screen", Screen(), "-fixed-delta", "1/60", "-seed", "3", "-data-home", home, "-nosound"};
    if (ShotFolder().empty())
        args.push_back("-batchmode");
    Playthrough p(args);
    std::string won;
    const Step steps[] = {
        {"to the map", 1500, StepToTheMap},
        {"first battle", 6000, StepFirstBattle},
        {"gambling table", 3000, [&](Playthrough& q) { return StepGamble(q, won); }},
        {"last callout", 400, StepLastCallout},
        {"the advice", 400, [&](Playthrough& q) { return StepTheAdvice(q, won); }},
    };
    for (const Step& step : steps)
        if (!p.RunStep(step.name, step.budget, [&] { return step.run(p); }))
            break;
    p.FailOnProblemLine();
    return ReportVerdict(kCheck, p.Conclude(), "every callout answered");
}
} // namespace

int main(int argc, char** argv)
{
    return RunChildPlaythrough(argc, argv,
        {kCheck, "tutorial", RunChild, "the tutorial was not played to its end", "played from a first start to its last callout through taps"});
}
