/*
 * Turns a light's serialized settings and its transform into the values that rendering reads, and
 * keeps its halo and flare entries in step. Data arrives through TransferFields or the setters,
 * CheckConsistency brings it into range, and Precalc derives colour, cone, texture and kinds
 * before it updates both entries. World position and matrix come from UpdateTransformCache, which
 * must run before anything that passes them on. The vertex-light record is rebuilt lazily: code
 * that changes one of its inputs clears m_VertexRecordValid, and SetupVertexLight recomputes it on
 * next use. The render methods read only these cached values, so a new setting that feeds them
 * needs a Precalc call in its setter.
 */
#include "Runtime/Camera/Light.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/LensFlare.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ColorSpaceConversion.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// Compared with a cookie's class ID in CheckConsistency, where a cubemap is accepted for point
// lights alone.
constexpr int kCubemapClassID = 89;
constexpr int kFlareClassID = 121;

// The light's layer mask is a bit field of its own in the file.
struct LightBitField
{
    // Points at the light's own mask, so a read writes straight into m_CullingMask. The wrapper
    // lives only for the one Transfer call.
    uint32_t* bits;
};

// The flare reference is kept by instance ID under the flare's type name.
struct FlareReference
{
    int32_t* instanceID;
};
} // namespace

// A specialization like this has to be declared before the Transfer call that would otherwise
// instantiate the general template, so these stand ahead of TransferFields.
template<>
struct SerializeTraits<LightBitField>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "BitField"; }
    template<class TransferFunction>
    static void Transfer(LightBitField& data, TransferFunction& transfer)
    {
        transfer.Transfer(*data.bits, "m_Bits");
    }
};

template<>
struct SerializeTraits<FlareReference>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return GetPPtrTypeString(kFlareClassID); }
    template<class TransferFunction>
    static void Transfer(FlareReference& data, TransferFunction& transfer)
    {
        // The transfer works on a copy, because it may change the ID it is handed. The copy goes
        // back into the light only when the transfer is one that stores references; otherwise
        // m_Flare keeps its value.
        int32_t id = *data.instanceID;
        transfer.TransferPPtrID(id);
        if (TransferStoresReference(transfer))
            *data.instanceID = id;
    }
};

template<class T>
void Light::ShadowSettings::Transfer(T& transfer)
{
    // The order of the calls is the order of the fields in the binary stream, and the strings are
    // their names in the type tree. Reordering or renaming them changes the serialized layout.
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_Strength, "m_Strength");
    transfer.Transfer(m_Bias, "m_Bias");
    transfer.Transfer(m_Softness, "m_Softness");
    transfer.Transfer(m_SoftnessFade, "m_SoftnessFade");
}

template<>
struct SerializeTraits<Light::ShadowSettings>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "ShadowSettings"; }
    template<class TransferFunction>
    static void Transfer(Light::ShadowSettings& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

Light::Light(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode), m_Color(1, 1, 1, 1), m_ConvertedFinalColor(1, 1, 1, 1)
{
    m_WorldToLocal.SetIdentity();
    m_WorldPosition = Vector3f(0, 0, 0);
    // Starting values for the record, which stay until ComputeVertexLightRecord first runs. That
    // function sets no position, direction or angle for a baking-only light, so these may be what
    // such a light hands over.
    m_VertexRecord.position[3] = 1.0f;
    m_VertexRecord.spotDirection[2] = 1.0f;
    m_VertexRecord.spotDirection[3] = 1.0f;
    m_VertexRecord.color[3] = 1.0f;
    m_VertexRecord.spotAngle = 0.0f;
    m_VertexRecord.type = kDirectional;
}

Light::~Light()
{
    // Unlinks the light itself so that the list keeps no pointer to a destroyed object. The halo
    // and flare entries belong to their managers and are given back through their handles.
    ListElement::RemoveFromList();
    RemoveHalo();
    RemoveFlare();
}

void Light::Reset()
{
    Behaviour::Reset();
    m_Type = kPoint;
    m_Color = ColorRGBAf(1, 1, 1, 1);
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    m_Shadows = ShadowSettings();
    m_RenderMode = kRenderAuto;
    m_DrawHalo = false;
    m_Lightmapping = kLightmappingAuto;
    m_CullingMask = ~0u;
    // These two match the 30 degree angle set above, half of which is 15 degrees: cot 15 =
    // 3.732051 and 1 / cos 15 = 1.035276. Precalc is not run here, so a new default angle needs
    // new numbers.
    m_CotanHalfSpotAngle = 3.732051f;
    m_InvCosHalfSpotAngle = 1.035276f;
}

template<class T>
void Light::TransferFields(T& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range");
    transfer.Transfer(m_SpotAngle, "m_SpotAngle");
    transfer.Transfer(m_CookieSize, "m_CookieSize");
    transfer.Transfer(m_Shadows, "m_Shadows");
    transfer.Transfer(m_Cookie, "m_Cookie");
    transfer.Transfer(m_DrawHalo, "m_DrawHalo");
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped");
    // Realigns the stream after the bools, before the flare reference. Readers and writers both
    // pass here, so the padding agrees.
    transfer.Align();
    FlareReference flare{&m_Flare};
    transfer.Transfer(flare, "m_Flare");
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    LightBitField mask{&m_CullingMask};
    transfer.Transfer(mask, "m_CullingMask");
    transfer.Transfer(m_Lightmapping, "m_Lightmapping");
    // Values that were just read may lie outside their ranges, so they are corrected here. The
    // derived values follow later, when AwakeFromLoad calls Precalc.
    if (transfer.IsReading())
        CheckConsistency();
}

TEVLO_IMPLEMENT_TRANSFERS(Light);

Texture* Light::GetCookie() const { return m_Cookie; }

void Light::SetCookie(Texture* cookie)
{
    // The order matters: CheckConsistency may drop a cookie that does not suit the type, and
    // Precalc then picks the texture, matrix kind and keyword from what is left. The vertex record
    // does not depend on the cookie and stays valid.
    m_Cookie = cookie;
    CheckConsistency();
    Precalc();
}

void Light::CheckConsistency()
{
    Behaviour::CheckConsistency();
    if (Texture* cookie = GetCookie())
    {
        const bool cube = cookie->GetClassID() == kCubemapClassID;
        // True on either mismatch: a point light with a flat texture, or another type with a
        // cubemap. The cookie is then cleared without a message, unlike the non-square spot cookie
        // below.
        if ((m_Type == kPoint) != cube)
            m_Cookie = PPtr<Texture>();
        else if (m_Type == kSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            ErrorStringObject("Spotlight cookies must be square (width and height must be equal)", GetInstanceID());
            m_Cookie = PPtr<Texture>();
        }
    }
    // NaN from a file would pass the clamps below unchanged; it takes the
    // default instead.
    auto finiteOr = [](float& v, float d) {
        // Infinity is replaced as well as NaN, so an infinite range becomes 10.
        if (!std::isfinite(v))
            v = d;
    };
    finiteOr(m_Range, 10.0f);
    finiteOr(m_SpotAngle, 30.0f);
    finiteOr(m_CookieSize, 10.0f);
    finiteOr(m_Intensity, 1.0f);
    m_Range = std::max(0.0f, m_Range);
    // Keeps the half angle between 0.5 and 89.5 degrees, where neither the sine nor the cosine
    // that Precalc divides by is zero.
    m_SpotAngle = std::clamp(m_SpotAngle, 1.0f, 179.0f);
    m_CookieSize = std::max(0.0f, m_CookieSize);
    finiteOr(m_Shadows.m_Bias, 0.05f);
    finiteOr(m_Shadows.m_Softness, 4.0f);
    finiteOr(m_Shadows.m_SoftnessFade, 1.0f);
    m_Shadows.m_Bias = std::clamp(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_Softness = std::clamp(m_Shadows.m_Softness, 1.0f, 8.0f);
    m_Shadows.m_SoftnessFade = std::clamp(m_Shadows.m_SoftnessFade, 0.1f, 5.0f);
}

void Light::AwakeFromLoad(int awakeMode)
{
    Behaviour::AwakeFromLoad(awakeMode);
    // Only an enabled light on an active game object refreshes its matrix and position here.
    // Others get theirs in AddToManager.
    if ((awakeMode & 1) == 0 && GetEnabled() && GetGameObjectPtr() != nullptr && GetGameObject().IsActive())
        UpdateTransformCache();
    m_VertexRecordValid = false;
    Precalc();
}

void Light::AddToManager()
{
    // The cache comes first, because a disabled light ignores transform changes and its position
    // may be old. The halo and flare updates below pass that position on.
    UpdateTransformCache();
    GetLightManager().AddLight(*this);
    UpdateHalo();
    UpdateFlare();
}

void Light::RemoveFromManager()
{
    // The light may not be in the list, so membership is tested first. The two removals below do
    // nothing when no entry is held.
    if (ListElement::IsInList())
        GetLightManager().RemoveLight(*this);
    RemoveHalo();
    RemoveFlare();
}

static uint8_t LightHaloByte(float v)
{
    // Written as a negated test so that NaN also gives 0. Converting NaN or an out-of-range float
    // to an integer is undefined, hence both early returns. In between it rounds to nearest: 0.25
    // gives 64.25 and so 64.
    if (!(v > 0.0f))
        return 0;
    if (v > 1.0f)
        return 255;
    return uint8_t(v * 255.0f + 0.5f);
}

void Light::RemoveHalo()
{
    // A handle of 0 means no entry. It is cleared even when the manager is already gone, so a
    // second call does nothing.
    if (m_HaloHandle != 0)
        if (HaloManager* manager = GetHaloManagerPtr())
            manager->DeleteHalo(m_HaloHandle);
    m_HaloHandle = 0;
}

void Light::UpdateHalo()
{
    GameObject* go = GetGameObjectPtr();
    HaloManager* manager = GetHaloManagerPtr();
    // Any one failed condition removes the entry, so callers may call this after every change
    // without checking the state themselves.
    if (!m_DrawHalo || go == nullptr || !go->IsActive() || !GetEnabled() || manager == nullptr)
    {
        RemoveHalo();
        return;
    }
    if (m_HaloHandle == 0)
        m_HaloHandle = manager->AddHalo();
    // AddHalo can return 0, in which case the light goes without a halo and the next update tries
    // again.
    if (m_HaloHandle == 0)
        return;
    const RenderSettings* settings = GetRenderSettingsPtr();
    const float strength = settings != nullptr ? settings->GetHaloStrength() : 0.0f;
    // Colour and size both scale with the global halo strength. With strength 0.5, intensity 1,
    // alpha 1 and red 0.5, k is 0.5 and red becomes 0.25; a range of 10 gives a size of 5. Without
    // render settings the strength is 0, so the entry is black with no size.
    const float k = m_Color.a * strength * m_Intensity;
    const ColorRGBA32 colour(LightHaloByte(m_Color.r * k), LightHaloByte(m_Color.g * k), LightHaloByte(m_Color.b * k), LightHaloByte(m_Color.a * k));
    manager->UpdateHalo(m_HaloHandle, m_WorldPosition, colour, strength * m_Range, LayerBit(int(go->GetLayer())));
}

void Light::RemoveFlare()
{
    // Flare handles use -1 for none, unlike halo handles, which use 0.
    if (m_FlareHandle != -1)
        GetFlareManager().DeleteFlare(m_FlareHandle);
    m_FlareHandle = -1;
}

void Light::SetFlareInstanceID(int32_t id)
{
    m_Flare = id;
    UpdateFlare();
}

void Light::UpdateFlare()
{
    GameObject* go = GetGameObjectPtr();
    // The ID is looked up at each update, so an ID that names no object, or an object that is not
    // a Flare, removes the entry.
    if (dynamic_cast<Flare*>(Object::FindObjectByInstanceID(m_Flare)) == nullptr || go == nullptr || !go->IsActive() || !GetEnabled())
    {
        RemoveFlare();
        return;
    }
    if (m_FlareHandle == -1)
        m_FlareHandle = GetFlareManager().AddFlare();
    const RenderSettings* settings = GetRenderSettingsPtr();
    const bool infinite = m_Type == kDirectional;
    // For a directional light the position argument carries a direction, as the infinite flag
    // tells the manager. The colour is the one Precalc derived, so Precalc must set it before
    // calling here. The last argument is the mask of ignored layers; 6 sets bits 1 and 2.
    GetFlareManager().UpdateFlare(m_FlareHandle, m_Flare, infinite ? GetWorldDirection() : m_WorldPosition, infinite,
                                  settings != nullptr ? settings->GetFlareStrength() : 0.0f, m_ConvertedFinalColor,
                                  settings != nullptr ? settings->GetFlareFadeSpeed() : 3.0f, LayerBit(int(go->GetLayer())), 6u);
}

void Light::UpdateTransformCache()
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    // Without a game object or transform the previous matrix and position stay in place.
    if (transform == nullptr)
        return;
    // The matrix leaves out scale, so scaling the object does not change the light's reach, and
    // the rows of the rotation stay unit length, which GetWorldDirection relies on.
    m_WorldToLocal = transform->GetWorldToLocalMatrixNoScale();
    m_WorldPosition = transform->GetPosition();
}

void Light::OnTransformChanged()
{
    // A light outside the manager's list skips the work, since AddToManager refreshes the cache on
    // entry. The record is invalidated in either case.
    if (ListElement::IsInList())
    {
        UpdateTransformCache();
        Precalc();
    }
    m_VertexRecordValid = false;
}

Vector3f Light::GetWorldDirection() const
{
    // The third row of the world-to-local rotation is the local +z in world
    // space.
    Vector3f d(m_WorldToLocal.Get(2, 0), m_WorldToLocal.Get(2, 1), m_WorldToLocal.Get(2, 2));
    return d;
}

void Light::SetType(int type)
{
    m_Type = type;
    m_VertexRecordValid = false;
    // A type change can make the current cookie unsuitable, so it is checked before Precalc
    // chooses a texture. Going from point to spot drops a cubemap cookie.
    CheckConsistency();
    Precalc();
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    m_VertexRecordValid = false;
    Precalc();
}

void Light::SetIntensity(float intensity)
{
    // A value that is not finite turns the light off instead of reaching the colour products. The
    // limit of 8 applies to this setter; CheckConsistency only makes a loaded intensity finite.
    m_Intensity = std::isfinite(intensity) ? std::clamp(intensity, 0.0f, 8.0f) : 0.0f;
    m_VertexRecordValid = false;
    Precalc();
}

void Light::SetRange(float range)
{
    m_Range = std::isfinite(range) ? std::max(0.0f, range) : 0.0f;
    m_VertexRecordValid = false;
    Precalc();
}

void Light::SetSpotAngle(float angle)
{
    m_SpotAngle = std::isfinite(angle) ? std::clamp(angle, 1.0f, 179.0f) : 30.0f;
    m_VertexRecordValid = false;
    Precalc();
}

void Light::SetCookieSize(float size)
{
    // The cookie size enters only GetLightMatrix, so the vertex record stays valid.
    m_CookieSize = std::isfinite(size) ? std::max(0.0f, size) : 0.0f;
    Precalc();
}

void Light::SetDrawHalo(bool halo)
{
    m_DrawHalo = halo;
    UpdateHalo();
}

int Light::GetShadowResolution() const
{
    // -1 stands for "use the current quality level"; any other value overrides it. Without quality
    // settings or a current level the result is 0.
    if (m_Shadows.m_Resolution != -1)
        return m_Shadows.m_Resolution;
    if (QualitySettings* quality = GetQualitySettingsPtr())
        if (const QualitySetting* level = quality->GetCurrentLevel())
            return level->shadowResolution;
    return 0;
}

void Light::Precalc()
{
    Texture* cookie = GetCookie();
    switch (m_Type)
    {
        case kSpot:
            // A spot light without a cookie still needs a texture to shape its cone, so it takes
            // the default one. Its keyword is the same either way, unlike the other two types.
            if (cookie == nullptr)
            {
                const RenderSettings* settings = GetRenderSettingsPtr();
                cookie = settings != nullptr ? settings->GetDefaultSpotCookie() : RenderSettings::GetBuiltinSpotCookie();
            }
            m_AttenuationTexture = cookie;
            m_MatrixKind = kMatrixSpot;
            m_KeywordKind = kKeywordSpot;
            break;
        case kDirectional:
            m_AttenuationTexture = cookie;
            m_MatrixKind = cookie != nullptr ? kMatrixDirectionalCookie : kMatrixDirectional;
            m_KeywordKind = cookie != nullptr ? kKeywordDirectionalCookie : kKeywordDirectional;
            break;
        case kPoint:
            m_AttenuationTexture = cookie != nullptr ? cookie : (BuiltinTextures::IsCreated() ? static_cast<Texture*>(BuiltinTextures::GetAttenuationTexture()) : nullptr);
            m_MatrixKind = kMatrixPoint;
            m_KeywordKind = cookie != nullptr ? kKeywordPointCookie : kKeywordPoint;
            break;
        // Other types, such as baking-only, keep the texture, matrix kind and keyword they had.
        default: break;
    }
    // The colour is converted first and multiplied by intensity afterwards, so intensity scales
    // the result linearly whatever the active colour space.
    const ColorRGBAf linear = GammaToActiveColorSpace(m_Color);
    m_ConvertedFinalColor = ColorRGBAf(linear.r * m_Intensity, linear.g * m_Intensity, linear.b * m_Intensity, linear.a * m_Intensity);
    // Half the spot angle in radians: 30 degrees gives 15 degrees, or about 0.2618.
    const float h = m_SpotAngle * 0.5f / 360.0f * 2.0f * 3.1415927f;
    m_CotanHalfSpotAngle = std::cos(h) / std::sin(h);
    m_InvCosHalfSpotAngle = 1.0f / std::cos(h);
    // These come last because the flare entry takes the converted colour computed above.
    UpdateHalo();
    UpdateFlare();
}

bool Light::IsValidToRender() const
{
    // Comparisons with NaN are false, so such a range also counts as not renderable. Types other
    // than spot and point have no range to check.
    if (m_Type == kSpot)
        return m_Range >= 0.001f && m_SpotAngle >= 0.001f;
    if (m_Type == kPoint)
        return m_Range >= 1e-8f;
    return true;
}

namespace
{
// A range or cookie size of 0 (which the consistency check allows) maps
// every point to the texture's centre instead of dividing by zero.
float InverseOrZero(float v) { return v > 0.0f && std::isfinite(v) ? 1.0f / v : 0.0f; }
} // namespace

void Light::GetLightMatrix(Matrix4x4f& out) const
{
    Matrix4x4f k;
    switch (m_MatrixKind)
    {
        case kMatrixSpot:
        {
            Matrix4x4f p;
            p.SetIdentity();
            // Makes w grow with depth, so that dividing by it maps the cone's edge to 0.5. For
            // range 10 and angle 30, a point 10 ahead and 2.679 to the side scales to z = 1 and x
            // = 0.2679; w is 2 / 3.732 = 0.5359, and x / w is 0.5.
            p.Get(3, 2) = 2.0f / m_CotanHalfSpotAngle;
            p.Get(3, 3) = 0.0f;
            Matrix4x4f s;
            const float inv = InverseOrZero(m_Range);
            s.SetScale(Vector3f(inv, inv, inv));
            // The scale applies first, so the projection sees distances as fractions of the range.
            k = p * s;
            break;
        }
        case kMatrixPoint:
        {
            const float inv = InverseOrZero(m_Range);
            k.SetScale(Vector3f(inv, inv, inv));
            break;
        }
        case kMatrixDirectionalCookie:
        {
            const float inv = InverseOrZero(m_CookieSize);
            Matrix4x4f s;
            // Depth is flattened, since the cookie looks the same at any distance along the light.
            // With size 10, x from -5 to 5 scales to -0.5 to 0.5, and the offset below moves that
            // to 0 to 1.
            s.SetScale(Vector3f(inv, inv, 0.0f));
            Matrix4x4f t;
            t.SetIdentity();
            t.Get(0, 3) = 0.5f;
            t.Get(1, 3) = 0.5f;
            k = t * s;
            break;
        }
        default: return;
    }
    out = k * m_WorldToLocal;
}

void Light::SetLightKeyword() const
{
    // The KeywordKind values are used directly as keyword indices, so the enum must keep its order
    // and stay contiguous. All five are turned off first, leaving exactly one of them on.
    for (int i = kKeywordSpot; i <= kKeywordPointCookie; ++i)
        g_CurrentShaderKeywords.Disable(i);
    g_CurrentShaderKeywords.Enable(m_KeywordKind);
}

void Light::SetShaderColorAndTexture(float fade) const
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const ColorRGBAf& c = m_ConvertedFinalColor;
    // The fade scales alpha as well, while SetupVertexLight leaves alpha unfaded.
    device.GetBuiltinParamValues().SetVectorParam(kShaderVecLightColor0Pass, c.r * fade, c.g * fade, c.b * fade, c.a * fade);
    // With no texture, as for a directional light without a cookie, the global property keeps
    // whatever was set before.
    if (m_AttenuationTexture != nullptr)
    {
        static const int kLightTexture0 = FastPropertyName("_LightTexture0").index;
        Prismcode::GetGlobalProperties()->SetTexture(kLightTexture0, m_AttenuationTexture);
    }
}

void Light::ComputeVertexLightRecord(GfxVertexLight& out) const
{
    switch (m_Type)
    {
        case kSpot:
        {
            const Vector3f d = GetWorldDirection();
            out.position[0] = m_WorldPosition.x;
            out.position[1] = m_WorldPosition.y;
            out.position[2] = m_WorldPosition.z;
            // A position w of 1 marks a point in space; the directional case sets 0, and its xyz
            // then holds a direction.
            out.position[3] = 1.0f;
            out.spotDirection[0] = d.x;
            out.spotDirection[1] = d.y;
            out.spotDirection[2] = d.z;
            out.spotDirection[3] = 0.0f;
            out.quadAtten = LightQuadAttenuation(m_Range);
            out.spotAngle = m_SpotAngle;
            break;
        }
        case kDirectional:
        {
            const Vector3f d = GetWorldDirection();
            out.position[0] = d.x;
            out.position[1] = d.y;
            out.position[2] = d.z;
            out.position[3] = 0.0f;
            out.spotDirection[0] = 1.0f;
            out.spotDirection[1] = out.spotDirection[2] = out.spotDirection[3] = 0.0f;
            out.quadAtten = 0.0f;
            // -1 marks a light without a cone. The point case does the same.
            out.spotAngle = -1.0f;
            break;
        }
        case kPoint:
            out.position[0] = m_WorldPosition.x;
            out.position[1] = m_WorldPosition.y;
            out.position[2] = m_WorldPosition.z;
            out.position[3] = 1.0f;
            out.spotDirection[0] = 1.0f;
            out.spotDirection[1] = out.spotDirection[2] = out.spotDirection[3] = 0.0f;
            out.quadAtten = LightQuadAttenuation(m_Range);
            out.spotAngle = -1.0f;
            break;
        // No geometry is written for this type, so the caller's values remain; colour, range and
        // type are still filled in below.
        case kBakingOnly: break;
        default: ErrorStringObject("Unsupported light type", GetInstanceID()); break;
    }
    out.color[0] = m_ConvertedFinalColor.r;
    out.color[1] = m_ConvertedFinalColor.g;
    out.color[2] = m_ConvertedFinalColor.b;
    out.color[3] = m_ConvertedFinalColor.a;
    out.range = m_Range;
    out.type = m_Type;
}

void Light::SetupVertexLight(int index, float fade)
{
    // The record is cached without the fade, so lights whose fade changes from call to call do not
    // rebuild it.
    if (!m_VertexRecordValid)
    {
        ComputeVertexLightRecord(m_VertexRecord);
        m_VertexRecordValid = true;
    }
    if (!IsGfxDevice())
        return;
    // The fade goes into a copy, because writing it to the member would compound over calls.
    GfxVertexLight record = m_VertexRecord;
    record.color[0] = m_ConvertedFinalColor.r * fade;
    record.color[1] = m_ConvertedFinalColor.g * fade;
    record.color[2] = m_ConvertedFinalColor.b * fade;
    GetGfxDevice().SetLight(index, record);
}

// A range of 0 attenuates completely (its limit) rather than dividing by
// zero.
float LightQuadAttenuation(float range) { return range > 0.0f ? 25.0f / (range * range) : std::numeric_limits<float>::max(); }

float LightAttenuateDistanceSquared(const Light& light, float distanceSquared)
{
    const float range = light.GetRange();
    // Range 0 gives no light at any distance and avoids the division; the negated test also
    // catches NaN.
    if (!(range > 0.0f))
        return 0.0f;
    // Gives 1 at the light and falls smoothly without reaching 0. For range 10, a distance of 5
    // gives 1 / (1 + 6.25) = 0.138, and a distance of 10 gives 1 / 26 = 0.038.
    return 1.0f / (1.0f + distanceSquared * 25.0f / (range * range));
}

namespace
{
// The cast relies on the callback being registered under Light's class ID.
void TransformChanged(Object* receiver, int, MessageData&) { static_cast<Light*>(receiver)->OnTransformChanged(); }
} // namespace

void Light::InitializeClass()
{
    MessageDispatcher* dispatcher = GetMessageDispatcherPtr();
    // Registration happens only while the dispatcher is not yet initialized. A later call does
    // nothing and reports nothing, and lights would then not follow their transforms.
    if (dispatcher != nullptr && !dispatcher->IsInitialized())
        dispatcher->RegisterMessageCallback(Light::kClassID, kOnTransformChanged, &TransformChanged, kMessageParameterInt);
}
