/*
 * Checks that, once installed from the script manager, the field serialization table holds the
 * same class pointers as the manager's common classes, and that looking up an unknown instance ID
 * gives null.
 */
#include <gtest/gtest.h>
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/FieldSerialization/ScriptFieldCommands.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"

// Script-field serialization takes its classes from the script manager.
TEST(ScriptFieldServices, TheScriptManagerSuppliesClassesAndLookups)
{
    GetTestMonoManager();
    InstallScriptSerializationFromScriptManager();
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    const ScriptSerializationClasses& table = GetScriptSerializationClasses();
    // Two null pointers would also compare equal, so one class is first shown to be there.
    ASSERT_NE(common.monoBehaviour, nullptr);
    EXPECT_EQ(table.monoBehaviour, common.monoBehaviour);
    EXPECT_EQ(table.engineObject, common.engineObject);
    EXPECT_EQ(table.vector3, common.vector3);
    EXPECT_EQ(table.iSerializationCallbackReceiver, common.iSerializationCallbackReceiver);
    EXPECT_EQ(table.systemObject, common.systemObject);
    EXPECT_EQ(ScriptFieldInstanceIDToObject(0, nullptr, 0), nullptr);
    EXPECT_EQ(ScriptFieldInstanceIDToObject(123456, nullptr, 0), nullptr) << "no such object";
}
