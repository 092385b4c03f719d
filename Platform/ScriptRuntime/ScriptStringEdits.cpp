// System.String's editing methods: Substring, Insert, Remove, IndexOf and
// IndexOfAny over UTF-16 code units, bounds-checked.
#include "Platform/ScriptRuntime/ScriptStringEdits.h"
#include <cstring>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
[[noreturn]] void RaiseOutOfRange(const char* message)
{
    ScriptRaiseCorlib("System", "ArgumentOutOfRangeException", message);
}

[[noreturn]] void RaiseOutOfMemory()
{
    ScriptRaiseCorlib("System", "OutOfMemoryException", "Insufficient memory to continue the execution of the program.");
}

// The three pieces joined into a new string.
ScriptString* Concat3(const char16_t* a, int32_t na, const char16_t* b, int32_t nb, const char16_t* c, int32_t nc)
{
    // The sum is taken in 64 bits because the lengths come from separate strings: two of
    // 1,500,000,000 units make 3,000,000,000, which 32 bits cannot hold. Anything above INT32_MAX
    // raises OutOfMemoryException before a buffer is allocated.
    int64_t total = int64_t(na) + nb + nc;
    if (total > INT32_MAX)
        RaiseOutOfMemory();
    RtVector<char16_t> units(static_cast<size_t>(total));
    // A piece of length zero may come with a null pointer, as Substring and Remove pass for the
    // pieces they don't use, and memcpy must not be given null even for zero bytes.
    if (na)
        memcpy(units.data(), a, size_t(na) * sizeof(char16_t));
    if (nb)
        memcpy(units.data() + na, b, size_t(nb) * sizeof(char16_t));
    if (nc)
        memcpy(units.data() + na + nb, c, size_t(nc) * sizeof(char16_t));
    // Allocation answers null on a thread that is not attached, for one; raising here means
    // callers never have to test the result.
    ScriptString* out = ScriptStringNewUtf16(units.data(), units.size());
    if (out == nullptr)
        RaiseOutOfMemory();
    return out;
}

// A template argument declared auto cannot pick one function out of an overload set, so each
// overload gets a name of its own for AddSelf.
ScriptString* Substring1(ScriptString* s, int32_t start) { return ScriptStringSubstring(s, start); }
ScriptString* Substring2(ScriptString* s, int32_t start, int32_t length) { return ScriptStringSubstring(s, start, length); }
ScriptString* Remove1(ScriptString* s, int32_t start) { return ScriptStringRemove(s, start); }
ScriptString* Remove2(ScriptString* s, int32_t start, int32_t count) { return ScriptStringRemove(s, start, count); }
int32_t IndexOf1(ScriptString* s, char16_t c) { return ScriptStringIndexOf(s, c); }
int32_t IndexOf2(ScriptString* s, char16_t c, int32_t startIndex) { return ScriptStringIndexOf(s, c, startIndex); }

// Adds F as a public method, with parameter and return types taken from its C++ signature. The
// method is kept in a slot keyed by F itself, so registering the same function twice would
// overwrite the first entry.
template<auto F>
void AddSelf(ScriptClass* klass, const char* name)
{
    using Traits = ScriptSelfFunctionTraits<F>;
    // At least one element, since C++ has no arrays of size zero.
    ScriptType params[Traits::kCount > 0 ? Traits::kCount : 1];
    Traits::Parameters(params);
    ScriptMethodSlot<F>::method = ScriptClassAddMethod(klass, name, kScriptMethodPublic, params, Traits::kCount,
        ScriptMakeType<typename Traits::Return>(), &Traits::Invoke);
}
} // namespace

ScriptString* ScriptStringSubstring(ScriptString* s, int32_t start)
{
    ScriptNullCheck(s);
    // A start equal to the length is accepted and yields empty text. The check also keeps the
    // subtraction below within 0 to the length.
    if (start < 0 || start > s->length)
        RaiseOutOfRange("startIndex cannot be larger than length of string.\nParameter name: startIndex");
    return ScriptStringSubstring(s, start, s->length - start);
}

ScriptString* ScriptStringSubstring(ScriptString* s, int32_t start, int32_t length)
{
    ScriptNullCheck(s);
    if (start < 0)
        RaiseOutOfRange("StartIndex cannot be less than zero.\nParameter name: startIndex");
    if (start > s->length)
        RaiseOutOfRange("startIndex cannot be larger than length of string.\nParameter name: startIndex");
    if (length < 0)
        RaiseOutOfRange("Length cannot be less than zero.\nParameter name: length");
    // Compared by subtraction because start + length could overflow. With 5 units, start 3 and
    // length 2147483647, the test is against 5 - 3 = 2 and raises.
    if (length > s->length - start)
        RaiseOutOfRange("Index and length must refer to a location within the string.\nParameter name: length");
    // The whole string is asked for, so the same object is returned without a copy.
    if (start == 0 && length == s->length)
        return s;
    return Concat3(ScriptStringChars(s) + start, length, nullptr, 0, nullptr, 0);
}

ScriptString* ScriptStringInsert(ScriptString* s, int32_t index, ScriptString* value)
{
    ScriptNullCheck(s);
    if (value == nullptr)
        ScriptRaiseCorlib("System", "ArgumentNullException", "Value cannot be null.\nParameter name: value");
    if (index < 0 || index > s->length)
        RaiseOutOfRange("Index was out of range. Must be non-negative and less than or equal to the size of the string.\n"
                        "Parameter name: startIndex");
    if (value->length == 0)
        return s;
    const char16_t* u = ScriptStringChars(s);
    // An index equal to the length appends. Inserting "cd" at 2 into "abef" joins "ab", "cd" and
    // "ef".
    return Concat3(u, index, ScriptStringChars(value), value->length, u + index, s->length - index);
}

ScriptString* ScriptStringRemove(ScriptString* s, int32_t start)
{
    ScriptNullCheck(s);
    if (start < 0)
        RaiseOutOfRange("StartIndex cannot be less than zero.\nParameter name: startIndex");
    if (start > s->length)
        RaiseOutOfRange("startIndex must be less than length of string.\nParameter name: startIndex");
    return ScriptStringRemove(s, start, s->length - start);
}

ScriptString* ScriptStringRemove(ScriptString* s, int32_t start, int32_t count)
{
    ScriptNullCheck(s);
    if (start < 0)
        RaiseOutOfRange("StartIndex cannot be less than zero.\nParameter name: startIndex");
    if (count < 0)
        RaiseOutOfRange("Count cannot be less than zero.\nParameter name: count");
    // Both values are known to be non-negative here, but their sum may pass INT32_MAX, hence 64
    // bits. Once this holds, the tail length computed below cannot be negative.
    if (int64_t(start) + count > s->length)
        RaiseOutOfRange("Index and count must refer to a location within the string.\nParameter name: count");
    if (count == 0)
        return s;
    const char16_t* u = ScriptStringChars(s);
    // Keeps what lies before and after the gap: "abcdef" with start 1 and count 2 joins "a" and
    // the last 6 - 1 - 2 = 3 units, giving "adef".
    return Concat3(u, start, u + start + count, s->length - start - count, nullptr, 0);
}

int32_t ScriptStringIndexOf(ScriptString* s, char16_t c) { return ScriptStringIndexOf(s, c, 0); }

int32_t ScriptStringIndexOf(ScriptString* s, char16_t c, int32_t startIndex)
{
    ScriptNullCheck(s);
    // A start equal to the length passes, and the search then finds nothing and returns -1.
    if (startIndex < 0 || startIndex > s->length)
        RaiseOutOfRange("Index was out of range. Must be non-negative and less than the size of the collection.\n"
                        "Parameter name: startIndex");
    const char16_t* u = ScriptStringChars(s);
    for (int32_t i = startIndex; i < s->length; ++i)
        if (u[i] == c)
            return i;
    return -1;
}

int32_t ScriptStringIndexOfAny(ScriptString* s, ScriptArrayOf<char16_t>* anyOf)
{
    ScriptNullCheck(s);
    if (anyOf == nullptr)
        ScriptRaiseCorlib("System", "ArgumentNullException", "Value cannot be null.\nParameter name: anyOf");
    const char16_t* u = ScriptStringChars(s);
    const char16_t* set = anyOf->Data();
    uintptr_t setLength = ScriptArrayLength(anyOf);
    // The string is the outer loop, so the earliest position wins whatever the order of the set:
    // "hello" with 'o' and 'e' gives 1. An empty set gives -1.
    for (int32_t i = 0; i < s->length; ++i)
        for (uintptr_t k = 0; k < setLength; ++k)
            if (u[i] == set[k])
                return i;
    return -1;
}

void ScriptRegisterStringEditMethods(ScriptClass* stringClass)
{
    AddSelf<&Substring1>(stringClass, "Substring");
    AddSelf<&Substring2>(stringClass, "Substring");
    AddSelf<&ScriptStringInsert>(stringClass, "Insert");
    AddSelf<&Remove1>(stringClass, "Remove");
    AddSelf<&Remove2>(stringClass, "Remove");
    AddSelf<&IndexOf1>(stringClass, "IndexOf");
    AddSelf<&IndexOf2>(stringClass, "IndexOf");
    AddSelf<&ScriptStringIndexOfAny>(stringClass, "IndexOfAny");
}
