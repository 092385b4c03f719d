/*
 * Supplies the shader values for choosing a shadow split, and blurs shadows that were collected in
 * screen space. BlurScreenSpaceShadows picks a material, derives its parameters with the small
 * helper functions, and draws one full-screen quad from the collected texture into a new
 * temporary. Ownership moves with the return value: after a blur the input has been released,
 * otherwise the input itself comes back.
 */
#include "Runtime/Camera/ShadowScreenBlur.h"

#include <algorithm>
#include <string>
#include "Runtime/Camera/HiddenShaders.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderUtilities.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"

namespace
{
// Eight sample directions, each component between -1 and 1, which ShadowBlurOffsets scales to the
// wanted width.
const float kBlurOffsets[8][2] = {{-0.957152f, -0.387798f}, {-0.799006f, 0.953368f}, {0.940856f, 0.726248f}, {0.599230f, -0.881100f},
                                  {-0.288248f, -0.855525f}, {0.038728f, 0.890072f},  {0.954100f, -0.130284f}, {-0.455428f, 0.317178f}};

int VectorIndex(const char* name)
{
    int index = -1;
    FindBuiltinVectorParam(name, index);
    return index;
}

// The cache belongs to one shader: the plain and the rotated blur each pass a variable of their
// own, so that neither replaces the other's entry.
Material* BlurMaterial(const char* shaderName, const char* resourceName, int& cache)
{
    return HiddenMaterialFor(FindHiddenShader(shaderName, resourceName), cache);
}
} // namespace

// Uploads matrices 1 to 3; matrix 0 is left to SetShadowReceiverParams. Unused splits must be
// filled in too, since all four entries are read regardless of the split count.
void SetShadowSplitParams(const Matrix4x4f matrices[4], const float distances[5], const Vector4f spheres[4])
{
    if (!IsGfxDevice())
        return;
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    for (int i = 1; i < 4; ++i)
        values.SetMatrixParam(kShaderMatWorldToShadow + i, matrices[i].GetPtr());
    static const int kNear = VectorIndex("_LightSplitsNear");
    static const int kFar = VectorIndex("_LightSplitsFar");
    static const int kSpheres = VectorIndex("tevlo_ShadowSplitSpheres0");
    static const int kRadii = VectorIndex("tevlo_ShadowSplitSqRadii");
    if (kNear >= 0)
        values.SetVectorParam(kNear, distances[0], distances[1], distances[2], distances[3]);
    // Five distances bound four splits: the far values are the near values shifted by one, so each
    // split ends where the next begins.
    if (kFar >= 0)
        values.SetVectorParam(kFar, distances[1], distances[2], distances[3], distances[4]);
    if (kSpheres >= 0)
        for (int i = 0; i < 4; ++i)
            values.SetVectorParam(kSpheres + i, spheres[i].x, spheres[i].y, spheres[i].z, spheres[i].w);
    if (kRadii >= 0)
        values.SetVectorParam(kRadii, spheres[0].w, spheres[1].w, spheres[2].w, spheres[3].w);
}

// Both values shrink with the far plane: far 100 and fade 1 give 0.002 and 0.04. A far plane of
// zero gives all zeros instead of a division by zero.
Vector4f ShadowBlurParams(float farPlane, float blurFade)
{
    if (!(farPlane != 0.0f))
        return Vector4f(0, 0, 0, 0);
    return Vector4f(0.2f / farPlane, 4.0f * blurFade / farPlane, 0.0f, 0.0f);
}

// Compares the viewport's area with 640 by 480 and keeps the result within 1..2: 800 by 600 gives
// 1.5625, while 1280 by 960 gives 4 and is held at 2.
float ShadowBlurViewportScale(float width, float height)
{
    const float ratio = (width / 640.0f) * (height / 480.0f);
    return ratio >= 1.0f ? std::min(2.0f, ratio) : 1.0f;
}

void ShadowBlurOffsets(float blurWidth, float scale, float texelWidth, float texelHeight, Vector4f out[8])
{
    // The width is counted in texels, so x and y are scaled by their own texel size and the blur
    // stays round on a texture that is not square.
    const float sx = blurWidth * scale * texelWidth, sy = blurWidth * scale * texelHeight;
    for (int i = 0; i < 8; ++i)
        out[i] = Vector4f(kBlurOffsets[i][0] * sx, kBlurOffsets[i][1] * sy, 0.0f, 0.0f);
}

RenderTexture* BlurScreenSpaceShadows(RenderTexture* collected, int, float farPlane, float blurWidth, float blurFade)
{
    static int s_Plain = 0, s_Rotated = 0;
    if (collected == nullptr || !IsGfxDevice())
        return collected;
    Material* rotated = BlurMaterial("Hidden/Shadow-ScreenBlurRotated", "Shadow-ScreenBlurRotated.shader", s_Rotated);
    Material* material = nullptr;
    if (rotated != nullptr && rotated->GetShader()->IsSupported())
    {
        material = rotated;
        // The rotated variant gets 80% of the width, so 5 becomes 4.
        blurWidth *= 0.8f;
    }
    else
        material = BlurMaterial("Hidden/Shadow-ScreenBlur", "Shadow-ScreenBlur.shader", s_Plain);
    // Without a blur shader the device can run, the collected shadows are
    // used as they are (a pass that cannot draw would leave the cleared
    // texture: no shadows at all).
    if (material == nullptr || !material->GetShader()->IsSupported())
        return collected;
    GfxDevice& device = GetGfxDevice();
    static const int kParams = FastPropertyName("tevlo_ShadowBlurParams").index;
    static const int kMainTex = FastPropertyName("_MainTex").index;
    const Vector4f params = ShadowBlurParams(farPlane, blurFade);
    Prismcode::GetGlobalProperties()->SetVectorXYZW(kParams, params.x, params.y, params.z, params.w);
    RenderTexture* blurred = GetTemporaryRenderTexture(-1, -1, 0, kRTFormatCodeARGB32);
    if (blurred == nullptr)
        return collected;
    // The new texture is still the active target on return, so a caller that goes on drawing
    // elsewhere must set its own target.
    RenderTexture::SetActive(blurred);
    // Read after the last early return, so the single restore near the end covers each path that
    // changes it.
    const bool srgb = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    const RectInt& viewport = GetRenderManager().GetCurrentViewport();
    const float scale = ShadowBlurViewportScale(float(viewport.width), float(viewport.height));
    Vector4f offsets[8];
    const float tw = 1.0f / float(std::max(collected->GetWidth(), 1)), th = 1.0f / float(std::max(collected->GetHeight(), 1));
    ShadowBlurOffsets(blurWidth, scale, tw, th, offsets);
    for (int i = 0; i < 8; ++i)
    {
        static const int kOffsets0 = FastPropertyName("_BlurOffsets0").index;
        // The names run from _BlurOffsets0 to _BlurOffsets7. Just the first is cached; the others
        // are built and looked up on each call.
        const int id = i == 0 ? kOffsets0 : FastPropertyName(("_BlurOffsets" + std::to_string(i)).c_str()).index;
        // Plain vectors (no colour-space conversion of a colour property).
        Prismcode::GetGlobalProperties()->SetVectorXYZW(id, offsets[i].x, offsets[i].y, offsets[i].z, offsets[i].w);
    }
    // The source goes onto the material before SetPass, so that it is in place when the pass is
    // set up.
    material->SetTexture(kMainTex, collected);
    if (material->SetPass(0) != nullptr)
    {
        DeviceMVPMatricesState saved(device);
        const float clear[4] = {1, 0, 1, 0};
        device.Clear(kGfxClearColor, clear, 1.0f, 0);
        // The quad runs from 0 to 1 in both directions with matching texture coordinates, and its
        // depth of 0.1 lies between the -1 and 100 given here.
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, device);
        device.ImmediateBegin(kPrimitiveQuads);
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& c : corners)
        {
            device.ImmediateTexCoordAll(c[0], c[1], 0.0f);
            device.ImmediateVertex(c[0], c[1], 0.1f);
        }
        device.ImmediateEnd();
    }
    // Released just now because the quad above reads from it; the caller must not use its old
    // pointer afterwards.
    ReleaseTemporaryRenderTexture(collected);
    device.SetSRGBWrite(srgb);
    return blurred;
}
