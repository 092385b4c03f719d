#pragma once
#include "Runtime/Objects/AnimationBinding.h"

// Animates a sprite renderer's sprite with object-reference curves.
class SpriteRendererAnimationBinding final : public IAnimationBinding
{
public:
    static constexpr int kBindingType = 23;
    static constexpr int kSpriteClassID = 213;

    float GetFloatValue(Object&) const override { return 0.0f; }
    void SetFloatValue(Object&, float) const override {}
    // The instance ID of a sprite; one that names no sprite clears it.
    void SetObjectReferenceValue(Object& target, int instanceID) const override;
    int GetObjectReferenceValue(Object& target) const override;
    bool Bind(const char* attribute, bool objectReferenceCurve) const override;
    int GetValueTypeCode() const override { return kSpriteClassID; }
};
