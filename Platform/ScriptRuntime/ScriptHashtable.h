#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptCollections.h"

struct ScriptImage;

// System.Collections.Hashtable: object keys to object values, over a
// Dictionary<object, object> it makes on construction. Keys compare as that
// dictionary's do: strings by content, every other object by identity. A
// null key is refused; a null value is kept. Enumeration walks the entries
// in the order they were added, until a removed entry's slot is reused.
struct ScriptHashtable : ScriptObject
{
    ScriptDictionaryOf<ScriptObject*, ScriptObject*>* _table;
};

// A new empty table; null when the heap is exhausted.
ScriptHashtable* ScriptHashtableNew();
int32_t ScriptHashtableCount(const ScriptHashtable* table);
// Adds or replaces; false for a null key.
bool ScriptHashtableSet(ScriptHashtable* table, ScriptObject* key, ScriptObject* value);
// The value of `key`, or null.
ScriptObject* ScriptHashtableGet(const ScriptHashtable* table, ScriptObject* key);
// Enumeration: the first entry at or after `entry`, or -1; then its key and
// value.
int32_t ScriptHashtableNextEntry(const ScriptHashtable* table, int32_t entry);
ScriptObject* ScriptHashtableKeyAt(const ScriptHashtable* table, int32_t entry);
ScriptObject* ScriptHashtableValueAt(const ScriptHashtable* table, int32_t entry);

// Part of the core library's registration.
void ScriptRegisterHashtableClass(ScriptImage* image);
