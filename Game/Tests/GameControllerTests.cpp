/*
 * Checks the animator controllers made by the data builder against the specs they come from, and
 * the events in those specs against the script classes that receive them. The first test builds
 * the controllers, copies their clips into plain records, and compares these with the specs and
 * with a table of expected events. The second needs no built data: it looks up the event methods
 * named in the specs on classes of the registered game assembly.
 */
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Game/GameAssembly.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/Game/GameControllers.h"

namespace
{
struct BuiltClip
{
    std::string name;
    // Pairs of time and method name, in the order the clip holds them.
    std::vector<std::pair<float, std::string>> events;
};

std::vector<BuiltClip> ClipsOf(AnimatorController& controller)
{
    std::vector<BuiltClip> clips;
    for (auto& pointer : controller.GetAnimationClips())
    {
        AnimationClip* clip = pointer;
        BuiltClip built;
        // A null clip still adds an empty record, so that record i keeps matching state i; the
        // name comparison in the test then reports the gap.
        if (clip != nullptr)
        {
            built.name = clip->GetName();
            for (const AnimationEvent& event : clip->GetEvents())
                built.events.emplace_back(event.time, event.functionName.c_str());
        }
        clips.push_back(built);
    }
    return clips;
}

std::vector<std::string> EventNames(const BuiltClip& clip)
{
    std::vector<std::string> names;
    for (const auto& event : clip.events)
        names.push_back(event.second);
    return names;
}
} // namespace

// Every controller validates against its clips, one clip per state in
// state order, and the clips carry the calls the scripts wait for.
TEST(GameControllers, EveryStatePlaysItsClipWithTheCallsTheScriptsWaitFor)
{
    DataFolderBuilder builder;
    std::map<std::string, AnimatorController*> controllers = GameData::AddGameControllers(builder, "resourcefolder.assets");
    ASSERT_EQ(controllers.size(), GameData::GameControllerSpecs().size());
    std::map<std::string, std::vector<BuiltClip>> clips;
    for (const GameData::ControllerSpec& spec : GameData::GameControllerSpecs())
    {
        // For a name the builder did not return, the lookup adds a null entry, which the assertion
        // turns into a failure that names the controller.
        AnimatorController* controller = controllers[spec.name];
        ASSERT_NE(controller, nullptr) << spec.name;
        clips[spec.name] = ClipsOf(*controller);
        // Fatal, because the loop below indexes the clips by state number and would read past the
        // end of a shorter list.
        ASSERT_EQ(clips[spec.name].size(), spec.states.size()) << spec.name;
        for (size_t i = 0; i < spec.states.size(); ++i)
            EXPECT_EQ(clips[spec.name][i].name, spec.states[i].name) << spec.name;
    }
    const std::vector<std::string> fourFrames = {"switchToSprite1", "switchToSprite2", "switchToSprite3", "switchToSprite4"};
    std::vector<std::string> fourThenEnd = fourFrames;
    fourThenEnd.push_back("killMe");
    const std::vector<std::string> sixThenEnd = {"switchToSprite1", "switchToSprite2", "switchToSprite3", "switchToSprite4",
        "switchToSprite5", "switchToSprite6", "killMe"};
    struct Expected
    {
        const char* controller;
        const char* clip;
        std::vector<std::string> events;
    };
    // Each event list is compared whole, so an extra, missing or reordered call fails. An empty
    // list demands a clip with no events.
    const Expected expected[] = {
        {"spriteEffect", "attackUpCharge", fourThenEnd},
        {"spriteEffect", "attackUpExplosion", fourThenEnd},
        {"spriteEffect", "attackUpCast", fourThenEnd},
        {"spriteEffect", "lightning", sixThenEnd},
        // The crit blade must outlive its clip.
        {"spriteEffect", "createBlades", fourFrames},
        {"DemonBoss", "defeated", {"startCharge", "explode"}},
        {"battleCharacter", "defeated", {}},
        {"battleCharacter", "playerHurt", {}},
    };
    for (const Expected& e : expected)
    {
        // Stays null when no clip has the name, and the assertion stops the test before it is
        // dereferenced. Were two clips to share the name, the later one would be checked.
        const BuiltClip* found = nullptr;
        for (const BuiltClip& clip : clips[e.controller])
            if (clip.name == e.clip)
                found = &clip;
        ASSERT_NE(found, nullptr) << e.controller << "/" << e.clip;
        EXPECT_EQ(EventNames(*found), e.events) << e.controller << "/" << e.clip;
        // Times must strictly rise, so two calls at the same moment fail. Starting at 1 leaves
        // nothing to compare for a list of none or one.
        for (size_t i = 1; i < found->events.size(); ++i)
            EXPECT_LT(found->events[i - 1].first, found->events[i].first) << e.controller << "/" << e.clip;
    }
    // The boss's death: the charge about 0.3 s in, the explosion about 1.6 s.
    const BuiltClip& defeat = clips["DemonBoss"].back();
    // The clip was taken by position, as the last one of "DemonBoss", so a state added after the
    // death would be measured here instead. The count is asserted first because both events are
    // then read by index.
    ASSERT_EQ(defeat.events.size(), 2u);
    EXPECT_NEAR(defeat.events[0].first, 0.3f, 1e-4f);
    EXPECT_NEAR(defeat.events[1].first, 1.6f, 1e-4f);
}

// The clip calls reach the scripts on the animator's object by name.
TEST(GameControllers, ClipCallsAreMethodsOfTheScriptsTheyReach)
{
    ScriptImage* image = RegisterGameAssembly();
    ASSERT_NE(image, nullptr);
    // "spriteEffect" is listed with two classes, and its calls must exist on both: a method added
    // to one alone fails for the other.
    const std::pair<const char*, const char*> receivers[] = {
        {"spriteEffect", "spriteAnimatorBehavior"},
        {"spriteEffect", "spriteEffectBehavior"},
        {"DemonBoss", "bossDeathBehavior"},
    };
    for (const auto& [controller, className] : receivers)
    {
        ScriptClass* klass = ScriptClassFromName(image, "", className);
        ASSERT_NE(klass, nullptr) << className;
        // Guards against an empty pass: with a renamed controller, or one whose states have no
        // events, the loops below would check nothing and the test would still succeed.
        int calls = 0;
        for (const GameData::ControllerSpec& spec : GameData::GameControllerSpecs())
        {
            // `controller` is a character pointer; the std::string makes this a comparison of
            // text, not of addresses.
            if (std::string(spec.name) != controller)
                continue;
            for (const GameData::ControllerStateSpec& state : spec.states)
                for (const GameData::ClipEventSpec& event : state.events)
                {
                    ++calls;
                    EXPECT_NE(ScriptClassFindMethod(klass, event.method, 0, 0), nullptr) << className << "." << event.method;
                }
        }
        EXPECT_GT(calls, 0) << controller;
    }
}
