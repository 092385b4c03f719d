/*
 * Keeps the combat numbers of both sides and carries them to the bars, the floating numbers and
 * the texts. A hit enters through playerHurt or enemyHurt, and both run the one Hurt procedure,
 * which applies defence, lowers health, reports to the watcher, may send a reflection back and
 * handles a death; healing and shields share helpers in the same way. Methods change the fields
 * and at most redraw a bar, while Update rewrites the texts each frame from the fields. A hit or a
 * heal needs eventScript, since the two figures come from it.
 */
#include "Game/Battle/UIscript.h"
#include "Game/Battle/BattleObjects.h"
#include "Game/Battle/BattleText.h"
#include "Game/Battle/CombatRules.h"
#include "Game/Battle/characterBehavior.h"
#include "Game/Battle/characterCalloutBehavior.h"
#include "Game/Battle/enemyBuildList.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Items/inventory.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Maths/MathTypes.h"

using namespace TevloEngine;
using namespace GameText;

namespace
{
const Color32 kWhite{255, 255, 255, 255};
const Color32 kGreen{0, 255, 0, 255};
const Color32 kRed{255, 0, 0, 255};

void Write(Glyx::Glyphwell* text, const std::string& value) { ScriptNullCheck(text)->set_text(S(value)); }
void Tint(Glyx::Glyphwell* text, Color32 color) { ScriptNullCheck(text)->set_color(color); }

// The first-start values of a continued run fall back when the stored
// checkpoint is unusable, so a bad key never starts a fight with no health.
int32_t CheckpointValue(const char* key, int32_t fallback)
{
    // A missing key reads as 0 and so ends like a stored zero or negative number: with
    // checkPointMaxHealth absent the result is 30, with 45 stored it is 45.
    const int32_t value = PlayerPrefs::GetInt(S(key), 0);
    if (value >= 1)
        return value;
    Print(std::string("checkpoint value ") + key + " is " + Int(value) + ", using " + Int(fallback));
    return fallback;
}

GameObject* Figure(eventBehavior* battle, bool player)
{
    ScriptNullCheck(battle);
    return player ? battle->thePlayer : battle->theEnemy;
}

void FloatingNumber(GameObject* figure, const std::string& text, bool trajectory, bool isCrit)
{
    GameObject* callout = InstantiateResource("characterCallout");
    characterCalloutBehavior* behaviour = ScriptNullCheck(ScriptNullCheck(callout)->GetComponent<characterCalloutBehavior>());
    behaviour->setUpCallout(figure, S(text), trajectory, false);
    if (isCrit)
        behaviour->setCrit();
}
} // namespace

namespace
{
// The script code runs on the main thread only.
HurtWatcher g_HurtWatcher = nullptr;
// Handed back untouched with each report. It isn't owned here, so whoever sets it keeps it alive
// until the watcher is replaced or cleared.
void* g_HurtWatcherContext = nullptr;
// The label each report carries; only HurtSourceScope changes it.
HurtSource g_HurtSource = HurtSource::SpellOrTrait;
} // namespace

// There is room for one watcher, so a second call replaces the first together with its context.
void SetHurtWatcher(HurtWatcher watcher, void* context)
{
    g_HurtWatcher = watcher;
    g_HurtWatcherContext = context;
}

// Scopes nest by remembering the label they replace: a reflection inside a dice hit reports
// Reflection, and DiceHit is back once the inner scope ends. They must end in reverse order, as
// locals do.
HurtSourceScope::HurtSourceScope(HurtSource source) : m_Previous(g_HurtSource) { g_HurtSource = source; }
HurtSourceScope::~HurtSourceScope() { g_HurtSource = m_Previous; }

void UIscript::Construct()
{
    MonoBehaviour::Construct();
    currentLevel = 1;
    playerDamageMultiplier = 1.0f;
    enemyDamageMultiplier = 1.0f;
    // Speaks of the enemy, not the player: Hurt clears it when the enemy dies and then ignores
    // enemy hits until it is true again.
    imAlive = true;
    equippedPlayerTraits = NewStringList();
}

void UIscript::Start()
{
    theMapScript = mapScreenBehavior::OfMainCamera();
    runTime = PlayerPrefs::GetInt(S("runTime"), 0);
    finishSetup();
}

void UIscript::finishSetup()
{
    currentLevel = PlayerPrefs::GetInt(S("dungeonLevel"), 0);
    Print("I think it is the " + Int(currentLevel));
    playerDamage = 5;
    playerHealthMax = 30;
    manaMax = 20;
    playerHealthCurrent = 30;
    manaCurrent = 20;
    // The flag works once. It is cleared below, so a later start gets 5, 30 and 20 again unless it
    // is set anew.
    if (PlayerPrefs::GetInt(S("usePreviousRunStats"), 0) == 1)
    {
        playerDamage = CheckpointValue("checkPointDamage", 5);
        playerHealthMax = CheckpointValue("checkPointMaxHealth", 30);
        manaMax = CheckpointValue("checkPointMaxMana", 20);
        // Only the maxima are stored, so a continued run begins with full health and mana.
        playerHealthCurrent = playerHealthMax;
        manaCurrent = manaMax;
        PlayerPrefs::SetInt(S("usePreviousRunStats"), 0);
    }
    // Gear counts for nothing until setEquipmentStats adds it up.
    playerItemDamage = 0;
    playerItemDefense = 0.0f;
    currentCurrency = PlayerPrefs::GetInt(S("currentCurrency"), 0);
    Print("my " + Int(currentCurrency));
}

void UIscript::Update()
{
    // The developer keys; without a keyboard no key goes down.
    if (Input::GetKeyDownString(S("up")))
        currentCurrency += 5;
    if (Input::GetKeyDownString(S("down")))
        currentCurrency = 0;
    // Comes after the developer keys, so a change of currency shows in the same frame.
    updateUItext();
    if (shakeTimer > 0)
        --shakeTimer;
}

namespace
{
// One hurt procedure for both victims; `player` names the victim.
void Hurt(UIscript* ui, bool player, int32_t amount, bool canReflect, bool isCrit)
{
    // An amount under 1 does nothing at all and never reaches the lift to one point below. This
    // also ends a reflection that rounded to 0.
    if (amount < 1)
        return;
    // A dead enemy takes no more hits, which keeps somebodyDied from being told twice of one
    // death.
    if (!player && !ui->imAlive)
        return;
    const int32_t defence = CombatRules::RoundedDefence(player ? ui->PlayerDefenseSum() : ui->EnemyDefenseSum());
    int32_t dealt = CombatRules::DealtBeforeMinimum(amount, defence);
    // Taken before the lift to 1, so it can read 0 for a hit that cost one point.
    ui->lastDamageDone = float(dealt);
    if (dealt < 1)
        dealt = 1;
    // Uses the victim's own multiplier and the damage left after defence and the minimum: 8 dealt
    // at 0.5 sends 4 back, 1 dealt at 0.25 rounds to 0.
    const int32_t reflected = Mathf::RoundToInt(float(dealt) * (player ? ui->playerReflectMult : ui->enemyReflectMult));
    GameObject* figure = Figure(ui->eventScript, player);
    ScriptNullCheck(ScriptNullCheck(figure)->GetComponent<characterBehavior>())->playHurt();
    FloatingNumber(figure, Int(dealt), true, isCrit);

    int32_t& health = player ? ui->playerHealthCurrent : ui->enemyHealthCurrent;
    const int32_t& maximum = player ? ui->playerHealthMax : ui->enemyHealthMax;
    const int32_t healthBefore = health;
    health -= dealt;
    if (health <= 0)
    {
        // Cleared before somebodyDied runs, so an enemy hit made from in there is dropped.
        if (!player)
            ui->imAlive = false;
        ScriptNullCheck(ui->eventScript)->somebodyDied(S(player ? "player" : "enemy"));
        // Set after the call, so during somebodyDied health may still be negative; the bar and the
        // report below see 0.
        health = 0;
    }
    else if (!player)
    {
        enemyBuildList* builder = ScriptNullCheck(ui->eventScript)->enemySetupScript;
        // Reached only when the enemy survives the hit. A missing builder just skips the callout.
        if (builder != nullptr && builder->isBoss && Is(builder->enemyType, "Ogre"))
            ui->eventScript->showTraitCallout(S("Ogre"), false);
    }
    BarDecrease(player ? ui->playerHealthBar : ui->enemyHealthBar, health, maximum);
    // On a killing hit the damage dealt can exceed the health lost: 10 dealt to a victim with 3
    // left reports 10 dealt, 3 before and 0 after.
    if (g_HurtWatcher != nullptr)
        g_HurtWatcher(*ui, HurtReport{player, amount, canReflect, isCrit, g_HurtSource, dealt, healthBefore, health}, g_HurtWatcherContext);
    // Only a surviving victim reflects, and the returned hit passes canReflect as false, so a hit
    // bounces at most once. It meets the other side's defence and minimum like a fresh hit.
    if (health >= 1 && canReflect)
    {
        HurtSourceScope reflection(HurtSource::Reflection);
        if (player)
            ui->enemyHurt(reflected, false, false);
        else
            ui->playerHurt(reflected, false, false);
    }
    if (player && health <= 0)
    {
        if (ui->theMapScript != nullptr && ui->theMapScript->currentLevel == 1)
            PlayerPrefs::SetInt(S("currentCheckpoint"), 1);
        PlayerPrefs::SetInt(S("runTime"), ui->runTime);
        // Has to be stored before the scene change, because loadGameOver reads the currency back
        // from PlayerPrefs and not from the field.
        PlayerPrefs::SetInt(S("currentCurrency"), ui->currentCurrency);
        const float wait = StartSceneFade(1);
        // Invoke goes by name, so this text must change together with the method.
        ui->Invoke(S("loadGameOver"), wait);
    }
}

void Heal(UIscript* ui, bool player, float amount)
{
    const int32_t n = Mathf::RoundToInt(amount);
    int32_t& health = player ? ui->playerHealthCurrent : ui->enemyHealthCurrent;
    const int32_t maximum = player ? ui->playerHealthMax : ui->enemyHealthMax;
    health += n;
    // Shows the full rounded amount, even the part the cap takes away: 5 healed at 28 of 30 reads
    // "+ 5" and ends at 30.
    FloatingNumber(Figure(ui->eventScript, player), "+ " + Int(n), false, false);
    if (health > maximum)
        health = maximum;
    BarIncrease(player ? ui->playerHealthBar : ui->enemyHealthBar, float(health), float(maximum));
}
} // namespace

void UIscript::playerHurt(int32_t amount, bool canReflect, bool isCrit) { Hurt(this, true, amount, canReflect, isCrit); }
void UIscript::enemyHurt(int32_t amount, bool canReflect, bool isCrit) { Hurt(this, false, amount, canReflect, isCrit); }
void UIscript::playerHealed(float amount) { Heal(this, true, amount); }
void UIscript::enemyHealed(float amount) { Heal(this, false, amount); }

// Same rounding and cap as Heal but no floating number, so it needs neither eventScript nor a
// figure.
void UIscript::playerHealedNoCallout(float amount)
{
    playerHealthCurrent += Mathf::RoundToInt(amount);
    if (playerHealthCurrent > playerHealthMax)
        playerHealthCurrent = playerHealthMax;
    BarIncrease(playerHealthBar, float(playerHealthCurrent), float(playerHealthMax));
}

void UIscript::playerFullHeal()
{
    playerHealthCurrent = playerHealthMax;
    BarIncrease(playerHealthBar, float(playerHealthCurrent), float(playerHealthMax));
}

// Doesn't refuse a payment that is too large: 5 spent from 3 leaves 0. A caller that wants the
// full price must compare manaCurrent first.
void UIscript::spendMana(int32_t amountSpent)
{
    manaCurrent -= amountSpent;
    if (manaCurrent < 0)
        manaCurrent = 0;
    BarDecrease(manaBar, manaCurrent, manaMax);
}

void UIscript::increaseMana(int32_t amountIncreased)
{
    manaCurrent += amountIncreased;
    if (manaCurrent > manaMax)
        manaCurrent = manaMax;
    BarIncrease(manaBar, float(manaCurrent), float(manaMax));
}

// Both numbers rise together, so the missing mana stays the same: 12 of 20 with 5 more becomes 17
// of 25.
void UIscript::increaseMaxMana(int32_t amount)
{
    manaMax += amount;
    manaCurrent += amount;
    BarIncrease(manaBar, float(manaCurrent), float(manaMax));
}

// Keeps the missing health unchanged, as increaseMaxMana does for mana.
void UIscript::increasePlayerMaxHealth(int32_t amount)
{
    playerHealthMax += amount;
    playerHealthCurrent += amount;
    BarIncrease(playerHealthBar, float(playerHealthCurrent), float(playerHealthMax));
}

void UIscript::increasePlayerDamage(int32_t amount) { playerDamage += amount; }

void UIscript::decreasePlayerDamage(int32_t amount)
{
    // Touches the base value only, with a floor of 1: 5 less 8 gives 1. Item, bonus and trait
    // damage join later in PlayerDamageSum.
    playerDamage -= amount;
    if (playerDamage <= 0)
        playerDamage = 1;
}

void UIscript::giveHeadStartBonus()
{
    // Five points for each level above the first: level 1 gives 0, level 3 gives 10. It goes on
    // top of the present figures, so a second call would add it again.
    const int32_t bonus = 5 * currentLevel - 5;
    playerHealthMax += bonus;
    playerHealthCurrent = playerHealthMax;
    manaMax += bonus;
    manaCurrent = manaMax;
    playerDamage += bonus;
}

void UIscript::setEquipmentStats()
{
    // Starts from nothing each time, so a call after a change of gear doesn't count a piece twice.
    playerItemDamage = 0;
    playerItemDefense = 0.0f;
    ListClear(equippedPlayerTraits);
    GameObject* holder = ScriptNullCheck(GameObject::FindGameObjectWithTag(S("inventory")));
    theInventoryScript = ScriptNullCheck(holder->GetComponent<inventory>());
    // The order matters at the end: setVisuals takes 0, 1 and 3 as weapon, helm and armor, and
    // skips the spellbook at 2.
    item* const equipped[] = {theInventoryScript->weapon, theInventoryScript->helm, theInventoryScript->spellbook,
        theInventoryScript->armor};
    for (item* piece : equipped)
    {
        ScriptNullCheck(piece);
        if (Is(piece->stat, "Damage"))
            playerItemDamage += Mathf::SaturatingToInt(piece->statNumberics);
        // The text "No trait" stands for an empty trait and is kept out of the list.
        if (!Is(piece->trait, "No trait"))
            ListAdd(equippedPlayerTraits, piece->trait);
    }
    // Defence is summed as a float, while damage was made whole piece by piece above. That loop
    // has also checked each piece for null.
    for (item* piece : equipped)
        if (Is(piece->stat, "Defense"))
            playerItemDefense += piece->statNumberics;
    characterBehavior* figure = ScriptNullCheck(ScriptNullCheck(playerCharacter)->GetComponent<characterBehavior>());
    figure->setVisuals(equipped[0]->name, equipped[1]->name, equipped[3]->name);
}

// finishSetup and giveHeadStartBonus change the numbers without drawing; this brings both bars in
// line with them.
void UIscript::resetPlayerBars()
{
    BarDecrease(manaBar, manaCurrent, manaMax);
    BarDecrease(playerHealthBar, playerHealthCurrent, playerHealthMax);
}

// Clears only what traits added. Base, item and bonus values stay, so the damage and defence sums
// fall back to those.
void UIscript::resetTraitVariables()
{
    enemyTraitDamage = 0;
    enemyTraitRoll = 0;
    playerTraitDamage = 0;
    playerTraitRoll = 0;
    enemyTraitDefense = 0.0f;
    playerTraitDefense = 0.0f;
}

void UIscript::saveCurrencyAmount() { PlayerPrefs::SetInt(S("currentCurrency"), currentCurrency); }

void UIscript::shakeScreen()
{
    ShakePosition(ScriptNullCheck(theMapScript)->eventScreen, Vector3{0.2f, 0.2f, 0.2f}, 0.4f);
    // Counted in updates, not seconds: Update takes one off each frame, so the time it spans
    // depends on the frame rate.
    shakeTimer = 24;
}

namespace
{
void Shielded(UIscript* ui, bool player, int32_t amount)
{
    // A reference to the field itself, so a shield made below is stored on the right side.
    GameObject*& shield = player ? ui->playerShield : ui->enemyShield;
    if (!Object::op_Implicit(shield))
    {
        shield = InstantiateResource("shield");
        const Vector3 camera = MainCameraPosition();
        // The player's shield stands one unit left of the camera and the enemy's one unit right:
        // with the camera at x 4 they stand at 3 and 5.
        SetPosition(shield, Vector3{camera.x + (player ? -1.0f : 1.0f), 0.0f, 0.0f});
    }
    int32_t& value = player ? ui->playerShieldCurrent : ui->enemyShieldCurrent;
    int32_t& maximum = player ? ui->playerShieldMax : ui->enemyShieldMax;
    // The capacity grows with the value, so 3 of 5 plus 4 becomes 7 of 9.
    value += amount;
    maximum += amount;
    BarIncrease(ShieldBar(shield), float(value), float(maximum));
}

void ShieldDepleted(UIscript* ui, bool player)
{
    GameObject* shield = player ? ui->playerShield : ui->enemyShield;
    if (!Object::op_Implicit(shield))
        return;
    int32_t& value = player ? ui->playerShieldCurrent : ui->enemyShieldCurrent;
    value = 0;
    BarDecrease(ShieldBar(shield), 0, player ? ui->playerShieldMax : ui->enemyShieldMax);
    // The emptied bar stays for a quarter of a second before the object goes. The two names must
    // match the methods below, since Invoke looks them up by text.
    ui->Invoke(S(player ? "killPlayerShield" : "killEnemyShield"), 0.25f);
}

void KillShield(UIscript* ui, bool player)
{
    GameObject*& shield = player ? ui->playerShield : ui->enemyShield;
    // Without a shield there is nothing to undo, so a kill that comes after the object has gone
    // ends here.
    if (!Object::op_Implicit(shield))
        return;
    (player ? ui->playerShieldCurrent : ui->enemyShieldCurrent) = 0;
    Object::DestroyNow(shield);
}
} // namespace

void UIscript::playerShielded(int32_t amount) { Shielded(this, true, amount); }
void UIscript::enemyShielded(int32_t amount) { Shielded(this, false, amount); }
void UIscript::playerShieldDepleted() { ShieldDepleted(this, true); }
void UIscript::enemyShieldDepleted() { ShieldDepleted(this, false); }
void UIscript::killPlayerShield() { KillShield(this, true); }
void UIscript::killEnemyShield() { KillShield(this, false); }

void UIscript::loadGameOver()
{
    PlayerPrefs::SetInt(S("resumeSet"), 0);
    // The level the player died on is the map's: the display takes its
    // level once, when the scene starts, and the map goes on to the next
    // level in the same scene.
    const int32_t level = theMapScript != nullptr ? theMapScript->currentLevel : currentLevel;
    ReportProgressionFailed(Int(level), PlayerPrefs::GetInt(S("currentCurrency"), 0));
    LoadScene("gameOver");
}

namespace
{
// Green for a rise, red for a fall; an even sum keeps the white of step 1.
void TintByChange(Glyx::Glyphwell* text, bool changed, float change)
{
    if (!changed)
        return;
    // Opposite changes can cancel out: 2 from a bonus and -2 from a trait give 0 and no tint.
    if (change > 0.0f)
        Tint(text, kGreen);
    else if (change < 0.0f)
        Tint(text, kRed);
}
} // namespace

void UIscript::updateUItext()
{
    Write(playerHealthText, Int(playerHealthCurrent) + " / " + Int(playerHealthMax));
    // White has to go first each frame, because TintByChange never sets it and an old green or red
    // would stay.
    Tint(playerDamageText, kWhite);
    Tint(playerDefenseText, kWhite);
    mapScreenBehavior* map = ScriptNullCheck(theMapScript);
    Write(nodeDifficultyText, "Stage: " + Int(map->currentLevel));
    Write(playerDamageText, Int(PlayerDamageSum()));
    // The damage change counts from one point: a sum of 0.5 cannot happen,
    // the bonuses are whole numbers.
    TintByChange(playerDamageText, playerBonusDamage != 0 || playerTraitDamage != 0,
        float(playerBonusDamage + playerTraitDamage >= 1 ? 1 : (playerBonusDamage + playerTraitDamage < 0 ? -1 : 0)));
    Write(playerDefenseText, Real(PlayerDefenseSum()));
    // Item defence is part of the number but not of the colour, so good armor alone leaves the
    // text white.
    TintByChange(playerDefenseText, playerDefense != 0 || playerTraitDefense != 0.0f, float(playerDefense) + playerTraitDefense);
    // Placeholders go in first and real numbers replace them while the map is locked for battle;
    // the battleShown test below has the last word.
    Write(enemyHealthText, "??? / ???");
    Write(enemyDamageText, "???");
    Write(enemyDefenseText, "???");
    if (map->lockedForBattle)
    {
        Write(enemyHealthText, Int(enemyHealthCurrent) + " / " + Int(enemyHealthMax));
        Tint(enemyDamageText, kWhite);
        Tint(enemyDefenseText, kWhite);
        Write(enemyDamageText, Int(EnemyDamageSum()));
        TintByChange(enemyDamageText, enemyBonusDamage != 0 || enemyTraitDamage != 0,
            float(enemyBonusDamage + enemyTraitDamage >= 1 ? 1 : (enemyBonusDamage + enemyTraitDamage < 0 ? -1 : 0)));
        Write(enemyDefenseText, Real(EnemyDefenseSum()));
        TintByChange(enemyDefenseText, enemyDefense != 0 || enemyTraitDefense != 0.0f, float(enemyDefense) + enemyTraitDefense);
    }
    if (map->gambleOpen)
        Write(manaText, "");
    else
        Write(manaText, Int(manaCurrent) + " / " + Int(manaMax));
    // The room's battle flag outlasts the room: the table and the shop that
    // follow a battle show no enemy.
    const bool battleShown = map->playLockedOnNode && map->theEventScript != nullptr && map->theEventScript->inBattle &&
                             map->theEventScript->eventActive && !map->shopOpen && !map->gambleOpen;
    // Puts the placeholders back even when lockedForBattle let the real numbers through, for
    // example with the shop open.
    if (!battleShown)
    {
        Write(enemyHealthText, "??? / ???");
        Write(enemyDamageText, "???");
        Write(enemyDefenseText, "???");
    }
    // The enemy's bar shows only while there is an enemy: left over from
    // the last battle it told of a health that no longer is.
    if (Object::op_Implicit(enemyHealthBar))
        SetScale(enemyHealthBar, battleShown ? Vector3{1.0f, 1.0f, 1.0f} : Vector3{0.0f, 0.0f, 1.0f});
    Write(currencyText, Int(currentCurrency));
}
