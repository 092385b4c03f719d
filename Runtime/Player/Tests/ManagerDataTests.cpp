// The managers as the data builder writes them into "mainData" and the
// serialized-file reader reads them back.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Player/Tests/PlayerTestFixture.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Returns a path under the test root that carries the process ID, so that two runs at once do not
// write into the same folder. Only the root is created here, and an mkdir that fails because it
// already exists does no harm. The folder itself is left to the builder.
std::string TempFolder(const char* name)
{
    const char* root = std::getenv("TEVLO_TEST_TMP");
    std::string folder = root != nullptr ? root : "/tmp";
    ::mkdir(folder.c_str(), 0755);
    folder += "/player-" + std::to_string(::getpid()) + "-" + name;
    return folder;
}

// Walks the object table of the file and reads the first object whose class matches. A null result
// means that the file holds no such object or that the read produced none. The caller has to
// destroy what it gets.
Object* ReadClass(SerializedFile& file, int classID)
{
    for (const SerializedObjectInfo& info : file.GetObjects())
    {
        if (file.GetClassIDOfObject(info.localIdentifier) != classID)
            continue;
        Object* object = nullptr;
        file.ReadObject(info.localIdentifier, 0, kCreateObjectDefault, false, nullptr, object);
        return object;
    }
    return nullptr;
}
}

// Reads the default data back and compares it with what the constructors produce, so a field that
// is written and read differently shows up as a changed default.
TEST(ManagerData, DefaultMainDataHoldsBothManagers)
{
    EnsurePlayerTestClasses();
    std::string folder = TempFolder("default");
    ASSERT_TRUE(BuildDefaultDataFolder(folder));
    SerializedFile file;
    ASSERT_TRUE(file.InitializeRead(folder + "/mainData", ResourceImageGroup(), kSerializedFileBlockSize,
        kSerializedFileBlockCount, 0));

    // The capture starts just before the two reads, so the zero count covers reading both managers
    // and not the build of the folder.
    LogCapture log;
    Object* time = ReadClass(file, TimeManager::kClassID);
    Object* input = ReadClass(file, InputManager::kClassID);
    EXPECT_EQ(log.Count(), 0u);
    ASSERT_NE(time, nullptr);
    ASSERT_NE(input, nullptr);
    // Exact comparison of floats is right here, because a binary round trip must keep the bits of
    // the value.
    EXPECT_EQ(static_cast<TimeManager*>(time)->GetFixedDeltaTime(), 0.02f);
    EXPECT_EQ(static_cast<TimeManager*>(time)->GetMaximumDeltaTime(), 0.333333343f);
    EXPECT_EQ(static_cast<TimeManager*>(time)->GetTimeScale(), 1.0f);

    // A fresh manager supplies the expected axes, so the test needs no second copy of the default
    // table.
    InputManager defaults(kMemBaseObject, kCreateObjectDefault);
    const std::vector<InputAxis>& read = static_cast<InputManager*>(input)->GetAxes();
    // The sizes must agree before the loop, which indexes both lists with the same i.
    ASSERT_EQ(read.size(), defaults.GetAxes().size());
    for (size_t i = 0; i < read.size(); ++i)
    {
        const InputAxis& a = read[i];
        const InputAxis& b = defaults.GetAxes()[i];
        EXPECT_EQ(a.m_Name, b.m_Name);
        EXPECT_EQ(a.positiveButton, b.positiveButton) << a.m_Name;
        EXPECT_EQ(a.negativeButton, b.negativeButton);
        EXPECT_EQ(a.altPositiveButton, b.altPositiveButton);
        EXPECT_EQ(a.altNegativeButton, b.altNegativeButton);
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.axis, b.axis);
        EXPECT_EQ(a.gravity, b.gravity);
        EXPECT_EQ(a.dead, b.dead);
        EXPECT_EQ(a.sensitivity, b.sensitivity);
        EXPECT_EQ(a.snap, b.snap);
        EXPECT_EQ(a.invert, b.invert);
    }
    Object::DestroyImmediate(time);
    Object::DestroyImmediate(input);
}

TEST(ManagerData, ChangedSettingsSurviveTheRoundTrip)
{
    EnsurePlayerTestClasses();
    DataFolderBuilder builder;
    TimeManager* time = builder.Create<TimeManager>("mainData");
    InputManager* input = builder.Create<InputManager>("mainData");
    ASSERT_NE(time, nullptr);
    ASSERT_NE(input, nullptr);
    time->SetTimeScale(0.5f);
    // The axis is made from key names but stores codes, and the codes are what the file must bring
    // back.
    InputAxis look = InputAxis::MakeKeyAxis("Look", "page up", "page down", "joystick 3 button 7", "mouse 4");
    look.joyNum = 3;
    look.invert = true;
    // The new axis goes behind the default ones, which is why the checks below look at the back of
    // the list.
    input->GetAxes().push_back(look);

    std::string folder = TempFolder("changed");
    ASSERT_TRUE(builder.WriteFolder(folder));
    SerializedFile file;
    ASSERT_TRUE(file.InitializeRead(folder + "/mainData", ResourceImageGroup(), kSerializedFileBlockSize,
        kSerializedFileBlockCount, 0));
    Object* readTime = ReadClass(file, TimeManager::kClassID);
    Object* readInput = ReadClass(file, InputManager::kClassID);
    ASSERT_NE(readTime, nullptr);
    ASSERT_NE(readInput, nullptr);
    EXPECT_EQ(static_cast<TimeManager*>(readTime)->GetTimeScale(), 0.5f);
    const std::vector<InputAxis>& axes = static_cast<InputManager*>(readInput)->GetAxes();
    // The defaults make 18 axes, and the one added above makes 19. A smaller count would mean that
    // reading lost axes, a larger one that it appended to the defaults of the new object.
    ASSERT_EQ(axes.size(), 19u);
    EXPECT_EQ(axes.back().m_Name, "Look");
    EXPECT_EQ(axes.back().positiveButton, 280);
    EXPECT_EQ(axes.back().negativeButton, 281);
    // The code for "joystick 3 button 7" is 330 + 60 + 7 = 397, where 60 is the share of joystick
    // 3 and 7 the button.
    EXPECT_EQ(axes.back().altPositiveButton, 330 + 60 + 7);
    EXPECT_EQ(axes.back().altNegativeButton, 327);
    EXPECT_EQ(axes.back().joyNum, 3);
    EXPECT_TRUE(axes.back().invert);
    // Only the objects read back are destroyed here. The ones made by the builder are left to it.
    Object::DestroyImmediate(readTime);
    Object::DestroyImmediate(readInput);
}
