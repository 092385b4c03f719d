/*
 * Turns a sprite and a rect into quads for the UI renderer, and answers layout sizes and alpha hit
 * tests for the same sprite. OnFillVBO picks a generator by m_Type, and the generators share
 * get_overrideSprite, GetAdjustedBorders and the scale from units to sprite pixels. Sliced sprites
 * have a second route, FillRendererDirectly, which writes the same cells straight to a
 * CanvasRenderer. Radial fills work in static scratch arrays that StaticConstruct must have made
 * first. RegisterImageClass clears those arrays and exposes the fields, enumerations and methods
 * to scripts.
 */
#include "Libraries/UI/Image.h"
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string>
#include "Libraries/UI/UIScriptSupport.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Player/ApplicationApi.h"

namespace TevloEngine::UI
{
namespace
{
using Support::Virtual;
// Bounds the vertices of a tiled image: the centre is at most about 100 by 100 quads, however
// small the sprite or large the rect.
constexpr int32_t kMaxTilesPerAxis = 100;

// The tiles of one row or column, each cut at the span's end with its UV
// cut in the same proportion. A tile smaller than the rounding step of its
// position (a span of a few ulps split in a hundred) would never move the
// edge, so a step that does not advance, or one past the tile limit,
// closes the run at the span's end instead of repeating for ever.
struct TileRun
{
    TileRun(float start, float end, float tile, float uvMin, float uvMax)
        : m_At(start), m_End(end), m_Tile(tile), m_UvMin(uvMin), m_UvMax(uvMax)
    {
    }
    // Gives the next tile in from, to and uvTo, or false once the end is reached. With start 0,
    // end 25 and tile 10 the runs are 0 to 10, 10 to 20 and 20 to 25, the last with uvTo halfway
    // between the UV ends. An empty or reversed span gives no tile.
    bool Next()
    {
        // Written as a negated less-than so that a bound that is not a number ends the run as
        // well.
        if (!(m_At < m_End))
            return false;
        from = m_At;
        to = m_At + m_Tile;
        uvTo = m_UvMax;
        if (to > m_End)
        {
            // Must come before to is pulled back to the end, because the proportion needs the
            // uncut length of the tile.
            uvTo = m_UvMin + (m_UvMax - m_UvMin) * (m_End - from) / (to - from);
            to = m_End;
        }
        else if (!(to > from) || ++m_Steps > kMaxTilesPerAxis)
            to = m_End;
        m_At = to;
        return true;
    }
    float from = 0.0f, to = 0.0f, uvTo = 0.0f;

private:
    float m_At, m_End, m_Tile, m_UvMin, m_UvMax;
    int32_t m_Steps = 0;
};

void Emit(UIVertexList* vbo, Color32 color, const Vector2* xy, const Vector2* uv) { AddQuadVertices(vbo, color, xy, uv); }

// The corner order is lower left, upper left, upper right, lower right. Corners uses the same
// order, and the radial code counts on it when it names a corner by index.
void AddQuad(UIVertexList* vbo, Color32 color, Vector2 posMin, Vector2 posMax, Vector2 uvMin, Vector2 uvMax)
{
    const Vector2 xy[4] = {{posMin.x, posMin.y}, {posMin.x, posMax.y}, {posMax.x, posMax.y}, {posMax.x, posMin.y}};
    const Vector2 uv[4] = {{uvMin.x, uvMin.y}, {uvMin.x, uvMax.y}, {uvMax.x, uvMax.y}, {uvMax.x, uvMin.y}};
    Emit(vbo, color, xy, uv);
}

Vector4 Div(Vector4 v, float d)
{
#if defined(__SSE2__)
    // The same four divisions, in one instruction.
    static_assert(sizeof(Vector4) == 4 * sizeof(float));
    // The unaligned load and store are needed because neither the vector nor this array is
    // promised to sit on a 16-byte boundary.
    float lanes[4];
    _mm_storeu_ps(lanes, _mm_div_ps(_mm_loadu_ps(&v.x), _mm_set1_ps(d)));
    return {lanes[0], lanes[1], lanes[2], lanes[3]};
#else
    return {v.x / d, v.y / d, v.z / d, v.w / d};
#endif
}
float Lerp(float a, float b, float t) { return Mathf::Lerp(a, b, t); }

// Cuts a quad in place by a ray from p[corner], whose direction is c along x and s along y.
// Without invert the part next to the corner's horizontal edge stays, with invert the part next to
// its vertical edge. RadialCut runs it once on positions and once on UVs, so the texture is cut,
// not squeezed.
void CutPoints(Vector2* p, float c, float s, bool invert, int32_t corner)
{
    // Going round the quad, i2 is the corner opposite the pivot, while i1 and i3 are its
    // neighbours.
    const int32_t i1 = (corner + 1) % 4, i2 = (corner + 2) % 4, i3 = (corner + 3) % 4;
    // Dividing by the larger part stretches the ray until it meets the far side of the quad. At 30
    // degrees c is 0.866 and s 0.5, which become 1 and 0.577: on a unit square the ray leaves
    // through the vertical side at height 0.577.
    if (c > s)
    {
        s /= c;
        c = 1.0f;
    }
    else if (s > c)
    {
        c /= s;
        s = 1.0f;
    }
    else
        c = s = 1.0f;
    // The tests below compare the scaled values, as the cut of one piece does.
    if ((corner & 1) == 0)
    {
        // The ray leaves through the far vertical side, so the kept part is a triangle. Two of the
        // four points are put on the same spot to keep the quad format: for corner 0 and s of
        // 0.577 both p[1] and p[2] end at (1, 0.577).
        if (c > s && !invert)
        {
            p[i1].y = Lerp(p[corner].y, p[i2].y, s);
            p[i2].y = p[i1].y;
        }
        else if (s > c && invert)
        {
            p[i2].x = Lerp(p[corner].x, p[i2].x, c);
            p[i3].x = p[i2].x;
        }
        // Moves the remaining neighbour onto the ray. The coordinate of p[i2] read here is the one
        // the block above leaves alone, so the order of the two steps does no harm.
        if (invert)
            p[i3].y = Lerp(p[corner].y, p[i2].y, s);
        else
            p[i1].x = Lerp(p[corner].x, p[i2].x, c);
    }
    else
    {
        // For an odd corner i1 lies along the horizontal edge and i3 along the vertical one, the
        // reverse of an even corner, so the two neighbours swap roles.
        if (c > s && !invert)
        {
            p[i2].y = Lerp(p[corner].y, p[i2].y, s);
            p[i3].y = p[i2].y;
        }
        else if (s > c && invert)
        {
            p[i1].x = Lerp(p[corner].x, p[i2].x, c);
            p[i2].x = p[i1].x;
        }
        if (invert)
            p[i1].y = Lerp(p[corner].y, p[i2].y, s);
        else
            p[i3].x = Lerp(p[corner].x, p[i2].x, c);
    }
}

// Expands two opposite corners, v.x, v.y and v.z, v.w, into four points with matching UVs. All
// eight entries are overwritten, which wipes the cut of the piece before.
void Corners(Vector2* xy, Vector2* uv, Vector4 v, float tx0, float ty0, float tx1, float ty1)
{
    xy[0] = {v.x, v.y};
    xy[1] = {v.x, v.w};
    xy[2] = {v.z, v.w};
    xy[3] = {v.z, v.y};
    uv[0] = {tx0, ty0};
    uv[1] = {tx0, ty1};
    uv[2] = {tx1, ty1};
    uv[3] = {tx1, ty0};
}

// The scratch arrays live in static fields the collector does not scan: a
// pinned handle keeps each alive.
ScriptArrayOf<Vector2>* NewScratch()
{
    auto* points = static_cast<ScriptArrayOf<Vector2>*>(ScriptArrayNew(ScriptClassSlot<Vector2>::klass, 4));
    if (points == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the vertex scratch arrays could not be made");
    // The handle is not kept, so nothing here releases the array. Pinning also keeps the pointers
    // taken with Data() in place while a quad is being cut.
    ScriptGCHandleNew(points, true);
    return points;
}

bool Finite(float f) { return std::isfinite(f); }
} // namespace

namespace
{
// One axis of GetAdjustedBorders.
inline void AdjustAxis(float size, float& low, float& high)
{
    // Shrinks two opposite borders by one factor when they do not fit: 30 and 10 in a size of 20
    // become 15 and 5. Borders that fit are left alone, and the test against 0 guards the
    // division.
    const float combined = low + high;
    if (size < combined && combined != 0.0f)
    {
        const float ratio = size / combined;
        low *= ratio;
        high *= ratio;
    }
}
} // namespace

// Both vectors hold left, bottom, right, top in x, y, z, w. Border and rect must be in the same
// units, so callers divide the sprite's border by the pixels per unit first.
Vector4 GetAdjustedBorders(Vector4 border, Rect rect)
{
    AdjustAxis(rect.m_Width, border.x, border.z);
    AdjustAxis(rect.m_Height, border.y, border.w);
    return border;
}

// Cuts a quarter-turn piece so that the share fill remains, swept round the given corner. Returns
// false when there is too little to draw, and the caller then emits nothing; the arrays are
// untouched in that case.
bool RadialCut(Vector2* xy, Vector2* uv, float fill, bool invert, int32_t corner)
{
    if (fill < 0.001f)
        return false;
    // Clockwise from an even corner starts at its vertical edge, but from an odd corner at its
    // horizontal one. CutPoints thinks in edges, not in turning directions, so the flag is flipped
    // for odd corners.
    if ((corner & 1) == 1)
        invert = !invert;
    // A full piece stays whole without trigonometry. The inverted case needs no such exit: its
    // angle becomes 0, which leaves the points where they are.
    if (!invert && fill > 0.999f)
        return true;
    float angle = Mathf::Clamp01(fill);
    if (invert)
        angle = 1.0f - angle;
    // Scales 0 to 1 to a quarter turn in radians.
    angle *= 1.5707964f;
    const float c = std::cos(angle), s = std::sin(angle);
    CutPoints(xy, c, s, invert, corner);
    CutPoints(uv, c, s, invert, corner);
    return true;
}

ScriptArrayOf<Vector2>* Image::s_VertScratch = nullptr;
ScriptArrayOf<Vector2>* Image::s_UVScratch = nullptr;
ScriptArrayOf<Vector2>* Image::s_Xy = nullptr;
ScriptArrayOf<Vector2>* Image::s_Uv = nullptr;

// Makes just the arrays that are still null, so it can run both as the script class's static
// constructor and before each filled quad. Once RegisterImageClass has cleared the pointers, the
// next call makes new arrays.
void Image::StaticConstruct()
{
    if (s_VertScratch == nullptr)
        s_VertScratch = NewScratch();
    if (s_UVScratch == nullptr)
        s_UVScratch = NewScratch();
    if (s_Xy == nullptr)
        s_Xy = NewScratch();
    if (s_Uv == nullptr)
        s_Uv = NewScratch();
}

// The base part is set up first. The defaults give a plain, fully filled image, and a threshold of
// 1 makes IsRaycastLocationValid accept every point without reading the texture.
void Image::Construct()
{
    MaskableGraphic::Construct();
    m_Type = Simple;
    m_FillCenter = true;
    m_FillMethod = Radial360;
    m_FillAmount = 1.0f;
    m_FillClockwise = true;
    m_FillOrigin = 0;
    m_EventAlphaThreshold = 1.0f;
}

// The sprite decides the texture, the vertices and the preferred size, so everything is marked
// dirty here, while the drawing options below mark just the vertices.
void Image::set_sprite(Sprite* value)
{
    if (SetPropertyUtility::SetClass(m_Sprite, value))
        SetAllDirtyVirtual();
}

// Gives the sprite actually shown. The result can still be null or a dead object when neither
// field holds a live sprite, so callers test it with op_Implicit before use.
Sprite* Image::get_overrideSprite()
{
    // Most images have no override: none is answered without the engine's
    // comparison.
    return m_OverrideSprite != nullptr && Object::op_Implicit(m_OverrideSprite) ? m_OverrideSprite : m_Sprite;
}

// Leaves m_Sprite alone, so setting null brings the ordinary sprite back.
void Image::set_overrideSprite(Sprite* value)
{
    if (SetPropertyUtility::SetClass(m_OverrideSprite, value))
        SetAllDirtyVirtual();
}

void Image::set_type(Type value)
{
    if (SetPropertyUtility::SetStruct(m_Type, value))
        Virtual<&Graphic::SetVerticesDirty>(this);
}
void Image::set_preserveAspect(bool value)
{
    if (SetPropertyUtility::SetStruct(m_PreserveAspect, value))
        Virtual<&Graphic::SetVerticesDirty>(this);
}
void Image::set_fillCenter(bool value)
{
    if (SetPropertyUtility::SetStruct(m_FillCenter, value))
        Virtual<&Graphic::SetVerticesDirty>(this);
}
void Image::set_fillMethod(FillMethod value)
{
    if (SetPropertyUtility::SetStruct(m_FillMethod, value))
    {
        Virtual<&Graphic::SetVerticesDirty>(this);
        // An origin number names a different side or corner under each method, so the old one is
        // not carried over.
        m_FillOrigin = 0;
    }
}
// Accepts any number and stores it within 0 to 1. A value that is not a number is ignored and the
// amount stays as it was.
void Image::set_fillAmount(float value)
{
    if (!Finite(value) && value == value)
        value = Mathf::Clamp01(value); // an infinity clamps to its end
    // Only a value that is not a number differs from itself.
    if (value != value)
        return;
    if (SetPropertyUtility::SetStruct(m_FillAmount, Mathf::Clamp01(value)))
        Virtual<&Graphic::SetVerticesDirty>(this);
}
void Image::set_fillClockwise(bool value)
{
    if (SetPropertyUtility::SetStruct(m_FillClockwise, value))
        Virtual<&Graphic::SetVerticesDirty>(this);
}
void Image::set_fillOrigin(int32_t value)
{
    // Accepts 0 to 3 under every method. Horizontal and Vertical know two ends, and
    // GenerateFilledSprite draws any origin but 1 as 0 for them.
    if (value < 0 || value > 3)
        value = 0;
    if (SetPropertyUtility::SetStruct(m_FillOrigin, value))
        Virtual<&Graphic::SetVerticesDirty>(this);
}

// Without a live sprite the white texture is used, which lets the plain quad show the bare colour.
Texture* Image::get_mainTexture()
{
    Sprite* sprite = get_overrideSprite();
    return Object::op_Implicit(sprite) ? static_cast<Texture*>(sprite->get_texture()) : s_WhiteTexture;
}

bool Image::get_hasBorder()
{
    Sprite* sprite = get_overrideSprite();
    if (!Object::op_Implicit(sprite))
        return false;
    const Vector4 b = sprite->get_border();
    // The sum of squares is above 0 as soon as one side is set. SlicedCellsOf repeats this test on
    // its own query, so the two have to agree on what counts as a border.
    return b.x * b.x + b.y * b.y + b.z * b.z + b.w * b.w > 0.0f;
}

// The number of sprite pixels in one canvas unit. A sprite of 200 pixels per unit on a canvas with
// a reference of 100 gives 2, so 64 sprite pixels cover 32 units. Both parts count as 100 when
// their object is absent, and the scale comes from m_Sprite even while an override is shown.
float Image::get_pixelsPerUnit()
{
    float spritePixelsPerUnit = 100.0f;
    if (Object::op_Implicit(m_Sprite))
        spritePixelsPerUnit = m_Sprite->get_pixelsPerUnit();
    float referencePixelsPerUnit = 100.0f;
    if (Canvas* c = get_canvas(); Object::op_Implicit(c))
        referencePixelsPerUnit = c->get_referencePixelsPerUnit();
    return spritePixelsPerUnit / referencePixelsPerUnit;
}

// Loaded values do not pass through the setters, so their ranges are restored here. This is
// stricter than set_fillOrigin: an origin of 2 or 3 becomes 0 under Horizontal and Vertical.
void Image::OnAfterDeserialize()
{
    if (m_FillOrigin < 0 || ((m_FillMethod == Horizontal || m_FillMethod == Vertical) && m_FillOrigin > 1) || m_FillOrigin > 3)
        m_FillOrigin = 0;
    // Clamping cannot be relied on to repair a value that is not a number, so that case is picked
    // out first and becomes a full image.
    m_FillAmount = m_FillAmount == m_FillAmount ? Mathf::Clamp(m_FillAmount, 0.0f, 1.0f) : 1.0f;
    if (m_EventAlphaThreshold != m_EventAlphaThreshold)
        m_EventAlphaThreshold = 1.0f;
}

void Image::SetNativeSize()
{
    Sprite* sprite = get_overrideSprite();
    if (!Object::op_Implicit(sprite))
        return;
    const Rect r = sprite->get_rect();
    const float ppu = get_pixelsPerUnit();
    RectTransform* rt = ScriptNullCheck(get_rectTransform());
    // sizeDelta is measured relative to the distance between the anchors. Bringing them together
    // first makes it the size itself: a 64 by 32 sprite at 2 pixels per unit becomes 32 by 16.
    rt->set_anchorMax(rt->get_anchorMin());
    rt->set_sizeDelta({r.m_Width / ppu, r.m_Height / ppu});
    SetAllDirtyVirtual();
}

void Image::OnFillVBO(UIVertexList* vbo)
{
    // Without a live sprite the base class draws its own fill, and m_Type has no effect.
    if (!Object::op_Implicit(get_overrideSprite()))
    {
        Graphic::OnFillVBO(vbo);
        return;
    }
    switch (m_Type)
    {
    case Simple: GenerateSimpleSprite(vbo, m_PreserveAspect); break;
    case Sliced: GenerateSlicedSprite(vbo); break;
    case Tiled: GenerateTiledSprite(vbo); break;
    case Filled: GenerateFilledSprite(vbo, m_PreserveAspect); break;
    }
}

// Returns the lower left corner in x, y and the upper right in z, w, in the local space of the
// rect. The sprite's padding is left out of the drawn area in proportion: a sprite 100 wide with
// padding 10 left and 20 right covers 20 to 160 of a rect from 0 to 200.
Vector4 Image::GetDrawingDimensions(bool shouldPreserveAspect)
{
    Sprite* sprite = get_overrideSprite();
    Vector4 padding{0, 0, 0, 0};
    Vector2 size{0, 0};
    if (Object::op_Implicit(sprite))
    {
        padding = Sprites::DataUtility::GetPadding(sprite);
        const Rect sr = sprite->get_rect();
        size = {sr.m_Width, sr.m_Height};
    }
    Rect r = GetPixelAdjustedRect();
    const int32_t w = Mathf::RoundToInt(size.x), h = Mathf::RoundToInt(size.y);
    // A sprite less than half a pixel wide has no padding to speak of.
    Vector4 f{0, 0, 1, 1};
    if (w != 0)
    {
        f.x = padding.x / float(w);
        f.z = (float(w) - padding.z) / float(w);
    }
    if (h != 0)
    {
        f.y = padding.y / float(h);
        f.w = (float(h) - padding.w) / float(h);
    }
    // The zero tests protect the two divisions below; a flat sprite or rect simply fills the rect.
    if (shouldPreserveAspect && size.x * size.x + size.y * size.y > 0.0f && size.y != 0.0f && r.m_Height != 0.0f)
    {
        const float spriteRatio = size.x / size.y;
        const float rectRatio = r.m_Width / r.m_Height;
        const Vector2 pivot = get_rectTransform()->get_pivot();
        // The rect shrinks along the axis that has room to spare, and the pivot decides how the
        // freed space is shared. A 2 to 1 sprite in a 100 by 100 rect gets height 50, and with a
        // pivot of 0.5 it moves up by 25.
        if (spriteRatio > rectRatio)
        {
            const float before = r.m_Height;
            r.m_Height = r.m_Width / spriteRatio;
            r.m_YMin += (before - r.m_Height) * pivot.y;
        }
        else
        {
            const float before = r.m_Width;
            r.m_Width = r.m_Height * spriteRatio;
            r.m_XMin += (before - r.m_Width) * pivot.x;
        }
    }
    // The padding fractions apply to the rect after the aspect correction, so the padding keeps
    // the sprite's own proportions too.
    return {r.m_XMin + r.m_Width * f.x, r.m_YMin + r.m_Height * f.y, r.m_XMin + r.m_Width * f.z, r.m_YMin + r.m_Height * f.w};
}

// Also serves GenerateSlicedSprite when there is no border to slice by. The outer UVs match the
// area without padding that GetDrawingDimensions returns.
void Image::GenerateSimpleSprite(UIVertexList* vbo, bool preserveAspect)
{
    const Vector4 v = GetDrawingDimensions(preserveAspect);
    Sprite* sprite = get_overrideSprite();
    const Vector4 uv = Object::op_Implicit(sprite) ? Sprites::DataUtility::GetOuterUV(sprite) : Vector4{0, 0, 0, 0};
    AddQuad(vbo, Color32::FromColor(m_Color), {v.x, v.y}, {v.z, v.w}, {uv.x, uv.y}, {uv.z, uv.w});
}

// Works out the four x and four y lines of the nine cells with their UVs. Returns false, with
// cells untouched, when the sprite has no border. The sprite must be live. A null rect means the
// graphic's own rect is looked up, otherwise the given one is pixel adjusted.
bool Image::SlicedCellsOf(Sprite* sprite, SlicedCells& cells, const Rect* rect)
{
    // The sprite's border, UVs, padding and scale in one query.
    Sprites::SpriteSlicing data;
    Sprites::DataUtility::Internal_GetSlicing(sprite, &data);
    const Vector4 spriteBorder = data.border;
    if (!(spriteBorder.x * spriteBorder.x + spriteBorder.y * spriteBorder.y + spriteBorder.z * spriteBorder.z + spriteBorder.w * spriteBorder.w > 0.0f))
        return false;
    // pixelsPerUnit and GetPixelAdjustedRect over the canvas found once;
    // the scale is m_Sprite's, which the query answered when it is the
    // sprite shown.
    Canvas* canvas = get_canvas();
    bool pixelPerfect = false;
    float referencePixelsPerUnit = 100.0f;
    if (Object::op_Implicit(canvas))
        canvas->INTERNAL_GetGraphicSettings(&pixelPerfect, &referencePixelsPerUnit);
    float spritePixelsPerUnit = 100.0f;
    if (sprite == m_Sprite)
        spritePixelsPerUnit = data.pixelsPerUnit;
    else if (Object::op_Implicit(m_Sprite))
        spritePixelsPerUnit = m_Sprite->get_pixelsPerUnit();
    const float ppu = spritePixelsPerUnit / referencePixelsPerUnit;
    const Vector4 padding = Div(data.padding, ppu);
    const Rect r = rect != nullptr ? PixelAdjustedRectOn(canvas, pixelPerfect, *rect) : PixelAdjustedRectOn(canvas, pixelPerfect);
    const Vector4 border = GetAdjustedBorders(Div(spriteBorder, ppu), r);
    const Vector4 outer = data.outerUV, inner = data.innerUV;
    // The values are filled in by position, so their order must follow the fields of SlicedCells.
    // A rect 100 wide starting at -50, with borders of 10 and no padding, gives the x lines -50,
    // -40, 40 and 50.
    cells = SlicedCells{
        {padding.x + r.m_XMin, border.x + r.m_XMin, (r.m_Width - border.z) + r.m_XMin, (r.m_Width - padding.z) + r.m_XMin},
        {padding.y + r.m_YMin, border.y + r.m_YMin, (r.m_Height - border.w) + r.m_YMin, (r.m_Height - padding.w) + r.m_YMin},
        {outer.x, inner.x, inner.z, outer.z},
        {outer.y, inner.y, inner.w, outer.w},
        VertexColor(m_Color),
        m_FillCenter,
    };
    return true;
}

void Image::GenerateSlicedSprite(UIVertexList* vbo)
{
    Sprite* sprite = get_overrideSprite();
    SlicedCells cells;
    if (Object::op_Implicit(sprite) && SlicedCellsOf(sprite, cells, nullptr))
        AddSlicedQuads(vbo, cells);
    else
        GenerateSimpleSprite(vbo, false);
}

// Does the work of OnFillVBO for sliced sprites without a vertex list in between. The graphic must
// be an Image, as the cast is unchecked. False is returned before the renderer is touched, for any
// other type, a dead sprite or one without a border. The cells come from SlicedCellsOf on both
// routes, so changes to their geometry belong there.
bool Image::FillRendererDirectly(Graphic* graphic, CanvasRenderer* renderer, const Rect& rect)
{
    auto* self = static_cast<Image*>(graphic);
    if (self->m_Type != Sliced)
        return false;
    Sprite* sprite = self->get_overrideSprite();
    SlicedCells cells;
    if (!Object::op_Implicit(sprite) || !self->SlicedCellsOf(sprite, cells, &rect))
        return false;
    // No room may be given for the vertices. The write is then skipped, but VerticesWritten still
    // closes the request and the fill counts as done.
    if (UIVertex* out = renderer->VerticesToWrite(cells.VertexCount()))
        WriteSlicedQuads(out, cells);
    renderer->VerticesWritten();
    return true;
}

// Repeats the part of the sprite inside its borders over the middle of the rect. The edges repeat
// along their length and the four corners are drawn once. Positions are worked out from the rect's
// lower left corner and shifted by add.
void Image::GenerateTiledSprite(UIVertexList* vbo)
{
    Sprite* sprite = get_overrideSprite();
    Vector4 outer{0, 0, 0, 0}, inner{0, 0, 0, 0}, border{0, 0, 0, 0};
    Vector2 spriteSize{100, 100};
    if (Object::op_Implicit(sprite))
    {
        outer = Sprites::DataUtility::GetOuterUV(sprite);
        inner = Sprites::DataUtility::GetInnerUV(sprite);
        border = sprite->get_border();
        const Rect sr = sprite->get_rect();
        spriteSize = {sr.m_Width, sr.m_Height};
    }
    const Rect r = GetPixelAdjustedRect();
    const float ppu = get_pixelsPerUnit();
    // Uses the border still in sprite pixels, so it must come before border is scaled and fitted
    // below. A sprite 64 wide with borders of 8 at 2 pixels per unit gives a tile 24 wide.
    float tileWidth = (spriteSize.x - border.x - border.z) / ppu;
    float tileHeight = (spriteSize.y - border.y - border.w) / ppu;
    border = GetAdjustedBorders(Div(border, ppu), r);
    const Vector2 uvMin{inner.x, inner.y}, uvMax{inner.z, inner.w};
    const float xMin = border.x, xMax = r.m_Width - border.z, yMin = border.y, yMax = r.m_Height - border.w;
    // At most 100 tiles per row and column; a tile of no size over a span
    // becomes span / 100 as well.
    if (xMax - xMin > tileWidth * kMaxTilesPerAxis || yMax - yMin > tileHeight * kMaxTilesPerAxis)
    {
        // Both sizes are replaced together when either span is over the limit, so the centre keeps
        // to the limit on both axes.
        tileWidth = (xMax - xMin) / kMaxTilesPerAxis;
        tileHeight = (yMax - yMin) / kMaxTilesPerAxis;
    }
    const Color32 color = Color32::FromColor(m_Color);
    const Vector2 at{r.m_XMin, r.m_YMin};
    auto add = [&](float x1, float y1, float x2, float y2, Vector2 a, Vector2 b) {
        AddQuad(vbo, color, {x1 + at.x, y1 + at.y}, {x2 + at.x, y2 + at.y}, a, b);
    };
    // A size of 0 or less at this point means that the borders leave no span on that axis, so
    // there is nothing to repeat along it.
    const bool rows = tileHeight > 0.0f, columns = tileWidth > 0.0f;
    if (m_FillCenter && rows && columns)
        for (TileRun y(yMin, yMax, tileHeight, uvMin.y, uvMax.y); y.Next();)
            for (TileRun x(xMin, xMax, tileWidth, uvMin.x, uvMax.x); x.Next();)
                add(x.from, y.from, x.to, y.to, uvMin, {x.uvTo, y.uvTo});
    if (!get_hasBorder())
        return;
    if (rows)
        for (TileRun y(yMin, yMax, tileHeight, uvMin.y, uvMax.y); y.Next();)
        {
            // The left and right edges stretch across the border's width and repeat upwards. Their
            // UVs run between the outer and inner edge across, and are cut with the tile along the
            // run.
            add(0, y.from, xMin, y.to, {outer.x, uvMin.y}, {uvMin.x, y.uvTo});
            add(xMax, y.from, r.m_Width, y.to, {uvMax.x, uvMin.y}, {outer.z, y.uvTo});
        }
    if (columns)
        for (TileRun x(xMin, xMax, tileWidth, uvMin.x, uvMax.x); x.Next();)
        {
            add(x.from, 0, x.to, yMin, {uvMin.x, outer.y}, {x.uvTo, uvMin.y});
            add(x.from, yMax, x.to, r.m_Height, {uvMin.x, uvMax.y}, {x.uvTo, outer.w});
        }
    add(0, 0, xMin, yMin, {outer.x, outer.y}, {uvMin.x, uvMin.y});
    add(xMax, 0, r.m_Width, yMin, {uvMax.x, outer.y}, {outer.z, uvMin.y});
    add(0, yMax, xMin, r.m_Height, {outer.x, uvMax.y}, {uvMin.x, outer.w});
    add(xMax, yMax, r.m_Width, r.m_Height, {uvMax.x, uvMax.y}, {outer.z, outer.w});
}

// Draws the share m_FillAmount of the sprite. Straight fills shorten the quad and its UVs
// together, while radial fills split it into pieces that RadialCut trims one by one. Every piece
// goes through the shared scratch arrays, so it has to be emitted before the next one is set up.
void Image::GenerateFilledSprite(UIVertexList* vbo, bool preserveAspect)
{
    if (m_FillAmount < 0.001f)
        return;
    Vector4 v = GetDrawingDimensions(preserveAspect);
    Sprite* sprite = get_overrideSprite();
    const Vector4 outer = Object::op_Implicit(sprite) ? Sprites::DataUtility::GetOuterUV(sprite) : Vector4{0, 0, 0, 0};
    float tx0 = outer.x, ty0 = outer.y, tx1 = outer.z, ty1 = outer.w;
    const float amount = m_FillAmount;
    // Origins out of range were stored as 0; loaded ones too.
    const int32_t origin = m_FillOrigin >= 0 && m_FillOrigin <= 3 ? m_FillOrigin : 0;
    if (m_FillMethod == Horizontal || m_FillMethod == Vertical)
    {
        if (m_FillMethod == Horizontal)
        {
            // Taking the same share of the positions and of the UVs reveals the picture instead of
            // squeezing it. An amount of 0.25 over 0 to 200 keeps 0 to 50, or 150 to 200 with
            // origin 1.
            const float fill = (v.z - v.x) * amount, uvFill = (tx1 - tx0) * amount;
            if (origin == 1)
            {
                v.x = v.z - fill;
                tx0 = tx1 - uvFill;
            }
            else
            {
                v.z = v.x + fill;
                tx1 = tx0 + uvFill;
            }
        }
        else
        {
            const float fill = (v.w - v.y) * amount, uvFill = (ty1 - ty0) * amount;
            if (origin == 1)
            {
                v.y = v.w - fill;
                ty0 = ty1 - uvFill;
            }
            else
            {
                v.w = v.y + fill;
                ty1 = ty0 + uvFill;
            }
        }
    }
    const Color32 color = Color32::FromColor(m_Color);
    // The piece's corners and their UVs go through the class's scratch
    // arrays; the quad is written from them.
    StaticConstruct();
    Vector2* xy = s_Xy->Data();
    Vector2* uv = s_Uv->Data();
    Corners(xy, uv, v, tx0, ty0, tx1, ty1);
    // Straight fills are already cut, and a full radial fill is the whole quad, so both go on to
    // the single Emit at the end.
    if (amount < 1.0f && m_FillMethod != Horizontal && m_FillMethod != Vertical)
    {
        // Sets the scratch corners to a part of the quad, given as fractions of its width and
        // height. It reads v and the UV bounds, which no cut changes, so each piece starts whole.
        auto piece = [&](float xa, float xb, float ya, float yb) {
            Corners(xy, uv, {Lerp(v.x, v.z, xa), Lerp(v.y, v.w, ya), Lerp(v.x, v.z, xb), Lerp(v.y, v.w, yb)}, Lerp(tx0, tx1, xa),
                Lerp(ty0, ty1, ya), Lerp(tx0, tx1, xb), Lerp(ty0, ty1, yb));
        };
        if (m_FillMethod == Radial90)
        {
            // The whole quad is one quarter-turn piece, and the origin is directly the index of
            // the corner it turns round.
            if (RadialCut(xy, uv, amount, m_FillClockwise, origin))
                Emit(vbo, color, xy, uv);
            return;
        }
        if (m_FillMethod == Radial180)
        {
            for (int32_t side = 0; side < 2; ++side)
            {
                // Origins 0 and 2 split the quad into left and right halves, 1 and 3 into upper
                // and lower ones. odd swaps the halves for origins 2 and 3, so that side 0 is the
                // half a clockwise fill enters first.
                const int32_t odd = origin > 1 ? 1 : 0;
                if (origin == 0 || origin == 2)
                    side == odd ? piece(0, 0.5f, 0, 1) : piece(0.5f, 1, 0, 1);
                else
                    side == odd ? piece(0, 1, 0.5f, 1) : piece(0, 1, 0, 0.5f);
                // The halves fill one after the other. At 0.75 clockwise side 0 gets 1.5, clamped
                // to 1, and side 1 gets 0.5.
                const float value = amount * 2.0f - float(m_FillClockwise ? side : 1 - side);
                // The corner picked is the one where the origin's edge midpoint lies. For origin 0
                // that is corner 3 of the left half and corner 0 of the right half, both at the
                // bottom centre.
                if (RadialCut(xy, uv, Mathf::Clamp01(value), m_FillClockwise, (side + origin + 3) % 4))
                    Emit(vbo, color, xy, uv);
            }
            return;
        }
        if (m_FillMethod == Radial360)
        {
            for (int32_t corner = 0; corner < 4; ++corner)
            {
                // The quarters follow the corner order of the quad, starting at the lower left and
                // going clockwise.
                const float xa = corner < 2 ? 0.0f : 0.5f, ya = (corner == 0 || corner == 3) ? 0.0f : 0.5f;
                piece(xa, xa + 0.5f, ya, ya + 0.5f);
                // The quarter's turn in a clockwise fill, shifted by the origin. At 0.625
                // clockwise from origin 0, quarters 0 and 1 are full, quarter 2 gets 0.5, and
                // quarter 3 gets -0.5, clamped to 0 and not drawn.
                const int32_t o = (corner + origin) % 4;
                const float value = amount * 4.0f - float(m_FillClockwise ? o : 3 - o);
                // The corner opposite the quarter's own is the centre of the whole quad, round
                // which all four turn.
                if (RadialCut(xy, uv, Mathf::Clamp01(value), m_FillClockwise, (corner + 2) % 4))
                    Emit(vbo, color, xy, uv);
            }
            return;
        }
    }
    Emit(vbo, color, xy, uv);
}

float Image::get_preferredWidth()
{
    Sprite* sprite = get_overrideSprite();
    if (!Object::op_Implicit(sprite))
        return 0.0f;
    // Sliced and tiled images can stretch or repeat their middle, so they ask for the sprite's
    // minimum size, while the others ask for its full size. Both are turned from sprite pixels
    // into canvas units.
    if (m_Type == Sliced || m_Type == Tiled)
        return Sprites::DataUtility::GetMinSize(sprite).x / get_pixelsPerUnit();
    return sprite->get_rect().m_Width / get_pixelsPerUnit();
}

float Image::get_preferredHeight()
{
    Sprite* sprite = get_overrideSprite();
    if (!Object::op_Implicit(sprite))
        return 0.0f;
    if (m_Type == Sliced || m_Type == Tiled)
        return Sprites::DataUtility::GetMinSize(sprite).y / get_pixelsPerUnit();
    return sprite->get_rect().m_Height / get_pixelsPerUnit();
}

// Takes a point measured from the rect's lower left corner to the matching point on the sprite,
// undoing what the generators do. The sprite must be live; IsRaycastLocationValid checks that
// before it calls.
Vector2 Image::MapCoordinate(Vector2 local, Rect rect)
{
    // The sprite shown: with only an override set, the override.
    Sprite* sprite = get_overrideSprite();
    const Rect s = sprite->get_rect();
    // The whole sprite is stretched over the rect, so a plain proportion is enough. A rect without
    // size maps to 0 instead of dividing by it.
    if (m_Type != Sliced && m_Type != Tiled)
    {
        const float x = rect.m_Width != 0.0f ? local.x * s.m_Width / rect.m_Width : 0.0f;
        const float y = rect.m_Height != 0.0f ? local.y * s.m_Height / rect.m_Height : 0.0f;
        return {x, y};
    }
    const Vector4 border = sprite->get_border();
    const Vector4 adj = GetAdjustedBorders(Div(border, get_pixelsPerUnit()), rect);
    // Pointers and pairs of values let one loop body treat x and then y. Writing through value
    // changes local, which is returned.
    float* value[2] = {&local.x, &local.y};
    const float lows[2] = {border.x, border.y}, highs[2] = {border.z, border.w};
    const float adjLows[2] = {adj.x, adj.y}, adjHighs[2] = {adj.z, adj.w};
    const float rectSize[2] = {rect.m_Width, rect.m_Height}, spriteSize[2] = {s.m_Width, s.m_Height};
    for (int i = 0; i < 2; ++i)
    {
        float& l = *value[i];
        if (l <= adjLows[i])
            continue;
        if (rectSize[i] - l <= adjHighs[i])
        {
            // Keeps the distance to the far edge. With a sprite of 64 in a rect of 200, the point
            // 195 becomes 59, 5 from the end in both.
            l -= rectSize[i] - spriteSize[i];
            continue;
        }
        // The middle is stretched when sliced and repeated when tiled. With the same sizes,
        // borders of 8 and 1 pixel per unit, the point 100 maps to 32 when sliced. When tiled, 92
        // past the border wraps at 48 to 44, which gives 52.
        if (m_Type == Sliced)
            l = Mathf::Lerp(lows[i], spriteSize[i] - highs[i], Mathf::InverseLerp(adjLows[i], rectSize[i] - adjHighs[i], l));
        else
            l = Mathf::Repeat(l - adjLows[i], spriteSize[i] - lows[i] - highs[i]) + lows[i];
    }
    return local;
}

// Lets a pointer hit the image only where the texture's alpha reaches the threshold. When there is
// nothing to sample, the point counts as a hit and the image behaves as a full rectangle.
bool Image::IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera)
{
    if (m_EventAlphaThreshold >= 1.0f)
        return true;
    Sprite* sprite = get_overrideSprite();
    if (!Object::op_Implicit(sprite))
        return true;
    Vector2 local{0, 0};
    RectTransformUtility::ScreenPointToLocalPointInRectangle(get_rectTransform(), screenPoint, eventCamera, &local);
    const Rect r = GetPixelAdjustedRect();
    const Vector2 pivot = get_rectTransform()->get_pivot();
    // The converted point is relative to the pivot, while MapCoordinate counts from the lower left
    // corner. With width 200 and pivot 0.5, -100 becomes 0.
    local.x += pivot.x * r.m_Width;
    local.y += pivot.y * r.m_Height;
    local = MapCoordinate(local, r);
    const Rect t = sprite->get_textureRect();
    Texture2D* texture = sprite->get_texture();
    // Tested before the divisions by the texture rect's size below.
    if (!Object::op_Implicit(texture) || t.m_Width == 0.0f || t.m_Height == 0.0f)
        return true;
    // Places the point inside the sprite's part of the texture, then divides by the texture's full
    // size, since GetPixelBilinear takes coordinates from 0 to 1.
    const float x = Mathf::Lerp(t.m_XMin, t.m_XMin + t.m_Width, local.x / t.m_Width) / float(texture->get_width());
    const float y = Mathf::Lerp(t.m_YMin, t.m_YMin + t.m_Height, local.y / t.m_Height) / float(texture->get_height());
    try
    {
        return texture->GetPixelBilinear(x, y).a >= m_EventAlphaThreshold;
    }
    catch (const ScriptException& e)
    {
        ScriptObject* exception = e.Get();
        // Only the engine's own exception is taken to mean an unreadable texture. It is logged and
        // the point counts as a hit, so the image still takes input; anything else is passed on
        // unchanged.
        if (exception == nullptr || exception->klass->name != "TevloException")
            throw;
        const std::string message = "Using clickAlphaThreshold lower than 1 on Image whose sprite texture cannot be read. " +
            std::string(ScriptExceptionGetMessage(exception).c_str()) + " Also make sure to disable sprite packing for this sprite.";
        Debug::LogErrorContext(ScriptStringNew(message.c_str()), this);
        return true;
    }
}

// Describes Image to the script runtime: its enumerations, then the class with its interfaces,
// fields and methods. The registered strings are what scripts and saved data refer to, so renaming
// a C++ member does not call for changing its string.
void RegisterImageClass(ScriptImage* image)
{
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    constexpr uint32_t kStored = kScriptFieldPrivate;
    const char* ns = "TevloEngine.UI";
    // The arrays of an earlier runtime are gone with it.
    Image::s_VertScratch = Image::s_UVScratch = Image::s_Xy = Image::s_Uv = nullptr;
    ScriptRegisterEnum<Image::Type>(image, ns, "Image/Type",
        {{"Simple", Image::Simple}, {"Sliced", Image::Sliced}, {"Tiled", Image::Tiled}, {"Filled", Image::Filled}});
    ScriptRegisterEnum<Image::FillMethod>(image, ns, "Image/FillMethod",
        {{"Horizontal", Image::Horizontal}, {"Vertical", Image::Vertical}, {"Radial90", Image::Radial90}, {"Radial180", Image::Radial180},
            {"Radial360", Image::Radial360}});
    using OH = Image::OriginHorizontal;
    using OV = Image::OriginVertical;
    using O90 = Image::Origin90;
    using O180 = Image::Origin180;
    using O360 = Image::Origin360;
    ScriptRegisterEnum<OH>(image, ns, "Image/OriginHorizontal", {{"Left", OH::Left}, {"Right", OH::Right}});
    ScriptRegisterEnum<OV>(image, ns, "Image/OriginVertical", {{"Bottom", OV::Bottom}, {"Top", OV::Top}});
    ScriptRegisterEnum<O90>(image, ns, "Image/Origin90",
        {{"BottomLeft", O90::BottomLeft}, {"TopLeft", O90::TopLeft}, {"TopRight", O90::TopRight}, {"BottomRight", O90::BottomRight}});
    ScriptRegisterEnum<O180>(image, ns, "Image/Origin180",
        {{"Bottom", O180::Bottom}, {"Left", O180::Left}, {"Top", O180::Top}, {"Right", O180::Right}});
    ScriptRegisterEnum<O360>(image, ns, "Image/Origin360",
        {{"Bottom", O360::Bottom}, {"Right", O360::Right}, {"Top", O360::Top}, {"Left", O360::Left}});
    // Each FieldRecord belongs to the Field before it, so the order in this chain matters. The
    // record for m_Frame lets data saved under that name load into m_Sprite. The override sprite
    // and the alpha threshold are marked as not serialized and so are not saved with the others.
    ScriptClassBuilder<Image>(image, ns, "Image", ScriptClassSlot<MaskableGraphic>::klass)
        .Interface(ScriptClassSlot<ICanvasRaycastFilter>::klass)
        .Interface(ScriptClassSlot<ISerializationCallbackReceiver>::klass)
        .Interface(ScriptClassSlot<ILayoutElement>::klass)
        .Record(AddComponentMenuRecord("UI/Image", 10))
        .Field("m_Sprite", &Image::m_Sprite, kStored)
        .FieldRecord(FormerlySerializedAsRecord("m_Frame"))
        .FieldRecord(SerializeFieldRecord())
        .Field("m_OverrideSprite", &Image::m_OverrideSprite, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_Type", &Image::m_Type, kStored)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_PreserveAspect", &Image::m_PreserveAspect, kStored)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_FillCenter", &Image::m_FillCenter, kStored)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_FillMethod", &Image::m_FillMethod, kStored)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_FillAmount", &Image::m_FillAmount, kStored)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(RangeRecord(0.0f, 1.0f))
        .Field("m_FillClockwise", &Image::m_FillClockwise, kStored)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_FillOrigin", &Image::m_FillOrigin, kStored)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_EventAlphaThreshold", &Image::m_EventAlphaThreshold, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .StaticField("s_VertScratch", &Image::s_VertScratch, kScriptFieldPrivate)
        .StaticField("s_UVScratch", &Image::s_UVScratch, kScriptFieldPrivate)
        .StaticField("s_Xy", &Image::s_Xy, kScriptFieldPrivate)
        .StaticField("s_Uv", &Image::s_Uv, kScriptFieldPrivate)
        .Method<&Image::StaticConstruct>(".cctor", kScriptMethodPrivate)
        .Method<&Image::Construct>(".ctor", kScriptMethodFamily)
        .Method<&Image::get_sprite>("get_sprite")
        .Method<&Image::set_sprite>("set_sprite")
        .Method<&Image::get_overrideSprite>("get_overrideSprite")
        .Method<&Image::set_overrideSprite>("set_overrideSprite")
        .Method<&Image::get_type>("get_type")
        .Method<&Image::set_type>("set_type")
        .Method<&Image::get_preserveAspect>("get_preserveAspect")
        .Method<&Image::set_preserveAspect>("set_preserveAspect")
        .Method<&Image::get_fillCenter>("get_fillCenter")
        .Method<&Image::set_fillCenter>("set_fillCenter")
        .Method<&Image::get_fillMethod>("get_fillMethod")
        .Method<&Image::set_fillMethod>("set_fillMethod")
        .Method<&Image::get_fillAmount>("get_fillAmount")
        .Method<&Image::set_fillAmount>("set_fillAmount")
        .Method<&Image::get_fillClockwise>("get_fillClockwise")
        .Method<&Image::set_fillClockwise>("set_fillClockwise")
        .Method<&Image::get_fillOrigin>("get_fillOrigin")
        .Method<&Image::set_fillOrigin>("set_fillOrigin")
        .Method<&Image::get_eventAlphaThreshold>("get_eventAlphaThreshold")
        .Method<&Image::set_eventAlphaThreshold>("set_eventAlphaThreshold")
        .Method<&Image::get_mainTexture>("get_mainTexture", kVirtual)
        .Method<&Image::get_hasBorder>("get_hasBorder")
        .Method<&Image::get_pixelsPerUnit>("get_pixelsPerUnit")
        .Method<&Image::OnBeforeSerialize>("OnBeforeSerialize", kVirtual)
        .Method<&Image::OnAfterDeserialize>("OnAfterDeserialize", kVirtual)
        .Method<&Image::SetNativeSize>("SetNativeSize", kVirtual)
        .Method<&Image::OnFillVBO>("OnFillVBO", kScriptMethodFamily | kScriptMethodVirtual)
        .Method<&Image::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal", kVirtual)
        .Method<&Image::CalculateLayoutInputVertical>("CalculateLayoutInputVertical", kVirtual)
        .Method<&Image::get_minWidth>("get_minWidth", kVirtual)
        .Method<&Image::get_preferredWidth>("get_preferredWidth", kVirtual)
        .Method<&Image::get_flexibleWidth>("get_flexibleWidth", kVirtual)
        .Method<&Image::get_minHeight>("get_minHeight", kVirtual)
        .Method<&Image::get_preferredHeight>("get_preferredHeight", kVirtual)
        .Method<&Image::get_flexibleHeight>("get_flexibleHeight", kVirtual)
        .Method<&Image::get_layoutPriority>("get_layoutPriority", kVirtual)
        .Method<&Image::IsRaycastLocationValid>("IsRaycastLocationValid", kVirtual);
    // Ties the direct route to Image::OnFillVBO itself, so the two must go on drawing the same
    // picture for sliced sprites.
    RegisterDirectFill<&Image::OnFillVBO>(&Image::FillRendererDirectly);
}
} // namespace TevloEngine::UI
