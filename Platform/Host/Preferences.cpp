#include "Platform/Host/Preferences.h"
#include <atomic>
#include "Platform/Host/FilePreferenceStore.h"

namespace
{
std::atomic<PreferenceStore*> g_InstalledStore{nullptr};

PreferenceStore& MemoryStore()
{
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
    return g_InstalledStore.exchange(store, std::memory_order_acq_rel);
}

bool SyncChangedPreferences()
{
    PreferenceStore& store = GetPreferenceStore();
    return !store.HasUnsavedChanges() || store.Sync();
}
