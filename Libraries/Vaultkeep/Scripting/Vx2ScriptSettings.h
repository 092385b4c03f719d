#pragma once
#include <optional>
#include "Libraries/Vaultkeep/Vx2Settings.h"
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

// The settings of one save or load as script code holds them: the managed
// `Vx2Settings` and its parsed identifier. Every call that takes one turns it
// into the library's native settings (and never changes the caller's object);
// texts that are not set count as empty.

struct Vx2ScriptSettings;

// `Vx2FilenameData`, a value type copied with the settings that hold it.
struct Vx2ScriptFilenameData
{
    ScriptString* fullString;
    ScriptString* persistentPath;
    ScriptString* userFolder;
    ScriptString* filename;
    ScriptString* extension;
    ScriptString* tag;
    ScriptString* playerPrefsPath;
    ScriptString* filePath;
    Vx2FilenameData::PathType pathType;
    bool isAbsolute;

    // new Vx2FilenameData(path, settings[, useParameters]): the identifier's
    // parameters change `settings`.
    void Construct(ScriptString* path, Vx2ScriptSettings* settings);
    void ConstructWith(ScriptString* path, Vx2ScriptSettings* settings, bool useParameters);
    void ProcessParameter(ScriptString* name, ScriptString* value, Vx2ScriptSettings* settings);
    static bool PathIsAbsolute(ScriptString* path);
    static bool PathIsURL(ScriptString* path);
    static bool PathIsFolder(ScriptString* path);
    static Vx2FilenameData::PathType GetPathType(ScriptString* path);
    static ScriptString* GetPersistentPath();
    bool IsURL() { return pathType == Vx2FilenameData::URL; }
    bool IsFolder() { return pathType == Vx2FilenameData::Folder; }
    bool IsFile() { return pathType == Vx2FilenameData::File; }
    bool IsAbsolute() { return isAbsolute; }
    bool HasTag();
    ScriptString* GetSavePath(Vx2Settings::SaveLocation saveLocation);
    ScriptString* get_directoryPath();
    ScriptString* get_resourcesPath();
};

// `Vx2Settings`.
struct Vx2ScriptSettings : ScriptObject
{
    Vx2ScriptFilenameData filenameData;
    Vx2Settings::SaveLocation saveLocation;
    Vx2Settings::OptimizeMode optimizeMode;
    Vx2Settings::Format format;
    bool encrypt;
    ScriptString* encryptionPassword;
    Vx2Settings::EncryptionType encryptionType;
    ScriptString* webUsername;
    ScriptString* webPassword;
    ScriptString* webFilename;
    bool saveNormals;
    bool saveUV;
    bool saveUV2;
    bool saveTangents;
    bool saveSubmeshes;
    bool saveSkinning;
    bool saveColors;
    uint8_t meshSettingsCount;
    ScriptString* name;
    Vx2Settings::Vx2FileMode fileMode;
    int32_t bufferSize;

    // new Vx2Settings(), (identifier) and (saveLocation).
    static Vx2ScriptSettings* New();
    static Vx2ScriptSettings* New(ScriptString* identifier);
    static Vx2ScriptSettings* New(Vx2Settings::SaveLocation location);

    // The constructors as the runtime runs them on a fresh object.
    void Construct();
    void ConstructIdentifier(ScriptString* identifier);
    void ConstructLocation(Vx2Settings::SaveLocation location);
    // Starts the library on first use, then takes the defaults again.
    void Init();

    Vx2ScriptSettings* Clone();
    Vx2ScriptSettings* CloneIdentifier(ScriptString* identifier);
    ScriptString* get_tag();
    void set_tag(ScriptString* value);
    bool get_IsImageFile();
    ScriptArrayOf<uint8_t>* MeshSettingsToByteArray();
    void MeshSettingsFromByteArray(ScriptArrayOf<uint8_t>* bytes);
};

// `Vx2GlobalSettings`: a component whose waking replaces the library-wide
// defaults that later settings objects start from (the passwords among them;
// they are never logged).
struct Vx2ScriptGlobalSettings : TevloEngine::MonoBehaviour
{
    Vx2Settings::SaveLocation saveLocation;
    Vx2Settings::OptimizeMode optimizeMode;
    ScriptString* PCDataPath;
    ScriptString* MacDataPath;
    bool encrypt;
    ScriptString* encryptionPassword;
    Vx2Settings::EncryptionType encryptionType;
    ScriptString* webUsername;
    ScriptString* webPassword;
    int32_t bufferSize;

    void Construct();
    void Awake();
    static Vx2Settings::SaveLocation get_defaultSaveLocation();
    static void set_defaultSaveLocation(Vx2Settings::SaveLocation value);
};

// The native settings of a managed object; none at all raises the runtime's
// null-reference error.
Vx2Settings Vx2SettingsFromScript(const Vx2ScriptSettings* settings);
// Writes every field of `native` into `settings`.
void Vx2SettingsToScript(const Vx2Settings& native, Vx2ScriptSettings* settings);
Vx2ScriptSettings* Vx2SettingsNewFromNative(const Vx2Settings& native);

// The optional settings argument of the script entry points: the forms
// without settings pass none; a form given a settings object passes its
// native copy (a null object raises the null-reference error at the call).
class Vx2SettingsArg
{
public:
    Vx2SettingsArg() = default;
    Vx2SettingsArg(const Vx2ScriptSettings* settings) : m_Settings(Vx2SettingsFromScript(settings)) {}
    const Vx2Settings* get() const { return m_Settings ? &*m_Settings : nullptr; }

private:
    std::optional<Vx2Settings> m_Settings;
};

// Registers the settings classes and their enumerations into "Vaultkeep.dll".
void RegisterVx2SettingsClasses(ScriptImage* image);
