#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Textures/Texture.h"

// A texture whose pixels change while it plays: an optional CPU image padded
// for the device, the device texture it feeds, and a list of every live
// video texture so the engine updates, pauses and stops them together.
class BaseVideoTexture : public Texture
{
public:
    BaseVideoTexture(MemoryLabel label, ObjectCreationMode mode);
    ~BaseVideoTexture() override;

    virtual void InitVideoMemory(int width, int height);
    virtual void ReleaseVideoMemory();
    virtual uint32_t* GetImageBuffer() { return m_ImageBuffer; }
    virtual void Update() {}
    virtual bool Play();
    virtual void Pause() { m_Playing = false; }
    virtual void Stop() { m_Playing = false; }
    virtual bool IsPlaying() const { return m_Playing; }
    virtual int GetVideoRotationAngle() const { return 0; }
    virtual bool IsVideoVerticallyMirrored() const { return false; }
    virtual int GetBufferTextureFormat() const;
    virtual bool CanSetReadable(bool wanted) { return wanted; }

    void AwakeFromLoad(int) override {}
    TextureDimension GetDimension() const override { return kTexDim2D; }
    int32_t GetDataWidth() const override { return m_VideoWidth; }
    int32_t GetDataHeight() const override { return m_VideoHeight; }
    int GetGLWidth() const override { return m_VideoWidth; }
    int GetGLHeight() const override { return m_VideoHeight; }
    bool ExtractImage(ImageRef& dest, int imageIndex) override;
    bool HasNPOTSupportForThisTexture() const override { return false; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    size_t GetRuntimeMemorySize() const { return size_t(m_TextureWidth) * size_t(m_TextureHeight) * 4; }

    bool IsReadable() const { return m_Readable; }
    void SetReadable(bool readable) { m_Readable = readable; }
    bool DidUpdateThisFrame() const { return m_UpdatedThisFrame; }
    void ClearUpdatedThisFrame() { m_UpdatedThisFrame = false; }
    int GetTextureWidth() const { return m_TextureWidth; }
    int GetTextureHeight() const { return m_TextureHeight; }
    int GetPaddedWidth() const { return m_PaddedWidth; }
    int GetPaddedHeight() const { return m_PaddedHeight; }

    static const std::vector<BaseVideoTexture*>& GetVideoTextures();

protected:
    void CreateGfxTextureAndUploadData(bool uploadFrame);
    void UploadTextureData(const uint32_t* pixels);
    void UploadFrame();
    // Frees the buffer's allocation, wherever in it the image starts.
    void FreeImageBuffer();

    uint32_t* m_ImageBuffer = nullptr;
    void* m_ImageAllocation = nullptr;
    int m_VideoWidth = 16, m_VideoHeight = 16;
    int m_TextureWidth = 16, m_TextureHeight = 16;
    int m_PaddedWidth = 0, m_PaddedHeight = 0;
    bool m_Playing = false;
    bool m_UpdatedThisFrame = false;
    bool m_Readable = true;
};

// A video texture that asks for a camera: its name and the size and frame
// rate wanted.
class BaseWebCamTexture : public BaseVideoTexture
{
public:
    using BaseVideoTexture::BaseVideoTexture;
    void SetRequestedWidth(int width) { m_RequestedWidth = width; }
    void SetRequestedHeight(int height) { m_RequestedHeight = height; }
    void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }
    void SetDevice(const std::string& name) { m_DeviceName = name; }
    const std::string& GetDevice() const { return m_DeviceName; }

protected:
    int m_RequestedWidth = 0;
    int m_RequestedHeight = 0;
    float m_RequestedFPS = 0.0f;
    std::string m_DeviceName;
};

// What the web-camera texture asks of the host's capture functions; the
// shell installs them. Without them there is no camera.
struct WebCamCaptureFunctions
{
    void (*enumerateDevices)(void* consumer, void (*callback)(void* consumer, const char* name, bool frontFacing)) = nullptr;
    void* (*create)(int deviceIndex, int width, int height, int frameRate, void* record) = nullptr;
    void (*start)(void* controller) = nullptr;
    void (*pause)(void* controller) = nullptr;
    void (*stop)(void* controller) = nullptr;
    void (*extents)(void* controller, int* width, int* height) = nullptr;
    bool (*readToMemory)(void* controller, void* destination, int width, int height) = nullptr;
    int (*rotationDegrees)(void* controller) = nullptr;
    bool (*verticallyMirrored)(void* controller) = nullptr;
    bool (*textureCacheSupported)() = nullptr;
};
void SetWebCamCaptureFunctions(const WebCamCaptureFunctions& functions);

// A camera of the device as a texture. Frames reach it as native textures
// of the device (the shell samples each camera image into one): each is
// bound to the device under the texture's id when it arrives, and a frame
// is copied into memory only when someone asks for the pixels.
class WebCamTexture final : public BaseWebCamTexture
{
public:
    TEVLO_CLASS(WebCamTexture, Texture)

    // Shared with the shell's capture, which is handed its address.
    struct CaptureRecord
    {
        void* controller = nullptr;
        // The frame's native texture, bound under `textureID`; null before
        // the first frame.
        void* nativeTexture = nullptr;
        TextureID textureID = 0;
        std::atomic<bool> newFrame{false};
        std::atomic<bool> frameInMemory{false};
    };

    WebCamTexture(MemoryLabel label, ObjectCreationMode mode);
    ~WebCamTexture() override;
    TEVLO_DECLARE_TRANSFERS();

    uint32_t* GetImageBuffer() override;
    void Update() override;
    bool Play() override;
    void Pause() override;
    void Stop() override;
    int GetVideoRotationAngle() const override;
    bool IsVideoVerticallyMirrored() const override;
    int GetBufferTextureFormat() const override;
    bool CanSetReadable(bool wanted) override;
    bool IsCapturing() const { return m_Capturing; }

    // The shell's delivery of one frame: its native texture (a GL texture
    // name, or the address of a Metal texture reference; null where the
    // shell has no device to sample into), which the device binds under the
    // record's texture id in place of the texture's own.
    static void ReceiveCameraFrame(void* nativeTexture, CaptureRecord* record);

    struct Device
    {
        std::string name;
        int flags = 0;
    };
    using DeviceList = std::vector<Device, StlAllocatorWithLabel<Device, kMemWebCam>>;
    // The cameras with unique names (" 1", " 2" appended to repeats).
    static DeviceList GetDevices();
    // The index of the named camera (the first for an empty name), or -1
    // with an error.
    static int FindDevice(const std::string& name);

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void StopCapture();

    bool m_Capturing = false;
    CaptureRecord* m_Capture = nullptr;
};

// Every live video texture: the update clears each one's updated flag and
// updates those that play; pause and stop go to all of them.
void UpdateVideoTextures();
void PauseVideoTextures();
void StopVideoTextures();
// Puts the three into the engine's video-texture calls.
void InstallVideoTextureHooks();
