// The native side of TevloEngine.PlayerPrefs's internal calls, which are
// declared in the script class's member list: the managed strings become
// engine strings (null is the empty string) and go to the host's store.
#include "Runtime/Mono/Bindings/PlayerPrefsBindings.h"
#include <string>
#include "Platform/Host/Preferences.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"

// The store itself turns at-signs in keys into underscores, for native
// callers and scripts alike.
static std::string Key(ScriptingStringPtr key) { return ScriptingStringArgToCpp(key); }

// A false result makes the managed layer raise "Could not store preference value".
bool NativePlayerPrefsTrySetInt(ScriptingStringPtr key, int value) { return GetPreferenceStore().SetInt(Key(key), value); }
bool NativePlayerPrefsTrySetFloat(ScriptingStringPtr key, float value)
{
    return GetPreferenceStore().SetFloat(Key(key), value);
}
bool NativePlayerPrefsTrySetSetString(ScriptingStringPtr key, ScriptingStringPtr value)
{
    return GetPreferenceStore().SetString(Key(key), ScriptingStringArgToCpp(value));
}
int NativePlayerPrefsGetInt(ScriptingStringPtr key, int defaultValue)
{
    return GetPreferenceStore().GetInt(Key(key), defaultValue);
}
float NativePlayerPrefsGetFloat(ScriptingStringPtr key, float defaultValue)
{
    return GetPreferenceStore().GetFloat(Key(key), defaultValue);
}
ScriptingStringPtr NativePlayerPrefsGetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue)
{
    std::string value = GetPreferenceStore().GetString(Key(key), ScriptingStringArgToCpp(defaultValue));
    return ScriptingStringNewWithLength(value.data(), int(value.size()));
}
bool NativePlayerPrefsHasKey(ScriptingStringPtr key) { return GetPreferenceStore().HasKey(Key(key)); }
void NativePlayerPrefsDeleteKey(ScriptingStringPtr key) { GetPreferenceStore().DeleteKey(Key(key)); }
void NativePlayerPrefsDeleteAll() { GetPreferenceStore().DeleteAll(); }
