/*
 * Builds the figure in dependency order. The sprites come first because the idle clip's reference
 * keys store their instance IDs, then the two clips, then the controller description that takes
 * the clips and ties states, parameters and conditions together by hashed names. The game objects
 * come last, with the controller assigned to the animator. A null sprite ends the work before any
 * clip is made, while the later null check only skips setting up the components: what was created
 * by then stays in the builder.
 */
#include "Tools/DataBuilder/AnimatedSpriteSceneBuilder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/AnimatorControllerBuilder.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

namespace
{
constexpr int kSpriteClassID = 213;
constexpr int kSpriteRendererClassID = 212;

// Makes a straight, even path for "Body" from the origin. Both inner slopes equal the average
// speed, to / length, so the cubic between the keys is a line: (0, 2, 0) over 0.5 s gives a y
// slope of 4. `length` is a divisor and must not be zero.
ClipVector3Curve Move(const Vector3f& to, float length)
{
    ClipVector3Curve c;
    c.path = "Body";
    KeyframeTpl<Vector3f> a(0.0f, Vector3f(0, 0, 0)), b(length, to);
    a.outSlope = b.inSlope = to / length;
    c.curve.AddKey(a);
    c.curve.AddKey(b);
    return c;
}

// The sprite is created by class ID and handled only as a NamedObject. Null means that the builder
// gave no object or one of another type.
NamedObject* AddSprite(DataFolderBuilder& builder, const std::string& file, const char* name)
{
    auto* sprite = dynamic_cast<NamedObject*>(builder.CreateObject(file, kSpriteClassID));
    if (sprite != nullptr)
    {
        sprite->Reset();
        sprite->SetName(name);
    }
    return sprite;
}
} // namespace

void AddAnimatedSpriteScene(DataFolderBuilder& builder, const std::string& sceneFile, const std::string& assetFile)
{
    NamedObject* frames[2] = {AddSprite(builder, assetFile, "frame0"), AddSprite(builder, assetFile, "frame1")};
    if (frames[0] == nullptr || frames[1] == nullptr)
        return;

    AnimationClipDescription idle;
    idle.name = "idle";
    idle.loopTime = true;
    idle.positions = {Move(Vector3f(1, 0, 0), 1.0f)};
    ClipReferenceCurve sprite;
    sprite.path = "Body";
    sprite.attribute = "m_Sprite";
    sprite.classID = kSpriteRendererClassID;
    // The last reference key reaches one sample past 0.5 s, but the position curve ends at 1 s, so
    // the clip lasts 1 s and "frame1" fills its second half.
    sprite.keys = {{0.0f, frames[0]->GetInstanceID()}, {0.5f, frames[1]->GetInstanceID()}};
    idle.references = {sprite};
    AnimationClipDescription attack;
    attack.name = "attack";
    attack.positions = {Move(Vector3f(0, 2, 0), 0.5f)};
    ClipFloatCurve fade;
    fade.path = "Body";
    fade.attribute = "m_Color.a";
    fade.classID = kSpriteRendererClassID;
    Keyframe opaque(0.0f, 1.0f), clear(0.5f, 0.0f);
    // The slope is (0 - 1) / 0.5 = -2, which makes the fade linear: alpha is 0.5 at 0.25 s.
    opaque.outSlope = clear.inSlope = -2.0f;
    fade.curve.AddKey(opaque);
    fade.curve.AddKey(clear);
    attack.floats = {fade};

    AnimatorControllerDescription description;
    description.name = "figure";
    description.clips = {AddAnimationClip(builder, assetFile, idle), AddAnimationClip(builder, assetFile, attack)};
    description.names = {"Idle", "Attack", "Hit"};
    // One ID serves the bool parameter, the state and the condition that tests the parameter,
    // since all three are called "Attack".
    const uint32_t attackID = kinetra::NameToID("Attack");
    description.controller.parameters = {{attackID, kinetra::kBoolType}, {kinetra::NameToID("Hit"), kinetra::kTriggerType}};
    kinetra::StateMachineDescription machine;
    machine.states = {kinetra::MakeClipState(kinetra::NameToID("Idle"), 1, 0, true),
        kinetra::MakeClipState(attackID, 2, 1, false)};
    // Destinations are positions in machine.states, so 0 is Idle and 1 is Attack; reordering the
    // states means changing both.
    kinetra::TransitionDescription toAttack;
    toAttack.destination = 1;
    toAttack.conditions = {{kinetra::kConditionIf, attackID}};
    kinetra::TransitionDescription back;
    back.destination = 0;
    back.conditions = {{kinetra::kConditionExitTime, 0, 0, 1.0f}};
    machine.states[0].transitions = {toAttack};
    machine.states[1].transitions = {back};
    description.controller.stateMachines = {machine};
    description.controller.layers = {kinetra::LayerDescription()};
    AnimatorController* controller = AddAnimatorController(builder, assetFile, description);

    Transform* root = AddSceneGameObject(builder, sceneFile, "Figure", nullptr);
    Transform* body = AddSceneGameObject(builder, sceneFile, "Body", root);
    auto* renderer = dynamic_cast<Component*>(builder.CreateObject(sceneFile, kSpriteRendererClassID));
    auto* animator = dynamic_cast<Animator*>(builder.CreateObject(sceneFile, Animator::kClassID));
    if (controller == nullptr || body == nullptr || renderer == nullptr || animator == nullptr)
        return;
    renderer->Reset();
    // As a component added in a scene: its one empty material slot.
    if (auto* added = dynamic_cast<Renderer*>(renderer))
        added->SetMaterialCount(1);
    body->GetGameObjectPtr()->AppendComponentNoNotify(*renderer);
    animator->Reset();
    // Assigned after Reset, so that resetting the animator cannot undo it.
    animator->SetRuntimeAnimatorController(controller);
    root->GetGameObjectPtr()->AppendComponentNoNotify(*animator);
}
