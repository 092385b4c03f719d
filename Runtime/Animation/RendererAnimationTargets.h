#pragma once
#include "Runtime/Meshes/BlendShapeBinding.h"
#include "Runtime/Meshes/RendererAnimationBinding.h"
#include "Runtime/Objects/AnimationBinding.h"

// The renderers' bindings as the generic binding cache drives them: whole
// materials (binding type 21) and single material values (22) of any
// renderer, and the blend-shape weights of a skinned renderer (20). Each
// checks that the component it is bound to is of its kind.
class RendererMaterialsCurveBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const AnimationBoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const AnimationBoundCurve&, float) const override {}
    void SetObjectReferenceValue(const AnimationBoundCurve& bound, int instanceID) const override;
    int GetObjectReferenceValue(const AnimationBoundCurve& bound) const override;
    bool GenerateBinding(const char* attributeName, bool objectReferenceCurve, uint32_t& attribute) const override;
    int BindAttribute(Object& target, uint32_t attribute, bool objectReferenceCurve, uint32_t& boundAttribute) const override;

private:
    RendererAnimationBinding m_Binding;
};

class RendererMaterialValueCurveBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const AnimationBoundCurve& bound) const override;
    void SetFloatValue(const AnimationBoundCurve& bound, float value) const override;
    void SetObjectReferenceValue(const AnimationBoundCurve&, int) const override {}
    int GetObjectReferenceValue(const AnimationBoundCurve&) const override { return 0; }
    bool GenerateBinding(const char* attributeName, bool objectReferenceCurve, uint32_t& attribute) const override;
    int BindAttribute(Object& target, uint32_t attribute, bool objectReferenceCurve, uint32_t& boundAttribute) const override;

private:
    RendererMaterialAnimationBinding m_Binding;
};

class BlendShapeCurveBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const AnimationBoundCurve& bound) const override;
    void SetFloatValue(const AnimationBoundCurve& bound, float value) const override;
    void SetObjectReferenceValue(const AnimationBoundCurve&, int) const override {}
    int GetObjectReferenceValue(const AnimationBoundCurve&) const override { return 0; }
    bool GenerateBinding(const char* attributeName, bool objectReferenceCurve, uint32_t& attribute) const override;
    int BindAttribute(Object& target, uint32_t attribute, bool objectReferenceCurve, uint32_t& boundAttribute) const override;

private:
    BlendshapePropertyBinding m_Binding;
};

// Registers the three with the cache (the animation module's class set-up).
void RegisterRendererAnimationTargets(AnimationBindingRegistration registration);
