/*
 * Adapts three renderer bindings to the generic animation interface. A call's target is cast to
 * the component type needed and passed with its attribute to the wrapped binding, which does the
 * work. GenerateBinding handles a property name, BindAttribute resolves the attribute on a target,
 * and the get and set calls then use a bound curve. The adapters keep no target of their own, so
 * one shared instance of each serves every renderer.
 */
#include "Runtime/Animation/RendererAnimationTargets.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"

namespace
{
constexpr int kRendererClassID = 25;
constexpr int kSkinnedMeshRendererClassID = 137;
// Returned by BindAttribute when the target or the kind of curve does not suit the binding;
// boundAttribute is then left unwritten.
constexpr int kFailed = -1;

// A target of another type turns into a null renderer here, and the wrapped binding is still
// called with it.
RendererBoundCurve ToRenderer(const AnimationBoundCurve& bound) { return RendererBoundCurve{bound.attribute, dynamic_cast<Renderer*>(bound.target)}; }

BlendShapeBoundCurve ToSkinned(const AnimationBoundCurve& bound)
{
    return BlendShapeBoundCurve{bound.attribute, dynamic_cast<SkinnedMeshRenderer*>(bound.target)};
}

// Registration hands out the addresses of these objects, so they need static lifetime.
const RendererMaterialsCurveBinding g_Materials;
const RendererMaterialValueCurveBinding g_MaterialValues;
const BlendShapeCurveBinding g_BlendShapes;
} // namespace

// ---- whole materials

void RendererMaterialsCurveBinding::SetObjectReferenceValue(const AnimationBoundCurve& bound, int instanceID) const
{
    m_Binding.SetPPtrValue(ToRenderer(bound), instanceID);
}

int RendererMaterialsCurveBinding::GetObjectReferenceValue(const AnimationBoundCurve& bound) const { return m_Binding.GetPPtrValue(ToRenderer(bound)); }

bool RendererMaterialsCurveBinding::GenerateBinding(const char* name, bool objectReferenceCurve, uint32_t& attribute) const
{
    return m_Binding.GenerateBinding(name, objectReferenceCurve, attribute);
}

int RendererMaterialsCurveBinding::BindAttribute(Object& target, uint32_t attribute, bool objectReferenceCurve, uint32_t& boundAttribute) const
{
    auto* renderer = dynamic_cast<Renderer*>(&target);
    // Whole materials are object references, so float curves are turned away; the other two
    // bindings make the opposite test.
    if (!objectReferenceCurve || renderer == nullptr)
        return kFailed;
    RendererBoundCurve bound;
    const int code = m_Binding.GetValueClassID(RendererBoundCurve{attribute, renderer}, bound);
    // Callers get the attribute that the wrapped binding left in bound, not the one they passed
    // in, and must keep it for later reads and writes.
    boundAttribute = bound.attribute;
    return code;
}

// ---- single material values

float RendererMaterialValueCurveBinding::GetFloatValue(const AnimationBoundCurve& bound) const { return m_Binding.GetFloatValue(ToRenderer(bound)); }

void RendererMaterialValueCurveBinding::SetFloatValue(const AnimationBoundCurve& bound, float value) const
{
    m_Binding.SetFloatValue(ToRenderer(bound), value);
}

bool RendererMaterialValueCurveBinding::GenerateBinding(const char* name, bool objectReferenceCurve, uint32_t& attribute) const
{
    return m_Binding.GenerateBinding(name, objectReferenceCurve, attribute);
}

int RendererMaterialValueCurveBinding::BindAttribute(Object& target, uint32_t attribute, bool objectReferenceCurve, uint32_t& boundAttribute) const
{
    auto* renderer = dynamic_cast<Renderer*>(&target);
    // Single values are floats, so object reference curves are refused.
    if (objectReferenceCurve || renderer == nullptr)
        return kFailed;
    RendererBoundCurve bound;
    const int code = m_Binding.GetValueClassID(RendererBoundCurve{attribute, renderer}, bound);
    boundAttribute = bound.attribute;
    return code;
}

// ---- blend shapes

float BlendShapeCurveBinding::GetFloatValue(const AnimationBoundCurve& bound) const { return m_Binding.GetFloatValue(ToSkinned(bound)); }

void BlendShapeCurveBinding::SetFloatValue(const AnimationBoundCurve& bound, float value) const { m_Binding.SetFloatValue(ToSkinned(bound), value); }

bool BlendShapeCurveBinding::GenerateBinding(const char* name, bool objectReferenceCurve, uint32_t& attribute) const
{
    return m_Binding.GenerateBinding(name, objectReferenceCurve, attribute);
}

int BlendShapeCurveBinding::BindAttribute(Object& target, uint32_t attribute, bool objectReferenceCurve, uint32_t& boundAttribute) const
{
    // Stricter than the material bindings: a plain Renderer fails this cast, since the weights are
    // bound on a SkinnedMeshRenderer.
    auto* renderer = dynamic_cast<SkinnedMeshRenderer*>(&target);
    if (objectReferenceCurve || renderer == nullptr)
        return kFailed;
    BlendShapeBoundCurve bound;
    const int code = m_Binding.GetValueClassID(*renderer, attribute, bound);
    boundAttribute = bound.attribute;
    return code;
}

// Does nothing without a registration function.
void RegisterRendererAnimationTargets(AnimationBindingRegistration registration)
{
    if (registration == nullptr)
        return;
    // Two bindings share the Renderer class ID and are told apart by binding type alone. The casts
    // drop const only to fit the parameter; the objects are const, so nothing may be changed
    // through these pointers.
    registration(kRendererClassID, RendererAnimationBinding::kBindingType, const_cast<RendererMaterialsCurveBinding*>(&g_Materials));
    registration(kRendererClassID, RendererMaterialAnimationBinding::kBindingType, const_cast<RendererMaterialValueCurveBinding*>(&g_MaterialValues));
    registration(kSkinnedMeshRendererClassID, BlendshapePropertyBinding::kBindingType, const_cast<BlendShapeCurveBinding*>(&g_BlendShapes));
}
