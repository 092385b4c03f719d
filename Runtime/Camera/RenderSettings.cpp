/*
 * Holds a level's fog, ambient light, skybox, halo, flare and spot cookie settings and passes them
 * to the graphics device and the global shader properties. Loading fills the fields through
 * TransferFields, and AwakeFromLoad then claims the manager slot if it is free and applies fog and
 * halo texture; ambient light is sent separately by SetupAmbient. The fog setters store a value
 * and push the whole fog state again, because the device keeps its own copy. Free functions beside
 * the class bind an object's lightmaps, decide whether a pass may run at the current quality level
 * and tell the shader runtime the scene's fog mode.
 */
#include "Runtime/Camera/RenderSettings.h"

#include <algorithm>
#include <cmath>
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ColorSpaceConversion.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Core/Vector4.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/Transfer/FieldNameConversion.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// Decodes an sRGB component. Up to 0.04045 the curve is a straight line, which also keeps negative
// input away from std::pow; 0.5 takes the middle branch and gives about 0.214.
float GammaToLinear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    // From 1 upwards a plain power is used. It meets the middle branch at exactly 1, and 2 becomes
    // about 5.28.
    return std::pow(c, 2.4f);
}

// Looks the settings up on each call, so the answer follows whichever object holds the manager
// slot. Without one the mode is 0, no fog.
int32_t SceneFogMode()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetEffectiveFogMode() : 0;
}

// Repeats the value in all four components, so a shader reads the same number from whichever one
// it uses.
void SetVector4(BuiltinShaderParamValues& values, int index, float v) { values.SetVectorParam(index, v, v, v, v); }

// The ids and keywords are made on first use: static initialisation order
// across files would not have the name tables ready.
struct RenderSettingsNames
{
    int lightTextureB0 = FastPropertyName("_LightTextureB0").index;
    int haloFalloff = FastPropertyName("_HaloFalloff").index;
    int lightmapOff = ShaderKeywordMap::FindOrCreate("LIGHTMAP_OFF");
    int lightmapOn = ShaderKeywordMap::FindOrCreate("LIGHTMAP_ON");
    int dirLightmapOff = ShaderKeywordMap::FindOrCreate("DIRLIGHTMAP_OFF");
    int dirLightmapOn = ShaderKeywordMap::FindOrCreate("DIRLIGHTMAP_ON");
};
const RenderSettingsNames& Names()
{
    static const RenderSettingsNames s_Names;
    return s_Names;
}

// "Soft.psd", looked up once.
int g_SoftCookie = 0;

// One of the device's built-in texture properties bound to a texture.
void BindBuiltinTexture(const char* name, Texture* texture)
{
    int index = -1;
    if (texture == nullptr || !FindBuiltinTexEnvParam(name, index))
        return;
    Prismcode::TexEnv* env = Prismcode::GetBuiltinTexEnv(index);
    if (env == nullptr)
        return;
    // The companion vector is found by name: "tevlo_Lightmap" pairs with
    // "tevlo_Lightmap_TexelSize".
    int texelSize = -1;
    FindBuiltinVectorParam((std::string(name) + "_TexelSize").c_str(), texelSize);
    env->InitFromTexture(texture, nullptr, texelSize);
}
} // namespace

ColorRGBAf GammaToActiveColorSpace(const ColorRGBAf& color)
{
    if (!IsActiveColorSpaceLinear())
        return color;
    // Alpha is passed through unchanged, because only the colour channels are gamma encoded.
    return ColorRGBAf(GammaToLinear(color.r), GammaToLinear(color.g), GammaToLinear(color.b), color.a);
}

RenderSettings::RenderSettings(MemoryLabel label, ObjectCreationMode mode)
    : LevelGameManager(label, mode), m_FogColor(0.5f, 0.5f, 0.5f, 1.0f), m_AmbientLight(0.2f, 0.2f, 0.2f, 1.0f)
{
}

// Repeats the two colours set in the constructor, so a new default colour has to be changed in
// both places.
void RenderSettings::Reset()
{
    LevelGameManager::Reset();
    m_Fog = false;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_FogMode = kFogExp2;
    m_FogDensity = 0.01f;
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    m_SkyboxMaterial = PPtr<Material>();
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_HaloTexture = PPtr<Texture2D>();
    m_SpotCookie = PPtr<Texture2D>();
}

void RenderSettings::CheckConsistency()
{
    LevelGameManager::CheckConsistency();
    // NaN becomes 0 as well.
    m_FogDensity = m_FogDensity > 0.0f ? std::min(m_FogDensity, 1.0f) : 0.0f;
    m_HaloStrength = m_HaloStrength > 0.0f ? std::min(m_HaloStrength, 1.0f) : 0.0f;
}

// The order of these calls is the layout of the binary data, so moving, adding or dropping one
// changes how stored settings are read back.
template<class T>
void RenderSettings::TransferFields(T& transfer)
{
    LevelGameManager::Transfer(transfer);
    transfer.Transfer(m_Fog, "m_Fog", 0x800);
    // The bool takes a single byte; the padding brings the fields after it back into alignment.
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", 0x800);
    transfer.Transfer(m_FogMode, "m_FogMode", 0x800);
    transfer.Transfer(m_FogDensity, "m_FogDensity", 0x800);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", 0x800);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", 0x800);
    transfer.Transfer(m_AmbientLight, "m_AmbientLight", 0x800);
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", 0x800);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
}

TEVLO_IMPLEMENT_TRANSFERS(RenderSettings);

// Lets data that stores the ambient colour as "m_Ambient" load into m_AmbientLight. It has to be
// registered before such data is read.
void RenderSettings::InitializeClass() { RegisterFieldNameConversion("RenderSettings", "m_Ambient", "m_AmbientLight"); }

void RenderSettings::AwakeFromLoad(int awakeMode)
{
    LevelGameManager::AwakeFromLoad(awakeMode);
    // A settings object loaded (or made) for the running level takes its
    // place in the level's manager slot.
    if (GetManagerTable().GetManagerIfExists(kRenderSettingsSlot) == nullptr)
        GetManagerTable().SetManager(kRenderSettingsSlot, this);
    if (Texture2D* attenuation = BuiltinTextures::GetAttenuationTexture())
        Prismcode::GetGlobalProperties()->SetTexture(Names().lightTextureB0, attenuation);
    ApplyFog();
    ApplyHaloTexture();
    if (IsGfxDevice())
        GetGfxDevice().DisableLights(0);
    // Objects read from a file wake with the lights of the same load, which
    // take their strengths when they register.
    if ((awakeMode & 1) == 0)
        RefreshLightHalosAndFlares();
}

void RenderSettings::ApplyHaloTexture() const
{
    // The level's own halo texture comes first, then the built-in falloff. If neither exists, the
    // global property keeps what it had.
    Texture* halo = m_HaloTexture;
    if (halo == nullptr)
        halo = BuiltinTextures::GetRadialFalloffTexture();
    if (halo != nullptr)
        Prismcode::GetGlobalProperties()->SetTexture(Names().haloFalloff, halo);
}

void RenderSettings::RefreshLightHalosAndFlares()
{
    std::vector<Object*> lights;
    Object::FindObjectsOfType(Light::kClassID, &lights, false);
    // Each light is asked to refresh its halo and flare, because lights take over the strengths
    // and do not follow later changes by themselves.
    for (Object* o : lights)
        if (auto* light = dynamic_cast<Light*>(o))
        {
            light->UpdateHalo();
            light->UpdateFlare();
        }
}

Texture2D* RenderSettings::GetDefaultSpotCookie() const
{
    if (Texture2D* cookie = m_SpotCookie)
        return cookie;
    return GetBuiltinSpotCookie();
}

// The texture is remembered by instance ID and not by pointer, so an unloaded one is simply not
// found instead of leaving a dangling address. A failed lookup stores 0, and the next call tries
// again.
Texture2D* RenderSettings::GetBuiltinSpotCookie()
{
    // Looked up again only when the kept one is gone (its resources were
    // unloaded).
    if (auto* kept = dynamic_cast<Texture2D*>(Object::FindObjectByInstanceID(g_SoftCookie)))
        return kept;
    auto* soft = dynamic_cast<Texture2D*>(GetBuiltinResourceManager().GetResource(Texture2D::kClassID, "Soft.psd"));
    g_SoftCookie = soft != nullptr ? soft->GetInstanceID() : 0;
    return soft;
}

bool SetupLightmaps(const LightmapSettings* settings, int index, const Vector4f& st, bool setMatrix)
{
    const std::vector<LightmapData>* maps = settings != nullptr ? &settings->GetLightmaps() : nullptr;
    // Null settings, a negative index, an index past the end and an empty entry all end as null.
    // With three lightmaps, index 255 therefore means not lightmapped. The sign is tested before
    // the cast to size_t, which would turn -1 into a huge number.
    Texture2D* lightmap = maps != nullptr && index >= 0 && size_t(index) < maps->size() ? static_cast<Texture2D*>((*maps)[size_t(index)].m_Lightmap) : nullptr;
    const RenderSettingsNames& names = Names();
    const int kLightmapOff = names.lightmapOff, kLightmapOn = names.lightmapOn;
    const int kDirLightmapOff = names.dirLightmapOff, kDirLightmapOn = names.dirLightmapOn;
    if (lightmap == nullptr || !IsGfxDevice())
    {
        // The keywords are global and outlast this call. Both halves of each pair are set on every
        // path, so nothing carries over from the object drawn before.
        g_CurrentShaderKeywords.Enable(kLightmapOff);
        g_CurrentShaderKeywords.Enable(kDirLightmapOff);
        g_CurrentShaderKeywords.Disable(kLightmapOn);
        g_CurrentShaderKeywords.Disable(kDirLightmapOn);
        return false;
    }
    g_CurrentShaderKeywords.Enable(kLightmapOn);
    g_CurrentShaderKeywords.Disable(kLightmapOff);
    // settings cannot be null from here on, since the lightmap was found through it.
    const bool directional = settings->GetLightmapsMode() == 2;
    g_CurrentShaderKeywords.Enable(directional ? kDirLightmapOn : kDirLightmapOff);
    g_CurrentShaderKeywords.Disable(directional ? kDirLightmapOff : kDirLightmapOn);
    const LightmapData& data = (*maps)[size_t(index)];
    Texture* black = BuiltinTextures::GetBlackTexture();
    Texture* indirect = data.m_IndirectLightmap;
    Texture* third = data.m_ThirdLightmap;
    BindBuiltinTexture("tevlo_Lightmap", lightmap);
    // Black stands in for an absent texture, so one bound for an earlier object is not sampled by
    // mistake.
    BindBuiltinTexture("tevlo_LightmapInd", indirect != nullptr ? indirect : black);
    BindBuiltinTexture("tevlo_LightmapThird", third != nullptr ? third : black);
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    // The index is looked up once, on the first call that gets this far, and kept for the rest of
    // the run.
    static const int kLightmapST = [] {
        int index = -1;
        FindBuiltinVectorParam("tevlo_LightmapST", index);
        return index;
    }();
    if (kLightmapST >= 0)
        values.SetVectorParam(kLightmapST, st.x, st.y, st.z, st.w);
    if (setMatrix)
    {
        // Scale st.x, st.y sits on the diagonal and offset st.z, st.w in elements 12 and 13. With
        // st = (0.25, 0.25, 0.5, 0), the coordinate (0.5, 0.5) maps to (0.625, 0.125).
        float m[16] = {st.x, 0, 0, 0, 0, st.y, 0, 0, 0, 0, 1, 0, st.z, st.w, 0, 1};
        values.SetMatrixParam(kShaderMatLightmap, m);
    }
    return true;
}

bool IsPassAllowedByRequireOptions(int passIndex, Material& material)
{
    Shader* shader = material.GetShader();
    const Prismcode::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return false;
    const Prismcode::SubShader& sub = runtime->GetActiveSubShader();
    if (passIndex < 0 || passIndex >= sub.GetPassCount())
        return false;
    QualitySettings* quality = GetQualitySettingsPtr();
    const QualitySetting* level = quality != nullptr ? quality->GetCurrentLevel() : nullptr;
    // Without quality settings, soft vegetation counts as off.
    const uint32_t softVegetation = level != nullptr && level->softVegetation ? 1u : 0u;
    const uint32_t required = sub.GetPass(passIndex)->GetFlags() & 0xFFFF;
    // Bit 0 is the one requirement that can be met, and only with soft vegetation on: the mask is
    // then 0xFFFE and flags of 1 pass. With it off the mask is 0xFFFF and 1 is refused. Any other
    // of the low 16 bits refuses the pass either way.
    return (required & (0xFFFFu ^ softVegetation)) == 0;
}

void RenderSettings::SetupAmbient() const
{
    if (!IsGfxDevice())
        return;
    const ColorRGBAf c = GammaToActiveColorSpace(m_AmbientLight);
    // The halving follows the colour conversion, and the order matters because the conversion is
    // not linear. The default 0.2 is sent as 0.1 in gamma space and as about 0.017 in linear
    // space.
    const float ambient[4] = {c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, c.a * 0.5f};
    GetGfxDevice().SetAmbient(ambient);
}

void RenderSettings::ApplyFog() const
{
    if (!IsGfxDevice())
        return;
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    const int mode = GetEffectiveFogMode();
    // With fog off, the range is pushed out to 10000..20000 and the density is 0, so a shader that
    // still computes fog gets next to none at ordinary distances.
    SetVector4(values, kShaderVecFogStart, mode == 0 ? 10000.0f : m_LinearFogStart);
    SetVector4(values, kShaderVecFogEnd, mode == 0 ? 20000.0f : m_LinearFogEnd);
    SetVector4(values, kShaderVecFogDensity, mode == 0 ? 0.0f : m_FogDensity);
    const ColorRGBAf c = GammaToActiveColorSpace(m_FogColor);
    values.SetVectorParam(kShaderVecFogColor, c.r, c.g, c.b, c.a);
}

float RenderSettings::GetFogAmount(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    // Squared exponential falloff, from 0 for clear towards 1 for fully fogged. Density 0.01 at
    // distance 100 gives 1 - exp(-1), about 0.63.
    return 1.0f - std::exp(-(m_FogDensity * m_FogDensity * distance * distance));
}

void RenderSettings::SetUseFog(bool fog)
{
    m_Fog = fog;
    ApplyFog();
}

void RenderSettings::SetFogColor(const ColorRGBAf& color)
{
    m_FogColor = color;
    ApplyFog();
}

void RenderSettings::SetFogMode(int mode)
{
    m_FogMode = mode;
    ApplyFog();
}

void RenderSettings::SetFogDensity(float density)
{
    m_FogDensity = density;
    ApplyFog();
}

// Start and end are stored together before the single push, so the device never sees a new start
// with an old end.
void RenderSettings::SetLinearFogRange(float start, float end)
{
    m_LinearFogStart = start;
    m_LinearFogEnd = end;
    ApplyFog();
}

Material* RenderSettings::GetSkyboxMaterial() const { return m_SkyboxMaterial; }
// Nothing is pushed to the device here, unlike in the fog setters; the material is only stored for
// GetSkyboxMaterial.
void RenderSettings::SetSkyboxMaterial(Material* material) { m_SkyboxMaterial = material; }

RenderSettings* GetRenderSettingsPtr()
{
    // An empty slot, or one holding an object of another type, gives null, so callers must check
    // the result.
    Object* manager = GetManagerTable().GetManagerIfExists(kRenderSettingsSlot);
    return dynamic_cast<RenderSettings*>(manager);
}

void InstallRenderSettingsHooks()
{
    Prismcode::SetSceneFogModeFunction(&SceneFogMode);
}
