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

    float GetFloatValue(Object& target) const override;
    void SetFloatValue(Object& target, float value) const override;
    void SetObjectReferenceValue(Object&, int) const override {}
    int GetObjectReferenceValue(Object&) const override { return 0; }
    bool Bind(const char* attribute, bool objectReferenceCurve) const override;
    int GetValueTypeCode() const override { return kValueTypeBool; }
};

void SetAnimationBindingRegistration(AnimationBindingRegistration registration);
// Makes the binding and hands it to the registration when there is one.
void RegisterMonoBehaviourPropertyBinding();
// Frees the binding (class clean-up).
void CleanupMonoBehaviourPropertyBinding();
const MonoBehaviourPropertyBinding* GetMonoBehaviourPropertyBinding();
