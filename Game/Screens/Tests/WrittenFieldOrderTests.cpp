#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Game/GameAssembly.h"
#include "Tools/DataBuilder/Game/GameDataBuilder.h"

// The data builder writes each class's fields in the order the class
// registers them (the serialized order), every serialized field included.
TEST(GameDataFields, WrittenInTheRegisteredOrder)
{
    ScriptImage* image = RegisterGameAssembly();
    ASSERT_NE(image, nullptr);
    for (const auto& written : GameData::WrittenFieldLists())
    {
        ScriptClass* klass = ScriptClassFromName(image, "", written.first.c_str());
        ASSERT_NE(klass, nullptr) << written.first;
        std::vector<std::string> registered;
        for (size_t i = 0; i < klass->fields.size(); ++i)
        {
            const ScriptField* field = klass->fields[i];
            if ((field->flags & (kScriptFieldStatic | kScriptFieldNotSerialized)) == 0)
                registered.push_back(field->name.c_str());
        }
        EXPECT_EQ(written.second, registered) << written.first;
    }
}
