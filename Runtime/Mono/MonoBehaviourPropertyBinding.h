#pragma once
#include "Runtime/Objects/AnimationBinding.h"

// Animates the enabled flag of script components: only "m_Enabled", only
// with value curves; non-zero values enable.
class MonoBehaviourPropertyBinding : public IAnimationBinding
{
public:
    static constexpr int kBindingType = 24;
    // The boolean value type of animated properties.
    static constexpr int kValueTypeBool = 100001;

    float GetFloatValue(const AnimationBoundCurve& bound) const override;
    void SetFloatValue(const AnimationBoundCurve& bound, float value) const override;
    void SetObjectReferenceValue(const AnimationBoundCurve&, int) const override {}
    int GetObjectReferenceValue(const AnimationBoundCurve&) const override { return 0; }
    bool GenerateBinding(const char* attributeName, bool objectReferenceCurve, uint32_t& attribute) const override;
    int BindAttribute(Object& target, uint32_t attribute, bool objectReferenceCurve, uint32_t& boundAttribute) const override;
};

void SetAnimationBindingRegistration(AnimationBindingRegistration registration);
// Makes the binding and hands it to the registration when there is one.
void RegisterMonoBehaviourPropertyBinding();
// Frees the binding (class clean-up).
void CleanupMonoBehaviourPropertyBinding();
const MonoBehaviourPropertyBinding* GetMonoBehaviourPropertyBinding();
