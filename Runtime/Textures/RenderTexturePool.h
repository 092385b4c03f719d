#pragma once
#include <cstdint>
#include <list>
#include <set>
#include "Runtime/Core/MemoryManager.h"

class RenderTexture;

// Request flags of GetTempBuffer.
enum TempBufferFlags : uint32_t
{
    kTempBufferCube = 1,            // a cube map instead of a 2D texture
    kTempBufferDiscard = 2,         // a reused texture's contents need not be kept
    kTempBufferDepthSurfaceFlag = 4 // the flag the texture hands its depth surface
};

// Colour space of a request: the project's, linear, or sRGB.
enum TempBufferReadWrite : int
{
    kTempBufferReadWriteDefault = 0,
    kTempBufferReadWriteLinear = 1,
    kTempBufferReadWriteSRGB = 2,
};

// Scratch render textures for a part of a frame: handed out matching a
// description, reused once released, destroyed when nobody asked for them
// during a number of frames. One pool for the engine, used from the main
// thread.
class TempRenderTexturePool
{
public:
    TempRenderTexturePool() = default;
    ~TempRenderTexturePool() = default;
    TempRenderTexturePool(const TempRenderTexturePool&) = delete;
    TempRenderTexturePool& operator=(const TempRenderTexturePool&) = delete;

    // Sizes of 0 or less are the current camera's size (divided by −size
    // when negative). Null for sizes that cannot be met, anti-aliasing other
    // than 1, 2, 4 or 8, and cube maps that are not square powers of two.
    RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, uint32_t flags, int readWrite,
                                 int antiAliasing);
    void Release(RenderTexture* texture);
    // Advances the frame; free textures older than maxUnusedFrames go.
    void GarbageCollect(int maxUnusedFrames);
    // Destroys every pooled texture, handed out or free.
    void ReleaseAll();

    int GetCreatedCount() const { return m_CreatedCount; }
    size_t GetFreeCount() const { return m_Free.size(); }
    size_t GetInUseCount() const { return m_InUse.size(); }

    // The pixel size of the current camera for camera-relative requests;
    // false when there is none (the camera module installs it).
    using CameraSizeFunction = bool (*)(int& width, int& height);
    static void SetCameraSizeFunction(CameraSizeFunction function);

    // What the pool hands out when this many frames passed unused.
    static constexpr int kDefaultMaxUnusedFrames = 15;

private:
    struct FreeEntry
    {
        int32_t frame;
        int32_t instanceID;
    };
    // Oldest release first.
    std::list<FreeEntry, StlAllocatorWithLabel<FreeEntry, kMemTexture>> m_Free;
    std::set<int32_t, std::less<int32_t>, StlAllocatorWithLabel<int32_t, kMemTexture>> m_InUse;
    int32_t m_CreatedCount = 0;
    int32_t m_CurrentFrame = 0;
};

void CreateTempRenderTexturePool();
void DestroyTempRenderTexturePool();
// Null before creation and after destruction.
TempRenderTexturePool* GetTempRenderTexturePool();

// The player's per-frame step: collects the pool's unused textures.
void CollectTempRenderTextures();

// What the camera module and image effects call.
RenderTexture* GetTemporaryRenderTexture(int width, int height, int depthFormat = 0, int colorFormat = 7, int readWrite = 0,
                                         int antiAliasing = 1);
void ReleaseTemporaryRenderTexture(RenderTexture* texture);
