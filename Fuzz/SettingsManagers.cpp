// The build, player and quality settings read from arbitrary bytes, then
// loaded and asked what the player asks: reading must stay in bounds and
// every answer must come from the data that was read.
#include <cstdint>
#include "Fuzz/PlayerClassesFuzzSupport.h"
#include <cstdlib>
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Serialize/SerializeUtility.h"

// Startup runs once, before the first input. After that, the first byte of each input picks one of
// three settings classes and the remaining bytes are read as its serialized form. Each branch
// makes its own object, reads it, awakens it, queries it and destroys it, and a broken rule ends
// in an abort.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartPlayerClassesForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // A one-byte input gives an empty buffer, which is still read.
    ByteVector bytes(data + 1, data + size);
    switch (data[0] % 3)
    {
    case 0:
    {
        BuildSettings* build = ProduceForFuzzing<BuildSettings>();
        ReadObjectFromBuffer(*build, bytes, 0);
        build->AwakeFromLoad(kDidLoadFromDisk);
        // Level 0 must keep this name whatever the bytes held.
        if (build->GetLevelPathName(0) != "mainData")
            std::abort();
        // Goes one step beyond both ends: with two levels, i runs through -1, 0, 1 and 2.
        for (int i = -1; i <= build->GetLevelCount(); ++i)
            build->GetLevelIndexByName(build->GetLevelName(i));
        Object::DestroyImmediate(build);
        break;
    }
    case 1:
    {
        PlayerSettings* player = ProduceForFuzzing<PlayerSettings>();
        ReadObjectFromBuffer(*player, bytes, 0);
        player->CheckConsistency();
        player->AwakeFromLoad(kDidLoadFromDisk);
        // Tested only after the consistency check and the awakening, since the raw bytes may hold
        // any value.
        if (player->m_RenderingPath < 0 || player->m_RenderingPath > 2 || player->targetIOSGraphics == 9000)
            std::abort();
        for (int orientation = 0; orientation < 4; ++orientation)
            player->GetAutoRotationAllowed(orientation);
        Object::DestroyImmediate(player);
        break;
    }
    default:
    {
        QualitySettings* quality = ProduceForFuzzing<QualitySettings>();
        ReadObjectFromBuffer(*quality, bytes, 0);
        if ((data[0] & 8) != 0)
            quality->CheckConsistency();
        quality->AwakeFromLoad(kDidLoadFromDisk);
        // The high four bits give levels -1 to 14: byte 26 lands here (26 % 3 = 2), has bit 3 set
        // and applies level 0.
        quality->ApplySettings(int(data[0] >> 4) - 1, true);
        quality->GetCurrentShadowDistance();
        quality->GetCurrentVSyncCount();
        Object::DestroyImmediate(quality);
        break;
    }
    }
    return 0;
}
