/*
 * Fades lens flares per camera and draws them as textured quads strung along the line from a light
 * source through the middle of the view. A LensFlare component copies its settings into a
 * FlareManager entry, addressed by a handle, while a FlareLayer component registers the camera on
 * its object, which gives that camera one visibility per entry. RenderCameraFlareLayer starts the
 * drawing: the manager first moves the current camera's visibilities toward shown or hidden, then
 * has the Flare asset build quads and sends them to the device. Entries and visibilities share one
 * index, so the two must stay in step.
 */
#include "Runtime/Camera/LensFlare.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/HiddenShaders.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RenderUtilities.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/RaycastInterface.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
constexpr float kEpsilon = 1.17549435e-38f;

// The flare source's layers to ignore are a bit field of their own.
struct FlareBitField
{
    // Points at the owner's mask, so a reading transfer writes straight into the component.
    uint32_t* bits;
};

Material* FlareMaterial()
{
    static int s_Material = 0;
    return HiddenMaterialFor(FindHiddenShader("Hidden/Internal-Flare", "Internal-Flare.shader"), s_Material);
}

// Maps 0..1 to 0..255 with rounding: 0.5 gives 127.5 + 0.5 = 128. Values outside the range clamp
// to its ends.
uint8_t UnitToByte(float v)
{
    // Written as a negated test so that NaN, which fails every comparison, also gives 0 instead of
    // reaching the cast.
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    return uint8_t(v * 255.0f + 0.5f);
}

ColorRGBA32 ToBytes(const ColorRGBAf& c) { return ColorRGBA32(UnitToByte(c.r), UnitToByte(c.g), UnitToByte(c.b), UnitToByte(c.a)); }

float FiniteOr(float v, float d) { return std::isfinite(v) ? v : d; }
} // namespace

// Stores the mask as a nested "BitField" with one member, m_Bits, rather than as a plain integer;
// both names are part of the stored format.
template<>
struct SerializeTraits<FlareBitField>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "BitField"; }
    template<class TransferFunction>
    static void Transfer(FlareBitField& data, TransferFunction& transfer)
    {
        transfer.Transfer(*data.bits, "m_Bits");
    }
};

// ---------------------------------------------------------------------------
// The asset

template<class T>
void FlareElement::Transfer(T& transfer)
{
    // Names and order here are the stored layout of an element; changing either changes what
    // existing data reads as.
    transfer.Transfer(m_ImageIndex, "m_ImageIndex");
    transfer.Transfer(m_Position, "m_Position");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_UseLightColor, "m_UseLightColor");
    transfer.Transfer(m_Rotate, "m_Rotate");
    transfer.Transfer(m_Zoom, "m_Zoom");
    transfer.Transfer(m_Fade, "m_Fade");
    transfer.Align();
}

Flare::Flare(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

void Flare::Reset()
{
    NamedObject::Reset();
    m_TextureLayout = 0;
    m_Elements.assign(1, FlareElement());
    m_UseFog = true;
}

template<class T>
void Flare::TransferFields(T& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_FlareTexture, "m_FlareTexture");
    transfer.Transfer(m_TextureLayout, "m_TextureLayout");
    transfer.Transfer(m_Elements, "m_Elements");
    transfer.Transfer(m_UseFog, "m_UseFog");
    transfer.Align();
}

TEVLO_IMPLEMENT_TRANSFERS(Flare);

void Flare::AwakeFromLoad(int awakeMode)
{
    NamedObject::AwakeFromLoad(awakeMode);
    // A negative value marks the half texel as not yet known, so the next GetHalfTexel works it
    // out from the texture just loaded.
    m_HalfTexelX = m_HalfTexelY = -1.0f;
}

Texture* Flare::GetTexture() const { return m_FlareTexture; }

void Flare::SetTexture(Texture* texture)
{
    m_FlareTexture = texture;
    m_HalfTexelX = m_HalfTexelY = -1.0f;
}

// Half a texel in texture coordinates, kept after the first call until SetTexture or AwakeFromLoad
// clears it. A texel size of 1/256 gives 1/512; no texture or a non-finite size gives 0.
Vector2f Flare::GetHalfTexel()
{
    if (m_HalfTexelX < 0.0f || m_HalfTexelY < 0.0f)
    {
        Texture* texture = GetTexture();
        m_HalfTexelX = texture != nullptr ? FiniteOr(texture->GetTexelSizeX(), 0.0f) * 0.5f : 0.0f;
        m_HalfTexelY = texture != nullptr ? FiniteOr(texture->GetTexelSizeY(), 0.0f) * 0.5f : 0.0f;
    }
    return Vector2f(m_HalfTexelX, m_HalfTexelY);
}

// Finds the part of the texture that holds one image: u0..u1 across and a..b down from the top,
// which BuildQuads turns into 1 - a and 1 - b. hx and hy pull edges inward so that filtering does
// not pick up the neighbouring image.
void Flare::GetImageRect(int layout, uint32_t image, float hx, float hy, float& u0, float& u1, float& a, float& b)
{
    // A layout below 0 from a file reads as the first one.
    if (layout <= 0)
    {
        if (image == 0)
        {
            // Layout 0 gives image 0 the whole upper half; images 1 to 4 share the lower half as
            // two columns and two rows.
            u0 = hx, u1 = 1.0f - hx, a = hy, b = 0.5f - hy;
            return;
        }
        // Image 4 gives j = 3, so column 1 and row 1: u from 0.5 to 1 and a..b from 0.75 to 1,
        // before the inset.
        const uint32_t j = image - 1;
        u0 = 0.5f * float(j % 2) + hx, u1 = 0.5f * float(j % 2 + 1) - hx;
        a = 0.5f + 0.25f * float(j / 2) + hy, b = 0.5f + 0.25f * float(j / 2 + 1) - hy;
        return;
    }
    if (layout == 1)
    {
        // Layout 1 has three sizes: image 0 fills the upper half, images 1 and 2 are stacked in
        // the lower left quarter, and later ones are small cells in the lower right quarter.
        if (image == 0)
            u0 = 0, u1 = 1.0f - hx, a = 0, b = 0.5f - hy;
        else if (image == 1)
            u0 = 0, u1 = 0.5f - hx, a = 0.5f, b = 0.75f - hy;
        else if (image == 2)
            u0 = 0, u1 = 0.5f - hx, a = 0.75f, b = 1.0f - hy;
        else
        {
            // Image 6 gives j = 3, so u runs from 0.75 to 1 and a..b from 0.625 to 0.75, before
            // the inset.
            const uint32_t j = image - 3;
            u0 = 0.5f + 0.25f * float(j % 2) + hx, u1 = 0.75f + 0.25f * float(j % 2) - hx;
            a = 0.5f + 0.125f * float(j / 2) + hy, b = 0.5f + 0.125f * float(j / 2 + 1) - hy;
        }
        return;
    }
    // Higher layouts are plain grids of n by n cells, counted row by row from the top. Layout 5
    // gives n = 4, and image 6 lands in column 2, row 1: u from 0.5 to 0.75, a..b from 0.25 to
    // 0.5. n is at least 1 here because layouts 0 and 1 have already returned.
    const uint32_t n = uint32_t(layout - 1);
    const uint32_t c = image % n, r = image / n;
    const float fn = float(n);
    u0 = float(c) / fn + hx, u1 = float(c + 1) / fn - hx;
    a = float(r) / fn + hy, b = float(r + 1) / fn - hy;
}

// Appends four vertices per element to out without clearing it. source is in camera space, where
// points in front of the camera have negative z, and the vertices are in that space too.
void Flare::BuildQuads(const Vector3f& source, float brightness, const ColorRGBAf& entryColor, std::vector<FlareVertex>& out)
{
    // d is the unit direction from the view's middle to the source, used to turn rotating
    // elements. A source in the very middle has no direction, so a fixed one stands in and the
    // division by zero is avoided.
    Vector2f d(source.x, source.y);
    const float lengthSquared = d.x * d.x + d.y * d.y;
    if (lengthSquared <= kEpsilon || !std::isfinite(lengthSquared))
        d = Vector2f(1, 0);
    else
    {
        const float length = std::sqrt(lengthSquared);
        d = Vector2f(d.x / length, d.y / length);
    }
    // Fog dims the flare by the depth of its source; the sign flips because depth in front of the
    // camera is -z.
    if (m_UseFog)
        if (const RenderSettings* settings = GetRenderSettingsPtr())
            brightness *= 1.0f - settings->GetFogAmount(-source.z);
    const Vector2f half = GetHalfTexel();
    for (const FlareElement& e : m_Elements)
    {
        const float p = e.m_Position;
        // Position 0 sits on the source, 1 in the middle of the view and 2 mirrored on the far
        // side: with source.x = 4, those give x = 4, 0 and -4.
        const float x = (1.0f - p) * source.x, y = (1.0f - p) * source.y, z = source.z;
        // Scaling by depth cancels the perspective divide, so the size on screen does not depend
        // on distance. With size 10 and z = -50, h is -5; the negative sign makes the first corner
        // below, x - a2 and y - a1, the upper right one.
        float h = e.m_Size * z * 0.01f;
        if (e.m_Zoom)
            h *= brightness;
        float a1 = h, a2 = h;
        // a2 and a1 become the half diagonal laid along d, so the quad turns as the source moves
        // round the view. The factor 1.4 is close to the square root of 2, the ratio of half
        // diagonal to half side, which keeps the size nearly that of an unrotated quad.
        if (e.m_Rotate)
            a1 = 1.4f * h * d.y, a2 = 1.4f * h * d.x;
        float u0, u1, a, b;
        GetImageRect(m_TextureLayout, e.m_ImageIndex, half.x, half.y, u0, u1, a, b);
        ColorRGBAf c;
        if (e.m_UseLightColor)
        {
            // With the light's colour in use, m_Fade decides whether brightness, and with it
            // visibility and fog, affects the colour; the other branch applies brightness
            // regardless.
            const float k = e.m_Fade ? brightness : 1.0f;
            c = ColorRGBAf(e.m_Color.r * entryColor.r * k, e.m_Color.g * entryColor.g * k, e.m_Color.b * entryColor.b * k, e.m_Color.a * entryColor.a * k);
        }
        else
            c = ColorRGBAf(e.m_Color.r * brightness, e.m_Color.g * brightness, e.m_Color.b * brightness, e.m_Color.a * brightness);
        const ColorRGBA32 bytes = ToBytes(c);
        out.push_back({Vector3f(x - a2, y - a1, z), bytes, Vector2f(u1, 1.0f - a)});
        out.push_back({Vector3f(x + a1, y - a2, z), bytes, Vector2f(u0, 1.0f - a)});
        out.push_back({Vector3f(x + a2, y + a1, z), bytes, Vector2f(u0, 1.0f - b)});
        out.push_back({Vector3f(x - a1, y + a2, z), bytes, Vector2f(u1, 1.0f - b)});
    }
}

// ---------------------------------------------------------------------------
// The manager

int FlareManager::AddFlare()
{
    // Freed slots are reused first and the list never shrinks, so the handles of other flares stay
    // valid.
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (!m_Entries[i].used)
        {
            m_Entries[i] = Entry();
            // The slot may still hold the previous flare's visibility; clearing it for all cameras
            // makes the new flare fade in from hidden.
            for (auto& [camera, visibilities] : m_Visibilities)
                if (i < visibilities.size())
                    visibilities[i] = 0.0f;
            return int(i);
        }
    m_Entries.push_back(Entry());
    for (auto& [camera, visibilities] : m_Visibilities)
        visibilities.resize(m_Entries.size(), 0.0f);
    return int(m_Entries.size() - 1);
}

// Overwrites the settings of an entry but not the visibilities, so a change does not restart the
// fade. For an infinite flare, position holds a direction instead of a point.
void FlareManager::UpdateFlare(int handle, int32_t flare, const Vector3f& position, bool infinite, float brightness, const ColorRGBAf& color, float fadeSpeed,
                               uint32_t layerMask, uint32_t ignoreLayers)
{
    if (handle < 0 || size_t(handle) >= m_Entries.size())
        return;
    Entry& e = m_Entries[size_t(handle)];
    e.flare = flare;
    e.position = position;
    e.infinite = infinite;
    e.brightness = brightness;
    e.color = color;
    e.fadeSpeed = fadeSpeed;
    e.layerMask = layerMask;
    e.ignoreLayers = ignoreLayers;
}

void FlareManager::DeleteFlare(int handle)
{
    // Only marks the slot as free. Its index may go to another flare on the next AddFlare, so the
    // caller must forget the handle.
    if (handle >= 0 && size_t(handle) < m_Entries.size())
        m_Entries[size_t(handle)].used = false;
}

// Registering a camera again sets all its visibilities back to 0.
void FlareManager::AddCamera(Camera& camera) { m_Visibilities[camera.GetInstanceID()].assign(m_Entries.size(), 0.0f); }

void FlareManager::RemoveCamera(int cameraInstanceID) { m_Visibilities.erase(cameraInstanceID); }

// Null when the camera is not registered; otherwise indexed by flare handle.
const std::vector<float>* FlareManager::GetVisibilities(const Camera& camera) const
{
    auto it = m_Visibilities.find(camera.GetInstanceID());
    return it != m_Visibilities.end() ? &it->second : nullptr;
}

// Advances the fades of one camera by deltaTime, so it should run once per camera and frame; a
// second call would fade twice as fast.
void FlareManager::Update(Camera& camera, float deltaTime)
{
    auto it = m_Visibilities.find(camera.GetInstanceID());
    if (it == m_Visibilities.end())
        return;
    std::vector<float>& visibilities = it->second;
    visibilities.resize(m_Entries.size(), 0.0f);
    const Vector3f cameraPosition = camera.GetPosition();
    IRaycast* raycast = GetRaycastInterface();
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const Entry& e = m_Entries[i];
        // Skips flares whose own layer is among those they ignore: layer mask 2 with ignore mask 6
        // gives 2 & ~6 = 0.
        if (!e.used || (e.layerMask & ~e.ignoreLayers) == 0)
            continue;
        const float step = e.fadeSpeed * deltaTime;
        // Fading out takes twice as long as fading in. With speed 3 and a frame of 0.1 seconds,
        // visibility rises by 0.3 or falls by 0.15.
        const float fadeOutStep = step * 0.5f;
        float target = 0.0f;
        Vector3f ray;
        float distance = 0.0f;
        bool inside = false;
        if (e.infinite)
        {
            const Vector3f v = camera.WorldToViewportPoint(cameraPosition + e.position);
            inside = v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < 1.0f;
            // The stored direction is the way the light shines, so the ray toward the source runs
            // against it.
            ray = -e.position;
            distance = 10000.0f;
        }
        else
        {
            const Vector3f v = camera.WorldToViewportPoint(e.position);
            // Behind the camera a point projects into the view mirrored: it
            // must lie in front as well.
            inside = v.z > 0.0f && v.z < camera.GetFar() && v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < 1.0f;
            const Vector3f toSource = e.position - cameraPosition;
            distance = Magnitude(toSource);
            // A source exactly at the camera has no direction; a fixed one avoids dividing by
            // zero.
            ray = distance > 0.0f ? toSource / distance : Vector3f(0, 0, 1);
        }
        if (inside)
        {
            RaycastServiceHit hit;
            // A hit on a layer that is not ignored hides the flare. Without a raycast service
            // nothing can block it, so being in view is enough.
            target = raycast != nullptr && raycast->Raycast(Ray3{cameraPosition, ray}, distance, ~e.ignoreLayers, hit) ? 0.0f : 1.0f;
        }
        float& visibility = visibilities[i];
        // A NaN step or visibility settles on hidden.
        if (target > visibility)
            visibility = std::min(visibility + step, 1.0f);
        else if (target < visibility)
            visibility = std::max(visibility - fadeOutStep, 0.0f);
        if (!std::isfinite(visibility))
            visibility = 0.0f;
    }
}

// Draws for the render manager's current camera and also advances its fades, so it has to run once
// per camera and frame.
void FlareManager::RenderFlares()
{
    if (!IsGfxDevice())
        return;
    Camera* camera = GetRenderManager().GetCurrentCamera();
    Material* material = FlareMaterial();
    if (camera == nullptr || material == nullptr)
        return;
    const TimeManager* time = GetTimeManagerPtr();
    Update(*camera, time != nullptr ? time->GetDeltaTime() : 0.0f);
    const std::vector<float>* visibilities = GetVisibilities(*camera);
    if (visibilities == nullptr)
        return;
    static const int32_t kFlareTexture = FastPropertyName("_FlareTexture").index;
    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatricesState saved(device);
    // BuildQuads delivers camera-space vertices, so view and world must be identity or the camera
    // transform would be applied twice.
    device.SetViewMatrix(Matrix4x4f::identity().GetPtr());
    device.SetWorldMatrix(Matrix4x4f::identity().GetPtr());
    const Matrix4x4f worldToCamera = camera->GetWorldToCameraMatrix();
    const ChannelBindings* channels = nullptr;
    Texture* lastTexture = nullptr;
    std::vector<FlareVertex> vertices;
    for (size_t i = 0; i < m_Entries.size() && i < visibilities->size(); ++i)
    {
        const Entry& e = m_Entries[i];
        const float visibility = (*visibilities)[i];
        // Entries hold an instance ID rather than a pointer, so a flare asset that can no longer
        // be found is skipped.
        auto* flare = dynamic_cast<Flare*>(Object::FindObjectByInstanceID(e.flare));
        if (!e.used || !(visibility > 0.0f) || flare == nullptr)
            continue;
        // An infinite source is placed at twice the near distance, against the light's direction,
        // which keeps it close to the camera; with near = 0.3 the offset is 0.6 times the
        // direction. Quad size scales with depth, so the short distance does not shrink the flare.
        const Vector3f source = e.infinite ? worldToCamera.MultiplyVector3(-(e.position * (2.0f * camera->GetNear()))) : worldToCamera.MultiplyPoint3(e.position);
        // Without a texture a flare draws nothing.
        Texture* texture = flare->GetTexture();
        if (texture == nullptr)
            continue;
        // Consecutive flares with the same texture share one pass. The texture has to be set
        // before SetPass for the pass to use it.
        if (texture != lastTexture || channels == nullptr)
        {
            material->SetTexture(kFlareTexture, texture);
            lastTexture = texture;
            channels = material->SetPass(0);
        }
        if (channels == nullptr)
            continue;
        vertices.clear();
        flare->BuildQuads(source, visibility * e.brightness, e.color, vertices);
        if (vertices.empty())
            continue;
        DynamicVBO& vbo = device.GetDynamicVBO();
        // Position, colour and texture coordinate must match the members of FlareVertex, since the
        // vertices are copied into the chunk as they are.
        const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
        void* out = nullptr;
        if (!vbo.GetChunk(mask, uint32_t(vertices.size()), 0, kDrawQuads, &out, nullptr))
            continue;
        if (out == nullptr)
        {
            // Hands the chunk back with no vertices, as it was obtained but cannot be filled.
            vbo.ReleaseChunk(0, 0);
            continue;
        }
        std::copy(vertices.begin(), vertices.end(), static_cast<FlareVertex*>(out));
        vbo.ReleaseChunk(uint32_t(vertices.size()), 0);
        vbo.DrawChunk(*channels);
    }
}

FlareManager& GetFlareManager()
{
    // Allocated once and never deleted, so components destroyed during shutdown can still call it.
    static FlareManager* s_Manager = new FlareManager();
    return *s_Manager;
}

// Draws only if the camera's object has an enabled FlareLayer. The given camera must be the render
// manager's current one, because RenderFlares takes its camera from there.
void RenderCameraFlareLayer(Camera& camera)
{
    GameObject* go = camera.GetGameObjectPtr();
    if (go == nullptr)
        return;
    auto* layer = dynamic_cast<FlareLayer*>(go->QueryComponent(FlareLayer::kClassID));
    if (layer != nullptr && layer->GetEnabled())
        GetFlareManager().RenderFlares();
}

// ---------------------------------------------------------------------------
// The source component

LensFlare::LensFlare(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

LensFlare::~LensFlare()
{
    // Frees the slot if the component is destroyed while still registered; otherwise its entry
    // would go on being drawn.
    if (m_Handle != -1)
        GetFlareManager().DeleteFlare(m_Handle);
}

void LensFlare::Reset()
{
    Behaviour::Reset();
    m_Color = ColorRGBAf(1, 1, 1, 0);
    m_Brightness = 1.0f;
    m_FadeSpeed = 3.0f;
    // 6 is binary 110, so layers 1 and 2 are ignored by default.
    m_IgnoreLayers = 6;
    m_Directional = false;
}

void LensFlare::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // A NaN from a file would spread through every frame's fade.
    m_Brightness = FiniteOr(m_Brightness, 1.0f);
    // The fallbacks equal the values from Reset, while the setters fall back to 0 for non-finite
    // input.
    m_FadeSpeed = FiniteOr(m_FadeSpeed, 3.0f);
}

template<class T>
void LensFlare::TransferFields(T& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_Brightness, "m_Brightness");
    transfer.Transfer(m_FadeSpeed, "m_FadeSpeed");
    FlareBitField ignore{&m_IgnoreLayers};
    transfer.Transfer(ignore, "m_IgnoreLayers");
    transfer.Transfer(m_Directional, "m_Directional");
    transfer.Align();
    // Checks values as soon as they are read, before they can be copied into the manager's entry.
    if (transfer.IsReading())
        CheckConsistency();
}

TEVLO_IMPLEMENT_TRANSFERS(LensFlare);

void LensFlare::AwakeFromLoad(int awakeMode)
{
    Behaviour::AwakeFromLoad(awakeMode);
    if ((awakeMode & 1) == 0)
        UpdateFlareEntry();
}

void LensFlare::AddToManager()
{
    // Keeps an existing handle, so repeated calls do not take a second slot.
    if (m_Handle == -1)
        m_Handle = GetFlareManager().AddFlare();
    UpdateFlareEntry();
}

void LensFlare::RemoveFromManager()
{
    if (m_Handle != -1)
        GetFlareManager().DeleteFlare(m_Handle);
    // -1 means not registered; it stops the destructor from freeing a slot that may by then belong
    // to another flare.
    m_Handle = -1;
}

Flare* LensFlare::GetFlare() const { return m_Flare; }

void LensFlare::SetFlare(Flare* flare)
{
    m_Flare = flare;
    UpdateFlareEntry();
}

void LensFlare::SetColor(const ColorRGBAf& c)
{
    m_Color = c;
    UpdateFlareEntry();
}

void LensFlare::SetBrightness(float b)
{
    m_Brightness = FiniteOr(b, 0.0f);
    UpdateFlareEntry();
}

void LensFlare::SetFadeSpeed(float s)
{
    m_FadeSpeed = FiniteOr(s, 0.0f);
    UpdateFlareEntry();
}

void LensFlare::SetIgnoreLayers(uint32_t layers)
{
    m_IgnoreLayers = layers;
    UpdateFlareEntry();
}

void LensFlare::SetDirectional(bool d)
{
    m_Directional = d;
    UpdateFlareEntry();
}

// Copies the component's state into its manager entry. The manager never reads the component, so a
// change to a setting, layer or transform shows only after this has run. Does nothing until
// AddToManager has obtained a handle.
void LensFlare::UpdateFlareEntry()
{
    GameObject* go = GetGameObjectPtr();
    if (m_Handle == -1 || go == nullptr)
        return;
    const Transform* t = go->QueryTransform();
    Vector3f position(0, 0, 0);
    // A directional flare passes the world direction of the transform's forward axis, any other
    // its world position.
    if (t != nullptr)
        position = m_Directional ? t->TransformDirection(Vector3f(0, 0, 1)) : t->GetPosition();
    GetFlareManager().UpdateFlare(m_Handle, m_Flare.GetInstanceID(), position, m_Directional, m_Brightness, m_Color, m_FadeSpeed, LayerBit(int(go->GetLayer())),
                                  m_IgnoreLayers);
}

// ---------------------------------------------------------------------------
// The camera's flare layer

FlareLayer::FlareLayer(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

FlareLayer::~FlareLayer()
{
    if (m_Camera != 0)
        GetFlareManager().RemoveCamera(m_Camera);
}

template<class T>
void FlareLayer::TransferFields(T& transfer)
{
    Behaviour::Transfer(transfer);
}

TEVLO_IMPLEMENT_TRANSFERS(FlareLayer);

void FlareLayer::AddToManager()
{
    GameObject* go = GetGameObjectPtr();
    auto* camera = go != nullptr ? dynamic_cast<Camera*>(go->QueryComponent(Camera::kClassID)) : nullptr;
    if (camera == nullptr)
        return;
    // If the component now sits with a different camera, the old registration is dropped first, or
    // its visibilities would stay behind.
    if (m_Camera != 0 && m_Camera != camera->GetInstanceID())
        GetFlareManager().RemoveCamera(m_Camera);
    m_Camera = camera->GetInstanceID();
    GetFlareManager().AddCamera(*camera);
}

void FlareLayer::RemoveFromManager()
{
    if (m_Camera != 0)
        GetFlareManager().RemoveCamera(m_Camera);
    // 0 means no camera is registered, which keeps the destructor from removing it again.
    m_Camera = 0;
}

namespace
{
// The cast relies on the callback being registered for LensFlare's class ID. Moving or turning the
// object refreshes the copied position or direction.
void LensFlareTransformChanged(Object* receiver, int, MessageData&) { static_cast<LensFlare*>(receiver)->UpdateFlareEntry(); }
} // namespace

// Has to run before the dispatcher is initialized; after that, or without a dispatcher, nothing is
// registered and flares would not follow their transforms.
void LensFlare::InitializeClass()
{
    MessageDispatcher* dispatcher = GetMessageDispatcherPtr();
    if (dispatcher != nullptr && !dispatcher->IsInitialized())
        dispatcher->RegisterMessageCallback(LensFlare::kClassID, kOnTransformChanged, &LensFlareTransformChanged, kMessageParameterInt);
}
