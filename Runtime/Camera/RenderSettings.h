#pragma once
#include "Runtime/Core/Color.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"

class LightmapSettings;
class Material;
class Texture2D;
struct Vector4f;

// A level's ambient light, fog, skybox and halo and flare strengths.
class RenderSettings : public LevelGameManager
{
public:
    TEVLO_CLASS(RenderSettings, LevelGameManager)
    enum FogMode
    {
        kFogNone = 0,
        kFogLinear = 1,
        kFogExp = 2,
        kFogExp2 = 3
    };

    RenderSettings(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(int awakeMode) override;
    TEVLO_DECLARE_TRANSFERS();
    template<class T> void TransferFields(T& transfer);

    // The class's start-up: scenes written with the older ambient field
    // name load into the current one.
    static void InitializeClass();

    void SetupAmbient() const;
    void ApplyFog() const;
    // The halo texture (the built-in falloff without one) as "_HaloFalloff".
    void ApplyHaloTexture() const;
    // Every light takes its halo and flare again, so changed strengths show.
    static void RefreshLightHalosAndFlares();
    // The scene's spot cookie, else the built-in "Soft.psd"; null when
    // neither loads.
    Texture2D* GetDefaultSpotCookie() const;
    // "Soft.psd" of the built-in resources, kept once found.
    static Texture2D* GetBuiltinSpotCookie();
    float GetFogAmount(float distance) const;
    // The mode the shaders use: 0 while fog is off.
    int GetEffectiveFogMode() const { return m_Fog ? m_FogMode : 0; }

    bool GetUseFog() const { return m_Fog; }
    void SetUseFog(bool fog);
    const ColorRGBAf& GetFogColor() const { return m_FogColor; }
    void SetFogColor(const ColorRGBAf& color);
    int GetFogMode() const { return m_FogMode; }
    void SetFogMode(int mode);
    float GetFogDensity() const { return m_FogDensity; }
    void SetFogDensity(float density);
    float GetLinearFogStart() const { return m_LinearFogStart; }
    float GetLinearFogEnd() const { return m_LinearFogEnd; }
    void SetLinearFogRange(float start, float end);
    const ColorRGBAf& GetAmbientLight() const { return m_AmbientLight; }
    void SetAmbientLight(const ColorRGBAf& color) { m_AmbientLight = color; }
    Material* GetSkyboxMaterial() const;
    void SetSkyboxMaterial(Material* material);
    float GetHaloStrength() const { return m_HaloStrength; }
    void SetHaloStrength(float s) { m_HaloStrength = s; }
    float GetFlareStrength() const { return m_FlareStrength; }
    void SetFlareStrength(float s) { m_FlareStrength = s; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }
    void SetFlareFadeSpeed(float s) { m_FlareFadeSpeed = s; }

private:
    bool m_Fog = false;
    ColorRGBAf m_FogColor;
    int m_FogMode = kFogExp2;
    float m_FogDensity = 0.01f;
    float m_LinearFogStart = 0.0f;
    float m_LinearFogEnd = 300.0f;
    ColorRGBAf m_AmbientLight;
    PPtr<Material> m_SkyboxMaterial;
    float m_HaloStrength = 0.5f;
    float m_FlareStrength = 1.0f;
    float m_FlareFadeSpeed = 3.0f;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Texture2D> m_SpotCookie;
};

// The object's lightmap: the keywords and textures of lightmap `index` of
// `settings`, its scale and offset, and with `setMatrix` the lightmap
// matrix; false (the "off" keywords, nothing bound) when the index names no
// lightmap with a texture.
bool SetupLightmaps(const LightmapSettings* settings, int index, const Vector4f& st, bool setMatrix);
// Whether the pass of the material's active subshader asks only for
// render options that are on (soft vegetation, the current quality
// level's, is option bit 0).
bool IsPassAllowedByRequireOptions(int passIndex, Material& material);

// The level's render settings, null when the level has none.
RenderSettings* GetRenderSettingsPtr();
// Gamma to linear for r, g and b when the colour space is linear.
ColorRGBAf GammaToActiveColorSpace(const ColorRGBAf& color);
void InstallRenderSettingsHooks();
