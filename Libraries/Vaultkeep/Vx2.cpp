#include "Libraries/Vaultkeep/Vx2.h"
#include "Platform/Host/Preferences.h"

namespace Vx2
{
Vx2Settings SettingsFor(const std::string& identifier, const Vx2Settings* settings)
{
    return settings ? settings->Clone(identifier) : Vx2Settings(identifier);
}

namespace
{
Vx2Error StoreRaw(const uint8_t* bytes, size_t length, Vx2Settings settings)
{
    Vx2Writer writer(settings);
    writer.WriteRaw(bytes, length);
    return writer.Save(false);
}
}

Vx2Error SaveRaw(const uint8_t* bytes, size_t length, const std::string& identifier, const Vx2Settings* settings)
{
    return StoreRaw(bytes, length, SettingsFor(identifier, settings));
}

Vx2Error SaveRaw(const std::string& text, const std::string& identifier, const Vx2Settings* settings)
{
    return SaveRaw(reinterpret_cast<const uint8_t*>(text.data()), text.size(), identifier, settings);
}

Vx2Error AppendRaw(const uint8_t* bytes, size_t length, const std::string& identifier, const Vx2Settings* settings)
{
    Vx2Settings s = SettingsFor(identifier, settings);
    s.fileMode = Vx2Settings::Append;
    return StoreRaw(bytes, length, s);
}

Vx2Error AppendRaw(const std::string& text, const std::string& identifier, const Vx2Settings* settings)
{
    return AppendRaw(reinterpret_cast<const uint8_t*>(text.data()), text.size(), identifier, settings);
}

Vx2Error LoadRaw(const std::string& identifier, Vx2Bytes& out, const Vx2Settings* settings)
{
    Vx2Reader reader(SettingsFor(identifier, settings));
    return reader.ReadRaw(out);
}

Vx2Error LoadAll(const std::string& identifier, Vx2Data& out, const Vx2Settings* settings)
{
    Vx2Reader reader(SettingsFor(identifier, settings));
    return out.ReadAll(reader);
}

Vx2Error CacheFile(const std::string& identifier)
{
    Vx2Reader reader{Vx2Settings(identifier)};
    return reader.CacheFile();
}

Vx2Error Exists(const std::string& identifier, bool& exists, const Vx2Settings* settings)
{
    return Vx2File::Exists(SettingsFor(identifier, settings), exists);
}

Vx2Error Delete(const std::string& identifier, const Vx2Settings* settings)
{
    return Vx2File::Delete(SettingsFor(identifier, settings));
}

Vx2Error DeleteDefaultFolder()
{
    if (Vx2GlobalSettings::defaultSaveLocation == Vx2Settings::PlayerPrefs)
    {
        GetPreferenceStore().DeleteAll();
        return kVx2Ok;
    }
    return Delete(Vx2FilenameData::GetPersistentPath() + "/");
}

Vx2Error Rename(const std::string& identifier, const std::string& newIdentifier, const Vx2Settings* settings)
{
    return Vx2File::Rename(SettingsFor(identifier, settings), SettingsFor(newIdentifier, settings));
}

Vx2Error GetFiles(const std::string& identifier, std::vector<std::string>& out, const Vx2Settings* settings)
{
    return Vx2File::GetFiles(SettingsFor(identifier, settings), "*", out);
}

Vx2Error GetFiles(const std::string& identifier, const std::string& extension, std::vector<std::string>& out)
{
    return Vx2File::GetFiles(Vx2Settings(identifier), extension, out);
}

Vx2Error GetFolders(const std::string& identifier, std::vector<std::string>& out, const Vx2Settings* settings)
{
    return Vx2File::GetFolders(SettingsFor(identifier, settings), out);
}

Vx2Error GetTags(const std::string& identifier, std::vector<std::string>& out, const Vx2Settings* settings)
{
    return Vx2File::GetTags(SettingsFor(identifier, settings), out);
}
}
