#include <gtest/gtest.h>
#include "Libraries/Vaultkeep/Tests/Vx2TestSupport.h"
#include "Libraries/Vaultkeep/Vx2.h"
#include "Libraries/Vaultkeep/Vx2Settings.h"
#include "Libraries/Vaultkeep/Vx2Type.h"
#include "Tools/TestMain/LogCapture.h"

TEST(Vx2Settings, IdentifiersParseIntoPathsTagsAndSettings)
{
    Vx2Folder folder;
    const std::string p = folder.path;
    struct Case
    {
        const char* identifier;
        Vx2FilenameData::PathType type;
        const char* filePath; // "~" stands for the persistent folder
        const char* key;
        const char* tag;
        const char* message; // a fragment of the one logged message, or ""
    };
    const Case cases[] = {
        {"saves/game.dat?tag=hero&encrypt=true", Vx2FilenameData::File, "~/saves/game.dat", "saves/game.dat", "hero", ""},
        {"playerInventory", Vx2FilenameData::File, "~/playerInventory", "playerInventory", "", ""},
        {"data/", Vx2FilenameData::Folder, "~/data/", "data/", "", ""},
        {"", Vx2FilenameData::Folder, "~", "~", "", ""},
        {"?tag=x", Vx2FilenameData::Folder, "~", "", "x", ""},
        {"/tmp/a/b.txt", Vx2FilenameData::File, "/tmp/a/b.txt", "/tmp/a/b.txt", "", ""},
        {"C:/x.dat", Vx2FilenameData::File, "C:/x.dat", "C:/x.dat", "", ""},
        {"\\x.dat", Vx2FilenameData::File, "\\x.dat", "\\/x.dat", "", ""},
        {"HtTp:host/f?tag=t", Vx2FilenameData::URL, "HtTp:host/f", "HtTp:host/f", "t", ""},
        {"http:", Vx2FilenameData::File, "~/http:", "http:", "", ""},
        {"a?b?c", Vx2FilenameData::File, "~/a", "a", "", "no more than one '?'"},
        {"f?tag", Vx2FilenameData::File, "~/f", "f", "", "missing a value"},
        {"f?tag=x&encrypt", Vx2FilenameData::File, "~/f", "f", "x", "missing a value"},
        {"f?TAG=x", Vx2FilenameData::File, "~/f", "f", "x", ""},
        {"f?encrypt=True", Vx2FilenameData::File, "~/f", "f", "", "encrypt should be either 'true' of 'false', not 'True'."},
        {"f?encryptiontype=aes", Vx2FilenameData::File, "~/f", "f", "", "aes is not a valid encryption type."},
        {"f?savelocation=FILE", Vx2FilenameData::File, "~/f", "f", "", "savelocation should be either 'File', 'PlayerPrefs', 'Resources' or 'Memory', not 'FILE'."},
        {"f?id=7", Vx2FilenameData::File, "~/f", "f", "", ""},
        {"f?colour=red", Vx2FilenameData::File, "~/f", "f", "", "Unknown parameter 'colour'."},
    };
    auto expand = [&](const std::string& s) { return s.rfind("~", 0) == 0 ? p + s.substr(1) : s; };
    for (const Case& c : cases)
    {
        LogCapture log;
        Vx2Settings s(c.identifier);
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(c.type, s.filenameData.pathType);
        EXPECT_EQ(expand(c.filePath), s.filenameData.filePath);
        EXPECT_EQ(expand(c.key), s.filenameData.playerPrefsPath);
        EXPECT_EQ(c.tag, s.tag());
        std::vector<std::string> messages = log.Messages();
        if (*c.message)
        {
            ASSERT_EQ(1u, messages.size());
            EXPECT_NE(std::string::npos, messages[0].find(c.message)) << messages[0];
        }
        else
            EXPECT_TRUE(messages.empty()) << messages[0];
    }

    Vx2Settings game("saves/game.dat?tag=hero&encrypt=true");
    EXPECT_TRUE(game.encrypt);
    EXPECT_EQ("saves", game.filenameData.userFolder);
    EXPECT_EQ("game", game.filenameData.filename);
    EXPECT_EQ(".dat", game.filenameData.extension);
    EXPECT_EQ(p + "/saves", game.filenameData.directoryPath());
    EXPECT_EQ("saves/game", game.filenameData.resourcesPath());
    Vx2Settings absolute("/tmp/a/b.txt");
    EXPECT_TRUE(absolute.filenameData.isAbsolute);
    EXPECT_EQ("", absolute.filenameData.persistentPath);
    EXPECT_EQ("/tmp/a", absolute.filenameData.directoryPath());
    EXPECT_FALSE(Vx2Settings("f?encrypt=True").encrypt);
    EXPECT_EQ(Vx2Settings::Obfuscate, Vx2Settings("f?encryptiontype=Obfuscate").encryptionType);
    EXPECT_EQ(Vx2Settings::Memory, Vx2Settings("f?savelocation=memory").saveLocation);
}

TEST(Vx2Settings, ClonesKeepTheCallersObjectAndTheDefaultBufferSize)
{
    Vx2Folder folder;
    Vx2Settings source("file?tag=kept");
    source.bufferSize = 100;
    source.encryptionPassword = "mine";
    Vx2Settings copy = source.Clone();
    EXPECT_EQ(4098, copy.bufferSize);
    EXPECT_EQ("mine", copy.encryptionPassword);
    Vx2Settings other = source.Clone("other?encrypt=true");
    EXPECT_EQ("kept", other.tag());
    EXPECT_TRUE(other.encrypt);
    EXPECT_FALSE(source.encrypt);
    EXPECT_EQ(folder.File("file"), source.filenameData.filePath);
    EXPECT_EQ("new", source.Clone("other?tag=new").tag());
    // The empty identifier names the persistent folder and stops before the
    // tag is taken over.
    EXPECT_EQ("", source.Clone("").tag());
}

namespace
{
bool StartWithChangedDefaults()
{
    // What a Vx2GlobalSettings beside the registration object does on waking.
    Vx2GlobalSettings::defaultEncrypt = true;
    Vx2GlobalSettings::defaultWebUsername = "changed by the prefab";
    Vx2GlobalSettings::defaultBufferSize = 77;
    return true;
}
} // namespace

// The first settings object the game makes starts the library and takes
// the defaults the registration object set; the buffer size is not taken
// again; later objects find the library started.
TEST(Vx2Settings, TheFirstSettingsObjectStartsTheLibraryAndTakesItsDefaults)
{
    const bool wasInitialised = Vx2::IsInitialised();
    *Vx2::InitialisedField() = false;
    Vx2::SetStart(&StartWithChangedDefaults);
    Vx2Settings first;
    Vx2::SetStart(nullptr);
    EXPECT_TRUE(Vx2::IsInitialised());
    EXPECT_TRUE(first.encrypt);
    EXPECT_EQ("changed by the prefab", first.webUsername);
    EXPECT_EQ(4098, first.bufferSize);
    Vx2Settings later("f");
    EXPECT_TRUE(later.encrypt);
    EXPECT_EQ(77, later.bufferSize);
    Vx2GlobalSettings::ResetToBuiltInDefaults();
    *Vx2::InitialisedField() = wasInitialised;
}

TEST(Vx2Settings, BuiltInSecretsAreSettingsWithTheirDefaults)
{
    Vx2Folder folder;
    EXPECT_EQ("Tq7mBv2nXe9LkR4w", Vx2Settings().encryptionPassword);
    EXPECT_EQ("Hn3kZ8rC1uY6sJo", Vx2Settings().webPassword);
    EXPECT_EQ("5a3e91c70b2f6d48e81a0c9b3f7725", Vx2GlobalSettings::defaultEncryptionSalt);
    Vx2GlobalSettings::defaultEncryptionPassword = "replaced";
    EXPECT_EQ("replaced", Vx2Settings("x").encryptionPassword);
}

TEST(Vx2Settings, MeshFlagsNeedAtLeastFourBytes)
{
    Vx2Settings s;
    const uint8_t off[7] = {0, 0, 0, 0, 0, 0, 0};
    s.MeshSettingsFromByteArray(off, 3);
    EXPECT_TRUE(s.saveNormals);
    s.MeshSettingsFromByteArray(off, 5);
    EXPECT_FALSE(s.saveNormals);
    EXPECT_FALSE(s.saveSubmeshes);
    EXPECT_TRUE(s.saveSkinning);
    uint8_t bytes[8];
    s.MeshSettingsToByteArray(bytes);
    EXPECT_EQ(7, bytes[0]);
    EXPECT_EQ(1, bytes[6]);
}

TEST(Vx2Settings, AnUnknownLocationIsRefusedWithoutTouchingAStream)
{
    Vx2Folder folder;
    Vx2Settings nowhere;
    nowhere.saveLocation = Vx2Settings::SaveLocation(9);
    const std::vector<std::string> list = {"a"};
    EXPECT_EQ(Vx2::SaveList(list, "x", &nowhere), kVx2InvalidArgument);
    EXPECT_EQ(Vx2::Save(int32_t(1), "x?tag=t", &nowhere), kVx2InvalidArgument);
    std::vector<std::string> back;
    EXPECT_EQ(Vx2::LoadList("x", back, &nowhere), kVx2InvalidArgument);
    EXPECT_TRUE(folder.Read("x").empty());
}
