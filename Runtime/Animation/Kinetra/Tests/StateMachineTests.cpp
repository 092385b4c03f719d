/*
 * Steps small controllers frame by frame and checks which state they reach and at what normalized
 * time. Controller builds five states, Idle at index 0 and B to E at 1 to 4, and hands the machine
 * to a test's edit function, which adds the transitions or changes the test is about. On and
 * AtExit make transitions that fire on a parameter or on the play position. Two tests do no
 * stepping and call EvaluateTransitionConditions directly. Times are fractions of a state's
 * length, so 0.1 s counts 0.1 in Idle but 0.05 in B.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <vector>
#include "Runtime/Animation/Kinetra/Tests/ControllerTestSupport.h"

using namespace kinetra;
using namespace kinetra_test;

namespace
{
const uint32_t kIdle = NameToID("Idle");
const uint32_t kB = NameToID("B");
const uint32_t kC = NameToID("C");
const uint32_t kD = NameToID("D");
const uint32_t kE = NameToID("E");
// From here on the names are parameters; kWalk is a bool in these tests and no state goes by it.
const uint32_t kFire = NameToID("Fire");
const uint32_t kGo = NameToID("Go");
const uint32_t kWalk = NameToID("Walk");
const uint32_t kLate = NameToID("Late");
const uint32_t kJump = NameToID("Jump");
const uint32_t kUnused = NameToID("Unused");
const uint32_t kSpeed = NameToID("Speed");
const uint32_t kCount = NameToID("Count");

// The destination is an index into the machine's states, not a name ID. A duration of 0 finishes
// in the frame it starts, and the default atomic keeps other transitions from interrupting.
TransitionDescription On(uint32_t parameter, uint32_t destination, float duration = 0.0f, bool atomic = true)
{
    TransitionDescription t;
    t.conditions = {{kConditionIf, parameter}};
    t.destination = destination;
    t.duration = duration;
    t.atomic = atomic;
    return t;
}

TransitionDescription AtExit(float exitTime, uint32_t destination, float duration = 0.0f)
{
    TransitionDescription t;
    t.conditions = {{kConditionExitTime, 0, 0.0f, exitTime}};
    t.destination = destination;
    t.duration = duration;
    return t;
}

// Idle (clip 0, 1 s, looping) and B..E (clip 1, 2 s), bool parameters for
// each transition, two triggers, a float and an int.
ControllerDescription Controller(std::function<void(StateMachineDescription&)> edit)
{
    ControllerDescription d;
    for (uint32_t id : {kFire, kGo, kWalk, kLate})
        d.parameters.push_back({id, kBoolType});
    d.parameters.push_back({kJump, kTriggerType});
    d.parameters.push_back({kUnused, kTriggerType});
    d.parameters.push_back({kSpeed, kFloatType});
    // The last value is what the int starts with, so tests can rely on Count being 2 without
    // setting it.
    d.parameters.push_back({kCount, kIntType, 0, 2});
    StateMachineDescription machine;
    machine.states = {MakeClipState(kIdle, 100, 0, true)};
    for (uint32_t id : {kB, kC, kD, kE})
        machine.states.push_back(MakeClipState(id, 101, 1, true));
    // Runs once the five states exist and before the machine is copied into d; a later change to
    // it would not reach the controller.
    edit(machine);
    d.stateMachines = {machine};
    d.layers = {LayerDescription()};
    return d;
}

// Indexed by clip: Idle's clip 0 lasts 1 s, and clip 1, shared by the other states, 2 s.
const std::vector<float> kClipLengths = {1.0f, 2.0f};
} // namespace

TEST(StateMachine, ExitTimeConditions)
{
    struct Case
    {
        // Exit times below 1 recur in later loops: 0.05 fires between 0.9 and 1.1 because 1.05 was
        // passed, with an overshoot of 0.05. An exit time of 2.5 is a single point in the total
        // play time, so going from 3.4 to 3.6 does not fire it.
        float exitTime, previous, now;
        bool fires;
        float overshoot;
    } cases[] = {
        {0.75f, 0.7f, 0.8f, true, 0.05f},
        {0.75f, 0.9f, 1.1f, false, 0},
        {0.05f, 0.9f, 1.1f, true, 0.05f},
        {0.95f, 0.9f, 1.1f, true, 0.15f},
        {1.0f, 0.9f, 1.1f, true, 0.1f},
        {2.5f, 2.4f, 2.6f, true, 0.1f},
        {2.5f, 2.6f, 2.7f, false, 0},
        {2.5f, 3.4f, 3.6f, false, 0},
    };
    memory::ChainedAllocator blob;
    for (const Case& c : cases)
    {
        ControllerDescription d = Controller([&](StateMachineDescription& m) { m.states[0].transitions = {AtExit(c.exitTime, 1)}; });
        ControllerConstant* constant = BuildControllerConstant(d, blob);
        const TransitionConstant& transition = *constant->m_StateMachineArray[0]->m_StateConstantArray[0]->m_TransitionConstantArray[0];
        ConditionContext context;
        context.m_PreviousTime = c.previous;
        context.m_Time = c.now;
        // Starts at a value no row expects, so a row that fires without writing its overshoot
        // fails the check below.
        float overshoot = -1.0f;
        EXPECT_EQ(EvaluateTransitionConditions(transition, context, constant->m_Values.Get(), overshoot), c.fires)
            << c.exitTime << " from " << c.previous << " to " << c.now;
        if (c.fires)
        {
            EXPECT_NEAR(overshoot, c.overshoot, 1e-5f) << c.exitTime << " from " << c.previous << " to " << c.now;
        }
    }
}

TEST(StateMachine, ConditionsReadOnlyTheirParametersOwnType)
{
    // The rows are judged with Fire true, Go false, Speed 0.75 and Count 2. A condition that does
    // not suit its parameter's type fails either way: IfNot on an int is as false as If on a
    // float. Equality is for ints, so Speed at exactly 0.75 still does not equal 0.75.
    struct Case
    {
        const char* name;
        std::vector<ConditionDescription> conditions;
        bool holds;
    } cases[] = {
        {"no conditions never fire", {}, false},
        {"true bool", {{kConditionIf, kFire}}, true},
        {"false bool with IfNot", {{kConditionIfNot, kGo}}, true},
        {"a float tested as a bool", {{kConditionIf, kSpeed}}, false},
        {"an int tested as a bool", {{kConditionIfNot, kCount}}, false},
        {"float greater", {{kConditionGreater, kSpeed, 0.5f}}, true},
        {"int less", {{kConditionLess, kCount, 2.5f}}, true},
        {"a bool compared as a number", {{kConditionGreater, kFire, 0.5f}}, false},
        {"int equals", {{kConditionEquals, kCount, 2.0f}}, true},
        {"int not equal", {{kConditionNotEqual, kCount, 2.0f}}, false},
        {"a float tested for equality", {{kConditionEquals, kSpeed, 0.75f}}, false},
        {"unknown parameter", {{kConditionIf, NameToID("Nobody")}}, false},
        {"mode 0", {{0, kFire}}, false},
        {"mode 8", {{8, kFire}}, false},
        {"all must hold", {{kConditionIf, kFire}, {kConditionIf, kGo}}, false},
    };
    for (const Case& c : cases)
    {
        TransitionDescription t;
        t.conditions = c.conditions;
        t.destination = 1;
        TestController controller(Controller([&](StateMachineDescription& m) { m.states[0].transitions = {t}; }), kClipLengths);
        controller.SetBool(kFire, true);
        controller.SetFloat(kSpeed, 0.75f);
        const TransitionConstant& transition =
            *controller.Constant().m_StateMachineArray[0]->m_StateConstantArray[0]->m_TransitionConstantArray[0];
        ConditionContext context;
        context.m_Values = controller.Memory().m_Values.Get();
        float overshoot;
        EXPECT_EQ(EvaluateTransitionConditions(transition, context, controller.Constant().m_Values.Get(), overshoot), c.holds) << c.name;
    }
}

TEST(StateMachine, ExitTimeReturnsToIdleAndKeepsTheOvershoot)
{
    // B plays a 2 s clip once and goes back to Idle at normalized time 0.75.
    TestController controller(Controller([](StateMachineDescription& m) {
        m.defaultState = 1;
        m.states[1].transitions = {AtExit(0.75f, 0)};
    }), kClipLengths);
    int frames = 0;
    // The limit of 100 ends the loop if the exit is never taken.
    while (controller.Machine().m_CurrentStateIndex == 1 && frames < 100)
    {
        controller.Step(0.2f);
        ++frames;
    }
    // 0.1 of normalized time per frame: 0.7 → 0.8 crosses on frame 8.
    EXPECT_EQ(frames, 8);
    EXPECT_FALSE(controller.Machine().m_InTransition);
    EXPECT_NEAR(controller.Machine().m_CurrentStatePreviousTime, 0.1f, 1e-4f); // 0.05 of 2 s into a 1 s clip
    controller.Step(0.2f);
    EXPECT_NEAR(controller.Machine().m_CurrentStatePreviousTime, 0.3f, 1e-4f);
}

TEST(StateMachine, PriorityAndInterruption)
{
    // Walk starts Idle's transition 2 towards state 3, and a second parameter then tries to break
    // in. An own transition needs a lower index to get in, an any-state one does not, and an
    // atomic transition keeps even index 0 out.
    struct Case
    {
        const char* name;
        bool atomic;
        uint32_t second;
        uint32_t expectedNext;
        bool interrupted;
    } cases[] = {
        {"a lower own index interrupts", false, kFire, 1, true},
        {"the next lower index interrupts", false, kGo, 2, true},
        {"a higher own index does not", false, kLate, 3, false},
        {"any-state interrupts", false, kJump, 4, true},
        {"an atomic transition is never interrupted", true, kFire, 3, false},
    };
    for (const Case& c : cases)
    {
        TestController controller(Controller([&](StateMachineDescription& m) {
            m.states[0].transitions = {On(kFire, 1, 0.5f), On(kGo, 2, 0.5f), On(kWalk, 3, 0.5f, c.atomic), On(kLate, 1, 0.5f)};
            m.anyStateTransitions = {On(kJump, 4, 0.5f)};
        }), kClipLengths);
        controller.SetBool(kWalk, true);
        controller.Step(0.1f);
        ASSERT_TRUE(controller.Machine().m_InTransition) << c.name;
        EXPECT_EQ(controller.Machine().m_NextStateIndex, 3u) << c.name;
        EXPECT_EQ(controller.Machine().m_TransitionId, 2u) << c.name;
        controller.SetBool(c.second, true);
        // The blend lasts 0.5 of Idle's 1 s and this frame takes it only 0.1 s further, so it is
        // still running when the second parameter is seen.
        controller.Step(0.1f);
        EXPECT_EQ(controller.Machine().m_NextStateIndex, c.expectedNext) << c.name;
        EXPECT_EQ(controller.Machine().m_InInterruptedTransition, c.interrupted) << c.name;
    }
}

TEST(StateMachine, AnyStateBeatsOwnAndLowerIndexWins)
{
    auto edit = [](StateMachineDescription& m) {
        // Go comes first among Idle's own transitions and still loses to the any-state pair. Both
        // of that pair fire on the same bool, so the lower index decides for state 3 over 4.
        m.states[0].transitions = {On(kGo, 1), On(kFire, 2)};
        m.anyStateTransitions = {On(kFire, 3), On(kFire, 4)};
    };
    TestController both(Controller(edit), kClipLengths);
    both.SetBool(kFire, true);
    both.SetBool(kGo, true);
    both.Step(0.1f);
    EXPECT_EQ(both.Machine().m_CurrentStateIndex, 3u);

    // With Fire false no any-state transition applies, and Idle's own Go gets its turn.
    TestController own(Controller(edit), kClipLengths);
    own.SetBool(kGo, true);
    own.Step(0.1f);
    EXPECT_EQ(own.Machine().m_CurrentStateIndex, 1u);
}

TEST(StateMachine, TriggerStaysSetUntilItsTransitionEnds)
{
    TestController controller(Controller([](StateMachineDescription& m) { m.states[0].transitions = {On(kJump, 1, 0.25f)}; }),
        kClipLengths);
    controller.SetBool(kJump, true);
    // No transition tests this trigger, so nothing uses it up and it must still be set at the end.
    controller.SetBool(kUnused, true);
    // 0.1 s of a 1 s state per frame over a 0.25 transition: 0, 0.4, 0.8, 1.2.
    const bool expectedInTransition[] = {true, true, true, false};
    for (int frame = 0; frame < 4; ++frame)
    {
        controller.Step(0.1f);
        EXPECT_EQ(controller.Machine().m_InTransition, expectedInTransition[frame]) << frame;
        // The trigger goes back to false in the frame that ends the blend, not in the one that
        // starts it, so one array of expected values serves both checks.
        EXPECT_EQ(controller.GetBool(kJump), expectedInTransition[frame]) << frame;
    }
    EXPECT_EQ(controller.Machine().m_CurrentStateIndex, 1u);
    EXPECT_TRUE(controller.GetBool(kUnused));
    EXPECT_FLOAT_EQ(controller.Output().m_BlendFactor, 1.0f);
}

TEST(StateMachine, ZeroDurationCompletesInTheSameFrame)
{
    TestController controller(Controller([](StateMachineDescription& m) { m.states[0].transitions = {On(kFire, 2)}; }), kClipLengths);
    controller.SetBool(kFire, true);
    controller.Step(0.1f);
    EXPECT_FALSE(controller.Machine().m_InTransition);
    EXPECT_EQ(controller.Machine().m_CurrentStateIndex, 2u);
    EXPECT_FLOAT_EQ(controller.Output().m_BlendFactor, 1.0f);
}

TEST(StateMachine, SelfTransitionsNeedTheirFlag)
{
    for (bool toSelf : {false, true})
    {
        TestController controller(Controller([&](StateMachineDescription& m) {
            TransitionDescription t = On(kFire, 0);
            t.canTransitionToSelf = toSelf;
            t.offset = 0.25f;
            m.states[0].transitions = {t};
        }), kClipLengths);
        controller.Step(0.5f);
        controller.SetBool(kFire, true);
        controller.Step(0.1f);
        // Without the flag the transition is ignored and Idle plays on, 0.5 + 0.1 = 0.6. With it
        // Idle restarts at the offset of 0.25, and this frame's 0.1 s is not added.
        EXPECT_NEAR(controller.Machine().m_CurrentStatePreviousTime, toSelf ? 0.25f : 0.6f, 1e-5f) << toSelf;
    }
}

TEST(StateMachine, NegativeSpeedReversesWithTheSameDuration)
{
    TestController controller(Controller([](StateMachineDescription& m) { m.states[1].speed = -1.0f; m.defaultState = 1; }),
        kClipLengths);
    controller.Step(0.5f);
    // Reverse play shows in the leaf's flag alone: the duration stays positive and the time still
    // runs forward, 0.5 s of 2 s giving 0.25.
    EXPECT_FLOAT_EQ(controller.Machine().m_CurrentStateDuration, 2.0f);
    EXPECT_FLOAT_EQ(controller.Machine().m_CurrentStatePreviousTime, 0.25f);
    const LeafList& list = controller.Output().m_Current.m_Lists[0];
    ASSERT_EQ(list.m_Count, 1u);
    EXPECT_TRUE(list.m_Reverse[0]);
    EXPECT_EQ(list.m_ClipIndex[0], 1);
}

TEST(StateMachine, ZeroSpeedHoldsTheStateWithoutNaN)
{
    TestController controller(Controller([](StateMachineDescription& m) {
        m.states[0].speed = 0.0f;
        m.states[0].transitions = {AtExit(0.5f, 1)};
    }), kClipLengths);
    for (int i = 0; i < 5; ++i)
        controller.Step(0.1f);
    EXPECT_EQ(controller.Machine().m_CurrentStateIndex, 0u);
    // The exact comparison also fails on NaN, which equals nothing. A time that stays at 0 cannot
    // reach the exit at 0.5 either.
    EXPECT_EQ(controller.Machine().m_CurrentStatePreviousTime, 0.0f);
}

// The exit overshoot carries into the destination as its own time, except
// into a held state (speed 0), which starts at the transition's offset.
TEST(StateMachine, TheExitOvershootStartsTheDestinationUnlessItIsHeld)
{
    for (float speed : {1.0f, 0.0f})
    {
        TestController controller(Controller([speed](StateMachineDescription& m) {
            m.defaultState = 1;
            // AtExit leaves the offset at its default, and the held state is expected to start
            // there, at 0.
            m.states[1].transitions = {AtExit(0.75f, 2)};
            m.states[2].speed = speed;
        }), kClipLengths);
        for (int i = 0; i < 8; ++i)
            controller.Step(0.2f);
        // 0.7 → 0.8 crossed 0.75 by 0.05 of B's 2 s: 0.1 s into C (2 s).
        ASSERT_EQ(controller.Machine().m_CurrentStateIndex, 2u) << speed;
        EXPECT_NEAR(controller.Machine().m_CurrentStatePreviousTime, speed == 0.0f ? 0.0f : 0.05f, 1e-5f) << speed;
    }
}

TEST(StateMachine, GotoRequestSwitchesInTheSameFrame)
{
    TestController controller(Controller([](StateMachineDescription&) {}), kClipLengths);
    GotoStateRequest& request = controller.Request();
    request.m_StateID = kC;
    request.m_NormalizedTime = 0.2f;
    // Marks the request as pending. The step that carries it out clears the flag, so a further
    // request has to set it again.
    controller.Machine().m_ActiveGotoState = true;
    controller.Step(0.1f);
    EXPECT_EQ(controller.Machine().m_CurrentStateIndex, 2u);
    EXPECT_FALSE(controller.Machine().m_ActiveGotoState);
    // 0.2 plus 0.1 s of the 2 s clip.
    EXPECT_NEAR(controller.Machine().m_CurrentStatePreviousTime, 0.25f, 1e-5f);

    // An unknown state stays pending without harm.
    request.m_StateID = NameToID("Nowhere");
    controller.Machine().m_ActiveGotoState = true;
    controller.Step(0.1f);
    EXPECT_TRUE(controller.Machine().m_ActiveGotoState);
    EXPECT_EQ(controller.Machine().m_CurrentStateIndex, 2u);
}

TEST(StateMachine, AStateWithoutTreePlaysNothing)
{
    // A blend tree index of -1 means no tree, so no clip reaches the leaf list and the motion
    // set's automatic weight is 0.
    TestController controller(Controller([](StateMachineDescription& m) { m.states[0].motionSets[0].blendTree = -1; }), kClipLengths);
    controller.Step(0.25f);
    EXPECT_EQ(controller.Output().m_Current.m_Lists[0].m_Count, 0u);
    EXPECT_EQ(controller.Machine().m_MotionSetAutoWeightArray[0], 0.0f);
    // Duration 0 advances as if it were 1 s.
    EXPECT_FLOAT_EQ(controller.Machine().m_CurrentStatePreviousTime, 0.25f);
}
