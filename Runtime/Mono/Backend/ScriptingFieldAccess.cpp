/*
 * Reaches into managed objects through raw addresses, where an object's start plus a field's
 * offset gives the slot to read or write. ScriptingArrayOrListField binds to one field when it is
 * constructed and, for a List`1, also picks up or creates the list object. Its GetArray and
 * SetArray then work on that list's items and size, or directly on the slot when the field is a
 * plain array. The free functions cover the neighbouring needs: finding a list's items field,
 * wording an enum error and filling an empty object field.
 */
#include "Runtime/Mono/Backend/ScriptingFieldAccess.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"

ScriptingFieldPtr GetListItemsField(ScriptingClassPtr klass)
{
    if (!IsScriptingGenericList(klass) || klass->fields.size() < 2)
        return nullptr;
    // Chosen by position and not by name, so the size test above is what keeps the index in range.
    return klass->fields[1];
}

void ReportUnsupportedEnumType(std::string& message, ScriptingFieldPtr field)
{
    if (field == nullptr)
        return;
    ScriptingClassPtr enumClass = field->type.klass;
    // A field whose class is missing or is not an enum yields an empty type name in the message,
    // not a null access.
    std::string base = enumClass && enumClass->enumType ? ScriptingTypeGetName(&enumClass->enumBaseType) : std::string();
    message = "Unsupported enum type '" + base + "' used for field '" + field->name.c_str() + "' in class '" +
        (field->parent ? field->parent->name.c_str() : "") + "'";
}

ScriptingObjectPtr GetOrCreateFieldObject(ScriptingFieldPtr field, ScriptingObjectPtr owner, bool store)
{
    if (field == nullptr || owner == nullptr || !ScriptTypeIsReference(field->type))
        return nullptr;
    auto* slot = reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(owner) + field->offset);
    // An object already in the field is returned as it is, whatever store says.
    if (*slot)
        return *slot;
    ScriptingObjectPtr created = ScriptObjectNew(field->type.klass);
    if (created == nullptr)
        return nullptr;
    // The constructor runs before the store, so the field does not point to the new object while
    // it is still being constructed.
    ScriptingObjectCallDefaultConstructor(created);
    if (store)
        *slot = created;
    return created;
}

ScriptingArrayOrListField::ScriptingArrayOrListField(ScriptingObjectPtr owner, ScriptingFieldPtr field)
{
    Init(reinterpret_cast<char*>(owner), field);
}

ScriptingArrayOrListField::ScriptingArrayOrListField(void* valueAddress, ScriptingFieldPtr field)
{
    // Steps back by one header so that base plus offset lands inside the value: a field whose
    // offset equals kObjectHeaderSize resolves to valueAddress itself.
    Init(valueAddress ? static_cast<char*>(valueAddress) - kObjectHeaderSize : nullptr, field);
}

void ScriptingArrayOrListField::Init(char* base, ScriptingFieldPtr field)
{
    m_Base = base;
    m_Field = field;
    // Leaving here keeps m_List null, and the other methods then treat the field as a plain array.
    if (base == nullptr || field == nullptr || !IsScriptingGenericList(field->type.klass))
        return;
    // An empty list field gets a fresh list that reaches the field on SetArray.
    auto* list = static_cast<ScriptList*>(*FieldAddress());
    if (list == nullptr)
    {
        list = static_cast<ScriptList*>(ScriptObjectNew(field->type.klass));
        if (list)
            ScriptingObjectCallDefaultConstructor(list);
    }
    m_List = list;
}

ScriptingObjectPtr* ScriptingArrayOrListField::FieldAddress() const
{
    // Needs a non-null base and field; the callers test both first.
    return reinterpret_cast<ScriptingObjectPtr*>(m_Base + m_Field->offset);
}

ScriptingClassPtr ScriptingArrayOrListField::GetElementClass() const
{
    if (m_Field == nullptr || m_Field->type.klass == nullptr)
        return nullptr;
    if (m_List)
        return m_List->klass->genericArguments.empty() ? nullptr : m_List->klass->genericArguments[0];
    return m_Field->type.klass->elementClass;
}

ScriptingArrayPtr ScriptingArrayOrListField::GetArray(int& count) const
{
    // Set before the early returns, so -1 means "no array" while 0 means an array or list that is
    // empty.
    count = -1;
    if (m_Base == nullptr || m_Field == nullptr)
        return nullptr;
    if (m_List)
    {
        // The items array can be longer than the list, so callers must go by this count and not by
        // the array's length.
        count = m_List->_size;
        return m_List->_items;
    }
    if (m_Field->type.code != kScriptTypeSzArray)
        return nullptr;
    auto* array = static_cast<ScriptArray*>(*FieldAddress());
    if (array)
        count = int(ScriptArrayLength(array));
    return array;
}

void ScriptingArrayOrListField::SetArray(ScriptingArrayPtr array, int count)
{
    if (m_Base == nullptr || m_Field == nullptr)
        return;
    if (m_List)
    {
        // Must come before the unsigned comparison: a negative count would turn into a huge number
        // there and be cut to the full length instead of zero.
        if (count < 0)
            count = 0;
        if (uintptr_t(count) > ScriptArrayLength(array))
            count = int(ScriptArrayLength(array)); // never a count past the items
        m_List->_items = array;
        m_List->_size = count;
        // List enumerators compare this number, so raising it makes a running enumeration notice
        // that the contents were replaced.
        ++m_List->_version;
        *FieldAddress() = m_List;
        return;
    }
    if (m_Field->type.code == kScriptTypeSzArray)
        *FieldAddress() = array;
}
