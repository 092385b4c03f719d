#pragma once
#include <string>
#include <vector>

// The application's property list: the few keys the shell reads at launch
// ("UIStatusBarHidden", "UIStatusBarStyle", "UISupportedInterfaceOrientations",
// "Tevlo_LoadingActivityIndicatorStyle", ...). Whoever starts the shell
// fills it (the player leaves it empty); a key never set is absent. Main
// thread only.

void SetAppProperty(const char* key, const std::string& value);
// A list value (an array in the property list).
void SetAppPropertyList(const char* key, const std::vector<std::string>& values);
void RemoveAppProperty(const char* key);
void ClearAppProperties();
// The value, null when the key is absent.
const std::string* GetAppProperty(const char* key);
// The list's entries; empty when the key is absent.
std::vector<std::string> GetAppPropertyList(const char* key);

// The property list's readings of a value: "YES"/"true"/a non-zero number are
// true; a number's leading integer (0 for text that starts with none).
bool AppPropertyBoolValue(const std::string& value);
int AppPropertyIntValue(const std::string& value);
