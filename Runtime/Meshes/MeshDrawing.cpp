/*
 * Draws sub-meshes immediately through the global graphics device. The DrawMeshNow overloads
 * funnel into the one with a matrix mode, which saves the device matrices, sets its own, draws
 * through DrawMeshSubset and DrawVBOSubset, and then restores them.
 */
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Meshes/LineBuilder.h"

#include <cstring>
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Meshes/Mesh.h"

void SetupObjectMatrix(const Matrix4x4f& matrix, int transformType)
{
    GetGfxDevice().SetWorldMatrixAndType(matrix.GetPtr(), transformType);
}

void DrawVBOSubset(VBO& vbo, const Mesh& mesh, const ChannelBindings& channels, int subMeshIndex)
{
    const uint32_t count = uint32_t(mesh.GetSubMeshCount());
    if (count == 0)
        return;
    // With three sub-meshes, index 1 stays 1, while 5 becomes 2.
    const uint32_t index = uint32_t(subMeshIndex) < count ? uint32_t(subMeshIndex) : count - 1;
    const SubMesh& s = mesh.GetSubMesh(int(index));
    if (s.indexCount == 0)
        return;
    vbo.DrawVBO(channels, s.firstByte, s.indexCount, GfxPrimitiveType(s.topology), s.firstVertex, s.vertexCount);
}

void DrawMeshSubset(const ChannelBindings& channels, Mesh& mesh, int subMeshIndex)
{
    // The buffer is requested with the channels the bindings read, before any sub-mesh is looked
    // at.
    if (VBO* vbo = mesh.GetSharedVBO(channels.GetSourceMask()))
        DrawVBOSubset(*vbo, mesh, channels, subMeshIndex);
}

void DrawMeshNow(const ChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex, int matrixMode)
{
    GfxDevice& device = GetGfxDevice();
    // The values are copied, not just the pointers, because the setters below change the device's
    // matrices before the restore.
    float savedView[16], savedWorld[16];
    std::memcpy(savedView, device.GetViewMatrix(), sizeof(savedView));
    std::memcpy(savedWorld, device.GetWorldMatrix(), sizeof(savedWorld));
    // Inside a camera's rendering the mesh is seen from that camera, not
    // from whatever view an earlier draw left on the device.
    Matrix4x4f worldToCamera, cameraToWorld;
    if (GetLineCameraMatrices(worldToCamera, cameraToWorld))
        device.SetViewMatrix(worldToCamera.GetPtr());
    SetupObjectMatrix(matrix, matrixMode);
    // The -1 case has to be expanded here, since DrawVBOSubset would clamp it to the last
    // sub-mesh.
    if (subMeshIndex == -1)
        for (int i = 0; i < mesh.GetSubMeshCount(); ++i)
            DrawMeshSubset(channels, mesh, i);
    else
        DrawMeshSubset(channels, mesh, subMeshIndex);
    // Both matrices are put back even if no camera replaced the view.
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void DrawMeshNow(const ChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex)
{
    // A caller's matrix may hold scale, so it goes with mode 1; the position and rotation overload
    // builds one without scale and passes 0.
    DrawMeshNow(channels, mesh, matrix, subMeshIndex, 1);
}

void DrawMeshNow(const ChannelBindings& channels, Mesh& mesh, const Vector3f& position, const Quaternionf& rotation, int subMeshIndex)
{
    Matrix4x4f m;
    m.SetTranslateRotate(position, rotation);
    DrawMeshNow(channels, mesh, m, subMeshIndex, 0);
}
