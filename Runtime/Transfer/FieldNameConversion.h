#pragma once
#include <cstring>
#include <map>
#include <set>
#include <utility>

// Earlier names of serialized fields: (type name, new field name) -> the old
// names. Classes register their renames from their class initialisers.
struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
struct CStringPairLess
{
    bool operator()(const std::pair<const char*, const char*>& a, const std::pair<const char*, const char*>& b) const
    {
        int type = std::strcmp(a.first, b.first);
        if (type != 0)
            return type < 0;
        return std::strcmp(a.second, b.second) < 0;
    }
};

struct FieldNameConversionTable
{
    using OldNames = std::set<const char*, CStringLess>;
    std::map<std::pair<const char*, const char*>, OldNames, CStringPairLess> renames;
    // When set, old names are copied; otherwise the table keeps the caller's
    // pointers, which must outlive it (string literals).
    bool ownsStrings = false;
};

// The names must be string literals unless the table owns its strings.
void RegisterFieldNameConversion(const char* typeName, const char* oldName, const char* newName);
// The table, or null outside the runtime's lifetime.
const FieldNameConversionTable* GetFieldNameConversionTable();
// The set of old names of (type, new name), or null.
const FieldNameConversionTable::OldNames* GetFieldNameConversions(const char* typeName, const char* newName);
