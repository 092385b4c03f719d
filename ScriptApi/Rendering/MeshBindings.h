/*
 * Declares the free functions that the script classes' internal calls forward to. Each takes the
 * script object as its first argument. Arrays cross as ScriptingArrayPtr: getters return a newly
 * made one, and setters take null as an empty one. Bounds cross by pointer as the engine's AABB.
 */
#pragma once
#include <cstdint>
#include "Runtime/Core/AABB.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// The native side of TevloEngine.MeshFilter's and TevloEngine.Mesh's
// internal calls over the engine's meshes (their declarations are the
// script classes' member lists, MeshScriptClasses.h). The calls
// that touch vertex data refuse a mesh that is not readable: they log and
// leave it alone, and getters answer empty arrays.

ScriptingObjectPtr NativeMeshFilterGetMesh(ScriptingObjectPtr self);
// A null value is allowed and leaves the filter with an empty mesh reference.
void NativeMeshFilterSetMesh(ScriptingObjectPtr self, ScriptingObjectPtr value);
ScriptingObjectPtr NativeMeshFilterGetSharedMesh(ScriptingObjectPtr self);

// Makes the native mesh for a script object under construction; raises an exception if none can be
// made.
void NativeMeshInternalCreate(ScriptingObjectPtr mono);
ScriptingArrayPtr NativeMeshGetVertices(ScriptingObjectPtr self);
void NativeMeshSetVertices(ScriptingObjectPtr self, ScriptingArrayPtr value);
ScriptingArrayPtr NativeMeshGetNormals(ScriptingObjectPtr self);
void NativeMeshSetNormals(ScriptingObjectPtr self, ScriptingArrayPtr value);
ScriptingArrayPtr NativeMeshGetTangents(ScriptingObjectPtr self);
void NativeMeshSetTangents(ScriptingObjectPtr self, ScriptingArrayPtr value);
ScriptingArrayPtr NativeMeshGetUv(ScriptingObjectPtr self);
void NativeMeshSetUv(ScriptingObjectPtr self, ScriptingArrayPtr value);
ScriptingArrayPtr NativeMeshGetUv2(ScriptingObjectPtr self);
void NativeMeshSetUv2(ScriptingObjectPtr self, ScriptingArrayPtr value);
ScriptingArrayPtr NativeMeshGetColors32(ScriptingObjectPtr self);
void NativeMeshSetColors32(ScriptingObjectPtr self, ScriptingArrayPtr value);
// A null pointer is caught by a null check, here and in the setter.
void NativeMeshGetBounds(ScriptingObjectPtr self, AABB* value);
void NativeMeshSetBounds(ScriptingObjectPtr self, const AABB* value);
void NativeMeshRecalculateBounds(ScriptingObjectPtr self);
void NativeMeshRecalculateNormals(ScriptingObjectPtr self);
ScriptingArrayPtr NativeMeshGetTriangles(ScriptingObjectPtr self);
// Reduces the mesh to one sub-mesh before the indices are set.
void NativeMeshSetTriangles(ScriptingObjectPtr self, ScriptingArrayPtr value);
ScriptingArrayPtr NativeMeshGetSubmeshTriangles(ScriptingObjectPtr self, int32_t submesh);
void NativeMeshSetSubmeshTriangles(ScriptingObjectPtr self, ScriptingArrayPtr triangles, int32_t submesh);
int32_t NativeMeshGetSubMeshCount(ScriptingObjectPtr self);
// A negative value is logged and changes nothing.
void NativeMeshSetSubMeshCount(ScriptingObjectPtr self, int32_t value);
ScriptingArrayPtr NativeMeshGetBoneWeights(ScriptingObjectPtr self);
void NativeMeshSetBoneWeights(ScriptingObjectPtr self, ScriptingArrayPtr value);
ScriptingArrayPtr NativeMeshGetBindposes(ScriptingObjectPtr self);
void NativeMeshSetBindposes(ScriptingObjectPtr self, ScriptingArrayPtr value);
// Does nothing, and logs nothing, on a mesh that is not readable.
void NativeMeshMarkDynamic(ScriptingObjectPtr self);
int32_t NativeMeshGetBlendShapeCount(ScriptingObjectPtr self);
