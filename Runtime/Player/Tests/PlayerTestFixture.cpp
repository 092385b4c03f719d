#include "Runtime/Player/Tests/PlayerTestFixture.h"
#include <gtest/gtest.h>
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/PlayerClasses.h"

void EnsurePlayerTestClasses()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    RegisterPlayerClasses();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    Object::InitializeAllClasses();
    InitializeManagerTable();
}

namespace
{
// Every test of this binary sees the player's classes, also tests that only
// build the class tables for objects of their own.
class PlayerClassesEnvironment : public testing::Environment
{
public:
    void SetUp() override { EnsurePlayerTestClasses(); }
};

testing::Environment* const g_PlayerClasses = testing::AddGlobalTestEnvironment(new PlayerClassesEnvironment);
}
