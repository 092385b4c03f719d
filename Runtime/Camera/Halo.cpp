/*
 * Draws camera-facing glows for Halo components through one shared manager. A component holds an
 * integer handle to an entry in the manager's list and pushes its position, colour, size and layer
 * there when it is added, loaded or moved. When a camera renders, the manager turns the entries
 * into one triangle strip in camera space and draws it with a single material. Handle 0 means that
 * a component has no entry, and the component code copes with the manager being absent.
 */
#include "Runtime/Camera/Halo.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/HiddenShaders.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderUtilities.h"
#include "Runtime/Core/SaturatingConversion.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
constexpr int kHaloQueue = 3000;

// The halo colour is one packed value in the file: bytes r, g, b, a.
struct PackedColor
{
    // Points at the owner's colour, so a read through this temporary wrapper changes the component
    // itself.
    ColorRGBA32* color;
};

Material* HaloMaterial()
{
    static int s_Material = 0;
    return HiddenMaterialFor(FindHiddenShader("Hidden/Internal-Halo", "Internal-Halo.shader"), s_Material);
}
} // namespace

template<>
struct SerializeTraits<PackedColor>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    static void Transfer(PackedColor& data, TransferFunction& transfer)
    {
        ColorRGBA32& c = *data.color;
        // Red lands in the lowest byte whatever the machine's byte order: r=1, g=2, b=3, a=255
        // packs to 0xFF030201. Writing only needs this value; reading replaces it and unpacks it
        // below.
        uint32_t rgba = uint32_t(c.r) | (uint32_t(c.g) << 8) | (uint32_t(c.b) << 16) | (uint32_t(c.a) << 24);
        transfer.Transfer(rgba, "rgba");
        if (transfer.IsReading())
            c = ColorRGBA32(uint8_t(rgba), uint8_t(rgba >> 8), uint8_t(rgba >> 16), uint8_t(rgba >> 24));
    }
};

// ---------------------------------------------------------------------------
// The manager

HaloManager::HaloManager(MemoryLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}

HaloManager::~HaloManager()
{
    if (m_Registered)
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->RemoveCameraRenderable(this);
    // Clears the slot only when this object holds it, so destroying a second manager leaves the
    // first one reachable.
    if (GetManagerTable().GetManagerIfExists(kHaloManagerSlot) == this)
        GetManagerTable().SetManager(kHaloManagerSlot, nullptr);
}

void HaloManager::AwakeFromLoad(int awakeMode)
{
    LevelGameManager::AwakeFromLoad(awakeMode);
    if (GetManagerTable().GetManagerIfExists(kHaloManagerSlot) == nullptr)
        GetManagerTable().SetManager(kHaloManagerSlot, this);
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        // Removing before adding keeps a repeated awake from registering this object twice.
        manager->RemoveCameraRenderable(this);
        manager->AddCameraRenderable(this, kHaloQueue);
        m_Registered = true;
    }
}

int HaloManager::AddHalo()
{
    Entry e;
    e.position = Vector3f(0, 0, 0);
    e.color = ColorRGBA32(0, 0, 0, 255);
    e.size = 1.0f;
    e.layerMask = 1;
    // New entries go at the back and erasing keeps their order, so the last handle is the highest.
    // With 1, 2 and 3 in use, deleting 2 makes the next one 4, but deleting 3 hands out 3 again.
    // An owner must therefore forget its handle once it deletes the entry.
    e.handle = m_Entries.empty() ? 1 : m_Entries.back().handle + 1;
    m_Entries.push_back(e);
    return e.handle;
}

// An unknown handle changes nothing.
void HaloManager::UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size, uint32_t layerMask)
{
    for (Entry& e : m_Entries)
        if (e.handle == handle)
        {
            e.position = position;
            e.color = color;
            e.size = size;
            e.layerMask = layerMask;
            return;
        }
}

void HaloManager::DeleteHalo(int handle)
{
    auto it = std::find_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& e) { return e.handle == handle; });
    if (it != m_Entries.end())
        m_Entries.erase(it);
}

ColorRGBA32 HaloFadedColor(const ColorRGBA32& color, float z, float size)
{
    // Also catches a size of zero for halos that passed the depth test in BuildHaloStrip, so the
    // division below is not reached with it.
    if (z <= -2.0f * size)
        return color;
    // 0 at one size in front, 255 at two; the saturating conversion keeps
    // a NaN or out-of-band depth from reaching the bytes.
    const float f = 255.0f * (-z / size - 1.0f);
    // k runs from 1 to 256, so the shift by 8 can keep a colour whole. For size 2 and z -3, f is
    // 127.5, k is 129, and a byte of 255 becomes 128.
    const uint32_t k = uint32_t(FloatToIntSaturated(f + 0.5f, 0, 255, 0)) + 1u;
    return ColorRGBA32(uint8_t((color.r * k) >> 8), uint8_t((color.g * k) >> 8), uint8_t((color.b * k) >> 8), uint8_t((color.a * k) >> 8));
}

// Replaces the contents of out and returns the number of halos written, not vertices. The limit
// counts entries before culling, so skipped halos use it up too.
int BuildHaloStrip(const std::vector<HaloManager::Entry>& entries, const Matrix4x4f& worldToCamera, uint32_t cullingMask, std::vector<HaloVertex>& out)
{
    out.clear();
    const size_t n = std::min(entries.size(), size_t(HaloManager::kMaxHalos));
    int written = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const HaloManager::Entry& e = entries[i];
        const Vector3f p = worldToCamera.MultiplyPoint3(e.position);
        const float s = e.size;
        // Only halos wholly in front of the camera (NaN fails too).
        if (!(p.z <= -s) || (e.layerMask & cullingMask) == 0)
            continue;
        const ColorRGBA32 c = HaloFadedColor(e.color, p.z, s);
        // The camera looks along negative z, so adding to z pulls the centre towards it and makes
        // a shallow cone: at z -10 with size 3 the centre sits at -9.001, the ring at -10.
        const HaloVertex centre{Vector3f(p.x, p.y, p.z + 0.333f * s), c, Vector2f(0.5f, 0.5f)};
        auto ring = [&](float dx, float dy, float u, float v) { return HaloVertex{Vector3f(p.x + dx, p.y + dy, p.z), c, Vector2f(u, v)}; };
        const HaloVertex L = ring(-s, 0, 0, 0.5f), BL = ring(-s, -s, 0, 0), B = ring(0, -s, 0.5f, 0), BR = ring(s, -s, 1, 0), R = ring(s, 0, 1, 0.5f),
                         TR = ring(s, s, 1, 1), T = ring(0, s, 0.5f, 1), TL = ring(-s, s, 0, 1);
        // Returning to the centre between ring points makes a fan of eight visible triangles, with
        // flat ones between them. The doubled centres at both ends join neighbouring halos through
        // triangles without area.
        const HaloVertex strip[HaloManager::kVerticesPerHalo] = {centre, centre, L, centre, BL, centre, B,  centre, BR, centre, R,
                                                                  centre, TR,     centre, T, centre, TL, centre, L,  centre, centre};
        out.insert(out.end(), strip, strip + HaloManager::kVerticesPerHalo);
        ++written;
    }
    return written;
}

void HaloManager::RenderRenderable(Camera& camera, int32_t)
{
    if (CullResults* cull = camera.GetRenderLoop().GetCullResults())
        Render(*cull);
}

void HaloManager::Render(CullResults& cull)
{
    if (m_Entries.empty() || cull.replacementShader != nullptr || !IsGfxDevice())
        return;
    Camera* camera = GetRenderManager().GetCurrentCamera();
    Material* material = HaloMaterial();
    if (camera == nullptr || material == nullptr)
        return;
    // Positions are transformed on the CPU here, which is why the view matrix is set to identity
    // before drawing.
    std::vector<HaloVertex> vertices;
    const int count = BuildHaloStrip(m_Entries, camera->GetWorldToCameraMatrix(), camera->GetCullingMask(), vertices);
    if (count == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    // These channels must match the fields of HaloVertex, because whole vertices are copied into
    // the chunk.
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    void* out = nullptr;
    if (!vbo.GetChunk(mask, uint32_t(vertices.size()), 0, kDrawTriangleStrip, &out, nullptr))
        return;
    if (out == nullptr)
    {
        // The chunk was granted even though there is no memory to fill, so it is still released,
        // with zero vertices.
        vbo.ReleaseChunk(0, 0);
        return;
    }
    std::copy(vertices.begin(), vertices.end(), static_cast<HaloVertex*>(out));
    vbo.ReleaseChunk(uint32_t(vertices.size()), 0);
    DeviceMVPMatricesState saved(device);
    device.SetViewMatrix(Matrix4x4f::identity().GetPtr());
    if (const ChannelBindings* channels = material->SetPass(0))
        vbo.DrawChunk(*channels);
}

// Gives null for an empty slot or a manager of another type; callers test for it.
HaloManager* GetHaloManagerPtr() { return dynamic_cast<HaloManager*>(GetManagerTable().GetManagerIfExists(kHaloManagerSlot)); }

// ---------------------------------------------------------------------------
// The component

Halo::Halo(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

Halo::~Halo()
{
    if (m_Handle != 0)
        if (HaloManager* manager = GetHaloManagerPtr())
            manager->DeleteHalo(m_Handle);
}

void Halo::Reset()
{
    Behaviour::Reset();
    m_Color = ColorRGBA32(128, 128, 128, 255);
    m_Size = 5.0f;
}

template<class T>
void Halo::TransferFields(T& transfer)
{
    Behaviour::Transfer(transfer);
    PackedColor color{&m_Color};
    transfer.Transfer(color, "m_Color");
    transfer.Transfer(m_Size, "m_Size");
}

TEVLO_IMPLEMENT_TRANSFERS(Halo);

void Halo::AwakeFromLoad(int awakeMode)
{
    Behaviour::AwakeFromLoad(awakeMode);
    // Before AddToManager has run there is no handle, and the update does nothing.
    if ((awakeMode & 1) == 0)
        UpdateHaloEntry();
}

void Halo::AddToManager()
{
    HaloManager* manager = GetHaloManagerPtr();
    if (manager == nullptr)
        return;
    // An existing handle is kept, so a second call refreshes the entry instead of adding another.
    if (m_Handle == 0)
        m_Handle = manager->AddHalo();
    UpdateHaloEntry();
}

void Halo::RemoveFromManager()
{
    if (m_Handle != 0)
        if (HaloManager* manager = GetHaloManagerPtr())
            manager->DeleteHalo(m_Handle);
    m_Handle = 0;
}

// Copies the current state into the manager's entry. Only the transform's position is used, so
// scale does not alter the halo's size; without a transform the halo sits at the origin.
void Halo::UpdateHaloEntry()
{
    HaloManager* manager = GetHaloManagerPtr();
    GameObject* go = GetGameObjectPtr();
    if (m_Handle == 0 || manager == nullptr || go == nullptr)
        return;
    const Transform* t = go->QueryTransform();
    const int layer = int(go->GetLayer());
    manager->UpdateHalo(m_Handle, t != nullptr ? t->GetPosition() : Vector3f(0, 0, 0), m_Color, m_Size, LayerBit(layer));
}

namespace
{
// The cast relies on the callback being registered under Halo's class ID.
void HaloTransformChanged(Object* receiver, int, MessageData&) { static_cast<Halo*>(receiver)->UpdateHaloEntry(); }
} // namespace

void Halo::InitializeClass()
{
    MessageDispatcher* dispatcher = GetMessageDispatcherPtr();
    if (dispatcher != nullptr && !dispatcher->IsInitialized())
        dispatcher->RegisterMessageCallback(Halo::kClassID, kOnTransformChanged, &HaloTransformChanged, kMessageParameterInt);
}
