/*
 * Describes the mesh classes once, as lists of rows, from which declarations, call bodies and
 * registration are all expanded. A row names the class, the kind of row, the access, the return
 * type, the name, the parameters, the arguments and, for an internal call, its body. Such a body
 * passes self and the arguments to a NativeMesh function and casts the array or object it gets
 * back to the managed type. A new internal call therefore needs one new row here and its native
 * function, and no change to the registration code.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

// Only pointers to these are used here, so naming them is enough.
struct ScriptClass;
struct ScriptImage;

// The geometry a script reaches in "TevloEngine.dll": the mesh asset with its
// vertex arrays, triangles, bounds and skinning data, the filter naming a
// game object's mesh, and the per-vertex bone weights.
namespace TevloEngine
{
// The bones that move one vertex and how strongly each does so. The fields are plain data in a
// fixed order, because whole arrays of this struct are exchanged with the engine as raw bytes;
// reordering them would mix up weights and indices without an error.
struct BoneWeight
{
    // Each weight belongs to the bone index of the same number: m_Weight2 = 0.25 with m_BoneIndex2
    // = 7 lets bone 7 count for a quarter.
    float m_Weight0, m_Weight1, m_Weight2, m_Weight3;
    // Stored as signed 32-bit numbers, so the indices begin at byte 16, right after the four
    // floats.
    int32_t m_BoneIndex0, m_BoneIndex1, m_BoneIndex2, m_BoneIndex3;

    // The accessors read and write the fields as they are. Nothing is clamped and the weights are
    // not scaled to add up to 1, so a script has to see to that itself.
    float get_weight0() { return m_Weight0; }
    void set_weight0(float v) { m_Weight0 = v; }
    float get_weight1() { return m_Weight1; }
    void set_weight1(float v) { m_Weight1 = v; }
    float get_weight2() { return m_Weight2; }
    void set_weight2(float v) { m_Weight2 = v; }
    float get_weight3() { return m_Weight3; }
    void set_weight3(float v) { m_Weight3 = v; }
    int32_t get_boneIndex0() { return m_BoneIndex0; }
    // The index is not compared with the number of bones or bind poses here.
    void set_boneIndex0(int32_t v) { m_BoneIndex0 = v; }
    int32_t get_boneIndex1() { return m_BoneIndex1; }
    void set_boneIndex1(int32_t v) { m_BoneIndex1 = v; }
    int32_t get_boneIndex2() { return m_BoneIndex2; }
    void set_boneIndex2(int32_t v) { m_BoneIndex2 = v; }
    int32_t get_boneIndex3() { return m_BoneIndex3; }
    void set_boneIndex3(int32_t v) { m_BoneIndex3 = v; }
    // Mixes all eight fields, so a changed weight or index can change the hash. A value used as a
    // key should stay as it is while it is in use.
    int32_t GetHashCode();
    // Takes a boxed value; null gives false.
    bool Equals(ScriptObject* other);
    static bool op_Equality(BoneWeight lhs, BoneWeight rhs);
    // Defined through op_Equality, so the two can't disagree.
    static bool op_Inequality(BoneWeight lhs, BoneWeight rhs) { return !op_Equality(lhs, rhs); }
};

// The classes' members in the order of their method rows; the bodies of
// their internal calls forward to the native side in MeshBindings.cpp and are
// expanded in MeshScriptClasses.cpp.
#define TEVLO_MESH_MEMBERS(X) \
    X(Mesh, NamedRow, Public, void, Construct, (), (), .ctor) \
    X(Mesh, StaticCall, Private, void, Internal_Create, (Mesh * mono), (mono), { NativeMeshInternalCreate(mono); }) \
    X(Mesh, Record, , , , , , WritableRecord(), 0) \
    X(Mesh, Call, Public, ScriptArrayOf<Vector3>*, get_vertices, (), (), { return static_cast<ScriptArrayOf<Vector3>*>(NativeMeshGetVertices(self)); }) \
    X(Mesh, Call, Public, void, set_vertices, (ScriptArrayOf<Vector3>* value), (value), { NativeMeshSetVertices(self, value); }) \
    X(Mesh, Call, Public, ScriptArrayOf<Vector3>*, get_normals, (), (), { return static_cast<ScriptArrayOf<Vector3>*>(NativeMeshGetNormals(self)); }) \
    X(Mesh, Call, Public, void, set_normals, (ScriptArrayOf<Vector3>* value), (value), { NativeMeshSetNormals(self, value); }) \
    X(Mesh, Call, Public, ScriptArrayOf<Vector4>*, get_tangents, (), (), { return static_cast<ScriptArrayOf<Vector4>*>(NativeMeshGetTangents(self)); }) \
    X(Mesh, Call, Public, void, set_tangents, (ScriptArrayOf<Vector4>* value), (value), { NativeMeshSetTangents(self, value); }) \
    X(Mesh, Call, Public, ScriptArrayOf<Vector2>*, get_uv, (), (), { return static_cast<ScriptArrayOf<Vector2>*>(NativeMeshGetUv(self)); }) \
    X(Mesh, Call, Public, void, set_uv, (ScriptArrayOf<Vector2>* value), (value), { NativeMeshSetUv(self, value); }) \
    X(Mesh, Call, Public, ScriptArrayOf<Vector2>*, get_uv2, (), (), { return static_cast<ScriptArrayOf<Vector2>*>(NativeMeshGetUv2(self)); }) \
    X(Mesh, Call, Public, void, set_uv2, (ScriptArrayOf<Vector2>* value), (value), { NativeMeshSetUv2(self, value); }) \
    X(Mesh, Call, Public, ScriptArrayOf<Color32>*, get_colors32, (), (), { return static_cast<ScriptArrayOf<Color32>*>(NativeMeshGetColors32(self)); }) \
    X(Mesh, Call, Public, void, set_colors32, (ScriptArrayOf<Color32>* value), (value), { NativeMeshSetColors32(self, value); }) \
    X(Mesh, Row, Public, Bounds, get_bounds, (), ()) \
    X(Mesh, Row, Public, void, set_bounds, (Bounds value), (value)) \
    X(Mesh, Call, Private, void, INTERNAL_get_bounds, (Bounds * value), (value), { NativeMeshGetBounds(self, &ScriptValueAs<AABB>(value)); }) \
    X(Mesh, Call, Private, void, INTERNAL_set_bounds, (Bounds * value), (value), { NativeMeshSetBounds(self, &ScriptValueAs<AABB>(value)); }) \
    X(Mesh, Call, Public, void, RecalculateBounds, (), (), { NativeMeshRecalculateBounds(self); }) \
    X(Mesh, Call, Public, void, RecalculateNormals, (), (), { NativeMeshRecalculateNormals(self); }) \
    X(Mesh, Call, Public, ScriptArrayOf<int32_t>*, get_triangles, (), (), { return static_cast<ScriptArrayOf<int32_t>*>(NativeMeshGetTriangles(self)); }) \
    X(Mesh, Call, Public, void, set_triangles, (ScriptArrayOf<int32_t>* value), (value), { NativeMeshSetTriangles(self, value); }) \
    X(Mesh, Call, Public, ScriptArrayOf<int32_t>*, GetTriangles, (int32_t submesh), (submesh), { return static_cast<ScriptArrayOf<int32_t>*>(NativeMeshGetSubmeshTriangles(self, submesh)); }) \
    X(Mesh, Call, Public, void, SetTriangles, (ScriptArrayOf<int32_t>* triangles, int32_t submesh), (triangles, submesh), { NativeMeshSetSubmeshTriangles(self, triangles, submesh); }) \
    X(Mesh, Call, Public, int32_t, get_subMeshCount, (), (), { return NativeMeshGetSubMeshCount(self); }) \
    X(Mesh, Call, Public, void, set_subMeshCount, (int32_t value), (value), { NativeMeshSetSubMeshCount(self, value); }) \
    X(Mesh, Call, Public, ScriptArrayOf<BoneWeight>*, get_boneWeights, (), (), { return static_cast<ScriptArrayOf<BoneWeight>*>(NativeMeshGetBoneWeights(self)); }) \
    X(Mesh, Call, Public, void, set_boneWeights, (ScriptArrayOf<BoneWeight>* value), (value), { NativeMeshSetBoneWeights(self, value); }) \
    X(Mesh, Call, Public, ScriptArrayOf<Matrix4x4>*, get_bindposes, (), (), { return static_cast<ScriptArrayOf<Matrix4x4>*>(NativeMeshGetBindposes(self)); }) \
    X(Mesh, Call, Public, void, set_bindposes, (ScriptArrayOf<Matrix4x4>* value), (value), { NativeMeshSetBindposes(self, value); }) \
    X(Mesh, Call, Public, void, MarkDynamic, (), (), { NativeMeshMarkDynamic(self); }) \
    X(Mesh, Call, Public, int32_t, get_blendShapeCount, (), (), { return NativeMeshGetBlendShapeCount(self); })

// The managed mesh object. It declares no data fields of its own: what a script reads or writes
// through it lives in the native mesh behind the wrapper. The list includes rows without a body,
// for Construct, get_bounds and set_bounds, which are therefore written by hand here.
struct Mesh : Object
{
    // Runs as the managed constructor, registered as .ctor. It passes the object itself down so
    // that NativeMeshInternalCreate can connect a native mesh to it.
    void Construct() { Internal_Create(this); }
    // Internal calls pass bounds by pointer, so the property wraps one: ScriptOutValue supplies a
    // Bounds, INTERNAL_get_bounds has it filled on the native side, and the filled value is
    // returned.
    Bounds get_bounds() { return ScriptOutValue(this, &Mesh::INTERNAL_get_bounds); }
    // The parameter is this function's own copy, so its address stays valid for the length of the
    // call and the caller's value is untouched.
    void set_bounds(Bounds value) { INTERNAL_set_bounds(&value); }
    // Expands the rows as member declarations. It must stay within the struct, while the entry
    // expansion below must stay outside it.
    TEVLO_MESH_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
// Declares the entries of the internal calls at namespace level, after Mesh is complete.
TEVLO_MESH_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

#define TEVLO_MESH_FILTER_MEMBERS(X) \
    X(MeshFilter, Call, Public, Mesh*, get_mesh, (), (), { return static_cast<Mesh*>(NativeMeshFilterGetMesh(self)); }) \
    X(MeshFilter, Call, Public, void, set_mesh, (Mesh * value), (value), { NativeMeshFilterSetMesh(self, value); }) \
    X(MeshFilter, Call, Public, Mesh*, get_sharedMesh, (), (), { return static_cast<Mesh*>(NativeMeshFilterGetSharedMesh(self)); })

struct MeshFilter : Component
{
    // All three rows are internal calls with a body, so nothing has to be written by hand for this
    // class. The get_mesh row asks for the instantiated mesh and get_sharedMesh for the shared
    // one.
    TEVLO_MESH_FILTER_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
// Needs Mesh as well as MeshFilter, as the entries pass meshes in and out.
TEVLO_MESH_FILTER_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// The internal calls of the classes above, derived from their member lists.
InternalCallGroup GetMeshBindings();

// Registers the classes above; `object` and `component` are their bases.
void RegisterMeshScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* component);
} // namespace TevloEngine
