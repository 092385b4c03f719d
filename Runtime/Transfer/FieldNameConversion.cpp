/*
 * Keeps one global table that maps a type name and a field's new name to its old names.
 * Registration fills it, creating it on demand, and lookups return pointers into it, or null when
 * nothing is found. Callbacks create it at start-up and destroy it at shutdown, which ends the
 * life of those pointers.
 */
#include "Runtime/Transfer/FieldNameConversion.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StartupCallbacks.h"

namespace
{
FieldNameConversionTable* g_Table = nullptr;

void CreateFieldNameConversionTable()
{
    // An existing table is kept, since it may already hold registrations made before the start-up
    // callback.
    if (g_Table == nullptr)
        g_Table = TEVLO_NEW(FieldNameConversionTable, kMemSerialization)();
}

void FreeOwnedStrings(FieldNameConversionTable& table)
{
    if (!table.ownsStrings)
        return;
    for (auto& entry : table.renames)
    {
        for (const char* name : entry.second)
            TEVLO_FREE(kMemSerialization, const_cast<char*>(name));
    }
}

void DestroyFieldNameConversionTable()
{
    if (g_Table == nullptr)
        return;
    FreeOwnedStrings(*g_Table);
    TEVLO_DELETE(g_Table, kMemSerialization);
    g_Table = nullptr;
}

int s_Registered = RegisterStartupAndShutdownCallbacks(0, CreateFieldNameConversionTable, DestroyFieldNameConversionTable, 0);
}

void RegisterFieldNameConversion(const char* typeName, const char* oldName, const char* newName)
{
    // Class initialisers may run before the start-up list reaches the table.
    CreateFieldNameConversionTable();
    FieldNameConversionTable::OldNames& names = g_Table->renames[std::make_pair(typeName, newName)];
    // Here the table stores the caller's pointer, which must stay valid as long as the table uses
    // it.
    if (!g_Table->ownsStrings)
    {
        names.insert(oldName);
        return;
    }
    size_t length = std::strlen(oldName) + 1;
    char* copy = static_cast<char*>(TEVLO_MALLOC(kMemSerialization, length));
    std::memcpy(copy, oldName, length);
    // When the set already has this name it does not take the copy, which would then leak.
    if (!names.insert(copy).second)
        TEVLO_FREE(kMemSerialization, copy);
}

const FieldNameConversionTable* GetFieldNameConversionTable()
{
    return g_Table;
}

const FieldNameConversionTable::OldNames* GetFieldNameConversions(const char* typeName, const char* newName)
{
    if (g_Table == nullptr)
        return nullptr;
    auto found = g_Table->renames.find(std::make_pair(typeName, newName));
    return found != g_Table->renames.end() ? &found->second : nullptr;
}
