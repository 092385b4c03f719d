/*
 * Checks a running game against the expected rules for hits and reward chests, and reports to the
 * Playthrough through Note and Fail. HitWatch is called back at the moment of each reported hurt
 * and carries a possible reflection over to the next report. ChestWatch works by comparison
 * instead: its AfterFrame finds the live chests and reward lines, works out which entries left
 * since the last frame, and replays them on the player's previous stats. Both AfterFrame methods
 * belong at the end of a frame, since they compare what that frame left behind with remembered
 * state.
 */
#include "Checks/Playthrough/Check/PlaythroughWatch.h"
#include <cmath>
#include <cstdlib>
#include <cstring>
#include "Checks/Playthrough/Playthrough.h"
#include "Checks/Playthrough/Check/ScreenProbe.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Runtime/Objects/Transform.h"
#include "Game/Battle/BattleText.h"
#include "Game/Battle/UIscript.h"
#include "Game/Battle/awardBehavior.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Platform/Host/Preferences.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Tools/GameExpectations/GameExpectations.h"

using GameExpectations::RoundHalfAway;

namespace
{
std::string Num(int value) { return std::to_string(value); }

// Seven significant digits without trailing zeros, so 0.5 prints as "0.5" and 2 as "2" in the
// messages.
std::string FloatText(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.7g", double(value));
    return text;
}

// The casts are unchecked, so the map passed in must come from a search for awardBehavior.
std::map<int, awardBehavior*> LiveChests(const ScriptBehaviourMap& found)
{
    std::map<int, awardBehavior*> chests;
    for (const auto& [id, behaviour] : found)
        chests[id] = static_cast<awardBehavior*>(behaviour.second);
    return chests;
}

// Copies the list into strings of its own, so the result can be kept and compared after the
// chest's list has changed. A chest with no list counts as empty.
std::vector<std::string> Contents(awardBehavior* chest)
{
    std::vector<std::string> entries;
    if (chest->chestContents == nullptr)
        return entries;
    const int32_t count = GameText::ListCount(chest->chestContents);
    for (int32_t i = 0; i < count; ++i)
        entries.push_back(GameText::U(GameText::ListAt(chest->chestContents, i)));
    return entries;
}

std::string Joined(const std::vector<std::string>& entries, size_t from = 0, size_t count = std::string::npos)
{
    std::string text;
    // Comparing i - from with count, rather than i with from + count, keeps the default count of
    // npos from overflowing when from is above zero.
    for (size_t i = from; i < entries.size() && i - from < count; ++i)
        text += (i == from ? "" : " ") + entries[i];
    return text;
}

// The stats after the entries, as the reward table applies them; the
// display shows the stored gems once a currency entry has popped.
PlayerStats Applied(PlayerStats s, const std::vector<std::string>& entries)
{
    // The assignment replaces just the RewardStats part of s; what PlayerStats adds to it keeps
    // its old value.
    static_cast<GameExpectations::RewardStats&>(s) = GameExpectations::AfterRewards(s, entries);
    // Entries are pairs of kind and amount, hence the step of two. Writing i + 1 < size() also
    // keeps an empty list from wrapping below zero, as size() - 1 would.
    for (size_t i = 0; i + 1 < entries.size(); i += 2)
        if (entries[i] == "currency")
            s.shownGems = s.currency;
    return s;
}

// The stored and the shown gems both count, so a display that lags behind the stored currency
// makes two states differ.
bool SameStats(const PlayerStats& a, const PlayerStats& b)
{
    return a.healthMax == b.healthMax && a.health == b.health && a.manaMax == b.manaMax && a.mana == b.mana && a.damage == b.damage &&
           a.currency == b.currency && a.shownGems == b.shownGems;
}

// A pair of the contents: the kind and its amount.
bool EntryIs(const std::vector<std::string>& c, size_t at, const char* kind, int amount)
{
    // The bounds test comes first, so callers may ask about a position past the end and simply get
    // false.
    return at + 1 < c.size() && c[at] == kind && c[at + 1] == std::to_string(amount);
}
} // namespace

// Returns one map per name, in the order of the names, so callers pick their result by position.
// Each map goes from instance id to the game object and script instance. The class name must match
// exactly: a subclass with a name of its own is not found.
std::vector<ScriptBehaviourMap> ScriptBehaviours(std::initializer_list<const char*> classNames)
{
    std::vector<ScriptBehaviourMap> found(classNames.size());
    // The behaviours themselves, not every component of every object: the
    // chest watch asks every frame. The maps keep them by id, in no need of
    // the walk's order.
    std::vector<Object*> behaviours;
    Object::FindObjectsOfType(MonoBehaviour::kClassID, &behaviours, false);
    for (Object* object : behaviours)
    {
        auto* behaviour = static_cast<MonoBehaviour*>(object);
        GameObject* go = behaviour->GetGameObjectPtr();
        // A behaviour without an object, or on an inactive one, gets a null class here and so
        // lands in none of the maps.
        const ScriptClass* klass = go != nullptr && go->IsActive() ? ScriptClassOf(behaviour) : nullptr;
        size_t index = 0;
        for (const char* name : classNames)
        {
            if (klass != nullptr && std::strcmp(klass->name.c_str(), name) == 0)
                found[index][behaviour->GetInstanceID()] = {go, behaviour->GetInstance()};
            // Advances on a mismatch too, since index has to stay in step with the name being
            // compared.
            ++index;
        }
    }
    return found;
}

// front() refers into a temporary vector, so the map is moved out into the returned value before
// that vector is destroyed.
ScriptBehaviourMap ScriptBehaviours(const char* className) { return std::move(ScriptBehaviours({className}).front()); }

std::map<int, void*> ScriptInstances(const char* className)
{
    std::map<int, void*> found;
    for (const auto& [id, behaviour] : ScriptBehaviours(className))
        found[id] = behaviour.second;
    return found;
}

// Returns false and leaves s untouched when there is no map screen or no UI script. The gems come
// from two places: the shown count from the UI, the stored one from the preferences.
bool PlayerStats::Read(PlayerStats& s)
{
    mapScreenBehavior* map = mapScreenBehavior::OfMainCamera();
    const UIscript* ui = map != nullptr ? map->theUIscript : nullptr;
    if (ui == nullptr)
        return false;
    s.healthMax = ui->playerHealthMax;
    s.health = ui->playerHealthCurrent;
    s.manaMax = ui->manaMax;
    s.mana = ui->manaCurrent;
    s.damage = ui->playerDamage;
    s.shownGems = ui->currentCurrency;
    s.currency = GetPreferenceStore().GetInt("currentCurrency", 0);
    return true;
}

std::string PlayerStats::Text() const
{
    return "health " + Num(health) + "/" + Num(healthMax) + " mana " + Num(mana) + "/" + Num(manaMax) + " damage " + Num(damage) +
           " gems " + Num(currency) + " shown " + Num(shownGems);
}

// Registers the raw this pointer, so the watch must stay at its address while registered. The
// destructor clears the registration, so no later hurt reaches a destroyed object.
HitWatch::HitWatch(Playthrough& p) : m_P(p) { SetHurtWatcher(&HitWatch::OnHurt, this); }
HitWatch::~HitWatch() { SetHurtWatcher(nullptr, nullptr); }

void HitWatch::OnHurt(const UIscript& ui, const HurtReport& report, void* context) { static_cast<HitWatch*>(context)->Check(ui, report); }

void HitWatch::Check(const UIscript& ui, const HurtReport& r)
{
    static const char* const kSources[] = {"spell or trait", "dice", "reflection", "developer key"};
    // Indexed by the enum's value: the names must follow the order of HurtSource, and a new source
    // needs a name here or the read runs past the array.
    const char* source = kSources[int(r.source)];
    const int victim = r.playerHurt ? 1 : 2;
    const float defence = r.playerHurt ? float(ui.playerDefense) + ui.playerItemDefense + ui.playerTraitDefense
                                       : float(ui.enemyDefense) + ui.enemyBaseDefense + ui.enemyTraitDefense;
    const int expected = GameExpectations::Dealt(r.amount, defence);
    const std::string what = std::string("hit ") + (r.playerHurt ? "player" : "enemy") + " by " + source + ": " + Num(r.amount) +
                             " against defence " + FloatText(defence) + " deals " + Num(r.dealt) + ", health " + Num(r.healthBefore) +
                             " -> " + Num(r.healthAfter);
    // Noted before any test, so the hit is on record even when one of them ends the check early.
    m_P.Note(what);
    ++m_Hits;
    auto breach = [&](const std::string& why) { m_P.Fail(what + ": " + why); };
    if (r.dealt != expected)
        return breach("the formula deals " + Num(expected));
    // Health stops at zero: with 5 health and 8 dealt, the report must say 0, not -3.
    if (r.healthAfter != std::max(0, r.healthBefore - r.dealt))
        return breach("the health does not drop by what was dealt");
    // A reflection comes right after the hit that owes it, and only then.
    if (r.source == HurtSource::Reflection)
    {
        // m_OwedVictim is 0 for no debt, 1 for the player and 2 for the enemy. The reflection must
        // hit that side for the amount owed. It may not itself be reflectable, which also keeps it
        // from opening a new debt further down.
        if (m_OwedVictim != victim || m_OwedAmount != r.amount || r.canReflect || r.isCrit)
            return breach(m_OwedVictim == 0 ? "no hit owed a reflection" : "the hit before owed " + Num(m_OwedAmount) + " back");
        m_OwedVictim = 0;
    }
    else if (m_OwedVictim != 0)
        return breach("the hit before owed a reflection of " + Num(m_OwedAmount) + " that did not come");
    const eventBehavior* battle = ui.eventScript;
    if (r.source == HurtSource::DiceHit)
    {
        ++m_DiceHits;
        if (battle == nullptr)
            return breach("no battle");
        // The side behind in the round's totals is hit by the leader's
        // damage sum times its multiplier.
        const int player = battle->playerRoll + battle->playerBonusRoll + battle->playerRerollCount;
        const int enemy = battle->enemyRoll + battle->enemyBonusRoll + ui.enemyTraitRoll;
        const bool playerLeads = player > enemy;
        // Example: totals of 7 + 1 + 0 for the player and 6 + 0 + 1 for the enemy let the player
        // lead 8 to 7. Damage of 3 + 1 + 0 + 0 times a multiplier of 1.5 must then arrive as an
        // amount of 6, before the enemy's defence.
        const int sum = playerLeads ? ui.playerDamage + ui.playerItemDamage + ui.playerBonusDamage + ui.playerTraitDamage
                                    : ui.enemyDamage + ui.enemyBonusDamage + ui.enemyTraitDamage;
        const float multiplier = playerLeads ? ui.playerDamageMultiplier : ui.enemyDamageMultiplier;
        // A tie has to be ruled out by itself, because playerLeads is false for it and it would
        // otherwise pass as a lead of the enemy.
        if (player == enemy || r.playerHurt == playerLeads)
            return breach("the dice hit the side that leads " + Num(player) + " to " + Num(enemy));
        if (r.amount != RoundHalfAway(multiplier * float(sum)))
            return breach("the leader's damage " + Num(sum) + " times " + FloatText(multiplier) + " is " +
                          Num(RoundHalfAway(multiplier * float(sum))));
        if (!r.canReflect || r.isCrit != (playerLeads ? battle->playerCritting : battle->enemyCritting))
            return breach("a dice hit may be reflected and is critical when its side crits");
    }
    if (r.source == HurtSource::DeveloperKey && (r.playerHurt || r.amount != 9999 || r.canReflect || r.isCrit))
        return breach("the developer's key hurts the enemy by 9999, unreflected");
    // A victim left at zero health reflects nothing, so no debt is recorded for it.
    if (r.canReflect && r.healthAfter >= 1)
    {
        // Based on what was dealt after defence, not on the raw amount. If the player takes 6 with
        // a reflect multiplier of 0.5, the next report must be a reflection of 3 on the enemy.
        const int back = RoundHalfAway(float(r.dealt) * (r.playerHurt ? ui.playerReflectMult : ui.enemyReflectMult));
        // The enemy hurt back once dead takes nothing.
        if (back >= 1 && (!r.playerHurt || ui.imAlive))
        {
            m_OwedVictim = r.playerHurt ? 2 : 1;
            m_OwedAmount = back;
        }
    }
}

// A debt may not outlive the frame of its hit. Clearing it after the failure keeps it from being
// reported again next frame.
void HitWatch::AfterFrame()
{
    if (m_OwedVictim != 0)
    {
        m_P.Fail("a hit owed a reflection of " + Num(m_OwedAmount) + " that did not come");
        m_OwedVictim = 0;
    }
}

// Returns true if the contents and the look fit the chest's kind and level; otherwise puts the
// reason in why and returns false.
bool ChestWatch::CheckFill(const std::string& kind, int level, bool battleChest, int chestNumber, const std::vector<std::string>& c,
    std::string& why) const
{
    const int L = level;
    if (!battleChest)
    {
        // The mystery room's chests: the kind decides everything.
        const struct
        {
            const char* kind;
            std::vector<std::pair<const char*, int>> entries;
            int look;
        } table[] = {
            {"damageLoss", {{"damageLoss", 2 + 2 * L}}, 7},
            {"manaLoss", {{"manaLoss", 2 + 2 * L}}, 7},
            {"healthLoss", {{"healthLoss", 2 + 2 * L}}, 7},
            {"mana", {{"mana", 1}}, 1},
            {"health", {{"health", 3 * L + 2}}, 1},
            {"damage", {{"damage", L + 1}}, 1},
            {"bestCurrency", {{"currency", 4}, {"mana", 2}}, 5},
            {"bestHealth", {{"health", 4 * L + 2}, {"mana", 2 * L + 1}}, 5},
            {"bestDamage", {{"damage", 2 * L + 1}, {"mana", 2 * L + 1}}, 5},
        };
        for (const auto& row : table)
        {
            if (kind != row.kind)
                continue;
            // Size and look are tested first, so surplus entries fail even if the leading ones
            // match. Example: "bestHealth" at level 2 needs exactly health 10, mana 5 and look 5.
            bool same = c.size() == row.entries.size() * 2 && chestNumber == row.look;
            for (size_t i = 0; same && i < row.entries.size(); ++i)
                same = EntryIs(c, 2 * i, row.entries[i].first, row.entries[i].second);
            if (!same)
                why = "an event chest \"" + kind + "\" of level " + Num(L) + " holds what its kind does not give, or shows look " +
                      Num(chestNumber);
            return same;
        }
        // Reached when the kind matches no row: such a chest must hold nothing and show look 1.
        if (!c.empty() || chestNumber != 1)
            why = "an event chest of no kind is not empty";
        return c.empty() && chestNumber == 1;
    }
    size_t at = 0;
    if (kind == "boss")
    {
        // At level 2 the four entries are currency 7, health 14, heal 20 and battleMana 20. The
        // returns below use the comma operator: they set why, then return false.
        if (!EntryIs(c, 0, "currency", RoundHalfAway(float(L) * 3.5f)) || !EntryIs(c, 2, "health", 7 * L) || !EntryIs(c, 4, "heal", 10 * L) ||
            !EntryIs(c, 6, "battleMana", 10 * L))
            return why = "a boss chest of level " + Num(L) + " does not start with its four entries", false;
        at = 8;
    }
    else
    {
        // One draw opens the chest; at level 2 that is mana 1, health 8 or damage 3.
        if (!EntryIs(c, 0, "mana", 1) && !EntryIs(c, 0, "health", 3 * L + 2) && !EntryIs(c, 0, "damage", L + 1))
            return why = "a battle chest of level " + Num(L) + " starts with none of its three draws", false;
        at = 2;
    }
    // A missing pair, another kind or text that is no number all become 0, which the range test
    // below rejects.
    const int mana = at + 1 < c.size() && c[at] == "battleMana" ? std::atoi(c[at + 1].c_str()) : 0;
    if (mana < 1 || mana > 3)
        return why = "a battle chest has no battleMana 1 to 3 after its draw", false;
    at += 2;
    // at now stands behind the compulsory entries, at 4 for an ordinary battle chest and 10 for a
    // boss. Exactly one more pair may follow, so sizes 4 and 6, or 10 and 12, are accepted.
    const bool bonus = c.size() == at + 2;
    if (c.size() != at && !bonus)
        return why = "a battle chest holds more than one bonus entry", false;
    if (bonus && !EntryIs(c, at, "battleMana", L) && !EntryIs(c, at, "damage", L) && !EntryIs(c, at, "mana", 1) &&
        !EntryIs(c, at, "health", L) && !EntryIs(c, at, "currency", 2))
        return why = "a battle chest's bonus is none of the five", false;
    // A boss chest keeps look 6 with or without a bonus; for the others the bonus decides between
    // 3 and 1.
    const int look = kind == "boss" ? 6 : bonus ? 3 : 1;
    if (chestNumber != look)
        return why = "a battle chest shows look " + Num(chestNumber) + ", not " + Num(look), false;
    return true;
}

// Every entry a chest pops shows the player a line of what it gave or
// took ("+ 3 MAX", "- 4") beside its icon, on the screen and clear of the
// icon once the line has grown to its size (0.5 s).
void ChestWatch::CheckShownLines(size_t popped, const ScriptBehaviourMap& found)
{
    // The reward lines by their behaviour's instance: the object and script.
    std::map<int, std::pair<GameObject*, const treasureContentsBehavior*>> lines;
    for (const auto& [id, behaviour] : found)
        lines[id] = {behaviour.first, static_cast<const treasureContentsBehavior*>(behaviour.second)};
    size_t fresh = 0;
    // Forgets lines that have left the scene. erase returns the next iterator, so the walk goes on
    // without touching the removed element.
    for (auto it = m_Lines.begin(); it != m_Lines.end();)
        it = lines.count(it->first) == 0 ? m_Lines.erase(it) : std::next(it);
    for (const auto& [id, found] : lines)
    {
        // emplace leaves a known line's frame count alone and starts a new one at 0, so added
        // tells whether the line appeared in this frame.
        auto [seen, added] = m_Lines.emplace(id, 0);
        fresh += added ? 1 : 0;
        // The equality makes the layout check run once per line, on the fortieth frame it is seen,
        // when it should have finished growing. A line that goes earlier still counts as shown,
        // but its layout is not measured.
        if (++seen->second != 40)
            continue;
        GameObject* icon = found.first;
        const treasureContentsBehavior* line = found.second;
        Transform* t = icon != nullptr ? icon->QueryComponentOfType<Transform>() : nullptr;
        GameObject* words = nullptr;
        for (int i = 0; t != nullptr && i < t->GetChildrenCount(); ++i)
            if (GameObject* child = t->GetChild(i).GetGameObjectPtr(); child != nullptr && std::string(child->GetName()) == "text")
                words = child;
        // Missing text objects become an empty string, which the next test reports as a failure
        // instead of following a null pointer.
        const std::string text = line->myText != nullptr && line->myText->m_text != nullptr ? GameText::U(line->myText->m_text) : "";
        ViewRect iconRect, textRect, screen;
        if (icon == nullptr || words == nullptr || text.empty() || !ViewRectOf(*icon, iconRect) || !ViewRectOf(*words, textRect) ||
            !ScreenRect(screen))
            return m_P.Fail("a chest's reward line \"" + text + "\" shows no words or no icon");
        // The overlap is weighed against the icon's area: an icon of 100 by 80 tolerates up to
        // 400.
        if (iconRect.Overlap(textRect) > 0.05f * iconRect.Width() * iconRect.Height())
            return m_P.Fail("a chest's reward line \"" + text + "\" lies over its icon");
        // At least nine tenths of the words' area must be on the screen: 9000 for words of 200 by
        // 50.
        if (textRect.Overlap(screen) < 0.9f * textRect.Width() * textRect.Height())
        {
            auto box = [](const ViewRect& r) {
                return "(" + std::to_string(int(r.left)) + ", " + std::to_string(int(r.top)) + ")-(" + std::to_string(int(r.right)) + ", " +
                       std::to_string(int(r.bottom)) + ")";
            };
            return m_P.Fail("a chest's reward line \"" + text + "\" lies off the screen: the words at " + box(textRect) + ", the icon at " +
                            box(iconRect) + ", the screen " + box(screen));
        }
    }
    // Compares totals over all chests, so a line has to appear in the same frame in which its
    // entry leaves, and a line without a pop fails too.
    if (fresh != popped)
        m_P.Fail("a chest popped " + Num(int(popped)) + " entries and showed " + Num(int(fresh)) + " reward lines");
}

void ChestWatch::AfterFrame()
{
    if (m_P.Failed())
        return;
    PlayerStats now;
    const bool haveNow = PlayerStats::Read(now);
    // The chests and their reward lines, in one walk over the scene.
    const std::vector<ScriptBehaviourMap> found = ScriptBehaviours({"awardBehavior", "treasureContentsBehavior"});
    // The index follows the order of the names above: 0 for the chests, 1 for the reward lines.
    const std::map<int, awardBehavior*> live = LiveChests(found[0]);
    // Chests gone since the last frame.
    for (auto it = m_Seen.begin(); it != m_Seen.end();)
        it = live.count(it->first) == 0 ? m_Seen.erase(it) : std::next(it);
    PlayerStats expected = m_Last;
    std::vector<std::string> popped;
    for (const auto& [id, chest] : live)
    {
        const std::vector<std::string> contents = Contents(chest);
        auto seen = m_Seen.find(id);
        if (seen == m_Seen.end())
        {
            // A chest is filled in the frame it is made.
            const std::string kind = GameText::U(chest->whatAmI);
            std::string why;
            ++m_Chests;
            m_P.Note(std::string(chest->amIBattleChest ? "battle" : "event") + " chest \"" + kind + "\" of level " +
                     Num(chest->currentDungeonLevel) + ", look " + Num(chest->chestNumber) + ": " + Joined(contents));
            if (!CheckFill(kind, chest->currentDungeonLevel, chest->amIBattleChest, chest->chestNumber, contents, why))
                return m_P.Fail(why + ": " + Joined(contents));
            // The first sight of a chest only sets its baseline; pops are counted from the next
            // frame on.
            m_Seen[id].contents = contents;
            continue;
        }
        std::vector<std::string>& before = seen->second.contents;
        if (contents.size() == before.size())
            continue;
        // Entries leave from the front, two at a time.
        const size_t gone = before.size() - contents.size();
        // The growth test must come first: gone is unsigned and wraps if the list grew, which
        // would put the iterators out of range. Example: from "health 8 battleMana 2" to
        // "battleMana 2", gone is 2 and the remaining tail matches.
        if (contents.size() > before.size() || gone % 2 != 0 || std::vector<std::string>(before.begin() + long(gone), before.end()) != contents)
            return m_P.Fail("a chest's entries went from \"" + Joined(before) + "\" to \"" + Joined(contents) + "\"");
        const std::vector<std::string> out(before.begin(), before.begin() + long(gone));
        popped.insert(popped.end(), out.begin(), out.end());
        // before refers into m_Seen, so this stores the new baseline; out had to be copied from it
        // first.
        before = contents;
    }
    // Called even when nothing popped, because it also advances the frame counts of the lines. The
    // size is halved since each entry is two strings.
    CheckShownLines(popped.size() / 2, found[1]);
    if (m_P.Failed())
        return;
    if (!popped.empty())
    {
        m_Pops += int(popped.size() / 2);
        expected = Applied(m_Last, popped);
        m_P.Note("chest popped " + Joined(popped) + ": " + now.Text());
        // Needs stats from both this frame and the last one. The match is exact, so in a frame
        // with a pop nothing else may change these stats.
        if (!m_HaveLast || !haveNow || !SameStats(now, expected))
            return m_P.Fail("the chest's \"" + Joined(popped) + "\" took the stats from " + m_Last.Text() + " to " + now.Text() + ", not " +
                            expected.Text());
    }
    // Stored in frames without a pop as well, so changes from battle or elsewhere become part of
    // the baseline and are not blamed on the next pop.
    m_Last = now;
    m_HaveLast = haveNow;
}
