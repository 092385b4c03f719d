#pragma once
#include <cstdint>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"

class Texture;

// A light source: its serialized settings and the values the render loops
// read every frame (the linear colour times intensity, the spot cone, the
// attenuation or cookie texture, the world-to-light-texture matrix, the
// keyword of its kind and the fixed-function vertex-light record). While
// enabled and active it is in the light manager's list.
class Light : public Behaviour, public ListElement
{
public:
    TEVLO_CLASS(Light, Behaviour)
    // Run once before the message dispatcher starts.
    static void InitializeClass();
    enum LightType
    {
        kSpot = 0,
        kDirectional = 1,
        kPoint = 2,
        kBakingOnly = 3
    };
    enum RenderMode
    {
        kRenderAuto = 0,
        kRenderImportant = 1,
        kRenderNotImportant = 2
    };
    enum LightmappingMode
    {
        kLightmappingRealtimeOnly = 0,
        kLightmappingAuto = 1,
        kLightmappingBakedOnly = 2
    };
    enum KeywordKind
    {
        kKeywordSpot = 0,
        kKeywordDirectional = 1,
        kKeywordDirectionalCookie = 2,
        kKeywordPoint = 3,
        kKeywordPointCookie = 4
    };
    enum MatrixKind
    {
        kMatrixSpot = 0,
        kMatrixPoint = 1,
        kMatrixDirectionalCookie = 2,
        kMatrixDirectional = 3
    };

    struct ShadowSettings
    {
        int32_t m_Type = 0;
        int32_t m_Resolution = -1;
        float m_Strength = 1.0f;
        float m_Bias = 0.05f;
        float m_Softness = 4.0f;
        float m_SoftnessFade = 1.0f;
        template<class T> void Transfer(T& transfer);
    };

    Light(MemoryLabel label, ObjectCreationMode mode);
    ~Light() override;

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(int awakeMode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    TEVLO_DECLARE_TRANSFERS();
    template<class T> void TransferFields(T& transfer);

    // Settings.
    int GetType() const { return m_Type; }
    void SetType(int type);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_Intensity; }
    // Kept to [0, 8].
    void SetIntensity(float intensity);
    float GetRange() const { return m_Range; }
    void SetRange(float range);
    float GetSpotAngle() const { return m_SpotAngle; }
    void SetSpotAngle(float angle);
    float GetCookieSize() const { return m_CookieSize; }
    void SetCookieSize(float size);
    Texture* GetCookie() const;
    void SetCookie(Texture* cookie);
    // The lens flare asset (class "Flare"), by instance ID; 0 for none.
    int32_t GetFlareInstanceID() const { return m_Flare; }
    void SetFlareInstanceID(int32_t id);
    bool GetDrawHalo() const { return m_DrawHalo; }
    void SetDrawHalo(bool halo);
    bool GetActuallyLightmapped() const { return m_ActuallyLightmapped; }
    void SetActuallyLightmapped(bool v) { m_ActuallyLightmapped = v; }
    int GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode) { m_RenderMode = mode; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    int GetLightmappingMode() const { return m_Lightmapping; }
    void SetLightmappingMode(int mode) { m_Lightmapping = mode; }
    const ShadowSettings& GetShadowSettings() const { return m_Shadows; }
    int GetShadows() const { return m_Shadows.m_Type; }
    void SetShadows(int type) { m_Shadows.m_Type = type; }
    float GetShadowStrength() const { return m_Shadows.m_Strength; }
    void SetShadowStrength(float s) { m_Shadows.m_Strength = s; }
    float GetShadowBias() const { return m_Shadows.m_Bias; }
    // Kept to [0, 10]; NaN gives 0.
    void SetShadowBias(float bias) { m_Shadows.m_Bias = bias >= 0.0f ? (bias <= 10.0f ? bias : 10.0f) : 0.0f; }
    float GetShadowSoftness() const { return m_Shadows.m_Softness; }
    float GetShadowSoftnessFade() const { return m_Shadows.m_SoftnessFade; }
    int GetShadowResolution() const;
    bool HasCookie() const { return m_Cookie.GetInstanceID() != 0 && GetCookie() != nullptr; }

    // Derived values.
    const ColorRGBAf& GetConvertedFinalColor() const { return m_ConvertedFinalColor; }
    float GetCotanHalfSpotAngle() const { return m_CotanHalfSpotAngle; }
    float GetInvCosHalfSpotAngle() const { return m_InvCosHalfSpotAngle; }
    Texture* GetAttenuationTexture() const { return m_AttenuationTexture; }
    int GetKeywordKind() const { return m_KeywordKind; }
    const Matrix4x4f& GetWorldToLocalMatrix() const { return m_WorldToLocal; }
    const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
    // The world direction of the light's local +z (where it shines).
    Vector3f GetWorldDirection() const;

    void Precalc();
    bool IsValidToRender() const;
    // out = the world-to-light-texture matrix; left as it is for a
    // directional light without a cookie.
    void GetLightMatrix(Matrix4x4f& out) const;
    void SetLightKeyword() const;
    void SetShaderColorAndTexture(float fade) const;
    void ComputeVertexLightRecord(GfxVertexLight& out) const;
    void SetupVertexLight(int index, float fade);
    // Refreshes the matrix and position from the transform.
    void UpdateTransformCache();
    void OnTransformChanged();
    bool IsVertexRecordValid() const { return m_VertexRecordValid; }
    // Keeps the halo entry (drawn while the halo is on and the light enabled
    // and active) in step with the light.
    void UpdateHalo();
    int GetHaloHandle() const { return m_HaloHandle; }
    // Keeps the lens flare entry (while a flare is set and the light enabled
    // and active) in step with the light.
    void UpdateFlare();
    int GetFlareHandle() const { return m_FlareHandle; }

private:
    int32_t m_Type = kPoint;
    ColorRGBAf m_Color;
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    float m_SpotAngle = 30.0f;
    float m_CookieSize = 10.0f;
    ShadowSettings m_Shadows;
    PPtr<Texture> m_Cookie;
    bool m_DrawHalo = false;
    bool m_ActuallyLightmapped = false;
    int32_t m_Flare = 0;
    int32_t m_RenderMode = kRenderAuto;
    uint32_t m_CullingMask = ~0u;
    int32_t m_Lightmapping = kLightmappingAuto;

    Matrix4x4f m_WorldToLocal;
    Vector3f m_WorldPosition;
    ColorRGBAf m_ConvertedFinalColor;
    float m_CotanHalfSpotAngle = 3.732051f;
    float m_InvCosHalfSpotAngle = 1.035276f;
    Texture* m_AttenuationTexture = nullptr;
    int m_MatrixKind = kMatrixPoint;
    int m_KeywordKind = kKeywordPoint;
    GfxVertexLight m_VertexRecord;
    bool m_VertexRecordValid = false;
    int m_HaloHandle = 0;
    int m_FlareHandle = -1;

    void RemoveHalo();
    void RemoveFlare();
};

// 25 / range^2: the quadratic attenuation of the fixed-function lights.
float LightQuadAttenuation(float range);
// 1 / (1 + d2 x 25 / range^2).
float LightAttenuateDistanceSquared(const Light& light, float distanceSquared);
