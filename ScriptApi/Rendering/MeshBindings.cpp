/*
 * Carries script calls on meshes and mesh filters over to the engine's objects and copies data
 * between script arrays and native storage. A call first turns the script wrapper into its native
 * object; calls that reach vertex or index data then ask Readable before going on. Getters build a
 * new script array and fill it, so a script that changes the result must assign it back to change
 * the mesh. Setters hand the engine a pointer into the script's array with its length.
 * NativeMeshInternalCreate has to run first for a mesh made by a script, since the other mesh
 * calls need the native object that it connects.
 */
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
// Used for the object a call is made on, where a mesh has to exist. An argument that may be null
// goes through ScriptingObjectToObjectOrNull instead, as in NativeMeshFilterSetMesh.
Mesh& SelfMesh(ScriptingObjectPtr self) { return ScriptingObjectToObject<Mesh>(self); }

// The readable check of the calls that touch vertex data.
bool Readable(Mesh& mesh, const char* format)
{
    if (mesh.GetIsReadable())
        return true;
    // The format must hold exactly one %s, which takes the mesh's name. The refusal is logged and
    // not raised, so the calling script carries on and each caller must act on the false result
    // itself.
    ErrorString(FormatString(format, mesh.GetName()));
    return false;
}

ScriptingArrayPtr NewArray(ScriptingClassPtr klass, int elementSize, int count)
{
    ScriptingArrayPtr array = ScriptingArrayNew(klass, elementSize, count);
    // Callers write into the array without testing it for null, so a failed allocation has to end
    // here.
    if (array == nullptr)
        RaiseTevloException("no array of %d elements could be made", count);
    return array;
}

// A null script array counts as length 0, which lets the setters treat null and empty alike.
int Length(ScriptingArrayPtr array) { return array != nullptr ? ScriptingArrayGetLength(array) : 0; }

template<class T>
const T* Elements(ScriptingArrayPtr array)
{
    // Points straight at the script array's own elements, without a copy, so T must have the size
    // and layout of the managed element. A null or empty array gives a null pointer, because it
    // has no element 0 to take the address of; the setters then pass null with a count of 0.
    return Length(array) > 0 ? static_cast<const T*>(ScriptingArrayGetElementAddress(array, 0, int(sizeof(T)))) : nullptr;
}

template<class T>
ScriptingArrayPtr ChannelArray(Mesh& mesh, int channel, ScriptingClassPtr klass, const char* message)
{
    // Readable comes first so that a refused mesh is logged and nothing more of it is looked at. A
    // missing channel or vertex block is an ordinary case and gives an empty array without a log,
    // never null.
    if (!Readable(mesh, message) || !mesh.GetVertexData().HasChannel(channel) || !mesh.HasVertexBlock())
        return NewArray(klass, int(sizeof(T)), 0);
    const int n = int(mesh.GetVertexCount());
    ScriptingArrayPtr array = NewArray(klass, int(sizeof(T)), n);
    // Vertex channels can be interleaved, so the elements are fetched one by one through the
    // stride rather than in one block copy. T must match what the channel stores: Vector3f for
    // positions, Vector4f for tangents.
    StrideIterator<T> it = mesh.GetVertexData().MakeStrideIterator<T>(channel);
    T* out = n > 0 ? static_cast<T*>(ScriptingArrayGetElementAddress(array, 0, int(sizeof(T)))) : nullptr;
    for (int i = 0; i < n; ++i)
        out[i] = it[i];
    return array;
}

// Copies the indices as one block of 4 bytes each, so 6 indices move 24 bytes. An empty vector
// skips the copy and still gives an array of length 0, which is how a refused triangle read is
// answered.
ScriptingArrayPtr IndexArray(const std::vector<int32_t>& indices)
{
    ScriptingArrayPtr array = NewArray(GetCommonScriptingClasses().systemInt32, 4, int(indices.size()));
    if (!indices.empty())
        std::memcpy(ScriptingArrayGetElementAddress(array, 0, 4), indices.data(), indices.size() * 4);
    return array;
}

// The getter and the setter of a property share one of these messages. Each has a single %s for
// Readable to fill with the mesh's name.
constexpr const char* kVertices = "Not allowed to access vertices on mesh '%s'";
constexpr const char* kNormals = "Not allowed to access normals on mesh '%s'";
constexpr const char* kTangents = "Not allowed to access tangents on mesh '%s'";
constexpr const char* kUv = "Not allowed to access uv on mesh '%s'";
constexpr const char* kUv2 = "Not allowed to access uv2 on mesh '%s'";
constexpr const char* kColors = "Not allowed to access colors on mesh '%s'";
constexpr const char* kTriangles = "Not allowed to access triangles on mesh '%s'";
} // namespace

// ---- MeshFilter

ScriptingObjectPtr NativeMeshFilterGetMesh(ScriptingObjectPtr self)
{
    // Asks for the filter's instantiated mesh, where the sharedMesh getter below asks for the
    // shared one. A script that only wants to look at the mesh should use the latter.
    return ObjectToScriptingObject(ScriptingObjectToObject<MeshFilter>(self).GetInstantiatedMesh());
}

void NativeMeshFilterSetMesh(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    // Assigning goes to the shared mesh slot. A null value is accepted and stored as a reference
    // made from null.
    ScriptingObjectToObject<MeshFilter>(self).SetSharedMesh(PPtr<Mesh>(ScriptingObjectToObjectOrNull<Mesh>(value)));
}

ScriptingObjectPtr NativeMeshFilterGetSharedMesh(ScriptingObjectPtr self)
{
    Mesh* mesh = ScriptingObjectToObject<MeshFilter>(self).GetSharedMesh();
    return ObjectToScriptingObject(mesh);
}

// ---- Mesh

void NativeMeshInternalCreate(ScriptingObjectPtr mono)
{
    // The script object exists already and is waiting for its native half. The order matters: the
    // new mesh is reset to its defaults, then tied to the wrapper, and woken last, so that waking
    // sees a complete and connected object.
    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (mesh == nullptr)
        RaiseTevloException("Failed to create a mesh");
    mesh->Reset();
    ConnectScriptingWrapper(mono, *mesh);
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

ScriptingArrayPtr NativeMeshGetVertices(ScriptingObjectPtr self)
{
    // The managed class and the template type describe the same element, here three floats. Change
    // them together, since the copy writes native elements straight into the managed array.
    return ChannelArray<Vector3f>(SelfMesh(self), kChannelVertex, GetCommonScriptingClasses().vector3, kVertices);
}
void NativeMeshSetVertices(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    Mesh& mesh = SelfMesh(self);
    // The check stands before the call, so a refused assignment leaves the old vertices as they
    // were.
    if (Readable(mesh, kVertices))
        mesh.SetVertices(Elements<Vector3f>(value), uint32_t(Length(value)));
}
ScriptingArrayPtr NativeMeshGetNormals(ScriptingObjectPtr self)
{
    return ChannelArray<Vector3f>(SelfMesh(self), kChannelNormal, GetCommonScriptingClasses().vector3, kNormals);
}
void NativeMeshSetNormals(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    Mesh& mesh = SelfMesh(self);
    if (Readable(mesh, kNormals))
        mesh.SetNormals(Elements<Vector3f>(value), uint32_t(Length(value)));
}
ScriptingArrayPtr NativeMeshGetTangents(ScriptingObjectPtr self)
{
    return ChannelArray<Vector4f>(SelfMesh(self), kChannelTangent, GetCommonScriptingClasses().vector4, kTangents);
}
void NativeMeshSetTangents(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    Mesh& mesh = SelfMesh(self);
    if (Readable(mesh, kTangents))
        mesh.SetTangents(Elements<Vector4f>(value), uint32_t(Length(value)));
}
ScriptingArrayPtr NativeMeshGetUv(ScriptingObjectPtr self)
{
    return ChannelArray<Vector2f>(SelfMesh(self), kChannelTexCoord0, GetCommonScriptingClasses().vector2, kUv);
}
void NativeMeshSetUv(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    Mesh& mesh = SelfMesh(self);
    if (Readable(mesh, kUv))
        mesh.SetUv(0, Elements<Vector2f>(value), uint32_t(Length(value)));
}
ScriptingArrayPtr NativeMeshGetUv2(ScriptingObjectPtr self)
{
    // The second uv set is channel kChannelTexCoord1 when read and set number 1 when written; the
    // first set is kChannelTexCoord0 and number 0. Each pair must stay in step.
    return ChannelArray<Vector2f>(SelfMesh(self), kChannelTexCoord1, GetCommonScriptingClasses().vector2, kUv2);
}
void NativeMeshSetUv2(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    Mesh& mesh = SelfMesh(self);
    if (Readable(mesh, kUv2))
        mesh.SetUv(1, Elements<Vector2f>(value), uint32_t(Length(value)));
}
ScriptingArrayPtr NativeMeshGetColors32(ScriptingObjectPtr self)
{
    return ChannelArray<ColorRGBA32>(SelfMesh(self), kChannelColor, GetCommonScriptingClasses().color32, kColors);
}
void NativeMeshSetColors32(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    Mesh& mesh = SelfMesh(self);
    if (Readable(mesh, kColors))
        mesh.SetColors32(Elements<ColorRGBA32>(value), uint32_t(Length(value)));
}

// Bounds are kept apart from the vertex data, so reading and setting them needs no readable mesh.
// The pointer is checked for null before it is used.
void NativeMeshGetBounds(ScriptingObjectPtr self, AABB* value) { *ScriptingNullCheck(value) = SelfMesh(self).GetBounds(); }
void NativeMeshSetBounds(ScriptingObjectPtr self, const AABB* value) { SelfMesh(self).SetBounds(*ScriptingNullCheck(value)); }

void NativeMeshRecalculateBounds(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    // Unlike setting the bounds, recalculating them works from the vertices and so needs a
    // readable mesh.
    if (Readable(mesh, "Not allowed to call RecalculateBounds() on mesh '%s'"))
        mesh.RecalculateBounds();
}
void NativeMeshRecalculateNormals(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (Readable(mesh, "Not allowed to call RecalculateNormals() on mesh '%s'"))
        mesh.RecalculateNormals();
}

ScriptingArrayPtr NativeMeshGetTriangles(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    std::vector<int32_t> indices;
    if (Readable(mesh, kTriangles))
        mesh.GetTriangles(indices);
    return IndexArray(indices);
}
void NativeMeshSetTriangles(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    Mesh& mesh = SelfMesh(self);
    // Leaving here, before the sub-mesh count is touched, keeps all sub-meshes of a refused mesh.
    if (!Readable(mesh, kTriangles))
        return;
    // The array replaces all index data: one sub-mesh first.
    mesh.SetSubMeshCount(1);
    // Index 0 is the one sub-mesh left by the call above. A mesh of three sub-meshes given 6
    // indices ends up with a single sub-mesh of two triangles.
    mesh.SetTriangles(Elements<int32_t>(value), uint32_t(Length(value)), 0);
}
ScriptingArrayPtr NativeMeshGetSubmeshTriangles(ScriptingObjectPtr self, int32_t submesh)
{
    Mesh& mesh = SelfMesh(self);
    std::vector<int32_t> indices;
    if (Readable(mesh, "Not allowed to call GetTriangles() on mesh '%s'"))
        mesh.GetTrianglesForSubMesh(indices, submesh);
    return IndexArray(indices);
}
void NativeMeshSetSubmeshTriangles(ScriptingObjectPtr self, ScriptingArrayPtr triangles, int32_t submesh)
{
    Mesh& mesh = SelfMesh(self);
    // The sub-mesh count is not changed here, in contrast to NativeMeshSetTriangles. Scripts set
    // subMeshCount first when they want more sub-meshes.
    if (Readable(mesh, "Not allowed to call SetTriangles() on mesh '%s'"))
        mesh.SetTriangles(Elements<int32_t>(triangles), uint32_t(Length(triangles)), submesh);
}

int32_t NativeMeshGetSubMeshCount(ScriptingObjectPtr self) { return SelfMesh(self).GetSubMeshCount(); }
void NativeMeshSetSubMeshCount(ScriptingObjectPtr self, int32_t value)
{
    Mesh& mesh = SelfMesh(self);
    // Tested before the cast below, which would turn -1 into 4294967295 sub-meshes. Zero is let
    // through.
    if (value < 0)
    {
        ErrorString("subMeshCount can't be set to negative value");
        return;
    }
    mesh.SetSubMeshCount(uint32_t(value), true);
}

ScriptingArrayPtr NativeMeshGetBoneWeights(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    const std::vector<BoneInfluence>& skin = mesh.GetSkin();
    // The skin is copied as raw memory, so BoneInfluence and the managed BoneWeight must keep the
    // same field order and size. There is no readable check, as the skin is a separate vector.
    ScriptingArrayPtr array = NewArray(GetEngineScriptingClass("BoneWeight"), int(sizeof(BoneInfluence)), int(skin.size()));
    if (!skin.empty())
        std::memcpy(ScriptingArrayGetElementAddress(array, 0, int(sizeof(BoneInfluence))), skin.data(), skin.size() * sizeof(BoneInfluence));
    return array;
}
void NativeMeshSetBoneWeights(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    SelfMesh(self).SetBoneWeights(Elements<BoneInfluence>(value), uint32_t(Length(value)));
}
ScriptingArrayPtr NativeMeshGetBindposes(ScriptingObjectPtr self)
{
    const std::vector<Matrix4x4f>& poses = SelfMesh(self).GetBindposes();
    // Also a raw block copy: the matrices must have the same element order on both sides.
    ScriptingArrayPtr array = NewArray(GetCommonScriptingClasses().matrix4x4, int(sizeof(Matrix4x4f)), int(poses.size()));
    if (!poses.empty())
        std::memcpy(ScriptingArrayGetElementAddress(array, 0, int(sizeof(Matrix4x4f))), poses.data(), poses.size() * sizeof(Matrix4x4f));
    return array;
}
void NativeMeshSetBindposes(ScriptingObjectPtr self, ScriptingArrayPtr value)
{
    SelfMesh(self).SetBindposes(Elements<Matrix4x4f>(value), uint32_t(Length(value)));
}
void NativeMeshMarkDynamic(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    // A mesh that is not readable is passed over silently, without the log entry the other calls
    // make.
    if (mesh.GetIsReadable())
        mesh.MarkDynamic();
}
int32_t NativeMeshGetBlendShapeCount(ScriptingObjectPtr self) { return int32_t(SelfMesh(self).GetBlendShapeData().shapes.size()); }
