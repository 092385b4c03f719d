#include "Runtime/Player/Tests/PlayerTestFixture.h"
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
