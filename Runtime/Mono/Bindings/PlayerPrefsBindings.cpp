// Internal calls of TevloEngine.PlayerPrefs: the managed strings become
// engine strings (null is the empty string) and go to the host's store.
#include "Runtime/Mono/Bindings/PlayerPrefsBindings.h"
#include <algorithm>
#include <string>
#include "Platform/Host/Preferences.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"

// The platform's store knows no at-sign in a key: each one becomes an
// underscore, so keys that differ only there share one value.
static std::string Key(ScriptingStringPtr key)
{
    std::string text = ScriptingStringArgToCpp(key);
    std::replace(text.begin(), text.end(), '@', '_');
    return text;
}

// A false result makes the managed layer raise "Could not store preference value".
bool PlayerPrefs_CUSTOM_TrySetInt(ScriptingStringPtr key, int value) { return GetPreferenceStore().SetInt(Key(key), value); }
bool PlayerPrefs_CUSTOM_TrySetFloat(ScriptingStringPtr key, float value)
{
    return GetPreferenceStore().SetFloat(Key(key), value);
}
bool PlayerPrefs_CUSTOM_TrySetSetString(ScriptingStringPtr key, ScriptingStringPtr value)
{
    return GetPreferenceStore().SetString(Key(key), ScriptingStringArgToCpp(value));
}
int PlayerPrefs_CUSTOM_GetInt(ScriptingStringPtr key, int defaultValue)
{
    return GetPreferenceStore().GetInt(Key(key), defaultValue);
}
float PlayerPrefs_CUSTOM_GetFloat(ScriptingStringPtr key, float defaultValue)
{
    return GetPreferenceStore().GetFloat(Key(key), defaultValue);
}
ScriptingStringPtr PlayerPrefs_CUSTOM_GetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue)
{
    std::string value = GetPreferenceStore().GetString(Key(key), ScriptingStringArgToCpp(defaultValue));
    return ScriptingStringNewWithLength(value.data(), int(value.size()));
}
bool PlayerPrefs_CUSTOM_HasKey(ScriptingStringPtr key) { return GetPreferenceStore().HasKey(Key(key)); }
void PlayerPrefs_CUSTOM_DeleteKey(ScriptingStringPtr key) { GetPreferenceStore().DeleteKey(Key(key)); }
void PlayerPrefs_CUSTOM_DeleteAll() { GetPreferenceStore().DeleteAll(); }

const InternalCallEntry kEntries[] = {
    BindInternalCall("TevloEngine.PlayerPrefs::TrySetInt", &PlayerPrefs_CUSTOM_TrySetInt),
    BindInternalCall("TevloEngine.PlayerPrefs::TrySetFloat", &PlayerPrefs_CUSTOM_TrySetFloat),
    BindInternalCall("TevloEngine.PlayerPrefs::TrySetSetString", &PlayerPrefs_CUSTOM_TrySetSetString),
    BindInternalCall("TevloEngine.PlayerPrefs::GetInt", &PlayerPrefs_CUSTOM_GetInt),
    BindInternalCall("TevloEngine.PlayerPrefs::GetFloat", &PlayerPrefs_CUSTOM_GetFloat),
    BindInternalCall("TevloEngine.PlayerPrefs::GetString", &PlayerPrefs_CUSTOM_GetString),
    BindInternalCall("TevloEngine.PlayerPrefs::HasKey", &PlayerPrefs_CUSTOM_HasKey),
    BindInternalCall("TevloEngine.PlayerPrefs::DeleteKey", &PlayerPrefs_CUSTOM_DeleteKey),
    BindInternalCall("TevloEngine.PlayerPrefs::DeleteAll", &PlayerPrefs_CUSTOM_DeleteAll),
};

InternalCallGroup GetPlayerPrefsBindings()
{
    return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))};
}
