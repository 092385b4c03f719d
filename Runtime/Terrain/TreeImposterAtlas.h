#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Rect.h"

class Camera;
class RenderTexture;
class TreeDatabase;

// The pictures distant trees are drawn with: every kind of tree side by side
// in one render texture, seen by a hidden orthographic camera from the
// viewing camera's pitch and yaw. The pictures are drawn again only when the
// view turns; after kStillFramesForMipMaps frames without a turn they are
// drawn once more into a mip-mapped copy that serves until the next turn.
class TreeImposterAtlas
{
public:
    static constexpr int kAtlasHeight = 256;
    static constexpr int kMaximumWidth = 2048;
    static constexpr int kStillFramesForMipMaps = 16;
    // A turn smaller than this (0.1 degrees) in both pitch and yaw keeps the
    // pictures.
    static constexpr float kTurnThreshold = 0.0017453292f;

    // The atlas of the database's kinds of tree; without render-texture
    // support it has no textures and no camera.
    explicit TreeImposterAtlas(TreeDatabase& database);
    ~TreeImposterAtlas();
    TreeImposterAtlas(const TreeImposterAtlas&) = delete;
    TreeImposterAtlas& operator=(const TreeImposterAtlas&) = delete;

    // Brings the pictures up to date for `camera`; true when the current
    // texture changed (its users bind it again).
    bool UpdateImposters(const Camera& camera);
    // The two view-dependent billboard values of the last pitch.
    void GetBillboardParams(float& first, float& second) const { ComputeBillboardParams(m_LastPitch, first, second); }

    RenderTexture* GetCurrentTexture() const;
    const std::vector<Rectf>& GetRectangles() const { return m_Rectangles; }
    bool UsesRenderTextures() const { return m_UsesRenderTextures; }
    const Matrix4x4f& GetCameraToWorldMatrix() const { return m_CameraToWorld; }
    bool IsOnMipMappedTexture() const { return m_OnMipMappedTexture; }
    int GetStillFrames() const { return m_StillFrames; }
    // How many times the pictures were drawn.
    int GetRenderCount() const { return m_RenderCount; }
    // The hidden camera, or null once it is gone.
    Camera* GetCamera() const;

    // The layout of kinds of tree with these width-to-height ratios: the
    // texture width and one rectangle each (normalised), with one texel
    // left free on either side of every picture.
    static int ComputeLayout(const std::vector<float>& aspectRatios, std::vector<Rectf>& rectangles);
    // From a pitch in radians: 1 - cos(pitch), and the blend towards the
    // view from above (never below 0.1).
    static void ComputeBillboardParams(float pitch, float& first, float& second);

private:
    void Render();
    void RenderPrototype(int index);

    TreeDatabase& m_Database;
    std::vector<Rectf> m_Rectangles;
    Camera* m_Camera = nullptr;
    RenderTexture* m_PlainTexture = nullptr;
    RenderTexture* m_MipMappedTexture = nullptr;
    bool m_UsesRenderTextures = false;
    float m_LastPitch;
    float m_LastYaw;
    bool m_OnMipMappedTexture = true;
    int32_t m_StillFrames = 0;
    int32_t m_AtlasHeight = kAtlasHeight;
    Matrix4x4f m_CameraToWorld = Matrix4x4f::identity();
    // What this atlas made, by instance ID, so that nothing destroyed
    // elsewhere is touched.
    int32_t m_CameraObjectID = 0;
    int32_t m_CameraID = 0;
    int32_t m_PlainTextureID = 0;
    int32_t m_MipMappedTextureID = 0;
    int32_t m_RenderCount = 0;
};
