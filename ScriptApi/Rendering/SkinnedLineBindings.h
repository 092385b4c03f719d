/*
 * Declares the free functions through which scripts drive skinned mesh, line and trail renderers.
 * Each takes the script object first, then plain numbers and flags by value, and bounds, colours
 * and positions by pointer. GetSkinnedLineBindings returns the calls as one group for
 * registration.
 */
#pragma once
#include <cstdint>
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"

// The internal calls of TevloEngine.SkinnedMeshRenderer,
// TevloEngine.LineRenderer and TevloEngine.TrailRenderer.

ScriptingArrayPtr SkinnedMeshRenderer_Get_Custom_PropBones(ScriptingObjectPtr self);
// A null array sets an empty bone list. A null element keeps its place as a reference with id 0,
// so the later bones do not shift.
void SkinnedMeshRenderer_Set_Custom_PropBones(ScriptingObjectPtr self, ScriptingArrayPtr bones);
int32_t SkinnedMeshRenderer_Get_Custom_PropQuality(ScriptingObjectPtr self);
// The number is a SkinQuality value, one of 0, 1, 2 or 4, and is passed on without a range check.
void SkinnedMeshRenderer_Set_Custom_PropQuality(ScriptingObjectPtr self, int32_t quality);
ScriptingObjectPtr SkinnedMeshRenderer_Get_Custom_PropSharedMesh(ScriptingObjectPtr self);
// The mesh is handed over as a reference built from its instance id, and null becomes id 0.
void SkinnedMeshRenderer_Set_Custom_PropSharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh);
bool SkinnedMeshRenderer_Get_Custom_PropUpdateWhenOffscreen(ScriptingObjectPtr self);
void SkinnedMeshRenderer_Set_Custom_PropUpdateWhenOffscreen(ScriptingObjectPtr self, bool value);
// Reads the box through GetLocalAABBForScripts, whereas the setter writes through SetLocalAABB.
void SkinnedMeshRenderer_CUSTOM_INTERNAL_get_localBounds(ScriptingObjectPtr self, AABB* out);
void SkinnedMeshRenderer_CUSTOM_INTERNAL_set_localBounds(ScriptingObjectPtr self, const AABB* value);
float SkinnedMeshRenderer_CUSTOM_GetBlendShapeWeight(ScriptingObjectPtr self, int32_t index);
void SkinnedMeshRenderer_CUSTOM_SetBlendShapeWeight(ScriptingObjectPtr self, int32_t index, float value);

void LineRenderer_CUSTOM_INTERNAL_CALL_SetWidth(ScriptingObjectPtr self, float start, float end);
// Both colours are converted from floats to ColorRGBA32 before the line receives them, so fine
// differences between float values can be lost.
void LineRenderer_CUSTOM_INTERNAL_CALL_SetColors(ScriptingObjectPtr self, const ColorRGBAf* start, const ColorRGBAf* end);
void LineRenderer_CUSTOM_INTERNAL_CALL_SetVertexCount(ScriptingObjectPtr self, int32_t count);
// The position is read through the pointer during the call, so it must not be null.
void LineRenderer_CUSTOM_INTERNAL_CALL_SetPosition(ScriptingObjectPtr self, int32_t index, const Vector3f* position);
bool LineRenderer_Get_Custom_PropUseWorldSpace(ScriptingObjectPtr self);
void LineRenderer_Set_Custom_PropUseWorldSpace(ScriptingObjectPtr self, bool value);

float TrailRenderer_Get_Custom_PropTime(ScriptingObjectPtr self);
void TrailRenderer_Set_Custom_PropTime(ScriptingObjectPtr self, float value);
float TrailRenderer_Get_Custom_PropStartWidth(ScriptingObjectPtr self);
void TrailRenderer_Set_Custom_PropStartWidth(ScriptingObjectPtr self, float value);
float TrailRenderer_Get_Custom_PropEndWidth(ScriptingObjectPtr self);
void TrailRenderer_Set_Custom_PropEndWidth(ScriptingObjectPtr self, float value);
bool TrailRenderer_Get_Custom_PropAutodestruct(ScriptingObjectPtr self);
void TrailRenderer_Set_Custom_PropAutodestruct(ScriptingObjectPtr self, bool value);

InternalCallGroup GetSkinnedLineBindings();
