#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

struct ScriptClass;
struct ScriptImage;
struct ScriptInternalCallSlot;

// The geometry a script reaches in "TevloEngine.dll": the mesh asset with its
// vertex arrays, triangles, bounds and skinning data, the filter naming a
// game object's mesh, and the per-vertex bone weights.
namespace TevloEngine
{
struct BoneWeight
{
    float m_Weight0, m_Weight1, m_Weight2, m_Weight3;
    int32_t m_BoneIndex0, m_BoneIndex1, m_BoneIndex2, m_BoneIndex3;

    float get_weight0() { return m_Weight0; }
    void set_weight0(float v) { m_Weight0 = v; }
    float get_weight1() { return m_Weight1; }
    void set_weight1(float v) { m_Weight1 = v; }
    float get_weight2() { return m_Weight2; }
    void set_weight2(float v) { m_Weight2 = v; }
    float get_weight3() { return m_Weight3; }
    void set_weight3(float v) { m_Weight3 = v; }
    int32_t get_boneIndex0() { return m_BoneIndex0; }
    void set_boneIndex0(int32_t v) { m_BoneIndex0 = v; }
    int32_t get_boneIndex1() { return m_BoneIndex1; }
    void set_boneIndex1(int32_t v) { m_BoneIndex1 = v; }
    int32_t get_boneIndex2() { return m_BoneIndex2; }
    void set_boneIndex2(int32_t v) { m_BoneIndex2 = v; }
    int32_t get_boneIndex3() { return m_BoneIndex3; }
    void set_boneIndex3(int32_t v) { m_BoneIndex3 = v; }
    int32_t GetHashCode();
    bool Equals(ScriptObject* other);
    static bool op_Equality(BoneWeight lhs, BoneWeight rhs);
    static bool op_Inequality(BoneWeight lhs, BoneWeight rhs) { return !op_Equality(lhs, rhs); }
};

struct Mesh : Object
{
    void Construct() { Internal_Create(this); }
    static void Internal_Create(Mesh* mono);
    ScriptArrayOf<Vector3>* get_vertices();
    void set_vertices(ScriptArrayOf<Vector3>* value);
    ScriptArrayOf<Vector3>* get_normals();
    void set_normals(ScriptArrayOf<Vector3>* value);
    ScriptArrayOf<Vector4>* get_tangents();
    void set_tangents(ScriptArrayOf<Vector4>* value);
    ScriptArrayOf<Vector2>* get_uv();
    void set_uv(ScriptArrayOf<Vector2>* value);
    ScriptArrayOf<Vector2>* get_uv2();
    void set_uv2(ScriptArrayOf<Vector2>* value);
    ScriptArrayOf<Color32>* get_colors32();
    void set_colors32(ScriptArrayOf<Color32>* value);
    Bounds get_bounds()
    {
        Bounds b;
        INTERNAL_get_bounds(&b);
        return b;
    }
    void set_bounds(Bounds value) { INTERNAL_set_bounds(&value); }
    void INTERNAL_get_bounds(Bounds* value);
    void INTERNAL_set_bounds(Bounds* value);
    void RecalculateBounds();
    void RecalculateNormals();
    ScriptArrayOf<int32_t>* get_triangles();
    void set_triangles(ScriptArrayOf<int32_t>* value);
    ScriptArrayOf<int32_t>* GetTriangles(int32_t submesh);
    void SetTriangles(ScriptArrayOf<int32_t>* triangles, int32_t submesh);
    int32_t get_subMeshCount();
    void set_subMeshCount(int32_t value);
    ScriptArrayOf<BoneWeight>* get_boneWeights();
    void set_boneWeights(ScriptArrayOf<BoneWeight>* value);
    ScriptArrayOf<Matrix4x4>* get_bindposes();
    void set_bindposes(ScriptArrayOf<Matrix4x4>* value);
    void MarkDynamic();
    int32_t get_blendShapeCount();
};

struct MeshFilter : Component
{
    Mesh* get_mesh();
    void set_mesh(Mesh* value);
    Mesh* get_sharedMesh();
};

// Registers the classes above; `object` and `component` are their bases.
void RegisterMeshScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* component);
// The internal-call slots of these classes (tests check that each resolves).
ScriptInternalCallSlot* const* GetMeshInternalCallSlots(size_t& count);
} // namespace TevloEngine
