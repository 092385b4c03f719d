/*
 * Builds a fixed set of small textures in code and binds some of them to named shader properties.
 * Create generates the pixels through Make2D or directly for volumes and cube maps, records the
 * instance IDs and default device IDs in g_State, and does the binding last. The getters read that
 * state, so they give null or 0 for a texture that was not made. Destroy clears the state, after
 * which Create can run again.
 */
#include "Runtime/Textures/BuiltinTextures.h"
#include <algorithm>
#include <cmath>
#include <string>
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"

namespace
{
struct BuiltinState
{
    // Indexed by Kind; 0 marks a texture that was not made, for instance because the device lacks
    // 3D textures.
    int instanceIDs[BuiltinTextures::kKindCount] = {};
    // Indexed by texture dimension, with 0 where there is no default.
    TextureID defaultIDs[6] = {};
    bool created = false;
};
BuiltinState g_State;

uint8_t ToByte(float v)
{
    if (v >= 1.0f)
        return 255;
    // Written as a negated test so that NaN also ends up as 0 instead of reaching the conversion.
    // In between, values round to nearest: 0.5 gives 128.
    if (!(v > 0.0f))
        return 0;
    return uint8_t(std::floor(v * 255.0f + 0.5f));
}

// Produces an engine object in code: it gets an instance ID, default values, flags and a name
// before it is awakened. It has no pixels yet; the caller still has to call InitTexture and
// destroy the object if that fails.
template<class T>
T* MakeHidden(const char* name)
{
    T* texture = static_cast<T*>(ProduceObjectOfClass<T>(kMemBaseObject, kCreateObjectDefault));
    Object::AssignRunTimeInstanceID(texture);
    texture->Reset();
    texture->SetHideFlags(kHideAndDontSave);
    texture->SetName(name);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return texture;
}

// A 2D texture filled texel by texel, rows from the bottom, then uploaded.
template<class Generator>
Texture2D* Make2D(BuiltinTextures::Kind kind, const char* name, int width, int height, int format, bool mipmap, bool clamp,
                  Generator generate)
{
    Texture2D* texture = MakeHidden<Texture2D>(name);
    texture->GetSettingsNoApply().m_Aniso = 0;
    // On failure the kind's instance ID stays 0, so GetTexture reports the texture as absent.
    if (!texture->InitTexture(width, height, format, mipmap ? Texture2D::kMipmapMask : 0, 1, 0))
    {
        Object::DestroyImmediate(texture);
        return nullptr;
    }
    // The generator receives a pointer to one texel and must write exactly this many bytes.
    const int bpp = GetBytesFromTextureFormat(format);
    uint8_t* texel = texture->GetRawImageData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, texel += bpp)
            generate(texel, x, y, width, height);
    // Changing the settings here does not reach the device, so this has to come before
    // ApplySettings.
    if (clamp)
        texture->GetSettingsNoApply().m_WrapMode = kTexWrapClamp;
    if (mipmap)
        texture->UpdateImageData();
    else
        texture->UpdateImageDataDontTouchMipmap();
    texture->ApplySettings();
    g_State.instanceIDs[kind] = texture->GetInstanceID();
    return texture;
}

// Writes four bytes per texel, so it fits only four-byte formats such as RGBA32.
auto Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return [=](uint8_t* t, int, int, int, int) {
        t[0] = r;
        t[1] = g;
        t[2] = b;
        t[3] = a;
    };
}

const uint8_t kDitherThresholds[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};

void BindBuiltinProperty(const char* name, Texture* texture)
{
    // A name that is not a built-in texture property is ignored.
    int texEnvIndex = 0;
    if (!FindBuiltinTexEnvParam(name, texEnvIndex))
        return;
    Prismcode::TexEnv* env = Prismcode::GetBuiltinTexEnv(texEnvIndex);
    if (env == nullptr)
        return;
    // Stays at -1 if the lookup supplies no index. For "white" the name looked up is
    // "white_TexelSize".
    int vectorIndex = -1;
    FindBuiltinVectorParam((std::string(name) + "_TexelSize").c_str(), vectorIndex);
    env->InitFromTexture(texture, nullptr, vectorIndex);
}
} // namespace

uint32_t BuiltinTextureRandom::Next()
{
    // One xorshift step: the oldest word is mixed into the newest and the others move down. The
    // four words must not all be 0, or every result would be 0.
    const uint32_t t = m_X ^ (m_X << 11);
    m_X = m_Y;
    m_Y = m_Z;
    m_Z = m_W;
    m_W = m_W ^ (m_W >> 19) ^ t ^ (t >> 8);
    return m_W;
}

float LightAttenuateNormalized(float x)
{
    if (x > 1.0f)
        return 0.0f;
    // At 0 the curve is 1, and at 0.25 it is 1 / 7.25, about 0.138. At 0.82 the fade factor is one
    // half, which turns 0.0465 into about 0.023.
    float v = 1.0f / (1.0f + 25.0f * x);
    if (x >= 0.64f)
        v *= 1.0f - (x - 0.64f) / 0.36f;
    // Rounding near x = 1 could leave the fade slightly below zero.
    return std::max(v, 0.0f);
}

bool BuiltinTextures::IsCreated() { return g_State.created; }

void BuiltinTextures::Create()
{
    if (g_State.created)
        return;
    // Set whether or not each texture succeeds, so a failed one is not retried until Destroy has
    // run.
    g_State.created = true;
    Make2D(kBump, "Default-Bump", 4, 4, kTexFormatRGBA32, false, false, Solid(127, 127, 255, 127));
    Make2D(kWhite, "Default-White", 4, 4, kTexFormatRGBA32, false, false, Solid(255, 255, 255, 255));
    Make2D(kBlack, "Default-Black", 4, 4, kTexFormatRGBA32, false, false, Solid(0, 0, 0, 0));

    BuiltinTextureRandom random;
    // The generator is captured by reference and advances once per texel. The starting state is
    // fixed, so the pixels are the same on each run as long as the fill order stays.
    Make2D(kRandomRotation, "Default-RandomRotation", 16, 16, kTexFormatRGBA32, false, false, [&](uint8_t* t, int, int, int, int) {
        // The low 23 bits are scaled to 0 through 1, then to a full turn.
        const float a = float(random.Next() & 0x7FFFFFu) * (1.0f / 8388607.0f);
        const float angle = a * 6.2831855f;
        const float c = std::clamp(0.5f + 0.5f * std::cos(angle), 0.0f, 1.0f);
        const float s = std::clamp(0.5f + 0.5f * std::sin(angle), 0.0f, 1.0f);
        // Stores cos, -sin, sin and cos, each mapped from -1..1 to 0..1; 1 - s is the mapped form
        // of -sin. Angle 0 gives the bytes 255, 128, 128, 255.
        t[0] = ToByte(c);
        t[1] = ToByte(1.0f - s);
        t[2] = ToByte(s);
        t[3] = ToByte(c);
    });

    Make2D(kRed, "Default-Red", 4, 4, kTexFormatRGBA32, true, false, Solid(255, 0, 0, 0));
    Make2D(kGrey, "Default-Grey", 4, 4, kTexFormatRGBA32, false, false, Solid(127, 127, 127, 127));
    Make2D(kGreyRamp, "Default-GreyRamp", 256, 2, kTexFormatRGBA32, false, true, [](uint8_t* t, int x, int, int, int) {
        t[0] = t[1] = t[2] = t[3] = uint8_t(x);
    });
    Make2D(kRadialFalloff, "Default-RadialFalloff", 64, 64, kTexFormatAlpha8, false, true, [](uint8_t* t, int x, int y, int w, int h) {
        const int hw = w / 2, hh = h / 2;
        const float dx = float(x - hw) / float(hw), dy = float(y - hh) / float(hh);
        // Squared distance from the centre, with 1 at the rim. Texel 48, 32 has dx 0.5, so e is
        // 0.25 and the byte is 191.
        const float e = dx * dx + dy * dy;
        t[0] = e > 1.0f ? 0 : ToByte(1.0f - e);
    });
    // Sixteen bits give finer steps in the curve's dim tail; eight bits are the fallback. Clamping
    // makes lookups past the end repeat the last, nearly dark texel instead of wrapping to the
    // bright start.
    if (gGraphicsCaps.IsTextureFormatSupported(kTexFormatAlpha16))
        Make2D(kAttenuation, "Default-Attenuation", 1024, 1, kTexFormatAlpha16, false, true, [](uint8_t* t, int x, int, int w, int) {
            const float v = LightAttenuateNormalized(float(x) / float(w));
            const uint16_t value = v >= 1.0f ? 65535 : uint16_t(std::floor(std::max(v, 0.0f) * 65535.0f + 0.5f));
            // Low byte first: texel 256 holds 9039, stored as 0x4F and 0x23.
            t[0] = uint8_t(value & 0xFF);
            t[1] = uint8_t(value >> 8);
        });
    else
        Make2D(kAttenuation, "Default-Attenuation", 1024, 1, kTexFormatAlpha8, false, true, [](uint8_t* t, int x, int, int w, int) {
            t[0] = ToByte(LightAttenuateNormalized(float(x) / float(w)));
        });

    if (Texture2D* default2D = Make2D(kDefault2D, "Default-Texture2D", 16, 16, kTexFormatRGBA32, false, false, Solid(128, 128, 128, 128)))
        g_State.defaultIDs[kTexDim2D] = default2D->GetTextureID();

    if (gGraphicsCaps.has3DTexture)
    {
        Texture3D* volume = MakeHidden<Texture3D>("Default-Texture3D");
        if (volume->InitTexture(1, 1, 1, kTexFormatRGBA32, false))
        {
            uint8_t* t = volume->GetImageDataPointer();
            t[0] = t[1] = t[2] = t[3] = 128;
            volume->UploadTexture(false);
            g_State.instanceIDs[kDefault3D] = volume->GetInstanceID();
            g_State.defaultIDs[kTexDim3D] = volume->GetTextureID();
        }
        else
            Object::DestroyImmediate(volume);
    }

    Cubemap* cube = MakeHidden<Cubemap>("Default-Cubemap");
    if (cube->InitTexture(1, 1, kTexFormatRGBA32, 0, Cubemap::kFaceCount, 0))
    {
        uint8_t* t = cube->GetRawImageData();
        // One RGBA texel for each of the six faces, 24 bytes in all.
        for (int i = 0; i < Cubemap::kFaceCount * 4; ++i)
            t[i] = 128;
        cube->GetSettingsNoApply().m_WrapMode = kTexWrapClamp;
        cube->UpdateImageDataDontTouchMipmap();
        g_State.instanceIDs[kDefaultCube] = cube->GetInstanceID();
        g_State.defaultIDs[kTexDimCUBE] = cube->GetTextureID();
    }
    else
        Object::DestroyImmediate(cube);

    if (gGraphicsCaps.has3DTexture)
    {
        Texture3D* dither = MakeHidden<Texture3D>("Default-DitherMaskLOD");
        dither->GetSettingsNoApply().m_FilterMode = kTexFilterNearest;
        dither->GetSettingsNoApply().m_Aniso = 0;
        if (dither->InitTexture(4, 4, 16, kTexFormatAlpha8, false))
        {
            uint8_t* t = dither->GetImageDataPointer();
            for (int i = 0; i < 8; ++i)
                for (int j = 0; j < 16; ++j)
                {
                    // Each pass fills a slice of 16 texels and its complement from the other end,
                    // so eight passes cover all 16 slices. Pass 0 makes slice 0 entirely 0 and
                    // slice 15 entirely 255, because no unsigned threshold is below 0.
                    t[i * 16 + j] = kDitherThresholds[j] < i ? 255 : 0;
                    t[(15 - i) * 16 + j] = kDitherThresholds[j] < i ? 0 : 255;
                }
            dither->UploadTexture(false);
            g_State.instanceIDs[kDitherMask] = dither->GetInstanceID();
        }
        else
            Object::DestroyImmediate(dither);
    }
    // Has to follow the creation of the 2D default, whose ID it shares.
    g_State.defaultIDs[kTexDimAny] = g_State.defaultIDs[kTexDim2D];

    struct Binding
    {
        const char* name;
        Kind kind;
    };
    const Binding bindings[] = {{"white", kWhite}, {"black", kBlack}, {"red", kRed}, {"gray", kGrey}, {"grey", kGrey},
        {"grayscaleRamp", kGreyRamp}, {"greyscaleRamp", kGreyRamp}, {"bump", kBump}, {"lightmap", kBlack}, {"tevlo_Lightmap", kBlack},
        {"tevlo_LightmapInd", kBlack}, {"tevlo_LightmapThird", kBlack}, {"_DitherMaskLOD", kDitherMask},
        {"tevlo_RandomRotation16", kRandomRotation}};
    // Runs last because GetTexture finds only textures whose IDs are already recorded. A kind that
    // was not made is passed on as null.
    for (const Binding& b : bindings)
        BindBuiltinProperty(b.name, GetTexture(b.kind));
}

void BuiltinTextures::Destroy()
{
    for (int& id : g_State.instanceIDs)
    {
        // Looked up by ID, so a texture that is already gone is skipped.
        if (Object* object = Object::FindObjectByInstanceID(id))
            Object::DestroyImmediate(object);
        id = 0;
    }
    for (TextureID& id : g_State.defaultIDs)
        id = 0;
    g_State.created = false;
}

Texture* BuiltinTextures::GetTexture(Kind kind)
{
    if (kind < 0 || kind >= kKindCount || g_State.instanceIDs[kind] == 0)
        return nullptr;
    return InstanceIDToObjectOfClass<Texture>(g_State.instanceIDs[kind]);
}

// The casts in these four getters hold because Make2D creates each of these kinds as a Texture2D.
Texture2D* BuiltinTextures::GetWhiteTexture() { return static_cast<Texture2D*>(GetTexture(kWhite)); }
Texture2D* BuiltinTextures::GetBlackTexture() { return static_cast<Texture2D*>(GetTexture(kBlack)); }
Texture2D* BuiltinTextures::GetAttenuationTexture() { return static_cast<Texture2D*>(GetTexture(kAttenuation)); }
Texture2D* BuiltinTextures::GetRadialFalloffTexture() { return static_cast<Texture2D*>(GetTexture(kRadialFalloff)); }

TextureID BuiltinTextures::GetBlackTextureID()
{
    Texture* black = GetTexture(kBlack);
    return black != nullptr ? black->GetTextureID() : 0;
}

TextureID BuiltinTextures::GetDefaultTextureID(int dimension)
{
    // The range check comes first, as the dimension is used directly as an array index.
    return dimension >= 0 && dimension < 6 ? g_State.defaultIDs[dimension] : 0;
}
