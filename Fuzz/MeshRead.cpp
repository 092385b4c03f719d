// Fuzzed bytes as a serialized mesh, read and awoken on the null device, then
// put through what renderers and scripts do with an accepted mesh: buffers
// for every channel mask, drawing every sub-mesh, triangles out, bounds, skin
// views and a transformed copy. Byte 0 picks the readable and keep flags
// (bits 0-2), whether the device takes half-float vertices (bit 3) and, with
// bit 4, the script-side path instead of a read: the rest of the bytes as a
// sequence of edits (vertices, channels, sub-meshes, indices, bone weights).
// A nonzero compression byte sends the read through the compressed block.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "Fuzz/FuzzRuntime.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"

namespace
{
void Start()
{
    StartRuntimeForFuzzing();
    InstallRendererModule();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    Object::InitializeAllClasses();
    SetGfxDevice(TEVLO_NEW(NullGfxDevice, kMemGfxDevice)());
}

void Check(Mesh& mesh)
{
    const uint32_t n = mesh.GetVertexCount();
    for (const SubMesh& s : mesh.GetSubMeshes())
        if (uint64_t(s.firstByte) + 2ull * s.indexCount > uint64_t(mesh.GetTotalIndexCount()) * 2 && mesh.GetIsReadable())
            std::abort();
    ChannelBindings channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    for (uint32_t mask : {0u, 1u, 0x3fu, 0x0bu})
    {
        channels.Bind(kShaderChannelNormal, kVertexCompNormal);
        mesh.GetSharedVBO(mask);
    }
    for (int i = -1; i <= mesh.GetSubMeshCount(); ++i)
        DrawMeshSubset(channels, mesh, i);
    std::vector<int32_t> triangles;
    mesh.GetTriangles(triangles);
    for (int32_t t : triangles)
        if (uint32_t(t) >= n)
            std::abort();
    mesh.RecalculateBounds();
    mesh.GetSkinInfluence(1);
    mesh.GetSkinInfluence(2);
    mesh.GetCachedBonesBounds();
    mesh.GetMaxBoneIndex();
    if (mesh.HasVertexBlock())
    {
        std::vector<Vector3f> positions(n);
        mesh.GetVertices(positions.data());
        mesh.RecalculateNormals();
    }
}
// Each edit is a command byte and its operands, taken from the input until it
// runs out; values are small so that edits often succeed.
void Edit(Mesh& mesh, const uint8_t* data, size_t size)
{
    size_t at = 0;
    auto take = [&]() -> uint32_t { return at < size ? data[at++] : 0u; };
    std::vector<Vector3f> positions;
    std::vector<int32_t> indices;
    while (at < size)
    {
        const uint32_t command = take() % 7;
        const uint32_t count = take() | (take() << 8);
        switch (command)
        {
            case 0:
                positions.resize(count % 300);
                for (Vector3f& p : positions)
                    p = Vector3f(float(take()), float(take()), float(take()));
                mesh.SetVertices(positions.data(), uint32_t(positions.size()));
                break;
            case 1:
            {
                std::vector<Vector3f> normals(count % 300, Vector3f(0, 0, 1));
                mesh.SetNormals(normals.data(), uint32_t(normals.size()));
                std::vector<Vector2f> uv(count % 300);
                mesh.SetUv(take() & 1, uv.data(), uint32_t(uv.size()));
                break;
            }
            case 2:
                mesh.SetSubMeshCount(count % 5, (take() & 1) != 0);
                break;
            case 3:
            {
                indices.resize(count % 600);
                for (int32_t& i : indices)
                    i = int32_t(int8_t(take())) * 3 + int32_t(take());
                mesh.SetIndicesWithFlags(indices.data(), uint32_t(indices.size()), int(take() % 4) - 1, int(take() % 7), int(take() & 0x35));
                break;
            }
            case 4:
            {
                std::vector<BoneInfluence> weights(count % 300);
                for (BoneInfluence& w : weights)
                {
                    w.weight[0] = float(take()) / 255.0f;
                    w.boneIndex[0] = int32_t(int8_t(take()));
                }
                Matrix4x4f poses[2] = {Matrix4x4f::identity(), Matrix4x4f::identity()};
                mesh.SetBindposes(poses, take() % 3);
                mesh.SetBoneWeights(weights.data(), uint32_t(weights.size()));
                break;
            }
            case 5:
                mesh.RecalculateNormals();
                mesh.GetSharedVBO(take() & 0x3f);
                break;
            default:
            {
                std::vector<ColorRGBA32> colors(count % 300);
                mesh.SetColors32(colors.data(), uint32_t(colors.size()));
                break;
            }
        }
    }
    // The edits keep a mesh that the one validation pass accepts, except for
    // bone indices past the bind poses: scripts set weights before poses, and
    // readers of the skin check each index.
    std::string reason;
    if (!mesh.ValidateMeshData(reason) && reason != "a bone index is outside the bind poses")
    {
        std::fprintf(stderr, "edits left an invalid mesh: %s\n", reason.c_str());
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = (Start(), true);
    (void)started;
    if (size < 1)
        return 0;
    const uint8_t choice = data[0];
    gGraphicsCaps.hasHalfFloatVertex = (choice & 8) != 0;
    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (mesh == nullptr)
        std::abort();
    mesh->Reset();
    if ((choice & 16) != 0)
    {
        mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        Edit(*mesh, data + 1, size - 1);
        Check(*mesh);
        Object::DestroyImmediate(mesh);
        return 0;
    }
    MemoryCacheReader storage(data + 1, size - 1);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(storage, 0, size - 1);
    mesh->Transfer(transfer);
    transfer.GetCachedReader().EndRead();
    mesh->SetIsReadable((choice & 1) != 0 || mesh->GetIsReadable());
    mesh->SetKeepVertices((choice & 2) != 0);
    mesh->SetKeepIndices((choice & 4) != 0);
    mesh->AwakeFromLoad(kDidLoadFromDisk);
    Check(*mesh);
    auto* copy = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    Matrix4x4f scale;
    scale.SetScale(Vector3f(1, 3, 1));
    copy->CopyTransformed(*mesh, scale);
    Check(*copy);
    Object::DestroyImmediate(copy);
    Object::DestroyImmediate(mesh);
    return 0;
}
