/*
 * Carries settings and filename data between the script objects and the library's native values,
 * and registers the script classes built on them. Most methods work the same way: the script
 * object is converted to a native copy, the library does its work on that copy, and the result is
 * written back into the script object or into a new one. Library-wide defaults are shared state:
 * the texts live in script static fields that the library reaches through a store, and the other
 * defaults are library variables exposed directly as static fields. Registration has to run before
 * settings are made here, because it sets the class they are allocated from and attaches the texts
 * to their fields.
 */
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptSettings.h"
#include <cstring>
#include <iterator>
#include "Libraries/Vaultkeep/Scripting/Vx2Script.h"
#include "Libraries/Vaultkeep/Vx2Type.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
// Set once by RegisterVx2SettingsClasses and read by NewObject, which null-checks it, so
// registration has to come first.
ScriptClass* g_SettingsClass = nullptr;

// A null script string becomes an empty text, so the native copy can no longer tell null from
// empty.
std::string Text(const ScriptString* s) { return s != nullptr ? std::string(ScriptStringToUtf8(s).c_str()) : std::string(); }
// The length is passed explicitly, so the result does not depend on a terminating zero.
ScriptString* Managed(const std::string& s) { return ScriptStringNewWithLength(s.data(), s.size()); }

// The class-wide texts are the script classes' static fields: each field is
// the text's one copy, which the library reads and writes through this
// store (under the text's lock; a script writes the field on the main
// thread).
struct FieldTextStore final : Vx2DefaultText::Store
{
    // The slot is the address of the static field, not the string itself, which is why it is read
    // through a double pointer. A field that a script set to null reads as an empty text.
    std::string Read(const void* slot) const override { return Text(*static_cast<ScriptString* const*>(slot)); }
    // The field is pointed at a new string and the old string object is not altered, so a script
    // still holding the old one sees no change.
    void Write(void* slot, const std::string& text) const override { *static_cast<ScriptString**>(slot) = Managed(text); }
};
// It has no state of its own: the slot given with each call tells the texts apart, so one instance
// serves them all. It is handed out by address and therefore has static lifetime.
const FieldTextStore g_FieldTextStore;

// Ties a script-visible default to the library text behind it.
struct DefaultTextField
{
    const char* name;
    Vx2DefaultText* text;
};
// The order matters. Entry i is attached to g_GlobalTextFields[i], while the registration below
// names those fields by fixed index. For example, entry 2 is defaultEncryptionPassword, and
// g_GlobalTextFields[2] is registered under that name. Moving or inserting an entry here without
// changing the indexes there would make a script read one text under another's name.
const DefaultTextField kGlobalTexts[] = {
    {"defaultPCDataPath", &Vx2GlobalSettings::defaultPCDataPath},
    {"defaultMacDataPath", &Vx2GlobalSettings::defaultMacDataPath},
    {"defaultEncryptionPassword", &Vx2GlobalSettings::defaultEncryptionPassword},
    {"defaultWebUsername", &Vx2GlobalSettings::defaultWebUsername},
    {"defaultWebPassword", &Vx2GlobalSettings::defaultWebPassword},
    {"defaultWebFilename", &Vx2GlobalSettings::defaultWebFilename},
};
// The fields' storage (the collector scans it as it scans every static).
ScriptString* g_GlobalTextFields[std::size(kGlobalTexts)];
// Kept apart from the table above because its static field is registered on Vx2FilenameData, not
// on Vx2GlobalSettings.
ScriptString* g_PersistentDataPathField;

// Copies the parts as they stand; no path is parsed again. If a script changed one part by hand,
// the others are not brought into line with it.
Vx2FilenameData FilenameDataFromScript(const Vx2ScriptFilenameData& f)
{
    Vx2FilenameData n;
    n.fullString = Text(f.fullString);
    n.persistentPath = Text(f.persistentPath);
    n.userFolder = Text(f.userFolder);
    n.filename = Text(f.filename);
    n.extension = Text(f.extension);
    n.tag = Text(f.tag);
    n.playerPrefsPath = Text(f.playerPrefsPath);
    n.filePath = Text(f.filePath);
    // Only the three path kinds reach the library.
    n.pathType = f.pathType == Vx2FilenameData::Folder || f.pathType == Vx2FilenameData::URL ? f.pathType : Vx2FilenameData::File;
    n.isAbsolute = f.isAbsolute;
    return n;
}

// The path kind goes out unchanged, but it was narrowed on the way in. After a round trip, a
// script value that was neither Folder nor URL has therefore become File in the script's struct
// too.
void FilenameDataToScript(const Vx2FilenameData& n, Vx2ScriptFilenameData& f)
{
    f.fullString = Managed(n.fullString);
    f.persistentPath = Managed(n.persistentPath);
    f.userFolder = Managed(n.userFolder);
    f.filename = Managed(n.filename);
    f.extension = Managed(n.extension);
    f.tag = Managed(n.tag);
    f.playerPrefsPath = Managed(n.playerPrefsPath);
    f.filePath = Managed(n.filePath);
    f.pathType = n.pathType;
    f.isAbsolute = n.isAbsolute;
}

// Only allocates; no constructor runs here. Each caller has to fill the object before handing it
// on, either with one of the Construct methods or with Vx2SettingsToScript.
Vx2ScriptSettings* NewObject()
{
    auto* s = static_cast<Vx2ScriptSettings*>(ScriptObjectNew(ScriptNullCheck(g_SettingsClass)));
    if (s == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the settings could not be made");
    return s;
}

} // namespace

// Gives a detached copy: changes the library makes to it reach the script object only when the
// caller passes it to Vx2SettingsToScript. The settings are null-checked before any field is read.
Vx2Settings Vx2SettingsFromScript(const Vx2ScriptSettings* settings)
{
    const Vx2ScriptSettings& s = *ScriptNullCheck(settings);
    Vx2Settings n;
    n.filenameData = FilenameDataFromScript(s.filenameData);
    // Values outside the enumerations pass as they are: the library refuses
    // an unknown location and treats the other fields by their known values.
    n.saveLocation = s.saveLocation;
    n.optimizeMode = s.optimizeMode;
    // The script's own value is not consulted. Since Vx2SettingsToScript copies the format back, a
    // round trip leaves Binary in the script object whatever it held before.
    n.format = Vx2Settings::Binary;
    n.encrypt = s.encrypt;
    n.encryptionPassword = Text(s.encryptionPassword);
    n.encryptionType = s.encryptionType;
    n.webUsername = Text(s.webUsername);
    n.webPassword = Text(s.webPassword);
    n.webFilename = Text(s.webFilename);
    n.saveNormals = s.saveNormals;
    n.saveUV = s.saveUV;
    n.saveUV2 = s.saveUV2;
    n.saveTangents = s.saveTangents;
    n.saveSubmeshes = s.saveSubmeshes;
    n.saveSkinning = s.saveSkinning;
    n.saveColors = s.saveColors;
    n.meshSettingsCount = s.meshSettingsCount;
    n.name = Text(s.name);
    n.fileMode = s.fileMode;
    n.bufferSize = s.bufferSize;
    return n;
}

// Overwrites every field, so the native value should start as a copy of the same object when only
// a few fields are meant to change. Each text becomes a newly made string, even when its content
// is the same.
void Vx2SettingsToScript(const Vx2Settings& n, Vx2ScriptSettings* settings)
{
    Vx2ScriptSettings& s = *ScriptNullCheck(settings);
    FilenameDataToScript(n.filenameData, s.filenameData);
    s.saveLocation = n.saveLocation;
    s.optimizeMode = n.optimizeMode;
    s.format = n.format;
    s.encrypt = n.encrypt;
    s.encryptionPassword = Managed(n.encryptionPassword);
    s.encryptionType = n.encryptionType;
    s.webUsername = Managed(n.webUsername);
    s.webPassword = Managed(n.webPassword);
    s.webFilename = Managed(n.webFilename);
    s.saveNormals = n.saveNormals;
    s.saveUV = n.saveUV;
    s.saveUV2 = n.saveUV2;
    s.saveTangents = n.saveTangents;
    s.saveSubmeshes = n.saveSubmeshes;
    s.saveSkinning = n.saveSkinning;
    s.saveColors = n.saveColors;
    s.meshSettingsCount = n.meshSettingsCount;
    s.name = Managed(n.name);
    s.fileMode = n.fileMode;
    s.bufferSize = n.bufferSize;
}

// Fills the object without going through Construct, so Init is not called and making settings this
// way does not start the library.
Vx2ScriptSettings* Vx2SettingsNewFromNative(const Vx2Settings& native)
{
    Vx2ScriptSettings* s = NewObject();
    Vx2SettingsToScript(native, s);
    return s;
}

// The three New functions do for native callers what a script's constructor call does: allocate,
// then run the matching Construct method. They differ only in which one they run.
Vx2ScriptSettings* Vx2ScriptSettings::New()
{
    Vx2ScriptSettings* s = NewObject();
    s->Construct();
    return s;
}

Vx2ScriptSettings* Vx2ScriptSettings::New(ScriptString* identifier)
{
    Vx2ScriptSettings* s = NewObject();
    s->ConstructIdentifier(identifier);
    return s;
}

Vx2ScriptSettings* Vx2ScriptSettings::New(Vx2Settings::SaveLocation location)
{
    Vx2ScriptSettings* s = NewObject();
    s->ConstructLocation(location);
    return s;
}

// Every field is first filled from a default native Vx2Settings. If the library was not yet
// initialised, Init then starts it and refreshes the fields that it lists; the filename data and
// the mesh flags keep what was written here.
void Vx2ScriptSettings::Construct()
{
    Vx2SettingsToScript(Vx2Settings(), this);
    Init();
}

void Vx2ScriptSettings::ConstructIdentifier(ScriptString* identifier)
{
    // The identifier is converted before Construct, and so before any initialisation that
    // Construct sets off.
    const std::string id = Vx2ScriptIdentifier(identifier);
    Construct();
    // The identifier's parameters change these settings.
    Vx2Settings native = Vx2SettingsFromScript(this);
    // Parsing receives the settings and may change them. The right-hand side is finished before
    // the assignment, so native ends up with both the changes made by the parameters and the newly
    // parsed filename data.
    native.filenameData = Vx2FilenameData(id, native);
    // The whole copy is written back, not just the filename data, because a parameter may have
    // changed any of the settings.
    Vx2SettingsToScript(native, this);
}

void Vx2ScriptSettings::ConstructLocation(Vx2Settings::SaveLocation location)
{
    Construct();
    // Set after Construct, because both Construct and Init write saveLocation and would replace an
    // earlier value.
    saveLocation = location;
}

// Does its work only while the library is uninitialised; after that a call leaves the object
// alone. When it does run, it replaces the fields listed below, including values a script had
// already set in them.
void Vx2ScriptSettings::Init()
{
    if (Vx2::IsInitialised())
        return;
    // The registration object's waking may change the library-wide
    // defaults (a Vx2GlobalSettings beside it): take them again.
    Vx2::Init();
    // Has to be made after Vx2::Init to pick up what Vx2ScriptGlobalSettings::Awake stored. For
    // example, if Construct filled encrypt with false and a component then woke with encrypt set
    // to true, defaults.encrypt is true here and the new object gets true.
    const Vx2Settings defaults;
    saveLocation = defaults.saveLocation;
    optimizeMode = defaults.optimizeMode;
    format = defaults.format;
    encrypt = defaults.encrypt;
    encryptionPassword = Managed(defaults.encryptionPassword);
    encryptionType = defaults.encryptionType;
    webUsername = Managed(defaults.webUsername);
    webPassword = Managed(defaults.webPassword);
    webFilename = Managed(defaults.webFilename);
}

// Copies by way of the native value, so the clone gets its own filename data and newly made texts.
// Later changes to one object do not show in the other.
Vx2ScriptSettings* Vx2ScriptSettings::Clone()
{
    return Vx2SettingsNewFromNative(Vx2SettingsFromScript(this).Clone());
}

// The identifier is applied to a native copy only, so this object stays as it was.
// ConstructIdentifier, by contrast, writes the parsed result into the object itself.
Vx2ScriptSettings* Vx2ScriptSettings::CloneIdentifier(ScriptString* identifier)
{
    const std::string id = Vx2ScriptIdentifier(identifier);
    return Vx2SettingsNewFromNative(Vx2SettingsFromScript(this).Clone(id));
}

// The tag is handed over as the script string it is, with no conversion, so a null tag stays null
// here.
ScriptString* Vx2ScriptSettings::get_tag() { return filenameData.tag; }
// Replaces the tag alone; fullString and the paths are not rebuilt from it.
void Vx2ScriptSettings::set_tag(ScriptString* value) { filenameData.tag = value; }

// Only the extension is converted, and the question is put to otherwise default settings. No other
// field of this object can affect the answer, and the remaining texts need not be copied.
bool Vx2ScriptSettings::get_IsImageFile()
{
    Vx2Settings n;
    n.filenameData.extension = Text(filenameData.extension);
    return n.IsImageFile();
}

ScriptArrayOf<uint8_t>* Vx2ScriptSettings::MeshSettingsToByteArray()
{
    uint8_t bytes[8];
    Vx2SettingsFromScript(this).MeshSettingsToByteArray(bytes);
    // The array's length has to match the buffer: the copy below moves sizeof(bytes), which is 8
    // bytes, and would run past the end of a shorter array.
    auto* a = static_cast<ScriptArrayOf<uint8_t>*>(ScriptArrayNew(ScriptGetCorlib().byteClass, 8));
    if (a == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the mesh settings do not fit into an array");
    std::memcpy(a->Data(), bytes, sizeof(bytes));
    return a;
}

void Vx2ScriptSettings::MeshSettingsFromByteArray(ScriptArrayOf<uint8_t>* bytes)
{
    ScriptNullCheck(bytes);
    // Starts from the current settings, so a flag the library leaves untouched keeps its present
    // value.
    Vx2Settings n = Vx2SettingsFromScript(this);
    n.MeshSettingsFromByteArray(bytes->Data(), size_t(ScriptArrayLength(bytes)));
    // Only the mesh flags are copied back. Using Vx2SettingsToScript instead would also replace
    // every text with a new string and reset the format.
    saveNormals = n.saveNormals;
    saveUV = n.saveUV;
    saveUV2 = n.saveUV2;
    saveTangents = n.saveTangents;
    saveSubmeshes = n.saveSubmeshes;
    saveSkinning = n.saveSkinning;
    saveColors = n.saveColors;
}

// The base part is constructed first. The buffer size set here is what Awake publishes, unless
// something changes the field in between.
void Vx2ScriptGlobalSettings::Construct()
{
    TevloEngine::MonoBehaviour::Construct();
    bufferSize = 4098;
}

// Publishes the component's fields as the library-wide defaults. With several such components, the
// one that wakes last wins. Settings objects that already exist keep their values, apart from one
// whose Init is running at that moment and reads the defaults again.
void Vx2ScriptGlobalSettings::Awake()
{
    // The component's own location is not taken: on this platform files are
    // the default.
    Vx2GlobalSettings::defaultSaveLocation = Vx2Settings::File;
    Vx2GlobalSettings::defaultOptimizeMode = optimizeMode;
    Vx2GlobalSettings::defaultEncrypt = encrypt;
    // A null field is stored as an empty text. Once the texts are attached, the assignment ends up
    // in the script class's static field, so scripts see it there as well.
    Vx2GlobalSettings::defaultEncryptionPassword = Text(encryptionPassword);
    Vx2GlobalSettings::defaultEncryptionType = encryptionType;
    Vx2GlobalSettings::defaultWebUsername = Text(webUsername);
    Vx2GlobalSettings::defaultWebPassword = Text(webPassword);
    Vx2GlobalSettings::defaultBufferSize = bufferSize;
    Vx2GlobalSettings::defaultPCDataPath = Text(PCDataPath);
    Vx2GlobalSettings::defaultMacDataPath = Text(MacDataPath);
}

// The property and the private static field _defaultSaveLocation share one library variable, so a
// change made through either shows in both.
Vx2Settings::SaveLocation Vx2ScriptGlobalSettings::get_defaultSaveLocation() { return Vx2GlobalSettings::defaultSaveLocation; }
void Vx2ScriptGlobalSettings::set_defaultSaveLocation(Vx2Settings::SaveLocation value) { Vx2GlobalSettings::defaultSaveLocation = value; }

// The short form: parameters in the path are processed.
void Vx2ScriptFilenameData::Construct(ScriptString* path, Vx2ScriptSettings* settings) { ConstructWith(path, settings, true); }

// Parses the path into this struct. The settings are both input and output, since the parser works
// on a native copy of them that is written back afterwards. They are null-checked by the
// conversion, before anything is parsed.
void Vx2ScriptFilenameData::ConstructWith(ScriptString* path, Vx2ScriptSettings* settings, bool useParameters)
{
    Vx2Settings native = Vx2SettingsFromScript(settings);
    const Vx2FilenameData parsed(Text(path), native, useParameters);
    // The settings are written before this struct. The struct may be the filenameData inside those
    // same settings, and in the opposite order the settings' old filename data would overwrite the
    // parsed result.
    Vx2SettingsToScript(native, settings);
    FilenameDataToScript(parsed, *this);
}

// Applies one name and value pair. It may change the filename data, the settings or both, so each
// is converted to native, handed to the library and written back.
void Vx2ScriptFilenameData::ProcessParameter(ScriptString* name, ScriptString* value, Vx2ScriptSettings* settings)
{
    Vx2Settings native = Vx2SettingsFromScript(settings);
    Vx2FilenameData self = FilenameDataFromScript(*this);
    self.ProcessParameter(Text(name), Text(value), native);
    // Settings first, then this struct, for the same reason as in ConstructWith: the struct may
    // lie inside these settings.
    Vx2SettingsToScript(native, settings);
    FilenameDataToScript(self, *this);
}

// These path tests look at the text alone and need no filename data. A null path is judged as an
// empty one.
bool Vx2ScriptFilenameData::PathIsAbsolute(ScriptString* path) { return Vx2FilenameData::PathIsAbsolute(Text(path)); }
bool Vx2ScriptFilenameData::PathIsURL(ScriptString* path) { return Vx2FilenameData::PathIsURL(Text(path)); }
bool Vx2ScriptFilenameData::PathIsFolder(ScriptString* path) { return Vx2FilenameData::PathIsFolder(Text(path)); }
Vx2FilenameData::PathType Vx2ScriptFilenameData::GetPathType(ScriptString* path) { return Vx2FilenameData::GetPathType(Text(path)); }
ScriptString* Vx2ScriptFilenameData::GetPersistentPath() { return Managed(Vx2FilenameData::GetPersistentPath()); }
// A null tag and an empty one both count as no tag.
bool Vx2ScriptFilenameData::HasTag() { return !Text(tag).empty(); }

// The path kind is checked before the location: a URL gives filePath even when the location is
// PlayerPrefs. Otherwise File gives filePath and PlayerPrefs gives playerPrefsPath.
ScriptString* Vx2ScriptFilenameData::GetSavePath(Vx2Settings::SaveLocation saveLocation)
{
    if (pathType == Vx2FilenameData::URL || saveLocation == Vx2Settings::File)
        return filePath;
    // Resources and Memory have no save path here and give an empty string.
    return saveLocation == Vx2Settings::PlayerPrefs ? playerPrefsPath : Managed(std::string());
}

// The library works out both paths from a native copy, so the struct is not changed. Each call
// converts all eight texts again, so a caller that needs the result often does better to keep it.
ScriptString* Vx2ScriptFilenameData::get_directoryPath() { return Managed(FilenameDataFromScript(*this).directoryPath()); }
ScriptString* Vx2ScriptFilenameData::get_resourcesPath() { return Managed(FilenameDataFromScript(*this).resourcesPath()); }

// The enumerations are registered first, then the filename struct, then the settings class that
// holds that struct, so each of these types is known before a field uses it.
void RegisterVx2SettingsClasses(ScriptImage* image)
{
    // Stored as their integers.
    ScriptRegisterEnum<Vx2Settings::SaveLocation>(image, "", "Vx2Settings/SaveLocation",
        {{"PlayerPrefs", Vx2Settings::PlayerPrefs}, {"File", Vx2Settings::File}, {"Resources", Vx2Settings::Resources},
            {"Memory", Vx2Settings::Memory}});
    ScriptRegisterEnum<Vx2Settings::OptimizeMode>(image, "", "Vx2Settings/OptimizeMode",
        {{"Fast", Vx2Settings::Fast}, {"LowMemory", Vx2Settings::LowMemory}});
    // Binary is the only named format, which matches Vx2SettingsFromScript always passing it.
    ScriptRegisterEnum<Vx2Settings::Format>(image, "", "Vx2Settings/Format", {{"Binary", Vx2Settings::Binary}});
    ScriptRegisterEnum<Vx2Settings::EncryptionType>(image, "", "Vx2Settings/EncryptionType",
        {{"AES128", Vx2Settings::AES128}, {"Obfuscate", Vx2Settings::Obfuscate}});
    ScriptRegisterEnum<Vx2Settings::Vx2FileMode>(image, "", "Vx2Settings/Vx2FileMode",
        {{"Create", Vx2Settings::Create}, {"Append", Vx2Settings::Append}, {"Open", Vx2Settings::Open}});
    ScriptRegisterEnum<Vx2FilenameData::PathType>(image, "", "Vx2FilenameData/PathType",
        {{"File", Vx2FilenameData::File}, {"Folder", Vx2FilenameData::Folder}, {"URL", Vx2FilenameData::URL}});

    // Registered as a value type: the struct lies inside the settings object rather than being an
    // object of its own, which is why the conversions above fill it in place. The two constructors
    // share one name and are told apart by their parameters.
    ScriptClassBuilder<Vx2ScriptFilenameData>(image, "", "Vx2FilenameData", ScriptGetCorlib().valueTypeClass)
        .Field("fullString", &Vx2ScriptFilenameData::fullString)
        .Field("persistentPath", &Vx2ScriptFilenameData::persistentPath)
        .Field("userFolder", &Vx2ScriptFilenameData::userFolder)
        .Field("filename", &Vx2ScriptFilenameData::filename)
        .Field("extension", &Vx2ScriptFilenameData::extension)
        .Field("tag", &Vx2ScriptFilenameData::tag)
        .Field("playerPrefsPath", &Vx2ScriptFilenameData::playerPrefsPath)
        .Field("filePath", &Vx2ScriptFilenameData::filePath)
        .Field("pathType", &Vx2ScriptFilenameData::pathType)
        .Field("isAbsolute", &Vx2ScriptFilenameData::isAbsolute)
        .StaticField("persistentDataPath", &g_PersistentDataPathField)
        .Method<&Vx2ScriptFilenameData::Construct>(".ctor")
        .Method<&Vx2ScriptFilenameData::ConstructWith>(".ctor")
        .Method<&Vx2ScriptFilenameData::ProcessParameter>("ProcessParameter", kScriptMethodPrivate)
        .Method<&Vx2ScriptFilenameData::PathIsAbsolute>("PathIsAbsolute")
        .Method<&Vx2ScriptFilenameData::PathIsURL>("PathIsURL")
        .Method<&Vx2ScriptFilenameData::PathIsFolder>("PathIsFolder")
        .Method<&Vx2ScriptFilenameData::GetPathType>("GetPathType")
        .Method<&Vx2ScriptFilenameData::GetPersistentPath>("GetPersistentPath")
        .Method<&Vx2ScriptFilenameData::IsURL>("IsURL")
        .Method<&Vx2ScriptFilenameData::IsFolder>("IsFolder")
        .Method<&Vx2ScriptFilenameData::IsFile>("IsFile")
        .Method<&Vx2ScriptFilenameData::IsAbsolute>("IsAbsolute")
        .Method<&Vx2ScriptFilenameData::HasTag>("HasTag")
        .Method<&Vx2ScriptFilenameData::GetSavePath>("GetSavePath")
        .Method<&Vx2ScriptFilenameData::get_directoryPath>("get_directoryPath")
        .Method<&Vx2ScriptFilenameData::get_resourcesPath>("get_resourcesPath");

    // The built class is kept because NewObject allocates from it. The three constructors and the
    // two Clone methods are overloads told apart by their parameters.
    g_SettingsClass = ScriptClassBuilder<Vx2ScriptSettings>(image, "", "Vx2Settings", ScriptGetCorlib().objectClass)
                          .Field("filenameData", &Vx2ScriptSettings::filenameData)
                          .Field("saveLocation", &Vx2ScriptSettings::saveLocation)
                          .Field("optimizeMode", &Vx2ScriptSettings::optimizeMode)
                          .Field("format", &Vx2ScriptSettings::format)
                          .Field("encrypt", &Vx2ScriptSettings::encrypt)
                          .Field("encryptionPassword", &Vx2ScriptSettings::encryptionPassword)
                          .Field("encryptionType", &Vx2ScriptSettings::encryptionType)
                          .Field("webUsername", &Vx2ScriptSettings::webUsername)
                          .Field("webPassword", &Vx2ScriptSettings::webPassword)
                          .Field("webFilename", &Vx2ScriptSettings::webFilename)
                          .Field("saveNormals", &Vx2ScriptSettings::saveNormals)
                          .Field("saveUV", &Vx2ScriptSettings::saveUV)
                          .Field("saveUV2", &Vx2ScriptSettings::saveUV2)
                          .Field("saveTangents", &Vx2ScriptSettings::saveTangents)
                          .Field("saveSubmeshes", &Vx2ScriptSettings::saveSubmeshes)
                          .Field("saveSkinning", &Vx2ScriptSettings::saveSkinning)
                          .Field("saveColors", &Vx2ScriptSettings::saveColors)
                          .Field("meshSettingsCount", &Vx2ScriptSettings::meshSettingsCount)
                          .Field("name", &Vx2ScriptSettings::name)
                          .Field("fileMode", &Vx2ScriptSettings::fileMode)
                          .Field("bufferSize", &Vx2ScriptSettings::bufferSize)
                          .Method<&Vx2ScriptSettings::Construct>(".ctor")
                          .Method<&Vx2ScriptSettings::ConstructIdentifier>(".ctor")
                          .Method<&Vx2ScriptSettings::ConstructLocation>(".ctor")
                          .Method<&Vx2ScriptSettings::Init>("Init")
                          .Method<&Vx2ScriptSettings::Clone>("Clone")
                          .Method<&Vx2ScriptSettings::CloneIdentifier>("Clone")
                          .Method<&Vx2ScriptSettings::get_tag>("get_tag")
                          .Method<&Vx2ScriptSettings::set_tag>("set_tag")
                          .Method<&Vx2ScriptSettings::get_IsImageFile>("get_IsImageFile")
                          .Method<&Vx2ScriptSettings::MeshSettingsToByteArray>("MeshSettingsToByteArray")
                          .Method<&Vx2ScriptSettings::MeshSettingsFromByteArray>("MeshSettingsFromByteArray");

    // Reads the MonoBehaviour class slot, so that class has to be registered earlier. The defaults
    // that are not texts are bound to the library's own variables, so a script's write takes
    // effect there directly. The text defaults are bound to g_GlobalTextFields, with indexes that
    // have to follow the order of kGlobalTexts.
    ScriptClassBuilder<Vx2ScriptGlobalSettings>(image, "", "Vx2GlobalSettings", ScriptClassSlot<TevloEngine::MonoBehaviour>::klass)
        .Field("saveLocation", &Vx2ScriptGlobalSettings::saveLocation)
        .Field("optimizeMode", &Vx2ScriptGlobalSettings::optimizeMode)
        .Field("PCDataPath", &Vx2ScriptGlobalSettings::PCDataPath)
        .Field("MacDataPath", &Vx2ScriptGlobalSettings::MacDataPath)
        .Field("encrypt", &Vx2ScriptGlobalSettings::encrypt)
        .Field("encryptionPassword", &Vx2ScriptGlobalSettings::encryptionPassword)
        .Field("encryptionType", &Vx2ScriptGlobalSettings::encryptionType)
        .Field("webUsername", &Vx2ScriptGlobalSettings::webUsername)
        .Field("webPassword", &Vx2ScriptGlobalSettings::webPassword)
        .Field("bufferSize", &Vx2ScriptGlobalSettings::bufferSize)
        // The library-wide defaults of the values that are not texts, where
        // the library keeps them.
        .StaticField("_defaultSaveLocation", &Vx2GlobalSettings::defaultSaveLocation, kScriptFieldPrivate)
        .StaticField("defaultOptimizeMode", &Vx2GlobalSettings::defaultOptimizeMode)
        .StaticField("defaultFormat", &Vx2GlobalSettings::defaultFormat)
        .StaticField("defaultEncrypt", &Vx2GlobalSettings::defaultEncrypt)
        .StaticField("defaultEncryptionType", &Vx2GlobalSettings::defaultEncryptionType)
        .StaticField("defaultBufferSize", &Vx2GlobalSettings::defaultBufferSize)
        .StaticField("defaultPCDataPath", &g_GlobalTextFields[0])
        .StaticField("defaultMacDataPath", &g_GlobalTextFields[1])
        .StaticField("defaultEncryptionPassword", &g_GlobalTextFields[2])
        .StaticField("defaultWebUsername", &g_GlobalTextFields[3])
        .StaticField("defaultWebPassword", &g_GlobalTextFields[4])
        .StaticField("defaultWebFilename", &g_GlobalTextFields[5])
        .Method<&Vx2ScriptGlobalSettings::Construct>(".ctor")
        .Method<&Vx2ScriptGlobalSettings::Awake>("Awake", kScriptMethodPrivate)
        .Method<&Vx2ScriptGlobalSettings::get_defaultSaveLocation>("get_defaultSaveLocation")
        .Method<&Vx2ScriptGlobalSettings::set_defaultSaveLocation>("set_defaultSaveLocation");
    // From here on the fields are the texts' copies.
    for (size_t i = 0; i < std::size(kGlobalTexts); ++i)
        kGlobalTexts[i].text->Attach(&g_FieldTextStore, &g_GlobalTextFields[i]);
    // Attached by itself because it is not in kGlobalTexts. From here on, the static field
    // persistentDataPath of Vx2FilenameData and the library's text are one value.
    Vx2GlobalSettings::persistentDataPath.Attach(&g_FieldTextStore, &g_PersistentDataPathField);
}
