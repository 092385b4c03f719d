/*
 * Draws textured GUI quads, whole or cut into a nine-slice grid, and hands out the built-in
 * materials used for them. A draw writes its vertices and indices into the device's dynamic
 * buffer, puts the texture into the material and draws the chunk once per pass. The clip materials
 * are made on demand and remembered by instance ID, so one that was destroyed is made anew. The
 * clipped variant draws with the clip material, which samples the shared clip texture, so the clip
 * rectangle has to be set before the call.
 */
#include "Runtime/IMGUI/GUITextureDrawing.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// The memory layout must match the channel mask in DrawGUITexture: 12 bytes of position, 4 of
// colour and 8 of texture coordinates, in this order and without gaps.
struct GUIVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(GUIVertex) == 24, "a GUI vertex is 24 bytes");

// Two triangles that share the edge between vertices 1 and 2, both wound the same way.
const uint16_t kQuadIndices[6] = {0, 2, 1, 1, 2, 3};
// Nine cells of two triangles each make 54 indices. Vertices are numbered row by row, four to a
// row, so the first cell uses 0, 1, 4 and 5.
const uint16_t kNineSliceIndices[54] = {0, 4, 1, 1, 4, 5, 1, 5, 2, 2, 5, 6, 2, 6, 3, 3, 6, 7, 4, 8, 5, 5, 8, 9, 5, 9, 6, 6, 9, 10, 6, 10, 7,
    7, 10, 11, 8, 12, 9, 9, 12, 13, 9, 13, 10, 10, 13, 14, 10, 14, 11, 11, 14, 15};

enum GUIMaterialKind
{
    kTextureMaterial,
    kBlitMaterial,
    kClipMaterial,
    kClipTextMaterial,
    kMaterialKindCount
};
// Indexed by GUIMaterialKind, so the names must stay in the order of the enum.
const char* const kShaderNames[kMaterialKindCount] = {"Internal-GUITexture.shader", "Internal-GUITextureBlit.shader",
    "Internal-GUITextureClip.shader", "Internal-GUITextureClipText.shader"};
int g_MaterialIDs[kMaterialKindCount] = {};

Material* GetBuiltinGUIMaterial(GUIMaterialKind kind)
{
    if (kind == kTextureMaterial)
        return GetGUITextureMaterial();
    // A remembered material may have been destroyed since; the lookup then fails and a new one is
    // made below.
    if (g_MaterialIDs[kind] != 0)
        if (auto* material = dynamic_cast<Material*>(Object::FindObjectByInstanceID(g_MaterialIDs[kind])))
            return material;
    auto* shader = dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(Shader::kClassID, kShaderNames[kind]));
    Material* material = Material::CreateMaterial(shader, kHideAndDontSave);
    // A failed creation stores 0, so the next call tries again.
    g_MaterialIDs[kind] = material != nullptr ? material->GetInstanceID() : 0;
    // The clip materials sample the clip texture. It goes into each
    // material's own sheet rather than the global one: the global sheet
    // outlives graphics devices, and its texel-size companion of this name
    // is a built-in value of the device it was first set on.
    Texture2D* clip = GetGUIClipTexture();
    if (clip != nullptr && material != nullptr)
    {
        static const int32_t clipName = FastPropertyName("_GUIClipTexture").index;
        material->SetTexture(clipName, clip);
    }
    return material;
}

// Whether a quad `material` draws with a vertex alpha of 0 leaves every
// pixel as it was: one of the built-in alpha-blended GUI materials (their
// shaders multiply the texture by the vertex colour), each of whose passes
// scales the source colour by its alpha (0) and keeps what is there, writing
// neither depth nor stencil. A fade held at nothing draws such a quad over
// the whole screen every frame.
bool LeavesPixelsAtZeroAlpha(Material& material)
{
    // An ID of 0 is ruled out first, because a material that is not made yet also has 0 in the
    // table and would match. Comparing IDs avoids creating the clip material just for this test.
    const int id = material.GetInstanceID();
    if (id == 0 || (id != GetGUITextureMaterialIDIfMade() && id != g_MaterialIDs[kClipMaterial]))
        return false;
    Shader* shader = material.GetShader();
    const int passes = material.GetPassCount();
    if (shader == nullptr || passes < 1)
        return false;
    const Prismcode::PropertySheet* sheet = material.GetProperties();
    // With a source alpha of 0 both factors come to 1: One by definition, OneMinusSrcAlpha as 1 -
    // 0.
    auto keepsDestination = [](int32_t factor) { return factor == kBlendOne || factor == kBlendOneMinusSrcAlpha; };
    for (int index = 0; index < passes; ++index)
    {
        const Prismcode::Pass* pass = shader->GetPass(0, index);
        if (pass == nullptr || pass->GetKind() != Prismcode::kPassNormal || pass->GetState().programUnusable != 0)
            return false;
        BlendStateDesc blend;
        DepthStateDesc depth;
        RasterStateDesc raster;
        StencilStateDesc stencil;
        Prismcode::BuildStateDescs(pass->GetState(), sheet, blend, depth, raster, stencil);
        // The colour must come out as source * 0 + destination * 1. The source factor for alpha
        // needs no test, since it multiplies an alpha that is 0 anyway.
        if (blend.srcBlend != kBlendSrcAlpha || !keepsDestination(blend.dstBlend) || !keepsDestination(blend.dstBlendAlpha) ||
            blend.blendOp != kBlendOpAdd || blend.blendOpAlpha != kBlendOpAdd || depth.depthWrite || stencil.stencilEnable)
            return false;
    }
    return true;
}

// Subtracting 1 flips the lowest set bit and all below it, so the AND is 0 only for a single bit:
// 64 & 63 is 0, 100 & 99 is 96.
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// "_MainTex" with the padding rule: a texture stored padded to a power of
// two on a device that cannot sample it at its own size samples only its
// used part.
void SetMainTexture(Material& material, Texture& texture)
{
    static const int32_t mainTex = FastPropertyName("_MainTex").index;
    material.SetTexture(mainTex, &texture);
    float sx = texture.GetUVScaleX(), sy = texture.GetUVScaleY();
    const int w = texture.GetDataWidth(), h = texture.GetDataHeight();
    if (texture.GetDimension() == kTexDim2D && (!IsPowerOfTwo(w) || !IsPowerOfTwo(h)) && !texture.HasNPOTSupportForThisTexture() &&
        !(dynamic_cast<Texture2D*>(&texture) != nullptr && static_cast<Texture2D&>(texture).GetTextureFormat() == 6))
    {
        // Skipped mip levels shrink the used size and the stored size alike, so both are shifted
        // before they are compared.
        const int skip = texture.HasMipMap() ? Texture::GetGlobalMipSkip() : 0;
        const int W = texture.GetGLWidth() >> skip, H = texture.GetGLHeight() >> skip;
        // A width of 100 stored in 128 gives 0.78125, and with one level skipped 50 / 64 gives the
        // same. The test for 1 avoids a division by zero when the shift leaves nothing.
        sx *= W >= 1 ? float(w >> skip) / float(W) : 1.0f;
        sy *= H >= 1 ? float(h >> skip) / float(H) : 1.0f;
    }
    material.SetTextureScale(mainTex, Vector2f(sx, sy));
    material.SetTextureOffset(mainTex, Vector2f(0, 0));
}

// Drops the fraction, so 0.5 becomes 127 where RoundedByte gives 128. The negated comparison sends
// NaN to 0 along with negative values.
uint8_t TruncatedByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    return uint8_t(int(v * 255.0f));
}

uint8_t RoundedByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    // Compared before the cast, because converting a float that does not fit into a byte is
    // undefined.
    const float scaled = v * 255.0f + 0.5f;
    return scaled >= 255.0f ? 255 : uint8_t(scaled);
}

// Drops the fraction, so 2.9 becomes 2. NaN gives 0 and values at or beyond the limits are pinned
// to the ends of the range, as casting them straight to int would be undefined. 2147483520 is the
// largest float below 2^31.
int WholePixels(float v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483520.0f)
        return INT32_MAX;
    if (v <= -2147483520.0f)
        return INT32_MIN;
    return int(v);
}
} // namespace

Material* GetGUIBlitMaterial() { return GetBuiltinGUIMaterial(kBlitMaterial); }
Material* GetGUIClipMaterial() { return GetBuiltinGUIMaterial(kClipMaterial); }
Material* GetGUIClipTextMaterial() { return GetBuiltinGUIMaterial(kClipTextMaterial); }

ColorRGBA32 GUIColorToBytes(const ColorRGBAf& c)
{
    return ColorRGBA32(TruncatedByte(c.r), TruncatedByte(c.g), TruncatedByte(c.b), TruncatedByte(c.a));
}

ColorRGBA32 GUIColorFromColorRGBAf(const ColorRGBAf& c)
{
    return ColorRGBA32(RoundedByte(c.r), RoundedByte(c.g), RoundedByte(c.b), RoundedByte(c.a));
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& source, int left, int right, int top, int bottom,
    ColorRGBA32 color, Material* material)
{
    Material* fallback = GetGUITextureMaterial();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    if (!IsGfxDevice())
        return;
    Material* used = material != nullptr ? material : fallback;
    if (used == nullptr)
        return;
    // Ends a fully transparent draw before any buffer space is taken. A caller's own material is
    // still drawn, since its shader may do something with an alpha of 0.
    if (color.a == 0 && LeavesPixelsAtZeroAlpha(*used))
        return;
    // At least 1, because the border widths are divided by these below.
    const float tw = float(std::max(texture->GetDataWidth(), 1)), th = float(std::max(texture->GetDataHeight(), 1));
    // The edges are rounded and not the size, so quads that share an edge still meet.
    const float X0 = std::floor(screenRect.x + 0.5f), X1 = std::floor(screenRect.x + screenRect.width + 0.5f);
    const float Y0 = std::floor(screenRect.y + 0.5f), Y1 = std::floor(screenRect.y + screenRect.height + 0.5f);
    const float uMin = source.x, uMax = source.x + source.width, vMin = source.y, vMax = source.y + source.height;

    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    // One border other than 0 is enough for the grid; the sides without one get cells of zero
    // width.
    const bool grid = left != 0 || right != 0 || top != 0 || bottom != 0;
    const int vertexCount = grid ? 16 : 4, indexCount = grid ? 54 : 6;
    void* vertexOut = nullptr;
    void* indexOut = nullptr;
    if (!vbo.GetChunk(mask, vertexCount, indexCount, kDrawIndexedTriangles, &vertexOut, &indexOut))
        return;
    if (vertexOut == nullptr || indexOut == nullptr)
    {
        // The chunk was granted, so it must be given back even though nothing was written to it.
        vbo.ReleaseChunk(0, 0);
        return;
    }
    auto* v = static_cast<GUIVertex*>(vertexOut);
    if (!grid)
    {
        // The larger y is paired with the smaller v: v grows upwards in the texture while y grows
        // downwards on the screen, and the image would stand on its head otherwise.
        v[0] = GUIVertex{Vector3f(X0, Y1, 0), color, Vector2f(uMin, vMin)};
        v[1] = GUIVertex{Vector3f(X1, Y1, 0), color, Vector2f(uMax, vMin)};
        v[2] = GUIVertex{Vector3f(X0, Y0, 0), color, Vector2f(uMin, vMax)};
        v[3] = GUIVertex{Vector3f(X1, Y0, 0), color, Vector2f(uMax, vMax)};
        std::copy(kQuadIndices, kQuadIndices + 6, static_cast<uint16_t*>(indexOut));
    }
    else
    {
        const float l = float(left), r = float(right), t = float(top), b = float(bottom);
        // The borders keep their pixel size and the middle stretches. A quad from 0 to 100 with
        // left and right borders of 10 and a texture 50 wide has columns at 0, 10, 90 and 100 with
        // u at 0, 0.2, 0.8 and 1.
        const float xs[4] = {X0, X0 + l, X1 - r, X1};
        const float us[4] = {uMin, uMin + l / tw, uMax - r / tw, uMax};
        // Rows run from the bottom of the quad to its top, so the bottom border belongs to the
        // second row and the top border to the third.
        const float ys[4] = {Y1, Y1 - b, Y0 + t, Y0};
        const float vs[4] = {vMin, vMin + b / th, vMax - t / th, vMax};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                v[row * 4 + column] = GUIVertex{Vector3f(xs[column], ys[row], 0), color, Vector2f(us[column], vs[row])};
        std::copy(kNineSliceIndices, kNineSliceIndices + 54, static_cast<uint16_t*>(indexOut));
    }
    // Hands the written counts back before DrawChunk uses them.
    vbo.ReleaseChunk(vertexCount, indexCount);

    // The materials are shared between draws, so the texture is set anew each time and must be in
    // place before SetPass.
    SetMainTexture(*used, *texture);
    const int passes = used->GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
        if (const ChannelBindings* channels = used->SetPass(pass))
            vbo.DrawChunk(*channels);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, color, material);
}

// Border widths lose their fraction, while the tint is rounded to bytes.
void DrawClippedGUITexture(const Rectf& screenRect, Texture* texture, const ColorRGBAf& tint, float left, float right, float top, float bottom)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), WholePixels(left), WholePixels(right), WholePixels(top), WholePixels(bottom),
        GUIColorFromColorRGBAf(tint), GetGUIClipMaterial());
}
