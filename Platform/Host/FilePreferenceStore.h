#pragma once
#include <map>
#include <mutex>
#include <string>
#include "Platform/Host/Preferences.h"

// Preferences kept in one text file. The file is read once when the store is
// made; Sync writes a new file beside it and renames it over the old one, so
// a crash during a sync leaves either the old or the new contents, never a
// mix. An empty path keeps the values in memory only.
class FilePreferenceStore : public PreferenceStore
{
public:
    explicit FilePreferenceStore(const std::string& path);
    ~FilePreferenceStore() override;

    bool SetInt(const std::string& key, int value) override;
    bool SetFloat(const std::string& key, float value) override;
    bool SetString(const std::string& key, const std::string& value) override;
    int GetInt(const std::string& key, int defaultValue) const override;
    float GetFloat(const std::string& key, float defaultValue) const override;
    std::string GetString(const std::string& key, const std::string& defaultValue) const override;
    bool HasKey(const std::string& key) const override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    bool Sync() override;
    bool HasUnsavedChanges() const override;

    const std::string& GetPath() const { return m_Path; }

    enum ValueKind : char
    {
        kIntValue = 'i',
        kFloatValue = 'f',
        kStringValue = 's',
    };
    struct Value
    {
        ValueKind kind = kIntValue;
        int intValue = 0;
        float floatValue = 0;
        std::string stringValue;
    };

private:
    void Load();

    std::string m_Path;
    mutable std::mutex m_Mutex;
    std::map<std::string, Value> m_Values;
    bool m_Dirty = false;
    // A failing disk is reported once, not at every retry; a write that
    // succeeds again arms the report for the next failure.
    bool m_FailureReported = false;
};

// Where the player keeps its preferences: "tevlo/preferences" in the user's
// configuration folder ($XDG_CONFIG_HOME, default ~/.config), apart from the
// documents folder that holds the game's own files (deleting or filling that
// folder must not touch the preferences). The folder is created when
// missing; empty when there is no home or it cannot be created.
std::string GetPreferencesFilePath();

// The file's text for a set of values, and the values a text holds; lines
// that cannot be read are skipped and counted in `badLines`.
std::string FormatPreferenceFile(const std::map<std::string, FilePreferenceStore::Value>& values);
void ParsePreferenceFile(const std::string& text, std::map<std::string, FilePreferenceStore::Value>& values, int& badLines);

// Writes `text` to a new file beside `path`, flushes it and renames it over
// `path`, then flushes the folder: a crash leaves the old or the new text.
bool ReplaceFileContentsAtomically(const std::string& path, const std::string& text);
