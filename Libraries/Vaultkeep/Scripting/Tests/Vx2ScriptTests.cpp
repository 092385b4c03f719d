#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Libraries/Vaultkeep/Scripting/Vx2Script.h"
#include "Libraries/Vaultkeep/Tests/Vx2TestSupport.h"
#include "Tools/ScriptTestSupport/ScriptTestStartup.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
struct ScriptEnvironment : testing::Environment
{
    void SetUp() override
    {
        std::string error;
        ASSERT_NE(StartScriptBridgeForTests(nullptr, 0, error), nullptr) << error;
        ASSERT_NE(RegisterVaultkeepAssembly(), nullptr);
    }
};
const testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new ScriptEnvironment);

ScriptString* S(const char* text) { return ScriptStringNew(text); }
std::string U(ScriptString* s) { return ScriptStringToUtf8(s).c_str(); }

ScriptListOf<ScriptString*>* StringList(const std::vector<std::string>& items)
{
    auto* list = static_cast<ScriptListOf<ScriptString*>*>(ScriptCollectionNew(ScriptGetGenericListClass(ScriptGetCorlib().stringClass)));
    ScriptMethod* add = ScriptClassFindMethod(list->klass, "Add", 1, 0);
    for (const std::string& item : items)
    {
        void* args[] = {S(item.c_str())};
        ScriptObject* exception = nullptr;
        ScriptRuntimeInvoke(add, list, args, &exception);
    }
    return list;
}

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
    try
    {
        call();
    }
    catch (const ScriptException& e)
    {
        return {e.Get()->klass->name.c_str(), ScriptExceptionGetMessage(e.Get()).c_str()};
    }
    return {"", ""};
}
} // namespace

TEST(Vx2Script, TheGamesListsOfStringsGoToTheirOwnFilesAndComeBack)
{
    Vx2Folder folder;
    const std::vector<std::string> bag = {"hood", "2", "3", "14", "0", "staff", "1", "1", "9", "1"};
    Vx2::Save(StringList(bag), S("playerInventory"));
    EXPECT_EQ(Strings(Vx2::LoadList<ScriptString*>(S("playerInventory"))), bag);
    // The same bytes as the native library writes for the same list.
    std::vector<std::string> native(bag.begin(), bag.end());
    ASSERT_EQ(Vx2::SaveList(native, "nativeInventory"), kVx2Ok);
    EXPECT_EQ(folder.Read("playerInventory"), folder.Read("nativeInventory"));
    // Saving again replaces the list.
    Vx2::Save(StringList({"robe"}), S("playerInventory"));
    EXPECT_EQ(Strings(Vx2::LoadList<ScriptString*>(S("playerInventory"))), std::vector<std::string>{"robe"});
    EXPECT_TRUE(Vx2::Exists(S("playerInventory")));
    Vx2::Delete(S("playerInventory"));
    EXPECT_FALSE(Vx2::Exists(S("playerInventory")));
}

TEST(Vx2Script, EveryKindRoundTripsInItsOrder)
{
    Vx2Folder folder;
    const ScriptCorlibClasses& c = ScriptGetCorlib();

    auto* ints = static_cast<ScriptArrayOf<int32_t>*>(ScriptArrayNew(c.int32Class, 3));
    ints->Data()[0] = -5;
    ints->Data()[2] = 7;
    Vx2::Save(ints, S("save?tag=ints"));
    ScriptArrayOf<int32_t>* intsBack = Vx2::LoadArray<int32_t>(S("save?tag=ints"));
    ASSERT_EQ(ScriptArrayLength(intsBack), 3u);
    EXPECT_EQ(intsBack->Data()[0], -5);
    EXPECT_EQ(intsBack->Data()[2], 7);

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
        ScriptString* s = S(t);
        ScriptHashedAdd(set, &s, nullptr, false);
    }
    Vx2::Save(set, S("save?tag=set"));
    ScriptHashSetOf<ScriptString*>* setBack = Vx2::LoadHashSet<ScriptString*>(S("save?tag=set"));
    std::vector<std::string> setOrder;
    for (int32_t e = ScriptHashedNextEntry(setBack, 0); e >= 0; e = ScriptHashedNextEntry(setBack, e + 1))
        setOrder.push_back(U(*static_cast<ScriptString**>(ScriptHashedKeyAt(setBack, e))));
    EXPECT_EQ(setOrder, (std::vector<std::string>{"b", "a", "c"}));

    auto* queue = static_cast<ScriptQueueOf<int32_t>*>(ScriptCollectionNew(ScriptGetGenericQueueClass(c.int32Class)));
    for (int32_t v : {1, 2, 3})
        ScriptQueueEnqueue(queue, &v);
    ScriptQueueDequeue(queue, nullptr);
    Vx2::Save(queue, S("save?tag=queue"));
    ScriptQueueOf<int32_t>* queueBack = Vx2::LoadQueue<int32_t>(S("save?tag=queue"));
    int32_t front = 0;
    ASSERT_TRUE(ScriptQueuePeek(queueBack, &front));
    EXPECT_EQ(front, 2);
    EXPECT_EQ(ScriptCollectionCount(queueBack), 2);

    auto* stack = static_cast<ScriptStackOf<ScriptString*>*>(ScriptCollectionNew(ScriptGetGenericStackClass(c.stringClass)));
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
    ASSERT_EQ(ScriptArrayLength(tags), 8u);
    EXPECT_EQ(U(tags->Data()[0]), "answer");
    EXPECT_EQ(U(tags->Data()[7]), "ints");
}

TEST(Vx2Script, FailuresReachTheScriptAsItsExceptions)
{
    Vx2Folder folder;
    {
        LogCapture log;
        auto raised = Raised([] { Vx2::LoadList<ScriptString*>(S("neverSaved")); });
        EXPECT_EQ(raised.first, "FileNotFoundException");
        EXPECT_TRUE(log.Contains("Vaultkeep 2 Error: The data, tag, file or folder you are looking for does not exist."));
    }
    // Bytes that are not in the format.
    auto* junk = static_cast<ScriptArrayOf<uint8_t>*>(ScriptArrayNew(ScriptGetCorlib().byteClass, 4));
    junk->Data()[0] = 7;
    Vx2::SaveRaw(junk, S("junk"));
    auto raised = Raised([] { Vx2::LoadList<ScriptString*>(S("junk")); });
    EXPECT_EQ(raised.first, "Vx2InvalidDataException");
    EXPECT_EQ(raised.second, kVx2InvalidDataMessage);
    // A list of one type loaded as another.
    Vx2::Save(StringList({"x"}), S("strings"));
    EXPECT_EQ(Raised([] { Vx2::LoadList<int32_t>(S("strings")); }).first, "InvalidCastException");
    // No identifier or no value at all.
    EXPECT_EQ(Raised([] { Vx2::LoadList<ScriptString*>(nullptr); }).first, "NullReferenceException");
    EXPECT_EQ(Raised([] { Vx2::Save(static_cast<ScriptListOf<ScriptString*>*>(nullptr), S("x")); }).first, "NullReferenceException");
    // Raw bytes come back as they went.
    ScriptArrayOf<uint8_t>* back = Vx2::LoadRaw(S("junk"));
    ASSERT_EQ(ScriptArrayLength(back), 4u);
    EXPECT_EQ(back->Data()[0], 7);
}
