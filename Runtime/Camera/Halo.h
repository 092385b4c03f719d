#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/GameManager.h"

struct CullResults;

// One vertex of the halos' triangle strip.
struct HaloVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(HaloVertex) == 24, "a halo vertex is 24 bytes");

// The level's halos: one entry per halo component or light that draws a
// halo, drawn as soft discs in one triangle strip after the opaque
// geometry (queue 3000) with "Hidden/Internal-Halo".
class HaloManager : public LevelGameManager, public CameraRenderable
{
public:
    TEVLO_CLASS(HaloManager, LevelGameManager)
    static constexpr int kMaxHalos = 3120;
    static constexpr int kVerticesPerHalo = 21;
    struct Entry
    {
        Vector3f position;
        ColorRGBA32 color;
        float size = 1.0f;
        int handle = 0;
        uint32_t layerMask = 1;
    };

    HaloManager(MemoryLabel label, ObjectCreationMode mode);
    ~HaloManager() override;
    void AwakeFromLoad(int awakeMode) override;

    int AddHalo();
    void UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size, uint32_t layerMask);
    void DeleteHalo(int handle);
    const std::vector<Entry>& GetEntries() const { return m_Entries; }

    void Render(CullResults& cull);
    void RenderRenderable(Camera& camera, int32_t queue) override;

private:
    std::vector<Entry> m_Entries;
    bool m_Registered = false;
};

// The strip of the first kMaxHalos entries seen by a camera: entries not
// wholly in front of it or outside its culling mask are left out; returns
// how many halos were written (21 vertices each).
int BuildHaloStrip(const std::vector<HaloManager::Entry>& entries, const Matrix4x4f& worldToCamera, uint32_t cullingMask, std::vector<HaloVertex>& out);
// A halo's colour at camera-space depth z (negative in front) for size s:
// full from 2 s on, faded to nothing at s.
ColorRGBA32 HaloFadedColor(const ColorRGBA32& color, float z, float size);

// The halo component: a disc of its colour and size at its position.
class Halo : public Behaviour
{
public:
    TEVLO_CLASS(Halo, Behaviour)
    // Run once before the message dispatcher starts.
    static void InitializeClass();
    Halo(MemoryLabel label, ObjectCreationMode mode);
    ~Halo() override;
    void Reset() override;
    void AwakeFromLoad(int awakeMode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    TEVLO_DECLARE_TRANSFERS();
    template<class T> void TransferFields(T& transfer);

    const ColorRGBA32& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBA32& c) { m_Color = c; UpdateHaloEntry(); }
    float GetSize() const { return m_Size; }
    void SetSize(float s) { m_Size = s; UpdateHaloEntry(); }
    int GetHandle() const { return m_Handle; }
    void UpdateHaloEntry();

private:
    ColorRGBA32 m_Color = ColorRGBA32(128, 128, 128, 255);
    float m_Size = 5.0f;
    int m_Handle = 0;
};

// The level's halo manager, or null.
HaloManager* GetHaloManagerPtr();
