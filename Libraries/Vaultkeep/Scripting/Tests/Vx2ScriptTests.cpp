/*
 * Checks that the script-facing side of a save library stores the bytes its native C++ side stores
 * and fails as scripts expect. A global environment starts the script runtime and registers the
 * library's classes; a storing test then makes a Vx2Folder, saves, and compares the loaded value
 * or raw file. The identifier's type picks the side: a ScriptString reaches the script form, which
 * raises exceptions, plain text the native form, which returns a status. Early tests call typed
 * C++ forms, later ones find methods by name and invoke them. Defaults, type registry and download
 * host are shared state, so step order matters.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Libraries/Vaultkeep/Scripting/Vx2Script.h"
#include "Libraries/Vaultkeep/Scripting/Tests/Vx2ScriptMemberCalls.h"
#include "Libraries/Vaultkeep/Engine/Vx2EngineRecords.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Textures/TextureModule.h"
#include "Libraries/Vaultkeep/Tests/Vx2TestSupport.h"
#include "Tools/ScriptTestSupport/ScriptTestStartup.h"
#include "Tools/TestMain/LogCapture.h"
#include "Libraries/Vaultkeep/Vx2Cache.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Runtime/Network/iPhoneWWW.h"
#include <cstring>
#include <functional>
#include <limits>
#include <type_traits>

namespace
{
// Brings up the script runtime for the whole test program. GoogleTest runs SetUp once before the
// first test, so the tests can look up classes and create managed objects without starting
// anything themselves.
struct ScriptEnvironment : testing::Environment
{
    void SetUp() override
    {
        // The modules of the classes whose records the library stores, before
        // the classes are registered.
        InstallPhysicsModule();
        InstallShaderAssetModule();
        InstallMaterialModule();
        InstallTextureModule();
        InstallRendererModule();
        std::string error;
        // The bridge has to run before the assembly is registered, since registration needs a
        // runtime to add its classes to. Both steps are asserted: a fatal failure here keeps the
        // tests from running against null classes, and the bridge's own error text is printed.
        ASSERT_NE(StartScriptBridgeForTests(nullptr, 0, error), nullptr) << error;
        ASSERT_NE(RegisterVaultkeepAssembly(), nullptr);
    }
};
// The initialiser of this namespace-scope variable does the registration, before main reaches the
// test run. GoogleTest takes ownership of the environment object, so it must not be deleted here;
// the pointer itself is not needed afterwards.
const testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new ScriptEnvironment);

// Makes a new managed string from UTF-8 text. It also chooses the overload: passing S("x") as an
// identifier calls the script form of a Vx2 method, while a plain "x" calls the native form.
ScriptString* S(const char* text) { return ScriptStringNew(text); }
std::string U(ScriptString* s) { return ScriptStringToUtf8(s).c_str(); }

// Builds a managed List of strings the way a script would: the closed list class comes from the
// runtime, and each item goes in through the class's own Add method, found by name and its single
// parameter.
ScriptListOf<ScriptString*>* StringList(const std::vector<std::string>& items)
{
    auto* list = static_cast<ScriptListOf<ScriptString*>*>(ScriptCollectionNew(ScriptGetGenericListClass(ScriptGetCorlib().stringClass)));
    ScriptMethod* add = ScriptClassFindMethod(list->klass, "Add", 1, 0);
    for (const std::string& item : items)
    {
        // A reference argument is passed as the object pointer itself. A value type is passed by
        // the address of its value instead, as the integer saves further down do with &value.
        void* args[] = {S(item.c_str())};
        ScriptObject* exception = nullptr;
        ScriptRuntimeInvoke(add, list, args, &exception);
    }
    return list;
}

// The inverse of StringList. It stops at _size and not at the length of the backing array, because
// a List usually holds spare capacity, and the unused slots behind the last item contain null.
std::vector<std::string> Strings(ScriptListOf<ScriptString*>* list)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < list->_size; ++i)
        out.push_back(U(list->Items()->Data()[i]));
    return out;
}

// The exception a script call raises: its class name and message.
template<class F>
std::pair<std::string, std::string> Raised(F call)
{
    // Both texts are copied out of the exception while it is still held. Other C++ exception types
    // are not caught, so they leave this helper and fail the test by themselves.
    try
    {
        call();
    }
    catch (const ScriptException& e)
    {
        return {e.Get()->klass->name.c_str(), ScriptExceptionGetMessage(e.Get()).c_str()};
    }
    // Two empty strings stand for a call that raised nothing, so a test can compare the first one
    // with "" to state that a call must succeed.
    return {"", ""};
}
} // namespace

TEST(Vx2Script, TheGamesListsOfStringsGoToTheirOwnFilesAndComeBack)
{
    Vx2Folder folder;
    // A flat list of ten strings, several of them digits and some repeated. They must come back as
    // text, in this order and with the duplicates kept.
    const std::vector<std::string> bag = {"hood", "2", "3", "14", "0", "staff", "1", "1", "9", "1"};
    Vx2::Save(StringList(bag), S("playerInventory"));
    EXPECT_EQ(Strings(Vx2::LoadList<ScriptString*>(S("playerInventory"))), bag);
    // The same bytes as the native library writes for the same list.
    std::vector<std::string> native(bag.begin(), bag.end());
    // The std::vector and the plain identifier select the native save, which reports its outcome
    // as a status. It is asserted, because comparing the two files below would mean nothing if
    // this one had not been written.
    ASSERT_EQ(Vx2::SaveList(native, "nativeInventory"), kVx2Ok);
    EXPECT_EQ(folder.Read("playerInventory"), folder.Read("nativeInventory"));
    // Saving again replaces the list.
    Vx2::Save(StringList({"robe"}), S("playerInventory"));
    // A save that appended or merged would give eleven items here; exactly one means that the
    // earlier content is gone.
    EXPECT_EQ(Strings(Vx2::LoadList<ScriptString*>(S("playerInventory"))), std::vector<std::string>{"robe"});
    EXPECT_TRUE(Vx2::Exists(S("playerInventory")));
    Vx2::Delete(S("playerInventory"));
    EXPECT_FALSE(Vx2::Exists(S("playerInventory")));
}

// Stores one value of each collection kind and two single values under eight tags of one file. The
// elements are added in an order that a sorted or reversed copy would not reproduce, so a loader
// that loses the order is noticed.
TEST(Vx2Script, EveryKindRoundTripsInItsOrder)
{
    Vx2Folder folder;
    const ScriptCorlibClasses& c = ScriptGetCorlib();

    // Element 1 is never written and keeps the zero of a new array; the elements on both sides of
    // it are checked, one of them negative.
    auto* ints = static_cast<ScriptArrayOf<int32_t>*>(ScriptArrayNew(c.int32Class, 3));
    ints->Data()[0] = -5;
    ints->Data()[2] = 7;
    Vx2::Save(ints, S("save?tag=ints"));
    ScriptArrayOf<int32_t>* intsBack = Vx2::LoadArray<int32_t>(S("save?tag=ints"));
    ASSERT_EQ(ScriptArrayLength(intsBack), 3u);
    EXPECT_EQ(intsBack->Data()[0], -5);
    EXPECT_EQ(intsBack->Data()[2], 7);

    // The two lengths differ on purpose: a loader that swapped the dimensions would give 3 by 2.
    // The one value set sits in the last cell, [1, 2], which is reached correctly only when both
    // lengths are right.
    auto* grid = static_cast<ScriptArray2DOf<float>*>(ScriptArrayNew2D(c.singleClass, 2, 3));
    *static_cast<float*>(ScriptArray2DAt(grid, 1, 2)) = 1.5f;
    Vx2::Save2DArray(grid, S("save?tag=grid"));
    ScriptArray2DOf<float>* gridBack = Vx2::Load2DArray<float>(S("save?tag=grid"));
    EXPECT_EQ(ScriptArrayGetDimensionLength(gridBack, 0), 2);
    EXPECT_EQ(ScriptArrayGetDimensionLength(gridBack, 1), 3);
    EXPECT_EQ(*static_cast<float*>(ScriptArray2DAt(gridBack, 1, 2)), 1.5f);

    auto* set = static_cast<ScriptHashSetOf<ScriptString*>*>(ScriptCollectionNew(ScriptGetGenericHashSetClass(c.stringClass)));
    for (const char* t : {"b", "a", "c"})
    {
        // The string goes into a variable first because ScriptHashedAdd takes the address of the
        // key slot, not the string. A set has no value to store, hence the null in the value's
        // place.
        ScriptString* s = S(t);
        ScriptHashedAdd(set, &s, nullptr, false);
    }
    Vx2::Save(set, S("save?tag=set"));
    ScriptHashSetOf<ScriptString*>* setBack = Vx2::LoadHashSet<ScriptString*>(S("save?tag=set"));
    std::vector<std::string> setOrder;
    // ScriptHashedNextEntry gives the first used entry at or after the index, or a negative number
    // when there is none, so the walk goes on from e + 1. Starting again from e would return the
    // same entry for ever.
    for (int32_t e = ScriptHashedNextEntry(setBack, 0); e >= 0; e = ScriptHashedNextEntry(setBack, e + 1))
        setOrder.push_back(U(*static_cast<ScriptString**>(ScriptHashedKeyAt(setBack, e))));
    EXPECT_EQ(setOrder, (std::vector<std::string>{"b", "a", "c"}));

    auto* queue = static_cast<ScriptQueueOf<int32_t>*>(ScriptCollectionNew(ScriptGetGenericQueueClass(c.int32Class)));
    for (int32_t v : {1, 2, 3})
        ScriptQueueEnqueue(queue, &v);
    // Takes the 1 away before saving. The queue then begins past its first enqueued element, and a
    // save that copied the storage from its start instead of from the front would bring the 1
    // back. Front 2 and count 2 rule that out.
    ScriptQueueDequeue(queue, nullptr);
    Vx2::Save(queue, S("save?tag=queue"));
    ScriptQueueOf<int32_t>* queueBack = Vx2::LoadQueue<int32_t>(S("save?tag=queue"));
    int32_t front = 0;
    ASSERT_TRUE(ScriptQueuePeek(queueBack, &front));
    EXPECT_EQ(front, 2);
    EXPECT_EQ(ScriptCollectionCount(queueBack), 2);

    auto* stack = static_cast<ScriptStackOf<ScriptString*>*>(ScriptCollectionNew(ScriptGetGenericStackClass(c.stringClass)));
    // Pushed bottom first, so "top" is the next to pop. If the loader pushed the items in popping
    // order the stack would come back upside down, and the peek below would give "bottom".
    for (const char* t : {"bottom", "top"})
    {
        ScriptString* s = S(t);
        ScriptStackPush(stack, &s);
    }
    Vx2::Save(stack, S("save?tag=stack"));
    ScriptStackOf<ScriptString*>* stackBack = Vx2::LoadStack<ScriptString*>(S("save?tag=stack"));
    ScriptString* top = nullptr;
    ASSERT_TRUE(ScriptStackPeek(stackBack, &top));
    EXPECT_EQ(U(top), "top");

    auto* gold = static_cast<ScriptDictionaryOf<ScriptString*, int32_t>*>(
        ScriptCollectionNew(ScriptGetGenericDictionaryClass(c.stringClass, c.int32Class)));
    // "z" is added before "a", so the first entry after loading tells insertion order from key
    // order: a sorted result would start with "a" and 1.
    for (auto [k, v] : {std::pair{"z", 26}, std::pair{"a", 1}})
    {
        ScriptString* key = S(k);
        ScriptHashedAdd(gold, &key, &v, false);
    }
    Vx2::Save(gold, S("save?tag=gold"));
    ScriptDictionaryOf<ScriptString*, int32_t>* goldBack = Vx2::LoadDictionary<ScriptString*, int32_t>(S("save?tag=gold"));
    const int32_t first = ScriptHashedNextEntry(goldBack, 0);
    EXPECT_EQ(U(*static_cast<ScriptString**>(ScriptHashedKeyAt(goldBack, first))), "z");
    EXPECT_EQ(*static_cast<int32_t*>(ScriptHashedValueAt(goldBack, first)), 26);
    EXPECT_EQ(ScriptCollectionCount(goldBack), 2);

    Vx2::Save(TevloEngine::Vector3{1, 2, 3}, S("save?tag=position"));
    TevloEngine::Vector3 position = Vx2::Load<TevloEngine::Vector3>(S("save?tag=position"));
    EXPECT_EQ(position.y, 2);
    Vx2::Save(int32_t(42), S("save?tag=answer"));
    EXPECT_EQ(Vx2::Load<int32_t>(S("save?tag=answer")), 42);

    // Every tag is in the one file; a save puts its tag first and copies
    // the others after it.
    ScriptArrayOf<ScriptString*>* tags = Vx2::GetTags(S("save"));
    // Eight saves, eight tags. The last one saved, "answer", stands at index 0 and the first,
    // "ints", has been pushed down to index 7.
    ASSERT_EQ(ScriptArrayLength(tags), 8u);
    EXPECT_EQ(U(tags->Data()[0]), "answer");
    EXPECT_EQ(U(tags->Data()[7]), "ints");
}

TEST(Vx2Script, FailuresReachTheScriptAsItsExceptions)
{
    Vx2Folder folder;
    {
        // Captures the log for this block, so that the library's message can be checked beside the
        // exception: a missing file is both logged and raised.
        LogCapture log;
        auto raised = Raised([] { Vx2::LoadList<ScriptString*>(S("neverSaved")); });
        EXPECT_EQ(raised.first, "FileNotFoundException");
        EXPECT_TRUE(log.Contains("Vaultkeep 2 Error: The data, tag, file or folder you are looking for does not exist."));
    }
    // Bytes that are not in the format.
    auto* junk = static_cast<ScriptArrayOf<uint8_t>*>(ScriptArrayNew(ScriptGetCorlib().byteClass, 4));
    // The four bytes are 7, 0, 0, 0. SaveRaw writes them as they are, without an entry around
    // them, so the typed load finds a file that exists but cannot be parsed.
    junk->Data()[0] = 7;
    Vx2::SaveRaw(junk, S("junk"));
    auto raised = Raised([] { Vx2::LoadList<ScriptString*>(S("junk")); });
    EXPECT_EQ(raised.first, "Vx2InvalidDataException");
    EXPECT_EQ(raised.second, kVx2InvalidDataMessage);
    // A list of one type loaded as another.
    Vx2::Save(StringList({"x"}), S("strings"));
    // The entry is a valid list, so this is not the invalid-data failure above: the kind matches
    // and the element type does not, which scripts see as a failed cast.
    EXPECT_EQ(Raised([] { Vx2::LoadList<int32_t>(S("strings")); }).first, "InvalidCastException");
    // No identifier or no value at all.
    EXPECT_EQ(Raised([] { Vx2::LoadList<ScriptString*>(nullptr); }).first, "NullReferenceException");
    // The cast names the overload. A bare nullptr would fit several of the Save forms, and the
    // call would not compile.
    EXPECT_EQ(Raised([] { Vx2::Save(static_cast<ScriptListOf<ScriptString*>*>(nullptr), S("x")); }).first, "NullReferenceException");
    // Raw bytes come back as they went.
    ScriptArrayOf<uint8_t>* back = Vx2::LoadRaw(S("junk"));
    // LoadRaw does not parse, so the same file that made LoadList raise is returned whole here.
    ASSERT_EQ(ScriptArrayLength(back), 4u);
    EXPECT_EQ(back->Data()[0], 7);
}

namespace
{
// Without an identifier this takes the parameterless creation, which leaves the path and the tag
// empty. An empty text is still an identifier and goes through parsing, as Settings("") does later
// for the root folder.
Vx2ScriptSettings* Settings(const char* identifier = nullptr)
{
    return identifier ? Vx2ScriptSettings::New(S(identifier)) : Vx2ScriptSettings::New();
}

// Searches the fields a class lists itself, static and instance alike, and gives null when the
// name is absent. The callers test for null before they use the result.
const ScriptField* FieldNamed(const ScriptClass* klass, const char* name)
{
    for (const ScriptField* f : klass->fields)
        if (f->name == name)
            return f;
    return nullptr;
}
} // namespace

TEST(Vx2Script, TheSettingsClassesKeepTheirFieldsInOrder)
{
    RtString error;
    ScriptImage* image = RegisterVaultkeepAssembly();
    // The C++ records are laid over the managed objects, so the fields must sit at the offsets the
    // script classes give them. A mismatch is reported in the error text, which is printed with
    // the failure.
    EXPECT_TRUE(ScriptImageCheckLayouts(image, &error)) << error.c_str();
    const ScriptClass* settings = Settings()->klass;
    const std::vector<std::string> expected = {"filenameData", "saveLocation", "optimizeMode", "format", "encrypt",
        "encryptionPassword", "encryptionType", "webUsername", "webPassword", "webFilename", "saveNormals", "saveUV", "saveUV2",
        "saveTangents", "saveSubmeshes", "saveSkinning", "saveColors", "meshSettingsCount", "name", "fileMode", "bufferSize"};
    std::vector<std::string> names;
    for (const ScriptField* f : settings->fields)
        names.push_back(f->name.c_str());
    // Compares names and order in one step. Inserting, removing or moving a field in the script
    // class means changing this list and the matching C++ record together.
    EXPECT_EQ(names, expected);
    const ScriptField* filename = FieldNamed(settings, "filenameData");
    ASSERT_NE(filename, nullptr);
    ASSERT_NE(filename->type.klass, nullptr);
    size_t instanceFields = 0;
    // The record's field list also contains static fields, such as persistentDataPath, which take
    // no room in an instance. They count as 0, so ten is the number of fields each record carries.
    for (const ScriptField* f : filename->type.klass->fields)
        instanceFields += (f->flags & kScriptFieldStatic) ? 0 : 1;
    EXPECT_EQ(instanceFields, 10u);
}

// The class-wide texts and the started flag have one copy, the script
// classes' static fields: what a script stores there is what the library
// takes, and what the library stores a script reads.
TEST(Vx2Script, TheClassWideTextsAreTheScriptClassesStaticFields)
{
    // While this folder object lives, the library's persistent path is the folder's path, which is
    // what lets relative identifiers in the tests land there; a check below states it.
    Vx2Folder folder;
    ScriptImage* image = RegisterVaultkeepAssembly();
    const ScriptClass* global = ScriptClassFromName(image, "", "Vx2GlobalSettings");
    const ScriptClass* record = ScriptClassFromName(image, "", "Vx2FilenameData");
    ASSERT_NE(global, nullptr);
    ASSERT_NE(record, nullptr);
    // Gives the address where the runtime keeps a static string field. Writing through it is what
    // an assignment in a script does, and reading through it shows what a script would see. It
    // yields null for an absent field.
    auto slot = [](const ScriptClass* klass, const char* name) {
        const ScriptField* f = FieldNamed(klass, name);
        EXPECT_TRUE(f != nullptr && (f->flags & kScriptFieldStatic) && f->staticAddress != nullptr) << name;
        return f != nullptr ? static_cast<ScriptString**>(f->staticAddress) : nullptr;
    };
    ScriptString** password = slot(global, "defaultEncryptionPassword");
    ScriptString** file = slot(global, "defaultWebFilename");
    ScriptString** persistent = slot(record, "persistentDataPath");
    // The slots are dereferenced from here on, so a missing one has to end the test instead of
    // only being recorded as a failure.
    ASSERT_TRUE(password != nullptr && file != nullptr && persistent != nullptr);

    EXPECT_EQ(U(*password), Vx2GlobalSettings::defaultEncryptionPassword.Get());
    EXPECT_EQ(U(*file), "file.vx2");
    EXPECT_EQ(U(*persistent), folder.path);

    *password = S("script key");
    *file = S("script.vx2");
    // A new settings object takes its texts from the static fields when it is made. The native
    // Vx2Settings and the script's settings object both pick up the values just written.
    EXPECT_EQ(Vx2Settings().encryptionPassword, "script key");
    EXPECT_EQ(U(Settings()->webFilename), "script.vx2");
    // The other direction: native code assigns the text, and the script's static field shows it
    // without any copying step in between.
    Vx2GlobalSettings::defaultWebUsername = "native user";
    EXPECT_EQ(U(*slot(global, "defaultWebUsername")), "native user");

    // The persistent folder's cache: a relative identifier resolves there.
    const std::string other = folder.path + "/elsewhere";
    *persistent = S(other.c_str());
    EXPECT_EQ(U(Settings("a.dat")->filenameData.filePath), other + "/a.dat");

    const ScriptField* started = FieldNamed(ScriptClassFromName(image, "", "Vx2"), "initialised");
    ASSERT_TRUE(started != nullptr && started->staticAddress != nullptr);
    // The field's address is looked up before the start and read after it, so the flag is seen at
    // the place a script would read it.
    Vx2::Init();
    EXPECT_TRUE(*static_cast<bool*>(started->staticAddress));
}

TEST(Vx2Script, ASettingsObjectParsesItsIdentifierAndClonesAsTheLibraryDoes)
{
    Vx2Folder folder;
    // One identifier carries three things: the path before the question mark, the tag, and a
    // setting. Parsing gives the full path below the save folder, while playerPrefsPath keeps the
    // relative text "saves/game.dat" as the key.
    Vx2ScriptSettings* s = Settings("saves/game.dat?tag=hero&encrypt=true");
    EXPECT_EQ(U(s->filenameData.filePath), folder.path + "/saves/game.dat");
    EXPECT_EQ(U(s->filenameData.playerPrefsPath), "saves/game.dat");
    EXPECT_EQ(U(s->get_tag()), "hero");
    EXPECT_TRUE(s->encrypt);
    EXPECT_EQ(U(s->encryptionPassword), Vx2GlobalSettings::defaultEncryptionPassword);
    EXPECT_EQ(s->bufferSize, 4098);
    EXPECT_EQ(U(s->name), "Vx2Settings");

    // A clone keeps the tag unless its identifier sets one; the buffer size
    // goes back to the default.
    s->bufferSize = 100;
    // The clone starts from s, then the new identifier is parsed into it. It names a path and a
    // cipher but no tag, so "hero" is carried over, the cipher changes in the clone alone, and the
    // 100 set on s does not reach it.
    Vx2ScriptSettings* c = s->CloneIdentifier(S("other?encryptiontype=obfuscate"));
    EXPECT_EQ(U(c->get_tag()), "hero");
    EXPECT_EQ(U(c->filenameData.filePath), folder.path + "/other");
    EXPECT_EQ(c->encryptionType, Vx2Settings::Obfuscate);
    EXPECT_EQ(c->bufferSize, 4098);
    EXPECT_EQ(s->encryptionType, Vx2Settings::AES128);

    Vx2ScriptSettings* prefs = Vx2ScriptSettings::New(Vx2Settings::PlayerPrefs);
    EXPECT_EQ(prefs->saveLocation, Vx2Settings::PlayerPrefs);
    // Choosing the preferences as the location does not change how the path is classified: the
    // location and the path's type are two separate fields.
    EXPECT_EQ(prefs->filenameData.pathType, Vx2FilenameData::File);

    s->filenameData.extension = S(".PNG");
    // The extension is compared without regard to case: the upper-case ".PNG" counts as an image.
    EXPECT_TRUE(s->get_IsImageFile());
    s->MeshSettingsFromByteArray(static_cast<ScriptArrayOf<uint8_t>*>(ScriptArrayNew(ScriptGetCorlib().byteClass, 5)));
    ScriptArrayOf<uint8_t>* mesh = s->MeshSettingsToByteArray();
    ASSERT_EQ(ScriptArrayLength(mesh), 8u);
    // The result is eight bytes: a leading 7 and seven flags. The input was five zero bytes, so
    // the first five flags read 0, and the last two, which so short an input does not reach, read
    // 1.
    EXPECT_EQ(std::vector<uint8_t>(mesh->Data(), mesh->Data() + 8), (std::vector<uint8_t>{7, 0, 0, 0, 0, 0, 1, 1}));
}

TEST(Vx2Script, SettingsChooseTheCipherAndTheLocationAndGiveTheNativeBytes)
{
    Vx2Folder folder;
    // The empty string at the end checks an element without content, which must survive the cipher
    // and still be counted.
    const std::vector<std::string> bag = {"ab", "c", ""};
    struct Case
    {
        Vx2Settings::EncryptionType type;
        const char* password;
    };
    for (Case c : {Case{Vx2Settings::AES128, "our own key"}, Case{Vx2Settings::Obfuscate, "x"}})
    {
        SCOPED_TRACE(int(c.type));
        // A new object for each cipher, so nothing set in the first pass is left over in the
        // second.
        Vx2ScriptSettings* s = Settings();
        s->encrypt = true;
        s->encryptionType = c.type;
        s->encryptionPassword = S(c.password);
        Vx2::Save(StringList(bag), S("sealed"), s);
        // The caller's object is never changed by a call.
        EXPECT_EQ(U(s->filenameData.filePath), "");
        // The identifier "sealed" was parsed during the call, yet s still has no path and no tag.
        // The call works on its own copy, which is why one settings object can serve many saves.
        EXPECT_EQ(U(s->get_tag()), "");

        // The same three choices on a native settings object. The files must then agree byte for
        // byte, so both sides have to derive the same key and write the same layout.
        Vx2Settings native;
        native.encrypt = true;
        native.encryptionType = c.type;
        native.encryptionPassword = c.password;
        ASSERT_EQ(Vx2::SaveList(bag, "nativeSealed", &native), kVx2Ok);
        EXPECT_EQ(folder.Read("sealed"), folder.Read("nativeSealed"));
        EXPECT_EQ(Strings(Vx2::LoadList<ScriptString*>(S("sealed"), s)), bag);

        // The default password does not open it: AES fails its padding, the
        // obfuscation gives bytes that are no list of strings.
        auto raised = Raised([] { Vx2::LoadList<ScriptString*>(S("sealed")); });
        // Checks merely that something was raised: the two ciphers fail at different points when
        // the password is wrong, so the exception's class may differ between the passes.
        EXPECT_FALSE(raised.first.empty());
    }

    // A settings object that names the preferences keeps the files alone.
    Vx2ScriptSettings* prefs = Vx2ScriptSettings::New(Vx2Settings::PlayerPrefs);
    // The same identifier names different data in different locations. The preferences hold the
    // value, the folder holds no such file, and Exists without settings looks among the files and
    // finds nothing.
    Vx2::Save(StringList(bag), S("prefsOnly"), prefs);
    EXPECT_TRUE(folder.Read("prefsOnly").empty());
    EXPECT_TRUE(Vx2::Exists(S("prefsOnly"), prefs));
    EXPECT_FALSE(Vx2::Exists(S("prefsOnly")));
    EXPECT_EQ(Strings(Vx2::LoadList<ScriptString*>(S("prefsOnly"), prefs)), bag);
    Vx2::Delete(S("prefsOnly"), prefs);
    EXPECT_FALSE(Vx2::Exists(S("prefsOnly"), prefs));

    // Identifier parameters change the call's copy only.
    Vx2ScriptSettings* plain = Settings();
    // Encryption is asked for by the identifier, not by the object. The load below names no
    // encryption either and still gives 5, so the reader's encrypt flag does not decide whether an
    // entry is decrypted.
    Vx2::Save(int32_t(5), S("mixed?tag=a&encrypt=true"), plain);
    EXPECT_FALSE(plain->encrypt);
    EXPECT_EQ(Vx2::Load<int32_t>(S("mixed?tag=a"), plain), 5);
    // A folder given by the settings' location: a raw save into memory
    // leaves no file.
    Vx2::SaveRaw(S("abc"), S("memoryOnly"), Vx2ScriptSettings::New(Vx2Settings::Memory));
    // Asked without settings, Exists looks in the default location, the files, and the raw save
    // into memory put nothing there.
    EXPECT_FALSE(Vx2::Exists(S("memoryOnly")));

    // No settings object at all raises the null-reference error.
    EXPECT_EQ(Raised([] { Vx2::LoadList<ScriptString*>(S("sealed"), static_cast<Vx2ScriptSettings*>(nullptr)); }).first,
        "NullReferenceException");
    // A location the library does not know is refused.
    Vx2ScriptSettings* unknown = Settings();
    // Nine is cast into the enumeration to get a value that none of its names has. The save must
    // raise an argument error instead of falling back to some other location.
    unknown->saveLocation = Vx2Settings::SaveLocation(9);
    EXPECT_EQ(Raised([&] { Vx2::Save(StringList(bag), S("nowhere"), unknown); }).first, "ArgumentException");
}

TEST(Vx2Script, LoadAllHoldsEveryTagDynamicallyTyped)
{
    Vx2Folder folder;
    const ScriptCorlibClasses& c = ScriptGetCorlib();
    // The six saves below put six kinds of entry in one file, one of them encrypted. LoadAll has
    // to read them without being told their types and keep each value under its tag.
    Vx2::Save(int32_t(42), S("all?tag=answer"));
    Vx2::Save(StringList({"ab", "c"}), S("all?tag=bag"));
    auto* stack = static_cast<ScriptStackOf<ScriptString*>*>(ScriptCollectionNew(ScriptGetGenericStackClass(c.stringClass)));
    for (const char* t : {"a", "b", "c"})
    {
        ScriptString* s = S(t);
        ScriptStackPush(stack, &s);
    }
    Vx2::Save(stack, S("all?tag=stack"));
    auto* gold = static_cast<ScriptDictionaryOf<ScriptString*, int32_t>*>(
        ScriptCollectionNew(ScriptGetGenericDictionaryClass(c.stringClass, c.int32Class)));
    for (auto [k, v] : {std::pair{"z", 26}, std::pair{"a", 1}})
    {
        ScriptString* key = S(k);
        ScriptHashedAdd(gold, &key, &v, false);
    }
    Vx2::Save(gold, S("all?tag=gold"));
    auto* grid = static_cast<ScriptArray2DOf<float>*>(ScriptArrayNew2D(c.singleClass, 2, 3));
    Vx2::Save2DArray(grid, S("all?tag=grid"));
    // Encrypted tags are read with the reader's password.
    Vx2::Save(TevloEngine::Vector3{1, 2, 3}, S("all?tag=secret&encrypt=true"));

    Vx2ScriptData* data = Vx2::LoadAll(S("all"));
    // Counts the entries read, the encrypted one included. An entry that could not be read would
    // either shorten this list or end the load.
    EXPECT_EQ(ScriptArrayLength(data->GetTags()), 6u);
    EXPECT_EQ(data->Load<int32_t>(S("answer")), 42);
    EXPECT_EQ(Strings(data->LoadList<ScriptString*>(S("bag"))), (std::vector<std::string>{"ab", "c"}));
    ScriptString* top = nullptr;
    // The stack is rebuilt during the whole-file read, before anyone asks for it as a stack, so
    // its direction is checked again here: c was pushed last and must be on top.
    ASSERT_TRUE(ScriptStackPeek(data->LoadStack<ScriptString*>(S("stack")), &top));
    EXPECT_EQ(U(top), "c");
    auto* goldBack = data->LoadDictionary<ScriptString*, int32_t>(S("gold"));
    const int32_t first = ScriptHashedNextEntry(goldBack, 0);
    EXPECT_EQ(U(*static_cast<ScriptString**>(ScriptHashedKeyAt(goldBack, first))), "z");
    EXPECT_EQ(ScriptCollectionCount(goldBack), 2);
    EXPECT_EQ(data->Load<TevloEngine::Vector3>(S("secret")).z, 3);
    // Every key-81 entry is read as a one-dimensional array: the rank of the
    // two-dimensional one is taken as its count.
    EXPECT_EQ(ScriptArrayLength(data->LoadArray<float>(S("grid"))), 2u);

    {
        LogCapture log;
        // An absent tag is no exception at this level, unlike a missing file. The loader logs a
        // message and gives null for a collection and zero for a number, so a script that needs to
        // tell a stored 0 from an absent one has to ask first.
        EXPECT_EQ(data->LoadList<ScriptString*>(S("missing")), nullptr);
        EXPECT_EQ(data->Load<int32_t>(S("missing")), 0);
        EXPECT_TRUE(log.Contains("This tag does not exist in this data."));
    }
    struct Failure
    {
        const char* name;
        // Held as std::function because the rows mix lambdas that capture the loaded data with one
        // that captures nothing.
        std::function<void()> call;
        const char* exception;
    };
    const Failure failures[] = {
        {"another kind", [&] { data->LoadList<ScriptString*>(S("stack")); }, "NullReferenceException"},
        {"two dimensions never stored", [&] { data->Load2DArray<float>(S("grid")); }, "NullReferenceException"},
        {"another element type", [&] { data->LoadList<int32_t>(S("bag")); }, "InvalidCastException"},
        {"another value type", [&] { data->Load<float>(S("answer")); }, "InvalidCastException"},
        {"no file", [] { Vx2::LoadAll(S("neverSaved")); }, "FileNotFoundException"},
    };
    for (const Failure& f : failures)
    {
        LogCapture quiet;
        // The rows fall into groups: another kind of collection raises the null-reference error,
        // the right kind with another element type raises the cast error, and a missing file fails
        // before there is any data.
        EXPECT_EQ(Raised(f.call).first, f.exception) << f.name;
    }
    // An empty file holds no tags.
    Vx2::SaveRaw(static_cast<ScriptArrayOf<uint8_t>*>(ScriptArrayNew(c.byteClass, 0)), S("empty"));
    // An empty file differs from a missing one: it loads without an exception and gives an array
    // of length 0, not null.
    EXPECT_EQ(ScriptArrayLength(Vx2::LoadAll(S("empty"))->GetTags()), 0u);
}

// The loaded tags come in the file's order, not sorted: each save puts its
// tag first, so "a" then "b" then "c" is stored c, b, a.
TEST(Vx2Script, LoadAllListsTheTagsInFileOrder)
{
    Vx2Folder folder;
    // The identifier is built as a temporary std::string. It lives until the end of the whole
    // expression, so the text handed to S stays valid while the managed string is made from it.
    for (const char* tag : {"a", "b", "c"})
        Vx2::Save(int32_t(1), S((std::string("order?tag=") + tag).c_str()));
    ScriptArrayOf<ScriptString*>* tags = Vx2::LoadAll(S("order"))->GetTags();
    ASSERT_EQ(ScriptArrayLength(tags), 3u);
    EXPECT_EQ(U(tags->Data()[0]), "c");
    EXPECT_EQ(U(tags->Data()[1]), "b");
    EXPECT_EQ(U(tags->Data()[2]), "a");
}

TEST(Vx2Script, Vx2FileWorksOnParsedSettings)
{
    Vx2Folder folder;
    // "a" is saved before "b", so "b" stands first in the file. The bytes are kept in this state
    // to show later that a rename without a match changes nothing.
    Vx2::Save(StringList({"x"}), S("box?tag=a"));
    Vx2::Save(int32_t(2), S("box?tag=b"));
    const std::vector<uint8_t> before = folder.Read("box");

    EXPECT_TRUE(Vx2ScriptFile::Exists(Settings("box?tag=a")));
    // Exists on a tagged identifier needs both the file and the tag. An existing file without the
    // tag and a missing file both give false, and neither raises.
    EXPECT_FALSE(Vx2ScriptFile::Exists(Settings("box?tag=c")));
    EXPECT_FALSE(Vx2ScriptFile::Exists(Settings("missing?tag=a")));
    ScriptArrayOf<ScriptString*>* tags = Vx2ScriptFile::GetTags(Settings("box"));
    ASSERT_EQ(ScriptArrayLength(tags), 2u);
    EXPECT_EQ(U(tags->Data()[0]), "b");

    // Renaming a tag the file does not hold leaves it byte for byte.
    Vx2ScriptFile::Rename(Settings("box?tag=c"), Settings("box?tag=d"));
    EXPECT_EQ(folder.Read("box"), before);
    Vx2ScriptFile::Rename(Settings("box?tag=a"), Settings("box?tag=renamed"));
    // The renamed entry is read back as a list, so the entry's content has to follow its new name
    // and not just appear in the tag list.
    EXPECT_EQ(Strings(Vx2::LoadList<ScriptString*>(S("box?tag=renamed"))), std::vector<std::string>{"x"});
    // A tagged delete keeps the other tags.
    Vx2ScriptFile::Delete(Settings("box?tag=renamed"));
    tags = Vx2ScriptFile::GetTags(Settings("box"));
    ASSERT_EQ(ScriptArrayLength(tags), 1u);
    EXPECT_EQ(U(tags->Data()[0]), "b");

    // Looks for a tag in bytes that are already loaded, without touching the file. An empty array
    // has no entries, so the answer is false and not a parsing failure.
    EXPECT_TRUE(Vx2ScriptFile::CheckForTagInBytes(S("b"), Vx2::LoadRaw(S("box"))));
    EXPECT_FALSE(Vx2ScriptFile::CheckForTagInBytes(S("b"), static_cast<ScriptArrayOf<uint8_t>*>(ScriptArrayNew(ScriptGetCorlib().byteClass, 0))));

    // A move creates the target folder and never replaces a file there.
    Vx2ScriptFile::MoveFile(Settings("box"), Settings("sub/box"));
    EXPECT_FALSE(Vx2ScriptFile::Exists(Settings("box")));
    // The folder "sub" did not exist before the move. Reading the tag under the new path shows
    // that the content arrived there.
    EXPECT_EQ(Vx2::Load<int32_t>(S("sub/box?tag=b")), 2);
    // Given a string, SaveRaw writes its characters and nothing else, so "keep" becomes exactly
    // the four bytes compared below. They show that the refused move left the existing file
    // untouched.
    Vx2::SaveRaw(S("keep"), S("other"));
    EXPECT_EQ(Raised([] { Vx2ScriptFile::MoveFile(Settings("sub/box"), Settings("other")); }).first, "IOException");
    EXPECT_EQ(folder.Read("other"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    // The trailing slash marks the identifier as a folder. That "box" is still listed also shows
    // that the refused move did not take the source away.
    ScriptArrayOf<ScriptString*>* files = Vx2ScriptFile::GetFiles(Settings("sub/"));
    ASSERT_EQ(ScriptArrayLength(files), 1u);
    EXPECT_EQ(U(files->Data()[0]), "box");
    // The empty identifier stands for the save folder itself. The file "other" lies in it too but
    // is not a folder, so "sub" is the one result, given as a bare name without its path.
    ScriptArrayOf<ScriptString*>* folders = Vx2ScriptFile::GetFolders(Settings(""));
    ASSERT_EQ(ScriptArrayLength(folders), 1u);
    EXPECT_EQ(U(folders->Data()[0]), "sub");
    // A folder goes with everything in it.
    Vx2ScriptFile::Delete(S("sub/"));
    EXPECT_FALSE(Vx2ScriptFile::Exists(Settings("sub/")));
    EXPECT_EQ(Raised([] { Vx2ScriptFile::Exists(nullptr); }).first, "NullReferenceException");
}

TEST(Vx2Script, ACachedFileStoredAgainLeavesTheRightFile)
{
    Vx2Folder folder;
    // Runs the same saves twice, once with the file cached in between and once without. The
    // uncached file is then the model the cached one has to match.
    for (const char* prefix : {"cached", "uncached"})
    {
        const std::string p = prefix;
        Vx2::Save(StringList({"one"}), S((p + "?tag=a").c_str()));
        Vx2::Save(StringList({"two", "three"}), S((p + "?tag=b").c_str()));
        if (p == "cached")
        {
            Vx2::CacheFile(S("cached"));
            // The cache is asked by the file's full path, not by the identifier. The assertion
            // makes sure that the load after it meets a cache record; otherwise the test could
            // pass without using the cache.
            ASSERT_NE(Vx2Cache::GetCachedFile(folder.File("cached")), nullptr);
            EXPECT_EQ(Strings(Vx2::LoadList<ScriptString*>(S("cached?tag=a"))), std::vector<std::string>{"one"});
        }
        // The store moves every entry; a cache record would point into the
        // old content.
        Vx2::Save(StringList({"a much longer first list", "x"}), S((p + "?tag=a").c_str()));
    }
    // The store dropped the record. Keeping it would let later loads use positions from before the
    // list under "a" grew, and the load of "b" below would read the wrong place.
    EXPECT_EQ(Vx2Cache::GetCachedFile(folder.File("cached")), nullptr);
    EXPECT_EQ(folder.Read("cached"), folder.Read("uncached"));
    EXPECT_EQ(Strings(Vx2::LoadList<ScriptString*>(S("cached?tag=b"))), (std::vector<std::string>{"two", "three"}));
    EXPECT_EQ(Strings(Vx2::LoadList<ScriptString*>(S("cached?tag=a"))), (std::vector<std::string>{"a much longer first list", "x"}));
    // Caching a file that is not there fails as a load does.
    LogCapture quiet;
    EXPECT_EQ(Raised([] { Vx2::CacheFile(S("neverSaved")); }).first, "FileNotFoundException");
}

TEST(Vx2Script, AWakingGlobalSettingsComponentChangesTheDefaultsOfLaterSaves)
{
    Vx2Folder folder;
    ScriptClass* klass = ScriptClassFromName(RegisterVaultkeepAssembly(), "", "Vx2GlobalSettings");
    ASSERT_NE(klass, nullptr);
    // Only the managed object is made, with no game object behind it. Its fields are filled by
    // hand, as a scene would fill them, and Awake is called directly.
    auto* component = static_cast<Vx2ScriptGlobalSettings*>(ScriptObjectNew(klass));
    component->saveLocation = Vx2Settings::PlayerPrefs;
    component->encrypt = true;
    component->encryptionPassword = S("component key");
    component->encryptionType = Vx2Settings::Obfuscate;
    component->webUsername = S("me");
    component->bufferSize = 64;
    // Made before Awake so that it holds the old defaults. Moving this line below the call would
    // make the check that existing objects keep their values fail.
    Vx2ScriptSettings* before = Settings();
    // Copies the component's fields into the class-wide defaults. Settings objects made from now
    // on start from them, native ones included.
    component->Awake();

    Vx2ScriptSettings* after = Settings();
    EXPECT_TRUE(after->encrypt);
    EXPECT_EQ(U(after->encryptionPassword), "component key");
    EXPECT_EQ(after->encryptionType, Vx2Settings::Obfuscate);
    EXPECT_EQ(U(after->webUsername), "me");
    EXPECT_EQ(after->bufferSize, 64);
    // Files stay the default location whatever the component says, and
    // objects made before keep their values.
    EXPECT_EQ(after->saveLocation, Vx2Settings::File);
    EXPECT_EQ(Vx2ScriptGlobalSettings::get_defaultSaveLocation(), Vx2Settings::File);
    EXPECT_FALSE(before->encrypt);

    // No settings are passed, so this save takes its cipher and password from the new defaults
    // alone. The native save below has them spelled out and must give the same bytes.
    Vx2::Save(StringList({"ab", "c"}), S("fromDefaults"));
    Vx2Settings native;
    // The encrypt flag is checked before it is set again, because this shows that Awake changed
    // the default the native class reads too.
    ASSERT_TRUE(native.encrypt);
    native.encrypt = true;
    native.encryptionType = Vx2Settings::Obfuscate;
    native.encryptionPassword = "component key";
    ASSERT_EQ(Vx2::SaveList(std::vector<std::string>{"ab", "c"}, "nativeDefaults", &native), kVx2Ok);
    EXPECT_EQ(folder.Read("fromDefaults"), folder.Read("nativeDefaults"));

    // A wrong password fails without the password reaching the log.
    LogCapture log;
    Vx2ScriptSettings* wrong = Settings();
    wrong->encryptionPassword = S("another key");
    wrong->encryptionType = Vx2Settings::AES128;
    Vx2::Save(StringList({"x"}), S("aes"), wrong);
    // Switched to AES to match the stored entry, so the password is the one thing that differs:
    // "another key" wrote the file and "component key" tries to read it. The log is then searched
    // for both.
    after->encryptionType = Vx2Settings::AES128;
    EXPECT_EQ(Raised([&] { Vx2::LoadList<ScriptString*>(S("aes"), after); }).first, "Vx2InvalidDataException");
    EXPECT_FALSE(log.Contains("component key"));
    EXPECT_FALSE(log.Contains("another key"));
}

// The library's start in the engine copies the registration prefab "Vx2/Vx2Init";
// without a resource folder that holds it, the start says so and the library
// registers its types from code, so neither a settings object nor a save
// fails for it.
TEST(Vx2Script, WithoutTheRegistrationPrefabTheLibraryRegistersFromCode)
{
    Vx2Folder folder;
    LogCapture log;
    // Empties the type registry so that the next use of the library has to start it again. It is
    // cleared a second time before the save, so that both entry points, a new settings object and
    // a save, go through a start.
    Vx2TypeManager::Clear();
    EXPECT_EQ(Raised([] { Vx2ScriptSettings::New(); }).first, "");
    Vx2TypeManager::Clear();
    EXPECT_EQ(Raised([] { Vx2::Save(StringList({"a"}), S("afterStart")); }).first, "");
    // The registry was cleared in between, so 36 is the number of types one start registers from
    // code, not a sum over two.
    EXPECT_EQ(Vx2TypeManager::Types().size(), 36u);
    EXPECT_TRUE(log.Contains("\"Vx2/Vx2Init\" was not made"));
    EXPECT_TRUE(log.Contains("registered from code"));
    EXPECT_EQ(Strings(Vx2::LoadList<ScriptString*>(S("afterStart"))), std::vector<std::string>{"a"});
}

// The identifier record made by name: its parameters change the settings
// given to it, and the save path follows the location.
TEST(Vx2Script, AnIdentifierRecordMadeByNameParsesIntoItsSettings)
{
    Vx2Folder folder;
    ScriptClass* record = ScriptClassFromName(RegisterVaultkeepAssembly(), "", "Vx2FilenameData");
    ASSERT_NE(record, nullptr);
    const ScriptMethod* ctor = ScriptClassFindMethod(record, ".ctor", 2, 0);
    ASSERT_NE(ctor, nullptr);
    const Vx2ScriptFilenameData zero{};
    // A constructor of a value type writes into the storage it is invoked on. The zeroed record is
    // boxed to give the runtime such storage, and the parsed result is read out of the box
    // afterwards.
    ScriptObject* box = ScriptValueBox(record, &zero);
    Vx2ScriptSettings* settings = Settings();
    ASSERT_FALSE(settings->encrypt);
    // Both arguments are references and are passed as object pointers. The constructor receives
    // the settings object itself and no copy, which is why its encrypt flag changes, unlike in a
    // save call.
    void* args[] = {S("saves/hero.dat?tag=hero&encrypt=true"), settings};
    ScriptObject* exception = nullptr;
    ScriptRuntimeInvoke(ctor, box, args, &exception);
    ASSERT_EQ(exception, nullptr);
    auto& f = *static_cast<Vx2ScriptFilenameData*>(ScriptObjectUnbox(box));
    EXPECT_TRUE(settings->encrypt);
    EXPECT_EQ(U(f.tag), "hero");
    EXPECT_TRUE(f.HasTag());
    EXPECT_TRUE(f.IsFile());
    EXPECT_FALSE(f.IsAbsolute());
    // One record serves all locations: the file path is absolute, the preferences use the relative
    // text as their key, and memory has no path, so the text is empty.
    EXPECT_EQ(U(f.GetSavePath(Vx2Settings::File)), folder.path + "/saves/hero.dat");
    EXPECT_EQ(U(f.GetSavePath(Vx2Settings::PlayerPrefs)), "saves/hero.dat");
    EXPECT_EQ(U(f.GetSavePath(Vx2Settings::Memory)), "");
    // Resource paths carry no extension, so "saves/hero.dat" becomes "saves/hero".
    EXPECT_EQ(U(f.get_resourcesPath()), "saves/hero");
    // Applies one name and value pair as the parser would for a parameter in the identifier. The
    // lower-case value "memory" selects the matching location in the settings passed along.
    f.ProcessParameter(S("savelocation"), S("memory"), settings);
    EXPECT_EQ(settings->saveLocation, Vx2Settings::Memory);
    EXPECT_TRUE(Vx2ScriptFilenameData::PathIsAbsolute(S("/tmp/x")));
    EXPECT_EQ(Vx2ScriptFilenameData::GetPathType(S("http://127.0.0.1/x")), Vx2FilenameData::URL);
}

namespace
{
// A download host whose transfers end on the first pump after they start,
// as a local file's transfer ends on the main thread.
class PumpedHost : public WWWDelegateHost
{
public:
    // Remembers the download and its address; nothing is completed here. The return value is a
    // handle, and the host itself serves as one, so the other calls can ignore the handle they are
    // given.
    void* StartWWWGet(iPhoneWWW* download, const WWWHeaderList&, const char* url) override
    {
        started = download;
        this->url = url;
        return this;
    }
    // Returns null, so this host starts no transfer for a post.
    void* StartWWWPost(iPhoneWWW*, const WWWHeaderList&, const char*, const char*, int) override { return nullptr; }
    void DestroyWWWDelegate(void*) override {}
    // An empty body gives a null pointer, to go with the length of 0 that the next method reports.
    const uint8_t* GetWWWDelegateBytes(void*) override { return body.empty() ? nullptr : body.data(); }
    uint64_t GetWWWDelegateLength(void*) override { return body.size(); }
    const char* GetWWWDelegateURL(void*) override { return url.c_str(); }
    void AbortWWWDelegate(void*) override {}
    void PumpWWWDelegates() override
    {
        // Counted before the early return, so that pumps with no transfer waiting are counted as
        // well.
        ++pumps;
        if (started == nullptr)
            return;
        // The member is cleared before the callbacks run. If a callback started another download,
        // StartWWWGet would set the member again, and clearing it afterwards would lose that
        // download.
        iPhoneWWW* download = started;
        started = nullptr;
        // The response comes first, with its status and the body's length, and the finish after
        // it. Once finished, the download stops waiting, so whoever pumps in a loop can go on.
        download->OnResponse(200, body.size(), "");
        download->OnFinished();
    }

    iPhoneWWW* started = nullptr;
    std::string url;
    // Sixteen zero bytes take the place of a sound file. The host opens no file, so the test does
    // not have to write one.
    std::vector<uint8_t> body = std::vector<uint8_t>(16, 0);
    int pumps = 0;
};
} // namespace

// A script's LoadAudio reads the file through a download of its "file://"
// address and returns once the download is done, pumping the host's
// transfers while it waits; a kind the device does not play is named.
TEST(Vx2Script, LoadAudioWaitsForTheFilesDownloadThroughTheHost)
{
    Vx2Folder folder;
    PumpedHost host;
    // The host has to be in place before LoadAudio runs, because the download starts inside that
    // call and is finished by this host's pump.
    SetWWWDelegateHost(&host);
    ScriptClass* klass = ScriptClassFromName(RegisterVaultkeepAssembly(), "", "Vx2");
    ASSERT_NE(klass, nullptr);
    ScriptMethod* load = ScriptClassFindMethod(klass, "LoadAudio", 1, 0);
    ASSERT_NE(load, nullptr);
    LogCapture log;
    void* args[] = {S("sounds/roll.ogg")};
    ScriptObject* exception = nullptr;
    // LoadAudio is static, so there is no object to invoke it on and null is passed. The call
    // returns after the wait, with the transfer already over.
    ScriptRuntimeInvoke(load, nullptr, args, &exception);
    // The host is a local variable and the library holds a bare pointer to it. It is taken out
    // before the checks, where a failing assertion could leave the test and destroy it.
    SetWWWDelegateHost(nullptr);
    // A kind that cannot be played is no exception: the script gets the logged message checked at
    // the end.
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(host.url, "file://" + folder.path + "/sounds/roll.ogg");
    EXPECT_GE(host.pumps, 1);
    EXPECT_EQ(host.started, nullptr);
    EXPECT_TRUE(log.Contains("Vaultkeep 2 Error: You can only load MP3, WAV,XM, IT, MOD or S3M with Tevlo on Mobile Platforms"));
}

// LoadImage judges the parsed identifier's extension: parameters after the
// file name are no part of it.
TEST(Vx2Script, LoadImageLooksAtTheFilesExtensionNotTheParameters)
{
    Vx2Folder folder;
    // The bytes are no real picture. The test compares nothing but the message about the file's
    // kind, so what becomes of the image data does not matter.
    folder.Write("pic.png", {1, 2, 3});
    folder.Write("notes.txt", {1, 2, 3});
    const ScriptClass* klass = ScriptClassFromName(RegisterVaultkeepAssembly(), "", "Vx2");
    ASSERT_NE(klass, nullptr);
    ScriptClass* stringClass = ScriptGetCorlib().stringClass;
    // Looks for the overload that takes exactly one string and is both static and public, so
    // another LoadImage with a different parameter is not picked by accident.
    const ScriptMethod* load = ScriptClassFindMethodByTypes(klass, "LoadImage", &stringClass, 1,
        kScriptBindingStatic | kScriptBindingPublic);
    ASSERT_NE(load, nullptr);
    const struct
    {
        const char* identifier;
        bool named;
    } cases[] = {{"pic.png?encrypt=false", false}, {"notes.txt", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.identifier);
        LogCapture log;
        void* args[] = {S(c.identifier)};
        ScriptObject* exception = nullptr;
        ScriptRuntimeInvoke(load, nullptr, args, &exception);
        // Compares both ways: the message must appear for "notes.txt" and must not appear for the
        // picture. The picture's identifier ends in "encrypt=false", so a check of the raw text's
        // ending would reject it.
        EXPECT_EQ(c.named, log.Contains("Vx2.LoadImage can only be used to load JPG and PNG files."));
    }
}

// The generic single-value forms as a script reaches them: the definition
// found by name, closed over the type argument and invoked. A type the
// library cannot store is the runtime's argument error.
TEST(Vx2Script, TheGenericSaveAndLoadAreReachedByName)
{
    Vx2Folder folder;
    const ScriptClass* klass = ScriptClassFromName(RegisterVaultkeepAssembly(), "", "Vx2");
    ASSERT_NE(klass, nullptr);
    // The numbers are the count of type parameters and the count of parameters: Save takes a value
    // and an identifier, Load an identifier. What comes back is an open definition, which has to
    // be closed over a type before it can be invoked.
    ScriptMethod* saveDefinition = ScriptClassFindGenericMethod(klass, "Save", 1, 2);
    ScriptMethod* loadDefinition = ScriptClassFindGenericMethod(klass, "Load", 1, 1);
    ASSERT_NE(saveDefinition, nullptr);
    ASSERT_NE(loadDefinition, nullptr);
    // Invokes a static method and puts the exception's class name into raised, or an empty text
    // when there was none. It is overwritten on every call, so each result has to be checked
    // before the next call.
    auto call = [](const ScriptMethod* m, void** args, std::string& raised) {
        ScriptObject* exception = nullptr;
        ScriptObject* result = ScriptRuntimeInvoke(m, nullptr, args, &exception);
        raised = exception != nullptr ? exception->klass->name.c_str() : "";
        return result;
    };
    std::string raised;

    ScriptClass* intClass = ScriptGetCorlib().int32Class;
    const ScriptMethod* saveInt = ScriptMethodMakeGeneric(saveDefinition, &intClass, 1);
    const ScriptMethod* loadInt = ScriptMethodMakeGeneric(loadDefinition, &intClass, 1);
    ASSERT_NE(saveInt, nullptr);
    ASSERT_NE(loadInt, nullptr);
    int32_t value = 1234;
    // The integer goes in by address and the identifier as an object. Passing the number itself in
    // the array would make the runtime read it as a pointer.
    void* saveArgs[] = {&value, S("generic?tag=n")};
    call(saveInt, saveArgs, raised);
    EXPECT_EQ(raised, "");
    void* loadArgs[] = {S("generic?tag=n")};
    ScriptObject* boxed = call(loadInt, loadArgs, raised);
    ASSERT_NE(boxed, nullptr) << raised;
    // A generic method that returns an int gives a boxed object through the runtime, so the number
    // is taken out of the box. The string result further down is already an object and is just
    // cast.
    EXPECT_EQ(*static_cast<const int32_t*>(ScriptObjectUnbox(boxed)), 1234);
    // The same entry as the typed C++ form reads it.
    EXPECT_EQ(Vx2::Load<int32_t>(S("generic?tag=n")), 1234);

    ScriptClass* stringClass = ScriptGetCorlib().stringClass;
    const ScriptMethod* saveText = ScriptMethodMakeGeneric(saveDefinition, &stringClass, 1);
    const ScriptMethod* loadText = ScriptMethodMakeGeneric(loadDefinition, &stringClass, 1);
    void* textArgs[] = {S("words"), S("generic?tag=s")};
    call(saveText, textArgs, raised);
    EXPECT_EQ(raised, "");
    void* textLoadArgs[] = {S("generic?tag=s")};
    ScriptObject* text = call(loadText, textLoadArgs, raised);
    ASSERT_NE(text, nullptr) << raised;
    EXPECT_EQ(U(reinterpret_cast<ScriptString*>(text)), "words");

    // Reading the int as a float is the loaders' mismatch; an object type
    // has no serializer here.
    ScriptClass* floatClass = ScriptGetCorlib().singleClass;
    {
        LogCapture quiet;
        // The stored entry under this tag is the int from above, asked for as a float.
        call(ScriptMethodMakeGeneric(loadDefinition, &floatClass, 1), loadArgs, raised);
        EXPECT_NE(raised, "");
    }
    ScriptClass* objectClass = ScriptGetCorlib().objectClass;
    void* objectArgs[] = {S("x"), S("generic?tag=o")};
    call(ScriptMethodMakeGeneric(saveDefinition, &objectClass, 1), objectArgs, raised);
    EXPECT_EQ(raised, "ArgumentException");

    // The collection loaders close their results over the type argument.
    Vx2::Save(StringList({"a", "b"}), S("generic?tag=list"));
    ScriptMethod* loadList = ScriptMethodMakeGeneric(ScriptClassFindGenericMethod(klass, "LoadList", 1, 1), &stringClass, 1);
    ASSERT_NE(loadList, nullptr);
    // The return type of the closed method must be the very class the runtime gives for a list of
    // strings, not merely one with the same name.
    EXPECT_EQ(loadList->returnType.klass, ScriptGetGenericListClass(stringClass));
    void* listArgs[] = {S("generic?tag=list")};
    auto* list = reinterpret_cast<ScriptListOf<ScriptString*>*>(call(loadList, listArgs, raised));
    ASSERT_NE(list, nullptr) << raised;
    EXPECT_EQ(Strings(list), (std::vector<std::string>{"a", "b"}));
    ScriptMethod* loadArray = ScriptMethodMakeGeneric(ScriptClassFindGenericMethod(klass, "LoadArray", 1, 1), &stringClass, 1);
    ASSERT_NE(loadArray, nullptr);
    {
        // A list is no array: the loader's mismatch, raised.
        LogCapture quiet;
        call(loadArray, listArgs, raised);
        EXPECT_NE(raised, "");
    }
}

namespace
{
using vx2scriptcalls::GenericMember;
using vx2scriptcalls::Invoke;
using vx2scriptcalls::kSettings;
using vx2scriptcalls::kText;
using vx2scriptcalls::Outcome;

// Type names as the runtime's signatures write them: !!0 and !!1 are the method's first and second
// type parameters, and the number after the backquote counts the type's own parameters. They have
// to match the declared parameters literally for the lookup to find the overload.
constexpr const char* kList = "System.Collections.Generic.List`1[!!0]";
constexpr const char* kHashSet = "System.Collections.Generic.HashSet`1[!!0]";
constexpr const char* kQueue = "System.Collections.Generic.Queue`1[!!0]";
constexpr const char* kStack = "System.Collections.Generic.Stack`1[!!0]";
constexpr const char* kDictionary = "System.Collections.Generic.Dictionary`2[!!0,!!1]";

template<class C>
C* NewOf(ScriptClass* klass)
{
    // The cast is not checked: the caller has to pass the class that belongs to C, because the
    // collection is created from the class and C decides just how C++ reads it.
    return static_cast<C*>(ScriptCollectionNew(klass));
}

// A queue, a stack and a hash set of strings, each given a, b, c in order.
struct AbcCollections
{
    ScriptQueueOf<ScriptString*>* queue;
    ScriptStackOf<ScriptString*>* stack;
    ScriptHashSetOf<ScriptString*>* set;
    static AbcCollections Make(ScriptClass* text)
    {
        // The braces fill the fields in the order they are declared: queue, stack, set. Reordering
        // the fields means reordering these three lines as well.
        AbcCollections made{NewOf<ScriptQueueOf<ScriptString*>>(ScriptGetGenericQueueClass(text)),
            NewOf<ScriptStackOf<ScriptString*>>(ScriptGetGenericStackClass(text)),
            NewOf<ScriptHashSetOf<ScriptString*>>(ScriptGetGenericHashSetClass(text))};
        for (const char* t : {"a", "b", "c"})
        {
            ScriptString* s = S(t);
            ScriptQueueEnqueue(made.queue, &s);
            ScriptStackPush(made.stack, &s);
            ScriptHashedAdd(made.set, &s, nullptr, false);
        }
        return made;
    }
};

// The strings of a set in entry order, which is insertion order for a set nothing was removed
// from. It is left unsorted so that the tests can check that order.
std::vector<std::string> SetStrings(ScriptHashedCollection* set)
{
    std::vector<std::string> out;
    for (int32_t e = ScriptHashedNextEntry(set, 0); e >= 0; e = ScriptHashedNextEntry(set, e + 1))
        out.push_back(U(*static_cast<ScriptString**>(ScriptHashedKeyAt(set, e))));
    return out;
}

// True when part occurs as an unbroken run anywhere in bytes. It lets a test check an entry's body
// without spelling out the header before it.
bool Holds(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& part)
{
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

// The stored entry of a string collection under a bare identifier, as the
// tagged format lays it out: header, body, terminator.
std::vector<uint8_t> StringEntry(uint8_t key, const std::vector<uint8_t>& body)
{
    // The header holds the element type's hash, so the type has to be registered when this runs.
    // The tests below call this after a save, which registers the types when that is still to be
    // done.
    const int32_t hash = Vx2TypeManager::GetVx2Type("System.String")->hash;
    std::vector<uint8_t> entry = {126, 0, 0, 0, 0, 0, key, 255};
    // The hash goes out lowest byte first. It is made unsigned before shifting, so a negative hash
    // gives its plain bit pattern.
    for (int i = 0; i < 4; ++i)
        entry.push_back(uint8_t(uint32_t(hash) >> (8 * i)));
    entry.insert(entry.end(), body.begin(), body.end());
    entry.push_back(123);
    // The length counts what follows the length field itself, so the six bytes up to its end are
    // left out. It can be filled in only now that the body and terminator are there. With a body
    // of 10 bytes the entry has 8 + 4 + 10 + 1 = 23 bytes, and the length is 17.
    const uint32_t length = uint32_t(entry.size() - 6);
    for (int i = 0; i < 4; ++i)
        entry[size_t(2 + i)] = uint8_t(length >> (8 * i));
    return entry;
}
} // namespace

// Every collection save of Vx2 is an overload of Save told apart by its
// parameter's type; each, and each collection loader, is found by name and
// parameter types, closed over its type arguments and run as a script runs it.
TEST(Vx2Script, TheCollectionSavesAndLoadsAreReachedByNameAndParameterTypes)
{
    Vx2Folder folder;
    const ScriptCorlibClasses& c = ScriptGetCorlib();
    ScriptClass* text = c.stringClass;
    ScriptClass* integer = c.int32Class;

    // Each save form, with and without settings, closes over the class its
    // parameter names.
    struct Form
    {
        const char* name;
        const char* parameter;
        std::vector<ScriptClass*> arguments;
        ScriptClass* closed;
    };
    const Form forms[] = {
        {"Save", "!!0[]", {integer}, ScriptClassGetArrayClass(integer, 1)},
        {"Save", "!!0[,]", {integer}, ScriptClassGetArrayClass(integer, 2)},
        {"Save", kList, {integer}, ScriptGetGenericListClass(integer)},
        {"Save", kHashSet, {integer}, ScriptGetGenericHashSetClass(integer)},
        {"Save", kQueue, {integer}, ScriptGetGenericQueueClass(integer)},
        {"Save", kStack, {integer}, ScriptGetGenericStackClass(integer)},
        {"Save", kDictionary, {text, integer}, ScriptGetGenericDictionaryClass(text, integer)},
        {"Save2DArray", "!!0[,]", {integer}, ScriptClassGetArrayClass(integer, 2)},
    };
    // Eight forms, each with and without a settings parameter, make sixteen lookups. Nothing is
    // invoked here; the point is that each overload is found and closed.
    for (const Form& f : forms)
        for (bool withSettings : {false, true})
        {
            std::vector<std::string> parameters = {f.parameter, kText};
            if (withSettings)
                parameters.push_back(kSettings);
            const ScriptMethod* m = GenericMember("Vx2", f.name, parameters, f.arguments);
            ASSERT_NE(m, nullptr) << f.name << "(" << f.parameter << ")" << (withSettings ? " with settings" : "");
            // Compares class pointers, so the runtime must give one and the same class for the
            // closed parameter and for the type built directly. A second copy of the class would
            // not accept the caller's object.
            EXPECT_EQ(m->parameters[0].klass, f.closed) << f.name << "(" << f.parameter << ")";
        }

    // The list of ab and c under a bare identifier: exactly these bytes,
    // and the same again when saved a second time.
    const ScriptMethod* saveList = GenericMember("Vx2", "Save", {kList, kText}, {text});
    ASSERT_NE(saveList, nullptr);
    EXPECT_EQ(Invoke(saveList, nullptr, {StringList({"ab", "c"}), S("bag")}).raised, "");
    const std::vector<uint8_t> expected = StringEntry(83, {0, 2, 0, 0, 0, 2, 'a', 'b', 1, 'c'});
    // Checks the helper itself before relying on it: the low byte of the length is 17, worked out
    // from the list body of 10 bytes.
    ASSERT_EQ(expected[2], 17);
    EXPECT_EQ(folder.Read("bag"), expected);
    Invoke(saveList, nullptr, {StringList({"ab", "c"}), S("bag")});
    EXPECT_EQ(folder.Read("bag"), expected);
    const ScriptMethod* loadList = GenericMember("Vx2", "LoadList", {kText}, {text});
    ASSERT_NE(loadList, nullptr);
    EXPECT_EQ(Strings(reinterpret_cast<ScriptListOf<ScriptString*>*>(Invoke(loadList, nullptr, {S("bag")}).result)),
        (std::vector<std::string>{"ab", "c"}));
    // An empty list: the spare byte and a count of 0.
    Invoke(saveList, nullptr, {StringList({}), S("none")});
    // The body is 5 bytes here, so the entry has 18 and its length field says 12. The loader must
    // give an empty list for it, not null.
    EXPECT_EQ(folder.Read("none"), StringEntry(83, {0, 0, 0, 0, 0}));
    EXPECT_EQ(Strings(reinterpret_cast<ScriptListOf<ScriptString*>*>(Invoke(loadList, nullptr, {S("none")}).result)),
        std::vector<std::string>{});

    // A queue keeps its front, a stack its top: enqueued and pushed a, b, c,
    // both are stored a, b, c.
    const AbcCollections made = AbcCollections::Make(text);
    auto* const queue = made.queue;
    auto* const stack = made.stack;
    auto* const set = made.set;
    // The body all three collections share: the spare byte, a count of 3, then each string with
    // its length in front. Just the key byte in the header tells a queue, a stack and a set apart.
    const std::vector<uint8_t> abc = {0, 3, 0, 0, 0, 1, 'a', 1, 'b', 1, 'c'};
    EXPECT_EQ(Invoke(GenericMember("Vx2", "Save", {kQueue, kText}, {text}), nullptr, {queue, S("queue")}).raised, "");
    EXPECT_EQ(folder.Read("queue"), StringEntry(85, abc));
    EXPECT_EQ(Invoke(GenericMember("Vx2", "Save", {kStack, kText}, {text}), nullptr, {stack, S("stack")}).raised, "");
    EXPECT_EQ(folder.Read("stack"), StringEntry(86, abc));
    EXPECT_EQ(Invoke(GenericMember("Vx2", "Save", {kHashSet, kText, kSettings}, {text}), nullptr, {set, S("set"), Settings()}).raised, "");
    EXPECT_EQ(folder.Read("set"), StringEntry(84, abc));

    ScriptString* front = nullptr;
    auto* queueBack = reinterpret_cast<ScriptQueueOf<ScriptString*>*>(
        Invoke(GenericMember("Vx2", "LoadQueue", {kText}, {text}), nullptr, {S("queue")}).result);
    ASSERT_NE(queueBack, nullptr);
    ASSERT_TRUE(ScriptQueuePeek(queueBack, &front));
    EXPECT_EQ(U(front), "a");
    ScriptString* top = nullptr;
    auto* stackBack = reinterpret_cast<ScriptStackOf<ScriptString*>*>(
        Invoke(GenericMember("Vx2", "LoadStack", {kText, kSettings}, {text}), nullptr, {S("stack"), Settings()}).result);
    ASSERT_NE(stackBack, nullptr);
    ASSERT_TRUE(ScriptStackPeek(stackBack, &top));
    // The body holds a, b, c with the top last, so the loader has to push in stored order for c to
    // end up on top.
    EXPECT_EQ(U(top), "c");
    EXPECT_EQ(ScriptCollectionCount(stackBack), 3);
    auto* setBack = reinterpret_cast<ScriptHashSetOf<ScriptString*>*>(
        Invoke(GenericMember("Vx2", "LoadHashSet", {kText}, {text}), nullptr, {S("set")}).result);
    ASSERT_NE(setBack, nullptr);
    EXPECT_EQ(SetStrings(setBack), (std::vector<std::string>{"a", "b", "c"}));

    // An array, and an empty one: a count and no spare byte.
    auto* ints = static_cast<ScriptArrayOf<int32_t>*>(ScriptArrayNew(integer, 3));
    ints->Data()[0] = 4;
    ints->Data()[1] = -1;
    ints->Data()[2] = 9;
    EXPECT_EQ(Invoke(GenericMember("Vx2", "Save", {"!!0[]", kText}, {integer}), nullptr, {ints, S("grids?tag=row")}).raised, "");
    auto* intsBack = reinterpret_cast<ScriptArrayOf<int32_t>*>(
        Invoke(GenericMember("Vx2", "LoadArray", {kText}, {integer}), nullptr, {S("grids?tag=row")}).result);
    ASSERT_NE(intsBack, nullptr);
    ASSERT_EQ(ScriptArrayLength(intsBack), 3u);
    EXPECT_EQ(intsBack->Data()[2], 9);

    // A 2 x 3 array: rank 2, upper bounds 1 and 2, then the rows.
    auto* grid = static_cast<ScriptArray2DOf<int32_t>*>(ScriptArrayNew2D(integer, 2, 3));
    // Fills each cell with ten times the row plus the column, giving 0, 1, 2 and 10, 11, 12. The
    // value names its cell, so a swapped index shows at once.
    for (int32_t i = 0; i < 2; ++i)
        for (int32_t j = 0; j < 3; ++j)
            *static_cast<int32_t*>(ScriptArray2DAt(grid, i, j)) = 10 * i + j;
    EXPECT_EQ(Invoke(GenericMember("Vx2", "Save2DArray", {"!!0[,]", kText}, {integer}), nullptr, {grid, S("grid")}).raised, "");
    // The searched run goes on to the first value of the second row: 0, 1, 2, 10. Stored column by
    // column it would be 0, 10, 1, and nothing would be found.
    EXPECT_TRUE(Holds(folder.Read("grid"), {2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 10, 0, 0, 0}));
    const ScriptMethod* load2D = GenericMember("Vx2", "Load2DArray", {kText}, {integer});
    ASSERT_NE(load2D, nullptr);
    EXPECT_EQ(load2D->returnType.klass, ScriptClassGetArrayClass(integer, 2));
    auto* gridBack = reinterpret_cast<ScriptArray2DOf<int32_t>*>(Invoke(load2D, nullptr, {S("grid")}).result);
    ASSERT_NE(gridBack, nullptr);
    ASSERT_EQ(ScriptArrayGetDimensionLength(gridBack, 0), 2);
    ASSERT_EQ(ScriptArrayGetDimensionLength(gridBack, 1), 3);
    for (int32_t i = 0; i < 2; ++i)
        for (int32_t j = 0; j < 3; ++j)
            EXPECT_EQ(*static_cast<int32_t*>(ScriptArray2DAt(gridBack, i, j)), 10 * i + j) << i << "," << j;
    // A dimension of length 0: upper bound -1, and length 0 again.
    Invoke(GenericMember("Vx2", "Save", {"!!0[,]", kText}, {integer}), nullptr, {ScriptArrayNew2D(integer, 0, 3), S("flat")});
    // The terminator follows the second upper bound directly, so no elements were written. The
    // bound of -1 is four bytes of 0xff.
    EXPECT_TRUE(Holds(folder.Read("flat"), {2, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 2, 0, 0, 0, 123}));
    auto* flat = reinterpret_cast<ScriptArray*>(Invoke(load2D, nullptr, {S("flat")}).result);
    ASSERT_NE(flat, nullptr);
    // Length 0 is the stored upper bound plus one, -1 + 1, and the other dimension keeps its 3
    // although the array has no elements.
    EXPECT_EQ(ScriptArrayGetDimensionLength(flat, 0), 0);
    EXPECT_EQ(ScriptArrayGetDimensionLength(flat, 1), 3);
    {
        // The one-dimensional array passes the header check; its count is
        // taken as the rank.
        LogCapture log;
        // The stored row has three elements, and that 3 stands where the rank of a two-dimensional
        // array would be. The loader therefore reports 3 dimensions and raises.
        EXPECT_EQ(Invoke(load2D, nullptr, {S("grids?tag=row")}).raised, "Vx2InvalidDataException");
        EXPECT_TRUE(log.Contains("The array you are loading with Vx2.Load2DArray must have 2 dimensions, not 3 dimensions."));
    }

    // A dictionary: two spare bytes, then the pairs.
    auto* gold = NewOf<ScriptDictionaryOf<ScriptString*, int32_t>>(ScriptGetGenericDictionaryClass(text, integer));
    for (auto [k, v] : {std::pair{"z", 26}, std::pair{"a", 1}})
    {
        ScriptString* key = S(k);
        ScriptHashedAdd(gold, &key, &v, false);
    }
    EXPECT_EQ(Invoke(GenericMember("Vx2", "Save", {kDictionary, kText, kSettings}, {text, integer}), nullptr,
                  {gold, S("gold"), Settings()}).raised, "");
    // Each key is followed by its own value: the text "z" with its length, then 26 in four bytes,
    // then "a" and 1. Keys and values are not kept in separate runs.
    EXPECT_TRUE(Holds(folder.Read("gold"), {0, 0, 2, 0, 0, 0, 1, 'z', 26, 0, 0, 0, 1, 'a', 1, 0, 0, 0, 123}));
    Vx2ScriptDetail::OrderedPairs<std::string, int32_t> native;
    // The pairs are listed in the order the script dictionary got them. A container sorted by key
    // would write "a" first, and the files would differ.
    native.items = {{"z", 26}, {"a", 1}};
    ASSERT_EQ(Vx2::SaveDictionary(native, "nativeGold"), kVx2Ok);
    EXPECT_EQ(folder.Read("gold"), folder.Read("nativeGold"));
    const ScriptMethod* loadGold = GenericMember("Vx2", "LoadDictionary", {kText}, {text, integer});
    ASSERT_NE(loadGold, nullptr);
    EXPECT_EQ(loadGold->returnType.klass, ScriptGetGenericDictionaryClass(text, integer));
    auto* goldBack = reinterpret_cast<ScriptDictionaryOf<ScriptString*, int32_t>*>(Invoke(loadGold, nullptr, {S("gold")}).result);
    ASSERT_NE(goldBack, nullptr);
    ScriptString* z = S("z");
    // The lookup takes the address of a key slot, and this "z" is a new string object. Finding it
    // shows that the loaded dictionary compares keys by their text.
    const int32_t at = ScriptHashedFind(goldBack, &z);
    ASSERT_GE(at, 0);
    EXPECT_EQ(*static_cast<int32_t*>(ScriptHashedValueAt(goldBack, at)), 26);
    EXPECT_EQ(ScriptCollectionCount(goldBack), 2);

    // Failures as a script sees them.
    ScriptClass* vector3 = ScriptClassFromName(ScriptImageFind("TevloEngine"), "TevloEngine", "Vector3");
    ASSERT_NE(vector3, nullptr);
    LogCapture quiet;
    EXPECT_EQ(Invoke(saveList, nullptr, {nullptr, S("none")}).raised, "NullReferenceException");
    // Refused because of the type argument: a vector is not accepted as a dictionary key, whatever
    // the file holds. That makes it an argument error and not the cast error of a mismatched
    // entry.
    EXPECT_EQ(Invoke(GenericMember("Vx2", "LoadDictionary", {kText}, {vector3, integer}), nullptr, {S("gold")}).raised,
        "ArgumentException");
    EXPECT_EQ(Invoke(GenericMember("Vx2", "LoadList", {kText}, {c.objectClass}), nullptr, {S("bag")}).raised, "ArgumentException");
}

namespace
{
// Two distinct elements of each type, the second unlike the first in every
// byte a record has.
template<class E>
std::vector<E> TwoElements()
{
    // The second string has three characters but five bytes in UTF-8, so a length counted in
    // characters would be noticed. The test for char16_t must come before the one for arithmetic
    // types, because char16_t is one of them and would otherwise be given the numeric values.
    if constexpr (std::is_same_v<E, ScriptString*>)
        return {S("ab"), S("\xc3\xa9t\xc3\xa9")};
    else if constexpr (std::is_same_v<E, char16_t>)
        return {u'a', u'\u00e9'};
    else if constexpr (std::is_arithmetic_v<E>)
        return {E(std::numeric_limits<E>::max()), E(std::is_signed_v<E> ? -3 : 3)};
    else if constexpr (std::is_same_v<E, TevloEngine::Color32>)
    {
        std::vector<E> out(2);
        // The colour's four components are bytes, so it cannot go through the float branch below.
        // The bytes are copied straight into the record.
        const uint8_t bytes[2][4] = {{1, 2, 3, 250}, {9, 8, 7, 6}};
        for (size_t i = 0; i < 2; ++i)
            std::memcpy(static_cast<void*>(&out[i]), bytes[i], sizeof(E));
        return out;
    }
    else
    {
        // The other records are floats.
        std::vector<E> out(2);
        for (size_t i = 0; i < 2; ++i)
        {
            float f[sizeof(E) / sizeof(float)];
            // The first element counts up from 1.5 and the second down from 3: a three-float
            // record gets 1.5, 2.5, 3.5 and 3, 2.75, 2.5. All are exact in binary, so they can be
            // compared bit by bit later.
            for (size_t k = 0; k < sizeof(E) / sizeof(float); ++k)
                f[k] = float(i + 1) * 1.5f + float(k) * (i == 0 ? 1.0f : -0.25f);
            std::memcpy(static_cast<void*>(&out[i]), f, sizeof(E));
        }
        return out;
    }
}

// One element type of the generic members: two of its elements in a new
// managed array, and the native library's saves of the same native values.
struct ElementCase
{
    // These are plain function pointers, so a table of cases can be built without creating managed
    // objects or looking up a class. Both happen when a test calls them.
    ScriptClass* (*klass)();
    ScriptArray* (*elements)();
    bool (*saveNative)(ScriptArray* elements, const std::string& valueAt, const std::string& arrayAt);
};

template<class E>
ElementCase CaseOf()
{
    return ElementCase{&Vx2ScriptElement<E>::Class,
        [] {
            const std::vector<E> two = TwoElements<E>();
            ScriptArray* a = ScriptArrayNew(Vx2ScriptElement<E>::Class(), intptr_t(two.size()));
            // The managed array is filled slot by slot in the managed form of the element. The
            // native form is derived from this same array later, so the two sides cannot start
            // from different values.
            for (size_t i = 0; i < two.size(); ++i)
                static_cast<ScriptArrayOf<E>*>(a)->Data()[i] = two[i];
            return a;
        },
        [](ScriptArray* a, const std::string& valueAt, const std::string& arrayAt) {
            const std::vector<Vx2ScriptDetail::NativeOf<E>> natives = Vx2ScriptDetail::FromArray<E>(a);
            // The single value is saved before the array, as the script side does. The order
            // matters, because a later save puts its tag in front and the two files are compared
            // as bytes.
            return Vx2::Save(natives[0], valueAt) == kVx2Ok && Vx2::SaveArray(natives, arrayAt) == kVx2Ok;
        }};
}

bool SameSlot(ScriptClass* klass, const void* a, const void* b)
{
    // A loaded string is another object than the one that was saved, so the slots hold different
    // pointers and the texts have to be compared. All other element types are compared as raw
    // bytes.
    if (klass == ScriptGetCorlib().stringClass)
        return U(*static_cast<ScriptString* const*>(a)) == U(*static_cast<ScriptString* const*>(b));
    return std::memcmp(a, b, size_t(ScriptClassGetArrayElementSize(klass))) == 0;
}
} // namespace

// Saved by name as a single value and as an array, plain and encrypted, the
// bytes of each element type are those the native library writes for the
// same native values; loaded by name, the same elements. (The kinds share
// each element's functions: their framing is checked byte by byte above.)
TEST(Vx2Script, EveryElementTypeIsStoredByNameAsTheNativeLibraryStoresIt)
{
    namespace TE = TevloEngine;
    const ElementCase cases[] = {CaseOf<uint8_t>(), CaseOf<int8_t>(), CaseOf<char16_t>(), CaseOf<int16_t>(), CaseOf<uint16_t>(),
        CaseOf<int32_t>(), CaseOf<uint32_t>(), CaseOf<int64_t>(), CaseOf<uint64_t>(), CaseOf<float>(), CaseOf<double>(),
        CaseOf<ScriptString*>(), CaseOf<TE::Vector2>(), CaseOf<TE::Vector3>(), CaseOf<TE::Vector4>(), CaseOf<TE::Quaternion>(),
        CaseOf<TE::Color>(), CaseOf<TE::Color32>(), CaseOf<TE::Rect>(), CaseOf<TE::Bounds>(), CaseOf<TE::Matrix4x4>()};
    for (const ElementCase& c : cases)
    {
        // A new folder for each type, so that the file holds entries of that type alone.
        Vx2Folder folder;
        ScriptClass* klass = c.klass();
        ASSERT_NE(klass, nullptr);
        const std::string name = klass->fullName.c_str();
        ScriptArray* elements = c.elements();
        const size_t size = size_t(ScriptClassGetArrayElementSize(klass));
        const bool reference = klass == ScriptGetCorlib().stringClass;
        void* first = ScriptArrayData(elements);
        for (const char* sealed : {"", "&encrypt=true"})
        {
            const auto at = [&](const char* file, const char* tag) { return std::string(file) + "?tag=" + tag + sealed; };
            // A string is handed over as the object found in the first slot, any other element as
            // the address of the slot itself.
            void* value = reference ? *static_cast<void**>(first) : first;
            EXPECT_EQ(Invoke(GenericMember("Vx2", "Save", {"!!0", kText}, {klass}), nullptr, {value, S(at("script", "value").c_str())})
                          .raised, "")
                << name;
            EXPECT_EQ(Invoke(GenericMember("Vx2", "Save", {"!!0[]", kText}, {klass}), nullptr, {elements, S(at("script", "array").c_str())})
                          .raised, "")
                << name;
            ASSERT_TRUE(c.saveNative(elements, at("native", "value"), at("native", "array"))) << name;

            Outcome one = Invoke(GenericMember("Vx2", "Load", {kText}, {klass}), nullptr, {S(at("script", "value").c_str())});
            ASSERT_EQ(one.raised, "") << name;
            ASSERT_NE(one.result, nullptr) << name;
            // SameSlot wants the address of a slot. For a string that is the address of the result
            // pointer, and for a value it is the inside of the box.
            EXPECT_TRUE(SameSlot(klass, reference ? static_cast<const void*>(&one.result) : ScriptObjectUnbox(one.result), first)) << name;
            auto* back = reinterpret_cast<ScriptArray*>(
                Invoke(GenericMember("Vx2", "LoadArray", {kText}, {klass}), nullptr, {S(at("script", "array").c_str())}).result);
            ASSERT_NE(back, nullptr) << name;
            ASSERT_EQ(ScriptArrayLength(back), ScriptArrayLength(elements)) << name;
            for (uintptr_t i = 0; i < ScriptArrayLength(back); ++i)
                EXPECT_TRUE(SameSlot(klass, ScriptArrayElementAddress(back, i, size), ScriptArrayElementAddress(elements, i, size)))
                    << name << " [" << i << "]";
        }
        EXPECT_EQ(folder.Read("script"), folder.Read("native")) << name;
    }

    // Only a single value may be a bool.
    Vx2Folder folder;
    // A bool is passed by address like the other values. It is left out of the table above because
    // the table also saves arrays.
    bool yes = true;
    EXPECT_EQ(Invoke(GenericMember("Vx2", "Save", {"!!0", kText}, {ScriptGetCorlib().booleanClass}), nullptr, {&yes, S("script?tag=flag")})
                  .raised, "");
    ASSERT_EQ(Vx2::Save(true, "native?tag=flag"), kVx2Ok);
    EXPECT_EQ(folder.Read("script"), folder.Read("native"));
}

// Vx2Data's typed loaders as scripts reach them: generic instance methods
// over a tag.
TEST(Vx2Script, TheLoadedDataIsReadByTagThroughTheGenericLoaders)
{
    Vx2Folder folder;
    const ScriptCorlibClasses& c = ScriptGetCorlib();
    ScriptClass* text = c.stringClass;
    ScriptClass* integer = c.int32Class;
    Vx2::Save(int32_t(42), S("data?tag=answer"));
    Vx2::Save(StringList({"ab", "c"}), S("data?tag=bag"));
    auto* ints = static_cast<ScriptArrayOf<int32_t>*>(ScriptArrayNew(integer, 2));
    ints->Data()[0] = 5;
    ints->Data()[1] = 6;
    Vx2::Save(ints, S("data?tag=ints"));
    const AbcCollections made = AbcCollections::Make(text);
    auto* const queue = made.queue;
    auto* const stack = made.stack;
    auto* const set = made.set;
    Vx2::Save(queue, S("data?tag=queue"));
    Vx2::Save(stack, S("data?tag=stack"));
    Vx2::Save(set, S("data?tag=set"));
    auto* gold = NewOf<ScriptDictionaryOf<ScriptString*, int32_t>>(ScriptGetGenericDictionaryClass(text, integer));
    ScriptString* key = S("z");
    int32_t value = 26;
    ScriptHashedAdd(gold, &key, &value, false);
    Vx2::Save(gold, S("data?tag=gold"));
    // Everything is read into memory here. The loads that follow look in this object and not in
    // the file, and a tag added to it later is seen by them too.
    Vx2ScriptData* data = Vx2::LoadAll(S("data"));
    // A two-dimensional array of objects, as a script adds one: 3 x 2.
    ScriptArray* boxes = ScriptArrayNew2D(c.objectClass, 3, 2);
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 2; ++j)
        {
            // Each cell gets its own boxed number, 0, 1, 10, 11, 20, 21. The whole-file read gives
            // no such array, so the object is given one by hand.
            const int32_t v = 10 * i + j;
            *static_cast<ScriptObject**>(ScriptArray2DAt(boxes, i, j)) = ScriptValueBox(integer, &v);
        }
    data->Add(S("boxes"), boxes);

    auto load = [&](const char* name, std::vector<ScriptClass*> arguments, const char* tag) {
        const ScriptMethod* m = GenericMember("Vx2Data", name, {kText}, std::move(arguments));
        // Expected and not asserted, because GoogleTest's assertions return without a value and
        // cannot be used in a lambda that returns an Outcome.
        EXPECT_NE(m, nullptr) << name;
        return Invoke(m, data, {S(tag)});
    };
    Outcome answer = load("Load", {integer}, "answer");
    ASSERT_NE(answer.result, nullptr) << answer.raised;
    EXPECT_EQ(*static_cast<int32_t*>(ScriptObjectUnbox(answer.result)), 42);
    auto* intsBack = reinterpret_cast<ScriptArrayOf<int32_t>*>(load("LoadArray", {integer}, "ints").result);
    ASSERT_NE(intsBack, nullptr);
    ASSERT_EQ(ScriptArrayLength(intsBack), 2u);
    EXPECT_EQ(intsBack->Data()[1], 6);
    EXPECT_EQ(Strings(reinterpret_cast<ScriptListOf<ScriptString*>*>(load("LoadList", {text}, "bag").result)),
        (std::vector<std::string>{"ab", "c"}));
    ScriptString* front = nullptr;
    auto* queueBack = reinterpret_cast<ScriptQueueOf<ScriptString*>*>(load("LoadQueue", {text}, "queue").result);
    ASSERT_NE(queueBack, nullptr);
    ASSERT_TRUE(ScriptQueuePeek(queueBack, &front));
    EXPECT_EQ(U(front), "a");
    ScriptString* top = nullptr;
    auto* stackBack = reinterpret_cast<ScriptStackOf<ScriptString*>*>(load("LoadStack", {text}, "stack").result);
    ASSERT_NE(stackBack, nullptr);
    ASSERT_TRUE(ScriptStackPeek(stackBack, &top));
    EXPECT_EQ(U(top), "c");
    auto* setBack = reinterpret_cast<ScriptHashSetOf<ScriptString*>*>(load("LoadHashSet", {text}, "set").result);
    ASSERT_NE(setBack, nullptr);
    EXPECT_EQ(SetStrings(setBack), (std::vector<std::string>{"a", "b", "c"}));
    auto* goldBack = reinterpret_cast<ScriptDictionaryOf<ScriptString*, int32_t>*>(load("LoadDictionary", {text, integer}, "gold").result);
    ASSERT_NE(goldBack, nullptr);
    const int32_t at = ScriptHashedFind(goldBack, &key);
    ASSERT_GE(at, 0);
    EXPECT_EQ(*static_cast<int32_t*>(ScriptHashedValueAt(goldBack, at)), 26);
    auto* grid = reinterpret_cast<ScriptArray*>(load("Load2DArray", {integer}, "boxes").result);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(ScriptArrayGetDimensionLength(grid, 0), 3);
    ASSERT_EQ(ScriptArrayGetDimensionLength(grid, 1), 2);
    // An array of objects went in and an array of integers comes out, so the loader makes a new
    // array and unboxes each cell into it.
    EXPECT_EQ(grid->klass, ScriptClassGetArrayClass(integer, 2));
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 2; ++j)
            EXPECT_EQ(*static_cast<int32_t*>(ScriptArray2DAt(grid, i, j)), 10 * i + j) << i << "," << j;

    {
        // An absent tag: the message, then null, or zero for a value.
        LogCapture log;
        Outcome missing = load("Load", {integer}, "missing");
        EXPECT_EQ(missing.raised, "");
        // For a value type the runtime boxes the zero, so the result itself is not null. The list
        // loader gives a real null for the same missing tag.
        ASSERT_NE(missing.result, nullptr);
        EXPECT_EQ(*static_cast<int32_t*>(ScriptObjectUnbox(missing.result)), 0);
        Outcome missingList = load("LoadList", {text}, "missing");
        EXPECT_EQ(missingList.raised, "");
        EXPECT_EQ(missingList.result, nullptr);
        EXPECT_TRUE(log.Contains(
            "This tag does not exist in this data. Please use Vx2Data.Exists beforehand if you are uncertain that a tag exists."));
    }
    LogCapture quiet;
    // Another kind than the loader expects: the runtime's null-reference
    // error; the whole-file read keeps no two-dimensional arrays.
    EXPECT_EQ(load("LoadList", {text}, "stack").raised, "NullReferenceException");
    EXPECT_EQ(load("LoadDictionary", {text, integer}, "bag").raised, "NullReferenceException");
    EXPECT_EQ(load("Load2DArray", {integer}, "ints").raised, "NullReferenceException");
    EXPECT_EQ(load("LoadArray", {integer}, "bag").raised, "NullReferenceException");
    // The tag holds a list, as the loader expects, so the failure comes from the strings in it and
    // is the cast error.
    EXPECT_EQ(load("LoadList", {integer}, "bag").raised, "InvalidCastException");
}

// Vx2Type.GetOrCreate makes a new game object on every call and gives its
// component of the class asked for, adding it when the object has none.
TEST(Vx2Script, GetOrCreateMakesANewGameObjectEachCall)
{
    ScriptImage* engine = ScriptImageFind("TevloEngine");
    ScriptClass* transform = ScriptClassFromName(engine, "TevloEngine", "Transform");
    ASSERT_NE(transform, nullptr);
    const ScriptMethod* getOrCreate = GenericMember("Vx2Type", "GetOrCreate", {}, {transform});
    ASSERT_NE(getOrCreate, nullptr);
    // The method's return type is its type parameter, so closing it over Transform makes it return
    // exactly that class.
    EXPECT_EQ(getOrCreate->returnType.klass, transform);
    Outcome first = Invoke(getOrCreate, nullptr, {nullptr});
    Outcome second = Invoke(getOrCreate, nullptr, {nullptr});
    ASSERT_NE(first.result, nullptr) << first.raised;
    ASSERT_NE(second.result, nullptr) << second.raised;
    EXPECT_EQ(first.result->klass, transform);
    ::Transform& a = ScriptingObjectToObject<::Transform>(first.result);
    ::Transform& b = ScriptingObjectToObject<::Transform>(second.result);
    // The addresses of the two native game objects are compared, because two wrappers alone could
    // still stand for one object.
    EXPECT_NE(&a.GetGameObject(), &b.GetGameObject());
    // The new object had none: one is added.
    ScriptClass* collider = ScriptClassFromName(engine, "TevloEngine", "BoxCollider");
    ASSERT_NE(collider, nullptr);
    Outcome added = Invoke(GenericMember("Vx2Type", "GetOrCreate", {}, {collider}), nullptr, {nullptr});
    ASSERT_NE(added.result, nullptr) << added.raised;
    EXPECT_EQ(added.result->klass, collider);
    EXPECT_NE(&ScriptingObjectToObject<::Component>(added.result).GetGameObject(), &a.GetGameObject());
    // A string class is no component, so the type argument is refused with an argument error.
    EXPECT_EQ(Invoke(GenericMember("Vx2Type", "GetOrCreate", {}, {ScriptGetCorlib().stringClass}), nullptr, {nullptr}).raised,
        "ArgumentException");
}

// The self-assigning loads: a component, and an array of them, filled in
// place from the records stored under the tag.
TEST(Vx2Script, ComponentsAreFilledInPlaceThroughTheGenericLoads)
{
    Vx2Folder folder;
    ScriptImage* engine = ScriptImageFind("TevloEngine");
    ScriptClass* transformClass = ScriptClassFromName(engine, "TevloEngine", "Transform");
    const ScriptMethod* getOrCreate = GenericMember("Vx2Type", "GetOrCreate", {}, {transformClass});
    ASSERT_NE(getOrCreate, nullptr);
    ScriptObject* wrappers[3];
    ::Transform* transforms[3];
    for (int i = 0; i < 3; ++i)
    {
        wrappers[i] = Invoke(getOrCreate, nullptr, {nullptr}).result;
        ASSERT_NE(wrappers[i], nullptr);
        transforms[i] = &ScriptingObjectToObject<::Transform>(wrappers[i]);
        // The three transforms stand at x = 1, 2 and 3, so a position read back later tells which
        // stored record it came from.
        transforms[i]->SetPosition(Vector3f(float(i + 1), 0, 0));
    }
    ASSERT_EQ(Vx2::SaveObject(*transforms[0], "parts?tag=one"), kVx2Ok);
    std::vector<Vx2TransformRecord> records(3);
    // Captures each transform into a plain record. The native save of the array then stores the
    // records in the order 1, 2, 3.
    for (int i = 0; i < 3; ++i)
        Vx2Engine::Capture(*transforms[i], records[size_t(i)]);
    ASSERT_EQ(Vx2::SaveArray(records, "parts?tag=three"), kVx2Ok);
    // All positions go back to zero after saving, so a value other than zero below must have come
    // from a load.
    for (::Transform* t : transforms)
        t->SetPosition(Vector3f(0, 0, 0));

    // No tag manager runs here, so the record's tag is refused in the log.
    LogCapture tagless;
    const ScriptMethod* loadInto = GenericMember("Vx2", "Load", {kText, "!!0"}, {transformClass});
    ASSERT_NE(loadInto, nullptr);
    // The record was taken from the first transform and is loaded into the second. The load fills
    // whichever component is passed in and does not look for the one that was saved.
    EXPECT_EQ(Invoke(loadInto, nullptr, {S("parts?tag=one"), wrappers[1]}).raised, "");
    EXPECT_EQ(transforms[1]->GetPosition().x, 1.0f);
    EXPECT_EQ(Invoke(GenericMember("Vx2", "Load", {kText, "!!0", kSettings}, {transformClass}), nullptr,
                  {S("parts?tag=one"), wrappers[2], Settings()}).raised, "");
    EXPECT_EQ(transforms[2]->GetPosition().x, 1.0f);

    // Two components from a stored array of three: both filled, then the
    // index error.
    auto* two = static_cast<ScriptArrayOf<ScriptObject*>*>(ScriptArrayNew(transformClass, 2));
    // The components are passed in another order than they were saved in. Filling goes by
    // position, so the first record, x = 1, goes to the third transform and the second, x = 2, to
    // the first. The third record has no component left, which is the index error.
    two->Data()[0] = wrappers[2];
    two->Data()[1] = wrappers[0];
    const ScriptMethod* loadArrayInto = GenericMember("Vx2", "LoadArray", {kText, "!!0[]"}, {transformClass});
    ASSERT_NE(loadArrayInto, nullptr);
    EXPECT_EQ(Invoke(loadArrayInto, nullptr, {S("parts?tag=three"), two}).raised, "IndexOutOfRangeException");
    EXPECT_EQ(transforms[2]->GetPosition().x, 1.0f);
    // This transform was at zero until the call that raised, so the 2 shows that the elements
    // before the error are kept and not undone.
    EXPECT_EQ(transforms[0]->GetPosition().x, 2.0f);

    // A component class the library keeps no record of: the message, and
    // nothing read.
    ScriptClass* light = ScriptClassFromName(engine, "TevloEngine", "Light");
    ASSERT_NE(light, nullptr);
    Outcome lamp = Invoke(GenericMember("Vx2Type", "GetOrCreate", {}, {light}), nullptr, {nullptr});
    ASSERT_NE(lamp.result, nullptr) << lamp.raised;
    LogCapture log;
    // A component type without a record is reported in the log and raises nothing, unlike a type
    // that is no component at all.
    EXPECT_EQ(Invoke(GenericMember("Vx2", "Load", {kText, "!!0"}, {light}), nullptr, {S("parts?tag=one"), lamp.result}).raised, "");
    EXPECT_TRUE(log.Contains("Component of type TevloEngine.Lightis not supported by Vaultkeep."));
    // A type argument that is no component: the argument error, and its
    // argument is never taken for a component.
    int32_t number = 5;
    // The integer is passed by address, like any value argument. Treating that address as a
    // component would read unrelated memory, so the type has to be refused before the argument is
    // looked at.
    EXPECT_EQ(Invoke(GenericMember("Vx2", "Load", {kText, "!!0"}, {ScriptGetCorlib().int32Class}), nullptr,
                  {S("parts?tag=one"), &number}).raised, "ArgumentException");
    auto* numbers = static_cast<ScriptArrayOf<int32_t>*>(ScriptArrayNew(ScriptGetCorlib().int32Class, 2));
    EXPECT_EQ(Invoke(GenericMember("Vx2", "LoadArray", {kText, "!!0[]"}, {ScriptGetCorlib().int32Class}), nullptr,
                  {S("parts?tag=three"), numbers}).raised, "ArgumentException");
}
