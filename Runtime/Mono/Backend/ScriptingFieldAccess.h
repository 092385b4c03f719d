#pragma once
#include <string>
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// Field access that script-field serialization needs.

// The items-array field of a List`1 class (its second field); none otherwise.
ScriptingFieldPtr GetListItemsField(ScriptingClassPtr klass);
// "Unsupported enum type '%s' used for field '%s' in class '%s'".
void ReportUnsupportedEnumType(std::string& message, ScriptingFieldPtr field);
// The object in a class-typed field; when empty, a new object of the field's
// class with its parameterless constructor run, stored only when `store`.
ScriptingObjectPtr GetOrCreateFieldObject(ScriptingFieldPtr field, ScriptingObjectPtr owner, bool store);

// Accessor of a field that holds a one-dimensional array or a List`1. It
// holds managed pointers, so it lives on the stack only (the collector scans
// stacks, not native heaps).
class ScriptingArrayOrListField
{
public:
    ScriptingArrayOrListField(ScriptingObjectPtr owner, ScriptingFieldPtr field);
    // An owner that is an embedded value at `valueAddress`; the field offsets
    // count a header that the embedded value does not have.
    ScriptingArrayOrListField(void* valueAddress, ScriptingFieldPtr field);

    ScriptingClassPtr GetElementClass() const;
    // The array and its count: for a list its items and size; (none, -1)
    // when the field holds no array.
    ScriptingArrayPtr GetArray(int& count) const;
    // Stores the array; for a list also the count, then the list itself.
    void SetArray(ScriptingArrayPtr array, int count);
    bool IsList() const { return m_List != nullptr; }

private:
    void Init(char* base, ScriptingFieldPtr field);
    ScriptingObjectPtr* FieldAddress() const;

    char* m_Base = nullptr; // where an object with this field would start
    ScriptingFieldPtr m_Field = nullptr;
    ScriptList* m_List = nullptr;
};
