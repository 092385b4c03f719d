#include "Libraries/Vaultkeep/Vx2Settings.h"
#include <vector>
#include "Libraries/Vaultkeep/Vx2Type.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/PathUtilities.h"

namespace
{
const char* const kBuiltInEncryptionPassword = "Tq7mBv2nXe9LkR4w";
const char* const kBuiltInWebPassword = "Hn3kZ8rC1uY6sJo";
const char* const kBuiltInSalt = "5a3e91c70b2f6d48e81a0c9b3f7725";

std::vector<std::string> Split(const std::string& text, const char* separators)
{
    std::vector<std::string> pieces;
    std::string current;
    for (char c : text)
    {
        if (std::string(separators).find(c) != std::string::npos)
        {
            pieces.push_back(current);
            current.clear();
        }
        else
            current += c;
    }
    pieces.push_back(current);
    return pieces;
}

std::string ToLower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The text before the last separator; empty when there is none.
std::string DirectoryName(const std::string& p)
{
    size_t slash = p.find_last_of("/\\");
    if (slash == std::string::npos)
        return std::string();
    std::string dir = p.substr(0, slash);
    // Keep the root of an absolute path.
    if (dir.empty() && slash == 0)
        return p.substr(0, 1);
    return dir;
}

std::string FileNamePart(const std::string& p)
{
    size_t slash = p.find_last_of("/\\");
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string ExtensionOf(const std::string& name)
{
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot + 1 == name.size())
        return std::string();
    return name.substr(dot);
}

bool ParseBool(const std::string& name, const std::string& value, bool& field)
{
    if (value == "true")
        field = true;
    else if (value == "false")
        field = false;
    else
    {
        ErrorString(name + " should be either 'true' of 'false', not '" + value + "'.");
        return false;
    }
    return true;
}
}

Vx2Settings::SaveLocation Vx2GlobalSettings::defaultSaveLocation = Vx2Settings::File;
Vx2Settings::OptimizeMode Vx2GlobalSettings::defaultOptimizeMode = Vx2Settings::Fast;
Vx2Settings::Format Vx2GlobalSettings::defaultFormat = Vx2Settings::Binary;
bool Vx2GlobalSettings::defaultEncrypt = false;
std::string Vx2DefaultText::Get() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Store != nullptr ? m_Store->Read(m_Slot) : m_Own;
}

void Vx2DefaultText::Set(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Store != nullptr)
        m_Store->Write(m_Slot, text);
    else
        m_Own = text;
}

void Vx2DefaultText::Attach(const Store* store, void* slot)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const std::string current = m_Store != nullptr ? m_Store->Read(m_Slot) : m_Own;
    m_Store = store;
    m_Slot = slot;
    m_Store->Write(m_Slot, current);
    m_Own.clear();
}

Vx2DefaultText Vx2GlobalSettings::defaultEncryptionPassword{kBuiltInEncryptionPassword};
Vx2Settings::EncryptionType Vx2GlobalSettings::defaultEncryptionType = Vx2Settings::AES128;
Vx2DefaultText Vx2GlobalSettings::defaultWebUsername{"Vx2"};
Vx2DefaultText Vx2GlobalSettings::defaultWebPassword{kBuiltInWebPassword};
Vx2DefaultText Vx2GlobalSettings::defaultWebFilename{"file.vx2"};
int32_t Vx2GlobalSettings::defaultBufferSize = 4098;
Vx2DefaultText Vx2GlobalSettings::defaultPCDataPath{""};
Vx2DefaultText Vx2GlobalSettings::defaultMacDataPath{""};
std::string Vx2GlobalSettings::defaultEncryptionSalt = kBuiltInSalt;
Vx2DefaultText Vx2GlobalSettings::persistentDataPath{""};

void Vx2GlobalSettings::ResetToBuiltInDefaults()
{
    defaultSaveLocation = Vx2Settings::File;
    defaultOptimizeMode = Vx2Settings::Fast;
    defaultFormat = Vx2Settings::Binary;
    defaultEncrypt = false;
    defaultEncryptionPassword = kBuiltInEncryptionPassword;
    defaultEncryptionType = Vx2Settings::AES128;
    defaultWebUsername = "Vx2";
    defaultWebPassword = kBuiltInWebPassword;
    defaultWebFilename = "file.vx2";
    defaultBufferSize = 4098;
    defaultPCDataPath.clear();
    defaultMacDataPath.clear();
    defaultEncryptionSalt = kBuiltInSalt;
}

Vx2Settings::Vx2Settings()
    : saveLocation(Vx2GlobalSettings::defaultSaveLocation)
    , optimizeMode(Vx2GlobalSettings::defaultOptimizeMode)
    , format(Vx2GlobalSettings::defaultFormat)
    , encrypt(Vx2GlobalSettings::defaultEncrypt)
    , encryptionPassword(Vx2GlobalSettings::defaultEncryptionPassword)
    , encryptionType(Vx2GlobalSettings::defaultEncryptionType)
    , webUsername(Vx2GlobalSettings::defaultWebUsername)
    , webPassword(Vx2GlobalSettings::defaultWebPassword)
    , webFilename(Vx2GlobalSettings::defaultWebFilename)
    , bufferSize(Vx2GlobalSettings::defaultBufferSize)
{
    Init();
}

void Vx2Settings::Init()
{
    if (Vx2::IsInitialised())
        return;
    // The registration object's waking may change the library-wide
    // defaults (a Vx2GlobalSettings beside it): take them again.
    Vx2::Init();
    saveLocation = Vx2GlobalSettings::defaultSaveLocation;
    optimizeMode = Vx2GlobalSettings::defaultOptimizeMode;
    format = Vx2GlobalSettings::defaultFormat;
    encrypt = Vx2GlobalSettings::defaultEncrypt;
    encryptionPassword = Vx2GlobalSettings::defaultEncryptionPassword;
    encryptionType = Vx2GlobalSettings::defaultEncryptionType;
    webUsername = Vx2GlobalSettings::defaultWebUsername;
    webPassword = Vx2GlobalSettings::defaultWebPassword;
    webFilename = Vx2GlobalSettings::defaultWebFilename;
}

Vx2Settings::Vx2Settings(const std::string& identifier) : Vx2Settings()
{
    filenameData = Vx2FilenameData(identifier, *this);
}

Vx2Settings::Vx2Settings(SaveLocation location) : Vx2Settings()
{
    saveLocation = location;
}

bool Vx2Settings::IsImageFile() const
{
    std::string e = ToLower(filenameData.extension);
    return e == ".jpg" || e == ".png" || e == ".jpeg";
}

Vx2Settings Vx2Settings::Clone() const
{
    Vx2Settings c;
    c.filenameData = filenameData;
    c.saveLocation = saveLocation;
    c.optimizeMode = optimizeMode;
    c.encrypt = encrypt;
    c.encryptionPassword = encryptionPassword;
    c.encryptionType = encryptionType;
    c.webUsername = webUsername;
    c.webPassword = webPassword;
    c.webFilename = webFilename;
    c.saveNormals = saveNormals;
    c.saveUV = saveUV;
    c.saveUV2 = saveUV2;
    c.saveTangents = saveTangents;
    c.saveSubmeshes = saveSubmeshes;
    c.saveSkinning = saveSkinning;
    c.saveColors = saveColors;
    c.meshSettingsCount = meshSettingsCount;
    c.name = name;
    c.fileMode = fileMode;
    return c;
}

Vx2Settings Vx2Settings::Clone(const std::string& identifier) const
{
    Vx2Settings c = Clone();
    c.filenameData = Vx2FilenameData(identifier, c);
    return c;
}

void Vx2Settings::MeshSettingsToByteArray(uint8_t out[8]) const
{
    out[0] = meshSettingsCount;
    out[1] = saveNormals;
    out[2] = saveUV;
    out[3] = saveUV2;
    out[4] = saveTangents;
    out[5] = saveSubmeshes;
    out[6] = saveSkinning;
    out[7] = saveColors;
}

void Vx2Settings::MeshSettingsFromByteArray(const uint8_t* bytes, size_t count)
{
    if (count < 4)
        return;
    saveNormals = bytes[0] != 0;
    saveUV = bytes[1] != 0;
    saveUV2 = bytes[2] != 0;
    saveTangents = bytes[3] != 0;
    if (count > 4) saveSubmeshes = bytes[4] != 0;
    if (count > 5) saveSkinning = bytes[5] != 0;
    if (count > 6) saveColors = bytes[6] != 0;
}

bool Vx2FilenameData::PathIsAbsolute(const std::string& path)
{
    if (!path.empty() && IsSeparator(path[0]))
        return true;
    return path.size() > 2 && path[1] == ':' && IsSeparator(path[2]);
}

bool Vx2FilenameData::PathIsURL(const std::string& path)
{
    std::string lower = ToLower(path.substr(0, 6));
    if (lower.rfind("http:", 0) == 0 && path.size() > 5)
        return true;
    return lower.rfind("https:", 0) == 0 && path.size() > 6;
}

bool Vx2FilenameData::PathIsFolder(const std::string& path)
{
    return !path.empty() && IsSeparator(path.back());
}

Vx2FilenameData::PathType Vx2FilenameData::GetPathType(const std::string& path)
{
    if (PathIsURL(path))
        return URL;
    if (PathIsFolder(path))
        return Folder;
    return File;
}

std::string Vx2FilenameData::GetPersistentPath()
{
    std::string path = Vx2GlobalSettings::persistentDataPath.Get();
    if (path.empty())
    {
        path = GetPersistentDataPath();
        Vx2GlobalSettings::persistentDataPath = path;
    }
    return path;
}

Vx2FilenameData::Vx2FilenameData(const std::string& path, Vx2Settings& settings, bool useParameters)
{
    persistentPath = GetPersistentPath();
    playerPrefsPath = persistentPath;
    filePath = persistentPath;
    pathType = Folder;
    Init(path, settings, useParameters);
}

void Vx2FilenameData::Init(const std::string& path, Vx2Settings& settings, bool useParameters)
{
    if (path.empty())
        return;
    isAbsolute = PathIsAbsolute(path);
    fullString = path;
    persistentPath = isAbsolute ? std::string() : GetPersistentPath();

    std::vector<std::string> pieces = Split(path, "?");
    const std::string& p = pieces[0];
    if (p.empty())
    {
        // Nothing before '?': the persistent folder itself, with the parameters.
        pathType = Folder;
        isAbsolute = false;
        persistentPath = GetPersistentPath();
        filePath = persistentPath;
        playerPrefsPath = std::string();
    }
    else
    {
        pathType = GetPathType(p);
        userFolder = DirectoryName(p);
        std::string name = FileNamePart(p);
        extension = ExtensionOf(name);
        filename = pathType == Folder ? std::string() : name.substr(0, name.size() - extension.size());
        if (isAbsolute || pathType == URL)
            filePath = p;
        else if (!userFolder.empty())
            filePath = persistentPath + "/" + userFolder + "/" + filename + extension;
        else
            filePath = persistentPath + "/" + filename + extension;
        playerPrefsPath = !userFolder.empty() ? userFolder + "/" + filename + extension : filename + extension;
    }
    // A clone keeps its source's tag unless the identifier names one; the
    // empty identifier stopped above, so it leaves the tag empty.
    tag = settings.filenameData.tag;

    if (pieces.size() > 2)
    {
        ErrorString("Vaultkeep 2 Error: There should be no more than one '?' character in your filepath. Please check that you have not accidentally put in more than one.");
        return;
    }
    if (pieces.size() == 2)
    {
        std::vector<std::string> items = Split(pieces[1], "=&");
        if (items.size() % 2 != 0)
            ErrorString("Vaultkeep 2 Error: One or more parameters are missing a value, or parameter value contains invalid character such as '=' or '&'.");
        if (useParameters)
            for (size_t k = 0; k + 1 < items.size(); k += 2)
                ProcessParameter(ToLower(items[k]), items[k + 1], settings);
    }
}

void Vx2FilenameData::ProcessParameter(const std::string& name, const std::string& value, Vx2Settings& settings)
{
    if (name == "tag")
        tag = value;
    else if (name == "encrypt")
        ParseBool(name, value, settings.encrypt);
    else if (name == "encryptiontype")
    {
        if (value == "AES128" || value == "aes128")
            settings.encryptionType = Vx2Settings::AES128;
        else if (value == "obfuscate" || value == "Obfuscate")
            settings.encryptionType = Vx2Settings::Obfuscate;
        else
            ErrorString(value + " is not a valid encryption type.");
    }
    else if (name == "savelocation")
    {
        if (value == "playerprefs" || value == "PlayerPrefs" || value == "Playerprefs")
            settings.saveLocation = Vx2Settings::PlayerPrefs;
        else if (value == "resources" || value == "Resources")
            settings.saveLocation = Vx2Settings::Resources;
        else if (value == "file" || value == "File")
            settings.saveLocation = Vx2Settings::File;
        else if (value == "memory" || value == "Memory")
            settings.saveLocation = Vx2Settings::Memory;
        else
            ErrorString(name + " should be either 'File', 'PlayerPrefs', 'Resources' or 'Memory', not '" + value + "'.");
    }
    else if (name == "encryptionpassword" || name == "password")
        settings.encryptionPassword = value;
    else if (name == "webusername")
        settings.webUsername = value;
    else if (name == "webpassword")
        settings.webPassword = value;
    else if (name == "filename" || name == "webfilename")
        settings.webFilename = value;
    else if (name == "savenormals")
        ParseBool(name, value, settings.saveNormals);
    else if (name == "saveuv")
        ParseBool(name, value, settings.saveUV);
    else if (name == "saveuv2")
        ParseBool(name, value, settings.saveUV2);
    else if (name == "savetangents")
        ParseBool(name, value, settings.saveTangents);
    else if (name == "id")
        return;
    else
        ErrorString("Vaultkeep 2 Error: Unknown parameter '" + name + "'.");
}

std::string Vx2FilenameData::directoryPath() const
{
    if (isAbsolute)
        return userFolder;
    if (!userFolder.empty())
        return persistentPath + "/" + userFolder;
    return persistentPath;
}

std::string Vx2FilenameData::resourcesPath() const
{
    if (userFolder.empty())
        return filename;
    std::string path = userFolder + "/" + filename;
    size_t start = path.find_first_not_of('/');
    return start == std::string::npos ? std::string() : path.substr(start);
}
