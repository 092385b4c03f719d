#pragma once
#include <cstdint>

class Animation;

// What the legacy network views synchronise of an Animation component: per
// state a 12-byte record, byte 0 the enabled flag (bytes 1 to 3 left as
// they are), then the weight and the time as floats.
class IAnimationStateNetworkProvider
{
public:
    static constexpr int kRecordSize = 12;
    // Builds the states and answers their number.
    virtual int GetNetworkedAnimationStateCount(Animation& animation) = 0;
    // The first `count` states into `buffer` (count × kRecordSize bytes).
    virtual void RetrieveNetworkedAnimationState(Animation& animation, uint8_t* buffer, int count) = 0;
    // The first `count` states from `buffer`. A weight or time that is not
    // finite is not taken: the state keeps its own.
    virtual void AssignNetworkedAnimationState(Animation& animation, const uint8_t* buffer, int count) = 0;
    virtual ~IAnimationStateNetworkProvider() = default;
};

class AnimationStateNetworkProvider final : public IAnimationStateNetworkProvider
{
public:
    int GetNetworkedAnimationStateCount(Animation& animation) override;
    void RetrieveNetworkedAnimationState(Animation& animation, uint8_t* buffer, int count) override;
    void AssignNetworkedAnimationState(Animation& animation, const uint8_t* buffer, int count) override;
};

// The legacy animation's provider in the engine's slot, and out again.
void RegisterAnimationStateNetworkProvider();
void UnregisterAnimationStateNetworkProvider();
