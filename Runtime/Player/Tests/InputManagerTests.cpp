/*
 * Checks the key name table, the default axes, how axis values and button states change from frame
 * to frame, and the saved form of the manager, including damaged data. A test sets raw state such
 * as keys, controller positions or mouse deltas, lets ProcessInput turn it into axis values, and
 * then queries by name or code. InputEndFrame closes a frame and ends the down and up states, so
 * its place relative to the queries matters. GetAxes gives the live list, which tests change
 * directly, and several axes in it may share a name.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Player/Tests/PlayerTestFixture.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Transfer/TypeTree.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
class InputManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsurePlayerTestClasses();
        input = static_cast<InputManager*>(Object::Produce(InputManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(input, nullptr);
    }
    void TearDown() override { Object::DestroyImmediate(input); }

    // ProcessInput moves the axes by dt, then InputEndFrame ends the one-frame key states. A key
    // pressed before the call therefore reads held afterwards, but no longer newly down. Five
    // frames at the default dt make 0.1 seconds.
    void Frames(int count, float dt = 0.02f)
    {
        for (int i = 0; i < count; ++i)
        {
            input->ProcessInput(dt);
            input->InputEndFrame();
        }
    }
    // Key names are case-sensitive, and an unknown one gives code 0. No axis reacts to that code,
    // so a misspelt key shows up as a failed check.
    void Press(const char* key) { input->SetKeyState(StringToKeyCode(key), true); }
    void Release(const char* key) { input->SetKeyState(StringToKeyCode(key), false); }

    InputManager* input = nullptr;
};

// Index of the n-th axis with that name.
InputAxis& AxisNamed(InputManager& input, const char* name, int n = 0)
{
    // n goes down only on a name match, because && stops at a false left side. In the default
    // list, "Horizontal" with n = 1 passes over index 0 and returns index 9, the controller axis.
    for (InputAxis& axis : input.GetAxes())
        if (axis.m_Name == name && n-- == 0)
            return axis;
    // Static, because a reference is returned. A name that is not found gives this one shared
    // axis, and anything written to it stays there for later calls.
    static InputAxis none;
    return none;
}
}

TEST(KeyNames, TableLookups)
{
    EnsurePlayerTestClasses();
    struct Case
    {
        const char* name;
        int code;
    };
    // Code 0 means no key. The numbered controllers follow one another in steps of 20: joystick 11
    // button 19 is 350 + 10 * 20 + 19 = 569. Names have to match exactly, so "Space" is unknown
    // although "space" is a key.
    const Case cases[] = {
        {"space", 32}, {"backspace", 8}, {"!", 33}, {"@", 64}, {"[", 91}, {"z", 122}, {"delete", 127},
        {"world 0", 160}, {"world 95", 255}, {"[0]", 256}, {"[+]", 270}, {"enter", 271}, {"page down", 281},
        {"f1", 282}, {"f15", 296}, {"numlock", 300}, {"undo", 322}, {"mouse 0", 323}, {"mouse 6", 329},
        {"joystick button 0", 330}, {"joystick button 19", 349}, {"joystick 1 button 0", 350},
        {"joystick 11 button 19", 569}, {"Space", 0}, {"%", 0}, {"", 0}, {"A", 0}, {"joystick 12 button 0", 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(StringToKeyCode(c.name), c.code) << c.name;
        // Names that give 0 cannot be translated back, since code 0 has no name of its own.
        if (c.code != 0)
        {
            EXPECT_EQ(KeyToString(c.code), c.name);
        }
    }
    EXPECT_EQ(KeyToString(37), "");
    EXPECT_EQ(KeyToString(570), "");
    EXPECT_EQ(KeyToString(0), "");
    EXPECT_EQ(KeyToString(-1), "");

    // Walks the table the other way. A named code has to lead back to itself, which fails if two
    // codes share a name. The loop passes over empty names, so the final count is what catches a
    // name that has vanished.
    int named = 0;
    for (int code = 0; code < kKeyCodeCount; ++code)
    {
        std::string name = KeyToString(code);
        if (name.empty())
            continue;
        ++named;
        EXPECT_EQ(StringToKeyCode(name), code) << name;
    }
    EXPECT_EQ(named, 478);
}

TEST_F(InputManagerTest, DefaultAxisList)
{
    const char* names[] = {"Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Mouse X", "Mouse Y",
        "Mouse ScrollWheel", "Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Submit", "Submit", "Cancel"};
    // The size is checked first because the loop indexes 18 entries. Some names occur twice, such
    // as Horizontal at 0 for keys and at 9 for a controller, and a query by name combines them.
    ASSERT_EQ(input->GetAxes().size(), 18u);
    for (size_t i = 0; i < 18; ++i)
        EXPECT_EQ(input->GetAxes()[i].m_Name, names[i]);
    const InputAxis& horizontal = input->GetAxes()[0];
    EXPECT_EQ(horizontal.positiveButton, 275);
    EXPECT_EQ(horizontal.negativeButton, 276);
    EXPECT_EQ(horizontal.altPositiveButton, StringToKeyCode("d"));
    EXPECT_EQ(horizontal.altNegativeButton, StringToKeyCode("a"));
    EXPECT_TRUE(horizontal.snap);
    // Jump has no alternative button, which is stored as code 0.
    EXPECT_EQ(input->GetAxes()[5].altPositiveButton, 0);
    // The literal is the float nearest to 0.19, written with nine digits, so the exact comparison
    // holds.
    EXPECT_EQ(input->GetAxes()[9].dead, 0.189999998f);
    EXPECT_TRUE(input->GetAxes()[10].invert);
    EXPECT_EQ(input->GetAxes()[6].dead, 0.0f);
    EXPECT_EQ(InputAxis().dead, 0.00100000005f);
    EXPECT_EQ(InputAxis().sensitivity, 0.100000001f);
    EXPECT_TRUE(input->GetSimulateMouseWithTouches());
    EXPECT_FALSE(input->ShouldQuit());
}

TEST_F(InputManagerTest, KeyAxisRisesFallsAndSnaps)
{
    Press("d");
    // Horizontal moves by 3 per second, so five frames of 0.02 give 3 * 0.1 = 0.3. After the
    // release it falls at the same rate: four frames leave 0.06, and the fifth reaches 0.
    Frames(5);
    EXPECT_NEAR(input->GetAxis("Horizontal"), 0.3f, 1e-6);
    // The raw value skips the gradual rise and is at its full size while the key is held.
    EXPECT_EQ(input->GetAxisRaw("Horizontal"), 1.0f);
    Release("d");
    Frames(4);
    EXPECT_GT(input->GetAxis("Horizontal"), 0.0f);
    Frames(1);
    EXPECT_NEAR(input->GetAxis("Horizontal"), 0.0f, 1e-6);

    Press("d");
    Frames(5);
    Release("d");
    Press("a");
    Frames(1);
    EXPECT_EQ(AxisNamed(*input, "Horizontal").value, 0.0f);  // snapped before moving
    // The frame before was spent on going from 0.3 to 0. This one makes the first step in the new
    // direction, 3 * 0.02 = 0.06.
    Frames(1);
    EXPECT_NEAR(input->GetAxis("Horizontal"), -0.06f, 1e-6);
    EXPECT_EQ(input->GetAxisRaw("Horizontal"), -1.0f);
}

TEST_F(InputManagerTest, OppositeKeysTogetherHoldTheValue)
{
    Press("right");
    Frames(3);
    float held = input->GetAxis("Horizontal");
    Press("left");
    // The two directions cancel, and the value neither rises nor falls back towards zero. It has
    // to stay exactly as it was, at about 0.18, so the comparison has no tolerance.
    Frames(3);
    EXPECT_EQ(input->GetAxis("Horizontal"), held);
    EXPECT_EQ(input->GetAxisRaw("Horizontal"), 0.0f);
}

TEST_F(InputManagerTest, ButtonsReadFromTheirFirstFrame)
{
    Press("left ctrl");
    input->ProcessInput(0.02f);
    // A button axis covers its full range in one step of 0.02, where a key axis such as Horizontal
    // gains only 0.06.
    EXPECT_EQ(input->GetAxis("Fire1"), 1.0f);
    EXPECT_TRUE(input->GetButton("Fire1"));
    EXPECT_TRUE(input->GetButtonDown("Fire1"));
    // Ends the down state although the key is still held, so the next frame reads held but not
    // newly down.
    input->InputEndFrame();
    input->ProcessInput(0.02f);
    EXPECT_TRUE(input->GetButton("Fire1"));
    EXPECT_FALSE(input->GetButtonDown("Fire1"));
    EXPECT_FALSE(input->GetButton("Unknown axis"));
    EXPECT_FALSE(input->GetButtonDown(""));
    EXPECT_EQ(input->GetAxis("Unknown axis"), 0.0f);
    EXPECT_EQ(input->GetAxis("Fire"), 0.0f);  // a prefix is not the name
}

TEST_F(InputManagerTest, ButtonDownCountsOnlyKeyAxes)
{
    InputAxis mouseButton = InputAxis::MakeButton("Tap", "mouse 0", nullptr);
    // Changing the type keeps the bound button. GetButton still finds its key held, while
    // GetButtonDown passes over an axis that is not of the key type. No ProcessInput is needed,
    // because both read key states and not the axis value.
    mouseButton.type = kMouseMovement;
    input->GetAxes().push_back(mouseButton);
    input->SetKeyState(kMouseButtonKeyCode, true);
    EXPECT_TRUE(input->GetButton("Tap"));
    EXPECT_FALSE(input->GetButtonDown("Tap"));
}

TEST_F(InputManagerTest, UnassignedButtonsNeverReadHeld)
{
    // A host key without a name arrives as code 0.
    input->SetKeyState(0, true);
    input->ProcessInput(0.02f);
    EXPECT_FALSE(input->GetButton("Jump"));
    EXPECT_FALSE(input->GetButtonDown("Jump"));
    EXPECT_EQ(input->GetAxis("Jump"), 0.0f);
}

TEST_F(InputManagerTest, ControllerAxesApplyDeadZoneAndInversion)
{
    struct Case
    {
        float raw;
        float horizontal;
    };
    // Beyond the dead zone of 0.19, the rest of the range is stretched to reach 1: (0.595 - 0.19)
    // / (1 - 0.19) = 0.405 / 0.81 = 0.5. A position right at the edge still gives 0, and 1.2 is
    // cut to 1.
    const Case cases[] = {{0.1f, 0.0f}, {0.19f, 0.0f}, {0.595f, 0.5f}, {-0.595f, -0.5f}, {1.2f, 1.0f}, {-3.0f, -1.0f}};
    for (const Case& c : cases)
    {
        input->SetJoystickPosition(1, 0, c.raw);
        input->SetJoystickPosition(1, 1, c.raw);
        input->ProcessInput(0.02f);
        EXPECT_NEAR(AxisNamed(*input, "Horizontal", 1).value, c.horizontal, 1e-6) << c.raw;
        EXPECT_NEAR(AxisNamed(*input, "Vertical", 1).value, -c.horizontal, 1e-6) << c.raw;
        // rawValue is inverted like value but has neither dead zone nor limit: a position of -3
        // gives 3.
        EXPECT_NEAR(AxisNamed(*input, "Vertical", 1).rawValue, -c.raw, 1e-6) << c.raw;
    }
    // Raw queries of a controller axis read its value.
    input->SetJoystickPosition(1, 1, 0.595f);
    input->ProcessInput(0.02f);
    // The result is -0.5 and not -0.595, so this query includes the dead zone that the rawValue
    // field leaves out.
    EXPECT_NEAR(input->GetAxisRaw("Vertical"), -0.5f, 1e-6);
}

TEST_F(InputManagerTest, AxesSharingANameGiveTheLargestMagnitude)
{
    Press("d");
    Frames(5);
    input->SetJoystickPosition(2, 0, -0.595f);
    // A step of 0 leaves the key axis at 0.3, while the controller axis takes over its new
    // position regardless of time. The position was set on controller 2 and still reaches the
    // default axis, through the row that combines the controllers.
    input->ProcessInput(0.0f);
    EXPECT_NEAR(AxisNamed(*input, "Horizontal").value, 0.3f, 1e-6);
    // Size alone decides and the sign is kept, so -0.5 wins over 0.3.
    EXPECT_NEAR(input->GetAxis("Horizontal"), -0.5f, 1e-6);

    // Equal magnitudes: the earlier axis wins.
    float controller = AxisNamed(*input, "Horizontal", 1).value;
    // The key axis now holds 0.5 against the controller's -0.5, so the sign of the result tells
    // which of the two was taken.
    AxisNamed(*input, "Horizontal").value = -controller;
    EXPECT_EQ(input->GetAxis("Horizontal"), -controller);
}

// Queries by name go through an index of the list; every way the list
// changes must reach it.
TEST_F(InputManagerTest, NameQueriesFollowChangesToTheList)
{
    Press("space");
    Frames(1);
    EXPECT_TRUE(input->GetButton("Jump"));
    EXPECT_FALSE(input->GetButton("Leap"));

    // Renamed through the list.
    for (InputAxis& axis : input->GetAxes())
        if (axis.m_Name == "Jump")
            axis.m_Name = "Leap";
    // The rename was made through the list's reference, without a call that tells the manager. An
    // index built by the queries above has to be found out of date here.
    EXPECT_FALSE(input->GetButton("Jump"));
    EXPECT_TRUE(input->GetButton("Leap"));

    // Added: many axes of one name and many of others, so names share index
    // runs and probe past each other.
    std::vector<InputAxis>& axes = input->GetAxes();
    // The axes called "Extra 8" are those with i = 8, 105, 202 and 299, and only the last is bound
    // to f5. The query has to look at all four and must not stop at the first name that matches.
    for (int i = 0; i < 300; ++i)
        axes.push_back(InputAxis::MakeButton(("Extra " + std::to_string(i % 97)).c_str(), i == 299 ? "f5" : "f1", nullptr));
    Press("f5");
    Frames(1);
    EXPECT_TRUE(input->GetButton("Extra 8")); // 299 % 97
    EXPECT_FALSE(input->GetButton("Extra 9"));
    EXPECT_FALSE(input->GetButton("Extra"));
    EXPECT_TRUE(input->GetButton("Leap"));

    // Cleared, then read back from the saved form.
    ByteVector saved;
    WriteObjectToBuffer(*input, saved, 0);
    input->GetAxes().clear();
    EXPECT_FALSE(input->GetButton("Leap"));
    EXPECT_EQ(input->GetAxis("Horizontal"), 0.0f);
    // The saved form holds the renamed axes, so Leap returns and not the default Jump. Reading
    // replaces the axes but not the key states: space and f5 are still held for the two checks
    // below.
    ReadObjectFromBuffer(*input, saved, 0);
    EXPECT_TRUE(input->GetButton("Leap"));
    EXPECT_TRUE(input->GetButton("Extra 8"));

    // Reset brings back the default names.
    input->Reset();
    EXPECT_FALSE(input->GetButton("Leap"));
    // True without a new press, because space is still held from the start of the test. Reset
    // replaces the list but leaves the keys alone.
    EXPECT_TRUE(input->GetButton("Jump"));
}

TEST_F(InputManagerTest, AnyControllerRowHoldsTheLargestValue)
{
    input->SetJoystickPosition(0, 3, 0.9f);  // lost: row 0 is rebuilt
    input->SetJoystickPosition(1, 0, 0.3f);
    input->SetJoystickPosition(2, 0, -0.5f);
    input->SetJoystickPosition(3, 1, 0.25f);
    input->SetJoystickPosition(4, 1, -0.25f);
    // Rebuilds row 0 from the single controllers' rows, taking for each axis the position of
    // largest size with its sign. Axis 1 has 0.25 and -0.25, and the lower controller number wins
    // the tie.
    input->ProcessInput(0.02f);
    EXPECT_EQ(input->GetJoystickPosition(0, 0), -0.5f);
    EXPECT_EQ(input->GetJoystickPosition(0, 1), 0.25f);
    EXPECT_EQ(input->GetJoystickPosition(0, 3), 0.0f);

    // The indices 12, 20 and -1 lie outside the table. Writes there are dropped and reads give 0.
    input->SetJoystickPosition(12, 0, 1.0f);
    input->SetJoystickPosition(1, 20, 1.0f);
    input->SetJoystickPosition(-1, 0, 1.0f);
    EXPECT_EQ(input->GetJoystickPosition(12, 0), 0.0f);
    EXPECT_EQ(input->GetJoystickPosition(1, 20), 0.0f);
    EXPECT_EQ(input->GetJoystickPosition(1, -1), 0.0f);
}

TEST_F(InputManagerTest, MouseAxesReadDeltas)
{
    input->SetMouseDelta(Vector2f(4, -2));
    input->SetMouseScrollDelta(Vector2f(7, 3));
    InputAxis horizontalScroll = InputAxis::MakeMouseAxis("Scroll X", 3);
    input->GetAxes().push_back(horizontalScroll);
    // A mouse axis is its delta times a sensitivity of 0.1, without regard to the time step: 4
    // gives 0.4 and -2 gives -0.2. The wheel axis reads the vertical scroll, 3, and the added axis
    // the horizontal one, 7. The raw query is scaled in the same way.
    input->ProcessInput(0.02f);
    EXPECT_NEAR(input->GetAxis("Mouse X"), 0.4f, 1e-6);
    EXPECT_NEAR(input->GetAxis("Mouse Y"), -0.2f, 1e-6);
    EXPECT_NEAR(input->GetAxis("Mouse ScrollWheel"), 0.3f, 1e-6);
    EXPECT_NEAR(input->GetAxisRaw("Mouse ScrollWheel"), 0.3f, 1e-6);
    EXPECT_NEAR(input->GetAxis("Scroll X"), 0.7f, 1e-6);
}

TEST_F(InputManagerTest, ResetClearsEverythingButThePointer)
{
    Press("space");
    Frames(2);
    input->SetJoystickPosition(5, 5, 0.5f);
    input->SetMousePosition(Vector2f(10, 20));
    input->SetMouseDelta(Vector2f(1, 1));
    input->GetAxes()[0].value = 0.7f;
    // This call, and not Reset, is what clears the keys, controller positions, mouse delta and
    // axis values. The pointer keeps its place.
    input->CheckConsistency();
    EXPECT_FALSE(input->GetKey(32));
    EXPECT_EQ(input->GetJoystickPosition(5, 5), 0.0f);
    EXPECT_EQ(input->GetAxes()[0].value, 0.0f);
    EXPECT_EQ(input->GetMouseDelta(), Vector2f::zero);
    EXPECT_EQ(input->GetMousePosition(), Vector2f(10, 20));

    input->GetAxes().clear();
    // The default list comes back even when the current one is empty.
    input->Reset();
    EXPECT_EQ(input->GetAxes().size(), 18u);
}

TEST_F(InputManagerTest, KeyTransitionsWithinAFrame)
{
    input->SetKeyState(32, true);
    input->SetKeyState(32, true);
    EXPECT_TRUE(input->GetKey(32));
    EXPECT_TRUE(input->GetKeyDown(32));
    EXPECT_FALSE(input->GetKeyUp(32));
    input->InputEndFrame();
    EXPECT_TRUE(input->GetKey(32));
    EXPECT_FALSE(input->GetKeyDown(32));
    input->SetKeyState(32, false);
    input->InputEndFrame();

    input->SetKeyState(32, true);
    // The release falls in the same frame as the press. The key reads held, down and up together
    // until InputEndFrame, so a tap shorter than a frame is still seen by code that asks only
    // GetKey.
    input->SetKeyState(32, false);
    EXPECT_TRUE(input->GetKey(32));
    EXPECT_TRUE(input->GetKeyDown(32));
    EXPECT_TRUE(input->GetKeyUp(32));
    input->InputEndFrame();
    EXPECT_FALSE(input->GetKey(32));
    EXPECT_FALSE(input->GetKeyDown(32));
    EXPECT_FALSE(input->GetKeyUp(32));

    input->SetKeyState(32, false);  // not held: no release
    EXPECT_FALSE(input->GetKeyUp(32));
    // Codes outside 0 to 569 are ignored when set and read as not held.
    for (int code : {-1, 570, 100000})
    {
        input->SetKeyState(code, true);
        EXPECT_FALSE(input->GetKey(code));
    }
}

// ---------------------------------------------------------------------------
// Serialized form

TEST_F(InputManagerTest, TypeTreeDescribesAxesByName)
{
    TypeTree tree;
    GenerateObjectTypeTree(*input, tree, 0);
    EXPECT_EQ(tree.m_Type, "InputManager");
    EXPECT_EQ(tree.m_Version, 2);
    ASSERT_EQ(tree.m_Children.size(), 1u);
    const TypeTree& axes = tree.m_Children.front();
    EXPECT_EQ(axes.m_Name, "m_Axes");
    EXPECT_EQ(axes.m_Type, "vector");
    EXPECT_EQ(axes.m_MetaFlag & 0x800u, 0x800u);
    const TypeTree* element = FindTypeTreeNodeByPath(tree, "m_Axes.Array.data");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->m_Type, "InputAxis");
    EXPECT_EQ(element->m_Version, 3);
    struct Field
    {
        const char* name;
        const char* type;
        uint32_t simple;
    };
    // The buttons are strings here although an InputAxis holds key codes, because the saved form
    // uses key names. The order of the entries is the order of the fields in the stream.
    const Field fields[] = {
        {"m_Name", "string", 0}, {"descriptiveName", "string", 0}, {"descriptiveNegativeName", "string", 0},
        {"negativeButton", "string", 0x800}, {"positiveButton", "string", 0x800}, {"altNegativeButton", "string", 0x800},
        {"altPositiveButton", "string", 0x800}, {"gravity", "float", 0}, {"dead", "float", 0},
        {"sensitivity", "float", 0x800}, {"snap", "bool", 0}, {"invert", "bool", 0}, {"type", "int", 0x800},
        {"axis", "int", 0}, {"joyNum", "int", 0},
    };
    // Stops the test on a mismatch, since the loop below uses the child's position as an index
    // into fields.
    ASSERT_EQ(element->m_Children.size(), std::size(fields));
    size_t i = 0;
    for (const TypeTree& child : element->m_Children)
    {
        EXPECT_EQ(child.m_Name, fields[i].name);
        EXPECT_EQ(child.m_Type, fields[i].type);
        // A string's character array carries meta flag 1, down to its children.
        if (child.m_Type == "string")
        {
            ASSERT_EQ(child.m_Children.size(), 1u) << child.m_Name.c_str();
            const TypeTree& array = child.m_Children.front();
            EXPECT_EQ(array.m_Name, "Array");
            EXPECT_EQ(array.m_MetaFlag & 1u, 1u) << child.m_Name.c_str();
            for (const TypeTree& part : array.m_Children)
                EXPECT_EQ(part.m_MetaFlag & 1u, 1u) << child.m_Name.c_str() << "." << part.m_Name.c_str();
        }
        ++i;
    }
    // The stream is aligned after "invert".
    const TypeTree* invert = FindTypeTreeNodeByPath(tree, "m_Axes.Array.data.invert");
    ASSERT_NE(invert, nullptr);
    // snap and invert take one byte each, so two bytes of padding bring the next int to a multiple
    // of four.
    EXPECT_NE(invert->m_MetaFlag & kAlignBytesFlag, 0u);
}

TEST_F(InputManagerTest, BinaryFormStoresButtonNames)
{
    // The positive key is given first, but the stream stores the negative button before the
    // positive one, so "e" comes ahead of "q".
    InputAxis axis = InputAxis::MakeKeyAxis("Look", "q", "e", "", "");
    axis.descriptiveName = "turn";
    input->GetAxes().assign(1, axis);
    ByteVector bytes;
    WriteObjectToBuffer(*input, bytes, 0);
    // count, 3 names ("Look", "turn", ""), 4 buttons ("e", "q", "", ""), 3 floats, 2 bools + pad, 3 ints
    size_t expected = 4 + (4 + 4) + (4 + 4) + 4 + (4 + 4) + (4 + 4) + 4 + 4 + 12 + 4 + 12;
    // The sum is 76. A string takes a 4-byte length and its characters rounded up to a multiple of
    // four, so "e" needs 8 bytes and an empty string 4.
    ASSERT_EQ(bytes.size(), expected);
    int32_t count;
    std::memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(count, 1);
    int32_t negativeLength;
    // Skips the count and the three names, 4 + 8 + 8 + 4 = 24 bytes. The letter itself follows the
    // length, at 28.
    std::memcpy(&negativeLength, bytes.data() + 4 + 8 + 8 + 4, 4);
    EXPECT_EQ(negativeLength, 1);
    EXPECT_EQ(bytes[4 + 8 + 8 + 4 + 4], 'e');

    InputManager* copy = static_cast<InputManager*>(Object::Produce(InputManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // The reading manager starts with its 18 default axes and a value in the first, to show that
    // loading replaces the whole list and carries no old value over.
    copy->GetAxes()[0].value = 0.9f;
    ReadObjectFromBuffer(*copy, bytes, 0);
    ASSERT_EQ(copy->GetAxes().size(), 1u);
    const InputAxis& read = copy->GetAxes()[0];
    EXPECT_EQ(read.m_Name, "Look");
    EXPECT_EQ(read.descriptiveName, "turn");
    EXPECT_EQ(read.positiveButton, StringToKeyCode("q"));
    EXPECT_EQ(read.negativeButton, StringToKeyCode("e"));
    EXPECT_EQ(read.altPositiveButton, 0);
    EXPECT_EQ(read.gravity, 3.0f);
    EXPECT_EQ(read.sensitivity, 3.0f);
    EXPECT_TRUE(read.snap);
    EXPECT_EQ(read.value, 0.0f);
    // The fixture's TearDown destroys only input, so this second manager has to be destroyed here.
    Object::DestroyImmediate(copy);
}

TEST_F(InputManagerTest, UnknownButtonNamesReadAsNoKey)
{
    InputAxis axis = InputAxis::MakeButton("Odd", "space", nullptr);
    input->GetAxes().assign(1, axis);
    ByteVector bytes;
    WriteObjectToBuffer(*input, bytes, 0);
    // positiveButton is the second button string: "space" → "Space".
    size_t offset = 4 + 8 + 4 + 4 + 4;  // count, "Odd", two empty names, empty negative
    ASSERT_EQ(bytes[offset + 4], 's');
    // The length does not change, so the layout stays intact and only the name lookup fails. It is
    // case-sensitive and gives 0.
    bytes[offset + 4] = 'S';
    ReadObjectFromBuffer(*input, bytes, 0);
    ASSERT_EQ(input->GetAxes().size(), 1u);
    EXPECT_EQ(input->GetAxes()[0].positiveButton, 0);
}

TEST_F(InputManagerTest, CorruptDataGivesAnErrorNotACrash)
{
    ByteVector good;
    WriteObjectToBuffer(*input, good, 0);
    struct Case
    {
        const char* what;
        size_t offset;
        int32_t value;
        size_t truncateTo;
    };
    // Offset 0 holds the axis count, and offset 4 the length of the first name. The two cut cases
    // write the true count, 18, so the missing bytes are their only damage.
    const Case cases[] = {
        {"huge axis count", 0, 0x7fffffff, good.size()},
        {"negative axis count", 0, -5, good.size()},
        {"huge name length", 4, 0x40000000, good.size()},
        {"negative name length", 4, -1, good.size()},
        {"cut in the first axis", 0, 18, 30},
        {"cut in the middle", 0, 18, good.size() / 2},
        {"empty", 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        ByteVector bytes = good;
        // The value is written before the cut, while the buffer still has its full size. The empty
        // case skips it, as no count would remain.
        if (c.truncateTo >= 4 && c.offset + 4 <= bytes.size())
            std::memcpy(bytes.data() + c.offset, &c.value, 4);
        bytes.resize(c.truncateTo);
        InputManager* copy = static_cast<InputManager*>(Object::Produce(InputManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        LogCapture log;
        ReadObjectFromBuffer(*copy, bytes, 0);
        // A new manager already has 18 default axes. A failed read may leave fewer, but must not
        // let the list grow to a false count.
        EXPECT_LE(copy->GetAxes().size(), 18u) << c.what;
        copy->ProcessInput(0.02f);  // whatever was read stays usable
        Object::DestroyImmediate(copy);
    }
}

TEST_F(InputManagerTest, FrameStepUsesTheTimeManagersDelta)
{
    input->ProcessInput();  // no time manager installed: no movement
    Press("d");
    input->ProcessInput();
    // Without an argument the step comes from the time manager. With none installed it is 0, so
    // the axis stays put although "d" is held.
    EXPECT_EQ(input->GetAxis("Horizontal"), 0.0f);

    // A stand-in of the time manager's class is no time manager.
    Object* standIn = ProduceStandInGlobalManager<5>(kMemBaseObject, kCreateObjectDefault);
    Object::AssignRunTimeInstanceID(standIn);
    GetManagerTable().SetManager(kTimeManagerSlot, standIn);
    // The slot is filled and the class ID is the expected one, but the object is not a real time
    // manager. The getter has to give null, and the step stays 0.
    EXPECT_EQ(GetTimeManagerPtr(), nullptr);
    input->ProcessInput();
    EXPECT_EQ(input->GetAxis("Horizontal"), 0.0f);
    Object::DestroyImmediate(standIn);

    Object* time = Object::Produce(5, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(time, nullptr);
    GetManagerTable().SetManager(kTimeManagerSlot, time);
    input->ProcessInput();  // right after a reset the delta is 0.02
    // One step of 0.02 at 3 per second gives 0.06.
    EXPECT_NEAR(input->GetAxis("Horizontal"), 0.06f, 1e-6);
    Object::DestroyImmediate(time);
    // The destroyed manager must leave its slot empty, or later code would find a dangling pointer
    // there.
    EXPECT_EQ(GetManagerTable().GetManagerIfExists(kTimeManagerSlot), nullptr);
}
