#include "ScriptApi/Rendering/MeshBindings.h"

#include <cstring>
#include <vector>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"

namespace
{
Mesh& SelfMesh(ScriptingObjectPtr self) { return ScriptingObjectToObject<Mesh>(self); }

// The readable check of the calls that touch vertex data.
bool Readable(Mesh& mesh, const char* format)
{
    if (mesh.GetIsReadable())
        return true;
    ErrorString(FormatString(format, mesh.GetName()));
    return false;
}

ScriptingArrayPtr NewArray(ScriptingClassPtr klass, int elementSize, int count)
{
    ScriptingArrayPtr array = ScriptingArrayNew(klass, elementSize, count);
    if (array == nullptr)
        RaiseTevloException("no array of %d elements could be made", count);
    return array;
}

int Length(ScriptingArrayPtr array) { return array != nullptr ? ScriptingArrayGetLength(array) : 0; }

template<class T>
const T* Elements(ScriptingArrayPtr array)
{
    return Length(array) > 0 ? static_cast<const T*>(ScriptingArrayGetElementAddress(array, 0, int(sizeof(T)))) : nullptr;
}

template<class T>
ScriptingArrayPtr ChannelArray(Mesh& mesh, int channel, ScriptingClassPtr klass, const char* message)
{
    if (!Readable(mesh, message) || !mesh.GetVertexData().HasChannel(channel) || !mesh.HasVertexBlock())
        return NewArray(klass, int(sizeof(T)), 0);
    const int n = int(mesh.GetVertexCount());
    ScriptingArrayPtr array = NewArray(klass, int(sizeof(T)), n);
    StrideIterator<T> it = mesh.GetVertexData().MakeStrideIterator<T>(channel);
    T* out = n > 0 ? static_cast<T*>(ScriptingArrayGetElementAddress(array, 0, int(sizeof(T)))) : nullptr;
    for (int i = 0; i < n; ++i)
        out[i] = it[i];
    return array;
}

ScriptingArrayPtr IndexArray(const std::vector<int32_t>& indices)
{
    ScriptingArrayPtr array = NewArray(GetCommonScriptingClasses().systemInt32, 4, int(indices.size()));
    if (!indices.empty())
        std::memcpy(ScriptingArrayGetElementAddress(array, 0, 4), indices.data(), indices.size() * 4);
    return array;
}

constexpr const char* kVertices = "Not allowed to access vertices on mesh '%s'";
constexpr const char* kNormals = "Not allowed to access normals on mesh '%s'";
constexpr const char* kTangents = "Not allowed to access tangents on mesh '%s'";
constexpr const char* kUv = "Not allowed to access uv on mesh '%s'";
constexpr const char* kUv2 = "Not allowed to access uv2 on mesh '%s'";
constexpr const char* kColors = "Not allowed to access colors on mesh '%s'";
constexpr const char* kTriangles = "Not allowed to access triangles on mesh '%s'";
} // namespace

// ---- MeshFilter

ScriptingObjectPtr MeshFilter_Get_Custom_PropMesh(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(ScriptingObjectToObject<MeshFilter>(self).GetInstantiatedMesh());
}

void MeshFilter_Set_Custom_PropMesh(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    ScriptingObjectToObject<MeshFilter>(self).SetSharedMesh(PPtr<Mesh>(ScriptingObjectToObjectOrNull<Mesh>(value)));
}

ScriptingObjectPtr MeshFilter_Get_Custom_PropSharedMesh(ScriptingObjectPtr self)
{
    Mesh* mesh = ScriptingObjectToObject<MeshFilter>(self).GetSharedMesh();
    return ObjectToScriptingObject(mesh);
}

// ---- Mesh

void Mesh_CUSTOM_Internal_Create(ScriptingObjectPtr mono)
{
    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (mesh == nullptr)
        RaiseTevloException("Failed to create a mesh");
    mesh->Reset();
    ConnectScriptingWrapper(mono, *mesh);
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

ScriptingArrayPtr Mesh_Get_Custom_PropVertices(ScriptingObjectPtr self)
{
    return ChannelArray<Vector3f>(SelfMesh(self), kChannelVertex, GetCommonScriptingClasses().vector3, kVertices);
}
void Mesh_Set_Custom_PropVertices(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    Mesh& mesh = SelfMesh(self);
    if (Readable(mesh, kVertices))
        mesh.SetVertices(Elements<Vector3f>(value), uint32_t(Length(value)));
}
ScriptingArrayPtr Mesh_Get_Custom_PropNormals(ScriptingObjectPtr self)
{
    return ChannelArray<Vector3f>(SelfMesh(self), kChannelNormal, GetCommonScriptingClasses().vector3, kNormals);
}
void Mesh_Set_Custom_PropNormals(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    Mesh& mesh = SelfMesh(self);
    if (Readable(mesh, kNormals))
        mesh.SetNormals(Elements<Vector3f>(value), uint32_t(Length(value)));
}
ScriptingArrayPtr Mesh_Get_Custom_PropTangents(ScriptingObjectPtr self)
{
    return ChannelArray<Vector4f>(SelfMesh(self), kChannelTangent, GetCommonScriptingClasses().vector4, kTangents);
}
void Mesh_Set_Custom_PropTangents(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    Mesh& mesh = SelfMesh(self);
    if (Readable(mesh, kTangents))
        mesh.SetTangents(Elements<Vector4f>(value), uint32_t(Length(value)));
}
ScriptingArrayPtr Mesh_Get_Custom_PropUv(ScriptingObjectPtr self)
{
    return ChannelArray<Vector2f>(SelfMesh(self), kChannelTexCoord0, GetCommonScriptingClasses().vector2, kUv);
}
void Mesh_Set_Custom_PropUv(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    Mesh& mesh = SelfMesh(self);
    if (Readable(mesh, kUv))
        mesh.SetUv(0, Elements<Vector2f>(value), uint32_t(Length(value)));
}
ScriptingArrayPtr Mesh_Get_Custom_PropUv2(ScriptingObjectPtr self)
{
    return ChannelArray<Vector2f>(SelfMesh(self), kChannelTexCoord1, GetCommonScriptingClasses().vector2, kUv2);
}
void Mesh_Set_Custom_PropUv2(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    Mesh& mesh = SelfMesh(self);
    if (Readable(mesh, kUv2))
        mesh.SetUv(1, Elements<Vector2f>(value), uint32_t(Length(value)));
}
ScriptingArrayPtr Mesh_Get_Custom_PropColors32(ScriptingObjectPtr self)
{
    return ChannelArray<ColorRGBA32>(SelfMesh(self), kChannelColor, GetCommonScriptingClasses().color32, kColors);
}
void Mesh_Set_Custom_PropColors32(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    Mesh& mesh = SelfMesh(self);
    if (Readable(mesh, kColors))
        mesh.SetColors32(Elements<ColorRGBA32>(value), uint32_t(Length(value)));
}

void Mesh_CUSTOM_INTERNAL_get_bounds(ScriptingObjectPtr self, AABB* value) { *ScriptingNullCheck(value) = SelfMesh(self).GetBounds(); }
void Mesh_CUSTOM_INTERNAL_set_bounds(ScriptingObjectPtr self, const AABB* value) { SelfMesh(self).SetBounds(*ScriptingNullCheck(value)); }

void Mesh_CUSTOM_RecalculateBounds(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (Readable(mesh, "Not allowed to call RecalculateBounds() on mesh '%s'"))
        mesh.RecalculateBounds();
}
void Mesh_CUSTOM_RecalculateNormals(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (Readable(mesh, "Not allowed to call RecalculateNormals() on mesh '%s'"))
        mesh.RecalculateNormals();
}

ScriptingArrayPtr Mesh_Get_Custom_PropTriangles(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    std::vector<int32_t> indices;
    if (Readable(mesh, kTriangles))
        mesh.GetTriangles(indices);
    return IndexArray(indices);
}
void Mesh_Set_Custom_PropTriangles(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    Mesh& mesh = SelfMesh(self);
    if (!Readable(mesh, kTriangles))
        return;
    // The array replaces all index data: one sub-mesh first.
    mesh.SetSubMeshCount(1);
    mesh.SetTriangles(Elements<int32_t>(value), uint32_t(Length(value)), 0);
}
ScriptingArrayPtr Mesh_CUSTOM_GetTriangles(ScriptingObjectPtr self, int32_t submesh)
{
    Mesh& mesh = SelfMesh(self);
    std::vector<int32_t> indices;
    if (Readable(mesh, "Not allowed to call GetTriangles() on mesh '%s'"))
        mesh.GetTrianglesForSubMesh(indices, submesh);
    return IndexArray(indices);
}
void Mesh_CUSTOM_SetTriangles(ScriptingObjectPtr self, ScriptingArrayPtr triangles, int32_t submesh)
{
    Mesh& mesh = SelfMesh(self);
    if (Readable(mesh, "Not allowed to call SetTriangles() on mesh '%s'"))
        mesh.SetTriangles(Elements<int32_t>(triangles), uint32_t(Length(triangles)), submesh);
}

int32_t Mesh_Get_Custom_PropSubMeshCount(ScriptingObjectPtr self) { return SelfMesh(self).GetSubMeshCount(); }
void Mesh_Set_Custom_PropSubMeshCount(ScriptingObjectPtr self, int32_t value)
{
    Mesh& mesh = SelfMesh(self);
    if (value < 0)
    {
        ErrorString("subMeshCount can't be set to negative value");
        return;
    }
    mesh.SetSubMeshCount(uint32_t(value), true);
}

ScriptingArrayPtr Mesh_Get_Custom_PropBoneWeights(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    const std::vector<BoneInfluence>& skin = mesh.GetSkin();
    ScriptingArrayPtr array = NewArray(GetEngineScriptingClass("BoneWeight"), int(sizeof(BoneInfluence)), int(skin.size()));
    if (!skin.empty())
        std::memcpy(ScriptingArrayGetElementAddress(array, 0, int(sizeof(BoneInfluence))), skin.data(), skin.size() * sizeof(BoneInfluence));
    return array;
}
void Mesh_Set_Custom_PropBoneWeights(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    SelfMesh(self).SetBoneWeights(Elements<BoneInfluence>(value), uint32_t(Length(value)));
}
ScriptingArrayPtr Mesh_Get_Custom_PropBindposes(ScriptingObjectPtr self)
{
    const std::vector<Matrix4x4f>& poses = SelfMesh(self).GetBindposes();
    ScriptingArrayPtr array = NewArray(GetCommonScriptingClasses().matrix4x4, int(sizeof(Matrix4x4f)), int(poses.size()));
    if (!poses.empty())
        std::memcpy(ScriptingArrayGetElementAddress(array, 0, int(sizeof(Matrix4x4f))), poses.data(), poses.size() * sizeof(Matrix4x4f));
    return array;
}
void Mesh_Set_Custom_PropBindposes(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    SelfMesh(self).SetBindposes(Elements<Matrix4x4f>(value), uint32_t(Length(value)));
}
void Mesh_CUSTOM_MarkDynamic(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (mesh.GetIsReadable())
        mesh.MarkDynamic();
}
int32_t Mesh_Get_Custom_PropBlendShapeCount(ScriptingObjectPtr self) { return int32_t(SelfMesh(self).GetBlendShapeData().shapes.size()); }

namespace
{
const InternalCallEntry kEntries[] = {
    BindInternalCall("TevloEngine.MeshFilter::get_mesh", &MeshFilter_Get_Custom_PropMesh),
    BindInternalCall("TevloEngine.MeshFilter::set_mesh", &MeshFilter_Set_Custom_PropMesh),
    BindInternalCall("TevloEngine.MeshFilter::get_sharedMesh", &MeshFilter_Get_Custom_PropSharedMesh),
    BindInternalCall("TevloEngine.Mesh::Internal_Create", &Mesh_CUSTOM_Internal_Create),
    BindInternalCall("TevloEngine.Mesh::get_vertices", &Mesh_Get_Custom_PropVertices),
    BindInternalCall("TevloEngine.Mesh::set_vertices", &Mesh_Set_Custom_PropVertices),
    BindInternalCall("TevloEngine.Mesh::get_normals", &Mesh_Get_Custom_PropNormals),
    BindInternalCall("TevloEngine.Mesh::set_normals", &Mesh_Set_Custom_PropNormals),
    BindInternalCall("TevloEngine.Mesh::get_tangents", &Mesh_Get_Custom_PropTangents),
    BindInternalCall("TevloEngine.Mesh::set_tangents", &Mesh_Set_Custom_PropTangents),
    BindInternalCall("TevloEngine.Mesh::get_uv", &Mesh_Get_Custom_PropUv),
    BindInternalCall("TevloEngine.Mesh::set_uv", &Mesh_Set_Custom_PropUv),
    BindInternalCall("TevloEngine.Mesh::get_uv2", &Mesh_Get_Custom_PropUv2),
    BindInternalCall("TevloEngine.Mesh::set_uv2", &Mesh_Set_Custom_PropUv2),
    BindInternalCall("TevloEngine.Mesh::get_colors32", &Mesh_Get_Custom_PropColors32),
    BindInternalCall("TevloEngine.Mesh::set_colors32", &Mesh_Set_Custom_PropColors32),
    BindInternalCall("TevloEngine.Mesh::INTERNAL_get_bounds", &Mesh_CUSTOM_INTERNAL_get_bounds),
    BindInternalCall("TevloEngine.Mesh::INTERNAL_set_bounds", &Mesh_CUSTOM_INTERNAL_set_bounds),
    BindInternalCall("TevloEngine.Mesh::RecalculateBounds", &Mesh_CUSTOM_RecalculateBounds),
    BindInternalCall("TevloEngine.Mesh::RecalculateNormals", &Mesh_CUSTOM_RecalculateNormals),
    BindInternalCall("TevloEngine.Mesh::get_triangles", &Mesh_Get_Custom_PropTriangles),
    BindInternalCall("TevloEngine.Mesh::set_triangles", &Mesh_Set_Custom_PropTriangles),
    BindInternalCall("TevloEngine.Mesh::GetTriangles", &Mesh_CUSTOM_GetTriangles),
    BindInternalCall("TevloEngine.Mesh::SetTriangles", &Mesh_CUSTOM_SetTriangles),
    BindInternalCall("TevloEngine.Mesh::get_subMeshCount", &Mesh_Get_Custom_PropSubMeshCount),
    BindInternalCall("TevloEngine.Mesh::set_subMeshCount", &Mesh_Set_Custom_PropSubMeshCount),
    BindInternalCall("TevloEngine.Mesh::get_boneWeights", &Mesh_Get_Custom_PropBoneWeights),
    BindInternalCall("TevloEngine.Mesh::set_boneWeights", &Mesh_Set_Custom_PropBoneWeights),
    BindInternalCall("TevloEngine.Mesh::get_bindposes", &Mesh_Get_Custom_PropBindposes),
    BindInternalCall("TevloEngine.Mesh::set_bindposes", &Mesh_Set_Custom_PropBindposes),
    BindInternalCall("TevloEngine.Mesh::MarkDynamic", &Mesh_CUSTOM_MarkDynamic),
    BindInternalCall("TevloEngine.Mesh::get_blendShapeCount", &Mesh_Get_Custom_PropBlendShapeCount),
};
} // namespace

InternalCallGroup GetMeshBindings() { return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))}; }
