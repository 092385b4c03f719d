#pragma once
#include <string>

// Typed key-value preferences that persist across runs. A key holds one value
// of one kind; a getter answers the default when the key is missing or holds
// another kind. Setting a key replaces its value and kind.
class PreferenceStore
{
public:
    virtual ~PreferenceStore() = default;

    virtual bool SetInt(const std::string& key, int value) = 0;
    virtual bool SetFloat(const std::string& key, float value) = 0;
    virtual bool SetString(const std::string& key, const std::string& value) = 0;
    virtual int GetInt(const std::string& key, int defaultValue) const = 0;
    virtual float GetFloat(const std::string& key, float defaultValue) const = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue) const = 0;
    virtual bool HasKey(const std::string& key) const = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;
    // Writes the values to permanent storage; false when that failed (the
    // values stay in memory and a later sync tries again).
    virtual bool Sync() = 0;
    // True while values changed since the last successful write.
    virtual bool HasUnsavedChanges() const = 0;
};

// The store the engine reads and writes preferences through. Until the host
// installs one, a store that keeps its values in memory only answers.
PreferenceStore& GetPreferenceStore();
// Installs `store` (not owned; null puts the in-memory store back) and
// returns the store that was installed before, or null for the in-memory one.
PreferenceStore* SetPreferenceStore(PreferenceStore* store);

// The end of a frame: a store with changes since its last write writes them
// now, so a process killed later never leaves values older than what the
// game saved beside them. A failed write is reported by the store and tried
// again at the end of the next frame. False when a write was needed and failed.
bool SyncChangedPreferences();

// Yes/no markers the player keeps among the preferences (for example whether
// the hardware report was sent). A marker reads true only for exactly "yes"
// and false only for exactly "no"; anything else, a missing value or another
// kind, gives the default.
std::string GetPlayerPrefsString(const std::string& key);
bool GetPlayerPrefsBool(const std::string& key, bool defaultValue);
void SetPlayerPrefsString(const std::string& key, const std::string& value);
void SetPlayerPrefsBool(const std::string& key, bool value);
