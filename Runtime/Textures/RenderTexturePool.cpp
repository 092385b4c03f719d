/*
 * Hands out scratch render textures by description and takes them back. GetTempBuffer first turns
 * a request into concrete sizes and formats, then moves a matching texture from the free list to
 * the in-use set, or creates one. Release moves it back stamped with the current frame, and
 * GarbageCollect, which advances that frame, destroys those left free too long. The lists hold
 * instance IDs, not pointers, so each use looks the object up again and copes with its having been
 * destroyed elsewhere. The free functions at the end forward to one global pool and do nothing, or
 * return null, while there is none.
 */
#include "Runtime/Textures/RenderTexturePool.h"
#include <cstdio>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
TempRenderTexturePool* g_Pool = nullptr;
TempRenderTexturePool::CameraSizeFunction g_CameraSize = nullptr;

// A power of two shares no bit with its predecessor: 64 & 63 is 0, while 96 & 95 is 64. The test
// for v > 0 is needed because 0 would pass the bit test.
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

void DestroyTexture(int32_t instanceID)
{
    if (Object* object = Object::FindObjectByInstanceID(instanceID))
        Object::DestroyImmediate(object);
}
} // namespace

void TempRenderTexturePool::SetCameraSizeFunction(CameraSizeFunction function) { g_CameraSize = function; }

RenderTexture* TempRenderTexturePool::GetTempBuffer(int width, int height, int depthFormat, int colorFormat, uint32_t flags,
                                                    int readWrite, int antiAliasing)
{
    // Needed for every request, not just for the HDR code, because the sRGB test below compares
    // the final format with it.
    const int defaultHDR = IsGfxDevice() ? GetGfxDevice().GetDefaultHDRRenderTextureFormat() : kRTFormatCodeARGBHalf;
    if (colorFormat == kRTFormatCodeDefault)
        colorFormat = IsGfxDevice() ? GetGfxDevice().GetDefaultRenderTextureFormat() : kRTFormatCodeARGB32;
    else if (colorFormat == kRTFormatCodeDefaultHDR)
        colorFormat = defaultHDR;
    const int dimension = (flags & kTempBufferCube) != 0 ? kTexDimCUBE : kTexDim2D;
    const bool linear = GetActiveColorSpace() == 1;
    const bool srgbWanted = readWrite == kTempBufferReadWriteSRGB || (readWrite == kTempBufferReadWriteDefault && linear);
    // Matching compares what the texture will really hold: in gamma space
    // a texture never gets the sRGB flag, so asking for it must not stop a
    // free texture from being reused.
    const bool srgb = srgbWanted && linear && colorFormat != defaultHDR;

    // One size of 0 or less is enough to need the camera. With a 1920x1080 camera, -2 by -2 gives
    // 960x540, and 0 by 256 gives 1920x256.
    if (width <= 0 || height <= 0)
    {
        if (dimension == kTexDimCUBE)
            return nullptr;
        int cameraWidth = 0, cameraHeight = 0;
        if (g_CameraSize == nullptr || !g_CameraSize(cameraWidth, cameraHeight))
            return nullptr;
        // Divisions of negative sizes are done on the positive values, so
        // INT_MIN cannot overflow them.
        width = width < 0 ? int(int64_t(cameraWidth) / -int64_t(width)) : cameraWidth;
        height = height < 0 ? int(int64_t(cameraHeight) / -int64_t(height)) : cameraHeight;
        // A divisor larger than the camera's size yields 0: 1080 / 2000 is 0, and the request is
        // refused.
        if (width <= 0 || height <= 0)
            return nullptr;
    }
    if (antiAliasing != 1 && antiAliasing != 2 && antiAliasing != 4 && antiAliasing != 8)
        return nullptr;
    if (dimension == kTexDimCUBE && (width != height || !IsPowerOfTwo(width)))
        return nullptr;
    const bool depthFlag = (flags & kTempBufferDepthSurfaceFlag) != 0;

    // Takes the first match from the front, so the texture released longest ago is reused first.
    // Entries whose object is gone are passed over here and dropped later by GarbageCollect.
    for (auto it = m_Free.begin(); it != m_Free.end(); ++it)
    {
        RenderTexture* texture = dynamic_cast<RenderTexture*>(Object::FindObjectByInstanceID(it->instanceID));
        if (texture == nullptr)
            continue;
        if (texture->GetDepthFormat() != depthFormat || texture->GetColorFormat() != colorFormat ||
            int(texture->GetDimension()) != dimension || texture->GetSRGBReadWrite() != srgb ||
            texture->GetAntiAliasing() != antiAliasing || texture->GetDepthFlag() != depthFlag || texture->GetWidth() != width ||
            texture->GetHeight() != height)
            continue;
        // The ID must be copied before the erase, which invalidates the iterator.
        m_InUse.insert(it->instanceID);
        m_Free.erase(it);
        // The previous user may have changed the sampler settings, so a reused texture starts
        // again from the defaults with clamping.
        GLTextureSettings& settings = texture->GetSettingsNoApply();
        settings = GLTextureSettings();
        settings.m_WrapMode = kTexWrapClamp;
        settings.m_Aniso = 0;
        texture->ApplySettings();
        if ((flags & kTempBufferDiscard) != 0)
            texture->DiscardContents();
        return texture;
    }

    ++m_CreatedCount;
    RenderTexture* texture = static_cast<RenderTexture*>(ProduceObjectOfClass<RenderTexture>(kMemBaseObject, kCreateObjectDefault));
    Object::AssignRunTimeInstanceID(texture);
    // The description is set between Reset and AwakeFromLoad, while the texture has no device
    // surfaces; the size and format setters refuse changes once those exist.
    texture->Reset();
    texture->SetHideFlags(kDontSave);
    char name[32];
    std::snprintf(name, sizeof(name), "TempBuffer %d", m_CreatedCount);
    texture->SetName(name);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetDimension(dimension);
    texture->SetSRGBReadWrite(srgbWanted);
    texture->SetAntiAliasing(antiAliasing);
    texture->SetDepthFlag(depthFlag);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    m_InUse.insert(texture->GetInstanceID());
    return texture;
}

// A texture the pool did not hand out, or one released twice, is reported and left alone, so no ID
// gets onto the free list twice.
void TempRenderTexturePool::Release(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    auto it = m_InUse.find(texture->GetInstanceID());
    if (it == m_InUse.end())
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer", texture->GetInstanceID());
        return;
    }
    m_InUse.erase(it);
    m_Free.push_back(FreeEntry{m_CurrentFrame, texture->GetInstanceID()});
}

// With a limit of 15, a texture released in frame 10 survives the collection that reaches frame 25
// (age 15) and goes in frame 26 (age 16). The age is computed in 64 bits so the subtraction cannot
// overflow.
void TempRenderTexturePool::GarbageCollect(int maxUnusedFrames)
{
    ++m_CurrentFrame;
    for (auto it = m_Free.begin(); it != m_Free.end();)
    {
        const int64_t age = int64_t(m_CurrentFrame) - int64_t(it->frame);
        if (age > maxUnusedFrames || age < 0)
        {
            const int32_t id = it->instanceID;
            // The entry leaves the list before its object is destroyed, and erase supplies the
            // iterator to go on with.
            it = m_Free.erase(it);
            DestroyTexture(id);
        }
        else
            ++it;
    }
}

void TempRenderTexturePool::ReleaseAll()
{
    // Textures destroyed elsewhere meanwhile are skipped.
    const std::set<int32_t, std::less<int32_t>, StlAllocatorWithLabel<int32_t, kMemTexture>> inUse = m_InUse;
    // Cleared before anything is destroyed, with the loop running over a copy, so the loop does
    // not depend on the member set staying unchanged.
    m_InUse.clear();
    for (int32_t id : inUse)
        DestroyTexture(id);
    const std::list<FreeEntry, StlAllocatorWithLabel<FreeEntry, kMemTexture>> free = m_Free;
    m_Free.clear();
    for (const FreeEntry& entry : free)
        DestroyTexture(entry.instanceID);
}

void CreateTempRenderTexturePool()
{
    if (g_Pool == nullptr)
        g_Pool = TEVLO_NEW(TempRenderTexturePool, kMemTexture)();
}

// Deletes the pool object alone. Its destructor does not destroy textures, so ReleaseAll has to
// run first if they are to go too.
void DestroyTempRenderTexturePool()
{
    if (g_Pool != nullptr)
        TEVLO_DELETE(g_Pool, kMemTexture);
    g_Pool = nullptr;
}

TempRenderTexturePool* GetTempRenderTexturePool() { return g_Pool; }

// This call is what moves the pool's clock, so the age limit counts calls of this function.
void CollectTempRenderTextures()
{
    if (g_Pool != nullptr)
        g_Pool->GarbageCollect(TempRenderTexturePool::kDefaultMaxUnusedFrames);
}

RenderTexture* GetTemporaryRenderTexture(int width, int height, int depthFormat, int colorFormat, int readWrite, int antiAliasing)
{
    return g_Pool != nullptr ? g_Pool->GetTempBuffer(width, height, depthFormat, colorFormat, 0, readWrite, antiAliasing) : nullptr;
}

void ReleaseTemporaryRenderTexture(RenderTexture* texture)
{
    if (g_Pool != nullptr)
        g_Pool->Release(texture);
}
