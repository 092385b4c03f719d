#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include <cstring>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
AnimationBindingRegistration g_Registration = nullptr;
MonoBehaviourPropertyBinding* g_Binding = nullptr;

// Curves reach only script components here; anything else is left alone.
MonoBehaviour* AsScriptComponent(Object& target)
{
    return target.GetCachedClassID() == MonoBehaviour::kClassID ? static_cast<MonoBehaviour*>(&target) : nullptr;
}
} // namespace

float MonoBehaviourPropertyBinding::GetFloatValue(Object& target) const
{
    MonoBehaviour* behaviour = AsScriptComponent(target);
    return behaviour != nullptr && behaviour->GetEnabled() ? 1.0f : 0.0f;
}

void MonoBehaviourPropertyBinding::SetFloatValue(Object& target, float value) const
{
    if (MonoBehaviour* behaviour = AsScriptComponent(target))
        behaviour->SetEnabled(value > 0.001f || value < -0.001f);
}

bool MonoBehaviourPropertyBinding::Bind(const char* attribute, bool objectReferenceCurve) const
{
    return !objectReferenceCurve && attribute != nullptr && std::strcmp(attribute, "m_Enabled") == 0;
}

void SetAnimationBindingRegistration(AnimationBindingRegistration registration)
{
    g_Registration = registration;
}

void RegisterMonoBehaviourPropertyBinding()
{
    if (g_Binding == nullptr)
        g_Binding = TEVLO_NEW(MonoBehaviourPropertyBinding, kMemAnimation)();
    if (g_Registration != nullptr)
        g_Registration(MonoBehaviour::kClassID, MonoBehaviourPropertyBinding::kBindingType, g_Binding);
}

void CleanupMonoBehaviourPropertyBinding()
{
    if (g_Binding != nullptr)
        TEVLO_DELETE(g_Binding, kMemAnimation);
    g_Binding = nullptr;
}

const MonoBehaviourPropertyBinding* GetMonoBehaviourPropertyBinding() { return g_Binding; }
