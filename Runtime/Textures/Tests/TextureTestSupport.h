/*
 * Puts a recording device in place of the real one and cleans up after a test, so texture code can
 * run without a GPU and be checked by the calls it made. TextureDeviceScope installs the device
 * and changes the global capabilities, and TextureObjects creates textures and destroys them at
 * the end. Declare the scope first and the objects second: destruction runs in reverse, so the
 * textures go while the device is still there. The records only grow until ClearRecords is called,
 * which tests do after their setup to see just the calls that matter.
 */
#pragma once
// Textures on a device that records what reaches it.
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/SparseTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Tools/TestMain/LogCapture.h"

namespace texturetest
{
void RegisterTextureTestClasses();

// Registration happens once per process. Being an inline function, it shares one flag among all
// the test files that include it. The flag is set before the calls, so a nested call returns at
// once.
inline void EnsureTextureClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterTextureTestClasses();
    Prismcode::InitPrismcode();
}

// One record type serves all three kinds of upload, and some fields change meaning. For a cubemap,
// width is the side and height the byte size of a face; for a volume, mipSkip holds the depth.
// Fields with no counterpart in the call are 0.
struct UploadRecord
{
    TextureID id;
    int dimension;
    int size;
    int width;
    int height;
    int format;
    int mipCount;
    UInt32 options;
    int mipSkip;
    int usage;
    int colorSpace;
    // A copy of the source bytes, so it can still be compared after the texture has freed or
    // changed its own memory.
    std::vector<UInt8> data;
};

struct ParamsRecord
{
    TextureID id;
    int dimension;
    int filter;
    int wrap;
    int aniso;
    bool mipmap;
    int colorSpace;
};

// The null device with the texture calls written down. The "screen" that
// ReadbackImage reads is an RGBA32 image the test fills.
class TextureRecordingDevice : public NullGfxDevice
{
public:
    std::vector<UploadRecord> uploads;
    std::vector<UploadRecord> cubeUploads;
    std::vector<UploadRecord> volumeUploads;
    std::vector<ParamsRecord> params;
    std::vector<TextureID> deleted;
    // Called after a 2D upload has been recorded, so the callback finds its record at the back of
    // the list. Cube and volume uploads do not call it.
    std::function<void()> onUpload;
    Image screen;
    struct Readback
    {
        int x, y, width, height, destX, destY;
    };
    std::vector<Readback> readbacks;

    void SetInsideFrame(bool inside) { m_InsideFrame = inside; }

    void UploadTexture2D(TextureID texture, TextureDimension dimension, const UInt8* srcData, int32_t srcSize, int32_t width,
                         int32_t height, int32_t format, int32_t mipCount, UInt32 uploadFlags, int32_t skipMipLevels, int32_t usageMode,
                         int32_t colorSpace) override
    {
        // The values are matched to the members by position, so the order here must follow the
        // declaration of UploadRecord. Several neighbours are plain integers, and a swap between
        // them would compile unnoticed.
        uploads.push_back({texture, dimension, srcSize, width, height, format, mipCount, uploadFlags, skipMipLevels, usageMode, colorSpace,
                           std::vector<UInt8>(srcData, srcData + srcSize)});
        if (onUpload)
            onUpload();
    }
    void UploadTextureCube(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t faceDataSize, int32_t size, int32_t format,
                           int32_t mipCount, UInt32 uploadFlags, int32_t colorSpace) override
    {
        // The face size lands in height, and the two zeros stand for the mip skip and usage that a
        // cubemap upload does not have.
        cubeUploads.push_back({texture, kTexDimCUBE, srcSize, size, faceDataSize, format, mipCount, uploadFlags, 0, 0, colorSpace,
                               std::vector<UInt8>(srcData, srcData + srcSize)});
    }
    void UploadTexture3D(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t width, int32_t height, int32_t depth,
                         int32_t format, int32_t mipCount, UInt32 uploadFlags) override
    {
        // The depth takes the place of mipSkip. Usage and colour space are 0 because this call
        // does not pass them.
        volumeUploads.push_back({texture, kTexDim3D, srcSize, width, height, format, mipCount, uploadFlags, depth, 0, 0,
                                 std::vector<UInt8>(srcData, srcData + srcSize)});
    }
    void SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap, int32_t anisoLevel,
                          bool hasMipMap, int32_t colorSpace) override
    {
        params.push_back({texture, texDim, filter, wrap, anisoLevel, hasMipMap, colorSpace});
    }
    void DeleteTexture(TextureID texture) override { deleted.push_back(texture); }
    struct Bind
    {
        ShaderType stage;
        int32_t unit, sampler;
        TextureID texture;
        TextureDimension dimension;
        float bias;
    };
    std::vector<Bind> binds;
    void SetTexture(ShaderType stage, int32_t unit, int32_t sampler, TextureID texture, TextureDimension dimension, float bias) override
    {
        binds.push_back({stage, unit, sampler, texture, dimension, bias});
    }
    void SetRenderer(GfxDeviceRenderer renderer) { m_Renderer = renderer; }
    std::vector<std::pair<TextureID, void*>> registered;
    void RegisterNativeTexture(TextureID texture, void* record) override
    {
        // Recorded first and then passed on, so the null device's own handling still takes place.
        registered.push_back({texture, record});
        NullGfxDevice::RegisterNativeTexture(texture, record);
    }
    bool ReadbackImage(ImageRef& image, int32_t left, int32_t bottom, int32_t width, int32_t height, int32_t destX, int32_t destY) override
    {
        readbacks.push_back({left, bottom, width, height, destX, destY});
        // Both sub-images refer to existing pixels, so the blit writes straight into the caller's
        // image. The test must have given the screen a size that contains the rectangle, and the
        // destination must fit as well, because no clipping is done here. For example, left 2 and
        // width 3 read the screen's columns 2 to 4.
        ImageRef source = ImageRef::MakeSubImage(screen, left, bottom, width, height);
        ImageRef target = ImageRef::MakeSubImage(image, destX, destY, width, height);
        target.BlitFrom(source, kBlitModeCopy);
        return true;
    }
    // Empties the recorded lists only. The screen, the upload callback and the frame state stay as
    // the test set them.
    void ClearRecords()
    {
        uploads.clear();
        cubeUploads.clear();
        volumeUploads.clear();
        params.clear();
        deleted.clear();
        binds.clear();
        registered.clear();
        readbacks.clear();
    }
};

// A recording device as the main device for one test, with the
// capabilities a test sets; both are put back afterwards.
class TextureDeviceScope
{
public:
    // The capabilities are saved in the initializer list, before the body changes them, so the
    // copy holds the values from before the test.
    explicit TextureDeviceScope(int npotSupport = 2, bool has3D = true)
        : device(TEVLO_NEW(TextureRecordingDevice, kMemGfxDevice)()), m_SavedCaps(gGraphicsCaps)
    {
        EnsureTextureClasses();
        SetGfxDevice(device);
        gGraphicsCaps.npotTextureSupport = npotSupport;
        gGraphicsCaps.has3DTexture = has3D;
    }
    ~TextureDeviceScope()
    {
        // The built-in textures are released while there is still a device to delete them on, and
        // only then is the device removed.
        BuiltinTextures::Destroy();
        SetGfxDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
    }
    TextureRecordingDevice* device;

private:
    GraphicsCaps m_SavedCaps;
};

// Objects made during a test are destroyed after it.
class TextureObjects
{
public:
    TextureObjects()
    {
        EnsureTextureClasses();
        // Remembers which objects existed beforehand, so the destructor spares them. It also
        // removes objects the test created without going through Make.
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(0, &ids, false);
        m_Existing.insert(ids.begin(), ids.end());
    }
    ~TextureObjects()
    {
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(0, &ids, false);
        for (int id : ids)
            if (m_Existing.count(id) == 0)
                if (Object* o = Object::FindObjectByInstanceID(id))
                    Object::DestroyImmediate(o);
    }
    // Produces an object with default values and no pixels yet; the caller still has to initialise
    // or read it. T needs a kClassID that matches its type, since the cast is not checked.
    template<class T>
    T* Make(const char* name = "")
    {
        T* texture = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        texture->SetName(name);
        return texture;
    }
    Texture2D* Make2D(int width, int height, int format, bool mipmap = false)
    {
        Texture2D* texture = Make<Texture2D>();
        // A failed initialisation is reported but does not stop the test, and the texture is
        // returned all the same.
        EXPECT_TRUE(texture->InitTexture(width, height, format, mipmap ? Texture2D::kMipmapMask : 0, 1, 0));
        return texture;
    }

private:
    std::set<int> m_Existing;
};

// Replaces the function that reports the active colour space. The end of the scope sets it to null
// and not to the previous function, so these scopes must not be nested.
struct ColorSpaceScope
{
    explicit ColorSpaceScope(bool linear) { SetActiveColorSpaceFunction(linear ? &Linear : &Gamma); }
    ~ColorSpaceScope() { SetActiveColorSpaceFunction(nullptr); }
    static int Linear() { return 1; }
    static int Gamma() { return 0; }
};
} // namespace texturetest
