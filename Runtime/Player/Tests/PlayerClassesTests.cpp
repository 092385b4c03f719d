/*
 * Checks that the class factory creates the real time and input managers with the right name, base
 * class and size, and that registering the implementations again after the class tables exist is
 * reported for both.
 */
#include <gtest/gtest.h>
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Player/Tests/PlayerTestFixture.h"
#include "Tools/TestMain/LogCapture.h"

TEST(PlayerClasses, FactoryMakesTheRealManagers)
{
    EnsurePlayerTestClasses();
    Object* time = Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    Object* input = Object::Produce(InputManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    EXPECT_NE(dynamic_cast<TimeManager*>(time), nullptr);
    EXPECT_NE(dynamic_cast<InputManager*>(input), nullptr);
    EXPECT_STREQ(time->GetName(), "TimeManager");
    EXPECT_STREQ(input->GetName(), "InputManager");
    EXPECT_EQ(Object::GetSuperClassID(TimeManager::kClassID), GlobalGameManager::kClassID);
    EXPECT_EQ(Object::GetSuperClassID(InputManager::kClassID), GlobalGameManager::kClassID);
    // The recorded size must be that of the full class and not of a base or placeholder, as it
    // describes the object the factory makes.
    EXPECT_EQ(Object::GetClassRecord(InputManager::kClassID)->size, int(sizeof(InputManager)));
    Object::DestroyImmediate(time);
    Object::DestroyImmediate(input);

    // Too late once the tables exist: reported, and the table is left alone.
    LogCapture log;
    // The managers were already produced above, so the tables are certain to exist by now.
    RegisterPlayerClasses();
    EXPECT_TRUE(log.Contains("The class TimeManager got its implementation after the class tables were built"));
    EXPECT_TRUE(log.Contains("The class InputManager got its implementation after the class tables were built"));
}
