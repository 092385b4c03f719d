/*
 * Checks the internal call table from both ends: the slots through which the engine classes ask
 * for functions, and the groups in which the engine registers them. The two sides spell names
 * differently, since slots carry a parameter list and registrations don't, so the tests check each
 * spelling and that lookup bridges them. The remaining tests compare class layouts with their
 * registration and tie selected names to their exact functions.
 */
#include <gtest/gtest.h>
#include <set>
#include <string>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "ScriptApi/Core/NativeValueWrappers.h"
#include "ScriptApi/Core/TevloEngineAssembly.h"
#include "ScriptApi/Core/Tests/InternalCallHelpers.h"
#include "ScriptApi/Core/ValueWrapperBindings.h"

TEST(InternalCalls, EveryCallOfTheEngineClassesResolves)
{
    using SlotList = ScriptInternalCallSlot* const* (*)(size_t&);
    const SlotList lists[] = {&TevloEngine::GetWrapperInternalCallSlots};
    for (SlotList list : lists)
    {
        size_t count = 0;
        ScriptInternalCallSlot* const* slots = list(count);
        // An empty list would let the loop below pass without checking anything.
        ASSERT_GT(count, 0u);
        for (size_t i = 0; i < count; ++i)
        {
            SCOPED_TRACE(slots[i]->name);
            // The slots ask with the parameter list; the engine registers without.
            EXPECT_NE(std::string(slots[i]->name).find('('), std::string::npos);
            // Looked up with the parameter list still attached, so the lookup has to match it to
            // the shorter registered name.
            EXPECT_NE(ScriptLookupInternalCall(slots[i]->name), nullptr);
            EXPECT_NE(ScriptResolveInternalCall(*slots[i]), nullptr);
        }
    }
}

TEST(InternalCalls, RegisteredNamesAreUniqueAndWithoutParameterLists)
{
    int groupCount = 0;
    const InternalCallGroup* groups = GetInternalCallGroups(groupCount);
    // One set for all groups, so a name repeated in two different groups is caught too.
    std::set<std::string> names;
    for (int g = 0; g < groupCount; ++g)
        for (int i = 0; i < groups[g].count; ++i)
        {
            std::string name = groups[g].entries[i].name;
            // insert reports false in `second` when the name is already present.
            EXPECT_TRUE(names.insert(name).second) << name;
            EXPECT_EQ(name.find('('), std::string::npos) << name;
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            EXPECT_EQ(name.rfind("TevloEngine.", 0), 0u) << name;
            EXPECT_NE(groups[g].entries[i].function, nullptr) << name;
        }
}

TEST(InternalCalls, EngineClassLayoutsMatchTheirRegistration)
{
    ScriptImage* image = RegisterTevloEngineAssembly();
    ASSERT_NE(image, nullptr);
    RtString error;
    // The check fills `error`, which is printed if it fails.
    EXPECT_TRUE(ScriptImageCheckLayouts(image, &error)) << error;
}

// The returned callables are dropped on purpose: the comparison happens inside DeclaredCall while
// it looks up the name. It is a non-fatal expectation, so one wrong binding doesn't hide the
// others.
TEST(InternalCalls, ValueWrapperAndLayerCallsAreBoundToTheirFunctions)
{
    // Each name must answer exactly the declared function.
    DeclaredCall<&TevloEngine::Gradient_CUSTOM_Init>("TevloEngine.Gradient::Init");
    DeclaredCall<&TevloEngine::Gradient_CUSTOM_Cleanup>("TevloEngine.Gradient::Cleanup");
    DeclaredCall<&TevloEngine::AnimationCurve_CUSTOM_Init>("TevloEngine.AnimationCurve::Init");
    DeclaredCall<&TevloEngine::AnimationCurve_CUSTOM_Cleanup>("TevloEngine.AnimationCurve::Cleanup");
    DeclaredCall<&TevloEngine::AnimationCurve_CUSTOM_Evaluate>("TevloEngine.AnimationCurve::Evaluate");
    DeclaredCall<&TevloEngine::AnimationEvent_CUSTOM_Create>("TevloEngine.AnimationEvent::Create");
    DeclaredCall<&TevloEngine::AnimationEvent_CUSTOM_Destroy>("TevloEngine.AnimationEvent::Destroy");
    DeclaredCall<&TevloEngine::AnimationEvent_CUSTOM_get_stringParameter>("TevloEngine.AnimationEvent::get_stringParameter");
    DeclaredCall<&TevloEngine::AnimationEvent_CUSTOM_set_stringParameter>("TevloEngine.AnimationEvent::set_stringParameter");
    DeclaredCall<&TevloEngine::AnimationEvent_CUSTOM_get_time>("TevloEngine.AnimationEvent::get_time");
    DeclaredCall<&TevloEngine::AnimationEvent_CUSTOM_set_messageOptions>("TevloEngine.AnimationEvent::set_messageOptions");
    DeclaredCall<&TevloEngine::LayerMask_CUSTOM_LayerToName>("TevloEngine.LayerMask::LayerToName");
    DeclaredCall<&TevloEngine::LayerMask_CUSTOM_NameToLayer>("TevloEngine.LayerMask::NameToLayer");
}
