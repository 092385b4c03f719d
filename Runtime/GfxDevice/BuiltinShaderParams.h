#pragma once
#include <cstdint>

namespace Prismcode { class TexEnv; }

// Indices of the built-in shader values a device keeps. The names that map to
// them are in BuiltinShaderParamNames.h.
enum BuiltinShaderVectorParam
{
    kShaderVecLightColor0 = 0,      // 0-7
    kShaderVecLightPosition0 = 8,   // 8-15
    kShaderVecSpotDirection0 = 16,  // 16-23
    kShaderVecLightAtten0 = 24,     // 24-31
    kShaderVecLightModelAmbient = 32,
    kShaderVecWorldSpaceLightPos0 = 33,
    kShaderVecLightColor0Pass = 34,
    kShaderVecWorldSpaceCameraPos = 35,
    kShaderVecProjectionParams = 36,
    kShaderVecScreenParams = 37,
    kShaderVecZBufferParams = 38,
    kShaderVecLightPositionRange = 39,
    kShaderVecAmbient = 40,
    kShaderVecLightmapFade = 41,
    kShaderVecTime = 63,
    kShaderVecFogStart = 73,
    kShaderVecFogEnd = 74,
    kShaderVecFogDensity = 75,
    kShaderVecFogColor = 76,
    kShaderVecFFColor = 101,
    kShaderVecFFTextureEnvColor0 = 102, // 102-109
    kShaderVecFFMatEmission = 110,
    kShaderVecFFMatAmbient = 111,
    kShaderVecFFMatDiffuse = 112,
    kShaderVecFFMatSpecular = 113,
    kShaderVecFFMatShininess = 114,
    kShaderVecFFAlphaTestRef = 115,
    kShaderVecFFFogColor = 116,
    kShaderVecFFFogParams = 117,
    kShaderVecCount = 118
};

enum BuiltinShaderMatrixParam
{
    kShaderMatView = 0,
    kShaderMatProj = 1,
    kShaderMatViewProj = 2,
    kShaderMatWorldToCamera = 3,
    kShaderMatCameraToWorld = 4,
    kShaderMatWorldToShadow = 5, // 5-8
    kShaderMatLightmap = 9,
    kShaderMatProjector = 10,
    kShaderMatProjectorDistance = 11,
    kShaderMatProjectorClip = 12,
    kShaderMatGUIClip = 13,
    kShaderMatLight = 14,
    kShaderMatCount = 15
};

enum BuiltinShaderTexEnvParam
{
    kShaderTexEnvWhite = 0,
    kShaderTexEnvCount = 14
};

// Per-object values that each program binds at its own index.
enum BuiltinPerDrawParam
{
    kShaderInstanceMatMVP = 0,
    kShaderInstanceMatMV = 1,
    kShaderInstanceMatM = 2,
    kShaderInstanceMatInvM = 3,
    kShaderInstanceMatTransMV = 4,
    kShaderInstanceMatInvTransMV = 5,
    kShaderInstanceMatTexture0 = 6, // 6-13
    kShaderInstanceMatNormalMatrix = 14,
    kShaderInstanceMatCount = 15,
    kShaderInstanceVecScale = 15,
    kBuiltinPerDrawParamCount = 16
};

struct BuiltinShaderParamValues
{
    BuiltinShaderParamValues();
    void SetDefaults();

    float* GetVectorParam(int index) { return vectors[index]; }
    const float* GetVectorParam(int index) const { return vectors[index]; }
    void SetVectorParam(int index, float x, float y, float z, float w)
    {
        vectors[index][0] = x;
        vectors[index][1] = y;
        vectors[index][2] = z;
        vectors[index][3] = w;
    }
    float* GetMatrixParam(int index) { return matrices[index]; }
    const float* GetMatrixParam(int index) const { return matrices[index]; }
    void SetMatrixParam(int index, const float m[16]);

    float vectors[kShaderVecCount][4];
    float matrices[kShaderMatCount][16];
    // The device's built-in texture environments; the shader runtime creates
    // and binds them (null until it does).
    Prismcode::TexEnv* texEnvs[kShaderTexEnvCount];
    // The per-object scale vector programs read as tevlo_Scale: the render
    // loops write (0, 0, LOD fade, inverse scale), SetLODFade (0, 0, 0, value).
    float lodFade[4];
};

// Where a program takes one per-object built-in value: GPU index -1 when it
// does not use it.
struct BuiltinParamIndex
{
    int32_t gpuIndex = -1;
    int16_t rows = 0;
    int16_t cols = 0;
    int32_t cbID = -1;
};

struct BuiltinShaderParamIndices
{
    BuiltinParamIndex entries[kBuiltinPerDrawParamCount];
};
