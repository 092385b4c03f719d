/*
 * Ties the native records of gradients, curves and animation events to the lifetime of their
 * script objects, and expands the internal calls declared in the member lists. Finalizers release
 * the record; for animation events an ownership flag decides whether they do.
 */
#include "ScriptApi/Core/NativeValueWrappers.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Core/ValueWrapperBindings.h"

namespace TevloEngine
{
// System.Object's finalizer, which would run after the release, does
// nothing; what the release raises reaches the runtime's finalizer handler.
void Gradient::Finalize() { Cleanup(); }
void AnimationCurve::Finalize() { Cleanup(); }

void AnimationEvent::Construct()
{
    // Set before Create, so the finalizer still reaches Destroy if creation raises.
    m_OwnsData = 1;
    Create();
}
void AnimationEvent::Finalize()
{
    // With the flag at 0 the record belongs to someone else and is left alone.
    if (m_OwnsData != 0)
        Destroy();
}

TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_GRADIENT_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_ANIMATION_CURVE_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_ANIMATION_EVENT_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_LAYER_MASK_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetValueWrapperBindings, TEVLO_GRADIENT_MEMBERS, TEVLO_ANIMATION_CURVE_MEMBERS, TEVLO_ANIMATION_EVENT_MEMBERS,
    TEVLO_LAYER_MASK_MEMBERS)

ScriptInternalCallSlot* const* GetWrapperInternalCallSlots(size_t& count)
{
    const InternalCallGroup group = GetValueWrapperBindings();
    count = size_t(group.slotCount);
    return group.slots;
}
} // namespace TevloEngine
