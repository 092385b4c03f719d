/*
 * Gives access to one preference store for the whole process, with helpers for strings and yes/no
 * markers. Each call goes through GetPreferenceStore, which picks the installed store or the
 * built-in fallback, so a newly installed store takes effect at the next call.
 */
#include "Platform/Host/Preferences.h"
#include <atomic>
#include "Platform/Host/FilePreferenceStore.h"

namespace
{
std::atomic<PreferenceStore*> g_InstalledStore{nullptr};

PreferenceStore& MemoryStore()
{
    // Built on first use and kept until the process exits.
    static FilePreferenceStore s_Store{std::string()};
    return s_Store;
}
}

PreferenceStore& GetPreferenceStore()
{
    PreferenceStore* store = g_InstalledStore.load(std::memory_order_acquire);
    return store != nullptr ? *store : MemoryStore();
}

PreferenceStore* SetPreferenceStore(PreferenceStore* store)
{
    // The swap is a single atomic step, so the caller gets exactly the store it displaced and can
    // put it back later.
    return g_InstalledStore.exchange(store, std::memory_order_acq_rel);
}

bool SyncChangedPreferences()
{
    // Fetched once, so the question and the write go to the same store.
    PreferenceStore& store = GetPreferenceStore();
    return !store.HasUnsavedChanges() || store.Sync();
}

std::string GetPlayerPrefsString(const std::string& key) { return GetPreferenceStore().GetString(key, std::string()); }

bool GetPlayerPrefsBool(const std::string& key, bool defaultValue)
{
    const std::string value = GetPlayerPrefsString(key);
    // The comparison is exact: "Yes" or "1" gives the default.
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    return defaultValue;
}

void SetPlayerPrefsString(const std::string& key, const std::string& value) { GetPreferenceStore().SetString(key, value); }

void SetPlayerPrefsBool(const std::string& key, bool value) { SetPlayerPrefsString(key, value ? "yes" : "no"); }
