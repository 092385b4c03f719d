#pragma once
#include <cstdint>
#include <map>
#include <string>
#include "Platform/GLES/GLESHeaders.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"

class GfxDevice;
class ConstantBuffersGLES;

enum { kGLESTextureUnitCount = 32, kFixedFunctionStageLimit = 8, kFixedFunctionLightLimit = 8 };

// One texture unit as the draw set-up and the fixed-function key see it.
struct TextureUnitStateGLES
{
    float matrix[16];
    float color[4];
    float bias;
    int64_t boundTexture; // GL name, -1 none
    UInt32 colorCombiner;
    UInt32 alphaCombiner;
    int32_t dimension;
    int32_t texGen;
    bool identity;
    bool projected;
    bool usesPosition;
    bool usesNormal;

    // The state after an invalidation: nothing is known.
    void Reset();
    void SetTexGen(int32_t mode);
};

// The fixed-function state the key is built from.
struct FixedFunctionStateGLES
{
    bool lighting = false;
    bool separateSpecular = false;
    int32_t colorMaterial = 0;
    float matAmbient[4] = {0, 0, 0, 1};
    float matDiffuse[4] = {1, 1, 1, 1};
    float matSpecular[4] = {0, 0, 0, 1};
    float matEmissive[4] = {0, 0, 0, 1};
    float shininess = 0.0f;
    float color[4] = {1, 1, 1, 1};
    float ambient[4] = {0, 0, 0, 0};
    int32_t lightCount = 0;
    int32_t lightTypes[kFixedFunctionLightLimit] = {}; // 0 spot, 1 directional, 2 point
    bool vertexColorBound = true;
    int32_t primitiveType = 0;
    int32_t unitsInUse = 0;
    UInt32 positionTexGenMask = 0;
    UInt32 normalTexGenMask = 0;
    TextureUnitStateGLES units[kGLESTextureUnitCount];
};

struct FixedFunctionKey
{
    UInt32 colorCombiners[8];
    UInt32 alphaCombiners[8];
    int32_t texGenModes[8];
    UInt32 lightTypes;
    UInt32 texMatrixFlags;
    UInt16 flags;
    UInt8 cubeMask;
    UInt8 stageCount;
    UInt8 lightCount;
    int8_t fogMode;
    UInt8 alphaFunc;

    FixedFunctionKey();
};

enum FixedFunctionKeyFlags
{
    kFFKeyLighting = 1,
    kFFKeySeparateSpecular = 2,
    kFFKeyAllDirectional = 4,
    kFFKeyPoints = 8,
    kFFKeyNoVertexColor = 16,
    kFFKeyColorMaterialAmbientDiffuse = 32,
    kFFKeyColorMaterialEmission = 64,
};

// alphaFunc: the compare function of the current blend state (255 unset).
void BuildFixedFunctionKey(const FixedFunctionStateGLES& state, int32_t fogMode, int32_t alphaFunc, FixedFunctionKey& outKey);
// version 200 (ES 2.0) or 300 (ES 3.0).
void GenerateFixedFunctionVertexText(std::string& out, const FixedFunctionKey& key, int version);
void GenerateFixedFunctionFragmentText(std::string& out, const FixedFunctionKey& key, int version);

// The three orders of the caches: stages at or above the stage count never
// matter, and each cache compares only what its shader depends on.
struct FixedFunctionProgramLess { bool operator()(const FixedFunctionKey& a, const FixedFunctionKey& b) const; };
struct FixedFunctionVertexLess { bool operator()(const FixedFunctionKey& a, const FixedFunctionKey& b) const; };
struct FixedFunctionFragmentLess { bool operator()(const FixedFunctionKey& a, const FixedFunctionKey& b) const; };

class FixedFunctionProgramGLES
{
public:
    FixedFunctionProgramGLES(GLuint vertexShader, GLuint fragmentShader, GfxDevice* device);
    ~FixedFunctionProgramGLES();
    FixedFunctionProgramGLES(const FixedFunctionProgramGLES&) = delete;
    FixedFunctionProgramGLES& operator=(const FixedFunctionProgramGLES&) = delete;

    GLuint GetGLProgram() const { return m_Program; }
    UniformCache& GetUniformCache() { return m_Cache; }
    GpuProgramParameters& GetParams() { return m_Params; }

private:
    UniformCache m_Cache;
    GLuint m_Program = 0;
    GLuint m_VertexShader = 0;
    GLuint m_FragmentShader = 0;
    GpuProgramParameters m_Params;
};

// The programs and shaders of one device kind, made once per distinct key.
class FixedFunctionCacheGLES
{
public:
    ~FixedFunctionCacheGLES() { Clear(); }
    // The program for the key, built on a miss (also when building fails: a
    // failed state is not retried).
    FixedFunctionProgramGLES* Get(const FixedFunctionKey& key, int version, GfxDevice* device);
    // Deletes every program and shader.
    void Clear();
    size_t GetProgramCount() const { return m_Programs.size(); }
    size_t GetVertexShaderCount() const { return m_VertexShaders.size(); }
    size_t GetFragmentShaderCount() const { return m_FragmentShaders.size(); }

private:
    std::map<FixedFunctionKey, FixedFunctionProgramGLES*, FixedFunctionProgramLess> m_Programs;
    std::map<FixedFunctionKey, GLuint, FixedFunctionVertexLess> m_VertexShaders;
    std::map<FixedFunctionKey, GLuint, FixedFunctionFragmentLess> m_FragmentShaders;
};

// One set for the ES 2.0 device, one for the ES 3.0 device.
FixedFunctionCacheGLES& GetFixedFunctionCacheGLES(bool es3);

// Makes the program current and fills its uniforms from the built-in values.
void ApplyFixedFunctionProgram(FixedFunctionProgramGLES& program, const BuiltinShaderParamValues& builtins, ConstantBuffersGLES* buffers);
