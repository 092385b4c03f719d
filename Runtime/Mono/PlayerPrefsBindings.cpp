// Internal calls of TevloEngine.PlayerPrefs: the managed strings become
// engine strings (null is the empty string) and go to the host's store.
#include <string>
#include "Platform/Host/Preferences.h"
#include "Runtime/Mono/RegisterAllInternalCalls.h"
#include "Runtime/Mono/ScriptingBackendApi.h"

namespace
{
// The calls below that take a key convert it here, so the rule for null lives in one place: a null
// key and an empty key name the same entry.
std::string Key(ScriptingStringPtr key) { return ScriptingStringArgToCpp(key); }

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
// The default is converted before the store is asked, so a null default reaches the store as the
// empty string.
ScriptingStringPtr PlayerPrefs_CUSTOM_GetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue)
{
    std::string value = GetPreferenceStore().GetString(Key(key), ScriptingStringArgToCpp(defaultValue));
    // The length is value.size(), a count of char units rather than of visible characters. data()
    // points into value, so value has to stay alive until this call is done.
    return ScriptingStringNewWithLength(value.data(), int(value.size()));
}
bool PlayerPrefs_CUSTOM_HasKey(ScriptingStringPtr key) { return GetPreferenceStore().HasKey(Key(key)); }
void PlayerPrefs_CUSTOM_DeleteKey(ScriptingStringPtr key) { GetPreferenceStore().DeleteKey(Key(key)); }
void PlayerPrefs_CUSTOM_DeleteAll() { GetPreferenceStore().DeleteAll(); }

// F is deduced as the plain function type, so functions of different signatures fit one table. The
// cast to const void* drops the signature: the compiler can't check that a managed declaration
// agrees with its native function, so parameter and return types have to be kept in step by hand.
template<class F>
constexpr InternalCallEntry Call(const char* name, F* function)
{
    return {name, reinterpret_cast<const void*>(function)};
}

// The name is all that ties a row to its managed method, so the spelling counts, TrySetSetString
// included.
const InternalCallEntry kEntries[] = {
    Call("TevloEngine.PlayerPrefs::TrySetInt", &PlayerPrefs_CUSTOM_TrySetInt),
    Call("TevloEngine.PlayerPrefs::TrySetFloat", &PlayerPrefs_CUSTOM_TrySetFloat),
    Call("TevloEngine.PlayerPrefs::TrySetSetString", &PlayerPrefs_CUSTOM_TrySetSetString),
    Call("TevloEngine.PlayerPrefs::GetInt", &PlayerPrefs_CUSTOM_GetInt),
    Call("TevloEngine.PlayerPrefs::GetFloat", &PlayerPrefs_CUSTOM_GetFloat),
    Call("TevloEngine.PlayerPrefs::GetString", &PlayerPrefs_CUSTOM_GetString),
    Call("TevloEngine.PlayerPrefs::HasKey", &PlayerPrefs_CUSTOM_HasKey),
    Call("TevloEngine.PlayerPrefs::DeleteKey", &PlayerPrefs_CUSTOM_DeleteKey),
    Call("TevloEngine.PlayerPrefs::DeleteAll", &PlayerPrefs_CUSTOM_DeleteAll),
};
} // namespace

// The table has static storage, so the pointer stays valid after the return. The count is worked
// out from the array, so a new row needs no second change.
InternalCallGroup GetPlayerPrefsBindings()
{
    return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))};
}
