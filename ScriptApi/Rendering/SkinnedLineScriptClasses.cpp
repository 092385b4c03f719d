#include "ScriptApi/Rendering/SkinnedLineScriptClasses.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Rendering/SkinnedLineBindings.h"

namespace TevloEngine
{
namespace
{
static_assert(sizeof(Bounds) == sizeof(AABB), "managed bounds are a centre and an extent");
static_assert(sizeof(Vector3) == sizeof(Vector3f) && sizeof(Color) == sizeof(ColorRGBAf));

#define SKIN_SLOT(var, function, name) ScriptInternalCallSlotT<decltype(::function)> var{"TevloEngine." name}
SKIN_SLOT(s_GetBones, SkinnedMeshRenderer_Get_Custom_PropBones, "SkinnedMeshRenderer::get_bones()");
SKIN_SLOT(s_SetBones, SkinnedMeshRenderer_Set_Custom_PropBones, "SkinnedMeshRenderer::set_bones(TevloEngine.Transform[])");
SKIN_SLOT(s_GetQuality, SkinnedMeshRenderer_Get_Custom_PropQuality, "SkinnedMeshRenderer::get_quality()");
SKIN_SLOT(s_SetQuality, SkinnedMeshRenderer_Set_Custom_PropQuality, "SkinnedMeshRenderer::set_quality(TevloEngine.SkinQuality)");
SKIN_SLOT(s_GetMesh, SkinnedMeshRenderer_Get_Custom_PropSharedMesh, "SkinnedMeshRenderer::get_sharedMesh()");
SKIN_SLOT(s_SetMesh, SkinnedMeshRenderer_Set_Custom_PropSharedMesh, "SkinnedMeshRenderer::set_sharedMesh(TevloEngine.Mesh)");
SKIN_SLOT(s_GetOffscreen, SkinnedMeshRenderer_Get_Custom_PropUpdateWhenOffscreen, "SkinnedMeshRenderer::get_updateWhenOffscreen()");
SKIN_SLOT(s_SetOffscreen, SkinnedMeshRenderer_Set_Custom_PropUpdateWhenOffscreen, "SkinnedMeshRenderer::set_updateWhenOffscreen(System.Boolean)");
SKIN_SLOT(s_GetBounds, SkinnedMeshRenderer_CUSTOM_INTERNAL_get_localBounds, "SkinnedMeshRenderer::INTERNAL_get_localBounds(TevloEngine.Bounds&)");
SKIN_SLOT(s_SetBounds, SkinnedMeshRenderer_CUSTOM_INTERNAL_set_localBounds, "SkinnedMeshRenderer::INTERNAL_set_localBounds(TevloEngine.Bounds&)");
SKIN_SLOT(s_GetWeight, SkinnedMeshRenderer_CUSTOM_GetBlendShapeWeight, "SkinnedMeshRenderer::GetBlendShapeWeight(System.Int32)");
SKIN_SLOT(s_SetWeight, SkinnedMeshRenderer_CUSTOM_SetBlendShapeWeight, "SkinnedMeshRenderer::SetBlendShapeWeight(System.Int32,System.Single)");
SKIN_SLOT(s_SetWidth, LineRenderer_CUSTOM_INTERNAL_CALL_SetWidth, "LineRenderer::INTERNAL_CALL_SetWidth(TevloEngine.LineRenderer,System.Single,System.Single)");
SKIN_SLOT(s_SetColors, LineRenderer_CUSTOM_INTERNAL_CALL_SetColors,
    "LineRenderer::INTERNAL_CALL_SetColors(TevloEngine.LineRenderer,TevloEngine.Color&,TevloEngine.Color&)");
SKIN_SLOT(s_SetVertexCount, LineRenderer_CUSTOM_INTERNAL_CALL_SetVertexCount, "LineRenderer::INTERNAL_CALL_SetVertexCount(TevloEngine.LineRenderer,System.Int32)");
SKIN_SLOT(s_SetPosition, LineRenderer_CUSTOM_INTERNAL_CALL_SetPosition,
    "LineRenderer::INTERNAL_CALL_SetPosition(TevloEngine.LineRenderer,System.Int32,TevloEngine.Vector3&)");
SKIN_SLOT(s_GetWorld, LineRenderer_Get_Custom_PropUseWorldSpace, "LineRenderer::get_useWorldSpace()");
SKIN_SLOT(s_SetWorld, LineRenderer_Set_Custom_PropUseWorldSpace, "LineRenderer::set_useWorldSpace(System.Boolean)");
SKIN_SLOT(s_GetTime, TrailRenderer_Get_Custom_PropTime, "TrailRenderer::get_time()");
SKIN_SLOT(s_SetTime, TrailRenderer_Set_Custom_PropTime, "TrailRenderer::set_time(System.Single)");
SKIN_SLOT(s_GetStart, TrailRenderer_Get_Custom_PropStartWidth, "TrailRenderer::get_startWidth()");
SKIN_SLOT(s_SetStart, TrailRenderer_Set_Custom_PropStartWidth, "TrailRenderer::set_startWidth(System.Single)");
SKIN_SLOT(s_GetEnd, TrailRenderer_Get_Custom_PropEndWidth, "TrailRenderer::get_endWidth()");
SKIN_SLOT(s_SetEnd, TrailRenderer_Set_Custom_PropEndWidth, "TrailRenderer::set_endWidth(System.Single)");
SKIN_SLOT(s_GetAuto, TrailRenderer_Get_Custom_PropAutodestruct, "TrailRenderer::get_autodestruct()");
SKIN_SLOT(s_SetAuto, TrailRenderer_Set_Custom_PropAutodestruct, "TrailRenderer::set_autodestruct(System.Boolean)");
#undef SKIN_SLOT

ScriptInternalCallSlot* const kSlots[] = {
    &s_GetBones, &s_SetBones, &s_GetQuality, &s_SetQuality, &s_GetMesh, &s_SetMesh, &s_GetOffscreen, &s_SetOffscreen, &s_GetBounds,
    &s_SetBounds, &s_GetWeight, &s_SetWeight, &s_SetWidth, &s_SetColors, &s_SetVertexCount, &s_SetPosition, &s_GetWorld, &s_SetWorld,
    &s_GetTime, &s_SetTime, &s_GetStart, &s_SetStart, &s_GetEnd, &s_SetEnd, &s_GetAuto, &s_SetAuto,
};
} // namespace

ScriptArrayOf<Transform*>* SkinnedMeshRenderer::get_bones() { return static_cast<ScriptArrayOf<Transform*>*>(s_GetBones(this)); }
void SkinnedMeshRenderer::set_bones(ScriptArrayOf<Transform*>* value) { s_SetBones(this, value); }
SkinQuality SkinnedMeshRenderer::get_quality() { return SkinQuality(s_GetQuality(this)); }
void SkinnedMeshRenderer::set_quality(SkinQuality value) { s_SetQuality(this, int32_t(value)); }
Mesh* SkinnedMeshRenderer::get_sharedMesh() { return static_cast<Mesh*>(s_GetMesh(this)); }
void SkinnedMeshRenderer::set_sharedMesh(Mesh* value) { s_SetMesh(this, value); }
bool SkinnedMeshRenderer::get_updateWhenOffscreen() { return s_GetOffscreen(this); }
void SkinnedMeshRenderer::set_updateWhenOffscreen(bool value) { s_SetOffscreen(this, value); }
Bounds SkinnedMeshRenderer::get_localBounds()
{
    Bounds b{};
    INTERNAL_get_localBounds(&b);
    return b;
}
void SkinnedMeshRenderer::set_localBounds(Bounds value) { INTERNAL_set_localBounds(&value); }
void SkinnedMeshRenderer::INTERNAL_get_localBounds(Bounds* value) { s_GetBounds(this, reinterpret_cast<AABB*>(value)); }
void SkinnedMeshRenderer::INTERNAL_set_localBounds(Bounds* value) { s_SetBounds(this, reinterpret_cast<const AABB*>(value)); }
float SkinnedMeshRenderer::GetBlendShapeWeight(int32_t index) { return s_GetWeight(this, index); }
void SkinnedMeshRenderer::SetBlendShapeWeight(int32_t index, float value) { s_SetWeight(this, index, value); }

void LineRenderer::INTERNAL_CALL_SetWidth(LineRenderer* self, float start, float end) { s_SetWidth(self, start, end); }
void LineRenderer::INTERNAL_CALL_SetColors(LineRenderer* self, Color* start, Color* end)
{
    s_SetColors(self, reinterpret_cast<const ColorRGBAf*>(start), reinterpret_cast<const ColorRGBAf*>(end));
}
void LineRenderer::INTERNAL_CALL_SetVertexCount(LineRenderer* self, int32_t count) { s_SetVertexCount(self, count); }
void LineRenderer::INTERNAL_CALL_SetPosition(LineRenderer* self, int32_t index, Vector3* position)
{
    s_SetPosition(self, index, reinterpret_cast<const Vector3f*>(position));
}
bool LineRenderer::get_useWorldSpace() { return s_GetWorld(this); }
void LineRenderer::set_useWorldSpace(bool value) { s_SetWorld(this, value); }

float TrailRenderer::get_time() { return s_GetTime(this); }
void TrailRenderer::set_time(float value) { s_SetTime(this, value); }
float TrailRenderer::get_startWidth() { return s_GetStart(this); }
void TrailRenderer::set_startWidth(float value) { s_SetStart(this, value); }
float TrailRenderer::get_endWidth() { return s_GetEnd(this); }
void TrailRenderer::set_endWidth(float value) { s_SetEnd(this, value); }
bool TrailRenderer::get_autodestruct() { return s_GetAuto(this); }
void TrailRenderer::set_autodestruct(bool value) { s_SetAuto(this, value); }

void RegisterSkinnedLineScriptClasses(ScriptImage* image, ScriptClass* renderer)
{
    const char* const ns = "TevloEngine";
    ScriptRegisterEnum<SkinQuality>(image, ns, "SkinQuality",
        {{"Auto", SkinQuality::Auto}, {"Bone1", SkinQuality::Bone1}, {"Bone2", SkinQuality::Bone2}, {"Bone4", SkinQuality::Bone4}});
    ScriptClassBuilder<SkinnedMeshRenderer>(image, ns, "SkinnedMeshRenderer", renderer, kScriptClassPublic | kScriptClassSealed)
        .Method<&SkinnedMeshRenderer::get_bones>("get_bones")
        .Method<&SkinnedMeshRenderer::set_bones>("set_bones")
        .Method<&SkinnedMeshRenderer::get_quality>("get_quality")
        .Method<&SkinnedMeshRenderer::set_quality>("set_quality")
        .Method<&SkinnedMeshRenderer::get_sharedMesh>("get_sharedMesh")
        .Method<&SkinnedMeshRenderer::set_sharedMesh>("set_sharedMesh")
        .Method<&SkinnedMeshRenderer::get_updateWhenOffscreen>("get_updateWhenOffscreen")
        .Method<&SkinnedMeshRenderer::set_updateWhenOffscreen>("set_updateWhenOffscreen")
        .Method<&SkinnedMeshRenderer::get_localBounds>("get_localBounds")
        .Method<&SkinnedMeshRenderer::set_localBounds>("set_localBounds")
        .Method<&SkinnedMeshRenderer::INTERNAL_get_localBounds>("INTERNAL_get_localBounds", kScriptMethodPrivate)
        .Method<&SkinnedMeshRenderer::INTERNAL_set_localBounds>("INTERNAL_set_localBounds", kScriptMethodPrivate)
        .Method<&SkinnedMeshRenderer::GetBlendShapeWeight>("GetBlendShapeWeight")
        .Method<&SkinnedMeshRenderer::SetBlendShapeWeight>("SetBlendShapeWeight");
    ScriptClassBuilder<LineRenderer>(image, ns, "LineRenderer", renderer, kScriptClassPublic | kScriptClassSealed)
        .Method<&LineRenderer::SetWidth>("SetWidth")
        .Method<&LineRenderer::INTERNAL_CALL_SetWidth>("INTERNAL_CALL_SetWidth", kScriptMethodPrivate)
        .Method<&LineRenderer::SetColors>("SetColors")
        .Method<&LineRenderer::INTERNAL_CALL_SetColors>("INTERNAL_CALL_SetColors", kScriptMethodPrivate)
        .Method<&LineRenderer::SetVertexCount>("SetVertexCount")
        .Method<&LineRenderer::INTERNAL_CALL_SetVertexCount>("INTERNAL_CALL_SetVertexCount", kScriptMethodPrivate)
        .Method<&LineRenderer::SetPosition>("SetPosition")
        .Method<&LineRenderer::INTERNAL_CALL_SetPosition>("INTERNAL_CALL_SetPosition", kScriptMethodPrivate)
        .Method<&LineRenderer::get_useWorldSpace>("get_useWorldSpace")
        .Method<&LineRenderer::set_useWorldSpace>("set_useWorldSpace");
    ScriptClassBuilder<TrailRenderer>(image, ns, "TrailRenderer", renderer, kScriptClassPublic | kScriptClassSealed)
        .Method<&TrailRenderer::get_time>("get_time")
        .Method<&TrailRenderer::set_time>("set_time")
        .Method<&TrailRenderer::get_startWidth>("get_startWidth")
        .Method<&TrailRenderer::set_startWidth>("set_startWidth")
        .Method<&TrailRenderer::get_endWidth>("get_endWidth")
        .Method<&TrailRenderer::set_endWidth>("set_endWidth")
        .Method<&TrailRenderer::get_autodestruct>("get_autodestruct")
        .Method<&TrailRenderer::set_autodestruct>("set_autodestruct");
}

ScriptInternalCallSlot* const* GetSkinnedLineInternalCallSlots(size_t& count)
{
    count = sizeof(kSlots) / sizeof(kSlots[0]);
    return kSlots;
}
} // namespace TevloEngine
