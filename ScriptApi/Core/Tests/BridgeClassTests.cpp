/*
 * Checks that the scripting bridge supplies the implementations of its engine classes and that
 * this can happen just once. The first test compares class records with the expected factories,
 * sizes and bases; the second registers again and expects log messages and unchanged records.
 */
#include <gtest/gtest.h>
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingBridge.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Objects/BaseObject.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Comparing the factory's address and the size with those of T shows that the record belongs to
// this very C++ type, which the name alone would not.
template<class T>
void ExpectRecordedImplementation(const char* name, int baseClassID)
{
    SCOPED_TRACE(name);
    const ClassRecord* record = Object::GetClassRecord(T::kClassID);
    ASSERT_NE(record, nullptr);
    // Identity from the built-in row, code from the bridge's record.
    EXPECT_STREQ(record->name, name);
    ASSERT_NE(record->base, nullptr);
    EXPECT_EQ(record->base->classID, baseClassID);
    EXPECT_EQ(record->factory, &ProduceObjectOfClass<T>);
    EXPECT_EQ(record->size, int(sizeof(T)));
    EXPECT_FALSE(record->isAbstract);
}
} // namespace

TEST(BridgeClasses, TablesHoldTheBridgesOwnFactoriesAndSizes)
{
    ExpectRecordedImplementation<TextAsset>("TextAsset", NamedObject::kClassID);
    ExpectRecordedImplementation<MonoScript>("MonoScript", TextAsset::kClassID);
    ExpectRecordedImplementation<MonoManager>("MonoManager", GlobalGameManager::kClassID);
    ExpectRecordedImplementation<MonoBehaviour>("MonoBehaviour", Behaviour::kClassID);

    // Goes through the factory by class ID, and the cast confirms the type of what it made.
    Object* script = Object::Produce(MonoScript::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    EXPECT_NE(dynamic_cast<MonoScript*>(script), nullptr);
    Object::DestroyImmediate(script);
}

TEST(BridgeClasses, RecordsAfterTheTablesAreBuiltAreRefusedAndChangeNothing)
{
    // Copied by value: through a pointer, both sides of the comparison below would read the same
    // record.
    const ClassRecord before = *Object::GetClassRecord(TextAsset::kClassID);
    LogCapture log;
    RegisterScriptingEngineClasses();
    EXPECT_TRUE(log.Contains("The class TextAsset got its implementation after the class tables were built"));
    EXPECT_TRUE(log.Contains("The class MonoBehaviour got its implementation after the class tables were built"));
    const ClassRecord* after = Object::GetClassRecord(TextAsset::kClassID);
    EXPECT_EQ(after->factory, before.factory);
    EXPECT_EQ(after->size, before.size);
}
