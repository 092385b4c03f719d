#pragma once
#include <cstdint>
#include <mutex>
#include <string>

struct Vx2Settings;

// A class-wide text default. It has one copy: here, until a store takes it
// over (the script library hands it to the script class's static field),
// and then the store's, which every read and write reaches. Reads and writes
// through it may come from any thread.
class Vx2DefaultText
{
public:
    // Reads and writes the copy at a slot; called under the text's lock.
    struct Store
    {
        virtual ~Store() = default;
        virtual std::string Read(const void* slot) const = 0;
        virtual void Write(void* slot, const std::string& text) const = 0;
    };

    explicit Vx2DefaultText(const char* builtIn) : m_Own(builtIn) {}
    Vx2DefaultText(const Vx2DefaultText&) = delete;
    Vx2DefaultText& operator=(const Vx2DefaultText&) = delete;

    std::string Get() const;
    void Set(const std::string& text);
    Vx2DefaultText& operator=(const std::string& text)
    {
        Set(text);
        return *this;
    }
    operator std::string() const { return Get(); }
    bool empty() const { return Get().empty(); }
    void clear() { Set(std::string()); }
    friend bool operator==(const Vx2DefaultText& a, const std::string& b) { return a.Get() == b; }

    // The store's copy at `slot` takes the current text and is the copy from
    // then on.
    void Attach(const Store* store, void* slot);

private:
    mutable std::mutex m_Mutex;
    std::string m_Own;
    const Store* m_Store = nullptr;
    void* m_Slot = nullptr;
};

// A parsed identifier: the path part names a file, folder or web address, the
// part after '?' carries parameters.
struct Vx2FilenameData
{
    enum PathType : int32_t { File = 0, Folder = 1, URL = 2 };

    std::string fullString;
    std::string persistentPath;
    std::string userFolder;
    std::string filename;
    std::string extension;
    std::string tag;
    std::string playerPrefsPath;
    std::string filePath;
    PathType pathType = File;
    bool isAbsolute = false;

    Vx2FilenameData() = default;
    // Parses `path`; parameters change `settings` (and the tag here).
    Vx2FilenameData(const std::string& path, Vx2Settings& settings, bool useParameters = true);

    static bool PathIsAbsolute(const std::string& path);
    static bool PathIsURL(const std::string& path);
    static bool PathIsFolder(const std::string& path);
    static PathType GetPathType(const std::string& path);
    static std::string GetPersistentPath();

    bool IsURL() const { return pathType == URL; }
    bool IsFolder() const { return pathType == Folder; }
    bool IsFile() const { return pathType == File; }
    bool HasTag() const { return !tag.empty(); }
    bool operator==(const Vx2FilenameData&) const = default;
    std::string directoryPath() const;
    std::string resourcesPath() const;
    // Applies one parameter of an identifier; `name` is lower-cased.
    void ProcessParameter(const std::string& name, const std::string& value, Vx2Settings& settings);

private:
    void Init(const std::string& path, Vx2Settings& settings, bool useParameters);
};

// Where and how one save or load works.
struct Vx2Settings
{
    enum SaveLocation : int32_t { PlayerPrefs = 0, File = 1, Resources = 2, Memory = 3 };
    enum OptimizeMode : int32_t { Fast = 0, LowMemory = 1 };
    enum Format : int32_t { Binary = 0 };
    enum EncryptionType : int32_t { AES128 = 0, Obfuscate = 1 };
    enum Vx2FileMode : int32_t { Create = 0, Append = 1, Open = 2 };

    Vx2FilenameData filenameData;
    SaveLocation saveLocation = File;
    OptimizeMode optimizeMode = Fast;
    Format format = Binary;
    bool encrypt = false;
    std::string encryptionPassword;
    EncryptionType encryptionType = AES128;
    std::string webUsername;
    std::string webPassword;
    std::string webFilename;
    bool saveNormals = true, saveUV = true, saveUV2 = true, saveTangents = true;
    bool saveSubmeshes = true, saveSkinning = true, saveColors = true;
    uint8_t meshSettingsCount = 7;
    std::string name = "Vx2Settings";
    Vx2FileMode fileMode = Create;
    int32_t bufferSize = 4098;

    // The library's defaults.
    Vx2Settings();
    explicit Vx2Settings(const std::string& identifier);
    explicit Vx2Settings(SaveLocation location);
    // Starts the library on first use; then takes the defaults again, which
    // the registration object's waking may have changed.
    void Init();

    const std::string& tag() const { return filenameData.tag; }
    void SetTag(const std::string& value) { filenameData.tag = value; }
    bool IsImageFile() const;

    // A copy without `format` and `bufferSize`, which keep the defaults.
    Vx2Settings Clone() const;
    // The copy with `identifier` parsed into it; the source's tag stays unless
    // the identifier sets one.
    Vx2Settings Clone(const std::string& identifier) const;

    void MeshSettingsToByteArray(uint8_t out[8]) const;
    void MeshSettingsFromByteArray(const uint8_t* bytes, size_t count);

    bool operator==(const Vx2Settings&) const = default;
};

// Library-wide defaults. The built-in secrets are settings a game replaces at
// start-up; they are never written to the log.
struct Vx2GlobalSettings
{
    static Vx2Settings::SaveLocation defaultSaveLocation;
    static Vx2Settings::OptimizeMode defaultOptimizeMode;
    static Vx2Settings::Format defaultFormat;
    static bool defaultEncrypt;
    static Vx2DefaultText defaultEncryptionPassword;
    static Vx2Settings::EncryptionType defaultEncryptionType;
    static Vx2DefaultText defaultWebUsername;
    static Vx2DefaultText defaultWebPassword;
    static Vx2DefaultText defaultWebFilename;
    static int32_t defaultBufferSize;
    // Data folders of desktop players; this platform never uses them.
    static Vx2DefaultText defaultPCDataPath;
    static Vx2DefaultText defaultMacDataPath;
    // The key-derivation salt of AES bodies, as hexadecimal text.
    static std::string defaultEncryptionSalt;
    // The folder relative identifiers resolve against; empty: the engine's
    // persistent data folder, asked once.
    static Vx2DefaultText persistentDataPath;

    // Puts every default back to its built-in value.
    static void ResetToBuiltInDefaults();
};
