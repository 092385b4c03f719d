// Fuzzed bytes as a serialized mesh, read and awoken on the null device, then
// put through what renderers and scripts do with an accepted mesh: buffers
// for every channel mask, drawing every sub-mesh, triangles out, bounds, skin
// views and a transformed copy. Byte 0 picks the readable and keep flags
// (bits 0-2) and whether the device takes half-float vertices (bit 3).
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>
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
int Silence(int, const char*, va_list) { return 0; }

void Start()
{
    InitializePlayerRuntime();
    SetConsolePrintIntercept(Silence);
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
