#pragma once
#include "Runtime/Objects/AnimationBinding.h"

// Animates a sprite renderer's sprite with object-reference curves on
// "m_Sprite".
class SpriteRendererAnimationBinding final : public IAnimationBinding
{
public:
    static constexpr int kBindingType = 23;
    static constexpr int kSpriteClassID = 213;

    float GetFloatValue(const AnimationBoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const AnimationBoundCurve&, float) const override {}
    // The instance ID of a sprite; one that names no sprite clears it.
    void SetObjectReferenceValue(const AnimationBoundCurve& bound, int instanceID) const override;
    int GetObjectReferenceValue(const AnimationBoundCurve& bound) const override;
    bool GenerateBinding(const char* attributeName, bool objectReferenceCurve, uint32_t& attribute) const override;
    int BindAttribute(Object& target, uint32_t attribute, bool objectReferenceCurve, uint32_t& boundAttribute) const override;
};
