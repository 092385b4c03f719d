#pragma once
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Vector4.h"

class RenderTexture;

// The directional light's split matrices 1-3, split distances and split
// spheres (centre, squared radius) in the device's built-in values; matrix 0
// is the render loop's, set with the shadow map.
void SetShadowSplitParams(const Matrix4x4f matrices[4], const float distances[5], const Vector4f spheres[4]);

// (0.2 / far, 4 x fade / far, 0, 0); a far plane of 0 gives zeros.
Vector4f ShadowBlurParams(float farPlane, float blurFade);
// 1 below 640 x 480 worth of pixels, else their ratio up to 2.
float ShadowBlurViewportScale(float width, float height);
// The eight blur offsets for a blur width, the viewport scale and the
// collected texture's texel size.
void ShadowBlurOffsets(float blurWidth, float scale, float texelWidth, float texelHeight, Vector4f out[8]);

// Softens a collected screen-space shadow texture: a new temporary texture
// with the blur, the collected one back to the pool. Without a blur shader
// the collected texture is handed back unchanged.
RenderTexture* BlurScreenSpaceShadows(RenderTexture* collected, int shadowType, float farPlane, float blurWidth, float blurFade);
