#include "Runtime/Camera/RenderSettings.h"

#include <algorithm>
#include <cmath>
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ColorSpaceConversion.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/PPtrTransfer.h"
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
float GammaToLinear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.4f);
}

int32_t SceneFogMode()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetEffectiveFogMode() : 0;
}

void SetVector4(BuiltinShaderParamValues& values, int index, float v) { values.SetVectorParam(index, v, v, v, v); }
} // namespace

ColorRGBAf GammaToActiveColorSpace(const ColorRGBAf& color)
{
    if (!IsActiveColorSpaceLinear())
        return color;
    return ColorRGBAf(GammaToLinear(color.r), GammaToLinear(color.g), GammaToLinear(color.b), color.a);
}

RenderSettings::RenderSettings(MemoryLabel label, ObjectCreationMode mode)
    : LevelGameManager(label, mode), m_FogColor(0.5f, 0.5f, 0.5f, 1.0f), m_AmbientLight(0.2f, 0.2f, 0.2f, 1.0f)
{
}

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

template<class T>
void RenderSettings::TransferFields(T& transfer)
{
    LevelGameManager::Transfer(transfer);
    transfer.Transfer(m_Fog, "m_Fog", 0x800);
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

void RenderSettings::AwakeFromLoad(int awakeMode)
{
    LevelGameManager::AwakeFromLoad(awakeMode);
    // A settings object loaded (or made) for the running level takes its
    // place in the level's manager slot.
    if (GetManagerTable().GetManagerIfExists(kRenderSettingsSlot) == nullptr)
        GetManagerTable().SetManager(kRenderSettingsSlot, this);
    ApplyFog();
    if (IsGfxDevice())
        GetGfxDevice().DisableLights(0);
}

void RenderSettings::SetupAmbient() const
{
    if (!IsGfxDevice())
        return;
    const ColorRGBAf c = GammaToActiveColorSpace(m_AmbientLight);
    const float ambient[4] = {c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, c.a * 0.5f};
    GetGfxDevice().SetAmbient(ambient);
}

void RenderSettings::ApplyFog() const
{
    if (!IsGfxDevice())
        return;
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    const int mode = GetEffectiveFogMode();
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

void RenderSettings::SetLinearFogRange(float start, float end)
{
    m_LinearFogStart = start;
    m_LinearFogEnd = end;
    ApplyFog();
}

Material* RenderSettings::GetSkyboxMaterial() const { return m_SkyboxMaterial; }
void RenderSettings::SetSkyboxMaterial(Material* material) { m_SkyboxMaterial = material; }

RenderSettings* GetRenderSettingsPtr()
{
    Object* manager = GetManagerTable().GetManagerIfExists(kRenderSettingsSlot);
    return dynamic_cast<RenderSettings*>(manager);
}

void InstallRenderSettingsHooks()
{
    Prismcode::SetSceneFogModeFunction(&SceneFogMode);
}
