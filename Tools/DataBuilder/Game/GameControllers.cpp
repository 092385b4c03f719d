/*
 * Turns a fixed table of controller, state and event specs into animation clips and animator
 * controllers. The table in GameControllerSpecs is put together from small helpers that give the
 * states of a battle figure, a run of held poses, or the timed calls of a sprite effect.
 * AddGameControllers walks it, makes a clip for each state through AddStateClip and wires the
 * states into one state machine on one layer. State order matters: state 0 is where a state with
 * exitToFirst goes back to.
 */
#include "Tools/DataBuilder/Game/GameControllers.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/AnimatorControllerBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include <string>

namespace GameData
{
namespace
{
// Effect frames change twelve times a second.
constexpr float kFrameTime = 1.0f / 12.0f;

// One switch call per frame, the first at time 0, then killMe one frame after the last switch when
// `endsItself` is set. With 4 frames the switches fall at 0, 1/12, 2/12 and 3/12 s and killMe at
// 4/12 s. `frames` indexes kSwitches unchecked, so it must not pass 6.
std::vector<ClipEventSpec> FrameEvents(int frames, bool endsItself)
{
    static const char* const kSwitches[] = {"switchToSprite1", "switchToSprite2", "switchToSprite3", "switchToSprite4",
        "switchToSprite5", "switchToSprite6"};
    std::vector<ClipEventSpec> events;
    for (int i = 0; i < frames; ++i)
        events.push_back({float(i) * kFrameTime, kSwitches[i]});
    if (endsItself)
        events.push_back({float(frames) * kFrameTime, "killMe"});
    return events;
}

// playerIdle has to stay first, since the charge, shoot, cast and hurt states exit to state 0.
// "defeated" neither loops nor exits, so a beaten figure stays in it.
std::vector<ControllerStateSpec> BattleStates(bool bossDeath)
{
    // The clip plays once, so both times have to lie within its 2.0 s. For other figures the list
    // stays empty.
    std::vector<ClipEventSpec> defeat;
    if (bossDeath)
        defeat = {{0.3f, "startCharge"}, {1.6f, "explode"}};
    return {
        {"playerIdle", 1.0f, true, false, {}},
        {"playerSpell1Charge", 0.5f, false, true, {}},
        {"playerSpell2Charge", 0.5f, false, true, {}},
        {"playerSpell1Shoot", 0.4f, false, true, {}},
        {"castDice", 0.5f, false, true, {}},
        {"playerHurt", 0.4f, false, true, {}},
        {"defeated", 2.0f, false, false, defeat},
    };
}

// These states neither loop nor exit, so nothing inside the controller leaves them: the change to
// the next pose has to come from outside.
std::vector<ControllerStateSpec> HeldStates(std::initializer_list<const char*> names)
{
    std::vector<ControllerStateSpec> states;
    for (const char* name : names)
        states.push_back({name, 0.5f, false, false, {}});
    return states;
}

AnimationClip* AddStateClip(DataFolderBuilder& builder, const std::string& file, const ControllerStateSpec& state)
{
    AnimationClipDescription clip;
    clip.name = state.name;
    clip.loopTime = state.loop;
    // The object stays active over the clip's length: the stand-in poses
    // need no curve of their own, the clip only its time and its events.
    ClipFloatCurve active;
    active.path = "";
    active.attribute = "m_IsActive";
    active.classID = 1;
    active.curve.AddKey(KeyframeTpl<float>(0.0f, 1.0f));
    // The key at the end is what gives the clip its length: for "defeated" the curve runs from 0
    // to 2.0 s at a constant 1.
    active.curve.AddKey(KeyframeTpl<float>(state.length, 1.0f));
    clip.floats = {active};
    for (const ClipEventSpec& spec : state.events)
    {
        AnimationEvent event;
        event.time = spec.time;
        event.functionName = spec.method;
        clip.events.push_back(event);
    }
    return AddAnimationClip(builder, file, clip);
}
} // namespace

const std::vector<ControllerSpec>& GameControllerSpecs()
{
    // Built on the first call and shared afterwards. Each self-ending effect clip is one frame
    // longer than the time of its killMe, so the call comes before the clip's end: "lightning"
    // calls it at 6/12 s of 7/12 s.
    static const std::vector<ControllerSpec> specs = {
        {"battleCharacter", BattleStates(false), {"transitionToSpell1", "transitionToSpell2", "backToIdle"}},
        {"DemonBoss", BattleStates(true), {"transitionToSpell1", "transitionToSpell2", "backToIdle"}},
        {"frontEndFigures",
            {{"frontEndPlayerCharge", 1.0f, true, false, {}}, {"playerSpell1Shoot", 0.4f, false, true, {}},
                {"playerHurt", 0.4f, false, true, {}}},
            {}},
        {"introHero",
            HeldStates({"waitOffScreen", "slideIn", "revealDie", "shockedPostImpact", "playerRecover", "playerBlownBackByDemon",
                "beginTeleport", "finishTeleport", "teleportSparkleMovement"}),
            {}},
        {"introDemon", HeldStates({"idle", "bossGrab", "bossPocketDie", "bossCurseWorld", "bossFlyAway"}), {}},
        {"spriteEffect",
            {{"attackUpCharge", 5 * kFrameTime, false, false, FrameEvents(4, true)},
                {"attackUpExplosion", 5 * kFrameTime, false, false, FrameEvents(4, true)},
                {"attackUpCast", 5 * kFrameTime, false, false, FrameEvents(4, true)},
                {"lightning", 7 * kFrameTime, false, false, FrameEvents(6, true)},
                // The crit blade stays until the attack takes it away.
                {"createBlades", 5 * kFrameTime, false, false, FrameEvents(4, false)}},
            {}},
        {"animatingBG", {{"animatingBG", 4.0f, true, false, {}}}, {}},
    };
    return specs;
}

std::map<std::string, AnimatorController*> AddGameControllers(DataFolderBuilder& builder, const std::string& file)
{
    std::map<std::string, AnimatorController*> controllers;
    for (const ControllerSpec& spec : GameControllerSpecs())
    {
        AnimatorControllerDescription description;
        description.name = spec.name;
        kinetra::StateMachineDescription machine;
        // Numbers states and clips alike: both lists grow by one per pass, so state i goes with
        // clip i. Leaving out one of the two pushes would shift every later state onto another's
        // clip.
        uint32_t index = 0;
        for (const ControllerStateSpec& state : spec.states)
        {
            description.clips.push_back(AddStateClip(builder, file, state));
            kinetra::StateDescription s = kinetra::MakeClipState(ClipBindingHash(state.name), index + 1, index, state.loop);
            if (state.exitToFirst)
            {
                kinetra::TransitionDescription back;
                back.destination = 0;
                // Exit time counts in clip lengths, so 1.0 lets playerHurt go back after its full
                // 0.4 s.
                back.conditions = {{kinetra::kConditionExitTime, 0, 0.0f, 1.0f}};
                s.transitions = {back};
            }
            machine.states.push_back(s);
            // States and parameters are identified by hash; their plain names go along in this
            // list.
            description.names.push_back(state.name);
            ++index;
        }
        for (const char* parameter : spec.boolParameters)
        {
            description.controller.parameters.push_back({ClipBindingHash(parameter), kinetra::kBoolType});
            description.names.push_back(parameter);
        }
        description.controller.stateMachines = {machine};
        description.controller.layers = {kinetra::LayerDescription()};
        // A controller that did not validate still gets its key, with a null pointer, so finding
        // the name is not enough: check the pointer too.
        controllers[spec.name] = AddAnimatorController(builder, file, description);
    }
    return controllers;
}
} // namespace GameData
