/*
 * Copies the enabled flag, weight and time of an Animation component's states into a byte buffer
 * and back, and publishes one shared provider object through an engine interface slot. Both
 * directions limit the count through StatesToSync and match states by index, so sender and
 * receiver need the same states in the same order. Registering creates the object on the first
 * call; unregistering empties the slot before destroying it.
 */
#include "Runtime/Animation/AnimationStateNetworkProvider.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/ModuleInterfaces.h"

namespace
{
AnimationStateNetworkProvider* g_Provider = nullptr;

// Never past the states the component has, whatever the view asks for.
int StatesToSync(Animation& animation, int count) { return count < 0 ? 0 : std::min(count, animation.GetStateCount()); }
} // namespace

int AnimationStateNetworkProvider::GetNetworkedAnimationStateCount(Animation& animation) { return animation.GetStateCount(); }

void AnimationStateNetworkProvider::RetrieveNetworkedAnimationState(Animation& animation, uint8_t* buffer, int count)
{
    // A count of -1 gives 0 states; 10 asked of a component with 4 gives 4, and the rest of the
    // buffer stays untouched.
    const int states = StatesToSync(animation, count);
    for (int i = 0; i < states; ++i)
    {
        const AnimationState* state = animation.GetStateAtIndex(i);
        // Record 2 starts at byte 24, with its weight at 28 and its time at 32.
        uint8_t* record = buffer + size_t(i) * kRecordSize;
        const float weight = state->GetWeight();
        const float time = float(state->GetTime());
        record[0] = state->IsEnabled() ? 1 : 0;
        // Copied bytewise, as nothing guarantees that a byte buffer is aligned for floats.
        std::memcpy(record + 4, &weight, sizeof(float));
        std::memcpy(record + 8, &time, sizeof(float));
    }
}

void AnimationStateNetworkProvider::AssignNetworkedAnimationState(Animation& animation, const uint8_t* buffer, int count)
{
    const int states = StatesToSync(animation, count);
    for (int i = 0; i < states; ++i)
    {
        AnimationState* state = animation.GetStateAtIndex(i);
        const uint8_t* record = buffer + size_t(i) * kRecordSize;
        float weight = 0.0f, time = 0.0f;
        std::memcpy(&weight, record + 4, sizeof(float));
        std::memcpy(&time, record + 8, sizeof(float));
        state->SetEnabled(record[0] != 0);
        // What comes over the wire is outside input: a NaN time would stick
        // in the state and stop its events for good.
        if (std::isfinite(weight))
            state->SetWeight(weight);
        if (std::isfinite(time))
            state->SetTime(time);
    }
}

void RegisterAnimationStateNetworkProvider()
{
    if (g_Provider == nullptr)
        if (void* memory = AllocateWithLabel(sizeof(AnimationStateNetworkProvider), alignof(AnimationStateNetworkProvider), kMemAnimation,
                kAllocateOptionNone, __FILE__, __LINE__))
            g_Provider = new (memory) AnimationStateNetworkProvider();
    SetAnimationStateNetworkProviderInterface(g_Provider);
}

void UnregisterAnimationStateNetworkProvider()
{
    // A provider that someone else put in the slot stays there.
    if (GetAnimationStateNetworkProviderInterface() == g_Provider)
        SetAnimationStateNetworkProviderInterface(nullptr);
    if (g_Provider != nullptr)
    {
        // Placement new made the object, so its destructor is called by hand before the memory
        // goes back under the same label.
        g_Provider->~AnimationStateNetworkProvider();
        TEVLO_FREE(kMemAnimation, g_Provider);
    }
    g_Provider = nullptr;
}
