// The player settings' default cursor as the player meets it: the data
// builder writes player settings that name a cursor texture in the shared
// assets, the player starts on that folder (the texture loads when the
// settings ask for it) and its clean-up frees the cursor manager. Each case
// is a whole engine life, so it runs in a process of its own.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/CursorManager.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureModule.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/TextureDataBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
struct CursorCase
{
    const char* name;
    bool texture;
    // The shell makes its device after the first stage; a device that is
    // there already lets the settings apply the cursor as they load.
    bool deviceFromTheFirstStage;
    // The texture is written into a file of its own, which is then removed.
    bool textureFileMissing = false;
};

std::string g_Problems;

void Check(const CursorCase& c, bool condition, const std::string& what)
{
    if (!condition)
        g_Problems += std::string(c.name) + ": " + what + "\n";
}

std::string Describe(const CursorManager& manager)
{
    const Object* texture = manager.GetDefaultCursorTexture();
    const auto* named = dynamic_cast<const NamedObject*>(texture);
    return std::string("texture '") + (named != nullptr ? named->GetName() : texture != nullptr ? "?" : "none") + "' hotspot (" +
        std::to_string(manager.GetDefaultCursorHotspot().x) + ", " + std::to_string(manager.GetDefaultCursorHotspot().y) + ")";
}

constexpr const char* kMissingTextureFileName = "sharedassets1.assets";

bool HoldsTheDataCursor(const CursorManager& manager, bool texture)
{
    const Object* held = manager.GetDefaultCursorTexture();
    const auto* named = dynamic_cast<const NamedObject*>(held);
    const bool textureMatches = texture ? named != nullptr && dynamic_cast<const Texture2D*>(held) != nullptr &&
                                              std::string(named->GetName()) == "Cursor Arrow" && manager.GetCursors().size() == 1
                                        : held == nullptr && manager.GetCursors().empty();
    return textureMatches && manager.GetDefaultCursorHotspot().x == 3.0f && manager.GetDefaultCursorHotspot().y == 12.0f;
}

bool WriteCursorData(const std::string& folder, bool withTexture, bool ownFile)
{
    DataFolderBuilder builder;
    AddDefaultDataObjects(builder);
    Object* texture = nullptr;
    if (withTexture)
    {
        texture = AddGeneratedTexture(builder, ownFile ? kMissingTextureFileName : kDefaultTextureFileName, "Cursor Arrow", 16, 16, kTexFormatRGBA32, false,
            [](uint8_t* texel, int x, int y) {
                texel[0] = texel[1] = texel[2] = uint8_t(x > y ? 0 : 255);
                texel[3] = 255;
            });
        if (texture == nullptr)
            return false;
    }
    std::vector<Object*> found;
    Object::FindObjectsOfType(PlayerSettings::kClassID, &found, true);
    int named = 0;
    for (Object* object : found)
    {
        std::string file;
        int32_t local = 0;
        if (!builder.GetLocation(object->GetInstanceID(), file, local))
            continue;
        auto* settings = static_cast<PlayerSettings*>(object);
        settings->defaultCursor.instanceID = texture != nullptr ? texture->GetInstanceID() : 0;
        settings->cursorHotspot.x = 3;
        settings->cursorHotspot.y = 12;
        ++named;
    }
    if (named != 1 || !builder.WriteFolder(folder))
        return false;
    return !ownFile || DeleteFileOrDirectory(folder + "/" + kMissingTextureFileName);
}

void RunCursorCase(const CursorCase& c)
{
    // The modules of the texture, as the player installs them before its
    // classes are built; then the engine's start as the player makes it, so
    // that the data builder can make the objects of the data.
    InstallShaderAssetModule();
    InstallMaterialModule();
    InstallTextureModule();
    InstallPlayerEngineServices();
    RegisterPlayerClasses();
    InitializeEngineWithoutGraphics();

    const char* root = std::getenv("TEVLO_TEST_TMP");
    const std::string bundle = std::string(root != nullptr ? root : "/tmp") + "/player-cursor-" + std::to_string(::getpid());
    DeleteFileOrDirectory(bundle);
    Check(c, WriteCursorData(bundle + "/Data", c.texture, c.textureFileMissing), "the data builder wrote no cursor data");
    // A texture that cannot be loaded is no texture.
    const bool held = c.texture && !c.textureFileMissing;

    LogCapture log;
    if (c.deviceFromTheFirstStage)
        Check(c, InitializeGfxDevice(), "no device");
    Check(c, PlayerInitEngineNoGraphics(bundle + "/Data", bundle), "first stage failed: " + log.AllText());
    if (c.deviceFromTheFirstStage)
        Check(c, HoldsTheDataCursor(GetCursorManager(), held), "after loading with a device: " + Describe(GetCursorManager()));
    else
        Check(c, GetCursorManager().GetDefaultCursorHotspot().x == 0.0f, "applied without a device: " + Describe(GetCursorManager()));

    if (!c.deviceFromTheFirstStage)
        Check(c, InitializeGfxDevice(), "no device");
    Check(c, PlayerInitEngineGraphics(), "graphics stage failed: " + log.AllText());
    Check(c, HoldsTheDataCursor(GetCursorManager(), held), "after the graphics stage: " + Describe(GetCursorManager()));

    // The quit of the player: the engine's clean-up frees the manager, and
    // the next use starts from nothing.
    Check(c, PlayerCleanup(true, true), "clean-up refused");
    const CursorManager& fresh = GetCursorManager();
    Check(c, fresh.GetDefaultCursorTexture() == nullptr && fresh.GetCursors().empty() && fresh.GetDefaultCursorHotspot().y == 0.0f,
        "after clean-up: " + Describe(fresh));
    DestroyGfxDevice();
    DeleteFileOrDirectory(bundle);
}
}

TEST(PlayerCursor, TheDataCursorIsHeldAfterStartAndFreedAtCleanUp)
{
    const CursorCase cases[] = {
        {"texture, device from the graphics stage", true, false},
        {"texture, device from the first stage", true, true},
        {"no texture", false, false},
        {"the texture's file missing", true, true, true},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const CursorCase& c : cases)
    {
        EXPECT_EXIT(
            {
                RunCursorCase(c);
                std::fputs(g_Problems.c_str(), stderr);
                std::fflush(stderr);
                std::_Exit(g_Problems.empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << c.name;
    }
}
