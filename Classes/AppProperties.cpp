/*
 * Keeps the application's properties in one map from key to entry, where each entry holds both a
 * single value and a list so that either getter works whichever setter was used. The two reading
 * functions turn a stored text into a bool or an int without touching the map.
 */
#include "Classes/AppProperties.h"
#include <cstdlib>
#include <map>

namespace
{
struct Entry
{
    std::string value;
    std::vector<std::string> list;
};
// Built on first use, so a static initializer elsewhere may already set properties.
std::map<std::string, Entry>& Properties()
{
    static std::map<std::string, Entry> properties;
    return properties;
}
} // namespace

void SetAppProperty(const char* key, const std::string& value)
{
    if (key != nullptr)
        Properties()[key] = Entry{value, {value}};
}

void SetAppPropertyList(const char* key, const std::vector<std::string>& values)
{
    // The single value becomes the first entry: {"a", "b"} reads as "a", an empty list as an empty
    // but present string.
    if (key != nullptr)
        Properties()[key] = Entry{values.empty() ? std::string() : values.front(), values};
}

void RemoveAppProperty(const char* key)
{
    if (key != nullptr)
        Properties().erase(key);
}

void ClearAppProperties() { Properties().clear(); }

// The pointer leads into the map: setting the key again changes the text behind it, and removing
// or clearing the key leaves it dangling.
const std::string* GetAppProperty(const char* key)
{
    if (key == nullptr)
        return nullptr;
    auto it = Properties().find(key);
    return it != Properties().end() ? &it->second.value : nullptr;
}

std::vector<std::string> GetAppPropertyList(const char* key)
{
    if (key == nullptr)
        return {};
    auto it = Properties().find(key);
    return it != Properties().end() ? it->second.list : std::vector<std::string>();
}

bool AppPropertyBoolValue(const std::string& value)
{
    if (value.empty())
        return false;
    // Only the first character is tested, so "Yes" and "true" are true; "0.5" parses as 0 and is
    // false, "-1" is true.
    const char c = value[0];
    if (c == 'Y' || c == 'y' || c == 'T' || c == 't')
        return true;
    return AppPropertyIntValue(value) != 0;
}

int AppPropertyIntValue(const std::string& value)
{
    // strtol stops at the first character that is no digit; out of range
    // values are clamped to the int's range.
    const long parsed = std::strtol(value.c_str(), nullptr, 10);
    if (parsed > 0x7fffffffL)
        return 0x7fffffff;
    if (parsed < -0x7fffffffL - 1)
        return -0x7fffffff - 1;
    return int(parsed);
}
