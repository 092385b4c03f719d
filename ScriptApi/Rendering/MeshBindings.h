#pragma once
#include <cstdint>
#include "Runtime/Core/AABB.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"

// The internal calls of TevloEngine.MeshFilter and TevloEngine.Mesh over the
// engine's meshes, declared once (see RegisterAllInternalCalls.h). The calls
// that touch vertex data refuse a mesh that is not readable: they log and
// leave it alone, and getters answer empty arrays.

ScriptingObjectPtr MeshFilter_Get_Custom_PropMesh(ScriptingObjectPtr self);
void MeshFilter_Set_Custom_PropMesh(ScriptingObjectPtr self, ScriptingObjectPtr value);
ScriptingObjectPtr MeshFilter_Get_Custom_PropSharedMesh(ScriptingObjectPtr self);

void Mesh_CUSTOM_Internal_Create(ScriptingObjectPtr mono);
ScriptingArrayPtr Mesh_Get_Custom_PropVertices(ScriptingObjectPtr self);
void Mesh_Set_Custom_PropVertices(ScriptingObjectPtr self, ScriptingArrayPtr value);
ScriptingArrayPtr Mesh_Get_Custom_PropNormals(ScriptingObjectPtr self);
void Mesh_Set_Custom_PropNormals(ScriptingObjectPtr self, ScriptingArrayPtr value);
ScriptingArrayPtr Mesh_Get_Custom_PropTangents(ScriptingObjectPtr self);
void Mesh_Set_Custom_PropTangents(ScriptingObjectPtr self, ScriptingArrayPtr value);
ScriptingArrayPtr Mesh_Get_Custom_PropUv(ScriptingObjectPtr self);
void Mesh_Set_Custom_PropUv(ScriptingObjectPtr self, ScriptingArrayPtr value);
ScriptingArrayPtr Mesh_Get_Custom_PropUv2(ScriptingObjectPtr self);
void Mesh_Set_Custom_PropUv2(ScriptingObjectPtr self, ScriptingArrayPtr value);
ScriptingArrayPtr Mesh_Get_Custom_PropColors32(ScriptingObjectPtr self);
void Mesh_Set_Custom_PropColors32(ScriptingObjectPtr self, ScriptingArrayPtr value);
void Mesh_CUSTOM_INTERNAL_get_bounds(ScriptingObjectPtr self, AABB* value);
void Mesh_CUSTOM_INTERNAL_set_bounds(ScriptingObjectPtr self, const AABB* value);
void Mesh_CUSTOM_RecalculateBounds(ScriptingObjectPtr self);
void Mesh_CUSTOM_RecalculateNormals(ScriptingObjectPtr self);
ScriptingArrayPtr Mesh_Get_Custom_PropTriangles(ScriptingObjectPtr self);
void Mesh_Set_Custom_PropTriangles(ScriptingObjectPtr self, ScriptingArrayPtr value);
ScriptingArrayPtr Mesh_CUSTOM_GetTriangles(ScriptingObjectPtr self, int32_t submesh);
void Mesh_CUSTOM_SetTriangles(ScriptingObjectPtr self, ScriptingArrayPtr triangles, int32_t submesh);
int32_t Mesh_Get_Custom_PropSubMeshCount(ScriptingObjectPtr self);
void Mesh_Set_Custom_PropSubMeshCount(ScriptingObjectPtr self, int32_t value);
ScriptingArrayPtr Mesh_Get_Custom_PropBoneWeights(ScriptingObjectPtr self);
void Mesh_Set_Custom_PropBoneWeights(ScriptingObjectPtr self, ScriptingArrayPtr value);
ScriptingArrayPtr Mesh_Get_Custom_PropBindposes(ScriptingObjectPtr self);
void Mesh_Set_Custom_PropBindposes(ScriptingObjectPtr self, ScriptingArrayPtr value);
void Mesh_CUSTOM_MarkDynamic(ScriptingObjectPtr self);
int32_t Mesh_Get_Custom_PropBlendShapeCount(ScriptingObjectPtr self);

InternalCallGroup GetMeshBindings();
