/*
 * Drives the script-facing animation classes against real engine objects and checks that both
 * sides agree. Two fixtures each build a "Figure" with a child "Body", add a native component, and
 * keep both the native pointer and the managed object converted from it. Tests act mostly through
 * the managed object, then read the result from the native component, the body's local position,
 * the log or the raised exception. In the Animator tests parameters and play requests show their
 * effect after GetAnimatorManager()->Update, so a pass has to come between a call and the state
 * check. The legacy Animation tests run no pass and look at the states directly.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <string>
#include <vector>
#include <zlib.h>
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "ScriptApi/Animation/AnimatorApi.h"
#include "ScriptApi/Core/NativeValueWrappers.h"
#include "ScriptApi/Core/ValueWrapperBindings.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "ScriptApi/Core/Tests/ScriptComponentFixture.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/AnimatorControllerBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// The module takes its engine slot before the test process starts the
// engine, as the player's start-up does.
const bool g_AnimationInstalled = (InstallAnimationModule(), true);

namespace TE = TevloEngine;
// Seconds per simulated pass. The clips last one second, so at speed 1 a pass also advances
// normalised time by 1/30, about 0.0333.
constexpr float kFrame = 1.0f / 30.0f;

// CRC-32 over the bytes of the name without the terminator. The controller data is keyed by this
// value and the script side must produce the same one. Script structs hold it as a signed int,
// hence the int32_t casts in the tests.
uint32_t Hash(const char* name) { return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name)))); }

// A figure whose body Idle walks along x and Attack lifts along y; the bool
// "Attack" leads from Idle to Attack, the trigger "Hit" from Attack to Hit.
class AnimatorScriptApi : public ScriptComponentFixture
{
protected:
    // The base set-up runs first, then the controller is built, and only then the objects. Body
    // has to hang under the figure before the controller is assigned, because assignment binds the
    // animator and the clips address the child by the path "Body".
    void SetUp() override
    {
        ScriptComponentFixture::SetUp();
        AnimationClipDescription idle = Walk("idle", Vector3f(1, 0, 0));
        AnimationClipDescription attack = Walk("attack", Vector3f(0, 1, 0));
        AnimationClipDescription hit = Walk("hit", Vector3f(0, 0, 1));
        AnimatorControllerDescription description;
        description.name = "figure";
        // The order matters: the third argument of MakeClipState below picks the clip by its
        // position here, 0 for idle, 1 for attack, 2 for hit.
        description.clips = {AddAnimationClip(m_Builder, "sharedassets0.assets", idle),
            AddAnimationClip(m_Builder, "sharedassets0.assets", attack), AddAnimationClip(m_Builder, "sharedassets0.assets", hit)};
        description.controller.parameters = {{Hash("Attack"), kinetra::kBoolType}, {Hash("Hit"), kinetra::kTriggerType},
            {Hash("Speed"), kinetra::kFloatType}};
        kinetra::StateMachineDescription machine;
        machine.states = {kinetra::MakeClipState(Hash("Idle"), 1, 0, true), kinetra::MakeClipState(Hash("Attack"), 2, 1, true),
            kinetra::MakeClipState(Hash("Hit"), 3, 2, true)};
        kinetra::TransitionDescription toAttack;
        // Destinations are positions in machine.states, so 1 is Attack here and 2 is Hit below.
        toAttack.destination = 1;
        toAttack.conditions = {{kinetra::kConditionIf, Hash("Attack")}};
        kinetra::TransitionDescription toHit;
        toHit.destination = 2;
        toHit.conditions = {{kinetra::kConditionIf, Hash("Hit")}};
        machine.states[0].transitions = {toAttack};
        // Hit gets no transition of its own, so a test that has reached it can leave only by a
        // play call.
        machine.states[1].transitions = {toHit};
        description.controller.stateMachines = {machine};
        // A single default layer, which is the layer 0 that CurrentState asks about.
        description.controller.layers = {kinetra::LayerDescription()};
        controller = AddAnimatorController(m_Builder, "sharedassets0.assets", description);
        ASSERT_NE(controller, nullptr);

        GameObject& root = Make("Figure");
        GameObject& body = Make("Body");
        Parent(body, root);
        this->body = body.QueryTransform();
        std::string error;
        animator = static_cast<Animator*>(AddComponentFromName(root, "Animator", &error));
        ASSERT_NE(animator, nullptr) << error;
        animator->SetRuntimeAnimatorController(controller);
        // Tests call through this managed counterpart of the same native animator, so a change
        // made on one side must be visible on the other.
        script = reinterpret_cast<TE::Animator*>(ObjectToScriptingObject(animator));
        ASSERT_NE(script, nullptr);
    }

    // Builds a looping one-second clip that moves Body from the origin to direction. Each clip
    // uses its own axis, so the coordinate that grows tells which state is really playing.
    static AnimationClipDescription Walk(const char* name, const Vector3f& direction)
    {
        AnimationClipDescription clip;
        clip.name = name;
        clip.loopTime = true;
        ClipVector3Curve walk;
        walk.path = "Body";
        KeyframeTpl<Vector3f> from(0.0f, Vector3f(0, 0, 0)), to(1.0f, direction);
        // Both slopes equal the straight line between the keys, direction over one second, so the
        // curve has constant speed: at 0.2 s the body is at 0.2 times direction.
        from.outSlope = to.inSlope = direction;
        walk.curve.AddKey(from);
        walk.curve.AddKey(to);
        clip.positions = {walk};
        return clip;
    }

    // Answers 0 when the animator has no state information, so a missing state fails the
    // comparison with a name's hash instead of reading an unset struct.
    uint32_t CurrentState()
    {
        AnimatorStateInfo info;
        return animator->GetAnimatorStateInfo(0, false, info) ? info.nameID : 0;
    }

    static ScriptString* Text(const char* text) { return ScriptStringNew(text); }

    DataFolderBuilder m_Builder;
    AnimatorController* controller = nullptr;
    Animator* animator = nullptr;
    Transform* body = nullptr;
    TE::Animator* script = nullptr;
};
} // namespace

TEST_F(AnimatorScriptApi, NamesHashToTheirCrcAndNullOrEmptyToZero)
{
    // The last name is not ASCII: the script string has to be hashed over the same encoded bytes
    // that the literal holds, not over its characters.
    for (const char* name : {"Idle", "Base Layer.Idle", "Attack", "ÄÖ"})
        EXPECT_EQ(uint32_t(TE::Animator::StringToHash(Text(name))), Hash(name)) << name;
    EXPECT_EQ(TE::Animator::StringToHash(Text("")), 0);
    EXPECT_EQ(TE::Animator::StringToHash(nullptr), 0);

    // Filled by position. IsName accepts either of the first two hashes, the short name or the one
    // with the layer in front; the fifth is the tag and the sixth the loop flag.
    TE::AnimatorStateInfo state{int32_t(Hash("Idle")), int32_t(Hash("Base Layer.Idle")), 0.5f, 1.0f, int32_t(Hash("calm")), 1};
    EXPECT_TRUE(state.IsName(Text("Idle")));
    EXPECT_TRUE(state.IsName(Text("Base Layer.Idle")));
    EXPECT_FALSE(state.IsName(Text("Walk")));
    EXPECT_TRUE(state.IsTag(Text("calm")));
    EXPECT_TRUE(state.get_loop());
    // The transition's name and its user name are separate hashes, and the last check below makes
    // sure that one is not accepted for the other.
    TE::AnimatorTransitionInfo transition{int32_t(Hash("Idle -> Walk")), int32_t(Hash("go")), 0.25f};
    EXPECT_TRUE(transition.IsName(Text("Idle -> Walk")));
    EXPECT_TRUE(transition.IsUserName(Text("go")));
    EXPECT_FALSE(transition.IsUserName(Text("Idle -> Walk")));

    TE::AnimationInfo none{0, 0.5f};
    EXPECT_EQ(none.get_clip(), nullptr);
    EXPECT_EQ(none.get_weight(), 0.5f);
    // An id that matches no living object must give a null clip just as id 0 does, not an error.
    TE::AnimationInfo gone{-123456, 1.0f};
    EXPECT_EQ(gone.get_clip(), nullptr);
}

TEST_F(AnimatorScriptApi, ScriptsSteerTheStateMachineAndItMovesTheBody)
{
    EXPECT_EQ(ScriptingObjectToObjectOrNull<AnimatorController>(reinterpret_cast<ScriptingObjectPtr>(script->get_runtimeAnimatorController())),
        controller);
    // One pass in Idle moves the body to about x = 1/30, enough to show that the clip is applied
    // and not only that the state is set.
    GetAnimatorManager()->Update(kFrame);
    EXPECT_EQ(CurrentState(), Hash("Idle"));
    EXPECT_GT(body->GetLocalPosition().x, 0.0f);

    script->SetBool(Text("Attack"), true);
    // The state is read after two passes, so the test does not depend on which of them completes
    // the switch, and Attack has time to lift the body.
    GetAnimatorManager()->Update(kFrame);
    GetAnimatorManager()->Update(kFrame);
    EXPECT_EQ(CurrentState(), Hash("Attack"));
    EXPECT_GT(body->GetLocalPosition().y, 0.0f);

    script->SetTrigger(Text("Hit"));
    // Withdrawn before a pass could consume it. Had the trigger stayed set, Attack would leave for
    // Hit.
    script->ResetTrigger(Text("Hit"));
    GetAnimatorManager()->Update(kFrame);
    EXPECT_EQ(CurrentState(), Hash("Attack"));
    script->SetTrigger(Text("Hit"));
    GetAnimatorManager()->Update(kFrame);
    GetAnimatorManager()->Update(kFrame);
    EXPECT_EQ(CurrentState(), Hash("Hit"));
    EXPECT_GT(body->GetLocalPosition().z, 0.0f);

    // By name on any layer, and by hash from a given time.
    script->SetBool(Text("Attack"), false);
    // The bool is lowered beforehand because Idle would otherwise meet its condition again and go
    // back to Attack.
    script->PlayNameOnly(Text("Idle"));
    GetAnimatorManager()->Update(kFrame);
    EXPECT_EQ(CurrentState(), Hash("Idle"));
    // Hit has no transition leading back to it from Idle, so only the play call can explain the
    // state found afterwards.
    script->Play(int32_t(Hash("Hit")), 0, 0.5f);
    GetAnimatorManager()->Update(kFrame);
    AnimatorStateInfo info;
    ASSERT_TRUE(animator->GetAnimatorStateInfo(0, false, info));
    EXPECT_EQ(info.nameID, Hash("Hit"));
    // The pass that starts the state also advances it: 0.5 + 1/30 = 0.5333.
    EXPECT_NEAR(info.normalizedTime, 0.5f + kFrame, 1e-4f);
}

// A state left at its exit time hands its overshoot on as the next state's
// own time, but a held state (speed 0) starts at the transition's offset.
TEST_F(AnimatorScriptApi, AHeldStateEntersAtItsOffsetWhateverTheOvershoot)
{
    for (float speed : {1.0f, 0.0f})
    {
        SCOPED_TRACE(speed);
        AnimatorControllerDescription description;
        description.name = speed == 0.0f ? "held" : "moving";
        description.clips = {AddAnimationClip(m_Builder, "sharedassets0.assets", Walk("go", Vector3f(1, 0, 0)))};
        kinetra::StateMachineDescription machine;
        machine.states = {kinetra::MakeClipState(Hash("Go"), 1, 0, true), kinetra::MakeClipState(Hash("Stay"), 2, 0, true)};
        // The only difference between the two rounds that bears on the result; both states play
        // the same clip.
        machine.states[1].speed = speed;
        kinetra::TransitionDescription atExit;
        atExit.destination = 1;
        // Go is left once its normalised time passes 0.75, with no parameter involved.
        atExit.conditions = {{kinetra::kConditionExitTime, 0, 0.0f, 0.75f}};
        machine.states[0].transitions = {atExit};
        description.controller.stateMachines = {machine};
        description.controller.layers = {kinetra::LayerDescription()};
        AnimatorController* stepped = AddAnimatorController(m_Builder, "sharedassets0.assets", description);
        ASSERT_NE(stepped, nullptr);
        // Replacing the controller starts the machine afresh, so the second round begins in Go
        // again although the first one ended in Stay.
        animator->SetRuntimeAnimatorController(stepped);
        float played = 0.0f;
        // The bound of 100 passes ends the loop if the transition never comes; the assertion after
        // it then reports the failure.
        for (int i = 0; i < 100 && CurrentState() != Hash("Stay"); ++i)
        {
            // Steps of 0.2 never land on 0.75: the time runs 0.2, 0.4, 0.6, 0.8, and the fourth
            // pass overshoots.
            GetAnimatorManager()->Update(0.2f);
            played += 0.2f;
        }
        ASSERT_EQ(CurrentState(), Hash("Stay"));
        AnimatorStateInfo info;
        ASSERT_TRUE(animator->GetAnimatorStateInfo(0, false, info));
        // 0.6 → 0.8 of the one-second clip crossed 0.75 by 0.05.
        EXPECT_NEAR(played, 0.8f, 1e-4f);
        // At speed 1 Stay takes over 0.8 - 0.75 = 0.05. At speed 0 that remainder is dropped and
        // it stands at 0, the offset left at its default in atExit.
        EXPECT_NEAR(info.normalizedTime, speed == 0.0f ? 0.0f : 0.05f, 1e-4f);
    }
}

TEST_F(AnimatorScriptApi, ParameterMistakesWarnAndChangeNothing)
{
    GetAnimatorManager()->Update(kFrame);
    // Capture starts after the first pass, so what that pass logs is not counted towards the three
    // warnings.
    LogCapture log;
    // Three different mistakes: a name the controller lacks, a trigger call on a float parameter,
    // and a null name.
    script->SetBool(Text("Jump"), true);
    script->SetTrigger(Text("Speed"));
    script->SetBool(nullptr, true);
    EXPECT_GE(log.Count(), 3u);
    EXPECT_NE(log.AllText().find("Jump"), std::string::npos) << log.AllText();
    EXPECT_NE(log.AllText().find("Speed"), std::string::npos) << log.AllText();
    // Starts at -1 so that reading 0 proves GetFloat wrote the parameter's value, and that the
    // wrong trigger call left it untouched.
    float speed = -1.0f;
    EXPECT_EQ(animator->GetFloat(Hash("Speed"), speed), kParameterDone);
    EXPECT_EQ(speed, 0.0f);
    GetAnimatorManager()->Update(kFrame);
    EXPECT_EQ(CurrentState(), Hash("Idle"));
}

TEST_F(AnimatorScriptApi, ParameterAndStateCallsLeaveTheBindingAlone)
{
    // Bound when it got its controller: a parameter set before the first
    // pass (in Start, say) is taken.
    EXPECT_EQ(animator->SetBool(Hash("Attack"), true), kParameterDone);
    GetAnimatorManager()->Update(kFrame);
    GetAnimatorManager()->Update(kFrame);
    EXPECT_EQ(CurrentState(), Hash("Attack"));

    // A changed controller drops the bindings of a disabled animator, and
    // no call binds it again: they answer "not bound" and change nothing.
    animator->SetEnabled(false);
    MessageData none;
    animator->GetGameObject().SendMessageToComponents(kOnDidModifyAnimatorController, none);
    ASSERT_EQ(animator->GetControllerMemory(), nullptr);
    EXPECT_EQ(animator->SetBool(Hash("Attack"), false), kParameterNotBound);
    // Returns nothing to check, so its lack of effect shows later: the animator is still unbound
    // below, and after it is enabled again it starts in Idle, not in Hit.
    script->PlayName(Text("Hit"), -1, 0.0f);
    float speed = 0.0f;
    EXPECT_EQ(animator->SetFloat(Hash("Speed"), 1.0f), kParameterNotBound);
    EXPECT_EQ(animator->GetFloat(Hash("Speed"), speed), kParameterNotBound);
    EXPECT_EQ(animator->GetControllerMemory(), nullptr);

    // Enabled again, the next pass binds it from the start.
    animator->SetEnabled(true);
    GetAnimatorManager()->Update(kFrame);
    EXPECT_NE(animator->GetControllerMemory(), nullptr);
    EXPECT_EQ(CurrentState(), Hash("Idle"));
    EXPECT_EQ(animator->SetBool(Hash("Attack"), true), kParameterDone);
}

TEST_F(AnimatorScriptApi, PlayOnAFreshAnimatorIsKeptUntilItBinds)
{
    // Called before any pass has run. If the request were lost, the first pass would show the
    // start state Idle.
    script->PlayName(Text("Attack"), -1, 0.0f);
    GetAnimatorManager()->Update(kFrame);
    EXPECT_EQ(CurrentState(), Hash("Attack"));
}

TEST_F(AnimatorScriptApi, CallsOnADestroyedAnimatorRaiseNullReference)
{
    // Only the native component goes; the managed object in script remains and has to raise when
    // used. The animator member must not be touched after this.
    DestroyObjectChecked(animator, true);
    EXPECT_NE(RaisedBy([&] { script->SetBool(Text("Attack"), true); }).find("NullReferenceException"), std::string::npos);
    EXPECT_NE(RaisedBy([&] { script->PlayNameOnly(Text("Idle")); }).find("NullReferenceException"), std::string::npos);
}

namespace
{
// A legacy Animation component on a figure with two legacy clips, reached
// through the script classes.
class LegacyAnimationScriptApi : public ScriptComponentFixture
{
protected:
    // Adds the component first and gives it the clips afterwards. The states the tests look up
    // carry the clip names "walk" and "jump".
    void SetUp() override
    {
        ScriptComponentFixture::SetUp();
        GameObject& root = Make("Figure");
        GameObject& body = Make("Body");
        Parent(body, root);
        this->body = body.QueryTransform();
        std::string error;
        animation = static_cast<Animation*>(AddComponentFromName(root, "Animation", &error));
        ASSERT_NE(animation, nullptr) << error;
        AnimationClipDescription walk = AnimatorScriptApiWalk("walk", Vector3f(1, 0, 0));
        AnimationClipDescription jump = AnimatorScriptApiWalk("jump", Vector3f(0, 1, 0));
        AnimationClip* walkClip = AddLegacyAnimationClip(m_Builder, "sharedassets0.assets", walk, 2);
        animation->SetClips({walkClip, AddLegacyAnimationClip(m_Builder, "sharedassets0.assets", jump, 1)});
        // Names the clip that Play() without arguments starts; the tests rely on it being walk.
        animation->SetClip(walkClip);
        script = reinterpret_cast<TE::Animation*>(ObjectToScriptingObject(animation));
        ASSERT_NE(script, nullptr);
    }
    // The same straight one-second ramp as in the Animator fixture, but loopTime keeps its
    // default.
    static AnimationClipDescription AnimatorScriptApiWalk(const char* name, const Vector3f& direction)
    {
        AnimationClipDescription clip;
        clip.name = name;
        ClipVector3Curve walk;
        walk.path = "Body";
        KeyframeTpl<Vector3f> from(0.0f, Vector3f(0, 0, 0)), to(1.0f, direction);
        from.outSlope = to.inSlope = direction;
        walk.curve.AddKey(from);
        walk.curve.AddKey(to);
        clip.positions = {walk};
        return clip;
    }
    static ScriptString* Text(const char* text) { return ScriptStringNew(text); }

    DataFolderBuilder m_Builder;
    Animation* animation = nullptr;
    Transform* body = nullptr;
    TE::Animation* script = nullptr;
};
} // namespace

TEST_F(LegacyAnimationScriptApi, StatesByNameAndIndexAreOneManagedObjectEach)
{
    EXPECT_EQ(script->GetStateCount(), 2);
    TE::AnimationState* walk = script->get_Item(Text("walk"));
    ASSERT_NE(walk, nullptr);
    // Compares addresses: asking twice for a state must return the same managed object, so scripts
    // can compare states by reference.
    EXPECT_EQ(walk, script->GetState(Text("walk")));
    // The managed state holds the address of the native one, which is how its calls reach it.
    EXPECT_EQ(walk->m_Ptr, animation->GetState("walk"));
    EXPECT_EQ(script->GetState(Text("missing")), nullptr);
    for (int i = 0; i < script->GetStateCount(); ++i)
        EXPECT_NE(script->GetStateAtIndex(i), nullptr) << i;
    // An unknown name gives null, but a bad index raises. With two states the valid indices are 0
    // and 1, so -1 and 2 are the nearest ones outside.
    EXPECT_EQ(RaisedBy([&] { script->GetStateAtIndex(-1); }), "TevloEngine.TevloException: Animation State out of bounds!");
    EXPECT_EQ(RaisedBy([&] { script->GetStateAtIndex(2); }), "TevloEngine.TevloException: Animation State out of bounds!");
}

// An event a state delivers names that state to scripts; outside a
// delivery it names none.
TEST_F(LegacyAnimationScriptApi, AnEventNamesTheStateThatFiresIt)
{
    AnimationEventRecord record;
    TE::AnimationEvent* event = reinterpret_cast<TE::AnimationEvent*>(ScriptingObjectNew(GetCommonScriptingClasses().animationEvent));
    ASSERT_NE(event, nullptr);
    // The managed event only borrows the address of a record on this function's stack.
    event->m_Ptr = &record;
    EXPECT_EQ(event->get_animationState(), nullptr);
    record.animationState = animation->GetState("jump");
    EXPECT_EQ(event->get_animationState(), script->GetState(Text("jump")));
    // Detached before the record goes out of scope, so the managed object, which may live longer,
    // keeps no dangling address.
    event->m_Ptr = nullptr;
}

TEST_F(LegacyAnimationScriptApi, PlayCrossFadeSpeedAndWrapModeReachTheStates)
{
    EXPECT_TRUE(script->Play());
    // This reference and native below belong to states of the component, so they must not be used
    // once SetClips has emptied it.
    AnimationState& walk = *animation->GetState("walk");
    EXPECT_TRUE(walk.IsEnabled());
    TE::AnimationState* jump = script->GetState(Text("jump"));
    // Set through the managed state and read back from the native one, including a negative speed,
    // which must arrive with its sign.
    jump->set_speed(-2.0f);
    jump->set_wrapMode(TE::WrapMode::ClampForever);
    AnimationState& native = *animation->GetState("jump");
    EXPECT_EQ(native.GetSpeed(), -2.0f);
    EXPECT_EQ(native.GetWrapMode(), kWrapClampForever);
    // Both states take part now: jump is enabled and walk fades out instead of stopping at once.
    script->CrossFadeName(Text("jump"));
    EXPECT_TRUE(native.IsEnabled());
    EXPECT_TRUE(walk.IsFading());
    {
        LogCapture log;
        // A missing state is reported in the log with its name and raises no exception.
        script->CrossFade(Text("nothing"), 0.0f, TE::PlayMode::StopAll);
        EXPECT_TRUE(log.Contains("The animation state nothing could not be played because it couldn't be found!"));
    }
    // A state that goes takes its managed object's record with it.
    animation->SetClips({});
    // The managed object outlives its state with a cleared pointer, so the next call on it raises
    // instead of reaching freed memory.
    EXPECT_EQ(jump->m_Ptr, nullptr);
    EXPECT_EQ(RaisedBy([&] { jump->set_speed(1.0f); }), "System.NullReferenceException: GetRef");
}

TEST_F(LegacyAnimationScriptApi, TheEnumeratorWalksEveryState)
{
    // GetEnumerator's result is taken to the common script object first and from there to the
    // concrete enumerator, whose methods are called directly.
    auto* e = reinterpret_cast<TE::Animation::Enumerator*>(static_cast<ScriptObject*>(script->GetEnumerator()));
    ASSERT_NE(e, nullptr);
    std::vector<void*> seen;
    // The enumerator starts before the first state, so MoveNext has to come before each
    // get_Current. Native addresses are collected so the order can be compared with the
    // component's own indices.
    while (e->MoveNext())
        seen.push_back(static_cast<TE::AnimationState*>(e->get_Current())->m_Ptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], animation->GetStateAtIndex(0));
    EXPECT_EQ(seen[1], animation->GetStateAtIndex(1));
    // The loop above ran until MoveNext returned false; after Reset it must find a first state
    // again.
    e->Reset();
    EXPECT_TRUE(e->MoveNext());
}
