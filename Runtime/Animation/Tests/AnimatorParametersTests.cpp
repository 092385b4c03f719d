/*
 * Exercises parameter access and state requests directly on an AnimatorControlView, without an
 * Animator. Steered builds what the view points to: a controller constant, its memory, a binding
 * set and one request slot. Parameter calls are judged by their result codes, bad state requests
 * by the captured log. GotoState() leaves its request in the view, and since no test evaluates the
 * controller, the machine stays in Idle.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>
#include "Runtime/Animation/AnimatorParameters.h"
#include "Runtime/Animation/Kinetra/ControllerBuilder.h"
#include "Tools/TestMain/LogCapture.h"

using namespace kinetra;

namespace
{
const uint32_t kRunName = NameToID("Run");
const uint32_t kJump = NameToID("Jump");
const uint32_t kSpeed = NameToID("Speed");
const uint32_t kDriven = NameToID("Driven");
const uint32_t kIdle = NameToID("Idle");
const uint32_t kWalk = NameToID("Walk");
// As a time this means "not given": GotoState() leaves the current state alone, and a request for
// another state starts at 0.
const float kMinusInfinity = -std::numeric_limits<float>::infinity();

// One layer of Idle and Walk; a bool, a trigger, a float and a float that
// a clip curve drives.
class Steered
{
public:
    Steered()
    {
        ControllerDescription d;
        d.parameters = {{kRunName, kBoolType}, {kJump, kTriggerType}, {kSpeed, kFloatType}, {kDriven, kFloatType}};
        StateMachineDescription machine;
        machine.states = {MakeClipState(kIdle, 1, 0, true), MakeClipState(kWalk, 2, 1, true)};
        d.stateMachines = {machine};
        d.layers = {LayerDescription()};
        constant = BuildControllerConstant(d, blob);
        memory = CreateControllerMemory(*constant, heap);
        // One entry per parameter in declaration order. -1 leaves the parameter to the script; the
        // 0 marks Driven as written by a curve, so setting it is refused.
        bindings = {-1, -1, -1, 0};
        set.m_ParameterCount = 4;
        set.m_ParameterBindings = bindings.data();
        requests.resize(1);
        // The view and the set hold raw pointers into this object, so its vectors must not be
        // resized later, nor the object copied.
        view.constant = constant;
        view.memory = memory;
        view.set = &set;
        view.requests = requests.data();
    }
    // The destructor body runs before the members go, so heap is still there to take the memory
    // back.
    ~Steered() { DestroyControllerMemory(memory, heap); }

    StateMachineMemory& Machine() { return *memory->m_StateMachineMemory[0]; }

    memory::ChainedAllocator blob;
    memory::KinetraAllocator heap{kMemAnimation};
    ControllerConstant* constant = nullptr;
    ControllerMemory* memory = nullptr;
    AnimationSet set;
    std::vector<int32_t> bindings;
    std::vector<GotoStateRequest> requests;
    AnimatorControlView view;
};
} // namespace

TEST(AnimatorParameters, ResultCodes)
{
    Steered steered;
    struct Case
    {
        const char* name;
        uint32_t id;
        bool unbound;
        bool playingBack;
        ParameterResult expected;
    } cases[] = {
        {"bool", kRunName, false, false, kParameterDone},
        {"trigger", kJump, false, false, kParameterDone},
        {"a float is no bool", kSpeed, false, false, kParameterTypeMismatch},
        {"unknown", NameToID("Nobody"), false, false, kParameterMissing},
        {"unbound", kRunName, true, false, kParameterNotBound},
        {"curve-driven", kDriven, false, false, kParameterControlledByCurve},
        {"playing back", kRunName, false, true, kParameterPlayingBack},
    };
    for (const Case& c : cases)
    {
        // The copy keeps one case's null memory or playback flag from reaching the next. Parameter
        // values are still shared through the memory pointer, so Run reads true after the loop.
        AnimatorControlView view = steered.view;
        if (c.unbound)
            view.memory = nullptr;
        view.playingBack = c.playingBack;
        // Driven is a float, yet setting it as a bool expects kParameterControlledByCurve: the
        // curve check answers before the type check.
        EXPECT_EQ(SetParameterBool(view, c.id, true), c.expected) << c.name;
    }
    bool value = false;
    EXPECT_EQ(GetParameterBool(steered.view, kRunName, value), kParameterDone);
    EXPECT_TRUE(value);
    EXPECT_EQ(SetParameterFloat(steered.view, kSpeed, 2.0f), kParameterDone);
    EXPECT_EQ(SetParameterFloat(steered.view, kDriven, 2.0f), kParameterControlledByCurve);

    LogCapture log;
    ReportParameterError(kParameterMissing, "Nobody", 0);
    // A parameter that is not bound is no logged error, so the two reports leave one entry.
    ReportParameterError(kParameterNotBound, "Run", 0);
    EXPECT_NE(log.AllText().find("Parameter 'Nobody' does not exist."), std::string::npos) << log.AllText();
    EXPECT_EQ(log.Count(), 1u);
}

TEST(AnimatorParameters, PlayGoesToStatesByName)
{
    Steered steered;
    // Already in Idle with the default time: nothing changes.
    GotoState(steered.view, -1, kIdle, kMinusInfinity, 0, 0, 0);
    EXPECT_FALSE(steered.Machine().m_ActiveGotoState);
    // With time 0 it restarts.
    GotoState(steered.view, -1, kIdle, 0.0f, 0, 0, 0);
    EXPECT_TRUE(steered.Machine().m_ActiveGotoState);
    EXPECT_EQ(steered.requests[0].m_StateID, kIdle);
    GotoState(steered.view, 0, kWalk, kMinusInfinity, 0, 0, 0);
    EXPECT_EQ(steered.requests[0].m_StateID, kWalk);
    EXPECT_EQ(steered.requests[0].m_NormalizedTime, 0.0f);

    LogCapture log;
    // A NaN time costs one log entry and must not end up in the request, whose time stays 0.
    GotoState(steered.view, 0, kWalk, std::numeric_limits<float>::quiet_NaN(), 0, 0, 0);
    EXPECT_EQ(steered.requests[0].m_NormalizedTime, 0.0f);
    EXPECT_EQ(log.Count(), 1u) << log.AllText();
}

TEST(AnimatorParameters, LayerAndStateErrorsAreLogged)
{
    Steered steered;
    struct Case
    {
        const char* name;
        int layer;
        uint32_t state;
        std::vector<const char*> messages;
    } cases[] = {
        {"unknown state", -1, NameToID("Nowhere"), {"Animator.GotoState: State could not be found", "Invalid Layer Index"}},
        {"layer past the controller", 1, kIdle, {"Invalid Layer Index"}},
        {"state 0 on layer -1 is layer 0", -1, 0, {}},
    };
    // An unknown state on layer -1 logs twice: no layer is found for it, so the layer index stays
    // invalid as well.
    for (const Case& c : cases)
    {
        LogCapture log;
        GotoState(steered.view, c.layer, c.state, 0.5f, 0, 0, 0);
        EXPECT_EQ(log.Count(), c.messages.size()) << c.name << ": " << log.AllText();
        // Each search starts where the previous message was found, which checks their order too.
        size_t at = 0;
        for (const char* message : c.messages)
        {
            at = log.AllText().find(message, at);
            EXPECT_NE(at, std::string::npos) << c.name << ": " << message;
        }
    }
    AnimatorStateInfo info;
    EXPECT_TRUE(GetAnimatorStateInfo(steered.view, 0, false, info, 0));
    EXPECT_EQ(info.nameID, kIdle);
    EXPECT_TRUE(info.loop);
    // The requests above are only pending and no transition runs, so there is no next state to
    // describe.
    EXPECT_FALSE(GetAnimatorStateInfo(steered.view, 0, true, info, 0));
    EXPECT_FALSE(IsInTransition(steered.view, 0));
}
