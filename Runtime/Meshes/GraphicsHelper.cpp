/*
 * Clears the current render target, comparing the viewport with the target size to choose between
 * the device's clear and a drawn quad. The quad path applies a pass of the clear shader, swaps in
 * its own matrices and fill mode, draws, and puts the old device state back. Its early returns all
 * come before the matrices or the wireframe mode are touched, so they have nothing to restore.
 */
#include "Runtime/Meshes/GraphicsHelper.h"

#include <cstring>
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Assets/Shader.h"

namespace GraphicsHelper
{
void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil)
{
    GfxDevice& device = GetGfxDevice();
    int32_t viewport[4] = {0, 0, 0, 0};
    device.GetViewport(viewport);
    // The GL back ends answer 0 for the target size, so a partial or full
    // viewport alike goes through the quad there.
    const int32_t width = device.GetCurrentTargetWidth();
    const int32_t height = device.GetCurrentTargetHeight();
    if (viewport[0] == 0 && viewport[1] == 0 && viewport[2] == width && viewport[3] == height)
        device.Clear(clearFlags, color, depth, stencil);
    else
        ClearWithQuad(clearFlags, color);
}

void ClearWithQuad(uint32_t clearFlags, const float color[4])
{
    Shader* shader = Shader::GetClearShader();
    if (shader == nullptr)
        return;
    const int subShader = shader->GetActiveSubShaderIndex();
    if (shader->GetPassCount(subShader) != 8)
        return;
    // The low three flag bits are the pass index: colour and depth give 1 | 2 = 3, so pass 3. The
    // check for eight passes keeps every index from 0 to 7 valid.
    if (shader->ApplyPass(subShader, int(clearFlags & 7), 0, nullptr) == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    float world[16], view[16], projection[16];
    // Copied by value, so that the old matrices survive the Set calls below.
    std::memcpy(world, device.GetWorldMatrix(), sizeof(world));
    std::memcpy(view, device.GetViewMatrix(), sizeof(view));
    std::memcpy(projection, device.GetProjectionMatrix(), sizeof(projection));
    Matrix4x4f ortho, identity = Matrix4x4f::identity();
    // Maps x and y from 0 to 1 onto the whole viewport, so the unit square below covers exactly
    // the area to clear.
    ortho.SetOrtho(0, 1, 0, 1, -1, 100);
    device.SetProjectionMatrix(ortho.GetPtr());
    device.SetViewMatrix(identity.GetPtr());
    device.SetWorldMatrix(identity.GetPtr());
    // On the far plane.
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(color[0], color[1], color[2], color[3]);
    device.ImmediateVertex(0, 0, -100);
    device.ImmediateVertex(0, 1, -100);
    device.ImmediateVertex(1, 1, -100);
    device.ImmediateVertex(1, 0, -100);
    device.ImmediateEnd();
    device.SetWireframe(wireframe);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}
} // namespace GraphicsHelper
