/*
 * Puts one shader pass on the device and computes the channel masks and hash keys that go with it.
 * ApplyPass is the entry: a grab pass copies the screen into a texture and publishes it as a
 * global property, while a normal pass goes through PassState::ApplyState and gets texture
 * combiners when no fragment shader is active. Grab textures sit in the shared g_Grab and are
 * made, filled and released through the callbacks in g_GrabHooks, so SetGrabPassHooks has to run
 * before a grab pass has any effect.
 */
#include <cstring>
#include "Runtime/Core/Hash.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/VectorKernels.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/RuntimeShader.h"

namespace Prismcode
{
namespace
{
const uint32_t kHashSeed = 0x9747B28Cu;
// For plain floats this is a limit of 496, since 496 * 4 = 1984 bytes; 497 floats go to the
// temporary allocator.
const size_t kStackHashBytes = 1984;

// A hash buffer on the stack when it fits, else a temporary allocation.
class HashBuffer
{
public:
    explicit HashBuffer(size_t size)
        : m_Data(size <= kStackHashBytes ? m_Stack : static_cast<UInt8*>(TEVLO_MALLOC(kMemTempAlloc, size))) {}
    ~HashBuffer()
    {
        if (m_Data != m_Stack)
            TEVLO_FREE(kMemTempAlloc, m_Data);
    }
    HashBuffer(const HashBuffer&) = delete;
    HashBuffer& operator=(const HashBuffer&) = delete;
    UInt8* Get() { return m_Data; }

private:
    alignas(16) UInt8 m_Stack[kStackHashBytes];
    UInt8* m_Data;
};

// Texture-coordinate generation modes 1, 4 and 5 read normals; 2 reads
// nothing; anything else reads the first texture coordinate set.
void BindForTexGen(ChannelBindings& channels, int32_t texGen, int unit)
{
    // A texGen of -1, the answer for an unknown texture, takes the texture coordinate branch.
    // There unit 3 binds kVertexCompTexCoord0 + 3, and a unit past kVertexCompTexCoord7 binds
    // nothing.
    if (texGen == 1 || texGen == 4 || texGen == 5)
        channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    else if (texGen != 2 && unit >= 0 && kVertexCompTexCoord0 + unit <= kVertexCompTexCoord7)
        channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0 + unit);
}

// The grab-pass textures of the camera being rendered. Main thread only.
struct GrabTextures
{
    ShaderTexture* defaultTexture = nullptr;
    std::vector<std::pair<int32_t, ShaderTexture*>> named;
};
GrabTextures g_Grab;
GrabPassHooks g_GrabHooks;

// Float rectangle edges to whole pixels; NaN and values past the int range
// become 0 or saturate instead of being undefined.
int SaturateToInt(float value)
{
    if (!(value == value))
        return 0;
    // 2147483520 is the largest float below 2^31; the next one up no longer fits an int.
    if (value >= 2147483520.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return int(value);
}

ShaderTexture* NewGrabTexture(int width, int height, bool hdr)
{
    return g_GrabHooks.getTempBuffer != nullptr ? g_GrabHooks.getTempBuffer(width, height, hdr) : nullptr;
}

// Finds or makes the texture, copies the camera's render rectangle into it, then publishes it with
// a matrix that turns projected positions into texture coordinates. Without a camera or a texture
// it stops early, and the global property keeps its earlier value.
void ApplyGrabPass(int32_t grabName)
{
    GrabPassCamera camera;
    if (g_GrabHooks.getCurrentCamera == nullptr || !g_GrabHooks.getCurrentCamera(camera))
        return;
    int width = 0, height = 0;
    if (g_GrabHooks.getActiveTargetSize == nullptr || !g_GrabHooks.getActiveTargetSize(width, height))
    {
        // Adding 0.5 before the truncation rounds to the nearest pixel: 799.6 becomes 800.1 and
        // then 800.
        width = SaturateToInt(camera.pixelRect[2] + 0.5f);
        height = SaturateToInt(camera.pixelRect[3] + 0.5f);
    }
    ShaderTexture* texture = nullptr;
    bool grab = false;
    // The unnamed grab (-1) is taken afresh each time its pass runs, so it includes what was drawn
    // since the last one.
    if (grabName == -1)
    {
        if (g_Grab.defaultTexture != nullptr && g_GrabHooks.releaseTempBuffer != nullptr)
            g_GrabHooks.releaseTempBuffer(g_Grab.defaultTexture);
        g_Grab.defaultTexture = texture = NewGrabTexture(width, height, camera.hdr);
        grab = true;
    }
    else
    {
        auto it = g_Grab.named.begin();
        while (it != g_Grab.named.end() && it->first != grabName)
            ++it;
        if (it != g_Grab.named.end() && it->second != nullptr)
            texture = it->second; // a named grab happens once per camera
        else
        {
            grab = it == g_Grab.named.end();
            texture = NewGrabTexture(width, height, camera.hdr);
            g_Grab.named.emplace_back(grabName, texture);
        }
    }
    if (texture == nullptr)
        return;
    if (grab && g_GrabHooks.grabPixels != nullptr)
    {
        const int x = SaturateToInt(camera.renderRect[0]);
        const int y = SaturateToInt(camera.renderRect[1]);
        g_GrabHooks.grabPixels(texture, x, y, SaturateToInt(camera.renderRect[2]), SaturateToInt(camera.renderRect[3]));
    }
    if (g_GrabHooks.setBilinear != nullptr)
        g_GrabHooks.setBilinear(texture);
    static const int32_t kGrabTextureID = FastPropertyName("_GrabTexture").index;
    TexEnv* env = SetTextureAsGlobalProperty(texture, grabName == -1 ? kGrabTextureID : grabName);
    if (env == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // Maps clip space from -1..1 to 0..1, with the translation in elements 12 to 14: x = -1, w = 1
    // gives 0.5 * -1 + 0.5 = 0, and x = 1 gives 1. A negative s flips y, so that y = 1 lands on 0.
    const float s = device.GetInvertProjectionMatrix() ? 0.5f : (device.UsesOpenGLTextureCoords() ? 0.5f : -0.5f);
    const float columns[16] = {0.5f, 0, 0, 0, 0, s, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1};
    const Matrix4x4f m(columns), projection(camera.projection);
    Matrix4x4f product;
    MultiplyMatrices4x4(&m, &projection, &product);
    env->SetMatrix(product.GetPtr());
    env->SetTexGen(3);
}
} // namespace

void ReleaseGrabPassTextures()
{
    if (g_GrabHooks.releaseTempBuffer != nullptr)
    {
        if (g_Grab.defaultTexture != nullptr)
            g_GrabHooks.releaseTempBuffer(g_Grab.defaultTexture);
        for (const auto& pair : g_Grab.named)
            if (pair.second != nullptr)
                g_GrabHooks.releaseTempBuffer(pair.second);
    }
    g_Grab.defaultTexture = nullptr;
    g_Grab.named.clear();
}

// Unlike ReleaseGrabPassTextures this just drops the pointers; the textures themselves are not
// handed back through the hook.
void ResetGrabPassTextures()
{
    g_Grab.defaultTexture = nullptr;
    g_Grab.named.clear();
}

// Returns the channel bindings to draw with, or null when there is nothing to draw: no device, a
// grab pass, or another kind that is not normal. The bindings belong to the chosen vertex variant
// or to this pass, so the caller must not free them.
const ChannelBindings* Pass::ApplyPass(uint32_t stateKey, const PropertySheet* sheet, Shader* shader)
{
    if (!IsGfxDevice())
        return nullptr;
    if (m_Kind == kPassGrab)
    {
        ApplyGrabPass(m_GrabTextureName);
        return nullptr;
    }
    if (m_Kind != kPassNormal)
        return nullptr; // use-pass placeholders draw nothing
    const ChannelBindings* result = m_State.ApplyState(stateKey, sheet, shader);
    GfxDevice& device = GetGfxDevice();
    // Asked after ApplyState, because that call sets the shaders this answer depends on.
    if (!device.IsShaderActive(kShaderFragment))
    {
        if (m_Combiners == nullptr)
            CreateCombiners(sheet);
        device.SetTextureCombiners(m_Combiners, sheet);
    }
    return result != nullptr ? result : &m_Channels;
}

// Derives bindings from the pass's state when GetPassChannelMask finds none declared. Each texture
// adds a binding chosen by its texGen mode, with its position in the list as the unit.
void ComputeFixedFunctionChannels(Pass& pass, const PropertySheet* sheet)
{
    const PropertySheet& values = sheet != nullptr ? *sheet : *GetGlobalProperties();
    ChannelBindings& channels = pass.GetChannels();
    const PassState& state = pass.GetState();
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    if (state.lighting)
        channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    if (state.colorMaterial != 0)
        channels.Bind(kShaderChannelColor, kVertexCompColor);
    const auto& stages = pass.GetTextureStages();
    for (size_t i = 0; i < stages.size(); ++i)
    {
        int32_t dimension = -1, texGen = -1;
        values.GetTexEnvDimensionAndTexGen(stages[i].textureName, dimension, texGen);
        BindForTexGen(channels, texGen, int(i));
    }
    const Program* fragment = state.programs[kShaderFragment];
    if (fragment != nullptr && state.programs[kShaderVertex] == nullptr)
        for (int v = 0; v < fragment->GetVariantCount(); ++v)
        {
            const auto& textures = fragment->GetVariant(v)->GetParams(0).GetTextureParams();
            for (size_t i = 0; i < textures.size(); ++i)
            {
                int32_t dimension = -1, texGen = -1;
                values.GetTexEnvDimensionAndTexGen(textures[i].name, dimension, texGen);
                BindForTexGen(channels, texGen, int(i));
            }
        }
}

uint32_t GetPassChannelMask(Pass& pass, const PropertySheet* sheet)
{
    ChannelBindings& channels = pass.GetChannels();
    if (channels.GetTargetMask() != 0)
    {
        if (!pass.HasVertexProgram())
        {
            // A generic texture coordinate binding is spread over the stages, so its source must
            // be read before the Unbind below. Two stages of texGen 0 bind it to
            // kVertexCompTexCoord0 and kVertexCompTexCoord0 + 1; a stage with another mode, or
            // missing from the sheet, is left out.
            const int source = channels.GetSource(kVertexCompTexCoord);
            if (source != -1 && sheet != nullptr)
            {
                const auto& stages = pass.GetTextureStages();
                for (size_t i = 0; i < stages.size() && kVertexCompTexCoord0 + int(i) <= kVertexCompTexCoord7; ++i)
                {
                    const TexEnv* env = sheet->GetTexEnv(stages[i].textureName);
                    if (env != nullptr && env->GetTexGen() == 0)
                        channels.Bind(source, kVertexCompTexCoord0 + int(i));
                }
            }
        }
        channels.Unbind(kVertexCompTexCoord);
        if (!pass.HasVertexProgram())
            channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    }
    else
        ComputeFixedFunctionChannels(pass, sheet);
    return channels.GetSourceMask() | pass.GetProgramChannelMask();
}

// Builds a 16-byte header, 8 for the address and 8 for the keyword words, followed by the prepared
// values of each selected variant. The first loop sizes the buffer and the second fills it: value
// blocks of 64 and 32 bytes give size 112, with writes at offsets 16 and 80.
uint32_t ComputePassHash(const Pass& pass, ShaderKeywordSet keywords, const PropertySheet* sheet, Shader*)
{
    const PropertySheet& values = sheet != nullptr ? *sheet : *GetGlobalProperties();
    // The pass's full address, then the keyword words, then the values.
    const uint64_t identity = uint64_t(reinterpret_cast<uintptr_t>(&pass));
    const size_t header = sizeof(identity) + 2 * sizeof(uint32_t);
    GpuProgramSet* variants[kShaderTypeCount] = {};
    size_t size = header;
    for (int k = 0; k < kShaderTypeCount; ++k)
    {
        Program* program = pass.GetState().programs[k];
        if (program == nullptr)
            continue;
        variants[k] = program->SelectVariant(g_CurrentShaderKeywords);
        if (variants[k] != nullptr)
            size += size_t(variants[k]->GetParams(0).GetValuesSize());
    }
    HashBuffer buffer(size);
    UInt8* out = buffer.Get();
    const uint32_t words[2] = {keywords.GetLowWord(), keywords.GetHighWord()};
    std::memcpy(out, &identity, sizeof(identity));
    std::memcpy(out + sizeof(identity), words, sizeof(words));
    UInt8* cursor = out + header;
    for (GpuProgramSet* variant : variants)
        if (variant != nullptr)
        {
            GpuProgramParameters& params = variant->GetParams(0);
            params.PrepareValues(values, cursor);
            cursor += params.GetValuesSize();
        }
    return MurmurHash2A(out, size, kHashSeed);
}

uint32_t ComputePropertyValuesHash(const int32_t* ids, size_t count, const PropertySheet* sheet)
{
    if (count == 0)
        return 0;
    const PropertySheet& values = sheet != nullptr ? *sheet : *GetGlobalProperties();
    const size_t size = count * sizeof(float);
    HashBuffer buffer(size);
    float* out = reinterpret_cast<float*>(buffer.Get());
    for (size_t i = 0; i < count; ++i)
        out[i] = *values.FindFloat(ids[i]);
    return MurmurHash2A(out, size, kHashSeed);
}

bool IsTextureStageSupported(int, int32_t dimension, int32_t)
{
    return !(dimension == kTexDim3D && !gGraphicsCaps.has3DTexture);
}

// Unpacks a 32-bit combiner code. 0x0106AA05 gives scale 1, source 2 with modifier 1 from bits 16
// to 23, and source 1 with modifier 1 from the low byte. Bit 15 is set, so a third source follows:
// source 2, modifier ((0xAA00 >> 10) & 6) | 1 = 3, and t = 1, which is operation 8.
DecodedCombiner DecodeCombinerCode(UInt32 c, bool allowSelector2)
{
    DecodedCombiner d;
    d.sources[0] = int32_t((c >> 16) & 3);
    d.modifiers[0] = int32_t((c >> 18) & 63);
    d.sources[1] = int32_t(c & 3);
    d.modifiers[1] = int32_t((c >> 2) & 63);
    d.scale = int32_t(c >> 24);
    if ((c & 0x8000u) != 0)
    {
        static const int32_t kThreeSourceOps[4] = {5, 8, 10, 9};
        d.sources[2] = int32_t((c >> 8) & 3);
        d.modifiers[2] = int32_t(((c >> 10) & 6) | 1);
        const int t = int((c >> 13) & 3);
        // In the two-source form below bit 15 is clear, so the operation read from bits 8 to 15
        // stays within 0 to 127.
        d.operation = (t == 2 && !allowSelector2) ? 5 : kThreeSourceOps[t];
    }
    else
        d.operation = int32_t((c >> 8) & 255);
    return d;
}

}

void SetGrabPassHooks(const GrabPassHooks& hooks) { Prismcode::g_GrabHooks = hooks; }
const GrabPassHooks& GetGrabPassHooks() { return Prismcode::g_GrabHooks; }

// Returns the sheet's own TexEnv so that the caller can add a matrix or mode; the sheet keeps
// ownership. A null texture leaves the property as it was.
Prismcode::TexEnv* SetTextureAsGlobalProperty(ShaderTexture* texture, int32_t nameID)
{
    Prismcode::PropertySheet* sheet = Prismcode::GetGlobalProperties();
    if (sheet == nullptr || texture == nullptr)
        return nullptr;
    sheet->SetTextureWithScaleOffset(nameID, texture, 1.0f, 1.0f, 0.0f, 0.0f);
    Prismcode::TexEnv* env = sheet->GetTexEnv(nameID);
    if (env != nullptr)
    {
        static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        env->SetMatrix(kIdentity);
    }
    return env;
}
