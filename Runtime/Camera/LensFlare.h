#pragma once
#include <cstdint>
#include <map>
#include <vector>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"

class Camera;
class Texture;

// One vertex of a flare's quads.
struct FlareVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(FlareVertex) == 24, "a flare vertex is 24 bytes");

// One sprite of a flare: an image of the flare's texture placed along the
// line from the source (0) through the view centre (1).
struct FlareElement
{
    uint32_t m_ImageIndex = 0;
    float m_Position = 0.0f;
    float m_Size = 0.5f;
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 0);
    bool m_UseLightColor = true;
    bool m_Rotate = false;
    bool m_Zoom = true;
    bool m_Fade = true;
    static const char* GetTypeString() { return "FlareElement"; }
    template<class T> void Transfer(T& transfer);
};

// The lens flare asset: its sprites' images in one texture (laid out by
// `m_TextureLayout`) and the sprites themselves.
class Flare : public NamedObject
{
public:
    TEVLO_CLASS(Flare, NamedObject)
    Flare(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    void AwakeFromLoad(int awakeMode) override;
    TEVLO_DECLARE_TRANSFERS();
    template<class T> void TransferFields(T& transfer);

    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    int GetTextureLayout() const { return m_TextureLayout; }
    void SetTextureLayout(int layout) { m_TextureLayout = layout; }
    const std::vector<FlareElement>& GetElements() const { return m_Elements; }
    void SetElements(const std::vector<FlareElement>& elements) { m_Elements = elements; }
    bool GetUseFog() const { return m_UseFog; }
    void SetUseFog(bool fog) { m_UseFog = fog; }

    // Half a texel of the texture in u and v (0 without a texture).
    Vector2f GetHalfTexel();
    // The texture rectangle of image `image`: u from u0 to u1, and the rows
    // a to b measured from the top.
    static void GetImageRect(int layout, uint32_t image, float hx, float hy, float& u0, float& u1, float& a, float& b);
    // Appends one quad per element for a source at camera-space `source`
    // (negative z in front) with the entry's colour and brightness.
    void BuildQuads(const Vector3f& source, float brightness, const ColorRGBAf& entryColor, std::vector<FlareVertex>& out);

private:
    PPtr<Texture> m_FlareTexture;
    int32_t m_TextureLayout = 0;
    std::vector<FlareElement> m_Elements;
    bool m_UseFog = true;
    float m_HalfTexelX = -1.0f;
    float m_HalfTexelY = -1.0f;
};

// Every lens flare source of the process and, per camera with a flare layer,
// how visible each source is (faded in and out over time).
class FlareManager
{
public:
    struct Entry
    {
        ColorRGBAf color = ColorRGBAf(0, 0, 0, 0);
        Vector3f position = Vector3f(0, 0, 0);
        int32_t flare = 0;
        uint32_t layerMask = ~0u;
        uint32_t ignoreLayers = ~0u;
        float brightness = 0.0f;
        float fadeSpeed = 3.0f;
        bool infinite = false;
        bool used = true;
    };

    int AddFlare();
    // Handles that name no entry are ignored.
    void UpdateFlare(int handle, int32_t flare, const Vector3f& position, bool infinite, float brightness, const ColorRGBAf& color, float fadeSpeed,
                     uint32_t layerMask, uint32_t ignoreLayers);
    void DeleteFlare(int handle);
    void AddCamera(Camera& camera);
    void RemoveCamera(int cameraInstanceID);
    // Fades each source of the camera towards visible (inside the view and
    // not behind a collider) or hidden, over `deltaTime` seconds.
    void Update(Camera& camera, float deltaTime);
    // Draws the visible flares for the current camera.
    void RenderFlares();

    const std::vector<Entry>& GetEntries() const { return m_Entries; }
    // The camera's visibility per entry, or null without a flare layer.
    const std::vector<float>* GetVisibilities(const Camera& camera) const;

private:
    std::vector<Entry> m_Entries;
    // By the camera's instance ID.
    std::map<int, std::vector<float>> m_Visibilities;
};

FlareManager& GetFlareManager();

// A lens flare source placed in the scene: a point, or with `m_Directional`
// a direction (its local +z) infinitely far away.
class LensFlare : public Behaviour
{
public:
    TEVLO_CLASS(LensFlare, Behaviour)
    // Run once before the message dispatcher starts.
    static void InitializeClass();
    LensFlare(MemoryLabel label, ObjectCreationMode mode);
    ~LensFlare() override;
    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(int awakeMode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    TEVLO_DECLARE_TRANSFERS();
    template<class T> void TransferFields(T& transfer);

    Flare* GetFlare() const;
    void SetFlare(Flare* flare);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& c);
    float GetBrightness() const { return m_Brightness; }
    void SetBrightness(float b);
    float GetFadeSpeed() const { return m_FadeSpeed; }
    void SetFadeSpeed(float s);
    uint32_t GetIgnoreLayers() const { return m_IgnoreLayers; }
    void SetIgnoreLayers(uint32_t layers);
    bool GetDirectional() const { return m_Directional; }
    void SetDirectional(bool d);
    int GetHandle() const { return m_Handle; }
    void UpdateFlareEntry();

private:
    PPtr<Flare> m_Flare;
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 0);
    float m_Brightness = 1.0f;
    float m_FadeSpeed = 3.0f;
    uint32_t m_IgnoreLayers = 6;
    bool m_Directional = false;
    int m_Handle = -1;
};

// The camera component that shows lens flares.
class FlareLayer : public Behaviour
{
public:
    TEVLO_CLASS(FlareLayer, Behaviour)
    FlareLayer(MemoryLabel label, ObjectCreationMode mode);
    ~FlareLayer() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    TEVLO_DECLARE_TRANSFERS();
    template<class T> void TransferFields(T& transfer);

private:
    int m_Camera = 0;
};

// Draws the flares when the camera's game object has an enabled flare layer.
void RenderCameraFlareLayer(Camera& camera);
