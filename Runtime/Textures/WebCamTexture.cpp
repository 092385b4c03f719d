/*
 * Implements video textures, and the web camera texture on top of a table of platform capture
 * functions. The base keeps a list of live textures, an optional padded pixel buffer and the
 * device texture. For the camera, Play creates a CaptureRecord shared with the capture;
 * ReceiveCameraFrame puts each native frame on the texture ID and raises flags in the record,
 * Update takes note of the frame, and GetImageBuffer reads pixels back on demand. StopCapture must
 * end the capture before it frees the record. The functions at the end drive the whole list.
 */
#include "Runtime/Textures/WebCamTexture.h"
#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Player/VideoTextureHooks.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// Made on first use, so it exists whenever a texture is constructed. It holds plain pointers and
// owns nothing; the base constructor and destructor add and remove entries.
std::vector<BaseVideoTexture*>& VideoTextures()
{
    static std::vector<BaseVideoTexture*> list;
    return list;
}

// Filled by SetWebCamCaptureFunctions. Entries may be null, so each one is checked before its
// call.
WebCamCaptureFunctions g_Capture;

constexpr uint32_t kOpaqueFill = 255;

// Smallest power of two not below v: 640 gives 1024, 512 stays 512, 0 and negatives give 1. The
// cap at 2^30 stops the shift before it overflows, so larger values also get 2^30.
int NextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v && p < (1 << 30))
        p <<= 1;
    return p;
}
} // namespace

// ---- the base

BaseVideoTexture::BaseVideoTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
    VideoTextures().push_back(this);
}

// A destructor reaches only this class's version of ReleaseVideoMemory, so a derived class must
// free its own resources in its own destructor, as WebCamTexture does. The device texture is
// deleted only while a device exists.
BaseVideoTexture::~BaseVideoTexture()
{
    ReleaseVideoMemory();
    auto& list = VideoTextures();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (m_TexID != 0 && IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
}

const std::vector<BaseVideoTexture*>& BaseVideoTexture::GetVideoTextures() { return VideoTextures(); }

int BaseVideoTexture::GetBufferTextureFormat() const { return kTexFormatARGB32; }

bool BaseVideoTexture::Play()
{
    m_Playing = true;
    return true;
}

// Frees through m_ImageAllocation because m_ImageBuffer may point one row into it. Both end up
// null, so a second call does nothing.
void BaseVideoTexture::FreeImageBuffer()
{
    if (m_ImageAllocation != nullptr)
        FreeWithLabel(m_ImageAllocation, GetMemoryLabel());
    m_ImageAllocation = nullptr;
    m_ImageBuffer = nullptr;
}

void BaseVideoTexture::ReleaseVideoMemory() { FreeImageBuffer(); }

// Sets three sizes: video, texture and padded. Without support for sizes other than powers of two,
// a 640 x 480 video gets a 1024 x 512 texture and a padded area of 641 x 481; with it all three
// are 640 x 480. The INT_MAX tests keep the added 1 from overflowing.
void BaseVideoTexture::InitVideoMemory(int width, int height)
{
    m_VideoWidth = width;
    m_VideoHeight = height;
    const bool npot = HasNPOTSupport(false);
    m_TextureWidth = npot ? width : NextPowerOfTwo(width);
    m_TextureHeight = npot ? height : NextPowerOfTwo(height);
    m_PaddedHeight = height < INT_MAX ? std::min(height + 1, m_TextureHeight) : m_TextureHeight;
    m_PaddedWidth = width < INT_MAX ? std::min(width + 1, m_TextureWidth) : m_TextureWidth;
    if (m_Readable)
    {
        if (m_PaddedHeight == INT_MAX)
        {
            ErrorString("integer overflow in addition");
            return;
        }
        // Counts one row more than the padded height: for 641 x 481 that is 641 * 482 = 308962
        // pixels. The limit of 2^30 pixels keeps the byte count, four times as large, below 2^32.
        const int64_t count = int64_t(m_PaddedWidth) * int64_t(m_PaddedHeight + 1);
        if (m_PaddedWidth < 0 || m_PaddedHeight < 0 || count >= (int64_t(1) << 30))
        {
            ErrorString("integer overflow in multiplication");
            return;
        }
        FreeImageBuffer();
        m_ImageAllocation = AllocateWithLabel(size_t(count) * 4, 16, GetMemoryLabel(), kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
        if (m_ImageAllocation == nullptr)
            return;
        // One row of padding lies in front of the image inside the allocation.
        m_ImageBuffer = static_cast<uint32_t*>(m_ImageAllocation) + m_PaddedWidth;
        std::fill(m_ImageBuffer, m_ImageBuffer + size_t(m_PaddedWidth) * size_t(m_PaddedHeight), kOpaqueFill);
    }
    CreateGfxTextureAndUploadData(false);
}

void BaseVideoTexture::CreateGfxTextureAndUploadData(bool uploadFrame)
{
    EnsureTextureID();
    if (m_Readable)
    {
        // A buffer as large as the texture can be uploaded directly. Otherwise the whole texture
        // is first made from the fill, since UploadFrame replaces only the padded rectangle inside
        // it.
        if (m_TextureWidth == m_PaddedWidth && m_TextureHeight == m_PaddedHeight && m_ImageBuffer != nullptr)
            UploadTextureData(m_ImageBuffer);
        else
        {
            const size_t count = size_t(m_TextureWidth) * size_t(m_TextureHeight);
            // Small textures are filled from the stack, the rest from the
            // frame's temporary memory.
            constexpr size_t kStackFillPixels = 500;
            if (count < kStackFillPixels)
            {
                uint32_t fill[kStackFillPixels];
                std::fill_n(fill, count, kOpaqueFill);
                UploadTextureData(fill);
            }
            else
            {
                std::vector<uint32_t, StlAllocatorWithLabel<uint32_t, kMemTempAlloc>> fill(count, kOpaqueFill);
                UploadTextureData(fill.data());
            }
            if (uploadFrame)
                UploadFrame();
        }
        m_UpdatedThisFrame = true;
    }
    if (IsGfxDevice() && m_TexID != 0)
        GetGfxDevice().SetTextureParams(m_TexID, kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false, GetDeviceColorSpace());
    // Limits sampling to the video's part of the texture: 640 of 1024 gives 0.625 and 480 of 512
    // gives 0.9375. The max avoids a division by zero.
    SetUVScale(float(m_VideoWidth) / float(std::max(m_TextureWidth, 1)), float(m_VideoHeight) / float(std::max(m_TextureHeight, 1)));
    NotifyTexEnvUsersOfUVScale();
}

// Replaces the whole device image under the same ID, so the old one is deleted first. The caller
// must supply m_TextureWidth * m_TextureHeight pixels.
void BaseVideoTexture::UploadTextureData(const uint32_t* pixels)
{
    if (!IsGfxDevice() || m_TexID == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    device.DeleteTexture(m_TexID);
    device.UploadTexture2D(m_TexID, kTexDim2D, reinterpret_cast<const UInt8*>(pixels), m_TextureWidth * m_TextureHeight * 4, m_TextureWidth,
        m_TextureHeight, GetBufferTextureFormat(), 1, 1, 0, 0, GetDeviceColorSpace());
}

void BaseVideoTexture::UploadFrame()
{
    if (m_ImageBuffer == nullptr)
    {
        m_UpdatedThisFrame = !m_Readable;
        return;
    }
    // The last row and column repeat into the padding, so filtering at the
    // image's edge does not reach the fill.
    const size_t stride = size_t(m_PaddedWidth);
    // For 640 x 480 in 641 x 481, row 479 is copied to row 480. The loop after it copies column
    // 639 to 640 in each padded row, the new one included, which also fills the corner.
    if (m_VideoHeight < m_PaddedHeight && m_PaddedHeight > 1)
        std::memcpy(m_ImageBuffer + stride * size_t(m_VideoHeight), m_ImageBuffer + stride * size_t(m_VideoHeight - 1), stride * 4);
    if (m_VideoWidth < m_PaddedWidth && m_PaddedWidth > 1 && m_PaddedHeight > 0)
        for (int y = 0; y < m_PaddedHeight; ++y)
            m_ImageBuffer[stride * size_t(y) + size_t(m_VideoWidth)] = m_ImageBuffer[stride * size_t(y) + size_t(m_VideoWidth - 1)];
    if (IsGfxDevice() && m_TexID != 0)
        GetGfxDevice().UploadTextureSubData2D(m_TexID, reinterpret_cast<const UInt8*>(m_ImageBuffer), m_PaddedWidth * m_PaddedHeight * 4, 0, 0, 0,
            m_PaddedWidth, m_PaddedHeight, GetBufferTextureFormat(), GetDeviceColorSpace());
    m_UpdatedThisFrame = true;
}

// GetImageBuffer comes before the sizes are read, since WebCamTexture's version can change them.
// Rows lie m_PaddedWidth apart but only the video's size is copied, so the padding stays out of
// the result.
bool BaseVideoTexture::ExtractImage(ImageRef& dest, int)
{
    uint32_t* pixels = GetImageBuffer();
    if (pixels == nullptr)
        return false;
    const int stride = m_PaddedWidth > 0 ? m_PaddedWidth : m_VideoWidth;
    ImageRef source(m_VideoWidth, m_VideoHeight, stride * 4, GetBufferTextureFormat(), pixels);
    dest.BlitFrom(source, kBlitModeCopy);
    return true;
}

// ---- the web camera

void SetWebCamCaptureFunctions(const WebCamCaptureFunctions& functions) { g_Capture = functions; }

WebCamTexture::WebCamTexture(MemoryLabel label, ObjectCreationMode mode) : BaseWebCamTexture(label, mode) {}

// Runs before the base destructor, so the capture has let go of the texture ID by the time the
// base deletes the texture.
WebCamTexture::~WebCamTexture() { StopCapture(); }

template<class TransferFunction>
void WebCamTexture::TransferFields(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
}

TEVLO_IMPLEMENT_TRANSFERS(WebCamTexture);

int WebCamTexture::GetBufferTextureFormat() const { return kTexFormatBGRA32; }

WebCamTexture::DeviceList WebCamTexture::GetDevices()
{
    DeviceList devices;
    if (g_Capture.enumerateDevices == nullptr)
        return devices;
    g_Capture.enumerateDevices(&devices, [](void* consumer, const char* name, bool frontFacing) {
        auto& list = *static_cast<DeviceList*>(consumer);
        std::string unique = name != nullptr ? name : "";
        // Repeated names get a number appended, to the name built so far.
        for (int counter = 1;; ++counter)
        {
            const bool taken = std::any_of(list.begin(), list.end(), [&](const Device& d) { return d.name == unique; });
            if (!taken)
                break;
            // Three devices named Cam become Cam, Cam 1 and Cam 1 2, since the third meets both
            // earlier names.
            unique += " " + std::to_string(counter);
        }
        list.push_back(Device{unique, frontFacing ? 1 : 0});
    });
    return devices;
}

// The index is the position in a fresh GetDevices list, with repeated names already numbered, and
// Play hands it to create. An empty name picks device 0; -1 means no match or no device, after an
// error message.
int WebCamTexture::FindDevice(const std::string& name)
{
    const DeviceList devices = GetDevices();
    if (!name.empty())
    {
        for (size_t i = 0; i < devices.size(); ++i)
            if (devices[i].name == name)
                return int(i);
        ErrorString("Cannot find webcam device " + name + ".");
        return -1;
    }
    if (devices.empty())
    {
        ErrorString("No available webcams are found. Either there is no webcam connected, or they are all in use by other applications "
                    "(like Skype).");
        return -1;
    }
    return 0;
}

// Creates the capture on the first call or after a stop; after a pause the capture still exists
// and is only started again.
bool WebCamTexture::Play()
{
    if (!m_Capturing)
    {
        // Frames arrive as native textures, not through a CPU buffer.
        m_Readable = false;
        const int device = FindDevice(m_DeviceName);
        if (device >= 0 && g_Capture.create != nullptr)
        {
            // Placement new in labelled memory means StopCapture must run the destructor and free
            // the block by hand.
            m_Capture = new (AllocateWithLabel(sizeof(CaptureRecord), alignof(CaptureRecord), GetMemoryLabel(), kAllocateOptionNone, __FILE__,
                __LINE__)) CaptureRecord();
            // Set before create gets the record, because ReceiveCameraFrame needs the ID to attach
            // a frame.
            m_Capture->textureID = EnsureTextureID();
            m_Capture->controller = g_Capture.create(device, m_RequestedWidth, m_RequestedHeight, int(m_RequestedFPS), m_Capture);
            m_Capturing = m_Capture->controller != nullptr;
            if (!m_Capturing)
                Stop();
        }
        // The Metal device would otherwise keep drawing whatever texture it
        // held under this id until the first frame arrives.
        if (m_Capturing && IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererMetal)
            GetGfxDevice().RegisterNativeTexture(m_Capture->textureID, nullptr);
    }
    if (m_Capturing && g_Capture.start != nullptr)
        g_Capture.start(m_Capture->controller);
    m_Playing = true;
    return true;
}

void WebCamTexture::Pause()
{
    if (m_Capturing && g_Capture.pause != nullptr)
        g_Capture.pause(m_Capture->controller);
    m_Playing = false;
}

// Can be called repeatedly: without a record it only resets the flag and frees the buffer. It
// leaves m_Playing alone, which Stop clears.
void WebCamTexture::StopCapture()
{
    if (m_Capture != nullptr)
    {
        // The last frame's texture belongs to the capture: the id lets go
        // of it before the capture goes, so that nothing draws it, and
        // deleting the texture later deletes none of the capture's.
        if (m_Capture->nativeTexture != nullptr && IsGfxDevice() && m_Capture->textureID != 0)
            GetGfxDevice().RegisterNativeTexture(m_Capture->textureID, nullptr);
        // The shell's stop waits for delivery to end before the record goes.
        if (m_Capture->controller != nullptr && g_Capture.stop != nullptr)
            g_Capture.stop(m_Capture->controller);
        m_Capture->~CaptureRecord();
        FreeWithLabel(m_Capture, GetMemoryLabel());
        m_Capture = nullptr;
    }
    m_Capturing = false;
    FreeImageBuffer();
}

void WebCamTexture::Stop()
{
    StopCapture();
    m_Playing = false;
}

void WebCamTexture::Update()
{
    // The acquire load pairs with the release store in ReceiveCameraFrame, so what was written to
    // the record before the flag is visible here.
    if (!m_Capturing || m_Capture == nullptr || !m_Capture->newFrame.load(std::memory_order_acquire))
        return;
    if (g_Capture.extents != nullptr)
        g_Capture.extents(m_Capture->controller, &m_VideoWidth, &m_VideoHeight);
    if (m_PaddedWidth == 0 || m_PaddedHeight == 0)
    {
        m_PaddedWidth = m_TextureWidth = m_VideoWidth;
        m_PaddedHeight = m_TextureHeight = m_VideoHeight;
    }
    // A new frame's native texture is attached to the unit by binding the
    // texture's id; the Metal device attaches it by itself.
    if (IsGfxDevice() && m_TexID != 0 && GetGfxDevice().GetRenderer() != kGfxRendererMetal)
    {
        GfxDevice& device = GetGfxDevice();
        device.SetTexture(kShaderFragment, 0, 0, m_TexID, kTexDim2D, std::numeric_limits<float>::infinity());
        device.SetTextureParams(m_TexID, kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false, 0);
    }
    m_UpdatedThisFrame = true;
    m_Capture->newFrame.store(false, std::memory_order_release);
}

// Reads the current frame back from the capture on demand and returns null when that cannot be
// done. The pixels are kept until the next frame arrives, so repeated calls for one frame read it
// once.
uint32_t* WebCamTexture::GetImageBuffer()
{
    if (m_Capture == nullptr || m_Capture->controller == nullptr)
        return nullptr;
    if (m_Capture->frameInMemory.load(std::memory_order_acquire))
        return m_ImageBuffer;
    int width = 0, height = 0;
    if (g_Capture.extents != nullptr)
        g_Capture.extents(m_Capture->controller, &width, &height);
    if (width <= 0 || height <= 0 || int64_t(width) * height >= (int64_t(1) << 30))
        return nullptr;
    m_VideoWidth = width;
    m_VideoHeight = height;
    // The buffer is reused while the size stays the same. It has no padding, so the padded and
    // texture sizes equal the frame's, and m_ImageBuffer is the start of the allocation.
    if (m_ImageBuffer == nullptr || m_TextureWidth != width || m_TextureHeight != height)
    {
        m_PaddedWidth = m_TextureWidth = width;
        m_PaddedHeight = m_TextureHeight = height;
        FreeImageBuffer();
        m_ImageAllocation =
            AllocateWithLabel(size_t(width) * size_t(height) * 4, 16, GetMemoryLabel(), kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
        m_ImageBuffer = static_cast<uint32_t*>(m_ImageAllocation);
        if (m_ImageBuffer == nullptr)
            return nullptr;
    }
    if (g_Capture.readToMemory == nullptr || !g_Capture.readToMemory(m_Capture->controller, m_ImageBuffer, width, height))
        return nullptr;
    // Set only after a successful read; a failed one leaves the flag down and the next call tries
    // again.
    m_Capture->frameInMemory.store(true, std::memory_order_release);
    return m_ImageBuffer;
}

// m_Capturing is true only while m_Capture holds a controller, so testing it is enough before the
// pointer is used. Without a capture the angle is 0.
int WebCamTexture::GetVideoRotationAngle() const
{
    return m_Capturing && g_Capture.rotationDegrees != nullptr ? g_Capture.rotationDegrees(m_Capture->controller) : 0;
}

bool WebCamTexture::IsVideoVerticallyMirrored() const
{
    return m_Capturing && g_Capture.verticallyMirrored != nullptr && g_Capture.verticallyMirrored(m_Capture->controller);
}

// Refuses any change while playing. Otherwise turning readable on is accepted, and turning it off
// needs the platform's texture cache.
bool WebCamTexture::CanSetReadable(bool wanted)
{
    if (m_Playing)
    {
        ErrorString("Can't change readable state while already playing.");
        return false;
    }
    if (wanted || (g_Capture.textureCacheSupported != nullptr && g_Capture.textureCacheSupported()))
        return true;
    WarningString("Can't change readable state because CVOpenGLESTextureCache is not supported.");
    return false;
}

void WebCamTexture::ReceiveCameraFrame(void* nativeTexture, CaptureRecord* record)
{
    if (record == nullptr)
        return;
    // Taken before nativeTexture is overwritten, since a null there marks the first frame.
    const bool first = record->nativeTexture == nullptr;
    record->nativeTexture = nativeTexture;
    record->newFrame.store(true, std::memory_order_release);
    record->frameInMemory.store(false, std::memory_order_release);
    if (nativeTexture == nullptr || !IsGfxDevice() || record->textureID == 0)
        return;
    // The texture's own device image goes with the first frame: the
    // binding replaces it, and it would be lost there.
    if (first)
        GetGfxDevice().DeleteTexture(record->textureID);
    GetGfxDevice().RegisterNativeTexture(record->textureID, nativeTexture);
}

// ---- every video texture

void UpdateVideoTextures()
{
    // The flag is cleared on paused textures too, so an update counts for one pass only. This
    // walks the live list, so Update must not create or destroy video textures.
    for (BaseVideoTexture* texture : BaseVideoTexture::GetVideoTextures())
    {
        texture->ClearUpdatedThisFrame();
        if (texture->IsPlaying())
            texture->Update();
    }
}

void PauseVideoTextures()
{
    // A copy: a texture may go away in its own call.
    const std::vector<BaseVideoTexture*> textures = BaseVideoTexture::GetVideoTextures();
    for (BaseVideoTexture* texture : textures)
        texture->Pause();
}

void StopVideoTextures()
{
    const std::vector<BaseVideoTexture*> textures = BaseVideoTexture::GetVideoTextures();
    for (BaseVideoTexture* texture : textures)
    {
        // The stop comes first, so the capture has released the texture ID before the texture is
        // unloaded from the device and uploaded again.
        texture->Stop();
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
}

void InstallVideoTextureHooks()
{
    VideoTextureHooks hooks;
    hooks.update = &UpdateVideoTextures;
    hooks.pause = &PauseVideoTextures;
    hooks.stop = &StopVideoTextures;
    SetVideoTextureHooks(hooks);
}
