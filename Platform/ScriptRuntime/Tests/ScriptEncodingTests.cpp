/*
 * Checks the script library's text encodings and its hashtable the way script code reaches them: a
 * class is looked up by namespace and name, a method by name and argument count, and the call goes
 * through the runtime. Invoke folds a raised exception into one string, so a test can compare
 * class and message together. The small converters turn script strings and byte arrays into
 * standard containers for comparison. Several checks also call the native functions on the same
 * objects, so both ways in must agree on one state.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptEncoding.h"
#include "Platform/ScriptRuntime/ScriptHashtable.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
ScriptClass* ClassNamed(const char* nameSpace, const char* name)
{
    return ScriptClassFromName(ScriptGetCorlibImage(), nameSpace, name);
}

// A method called as script code calls it: by name and argument count,
// through the runtime; a raised exception comes back as "Class: message".
struct Outcome
{
    ScriptObject* result = nullptr;
    std::string exception;
};
// The size of args picks the overload, so a null argument still has to be passed as an element.
// Static methods such as GetEncoding get a null self. If no method is found, the test is marked
// failed and an empty Outcome comes back, which callers see as a null result with no exception
// text.
Outcome Invoke(ScriptClass* klass, void* self, const char* name, std::vector<void*> args, int skip = 0)
{
    ScriptMethod* m = ScriptClassFindMethod(klass, name, int(args.size()), skip);
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value; the null check below does the early return.
    EXPECT_NE(m, nullptr) << name;
    Outcome out;
    if (m == nullptr)
        return out;
    ScriptObject* exception = nullptr;
    out.result = ScriptRuntimeInvoke(m, self, args.data(), &exception);
    if (exception != nullptr)
        out.exception = std::string(exception->klass->name.c_str()) + ": " + ScriptExceptionGetMessage(exception).c_str();
    return out;
}

// Drops the exception text: a name that GetEncoding refuses shows up here as a null result.
ScriptEncoding* Named(const char* name)
{
    ScriptString* text = ScriptStringNew(name);
    return static_cast<ScriptEncoding*>(Invoke(ClassNamed("System.Text", "Encoding"), nullptr, "GetEncoding", {text}).result);
}

std::string Utf8(ScriptString* s) { return ScriptStringToUtf8(s).c_str(); }

// A null array becomes an empty vector, so a call that failed shows as a mismatch instead of a
// crash.
std::vector<uint8_t> Bytes(ScriptArrayOf<uint8_t>* a)
{
    return a != nullptr ? std::vector<uint8_t>(a->Data(), a->Data() + ScriptArrayLength(a)) : std::vector<uint8_t>{};
}

// An empty vector gives a script array of length 0, not a null one, which the empty utf-16 case
// below relies on.
ScriptArrayOf<uint8_t>* ByteArray(const std::vector<uint8_t>& bytes)
{
    auto* a = static_cast<ScriptArrayOf<uint8_t>*>(ScriptArrayNew(ScriptGetCorlib().byteClass, intptr_t(bytes.size())));
    std::copy(bytes.begin(), bytes.end(), a->Data());
    return a;
}
} // namespace

TEST(ScriptEncoding, NamesFindTheSharedEncodingWithoutCase)
{
    const struct
    {
        const char* name;
        // The canonical name, which can differ from the name asked for: "latin1" reports
        // "iso-8859-1".
        const char* webName;
        int32_t codePage;
    } cases[] = {
        {"utf-8", "utf-8", 65001},
        {"UTF-8", "utf-8", 65001},
        {"utf8", "utf-8", 65001},
        {"us-ascii", "us-ascii", 20127},
        {"ASCII", "us-ascii", 20127},
        {"ISO-8859-1", "iso-8859-1", 28591},
        {"latin1", "iso-8859-1", 28591},
        {"utf-16", "utf-16", 1200},
        {"utf-16BE", "utf-16BE", 1201},
    };
    ScriptClass* encoding = ClassNamed("System.Text", "Encoding");
    ASSERT_NE(encoding, nullptr);
    for (const auto& c : cases)
    {
        ScriptEncoding* e = Named(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->m_CodePage, c.codePage) << c.name;
        // Compares pointers, not contents: different spellings of a name must lead to the same
        // object as its code page does.
        EXPECT_EQ(e, ScriptEncodingForCodePage(c.codePage)) << "one shared object per set: " << c.name;
        EXPECT_EQ(Utf8(static_cast<ScriptString*>(Invoke(encoding, e, "get_WebName", {}).result)), c.webName);
    }
    EXPECT_EQ(Invoke(encoding, nullptr, "get_UTF8", {}).result, ScriptEncodingUtf8());
    EXPECT_EQ(Invoke(encoding, nullptr, "get_ASCII", {}).result, ScriptEncodingAscii());
    EXPECT_EQ(Utf8(static_cast<ScriptString*>(Invoke(encoding, ScriptEncodingUtf8(), "get_HeaderName", {}).result)), "utf-8");

    ScriptString* unknown = ScriptStringNew("klingon-8");
    EXPECT_EQ(Invoke(encoding, nullptr, "GetEncoding", {unknown}).exception,
        "ArgumentException: 'klingon-8' is not a supported encoding name.\nParameter name: name");
    // The braces make a list of one null argument, so the one-argument method is still found and
    // does its own null check.
    EXPECT_EQ(Invoke(encoding, nullptr, "GetEncoding", {nullptr}).exception,
        "ArgumentNullException: Value cannot be null.\nParameter name: name");
    // A name with the right letters around others is not a match.
    EXPECT_EQ(Named(" utf-8"), nullptr);
}

TEST(ScriptEncoding, TextToBytesAndBack)
{
    // Four characters in five UTF-16 units, needing 1, 2, 3 and 4 bytes in UTF-8, ten in all. The
    // last one is the pair D83D DE00.
    const std::u16string text = u"a\u00e9\u20ac\U0001F600";
    ScriptString* s = ScriptStringNewUtf16(text.data(), text.size());
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        // What decoding the encoded bytes gives; it differs from the text where the set had to
        // write '?'.
        std::u16string back;
    } cases[] = {
        {"utf-8", {'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}, text},
        // A pair is one character a single-byte set cannot hold.
        {"us-ascii", {'a', '?', '?', '?'}, u"a???"},
        {"iso-8859-1", {'a', 0xE9, '?', '?'}, u"a\u00e9??"},
        {"utf-16", {'a', 0, 0xE9, 0, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE}, text},
        {"utf-16BE", {0, 'a', 0, 0xE9, 0x20, 0xAC, 0xD8, 0x3D, 0xDE, 0x00}, text},
    };
    ScriptClass* encoding = ClassNamed("System.Text", "Encoding");
    for (const auto& c : cases)
    {
        ScriptEncoding* e = Named(c.name);
        auto* bytes = static_cast<ScriptArrayOf<uint8_t>*>(Invoke(encoding, e, "GetBytes", {s}).result);
        EXPECT_EQ(Bytes(bytes), c.bytes) << c.name;
        // Decodes the array just produced by GetBytes, so this is a true round trip and not a
        // second use of the expected bytes.
        auto* back = static_cast<ScriptString*>(Invoke(encoding, e, "GetString", {bytes}).result);
        ASSERT_NE(back, nullptr) << c.name;
        EXPECT_EQ(std::u16string(ScriptStringChars(back), size_t(back->length)), c.back) << c.name;
    }
}

TEST(ScriptEncoding, BytesThatAreNotTextDecodeToReplacements)
{
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        // In UTF-8 the cut-off C3 gives one replacement, while ED A0 80, which would spell the
        // surrogate D800, gives one for each of its three bytes. ASCII answers bytes above 7F with
        // '?', Latin-1 maps every byte to the code point of the same value, and an odd last byte
        // in UTF-16 becomes one replacement.
        std::u16string text;
    } cases[] = {
        {"utf-8", {'a', 0xC3}, u"a\ufffd"},
        {"utf-8", {0xFF, 'b'}, u"\ufffdb"},
        {"utf-8", {0xED, 0xA0, 0x80}, u"\ufffd\ufffd\ufffd"},
        {"us-ascii", {'a', 0x80, 0xFF}, u"a??"},
        {"iso-8859-1", {0x80, 0xFF}, u"\u0080\u00ff"},
        {"utf-16", {'a', 0, 'b'}, u"a\ufffd"},
        {"utf-16", {}, u""},
    };
    ScriptClass* encoding = ClassNamed("System.Text", "Encoding");
    for (const auto& c : cases)
    {
        auto* back = static_cast<ScriptString*>(Invoke(encoding, Named(c.name), "GetString", {ByteArray(c.bytes)}).result);
        ASSERT_NE(back, nullptr) << c.name;
        EXPECT_EQ(std::u16string(ScriptStringChars(back), size_t(back->length)), c.text) << c.name << " " << c.bytes.size();
    }
    // A lone surrogate half is written as the replacement character.
    const char16_t lone[] = {u'x', 0xD800};
    EXPECT_EQ(Bytes(ScriptEncodingGetBytes(ScriptEncodingUtf8(), lone, 2)), (std::vector<uint8_t>{'x', 0xEF, 0xBF, 0xBD}));
    EXPECT_EQ(Invoke(encoding, ScriptEncodingUtf8(), "GetBytes", {nullptr}).exception,
        "ArgumentNullException: Value cannot be null.\nParameter name: s");
    EXPECT_EQ(Invoke(encoding, ScriptEncodingUtf8(), "GetString", {nullptr}).exception,
        "ArgumentNullException: Value cannot be null.\nParameter name: bytes");
}

// The steps build on one table, so their order matters: the count goes 1, 2, then back to 1 after
// Remove and 0 after Clear.
TEST(ScriptHashtable, KeysByContentForStringsAndIdentityOtherwise)
{
    ScriptClass* hashtable = ClassNamed("System.Collections", "Hashtable");
    ASSERT_NE(hashtable, nullptr);
    ScriptObject* table = ScriptObjectNew(hashtable);
    Invoke(hashtable, table, ".ctor", {});
    auto* t = static_cast<ScriptHashtable*>(table);

    // Two strings made separately with equal text; either must find the entry stored under the
    // other.
    ScriptObject* a1 = ScriptStringNew("Content-Type");
    ScriptObject* a2 = ScriptStringNew("Content-Type");
    ScriptObject* v1 = ScriptStringNew("text/plain");
    ScriptObject* v2 = ScriptStringNew("text/html");
    EXPECT_EQ(Invoke(hashtable, table, "Add", {a1, v1}).exception, "");
    EXPECT_EQ(Invoke(hashtable, table, "Add", {a2, v2}).exception,
        "ArgumentException: Item has already been added. Key in dictionary: 'Content-Type'  Key being added: 'Content-Type'");
    // Still the first value: the refused Add must not have overwritten it.
    EXPECT_EQ(Invoke(hashtable, table, "get_Item", {a2}).result, v1);
    Invoke(hashtable, table, "set_Item", {a2, v2});
    EXPECT_EQ(ScriptHashtableGet(t, a1), v2);
    EXPECT_EQ(ScriptHashtableCount(t), 1);

    // Two plain objects of one class with nothing to tell them apart but identity.
    ScriptObject* o1 = ScriptObjectNew(ScriptGetCorlib().objectClass);
    ScriptObject* o2 = ScriptObjectNew(ScriptGetCorlib().objectClass);
    Invoke(hashtable, table, "set_Item", {o1, nullptr});
    EXPECT_EQ(ScriptHashtableCount(t), 2) << "a null value is kept";
    // A missing key reads as null, just as o1 with its stored null does, so ContainsKey is needed
    // to tell the two cases apart.
    EXPECT_EQ(Invoke(hashtable, table, "get_Item", {o2}).result, nullptr);
    bool contains = false;
    ScriptObject* boxed = Invoke(hashtable, table, "ContainsKey", {o1}).result;
    std::memcpy(&contains, ScriptObjectUnbox(boxed), 1);
    EXPECT_TRUE(contains);

    // Enumeration keeps the order of adding.
    std::vector<ScriptObject*> keys;
    // The search starts at the given entry and returns a negative number at the end, so each round
    // continues at e + 1.
    for (int32_t e = ScriptHashtableNextEntry(t, 0); e >= 0; e = ScriptHashtableNextEntry(t, e + 1))
        keys.push_back(ScriptHashtableKeyAt(t, e));
    // The first key is a1 although the value was replaced through a2: set_Item keeps the key
    // object already stored.
    EXPECT_EQ(keys, (std::vector<ScriptObject*>{a1, o1}));

    EXPECT_EQ(Invoke(hashtable, table, "Add", {nullptr, v1}).exception,
        "ArgumentNullException: Key cannot be null.\nParameter name: key");
    EXPECT_EQ(Invoke(hashtable, table, "get_Item", {nullptr}).exception,
        "ArgumentNullException: Key cannot be null.\nParameter name: key");
    // Removes the entry stored under a1, again by equal text.
    Invoke(hashtable, table, "Remove", {a2});
    EXPECT_EQ(ScriptHashtableCount(t), 1);
    Invoke(hashtable, table, "Clear", {});
    EXPECT_EQ(*static_cast<int32_t*>(ScriptObjectUnbox(Invoke(hashtable, table, "get_Count", {}).result)), 0);
}
