/*
 * Checks the battle's figures without a whole fight: a figure's animation states, the flight of a
 * projectile, the dressing of the two player figures, and the death of a boss up to its die of
 * fate. The fixture builds bare objects by hand and fills in the fields of their scripts, since no
 * scene does it. The tests then call one action, run a counted number of frames at 60 to the
 * second, and look at the state, position or counter that results. Times are therefore bracketed:
 * one check shortly before the moment and one shortly after it.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "Game/Battle/Tests/BattleTestScene.h"
#include "Game/Battle/characterBehavior.h"
#include "Game/Battle/dieOfFateBehavior.h"
#include "Game/Battle/eventBehavior.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Game/Map/mapCharacterBehavior.h"
#include "Game/Screens/PresentationBehaviours.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "ScriptApi/Animation/AnimatorApi.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "ScriptApi/Particles/ParticleScriptClasses.h"
#include "ScriptApi/Physics/Physics2DScriptClasses.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"
#include "Tools/DataBuilder/Game/GameControllers.h"

namespace TE = TevloEngine;

namespace
{
// Adds the builders that the tests below share to the scene fixture. Each test wires up what it
// needs itself, so a field that a test leaves alone has whatever the script gives it.
class BattleFigures : public BattleTestScene
{
protected:
    // A figure with its animator on the battle controller, and a body the clips move.
    characterBehavior* MakeFigure(const char* name)
    {
        TE::GameObject* figure = Make(name);
        // The child is there before the animator gets its controller, so the clips have something
        // to bind to.
        Make("Body", figure);
        auto* animator = static_cast<TevloEngine::Animator*>(AddEngine(figure, "Animator"));
        // The controller is set on the native animator behind the script object, as the data
        // builder supplies a native controller rather than a script asset.
        ScriptingObjectToObject<::Animator>(animator).SetRuntimeAnimatorController(FigureController());
        characterBehavior* behaviour = Add<characterBehavior>(figure);
        behaviour->myAnimator = animator;
        behaviour->castPoint = Make("castPoint", figure);
        return behaviour;
    }

    // The main camera with the map, the room screen with its battle controller.
    eventBehavior* MakeRoom()
    {
        // The camera gets its tag before the map script is added, so a lookup of the main camera
        // by tag leads to the object that carries the map.
        TE::GameObject* camera = Make("CameraAndLoop");
        AddEngine(camera, "Camera");
        SetTag(camera, "MainCamera");
        mapScreenBehavior* map = Add<mapScreenBehavior>(camera);
        TE::GameObject* screen = Make("eventScreen");
        eventBehavior* battle = Add<eventBehavior>(screen);
        // The map must know both the screen object and the battle script on it; the two fields
        // point to the same place and have to be kept in step.
        map->eventScreen = screen;
        map->theEventScript = battle;
        // What the room's start and its final victory use: the node counter,
        // the backdrop, the clouds and the flash.
        battle->nodeText = Make("nodeText", screen)->AddComponent<Glyx::Glyphwell>();
        battle->battleScreenRenderer = static_cast<TE::SpriteRenderer*>(AddEngine(Make("backdrop", screen), "SpriteRenderer"));
        // The array holds the addresses of the fields, not their values, so the loop writes the
        // new components straight into the battle script. The same pattern fills the renderers,
        // sprites and charges in the tests below.
        TE::ParticleSystem** clouds[] = {&battle->blueClouds1, &battle->blueClouds2, &battle->blueClouds3};
        for (TE::ParticleSystem** cloud : clouds)
            *cloud = static_cast<TE::ParticleSystem*>(AddEngine(Make("blueClouds", screen), "ParticleSystem"));
        AddEngine(Prefab("screenFlash"), "SpriteRenderer");
        return battle;
    }

    // Makes a new blank sprite on each call. The pictures all look alike, but each is an object of
    // its own, and the tests tell them apart by identity alone.
    TE::Sprite* MakeSprite()
    {
        // A GC handle is taken on the texture before the sprite is created, and then one on the
        // sprite, so the collector can't take either while a test still compares against it. The 4
        // by 4 rectangle covers the whole texture; at 100 pixels per unit the sprite is 0.04 units
        // wide.
        auto* texture = static_cast<TE::Texture2D*>(ScriptObjectNew(ScriptClassSlot<TE::Texture2D>::klass));
        texture->Construct(4, 4);
        m_Handles.push_back(ScriptGCHandleNew(texture, true));
        TE::Sprite* sprite = TE::Sprite::Create(texture, TE::Rect{0, 0, 4, 4}, TE::Vector2{0.5f, 0.5f}, 100.0f);
        m_Handles.push_back(ScriptGCHandleNew(sprite, true));
        return sprite;
    }

    // Gives the native sprite the renderer draws now. Together with Native it lets a test compare
    // two native addresses, without relying on the script wrappers being the same object.
    static ::Sprite* Shown(TE::SpriteRenderer* renderer)
    {
        return ScriptingObjectToObject<::SpriteRenderer>(renderer).GetSprite();
    }
    static ::Sprite* Native(TE::Sprite* sprite) { return &ScriptingObjectToObject<::Sprite>(sprite); }
};
} // namespace

TEST_F(BattleFigures, EachActionSwitchesAtOnceAndReturnsToIdleWhileTheDefeatHolds)
{
    characterBehavior* figure = MakeFigure("thePlayer");
    // Gives the animator time to start and enter its default state before the first action is
    // played.
    Frames(2);
    EXPECT_EQ(StateOf(figure->get_gameObject()), "playerIdle");
    struct Case
    {
        void (characterBehavior::*play)();
        const char* state;
    };
    // Each row pairs an action with the state it must lead to. The rows run one after another on
    // the same figure, so each depends on the one before having returned to idle.
    const Case cases[] = {
        {&characterBehavior::playCast1, "playerSpell1Charge"},
        {&characterBehavior::playCast2, "playerSpell2Charge"},
        {&characterBehavior::playFinishCast1, "playerSpell1Shoot"},
        {&characterBehavior::playCastDice, "castDice"},
        {&characterBehavior::playHurt, "playerHurt"},
    };
    for (const Case& c : cases)
    {
        (figure->*c.play)();
        // One frame is allowed for the switch, so a transition that waited for the idle clip to
        // end would fail here.
        Frames(1);
        EXPECT_EQ(StateOf(figure->get_gameObject()), c.state);
        // The clip lasts half a second; its exit time leads back to idle.
        Frames(20);
        // 1 + 20 = 21 frames are 0.35 s, still inside the half-second clip.
        EXPECT_EQ(StateOf(figure->get_gameObject()), c.state) << "left " << c.state << " before its clip ended";
        Frames(20);
        // 41 frames are about 0.68 s, which leaves some 0.18 s after the clip's end for the way
        // back to idle.
        EXPECT_EQ(StateOf(figure->get_gameObject()), "playerIdle") << "after " << c.state;
    }
    // A new action cuts the running one short.
    figure->playCast1();
    // Five frames are about 0.08 s, so the cast is still running when the hurt comes in.
    Frames(5);
    figure->playHurt();
    Frames(1);
    EXPECT_EQ(StateOf(figure->get_gameObject()), "playerHurt");

    figure->lastBossKilled();
    Frames(1);
    EXPECT_EQ(StateOf(figure->get_gameObject()), "defeated");
    // Three seconds, six times the length of an action clip: a defeat that led back to idle would
    // show by now.
    Frames(180);
    EXPECT_EQ(StateOf(figure->get_gameObject()), "defeated");
}

TEST_F(BattleFigures, ProjectilesFlyWithoutGravityAndVanishAfterFourTenths)
{
    struct Case
    {
        bool isGood;
        const char* spell;
        float velocity;
        float scaleX;
        bool fireball;
    };
    // The side sets the sign of both speed and scale, the spell sets the picture. The third row
    // crosses the two, so a picture chosen by side instead of by spell would fail.
    const Case cases[] = {{true, "fire", 7.0f, 3.0f, true}, {false, "ice", -7.0f, -3.0f, false}, {false, "fire", -7.0f, -3.0f, true}};
    for (const Case& c : cases)
    {
        TE::GameObject* start = Make("castPoint");
        // The start lies off the origin, so a shot that was never moved there can't pass the
        // position check.
        Place(start, 0.5f, -0.25f);
        TE::GameObject* shot = Make("projectile");
        AddEngine(shot, "SpriteRenderer");
        auto* body = static_cast<TE::Rigidbody2D*>(AddEngine(shot, "Rigidbody2D"));
        // The test itself turns gravity off on the native body; the check of the height after the
        // flight counts on it.
        ScriptingObjectToObject<::Rigidbody2D>(body).GetBody2D().SetGravityScale(0.0f);
        projectileBehavior* projectile = Add<projectileBehavior>(shot);
        projectile->fball1 = MakeSprite();
        projectile->ice1 = MakeSprite();
        // Both pictures must be set before this call, which picks one of them. No frame runs
        // before the next checks, so place, scale and picture have to be right on return.
        projectile->fireProjectile(start, c.isGood, T(c.spell));

        const TE::Vector3 placed = shot->get_transform()->get_position();
        EXPECT_FLOAT_EQ(placed.x, 0.5f);
        EXPECT_FLOAT_EQ(placed.y, -0.25f);
        const TE::Vector3 scale = shot->get_transform()->get_localScale();
        EXPECT_FLOAT_EQ(scale.x, c.scaleX);
        EXPECT_FLOAT_EQ(scale.y, 3.0f);
        auto* picture = shot->GetComponent<TE::SpriteRenderer>();
        EXPECT_EQ(Shown(picture), Native(c.fireball ? projectile->fball1 : projectile->ice1)) << c.spell;

        // 0.3 s of flight: about 2.1 units along x, none along y.
        Frames(18);
        ASSERT_TRUE(TE::Object::op_Implicit(shot));
        const TE::Vector3 flown = shot->get_transform()->get_position();
        // For the first row 7 x 0.3 = 2.1 units. The tolerance of 0.25 is about two frames of
        // flight at 7 / 60 = 0.117 units each, so a step more or less does not matter.
        EXPECT_NEAR(flown.x - 0.5f, c.velocity * 0.3f, 0.25f) << c.spell;
        EXPECT_NEAR(flown.y, -0.25f, 1e-4f) << "a projectile must not fall";
        EXPECT_FLOAT_EQ(body->get_velocity().x, c.velocity);
        Frames(12);
        // 18 + 12 = 30 frames. The pointer itself is not null after the object is destroyed;
        // op_Implicit is what tells whether the engine object still exists.
        EXPECT_FALSE(TE::Object::op_Implicit(shot)) << "still there after 0.5 s";
    }
}

TEST_F(BattleFigures, DressingFollowsTheItemNamesOnBothFigures)
{
    characterBehavior* figure = MakeFigure("thePlayer");
    TE::GameObject* mapFigure = Make("mapCharacter");
    mapCharacterBehavior* map = Add<mapCharacterBehavior>(mapFigure);
    // This link is how setVisuals on the battle figure reaches the map figure, whose renderers are
    // checked as well.
    figure->mapCounterpart = mapFigure;
    TE::SpriteRenderer** parts[] = {&figure->hood, &figure->upperBody, &figure->lowerBody, &figure->staff, &map->hood, &map->upperBody,
        &map->lowerBody, &map->staff};
    for (TE::SpriteRenderer** part : parts)
        *part = static_cast<TE::SpriteRenderer*>(AddEngine(Make("part", figure->get_gameObject()), "SpriteRenderer"));
    TE::Sprite** pictures[] = {&figure->mageHood, &figure->defenderHood, &figure->chargerHood, &figure->medicHood, &figure->attackerHood,
        &figure->nullHood, &figure->mageUpper, &figure->defenderUpper, &figure->chargerUpper, &figure->medicUpper,
        &figure->attackerUpper, &figure->nullUpper, &figure->mageLower, &figure->defenderLower, &figure->chargerLower,
        &figure->medicLower, &figure->attackerLower, &figure->nullLower, &figure->mageStaff, &figure->casterStaff,
        &figure->brawlerStaff, &figure->deflectingStaff, &figure->rollerStaff};
    for (TE::Sprite** picture : pictures)
        *picture = MakeSprite();
    Frames(1);

    struct Case
    {
        const char* weapon;
        const char* hood;
        const char* robe;
        TE::Sprite* staff;
        TE::Sprite* hoodPicture;
        TE::Sprite* upper;
        TE::Sprite* lower;
    };
    // The table copies the sprite pointers, so it has to stand after the loop that creates them.
    // The rows build on one another: the third expects the pictures of the second, and would fail
    // if it were moved or run alone.
    const Case cases[] = {
        {"Null's Staff", "Null's Hood", "Medics's Robe", figure->mageStaff, figure->nullHood, figure->medicUpper, figure->medicLower},
        {"Roller's Staff", "Attacker's Hood", "Defender's Robe", figure->rollerStaff, figure->attackerHood, figure->defenderUpper,
            figure->defenderLower},
        // A name of another kind changes nothing: the last dress stays.
        {"Prophet", "Charger's Robe", "Mage's Hood", figure->rollerStaff, figure->attackerHood, figure->defenderUpper,
            figure->defenderLower},
        {"Deflecting Staff", "Medics's Hood", "Null's Robe", figure->deflectingStaff, figure->medicHood, figure->nullUpper,
            figure->nullLower},
    };
    for (const Case& c : cases)
    {
        figure->setVisuals(T(c.weapon), T(c.hood), T(c.robe));
        EXPECT_EQ(Shown(figure->staff), Native(c.staff)) << c.weapon;
        EXPECT_EQ(Shown(map->staff), Native(c.staff)) << c.weapon;
        EXPECT_EQ(Shown(figure->hood), Native(c.hoodPicture)) << c.hood;
        EXPECT_EQ(Shown(map->hood), Native(c.hoodPicture)) << c.hood;
        // One robe name dresses two renderers, the upper and the lower body.
        EXPECT_EQ(Shown(figure->upperBody), Native(c.upper)) << c.robe;
        EXPECT_EQ(Shown(figure->lowerBody), Native(c.lower)) << c.robe;
        EXPECT_EQ(Shown(map->upperBody), Native(c.upper)) << c.robe;
        EXPECT_EQ(Shown(map->lowerBody), Native(c.lower)) << c.robe;
    }
}

TEST_F(BattleFigures, ABossDeathChargeLeavesOneDieOfFateThatReportsOnceAtThePlayer)
{
    eventBehavior* battle = MakeRoom();
    characterBehavior* player = MakeFigure("thePlayer");
    // The player stands 2.6 units left of the charge, so a die that appeared at the player instead
    // of the charge would be noticed.
    Place(player->get_gameObject(), -1.2f, -0.3f);
    battle->thePlayer = player->get_gameObject();
    Prefab("bossDeathExplosion");
    TE::GameObject* die = Prefab("DoFboss");
    Add<dieOfFateBehavior>(die);

    characterBehavior* boss = MakeFigure("SkeletonBoss");
    TE::GameObject* holder = Make("chargeHolder", boss->get_gameObject());
    // The holder is placed apart from the boss figure as well; the die must take the holder's
    // position.
    Place(holder, 1.4f, 0.2f);
    boss->bossChargeDeathChargeHolder = holder;
    TE::ParticleSystem** charges[] = {&boss->bossChargeDeathChargeUp1, &boss->bossChargeDeathChargeUp2, &boss->bossChargeDeathChargeUp3};
    for (TE::ParticleSystem** charge : charges)
        *charge = static_cast<TE::ParticleSystem*>(AddEngine(Make("charge", holder), "ParticleSystem"));
    Frames(1);

    Script([&] { boss->beginBossDeathCharge(); });
    Frames(1);
    // Called by hand, one frame after the charge began, in place of the clip that leads to it in a
    // real defeat.
    Script([&] { boss->killBossCharge(); });
    TE::GameObject* fate = TE::GameObject::Find(T("DoFboss(Clone)"));
    ASSERT_TRUE(TE::Object::op_Implicit(fate));
    EXPECT_TRUE(TE::Object::op_Implicit(TE::GameObject::Find(T("bossDeathExplosion(Clone)"))));
    const TE::Vector3 appeared = fate->get_transform()->get_position();
    EXPECT_FLOAT_EQ(appeared.x, 1.4f);
    EXPECT_FLOAT_EQ(appeared.y, 0.2f);
    // Destroyed objects go at the end of the frame, so the boss can be checked only after one
    // more.
    Frames(1);
    EXPECT_FALSE(TE::Object::op_Implicit(boss)) << "the boss figure stays";
    EXPECT_FALSE(TE::Object::op_Implicit(TE::GameObject::Find(T("SkeletonBoss"))));
    ScriptArrayOf<TE::Object*>* dice = TE::Object::FindObjectsOfType(TE::TypeOf<dieOfFateBehavior>());
    // The prefab carries the same behaviour, yet only the clone may be counted.
    EXPECT_EQ(ScriptArrayLength(dice), 1u) << "exactly one die of fate";

    // It grows out of nothing while spinning, and reports 2.2 s after it came.
    auto* behaviour = fate->GetComponent<dieOfFateBehavior>();
    Frames(30);
    EXPECT_TRUE(behaviour->spinning);
    const TE::Quaternion turned = fate->get_transform()->get_rotation();
    // For a turn about z this part of the quaternion is the sine of half the angle; 0.01 means a
    // little over one degree.
    EXPECT_GT(std::fabs(turned.z), 0.01f);
    Frames(90);
    // 1 + 30 + 90 = 121 frames are about 2.02 s, just short of the 2.2 s (132 frames).
    EXPECT_EQ(battle->rewardsLeftToReveice, 0) << "reported before 2.2 s";
    ASSERT_TRUE(TE::Object::op_Implicit(fate));
    Frames(30);
    // 151 frames are about 2.52 s: the report has raised the counter from 0 to 1 and the die is
    // gone.
    EXPECT_EQ(battle->rewardsLeftToReveice, 1);
    EXPECT_FALSE(TE::Object::op_Implicit(fate));
    // The counter is put back to 0 so that a second report within the next second would stand out.
    battle->rewardsLeftToReveice = 0;
    Frames(60);
    EXPECT_EQ(battle->rewardsLeftToReveice, 0) << "reported twice";
}

// The final boss falls on the game's own controller: its "defeated" clip
// starts the death charge about 0.3 s in and explodes about 1.6 s in,
// leaving the die of fate where the charge was.
TEST_F(BattleFigures, TheFinalBossDefeatClipChargesThenExplodes)
{
    eventBehavior* battle = MakeRoom();
    characterBehavior* player = MakeFigure("thePlayer");
    battle->thePlayer = player->get_gameObject();
    Prefab("bossDeathExplosion");
    Add<dieOfFateBehavior>(Prefab("DoFboss"));
    for (const char* sound : {"chargeSFX", "explosionSFX"})
        AddEngine(Make(sound), "AudioSource");

    characterBehavior* boss = MakeDemonBoss();
    // Stops the test if building the figure recorded a failure; the lines below would otherwise
    // use an incomplete boss.
    ASSERT_FALSE(HasFailure()) << "no controller for the final boss";
    TE::GameObject* figure = boss->get_gameObject();
    TE::ParticleSystem** charges[] = {&boss->bossChargeDeathChargeUp1, &boss->bossChargeDeathChargeUp2, &boss->bossChargeDeathChargeUp3};
    Frames(1);

    // Reads the native emission flag anew at each call. The first of the three charges stands for
    // all of them.
    auto charging = [&] { return ScriptingObjectToObject<::ParticleSystem>(boss->bossChargeDeathChargeUp1).emissionModule.enabled; };
    // The charges wait, not emitting, for the death.
    for (TE::ParticleSystem** charge : charges)
        (*charge)->set_enableEmission(false);
    // Makes sure the flag reads false to begin with, so that a true later on can come only from
    // the defeat.
    ASSERT_FALSE(charging());
    // The test calls nothing on the boss after this; the charge and the explosion have to come
    // from the clip as frames pass.
    Script([&] { boss->lastBossKilled(); });
    Frames(15); // 0.25 s
    EXPECT_EQ(StateOf(figure), "defeated");
    EXPECT_FALSE(charging()) << "charged before 0.3 s";
    Frames(6); // 0.35 s
    EXPECT_TRUE(charging()) << "no charge by 0.35 s";
    // The frames add up from the defeat: 15 + 6 + 72 = 93, or 1.55 s, and six more make 99, or
    // 1.65 s. A change to one count shifts all the checks after it.
    Frames(72); // 1.55 s
    EXPECT_FALSE(TE::Object::op_Implicit(TE::GameObject::Find(T("DoFboss(Clone)")))) << "exploded before 1.6 s";
    Frames(6); // 1.65 s
    TE::GameObject* fate = TE::GameObject::Find(T("DoFboss(Clone)"));
    ASSERT_TRUE(TE::Object::op_Implicit(fate)) << "no explosion by 1.65 s";
    EXPECT_FLOAT_EQ(fate->get_transform()->get_position().x, 1.1f);
    EXPECT_FLOAT_EQ(fate->get_transform()->get_position().y, 0.4f);
    Frames(1);
    // The clone is found in the same frame as the explosion, but the boss is looked for a frame
    // later, when its destruction has been carried out.
    EXPECT_FALSE(TE::Object::op_Implicit(TE::GameObject::Find(T("DemonBoss"))));
    EXPECT_EQ(ScriptArrayLength(TE::Object::FindObjectsOfType(TE::TypeOf<dieOfFateBehavior>())), 1u) << "exactly one die of fate";
}
