/*
 * Runs a camera's post-processing filters and the full-screen blits they are built from. Prepare
 * takes two temporary textures from the pool, then DoRender runs once for the after-opaque list
 * and once for the final list, handing each callback a source and a target and giving the two
 * textures back after the final pass. While a chain runs, two file-level globals tell Blit and
 * GetFilterTargetSurfaces what a null destination means and whose depth to share. DoRender saves
 * and restores both, which is what lets a filter start another camera's chain.
 */
#include "Runtime/Camera/ImageFilters.h"

#include <algorithm>
#include "Runtime/Camera/HiddenShaders.h"
#include "Runtime/Camera/RenderUtilities.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/ColorSpaceConversion.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"

namespace
{
// Instance ID of the copy material, kept by HiddenMaterialFor; 0 until one has been made.
int g_BlitMaterial = 0;
// The surfaces a null destination stands for while a chain runs for a
// camera on surfaces of its own; null: the back buffer.
const ImageFilterSurfaces* g_ScreenSurfaces = nullptr;

// Makes the screen the target: the chain's own surfaces over their whole
// size, else the back buffer.
void ActivateScreen()
{
    if (g_ScreenSurfaces == nullptr || g_ScreenSurfaces->colors[0] == nullptr)
    {
        RenderTexture::SetActive(nullptr);
        return;
    }
    // The handles are copied because the target call takes a plain array; no RenderTexture stands
    // behind these surfaces, so the texture array is all null.
    RenderSurfaceHandle colors[4] = {g_ScreenSurfaces->colors[0], g_ScreenSurfaces->colors[1], g_ScreenSurfaces->colors[2],
                                     g_ScreenSurfaces->colors[3]};
    RenderTexture* textures[4] = {nullptr, nullptr, nullptr, nullptr};
    RenderTexture::SetActiveBuffers(std::max(1, g_ScreenSurfaces->count), colors, g_ScreenSurfaces->depth, textures, 0, -1, 1);
    // The viewport is set from the first colour surface, so a later draw covers that surface and
    // not the area of the target bound before.
    GetGfxDevice().SetViewport(0, 0, colors[0]->width, colors[0]->height);
}

// Position of the component on its game object, which gives filters their running order. Anything
// that is no component, or has no game object, answers -1 and so sorts to the front.
int ComponentIndex(Object* object)
{
    auto* component = dynamic_cast<Component*>(object);
    if (component == nullptr)
        return -1;
    GameObject* go = component->GetGameObjectPtr();
    if (go == nullptr)
        return -1;
    for (int i = 0; i < go->GetComponentCount(); ++i)
        if (&go->GetComponentAtIndex(i) == component)
            return i;
    return -1;
}

// Goes in behind the last entry whose index is not greater. With components 0 and 2 listed,
// component 1 passes entry 0, stops short of 2 and lands between them; a second filter for
// component 2 lands after the first.
void Insert(std::vector<ImageFilter>& list, const ImageFilter& filter)
{
    const int index = ComponentIndex(filter.component);
    auto at = list.begin();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (ComponentIndex(it->component) <= index)
            at = it + 1;
    list.insert(at, filter);
}

// What lets a filter's drawing into the chain's destination test against the
// depth the camera drew: set while a filter runs, saved and restored around
// each chain (a filter may render another camera with a chain of its own).
struct DepthSharing
{
    // True only around the callback itself; the other two fields are set earlier, so this flag is
    // what switches the sharing on.
    bool insideFilter = false;
    RenderTexture* source = nullptr;
    RenderTexture* destination = nullptr;
};
DepthSharing g_DepthSharing;

// Takes a texture from the pool, which keeps owning it: hand it back through ReleaseTemp. Null
// when there is no pool, so callers must cope with that.
RenderTexture* GetImageFilterTempTexture(bool depth, bool hdr, bool linear, int antiAliasing, int width, int height)
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    // One bad dimension resets both to -1, so a half-valid size never reaches the pool: 640 by 0
    // is requested as -1 by -1.
    if (width < 1 || height < 1)
        width = height = -1;
    // An LDR image in linear colour space is stored as sRGB, so the filters
    // read linear values and write them back encoded; HDR stays linear.
    const int readWrite = hdr || !linear ? kTempBufferReadWriteLinear : kTempBufferReadWriteSRGB;
    RenderTexture* texture = pool->GetTempBuffer(width, height, depth ? 2 : 0, hdr ? kRTFormatCodeDefaultHDR : kRTFormatCodeDefault, 0, readWrite,
                                                 std::max(1, antiAliasing));
    if (texture != nullptr)
        texture->CorrectVerticalTexelSize(true);
    return texture;
}

// Accepts null, so callers can release a slot without checking whether it was ever filled.
void ReleaseTemp(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
        pool->Release(texture);
}

bool FiltersSupported() { return RenderTexture::IsEnabled(); }

// Draws the unit square, with u and v as the far texture coordinates. Flipping swaps only the
// vertical ones: with v = 1 the bottom edge samples 1 and the top edge 0, instead of 0 and 1.
void DrawFullScreenQuad(GfxDevice& device, bool flip, float u, float v)
{
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(1, 1, 1, 1);
    device.ImmediateTexCoordAll(0, flip ? v : 0, 0);
    device.ImmediateVertex(0, 0, 0.1f);
    device.ImmediateTexCoordAll(0, flip ? 0 : v, 0);
    device.ImmediateVertex(0, 1, 0.1f);
    device.ImmediateTexCoordAll(u, flip ? 0 : v, 0);
    device.ImmediateVertex(1, 1, 0.1f);
    device.ImmediateTexCoordAll(u, flip ? v : 0, 0);
    device.ImmediateVertex(1, 0, 0.1f);
    device.ImmediateEnd();
}
} // namespace

ImageFilters::~ImageFilters() { ReleaseTextures(); }

void ImageFilters::AddImageFilter(const ImageFilter& filter) { Insert(filter.afterOpaque ? m_AfterOpaque : m_Final, filter); }

// Matches on component and callback alone, so the caller need not know which list the filter went
// into or which flags it had. Every matching entry goes, duplicates included.
void ImageFilters::RemoveImageFilter(const ImageFilter& filter)
{
    for (std::vector<ImageFilter>* list : {&m_AfterOpaque, &m_Final})
        std::erase_if(*list, [&](const ImageFilter& f) { return f.component == filter.component && f.callback == filter.callback; });
}

void ImageFilters::ReleaseTextures()
{
    ReleaseTemp(m_First);
    ReleaseTemp(m_Second);
    m_First = m_Second = nullptr;
    // The last target may be one of the textures just given back, so it is forgotten along with
    // them.
    m_LastTarget = nullptr;
}

// Call before the camera draws: the scene goes into the first texture, which is why only that one
// gets depth and the requested antialiasing is passed on. When this returns early without
// textures, DoRender has no first texture and does nothing.
void ImageFilters::Prepare(bool needsTarget, bool hdr, int antiAliasing, int width, int height)
{
    if (!HasImageFilter() && !needsTarget)
        return;
    if (!FiltersSupported())
    {
        static bool s_Logged = false;
        // The flag is static, so the message appears once for the whole run and not once per
        // camera and frame.
        if (!s_Logged)
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        s_Logged = true;
        return;
    }
    // Textures left from an earlier Prepare whose chain never ran are returned before new ones are
    // taken.
    ReleaseTextures();
    // Remembered because DoRender asks for its working textures later and they must match the size
    // of these two.
    m_Width = width;
    m_Height = height;
    const bool linear = IsActiveColorSpaceLinear();
    bool opaqueToLDR = false;
    for (const ImageFilter& filter : m_AfterOpaque)
        opaqueToLDR = opaqueToLDR || filter.transformsToLDR;
    m_FirstHDR = hdr;
    // The second texture receives the output of the after-opaque filters. Once one of them maps to
    // LDR, everything after it is LDR too, so an HDR texture would be wasted there.
    m_SecondHDR = hdr && !opaqueToLDR;
    m_First = GetImageFilterTempTexture(true, m_FirstHDR, linear, antiAliasing, m_Width, m_Height);
    m_Second = GetImageFilterTempTexture(false, m_SecondHDR, linear, antiAliasing, m_Width, m_Height);
}

// The old texture is released first, so it must not be one that a filter still has to read, nor
// m_First or m_Second, which the members go on pointing to.
RenderTexture* ImageFilters::ReplaceWithLDR(RenderTexture* working) const
{
    ReleaseTemp(working);
    return GetImageFilterTempTexture(false, false, IsActiveColorSpaceLinear(), 1, m_Width, m_Height);
}

void ImageFilters::GetFilterTargetSurfaces(RenderTexture* texture, RenderSurfaceHandle& color, RenderSurfaceHandle& depth)
{
    color = depth = nullptr;
    // A pooled texture may not have its surfaces yet, and asking for them before creation would
    // give nothing to bind.
    if (texture != nullptr)
        texture = RenderTexture::CreateIfNeeded(texture);
    if (texture != nullptr)
    {
        color = texture->GetColorSurface();
        depth = texture->GetDepthSurface();
        const RenderTexture* source = g_DepthSharing.source;
        // Depth is borrowed only when both sizes are equal, since colour and depth bound together
        // have to cover the same pixels. Intermediate targets keep their own depth.
        if (g_DepthSharing.insideFilter && texture == g_DepthSharing.destination && source != nullptr && source->GetDepthSurface() != nullptr &&
            source->GetWidth() == texture->GetWidth() && source->GetHeight() == texture->GetHeight())
            depth = source->GetDepthSurface();
        return;
    }
    if (IsGfxDevice())
    {
        color = GetGfxDevice().GetBackBufferColorSurface();
        depth = GetGfxDevice().GetBackBufferDepthSurface();
    }
}

// Runs one of the two lists. Each filter reads what the one before it wrote; the last writes the
// final destination. The after-opaque pass leaves m_First and m_Second alive for the final pass,
// which returns them to the pool, so the final pass has to come second.
void ImageFilters::DoRender(RenderTexture* destination, bool needsTarget, bool afterOpaque, bool rendersToBackBuffer, bool hdr,
                            const ImageFilterSurfaces* screen)
{
    if (!FiltersSupported() || m_First == nullptr)
        return;
    // A filter may render another camera, whose chain has a screen of its
    // own: the previous one comes back at the end.
    struct ScreenScope
    {
        const ImageFilterSurfaces* previous;
        explicit ScreenScope(const ImageFilterSurfaces* s) : previous(g_ScreenSurfaces) { g_ScreenSurfaces = s; }
        ~ScreenScope() { g_ScreenSurfaces = previous; }
    } scope(screen != nullptr && screen->colors[0] != nullptr ? screen : nullptr);
    // Without filters and without a closing blit, the target active now remains the answer of
    // GetLastTarget.
    m_LastTarget = RenderTexture::GetActive();
    const std::vector<ImageFilter>& filters = afterOpaque ? m_AfterOpaque : m_Final;
    RenderTexture* source = nullptr;
    RenderTexture* finalDestination = destination;
    if (afterOpaque)
    {
        source = m_First;
        // The image stays in the chain's own textures when a later step still has to read it:
        // final filters that do not go to the back buffer, or a caller that needs a target.
        if ((!m_Final.empty() && !rendersToBackBuffer) || needsTarget)
            finalDestination = m_Second;
    }
    else
    {
        // Mirrors the condition of the after-opaque branch: where that pass did not write the
        // second texture, or had no filters, the image is read from the first. With one filter in
        // each list, no back buffer and no forced target, the opaque one goes first to second and
        // the final one second to destination.
        const bool fromFirst = m_AfterOpaque.empty() || (m_Final.empty() && !needsTarget) || (rendersToBackBuffer && !needsTarget);
        source = fromFirst ? m_First : m_Second;
    }
    const DepthSharing savedSharing = g_DepthSharing;
    g_DepthSharing.source = source;
    g_DepthSharing.destination = finalDestination;
    // The image's range as the chain runs: HDR until a filter transforms it.
    bool imageHDR = source == m_First ? m_FirstHDR : source == m_Second ? m_SecondHDR : hdr;
    const bool linear = IsActiveColorSpaceLinear();
    RenderTexture* working = nullptr;
    const size_t n = filters.size();
    // A handler may remove filters while the chain runs: it walks a copy.
    const std::vector<ImageFilter> chain = filters;
    for (size_t i = 0; i < n; ++i)
    {
        RenderTexture* target = nullptr;
        bool toLDRHere = false;
        if (i + 1 == n)
            target = finalDestination;
        else
        {
            // Only the first LDR filter met with an HDR image counts; after it the flag is false
            // and later ones run as ordinary filters.
            if (chain[i].transformsToLDR && imageHDR)
            {
                // The chain's own textures are not the working one's to drop.
                working = ReplaceWithLDR(working == m_First || working == m_Second ? nullptr : working);
                imageHDR = false;
                toLDRHere = true;
            }
            // With three filters and no range change, the first reads m_First and writes a new
            // texture A, the second reads A and writes a new texture B, and the third reads B and
            // writes the destination.
            if (working == nullptr)
                working = GetImageFilterTempTexture(false, imageHDR, linear, 1, m_Width, m_Height);
            target = working;
        }
        if (i + 1 == n && chain[i].transformsToLDR && imageHDR)
        {
            imageHDR = false;
            toLDRHere = true;
        }
        // Set per filter, because the source moves along the chain and with it the depth that may
        // be shared.
        g_DepthSharing.insideFilter = true;
        g_DepthSharing.source = source;
        if (IsGfxDevice())
        {
            // The filter writes the whole target: its old contents need not
            // be kept, nor its depth unless that is the source's, shared.
            RenderSurfaceHandle color = nullptr, depth = nullptr;
            // A target not yet created holds nothing to discard, and asking for its surfaces would
            // create it.
            if (target != nullptr && target->IsCreated())
                GetFilterTargetSurfaces(target, color, depth);
            GfxDevice& device = GetGfxDevice();
            if (color != nullptr && !color->backBuffer)
                device.DiscardContents(color);
            const RenderSurfaceHandle sourceDepth = source != nullptr ? source->GetDepthSurface() : nullptr;
            // Discarding a depth surface that is also the source's would throw away the scene
            // depth the filter may be about to test against.
            if (depth != nullptr && !depth->backBuffer && depth != sourceDepth)
                device.DiscardContents(depth);
        }
        if (chain[i].callback != nullptr)
            chain[i].callback(chain[i].component, source, target);
        // Cleared straight after the callback, so surface lookups between filters get each
        // texture's own depth.
        g_DepthSharing.insideFilter = false;
        if (source != nullptr)
            source->CorrectVerticalTexelSize(true);
        RenderTexture* previous = source;
        source = target;
        if (toLDRHere && previous != m_First && previous != m_Second)
        {
            // The HDR image is done with once its LDR form exists.
            ReleaseTemp(previous);
            previous = nullptr;
        }
        // The texture just read becomes the next one to write, so no filter is handed the same
        // texture as source and target. The chain's own two are kept out of this, as they outlive
        // the swap.
        working = previous == m_First || previous == m_Second ? nullptr : previous;
    }
    // With no final filter the image would stay in the chain's texture, so it is copied to the
    // destination here.
    if (n == 0 && !afterOpaque && needsTarget && source != destination)
    {
        BlitCopy(source, destination);
        m_LastTarget = destination;
    }
    else if (n > 0)
        m_LastTarget = finalDestination;
    if (working != nullptr && working != m_First && working != m_Second && working != finalDestination)
        ReleaseTemp(working);
    if (!afterOpaque)
    {
        // The second texture goes back to the pool just below and must not be handed out as the
        // last target.
        if (m_LastTarget == m_Second)
            m_LastTarget = nullptr;
        ReleaseTemp(m_First);
        ReleaseTemp(m_Second);
        m_First = m_Second = nullptr;
    }
    // Blit sets sRGB writing to suit its destination; drawing after the chain starts with it off.
    if (IsGfxDevice())
        GetGfxDevice().SetSRGBWrite(false);
    g_DepthSharing = savedSharing;
}

// The remembered material only while it draws with the current blit
// shader: once the built-in resources are loaded again, the shader it was
// made with is gone and its reference may name another shader.
Material* ImageFilters::GetBlitCopyMaterial()
{
    auto* shader = dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(Shader::kClassID, "Internal-BlitCopy.shader"));
    return HiddenMaterialFor(shader, g_BlitMaterial);
}

void ImageFilters::BlitCopy(Texture* source, RenderTexture* destination) { Blit(source, destination, GetBlitCopyMaterial(), -1, true); }

// With setTarget false the caller's current target and sRGB state are used as they stand, unless
// that target is multisampled, which forces a rebind. Without a material or a device nothing is
// drawn.
void ImageFilters::Blit(Texture* source, RenderTexture* destination, Material* material, int pass, bool setTarget)
{
    if (material == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const int passCount = material->GetPassCount();
    // Checked before the frame is begun, so the early return leaves no frame open.
    if (pass != -1 && (pass < 0 || pass >= passCount))
    {
        ErrorString("Invalid pass number for Graphics.Blit");
        return;
    }
    // A blit may be asked for outside rendering; it then opens a frame of its own and closes only
    // that one.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    // Read before the target changes, because afterwards the active texture would be the
    // destination.
    RenderTexture* active = RenderTexture::GetActive();
    const bool activeMultisampled = active != nullptr && active->GetAntiAliasing() > 1;
    if (setTarget || activeMultisampled)
    {
        if (destination == nullptr)
            ActivateScreen();
        else
        {
            RenderSurfaceHandle color = nullptr, depth = nullptr;
            GetFilterTargetSurfaces(destination, color, depth);
            if (color != nullptr || depth != nullptr)
            {
                RenderTexture* textures[1] = {destination};
                // Leaving a multisampled target resolves it, so the blit
                // reads what was drawn there.
                RenderTexture::SetActiveBuffers(1, &color, depth, textures, 0, -1, activeMultisampled ? 2u : 0u);
            }
        }
        // Linear values must be encoded on write when the destination stores sRGB; a null
        // destination counts as such in linear colour space.
        device.SetSRGBWrite(destination != nullptr ? destination->GetSRGBReadWrite() && IsActiveColorSpaceLinear() : IsActiveColorSpaceLinear());
    }
    bool flip = false;
    float u = 1.0f, v = 1.0f;
    // Looked up once and reused by every later blit.
    static const int32_t kMainTex = FastPropertyName("_MainTex").index;
    if (source != nullptr)
    {
        if (material->HasProperty(kMainTex))
            material->SetTexture(kMainTex, source);
        // A negative vertical texel size marks an image stored upside down, which the quad undoes
        // by swapping its vertical coordinates.
        flip = source->GetTexelSizeY() < 0.0f;
        // An image uploaded padded into a larger (power-of-two) texture
        // fills only part of it; a scaled one fills it all.
        if (dynamic_cast<RenderTexture*>(source) == nullptr && source->GetUsageMode() == Texture::kUsageModePaddedOnly && source->GetGLWidth() > 0 &&
            source->GetGLHeight() > 0)
        {
            // Sampling stops at the edge of the real image: 600 pixels of data in a texture 1024
            // wide give u = 0.586, leaving the padding out.
            u = float(source->GetDataWidth()) / float(source->GetGLWidth());
            v = float(source->GetDataHeight()) / float(source->GetGLHeight());
        }
    }
    {
        // The block ends the saved state's life before EndFrame, so the matrices set here are
        // confined to the draw.
        DeviceMVPMatricesState saved(device);
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, device);
        device.SetWorldMatrix(Matrix4x4f::identity().GetPtr());
        // Pass -1 walks 0 to passCount - 1, while pass 2 draws p = 2 alone. A pass that cannot be
        // set is skipped and the others still draw.
        for (int p = pass == -1 ? 0 : pass; p < (pass == -1 ? passCount : pass + 1); ++p)
            if (material->SetPass(p) != nullptr)
                DrawFullScreenQuad(device, flip, u, v);
    }
    if (beganFrame)
        device.EndFrame();
}
