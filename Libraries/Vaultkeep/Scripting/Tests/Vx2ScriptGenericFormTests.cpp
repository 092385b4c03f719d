// The writer's and reader's generic forms beside the tagged ones, their
// fields, Vx2Tag and the Vx2Keys helpers, as scripts reach them: every call
// goes through a member found by class, name and parameter types.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include "Libraries/Vaultkeep/Engine/Vx2EngineRecords.h"
#include "Libraries/Vaultkeep/Scripting/Vx2Script.h"
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptWriter.h"
#include "Libraries/Vaultkeep/Scripting/Tests/Vx2ScriptMemberCalls.h"
#include "Libraries/Vaultkeep/Tests/Vx2TestSupport.h"
#include "Libraries/Vaultkeep/Vx2Collections.h"
#include "Libraries/Vaultkeep/Vx2Type.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/Transform.h"
#include "Tools/TestMain/LogCapture.h"

namespace Vx2GenericFormScript
{
using vx2scriptcalls::BytesReader;
using vx2scriptcalls::Call;
using vx2scriptcalls::Dispose;
using vx2scriptcalls::FieldOf;
using vx2scriptcalls::Invoke;
using vx2scriptcalls::kKey;
using vx2scriptcalls::kSerializer;
using vx2scriptcalls::kSettings;
using vx2scriptcalls::kText;
using vx2scriptcalls::Outcome;
using vx2scriptcalls::Serializer;
using vx2scriptcalls::Str;
using vx2scriptcalls::VaultClass;

// A null string comes back as "(null)", so a missing value fails a comparison with readable text
// and stays distinct from an empty string. The temporary UTF-8 buffer lives until the return value
// has been built from it.
std::string Utf8(ScriptObject* s) { return s != nullptr ? ScriptStringToUtf8(reinterpret_cast<ScriptString*>(s)).c_str() : "(null)"; }

// The generic member closed over its type arguments. Every form these tests
// name exists, so one not found is a failure as well as a null.
const ScriptMethod* Generic(const char* className, const char* name, const std::vector<std::string>& parameters,
    std::vector<ScriptClass*> arguments)
{
    // Only the type arguments are moved; the class and member names are still needed for the
    // failure message below.
    const ScriptMethod* m = vx2scriptcalls::GenericMember(className, name, parameters, std::move(arguments));
    if (m == nullptr)
    {
        // ADD_FAILURE records the failure and lets the function go on, so the caller still
        // receives the null and the message says which lookup missed.
        ADD_FAILURE() << "no generic member " << className << "." << name;
    }
    return m;
}

// A call that raised may have no result, and that counts as false here instead of being unboxed.
bool True(const Outcome& o) { return o.result != nullptr && *static_cast<bool*>(ScriptObjectUnbox(o.result)); }

// Settings for an in-memory location. The cipher type only takes effect together with a password,
// and a password also switches encrypt on. A test that wants a password without encryption, as the
// serializer forms do, has to clear encrypt afterwards.
Vx2ScriptSettings* MemorySettings(const char* password = nullptr, Vx2Settings::EncryptionType type = Vx2Settings::AES128)
{
    Vx2ScriptSettings* s = Vx2ScriptSettings::New(Str("memory"));
    s->saveLocation = Vx2Settings::Memory;
    if (password != nullptr)
    {
        s->encrypt = true;
        s->encryptionPassword = Str(password);
        s->encryptionType = type;
    }
    return s;
}

// Goes through the script-side static Create, hence the null target. The check is an EXPECT
// because gtest's ASSERT macros can only be used in functions returning void, so a failed Create
// still returns its result to the test.
ScriptObject* MemoryWriter(Vx2ScriptSettings* settings)
{
    Outcome o = Call("Vx2Writer", "Create", {kSettings}, nullptr, {settings});
    EXPECT_EQ(o.raised, "") << o.message;
    return o.result;
}

// What a memory writer holds so far.
std::vector<uint8_t> Written(ScriptObject* writer)
{
    // Reads the native writer behind the managed one, so it has to run before Dispose, which
    // clears the native pointer. The bytes are copied into a std::vector that can be compared and
    // kept after the writer is gone.
    Vx2Bytes bytes;
    EXPECT_EQ(Vx2ScriptWriterNative(reinterpret_cast<Vx2ScriptWriter*>(writer)).Stream().ReadAllBytes(bytes), kVx2Ok);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Native bytes of a body, written by the library's own element bodies.
std::vector<uint8_t> NativeBody(const std::function<void(Vx2Writer&)>& body)
{
    // Builds the expected bytes without any script call: the body runs straight on a native memory
    // writer. A difference from Written therefore points at the script members and not at the
    // expectation.
    Vx2Settings memory;
    memory.saveLocation = Vx2Settings::Memory;
    Vx2Writer writer(memory);
    body(writer);
    Vx2Bytes bytes;
    EXPECT_EQ(writer.Stream().ReadAllBytes(bytes), kVx2Ok);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// ---- Managed values of each kind.

template<class C>
C* NewOf(ScriptClass* klass)
{
    // The cast is unchecked: C has to be the native layout that belongs to klass, as ScriptList
    // does for a generic list class.
    return static_cast<C*>(ScriptCollectionNew(klass));
}

ScriptObject* IntArray(std::vector<int32_t> values)
{
    // The element count sets the array's length, and the values are copied in as one block. The
    // copy is skipped for an empty vector because its data() may be null, which memcpy does not
    // accept even for zero bytes.
    ScriptArray* a = ScriptArrayNew(ScriptGetCorlib().int32Class, intptr_t(values.size()));
    if (!values.empty())
        std::memcpy(ScriptArrayData(a), values.data(), values.size() * sizeof(int32_t));
    return a;
}

ScriptObject* StringList(std::vector<const char*> items)
{
    // Builds a List<string>. With no items it stays a real, empty list, which the "empty list"
    // kind needs; a null list is a separate case among the refusals.
    auto* list = NewOf<ScriptList>(ScriptGetGenericListClass(ScriptGetCorlib().stringClass));
    for (const char* item : items)
    {
        ScriptListAdd(list, Str(item));
    }
    return list;
}

// The kinds in one table: a value of each, the open type of the members'
// value parameter, and the bytes the library writes for the same value.
struct Kind
{
    // Shown as the trace of a failure, and also compared by the stack and queue test to pick its
    // kinds, so renaming one of those two silently drops it from that test.
    const char* name;
    // The parameter type as the open generic member declares it, where !!0 and !!1 are the
    // method's own type parameters. It is the text used to find the right Write overload.
    const char* open;
    // The writer has one overloaded Write, but the reader has a differently named member for each
    // shape, so each kind carries the names of its plain and its encrypted read.
    const char* read;
    const char* readEncrypted;
    // One class for an ordinary kind, two for a dictionary (key, then value). The serializer lists
    // are sized and ordered from this.
    std::vector<ScriptClass*> arguments;
    // Makes a fresh managed value at each call, so a test can ask for one when it needs it and no
    // object is held by the table.
    std::function<ScriptObject*()> make;
    // Writes the same value with the native library. It has to stay in step with make: the tests
    // compare the two byte for byte.
    std::function<void(Vx2Writer&)> native;
};

// The table most tests loop over, so a kind added here is covered by the untagged, serializer and
// tagged tests at once. The dictionary has to stay last: the refusal for swapped serializers takes
// its value from Kinds().back().
std::vector<Kind> Kinds()
{
    const ScriptCorlibClasses& c = ScriptGetCorlib();
    // The flag passed to WriteCounted is false for the two arrays and true for the list, set,
    // queue and stack. A new collection kind has to choose the one that matches its managed form,
    // or its expected bytes will differ.
    return {
        {"value", "!!0", "Read", "ReadEncrypted", {c.int32Class}, [] { return ScriptValueBox(ScriptGetCorlib().int32Class, "\5\0\0\0"); },
            [](Vx2Writer& w) { w.Write(int32_t(5)); }},
        {"string", "!!0", "Read", "ReadEncrypted", {c.stringClass}, [] { return static_cast<ScriptObject*>(Str("hero")); },
            [](Vx2Writer& w) { w.Write(std::string("hero")); }},
        {"array", "!!0[]", "ReadArray", "ReadEncryptedArray", {c.int32Class}, [] { return IntArray({1, 2, 3}); },
            [](Vx2Writer& w) { Vx2Body::WriteCounted(w, std::vector<int32_t>{1, 2, 3}, false); }},
        {"empty array", "!!0[]", "ReadArray", "ReadEncryptedArray", {c.int32Class}, [] { return IntArray({}); },
            [](Vx2Writer& w) { Vx2Body::WriteCounted(w, std::vector<int32_t>{}, false); }},
        {"2D array", "!!0[,]", "Read2DArray", "ReadEncrypted2DArray", {c.int32Class},
            [] {
                // Two rows of three. The elements lie row after row in one block, so the flat loop
                // to 6 fills row 0 with 10, 11, 12 and row 1 with 13, 14, 15, the order given to
                // the native Vx2Array2D.
                ScriptArray* a = ScriptArrayNew2D(ScriptGetCorlib().int32Class, 2, 3);
                for (int32_t i = 0; i < 6; ++i)
                    reinterpret_cast<int32_t*>(ScriptArrayData(a))[i] = 10 + i;
                return static_cast<ScriptObject*>(a);
            },
            [](Vx2Writer& w) { Vx2Body::Write2D(w, Vx2Array2D<int32_t>{2, 3, {10, 11, 12, 13, 14, 15}}); }},
        {"list", "System.Collections.Generic.List`1[!!0]", "ReadList", "ReadEncryptedList", {c.stringClass},
            [] { return StringList({"ab", "c"}); },
            [](Vx2Writer& w) { Vx2Body::WriteCounted(w, std::vector<std::string>{"ab", "c"}, true); }},
        {"empty list", "System.Collections.Generic.List`1[!!0]", "ReadList", "ReadEncryptedList", {c.stringClass},
            [] { return StringList({}); }, [](Vx2Writer& w) { Vx2Body::WriteCounted(w, std::vector<std::string>{}, true); }},
        {"hash set", "System.Collections.Generic.HashSet`1[!!0]", "ReadHashSet", "ReadEncryptedHashSet", {c.int32Class},
            [] {
                // The set's body is compared byte for byte, so the case relies on the set yielding
                // 7 and 8 in the order they were added.
                auto* set = NewOf<ScriptHashedCollection>(ScriptGetGenericHashSetClass(ScriptGetCorlib().int32Class));
                // The element goes in by address, and a set has no value to go with it, hence the
                // null.
                for (int32_t v : {7, 8})
                    ScriptHashedAdd(set, &v, nullptr, true);
                return static_cast<ScriptObject*>(set);
            },
            [](Vx2Writer& w) { Vx2Body::WriteCounted(w, std::vector<int32_t>{7, 8}, true); }},
        {"queue", "System.Collections.Generic.Queue`1[!!0]", "ReadQueue", "ReadEncryptedQueue", {c.stringClass},
            [] {
                auto* q = NewOf<ScriptQueue>(ScriptGetGenericQueueClass(ScriptGetCorlib().stringClass));
                for (const char* v : {"a", "b"})
                {
                    ScriptString* s = Str(v);
                    // Enqueue takes the address of the element. For a string that is the address
                    // of the variable holding the reference, not the string itself.
                    ScriptQueueEnqueue(q, &s);
                }
                return static_cast<ScriptObject*>(q);
            },
            [](Vx2Writer& w) { Vx2Body::WriteCounted(w, std::vector<std::string>{"a", "b"}, true); }},
        // Pushed a, b, c: stored bottom first.
        {"stack", "System.Collections.Generic.Stack`1[!!0]", "ReadStack", "ReadEncryptedStack", {c.stringClass},
            [] {
                // A .NET stack enumerates from the top, here c, b, a, while the expected body is
                // a, b, c. A writer that followed plain enumeration would fail this kind.
                auto* s = NewOf<ScriptStack>(ScriptGetGenericStackClass(ScriptGetCorlib().stringClass));
                for (const char* v : {"a", "b", "c"})
                {
                    ScriptString* item = Str(v);
                    ScriptStackPush(s, &item);
                }
                return static_cast<ScriptObject*>(s);
            },
            [](Vx2Writer& w) { Vx2Body::WriteCounted(w, std::vector<std::string>{"a", "b", "c"}, true); }},
        {"dictionary", "System.Collections.Generic.Dictionary`2[!!0,!!1]", "ReadDictionary", "ReadEncryptedDictionary",
            {c.stringClass, c.int32Class},
            [] {
                // The class is closed over the same two types, in the same order, as the arguments
                // above: string keys and int values.
                auto* d = NewOf<ScriptHashedCollection>(
                    ScriptGetGenericDictionaryClass(ScriptGetCorlib().stringClass, ScriptGetCorlib().int32Class));
                const std::pair<const char*, int32_t> pairs[] = {{"x", 1}, {"y", 2}};
                for (const auto& [k, v] : pairs)
                {
                    // Both key and value are passed by address; the key's is that of the local
                    // holding the string reference.
                    ScriptString* key = Str(k);
                    ScriptHashedAdd(d, &key, &v, false);
                }
                return static_cast<ScriptObject*>(d);
            },
            [](Vx2Writer& w) { Vx2Body::WriteDictionary(w, std::vector<std::pair<std::string, int32_t>>{{"x", 1}, {"y", 2}}); }},
    };
}

bool IsDictionary(const Kind& k) { return k.arguments.size() == 2; }

// The argument a member takes for the value: a value type's address, else
// the object.
void* ValueArgument(ScriptObject* value)
{
    // Follows the runtime's calling convention: an int goes in as a pointer to the four bytes
    // inside its box, a string or collection as the object pointer itself. The value has to be
    // non-null, since its class is read first; null arguments are passed directly by the refusal
    // cases.
    return value->klass->valueType ? ScriptObjectUnbox(value) : static_cast<void*>(value);
}

// The serializers of the kind's type arguments, in the members' order (a
// dictionary's key serializer first).
std::vector<void*> Serializers(const Kind& k)
{
    // For the dictionary of string to int this gives the string serializer and then the int
    // serializer, in step with SerializerTypes, which supplies the same number of parameter types
    // for the lookup.
    std::vector<void*> out;
    for (ScriptClass* argument : k.arguments)
        out.push_back(Serializer(argument));
    return out;
}

// The overloads differ in how many serializers they take, so the count comes from the type
// arguments: one for most kinds, two for a dictionary.
std::vector<std::string> SerializerTypes(const Kind& k) { return std::vector<std::string>(k.arguments.size(), kSerializer); }

template<class T>
std::vector<T> Concat(std::vector<T> a, const std::vector<T>& b)
{
    // The order matters: the value (and tag) stay in front and the serializers follow, as the
    // writer's members declare their parameters. Types and arguments are joined the same way, so
    // they stay aligned.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The untagged body of every kind: the native library's bytes; read back by
// the untagged read and written again, the same bytes.
TEST(Vx2GenericFormScript, UntaggedBodiesOfEveryKindAreTheLibrarysBytesAndReadBack)
{
    Vx2Folder folder;
    for (const Kind& k : Kinds())
    {
        SCOPED_TRACE(k.name);
        ScriptObject* writer = MemoryWriter(MemorySettings());
        ScriptObject* value = k.make();
        // The single parameter type selects the overload without tag or serializer, which looks
        // the serializer up from the type argument and writes the bare body.
        const Outcome wrote = Invoke(Generic("Vx2Writer", "Write", {k.open}, k.arguments), writer, {ValueArgument(value)});
        ASSERT_EQ(wrote.raised, "") << wrote.message;
        const std::vector<uint8_t> body = Written(writer);
        EXPECT_EQ(body, NativeBody(k.native));
        Dispose("Vx2Writer", writer);

        // The reader gets exactly the bytes the script wrote, with no header or terminator around
        // them.
        ScriptObject* reader = BytesReader(body, MemorySettings());
        const Outcome back = Invoke(Generic("Vx2Reader", k.read, {}, k.arguments), reader, {});
        ASSERT_EQ(back.raised, "") << back.message;
        // Checked before the second write, because ValueArgument reads the class of the result.
        ASSERT_NE(back.result, nullptr);
        // Reading one more byte has to fail. Without this, a read that left part of the body
        // behind could still return a plausible value.
        EXPECT_EQ(Call("Vx2Reader", "Read_byte", {}, reader).raised, "EndOfStreamException") << "the whole body was read";
        Dispose("Vx2Reader", reader);
        ScriptObject* again = MemoryWriter(MemorySettings());
        // Managed collections have no simple equality to test, so the value read back is written
        // once more and the bytes are compared instead. Equal bytes mean the same elements in the
        // same order.
        ASSERT_EQ(Invoke(Generic("Vx2Writer", "Write", {k.open}, k.arguments), again, {ValueArgument(back.result)}).raised, "");
        EXPECT_EQ(Written(again), body);
        Dispose("Vx2Writer", again);
    }
}

// A stack comes back with the same top, a queue with the same front.
TEST(Vx2GenericFormScript, AStackAndAQueueReadBackInTheirOrder)
{
    for (const Kind& k : Kinds())
    {
        // Compared as std::string, since comparing the const char pointers would compare
        // addresses.
        if (std::string(k.name) != "stack" && std::string(k.name) != "queue")
            continue;
        SCOPED_TRACE(k.name);
        // The body comes from the native writer, so this looks at the script's read alone.
        ScriptObject* reader = BytesReader(NativeBody(k.native), MemorySettings());
        const Outcome back = Invoke(Generic("Vx2Reader", k.read, {}, k.arguments), reader, {});
        ASSERT_EQ(back.raised, "") << back.message;
        const bool stack = std::string(k.name) == "stack";
        // The top (the last pushed) or the front (the first enqueued).
        const ScriptMethod* peek = ScriptClassFindMethod(back.result->klass, "Peek", 0, 0);
        ASSERT_NE(peek, nullptr);
        // The stack body a, b, c is stored bottom first, so c must be on top after reading. The
        // queue body a, b must give a at the front.
        EXPECT_EQ(Utf8(Invoke(peek, back.result, {}).result), stack ? "c" : "a");
        Dispose("Vx2Reader", reader);
    }
}

// The serializer forms: without encryption the same body; with the
// settings' encrypt the count and cipher text, which WriteEncrypted writes
// whatever the settings say; the reads decrypt with the reader's password.
TEST(Vx2GenericFormScript, TheSerializerFormsEncryptAsTheSettingsSayAndReadBackWithThePassword)
{
    Vx2Folder folder;
    for (const Kind& k : Kinds())
    {
        for (const Vx2Settings::EncryptionType cipher : {Vx2Settings::AES128, Vx2Settings::Obfuscate})
        {
            SCOPED_TRACE(std::string(k.name) + (cipher == Vx2Settings::AES128 ? " AES" : " obfuscated"));
            const std::vector<uint8_t> plain = NativeBody(k.native);
            const std::vector<void*> serializers = Serializers(k);
            // For a list this is the open list type and one serializer; for a dictionary, the open
            // dictionary type and two. The same list serves Write and WriteEncrypted.
            const std::vector<std::string> types = Concat<std::string>({k.open}, SerializerTypes(k));
            ScriptObject* value = k.make();

            // With encrypt off, handing over a serializer must change nothing: the bytes equal the
            // untagged native body, with no count in front.
            ScriptObject* plainWriter = MemoryWriter(MemorySettings());
            ASSERT_EQ(Invoke(Generic("Vx2Writer", "Write", types, k.arguments), plainWriter,
                          Concat<void*>({ValueArgument(value)}, serializers)).raised, "");
            EXPECT_EQ(Written(plainWriter), plain);
            Dispose("Vx2Writer", plainWriter);

            // The same overload with encrypt on. Only the settings differ from the call above.
            ScriptObject* sealing = MemoryWriter(MemorySettings("pw", cipher));
            ASSERT_EQ(Invoke(Generic("Vx2Writer", "Write", types, k.arguments), sealing,
                          Concat<void*>({ValueArgument(value)}, serializers)).raised, "");
            const std::vector<uint8_t> sealed = Written(sealing);
            Dispose("Vx2Writer", sealing);
            // A fatal check, since the next step copies four bytes out of the vector and the one
            // after subtracts 4 from its unsigned size.
            ASSERT_GE(sealed.size(), 4u);
            int32_t count = 0;
            std::memcpy(&count, sealed.data(), 4);
            // The leading int holds the number of cipher bytes that follow and does not include
            // itself.
            EXPECT_EQ(size_t(count), sealed.size() - 4);
            if (cipher == Vx2Settings::AES128)
                EXPECT_EQ(size_t(count), 16 * (plain.size() / 16 + 1));
            else
                EXPECT_EQ(size_t(count), plain.size());

            // The encrypted form writes the same without the settings' encrypt.
            ScriptObject* forced = MemoryWriter(MemorySettings("pw", cipher));
            // Switched off on the writer's own settings after it was made. The password and cipher
            // stay, and WriteEncrypted still needs them.
            FieldOf<Vx2ScriptSettings*>(forced, "settings")->encrypt = false;
            ASSERT_EQ(Invoke(Generic("Vx2Writer", "WriteEncrypted", types, k.arguments), forced,
                          Concat<void*>({ValueArgument(value)}, serializers)).raised, "");
            EXPECT_EQ(Written(forced), sealed);
            Dispose("Vx2Writer", forced);

            // Read with the serializer under an encrypting reader, and by the
            // encrypted read under a plain one with the same password.
            const std::vector<std::string> readTypes = SerializerTypes(k);
            for (bool encryptedRead : {false, true})
            {
                Vx2ScriptSettings* settings = MemorySettings("pw", cipher);
                // Exactly one of the two asks for decryption in each round: either the settings do
                // and the plain read is called, or the settings do not and the encrypted read is.
                // The password and cipher are the same in both.
                settings->encrypt = !encryptedRead;
                ScriptObject* reader = BytesReader(sealed, settings);
                const Outcome back =
                    Invoke(Generic("Vx2Reader", encryptedRead ? k.readEncrypted : k.read, readTypes, k.arguments), reader, serializers);
                ASSERT_EQ(back.raised, "") << back.message;
                Dispose("Vx2Reader", reader);
                ScriptObject* again = MemoryWriter(MemorySettings());
                // As in the untagged test, equality is judged by writing the value again. The
                // plain writer makes the result comparable with the unencrypted body.
                ASSERT_EQ(Invoke(Generic("Vx2Writer", "Write", {k.open}, k.arguments), again, {ValueArgument(back.result)}).raised, "");
                EXPECT_EQ(Written(again), plain);
                Dispose("Vx2Writer", again);
            }
            // Another password does not open an AES body.
            if (cipher == Vx2Settings::AES128)
            {
                // The cipher is MemorySettings' default, AES128, the one the body was sealed with,
                // so the password is the only thing that differs.
                ScriptObject* reader = BytesReader(sealed, MemorySettings("other"));
                EXPECT_EQ(Invoke(Generic("Vx2Reader", k.readEncrypted, readTypes, k.arguments), reader, serializers).raised,
                    "Vx2InvalidDataException");
                Dispose("Vx2Reader", reader);
            }
        }
    }
}

// A whole entry with the serializer given: the same bytes as the tagged
// form that looks it up; a serializer of another type, or none, is refused
// before a byte is written.
TEST(Vx2GenericFormScript, TheTaggedSerializerFormsFrameTheEntryAndRefuseAWrongSerializer)
{
    Vx2Folder folder;
    const ScriptCorlibClasses& c = ScriptGetCorlib();
    for (const Kind& k : Kinds())
    {
        SCOPED_TRACE(k.name);
        ScriptObject* value = k.make();
        ScriptObject* given = MemoryWriter(MemorySettings());
        // The parameters run value, tag, serializers, so the tag's type and text sit in the first
        // list and the serializers are appended after them.
        const Outcome wrote = Invoke(Generic("Vx2Writer", "Write", Concat<std::string>({k.open, kText}, SerializerTypes(k)), k.arguments),
            given, Concat<void*>({ValueArgument(value), Str("t")}, Serializers(k)));
        ASSERT_EQ(wrote.raised, "") << wrote.message;
        // The reference: same value and tag, but the member finds the serializer itself. Equal
        // output means the given serializer ends up in the same header and body.
        ScriptObject* looked = MemoryWriter(MemorySettings());
        ASSERT_EQ(Invoke(Generic("Vx2Writer", "Write", {k.open, kText}, k.arguments), looked, {ValueArgument(value), Str("t")}).raised, "");
        EXPECT_EQ(Written(given), Written(looked));
        // The tag joined the writer's tags to delete.
        auto* tags = FieldOf<ScriptListOf<ScriptString*>*>(given, "tagsToDelete");
        // Fatal, because the next line reads element 0. _size is the number of items in use; the
        // backing array may be longer.
        ASSERT_EQ(tags->_size, 1);
        EXPECT_EQ(Utf8(tags->Items()->Data()[0]), "t");
        Dispose("Vx2Writer", given);
        Dispose("Vx2Writer", looked);
    }
    // The int32 5 under the tag a, the serializer given.
    ScriptObject* writer = MemoryWriter(MemorySettings());
    // Declared outside the cases below because their lambdas capture it by reference and pass its
    // address when they are called.
    int32_t five = 5;
    ScriptObject* integer = Serializer(c.int32Class);
    ScriptObject* text = Serializer(c.stringClass);
    const ScriptMethod* write = Generic("Vx2Writer", "Write", {"!!0", kText, kSerializer}, {c.int32Class});
    ASSERT_EQ(Invoke(write, writer, {&five, Str("a"), integer}).raised, "");
    // The whole entry is 17 bytes. 7E is the marker, 01 61 the tag a with its length, and 0A 00 00
    // 00 the length field. That 10 counts what follows it: five bytes of header, the four of the
    // int 5, and the closing 7B. The terminator is thus included in the length.
    EXPECT_EQ(Written(writer), (std::vector<uint8_t>{0x7E, 0x01, 0x61, 0x0A, 0, 0, 0, 0xFF, 0x56, 0x08, 0xA8, 0xE2, 0x05, 0, 0, 0, 0x7B}));
    Dispose("Vx2Writer", writer);

    // Each case names an overload by its types and arguments and the exception a script should
    // see. The expected exception depends on the overload: a null string raises
    // ArgumentNullException when a serializer is given, but NullReferenceException when the
    // serializer is looked up.
    struct Refusal
    {
        const char* name;
        std::vector<std::string> types;
        std::vector<ScriptClass*> arguments;
        // A function rather than a ready list, so strings and collections are made at the moment
        // of the call and not kept in a native array meanwhile.
        std::function<std::vector<void*>()> args;
        const char* raised;
    } refusals[] = {
        {"another type's serializer", {"!!0", kText, kSerializer}, {c.int32Class}, [&] { return std::vector<void*>{&five, Str("a"), text}; },
            "InvalidCastException"},
        {"no serializer", {"!!0", kSerializer}, {c.int32Class}, [&] { return std::vector<void*>{&five, nullptr}; }, "NullReferenceException"},
        {"a dictionary's serializers swapped", {"System.Collections.Generic.Dictionary`2[!!0,!!1]", kSerializer, kSerializer},
            {c.stringClass, c.int32Class}, [&] { return std::vector<void*>{Kinds().back().make(), integer, text}; }, "InvalidCastException"},
        {"a null string", {"!!0", kSerializer}, {c.stringClass}, [&] { return std::vector<void*>{nullptr, text}; }, "ArgumentNullException"},
        {"a null string in a list", {"System.Collections.Generic.List`1[!!0]", kSerializer}, {c.stringClass},
            [&] {
                // The null follows a valid item, yet the case still expects an empty stream.
                // Writing items as they are reached would leave a count and "a" behind, so the
                // null has to be found before anything reaches the stream.
                auto* list = static_cast<ScriptList*>(StringList({"a"}));
                ScriptListAdd(list, nullptr);
                return std::vector<void*>{list, text};
            },
            "ArgumentNullException"},
        {"a null list", {"System.Collections.Generic.List`1[!!0]", kSerializer}, {c.stringClass},
            [&] { return std::vector<void*>{nullptr, text}; }, "NullReferenceException"},
        {"a null string, serializer looked up", {"!!0"}, {c.stringClass}, [&] { return std::vector<void*>{nullptr}; },
            "NullReferenceException"},
        {"a tag in the serializer's place", {"!!0", kSerializer}, {c.int32Class}, [&] { return std::vector<void*>{&five, Str("a")}; },
            "InvalidCastException"},
    };
    for (const Refusal& r : refusals)
    {
        SCOPED_TRACE(r.name);
        // A new writer for each case, so the emptiness check is not affected by what an earlier
        // case did.
        ScriptObject* refusing = MemoryWriter(MemorySettings());
        EXPECT_EQ(Invoke(Generic("Vx2Writer", "Write", r.types, r.arguments), refusing, r.args()).raised, r.raised);
        EXPECT_TRUE(Written(refusing).empty());
        Dispose("Vx2Writer", refusing);
    }
}

// A value of a type no serializer stores: named in the log, nothing written;
// its untagged read names it too, reads nothing and gives the zero value.
TEST(Vx2GenericFormScript, AValueOfATypeWithoutSerializerIsNamedInTheLogAndNothingMoves)
{
    ScriptClass* header = VaultClass("Vx2Header");
    ASSERT_NE(header, nullptr);
    // A value type that has a script class but no serializer. As a value type it is passed by
    // address, like an int.
    Vx2ScriptHeader value{Vx2Keys::_List, 1, 2, nullptr};
    ScriptObject* writer = MemoryWriter(MemorySettings());
    {
        // The capture is limited to this block, so the message checked is the one from the write.
        // The call itself raises nothing: an unsupported type is reported in the log only.
        LogCapture log;
        EXPECT_EQ(Invoke(Generic("Vx2Writer", "Write", {"!!0"}, {header}), writer, {&value}).raised, "");
        EXPECT_TRUE(log.Contains("Vaultkeep does not support saving of type Vx2Header.")) << log.AllText();
    }
    EXPECT_TRUE(Written(writer).empty());
    Dispose("Vx2Writer", writer);

    // The four bytes are the int 5. They are there to be read afterwards, as proof that the failed
    // read did not move the reader.
    ScriptObject* reader = BytesReader({5, 0, 0, 0}, MemorySettings());
    {
        LogCapture log;
        const Outcome back = Invoke(Generic("Vx2Reader", "Read", {}, {header}), reader, {});
        ASSERT_EQ(back.raised, "") << back.message;
        EXPECT_TRUE(log.Contains("Vaultkeep does not support loading of type Vx2Header, or if you are trying to load a collection"));
        // The result is not null but a boxed header with all fields zero, since the read must
        // return a value of its type argument.
        const auto* zero = static_cast<const Vx2ScriptHeader*>(ScriptObjectUnbox(back.result));
        EXPECT_EQ(zero->keyType, 0);
        EXPECT_EQ(zero->settings, nullptr);
    }
    // Nothing was read: the int is still there.
    const Outcome five = Call("Vx2Reader", "Read_int", {}, reader);
    ASSERT_EQ(five.raised, "") << five.message;
    // Had the refused read taken even one byte, this would have run out of data or given another
    // number.
    EXPECT_EQ(*static_cast<int32_t*>(ScriptObjectUnbox(five.result)), 5);
    Dispose("Vx2Reader", reader);
}

// The component fills: a live transform filled from a saved entry by tag,
// from its body at the reader's position (plain, with the serializer and
// encrypted), and arrays of them.
TEST(Vx2GenericFormScript, ComponentFillsSetALiveTransformFromASavedEntry)
{
    Vx2Folder folder;
    LogCapture tagless;
    ScriptImage* engine = ScriptImageFind("TevloEngine");
    ScriptClass* transformClass = ScriptClassFromName(engine, "TevloEngine", "Transform");
    ScriptClass* boxClass = ScriptClassFromName(engine, "TevloEngine", "BoxCollider");
    ASSERT_NE(transformClass, nullptr);
    const ScriptMethod* getOrCreate = Generic("Vx2Type", "GetOrCreate", {}, {transformClass});
    // Wrappers and native transforms are kept under the same index: scripts are given wrappers[i],
    // and the effect is checked on transforms[i].
    std::vector<ScriptObject*> wrappers;
    std::vector<::Transform*> transforms;
    for (int i = 0; i < 4; ++i)
    {
        wrappers.push_back(Invoke(getOrCreate, nullptr, {nullptr}).result);
        ASSERT_NE(wrappers.back(), nullptr);
        transforms.push_back(&ScriptingObjectToObject<::Transform>(wrappers.back()));
    }
    // Gives each transform its own x, base + i. moveAll(1) sets 1, 2, 3, 4 for saving; moveAll(20)
    // sets 20, 21, 22, 23, values that no saved entry holds.
    const auto moveAll = [&](float base) {
        for (size_t i = 0; i < transforms.size(); ++i)
            transforms[i]->SetPosition(Vector3f(base + float(i), 0, 0));
    };
    moveAll(1);
    ASSERT_EQ(Vx2::SaveObject(*transforms[0], "parts?tag=one"), kVx2Ok);
    // The first three transforms are captured as records with x of 1, 2 and 3, the contents of
    // both array entries.
    std::vector<Vx2TransformRecord> records(3);
    for (int i = 0; i < 3; ++i)
        Vx2Engine::Capture(*transforms[size_t(i)], records[size_t(i)]);
    ASSERT_EQ(Vx2::SaveArray(records, "parts?tag=three"), kVx2Ok);
    // These settings are used only for the two encrypted saves, so the file holds plain and
    // encrypted entries side by side.
    Vx2Settings sealing("parts?tag=sealed");
    sealing.encrypt = true;
    sealing.encryptionPassword = "pw";
    ASSERT_EQ(Vx2::SaveObject(*transforms[0], "parts?tag=sealed", &sealing), kVx2Ok);
    ASSERT_EQ(Vx2::SaveArray(records, "parts?tag=sealedthree", &sealing), kVx2Ok);
    // Moves the live transforms away from what was saved. Otherwise a fill that did nothing could
    // still pass.
    moveAll(20);

    // The reader is given the password, but encrypt is not set here. For the sealed entries,
    // decryption is asked for by the member called or by the entry's own header.
    Vx2ScriptSettings* settings = Vx2ScriptSettings::New(Str("parts"));
    settings->encryptionPassword = Str("pw");
    ScriptObject* reader = Call("Vx2Reader", "Create", {kSettings}, nullptr, {settings}).result;
    ASSERT_NE(reader, nullptr);
    ScriptObject* serializer = Serializer(transformClass);
    ASSERT_NE(serializer, nullptr);
    // Stands the reader at the body of the tag's entry, as a load does.
    const auto atBody = [&](const char* tag) {
        ASSERT_TRUE(True(Call("Vx2Reader", "ScanToTag", {kText}, reader, {Str(tag)})));
        ASSERT_EQ(Call("Vx2Reader", "ReadHeader", {}, reader).raised, "");
    };
    // A null tag means the call finds its entry itself. Otherwise the reader is placed at that
    // entry's body before the call, because the member reads from wherever the reader stands.
    struct Fill
    {
        const char* name;
        const char* tag;
        std::function<Outcome(ScriptObject* c)> call;
    } fills[] = {
        {"by tag", nullptr, [&](ScriptObject* c) { return Invoke(Generic("Vx2Reader", "Read", {kText, "!!0"}, {transformClass}), reader, {Str("one"), c}); }},
        {"the body", "one", [&](ScriptObject* c) { return Invoke(Generic("Vx2Reader", "Read", {"!!0"}, {transformClass}), reader, {c}); }},
        {"with the serializer", "one",
            [&](ScriptObject* c) { return Invoke(Generic("Vx2Reader", "Read", {kSerializer, "!!0"}, {transformClass}), reader, {serializer, c}); }},
        {"encrypted", "sealed",
            [&](ScriptObject* c) {
                return Invoke(Generic("Vx2Reader", "ReadEncrypted", {kSerializer, "!!0"}, {transformClass}), reader, {serializer, c});
            }},
        // The header's marker says the body is encrypted.
        {"the marked body", "sealed", [&](ScriptObject* c) { return Invoke(Generic("Vx2Reader", "Read", {"!!0"}, {transformClass}), reader, {c}); }},
        {"by tag, encrypted", nullptr,
            [&](ScriptObject* c) { return Invoke(Generic("Vx2Reader", "Read", {kText, "!!0"}, {transformClass}), reader, {Str("sealed"), c}); }},
    };
    for (const Fill& f : fills)
    {
        SCOPED_TRACE(f.name);
        // Reset before each case, so a position left by the previous fill cannot satisfy this one.
        moveAll(20);
        if (f.tag != nullptr)
            atBody(f.tag);
        const Outcome filled = f.call(wrappers[1]);
        ASSERT_EQ(filled.raised, "") << filled.message;
        // The entry was saved from transforms[0], but the target is the second one, which goes
        // from 21 to 1. Its neighbour must keep its 22.
        EXPECT_EQ(transforms[1]->GetPosition().x, 1.0f);
        EXPECT_EQ(transforms[2]->GetPosition().x, 22.0f) << "only the component given";
    }

    // Builds a managed Transform[] in the order given, so a case can choose both the order and the
    // number of components.
    const auto arrayOf = [&](std::vector<ScriptObject*> items) {
        auto* a = static_cast<ScriptArrayOf<ScriptObject*>*>(ScriptArrayNew(transformClass, intptr_t(items.size())));
        for (size_t i = 0; i < items.size(); ++i)
            a->Data()[i] = items[i];
        return a;
    };
    struct ArrayFill
    {
        const char* name;
        const char* tag;
        std::function<Outcome(ScriptArrayOf<ScriptObject*>*)> call;
    } arrays[] = {
        {"by tag", nullptr,
            [&](ScriptArrayOf<ScriptObject*>* a) { return Invoke(Generic("Vx2Reader", "ReadArray", {kText, "!!0[]"}, {transformClass}), reader, {Str("three"), a}); }},
        {"the body", "three",
            [&](ScriptArrayOf<ScriptObject*>* a) { return Invoke(Generic("Vx2Reader", "ReadArray", {"!!0[]"}, {transformClass}), reader, {a}); }},
        {"with the serializer", "three",
            [&](ScriptArrayOf<ScriptObject*>* a) {
                return Invoke(Generic("Vx2Reader", "ReadArray", {kSerializer, "!!0[]"}, {transformClass}), reader, {serializer, a});
            }},
        {"encrypted", "sealedthree",
            [&](ScriptArrayOf<ScriptObject*>* a) {
                return Invoke(Generic("Vx2Reader", "ReadEncryptedArray", {kSerializer, "!!0[]"}, {transformClass}), reader, {serializer, a});
            }},
    };
    for (const ArrayFill& f : arrays)
    {
        SCOPED_TRACE(f.name);
        // Three components from three records, in order.
        moveAll(20);
        if (f.tag != nullptr)
            atBody(f.tag);
        // The components are passed in reverse, so the first record (x = 1) must land in
        // transforms[3] and the last (x = 3) in transforms[1]. This shows records are matched by
        // array position and not by the order the objects were made.
        const Outcome all = f.call(arrayOf({wrappers[3], wrappers[2], wrappers[1]}));
        ASSERT_EQ(all.raised, "") << all.message;
        EXPECT_EQ(transforms[3]->GetPosition().x, 1.0f);
        EXPECT_EQ(transforms[2]->GetPosition().x, 2.0f);
        EXPECT_EQ(transforms[1]->GetPosition().x, 3.0f);
        // Two components from three records: both filled, then the index error.
        moveAll(20);
        // The call above used up the body, so a case that reads from the current position has to
        // be placed again.
        if (f.tag != nullptr)
            atBody(f.tag);
        // Two slots for three records. The error comes on the third record, after the first two
        // have been applied; the script sees the exception and also the changed components.
        EXPECT_EQ(f.call(arrayOf({wrappers[3], wrappers[2]})).raised, "IndexOutOfRangeException");
        EXPECT_EQ(transforms[3]->GetPosition().x, 1.0f);
        EXPECT_EQ(transforms[2]->GetPosition().x, 2.0f);
    }

    // A box collider's serializer cannot fill a transform; a type argument
    // that is no component is refused.
    atBody("one");
    EXPECT_EQ(Invoke(Generic("Vx2Reader", "Read", {kSerializer, "!!0"}, {transformClass}), reader, {Serializer(boxClass), wrappers[1]}).raised,
        "InvalidCastException");
    // The overload takes a component to fill, so an int type argument can be closed over it but is
    // rejected when called.
    int32_t number = 5;
    EXPECT_EQ(Invoke(Generic("Vx2Reader", "Read", {"!!0"}, {ScriptGetCorlib().int32Class}), reader, {&number}).raised, "ArgumentException");
    Dispose("Vx2Reader", reader);
}

// TypeFromKeys names the type of three keys; the KeysFrom helpers make the
// three keys of a header's kinds and serializers.
TEST(Vx2GenericFormScript, TheKeyHelpersNameTypesFromKeys)
{
    // The fields follow TypeFromKeys' parameters: collection, value, key. In a dictionary's name
    // the order is turned round: value 2 and key 1 give Dictionary<System.String,System.Int32>.
    struct Case
    {
        Vx2Keys::Key collection, value, key;
        const char* name;
    } cases[] = {
        {Vx2Keys::_Null, Vx2Keys::Key(2), Vx2Keys::_Null, "System.Int32"},
        {Vx2Keys::_NativeArray, Vx2Keys::Key(2), Vx2Keys::_Null, "System.Int32[ ]"},
        {Vx2Keys::_List, Vx2Keys::Key(1), Vx2Keys::_Null, "_List<System.String>"},
        {Vx2Keys::_Stack, Vx2Keys::Key(11), Vx2Keys::_Null, "_Stack<TevloEngine.Vector3>"},
        {Vx2Keys::_Dictionary, Vx2Keys::Key(2), Vx2Keys::Key(1), "Dictionary<System.String,System.Int32>"},
        // Of the serializers sharing a key, the one registered last.
        {Vx2Keys::_Null, Vx2Keys::Key(32), Vx2Keys::_Null, "System.SByte"},
        {Vx2Keys::_HashSet, Vx2Keys::Key(34), Vx2Keys::_Null, "_HashSet<TevloEngine.SkinnedMeshRenderer>"},
        // No serializer has the key: an empty name.
        {Vx2Keys::_Queue, Vx2Keys::Key(77), Vx2Keys::_Null, "_Queue<>"},
    };
    // Taken by copy so the keys are not const: they are passed to the call by address.
    for (Case c : cases)
    {
        const Outcome name = Call("Vx2Keys", "TypeFromKeys", {kKey, kKey, kKey}, nullptr, {&c.collection, &c.value, &c.key});
        ASSERT_EQ(name.raised, "") << name.message;
        EXPECT_EQ(Utf8(name.result), c.name);
    }

    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    ScriptObject* integer = Serializer(corlib.int32Class);
    ScriptObject* text = Serializer(corlib.stringClass);
    // Turns a returned key array into plain ints, which print readably in a failure. A null result
    // gives an empty vector, so the comparison fails instead of the loop reading through null.
    const auto keys = [](const Outcome& o) {
        std::vector<int> out;
        auto* a = reinterpret_cast<ScriptArrayOf<Vx2Keys::Key>*>(o.result);
        for (uintptr_t i = 0; a != nullptr && i < ScriptArrayLength(a); ++i)
            out.push_back(int(a->Data()[i]));
        return out;
    };
    Vx2Keys::Key list = Vx2Keys::_List, dictionary = Vx2Keys::_Dictionary, one = Vx2Keys::Key(9), two = Vx2Keys::Key(2);
    // The three keys come back as given, which also ties 83 to _List for the lines below.
    EXPECT_EQ(keys(Call("Vx2Keys", "KeysFromType", {kKey, kKey, kKey}, nullptr, {&list, &one, &two})), (std::vector<int>{83, 9, 2}));
    // With one serializer only the value slot is filled, here by the int's key 2; the collection
    // and key slots hold 124.
    EXPECT_EQ(keys(Call("Vx2Keys", "KeysFromVx2Type", {kSerializer}, nullptr, {integer})), (std::vector<int>{124, 2, 124}));
    EXPECT_EQ(keys(Call("Vx2Keys", "KeysFromVx2Type", {kSerializer, kKey}, nullptr, {text, &list})), (std::vector<int>{83, 1, 124}));
    // The arguments and the result run in different orders: key serializer, value serializer,
    // collection go in; collection, value, key come out. String to int therefore gives 82, 2, 1.
    EXPECT_EQ(keys(Call("Vx2Keys", "KeysFromVx2Type", {kSerializer, kSerializer, kKey}, nullptr, {text, integer, &dictionary})),
        (std::vector<int>{82, 2, 1}));
    // A null serializer is allowed here and yields 124, the same number that fills the empty slots
    // above.
    const Outcome none = Call("Vx2Keys", "KeyFromVx2Type", {kSerializer}, nullptr, {nullptr});
    ASSERT_EQ(none.raised, "") << none.message;
    EXPECT_EQ(*static_cast<uint8_t*>(ScriptObjectUnbox(none.result)), 124);
}

// The writer's fields read what the native writer holds, and what a script
// puts into them reaches it: the settings it was made with, the tags it
// will drop on Save, the open entry's length field.
TEST(Vx2GenericFormScript, TheWritersFieldsAreTheNativeWritersState)
{
    Vx2Folder folder;
    // Two entries already in the file: one the script will mark for deletion through the list, and
    // one nobody touches, to show what Save does with each.
    ASSERT_EQ(Vx2::Save(int32_t(1), "fields?tag=c"), kVx2Ok);
    ASSERT_EQ(Vx2::Save(int32_t(2), "fields?tag=keep"), kVx2Ok);
    const ScriptCorlibClasses& c = ScriptGetCorlib();
    Vx2ScriptSettings* settings = Vx2ScriptSettings::New(Str("fields"));
    ScriptObject* writer = Call("Vx2Writer", "Create", {kSettings}, nullptr, {settings}).result;
    ASSERT_NE(writer, nullptr);
    // Compares pointers: the writer holds the very object passed in, so later changes to it are
    // seen by the writer.
    EXPECT_EQ(FieldOf<Vx2ScriptSettings*>(writer, "settings"), settings) << "the settings as given";
    ScriptObject* integer = Serializer(c.int32Class);
    Vx2Keys::Key single = Vx2Keys::_Null;
    // Opens an entry by hand. The collection key _Null marks a single value, and the last
    // serializer is null because there is no dictionary key.
    ASSERT_EQ(Call("Vx2Writer", "WriteHeader", {kText, kKey, kSerializer, kSerializer}, writer, {Str("a"), &single, integer, nullptr}).raised, "");
    // One byte of marker, one of tag length and one for a put the length field at offset 3.
    EXPECT_EQ(FieldOf<int64_t>(writer, "lengthPosition"), 3) << "after the marker and the tag";
    int32_t five = 5;
    ASSERT_EQ(Call("Vx2Writer", "Write", {"System.Int32"}, writer, {&five}).raised, "");
    // The terminator comes before WriteLength because the length counts it. WriteLength then fills
    // in the field at lengthPosition and sets the position back to 0, so no entry is open.
    ASSERT_EQ(Call("Vx2Writer", "WriteTerminator", {}, writer).raised, "");
    ASSERT_EQ(Call("Vx2Writer", "WriteLength", {}, writer).raised, "");
    EXPECT_EQ(FieldOf<int64_t>(writer, "lengthPosition"), 0);
    ASSERT_EQ(Invoke(Generic("Vx2Writer", "Write", {"!!0", kText}, {c.int32Class}), writer, {&five, Str("b")}).raised, "");
    ASSERT_EQ(Call("Vx2Writer", "Delete", {kText}, writer, {Str("old")}).raised, "");
    auto* tags = FieldOf<ScriptListOf<ScriptString*>*>(writer, "tagsToDelete");
    ASSERT_NE(tags, nullptr);
    std::vector<std::string> names;
    for (int32_t i = 0; i < tags->_size; ++i)
        names.push_back(Utf8(tags->Items()->Data()[i]));
    // The tag a is absent: an entry written by hand through WriteHeader does not join the list,
    // while the tagged Write adds b and Delete adds old.
    EXPECT_EQ(names, (std::vector<std::string>{"b", "old"}));
    // A tag the script adds itself is dropped on Save as well.
    ScriptListAdd(tags, Str("c"));
    ASSERT_EQ(Call("Vx2Writer", "Save", {}, writer).raised, "");
    Dispose("Vx2Writer", writer);
    ScriptObject* reader = Call("Vx2Reader", "Create", {kText}, nullptr, {Str("fields")}).result;
    const Outcome stored = Call("Vx2Reader", "GetTags", {}, reader);
    ASSERT_EQ(stored.raised, "");
    std::vector<std::string> storedTags;
    auto* array = reinterpret_cast<ScriptArrayOf<ScriptString*>*>(stored.result);
    for (uintptr_t i = 0; i < ScriptArrayLength(array); ++i)
        storedTags.push_back(Utf8(array->Data()[i]));
    // The new entries come first, then those kept from the file. The old c is gone because the
    // script listed it, while keep was not listed and survives.
    EXPECT_EQ(storedTags, (std::vector<std::string>{"a", "b", "keep"}));
    Dispose("Vx2Reader", reader);

    // A settings field changed after the writer was made: its next body is
    // encrypted.
    ScriptObject* memory = MemoryWriter(MemorySettings());
    // This is the settings object the writer itself uses, so the two assignments below take effect
    // on its next write.
    Vx2ScriptSettings* own = FieldOf<Vx2ScriptSettings*>(memory, "settings");
    own->encrypt = true;
    own->encryptionPassword = Str("pw");
    ASSERT_EQ(Invoke(Generic("Vx2Writer", "Write", {"!!0", kSerializer}, {c.int32Class}), memory, {&five, integer}).raised, "");
    const std::vector<uint8_t> sealed = Written(memory);
    // Four bytes of count and 16 of cipher text: the int's 4 bytes padded to one AES block. The
    // plain body would have been 4 bytes.
    ASSERT_EQ(sealed.size(), 20u);
    EXPECT_EQ(sealed[0], 16);
    Dispose("Vx2Writer", memory);

    // A writer made from an identifier has settings of its own.
    ScriptObject* named = Call("Vx2Writer", "Create", {kText}, nullptr, {Str("fields?tag=z")}).result;
    ASSERT_NE(named, nullptr);
    ASSERT_NE(FieldOf<Vx2ScriptSettings*>(named, "settings"), nullptr);
    // The tag after the question mark is parsed into the settings the writer made for itself.
    EXPECT_EQ(Utf8(FieldOf<Vx2ScriptSettings*>(named, "settings")->filenameData.tag), "z");
    // Without settings nothing but Dispose goes on.
    FieldOf<Vx2ScriptSettings*>(named, "settings") = nullptr;
    // The field is now null, and a member that needs it has to raise into the script and not read
    // through the null pointer.
    EXPECT_EQ(Call("Vx2Writer", "WriteTerminator", {}, named).raised, "NullReferenceException");
    Dispose("Vx2Writer", named);
    // Dispose has to work even then, or the native writer could not be released; the cleared
    // pointer shows that it did.
    EXPECT_EQ(reinterpret_cast<Vx2ScriptWriter*>(named)->native, nullptr);
}

// The reader's currentTag is the entry it stands in, as Vx2Tag; a settings
// field changed after the reader was made decides its next decryption.
TEST(Vx2GenericFormScript, TheReadersCurrentTagAndSettingsAreTheNativeReadersState)
{
    Vx2Folder folder;
    ASSERT_EQ(Vx2::Save(int32_t(5), "walk?tag=a"), kVx2Ok);
    ASSERT_EQ(Vx2::Save(int32_t(6), "walk?tag=b"), kVx2Ok);
    // Saved later, b comes first: b at 0, a after its 17 bytes.
    ScriptObject* reader = Call("Vx2Reader", "Create", {kText}, nullptr, {Str("walk")}).result;
    ASSERT_NE(reader, nullptr);
    // Before any scan the reader stands in no entry, and that is what isNull says.
    EXPECT_TRUE(FieldOf<Vx2ScriptTag>(reader, "currentTag").isNull);
    ASSERT_TRUE(True(Call("Vx2Reader", "ScanToTag", {kText}, reader, {Str("a")})));
    // A copy, since Reset below changes the field it was read from.
    const Vx2ScriptTag a = FieldOf<Vx2ScriptTag>(reader, "currentTag");
    EXPECT_EQ(Utf8(reinterpret_cast<ScriptObject*>(a.tag)), "a");
    EXPECT_EQ(a.position, 17);
    // Seven bytes after the entry's start: marker 1, tag length and letter 2, length field 4.
    EXPECT_EQ(a.settingsPosition, 17 + 7);
    // Also the end of the file, as both entries are 17 bytes long: 2 * 17 = 34.
    EXPECT_EQ(a.nextTagPosition, 34);
    EXPECT_FALSE(a.isNull);
    ASSERT_EQ(Call("Vx2Reader", "Reset", {}, reader).raised, "");
    EXPECT_TRUE(FieldOf<Vx2ScriptTag>(reader, "currentTag").isNull);
    EXPECT_EQ(FieldOf<Vx2ScriptTag>(reader, "currentTag").nextTagPosition, 0);
    ASSERT_TRUE(True(Call("Vx2Reader", "Next", {}, reader)));
    // Next after Reset gives b, which shows that the reader went back to the first entry and did
    // not carry on from a.
    EXPECT_EQ(Utf8(reinterpret_cast<ScriptObject*>(FieldOf<Vx2ScriptTag>(reader, "currentTag").tag)), "b");
    Dispose("Vx2Reader", reader);
    std::vector<std::string> fields;
    // Checks the names and the declared order of the script type's fields, so adding, renaming or
    // moving one means changing this list too.
    for (const ScriptField* f : VaultClass("Vx2Tag")->fields)
        fields.push_back(f->name.c_str());
    EXPECT_EQ(fields, (std::vector<std::string>{"tag", "position", "settingsPosition", "nextTagPosition", "isNull"}));

    // An obfuscated body, read by a reader whose settings the script changes.
    const ScriptCorlibClasses& c = ScriptGetCorlib();
    ScriptObject* sealing = MemoryWriter(MemorySettings("pw", Vx2Settings::Obfuscate));
    int32_t seven = 7;
    ScriptObject* integer = Serializer(c.int32Class);
    ASSERT_EQ(Invoke(Generic("Vx2Writer", "Write", {"!!0", kSerializer}, {c.int32Class}), sealing, {&seven, integer}).raised, "");
    const std::vector<uint8_t> sealed = Written(sealing);
    Dispose("Vx2Writer", sealing);
    // Made without password or encryption, so the read below can succeed only through what the
    // script sets on the reader's field.
    Vx2ScriptSettings* given = MemorySettings();
    ScriptObject* opening = BytesReader(sealed, given);
    Vx2ScriptSettings* own = FieldOf<Vx2ScriptSettings*>(opening, "settings");
    EXPECT_EQ(own, given) << "the settings as given";
    own->encryptionType = Vx2Settings::Obfuscate;
    own->encryptionPassword = Str("pw");
    // The encrypted member is called, so encrypt can stay off; the cipher type and the password
    // are what it takes from the settings.
    const Outcome back = Invoke(Generic("Vx2Reader", "ReadEncrypted", {kSerializer}, {c.int32Class}), opening, {integer});
    ASSERT_EQ(back.raised, "") << back.message;
    EXPECT_EQ(*static_cast<int32_t*>(ScriptObjectUnbox(back.result)), 7);
    Dispose("Vx2Reader", opening);
}

// Damaged or truncated bodies reach the script as the library's exceptions,
// never a crash or an allocation the bytes cannot back.
TEST(Vx2GenericFormScript, DamagedBodiesAreRaisedIntoTheScript)
{
    LogCapture log;
    const ScriptCorlibClasses& c = ScriptGetCorlib();
    // Each body is built by hand. In the list and set cases one byte precedes the four-byte count,
    // in the dictionary case two, while the arrays start straight with their numbers.
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* read;
        std::vector<ScriptClass*> arguments;
        const char* raised;
    } cases[] = {
        {"a short int", {5, 0}, "Read", {c.int32Class}, "EndOfStreamException"},
        {"a count beyond the bytes", {0x40, 0x42, 0x0F, 0, 1, 0, 0, 0}, "ReadArray", {c.int32Class}, "EndOfStreamException"},
        {"a list without its count", {0}, "ReadList", {c.stringClass}, "EndOfStreamException"},
        {"a string longer than the bytes", {0, 1, 0, 0, 0, 9, 'a'}, "ReadList", {c.stringClass}, "EndOfStreamException"},
        {"a two-dimensional array of rank 3", {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Read2DArray", {c.int32Class}, "Vx2InvalidDataException"},
        {"a negative bound", {2, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, "Read2DArray", {c.int32Class}, "Vx2InvalidDataException"},
        {"a repeated key", {0, 0, 2, 0, 0, 0, 1, 'x', 1, 0, 0, 0, 1, 'x', 2, 0, 0, 0}, "ReadDictionary", {c.stringClass, c.int32Class},
            "ArgumentException"},
        {"bad UTF-8", {0, 1, 0, 0, 0, 0xFF}, "ReadHashSet", {c.charClass}, "Vx2InvalidDataException"},
    };
    // Input that ends too early raises EndOfStreamException, for instance a count of 0x000F4240 =
    // 1000000 ints with only four bytes behind it. Values that cannot be right, such as rank 3 or
    // a bound of -2, raise Vx2InvalidDataException. The repeated key x gives ArgumentException.
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        ScriptObject* reader = BytesReader(k.bytes, MemorySettings());
        EXPECT_EQ(Invoke(Generic("Vx2Reader", k.read, {}, k.arguments), reader, {}).raised, k.raised);
        Dispose("Vx2Reader", reader);
    }
    // Bodies for the encrypted read, each starting with the cipher count: -1, then 32 with three
    // bytes present, then 5, which is complete but no multiple of the 16-byte AES block, and last
    // a single byte where four are needed.
    struct Sealed
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* raised;
    } sealed[] = {
        {"a negative count", {0xFF, 0xFF, 0xFF, 0xFF}, "Vx2InvalidDataException"},
        {"a count beyond the bytes", {0x20, 0, 0, 0, 1, 2, 3}, "EndOfStreamException"},
        {"no whole block", {5, 0, 0, 0, 1, 2, 3, 4, 5}, "Vx2InvalidDataException"},
        {"no count", {1}, "EndOfStreamException"},
    };
    ScriptObject* integer = Serializer(c.int32Class);
    for (const Sealed& k : sealed)
    {
        SCOPED_TRACE(k.name);
        // The password is set and the cipher is AES128, so the read gets as far as checking the
        // count and the blocks.
        ScriptObject* reader = BytesReader(k.bytes, MemorySettings("pw"));
        EXPECT_EQ(Invoke(Generic("Vx2Reader", "ReadEncrypted", {kSerializer}, {c.int32Class}), reader, {integer}).raised, k.raised);
        Dispose("Vx2Reader", reader);
    }
    // A component count beyond the bytes fills nothing.
    ScriptClass* transformClass = ScriptClassFromName(ScriptImageFind("TevloEngine"), "TevloEngine", "Transform");
    ScriptObject* wrapper = Invoke(Generic("Vx2Type", "GetOrCreate", {}, {transformClass}), nullptr, {nullptr}).result;
    auto* one = static_cast<ScriptArrayOf<ScriptObject*>*>(ScriptArrayNew(transformClass, 1));
    one->Data()[0] = wrapper;
    // The count is 0x7FFFFFFF = 2147483647 with a single byte after it. The array has one slot,
    // yet the expected error is the end of the stream and not the index error.
    ScriptObject* reader = BytesReader({0xFF, 0xFF, 0xFF, 0x7F, 1}, MemorySettings());
    EXPECT_EQ(Invoke(Generic("Vx2Reader", "ReadArray", {"!!0[]"}, {transformClass}), reader, {one}).raised, "EndOfStreamException");
    Dispose("Vx2Reader", reader);
}
} // namespace Vx2GenericFormScript
