/*
 * Calls the String edit and search methods and checks results and refusals at the edges of their
 * index ranges. The edit table, Insert and part of the searches go by name through CallString,
 * which looks the method up on the String class and invokes its thunk. Other checks call the C++
 * functions directly with the same kind of strings. Errors come back through an exception pointer,
 * and ExceptionClass turns it into a class name to compare.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptStringEdits.h"

namespace
{
ScriptString* S(const char* utf8) { return ScriptStringNew(utf8); }
std::string U8(ScriptString* s) { return ScriptStringToUtf8(s).c_str(); }

// Calls a String method through its registered thunk, as user scripts do.
ScriptObject* CallString(ScriptString* self, const char* name, int count, void** args, ScriptObject** exception)
{
    ScriptMethod* m = ScriptClassFindMethod(ScriptGetCorlib().stringClass, name, count, 0);
    EXPECT_NE(m, nullptr) << name << "/" << count;
    if (m == nullptr)
        return nullptr;
    return ScriptRuntimeInvoke(m, self, args, exception);
}

// No exception gives an empty name, so a call that wrongly succeeds fails the comparison instead
// of reading a null pointer.
std::string ExceptionClass(ScriptObject* e) { return e ? e->klass->name.c_str() : ""; }
} // namespace

// Every edit through the methods scripts call: results and the bounds, each
// edge just inside and just outside.
TEST(ScriptStringEdits, EditsCheckTheirBoundsLikeTheClassLibrary)
{
    struct EditCase
    {
        const char* method;
        int count;
        int32_t a, b;
        const char* expected; // nullptr: ArgumentOutOfRangeException
    };
    // "hello" has five units, so Substring(2, 3) ends exactly at 5 and passes, while Substring(2,
    // 4) would end at 6 and is refused. The INT32_MAX rows cover a start plus count that does not
    // fit in 32 bits.
    const EditCase cases[] = {
        {"Substring", 1, 0, 0, "hello"},
        {"Substring", 1, 2, 0, "llo"},
        {"Substring", 1, 5, 0, ""},
        {"Substring", 1, 6, 0, nullptr},
        {"Substring", 1, -1, 0, nullptr},
        {"Substring", 2, 1, 3, "ell"},
        {"Substring", 2, 5, 0, ""},
        {"Substring", 2, 2, 3, "llo"},
        {"Substring", 2, 2, 4, nullptr},
        {"Substring", 2, 0, -1, nullptr},
        {"Substring", 2, -1, 1, nullptr},
        {"Substring", 2, 1, INT32_MAX, nullptr},
        {"Remove", 1, 2, 0, "he"},
        {"Remove", 1, 5, 0, "hello"},
        {"Remove", 1, 6, 0, nullptr},
        {"Remove", 1, -1, 0, nullptr},
        {"Remove", 2, 1, 3, "ho"},
        {"Remove", 2, 0, 5, ""},
        {"Remove", 2, 5, 0, "hello"},
        {"Remove", 2, 4, 2, nullptr},
        {"Remove", 2, 1, -1, nullptr},
        {"Remove", 2, INT32_MAX, INT32_MAX, nullptr},
    };
    ScriptString* hello = S("hello");
    for (const EditCase& c : cases)
    {
        int32_t a = c.a, b = c.b;
        // Integers are passed by address. Both slots are filled even for one parameter; the count
        // given to CallString picks the overload.
        void* args[] = {&a, &b};
        ScriptObject* exception = nullptr;
        ScriptObject* result = CallString(hello, c.method, c.count, args, &exception);
        std::string label = std::string(c.method) + "(" + std::to_string(c.a) + (c.count == 2 ? ", " + std::to_string(c.b) : "") + ")";
        if (c.expected == nullptr)
        {
            EXPECT_EQ(ExceptionClass(exception), "ArgumentOutOfRangeException") << label;
            continue;
        }
        ASSERT_EQ(exception, nullptr) << label << ": " << ScriptExceptionGetMessage(exception);
        EXPECT_EQ(U8(static_cast<ScriptString*>(result)), c.expected) << label;
    }
    // All cases shared this one string, so an edit that wrote into its own text would show here.
    EXPECT_EQ(U8(hello), "hello");
}

TEST(ScriptStringEdits, InsertAndSearch)
{
    ScriptString* ab = S("ab");
    ScriptObject* exception = nullptr;
    for (int32_t index : {0, 1, 2, 3, -1})
    {
        ScriptString* value = S("XY");
        void* args[] = {&index, value};
        ScriptObject* result = CallString(ab, "Insert", 2, args, &exception);
        const char* expected[] = {"XYab", "aXYb", "abXY"};
        // This test also guards the lookup in expected, which has entries for 0 to 2. Index 2
        // equals the length and appends.
        if (index < 0 || index > 2)
            EXPECT_EQ(ExceptionClass(exception), "ArgumentOutOfRangeException") << index;
        else
            EXPECT_EQ(U8(static_cast<ScriptString*>(result)), expected[index]);
    }
    int32_t zero = 0;
    void* nullValue[] = {&zero, nullptr};
    CallString(ab, "Insert", 2, nullValue, &exception);
    EXPECT_EQ(ExceptionClass(exception), "ArgumentNullException");

    // UTF-16 units: the pair of U+1F600 counts as two, and a cut may split it.
    ScriptString* face = S("a\xF0\x9F\x98\x80" "b,c");
    // One unit for 'a', two for the pair, then 'b', ',' and 'c' put 'b' at 3, ',' at 4 and 'c' at
    // 5.
    EXPECT_EQ(face->length, 6);
    EXPECT_EQ(ScriptStringIndexOf(face, u'b'), 3);
    EXPECT_EQ(ScriptStringIndexOf(face, u'z'), -1);
    EXPECT_EQ(ScriptStringIndexOf(face, u'a', 1), -1);
    // A start equal to the length is allowed and finds nothing; 7, one further, throws below.
    EXPECT_EQ(ScriptStringIndexOf(face, u'c', 6), -1);
    EXPECT_EQ(ScriptStringSubstring(face, 2, 1)->length, 1);
    // The second half of the pair: 0x1F600 - 0x10000 is 0xF600, whose low ten bits, 0x200, added
    // to 0xDC00 give 0xDE00.
    EXPECT_EQ(int(ScriptStringChars(ScriptStringSubstring(face, 2, 1))[0]), 0xDE00);

    char16_t b = u'b';
    int32_t seven = 7;
    void* tooFar[] = {&b, &seven};
    CallString(face, "IndexOf", 2, tooFar, &exception);
    EXPECT_EQ(ExceptionClass(exception), "ArgumentOutOfRangeException");
    void* one[] = {&b};
    ScriptObject* found = CallString(face, "IndexOf", 1, one, &exception);
    // The variable still held the previous call's exception, so this also needs a successful
    // invoke to clear it.
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(ScriptObjectUnbox(found)), 3);

    auto* separators = static_cast<ScriptArrayOf<char16_t>*>(ScriptArrayNew(ScriptGetCorlib().charClass, 3));
    separators->Data()[0] = u' ';
    separators->Data()[1] = u'.';
    separators->Data()[2] = u',';
    void* anyArgs[] = {separators};
    found = CallString(face, "IndexOfAny", 1, anyArgs, &exception);
    ASSERT_EQ(exception, nullptr);
    // The comma, last in the array, is the one separator the text holds.
    EXPECT_EQ(*static_cast<int32_t*>(ScriptObjectUnbox(found)), 4);
    EXPECT_EQ(ScriptStringIndexOfAny(S("abc"), separators), -1);
    EXPECT_EQ(ScriptStringIndexOfAny(S(""), separators), -1);
    void* nullArray[] = {nullptr};
    CallString(face, "IndexOfAny", 1, nullArray, &exception);
    EXPECT_EQ(ExceptionClass(exception), "ArgumentNullException");
}
