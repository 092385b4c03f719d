#pragma once
#include <cstdint>
#include <string>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Mono/RegisterAllInternalCalls.h"

// The record behind a script's AnimationEvent (m_Ptr). The first seven
// fields are the ones animation clips store under these names; the state is
// set only while the animation system delivers the event.
struct AnimationEventRecord
{
    using String = std::basic_string<char, std::char_traits<char>, StlAllocatorWithLabel<char, kMemAnimation>>;

    float time = 0.0f;
    String functionName;
    String data;
    int32_t objectReferenceParameter = 0; // instance ID
    float floatParameter = 0.0f;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;
    void* animationState = nullptr;
};

// Gradient, AnimationCurve, AnimationEvent and LayerMask internal calls.
InternalCallGroup GetValueWrapperBindings();
