/*
 * Draws a skybox material around a camera in immediate mode and stores the material a camera
 * carries for itself. RenderSkybox is static and takes its material as an argument, so
 * m_CustomSkybox matters only to a caller that fetches it through GetMaterial first. Drawing
 * builds a world matrix centred on the camera and a projection with a rewritten depth row, sets
 * both on the device, then sends quads from kSkyboxVertices once a material pass has been set.
 */
#include "Runtime/Camera/Skybox.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// Six faces of four vertices: x, y, z, u, v.
const float kSkyboxVertices[6][4][5] = {
    {{-1, 1, 1, 0, 1}, {1, 1, 1, 1, 1}, {1, -1, 1, 1, 0}, {-1, -1, 1, 0, 0}},
    {{1, 1, -1, 0, 1}, {-1, 1, -1, 1, 1}, {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0}},
    {{1, 1, 1, 0, 1}, {1, 1, -1, 1, 1}, {1, -1, -1, 1, 0}, {1, -1, 1, 0, 0}},
    {{-1, 1, -1, 0, 1}, {-1, 1, 1, 1, 1}, {-1, -1, 1, 1, 0}, {-1, -1, -1, 0, 0}},
    {{-1, 1, -1, 0, 1}, {1, 1, -1, 1, 1}, {1, 1, 1, 1, 0}, {-1, 1, 1, 0, 0}},
    {{-1, -1, 1, 0, 1}, {1, -1, 1, 1, 1}, {1, -1, -1, 1, 0}, {-1, -1, -1, 0, 0}},
};
} // namespace

Skybox::Skybox(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

template<class T>
void Skybox::TransferFields(T& transfer)
{
    // The base's fields go first. Reading, writing and type trees run through this one template,
    // so the order here is the order of the stored data.
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox", 0x800);
}

TEVLO_IMPLEMENT_TRANSFERS(Skybox);

Material* Skybox::GetMaterial() const { return m_CustomSkybox; }
void Skybox::SetMaterial(Material* material) { m_CustomSkybox = material; }

void Skybox::RenderSkybox(Material* material, const Camera& camera)
{
    if (material == nullptr || !IsGfxDevice())
        return;
    Shader* shader = material->GetShader();
    if (shader == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatricesState saved(device);
    const float far = camera.GetFar();
    const Vector3f position = camera.GetPosition();
    Matrix4x4f world;
    // The cube's corners lie at plus and minus 1, so its faces stand 10 x far from the camera. The
    // translation below keeps the camera in its middle wherever it moves.
    world.SetScale(Vector3f(far * 10.0f, far * 10.0f, far * 10.0f));
    world.Get(0, 3) = position.x;
    world.Get(1, 3) = position.y;
    world.Get(2, 3) = position.z;
    Matrix4x4f projection;
    const float nearPlane = camera.GetNear() * 0.01f;
    if (camera.GetOrthographic())
        projection.SetIdentity();
    else
        projection = camera.CalculateProjectionWithNearFar(nearPlane, camera.GetFar());
    // Depth maps the cube onto the far end of the range.
    projection.Get(2, 2) = -0.999999f;
    // With this row w is minus the view z. For a near plane of 0.3, nearPlane is 0.003, and a
    // point 10000 ahead gets a depth of about 0.999998, just under 1, so the far plane does not
    // cut the cube.
    projection.Get(3, 2) = -1.0f;
    projection.Get(2, 3) = -1.999999f * nearPlane;
    device.SetProjectionMatrix(projection.GetPtr());
    device.SetWorldMatrix(world.GetPtr());
    const int passes = material->GetPassCount();
    if (passes == 6)
    {
        // The pass index is also the row in kSkyboxVertices: +z, -z, +x, -x, +y, -y. A pass that
        // cannot be set loses its own face only.
        for (int face = 0; face < 6; ++face)
        {
            if (material->SetPassWithShader(face, shader, shader->GetActiveSubShaderIndex()) == nullptr)
                continue;
            device.ImmediateBegin(kPrimitiveQuads);
            for (const auto& v : kSkyboxVertices[face])
            {
                device.ImmediateTexCoordAll(v[3], v[4], 0.0f);
                device.ImmediateVertex(v[0], v[1], v[2]);
            }
            device.ImmediateEnd();
        }
        return;
    }
    for (int pass = 0; pass < passes; ++pass)
    {
        if (material->SetPassWithShader(pass, shader, shader->GetActiveSubShaderIndex()) == nullptr)
            continue;
        device.ImmediateBegin(kPrimitiveQuads);
        for (const auto& face : kSkyboxVertices)
            for (const auto& v : face)
            {
                // The corner position doubles as a three-component direction, as a cube map lookup
                // needs; the table's u and v are not used here.
                device.ImmediateTexCoordAll(v[0], v[1], v[2]);
                device.ImmediateVertex(v[0], v[1], v[2]);
            }
        device.ImmediateEnd();
    }
}
