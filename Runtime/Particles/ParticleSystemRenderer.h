#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Core/Vector4.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Meshes/RendererBatcher.h"
#include "Runtime/Particles/ParticleSystem.h"

class Mesh;
class Camera;

enum ParticleSortMode : int
{
    kParticleSortNone = 0,
    kParticleSortByDistance = 1,
    kParticleSortYoungestFirst = 2,
    kParticleSortOldestFirst = 3,
};

// Particles per chunk of the dynamic vertex buffer (four vertices each).
constexpr int kMaxParticlesPerChunk = 5333;

// One interleaved quad vertex: position, normal, colour, texture coordinate
// and tangent (the second frame's coordinate and the blend).
struct ParticleQuadVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    float uv[2];
    float tangent[4];
};
static_assert(sizeof(ParticleQuadVertex) == 52, "a quad vertex is 52 bytes");
constexpr uint32_t kParticleQuadChannels = 47;

// One usable mesh of the renderer's cache as a draw reads it: the mesh's
// channels (defaults where it has none) and its triangle list.
struct ParticleMeshRecord
{
    uint32_t vertexCount = 0;
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<Vector4f> tangents;
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBA32> colors;
    const std::vector<uint16_t>* indices = nullptr;
};

// Mesh particle vertex formats, chosen from what the shader reads.
enum ParticleMeshFormat : int
{
    kParticleMeshPositionColorUV = 0, // 24 bytes
    kParticleMeshWithNormal = 1,      // 36 bytes
    kParticleMeshWithTangent = 2,     // 52 bytes
};
// Limits of one mesh particle chunk.
constexpr uint32_t kMaxMeshChunkVertices = 65536;
constexpr uint32_t kMaxMeshChunkIndices = 32000;

// The camera-dependent values of one draw.
struct ParticleRenderParams
{
    Matrix4x4f view;
    Vector3f cameraVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    int tilesX = 1, tilesY = 1;
    float sizeLimitPerDepth = 0.0f;
    float sizeLimitConstant = 0.0f;
    float tileCount = 1.0f;
    float tileWidth = 1.0f, tileHeight = 1.0f;
    Vector3f xSpan = Vector3f(-1.0f, 0.0f, 0.0f);
    Vector3f ySpan = Vector3f(0.0f, 0.0f, 1.0f);
    bool usesFrames = false;
    float normalBend = 0.0f;
    Vector3f normalBase = Vector3f(0.0f, 0.0f, 0.0f);
};

// Draws the particles of the particle system on its game object.
class ParticleSystemRenderer : public Renderer
{
public:
    TEVLO_CLASS(ParticleSystemRenderer, Renderer)
    ParticleSystemRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~ParticleSystemRenderer() override;
    static void InitializeClass();

    void AwakeFromLoad(int awakeMode) override;
    void CheckConsistency() override;
    // The kept-in ranges of the renderer's own settings; NaN takes the default.
    void ClampFields();
    void Reset() override;
    void Deactivate(int deactivateMode) override;
    TEVLO_DECLARE_TRANSFERS();

    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    void UpdateRenderer() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    void Render(int subsetIndex, const ChannelBindings& channels) override;
    float GetSortingFudge() const override { return m_SortingFudge; }

    // The particle bounds in the renderer's local space.
    void SetLocalAABB(const AABB& box);
    const AABB& GetParticleBounds() const { return m_Bounds; }

    // Particles of [first, first + count) as quads into `target`; nothing
    // for the mesh mode or an unknown mode (returns false then).
    bool GenerateQuadVertices(const ParticleRenderParams& params, const Matrix4x4f& mv, const Matrix4x4f& iv, const ParticleBuffer& ps,
        const ParticleRenderData& data, ParticleQuadVertex* target, size_t first, size_t count) const;
    void FillRenderParams(ParticleRenderParams& params, const ParticleSystem& system, const Camera* camera, const Matrix4x4f& view,
        const ParticleRenderData& data) const;
    // Sorts the buffer by the mode; the render data's entries move along
    // when `data` is given.
    static void SortParticles(const Matrix4x4f& m, ParticleBuffer& ps, int mode, ParticleRenderData* data = nullptr);
    // The particles this renderer draws: its system's and those of the
    // systems below it that have no renderer of their own.
    static size_t CountRenderedParticles(const ParticleSystem& system, bool root);
    // Mesh particles turn about their own axes: makes `system` and its
    // renderer-less descendants keep them.
    static void PrepareRotationAxes(ParticleSystem& system, bool root);
    // The box (in the root renderer's local space) of those particles.
    static void CalculateRenderedBounds(const ParticleSystem& system, MinMaxAABB& box, bool root, const ParticleSystemRenderer& into);
    // Chunks drawn by the last Render (tests read them).
    int GetLastChunkCount() const { return m_LastChunks; }
    // The batcher's drawer for runs of particle renderers: quads of several
    // renderers share one chunk of at most 5333 particles and one draw.
    static void RenderBatch(const BatchInstanceData* records, size_t count, const ChannelBindings& channels);
    // Shared draws made by the last RenderBatch.
    static int GetLastBatchRunCount();
    ParticleSystem* GetSystem() const;
    bool DrawsQuads() const;
    // Writes the quads into `target` when given (part of a shared chunk),
    // else draws them through chunks of its own.
    void DrawParticles(ParticleSystem& system, const ChannelBindings& channels, ParticleQuadVertex* target);

    // The mesh cache: slot i holds the i-th usable mesh of m_Meshes (one
    // sub-mesh) with its first sub-mesh as a triangle list; each cached mesh
    // knows this renderer through a user node, and its deletion clears the
    // slots holding it. A changed mesh rebuilds the cache.
    void UpdateCachedMeshes();
    void OnMeshDeleted(const Mesh* mesh);
    Mesh* GetCachedMesh(int slot) const { return m_CachedMeshes[slot]; }
    const std::vector<uint16_t>& GetCachedIndices(int slot) const { return m_CachedIndices[slot]; }
    // Records of the cached meshes, up to the first unusable slot.
    int BuildMeshRecords(ParticleMeshRecord* records) const;
    // The record a particle draws: from its seed, the same every frame.
    static int ChooseMesh(uint32_t randomSeed, int recordCount);
    static ParticleMeshFormat ChooseMeshFormat(const ChannelBindings& channels);
    static uint32_t GetMeshFormatStride(ParticleMeshFormat format);
    static uint32_t GetMeshFormatChannels(ParticleMeshFormat format);
    // One particle's copy of a mesh: positions by m, normals and tangents
    // by r's rotation, colours multiplied by the particle's.
    static uint8_t* WriteMeshVertices(ParticleMeshFormat format, const ParticleMeshRecord& mesh, ColorRGBA32 color, const Matrix4x4f& m,
        const Matrix4x4f& r, uint8_t* target);
    // The translate-rotate matrix of a particle (axis normalised, (0, 1, 0)
    // when it has none).
    static Matrix4x4f MeshParticleMatrix(const Vector3f& position, const Vector3f& axis, float rotation);

    int m_RenderMode = kParticleRenderBillboard;
    float m_MaxParticleSize = 0.5f;
    float m_CameraVelocityScale = 0.0f;
    float m_VelocityScale = 0.0f;
    float m_LengthScale = 2.0f;
    float m_SortingFudge = 0.0f;
    float m_NormalDirection = 1.0f;
    int m_SortMode = kParticleSortNone;
    PPtr<Mesh> m_Meshes[4];

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);

    void DrawMeshParticles(ParticleSystem& system, const ParticleBuffer& ps, const ParticleRenderData& data, const Matrix4x4f& view,
        const Matrix4x4f& local, const ChannelBindings& channels);

    AABB m_Bounds;
    int m_LastChunks = 0;
    Mesh* m_CachedMeshes[4] = {};
    std::vector<uint16_t> m_CachedIndices[4];
    ListNode<Object> m_MeshNodes[4];
};

// Installs the renderer's hooks into the particle update and its batch drawer.
void InstallParticleSystemRenderer();
