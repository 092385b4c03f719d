/*
 * Creates, binds and destroys the device surfaces behind render textures and records which
 * textures are the current targets. Setters and AwakeFromLoad settle the description, Create turns
 * it into colour, depth and sometimes resolve surfaces, and SetActive creates on demand before
 * handing the surfaces to SetActiveBuffers. A setter's change is refused while the texture is
 * created, so Release has to come first. The active record and the list of woken textures are
 * shared by all instances and hold plain pointers, which is why the destructor takes the texture
 * out of both.
 */
#include "Runtime/Textures/RenderTexture.h"
#include <algorithm>
#include <limits>
#include <vector>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
constexpr int kMaxActiveTargets = 4;

// Colour surface creation flags beyond those the device header names.
constexpr UInt32 kColorFlagMipMaps = 2;
constexpr UInt32 kColorFlagGenerateMips = 128;
constexpr UInt32 kDepthFlagFromPool = 32;

// Which render textures are the current targets. Main thread only.
struct ActiveRecord
{
    RenderTexture* textures[kMaxActiveTargets] = {nullptr, nullptr, nullptr, nullptr};
    // The initial state is one target with a null texture, which stands for the back buffer.
    // SetActiveBuffers walks this many slots when it looks for targets to resolve.
    int count = 1;
};
ActiveRecord g_Active;
// Every render texture that woke, for device resets.
std::vector<RenderTexture*> g_AllRenderTextures;
// Null selects DefaultWindowRect.
RenderTexture::WindowRectFunction g_WindowRect = nullptr;

// A power of two has a single bit set, and v & (v - 1) clears the lowest one: 8 & 7 gives 0, while
// 12 & 11 gives 8. Zero would pass that test, hence the check for a positive value.
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

void DefaultWindowRect(int& x, int& y, int& width, int& height)
{
    // Without a device the answer stays 1 by 1. With one, the back buffer's own size is preferred,
    // and the frame statistics' screen size serves when the buffer is absent or has an empty side.
    x = y = 0;
    width = height = 1;
    if (!IsGfxDevice())
        return;
    const RenderSurfaceHandle back = GetGfxDevice().GetBackBufferColorSurface();
    if (back != nullptr && back->width > 0 && back->height > 0)
    {
        width = back->width;
        height = back->height;
        return;
    }
    width = GetGfxDevice().GetFrameStats().GetScreenWidth();
    height = GetGfxDevice().GetFrameStats().GetScreenHeight();
}

void ClearActive()
{
    g_Active = ActiveRecord();
}
} // namespace

bool IsDepthRenderTextureFormat(int format) { return format == kRTFormatCodeDepth || format == kRTFormatCodeShadowMap; }

// AwakeFromLoad asks this before it consults the filtering capabilities, so a format left out here
// keeps its filter mode unchecked.
bool IsHalfOrDepthRenderTextureFormat(int format) { return format == 1 || format == 2 || format == 3 || format == 13 || format == 15; }

int GetRenderTextureFormatBytes(int format)
{
    // Indexed by format code, so the entries must keep the order of the codes. A code outside the
    // range counts as 0 bytes, which drops the colour part from EstimateMemorySize.
    static const int kBytes[kRTFormatCodeCount] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4, 4, 2, 1, 16, 8, 4, 4};
    return format >= 0 && format < kRTFormatCodeCount ? kBytes[format] : 0;
}

void RenderTexture::SetWindowRectFunction(WindowRectFunction function) { g_WindowRect = function; }

void RenderTexture::GetWindowRect(int& x, int& y, int& width, int& height)
{
    // Filled in before the call, so a window function that leaves its arguments alone still yields
    // a 1 by 1 rectangle.
    x = y = 0;
    width = height = 1;
    (g_WindowRect != nullptr ? g_WindowRect : &DefaultWindowRect)(x, y, width, height);
}

RenderTexture::RenderTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
    // If there is no device yet, Create makes this ID later, when it needs one for a separate
    // depth texture.
    if (IsGfxDevice())
        m_SecondaryTexID = GetGfxDevice().CreateTextureID();
}

RenderTexture::~RenderTexture()
{
    // Release clears the active record only if this texture is in slot 0, so the loop below is
    // still needed for the other slots.
    if (IsCreated())
        Release();
    for (int i = 0; i < kMaxActiveTargets; ++i)
        if (g_Active.textures[i] == this)
            g_Active.textures[i] = nullptr;
    // Only a texture that AwakeFromLoad linked is in the list. Left there, its pointer would
    // dangle and ReleaseAllTextures would call into a destroyed object.
    if (m_Linked)
    {
        auto it = std::find(g_AllRenderTextures.begin(), g_AllRenderTextures.end(), this);
        if (it != g_AllRenderTextures.end())
            g_AllRenderTextures.erase(it);
    }
    if (m_SecondaryTexID != 0 && IsGfxDevice())
        GetGfxDevice().FreeTextureID(m_SecondaryTexID);
}

void RenderTexture::Reset()
{
    Texture::Reset();
    m_TextureSettings = GLTextureSettings();
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
}

bool RenderTexture::IsEnabled() { return IsGfxDevice() && gGraphicsCaps.hasRenderTexture; }

int64_t RenderTexture::GetRuntimeMemorySize() const
{
    // The estimate covers one sample per pixel; colour and depth are both multiplied by the sample
    // count. Create registers this figure with the frame statistics.
    return EstimateMemorySize(m_Width, m_Height, m_VolumeDepth, m_ColorFormat, m_DepthFormat, m_Dimension, m_MipMap) *
           int64_t(std::max(m_AntiAliasing, 1));
}

int RenderTexture::GetMemoryUsage() const
{
    // Capped because the 64-bit size can exceed an int: 8192 by 8192 at 16 bytes and two samples
    // is 2147483648 bytes, one more than the largest int.
    return int(std::min<int64_t>(GetRuntimeMemorySize(), std::numeric_limits<int>::max()));
}

int64_t RenderTexture::EstimateMemorySize(int width, int height, int volumeDepth, int colorFormat, int depthFormat, int dimension,
                                          bool mipMap)
{
    int64_t colorBytes = GetRenderTextureFormatBytes(colorFormat);
    // With native support the values live in the depth surface, so the colour surface adds
    // nothing.
    if ((colorFormat == kRTFormatCodeDepth && gGraphicsCaps.hasNativeDepthTexture) ||
        (colorFormat == kRTFormatCodeShadowMap && gGraphicsCaps.hasNativeShadowMap))
        colorBytes = 0;
    const int64_t pixels = int64_t(std::max(width, 0)) * int64_t(std::max(height, 0));
    int64_t color = colorBytes * pixels;
    if (dimension == kTexDimCUBE)
        color *= 6;
    else if (dimension == kTexDim3D)
        color *= int64_t(std::max(volumeDepth, 1));
    // Each level has a quarter of the pixels of the one above, and the whole chain adds about a
    // third. A 1024 by 512 target at 4 bytes takes 2097152 bytes and its mipmaps 699050 more.
    if (mipMap && gGraphicsCaps.hasRenderTextureMipMaps)
        color += color / 3;
    // Depth is counted once for the base size, with no cube faces, volume slices or mipmaps. A
    // depth format other than these two adds nothing.
    const int64_t depthBytes = depthFormat == kRTDepth16 ? 2 : depthFormat == kRTDepth24Stencil ? 4 : 0;
    return color + pixels * depthBytes;
}

bool RenderTexture::IsSetterRefused(const char* message) const
{
    // Returns true after logging, and the setter then leaves its field alone. The surfaces were
    // made from these fields, so a change now would make the description disagree with them.
    if (!IsCreated())
        return false;
    ErrorStringObject(message, GetInstanceID());
    return true;
}

void RenderTexture::UpdateTexelSize()
{
    // Scale and texel size are both written afresh, which also undoes a negative height left by
    // CorrectVerticalTexelSize. A 512 by 256 texture gets 1/512 and 1/256; with a zero side the
    // old texel size stays, as the division has no result.
    SetUVScale(1.0f, 1.0f);
    if (m_Width != 0 && m_Height != 0)
        SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
}

void RenderTexture::SetWidth(int width)
{
    if (IsSetterRefused("Resizing of render texture that is loaded not supported!"))
        return;
    m_Width = width;
    UpdateTexelSize();
}

void RenderTexture::SetHeight(int height)
{
    if (IsSetterRefused("Resizing of render texture that is loaded not supported!"))
        return;
    m_Height = height;
    UpdateTexelSize();
}

void RenderTexture::SetDepthFormat(int depthFormat)
{
    if (IsSetterRefused("Setting depth of render texture that is loaded not supported!"))
        return;
    m_DepthFormat = depthFormat;
}

void RenderTexture::SetColorFormat(int format)
{
    if (IsSetterRefused("Changing format of render texture that is loaded not supported!"))
        return;
    // The default code is resolved here, so the field holds the actual format that Create and the
    // size estimate need. Without a device a fixed format stands in.
    if (format == kRTFormatCodeDefault)
        format = IsGfxDevice() ? GetGfxDevice().GetDefaultRenderTextureFormat() : kRTFormatCodeARGB32;
    m_ColorFormat = format;
    if (IsDepthRenderTextureFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetMipMap(bool on)
{
    // The request is first lowered to what the device can do for this dimension, so SetDimension
    // should come before it. Comparing afterwards means that asking for unsupported mipmaps on a
    // texture that has none logs no error, even when it is created.
    on = on && gGraphicsCaps.hasRenderTextureMipMaps && !(m_Dimension == kTexDimCUBE && !gGraphicsCaps.hasRenderToCubemapMipMaps) &&
         !(m_Dimension == kTexDim3D && !gGraphicsCaps.hasRenderTo3DMipMaps);
    if (on == m_MipMap)
        return;
    if (IsSetterRefused("Setting mipmap mode of render texture that is loaded not supported!"))
        return;
    m_MipMap = on;
}

void RenderTexture::SetSRGBReadWrite(bool on)
{
    if (IsSetterRefused("Changing srgb mode of render texture that is loaded not supported!"))
        return;
    // sRGB is kept only in colour space 1 and never for the device's default HDR format. The test
    // reads the present colour format and is not repeated when that changes, so the format has to
    // be set first.
    const int hdr = IsGfxDevice() ? GetGfxDevice().GetDefaultHDRRenderTextureFormat() : kRTFormatCodeARGBHalf;
    m_SRGB = on && GetActiveColorSpace() == 1 && m_ColorFormat != hdr;
}

void RenderTexture::SetDimension(int dimension)
{
    // An unchanged value returns before the refusal check, so repeating it on a created texture
    // logs nothing.
    if (dimension == m_Dimension)
        return;
    if (IsSetterRefused("Setting dimension of already created render texture is not supported!"))
        return;
    m_Dimension = dimension;
}

void RenderTexture::SetAntiAliasing(int samples)
{
    if (samples == m_AntiAliasing)
        return;
    // The count is validated before the created check, so a bad value is reported as such in
    // either state.
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
    {
        ErrorStringObject("Invalid antiAliasing value (must be 1, 2, 4 or 8)", GetInstanceID());
        return;
    }
    if (IsSetterRefused("Setting anti-aliasing of already created render texture is not supported!"))
        return;
    m_AntiAliasing = samples;
}

void RenderTexture::AwakeFromLoad(int awakeMode)
{
    Texture::AwakeFromLoad(awakeMode);
    // Loaded fields may hold any number, so they are brought into range before the steps below use
    // them; sides of at least 1 also let UpdateTexelSize divide.
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    if (IsDepthRenderTextureFormat(m_ColorFormat))
        m_MipMap = false;
    // Cube faces are square and the width decides: 256 by 128 becomes 256 by 256.
    if (m_Dimension == kTexDimCUBE)
        m_Height = m_Width;
    // Repeat wrapping is kept only for power-of-two sizes, so a 300 by 256 texture falls back to
    // clamp. Depth formats are clamped in any case by the next test.
    if (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height) || IsDepthRenderTextureFormat(m_ColorFormat))
        if (m_TextureSettings.m_WrapMode == kTexWrapRepeat)
            m_TextureSettings.m_WrapMode = kTexWrapClamp;
    if (IsDepthRenderTextureFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    if (IsHalfOrDepthRenderTextureFormat(m_ColorFormat))
    {
        const bool depth = IsDepthRenderTextureFormat(m_ColorFormat);
        const bool filterable = depth ? gGraphicsCaps.hasFilterableDepthRenderTexture : gGraphicsCaps.hasFilterableHalfRenderTexture;
        // Without the matching capability the device cannot filter this format, so nearest
        // sampling is forced.
        if (!filterable)
            m_TextureSettings.m_FilterMode = kTexFilterNearest;
    }
    // Awake can run more than once. The flag keeps a single entry in the list, which matters
    // because the destructor erases just one.
    if (!m_Linked)
    {
        g_AllRenderTextures.push_back(this);
        m_Linked = true;
    }
    UpdateTexelSize();
}

bool RenderTexture::Create()
{
    if (!IsEnabled())
        return false;
    // Old surfaces go first, so calling this on a created texture rebuilds it, and each failure
    // return below leaves it without surfaces.
    DestroySurfaces();
    GfxDevice& device = GetGfxDevice();
    const int id = GetInstanceID();
    if (m_Width <= 0 || m_Height <= 0)
    {
        ErrorStringObject("RenderTexture.Create failed: width & height must be larger than 0", id);
        return false;
    }
    if (m_Dimension == kTexDimCUBE && (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height) || m_Width != m_Height))
    {
        ErrorStringObject("RenderTexture.Create failed: cube maps must be power of two and width must match height", id);
        return false;
    }
    if (!device.IsRenderTargetConfigValid(m_Width, m_Height, m_ColorFormat))
    {
        // Only power-of-two sizes are shrunk to fit; any other size the device rejects is an
        // error.
        if (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height))
        {
            ErrorStringObject("RenderTexture.Create failed: requested size is too large.", id);
            return false;
        }
        // The loop below does not go under 4 a side, so a smaller device limit could not be met.
        if (gGraphicsCaps.renderbufferSizeLimit < 4)
        {
            ErrorStringObject("RenderTexture.Create failed: maxRenderTextureSize is too small", id);
            return false;
        }
        // Power-of-two sizes shrink silently until the device takes them.
        while (!device.IsRenderTargetConfigValid(m_Width, m_Height, m_ColorFormat) && (m_Width > 4 || m_Height > 4))
        {
            // Both sides halve together, so 4096 by 1024 tries 2048 by 512 and then 1024 by 256.
            // The result stays in the fields, and the object reports the smaller size from then
            // on.
            m_Width = std::max(m_Width / 2, 4);
            m_Height = std::max(m_Height / 2, 4);
        }
    }
    if (!gGraphicsCaps.IsRenderTextureFormatSupported(m_ColorFormat))
    {
        ErrorStringObject("RenderTexture.Create failed: format unsupported.", id);
        return false;
    }
    if ((!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)) && gGraphicsCaps.npotRenderTextureSupport == 0)
    {
        ErrorStringObject("RenderTexture.Create failed: non-power-of-two sizes not supported.", id);
        return false;
    }
    if (m_Dimension == kTexDimCUBE && (!gGraphicsCaps.hasRenderToCubemap || IsDepthRenderTextureFormat(m_ColorFormat)))
    {
        ErrorStringObject("RenderTexture.Create failed: cubemap not supported.", id);
        return false;
    }
    if (m_Dimension == kTexDim3D && (!gGraphicsCaps.has3DTexture || !gGraphicsCaps.hasRenderTo3DTexture))
    {
        ErrorStringObject("RenderTexture.Create failed: volume texture not supported.", id);
        return false;
    }
    // True when the texture's content is the depth surface itself. That decides below which
    // surface receives the main texture ID.
    const bool nativeDepth = (m_ColorFormat == kRTFormatCodeDepth && gGraphicsCaps.hasNativeDepthTexture) ||
                             (m_ColorFormat == kRTFormatCodeShadowMap && gGraphicsCaps.hasNativeShadowMap);
    if (nativeDepth && m_DepthFormat == kRTDepthNone)
    {
        WarningStringObject("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. Changing to a 16 bit "
                            "depth buffer.",
                            id);
        // Such a texture is nothing but its depth buffer, so one has to exist. The change stays in
        // the field and is counted in the memory registered below.
        m_DepthFormat = kRTDepth16;
    }
    // Only 2D targets are multisampled; cube and volume textures drop to one sample whatever was
    // requested.
    const int samples = (m_Dimension == kTexDim2D && gGraphicsCaps.hasMultisample) ? std::min(m_AntiAliasing, 8) : 1;
    // Checked again because the size or dimension may have changed since SetMipMap. Creation also
    // demands power-of-two sides and a single sample, so the surface may lack mipmaps although the
    // field is set.
    const bool mips = m_MipMap && gGraphicsCaps.hasRenderTextureMipMaps &&
                      !(m_Dimension == kTexDimCUBE && !gGraphicsCaps.hasRenderToCubemapMipMaps) &&
                      !(m_Dimension == kTexDim3D && !gGraphicsCaps.hasRenderTo3DMipMaps) && IsPowerOfTwo(m_Width) &&
                      IsPowerOfTwo(m_Height) && samples == 1;
    const TextureID mainID = EnsureTextureID();
    TextureID colorID = 0, resolveID = 0, depthID = 0;
    m_SeparateDepth = false;
    if (nativeDepth)
    {
        if (samples == 1)
            depthID = mainID;
    }
    else
    {
        // The main ID goes to the surface that shaders will sample. With four samples and no
        // multisample textures that is the resolve surface, and the colour surface is made with ID
        // 0.
        if (samples == 1 || gGraphicsCaps.hasMultisampleTexture)
            colorID = mainID;
        else
            resolveID = mainID;
        // Where the device can sample a depth buffer, it gets an ID of its own, so colour and
        // depth can be read separately. ApplySettings then sets up both IDs.
        if (m_Dimension == kTexDim2D && m_DepthFormat != kRTDepthNone && samples == 1 && gGraphicsCaps.hasDepthBufferAsTexture)
        {
            if (m_SecondaryTexID == 0)
                m_SecondaryTexID = device.CreateTextureID();
            depthID = m_SecondaryTexID;
            m_SeparateDepth = true;
        }
    }
    UInt32 colorFlags = 0;
    if (m_GenerateMips)
        colorFlags |= kColorFlagGenerateMips;
    if (mips)
        colorFlags |= kColorFlagMipMaps;
    if (m_SRGB)
        colorFlags |= kSurfaceCreateSRGB;
    // A colour surface is requested even when it will not be drawn to, since the success test
    // below needs both a colour and a depth handle; the flag tells the device it goes unused.
    if (nativeDepth || (samples == 1 && colorID == 0))
        colorFlags |= kSurfaceCreateNeverUsed;
    m_ColorHandle = device.CreateRenderColorSurface(colorID, m_Width, m_Height, samples, m_VolumeDepth, TextureDimension(m_Dimension),
                                                    m_ColorFormat, colorFlags);
    if (samples > 1 && !gGraphicsCaps.hasMultisampleTexture)
        m_ResolveHandle = device.CreateRenderColorSurface(resolveID, m_Width, m_Height, 1, m_VolumeDepth, TextureDimension(m_Dimension),
                                                          m_ColorFormat, colorFlags);
    UInt32 depthFlags = 0;
    if (m_DepthFlag)
        depthFlags |= kDepthFlagFromPool;
    if (m_ColorFormat == kRTFormatCodeShadowMap)
        depthFlags |= kSurfaceCreateShadowMap;
    // The same holds for depth: without a format or an ID the surface is only a placeholder that
    // completes the pair.
    if (depthID == 0 && m_DepthFormat == kRTDepthNone)
        depthFlags |= kSurfaceCreateNeverUsed;
    m_DepthHandle = device.CreateRenderDepthSurface(depthID, m_Width, m_Height, samples, TextureDimension(m_Dimension), m_DepthFormat,
                                                    depthFlags);
    if (m_ColorHandle != nullptr && m_DepthHandle != nullptr && (samples == 1 || gGraphicsCaps.hasMultisampleTexture ||
                                                                 m_ResolveHandle != nullptr))
    {
        // Taken after the size and depth format may have been adjusted above, and remembered so
        // that DestroySurfaces can subtract exactly this amount.
        m_RegisteredMemory = GetRuntimeMemorySize();
        device.GetFrameStats().ChangeRenderTextureBytes(m_RegisteredMemory);
        // Must be set before ApplySettings, which reads it.
        m_ColorSpace = m_SRGB ? 1 : 0;
        ApplySettings();
        UpdateTexelSize();
        return true;
    }
    ErrorStringObject("RenderTexture.Create failed", id);
    // Some of the surfaces may exist at this point, so they are given back before failure is
    // reported.
    DestroySurfaces();
    return false;
}

RenderTexture* RenderTexture::CreateIfNeeded(RenderTexture* texture)
{
    if (!IsEnabled() || texture == nullptr)
        return nullptr;
    if (texture->m_ColorHandle != nullptr)
        return texture;
    // Creation is tried only when neither surface exists. A texture whose creation failed has
    // neither, so each later call tries again, and null tells SetActive to use the back buffer.
    if (texture->m_DepthHandle == nullptr)
        texture->Create();
    return texture->m_ColorHandle != nullptr || texture->m_DepthHandle != nullptr ? texture : nullptr;
}

void RenderTexture::DestroySurfaces()
{
    // With the device gone there is nothing to destroy through, so the handles and the registered
    // amount are simply dropped.
    if (!IsGfxDevice())
    {
        m_ColorHandle = m_ResolveHandle = m_DepthHandle = nullptr;
        m_RegisteredMemory = 0;
        return;
    }
    GfxDevice& device = GetGfxDevice();
    if (m_ColorHandle != nullptr || m_DepthHandle != nullptr)
    {
        // Subtracts the remembered amount, not a fresh estimate, because the fields may have
        // changed since Create and the total would drift.
        device.GetFrameStats().ChangeRenderTextureBytes(-m_RegisteredMemory);
        m_RegisteredMemory = 0;
    }
    if (m_ColorHandle != nullptr)
        device.DestroyRenderSurface(m_ColorHandle);
    if (m_ResolveHandle != nullptr)
        device.DestroyRenderSurface(m_ResolveHandle);
    if (m_DepthHandle != nullptr)
        device.DestroyRenderSurface(m_DepthHandle);
    m_ColorHandle = m_ResolveHandle = m_DepthHandle = nullptr;
}

void RenderTexture::Release()
{
    // Only slot 0 counts as the active texture. The error is logged, but the release goes ahead
    // after the record is cleared, so GetActive no longer returns this texture.
    if (g_Active.textures[0] == this)
    {
        ErrorStringObject("Releasing render texture that is set to be RenderTexture.active!", GetInstanceID());
        ClearActive();
    }
    DestroySurfaces();
}

void RenderTexture::ApplySettings()
{
    if (IsDepthRenderTextureFormat(m_ColorFormat) || m_SeparateDepth)
        m_TextureSettings.m_Aniso = 0;
    // The texture's own sRGB setting counts only while colour space 1 is active; otherwise 0 is
    // passed.
    const int colorSpace = GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
    ApplySettingsToDevice(m_TextureSettings, GetTextureID(), GetDimension(), HasMipMap(), colorSpace);
    if (m_SeparateDepth)
        ApplySettingsToDevice(m_TextureSettings, m_SecondaryTexID, GetDimension(), HasMipMap(), colorSpace);
    NotifyTexEnvUsersOfID();
}

void RenderTexture::DiscardContents() { DiscardContents(true, true); }

void RenderTexture::DiscardContents(bool color, bool depth)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (color && m_ColorHandle != nullptr)
        device.DiscardContents(m_ColorHandle);
    if (color && m_ResolveHandle != nullptr)
        device.DiscardContents(m_ResolveHandle);
    if (depth && m_DepthHandle != nullptr)
        device.DiscardContents(m_DepthHandle);
}

void RenderTexture::ResolveAntiAliasedSurface()
{
    // Does nothing for a texture without a resolve surface, so callers need not check the sample
    // count.
    if (m_ColorHandle != nullptr && m_ResolveHandle != nullptr && IsGfxDevice())
        GetGfxDevice().ResolveColorSurface(m_ColorHandle, m_ResolveHandle);
}

bool RenderTexture::SetActive(RenderTexture* texture, int mipLevel, int face, UInt32 flags)
{
    RenderSurfaceHandle color = nullptr, depth = nullptr;
    // Null here covers a null argument, disabled render textures and a failed creation alike; all
    // of them end up on the back buffer.
    RenderTexture* created = CreateIfNeeded(texture);
    if (created != nullptr)
    {
        color = created->m_ColorHandle;
        depth = created->m_DepthHandle;
        // A texture without mipmaps has only level 0 to render into.
        if (!created->HasMipMap())
            mipLevel = 0;
    }
    else if (IsGfxDevice())
    {
        color = GetGfxDevice().GetBackBufferColorSurface();
        depth = GetGfxDevice().GetBackBufferDepthSurface();
        mipLevel = 0;
    }
    return SetActiveBuffers(1, &color, depth, &created, mipLevel, face, flags);
}

bool RenderTexture::SetActiveBuffers(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, RenderTexture** textures,
                                     int mipLevel, int face, UInt32 flags)
{
    if (!IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    count = std::clamp(count, 1, kMaxActiveTargets);
    RenderSurfaceHandle backColor[kMaxActiveTargets] = {nullptr, nullptr, nullptr, nullptr};
    RenderTexture* none[kMaxActiveTargets] = {nullptr, nullptr, nullptr, nullptr};
    // With render textures disabled, whatever the caller passed is replaced by the back buffer.
    // The local arrays have room for the largest count, so the loops below stay in range.
    if (!IsEnabled())
    {
        backColor[0] = device.GetBackBufferColorSurface();
        colors = backColor;
        depth = device.GetBackBufferDepthSurface();
        textures = none;
    }
    // For the back buffer the size stays 1 by 1, which limits the mip level to 0.
    int width = 1, height = 1;
    if (colors[0] != nullptr && !colors[0]->backBuffer)
    {
        width = colors[0]->width;
        height = colors[0]->height;
    }
    mipLevel = std::clamp(mipLevel, 0, CalculateMipMapCount3(width, height, 1) - 1);

    // Anti-aliased targets that stop being rendered into (or are asked to)
    // resolve into the surface that is sampled.
    for (int i = 0; i < g_Active.count; ++i)
    {
        // This reads the previous targets, so it has to run before ClearActive replaces the record
        // and before the device switches.
        RenderTexture* old = g_Active.textures[i];
        if (old == nullptr || old->m_ResolveHandle == nullptr)
            continue;
        bool stays = false;
        for (int j = 0; j < count; ++j)
            stays = stays || colors[j] == old->m_ColorHandle;
        // A target that remains bound is not resolved yet, unless the caller sets bit 2 of the
        // flags to force it.
        if (!stays || (flags & 2u) != 0)
            old->ResolveAntiAliasedSurface();
    }

    // Compared before SetRenderTargets, since afterwards the device would already report the new
    // surfaces.
    const bool same = device.GetActiveRenderColorSurface(0) == colors[0] && device.GetActiveRenderDepthSurface() == depth;
    device.SetRenderTargets(count, colors, depth, mipLevel, face);
    // The back buffer does not take this exit: the window rectangle can change while the surfaces
    // stay the same, so its viewport is set again.
    if (same && colors[0] != nullptr && !colors[0]->backBuffer)
        return false;

    ClearActive();
    for (int i = 0; i < count; ++i)
        g_Active.textures[i] = textures != nullptr ? textures[i] : nullptr;
    g_Active.count = count;

    // A surface passed without its render texture is treated like the back buffer. This also
    // guarantees that slot 0 is not null when its flip setting is read below.
    const bool backBuffer = colors[0] == nullptr || colors[0]->backBuffer || g_Active.textures[0] == nullptr;
    // Bit 1 of the flags leaves the viewport to the caller. Otherwise it covers the selected
    // level: 1024 by 512 at level 2 gives 256 by 128, and at level 10 the height would shift to 0,
    // so it is held at 1.
    if ((flags & 1u) == 0)
    {
        if (backBuffer)
        {
            int x = 0, y = 0, w = 1, h = 1;
            GetWindowRect(x, y, w, h);
            device.SetViewport(x, y, w, h);
        }
        else
            device.SetViewport(0, 0, std::max(width >> mipLevel, 1), std::max(height >> mipLevel, 1));
    }
    // The back buffer is not flipped. A render texture is flipped only if the device needs it and
    // the texture asks for it.
    if (backBuffer)
        device.SetInvertProjectionMatrix(false);
    else
        device.SetInvertProjectionMatrix(!gGraphicsCaps.usesNoRenderTextureFlip && g_Active.textures[0]->m_FlipOnRender);
    return true;
}

RenderTexture* RenderTexture::GetActive() { return g_Active.textures[0]; }

void RenderTexture::ClearActiveRecord() { ClearActive(); }

void RenderTexture::ApplySRGBWrite(RenderTexture* texture)
{
    if (!IsGfxDevice())
        return;
    const bool linear = GetActiveColorSpace() == 1;
    // With no texture given the active colour space alone decides; a texture must also have its
    // sRGB setting on.
    GetGfxDevice().SetSRGBWrite(texture != nullptr ? linear && texture->m_SRGB : linear);
}

void RenderTexture::ReleaseAllTextures()
{
    // The back buffer is bound first, so Release does not meet a texture that is still active and
    // log an error for it.
    SetActive(nullptr, 0, -1, 0);
    // Looping over a copy keeps the iteration valid should the list change meanwhile. Released
    // textures stay listed and can be created again.
    const std::vector<RenderTexture*> all = g_AllRenderTextures;
    for (RenderTexture* texture : all)
        texture->Release();
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    if (!IsGfxDevice())
        return;
    if (!IsCreated())
        Create();
    // A multisampled texture with a resolve surface receives the pixels there, in the surface that
    // is sampled. If creation failed, both handles are null and nothing is copied.
    RenderSurfaceHandle target = m_AntiAliasing > 1 && m_ResolveHandle != nullptr ? m_ResolveHandle : m_ColorHandle;
    if (target == nullptr)
        return;
    // A rectangle hanging off the bottom or left loses the overhang; one
    // that ends up empty copies nothing.
    if (x < 0)
    {
        // With x at -10 and a width of 100, the grab starts at 0 and is 90 wide.
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, m_Width);
    height = std::min(height, m_Height);
    if (width <= 0 || height <= 0)
        return;
    GetGfxDevice().GrabIntoRenderTexture(target, m_DepthHandle, x, y, width, height);
}

void RenderTexture::CorrectVerticalTexelSize(bool shouldBePositive)
{
    if (gGraphicsCaps.usesNoRenderTextureFlip)
        return;
    // The sign flips only when it differs from the one wanted: a negative height with true turns
    // positive, a positive one with false turns negative, and the other two cases stay as they
    // are.
    if ((m_TexelSizeY < 0.0f) == shouldBePositive)
        SetTexelSize(m_TexelSizeX, -m_TexelSizeY);
}

template<class TransferFunction>
void RenderTexture::TransferFields(TransferFunction& transfer)
{
    // Starts from NamedObject and adds the sampling settings last through TransferSettings. The
    // order of the calls is the order in the binary data, so moving one would misread existing
    // files.
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
    transfer.Transfer(m_DepthFormat, "m_DepthFormat");
    transfer.Transfer(m_ColorFormat, "m_ColorFormat");
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Transfer(m_GenerateMips, "m_GenerateMips");
    transfer.Transfer(m_SRGB, "m_SRGB");
    // The three flags before this are smaller than a word, so the stream is aligned before the
    // settings follow.
    transfer.Align();
    TransferSettings(transfer);
}

TEVLO_IMPLEMENT_TRANSFERS(RenderTexture);
