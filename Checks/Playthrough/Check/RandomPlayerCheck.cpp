// tevlo_random_player_check: the dice game played by seeded random taps, the
// way a person who reads nothing would play it, on the whole player in a
// child process per seed (null device, the seed's headless screen: 16:9,
// 4:3 or the 16:9 window a small screen fits, ScreenOfSeed; 1/60 s
// frames, the script random generator seeded with the same seed, audio into
// nothing, no key pressed (so no developer key), a first launch).
//
// Each move waits until the screen has settled (no fade, the buttons still
// for a few frames), then taps one at random of the buttons a person sees
// (ScreenProbe.h) and, on the map while it takes taps, of the nodes in
// reach, found through the main camera as the scripted playthrough finds
// them. A seed plays until the game-over or post-run screen or 20 minutes
// of game time (RANDOM_PLAYER_SECONDS sets less). Every move checks:
//   - trapped: 30 s of game time outside fades and animations in which no
//     tap changed the game's state (the scene, the buttons shown, the
//     battle, the player's stats, the progress keys);
//   - every exception, error or problem line of the log;
//   - every visible button inside the screen, not across a window's edge,
//     and a tap anywhere on it landing on it rather than on something over
//     it (looked at while no shake moves the room or the gambling table);
//   - every hit against the combat formula and every chest against the
//     reward table (PlaythroughWatch.h);
//   - the sums the battle room shows before Accept against the round's;
//   - on the map, what its screens say of the player's things against what
//     the game holds (CheckShownState), so that one screen never tells
//     another story than the next: the HUD's gems, the Spells panel's faces
//     (those of the book equipped now), the bag's row (every carried item
//     in its order on its place, a sold one's place left empty) and the
//     equipment slots, and the bag's save
//     once the bag is shut.
// A failing seed prints its move list; "replay" plays it again. With
// RANDOM_PLAYER_DEVICE=es3 the seeds play on OpenGL ES 3.0 instead of the
// null device, and the layout check also holds every text's colour against
// the frame drawn behind it (3:1); the frames it found a fault on are kept
// beside the test's log, and with RANDOM_PLAYER_SHOTS=<folder> every frame
// it looked at is kept there.
//
//   tevlo_random_player_check seeds <first> <count>   (RANDOM_PLAYER_JOBS
//   children at a time, 3 by default)
//   tevlo_random_player_check replay <seed> <move,move,...>
//   tevlo_random_player_check twice <seed>   (the seed played twice must
//   give the same moves at the same frames: a seed that plays differently
//   from run to run cannot be replayed)
#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "Checks/Support/GameRunCheck.h"
#include "Checks/Playthrough/Check/ChildPlaythrough.h"
#include "Checks/Playthrough/Check/LayoutCheck.h"
#include "Checks/Playthrough/Check/PlaythroughWatch.h"
#include "Checks/Playthrough/Check/ScreenProbe.h"
#include "Checks/Playthrough/Playthrough.h"
#include "Game/Battle/BattleText.h"
#include "Game/Battle/SpellBooks.h"
#include "Game/Battle/UIscript.h"
#include "Game/Battle/dieBehavior.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Items/gambleBehavior.h"
#include "Game/Items/inventory.h"
#include "Game/Items/sliderBehavior.h"
#include "Game/Map/MapSave.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Game/Screens/ScreenCommon.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Libraries/Tween/Tween.h"
#include "Libraries/Vaultkeep/Vx2.h"
#include "Platform/Host/Preferences.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectQueries.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/ScreenShot.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{
const char kCheck[] = "random player";
// A seed's game time: 20 minutes, or RANDOM_PLAYER_SECONDS (1 to 1200).
long GameFrames()
{
    const char* text = std::getenv("RANDOM_PLAYER_SECONDS");
    char* end = nullptr;
    const long seconds = text != nullptr ? std::strtol(text, &end, 10) : 1200;
    const bool ok = text == nullptr || (end != text && *end == '\0' && seconds >= 1 && seconds <= 1200);
    return (ok ? seconds : 1200) * 60;
}
constexpr long kTrapFrames = 30L * 60;
// A screen that has not settled by then is taken as it is.
constexpr long kSettleFrames = 300;
constexpr int kStillFrames = 8;
constexpr int kLookEvery = 4;

int Fail(const std::string& what) { return ReportCheckFailure(kCheck, what); }

// The log's errors, asserts and exceptions, whatever their text, from the
// first scene on: before it the engine's start-up reports the script types
// its type tree names and the runtime does not have, which no play changes.
std::vector<std::string>* g_ErrorLines = nullptr;
void CollectError(int type, const char* format, va_list args)
{
    if (g_ErrorLines == nullptr || (type != kLogTypeError && type != kLogTypeAssert && type != kLogTypeException) ||
        GetLoadedLevelName().empty())
        return;
    char line[1024];
    std::vsnprintf(line, sizeof(line), format, args);
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    g_ErrorLines->push_back(text + " (on " + GetLoadedLevelName() + ")");
}

// Signs of a fault in the scripts or the data, in any line of the log.
const char* const kProblemSigns[] = {"Exception", "NullReference", "missing", "Missing", "could not", "Could not", "not found",
    "Failed to call", "failed to call"};

mapScreenBehavior* MapScript() { return GetLoadedLevelName() == "map" ? mapScreenBehavior::OfMainCamera() : nullptr; }

// Between two levels the map shows its band "Loading Stage: n" in front of
// whatever was open for about two seconds: a person waits for it to close,
// as for a fade.
bool LoadingScreenUp()
{
    mapScreenBehavior* map = MapScript();
    GameObject* band = map != nullptr ? ScriptingObjectToObjectOrNull<GameObject>(map->loadingScreen) : nullptr;
    ViewRect screen, rect;
    return band != nullptr && band->IsActive() && ScreenRect(screen) && ViewRectOf(*band, rect) && rect.Height() >= 1.0f &&
           rect.Overlap(screen) > 0.0f;
}

// Taps are taken: no fade or loading band in the way.
bool TapsTaken() { return ScreenCommon::InputAllowed() && !LoadingScreenUp(); }

// The map takes a tap on a node: no room or panel open, no travel.
bool MapIdle()
{
    mapScreenBehavior* map = MapScript();
    return map != nullptr && map->theEventScript != nullptr && !map->theEventScript->eventActive && !map->lockedForBattle && !map->shopOpen &&
           !map->gambleOpen && !map->spellBookOpen && !map->inventoryOpen && map->tutorialCalloutReady;
}

bool RunOver()
{
    const std::string level = GetLoadedLevelName();
    return level == "gameOver" || level == "postGameScreen";
}

struct Move
{
    std::string label;
    // A button's world centre, or a node's world point.
    Vector3f world;
};

// What a person can tap now, of the screen's buttons and the map's nodes.
std::vector<Move> Moves(const std::vector<ScreenButton>& buttons)
{
    std::vector<Move> moves;
    for (const ScreenButton& button : buttons)
        moves.push_back({button.label, button.centre});
    std::vector<std::string> saved;
    std::vector<MapSave::NodeRecord> nodes;
    std::string why;
    ViewRect screen;
    if (MapIdle() && ScreenRect(screen) && Vx2::LoadList(MapSave::kIdentifier, saved) == kVx2Ok && MapSave::Parse(saved, nodes, why))
    {
        Camera* camera = dynamic_cast<Camera*>(FindMainCamera());
        for (size_t i = 0; camera != nullptr && i < nodes.size(); ++i)
        {
            if (!nodes[i].revealed && !nodes[i].captured)
                continue;
            bool ok = false;
            const Vector3f point = camera->WorldToScreenPoint(Vector3f(nodes[i].x, nodes[i].y, 0.0f), &ok);
            const float y = screen.bottom - point.y;
            if (ok && point.x >= 0 && point.x < screen.right && y > 0 && y <= screen.bottom)
                moves.push_back({"node " + std::to_string(i), Vector3f(nodes[i].x, nodes[i].y, 0.0f)});
        }
    }
    return moves;
}

// The buttons as they lie, to tell when they have stopped moving.
std::string ButtonsLaidOut(const std::vector<ScreenButton>& buttons)
{
    std::string text;
    for (const ScreenButton& b : buttons)
        text += b.label + " " + std::to_string(int(b.rect.left)) + " " + std::to_string(int(b.rect.top)) + " " +
                std::to_string(int(b.rect.right)) + " " + std::to_string(int(b.rect.bottom)) + ";";
    return text;
}

// The game's state as a tap may change it.
std::string GameState(const std::vector<ScreenButton>& buttons)
{
    std::ostringstream s;
    s << GetLoadedLevelName() << "|";
    for (const ScreenButton& b : buttons)
        s << b.label << " " << int(b.rect.left) / 16 << " " << int(b.rect.top) / 16 << ";";
    if (mapScreenBehavior* map = MapScript())
    {
        s << "|map " << map->lockedForBattle << map->shopOpen << map->gambleOpen << map->spellBookOpen << map->inventoryOpen;
        if (eventBehavior* room = map->theEventScript)
        {
            s << "|room " << room->eventActive << room->inBattle << room->victorDetermined << " " << room->rollsLeftBeforeCalc << " "
              << room->playerRoll << " " << room->enemyRoll << " " << room->playerRerollCount << " " << room->dialogRoll;
            // A die's spell label turns red as its spell fires: the screen
            // is looked at again in that colour.
            for (TevloEngine::GameObject* object : {room->playerDie1, room->playerDie2, room->enemyDie1, room->enemyDie2})
                if (dieBehavior* die = object != nullptr ? object->GetComponent<dieBehavior>() : nullptr; die != nullptr && die->spellText != nullptr)
                    s << " " << int(die->spellText->m_fontColor.g);
        }
        if (UIscript* ui = map->theUIscript)
            s << "|stats " << ui->playerHealthCurrent << " " << ui->playerHealthMax << " " << ui->manaCurrent << " " << ui->currentCurrency
              << " " << ui->enemyHealthCurrent << " " << ui->playerDamage;
    }
    PreferenceStore& keys = GetPreferenceStore();
    for (const char* key : {"currentCurrency", "currentTutorialCallout", "tutorialEnabled", "totalNodesVisited", "resumeSet",
             "continuesRemaining", "currentCheckpoint", "musicMuted", "sfxMuted", "dungeonLevel", "currentGameLevel"})
        s << "|" << keys.GetInt(key, -1);
    return s.str();
}

// Every visible button inside the screen and taking a tap anywhere on it.
void CheckButtons(Playthrough& p, const std::vector<ScreenButton>& buttons)
{
    const std::vector<std::string> faults = CheckButtonPlaces(GetLoadedLevelName(), buttons);
    if (!faults.empty())
        p.Fail(faults.front());
}

// The sums "x + b VS y + c" the room shows while it waits for Accept are
// the round's totals: what Accept will compare.
void CheckRoundText(Playthrough& p)
{
    mapScreenBehavior* map = MapScript();
    eventBehavior* room = map != nullptr ? map->theEventScript : nullptr;
    if (room == nullptr || !room->eventActive || !room->inBattle || room->victorDetermined || room->rollAccepted ||
        room->rollsLeftBeforeCalc != 0 || room->playerRoll < 1 || room->enemyRoll < 1 || room->rollScores == nullptr ||
        room->uiBehavior == nullptr)
        return;
    const std::string shown = room->rollScores->m_text != nullptr ? ScriptStringToUtf8(room->rollScores->m_text).c_str() : "";
    int sums[2] = {0, 0};
    std::istringstream in(shown);
    std::string word;
    int side = 0;
    while (in >> word)
    {
        if (word == "VS")
            ++side;
        else if (word != "+" && side < 2)
            sums[side] += std::atoi(word.c_str());
    }
    const int player = room->PlayerTotal(), enemy = room->EnemyTotal();
    if (side != 1 || sums[0] != player || sums[1] != enemy)
        p.Fail("the room shows \"" + shown + "\" while the round stands at " + std::to_string(player) + " to " + std::to_string(enemy));
}

// Every "TAP" tag shown over a revealed card lies where a tap opens the
// card: the tag asks for that tap. Before, on the base screen's table the
// tag stood above the card's hit circle and a tap on it opened nothing.
void CheckTapTags(Playthrough& p)
{
    std::vector<const gambleItemHolderBehavior*> cards;
    std::vector<GameObject*> tags;
    for (GameObject* go : ActiveGameObjects())
    {
        if (go->GetName() == std::string("tapItemCallout(Clone)"))
            tags.push_back(go);
        for (int i = 0; i < go->GetComponentCount(); ++i)
        {
            MonoBehaviour* behaviour = ScriptBehaviourAt(*go, i);
            if (behaviour != nullptr && behaviour->GetEnabled() && behaviour->GetInstance() != nullptr && behaviour->GetClass() != nullptr &&
                std::string(behaviour->GetClass()->name.c_str()) == "gambleItemHolderBehavior")
                cards.push_back(static_cast<const gambleItemHolderBehavior*>(behaviour->GetInstance()));
        }
    }
    for (GameObject* tag : tags)
    {
        Renderer* renderer = tag->QueryComponentOfType<Renderer>();
        if (renderer == nullptr || !renderer->GetEnabled() || renderer->GetWorldAABB().m_Extent.x <= 0.0f)
            continue;
        const Vector3f centre = renderer->GetWorldAABB().m_Center;
        bool opens = false;
        std::string seen;
        for (const gambleItemHolderBehavior* card : cards)
        {
            opens = opens || (card->revealed && !card->selected && card->TapLandsOn(centre.x, centre.y));
            seen += std::string(" [") + (card->isShopItem ? "shop" : "table") + " card" + (card->revealed ? ", revealed" : "") +
                    (card->selected ? ", open" : "") + (card->tapHint != nullptr && ScriptingObjectToObjectOrNull<GameObject>(card->tapHint) == tag ? ", its tag" : "") + "]";
        }
        if (!opens)
            p.Fail("on " + GetLoadedLevelName() + " a \"TAP\" tag at (" + std::to_string(centre.x) + ", " + std::to_string(centre.y) +
                   ") lies where a tap opens no card; the cards:" + (seen.empty() ? std::string(" none") : seen));
    }
}

// The battle's dice roll or slam down (landing at two and a half times
// their size and shrinking back): the words on them move with them, and the
// room's texts are looked at once they have come to rest.
bool DiceMoving()
{
    mapScreenBehavior* map = MapScript();
    eventBehavior* room = map != nullptr ? map->theEventScript : nullptr;
    if (room == nullptr || !room->eventActive)
        return false;
    for (TevloEngine::GameObject* object : {room->playerDie1, room->playerDie2, room->enemyDie1, room->enemyDie2})
    {
        dieBehavior* die = object != nullptr ? object->GetComponent<dieBehavior>() : nullptr;
        if (die == nullptr)
            continue;
        if (die->rolling || TweenKit::IsTweening(object, TweenKit::TweenKind::Scale) || TweenKit::IsTweening(object, TweenKit::TweenKind::Move))
            return true;
    }
    return false;
}

// A shake (a chest's landing, the table's chests falling in) moves the room
// or the gambling table by up to 0.2 for 0.4 s: their edges against the
// buttons are looked at once they are back.
bool ScreenShaking()
{
    for (const char* name : {"eventScreen", "gambleWindow"})
        if (TevloEngine::GameObject* object = TevloEngine::GameObject::Find(GameText::S(name));
            object != nullptr && TweenKit::IsTweening(object, TweenKit::TweenKind::Shake))
            return true;
    return false;
}

std::string Shown(Glyx::Glyphwell* text)
{
    return text != nullptr && text->m_text != nullptr ? ScriptStringToUtf8(text->m_text).c_str() : "";
}

std::string ItemText(item* thing)
{
    return thing == nullptr ? std::string("nothing")
                            : ScriptStringToUtf8(thing->equipType).c_str() + std::string(" ") + ScriptStringToUtf8(thing->name).c_str() +
                                  " " + std::to_string(thing->rarety) + " " + std::to_string(thing->itemLevel) + " " +
                                  std::to_string(thing->powerRoll);
}

// What the map's screens say of the player's things against what the game
// holds; a line a fault.
std::vector<std::string> CheckShownState()
{
    std::vector<std::string> faults;
    mapScreenBehavior* map = MapScript();
    TevloEngine::GameObject* holder = map != nullptr ? TevloEngine::GameObject::FindGameObjectWithTag(GameText::S("inventory")) : nullptr;
    inventory* bag = holder != nullptr ? holder->GetComponent<inventory>() : nullptr;
    if (map == nullptr || bag == nullptr || bag->spellbook == nullptr || map->theUIscript == nullptr || map->theSpellBookData == nullptr)
        return faults;
    UIscript* ui = map->theUIscript;
    if (ui->currencyText != nullptr && Shown(ui->currencyText) != std::to_string(ui->currentCurrency))
        faults.push_back("the HUD shows the gems as \"" + Shown(ui->currencyText) + "\" while the player has " +
                         std::to_string(ui->currentCurrency));
    if (map->spellBookOpen)
    {
        ScriptArrayOf<TevloEngine::GameObject*>* icons = TevloEngine::GameObject::FindGameObjectsWithTag(GameText::S("spellIcons"));
        for (uintptr_t i = 0; i < ScriptArrayLength(icons); ++i)
        {
            spellIconBehavior* icon = icons->Data()[i] != nullptr ? icons->Data()[i]->GetComponent<spellIconBehavior>() : nullptr;
            if (icon == nullptr || icon->slotNumber < 1 || icon->slotNumber > 6)
                continue;
            ScriptString* face = map->theSpellBookData->getSpell(bag->spellbook->name, bag->spellbook->masteryLevel, icon->slotNumber, false);
            const std::string wanted = face != nullptr ? ScriptStringToUtf8(face).c_str() : "";
            if (Shown(icon->myText) != wanted)
                faults.push_back("the Spells panel names face " + std::to_string(icon->slotNumber) + " \"" + Shown(icon->myText) +
                                 "\" while the equipped " + ItemText(bag->spellbook) + " has " + wanted + " there");
        }
    }
    const int32_t carried = ItemLists::Count(bag->playerInventory);
    if (map->inventoryOpen && bag->inventoryActive)
    {
        std::vector<std::pair<float, inventorySlotBehavior*>> row;
        ScriptArrayOf<TevloEngine::GameObject*>* slots = TevloEngine::GameObject::FindGameObjectsWithTag(GameText::S("inventorySlot"));
        item* equipped[4] = {bag->helm, bag->weapon, bag->spellbook, bag->armor};
        const char* kinds[4] = {"helm", "weapon", "spellbook", "armor"};
        for (uintptr_t i = 0; i < ScriptArrayLength(slots); ++i)
        {
            TevloEngine::GameObject* object = slots->Data()[i];
            inventorySlotBehavior* slot = object != nullptr ? object->GetComponent<inventorySlotBehavior>() : nullptr;
            if (slot == nullptr)
                continue;
            const std::string kind = ScriptStringToUtf8(slot->whatSlotAmI).c_str();
            for (int k = 0; k < 4; ++k)
                if (kind == kinds[k] && slot->itemInformation != equipped[k])
                    faults.push_back("the " + kind + " slot shows " + ItemText(slot->itemInformation) + " while " + ItemText(equipped[k]) +
                                     " is equipped");
            if (kind != "none" || !slot->isInSlider)
                continue;
            row.push_back({object->get_transform()->get_position().x, slot});
            if (slot->slotNumber < 0 || slot->slotNumber >= carried ||
                slot->itemInformation != ItemLists::At(bag->playerInventory, slot->slotNumber))
                faults.push_back("bag slot " + std::to_string(slot->slotNumber) + " shows " + ItemText(slot->itemInformation) +
                                 " while the bag holds " +
                                 (slot->slotNumber >= 0 && slot->slotNumber < carried
                                         ? ItemText(ItemLists::At(bag->playerInventory, slot->slotNumber))
                                         : std::string("no such item")));
        }
        if (int32_t(row.size()) != carried)
            faults.push_back("the bag's row shows " + std::to_string(row.size()) + " items of the " + std::to_string(carried) + " carried");
        std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        sliderBehavior* strip = holder->GetComponent<sliderBehavior>();
        // A sold item leaves its place empty: the items after it keep theirs.
        for (size_t i = 1; strip != nullptr && i < row.size(); ++i)
        {
            const int32_t places = row[i].second->positionInSlider - row[i - 1].second->positionInSlider;
            if (places < 1 || std::abs(row[i].first - row[i - 1].first - strip->distanceBetweenSlots * float(places)) > 0.01f ||
                row[i].second->slotNumber != row[i - 1].second->slotNumber + 1)
            {
                faults.push_back("the bag's row is off its places or out of order between items " +
                                 std::to_string(row[i - 1].second->slotNumber) + " and " + std::to_string(row[i].second->slotNumber));
                break;
            }
        }
    }
    else if (!map->inventoryOpen)
    {
        // The bag shut: what it showed is what a restart reads back.
        std::vector<std::string> saved;
        if (Vx2::LoadList("playerInventory", saved) == kVx2Ok && saved.size() != size_t(carried) * 5)
            faults.push_back("the bag's save holds " + std::to_string(saved.size() / 5) + " items while the bag carries " + std::to_string(carried));
    }
    return faults;
}

struct SeedRun
{
    // Moves made on each scene, by scene, in the order first seen.
    std::vector<std::pair<std::string, int>> scenes;
    std::string failure;
    // Distinct layout faults, in the order found.
    std::vector<std::string> layout;
    std::vector<std::string> moves;
    long frames = 0;
    bool over = false;
};

std::string Joined(const std::vector<std::string>& moves)
{
    std::string text;
    for (const std::string& move : moves)
        text += (text.empty() ? "" : ",") + move;
    return text;
}

std::vector<std::string> Split(const std::string& list)
{
    std::vector<std::string> moves;
    std::string move;
    std::istringstream in(list);
    while (std::getline(in, move, ','))
        if (!move.empty())
            moves.push_back(move);
    return moves;
}

// The layout of the screens the seeds pass through (texts off the screen,
// out of their plates, over each other) is looked at, and fails a seed,
// with RANDOM_PLAYER_LAYOUT=1; the layout check holds both playthroughs'
// screens to it in any case.
bool LayoutFails()
{
    const char* text = std::getenv("RANDOM_PLAYER_LAYOUT");
    return text != nullptr && std::string(text) == "1";
}

// The seeds play on OpenGL ES 3.0 with RANDOM_PLAYER_DEVICE=es3, on the
// null device otherwise.
bool OnDevice()
{
    const char* text = std::getenv("RANDOM_PLAYER_DEVICE");
    return text != nullptr && std::string(text) == "es3";
}

// The screen a seed plays on: the seeds take turns at 16:9 (1136x640),
// at 4:3 (1024x768) and at the 16:9 window an 800x600 screen fits
// (800x450), so that every batch of seeds holds each shape to the rules.
std::string ScreenOfSeed(unsigned seed)
{
    static const char* const kScreens[3] = {"1136x640", "1024x768", "800x450"};
    return kScreens[seed % 3];
}

// One seed; with `forced` the moves are those instead of random ones.
SeedRun PlaySeed(const std::string& bundle, const std::string& home, unsigned seed, const std::vector<std::string>* forced, bool verbose)
{
    SeedRun run;
    std::vector<std::string> errors;
    g_ErrorLines = &errors;
    AddLogListener(&CollectError);
    {
        std::vector<std::string> args = {"-bundle", bundle, "-screen", ScreenOfSeed(seed), "-fixed-delta", "1/60", "-seed", std::to_string(seed),
            "-data-home", home, "-nosound"};
        if (!OnDevice())
            args.push_back("-batchmode");
        Playthrough p(args);
        HitWatch hits(p);
        ChestWatch chests(p);
        p.AddFrameWatch([&] {
            hits.AfterFrame();
            chests.AfterFrame();
        });
        std::mt19937 rng(seed);
        p.BeginStep("random moves", 0);
        size_t scanned = 0, errorsSeen = 0;
        long calm = 0;
        std::string state, laidOut;
        const long gameFrames = GameFrames();
        while (!p.Failed() && p.StepFrames() < gameFrames && !RunOver())
        {
            // The screen settles: the fade done and the buttons still. The
            // buttons are looked for every few frames, not every frame: the
            // walk over the scene costs more than the frame.
            const long start = p.StepFrames();
            std::string layout;
            std::vector<ScreenButton> buttons;
            int still = 0;
            bool settled = false;
            long allowed = 0;
            while (!p.Failed() && p.StepFrames() - start < kSettleFrames && !RunOver())
            {
                if (!p.RunFrames(kLookEvery))
                    break;
                const bool inputAllowed = TapsTaken();
                allowed += inputAllowed ? kLookEvery : 0;
                if (!inputAllowed)
                {
                    still = 0;
                    layout.clear();
                    continue;
                }
                buttons = VisibleButtons();
                const std::string now = ButtonsLaidOut(buttons);
                still = now == layout ? still + kLookEvery : 0;
                layout = now;
                if (still >= kStillFrames)
                {
                    settled = true;
                    break;
                }
            }
            if (!settled)
                buttons = VisibleButtons();
            // A screen that never stops moving is no excuse for a trap.
            if (!settled)
                calm += allowed;
            if (p.Failed() || RunOver())
                break;
            for (; errorsSeen < errors.size(); ++errorsSeen)
                p.Fail("the log reported an error: " + errors[errorsSeen]);
            for (; scanned < p.Transcript().size() && !p.Failed(); ++scanned)
                for (const char* sign : kProblemSigns)
                    if (p.Transcript()[scanned].find(sign) != std::string::npos)
                    {
                        p.Fail("the log reported: " + p.Transcript()[scanned]);
                        break;
                    }
            if (!ScreenShaking())
                CheckButtons(p, buttons);
            CheckRoundText(p);
            CheckTapTags(p);
            if (settled)
                for (const std::string& fault : CheckShownState())
                    p.Fail("on " + GetLoadedLevelName() + " after move " + std::to_string(run.moves.size()) + ": " + fault);
            if (p.Failed())
                break;
            const std::string now = GameState(buttons);
            if (now != state)
                calm = 0;
            if (now != laidOut && LayoutFails() && !DiceMoving() && !ScreenShaking())
            {
                laidOut = now;
                // On the device the frame as drawn, taken when the next frame
                // is presented.
                RgbImage frame;
                const std::string shot = home + "/frame.png";
                if (OnDevice())
                {
                    RequestScreenShot(shot, 1);
                    if (!p.RunFrames(2))
                        break;
                    ScreenShot::WaitForWriterThread();
                    if (!ReadRgbPng(shot, frame))
                    {
                        p.Fail("the screenshot " + shot + " does not read");
                        break;
                    }
                }
                const std::string screen = GetLoadedLevelName() + " after move " + std::to_string(run.moves.size());
                const std::vector<std::string> found = CheckLayout(screen, frame);
                if (const char* shots = std::getenv("RANDOM_PLAYER_SHOTS"); shots != nullptr && OnDevice())
                    RunShowingOutputOnFailure({"/bin/cp", shot, std::string(shots) + "/seed" + std::to_string(seed) + "-move" +
                                                                   std::to_string(run.moves.size()) + "-" + GetLoadedLevelName() + ".png"});
                if (!found.empty() && OnDevice() && run.layout.size() < 40)
                    RunShowingOutputOnFailure({"/bin/cp", shot, CheckRootFolder() + "/random-player-es3-seed" + std::to_string(seed) + "-move" +
                                                                   std::to_string(run.moves.size()) + ".png"});
                for (const std::string& fault : found)
                {
                    // The same fault on the same screen counts once.
                    const std::string what = fault.substr(fault.find(':'));
                    bool known = false;
                    for (const std::string& seen : run.layout)
                        known = known || seen.substr(seen.find(':')) == what;
                    if (!known && run.layout.size() < 40)
                        run.layout.push_back(fault);
                }
            }
            state = now;
            if (calm >= kTrapFrames)
            {
                p.Fail("trapped on " + GetLoadedLevelName() + ": no tap changed the game for 30 s; the screen offers " +
                       std::to_string(Moves(buttons).size()) + " taps: " + now + "; not shown: " + UnseenButtons());
                break;
            }
            const std::vector<Move> moves = Moves(buttons);
            if (forced != nullptr && run.moves.size() >= forced->size())
                break;
            if (moves.empty())
            {
                // Nothing to tap: wait as a person would.
                const long before = p.StepFrames();
                p.RunFrames(30);
                calm += TapsTaken() ? p.StepFrames() - before : 0;
                continue;
            }
            size_t pick = rng() % moves.size();
            if (forced != nullptr)
            {
                const std::string& wanted = (*forced)[run.moves.size()];
                pick = moves.size();
                for (size_t i = 0; i < moves.size() && pick == moves.size(); ++i)
                    pick = moves[i].label == wanted ? i : pick;
                if (pick == moves.size())
                {
                    p.Fail("replay: move " + std::to_string(run.moves.size() + 1) + " (" + wanted + ") is not on the screen");
                    break;
                }
            }
            run.moves.push_back(moves[pick].label);
            if (run.scenes.empty() || run.scenes.back().first != GetLoadedLevelName())
                run.scenes.push_back({GetLoadedLevelName(), 0});
            ++run.scenes.back().second;
            if (verbose)
                std::printf("%s: move %zu at frame %ld: %s\n  on %s\n  not shown: %s\n", kCheck, run.moves.size(), p.StepFrames(),
                    moves[pick].label.c_str(), now.c_str(), UnseenButtons().c_str());
            const long before = p.StepFrames();
            if (!p.TapAt(moves[pick].label, moves[pick].world.x, moves[pick].world.y))
                break;
            // A person's pause after a tap, from a frame to half a second.
            p.RunFrames(1 + long(rng() % 30));
            calm += p.StepFrames() - before;
        }
        run.frames = p.StepFrames();
        run.over = RunOver();
        run.failure = p.Conclude();
    }
    if (run.failure.empty() && !run.layout.empty() && LayoutFails())
    {
        run.failure = std::to_string(run.layout.size()) + " layout faults:";
        for (const std::string& fault : run.layout)
            run.failure += "\n  " + fault;
    }
    RemoveLogListener(&CollectError);
    g_ErrorLines = nullptr;
    return run;
}

int RunChild(const std::string& bundle, const std::string& home, unsigned seed, const std::string& forcedList)
{
    const std::vector<std::string> forced = Split(forcedList);
    const bool replay = !forcedList.empty();
    const SeedRun run = PlaySeed(bundle, home, seed, replay ? &forced : nullptr, replay);
    if (!run.failure.empty())
    {
        std::printf("%s: seed %u failed on %s after %zu moves, %ld frames: %s\n%s: seed %u moves: %s\n", kCheck, seed,
            ScreenOfSeed(seed).c_str(), run.moves.size(), run.frames, run.failure.c_str(), kCheck, seed, Joined(run.moves).c_str());
        return 1;
    }
    std::string scenes;
    for (const auto& [scene, moves] : run.scenes)
        scenes += " " + scene + " " + std::to_string(moves);
    std::map<std::string, int> taps;
    for (const std::string& move : run.moves)
        ++taps[move];
    std::string tapped;
    for (const auto& [label, n] : taps)
        tapped += " " + label + " " + std::to_string(n);
    std::printf("%s: seed %u passed on %s: %zu moves, %ld frames, ended by %s; moves by scene:%s; taps:%s\n", kCheck, seed,
        ScreenOfSeed(seed).c_str(), run.moves.size(), run.frames, run.over ? "the end of the run" : "the time limit", scenes.c_str(),
        tapped.c_str());
    return 0;
}

// The child's one line of its verdict (its moves, frames, scenes and taps).
std::string VerdictLine(const std::string& output)
{
    const size_t line = output.find(std::string(kCheck) + ": seed ");
    return line == std::string::npos ? std::string() : output.substr(line, output.find('\n', line) - line + 1);
}

unsigned ParseSeed(const char* text, bool& ok);

// RANDOM_PLAYER_JOBS children at a time, 3 by default.
unsigned ParseJobs()
{
    const char* text = std::getenv("RANDOM_PLAYER_JOBS");
    bool ok = false;
    const unsigned jobs = text != nullptr ? ParseSeed(text, ok) : 3;
    return text == nullptr ? 3 : ok && jobs > 0 ? std::min(jobs, 16u) : 3;
}

unsigned ParseSeed(const char* text, bool& ok)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    ok = end != text && *end == '\0' && value <= 0xFFFFFFFFul;
    return unsigned(value);
}
} // namespace

int main(int argc, char** argv)
{
    if ((argc == 5 || argc == 6) && std::string(argv[1]) == "--child")
    {
        bool ok = false;
        const unsigned seed = ParseSeed(argv[4], ok);
        return ok ? RunChild(argv[2], argv[3], seed, argc == 6 ? argv[5] : "") : Fail("a bad seed");
    }
    const std::string mode = argc >= 2 ? argv[1] : "";
    bool firstOk = false, countOk = false;
    const unsigned first = argc == 4 ? ParseSeed(argv[2], firstOk) : 0;
    const unsigned count = argc == 4 && mode == "seeds" ? ParseSeed(argv[3], countOk) : 1;
    if (mode == "twice" && argc == 3)
        ParseSeed(argv[2], firstOk);
    if (!((mode == "seeds" && firstOk && countOk && count > 0) || (mode == "replay" && firstOk) || (mode == "twice" && firstOk)))
        return Fail("usage: tevlo_random_player_check seeds <first> <count> | replay <seed> <move,move,...> | twice <seed>");
    // A folder of the batch's own, so that batches run side by side.
    const std::string work = CheckRootFolder() + "/random_player_" + mode + "_" + argv[2];
    if (const std::string failure = BuildGameData(work, "null"); !failure.empty())
        return Fail(failure);
    if (mode == "replay")
    {
        std::string output;
        return RunChildShowingOutput({argv[0], "--child", work, EmptyHome(work), argv[2], argv[3]}, {}, output);
    }
    if (mode == "twice")
    {
        std::string verdicts[2];
        for (int run = 0; run < 2; ++run)
        {
            std::string output;
            if (RunCapturingOutput({argv[0], "--child", work, EmptyHome(work + "/run" + std::to_string(run)), argv[2]}, {}, output) != 0)
            {
                std::printf("%s", output.c_str());
                return Fail("seed " + std::string(argv[2]) + " failed");
            }
            verdicts[run] = VerdictLine(output);
        }
        if (verdicts[0].empty() || verdicts[0] != verdicts[1])
            return Fail("seed " + std::string(argv[2]) + " played differently the second time:\n  " + verdicts[0] + "\n  " + verdicts[1]);
        std::printf("%s", verdicts[0].c_str());
        return 0;
    }
    // A few children side by side, each on a home of its own; the verdicts
    // print in the order of the seeds.
    const unsigned jobs = std::max(1u, std::min(count, ParseJobs()));
    std::vector<std::string> outputs(count);
    std::vector<int> statuses(count, 0);
    std::atomic<unsigned> next{0};
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (unsigned job = 0; job < jobs; ++job)
        workers.emplace_back([&, job] {
            for (unsigned i = next++; i < count; i = next++)
                statuses[i] = RunCapturingOutput({argv[0], "--child", work, EmptyHome(work + "/job" + std::to_string(job)),
                                                     std::to_string(first + i)},
                    {}, outputs[i]);
        });
    for (std::thread& worker : workers)
        worker.join();
    std::vector<std::string> failed;
    for (unsigned i = 0; i < count; ++i)
    {
        const std::string& output = outputs[i];
        if (statuses[i] != 0)
        {
            std::printf("%s", output.c_str());
            failed.push_back(std::to_string(first + i));
            continue;
        }
        std::printf("%s", VerdictLine(output).c_str());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s: %u seeds from %u in %.0f s on %u children side by side (%.2f s of wall time a seed); %zu failed%s%s\n", kCheck, count,
        first, seconds, jobs, seconds / count, failed.size(), failed.empty() ? "" : ": ", Joined(failed).c_str());
    if (!failed.empty())
        std::printf("%s: replay one with: tevlo_random_player_check replay <seed> <its moves>\n", kCheck);
    return failed.empty() ? 0 : 1;
}
