// System.Collections.Hashtable over the runtime's hashed dictionary.
#include "Platform/ScriptRuntime/ScriptHashtable.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
ScriptClass* g_HashtableClass = nullptr;

ScriptClass* TableClass()
{
    ScriptClass* object = ScriptGetCorlib().objectClass;
    return ScriptGetGenericDictionaryClass(object, object);
}

bool MakeTable(ScriptHashtable* self)
{
    if (self->_table == nullptr)
        self->_table = static_cast<ScriptDictionaryOf<ScriptObject*, ScriptObject*>*>(ScriptCollectionNew(TableClass()));
    return self->_table != nullptr;
}

ScriptHashtable* Checked(ScriptHashtable* self)
{
    ScriptNullCheck(self);
    if (!MakeTable(self))
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the hash table could not be made");
    return self;
}

void CheckKey(ScriptObject* key)
{
    if (key == nullptr)
        ScriptRaiseCorlib("System", "ArgumentNullException", "Key cannot be null.\nParameter name: key");
}

RtString KeyText(ScriptObject* key)
{
    if (key->klass == ScriptGetCorlib().stringClass)
        return ScriptStringToUtf8(static_cast<ScriptString*>(key));
    return key->klass->fullName;
}

void Construct(ScriptHashtable* self) { Checked(self); }

void Add(ScriptHashtable* self, ScriptObject* key, ScriptObject* value)
{
    Checked(self);
    CheckKey(key);
    if (!ScriptHashedAdd(self->_table, &key, &value, false))
    {
        const RtString text = KeyText(key);
        const RtString message = "Item has already been added. Key in dictionary: '" + text + "'  Key being added: '" + text + "'";
        ScriptRaiseCorlib("System", "ArgumentException", message.c_str());
    }
}

ScriptObject* GetItem(ScriptHashtable* self, ScriptObject* key)
{
    Checked(self);
    CheckKey(key);
    return ScriptHashtableGet(self, key);
}

void SetItem(ScriptHashtable* self, ScriptObject* key, ScriptObject* value)
{
    Checked(self);
    CheckKey(key);
    ScriptHashtableSet(self, key, value);
}

bool ContainsKey(ScriptHashtable* self, ScriptObject* key)
{
    Checked(self);
    CheckKey(key);
    return ScriptHashedFind(self->_table, &key) >= 0;
}

void Remove(ScriptHashtable* self, ScriptObject* key)
{
    Checked(self);
    CheckKey(key);
    ScriptHashedRemove(self->_table, &key);
}

void Clear(ScriptHashtable* self) { ScriptHashedClear(Checked(self)->_table); }
int32_t GetCount(ScriptHashtable* self) { return ScriptHashtableCount(Checked(self)); }
} // namespace

ScriptHashtable* ScriptHashtableNew()
{
    auto* table = static_cast<ScriptHashtable*>(ScriptObjectNew(g_HashtableClass));
    return table != nullptr && MakeTable(table) ? table : nullptr;
}

int32_t ScriptHashtableCount(const ScriptHashtable* table)
{
    return table != nullptr ? ScriptCollectionCount(table->_table) : 0;
}

bool ScriptHashtableSet(ScriptHashtable* table, ScriptObject* key, ScriptObject* value)
{
    if (table == nullptr || key == nullptr || !MakeTable(table))
        return false;
    return ScriptHashedAdd(table->_table, &key, &value, true);
}

ScriptObject* ScriptHashtableGet(const ScriptHashtable* table, ScriptObject* key)
{
    if (table == nullptr || table->_table == nullptr || key == nullptr)
        return nullptr;
    const int32_t entry = ScriptHashedFind(table->_table, &key);
    return entry >= 0 ? ScriptHashtableValueAt(table, entry) : nullptr;
}

int32_t ScriptHashtableNextEntry(const ScriptHashtable* table, int32_t entry)
{
    return table != nullptr && table->_table != nullptr ? ScriptHashedNextEntry(table->_table, entry) : -1;
}

ScriptObject* ScriptHashtableKeyAt(const ScriptHashtable* table, int32_t entry)
{
    return *static_cast<ScriptObject**>(ScriptHashedKeyAt(table->_table, entry));
}

ScriptObject* ScriptHashtableValueAt(const ScriptHashtable* table, int32_t entry)
{
    return *static_cast<ScriptObject**>(ScriptHashedValueAt(table->_table, entry));
}

void ScriptRegisterHashtableClass(ScriptImage* image)
{
    const uint32_t virt = kScriptMethodPublic | kScriptMethodVirtual;
    g_HashtableClass = ScriptClassBuilder<ScriptHashtable>(image, "System.Collections", "Hashtable", ScriptGetCorlib().objectClass,
        kScriptClassPublic | kScriptClassSerializable)
                           .Field("_table", &ScriptHashtable::_table, kScriptFieldPrivate)
                           .SelfMethod<&Construct>(".ctor")
                           .SelfMethod<&Add>("Add", virt)
                           .SelfMethod<&GetItem>("get_Item", virt)
                           .SelfMethod<&SetItem>("set_Item", virt)
                           .SelfMethod<&ContainsKey>("ContainsKey", virt)
                           .SelfMethod<&ContainsKey>("Contains", virt)
                           .SelfMethod<&Remove>("Remove", virt)
                           .SelfMethod<&Clear>("Clear", virt)
                           .SelfMethod<&GetCount>("get_Count", virt);
}
