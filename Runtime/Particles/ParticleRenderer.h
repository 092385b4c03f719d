#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Particles/LegacyParticles.h"

class Camera;

// Render modes of the legacy renderer.
enum LegacyParticleRenderMode : int
{
    kLegacyBillboard = 0,
    kLegacyScreenStretch = 1,
    kLegacySortedBillboard = 2,
    kLegacyStretch = 3,
    kLegacyHorizontalBillboard = 4,
    kLegacyVerticalBillboard = 5,
};

// One corner as drawn: view-space position, normal, colour, uv (36 bytes).
struct LegacyParticleVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    float uv[2];
};
static_assert(sizeof(LegacyParticleVertex) == 36, "a legacy particle vertex is 36 bytes");
constexpr uint32_t kLegacyParticleChannels = 15;

// The camera-dependent values of one draw.
struct LegacyParticleDrawParams
{
    Matrix4x4f matrix;
    Vector3f cameraVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    bool orthographic = true;
    // Far-plane width × the renderer's maximum size, and the far clip.
    float sizeLimit = 1e30f;
    float farClip = 1.0f;
    Vector3f right = Vector3f(1.0f, 0.0f, 0.0f);
    Vector3f up = Vector3f(0.0f, 0.0f, 1.0f);
    // Frames played over a life (0 without a frame table).
    float frames = 0.0f;
};

struct UVAnimation
{
    int32_t xTile = 1;
    int32_t yTile = 1;
    float cycles = 1.0f;
    static const char* GetTypeString() { return "UVAnimation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(xTile, "x Tile");
        transfer.Transfer(yTile, "y Tile");
        transfer.Transfer(cycles, "cycles");
    }
};

// Draws the particles of the legacy emitter on its game object (class 26).
class ParticleRenderer : public Renderer
{
public:
    TEVLO_CLASS(ParticleRenderer, Renderer)
    // The frame table is sized from the file's tile counts: capped so that
    // corrupt counts cannot make it allocate without bound. Frames beyond
    // it are not played.
    static constexpr int kMaxFrames = 4096;
    ParticleRenderer(MemoryLabel label, ObjectCreationMode mode);
    void AwakeFromLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    TEVLO_DECLARE_TRANSFERS();

    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    void Render(int subsetIndex, const ChannelBindings& channels) override;

    void GenerateUVFrames();
    int GetFrameCount() const { return int(m_Frames.size()); }
    const float* GetFrame(int i) const { return m_Frames[size_t(i)].rect; }
    // Quads of `particles` into `out` (four vertices each), in array order.
    void GenerateVertices(const LegacyParticleDrawParams& params, const Particle* particles, size_t count, LegacyParticleVertex* out) const;
    // The draw's matrix, camera velocity, size limit and axes.
    void FillDrawParams(LegacyParticleDrawParams& params, const Camera& camera, const Matrix4x4f& view, bool worldSpace, const Transform& t) const;
    // Far to near by the view depth (stable: equal depths keep their order).
    static void SortByDepth(LegacyParticleArray& particles, const Matrix4x4f& m);

    float m_CameraVelocityScale = 0.0f;
    int m_StretchParticles = kLegacyBillboard;
    float m_LengthScale = 2.0f;
    float m_VelocityScale = 0.0f;
    float m_MaxParticleSize = 0.25f;
    UVAnimation m_UVAnimation;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    ParticleEmitter* GetEmitter() const;

    struct Frame
    {
        float rect[4];
    };
    std::vector<Frame> m_Frames;
};

