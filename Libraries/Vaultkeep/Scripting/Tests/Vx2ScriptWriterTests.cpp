// The entry writer and reader as scripts reach them: every call below goes
// through a member found by class name, member name and parameter types.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Libraries/Vaultkeep/Scripting/Vx2Script.h"
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptWriter.h"
#include "Libraries/Vaultkeep/Scripting/Tests/Vx2ScriptMemberCalls.h"
#include "Libraries/Vaultkeep/Tests/Vx2TestSupport.h"
#include "Libraries/Vaultkeep/Vx2Type.h"

namespace Vx2WriterReaderScript
{
using vx2scriptcalls::Call;
using vx2scriptcalls::GenericMember;
using vx2scriptcalls::Invoke;
using vx2scriptcalls::kBytes;
using vx2scriptcalls::kKey;
using vx2scriptcalls::kSerializer;
using vx2scriptcalls::kSettings;
using vx2scriptcalls::kText;
using vx2scriptcalls::ManagedBytes;
using vx2scriptcalls::Outcome;
using vx2scriptcalls::Str;

// The steps a script takes, each through its member.
struct Script
{
    // The namespace-level Writer is meant here; without its qualifier the name would find this
    // method itself and recurse.
    ScriptObject* Writer(const char* identifier) { return vx2scriptcalls::Writer(identifier); }
    ScriptObject* Reader(const char* identifier)
    {
        // A null target stands for a static call, as Create makes the object. The expectation is
        // not fatal, so after a raise the helper still returns o.result and the message shows why.
        Outcome o = Call("Vx2Reader", "Create", {kText}, nullptr, {Str(identifier)});
        EXPECT_EQ(o.raised, "") << o.message;
        return o.result;
    }
    ScriptObject* Serializer(ScriptClass* klass) { return vx2scriptcalls::Serializer(klass); }
    // One single value's entry: header, body, terminator, length.
    void Entry(ScriptObject* writer, const char* tag, ScriptObject* serializer, const char* valueType, void* value)
    {
        // `_Null` is the key of an entry holding one value rather than a collection; the null
        // fourth argument below is the missing key serializer that goes with it.
        Vx2Keys::Key single = Vx2Keys::_Null;
        // Arguments follow the runtime's invoke convention: a value type is passed by address, as
        // `&single` is, and a reference such as the tag string is passed as the object pointer
        // itself.
        EXPECT_EQ(Call("Vx2Writer", "WriteHeader", {kText, kKey, kSerializer, kSerializer}, writer, {Str(tag), &single, serializer, nullptr})
                      .raised, "");
        EXPECT_EQ(Call("Vx2Writer", "Write", {valueType}, writer, {value}).raised, "") << valueType;
        EXPECT_EQ(Call("Vx2Writer", "WriteTerminator", {}, writer).raised, "");
        // The length comes last because it covers the body and the terminator, although its field
        // is stored ahead of them, right after the tag.
        EXPECT_EQ(Call("Vx2Writer", "WriteLength", {}, writer).raised, "");
    }
    // Returns the tags in the order the reader reports them, which the tests compare as stored
    // order.
    std::vector<std::string> Tags(ScriptObject* reader)
    {
        Outcome o = Call("Vx2Reader", "GetTags", {}, reader);
        std::vector<std::string> out;
        auto* tags = reinterpret_cast<ScriptArrayOf<ScriptString*>*>(o.result);
        // A null result, as after a raise, gives an empty list, so the caller's comparison fails
        // instead of the loop reading through null.
        for (uintptr_t i = 0; tags != nullptr && i < ScriptArrayLength(tags); ++i)
            out.push_back(ScriptStringToUtf8(tags->Data()[i]).c_str());
        return out;
    }
    // Opens a reader of its own, so it reports what was saved and not what a writer still holds.
    // The reader is disposed before returning, so none stays open when the next step writes the
    // same name.
    std::vector<std::string> StoredTags(const char* identifier)
    {
        ScriptObject* reader = Reader(identifier);
        std::vector<std::string> tags = Tags(reader);
        Call("Vx2Reader", "Dispose", {}, reader);
        return tags;
    }
    void Dispose(const char* klass, ScriptObject* o) { vx2scriptcalls::Dispose(klass, o); }
};

// Copies a managed byte array into native memory, so the bytes outlive the writer that produced
// them. Null gives an empty vector, which callers have to tell apart from success themselves, as
// the encryption test does with its emptiness check.
std::vector<uint8_t> NativeBytes(ScriptObject* array)
{
    auto* a = reinterpret_cast<ScriptArrayOf<uint8_t>*>(array);
    if (a == nullptr)
        return {};
    return std::vector<uint8_t>(a->Data(), a->Data() + ScriptArrayLength(a));
}

// Two entries written by a script writer, saved, and read back by tag: the
// file holds exactly what the native writer writes for the same calls, and
// the typed load of the library reads it.
TEST(Vx2WriterReaderScript, EntriesWrittenByNameAreReadBackByTag)
{
    Vx2Folder folder;
    Script script;
    const ScriptCorlibClasses& c = ScriptGetCorlib();
    ScriptObject* integer = script.Serializer(c.int32Class);
    ScriptObject* text = script.Serializer(c.stringClass);
    // A null value serializer makes WriteHeader raise the null-reference error, so the test stops
    // here rather than fail later in each entry.
    ASSERT_NE(integer, nullptr);
    ASSERT_NE(text, nullptr);

    ScriptObject* writer = script.Writer("entries");
    int32_t five = 5;
    // The integer goes in by address and the string below as the object, matching how each
    // parameter type is invoked.
    script.Entry(writer, "a", integer, "System.Int32", &five);
    script.Entry(writer, "name", text, "System.String", Str("hero"));
    EXPECT_EQ(Call("Vx2Writer", "Save", {}, writer).raised, "");
    script.Dispose("Vx2Writer", writer);

    // The same two entries through the native interface give the expected file. The steps and
    // their order must stay equal to those in Script::Entry, or the byte comparison below fails.
    std::unique_ptr<Vx2Writer> native = Vx2Writer::Create("native");
    native->WriteHeader("a", Vx2Keys::_Null, Vx2TypeManager::GetVx2Type("System.Int32"), nullptr);
    native->Write(int32_t(5));
    native->WriteTerminator();
    native->WriteLength();
    native->WriteHeader("name", Vx2Keys::_Null, Vx2TypeManager::GetVx2Type("System.String"), nullptr);
    native->Write(std::string("hero"));
    native->WriteTerminator();
    native->WriteLength();
    ASSERT_EQ(native->Save(), kVx2Ok);
    // The native writer is released before its file is read back, as the script writer was
    // disposed above.
    native.reset();
    const std::vector<uint8_t> stored = folder.Read("entries");
    EXPECT_EQ(stored, folder.Read("native"));
    // Literal bytes pin the first entry on their own: if the script and native writers changed
    // together, the comparison above would still pass and this one would not.
    const std::vector<uint8_t> first = {0x7E, 0x01, 0x61, 0x0A, 0, 0, 0, 0xFF, 0x56, 0x08, 0xA8, 0xE2, 0x05, 0, 0, 0, 0x7B};
    // Must be fatal: with fewer than 17 stored bytes, `stored.begin() + first.size()` would point
    // past the end.
    ASSERT_GE(stored.size(), first.size());
    EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.begin() + long(first.size())), first);

    ScriptObject* reader = script.Reader("entries");
    EXPECT_EQ(script.Tags(reader), (std::vector<std::string>{"a", "name"}));
    Vx2Keys::Key single = Vx2Keys::_Null;
    // "name" is asked for before "a", although "a" is stored first, so the second lookup has to
    // find an entry that lies behind the reader's position.
    EXPECT_EQ(Call("Vx2Reader", "ProcessHeader", {kKey, kSerializer, kSerializer, kText}, reader, {&single, text, nullptr, Str("name")})
                  .raised, "");
    // Read_string takes no tag: it reads at the position ProcessHeader left, so the two calls
    // belong together in this order.
    Outcome name = Call("Vx2Reader", "Read_string", {}, reader);
    ASSERT_EQ(name.raised, "") << name.message;
    EXPECT_EQ(std::string(ScriptStringToUtf8(reinterpret_cast<ScriptString*>(name.result)).c_str()), "hero");
    EXPECT_EQ(Call("Vx2Reader", "ProcessHeader", {kKey, kSerializer, kSerializer, kText}, reader, {&single, integer, nullptr, Str("a")})
                  .raised, "");
    Outcome a = Call("Vx2Reader", "Read_int", {}, reader);
    ASSERT_EQ(a.raised, "") << a.message;
    // A value-type result comes back boxed and has to be unboxed; the string above was the result
    // object itself.
    EXPECT_EQ(*static_cast<int32_t*>(ScriptObjectUnbox(a.result)), 5);
    EXPECT_TRUE(*static_cast<bool*>(ScriptObjectUnbox(Call("Vx2Reader", "TagExists", {kText}, reader, {Str("a")}).result)));
    EXPECT_FALSE(*static_cast<bool*>(ScriptObjectUnbox(Call("Vx2Reader", "TagExists", {kText}, reader, {Str("b")}).result)));
    script.Dispose("Vx2Reader", reader);
    // The identifier carries both the file name and, after `?tag=`, the entry, so this one call
    // does the work of the Create, ProcessHeader and Read steps.
    EXPECT_EQ(Vx2::Load<int32_t>(ScriptStringNew("entries?tag=a")), 5);

    // The key values the headers carry, one byte each.
    const ScriptClass* keys = ScriptClassFromName(RegisterVaultkeepAssembly(), "", "Vx2Keys/Key");
    ASSERT_NE(keys, nullptr);
    // The calls above pass the address of a native Vx2Keys::Key for this parameter, so the
    // registered enum has to have the same one-byte size.
    EXPECT_EQ(keys->valueSize, 1);
}

// Every basic and engine value type written by name gives the native
// writer's bytes and reads back through its Read_ member.
TEST(Vx2WriterReaderScript, EveryStoredValueTypeIsWrittenAndReadByName)
{
    Vx2Folder folder;
    size_t count = 0;
    const Vx2ScriptNamedElement* elements = Vx2ScriptNamedElements(count);
    // Without a lower bound an empty table would let the loop below run zero times and the test
    // pass.
    ASSERT_GT(count, 20u);
    for (size_t i = 0; i < count; ++i)
    {
        const Vx2ScriptElementType& element = *elements[i].type;
        ScriptClass* klass = element.klass();
        // The class's full name, such as System.Int32, selects the Write overload, so the table's
        // classes and the registered parameter types have to agree.
        const std::string type = klass->fullName.c_str();
        // A recognisable value: bytes 1, 2, 3, ... (a string "hero").
        Vx2ScriptSlot slot;
        // The slot holds either a managed string pointer or the value's raw bytes. A four-byte
        // element gets 1, 2, 3, 4, so swapped, missing or shifted bytes show up in the comparison.
        if (element.reference)
            *reinterpret_cast<ScriptString**>(slot.bytes) = Str("hero");
        else
            for (uint32_t b = 0; b < element.size; ++b)
                slot.bytes[b] = uint8_t(b + 1);
        if (klass == ScriptGetCorlib().booleanClass)
            slot.bytes[0] = 1;
        Script script;
        ScriptObject* writer = script.Writer("values");
        // Again by convention: the string pointer itself for a reference, the address of the
        // slot's bytes for a value type.
        void* arg = element.reference ? *reinterpret_cast<void**>(slot.bytes) : static_cast<void*>(slot.bytes);
        ASSERT_EQ(Call("Vx2Writer", "Write", {type}, writer, {arg}).raised, "") << type;
        // Passed as Save's merge flag. The value is written bare, without header or tag, and each
        // round reuses the names "values" and "native", so content from the round before must not
        // be carried into the comparison.
        bool no = false;
        ASSERT_EQ(Call("Vx2Writer", "Save", {"System.Boolean"}, writer, {&no}).raised, "") << type;
        script.Dispose("Vx2Writer", writer);
        std::unique_ptr<Vx2Writer> native = Vx2Writer::Create("native");
        // The table's own write function serialises the same slot, so both files start from
        // identical input and may differ only through the script member.
        element.write(*native, slot.bytes);
        ASSERT_EQ(native->Save(false), kVx2Ok);
        native.reset();
        EXPECT_EQ(folder.Read("values"), folder.Read("native")) << type;

        ScriptObject* reader = script.Reader("values");
        // The table name completes the member name: "int" gives Read_int, the member the other
        // tests call directly.
        const std::string read = std::string("Read_") + elements[i].name;
        Outcome back = Call("Vx2Reader", read.c_str(), {}, reader);
        // Fatal, because a raised call leaves no result that could be unboxed below.
        ASSERT_EQ(back.raised, "") << read << ": " << back.message;
        if (element.reference)
            EXPECT_EQ(std::string(ScriptStringToUtf8(reinterpret_cast<ScriptString*>(back.result)).c_str()), "hero");
        else
            EXPECT_EQ(std::memcmp(ScriptObjectUnbox(back.result), slot.bytes, element.size), 0) << read;
        // Past the end: the end-of-stream error, raised.
        EXPECT_EQ(Call("Vx2Reader", read.c_str(), {}, reader).raised, "EndOfStreamException") << read;
        script.Dispose("Vx2Reader", reader);
    }
}

// Delete(tag) then Save drops that entry and keeps the others; Rename
// renames one in place, and a tag that is not stored renames nothing.
TEST(Vx2WriterReaderScript, DeleteAndRenameChangeOnlyTheirEntry)
{
    Vx2Folder folder;
    Script script;
    ScriptObject* integer = script.Serializer(ScriptGetCorlib().int32Class);
    ScriptObject* writer = script.Writer("entries");
    int32_t values[] = {1, 2, 3};
    script.Entry(writer, "one", integer, "System.Int32", &values[0]);
    script.Entry(writer, "two", integer, "System.Int32", &values[1]);
    script.Entry(writer, "three", integer, "System.Int32", &values[2]);
    ASSERT_EQ(Call("Vx2Writer", "Save", {}, writer).raised, "");
    script.Dispose("Vx2Writer", writer);

    // A second writer on the same name starts with no entries of its own. Its argumentless Save
    // keeps what the file already holds, except for the tag given to Delete, which is how "one"
    // and "three" survive.
    ScriptObject* deleting = script.Writer("entries");
    EXPECT_EQ(Call("Vx2Writer", "Delete", {kText}, deleting, {Str("two")}).raised, "");
    EXPECT_EQ(Call("Vx2Writer", "Save", {}, deleting).raised, "");
    script.Dispose("Vx2Writer", deleting);
    EXPECT_EQ(script.StoredTags("entries"), (std::vector<std::string>{"one", "three"}));

    ScriptObject* renaming = script.Writer("entries");
    // Rename reports through its boxed bool whether the old tag was found. The file changes only
    // with the Save that follows.
    Outcome renamed = Call("Vx2Writer", "Rename", {kText, kText}, renaming, {Str("three"), Str("drei")});
    ASSERT_EQ(renamed.raised, "") << renamed.message;
    EXPECT_TRUE(*static_cast<bool*>(ScriptObjectUnbox(renamed.result)));
    // Rename has already copied the other entries into this writer, so Save must replace the file
    // instead of merging with it; a merge would bring the stored entries in again beside the
    // copies.
    bool merge = false;
    EXPECT_EQ(Call("Vx2Writer", "Save", {"System.Boolean"}, renaming, {&merge}).raised, "");
    script.Dispose("Vx2Writer", renaming);
    EXPECT_EQ(script.StoredTags("entries"), (std::vector<std::string>{"one", "drei"}));
    // The value 3 was stored under "three", so reading it as "drei" shows the body moved along
    // with the new tag.
    EXPECT_EQ(Vx2::Load<int32_t>(ScriptStringNew("entries?tag=drei")), 3);

    // The two copies a rename is made of, into a memory writer: the bytes
    // before an entry, then from there to the end, give the whole content
    // again, in one read or in pieces.
    for (const char* form : {"", "LowMemory"})
    {
        Vx2ScriptSettings* memory = Vx2ScriptSettings::New(Str("copy"));
        // With the memory location the copy's bytes stay in the writer's own stream, where the
        // check below reads them, and the stored file is left alone.
        memory->saveLocation = Vx2Settings::Memory;
        ScriptObject* copy = Call("Vx2Writer", "Create", {kSettings}, nullptr, {memory}).result;
        ScriptObject* source = script.Reader("entries");
        // The suffix picks the variant: an empty one calls WriteBytesBeforeTag, "LowMemory" calls
        // WriteBytesBeforeTagLowMemory. Both rounds have to meet the same expectations.
        const std::string before = std::string("WriteBytesBeforeTag") + form;
        const std::string rest = std::string("WriteRemainingBytes") + form;
        // Puts the entries ahead of "drei" into the copy, here the whole entry "one".
        Outcome found = Call("Vx2Reader", before.c_str(), {kText, "Vx2Writer"}, source, {Str("drei"), copy});
        ASSERT_EQ(found.raised, "") << found.message;
        EXPECT_TRUE(*static_cast<bool*>(ScriptObjectUnbox(found.result))) << form;
        // A tag that is not stored gives false. The size check at the end of the round also fails
        // if this search leaves bytes in the copy.
        EXPECT_FALSE(*static_cast<bool*>(ScriptObjectUnbox(Call("Vx2Reader", before.c_str(), {kText, "Vx2Writer"}, source, {Str("vier"), copy}).result)));
        // Back to the start of the entry found first.
        EXPECT_TRUE(*static_cast<bool*>(ScriptObjectUnbox(Call("Vx2Reader", "ScanToTag", {kText}, source, {Str("drei")}).result)));
        Outcome copied = Call("Vx2Reader", rest.c_str(), {"Vx2Writer"}, source, {copy});
        ASSERT_EQ(copied.raised, "") << copied.message;
        EXPECT_TRUE(*static_cast<bool*>(ScriptObjectUnbox(copied.result)));
        // The reference belongs to the managed writer, so the stream has to be read before the
        // copy is disposed.
        Vx2Writer& native = Vx2ScriptWriterNative(reinterpret_cast<Vx2ScriptWriter*>(copy));
        Vx2Bytes bytes;
        ASSERT_EQ(native.Stream().ReadAllBytes(bytes), kVx2Ok);
        // Everything but the renamed entry's marker, tag and length field.
        const std::vector<uint8_t> whole = folder.Read("entries");
        // The four parts are the marker, the tag's length byte, the four characters of "drei" and
        // the four-byte length field, ten bytes together. The entries "one" and "drei" take 19 and
        // 20 bytes, so the file has 39 and the copy 29: all of "one" and the last ten bytes of
        // "drei".
        const size_t head = 1 + 1 + 4 + 4;
        ASSERT_EQ(bytes.size() + head, whole.size()) << form;
        script.Dispose("Vx2Reader", source);
        script.Dispose("Vx2Writer", copy);
    }

    // Snapshot for the last check: a rename that finds nothing must leave the file byte for byte
    // as it was.
    const std::vector<uint8_t> before = folder.Read("entries");
    ScriptObject* missing = script.Writer("entries");
    Outcome none = Call("Vx2Writer", "Rename", {kText, kText}, missing, {Str("four"), Str("vier")});
    ASSERT_EQ(none.raised, "");
    EXPECT_FALSE(*static_cast<bool*>(ScriptObjectUnbox(none.result)));
    // Disposed without Save, so the comparison below covers what Rename and Dispose do on their
    // own.
    script.Dispose("Vx2Writer", missing);
    EXPECT_EQ(folder.Read("entries"), before);
}

// An encrypted entry: the header's marker, the body written into the
// encrypted writer and sealed with the password, read back through the
// reader's decryption with the same password.
TEST(Vx2WriterReaderScript, AnEncryptedWritersBytesReadBackWithThePassword)
{
    Vx2Folder folder;
    Script script;
    ScriptObject* integer = script.Serializer(ScriptGetCorlib().int32Class);
    // One settings object serves the script writer, the library's load and both readers, so they
    // share the same password.
    Vx2ScriptSettings* settings = Vx2ScriptSettings::New(Str("sealed"));
    settings->encrypt = true;
    settings->encryptionPassword = Str("pw");
    ScriptObject* writer = Call("Vx2Writer", "Create", {kSettings}, nullptr, {settings}).result;
    ASSERT_NE(writer, nullptr);
    Vx2Keys::Key single = Vx2Keys::_Null;
    ASSERT_EQ(Call("Vx2Writer", "WriteHeader", {kText, kKey, kSerializer, kSerializer}, writer, {Str("gold"), &single, integer, nullptr})
                  .raised, "");
    // The body goes into a writer of its own because it is encrypted as a whole; the header stays
    // in the outer writer as plain bytes.
    ScriptObject* body = Call("Vx2Writer", "CreateEncryptedWriter", {}, writer).result;
    ASSERT_NE(body, nullptr);
    int32_t gold = 42;
    ASSERT_EQ(Call("Vx2Writer", "Write", {"System.Int32"}, body, {&gold}).raised, "");
    // Sealing happens while the body writer is still alive; the result is copied to native memory
    // before the writer is disposed.
    const std::vector<uint8_t> sealed = NativeBytes(Call("Vx2Writer", "GetEncryptedBytes", {kText}, body, {Str("pw")}).result);
    script.Dispose("Vx2Writer", body);
    ASSERT_FALSE(sealed.empty());
    // The sealed body is stored as a 32-bit length followed by the encrypted bytes. Length first,
    // then bytes: the library's own load below depends on that order.
    int32_t length = int32_t(sealed.size());
    EXPECT_EQ(Call("Vx2Writer", "Write", {"System.Int32"}, writer, {&length}).raised, "");
    EXPECT_EQ(Call("Vx2Writer", "WriteRaw", {kBytes}, writer, {ManagedBytes(sealed)}).raised, "");
    EXPECT_EQ(Call("Vx2Writer", "WriteTerminator", {}, writer).raised, "");
    EXPECT_EQ(Call("Vx2Writer", "WriteLength", {}, writer).raised, "");
    EXPECT_EQ(Call("Vx2Writer", "Save", {}, writer).raised, "");
    script.Dispose("Vx2Writer", writer);
    // The library's own encrypted load reads what the script sealed.
    EXPECT_EQ(Vx2::Load<int32_t>(ScriptStringNew("sealed?tag=gold"), settings), 42);

    ScriptObject* reader = Call("Vx2Reader", "Create", {kSettings}, nullptr, {settings}).result;
    ASSERT_NE(reader, nullptr);
    // Moves the reader to the encrypted body, which is where GetEncryptedReader has to start.
    ASSERT_EQ(Call("Vx2Reader", "ProcessHeader", {kKey, kSerializer, kSerializer, kText}, reader, {&single, integer, nullptr, Str("gold")})
                  .raised, "");
    Outcome inner = Call("Vx2Reader", "GetEncryptedReader", {}, reader);
    // The header as ReadHeader parses it, again from the entry's start.
    ScriptObject* headers = Call("Vx2Reader", "Create", {kSettings}, nullptr, {settings}).result;
    // ReadHeader takes no tag, so the scan has to place this second reader at the entry first. The
    // first reader is already past its header.
    ASSERT_TRUE(*static_cast<bool*>(ScriptObjectUnbox(Call("Vx2Reader", "ScanToTag", {kText}, headers, {Str("gold")}).result)));
    Outcome header = Call("Vx2Reader", "ReadHeader", {}, headers);
    ASSERT_EQ(header.raised, "") << header.message;
    // Points into the boxed result, so it is valid only as long as header.result is.
    const auto* parsed = static_cast<const Vx2ScriptHeader*>(ScriptObjectUnbox(header.result));
    EXPECT_EQ(parsed->collectionType, Vx2Keys::_Null);
    EXPECT_EQ(parsed->valueType, Vx2TypeManager::GetVx2Type("System.Int32")->hash);
    // No key serializer was given to WriteHeader, so the key type is zero, while the value type is
    // the hash of the registered Int32 type.
    EXPECT_EQ(parsed->keyType, 0);
    ASSERT_NE(parsed->settings, nullptr);
    EXPECT_TRUE(parsed->settings->encrypt);
    // The test never sets an encryption type, so AES128 is expected without having been asked for.
    EXPECT_EQ(parsed->settings->encryptionType, Vx2Settings::AES128);
    // Scripts reach the header's fields by name, so their names and order are pinned here against
    // the registered class.
    std::vector<std::string> fields;
    for (const ScriptField* f : header.result->klass->fields)
        fields.push_back(f->name.c_str());
    EXPECT_EQ(fields, (std::vector<std::string>{"collectionType", "keyType", "valueType", "settings"}));
    // Called on the reader that has just read the "gold" header, and still expected to report that
    // entry, so the result must not depend on the current position.
    Outcome all = Call("Vx2Reader", "ReadAllHeaders", {}, headers);
    ASSERT_EQ(all.raised, "") << all.message;
    auto* byTag = static_cast<ScriptHashedCollection*>(all.result);
    ScriptString* goldTag = Str("gold");
    // The lookup takes the address of the key, here a string pointer, and gives an index; a
    // negative one means absent, so it is checked before the value is fetched.
    const int32_t at = ScriptHashedFind(byTag, &goldTag);
    ASSERT_GE(at, 0);
    EXPECT_EQ(static_cast<const Vx2ScriptHeader*>(ScriptHashedValueAt(byTag, at))->valueType, parsed->valueType);
    EXPECT_EQ(ScriptCollectionCount(byTag), 1);
    script.Dispose("Vx2Reader", headers);
    ASSERT_EQ(inner.raised, "") << inner.message;
    Outcome back = Call("Vx2Reader", "Read_int", {}, inner.result);
    ASSERT_EQ(back.raised, "") << back.message;
    EXPECT_EQ(*static_cast<int32_t*>(ScriptObjectUnbox(back.result)), 42);
    // The inner reader was made from the outer one and is disposed first.
    script.Dispose("Vx2Reader", inner.result);
    script.Dispose("Vx2Reader", reader);
}

// Damaged or truncated bytes reach the script as the library's exceptions;
// a disposed object and the arguments the writer refuses as the runtime's.
TEST(Vx2WriterReaderScript, BadInputIsRaisedIntoTheScriptNeverACrash)
{
    Vx2Folder folder;
    Script script;
    Vx2ScriptSettings* memory = Vx2ScriptSettings::New(Str("buffer"));
    memory->saveLocation = Vx2Settings::Memory;
    // One damaged buffer and the exception it must raise. The first does not begin with 0x7E as a
    // stored entry does, the second is the 17-byte entry from the first test with one stray byte
    // behind it, and the last two break off early.
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* raised;
    } cases[] = {
        {{0x55, 0x01, 0x61}, "Vx2InvalidDataException"},
        {{0x7E, 0x01, 0x61, 0x0A, 0, 0, 0, 0xFF, 0x56, 0x08, 0xA8, 0xE2, 0x05, 0, 0, 0, 0x7B, 0x40}, "Vx2InvalidDataException"},
        {{0x7E, 0x05, 0x61}, "EndOfStreamException"},
        {{0x7E, 0x01, 0x61, 0x0A}, "EndOfStreamException"},
    };
    for (const Case& c : cases)
    {
        // Creating the reader must succeed even over damaged bytes; the error is expected only
        // once the scan reads them.
        Outcome made = Call("Vx2Reader", "Create", {kBytes, kSettings}, nullptr, {ManagedBytes(c.bytes), memory});
        ASSERT_EQ(made.raised, "") << made.message;
        // The tag is in none of the buffers, so the scan cannot stop early: in the second case it
        // has to pass the complete entry before it meets the stray byte.
        Outcome scan = Call("Vx2Reader", "ScanToTag", {kText}, made.result, {Str("missing")});
        EXPECT_EQ(scan.raised, c.raised) << c.bytes.size();
        // Only this exception has its wording pinned here; for the end-of-stream cases the type
        // alone is compared.
        if (scan.raised == "Vx2InvalidDataException")
        {
            EXPECT_EQ(scan.message, "Vaultkeep 2 Error: The file provided does not contain data that is readable by Vaultkeep. Please make "
                                    "sure that file was created by Vaultkeep.");
        }
        script.Dispose("Vx2Reader", made.result);
    }

    ScriptObject* writer = script.Writer("refused");
    Vx2Keys::Key single = Vx2Keys::_Null;
    // The null value serializer is refused before the marker or tag is written, which the empty
    // file below confirms.
    EXPECT_EQ(Call("Vx2Writer", "WriteHeader", {kText, kKey, kSerializer, kSerializer}, writer, {Str("a"), &single, nullptr, nullptr}).raised,
        "NullReferenceException");
    // A null string is refused by the writer itself, and with a different exception than the null
    // serializer.
    EXPECT_EQ(Call("Vx2Writer", "Write", {kText}, writer, {nullptr}).raised, "ArgumentNullException");
    EXPECT_EQ(Call("Vx2Writer", "Save", {}, writer).raised, "");
    script.Dispose("Vx2Writer", writer);
    // Nothing was written before the refusals.
    EXPECT_TRUE(folder.Read("refused").empty());
    // The writer was disposed just above; using it again must raise instead of touching the
    // released native object.
    const Outcome disposed = Call("Vx2Writer", "WriteTerminator", {}, writer);
    EXPECT_EQ(disposed.raised, "InvalidOperationException");
    // `rfind(text, 0)` looks only at position 0, so this is a prefix test: the runtime may add
    // further text after the sentence.
    EXPECT_EQ(disposed.message.rfind("Cannot access a disposed object.", 0), 0u) << disposed.message;
    script.Dispose("Vx2Writer", writer);
}
// The tagged generic write frames the entry exactly as the header, body,
// terminator and length steps do, and the tagged generic reads find it.
TEST(Vx2WriterReaderScript, TheTaggedGenericWritesAndReadsFrameWholeEntries)
{
    Vx2Folder folder;
    Script script;
    const ScriptCorlibClasses& c = ScriptGetCorlib();
    ScriptObject* writer = script.Writer("generic");
    int32_t five = 5;
    // "!!0" names the method's first type parameter, which the class list closes to Int32. This
    // single call replaces the four steps of Script::Entry.
    ASSERT_EQ(Invoke(GenericMember("Vx2Writer", "Write", {"!!0", kText}, {c.int32Class}), writer, {&five, Str("a")}).raised, "");
    auto* bag = static_cast<ScriptListOf<ScriptString*>*>(ScriptCollectionNew(ScriptGetGenericListClass(c.stringClass)));
    // Add is looked up on the closed list class by name and parameter count, and the items go in
    // through the runtime as a script would add them.
    const ScriptMethod* add = ScriptClassFindMethod(bag->klass, "Add", 1, 0);
    for (const char* item : {"hood", "staff"})
    {
        void* args[] = {Str(item)};
        ScriptObject* exception = nullptr;
        ScriptRuntimeInvoke(add, bag, args, &exception);
    }
    // The parameter type List`1[!!0] selects the list overload, whose type argument is the element
    // class String and not the list class.
    ASSERT_EQ(Invoke(GenericMember("Vx2Writer", "Write", {"System.Collections.Generic.List`1[!!0]", kText}, {c.stringClass}), writer,
                  {bag, Str("bag")})
                  .raised, "");
    ASSERT_EQ(Call("Vx2Writer", "Save", {}, writer).raised, "");
    script.Dispose("Vx2Writer", writer);
    const std::vector<uint8_t> stored = folder.Read("generic");
    const std::vector<uint8_t> first = {0x7E, 0x01, 0x61, 0x0A, 0, 0, 0, 0xFF, 0x56, 0x08, 0xA8, 0xE2, 0x05, 0, 0, 0, 0x7B};
    ASSERT_GE(stored.size(), first.size());
    EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.begin() + long(first.size())), first);
    std::vector<std::string> native = {"hood", "staff"};
    ASSERT_EQ(Vx2::SaveList(native, "native?tag=bag"), kVx2Ok);
    const std::vector<uint8_t> list = folder.Read("native");
    // Entries follow each other with nothing between them, so the bytes after the first 17 have to
    // equal a whole native file that holds only "bag".
    EXPECT_EQ(std::vector<uint8_t>(stored.begin() + long(first.size()), stored.end()), list);

    ScriptObject* reader = script.Reader("generic");
    // The tagged read finds the entry and reads its value in one call, so no ProcessHeader comes
    // before it.
    Outcome a = Invoke(GenericMember("Vx2Reader", "Read", {kText}, {c.int32Class}), reader, {Str("a")});
    ASSERT_EQ(a.raised, "") << a.message;
    EXPECT_EQ(*static_cast<int32_t*>(ScriptObjectUnbox(a.result)), 5);
    Outcome back = Invoke(GenericMember("Vx2Reader", "ReadList", {kText}, {c.stringClass}), reader, {Str("bag")});
    ASSERT_EQ(back.raised, "") << back.message;
    auto* items = reinterpret_cast<ScriptListOf<ScriptString*>*>(back.result);
    // `_size` is the list's element count; its backing array may be longer, so the count is
    // checked before an item is taken from it.
    ASSERT_EQ(items->_size, 2);
    EXPECT_EQ(std::string(ScriptStringToUtf8(items->Items()->Data()[1]).c_str()), "staff");
    script.Dispose("Vx2Reader", reader);
}
} // namespace Vx2WriterReaderScript
