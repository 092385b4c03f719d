#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include <cstring>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
AnimationBindingRegistration g_Registration = nullptr;
MonoBehaviourPropertyBinding* g_Binding = nullptr;

// Curves reach only script components here; anything else is left alone.
MonoBehaviour* AsScriptComponent(Object* target)
{
    return target != nullptr && target->GetCachedClassID() == MonoBehaviour::kClassID ? static_cast<MonoBehaviour*>(target) : nullptr;
}
} // namespace

float MonoBehaviourPropertyBinding::GetFloatValue(const AnimationBoundCurve& bound) const
{
    MonoBehaviour* behaviour = AsScriptComponent(bound.target);
    return behaviour != nullptr && behaviour->GetEnabled() ? 1.0f : 0.0f;
}

void MonoBehaviourPropertyBinding::SetFloatValue(const AnimationBoundCurve& bound, float value) const
{
    if (MonoBehaviour* behaviour = AsScriptComponent(bound.target))
        behaviour->SetEnabled(value > 0.001f || value < -0.001f);
}

bool MonoBehaviourPropertyBinding::GenerateBinding(const char* name, bool objectReferenceCurve, uint32_t& attribute) const
{
    if (objectReferenceCurve || name == nullptr || std::strcmp(name, "m_Enabled") != 0)
        return false;
    attribute = AnimationAttributeHash(name);
    return true;
}

int MonoBehaviourPropertyBinding::BindAttribute(Object& target, uint32_t attribute, bool objectReferenceCurve, uint32_t& boundAttribute) const
{
    if (objectReferenceCurve || attribute != AnimationAttributeHash("m_Enabled") || AsScriptComponent(&target) == nullptr)
        return -1;
    boundAttribute = attribute;
    return kValueTypeBool;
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
