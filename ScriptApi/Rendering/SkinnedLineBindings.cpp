#include "ScriptApi/Rendering/SkinnedLineBindings.h"

#include <vector>
#include "Runtime/Meshes/LineRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Meshes/TrailRenderer.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/Transform.h"

namespace
{
int WrapperInstanceID(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? static_cast<ScriptEngineObject*>(wrapper)->m_TevloRuntimeReferenceData.instanceID : 0;
}

SkinnedMeshRenderer& SelfSkinned(ScriptingObjectPtr self) { return ScriptingObjectToObject<SkinnedMeshRenderer>(self); }
LineRenderer& SelfLine(ScriptingObjectPtr self) { return ScriptingObjectToObject<LineRenderer>(self); }
TrailRenderer& SelfTrail(ScriptingObjectPtr self) { return ScriptingObjectToObject<TrailRenderer>(self); }
} // namespace

ScriptingArrayPtr SkinnedMeshRenderer_Get_Custom_PropBones(ScriptingObjectPtr self)
{
    const std::vector<PPtr<Transform>>& bones = SelfSkinned(self).GetBones();
    ScriptingArrayPtr array =
        ScriptingArrayNew(ClassIDToScriptingClass(Transform::kClassID), int(sizeof(ScriptingObjectPtr)), int(bones.size()));
    if (array == nullptr)
        RaiseTevloException("SkinnedMeshRenderer.bones: no array of %d transforms could be made", int(bones.size()));
    for (size_t i = 0; i < bones.size(); ++i)
        ScriptingArraySetPointerElement(array, int(i), ObjectToScriptingObject(static_cast<Transform*>(bones[i])));
    return array;
}

void SkinnedMeshRenderer_Set_Custom_PropBones(ScriptingObjectPtr self, ScriptingArrayPtr bones)
{
    std::vector<PPtr<Transform>> list;
    const int n = bones != nullptr ? ScriptingArrayGetLength(bones) : 0;
    list.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        list[size_t(i)].SetInstanceID(WrapperInstanceID(ScriptingArrayGetPointerElement(bones, i)));
    SelfSkinned(self).SetBones(list);
}

int32_t SkinnedMeshRenderer_Get_Custom_PropQuality(ScriptingObjectPtr self) { return SelfSkinned(self).GetQuality(); }
void SkinnedMeshRenderer_Set_Custom_PropQuality(ScriptingObjectPtr self, int32_t quality) { SelfSkinned(self).SetQuality(quality); }

ScriptingObjectPtr SkinnedMeshRenderer_Get_Custom_PropSharedMesh(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(SelfSkinned(self).GetMesh());
}

void SkinnedMeshRenderer_Set_Custom_PropSharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    PPtr<Mesh> reference;
    reference.SetInstanceID(WrapperInstanceID(mesh));
    SelfSkinned(self).SetMesh(reference);
}

bool SkinnedMeshRenderer_Get_Custom_PropUpdateWhenOffscreen(ScriptingObjectPtr self) { return SelfSkinned(self).GetUpdateWhenOffscreen(); }
void SkinnedMeshRenderer_Set_Custom_PropUpdateWhenOffscreen(ScriptingObjectPtr self, bool value)
{
    SelfSkinned(self).SetUpdateWhenOffscreen(value);
}

void SkinnedMeshRenderer_CUSTOM_INTERNAL_get_localBounds(ScriptingObjectPtr self, AABB* out) { *out = SelfSkinned(self).GetLocalAABBForScripts(); }
void SkinnedMeshRenderer_CUSTOM_INTERNAL_set_localBounds(ScriptingObjectPtr self, const AABB* value) { SelfSkinned(self).SetLocalAABB(*value); }

float SkinnedMeshRenderer_CUSTOM_GetBlendShapeWeight(ScriptingObjectPtr self, int32_t index)
{
    return SelfSkinned(self).GetBlendShapeWeight(index);
}

void SkinnedMeshRenderer_CUSTOM_SetBlendShapeWeight(ScriptingObjectPtr self, int32_t index, float value)
{
    SelfSkinned(self).SetBlendShapeWeight(index, value);
}

void LineRenderer_CUSTOM_INTERNAL_CALL_SetWidth(ScriptingObjectPtr self, float start, float end) { SelfLine(self).SetWidth(start, end); }

void LineRenderer_CUSTOM_INTERNAL_CALL_SetColors(ScriptingObjectPtr self, const ColorRGBAf* start, const ColorRGBAf* end)
{
    SelfLine(self).SetColors(ColorRGBA32(*start), ColorRGBA32(*end));
}

void LineRenderer_CUSTOM_INTERNAL_CALL_SetVertexCount(ScriptingObjectPtr self, int32_t count) { SelfLine(self).SetVertexCount(count); }

void LineRenderer_CUSTOM_INTERNAL_CALL_SetPosition(ScriptingObjectPtr self, int32_t index, const Vector3f* position)
{
    SelfLine(self).SetPosition(index, *position);
}

bool LineRenderer_Get_Custom_PropUseWorldSpace(ScriptingObjectPtr self) { return SelfLine(self).GetUseWorldSpace(); }
void LineRenderer_Set_Custom_PropUseWorldSpace(ScriptingObjectPtr self, bool value) { SelfLine(self).SetUseWorldSpace(value); }

float TrailRenderer_Get_Custom_PropTime(ScriptingObjectPtr self) { return SelfTrail(self).GetTime(); }
void TrailRenderer_Set_Custom_PropTime(ScriptingObjectPtr self, float value) { SelfTrail(self).SetTime(value); }
float TrailRenderer_Get_Custom_PropStartWidth(ScriptingObjectPtr self) { return SelfTrail(self).GetStartWidth(); }
void TrailRenderer_Set_Custom_PropStartWidth(ScriptingObjectPtr self, float value) { SelfTrail(self).SetStartWidth(value); }
float TrailRenderer_Get_Custom_PropEndWidth(ScriptingObjectPtr self) { return SelfTrail(self).GetEndWidth(); }
void TrailRenderer_Set_Custom_PropEndWidth(ScriptingObjectPtr self, float value) { SelfTrail(self).SetEndWidth(value); }
bool TrailRenderer_Get_Custom_PropAutodestruct(ScriptingObjectPtr self) { return SelfTrail(self).GetAutodestruct(); }
void TrailRenderer_Set_Custom_PropAutodestruct(ScriptingObjectPtr self, bool value) { SelfTrail(self).SetAutodestruct(value); }

namespace
{
const InternalCallEntry kEntries[] = {
    BindInternalCall("TevloEngine.SkinnedMeshRenderer::get_bones", &SkinnedMeshRenderer_Get_Custom_PropBones),
    BindInternalCall("TevloEngine.SkinnedMeshRenderer::set_bones", &SkinnedMeshRenderer_Set_Custom_PropBones),
    BindInternalCall("TevloEngine.SkinnedMeshRenderer::get_quality", &SkinnedMeshRenderer_Get_Custom_PropQuality),
    BindInternalCall("TevloEngine.SkinnedMeshRenderer::set_quality", &SkinnedMeshRenderer_Set_Custom_PropQuality),
    BindInternalCall("TevloEngine.SkinnedMeshRenderer::get_sharedMesh", &SkinnedMeshRenderer_Get_Custom_PropSharedMesh),
    BindInternalCall("TevloEngine.SkinnedMeshRenderer::set_sharedMesh", &SkinnedMeshRenderer_Set_Custom_PropSharedMesh),
    BindInternalCall("TevloEngine.SkinnedMeshRenderer::get_updateWhenOffscreen", &SkinnedMeshRenderer_Get_Custom_PropUpdateWhenOffscreen),
    BindInternalCall("TevloEngine.SkinnedMeshRenderer::set_updateWhenOffscreen", &SkinnedMeshRenderer_Set_Custom_PropUpdateWhenOffscreen),
    BindInternalCall("TevloEngine.SkinnedMeshRenderer::INTERNAL_get_localBounds", &SkinnedMeshRenderer_CUSTOM_INTERNAL_get_localBounds),
    BindInternalCall("TevloEngine.SkinnedMeshRenderer::INTERNAL_set_localBounds", &SkinnedMeshRenderer_CUSTOM_INTERNAL_set_localBounds),
    BindInternalCall("TevloEngine.SkinnedMeshRenderer::GetBlendShapeWeight", &SkinnedMeshRenderer_CUSTOM_GetBlendShapeWeight),
    BindInternalCall("TevloEngine.SkinnedMeshRenderer::SetBlendShapeWeight", &SkinnedMeshRenderer_CUSTOM_SetBlendShapeWeight),
    BindInternalCall("TevloEngine.LineRenderer::INTERNAL_CALL_SetWidth", &LineRenderer_CUSTOM_INTERNAL_CALL_SetWidth),
    BindInternalCall("TevloEngine.LineRenderer::INTERNAL_CALL_SetColors", &LineRenderer_CUSTOM_INTERNAL_CALL_SetColors),
    BindInternalCall("TevloEngine.LineRenderer::INTERNAL_CALL_SetVertexCount", &LineRenderer_CUSTOM_INTERNAL_CALL_SetVertexCount),
    BindInternalCall("TevloEngine.LineRenderer::INTERNAL_CALL_SetPosition", &LineRenderer_CUSTOM_INTERNAL_CALL_SetPosition),
    BindInternalCall("TevloEngine.LineRenderer::get_useWorldSpace", &LineRenderer_Get_Custom_PropUseWorldSpace),
    BindInternalCall("TevloEngine.LineRenderer::set_useWorldSpace", &LineRenderer_Set_Custom_PropUseWorldSpace),
    BindInternalCall("TevloEngine.TrailRenderer::get_time", &TrailRenderer_Get_Custom_PropTime),
    BindInternalCall("TevloEngine.TrailRenderer::set_time", &TrailRenderer_Set_Custom_PropTime),
    BindInternalCall("TevloEngine.TrailRenderer::get_startWidth", &TrailRenderer_Get_Custom_PropStartWidth),
    BindInternalCall("TevloEngine.TrailRenderer::set_startWidth", &TrailRenderer_Set_Custom_PropStartWidth),
    BindInternalCall("TevloEngine.TrailRenderer::get_endWidth", &TrailRenderer_Get_Custom_PropEndWidth),
    BindInternalCall("TevloEngine.TrailRenderer::set_endWidth", &TrailRenderer_Set_Custom_PropEndWidth),
    BindInternalCall("TevloEngine.TrailRenderer::get_autodestruct", &TrailRenderer_Get_Custom_PropAutodestruct),
    BindInternalCall("TevloEngine.TrailRenderer::set_autodestruct", &TrailRenderer_Set_Custom_PropAutodestruct),
};
} // namespace

InternalCallGroup GetSkinnedLineBindings() { return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))}; }
