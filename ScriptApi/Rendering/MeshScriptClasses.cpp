#include "ScriptApi/Rendering/MeshScriptClasses.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Maths/MathSupport.h"
#include "ScriptApi/Rendering/MeshBindings.h"

namespace TevloEngine
{
namespace
{
static_assert(sizeof(BoneWeight) == 32, "a bone weight is four floats and four ints");
static_assert(sizeof(Bounds) == sizeof(AABB), "managed bounds are a centre and extents");

#define MESH_SLOT(var, function, name) ScriptInternalCallSlotT<decltype(::function)> var{"TevloEngine." name}
MESH_SLOT(s_GetMesh, MeshFilter_Get_Custom_PropMesh, "MeshFilter::get_mesh()");
MESH_SLOT(s_SetMesh, MeshFilter_Set_Custom_PropMesh, "MeshFilter::set_mesh(TevloEngine.Mesh)");
MESH_SLOT(s_GetSharedMesh, MeshFilter_Get_Custom_PropSharedMesh, "MeshFilter::get_sharedMesh()");
MESH_SLOT(s_Create, Mesh_CUSTOM_Internal_Create, "Mesh::Internal_Create(TevloEngine.Mesh)");
MESH_SLOT(s_GetVertices, Mesh_Get_Custom_PropVertices, "Mesh::get_vertices()");
MESH_SLOT(s_SetVertices, Mesh_Set_Custom_PropVertices, "Mesh::set_vertices(TevloEngine.Vector3[])");
MESH_SLOT(s_GetNormals, Mesh_Get_Custom_PropNormals, "Mesh::get_normals()");
MESH_SLOT(s_SetNormals, Mesh_Set_Custom_PropNormals, "Mesh::set_normals(TevloEngine.Vector3[])");
MESH_SLOT(s_GetTangents, Mesh_Get_Custom_PropTangents, "Mesh::get_tangents()");
MESH_SLOT(s_SetTangents, Mesh_Set_Custom_PropTangents, "Mesh::set_tangents(TevloEngine.Vector4[])");
MESH_SLOT(s_GetUv, Mesh_Get_Custom_PropUv, "Mesh::get_uv()");
MESH_SLOT(s_SetUv, Mesh_Set_Custom_PropUv, "Mesh::set_uv(TevloEngine.Vector2[])");
MESH_SLOT(s_GetUv2, Mesh_Get_Custom_PropUv2, "Mesh::get_uv2()");
MESH_SLOT(s_SetUv2, Mesh_Set_Custom_PropUv2, "Mesh::set_uv2(TevloEngine.Vector2[])");
MESH_SLOT(s_GetColors32, Mesh_Get_Custom_PropColors32, "Mesh::get_colors32()");
MESH_SLOT(s_SetColors32, Mesh_Set_Custom_PropColors32, "Mesh::set_colors32(TevloEngine.Color32[])");
MESH_SLOT(s_GetBounds, Mesh_CUSTOM_INTERNAL_get_bounds, "Mesh::INTERNAL_get_bounds(TevloEngine.Bounds&)");
MESH_SLOT(s_SetBounds, Mesh_CUSTOM_INTERNAL_set_bounds, "Mesh::INTERNAL_set_bounds(TevloEngine.Bounds&)");
MESH_SLOT(s_RecalculateBounds, Mesh_CUSTOM_RecalculateBounds, "Mesh::RecalculateBounds()");
MESH_SLOT(s_RecalculateNormals, Mesh_CUSTOM_RecalculateNormals, "Mesh::RecalculateNormals()");
MESH_SLOT(s_GetTriangles, Mesh_Get_Custom_PropTriangles, "Mesh::get_triangles()");
MESH_SLOT(s_SetTriangles, Mesh_Set_Custom_PropTriangles, "Mesh::set_triangles(System.Int32[])");
MESH_SLOT(s_GetSubTriangles, Mesh_CUSTOM_GetTriangles, "Mesh::GetTriangles(System.Int32)");
MESH_SLOT(s_SetSubTriangles, Mesh_CUSTOM_SetTriangles, "Mesh::SetTriangles(System.Int32[],System.Int32)");
MESH_SLOT(s_GetSubMeshCount, Mesh_Get_Custom_PropSubMeshCount, "Mesh::get_subMeshCount()");
MESH_SLOT(s_SetSubMeshCount, Mesh_Set_Custom_PropSubMeshCount, "Mesh::set_subMeshCount(System.Int32)");
MESH_SLOT(s_GetBoneWeights, Mesh_Get_Custom_PropBoneWeights, "Mesh::get_boneWeights()");
MESH_SLOT(s_SetBoneWeights, Mesh_Set_Custom_PropBoneWeights, "Mesh::set_boneWeights(TevloEngine.BoneWeight[])");
MESH_SLOT(s_GetBindposes, Mesh_Get_Custom_PropBindposes, "Mesh::get_bindposes()");
MESH_SLOT(s_SetBindposes, Mesh_Set_Custom_PropBindposes, "Mesh::set_bindposes(TevloEngine.Matrix4x4[])");
MESH_SLOT(s_MarkDynamic, Mesh_CUSTOM_MarkDynamic, "Mesh::MarkDynamic()");
MESH_SLOT(s_GetBlendShapeCount, Mesh_Get_Custom_PropBlendShapeCount, "Mesh::get_blendShapeCount()");
#undef MESH_SLOT

ScriptInternalCallSlot* const kSlots[] = {&s_GetMesh, &s_SetMesh, &s_GetSharedMesh, &s_Create, &s_GetVertices, &s_SetVertices,
    &s_GetNormals, &s_SetNormals, &s_GetTangents, &s_SetTangents, &s_GetUv, &s_SetUv, &s_GetUv2, &s_SetUv2, &s_GetColors32,
    &s_SetColors32, &s_GetBounds, &s_SetBounds, &s_RecalculateBounds, &s_RecalculateNormals, &s_GetTriangles, &s_SetTriangles,
    &s_GetSubTriangles, &s_SetSubTriangles, &s_GetSubMeshCount, &s_SetSubMeshCount, &s_GetBoneWeights, &s_SetBoneWeights,
    &s_GetBindposes, &s_SetBindposes, &s_MarkDynamic, &s_GetBlendShapeCount};

template<class T>
ScriptArrayOf<T>* As(ScriptingArrayPtr a) { return static_cast<ScriptArrayOf<T>*>(a); }
} // namespace

int32_t BoneWeight::GetHashCode()
{
    return m_BoneIndex0 ^ (m_BoneIndex1 << 2) ^ (m_BoneIndex2 >> 2) ^ (m_BoneIndex3 >> 1) ^ (FloatHash(m_Weight0) << 5) ^
           (FloatHash(m_Weight1) << 4) ^ (FloatHash(m_Weight2) >> 4) ^ (FloatHash(m_Weight3) >> 3);
}

bool BoneWeight::Equals(ScriptObject* other)
{
    const BoneWeight* o = UnboxAs<BoneWeight>(other);
    return o != nullptr && m_BoneIndex0 == o->m_BoneIndex0 && m_BoneIndex1 == o->m_BoneIndex1 && m_BoneIndex2 == o->m_BoneIndex2 &&
           m_BoneIndex3 == o->m_BoneIndex3 && FloatEquals(m_Weight0, o->m_Weight0) && FloatEquals(m_Weight1, o->m_Weight1) &&
           FloatEquals(m_Weight2, o->m_Weight2) && FloatEquals(m_Weight3, o->m_Weight3);
}

bool BoneWeight::op_Equality(BoneWeight lhs, BoneWeight rhs)
{
    const Vector4 a{lhs.m_Weight0, lhs.m_Weight1, lhs.m_Weight2, lhs.m_Weight3};
    const Vector4 b{rhs.m_Weight0, rhs.m_Weight1, rhs.m_Weight2, rhs.m_Weight3};
    return lhs.m_BoneIndex0 == rhs.m_BoneIndex0 && lhs.m_BoneIndex1 == rhs.m_BoneIndex1 && lhs.m_BoneIndex2 == rhs.m_BoneIndex2 &&
           lhs.m_BoneIndex3 == rhs.m_BoneIndex3 && Vector4::op_Equality(a, b);
}

void Mesh::Internal_Create(Mesh* mono) { s_Create(mono); }
ScriptArrayOf<Vector3>* Mesh::get_vertices() { return As<Vector3>(s_GetVertices(this)); }
void Mesh::set_vertices(ScriptArrayOf<Vector3>* value) { s_SetVertices(this, value); }
ScriptArrayOf<Vector3>* Mesh::get_normals() { return As<Vector3>(s_GetNormals(this)); }
void Mesh::set_normals(ScriptArrayOf<Vector3>* value) { s_SetNormals(this, value); }
ScriptArrayOf<Vector4>* Mesh::get_tangents() { return As<Vector4>(s_GetTangents(this)); }
void Mesh::set_tangents(ScriptArrayOf<Vector4>* value) { s_SetTangents(this, value); }
ScriptArrayOf<Vector2>* Mesh::get_uv() { return As<Vector2>(s_GetUv(this)); }
void Mesh::set_uv(ScriptArrayOf<Vector2>* value) { s_SetUv(this, value); }
ScriptArrayOf<Vector2>* Mesh::get_uv2() { return As<Vector2>(s_GetUv2(this)); }
void Mesh::set_uv2(ScriptArrayOf<Vector2>* value) { s_SetUv2(this, value); }
ScriptArrayOf<Color32>* Mesh::get_colors32() { return As<Color32>(s_GetColors32(this)); }
void Mesh::set_colors32(ScriptArrayOf<Color32>* value) { s_SetColors32(this, value); }
void Mesh::INTERNAL_get_bounds(Bounds* value) { s_GetBounds(this, reinterpret_cast<AABB*>(value)); }
void Mesh::INTERNAL_set_bounds(Bounds* value) { s_SetBounds(this, reinterpret_cast<const AABB*>(value)); }
void Mesh::RecalculateBounds() { s_RecalculateBounds(this); }
void Mesh::RecalculateNormals() { s_RecalculateNormals(this); }
ScriptArrayOf<int32_t>* Mesh::get_triangles() { return As<int32_t>(s_GetTriangles(this)); }
void Mesh::set_triangles(ScriptArrayOf<int32_t>* value) { s_SetTriangles(this, value); }
ScriptArrayOf<int32_t>* Mesh::GetTriangles(int32_t submesh) { return As<int32_t>(s_GetSubTriangles(this, submesh)); }
void Mesh::SetTriangles(ScriptArrayOf<int32_t>* triangles, int32_t submesh) { s_SetSubTriangles(this, triangles, submesh); }
int32_t Mesh::get_subMeshCount() { return s_GetSubMeshCount(this); }
void Mesh::set_subMeshCount(int32_t value) { s_SetSubMeshCount(this, value); }
ScriptArrayOf<BoneWeight>* Mesh::get_boneWeights() { return As<BoneWeight>(s_GetBoneWeights(this)); }
void Mesh::set_boneWeights(ScriptArrayOf<BoneWeight>* value) { s_SetBoneWeights(this, value); }
ScriptArrayOf<Matrix4x4>* Mesh::get_bindposes() { return As<Matrix4x4>(s_GetBindposes(this)); }
void Mesh::set_bindposes(ScriptArrayOf<Matrix4x4>* value) { s_SetBindposes(this, value); }
void Mesh::MarkDynamic() { s_MarkDynamic(this); }
int32_t Mesh::get_blendShapeCount() { return s_GetBlendShapeCount(this); }

Mesh* MeshFilter::get_mesh() { return static_cast<Mesh*>(s_GetMesh(this)); }
void MeshFilter::set_mesh(Mesh* value) { s_SetMesh(this, value); }
Mesh* MeshFilter::get_sharedMesh() { return static_cast<Mesh*>(s_GetSharedMesh(this)); }

void RegisterMeshScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* component)
{
    const char* const ns = "TevloEngine";
    ScriptClassBuilder<BoneWeight>(image, ns, "BoneWeight", nullptr)
        .Field("m_Weight0", &BoneWeight::m_Weight0, kScriptFieldPrivate)
        .Field("m_Weight1", &BoneWeight::m_Weight1, kScriptFieldPrivate)
        .Field("m_Weight2", &BoneWeight::m_Weight2, kScriptFieldPrivate)
        .Field("m_Weight3", &BoneWeight::m_Weight3, kScriptFieldPrivate)
        .Field("m_BoneIndex0", &BoneWeight::m_BoneIndex0, kScriptFieldPrivate)
        .Field("m_BoneIndex1", &BoneWeight::m_BoneIndex1, kScriptFieldPrivate)
        .Field("m_BoneIndex2", &BoneWeight::m_BoneIndex2, kScriptFieldPrivate)
        .Field("m_BoneIndex3", &BoneWeight::m_BoneIndex3, kScriptFieldPrivate)
        .Method<&BoneWeight::get_weight0>("get_weight0")
        .Method<&BoneWeight::set_weight0>("set_weight0")
        .Method<&BoneWeight::get_weight1>("get_weight1")
        .Method<&BoneWeight::set_weight1>("set_weight1")
        .Method<&BoneWeight::get_weight2>("get_weight2")
        .Method<&BoneWeight::set_weight2>("set_weight2")
        .Method<&BoneWeight::get_weight3>("get_weight3")
        .Method<&BoneWeight::set_weight3>("set_weight3")
        .Method<&BoneWeight::get_boneIndex0>("get_boneIndex0")
        .Method<&BoneWeight::set_boneIndex0>("set_boneIndex0")
        .Method<&BoneWeight::get_boneIndex1>("get_boneIndex1")
        .Method<&BoneWeight::set_boneIndex1>("set_boneIndex1")
        .Method<&BoneWeight::get_boneIndex2>("get_boneIndex2")
        .Method<&BoneWeight::set_boneIndex2>("set_boneIndex2")
        .Method<&BoneWeight::get_boneIndex3>("get_boneIndex3")
        .Method<&BoneWeight::set_boneIndex3>("set_boneIndex3")
        .Method<&BoneWeight::GetHashCode>("GetHashCode", kScriptMethodPublic | kScriptMethodVirtual)
        .Method<&BoneWeight::Equals>("Equals", kScriptMethodPublic | kScriptMethodVirtual)
        .Method<&BoneWeight::op_Equality>("op_Equality")
        .Method<&BoneWeight::op_Inequality>("op_Inequality");
    ScriptClassBuilder<Mesh>(image, ns, "Mesh", object, kScriptClassPublic | kScriptClassSealed)
        .Method<&Mesh::Construct>(".ctor")
        .Method<&Mesh::Internal_Create>("Internal_Create", kScriptMethodPrivate)
        .MethodRecord(WritableRecord(), 0)
        .Method<&Mesh::get_vertices>("get_vertices")
        .Method<&Mesh::set_vertices>("set_vertices")
        .Method<&Mesh::get_normals>("get_normals")
        .Method<&Mesh::set_normals>("set_normals")
        .Method<&Mesh::get_tangents>("get_tangents")
        .Method<&Mesh::set_tangents>("set_tangents")
        .Method<&Mesh::get_uv>("get_uv")
        .Method<&Mesh::set_uv>("set_uv")
        .Method<&Mesh::get_uv2>("get_uv2")
        .Method<&Mesh::set_uv2>("set_uv2")
        .Method<&Mesh::get_colors32>("get_colors32")
        .Method<&Mesh::set_colors32>("set_colors32")
        .Method<&Mesh::get_bounds>("get_bounds")
        .Method<&Mesh::set_bounds>("set_bounds")
        .Method<&Mesh::INTERNAL_get_bounds>("INTERNAL_get_bounds", kScriptMethodPrivate)
        .Method<&Mesh::INTERNAL_set_bounds>("INTERNAL_set_bounds", kScriptMethodPrivate)
        .Method<&Mesh::RecalculateBounds>("RecalculateBounds")
        .Method<&Mesh::RecalculateNormals>("RecalculateNormals")
        .Method<&Mesh::get_triangles>("get_triangles")
        .Method<&Mesh::set_triangles>("set_triangles")
        .Method<&Mesh::GetTriangles>("GetTriangles")
        .Method<&Mesh::SetTriangles>("SetTriangles")
        .Method<&Mesh::get_subMeshCount>("get_subMeshCount")
        .Method<&Mesh::set_subMeshCount>("set_subMeshCount")
        .Method<&Mesh::get_boneWeights>("get_boneWeights")
        .Method<&Mesh::set_boneWeights>("set_boneWeights")
        .Method<&Mesh::get_bindposes>("get_bindposes")
        .Method<&Mesh::set_bindposes>("set_bindposes")
        .Method<&Mesh::MarkDynamic>("MarkDynamic")
        .Method<&Mesh::get_blendShapeCount>("get_blendShapeCount");
    ScriptClassBuilder<MeshFilter>(image, ns, "MeshFilter", component, kScriptClassPublic | kScriptClassSealed)
        .Method<&MeshFilter::get_mesh>("get_mesh")
        .Method<&MeshFilter::set_mesh>("set_mesh")
        .Method<&MeshFilter::get_sharedMesh>("get_sharedMesh");
}

ScriptInternalCallSlot* const* GetMeshInternalCallSlots(size_t& count)
{
    count = sizeof(kSlots) / sizeof(kSlots[0]);
    return kSlots;
}
} // namespace TevloEngine
