#include "Runtime/Player/Tests/PlayerTestFixture.h"
#include <gtest/gtest.h>
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/ScreenManager.h"

void EnsurePlayerTestClasses()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    // The engine starts as the player starts it; the player's own start in a
    // test then finds it running.
    InstallPlayerEngineServices();
    RegisterPlayerClasses();
    InitializeEngineWithoutGraphics();
}

ScopedScreenManager::ScopedScreenManager() : m_Created(GetScreenManagerPtr() == nullptr)
{
    InitializeScreenManager();
}

ScopedScreenManager::~ScopedScreenManager()
{
    if (m_Created)
        ReleaseScreenManager();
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
