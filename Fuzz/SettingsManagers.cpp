// The build, player and quality settings read from arbitrary bytes, then
// loaded and asked what the player asks: reading must stay in bounds and
// every answer must come from the data that was read.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Serialize/SerializeUtility.h"

namespace
{
int Silence(int, const char*, va_list)
{
    return 0;
}

template<class T>
T* Make()
{
    return static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializePlayerRuntime();
    SetConsolePrintIntercept(Silence);
    RegisterPlayerClasses();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    Object::InitializeAllClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    ByteVector bytes(data + 1, data + size);
    switch (data[0] % 3)
    {
    case 0:
    {
        BuildSettings* build = Make<BuildSettings>();
        ReadObjectFromBuffer(*build, bytes, 0);
        build->AwakeFromLoad(kDidLoadFromDisk);
        if (build->GetLevelPathName(0) != "mainData")
            std::abort();
        for (int i = -1; i <= build->GetLevelCount(); ++i)
            build->GetLevelIndexByName(build->GetLevelName(i));
        Object::DestroyImmediate(build);
        break;
    }
    case 1:
    {
        PlayerSettings* player = Make<PlayerSettings>();
        ReadObjectFromBuffer(*player, bytes, 0);
        player->CheckConsistency();
        player->AwakeFromLoad(kDidLoadFromDisk);
        if (player->m_RenderingPath < 0 || player->m_RenderingPath > 2 || player->targetIOSGraphics == 9000)
            std::abort();
        for (int orientation = 0; orientation < 4; ++orientation)
            player->GetAutoRotationAllowed(orientation);
        Object::DestroyImmediate(player);
        break;
    }
    default:
    {
        QualitySettings* quality = Make<QualitySettings>();
        ReadObjectFromBuffer(*quality, bytes, 0);
        if ((data[0] & 8) != 0)
            quality->CheckConsistency();
        quality->AwakeFromLoad(kDidLoadFromDisk);
        quality->ApplySettings(int(data[0] >> 4) - 1, true);
        quality->GetCurrentShadowDistance();
        quality->GetCurrentVSyncCount();
        Object::DestroyImmediate(quality);
        break;
    }
    }
    return 0;
}
