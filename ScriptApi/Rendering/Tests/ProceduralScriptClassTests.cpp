// The procedural classes of "TevloEngine.dll": found by name, derived from
// the classes scripts reach them through, and the managed class of the
// engine's procedural objects.
#include <gtest/gtest.h>
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "ScriptApi/Rendering/ProceduralScriptClasses.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"

TEST(ProceduralScriptClasses, EachDerivesFromItsBaseAndNamesItsEngineClass)
{
    struct Case
    {
        const char* name;
        const char* base;
        int classID;
    };
    const Case cases[] = {
        {"ProceduralMaterial", "Material", 185},
        {"ProceduralTexture", "Texture", 186},
        {"SubstanceArchive", "Object", 184},
    };
    for (const Case& c : cases)
    {
        ScriptingClassPtr klass = GetTestClass("TevloEngine", c.name);
        ASSERT_NE(klass, nullptr) << c.name;
        EXPECT_TRUE(ScriptingClassIsSubclassOf(klass, GetTestClass("TevloEngine", c.base))) << c.name;
        EXPECT_EQ(ClassIDToScriptingClass(c.classID), klass) << c.name;
    }
    EXPECT_NE(GetCommonScriptingClasses().proceduralPropertyDescription, nullptr);
    EXPECT_EQ(GetCommonScriptingClasses().proceduralPropertyDescription, GetTestClass("TevloEngine", "ProceduralPropertyDescription"));
}
