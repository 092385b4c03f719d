// The save-data library's script classes ("Vaultkeep.dll", no namespace):
// the front door Vx2 with its untyped operations, the settings, global
// defaults and identifier record, the per-location file class, the loaded
// data, the web transfers and the auto-save component.
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

// Each table keeps its rows in a namespace of its own and its shorthands to
// itself: the test sources are compiled in batches.
namespace SaveLibraryInventory
{
#define TE "TevloEngine."
#define V "System.Void"
#define B "System.Boolean"
#define I "System.Int32"
#define F "System.Single"
#define S "System.String"
#define BYTES "System.Byte[]"
#define TEXTS "System.String[]"
#define SET "Vx2Settings"
#define LOC SET "/SaveLocation"
#define GLOBAL "Vx2GlobalSettings"
#define NAME "Vx2FilenameData"

const InventoryRow kRows[] = {
    // ---- Vx2: the untyped operations, each without and with settings
    ReferenceType("Vx2"),
    Static("Vx2", "SaveRaw", BYTES "," S, V),
    Static("Vx2", "SaveRaw", BYTES "," S "," SET, V),
    Static("Vx2", "SaveRaw", S "," S, V),
    Static("Vx2", "SaveRaw", S "," S "," SET, V),
    Static("Vx2", "SaveRaw", TE "TextAsset," S, V),
    Static("Vx2", "SaveRaw", TE "TextAsset," S "," SET, V),
    Static("Vx2", "AppendRaw", BYTES "," S, V),
    Static("Vx2", "AppendRaw", BYTES "," S "," SET, V),
    Static("Vx2", "AppendRaw", S "," S, V),
    Static("Vx2", "AppendRaw", S "," S "," SET, V),
    Static("Vx2", "AppendRaw", TE "TextAsset," S, V),
    Static("Vx2", "AppendRaw", TE "TextAsset," S "," SET, V),
    Static("Vx2", "SaveImage", TE "Texture2D," S, V),
    // The typed operations, generic over the stored type (found here for
    // Int32), each without and with settings.
    Static("Vx2", "Save<System.Int32>", I "," S, V),
    Static("Vx2", "Save<System.Int32>", I "," S "," SET, V),
    Static("Vx2", "Load<System.Int32>", S, I),
    Static("Vx2", "Load<System.Int32>", S "," SET, I),
    Static("Vx2", "LoadArray<System.Int32>", S, "System.Int32[]"),
    Static("Vx2", "LoadArray<System.Int32>", S "," SET, "System.Int32[]"),
    Static("Vx2", "LoadList<System.Int32>", S, "System.Collections.Generic.List`1[System.Int32]"),
    Static("Vx2", "LoadList<System.Int32>", S "," SET, "System.Collections.Generic.List`1[System.Int32]"),
    Static("Vx2", "LoadHashSet<System.Int32>", S, "System.Collections.Generic.HashSet`1[System.Int32]"),
    Static("Vx2", "LoadHashSet<System.Int32>", S "," SET, "System.Collections.Generic.HashSet`1[System.Int32]"),
    Static("Vx2", "LoadQueue<System.Int32>", S, "System.Collections.Generic.Queue`1[System.Int32]"),
    Static("Vx2", "LoadQueue<System.Int32>", S "," SET, "System.Collections.Generic.Queue`1[System.Int32]"),
    Static("Vx2", "LoadStack<System.Int32>", S, "System.Collections.Generic.Stack`1[System.Int32]"),
    Static("Vx2", "LoadStack<System.Int32>", S "," SET, "System.Collections.Generic.Stack`1[System.Int32]"),
    Static("Vx2", "LoadRaw", S, BYTES),
    Static("Vx2", "LoadRaw", S "," SET, BYTES),
    Static("Vx2", "LoadAll", S, "Vx2Data"),
    Static("Vx2", "LoadAll", S "," SET, "Vx2Data"),
    Static("Vx2", "LoadImage", S, TE "Texture2D"),
    Static("Vx2", "LoadImage", BYTES, TE "Texture2D"),
    Static("Vx2", "LoadAudio", S, TE "AudioClip"),
    Static("Vx2", "CacheFile", S, V),
    Static("Vx2", "Exists", S, B),
    Static("Vx2", "Exists", S "," SET, B),
    Static("Vx2", "Delete", S, V),
    Static("Vx2", "Delete", S "," SET, V),
    Static("Vx2", "DeleteDefaultFolder", "", V),
    Static("Vx2", "Rename", S "," S, V),
    Static("Vx2", "Rename", S "," S "," SET, V),
    Static("Vx2", "GetFiles", S, TEXTS),
    Static("Vx2", "GetFiles", S "," SET, TEXTS),
    Static("Vx2", "GetFiles", S "," S, TEXTS),
    Static("Vx2", "GetFolders", S, TEXTS),
    Static("Vx2", "GetFolders", S "," SET, TEXTS),
    Static("Vx2", "GetTags", S, TEXTS),
    Static("Vx2", "GetTags", S "," SET, TEXTS),
    StaticField("Vx2", "initialised", B),
    Base("Vx2InvalidDataException", "System.Exception"),

    // ---- Settings and their enumerations
    Enum(LOC),
    EnumValue(LOC, "PlayerPrefs", "0"),
    EnumValue(LOC, "File", "1"),
    EnumValue(LOC, "Resources", "2"),
    EnumValue(LOC, "Memory", "3"),
    EnumValue(SET "/OptimizeMode", "Fast", "0"),
    EnumValue(SET "/OptimizeMode", "LowMemory", "1"),
    EnumValue(SET "/Format", "Binary", "0"),
    EnumValue(SET "/EncryptionType", "AES128", "0"),
    EnumValue(SET "/EncryptionType", "Obfuscate", "1"),
    EnumValue(SET "/Vx2FileMode", "Create", "0"),
    EnumValue(SET "/Vx2FileMode", "Append", "1"),
    EnumValue(SET "/Vx2FileMode", "Open", "2"),
    EnumValue(NAME "/PathType", "File", "0"),
    EnumValue(NAME "/PathType", "Folder", "1"),
    EnumValue(NAME "/PathType", "URL", "2"),
    ReferenceType(SET),
    Field(SET, "filenameData", NAME),
    Field(SET, "saveLocation", LOC),
    Field(SET, "optimizeMode", SET "/OptimizeMode"),
    Field(SET, "format", SET "/Format"),
    Field(SET, "encrypt", B),
    Field(SET, "encryptionPassword", S),
    Field(SET, "encryptionType", SET "/EncryptionType"),
    Field(SET, "webUsername", S),
    Field(SET, "webPassword", S),
    Field(SET, "webFilename", S),
    Field(SET, "saveNormals", B),
    Field(SET, "saveUV", B),
    Field(SET, "saveUV2", B),
    Field(SET, "saveTangents", B),
    Field(SET, "saveSubmeshes", B),
    Field(SET, "saveSkinning", B),
    Field(SET, "saveColors", B),
    Field(SET, "meshSettingsCount", "System.Byte"),
    Field(SET, "name", S),
    Field(SET, "fileMode", SET "/Vx2FileMode"),
    Field(SET, "bufferSize", I),
    Method(SET, ".ctor", "", V),
    Method(SET, ".ctor", S, V),
    Method(SET, ".ctor", LOC, V),
    Method(SET, "Init", "", V),
    Method(SET, "Clone", "", SET),
    Method(SET, "Clone", S, SET),
    Get(SET, "get_tag", S),
    Method(SET, "set_tag", S, V),
    Get(SET, "get_IsImageFile", B),
    Method(SET, "MeshSettingsToByteArray", "", BYTES),
    Method(SET, "MeshSettingsFromByteArray", BYTES, V),

    // ---- Global defaults
    Base(GLOBAL, TE "MonoBehaviour"),
    Field(GLOBAL, "saveLocation", LOC),
    Field(GLOBAL, "optimizeMode", SET "/OptimizeMode"),
    Field(GLOBAL, "PCDataPath", S),
    Field(GLOBAL, "MacDataPath", S),
    Field(GLOBAL, "encrypt", B),
    Field(GLOBAL, "encryptionPassword", S),
    Field(GLOBAL, "encryptionType", SET "/EncryptionType"),
    Field(GLOBAL, "webUsername", S),
    Field(GLOBAL, "webPassword", S),
    Field(GLOBAL, "bufferSize", I),
    Static(GLOBAL, "get_defaultSaveLocation", "", LOC),
    Static(GLOBAL, "set_defaultSaveLocation", LOC, V),
    Method(GLOBAL, "Awake", "", V),
    StaticField(GLOBAL, "_defaultSaveLocation", LOC),
    StaticField(GLOBAL, "defaultOptimizeMode", SET "/OptimizeMode"),
    StaticField(GLOBAL, "defaultFormat", SET "/Format"),
    StaticField(GLOBAL, "defaultPCDataPath", S),
    StaticField(GLOBAL, "defaultMacDataPath", S),
    StaticField(GLOBAL, "defaultEncrypt", B),
    StaticField(GLOBAL, "defaultEncryptionPassword", S),
    StaticField(GLOBAL, "defaultEncryptionType", SET "/EncryptionType"),
    StaticField(GLOBAL, "defaultWebUsername", S),
    StaticField(GLOBAL, "defaultWebPassword", S),
    StaticField(GLOBAL, "defaultWebFilename", S),
    StaticField(GLOBAL, "defaultBufferSize", I),

    // ---- The identifier record
    ValueType(NAME),
    Field(NAME, "fullString", S),
    Field(NAME, "persistentPath", S),
    Field(NAME, "userFolder", S),
    Field(NAME, "filename", S),
    Field(NAME, "extension", S),
    Field(NAME, "tag", S),
    Field(NAME, "playerPrefsPath", S),
    Field(NAME, "filePath", S),
    Field(NAME, "pathType", NAME "/PathType"),
    Field(NAME, "isAbsolute", B),
    StaticField(NAME, "persistentDataPath", S),
    Method(NAME, ".ctor", S "," SET, V),
    Method(NAME, ".ctor", S "," SET "," B, V),
    Method(NAME, "ProcessParameter", S "," S "," SET, V),
    Static(NAME, "PathIsAbsolute", S, B),
    Static(NAME, "PathIsURL", S, B),
    Static(NAME, "PathIsFolder", S, B),
    Static(NAME, "GetPathType", S, NAME "/PathType"),
    Static(NAME, "GetPersistentPath", "", S),
    Method(NAME, "IsURL", "", B),
    Method(NAME, "IsFolder", "", B),
    Method(NAME, "IsFile", "", B),
    Method(NAME, "IsAbsolute", "", B),
    Method(NAME, "HasTag", "", B),
    Method(NAME, "GetSavePath", LOC, S),
    Get(NAME, "get_directoryPath", S),
    Get(NAME, "get_resourcesPath", S),

    // ---- Files per location, and the loaded data
    Static("Vx2File", "Exists", SET, B),
    Static("Vx2File", "Delete", SET, V),
    Static("Vx2File", "Rename", SET "," SET, V),
    Static("Vx2File", "GetFiles", SET, TEXTS),
    Static("Vx2File", "GetFiles", SET "," S, TEXTS),
    Static("Vx2File", "GetFolders", SET, TEXTS),
    Static("Vx2File", "GetTags", SET, TEXTS),
    Static("Vx2File", "DeleteFile", SET, V),
    Static("Vx2File", "MoveFile", SET "," SET, V),
    Static("Vx2File", "CheckForTagInBytes", S "," BYTES, B),
    ReferenceType("Vx2Data"),
    Field("Vx2Data", "loadedData", "System.Collections.Generic.Dictionary`2[System.String,System.Object]"),

    // ---- Web transfers
    Enum("HashType"),
    EnumValue("HashType", "MD5", "0"),
    EnumValue("HashType", "None", "1"),
    ReferenceType("Vx2Web"),
    Field("Vx2Web", "isDone", B),
    Field("Vx2Web", "isError", B),
    Field("Vx2Web", "error", S),
    Field("Vx2Web", "errorCode", S),
    Field("Vx2Web", "hashType", "HashType"),
    Field("Vx2Web", "settings", SET),
    Field("Vx2Web", "www", TE "WWW"),
    Method("Vx2Web", ".ctor", S, V),
    Method("Vx2Web", ".ctor", S "," SET, V),
    Get("Vx2Web", "get_data", BYTES),
    Get("Vx2Web", "get_text", S),
    Method("Vx2Web", "UploadRaw", BYTES, "System.Collections.IEnumerator"),
    Method("Vx2Web", "UploadRaw", S, "System.Collections.IEnumerator"),
    Method("Vx2Web", "UploadImage", TE "Texture2D", "System.Collections.IEnumerator"),
    Method("Vx2Web", "Download", "", "System.Collections.IEnumerator"),
    Method("Vx2Web", "Delete", "", "System.Collections.IEnumerator"),
    Method("Vx2Web", "DownloadFilenames", "", "System.Collections.IEnumerator"),
    Method("Vx2Web", "LoadRaw", S, BYTES),
    Method("Vx2Web", "LoadImage", "", TE "Texture2D"),
    Method("Vx2Web", "GetFilenames", "", TEXTS),
    Method("Vx2Web", "SaveToFile", S, V),
    Method("Vx2Web", "SaveToFile", S "," SET, V),
    Method("Vx2Web", "CheckWWWUsage", "", V),
    Method("Vx2Web", "CheckDownloadUsage", "", V),
    Method("Vx2Web", "getError", "", B),
    Method("Vx2Web", "CreateForm", "", TE "WWWForm"),
    Method("Vx2Web", "CreateUploadForm", BYTES, TE "WWWForm"),
    Method("Vx2Web", "CreateDownloadForm", "", TE "WWWForm"),
    Method("Vx2Web", "CreateGetFilesForm", "", TE "WWWForm"),

    // ---- The auto-save component
    Base("Vx2Auto", TE "MonoBehaviour"),
    Field("Vx2Auto", "saveOnDisable", B),
    Field("Vx2Auto", "saveOnInterval", B),
    Field("Vx2Auto", "saveInterval", F),
    Field("Vx2Auto", "loadOnEnable", B),
    Field("Vx2Auto", "loadOnAwake", B),
    Field("Vx2Auto", "loadOnStart", B),
    Field("Vx2Auto", "isPlayMaker", B),
    Field("Vx2Auto", "uniqueTag", S),
    Field("Vx2Auto", "savePosition", B),
    Field("Vx2Auto", "saveRotation", B),
    Field("Vx2Auto", "saveScale", B),
    Field("Vx2Auto", "saveMesh", B),
    Field("Vx2Auto", "saveSphereCollider", B),
    Field("Vx2Auto", "saveBoxCollider", B),
    Field("Vx2Auto", "saveCapsuleCollider", B),
    Field("Vx2Auto", "saveMeshCollider", B),
    Field("Vx2Auto", "saveFile", S),
    Field("Vx2Auto", "saveLocation", LOC),
    Field("Vx2Auto", "encrypt", B),
    Field("Vx2Auto", "encryptionPassword", S),
    Field("Vx2Auto", "webUsername", S),
    Field("Vx2Auto", "webPassword", S),
    Field("Vx2Auto", "isQuitting", B),
    Field("Vx2Auto", "settings", SET),
    Method("Vx2Auto", "Awake", "", V),
    Method("Vx2Auto", "OnEnable", "", V),
    Method("Vx2Auto", "Start", "", V),
    Method("Vx2Auto", "OnDisable", "", V),
    Method("Vx2Auto", "OnApplicationQuit", "", V),
    Method("Vx2Auto", "Save", "", V),
    Method("Vx2Auto", "Load", "", V),
    Method("Vx2Auto", "SaveRoutine", "", "System.Collections.IEnumerator"),
    Method("Vx2Auto", "GetFullFilename", S, S),
    Method("Vx2Auto", "InitializeSettings", "", V),
};

const PropertyRow kProperties[] = {
    {SET, "tag", "hero", nullptr},
    {GLOBAL, "defaultSaveLocation", "Memory", nullptr},
};
} // namespace SaveLibraryInventory

TEVLO_INVENTORY_TABLE(SaveLibrary, "Vaultkeep", SaveLibraryInventory::kRows, SaveLibraryInventory::kProperties)

#undef TE
#undef V
#undef B
#undef I
#undef F
#undef S
#undef BYTES
#undef TEXTS
#undef SET
#undef LOC
#undef GLOBAL
#undef NAME
