#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace Glyx
{
struct Glyphwell;
}
struct mapScreenBehavior;
struct eventBehavior;
struct inventory;

// The combat display of the map scene: the player's and the current enemy's
// numbers, every hurt, heal and payment, and the heads-up texts.
struct UIscript : TevloEngine::MonoBehaviour
{
    // Player side.
    int32_t playerHealthCurrent;
    int32_t playerHealthMax;
    int32_t playerDamage;
    int32_t playerItemDamage;
    float playerItemDefense;
    int32_t playerBonusDamage;
    int32_t playerTraitDamage;
    int32_t playerTraitRoll;
    float playerTraitDefense;
    int32_t playerDefense;
    float playerDamageMultiplier;
    float playerReflectMult;
    int32_t playerShieldCurrent;
    int32_t playerShieldMax;
    TevloEngine::GameObject* playerShield;
    int32_t manaCurrent;
    int32_t manaMax;
    int32_t currentCurrency;
    ScriptListOf<ScriptString*>* equippedPlayerTraits;
    // Enemy side.
    int32_t enemyHealthCurrent;
    int32_t enemyHealthMax;
    int32_t enemyDamage;
    int32_t enemyBonusDamage;
    int32_t enemyTraitDamage;
    int32_t enemyTraitRoll;
    float enemyBaseDefense;
    int32_t enemyDefense;
    float enemyTraitDefense;
    float enemyDamageMultiplier;
    float enemyReflectMult;
    int32_t enemyShieldCurrent;
    int32_t enemyShieldMax;
    TevloEngine::GameObject* enemyShield;
    bool imAlive;
    // Shared and references.
    int32_t currentLevel;
    int32_t runTime;
    float lastDamageDone;
    int32_t shakeTimer;
    mapScreenBehavior* theMapScript;
    eventBehavior* eventScript;
    inventory* theInventoryScript;
    TevloEngine::GameObject* playerCharacter;
    TevloEngine::GameObject* playerHealthBar;
    TevloEngine::GameObject* enemyHealthBar;
    TevloEngine::GameObject* manaBar;
    Glyx::Glyphwell* playerHealthText;
    Glyx::Glyphwell* playerDamageText;
    Glyx::Glyphwell* playerDefenseText;
    Glyx::Glyphwell* enemyHealthText;
    Glyx::Glyphwell* enemyDamageText;
    Glyx::Glyphwell* enemyDefenseText;
    Glyx::Glyphwell* manaText;
    Glyx::Glyphwell* currencyText;
    Glyx::Glyphwell* nodeDifficultyText;
    Glyx::Glyphwell* timeText;

    void Construct();
    void Start();
    void Update();
    void finishSetup();

    void playerHurt(int32_t amount, bool canReflect, bool isCrit);
    void enemyHurt(int32_t amount, bool canReflect, bool isCrit);
    void playerHealed(float amount);
    void enemyHealed(float amount);
    void playerHealedNoCallout(float amount);
    void playerFullHeal();
    void spendMana(int32_t amountSpent);
    void increaseMana(int32_t amountIncreased);
    void increaseMaxMana(int32_t amount);
    void increasePlayerMaxHealth(int32_t amount);
    void increasePlayerDamage(int32_t amount);
    void decreasePlayerDamage(int32_t amount);
    void giveHeadStartBonus();
    void setEquipmentStats();
    void resetPlayerBars();
    void resetTraitVariables();
    void saveCurrencyAmount();
    void shakeScreen();
    void playerShielded(int32_t amount);
    void enemyShielded(int32_t amount);
    void playerShieldDepleted();
    void enemyShieldDepleted();
    void killPlayerShield();
    void killEnemyShield();
    void loadGameOver();
    void updateUItext();

    // The damage and defence sums the formulas and the HUD use.
    int32_t PlayerDamageSum() const { return playerDamage + playerItemDamage + playerBonusDamage + playerTraitDamage; }
    int32_t EnemyDamageSum() const { return enemyDamage + enemyBonusDamage + enemyTraitDamage; }
    float PlayerDefenseSum() const { return float(playerDefense) + playerItemDefense + playerTraitDefense; }
    float EnemyDefenseSum() const { return float(enemyDefense) + enemyBaseDefense + enemyTraitDefense; }
};

// Every hurt that acted, told to a watcher outside the game (a test that
// plays it checks each hit against the formula). The report comes once the
// victim's health has changed, before any reflection, so a reflected hit
// is told after the hit that caused it.
enum class HurtSource
{
    SpellOrTrait,
    DiceHit,
    Reflection,
    DeveloperKey,
};
struct HurtReport
{
    bool playerHurt;
    int32_t amount;
    bool canReflect;
    bool isCrit;
    HurtSource source;
    int32_t dealt;
    int32_t healthBefore;
    int32_t healthAfter;
};
using HurtWatcher = void (*)(const UIscript& ui, const HurtReport& report, void* context);
// Null stops the reports.
void SetHurtWatcher(HurtWatcher watcher, void* context);
// The hurts made while one lives come from `source` (the dice hit, the
// developer key); any other hurt counts as a spell's or a trait's.
class HurtSourceScope
{
public:
    explicit HurtSourceScope(HurtSource source);
    ~HurtSourceScope();
    HurtSourceScope(const HurtSourceScope&) = delete;
    HurtSourceScope& operator=(const HurtSourceScope&) = delete;

private:
    HurtSource m_Previous;
};
