/*
 * Builds a sprite's mesh from a rectangle of a texture and derives its UVs, bounds and slicing
 * data. CreateSprite stores the description, then makes either a tight mesh traced from the pixels
 * or a plain quad, and leaves a transform from vertex positions to texture pixels. ComputeUVs
 * later applies that transform, so UVs are not stored in files and are rebuilt after loading.
 * Positions are in units with the pivot at the origin, while rectangles, offset and border are in
 * pixels. The outer and inner UVs for slicing are computed on demand and kept until the texture's
 * size changes or the sprite is rebuilt or reloaded.
 */
#include "Runtime/Textures/Sprite.h"

#include "Runtime/Core/Color.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/SaturatingConversion.h"
#include "Runtime/Core/SpriteOutline.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
template<class T>
constexpr bool kIsReading = std::is_same_v<T, BinaryReadTransfer>;

bool IsPowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}
}

// Meta flag of the vector nodes in sprite files.
constexpr uint32_t kSpriteVectorMetaFlag = 0x200000;

// Only the position is transferred; the UV is left for ComputeUVs to fill in.
template<class TransferFunction>
void SerializeTraits<SpriteVertex>::Transfer(SpriteVertex& data, TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
        transfer.SetVersion(2);
    transfer.Transfer(data.position, "pos", kSpriteVectorMetaFlag);
}

// Reading and writing share this function, so the order and names here are the stored layout. The
// alignment follows the 16-bit indices, whose count may be odd.
template<class TransferFunction>
void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(vertices, "vertices");
    transfer.Transfer(indices, "indices");
    transfer.Align();
    transfer.Transfer(textureRect, "textureRect");
    transfer.Transfer(textureRectOffset, "textureRectOffset", kSpriteVectorMetaFlag);
    transfer.Transfer(settingsRaw, "settingsRaw");
    transfer.Transfer(uvTransform, "uvTransform", kSpriteVectorMetaFlag);
}

// Turns a detail level into the tracer's inverse scale: 0.3 gives 0.7, and 1 or more gives 0. The
// negated comparison also catches NaN, which like a negative detail gives 1.
float SpriteOutlineDetail(float detail)
{
    if (!(detail >= 0.0f))
        return 1.0f;
    return 1.0f - std::min(detail, 1.0f);
}

// Keeps the value within 1 to 32: 0 becomes 1 and 100 becomes 32. The cap comes before the cast,
// so a huge unsigned value cannot turn negative.
int SpriteOutlineExtrude(unsigned extrude)
{
    if (extrude == 0)
        return 1;
    return int(std::min(extrude, 32u));
}

// Moves points from pixels to units around (cx, cy) and narrows the indices. All checks come
// before the first write, so a refused mesh leaves out as it was.
bool WriteTightSpriteMesh(const Vector2f* points, size_t pointCount, const int32_t* indices, size_t indexCount, float cx,
                          float cy, float pixelsToUnits, SpriteRenderData& out)
{
    // Indices are 16-bit: a larger outline is drawn as the full rectangle.
    if (pointCount == 0 || pointCount > Sprite::kMaxTightVertices || indexCount % 3 != 0)
        return false;
    for (size_t i = 0; i < indexCount; ++i)
        if (indices[i] < 0 || size_t(indices[i]) >= pointCount)
            return false;
    out.vertices.resize(pointCount);
    for (size_t i = 0; i < pointCount; ++i)
        out.vertices[i] = SpriteVertex{Vector3f((points[i].x - cx) / pixelsToUnits, (points[i].y - cy) / pixelsToUnits, 0.0f),
                                       Vector2f(0.0f, 0.0f)};
    // The tracer winds the other way round.
    out.indices.resize(indexCount);
    // Reading the list backwards flips every triangle: 0,1,2 becomes 2,1,0. The triangles also
    // come out in reverse order.
    for (size_t i = 0; i < indexCount; ++i)
        out.indices[i] = uint16_t(indices[indexCount - 1 - i]);
    return true;
}

Sprite::Sprite(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

// A fence still pending is waited for before the sprite's memory goes; without a device there is
// nothing to wait on.
Sprite::~Sprite()
{
    if (m_RenderFencePending && IsGfxDevice())
        GetGfxDevice().WaitOnCPUFence(m_RenderFence);
    m_RenderFencePending = false;
}

template<class TransferFunction>
void Sprite::TransferFields(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Rect, "m_Rect");
    transfer.Transfer(m_Offset, "m_Offset", kSpriteVectorMetaFlag);
    transfer.Transfer(m_Border, "m_Border", kSpriteVectorMetaFlag);
    transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
    transfer.Transfer(m_Extrude, "m_Extrude");
    transfer.Transfer(m_RD, "m_RD");
    transfer.Align();
    // The vertices just read have no UVs, so they are marked for ComputeUVs, which AwakeFromLoad
    // calls. A corrupt mesh is emptied as a whole, so later code can index vertices without
    // checking.
    if constexpr (kIsReading<TransferFunction>)
    {
        m_UVsDirty = true;
        m_KeptUVs.valid = false;
        if (!RenderDataIsValid())
        {
            ErrorStringObject("Sprite render data is corrupt: indices must form triangles of existing vertices", GetInstanceID());
            m_RD.vertices.clear();
            m_RD.indices.clear();
        }
    }
}

TEVLO_IMPLEMENT_TRANSFERS(Sprite);

// True when the indices form whole triangles and each one names an existing vertex: with 4
// vertices, index 4 fails. An empty mesh is valid.
bool Sprite::RenderDataIsValid() const
{
    if (m_RD.indices.size() % 3 != 0)
        return false;
    for (uint16_t index : m_RD.indices)
        if (index >= m_RD.vertices.size())
            return false;
    return true;
}

// The old mesh is cleared before the arguments are checked, so a refused call leaves the sprite
// without triangles but with its earlier rectangle and settings.
bool Sprite::CreateSprite(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsToUnits, unsigned extrude,
                          int meshType, const Vector4f& border)
{
    m_RD.vertices.clear();
    m_RD.indices.clear();
    // Any finite rectangle makes a quad (the outline tracer clamps its own
    // rectangle to the texture); only values that would put infinities or
    // NaNs into the vertices are refused.
    const bool finite = std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) && std::isfinite(rect.height) &&
                        std::isfinite(pivot.x) && std::isfinite(pivot.y);
    if (!finite)
    {
        ErrorStringObject("Could not create sprite: its rectangle and pivot must be finite", GetInstanceID());
        return false;
    }
    if (pixelsToUnits == 0.0f || !std::isfinite(pixelsToUnits))
    {
        ErrorStringObject("Could not create sprite: pixels per unit must be finite and not 0", GetInstanceID());
        return false;
    }
    m_Rect = rect;
    // The pivot's distance in pixels from the rectangle's centre: for a 64x64 rectangle, pivot
    // (0.5, 0.5) gives (0, 0) and pivot (0, 0) gives (-32, -32).
    m_Offset = Vector2f(rect.width * (pivot.x - 0.5f), rect.height * (pivot.y - 0.5f));
    m_PixelsToUnits = pixelsToUnits;
    m_Extrude = extrude;
    m_Border = border;
    m_RD.texture = texture;

    // GenerateTightMesh reads the members set above, so they must be in place first. It stands
    // last in the condition so that the costly trace runs only when the cheap tests pass; if it
    // fails, the quad is used.
    const bool tight = meshType == kSpriteMeshTight && rect.width >= 32.0f && rect.height >= 32.0f && texture != nullptr &&
                       texture->HasPixelData() && GenerateTightMesh(*texture);
    if (tight)
        m_RD.settingsRaw |= SpriteRenderData::kTightBit;
    else
    {
        GenerateQuadMesh();
        m_RD.textureRect = m_Rect;
        m_RD.settingsRaw &= ~SpriteRenderData::kTightBit;
    }
    m_RD.settingsRaw |= SpriteRenderData::kUVFromTransformBit;
    // Where the used area starts inside the sprite's rectangle: (0, 0) for a quad, the trimmed
    // left and bottom margins for a tight mesh.
    m_RD.textureRectOffset = Vector2f(m_RD.textureRect.x - m_Rect.x, m_RD.textureRect.y - m_Rect.y);
    m_UVsDirty = true;
    m_KeptUVs.valid = false;
    return true;
}

// Corners run top left, top right, bottom left, bottom right. The transform undoes the division by
// p and the shift: with x = 64, w = 32, no offset and p = 100, the left corner is at -0.16, and
// 100 * -0.16 + 80 gives pixel 64 again.
void Sprite::GenerateQuadMesh()
{
    const float w = m_Rect.width, h = m_Rect.height, ox = m_Offset.x, oy = m_Offset.y, p = m_PixelsToUnits;
    m_RD.uvTransform = Vector4f(p, m_Rect.x + w / 2 + ox, p, m_Rect.y + h / 2 + oy);
    m_RD.vertices.assign(4, SpriteVertex{});
    m_RD.vertices[0].position = Vector3f((-w / 2 - ox) / p, (h / 2 - oy) / p, 0.0f);
    m_RD.vertices[1].position = Vector3f((w / 2 - ox) / p, (h / 2 - oy) / p, 0.0f);
    m_RD.vertices[2].position = Vector3f((-w / 2 - ox) / p, (-h / 2 - oy) / p, 0.0f);
    m_RD.vertices[3].position = Vector3f((w / 2 - ox) / p, (-h / 2 - oy) / p, 0.0f);
    m_RD.indices = {0, 1, 2, 2, 1, 3};
}

// Traces into locals and swaps them in only on success, so a failure leaves m_RD for the quad to
// fill. The detail of -1 selects the tracer's default of 1.
bool Sprite::GenerateTightMesh(Texture2D& texture)
{
    std::vector<SpriteVertex> vertices;
    std::vector<uint16_t> indices;
    Rectf bounds;
    Vector4f uvTransform;
    SpriteOutlineOutputs out;
    out.vertices = &vertices;
    out.indices = &indices;
    out.rect = &bounds;
    out.uvTransform = &uvTransform;
    if (!GenerateSpriteOutline(&texture, m_PixelsToUnits, m_Rect, m_Offset, -1.0f, 0, true, m_Extrude, out))
        return false;
    m_RD.vertices.swap(vertices);
    m_RD.indices.swap(indices);
    m_RD.uvTransform = uvTransform;
    // The bounds are relative to the traced area, so the rectangle's position is added to get
    // texture pixels.
    m_RD.textureRect = Rectf(bounds.x + m_Rect.x, bounds.y + m_Rect.y, bounds.width, bounds.height);
    return true;
}

// A negative extrude means the sprite's own. On failure the caller's paths keep their old
// contents.
bool Sprite::GenerateOutline(float detail, uint8_t alphaTolerance, bool holeDetection, std::vector<std::vector<Vector2f>>& paths,
                             int extrude) const
{
    SpriteOutlineOutputs out;
    out.paths = &paths;
    return GenerateSpriteOutline(m_RD.texture, m_PixelsToUnits, m_Rect, m_Offset, detail, alphaTolerance, holeDetection,
                                 extrude < 0 ? m_Extrude : unsigned(extrude), out);
}

// Copies the rectangle's pixels out of the texture, traces them, and fills just the outputs whose
// pointers are set. Every failure returns before the first output is written, so callers get all
// they asked for or nothing.
bool GenerateSpriteOutline(Texture2D* texture, float pixelsToUnits, const Rectf& rect, const Vector2f& offset, float detail,
                           uint8_t alphaTolerance, bool holeDetection, unsigned extrude, const SpriteOutlineOutputs& out)
{
    if (texture == nullptr || !(pixelsToUnits > 0.0f) || !std::isfinite(pixelsToUnits))
        return false;
    const int tw = texture->GetDataWidth(), th = texture->GetDataHeight();
    // Loaded sprites bring their rectangles from files: the pixel rectangle
    // is clamped to the texture, whatever the floats hold.
    const int x0 = std::clamp(FloorToIntSaturated(rect.x), 0, std::max(tw, 0));
    const int y0 = std::clamp(FloorToIntSaturated(rect.y), 0, std::max(th, 0));
    // The end is rounded up so that partly covered pixels count: x = 10.5 with width 20 covers
    // pixels 10 to 31, so w is 21. The lower limit x0 keeps w from going negative, and a rectangle
    // wholly outside the texture gives 0.
    const int x1 = std::clamp(FloatToIntSaturated(std::ceil(rect.x + rect.width), 0), x0, std::max(tw, 0));
    const int y1 = std::clamp(FloatToIntSaturated(std::ceil(rect.y + rect.height), 0), y0, std::max(th, 0));
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0)
        return false;
    OutlineArray<ColorRGBA32> whole(size_t(tw) * size_t(th));
    if (!texture->GetPixels32(0, whole.data(), int64_t(whole.size())))
    {
        ErrorString("Sprite outline generation failed - could not read texture pixel data. Did you forget to make the texture readable?");
        return false;
    }
    OutlineArray<ColorRGBA32> pixels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        std::copy_n(whole.data() + size_t(y0 + y) * size_t(tw) + size_t(x0), size_t(w), pixels.data() + size_t(y) * size_t(w));
    // Swapping with an empty temporary frees the full-size copy before tracing starts, which
    // lowers peak memory for large textures.
    OutlineArray<ColorRGBA32>().swap(whole);

    // The traced outline is pushed out by a pixel along its normals.
    OutlineSet set;
    GenerateOutline(set, reinterpret_cast<const uint8_t*>(pixels.data()), w, h, SpriteOutlineDetail(detail), alphaTolerance,
                    holeDetection, SpriteOutlineExtrude(extrude), 1.0f);
    // The pivot in pixels of the cropped area, which becomes the origin of the mesh and paths. The
    // last term accounts for rounding and clamping of the start; it is 0 for a whole-numbered
    // rectangle inside the texture.
    const float cx = float(w) / 2 + offset.x - (rect.x - float(x0));
    const float cy = float(h) / 2 + offset.y - (rect.y - float(y0));
    SpriteRenderData mesh;
    // Triangulation is skipped when only paths are wanted, so an outline with too many points for
    // a mesh can still return its paths.
    if (out.vertices != nullptr || out.indices != nullptr)
    {
        OutlineArray<Vector2f> points;
        OutlineArray<int32_t> indices;
        TriangulateOutline(set, points, indices);
        if (!WriteTightSpriteMesh(points.data(), points.size(), indices.data(), indices.size(), cx, cy, pixelsToUnits, mesh))
            return false;
    }
    if (out.vertices != nullptr)
        out.vertices->swap(mesh.vertices);
    if (out.indices != nullptr)
        out.indices->swap(mesh.indices);
    if (out.paths != nullptr)
    {
        out.paths->clear();
        for (int i = 0; i < int(set.paths.size()); ++i)
        {
            OutlinePath path;
            // Skipped paths leave no empty entry, so positions in the result need not match those
            // in the set.
            if (!GetOutlinePath(set, i, path))
                continue;
            std::vector<Vector2f>& points = out.paths->emplace_back();
            points.reserve(path.points.size());
            for (const OutlinePoint& p : path.points)
                points.emplace_back((p.x - cx) / pixelsToUnits, (p.y - cy) / pixelsToUnits);
        }
    }
    if (out.uvTransform != nullptr)
        *out.uvTransform = Vector4f(pixelsToUnits, cx + rect.x, pixelsToUnits, cy + rect.y);
    if (out.rect != nullptr)
    {
        Rectf bounds(0.0f, 0.0f, float(w), float(h));
        GetOutlineBounds(set, bounds);
        *out.rect = bounds;
    }
    return true;
}

void Sprite::AwakeFromLoad(int awakeMode)
{
    NamedObject::AwakeFromLoad(awakeMode);
    ComputeUVs();
}

// Without a usable texture it returns with the flag still set, so a later call tries again.
// Sprites without the transform bit keep the UVs they have.
void Sprite::ComputeUVs()
{
    if (!m_UVsDirty)
        return;
    if ((m_RD.settingsRaw & SpriteRenderData::kUVFromTransformBit) != 0)
    {
        Texture2D* texture = m_RD.texture;
        if (texture == nullptr)
            return;
        float width = float(texture->GetDataWidth()), height = float(texture->GetDataHeight());
        const bool pot = IsPowerOfTwo(texture->GetDataWidth()) && IsPowerOfTwo(texture->GetDataHeight());
        // When the texture cannot keep a size that is not a power of two, UVs must be fractions of
        // the size it has on the device.
        if (!pot && !texture->HasNPOTSupportForThisTexture())
        {
            width = float(texture->GetGLWidth());
            height = float(texture->GetGLHeight());
        }
        if (width <= 0.0f || height <= 0.0f)
            return;
        const Vector4f& t = m_RD.uvTransform;
        // Position to pixel, then pixel to fraction: a vertex at -0.16 with scale 100 and shift 80
        // lies at pixel 64, which is 0.25 of a texture 256 wide.
        for (SpriteVertex& v : m_RD.vertices)
            v.uv = Vector2f((t.x * v.position.x + t.y) / width, (t.z * v.position.y + t.w) / height);
    }
    m_UVsDirty = false;
}

// Uses the full rectangle, not the tight mesh, so trimming does not change the box. With width 64,
// offset -32 and 64 pixels per unit, x runs from offsetX to offsetX + 1. A scale of 0 counts as 1
// to avoid dividing by zero.
AABB Sprite::GetBounds(float offsetX, float offsetY) const
{
    const float p = m_PixelsToUnits != 0.0f ? m_PixelsToUnits : 1.0f;
    const float ox = m_Offset.x, oy = m_Offset.y;
    const float x0 = offsetX - (m_Rect.width / 2 + ox) / p, x1 = offsetX + (m_Rect.width / 2 - ox) / p;
    const float y0 = offsetY - (m_Rect.height / 2 + oy) / p, y1 = offsetY + (m_Rect.height / 2 - oy) / p;
    // A mirrored sprite (negative size or scale) still gets a box with
    // non-negative extents, or culling would drop it.
    const Vector3f mn(std::min(x0, x1), std::min(y0, y1), -0.1f);
    const Vector3f mx(std::max(x0, x1), std::max(y0, y1), 0.1f);
    return AABB((mn + mx) * 0.5f, (mx - mn) * 0.5f);
}

// Resolving the reference is avoided while its ID is unchanged and no object has been deleted
// since; the deletion serial keeps a dangling pointer from being returned.
const Texture2D* Sprite::UVTexture() const
{
    const int id = m_RD.texture.GetInstanceID();
    const unsigned deleted = Object::GetDeletedObjectSerial();
    if (m_UVTexture != nullptr && id == m_UVTextureID && deleted == m_UVTextureDeletedSerial)
        return m_UVTexture;
    // Not kept while there is none: a reference to an object not loaded yet
    // finds it once it is.
    m_UVTexture = m_RD.texture;
    m_UVTextureID = id;
    m_UVTextureDeletedSerial = deleted;
    return m_UVTexture;
}

Vector4f Sprite::OuterUV(const Texture2D* texture) const
{
    if (texture == nullptr || texture->GetGLWidth() <= 0 || texture->GetGLHeight() <= 0)
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const float W = float(texture->GetGLWidth()), H = float(texture->GetGLHeight());
    const Rectf& r = m_RD.textureRect;
    return Vector4f(r.x / W, r.y / H, (r.x + r.width) / W, (r.y + r.height) / H);
}

// The border is measured from the full rectangle, so the trimmed margins are taken out of it. With
// a rectangle 64 wide at 0, a used area from 3 to 61 and borders of 8, the left edge is 3 + 8 - 3
// = 8 and the right is 61 - (8 - 3) = 56.
Vector4f Sprite::InnerUV(const Texture2D* texture) const
{
    if (texture == nullptr || texture->GetGLWidth() <= 0 || texture->GetGLHeight() <= 0)
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const float W = float(texture->GetGLWidth()), H = float(texture->GetGLHeight());
    const Rectf& r = m_RD.textureRect;
    const float ox = m_RD.textureRectOffset.x, oy = m_RD.textureRectOffset.y;
    const float l = m_Border.x, b = m_Border.y, rt = m_Border.z, t = m_Border.w;
    return Vector4f((r.x + l - ox) / W, (r.y + b - oy) / H, (r.x + r.width - (rt - (m_Rect.width - (r.width + ox)))) / W,
                    (r.y + r.height - (t - (m_Rect.height - (r.height + oy)))) / H);
}

// Keyed on the device size, with 0 by 0 standing for no texture, so the values are redone when a
// texture appears or is resized.
const Sprite::KeptUVs& Sprite::UVs() const
{
    const Texture2D* texture = UVTexture();
    const int width = texture != nullptr ? texture->GetGLWidth() : 0;
    const int height = texture != nullptr ? texture->GetGLHeight() : 0;
    if (!m_KeptUVs.valid || width != m_KeptUVs.width || height != m_KeptUVs.height)
    {
        m_KeptUVs.outer = OuterUV(texture);
        m_KeptUVs.inner = InnerUV(texture);
        m_KeptUVs.width = width;
        m_KeptUVs.height = height;
        m_KeptUVs.valid = true;
    }
    return m_KeptUVs;
}

Vector4f Sprite::GetOuterUV() const { return UVs().outer; }

Vector4f Sprite::GetInnerUV() const { return UVs().inner; }

void Sprite::GetSlicingData(SlicingData& out) const
{
    const KeptUVs& uvs = UVs();
    out.rect = m_Rect;
    out.border = m_Border;
    out.outerUV = uvs.outer;
    out.innerUV = uvs.inner;
    out.padding = GetPadding();
    out.pixelsToUnits = m_PixelsToUnits;
}

// The trimmed margins as left, bottom, right, top: a used area 58 wide at offset 3 in a rectangle
// 64 wide leaves 3 on each side.
Vector4f Sprite::GetPadding() const
{
    const Rectf& r = m_RD.textureRect;
    const Vector2f& o = m_RD.textureRectOffset;
    return Vector4f(o.x, o.y, m_Rect.width - (o.x + r.width), m_Rect.height - (o.y + r.height));
}

// The cast relies on the search by kClassID returning only sprites.
void Sprite::MarkAllSpritesDirty()
{
    std::vector<Object*> sprites;
    Object::FindObjectsOfType(kClassID, &sprites, false);
    for (Object* object : sprites)
        static_cast<Sprite*>(object)->MarkUVsDirty();
}
