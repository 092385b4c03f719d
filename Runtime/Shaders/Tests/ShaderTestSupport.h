/*
 * Lets shader tests run without a GPU and check which device calls were made, in what order and
 * with which arguments. DeviceScope installs a recording device and switches on a set of
 * capabilities, and the code under test then calls the device as usual. Each recorded call becomes
 * one line of text that the test compares. The fake programs and textures supply just enough state
 * for variants to be chosen and textures to be bound.
 */
#pragma once
#include <cstdio>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderProgram.h"

// The null device with every call the shader runtime makes written to a log.
class RecordingDevice : public NullGfxDevice
{
public:
    // Lines are in call order and their wording is what tests compare, so changing a format string
    // changes the expected text too. Clearing the vector between steps isolates the calls of one
    // step.
    std::vector<std::string> calls;
    // Kept apart from the log, so it still counts every creation after calls has been cleared.
    int createdCombiners = 0;

    // Overwrites the inherited renderer value on the existing device, so a test can switch
    // renderer without installing another one.
    void SetRendererForTest(GfxDeviceRenderer renderer) { m_Renderer = renderer; }

    // A null state is logged as -1 for each factor, which keeps it distinct from a factor of 0.
    // With a null state and a reference of 0.5 the line reads "SetBlendState src=-1 dst=-1
    // ref=0.5".
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override
    {
        NullGfxDevice::SetBlendState(state, alphaRef);
        char text[96];
        std::snprintf(text, sizeof(text), "SetBlendState src=%d dst=%d ref=%g", state ? state->sourceState.srcBlend : -1,
            state ? state->sourceState.dstBlend : -1, alphaRef);
        calls.push_back(text);
    }
    void SetDepthState(const DeviceDepthState* state) override
    {
        NullGfxDevice::SetDepthState(state);
        calls.push_back("SetDepthState write=" + std::to_string(state ? state->sourceState.depthWrite : -1) +
            " func=" + std::to_string(state ? state->sourceState.depthFunc : -1));
    }
    void SetRasterState(const DeviceRasterState* state) override
    {
        NullGfxDevice::SetRasterState(state);
        calls.push_back("SetRasterState cull=" + std::to_string(state ? state->sourceState.cullMode : -1));
    }
    void SetStencilState(const DeviceStencilState* state, int32_t ref) override
    {
        NullGfxDevice::SetStencilState(state, ref);
        calls.push_back("SetStencilState enable=" + std::to_string(state ? state->sourceState.stencilEnable : -1) +
            " ref=" + std::to_string(ref));
    }
    void SetFFLighting(bool on, bool separateSpecular, int32_t colorMaterial) override
    {
        // The bools print as 1 or 0, so lighting on, no separate specular and colour material 2
        // gives "SetFFLighting 1 0 2".
        NullGfxDevice::SetFFLighting(on, separateSpecular, colorMaterial);
        calls.push_back("SetFFLighting " + std::to_string(on) + " " + std::to_string(separateSpecular) + " " +
            std::to_string(colorMaterial));
    }
    void SetMaterial(const float a[4], const float d[4], const float s[4], const float e[4], float shininess) override
    {
        NullGfxDevice::SetMaterial(a, d, s, e, shininess);
        char text[96];
        // Only diffuse and shininess reach the log; the ambient, specular and emission arrays go
        // to the null device unrecorded.
        std::snprintf(text, sizeof(text), "SetMaterial diffuse=%g,%g,%g,%g shininess=%g", d[0], d[1], d[2], d[3], shininess);
        calls.push_back(text);
    }
    void SetColor(const float c[4]) override
    {
        NullGfxDevice::SetColor(c);
        char text[64];
        std::snprintf(text, sizeof(text), "SetColor %g,%g,%g,%g", c[0], c[1], c[2], c[3]);
        calls.push_back(text);
    }
    void EnableFog(const GfxFogParams& fog) override
    {
        NullGfxDevice::EnableFog(fog);
        char text[96];
        std::snprintf(text, sizeof(text), "EnableFog mode=%d start=%g end=%g", fog.fogMode, fog.start, fog.end);
        calls.push_back(text);
    }
    void DisableFog() override
    {
        NullGfxDevice::DisableFog();
        calls.push_back("DisableFog");
    }
    TextureCombinersHandle CreateTextureCombiners(int32_t count, const TextureCombinerDesc* stages, const Prismcode::PropertySheet* props,
        bool colorOrLighting, bool addSpecular) override
    {
        // Counted before the null device is asked, so the number covers requests whatever handle
        // comes back.
        ++createdCombiners;
        calls.push_back("CreateTextureCombiners " + std::to_string(count));
        return NullGfxDevice::CreateTextureCombiners(count, stages, props, colorOrLighting, addSpecular);
    }
    // The one override here that does not forward to the null device. The handle is reduced to set
    // or null, so the text does not depend on its value.
    void SetTextureCombiners(TextureCombinersHandle combiners, const Prismcode::PropertySheet*) override
    {
        calls.push_back(std::string("SetTextureCombiners ") + (combiners != nullptr ? "set" : "null"));
    }
    void SetShadersThreadable(const ChannelBindings* channels, GpuProgram* const programs[kShaderTypeCount],
        const GpuProgramParameters* const params[kShaderTypeCount], const UInt8* const buffers[kShaderTypeCount]) override
    {
        NullGfxDevice::SetShadersThreadable(channels, programs, params, buffers);
        std::string text = "SetShadersThreadable";
        // Only slots 1 and 2 are described. With a program in slot 1, none in slot 2 and channels
        // given, the line reads "SetShadersThreadable P - channels".
        for (int i = 1; i < 3; ++i)
            text += programs[i] != nullptr ? " P" : " -";
        text += channels != nullptr ? " channels" : " nochannels";
        calls.push_back(text);
        // These are the caller's own pointers, good for identity checks; the bytes behind them may
        // be gone once the call returns.
        lastBuffers.assign(buffers, buffers + kShaderTypeCount);
        // The bytes are copied while the buffers are valid, with the size taken from the matching
        // parameters. A slot that lacks either one is cleared, so values from an earlier call
        // cannot be mistaken for new ones.
        for (int i = 0; i < kShaderTypeCount; ++i)
            if (buffers[i] != nullptr && params[i] != nullptr)
                lastValues[i].assign(buffers[i], buffers[i] + params[i]->GetValuesSize());
            else
                lastValues[i].clear();
    }
    std::vector<const UInt8*> lastBuffers;
    std::vector<UInt8> lastValues[kShaderTypeCount];
};

// Installs a recording device as the main device for one test.
class DeviceScope
{
public:
    // The capabilities are copied in the initialiser list, before the body turns any flag on.
    DeviceScope() : device(TEVLO_NEW(RecordingDevice, kMemGfxDevice)()), m_SavedCaps(gGraphicsCaps)
    {
        SetGfxDevice(device);
        gGraphicsCaps.hasFixedFunction = true;
        gGraphicsCaps.hasSelfColorBlendFactors = true;
        gGraphicsCaps.hasSeparateAlphaBlend = true;
        gGraphicsCaps.hasBlendSubtract = true;
        gGraphicsCaps.hasBlendMinMax = true;
    }
    ~DeviceScope()
    {
        SetGfxDevice(nullptr);
        // The whole structure is put back, so a test may also change capabilities that the
        // constructor does not touch.
        gGraphicsCaps = m_SavedCaps;
    }
    RecordingDevice* device;

private:
    GraphicsCaps m_SavedCaps;
};

// Carries only a type and a supported flag. Applying it does nothing, so tests can select and bind
// variants without compiled shader code.
class FakeGpuProgram : public GpuProgram
{
public:
    explicit FakeGpuProgram(int32_t type = 0, bool supported = true)
    {
        SetProgramType(type);
        // The base setter takes the opposite sense, hence the negation.
        SetNotSupported(!supported);
    }
    void ApplyGpuProgram(const GpuProgramParameters&, const UInt8*) override {}
};

// Wraps one fake program in a set, with optional parameters. Both objects are allocated under
// kMemShader and the set is returned as a raw pointer, so the caller has to pass it on or release
// it.
inline GpuProgramSet* MakeVariant(int32_t type = 0, bool supported = true, GpuProgramParameters* params = nullptr)
{
    return TEVLO_NEW(GpuProgramSet, kMemShader)(TEVLO_NEW(FakeGpuProgram, kMemShader)(type, supported), params, nullptr);
}

// What the shader layer's own tests bind: a texture whose texel size follows
// its data size, with no UV scale or bias unless a test sets them.
class ShaderTestTexture : public ShaderTexture
{
public:
    // A width of 64 gives 1/64 = 0.015625; a width of zero or less gives 1, which avoids dividing
    // by zero.
    float GetTexelSizeX() const override { return GetDataWidth() > 0 ? 1.0f / float(GetDataWidth()) : 1.0f; }
    float GetTexelSizeY() const override { return GetDataHeight() > 0 ? 1.0f / float(GetDataHeight()) : 1.0f; }
    float GetUVScaleX() const override { return uvScale; }
    float GetUVScaleY() const override { return 1.0f; }
    float GetMipBias() const override { return mipBias; }
    // Read by the getters on each call, so a test can change it at any time. Only the horizontal
    // scale is adjustable; the vertical one stays 1.
    float uvScale = 1.0f;
    float mipBias = 0.0f;
};

// The default size of 64 by 32 is not square, so swapped axes show up as texel sizes of 1/32 and
// 1/64 in the wrong places.
class FakeTexture : public ShaderTestTexture
{
public:
    FakeTexture(TextureID id, TextureDimension dim, int w = 64, int h = 32) : m_ID(id), m_Dim(dim), m_W(w), m_H(h) {}
    TextureID GetTextureID() const override { return m_ID; }
    TextureDimension GetDimension() const override { return m_Dim; }
    int32_t GetDataWidth() const override { return m_W; }
    int32_t GetDataHeight() const override { return m_H; }

private:
    TextureID m_ID;
    TextureDimension m_Dim;
    int m_W, m_H;
};
