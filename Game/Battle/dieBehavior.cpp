#include "Game/Battle/dieBehavior.h"
#include <string>
#include "Game/Battle/BattleObjects.h"
#include "Game/Battle/BattleText.h"
#include "Game/Battle/CombatRules.h"
#include "Game/Battle/UIscript.h"
#include "Game/Battle/characterBehavior.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"

using namespace TevloEngine;
using namespace GameText;

namespace
{
eventBehavior* Battle(dieBehavior* die) { return ScriptNullCheck(die->theEventScript); }
GameObject* Caster(dieBehavior* die) { return die->isGood ? Battle(die)->thePlayer : Battle(die)->theEnemy; }
GameObject* Target(dieBehavior* die) { return die->isGood ? Battle(die)->theEnemy : Battle(die)->thePlayer; }
dieBehavior* DieOf(GameObject* object) { return ScriptNullCheck(ScriptNullCheck(object)->GetComponent<dieBehavior>()); }

SpriteRenderer* PictureOf(GameObject* object) { return ScriptNullCheck(ScriptNullCheck(object)->GetComponent<SpriteRenderer>()); }

Sprite* dieBehavior::*const kSides[] = {&dieBehavior::side1, &dieBehavior::side2, &dieBehavior::side3, &dieBehavior::side4,
    &dieBehavior::side5, &dieBehavior::side6};
Sprite* dieBehavior::*const kNormals[] = {&dieBehavior::normal1, &dieBehavior::normal2, &dieBehavior::normal3,
    &dieBehavior::normal4, &dieBehavior::normal5, &dieBehavior::normal6};
Sprite* dieBehavior::*const kGreys[] = {&dieBehavior::grey1, &dieBehavior::grey2, &dieBehavior::grey3, &dieBehavior::grey4,
    &dieBehavior::grey5, &dieBehavior::grey6};
ScriptString* dieBehavior::*const kSpells[] = {&dieBehavior::spell1, &dieBehavior::spell2, &dieBehavior::spell3,
    &dieBehavior::spell4, &dieBehavior::spell5, &dieBehavior::spell6};
int32_t dieBehavior::*const kLevels[] = {&dieBehavior::spell1Level, &dieBehavior::spell2Level, &dieBehavior::spell3Level,
    &dieBehavior::spell4Level, &dieBehavior::spell5Level, &dieBehavior::spell6Level};

void SetSpellText(dieBehavior* die, const std::string& text) { ScriptNullCheck(die->spellText)->set_text(S(text)); }
} // namespace

void dieBehavior::Construct()
{
    MonoBehaviour::Construct();
    dieType = S("normal");
    currentSide = 1;
    ScriptString* none = S("none");
    for (int i = 0; i < 6; ++i)
    {
        this->*kSpells[i] = none;
        this->*kLevels[i] = 1;
    }
    currentSpell = none;
    currentSpellLevel = 1;
    baseSize = 1.0f;
    maxYFloat = 0.01f;
}

void dieBehavior::Start()
{
    theMapScript = mapScreenBehavior::OfMainCamera();
    GameObject* screen = ScriptNullCheck(theMapScript)->eventScreen;
    theEventScript = ScriptNullCheck(screen)->GetComponent<eventBehavior>();
    const Vector3 here = PositionOf(get_gameObject());
    origX = here.x;
    posX = here.x;
    posY = here.y - PositionOf(screen).y;
    maxYFloat = 0.025f;
    rolling = false;
}

void dieBehavior::beginRoll(int32_t numberOfRolls)
{
    rolling = true;
    isGray = false;
    ScriptNullCheck(spellText)->set_color(Color32{255, 255, 255, 255});
    rollValue = 0;
    for (int32_t i = 0; i < numberOfRolls; ++i)
        Invoke(S(i == numberOfRolls - 1 ? "finalRoll" : "roll"), float(i) / 20.0f);
    killCritEffect();
    if (isGood)
        Battle(this)->playerCritting = false;
    else
        Battle(this)->enemyCritting = false;
}

void dieBehavior::roll()
{
    if (Battle(this)->victorDetermined)
        return;
    // The float draw may give exactly 7, which shows no face.
    currentSide = Mathf::SaturatingToInt(Random::RangeFloat(1.0f, 7.0f));
    setSide();
}

void dieBehavior::finalRoll()
{
    if (Battle(this)->victorDetermined)
        return;
    isCritting = false;
    SetScale(get_gameObject(), Vector3{2.5f, 2.5f, 1.0f});
    currentSide = Random::Range(1, 7);
    PlaySceneSound("diceLandingOnPosition");
    const int32_t step = PlayerPrefs::GetInt(S("currentTutorialCallout"), 0);
    if (step == 2)
        currentSide = isGood ? 3 : 5;
    else if (step == 3 && isGood)
        currentSide = 6;
    rollValue = currentSide;
    setSide();
    ScaleTo(get_gameObject(), Vector3{1.0f, 1.0f, 1.0f}, 0.25f, nullptr);
    Invoke(S("rollingComplete"), 0.15f);
}

void dieBehavior::rollingComplete()
{
    rolling = false;
    Battle(this)->rollCompleted();
}

namespace
{
DieDisplayWatcher g_DisplayWatcher = nullptr;
void* g_DisplayWatcherContext = nullptr;

void TellDisplay(const dieBehavior& die, const char* call)
{
    if (g_DisplayWatcher != nullptr)
        g_DisplayWatcher(die, call, g_DisplayWatcherContext);
}
} // namespace

void SetDieDisplayWatcher(DieDisplayWatcher watcher, void* context)
{
    g_DisplayWatcher = watcher;
    g_DisplayWatcherContext = context;
}

void dieBehavior::setSide()
{
    TellDisplay(*this, "setSide");
    if (currentSide >= 1 && currentSide <= 6)
    {
        const int k = currentSide - 1;
        PictureOf(get_gameObject())->set_sprite(isGray ? this->*kGreys[k] : this->*kSides[k]);
        currentSpell = this->*kSpells[k];
        currentSpellLevel = this->*kLevels[k];
    }
    SetSpellText(this, Is(currentSpell, "none") ? std::string() : U(currentSpell));
}

void dieBehavior::hideSpellBubble() { SetScale(spellTextHolder, Vector3{0.0f, 1.0f, 1.0f}); }

void dieBehavior::setForNewEvent()
{
    hideSelf();
    finishSetup();
    floating = false;
    rolling = false;
    killCritEffect();
    ParticlesOff(diceFlame);
}

void dieBehavior::finishSetup()
{
    if (Is(dieType, "normal"))
        for (int i = 0; i < 6; ++i)
            this->*kSides[i] = this->*kNormals[i];
    PictureOf(get_gameObject())->set_sprite(side1);
}

void dieBehavior::growDice()
{
    if (Battle(this)->playingFinalBossDeath)
        return;
    posX = origX + MainCameraPosition().x;
    SetScale(spellTextHolder, Vector3{1.0f, 1.0f, 1.0f});
    SetPosition(get_gameObject(), Vector3{posX, posY, PositionOf(get_gameObject()).z});
    SetSpellText(this, "");
    rotating = false;
    get_transform()->set_rotation(Quaternion::Euler(0.0f, 0.0f, 0.0f));
    Invoke(S("allowFloat"), 0.25f);
    ScaleTo(get_gameObject(), Vector3{1.0f, 1.0f, 1.0f}, 0.25f, "easeOutBack");
    ParticlesOff(diceFlame);
}

void dieBehavior::allowFloat()
{
    floating = true;
    floatLogic();
}

void dieBehavior::floatLogic()
{
    if (!floating)
        return;
    if (ScriptNullCheck(uiBehavior)->shakeTimer > 0)
    {
        Invoke(S("floatLogic"), 1.5f);
        return;
    }
    const float x = posX + Random::RangeFloat(-0.05f, 0.05f);
    const float y = posY + Random::RangeFloat(-maxYFloat, maxYFloat);
    MoveTo(get_gameObject(), x, y, 2.0f, "easeInOutSine");
    Invoke(S("floatLogic"), 1.5f);
}

void dieBehavior::Update()
{
    Transform* transform = get_transform();
    if (rotating)
        transform->Rotate(0.0f, 0.0f, Time::get_deltaTime() * (isGood ? -2000.0f : 2000.0f));
    const Vector3 here = transform->get_position();
    if (floating && !rolling)
    {
        const float size = baseSize + 3.0f * (posY - here.y);
        transform->set_localScale(Vector3{size, size, 1.0f});
    }
    const Vector3 scale = transform->get_localScale();
    if (Object::op_Implicit(myShadow))
    {
        SetPosition(myShadow, Vector3{here.x, here.y - 0.28f, PositionOf(myShadow).z});
        SetScale(myShadow, Vector3{2.75f * scale.x, 2.75f * scale.y, 1.0f});
    }
    if (Object::op_Implicit(critEffect))
    {
        SetScale(critEffect, Vector3{3.0f * scale.x, 3.0f * scale.y, 1.0f});
        if (SpriteRenderer* blade = EffectPicture(critEffect))
            blade->set_sortingOrder(PictureOf(get_gameObject())->get_sortingOrder() - 1);
    }
    if (Object::op_Implicit(diceFlame))
        SetPosition(diceFlame, Vector3{here.x, here.y, PositionOf(diceFlame).z});
    if (Object::op_Implicit(whiteFlash))
    {
        SpriteRenderer* overlay = PictureOf(whiteFlash);
        if (flashFadeValue > 1.0f)
        {
            flashFadeValue -= 0.05f;
            overlay->set_color(Color{1.0f, 1.0f, 1.0f, 1.0f});
        }
        else if (flashFadeValue > 0.0f)
        {
            flashFadeValue -= 0.05f;
            overlay->set_color(Color{1.0f, 1.0f, 1.0f, flashFadeValue});
        }
        else
            overlay->set_color(Color{1.0f, 1.0f, 1.0f, flashFadeValue});
    }
}

void dieBehavior::attackTarget(GameObject* theTarget)
{
    if (Object::op_Implicit(critEffect))
    {
        ShowEffect(critEffect, "bladeSpin");
        isCritting = true;
    }
    else
        isCritting = false;
    rotating = true;
    const Vector3 target = PositionOf(theTarget);
    MoveTo(get_gameObject(), target.x, target.y, 0.5f, "easeInBack");
    Invoke(S("createImpact"), 0.49f);
    Invoke(S("hideSelf"), 0.5f);
    Invoke(S("growDice"), 0.6f);
    floating = false;
}

void dieBehavior::createImpact() { MakeSpriteEffect(Target(this), !isGood, isCritting ? "critImpact" : "normalImpact"); }

void dieBehavior::hideSelf()
{
    SetScale(get_gameObject(), Vector3{0.0f, 0.0f, 1.0f});
    floating = false;
    posX = origX + MainCameraPosition().x;
    MoveTo(get_gameObject(), posX, posY, 0.0f, nullptr);
    SetPosition(get_gameObject(), Vector3{posX, posY, PositionOf(get_gameObject()).z});
    killCritEffect();
    ParticlesOff(diceFlame);
}

void dieBehavior::setForWin()
{
    TellDisplay(*this, "setForWin");
    ParticlesOn(diceFlame);
    WinBurstAt(get_gameObject());
    flashFadeValue = 1.4f;
}

void dieBehavior::setForLoss()
{
    TellDisplay(*this, "setForLoss");
    ParticlesOff(diceFlame);
}

void dieBehavior::finishDestroy()
{
    ScaleTo(get_gameObject(), Vector3{0.0f, 0.0f, 1.0f}, 0.1f, nullptr);
    Invoke(S("growDice"), 0.5f);
    floating = false;
}

void dieBehavior::wasDestroyed() { Invoke(S("finishDestroy"), 0.4f); }

void dieBehavior::killCritEffect()
{
    if (Object::op_Implicit(critEffect))
        Object::DestroyNow(critEffect);
    critEffect = nullptr;
}

void dieBehavior::castMySpell()
{
    currentSpellLevel = 1;
    eventBehavior* battle = Battle(this);
    UIscript* ui = ScriptNullCheck(uiBehavior);
    GameObject* caster = Caster(this);
    GameObject* castPoint = ScriptNullCheck(ScriptNullCheck(caster)->GetComponent<characterBehavior>())->castPoint;
    GameObject* charge = MakeSpriteEffect(castPoint, !isGood, nullptr);
    const std::string spell = U(currentSpell);
    const int32_t damage = isGood ? ui->PlayerDamageSum() : ui->EnemyDamageSum();
    const int32_t total = isGood ? battle->playerRoll + battle->playerBonusRoll + battle->playerRerollCount
                                 : battle->enemyRoll + battle->enemyBonusRoll;
    const float draw = spell == "lightning" ? Random::RangeFloat(0.1f, 1.0f) : 0.0f;
    float magnitude = 0.0f;
    if (CombatRules::SpellMagnitude(spell, isGood, damage, total, ui->playerHealthMax, draw, &magnitude))
    {
        spellNumericsDone = magnitude;
        ShowEffect(charge, (spell + "Charge").c_str());
        if (spell == "fire" && isGood)
            Print("good damage done " + Real(spellNumericsDone));
    }
    if (spell == "vamp")
    {
        GameObject* target = Target(this);
        MakeSpriteEffect(target, isGood ? false : true, "vampExplosion");
        if (isGood)
            ui->enemyHurt(Mathf::RoundToInt(spellNumericsDone), true, false);
        else
            ui->playerHurt(Mathf::RoundToInt(spellNumericsDone), true, false);
        BloodPath(target, caster);
    }
    Invoke(S("dealSpellNumerics"), spell == "crit" ? 0.2f : 0.9f);
    Invoke(S("finishSpellAnim"), 0.5f);
}

void dieBehavior::finishSpellAnim()
{
    eventBehavior* battle = Battle(this);
    battle->finishSpellCast(currentSpell, isGood);
    const std::string spell = U(currentSpell);
    GameObject* caster = Caster(this);
    if (spell == "fire" || spell == "ice")
    {
        GameObject* castPoint = ScriptNullCheck(ScriptNullCheck(caster)->GetComponent<characterBehavior>())->castPoint;
        GameObject* projectile = ScriptNullCheck(InstantiateResource("projectile"));
        ScriptNullCheck(projectile->GetComponent<projectileBehavior>())->fireProjectile(castPoint, isGood, currentSpell);
    }
    else if (spell == "reflect" || spell == "heal" || spell == "shield" || spell == "rollUp" || spell == "attackUp")
    {
        GameObject* effect = MakeSpriteEffect(caster, !isGood, nullptr);
        PlayEffectState(effect, "attackUpCast");
        ShowEffect(effect, (spell + "Cast").c_str());
        if (spell == "shield" || spell == "rollUp" || spell == "attackUp")
        {
            // In front of the figure, and left there.
            const Vector3 figure = PositionOf(caster);
            SetPosition(effect, Vector3{figure.x + (isGood ? 0.6f : -0.6f), figure.y, 0.0f});
            StopFollowing(effect);
        }
    }
    else if (spell == "crit")
    {
        GameObject* a = MakeSpriteEffect(nullptr, !isGood, nullptr);
        GameObject* b = MakeSpriteEffect(nullptr, !isGood, nullptr);
        GameObject* first = isGood ? battle->playerDie1 : battle->enemyDie1;
        GameObject* second = isGood ? battle->playerDie2 : battle->enemyDie2;
        if (isGood)
        {
            DieOf(second)->killCritEffect();
            DieOf(first)->killCritEffect();
        }
        else
        {
            DieOf(first)->killCritEffect();
            DieOf(second)->killCritEffect();
        }
        FollowWith(a, get_gameObject());
        GameObject* other = get_gameObject() == first ? second : first;
        FollowWith(b, other);
        DieOf(other)->critEffect = b;
        if (isGood)
            battle->playerCritting = true;
        else
            battle->enemyCritting = true;
        ShowEffect(a, "createBlades");
        ShowEffect(b, "createBlades");
        critEffect = a;
    }
}

void dieBehavior::dealSpellNumerics()
{
    const float v = spellNumericsDone;
    const std::string spell = U(currentSpell);
    UIscript* ui = ScriptNullCheck(uiBehavior);
    eventBehavior* battle = Battle(this);
    auto hurtTarget = [&](int32_t amount) {
        if (isGood)
            ui->enemyHurt(amount, true, false);
        else
            ui->playerHurt(amount, true, false);
    };
    auto healCaster = [&](int32_t amount) {
        if (isGood)
            ui->playerHealed(float(amount));
        else
            ui->enemyHealed(float(amount));
    };
    if (spell == "fire" || spell == "ice")
    {
        MakeSpriteEffect(Target(this), !isGood ? true : false, spell == "fire" ? "fireExplosion" : "iceExplosion");
        hurtTarget(Mathf::RoundToInt(v));
    }
    else if (spell == "lightning")
    {
        GameObject* bolt = MakeSpriteEffect(nullptr, false, "lightning");
        SetPosition(bolt, Vector3{PositionOf(Target(this)).x, 0.549f, 0.0f});
        hurtTarget(Mathf::RoundToInt(v));
    }
    else if (spell == "vamp")
        healCaster(Mathf::RoundToInt(ui->lastDamageDone));
    else if (spell == "shield")
        (isGood ? ui->playerDefense : ui->enemyDefense) += Mathf::RoundToInt(v);
    else if (spell == "reflect")
        (isGood ? ui->playerReflectMult : ui->enemyReflectMult) += v;
    else if (spell == "heal")
        healCaster(Mathf::RoundToInt(v));
    else if (spell == "rollUp")
    {
        (isGood ? battle->playerBonusRoll : battle->enemyBonusRoll) += Mathf::RoundToInt(v);
        battle->handleRollValueText();
        battle->endRollEffects();
    }
    else if (spell == "attackUp")
        (isGood ? ui->playerBonusDamage : ui->enemyBonusDamage) += Mathf::RoundToInt(v);
    else if (spell == "crit")
        (isGood ? ui->playerDamageMultiplier : ui->enemyDamageMultiplier) += v;
}
