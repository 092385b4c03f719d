/*
 * Drives the look of a battle figure: it plays named animator states, puts the pictures of
 * equipped items on the figure and its map counterpart, and runs the particles and explosion of a
 * boss's death. Equipment goes through one table that links an item name to a body part and its
 * pictures, so setVisuals needs no code for single items. The boss death has two steps,
 * beginBossDeathCharge and later killBossCharge, which destroys the figure. A separate projectile
 * flies from a start point and removes itself after a fixed time.
 */
#include "Game/Battle/characterBehavior.h"
#include <limits>
#include "Game/Battle/BattleObjects.h"
#include "Game/Battle/BattleText.h"
#include "Game/Map/mapCharacterBehavior.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Animation/AnimatorApi.h"
#include "ScriptApi/Particles/ParticleScriptClasses.h"
#include "ScriptApi/Physics/Physics2DScriptClasses.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"

using namespace TevloEngine;
using namespace GameText;

namespace
{
// The state names passed in must match those in the animator, as they are looked up by string at
// run time.
void Play(characterBehavior* figure, const char* state) { ScriptNullCheck(figure->myAnimator)->PlayName(S(state), -1, -std::numeric_limits<float>::infinity()); }

enum Part
{
    kHood,
    kRobe,
    kStaff
};
// One wearable item. The pictures are stored as pointers to members, so a single constant table
// serves every figure, each reading its own sprites through them.
struct Dress
{
    const char* name;
    Part part;
    // Members of the pictures: the hood or staff, or the robe's upper and lower part.
    Sprite* characterBehavior::*first;
    // Null except for robes; only the kRobe case may use it, since reading through a null member
    // pointer is undefined.
    Sprite* characterBehavior::*second;
};
// The names are lookup keys compared with the equipped item's name, so a changed spelling here
// stops that item from showing. A new item needs a row here and a sprite member.
const Dress kDress[] = {
    {"Defender's Hood", kHood, &characterBehavior::defenderHood, nullptr},
    {"Charger's Hood", kHood, &characterBehavior::chargerHood, nullptr},
    {"Medics's Hood", kHood, &characterBehavior::medicHood, nullptr},
    {"Attacker's Hood", kHood, &characterBehavior::attackerHood, nullptr},
    {"Null's Hood", kHood, &characterBehavior::nullHood, nullptr},
    {"Mage's Hood", kHood, &characterBehavior::mageHood, nullptr},
    {"Defender's Robe", kRobe, &characterBehavior::defenderUpper, &characterBehavior::defenderLower},
    {"Charger's Robe", kRobe, &characterBehavior::chargerUpper, &characterBehavior::chargerLower},
    {"Medics's Robe", kRobe, &characterBehavior::medicUpper, &characterBehavior::medicLower},
    {"Attacker's Robe", kRobe, &characterBehavior::attackerUpper, &characterBehavior::attackerLower},
    {"Null's Robe", kRobe, &characterBehavior::nullUpper, &characterBehavior::nullLower},
    {"Mage's Robe", kRobe, &characterBehavior::mageUpper, &characterBehavior::mageLower},
    {"Mage's Staff", kStaff, &characterBehavior::mageStaff, nullptr},
    {"Caster's Staff", kStaff, &characterBehavior::casterStaff, nullptr},
    {"Brawler's Staff", kStaff, &characterBehavior::brawlerStaff, nullptr},
    {"Deflecting Staff", kStaff, &characterBehavior::deflectingStaff, nullptr},
    {"Roller's Staff", kStaff, &characterBehavior::rollerStaff, nullptr},
    // The null staff wears the mage's staff; it has no picture of its own.
    {"Null's Staff", kStaff, &characterBehavior::mageStaff, nullptr},
};

void Show(SpriteRenderer* renderer, Sprite* picture) { ScriptNullCheck(renderer)->set_sprite(picture); }
} // namespace

void characterBehavior::Start()
{
    Animator* animator = ScriptNullCheck(myAnimator);
    animator->SetBool(S("transitionToSpell1"), false);
    animator->SetBool(S("transitionToSpell2"), false);
    animator->SetBool(S("backToIdle"), false);
}

void characterBehavior::playCast1() { Play(this, "playerSpell1Charge"); }
void characterBehavior::playCast2() { Play(this, "playerSpell2Charge"); }
void characterBehavior::playFinishCast1() { Play(this, "playerSpell1Shoot"); }
void characterBehavior::playCastDice() { Play(this, "castDice"); }
void characterBehavior::playHurt() { Play(this, "playerHurt"); }
void characterBehavior::lastBossKilled() { Play(this, "defeated"); }
void characterBehavior::playIdle() { Play(this, "playerIdle"); }

// Goes through the whole table and applies each row whose name matches the item given for its
// part. With "Null's Robe", one row matches and sets nullUpper and nullLower on both figures. A
// name without a row leaves that part as it was.
void characterBehavior::setVisuals(ScriptString* weaponName, ScriptString* hoodName, ScriptString* robeName)
{
    // Stays null when there is no counterpart. It is checked only when a row matches, after the
    // battle figure's own picture has been set.
    mapCharacterBehavior* map = nullptr;
    if (Object::op_Implicit(mapCounterpart))
        map = mapCounterpart->GetComponent<mapCharacterBehavior>();
    for (const Dress& dress : kDress)
    {
        ScriptString* given = dress.part == kHood ? hoodName : dress.part == kRobe ? robeName : weaponName;
        if (!Is(given, dress.name))
            continue;
        Sprite* first = this->*dress.first;
        switch (dress.part)
        {
        case kHood:
            Show(hood, first);
            Show(ScriptNullCheck(map)->hood, first);
            break;
        case kRobe:
            Show(upperBody, first);
            Show(lowerBody, this->*dress.second);
            Show(ScriptNullCheck(map)->upperBody, first);
            Show(map->lowerBody, this->*dress.second);
            break;
        case kStaff:
            Show(staff, first);
            Show(ScriptNullCheck(map)->staff, first);
            break;
        }
    }
}

// Emission is switched on before Play because killBossCharge turns it off, and a system played
// without it would show no new particles.
void characterBehavior::beginBossDeathCharge()
{
    for (ParticleSystem* system : {bossChargeDeathChargeUp1, bossChargeDeathChargeUp2, bossChargeDeathChargeUp3})
    {
        ScriptNullCheck(system)->set_enableEmission(true);
        system->Play();
    }
}

void characterBehavior::killBossCharge()
{
    for (ParticleSystem* system : {bossChargeDeathChargeUp1, bossChargeDeathChargeUp2, bossChargeDeathChargeUp3})
        ScriptNullCheck(system)->set_enableEmission(false);
    // The holder's position is read before the figure is destroyed at the end, and both effects
    // are placed there at depth 0.
    const Vector3 holder = PositionOf(bossChargeDeathChargeHolder);
    SetPosition(ScriptNullCheck(InstantiateResource("bossDeathExplosion")), Vector3{holder.x, holder.y, 0.0f});
    SetPosition(ScriptNullCheck(InstantiateResource("DoFboss")), Vector3{holder.x, holder.y, 0.0f});
    Object::DestroyNow(get_gameObject());
}

// Sends the picture right for the player's side and left otherwise, with the x scale negated to
// mirror it. At speed 7 for 0.4 seconds it covers about 2.8 units; nothing here tests for a hit. A
// spell other than "fire" gets the ice picture.
void projectileBehavior::fireProjectile(GameObject* startPoint, bool isGood, ScriptString* whatSpell)
{
    const Vector3 start = PositionOf(startPoint);
    SetPosition(get_gameObject(), Vector3{start.x, start.y, 0.0f});
    ScriptNullCheck(get_rigidbody2D())->set_velocity(Vector2{isGood ? 7.0f : -7.0f, 0.0f});
    SetScale(get_gameObject(), Vector3{isGood ? 3.0f : -3.0f, 3.0f, 0.0f});
    SpriteRenderer* picture = ScriptNullCheck(get_gameObject()->GetComponent<SpriteRenderer>());
    picture->set_sprite(Is(whatSpell, "fire") ? fball1 : ice1);
    Invoke(S("killMe"), 0.4f);
}

void projectileBehavior::killMe() { Object::DestroyNow(get_gameObject()); }
