#pragma once
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/Rect.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Core/Vector4.h"
#include "Runtime/GfxDevice/SpriteVertex.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Transfer/SerializeTraits.h"

#include <cstdint>
#include <vector>

class Texture2D;

enum SpriteMeshType : int
{
    kSpriteMeshFullRect = 0,
    kSpriteMeshTight = 1,
};

// Only the position is stored; texture coordinates come from the uv
// transform after loading.
template<>
struct SerializeTraits<SpriteVertex>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "SpriteVertex"; }
    template<class TransferFunction>
    static void Transfer(SpriteVertex& data, TransferFunction& transfer);
};

struct SpriteRenderData
{
    static constexpr uint32_t kTightBit = 0x40;
    static constexpr uint32_t kUVFromTransformBit = 0x80;

    PPtr<Texture2D> texture;
    std::vector<SpriteVertex> vertices;
    std::vector<uint16_t> indices;
    Rectf textureRect;
    Vector2f textureRectOffset;
    uint32_t settingsRaw = 0;
    // uv = ((x * pos.x + y) / texture width, (z * pos.y + w) / texture height)
    Vector4f uvTransform{1.0f, 0.0f, 1.0f, 0.0f};

    static const char* GetTypeString() { return "SpriteRenderData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A rectangle of a texture with a pivot, a pixels-per-unit scale, nine-slice
// borders and the small mesh that draws it: the whole rectangle, or only its
// opaque pixels traced from the texture's alpha.
class Sprite : public NamedObject
{
public:
    TEVLO_CLASS(Sprite, NamedObject)
    // Tight meshes keep 16-bit indices; an outline needing more vertices
    // falls back to the full rectangle.
    static constexpr size_t kMaxTightVertices = 65535;

    Sprite(MemoryLabel label, ObjectCreationMode mode);
    ~Sprite() override;
    void AwakeFromLoad(int awakeMode) override;
    TEVLO_DECLARE_TRANSFERS();

    // False (the sprite left empty, with a message) for a rectangle that is
    // not finite, negative or empty, or a scale that is not above 0.
    bool CreateSprite(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsToUnits, unsigned extrude,
                      int meshType, const Vector4f& border);

    PPtr<Texture2D> GetTexture() const { return m_RD.texture; }
    AABB GetBounds(float offsetX = 0.0f, float offsetY = 0.0f) const;
    // Main thread: the UVs follow the texture's present size; they are kept
    // for that size until the sprite changes, and the texture is found
    // through a pointer kept while no object is deleted.
    Vector4f GetOuterUV() const;
    Vector4f GetInnerUV() const;
    Vector4f GetPadding() const;
    // Everything a UI image reads of the sprite to cut it into cells, in one
    // query (main thread, as the UVs).
    struct SlicingData
    {
        Rectf rect;
        Vector4f border;
        Vector4f outerUV;
        Vector4f innerUV;
        Vector4f padding;
        float pixelsToUnits;
    };
    void GetSlicingData(SlicingData& out) const;
    const SpriteRenderData& GetRenderData() const { return m_RD; }
    const Rectf& GetRect() const { return m_Rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    bool AreUVsDirty() const { return m_UVsDirty; }
    void MarkUVsDirty() { m_UVsDirty = true; }
    // After every texture was uploaded again.
    static void MarkAllSpritesDirty();
    // Position, colour and first uv always; normal and tangent only when the
    // pass asks for them.
    static uint32_t GetVertexChannels(uint32_t requiredChannels) { return (requiredChannels & 0x22u) | 0x0Du; }
    // A batch that reads this sprite's vertices records the device fence
    // after which they may change; destruction waits on it.
    void SetRenderFence(uint32_t fence)
    {
        m_RenderFence = fence;
        m_RenderFencePending = true;
    }
    bool IsRenderFencePending() const { return m_RenderFencePending; }
    // The outline of the sprite's opaque pixels as closed paths in local
    // units; an extrude below 0 uses the sprite's own. False (paths left as
    // they are, with the outline message) when the texture's pixels cannot
    // be read.
    bool GenerateOutline(float detail, uint8_t alphaTolerance, bool holeDetection, std::vector<std::vector<Vector2f>>& paths,
                         int extrude) const;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void GenerateQuadMesh();
    bool GenerateTightMesh(Texture2D& texture);
    void ComputeUVs();
    bool RenderDataIsValid() const;
    // m_RD.texture, through the kept pointer while it is the same reference
    // and no object was deleted since (an ID's object only goes away with a
    // deletion); null when there is none.
    const Texture2D* UVTexture() const;
    Vector4f OuterUV(const Texture2D* texture) const;
    Vector4f InnerUV(const Texture2D* texture) const;
    // The outer and inner UVs for the texture's present size.
    struct KeptUVs
    {
        Vector4f outer;
        Vector4f inner;
        int width = 0;
        int height = 0;
        bool valid = false;
    };
    const KeptUVs& UVs() const;

    Rectf m_Rect;
    Vector2f m_Offset;
    Vector4f m_Border;
    SpriteRenderData m_RD;
    bool m_UVsDirty = true;
    float m_PixelsToUnits = 100.0f;
    uint32_t m_Extrude = 0;
    uint32_t m_RenderFence = 0;
    bool m_RenderFencePending = false;
    mutable const Texture2D* m_UVTexture = nullptr;
    mutable int m_UVTextureID = 0;
    mutable unsigned m_UVTextureDeletedSerial = 0;
    mutable KeptUVs m_KeptUVs;
};

// The tracer's parameters from the caller's: a detail d >= 0 traces with
// 1 - min(d, 1), a negative one with 1; extrude 0 with 1, above 32 with 32.
float SpriteOutlineDetail(float detail);
int SpriteOutlineExtrude(unsigned extrude);
// What GenerateSpriteOutline writes; any output may be left out.
struct SpriteOutlineOutputs
{
    std::vector<std::vector<Vector2f>>* paths = nullptr;
    std::vector<SpriteVertex>* vertices = nullptr;
    std::vector<uint16_t>* indices = nullptr;
    // The traced paths' bounds in the rectangle's pixels.
    Rectf* rect = nullptr;
    Vector4f* uvTransform = nullptr;
};
// Traces the opaque pixels of a rectangle of the texture and writes the
// outputs asked for, in local units around the pivot (rect centre moved by
// offset, in pixels). False, with nothing written, without a texture, for a
// rectangle holding no pixels, for unreadable pixels (with the outline
// message) and, when the mesh is asked for, past 65,535 vertices.
bool GenerateSpriteOutline(Texture2D* texture, float pixelsToUnits, const Rectf& rect, const Vector2f& offset, float detail,
                           uint8_t alphaTolerance, bool holeDetection, unsigned extrude, const SpriteOutlineOutputs& out);

// The traced mesh in local units around (cx, cy), indices reversed; false
// (nothing written) past 65,535 vertices or for indices outside the points.
bool WriteTightSpriteMesh(const Vector2f* points, size_t pointCount, const int32_t* indices, size_t indexCount, float cx,
                          float cy, float pixelsToUnits, SpriteRenderData& out);
