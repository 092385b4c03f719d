#pragma once
// Procedural materials on a device that records texture uploads, over the
// default kit or the test kit, with the data builder's files in a folder of
// their own and the asset cache in another.
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>
#include "Platform/ProceduralKit/TestKit.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Player/AssetCache.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/ProceduralDataBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace substancetest
{
void RegisterSubstanceTestClasses();
inline void EnsureSubstanceClasses()
{
    static bool done = (RegisterSubstanceTestClasses(), true);
    (void)done;
}

struct Upload
{
    TextureID id;
    int width, height, format, mipCount;
    UInt32 options;
    std::vector<UInt8> data;
};

class UploadRecordingDevice : public NullGfxDevice
{
public:
    std::vector<Upload> uploads;
    std::vector<TextureID> deleted;
    void UploadTexture2D(TextureID texture, TextureDimension, const UInt8* srcData, int32_t srcSize, int32_t width, int32_t height,
                         int32_t format, int32_t mipCount, UInt32 uploadFlags, int32_t, int32_t, int32_t) override
    {
        uploads.push_back({texture, width, height, format, mipCount, uploadFlags, std::vector<UInt8>(srcData, srcData + srcSize)});
    }
    void DeleteTexture(TextureID texture) override { deleted.push_back(texture); }
    // The last upload to a texture, or null.
    const Upload* LastUploadOf(TextureID id) const
    {
        for (size_t i = uploads.size(); i-- > 0;)
            if (uploads[i].id == id)
                return &uploads[i];
        return nullptr;
    }
};

// The test's environment: classes, a recording device, the kit (the test
// kit unless the default is asked for), a data folder with a persistent
// manager, an asset cache under a library folder, and a system (its own
// generation thread, or passes the test runs). Everything is put back after.
class SubstanceScope
{
public:
    SubstanceScope(const char* name, bool testKit, bool thread)
    {
        EnsureSubstanceClasses();
        device = TEVLO_NEW(UploadRecordingDevice, kMemGfxDevice)();
        SetGfxDevice(device);
        if (testKit)
        {
            kit = std::make_unique<ProceduralKit::TestKit>();
            ProceduralKit::SetKit(kit.get());
        }
        const char* root = std::getenv("TEVLO_TEST_TMP");
        scratch = std::string(root != nullptr ? root : "/tmp") + "/substance-" + std::to_string(::getpid()) + "-" + name;
        DeleteFileOrDirectory(scratch);
        folder = scratch + "/Data";
        CreateDirectoryRecursive(folder);
        CreateDirectoryRecursive(scratch + "/Library");
        SetAssetCacheLibraryFolder(scratch + "/Library");
        GetCachingManager().SetCurrentCache("Substance", 64 * 1024 * 1024, false);
        // The scan of the empty cache is over before the test writes to it.
        GetCachingManager().GetCurrentCache().StopScan();
        SetBaseDirectoryForRelativePaths(folder);
        system = new SubstanceSystem(thread);
        SetSubstanceSystem(system);
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(0, &ids, false);
        existing.assign(ids.begin(), ids.end());
    }

    ~SubstanceScope()
    {
        // Materials and textures made by the test go before the system.
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(0, &ids, false);
        for (int id : ids)
            if (std::find(existing.begin(), existing.end(), id) == existing.end())
                if (Object* o = Object::FindObjectByInstanceID(id))
                    if (o->IsDerivedFromClassID(ProceduralMaterial::kClassID))
                        Object::DestroyImmediate(o);
        Object::FindAllDerivedObjectIDs(0, &ids, false);
        for (int id : ids)
            if (std::find(existing.begin(), existing.end(), id) == existing.end())
                if (Object* o = Object::FindObjectByInstanceID(id))
                    Object::DestroyImmediate(o);
        if (manager != nullptr)
            DestroyPersistentManager();
        manager = nullptr;
        SetSubstanceSystem(nullptr);
        delete system;
        ProceduralKit::SetKit(nullptr);
        SetGfxDevice(nullptr);
        // No thread outlives the test.
        GetCachingManager().GetCurrentCache().StopScan();
        SetAssetCacheLibraryFolder(std::string());
        ResetBaseDirectoryForRelativePaths();
        DeleteFileOrDirectory(scratch);
    }

    // Writes the builder's files and starts a persistent manager on them.
    void Write(DataFolderBuilder& builder)
    {
        ASSERT_TRUE(builder.WriteFolder(folder));
        if (manager != nullptr)
            DestroyPersistentManager();
        manager = CreatePersistentManager();
    }

    template<class T>
    T* Load(const std::string& file, int32_t local)
    {
        const int id = manager->GetInstanceIDFromPathAndFileID(file, local);
        return InstanceIDToObjectOfClass<T>(id);
    }

    UploadRecordingDevice* device = nullptr;
    std::unique_ptr<ProceduralKit::TestKit> kit;
    SubstanceSystem* system = nullptr;
    PersistentManager* manager = nullptr;
    std::string scratch, folder;
    std::vector<int> existing;
};
} // namespace substancetest
